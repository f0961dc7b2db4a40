#include "map/footer.h"

#include <algorithm>

#include "map/backdrop.h"
#include "map/marks.h"

namespace {

double FooterBottom(const Layout& layout) {
  return layout.height - (layout.paper ? PaperMargin : FooterMargin) * layout.unit;
}
double FooterSide(const Layout& layout) { return (layout.paper ? PaperMargin : FooterMargin) * layout.unit; }

// The left column's lines: the scale at the bottom, the legend above it in
// columns columns side by side, read down the first column, then the next;
// each line's box, its bar or dot before its text.  (footer.left is bottom
// up: the scale, then the legend's last line to its first.)
std::vector<Box> LeftBoxes(MapWriter& writer, const Layout& layout, const Footer& footer, int columns) {
  const double size = layout.unit * FooterFont;
  const std::vector<std::string>& lines = footer.left;
  const std::size_t n = lines.size(), entries = n - 1;
  const std::size_t per = std::max<std::size_t>(
      1, (entries + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns));
  std::vector<double> widths(n), heights(n);
  for (std::size_t i = 0; i < n; ++i) {
    writer.Type().Set(lines[i], size, false);
    heights[i] = writer.Type().Height();
    // The scale bar sits on the first line; a legend's line has its dot.
    const double bar = i == 0 ? layout.unit * 0.25 : footer.leftColour[i] != NoMark ? heights[i] * 1.5 : 0;
    widths[i] = writer.Type().Width() + bar;
  }
  std::vector<Box> boxes(n);
  const double side = FooterSide(layout), bottom = FooterBottom(layout);
  boxes[0] = Box{side, bottom - heights[0], side + widths[0], bottom};
  const double base = bottom - heights[0] * 1.15;
  double x0 = side;
  for (std::size_t first = 0; first < entries; first += per) {
    const std::size_t last = std::min(entries, first + per);  // the column's entries, top down
    double right = x0, y = base;
    for (std::size_t j = last; j-- > first;) {
      const std::size_t i = n - 1 - j;
      boxes[i] = Box{x0, y - heights[i], x0 + widths[i], y};
      right = std::max(right, x0 + widths[i]);
      y -= heights[i] * 1.15;
    }
    x0 = right + heights[0] * 1.5;
  }
  return boxes;
}

bool Meets(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

}  // namespace

Footer MapFooter(const MapRequest& request) {
  Footer footer;
  footer.left.push_back(RingStepText(request.miles, request.radiusKm) + " between rings");
  footer.leftColour.push_back(NoMark);
  for (auto entry = request.legend.rbegin(); entry != request.legend.rend(); ++entry) {
    footer.left.push_back(DrawableText(entry->text));
    footer.leftColour.push_back(entry->colour);
  }
  footer.right.push_back(std::to_string(request.targets.size()) + " labels left out: no room");
  footer.right.push_back(request.borders ? "Land and borders: Natural Earth  \xc2\xb7  tavo-calc"
                                         : "Land: Natural Earth  \xc2\xb7  tavo-calc");
  return footer;
}

void SetLabelsLeftOut(Footer& footer, int dropped) {
  footer.right[0] = dropped == 0   ? ""
                    : dropped == 1 ? "1 label left out: no room"
                                   : std::to_string(dropped) + " labels left out: no room";
}

void FooterBoxes(MapWriter& writer, const Layout& layout, Footer& footer, std::vector<Box>& boxes) {
  const double size = layout.unit * FooterFont;
  // The right column: what was left out, the credits.
  std::vector<Box> right;
  double bottom = FooterBottom(layout);
  for (const std::string& text : footer.right) {
    writer.Type().Set(text, size, false);
    const double w = writer.Type().Width(), h = writer.Type().Height();
    const double x0 = layout.width - FooterSide(layout) - w;
    right.push_back(Box{x0, bottom - h, x0 + w, bottom});
    bottom -= h * 1.15;
  }
  // The left one, with a long legend, in as many columns as keep it clear
  // of what the page already holds (the spoke letters, the rim's counts)
  // and of the right column; the most it could have when none does.
  std::vector<Box> left;
  for (int columns = 1; columns <= FooterColumns; ++columns) {
    left = LeftBoxes(writer, layout, footer, columns);
    footer.columns = columns;
    const bool clear = std::none_of(left.begin(), left.end(), [&](const Box& b) {
      return std::any_of(boxes.begin(), boxes.end(), [&](const Box& t) { return Meets(b, t); }) ||
             std::any_of(right.begin(), right.end(), [&](const Box& t) { return Meets(b, t); });
    });
    if (clear) break;
  }
  boxes.insert(boxes.end(), left.begin(), left.end());
  boxes.insert(boxes.end(), right.begin(), right.end());
}

void DrawFooter(cairo_t* cr, MapWriter& writer, const Layout& layout, const Footer& footer,
                double scaleLength) {
  const double size = layout.unit * FooterFont;
  const std::vector<Box> left = LeftBoxes(writer, layout, footer, footer.columns);
  for (int side = 0; side < 2; ++side) {
    const std::vector<std::string>& lines = side == 0 ? footer.left : footer.right;
    double bottom = FooterBottom(layout);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (side == 0) bottom = left[i].y1;
      if (lines[i].empty()) continue;
      writer.Type().Set(lines[i], size, false);
      const double w = writer.Type().Width(), h = writer.Type().Height();
      double x0 = side == 0 ? left[i].x0 : layout.width - FooterSide(layout) - w;
      if (side == 0 && i == 0) {
        // The scale: a bar as long as the rings' spacing, with end ticks,
        // and its length beside it.
        const double y = bottom - h / 2, tick = h * 0.3;
        SetShade(cr, DarkInk);
        cairo_set_line_width(cr, layout.unit * 0.0012);
        cairo_move_to(cr, x0, y - tick);
        cairo_line_to(cr, x0, y + tick);
        cairo_move_to(cr, x0, y);
        cairo_line_to(cr, x0 + scaleLength, y);
        cairo_move_to(cr, x0 + scaleLength, y - tick);
        cairo_line_to(cr, x0 + scaleLength, y + tick);
        cairo_stroke(cr);
        x0 += scaleLength + h * 0.5;
      } else if (side == 0 && footer.leftColour[i] != NoMark) {
        const int colour = footer.leftColour[i];
        SetShade(cr, BandInk(colour));
        AddMark(cr, footer.shapes ? BandShape(colour) : MarkShape::Circle, x0 + h * 0.5, bottom - h / 2,
                layout.unit * TargetDot);
        cairo_fill(cr);
        x0 += h * 1.5;
      }
      writer.Put(MapTextKind::Footer, lines[i], x0, bottom - h, size, DarkInk);
      bottom -= h * 1.15;
    }
  }
}
