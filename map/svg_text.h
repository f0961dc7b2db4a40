// The SVG's text layer: cairo writes an SVG's glyphs as shapes, so the
// words go in as well, as invisible text over them, that the map can be
// searched and its text copied.
//
// SvgTextLayer(drawing): a group of every text the drawing noted, each a
//   group of its box and its text on its baseline, classed by what it is
//   (title, subtitle, ring, spoke, field, label, footer); to be put just
//   before the SVG's "</svg>".
//
// ShortSvgLines(svg, length): the SVG with a line feed for a blank within a
//   tag (between attributes, within path data or a style), or between two
//   elements, wherever its line is already length bytes long; character
//   data, comments and declarations are left as they are.  cairo writes a
//   map's paths each on one line, megabytes of a crowded map, which XML
//   readers refuse.
#pragma once

#include <cstddef>
#include <string>

#include "map/map.h"

std::string SvgTextLayer(const MapDrawing& drawing);
std::string ShortSvgLines(const std::string& svg, std::size_t length);
