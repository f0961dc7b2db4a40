/*
 * Draws text through type_, over a halo if asked, and records each piece in drawing_ when there is
 * one.
 */
#include "map/page_text.h"

#include "map/layout.h"
#include "text/escape.h"

std::string DrawableText(const std::string& text) { return ReplaceMalformedUtf8(text, '?'); }

// Expects type_ to be set to this text and size already, as Centred does; here both go into the
// record alone.
Box MapWriter::Put(MapTextKind kind, const std::string& text, double x, double y, double size, Ink ink,
                   double halo) {
  const Box box{x, y, x + type_.Width(), y + type_.Height()};
  if (halo > 0) {
    cairo_save(cr_);
    cairo_set_source_rgba(cr_, PaperInk.r, PaperInk.g, PaperInk.b, HaloAlpha);
    // The halo widens the box to the left and right, not above or below, and the returned box
    // leaves it out.
    cairo_rectangle(cr_, box.x0 - halo, box.y0, box.x1 - box.x0 + 2 * halo, box.y1 - box.y0);
    cairo_fill(cr_);
    cairo_restore(cr_);
  }
  type_.Draw(x, y, ink);
  if (drawing_ != nullptr) {
    drawing_->texts.push_back(
        MapText{kind, text, box.x0, box.y0, box.x1, box.y1, y + type_.Baseline(), size});
  }
  return box;
}

Box MapWriter::Centred(MapTextKind kind, const std::string& text, double x, double y, double size, bool bold,
                       Ink ink, double halo) {
  type_.Set(text, size, bold);
  return Put(kind, text, x - type_.Width() / 2, y - type_.Height() / 2, size, ink, halo);
}
