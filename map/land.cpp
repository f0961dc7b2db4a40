/*
 * Decodes two compiled-in integer arrays into nested vectors of points. Each reader walks its
 * array once with a single cursor, every count coming just before the items it counts. The results
 * sit in function-local statics, so the first call decodes, even with several threads calling, and
 * later calls return the same vector.
 */
#include "map/land.h"

#include <cstddef>

namespace {

// The data's layout is given in map/data/make_land.mjs, which wrote it.
const int LandData[] = {
#include "map/data/land-110m.inc"
};

// The layout is given in map/data/make_borders.mjs.
const int BorderData[] = {
#include "map/data/borders-110m.inc"
};

// Stored integers are ten-thousandths of a degree: -727083 becomes -72.7083.
constexpr double DataUnitDegrees = 1e-4;

std::vector<std::vector<GeoPoint>> ReadBorders() {
  std::vector<std::vector<GeoPoint>> lines;
  std::size_t at = 0;
  const int lineCount = BorderData[at++];
  for (int l = 0; l < lineCount; ++l) {
    std::vector<GeoPoint> line;
    const int vertexCount = BorderData[at++];
    for (int v = 0; v < vertexCount; ++v) {
      // Longitude is stored before latitude, the reverse of GeoPoint's order, so the two reads
      // must stay in this sequence.
      const double lon = BorderData[at++] * DataUnitDegrees;
      const double lat = BorderData[at++] * DataUnitDegrees;
      line.push_back(GeoPoint{lat, lon});
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// One level deeper than ReadBorders: 1, 1, 4 announces one polygon with one ring of four vertices,
// whose eight coordinates follow.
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

const std::vector<std::vector<GeoPoint>>& BorderLines() {
  static const std::vector<std::vector<GeoPoint>> lines = ReadBorders();
  return lines;
}

int LandVertexCount() {
  int count = 0;
  for (const LandPolygon& polygon : LandPolygons()) {
    // A triangle is stored as four vertices and adds 3; an empty ring would subtract one.
    for (const std::vector<GeoPoint>& ring : polygon.rings) count += static_cast<int>(ring.size()) - 1;
  }
  return count;
}
