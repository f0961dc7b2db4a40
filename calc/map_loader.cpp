// Finding and loading the map's module (calc/map_module.h).
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "calc/map_memory.h"
#include "calc/map_module.h"

#if !defined(TAVO_MAP_MODULE_NAME) || !defined(TAVO_MAP_MODULE_FROM_BINDIR)
#error "the map module's name and its folder relative to the program's must come from the build"
#endif

namespace {

// The folder of the running program's own file, with a trailing slash, as
// the kernel links it at /proc/self/exe (every symbolic link resolved, so a
// link to the program elsewhere finds the program's module, not one beside
// the link).  qemu-user answers this link for the program it runs, not for
// itself.  Empty, with the reason in error, when it cannot be read.
std::string ProgramFolder(std::string& error) {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof self) {
    error = std::string("cannot find the map's module ") + TAVO_MAP_MODULE_NAME +
            ": cannot tell where tavo-calc is (/proc/self/exe: " +
            (length < 0 ? std::strerror(errno) : "the path is too long") + ")";
    return {};
  }
  std::string path(self, static_cast<std::size_t>(length));
  path.erase(path.rfind('/') + 1);
  return path;
}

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
  const std::string folder = ProgramFolder(error);
  if (folder.empty()) return nullptr;
  const std::string beside = folder + TAVO_MAP_MODULE_NAME;
  // The folder is the real one, with no link in it, so its .. is the one
  // lexically above it.
  const std::string installed =
      (std::filesystem::path(folder) / TAVO_MAP_MODULE_FROM_BINDIR / TAVO_MAP_MODULE_NAME)
          .lexically_normal()
          .string();
  for (const std::string& place : {beside, installed}) {
    if (access(place.c_str(), F_OK) != 0) continue;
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
  error = std::string("cannot find the map's module ") + TAVO_MAP_MODULE_NAME + ": neither " + beside +
          " nor " + installed + " (where it is installed with tavo-calc) is there";
  return nullptr;
}
