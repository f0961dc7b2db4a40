#include "map/typeset.h"

Typesetter::Typesetter(cairo_t* cr)
    : cr_(cr),
      layout_(pango_cairo_create_layout(cr)),
      font_(pango_font_description_from_string(MapFontFamilies)) {
  pango_layout_set_alignment(layout_, PANGO_ALIGN_CENTER);
  // Glyph advances as the font gives them, not rounded to whole units:
  // text measures the same on every surface and at every size.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout_), options);
  cairo_font_options_destroy(options);
  pango_layout_context_changed(layout_);
}

Typesetter::~Typesetter() {
  pango_font_description_free(font_);
  g_object_unref(layout_);
}

void Typesetter::Set(const std::string& text, double size, bool bold) {
  if (size != size_ || bold != bold_) {
    size_ = size;
    bold_ = bold;
    pango_font_description_set_absolute_size(font_, size * PANGO_SCALE);
    pango_font_description_set_weight(font_, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout_, font_);
  }
  pango_layout_set_text(layout_, text.c_str(), static_cast<int>(text.size()));
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  width_ = static_cast<double>(logical.width) / PANGO_SCALE;
  height_ = static_cast<double>(logical.height) / PANGO_SCALE;
  baseline_ = static_cast<double>(pango_layout_get_baseline(layout_)) / PANGO_SCALE;
}

void Typesetter::Draw(double x, double y, Ink ink) const {
  cairo_set_source_rgb(cr_, ink.r, ink.g, ink.b);
  cairo_move_to(cr_, x, y);
  pango_cairo_show_layout(cr_, layout_);
  // The move leaves a current point, from which the next arc would draw a
  // line: the text ends its path.
  cairo_new_path(cr_);
}
