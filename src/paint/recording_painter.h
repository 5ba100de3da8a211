// A painter that draws nothing and records every operation, for tests that
// check what a drawing routine paints: colours, rectangles, texts and the
// clip each was drawn under.
//
// Text is measured with a fixed advance of half the font size per
// character (code point) and one font size per row, so placements computed
// from the measured size are exact numbers a test can state. A wrap width
// breaks a line at the last space that keeps it within the width.
#pragma once

#include <string>
#include <vector>

#include "src/paint/painter.h"

namespace tavix::paint {

enum class OpKind : uint8_t { FillRect, StrokeRect, Line, Circle, Text, FillPolygon, StrokePolygon, Image };

struct PaintOp {
  OpKind kind = OpKind::FillRect;
  Rect rect;           // FillRect, StrokeRect; Line: from (left, top) to (right, bottom); Circle: its box
  Rgba colour;         // Text: the first section's colour
  float width = 0;     // StrokeRect, Line
  float radius = 0;    // corner radius; Circle: its radius
  Rect clip;           // the clip in force
  TextJob job;         // Text
  Vec2 at;             // Text
  float degrees = 0;   // Text
  std::vector<Vec2> points;  // FillPolygon, StrokePolygon
  uintptr_t texture = 0;     // Image (its rectangle in `rect`, its tint in `colour`)
};

class RecordingPainter final : public Painter {
 public:
  explicit RecordingPainter(Rect surface = {0, 0, 100000, 100000}) { clips_.push_back(surface); }

  void push_clip(const Rect& r) override { clips_.push_back(clips_.back().intersect(r)); }
  void pop_clip() override {
    if (clips_.size() > 1) clips_.pop_back();
  }
  Rect clip() const override { return clips_.back(); }

  void fill_rect(const Rect& r, Rgba colour, float radius = 0) override;
  void stroke_rect(const Rect& r, Rgba colour, float width, float radius = 0) override;
  void line(Vec2 from, Vec2 to, Rgba colour, float width) override;
  void fill_circle(Vec2 centre, float radius, Rgba colour) override;
  void fill_polygon(const std::vector<Vec2>& points, Rgba colour) override;
  void stroke_polygon(const std::vector<Vec2>& points, Rgba colour, float width) override;
  void image(const Rect& r, uintptr_t texture, Rgba tint) override;
  TextSize measure(const TextJob& job) override;
  void text(Vec2 at, const TextJob& job, float degrees = 0) override;

  std::vector<PaintOp> ops;

  // The text operations, in order.
  std::vector<const PaintOp*> texts() const;
  // The operations of a kind drawn in a colour.
  std::vector<const PaintOp*> find(OpKind kind, Rgba colour) const;

 private:
  std::vector<Rect> clips_;
};

}  // namespace tavix::paint
