#include "map/title.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string DegreesText(double value, char positive, char negative) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f%s%c", std::fabs(value), DegreeSignUtf8,
                value < 0 ? negative : positive);
  return text;
}

// The centre as the default title shows it: "FN31pr   41.7292°N  72.7083°W".
std::string CentreText(const MapRequest& request) {
  std::string title = request.centreGrid;
  if (!title.empty()) title += "   ";
  return title + DegreesText(request.centreLat, 'N', 'S') + "  " + DegreesText(request.centreLon, 'E', 'W');
}

}  // namespace

// The title as drawn, and as the PDF's metadata gives it.
std::string MapTitle(const MapRequest& request) {
  return DrawableText(request.title.empty() ? CentreText(request) : request.title);
}

double DrawTitle(MapWriter& writer, const Layout& layout, const MapRequest& request) {
  const std::string title = MapTitle(request);
  Typesetter& type = writer.Type();
  const double top = (layout.paper ? PaperMargin : TitleTop) * layout.unit;
  double size = layout.unit * TitleFont;
  type.Set(title, size, true);
  // A long title, or one of several lines, is set smaller to fit the width
  // with a margin and the title's band.
  const double room = layout.unit * TitleWidth, band = layout.unit * TitleBand;
  const double shrink =
      std::min({1.0, room / std::max(type.Width(), 1e-9), band / std::max(type.Height(), 1e-9)});
  if (shrink < 1) {
    size *= shrink;
    type.Set(title, size, true);
  }
  double y = top + (band - type.Height()) / 2;
  writer.Put(MapTextKind::Title, title, (layout.width - type.Width()) / 2, y, size, DarkInk);
  y = top + band;
  std::string subtitle = "azimuthal equidistant, Clarke 1866";
  if (request.greyline) subtitle = "greyline " + UtcTimeText(request.greylineTime) + "   " + subtitle;
  if (!request.title.empty()) subtitle = DrawableText(CentreText(request)) + "   " + subtitle;
  const double subtitleSize = layout.unit * SubtitleFont;
  type.Set(subtitle, subtitleSize, false);
  writer.Put(MapTextKind::Subtitle, subtitle, (layout.width - type.Width()) / 2, y, subtitleSize, DarkInk);
  return y + type.Height();
}
