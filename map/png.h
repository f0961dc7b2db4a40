// The map's PNG encoder: cairo's RGB24 image as an 8-bit RGB PNG, every row
// unfiltered, deflated by zlib at a level chosen by measurement
// (bench/bench_map.cpp, BM_PngEncoding, on the 1200-pixel map of FN31pr
// with three targets): cairo's own encoder (libpng's adaptive filters at
// zlib's default level) took 74.5 ms for 381 KB; no filter at level 6
// 41.2 ms for 297 KB; no filter at level 1 15.1 ms for 320 KB, smaller than
// cairo's and five times faster, which is the level taken.
//
// WritePng(surface, write, closure, level): CAIRO_STATUS_SUCCESS, or the
// first failure of write (CAIRO_STATUS_WRITE_ERROR), or
// CAIRO_STATUS_NO_MEMORY when zlib cannot start.  The surface must be an
// image surface of CAIRO_FORMAT_RGB24, flushed.
#pragma once

#include <cairo.h>

inline constexpr int MapPngLevel = 1;

cairo_status_t WritePng(cairo_surface_t* surface, cairo_write_func_t write, void* closure,
                        int level = MapPngLevel);
