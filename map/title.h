// The map's title across the top: the user's title, or the centre (its
// grid square, latitude and longitude), and under it the centre when the
// title is the user's, and the projection.
//
// MapTitle(request): the title as drawn, and as a PDF's metadata gives
//   it: request.title, or "FN31pr   41.7292°N  72.7083°W", its bytes that
//   are not UTF-8 as "?".
// DrawTitle(writer, layout, request): the title, shrunk to fit the width
//   and the title's band but to no less than TitleSmallest (map/layout.h),
//   broken at blanks (a word wider than the line at characters) into lines
//   no wider than TitleWidth, at most TitleLines of them, the last cut with
//   an ellipsis; each line its own text of the drawing.  Then the line
//   under it; returns the bottom of what it took.
#pragma once

#include <string>

#include "map/layout.h"
#include "map/page_text.h"
#include "map/request.h"

std::string MapTitle(const MapRequest& request);
double DrawTitle(MapWriter& writer, const Layout& layout, const MapRequest& request);
