#include "map/labels.h"

#include <algorithm>

double Box::Overlap(const Box& o) const {
  const double w = std::min(x1, o.x1) - std::max(x0, o.x0), h = std::min(y1, o.y1) - std::max(y0, o.y0);
  return w > 0 && h > 0 ? w * h : 0;
}

std::vector<Box> PlaceLabels(const std::vector<LabelSpec>& labels, double gap, double dotRadius, double page,
                             std::vector<Box> taken) {
  std::vector<Box> dots;
  for (const LabelSpec& l : labels)
    dots.push_back(Box{l.x - dotRadius, l.y - dotRadius, l.x + dotRadius, l.y + dotRadius});
  std::vector<Box> placed;
  for (const LabelSpec& l : labels) {
    const double x = l.x, y = l.y, w = l.width, h = l.height;
    const Box candidates[] = {
        {x + gap, y - h / 2, x + gap + w, y + h / 2},  // right
        {x - gap - w, y - h / 2, x - gap, y + h / 2},  // left
        {x - w / 2, y - gap - h, x + w / 2, y - gap},  // above
        {x - w / 2, y + gap, x + w / 2, y + gap + h},  // below
        {x + gap, y - gap - h, x + gap + w, y - gap},  // above right
        {x - gap - w, y - gap - h, x - gap, y - gap},  // above left
        {x + gap, y + gap, x + gap + w, y + gap + h},  // below right
        {x - gap - w, y + gap, x - gap, y + gap + h},  // below left
    };
    Box best = candidates[0];
    double bestOverlap = -1;
    for (const Box& c : candidates) {
      double overlap = (std::max(0.0, -c.x0) + std::max(0.0, c.x1 - page) + std::max(0.0, -c.y0) +
                        std::max(0.0, c.y1 - page)) *
                       h;
      for (const Box& t : taken) overlap += c.Overlap(t);
      for (const Box& d : dots) overlap += c.Overlap(d);
      if (bestOverlap < 0 || overlap < bestOverlap) {
        best = c;
        bestOverlap = overlap;
      }
      if (overlap == 0) break;
    }
    taken.push_back(best);
    placed.push_back(best);
  }
  return placed;
}
