// Writing the map: drawn onto a cairo surface of its format (a PNG's
// image, an SVG's or a PDF's page) and streamed into the file that
// replaces the target (text/replace_file.h).
#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "map/map.h"
#include "map/png.h"
#include "map/svg_text.h"
#include "map/title.h"
#include "text/replace_file.h"

namespace {

// An SVG's lines are broken past this many bytes, at the next blank within
// a tag or between elements.
constexpr std::size_t SvgLineLength = 200;

// The writing side: cairo's stream output into the replacement's file,
// keeping the first error.  An SVG is held until its text layer is added.
struct Sink {
  int fd = -1;
  int error = 0;
  std::string* hold = nullptr;
};

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
  Sink* sink = static_cast<Sink*>(closure);
  if (sink->hold != nullptr) {
    sink->hold->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  }
  if (sink->error == 0) sink->error = WriteReplacement(sink->fd, data, length);
  return sink->error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

std::string Failure(const std::string& path, const std::string& reason) {
  return "cannot write map " + path + ": " + reason;
}

// Draw onto a surface of the format and send it to the sink; the cairo
// status, or the sink's error.
cairo_status_t Render(MapFormat format, const MapRequest& request, double size, Sink& sink,
                      MapDrawing& drawing) {
  cairo_surface_t* surface = nullptr;
  double width = size, height = size;
  std::string svg;
  if (format == MapFormat::Png) {
    const int pixels = static_cast<int>(MapPngPixels(size));
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels, pixels);
    width = height = pixels;
  } else if (format == MapFormat::Svg) {
    PaperSize(request.paper, width, height);
    sink.hold = &svg;
    surface = cairo_svg_surface_create_for_stream(WriteToSink, &sink, width, height);
  } else {
    PaperSize(request.paper, width, height);
    surface = cairo_pdf_surface_create_for_stream(WriteToSink, &sink, width, height);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, MapTitle(request).c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "tavo-calc");
  }
  cairo_t* cr = cairo_create(surface);
  DrawMap(cr, request, width, height, &drawing);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS && format == MapFormat::Png) {
    cairo_surface_flush(surface);
    status = WritePng(surface, WriteToSink, &sink);
  }
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (format == MapFormat::Svg) {
    sink.hold = nullptr;
    if (status == CAIRO_STATUS_SUCCESS) {
      const std::size_t end = svg.rfind("</svg>");
      if (end != std::string::npos) svg.insert(end, SvgTextLayer(drawing));
      svg = ShortSvgLines(svg, SvgLineLength);
      const unsigned char* bytes = reinterpret_cast<const unsigned char*>(svg.data());
      // The sink takes at most an unsigned int at a time.
      for (std::size_t at = 0; at < svg.size() && status == CAIRO_STATUS_SUCCESS; at += 1u << 30) {
        const std::size_t n = std::min<std::size_t>(svg.size() - at, 1u << 30);
        status = WriteToSink(&sink, bytes + at, static_cast<unsigned int>(n));
      }
    }
  }
  return status;
}

}  // namespace

std::string WriteMap(const MapRequest& request, MapDrawing* drawing) {
  MapDrawing local;
  if (drawing == nullptr) drawing = &local;
  OutputFile output = request.output;
  if (output.name.empty()) {
    output = OutputFile();
    output.name = output.path = request.path;
  }
  const std::string& name = output.name;
  const MapFormat format = MapRequestFormat(request);
  if (format == MapFormat::None) return Failure(name, "the name must end in .png, .svg or .pdf");
  double size = request.size > 0 ? request.size : DefaultMapSize(format);
  size = std::clamp(size, MinimumMapSize, MaximumMapSize);

  // The map is drawn straight into the new file of the replacement, or
  // into the output itself; a failure of cairo's own (not of a write) is
  // told by its status.
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  const ReplaceResult result = WriteOutput(output, [&](int fd) {
    Sink sink{fd, 0};
    status = Render(format, request, size, sink, *drawing);
    if (sink.error != 0) return sink.error;
    return status == CAIRO_STATUS_SUCCESS ? 0 : -1;
  });
  if (result.error == 0) return "";
  if (result.stage == ReplaceStage::Write && status != CAIRO_STATUS_SUCCESS && result.error == -1) {
    return Failure(name, cairo_status_to_string(status));
  }
  return Failure(name, OutputFailureReason(output, result));
}
