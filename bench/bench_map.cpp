// The great-circle map: a 1200-pixel PNG and an A4 PDF of FN31pr with three
// targets, drawn and encoded into memory; a log on the map; many labelled
// targets, and the drawing of their labels alone; the PNG encoders; and the
// projection of the land alone, the part of the time that is not drawing.
#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <set>
#include <string>
#include <vector>

#include "calc/log_map.h"
#include "map/land.h"
#include "map/map.h"
#include "map/png.h"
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
    cairo_surface_flush(surface);
    WritePng(surface, Append, &out);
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

// A synthetic log of n contacts: squares spread over the inhabited
// latitudes, eleven bands, one contact in a hundred on the long path.
std::string SyntheticLog(int n) {
  static const char* const bands[] = {"160m", "80m", "40m", "30m", "20m", "17m",
                                      "15m",  "12m", "10m", "6m",  "2m"};
  std::string log = "<ADIF_VER:5>3.1.4<EOH>\n";
  unsigned s = 12345;
  auto next = [&](unsigned m) {
    s = s * 1103515245u + 12345u;
    return (s >> 8) % m;
  };
  for (int i = 0; i < n; ++i) {
    const char grid[] = {static_cast<char>('A' + next(18)),
                         static_cast<char>('D' + next(12)),
                         static_cast<char>('0' + next(10)),
                         static_cast<char>('0' + next(10)),
                         static_cast<char>('a' + next(24)),
                         static_cast<char>('a' + next(24)),
                         0};
    const std::string band = bands[next(11)];
    log += "<CALL:5>K1ABC<BAND:" + std::to_string(band.size()) + ">" + band + "<GRIDSQUARE:6>" + grid +
           "<MY_GRIDSQUARE:6>FN31pr" + (i % 100 == 0 ? "<ANT_PATH:1>L" : "") + "<EOR>\n";
  }
  return log;
}

// The whole of --map FILE --adif LOG for a 1200-pixel PNG, from the log in
// memory to the encoded file: reading the squares, the request, drawing and
// encoding.  Arg: the contacts; the second arg 1 adds --paths, 2 gives
// --labels all (every square offered a label: the placing of 100,000
// labels, which must stay under 5 s).
void BM_LogMapPng1200(benchmark::State& state) {
  const std::string log = SyntheticLog(static_cast<int>(state.range(0)));
  CalcPoint centre;
  std::string why;
  ParsePoint("FN31pr", centre, why);
  std::size_t bytes = 0, squares = 0;
  for (auto _ : state) {
    AdifTextSource source(log);
    LogContacts contacts;
    AdifFault fault;
    bool readFailed = false;
    ReadLogContacts(source, SquareCompletion::Centre, contacts, fault, readFailed);
    LogMapOptions options;
    options.paths = state.range(1) == 1;
    if (state.range(1) == 2) options.labels = LogLabelsAll;
    MapRequest request;
    LogMapSummary summary;
    BuildLogMapRequest(contacts, centre, options, request, summary);
    std::string out;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1200, 1200);
    cairo_t* cr = cairo_create(surface);
    DrawMap(cr, request, 1200, 1200);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    WritePng(surface, Append, &out);
    cairo_surface_destroy(surface);
    bytes = out.size();
    squares = contacts.squares.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["squares"] = static_cast<double>(squares);
}
BENCHMARK(BM_LogMapPng1200)
    ->Args({10, 0})
    ->Args({1000, 0})
    ->Args({100000, 0})
    ->Args({1000, 1})
    ->Args({100000, 1})
    ->Args({10000, 2})
    ->Args({100000, 2})
    ->Unit(benchmark::kMillisecond);

// n labelled targets scattered over the world, drawn to a 1200-pixel PNG
// (encoded) or an A4 PDF: the cost of the labels, their placing and text.
std::vector<MapTarget> LabelledTargets(int n) {
  std::vector<MapTarget> targets;
  unsigned s = 99;
  auto next = [&] {
    s = s * 1103515245u + 12345u;
    return static_cast<double>((s >> 8) & 0xffffff) / 16777216.0;
  };
  for (int i = 0; i < n; ++i) {
    MapTarget t;
    t.lat = next() * 150 - 70;
    t.lon = next() * 360 - 180;
    t.name = "T" + std::to_string(i);
    t.detail = std::to_string(1000 + i) + " km  " + std::to_string(i % 360) + "\xc2\xb0";
    targets.push_back(t);
  }
  return targets;
}

int TargetLabelsIn(const MapDrawing& drawing) {
  int n = 0;
  for (const MapText& t : drawing.texts) n += t.kind == MapTextKind::TargetLabel;
  return n;
}

// The labels DrawMap left out, each at its place in rows across the page
// under the title: where they fall does not change the work of drawing
// them.
std::vector<MapLabelAt> LeftOut(const std::vector<MapTarget>& targets, const MapDrawing& drawing,
                                double width, double height) {
  std::set<std::string> drawn;
  for (const MapText& t : drawing.texts) {
    if (t.kind == MapTextKind::TargetLabel) drawn.insert(t.text);
  }
  std::vector<MapLabelAt> out;
  for (const MapTarget& t : targets) {
    if (drawn.count(t.name + "  " + t.detail) == 0) out.push_back(MapLabelAt{&t, 0, 0});
  }
  constexpr int Columns = 5, Rows = 40;
  for (std::size_t k = 0; k < out.size(); ++k) {
    out[k].x = width * static_cast<double>(k % Columns) / Columns;
    out[k].y = height * (0.1 + 0.85 * static_cast<double>(k / Columns % Rows) / Rows);
  }
  return out;
}

// A map of state.range(0) labelled targets, as a 1200-pixel PNG (encoded;
// range(1) 0) or an A4 PDF (written; range(1) 1).  The map finds room for
// few of a thousand labels (their text would cover the page three times
// over): "drawn" and "dropped" count them.  With range(2) 1 the labels left
// out are drawn as well (DrawMapLabels, in rows across the page), so that
// every label is drawn once: the cost of a map of that many labels drawn.
void BM_MapLabels(benchmark::State& state) {
  MapRequest request = Fn31Request();
  request.targets = LabelledTargets(static_cast<int>(state.range(0)));
  const bool pdf = state.range(1) != 0, all = state.range(2) != 0;
  double width = 1200, height = 1200;
  if (pdf) PaperSize(MapPaper::A4, width, height);
  MapDrawing drawing;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    cairo_surface_t* surface = pdf ? cairo_pdf_surface_create_for_stream(Append, &out, width, height)
                                   : cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1200, 1200);
    cairo_t* cr = cairo_create(surface);
    DrawMap(cr, request, width, height, &drawing);
    if (all) DrawMapLabels(cr, LeftOut(request.targets, drawing, width, height), width, height, &drawing);
    cairo_destroy(cr);
    if (!pdf) {
      cairo_surface_flush(surface);
      WritePng(surface, Append, &out);
    }
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    bytes = out.size();
  }
  const int drawn = TargetLabelsIn(drawing);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["drawn"] = drawn;
  state.counters["dropped"] = all ? 0 : drawing.labelsDropped;
  // The time per label drawn, in seconds.
  state.counters["per_drawn"] =
      benchmark::Counter(drawn, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MapLabels)
    ->Args({50, 0, 0})
    ->Args({50, 1, 0})
    ->Args({200, 0, 0})
    ->Args({200, 1, 0})
    ->Args({1000, 0, 0})
    ->Args({1000, 1, 0})
    ->Args({1000, 0, 1})
    ->Args({1000, 1, 1})
    ->Unit(benchmark::kMillisecond);

// The drawing of state.range(0) target labels alone, in rows over a blank
// 1200-pixel image (range(1) 0) or A4 page (range(1) 1), the PDF written:
// the part of a map's time that grows with the labels drawn.
void BM_MapLabelDrawing(benchmark::State& state) {
  const std::vector<MapTarget> targets = LabelledTargets(static_cast<int>(state.range(0)));
  const bool pdf = state.range(1) != 0;
  double width = 1200, height = 1200;
  if (pdf) PaperSize(MapPaper::A4, width, height);
  const std::vector<MapLabelAt> labels = LeftOut(targets, MapDrawing{}, width, height);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    cairo_surface_t* surface = pdf ? cairo_pdf_surface_create_for_stream(Append, &out, width, height)
                                   : cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1200, 1200);
    cairo_t* cr = cairo_create(surface);
    DrawMapLabels(cr, labels, width, height);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    bytes = out.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["per_label"] =
      benchmark::Counter(static_cast<double>(labels.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MapLabelDrawing)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

// The PNG encoders on the 1200-pixel map: Arg 0 cairo's own (libpng,
// adaptive filters, zlib's default level), Arg n > 0 WritePng at zlib
// level n, no row filter.
void BM_PngEncoding(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1200, 1200);
  cairo_t* cr = cairo_create(surface);
  DrawMap(cr, Fn31Request(), 1200, 1200);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    if (state.range(0) == 0) {
      cairo_surface_write_to_png_stream(surface, Append, &out);
    } else {
      WritePng(surface, Append, &out, static_cast<int>(state.range(0)));
    }
    bytes = out.size();
  }
  cairo_surface_destroy(surface);
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngEncoding)->Arg(0)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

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
