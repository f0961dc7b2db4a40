// tavo in a web page: the program on the browser backend of the console.
#include <sys/stat.h>

#include "app/menu.h"
#include "console/console.h"
#include "console/web.h"

int main() {
  // emcc's C library starts with a umask of 0777, which gives every new
  // file no permission at all: the saved TAVO.DAT could not be read back.
  // The program starts as from a shell, with 022.
  umask(022);
  static WebBackend page;
  ConsoleStartUp(page);
  MainMenu();
}
