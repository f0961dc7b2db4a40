// The great-circle map: a 1200-pixel PNG and an A4 PDF of FN31pr with three
// targets, drawn and encoded into memory; and the projection of the land
// alone, the part of the time that is not drawing.
#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <string>

#include "map/land.h"
#include "map/map.h"
#include "map/projection.h"
#include "tests/map/fn31_request.h"

namespace {

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void BM_MapPng1200(benchmark::State& state) {
  const MapRequest request = Fn31Request();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1200, 1200);
    cairo_t* cr = cairo_create(surface);
    DrawMap(cr, request, 1200, 1200);
    cairo_destroy(cr);
    cairo_surface_write_to_png_stream(surface, Append, &out);
    cairo_surface_destroy(surface);
    bytes = out.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["coast_vertices"] = LandVertexCount();
}
BENCHMARK(BM_MapPng1200)->Unit(benchmark::kMillisecond);

void BM_MapPdfA4(benchmark::State& state) {
  const MapRequest request = Fn31Request();
  double width = 0, height = 0;
  PaperSize(MapPaper::A4, width, height);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Append, &out, width, height);
    cairo_t* cr = cairo_create(surface);
    DrawMap(cr, request, width, height);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    bytes = out.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MapPdfA4)->Unit(benchmark::kMillisecond);

void BM_MapProjectLand(benchmark::State& state) {
  const GeoPoint centre{41.729166666666667, -72.708333333333333};
  std::size_t points = 0;
  for (auto _ : state) {
    ProjectedLand land;
    for (const LandPolygon& polygon : LandPolygons()) ProjectPolygon(centre, polygon.rings, land);
    points = 0;
    for (const PlanePath& path : land.fill) points += path.size();
    benchmark::DoNotOptimize(land);
  }
  state.counters["projected_points"] = static_cast<double>(points);
}
BENCHMARK(BM_MapProjectLand)->Unit(benchmark::kMillisecond);

}  // namespace
