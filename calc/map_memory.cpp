#include "calc/map_memory.h"

#include <algorithm>

namespace {

constexpr std::size_t KiB = 1024, MiB = 1024 * KiB;

constexpr std::size_t LibraryBytes = 48 * MiB;
constexpr std::size_t LibraryThreads = 16;
// A thread's stack with its guard, of a page (64 KiB at most).
constexpr std::size_t ThreadBytes = MapThreadStackBytes + 64 * KiB;

// What the drawing holds for each thing it draws, by format, measured on
// logs of 2,000 to 100,000 squares, the largest seen and about half as
// much again counted: PNG 200 to 300 bytes a target, and nothing for its
// lines (each is stroked into the pixels); SVG 1.3 to 6.6 KiB a target,
// 1 to 1.7 KiB a short line, 22 to 37 KiB a long path; PDF 1.3 to 3.9 KiB,
// 1.1 KiB and 1.4 to 3.1 KiB; a label at most 0.5 KiB.
struct DrawnBytes {
  std::size_t target;     // its dot, and its place among the others
  std::size_t shortLine;  // the straight line from the centre
  std::size_t longPath;   // the long path, round the far side
  std::size_t label;      // its label, placed or left out
};
constexpr DrawnBytes PngDrawn{512, 256, 4 * KiB, 1 * KiB};
constexpr DrawnBytes SvgDrawn{4 * KiB, 2 * KiB, 48 * KiB, 1 * KiB};
constexpr DrawnBytes PdfDrawn{4 * KiB, 2 * KiB, 6 * KiB, 1 * KiB};

// Up to 200 targets, their lines are one path, held whole until it is
// stroked (map/draw.cpp): a long path of some 400 points took 66 to
// 100 KiB more there, in every format.
constexpr std::size_t OnePathTargets = 200;
constexpr std::size_t LongPathInOnePath = 128 * KiB;

}  // namespace

std::size_t MapMemoryNeed(const MapRequest& request) {
  const MapFormat format = MapRequestFormat(request);
  std::size_t need = LibraryBytes + LibraryThreads * ThreadBytes;
  if (format == MapFormat::Png) {
    const std::size_t pixels = static_cast<std::size_t>(MapPngPixels(request.size));
    need += pixels * pixels * 4;  // cairo's RGB24: a 32-bit word a pixel
  }
  const DrawnBytes& drawn = format == MapFormat::Png   ? PngDrawn
                            : format == MapFormat::Svg ? SvgDrawn
                                                       : PdfDrawn;
  std::size_t longPaths = 0;
  for (const MapTarget& target : request.targets) {
    need += drawn.target;
    if (request.lines && target.shortPath) need += drawn.shortLine;
    if (request.lines && target.longPath) {
      need += drawn.longPath;
      ++longPaths;
    }
    if (!target.name.empty()) need += drawn.label;
  }
  return need + std::min(longPaths, OnePathTargets) * LongPathInOnePath;
}
