// Finding and loading the map's module (calc/map_module.h).
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "calc/map_module.h"

#if !defined(TAVO_MAP_MODULE_NAME) || !defined(TAVO_MAP_MODULE_FROM_BINDIR) || !defined(TAVO_MAP_MODULE_BUILT)
#error "the map module's name and places must come from the build"
#endif

// The loaded table is kept in the static, so only success is remembered: after a failure the next
// call searches again. The first place that exists decides, and one that fails to load ends the
// search with an error.
const MapFunctions* LoadMapModule(std::string& error) {
  static const MapFunctions* loaded = nullptr;
  if (loaded != nullptr) return loaded;
  std::string places[3];
  char self[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length. If it
  // fails, the first two places stay empty and are skipped.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    std::string dir(self, static_cast<std::size_t>(length));
    // Keeps the slash: "/usr/bin/tavo-calc" becomes "/usr/bin/".
    dir.erase(dir.rfind('/') + 1);
    places[0] = dir + TAVO_MAP_MODULE_NAME;
    places[1] = dir + TAVO_MAP_MODULE_FROM_BINDIR + "/" + TAVO_MAP_MODULE_NAME;
  }
  places[2] = TAVO_MAP_MODULE_BUILT;
  for (const std::string& place : places) {
    if (place.empty() || access(place.c_str(), F_OK) != 0) continue;
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      error = std::string("cannot load the map's module: ") + dlerror();
      return nullptr;
    }
    void* entry = dlsym(module, MapModuleEntry);
    if (entry == nullptr) {
      error = "cannot load the map's module: " + place + " has no " + MapModuleEntry;
      return nullptr;
    }
    const MapFunctions* (*functions)() = nullptr;
    // The bytes are copied because C++ does not guarantee a cast from void* to a function pointer.
    std::memcpy(&functions, &entry, sizeof functions);
    loaded = functions();
    // The module is never closed, since the table and its functions live inside it.
    return loaded;
  }
  error = std::string("cannot find the map's module ") + TAVO_MAP_MODULE_NAME + " (installed with tavo-calc)";
  return nullptr;
}
