// tavo: bearing and distance between two points, for radio amateurs.
// It takes no command-line arguments.
#include "app/menu.h"
#include "console/console.h"
#include "console/terminal.h"

int main() {
  if (!TerminalAvailable()) return 1;
  TerminalBackend terminal;
  ConsoleStartUp(terminal);
  MainMenu();
}
