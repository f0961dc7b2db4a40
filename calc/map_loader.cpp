// Finding and loading the map's module (calc/map_module.h).
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "calc/map_memory.h"
#include "calc/map_module.h"

#if !defined(TAVO_MAP_MODULE_NAME) || !defined(TAVO_MAP_MODULE_FROM_BINDIR) || !defined(TAVO_MAP_MODULE_BUILT)
#error "the map module's name and places must come from the build"
#endif

namespace {

// The threads that the map's libraries start get stacks of
// MapThreadStackBytes at most (calc/map_memory.h counts them): they start
// many, several at once, and at the default of the stack's limit (8 MiB on
// most systems) their stacks would take more address space than the map.
void LimitThreadStacks() {
  pthread_attr_t attributes;
  if (pthread_getattr_default_np(&attributes) != 0) return;
  std::size_t stack = 0;
  if (pthread_attr_getstacksize(&attributes, &stack) == 0 && stack > MapThreadStackBytes &&
      pthread_attr_setstacksize(&attributes, MapThreadStackBytes) == 0) {
    pthread_setattr_default_np(&attributes);
  }
  pthread_attr_destroy(&attributes);
}

}  // namespace

const MapFunctions* LoadMapModule(std::string& error) {
  static const MapFunctions* loaded = nullptr;
  if (loaded != nullptr) return loaded;
  LimitThreadStacks();
  std::string places[3];
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    std::string dir(self, static_cast<std::size_t>(length));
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
    std::memcpy(&functions, &entry, sizeof functions);
    loaded = functions();
    return loaded;
  }
  error = std::string("cannot find the map's module ") + TAVO_MAP_MODULE_NAME + " (installed with tavo-calc)";
  return nullptr;
}
