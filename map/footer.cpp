#include "map/footer.h"

#include "map/backdrop.h"
#include "map/marks.h"

namespace {

double FooterBottom(const Layout& layout) {
  return layout.height - (layout.paper ? PaperMargin : FooterMargin) * layout.unit;
}
double FooterSide(const Layout& layout) { return (layout.paper ? PaperMargin : FooterMargin) * layout.unit; }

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

void FooterBoxes(MapWriter& writer, const Layout& layout, const Footer& footer, std::vector<Box>& boxes) {
  const double size = layout.unit * FooterFont;
  for (int side = 0; side < 2; ++side) {
    const std::vector<std::string>& lines = side == 0 ? footer.left : footer.right;
    double bottom = FooterBottom(layout);
    for (const std::string& text : lines) {
      writer.Type().Set(text, size, false);
      const double w = writer.Type().Width(), h = writer.Type().Height();
      const double x0 = side == 0 ? FooterSide(layout) : layout.width - FooterSide(layout) - w;
      // The scale bar sits on the left column's first line; a legend's
      // line has its dot.
      const std::size_t i = static_cast<std::size_t>(&text - &lines.front());
      const double bar = side == 0 && i == 0                           ? layout.unit * 0.25
                         : side == 0 && footer.leftColour[i] != NoMark ? h * 1.5
                                                                       : 0;
      boxes.push_back(Box{x0, bottom - h, x0 + w + bar, bottom});
      bottom -= h * 1.15;
    }
  }
}

void DrawFooter(cairo_t* cr, MapWriter& writer, const Layout& layout, const Footer& footer,
                double scaleLength) {
  const double size = layout.unit * FooterFont;
  for (int side = 0; side < 2; ++side) {
    const std::vector<std::string>& lines = side == 0 ? footer.left : footer.right;
    double bottom = FooterBottom(layout);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;
      writer.Type().Set(lines[i], size, false);
      const double w = writer.Type().Width(), h = writer.Type().Height();
      double x0 = side == 0 ? FooterSide(layout) : layout.width - FooterSide(layout) - w;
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
