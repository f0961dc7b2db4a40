#include "app/run.h"

#include "app/menu.h"
#include "console/console.h"
#include "console/terminal.h"

int RunTavo() {
  if (!TerminalAvailable()) return 1;
  TerminalBackend terminal;
  ConsoleStartUp(terminal);
  MainMenu();
}
