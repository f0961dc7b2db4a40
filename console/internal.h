// Helpers shared by the console library's own source files; not for callers
// outside console/.
#pragma once

#include <string_view>

#include "console/console.h"

// If a Ctrl-Break is pending: empty the keyboard queue, show "^C" and a line
// end, and end the process with status 255.  Called at the start of every
// key read and console write.
void ActOnBreak();

// Write to the screen regardless of a pending I/O error (the line editor's
// echo), its cells marked as typed by the user; bells are sounded, and the
// screen is shown afterwards.
void EchoText(std::string_view text);

// Forget the console's current input line and the previous input line.
void ResetConsoleInput();
