#include "map/svg_text.h"

#include <cstdio>
#include <cstring>

namespace {

// A text as XML character data or an attribute's value: "<", ">", "&" and
// '"' as entities, a line feed as a blank, and every other control
// character but the tab as "?", which XML 1.0 takes in no form.  This is
// the map's one XML escape, of the SVG it writes; it is not the escaping of
// messages for a terminal (text/escape.h), which shows bytes rather than
// making markup, and the two are kept apart on purpose.
void AppendXmlEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\n':
        out += ' ';
        break;
      default:
        // XML 1.0 takes no other control character, not even escaped.
        out += static_cast<unsigned char>(c) < 0x20 && c != '\t' ? '?' : c;
    }
  }
}

// The class of each kind of text in the layer.
struct KindClass {
  MapTextKind kind;
  const char* name;
};
constexpr KindClass Classes[] = {
    {MapTextKind::Title, "title"},      {MapTextKind::Subtitle, "subtitle"},
    {MapTextKind::RingLabel, "ring"},   {MapTextKind::SpokeLabel, "spoke"},
    {MapTextKind::FieldLabel, "field"}, {MapTextKind::TargetLabel, "label"},
    {MapTextKind::Footer, "footer"},    {MapTextKind::RimCount, "rim"},
};

const char* KindName(MapTextKind kind) {
  for (const KindClass& c : Classes) {
    if (c.kind == kind) return c.name;
  }
  return "text";
}

}  // namespace

std::string SvgTextLayer(const MapDrawing& drawing) {
  std::string out = "<g id=\"text\" style=\"fill-opacity:0;stroke:none\">\n";
  char number[160];
  for (const MapText& t : drawing.texts) {
    std::snprintf(number, sizeof number,
                  "<g class=\"%s\"><rect x=\"%.3f\" y=\"%.3f\" width=\"%.3f\" height=\"%.3f\"/>",
                  KindName(t.kind), t.x0, t.y0, t.x1 - t.x0, t.y1 - t.y0);
    out += number;
    std::snprintf(number, sizeof number, "<text x=\"%.3f\" y=\"%.3f\" font-size=\"%.3f\">", t.x0, t.baseline,
                  t.fontSize);
    out += number;
    AppendXmlEscaped(out, t.text);
    out += "</text></g>\n";
  }
  return out + "</g>\n";
}

std::string ShortSvgLines(const std::string& svg, std::size_t length) {
  std::string out;
  out.reserve(svg.size() + svg.size() / length + 1);
  std::size_t line = 0;  // bytes since the last line feed
  bool inTag = false;
  char quote = 0;
  for (std::size_t i = 0; i < svg.size(); ++i) {
    const char c = svg[i];
    if (!inTag && c == '<' && i + 1 < svg.size() && (svg[i + 1] == '!' || svg[i + 1] == '?')) {
      // A declaration, a comment or character data goes as it is, to its
      // end.
      const char* end = svg.compare(i, 4, "<!--") == 0        ? "-->"
                        : svg.compare(i, 9, "<![CDATA[") == 0 ? "]]>"
                        : svg[i + 1] == '?'                   ? "?>"
                                                              : ">";
      std::size_t stop = svg.find(end, i + 2);
      stop = stop == std::string::npos ? svg.size() : stop + std::strlen(end);
      for (; i < stop; ++i) {
        out += svg[i];
        line = svg[i] == '\n' ? 0 : line + 1;
      }
      --i;
      continue;
    }
    if (inTag) {
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        inTag = false;
      }
      // A blank within a tag, between attributes or within a value (path
      // data, a style), may be a line feed: XML reads it as a blank.
      if (c == ' ' && line >= length) {
        out += '\n';
        line = 0;
        continue;
      }
    } else if (c == '<') {
      // Between elements, where no text is.
      if (line >= length && i > 0 && svg[i - 1] == '>') {
        out += '\n';
        line = 0;
      }
      inTag = true;
    }
    out += c;
    line = c == '\n' ? 0 : line + 1;
  }
  return out;
}
