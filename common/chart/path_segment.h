// One segment of a drawn path: a move, a straight line or a cubic curve to a
// point, or the closing of the subpath. Charts laid out as figures hand
// these out, and the word-processing model's drawings hold the very same
// records (word::PathSeg), so a figure becomes drawing items without a
// conversion.
#pragma once

#include <variant>

namespace tavix::chart {

struct FigureSeg {
  struct Move {
    float x = 0, y = 0;
    friend bool operator==(const Move&, const Move&) = default;
  };
  struct Line {
    float x = 0, y = 0;
    friend bool operator==(const Line&, const Line&) = default;
  };
  struct Cubic {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x = 0, y = 0;
    friend bool operator==(const Cubic&, const Cubic&) = default;
  };
  struct Close {
    friend bool operator==(const Close&, const Close&) = default;
  };
  std::variant<Move, Line, Cubic, Close> v;
  friend bool operator==(const FigureSeg&, const FigureSeg&) = default;
};

}  // namespace tavix::chart
