// The memory a map takes: the map's module with the libraries it loads
// (cairo, Pango, fontconfig, FreeType, GLib), their threads, the image and
// what the drawing of the request's targets holds, so that tavo-calc can
// refuse a map that a memory limit (ulimit -v, ulimit -d) has no room for
// before loading any of it.  Those libraries do not survive memory running
// out: fontconfig, reading its configuration on Pango's thread with its
// allocations refused, dies by SIGSEGV, and GLib ends the program (SIGTRAP)
// when it cannot start a thread or allocate.
//
// MapThreadStackBytes: the largest stack of a thread that the map's
//   libraries start (Pango's, for fontconfig: 4 to 28 for one map, up to 6
//   at once measured on a loaded machine); LoadMapModule makes it the
//   default before loading them.  2 MiB is what glibc gives threads where
//   the stack is unlimited (ulimit -s unlimited), so those libraries run
//   so on many systems.
//
// MapMemoryNeed(request): the bytes the map of request takes beyond what
//   tavo-calc holds before loading the module.  Counted from measured
//   peaks, with margins (tavo-calc(1), THE GREAT-CIRCLE MAP, gives the
//   totals):
//   * the libraries, their fonts and the land: 22 to 30 MiB measured with
//     Debian's DejaVu, Liberation and Noto fonts, counted as 48 MiB;
//   * their threads: sixteen stacks at once counted;
//   * a PNG's image: 4 bytes a pixel (a 16384-pixel map is 1 GiB);
//   * each target, each line to it and each label, by format: an SVG's
//     document is held whole and a PDF's page stream too, so they grow
//     with what is drawn (an SVG's long path, some 400 points, 22 to
//     37 KiB measured), where a PNG's pixels do not.
#pragma once

#include <cstddef>

#include "map/request.h"

inline constexpr std::size_t MapThreadStackBytes = std::size_t{2} << 20;

std::size_t MapMemoryNeed(const MapRequest& request);
