// The map's code (map/, with cairo and the font and image libraries it
// brings) is a module that tavo-calc loads only for --map: every other call
// starts without loading those libraries, which took most of a single
// call's time.  A module rather than a helper program, so that a map is
// still drawn and written by the one process (a killed tavo-calc leaves no
// writer behind, and the request needs no second form on a pipe).
#pragma once

#include <string>
#include <string_view>

#include "map/request.h"

// The module's functions, the module being loaded at the first call.  It is
// looked for only relative to the program's own file (/proc/self/exe):
// beside it, where the build makes it, then where the install puts it
// (../<libdir>/tavo from the program's bin).  Never at a path compiled in:
// the build tree's would be, in a package, a folder on the machine that
// built it, where anyone who made that file would have their code run by
// everyone's tavo-calc --map.  nullptr when it cannot be found or loaded,
// with the reason in error.
// Before loading it, new threads' stacks are made MapThreadStackBytes at
// most (calc/map_memory.h): only the libraries' threads come after.
const MapFunctions* LoadMapModule(std::string& error);
