// tavo in a web page: the program on the browser backend of the console.
#include "app/menu.h"
#include "console/console.h"
#include "console/web.h"

int main() {
  static WebBackend page;
  ConsoleStartUp(page);
  MainMenu();
}
