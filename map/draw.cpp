// The one drawing of the map behind every format: the paper and the sea,
// then the layers bottom up (map/backdrop.h), the title, the targets and
// the footer.  A near map's targets beyond its rim are marks on the rim
// (map/rim.h); the greyline lies over the land, under the grid.
#include <vector>

#include "map/backdrop.h"
#include "map/footer.h"
#include "map/greyline.h"
#include "map/labels.h"
#include "map/layout.h"
#include "map/map.h"
#include "map/page_text.h"
#include "map/projection.h"
#include "map/rim.h"
#include "map/sun.h"
#include "map/targets.h"
#include "map/title.h"

void DrawMap(cairo_t* cr, const MapRequest& request, double width, double height, MapDrawing* drawing) {
  MapDrawing local;
  if (drawing == nullptr) drawing = &local;
  *drawing = MapDrawing{};
  const Layout layout = MakeLayout(width, height, request.radiusKm);
  MapWriter writer(cr, drawing);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  SetShade(cr, PaperInk);
  cairo_paint(cr);
  cairo_arc(cr, layout.cx, layout.cy, layout.radius, 0, FullCircle);
  SetShade(cr, SeaInk);
  cairo_fill(cr);
  const GeoPoint centre{request.centreLat, request.centreLon};
  DrawLand(cr, layout, centre, request.borders);
  if (request.greyline) DrawGreyline(cr, layout, centre, SunAt(request.greylineTime));
  std::vector<Box> taken;
  DrawGrid(cr, writer, layout, request.miles, taken);
  if (request.fields) DrawFields(cr, writer, layout, centre, taken);  // the letters join taken
  drawing->beyondRim = DrawRimMarks(cr, writer, layout, request, taken);
  // The title's band across the top.
  const double titleBottom = DrawTitle(writer, layout, request);
  taken.push_back(Box{0, 0, layout.width, titleBottom});

  Footer footer = MapFooter(request);
  if (drawing->beyondRim > 0) {
    footer.right.push_back(std::to_string(drawing->beyondRim) + " beyond " + RimText(layout, request.miles) +
                           ": marked on the rim, counted by sector");
  }
  FooterBoxes(writer, layout, footer, taken);
  const int dropped = DrawTargets(cr, writer, layout, request, taken, drawing);
  drawing->labelsDropped = dropped;
  footer.shapes = drawing->shapes;
  SetLabelsLeftOut(footer, dropped);
  DrawFooter(cr, writer, layout, footer,
             RingStep(request.miles, layout.Reach()) / AntipodeDistanceKm() * layout.radius * layout.zoom);
  // The station's own mark last of all, over any contact worked nearby.
  DrawCentreMark(cr, layout, drawing->centreMark);
}

void DrawMapLabels(cairo_t* cr, const std::vector<MapLabelAt>& labels, double width, double height,
                   MapDrawing* drawing) {
  MapDrawing local;
  if (drawing == nullptr) drawing = &local;
  const Layout layout = MakeLayout(width, height);
  MapWriter writer(cr, drawing);
  writer.Type().AutoDirection(false);
  for (const MapLabelAt& label : labels) {
    DrawTargetLabel(writer, *label.target, label.x, label.y, layout.labelUnit * TargetLabelFont,
                    layout.labelUnit * HaloPad);
  }
}
