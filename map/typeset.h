// The map's text, set by Pango on a cairo context: any script shaped (CJK,
// Arabic joined and right to left, Hebrew), with fontconfig's fallback
// fonts, and drawn as text, so that a PDF's words can be searched and
// copied.
//
// A Typesetter holds one Pango layout for the context it was made on.
//   Set(text, size, bold): the text to measure and draw next, in device
//     units of font size; a text that is not well-formed UTF-8 must have
//     been mended first (ReplaceMalformedUtf8).  A newline breaks the line.
//   Width(), Height(): the logical extent of the text, the height covering
//     every line's ascent and descent; 0 and one line's height for "".
//   AutoDirection(on): the line's direction from its first strong
//     character (the default), or left to right.
//   Baseline(): from the top of the extent to the first line's baseline.
//   Draw(x, y, ink): the text with the top left of its extent at (x, y);
//     lines are centred on the widest.
#pragma once

#include <string>

#include <cairo.h>
#include <pango/pangocairo.h>

struct Ink {
  double r, g, b;
};

class Typesetter {
 public:
  explicit Typesetter(cairo_t* cr);
  ~Typesetter();
  Typesetter(const Typesetter&) = delete;
  Typesetter& operator=(const Typesetter&) = delete;

  void Set(const std::string& text, double size, bool bold);
  // Whether the line's direction follows its first strong character (the
  // default, for titles) or is left to right (labels).
  void AutoDirection(bool on) { pango_layout_set_auto_dir(layout_, on ? TRUE : FALSE); }
  double Width() const { return width_; }
  double Height() const { return height_; }
  double Baseline() const { return baseline_; }
  void Draw(double x, double y, Ink ink) const;

 private:
  cairo_t* cr_;
  PangoLayout* layout_;
  PangoFontDescription* font_;
  double size_ = 0;
  bool bold_ = false;
  double width_ = 0, height_ = 0, baseline_ = 0;
};

// The font families asked for, first to last: the one the package depends
// on for Latin, Greek, Cyrillic, Arabic and Hebrew, the one it recommends
// for Chinese, Japanese and Korean, then whatever fontconfig falls back to.
inline constexpr const char* MapFontFamilies = "DejaVu Sans,Droid Sans Fallback,sans-serif";
