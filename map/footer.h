// The lines under the map, stacked up from the bottom of the page: the
// left column (the scale, then the legend), the right one (what was left
// out, the credits).
//
// MapFooter(request): the footer's lines; the right column's first line
//   says every target's label was left out, so that FooterBoxes sizes it
//   for the most there could be, until SetLabelsLeftOut says how many were
//   (none: an empty line, not drawn).
// FooterBoxes(writer, layout, footer, boxes): the boxes the lines will take
//   added to boxes, for the labels to keep clear of.  A left column that
//   would meet a box already in boxes (a spoke's letters) or the right
//   column is set in two columns or more (footer.columns), side by side.
// DrawFooter(cr, writer, layout, footer, scaleLength): the lines, the scale
//   a bar scaleLength long beside its text, each legend line after a dot of
//   its colour (and its shape, with footer.shapes).
#pragma once

#include <string>
#include <vector>

#include <cairo.h>

#include "map/labels.h"
#include "map/layout.h"
#include "map/page_text.h"
#include "map/request.h"

struct Footer {
  std::vector<std::string> left, right;
  std::vector<int> leftColour;  // a dot of this colour before the left line (NoMark: none)
  bool shapes = false;          // the dots in their bands' shapes (map/marks.h)
  int columns = 1;              // the left lines' columns, as FooterBoxes sets them
};
// A long legend takes at most this many columns.
inline constexpr int FooterColumns = 4;
inline constexpr int NoMark = -2;

Footer MapFooter(const MapRequest& request);
void SetLabelsLeftOut(Footer& footer, int dropped);
void FooterBoxes(MapWriter& writer, const Layout& layout, Footer& footer, std::vector<Box>& boxes);
void DrawFooter(cairo_t* cr, MapWriter& writer, const Layout& layout, const Footer& footer,
                double scaleLength);
