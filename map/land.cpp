#include "map/land.h"

#include <cstddef>

namespace {

// The data's layout is given in map/data/make_land.mjs, which wrote it.
const int LandData[] = {
#include "map/data/land-110m.inc"
};

constexpr double DataUnitDegrees = 1e-4;

std::vector<LandPolygon> ReadLand() {
  std::vector<LandPolygon> polygons;
  std::size_t at = 0;
  const int polygonCount = LandData[at++];
  for (int p = 0; p < polygonCount; ++p) {
    LandPolygon polygon;
    const int ringCount = LandData[at++];
    for (int r = 0; r < ringCount; ++r) {
      std::vector<GeoPoint> ring;
      const int vertexCount = LandData[at++];
      for (int v = 0; v < vertexCount; ++v) {
        const double lon = LandData[at++] * DataUnitDegrees;
        const double lat = LandData[at++] * DataUnitDegrees;
        ring.push_back(GeoPoint{lat, lon});
      }
      polygon.rings.push_back(std::move(ring));
    }
    polygons.push_back(std::move(polygon));
  }
  return polygons;
}

}  // namespace

const std::vector<LandPolygon>& LandPolygons() {
  static const std::vector<LandPolygon> polygons = ReadLand();
  return polygons;
}

int LandVertexCount() {
  int count = 0;
  for (const LandPolygon& polygon : LandPolygons()) {
    for (const std::vector<GeoPoint>& ring : polygon.rings) count += static_cast<int>(ring.size()) - 1;
  }
  return count;
}
