// The whole program: what tavo's main() runs.
#pragma once

// Set up the terminal and run the main menu until the program ends.
// Returns only when there is no terminal to run on (status 1).
int RunTavo();
