// The text the map puts on its page: every title, label and footer line is
// set, placed, drawn and noted in the drawing (map/map.h's MapDrawing, which
// the SVG's text layer and the tests read) through one MapWriter.
#pragma once

#include <string>

#include <cairo.h>

#include "map/labels.h"
#include "map/map.h"
#include "map/typeset.h"

// The text with every byte that is not part of a well-formed UTF-8
// character replaced by "?": Pango draws nothing sensible of a text that
// is not UTF-8, and the title and labels come from the command line.
std::string DrawableText(const std::string& text);

class MapWriter {
 public:
  MapWriter(cairo_t* cr, MapDrawing* drawing) : cr_(cr), type_(cr), drawing_(drawing) {}
  Typesetter& Type() { return type_; }
  // The text set last, with the top left of its box at (x, y); halo > 0
  // lays a paper box that much larger under it first.
  Box Put(MapTextKind kind, const std::string& text, double x, double y, double size, Ink ink,
          double halo = 0);
  // Sets and draws text centred on (x, y); returns its box.
  Box Centred(MapTextKind kind, const std::string& text, double x, double y, double size, bool bold, Ink ink,
              double halo = 0);

 private:
  cairo_t* cr_;
  Typesetter type_;
  MapDrawing* drawing_;
};
