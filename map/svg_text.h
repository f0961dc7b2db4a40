// The SVG's text layer: cairo writes an SVG's glyphs as shapes, so the
// words go in as well, as invisible text over them, that the map can be
// searched and its text copied.
//
// SvgTextLayer(drawing): a group of every text the drawing noted, each a
//   group of its box and its text on its baseline, classed by what it is
//   (title, subtitle, ring, spoke, field, label, footer); to be put just
//   before the SVG's "</svg>".
#pragma once

#include <string>

#include "map/map.h"

std::string SvgTextLayer(const MapDrawing& drawing);
