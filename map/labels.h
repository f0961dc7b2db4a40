// Placing the labels of the map's targets so that they keep clear of each
// other, of the dots and of the grid's own labels.
//
// PlaceLabels(labels, gap, dotRadius, page, taken)
//   For each label in order, the first of eight places round its dot (right,
//   left, above, below, then the four corners; `gap` from the dot) that
//   overlaps no box in `taken`, no label placed before it, no dot (a square
//   of dotRadius about each) and stays within the page (0..page on both
//   axes); when every place overlaps something, the one that overlaps least
//   (area, with each unit of length off the page counting as the label's
//   height).  Returns one box per label, in device units (y downwards).  A
//   label of zero width still gets a box.
#pragma once

#include <vector>

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The area the two boxes share.
  double Overlap(const Box& o) const;
};

struct LabelSpec {
  double x = 0, y = 0;           // the dot
  double width = 0, height = 0;  // the text
};

std::vector<Box> PlaceLabels(const std::vector<LabelSpec>& labels, double gap, double dotRadius, double page,
                             std::vector<Box> taken);
