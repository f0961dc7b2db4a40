// The map's code (map/, with cairo and the font and image libraries it
// brings) is a module that tavo-calc loads only for --map: every other call
// starts without loading those libraries, which took most of a single
// call's time.  A module rather than a helper program, so that a map is
// still drawn and written by the one process (a killed tavo-calc leaves no
// writer behind, and the request needs no second form on a pipe).
#pragma once

#include <string>
#include <string_view>

#include "map/map.h"

// The map functions of map/map.h, as the module gives them.
struct MapFunctions {
  std::string (*writeMap)(const MapRequest& request);
};

// The name of the module's one entry, a function of no arguments that
// returns its MapFunctions.
inline constexpr const char* MapModuleEntry = "TavoMapFunctions";

// The module's functions, the module being loaded at the first call; it is
// looked for beside the program (as built), then where the package puts it
// relative to the program (../lib/<arch>/tavo), then where the build made
// it.  nullptr when it cannot be loaded, with the reason in error.  Before
// loading it, new threads' stacks are made MapThreadStackBytes at most
// (calc/map_memory.h): only the libraries' threads come after.
const MapFunctions* LoadMapModule(std::string& error);
