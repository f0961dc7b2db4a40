// The whole program: what tavo's main() runs.
#pragma once

// What tavo's command line asks for, answered before anything is drawn.
// No argument: the program itself (-1 is returned, and main runs
// RunTavo).  -h or --help: what tavo is and how it is used; --version: its
// version; each printed on standard output, and 0 returned (1 when it
// cannot be written).  Any other argument is a usage error: one line on
// standard error, and 2 returned.
int AnswerCommandLine(int argc, const char* const* argv);

// Set up the terminal and run the main menu until the program ends.
// Returns only when there is no terminal to run on (status 1).
int RunTavo();
