// The map's targets: the lines to them (the short path, and the long path
// where asked), their dots, and their labels placed where they find room
// (map/labels.h).
//
// DrawTargets(cr, writer, layout, request, taken, drawing): lines, dots and
//   labels; the labels keep clear of taken and of each other.  A point
//   given more than once is drawn once, with its first label.  Past
//   StampedDots dots the dots are smaller, and a pixel map stamps them.
//   Returns the number of labels there was no room for (their names to
//   drawing->labelsLeftOut); drawing->dots gets the number of dots.
// DrawCentreMark(cr, layout, dotRadius): the station's own mark, a ring
//   about the centre a little wider than a target's dot of dotRadius.
// DrawTargetLabel(writer, target, x, y, size, halo): a target's label with
//   the top left of its text at (x, y): the halo, then the text.  The
//   typesetter must be set to left-to-right lines.
#pragma once

#include <vector>

#include <cairo.h>

#include "map/labels.h"
#include "map/layout.h"
#include "map/map.h"
#include "map/page_text.h"
#include "map/request.h"

int DrawTargets(cairo_t* cr, MapWriter& writer, const Layout& layout, const MapRequest& request,
                std::vector<Box> taken, MapDrawing* drawing);
void DrawCentreMark(cairo_t* cr, const Layout& layout, double dotRadius);
void DrawTargetLabel(MapWriter& writer, const MapTarget& target, double x, double y, double size,
                     double halo);
