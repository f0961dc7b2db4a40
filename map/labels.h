// Placing the labels of the map's targets so that none of them ever
// overlaps another, a dot, the rim, the grid's own labels or the page's
// edge: a label that finds no room beside its dot moves out along a short
// leader line, and one that finds no room there either is dropped.
//
// PlaceLabels(labels, area, obstacles, dots)
//   For each label in order (the first has the first choice), the first
//   place that is free:
//   * beside its dot: right, left, above, below, then the four corners,
//     area.gap from the dot;
//   * else beside it off the middle of a side: right, left, above, below,
//     with the dot 3/8 of the way along that side of the label, then 5/8,
//     2/8, 6/8, 1/8, 7/8;
//   * else at the end of a leader line: the label's nearest edge at
//     area.gap + k * area.leaderStep from the dot (k = 1 .. leaderSteps),
//     in 32 directions (every 45 degrees, then between, then between
//     again), the line from the dot's edge (1.5 dotRadius out) to the
//     label crossing no label, obstacle or other leader;
//   * else nowhere: LabelPlace::Dropped.
//   A place is free when the box lies within area.page, shares no area with
//   an obstacle (the grid's labels, the title), with a label
//   placed before it or with a leader line, and with no box of dots
//   (every target's, labelled or not), and keeps clear of the rim: the
//   circle of radius rim.radius about (rim.cx, rim.cy), halfWidth either
//   side (a rim of radius 0 is no rim).
//   Returns one PlacedLabel per label, in order.  A label of zero width or
//   height is placed where its first place would be, taking no room.
//   Boxes are in device units, y downwards.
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

struct Rim {
  double cx = 0, cy = 0, radius = 0, halfWidth = 0;
};

struct LabelArea {
  Box page;
  Rim rim;
  double dotRadius = 0;   // a leader line starts this far out from the dot
  double gap = 0;         // between a dot and its label beside it
  double leaderStep = 0;  // how much farther each round of leader places lies
  int leaderSteps = 0;    // rounds of leader places; 0: none
};

enum class LabelPlace { Beside, Leader, Dropped };

struct PlacedLabel {
  Box box;
  LabelPlace place = LabelPlace::Dropped;
  // With a leader: the line from the dot's edge to the label.
  double lineX0 = 0, lineY0 = 0, lineX1 = 0, lineY1 = 0;
};

// Whether a segment passes through the inside of a box (touching its edge
// is not crossing it).
bool SegmentCrossesBox(double x0, double y0, double x1, double y1, const Box& box);
// Whether a box comes within halfWidth of the rim's circle.
bool BoxTouchesRim(const Box& box, const Rim& rim);

// progress, when not null, is told the share of the labels placed (0 to 1)
// every LabelProgressStep labels, and 1 at the end.
inline constexpr std::size_t LabelProgressStep = 1024;
std::vector<PlacedLabel> PlaceLabels(const std::vector<LabelSpec>& labels, const LabelArea& area,
                                     const std::vector<Box>& obstacles, const std::vector<Box>& dots,
                                     void (*progress)(double share) = nullptr);
