// The map's module: the map functions behind its one entry.  It holds its
// own copy of the file replacement, so its signal handlers are the ones
// that know the map's pending temporary file.
#include <utility>

#include "map/map.h"
#include "map/request.h"
#include "text/replace_file.h"

namespace {

std::string WriteMapHere(const MapRequest& request, MapResult* result) {
  UnlinkPendingTemporaryOnSignals();
  MapDrawing drawing;
  const std::string failure = WriteMap(request, &drawing);
  if (failure.empty() && result != nullptr) {
    result->labelsDropped = drawing.labelsDropped;
    result->labelsLeftOut = std::move(drawing.labelsLeftOut);
  }
  return failure;
}

}  // namespace

extern "C" [[gnu::visibility("default")]] const MapFunctions* TavoMapFunctions() {
  static const MapFunctions functions{&WriteMapHere};
  return &functions;
}
