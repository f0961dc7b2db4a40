/*
 * Starts the console on a local terminal backend, which stays alive because MainMenu never
 * returns.
 */
#include "app/run.h"

#include "app/menu.h"
#include "console/console.h"
#include "console/terminal.h"
#include "text/standard_descriptors.h"

int RunTavo() {
  OpenMissingStandardDescriptors();
  if (!TerminalAvailable()) return 1;
  TerminalBackend terminal;
  ConsoleStartUp(terminal);
  MainMenu();
}
