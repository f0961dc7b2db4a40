// The marks of the map's targets: each band's own colour and shape, the
// same on every map, and the path of a mark.
//
// BandInk(colour): the ink of MapTarget::colour, a band's index in ADIF's
//   order (adif/bands.h) up to MapBandColours - 1, or the map's red for -1
//   (and for any index past the table).
// BandShape(colour): the shape of that band's mark where shapes are drawn
//   (MarkShape::Circle for -1).
// UseShapes(colours): whether the map draws the bands' shapes: when more
//   than MaxColourOnlyBands different colours appear, or any band but the
//   eleven most logs hold (160, 80, 40, 30, 20, 17, 15, 12, 10, 6 and 2 m),
//   whose colours are chosen to stay apart by colour alone; else every mark
//   is a disk.
// AddMark(cr, shape, x, y, radius): the mark's closed outline, centred on
//   (x, y), as a new subpath: a disk of the radius, or a shape of about the
//   disk's area.
#pragma once

#include <vector>

#include <cairo.h>

#include "map/typeset.h"

enum class MarkShape {
  Circle,
  Square,
  TriangleUp,
  Diamond,
  TriangleDown,
  Plus,
  Star,
  Hexagon,
  Saltire,
  TriangleRight
};
inline constexpr int MarkShapes = 10;
inline constexpr int MaxColourOnlyBands = 8;

Ink BandInk(int colour);
MarkShape BandShape(int colour);
bool UseShapes(const std::vector<int>& colours);
void AddMark(cairo_t* cr, MarkShape shape, double x, double y, double radius);
