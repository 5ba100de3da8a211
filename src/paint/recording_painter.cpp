/*
 * Appends one PaintOp to ops for each drawing call, stamped with the clip in force at that moment;
 * the shape itself is stored uncut. Text is measured by arithmetic on code points, without any
 * font, and text() stores the box that measure() yields. The queries at the end filter ops in
 * recording order.
 */
#include "src/paint/recording_painter.h"

#include <algorithm>
#include <string_view>

namespace tavix::paint {

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "abcè" is 4 although it
// takes 5 bytes.
std::size_t code_points(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

void RecordingPainter::fill_rect(const Rect& r, Rgba colour, float radius) {
  ops.push_back({OpKind::FillRect, r, colour, 0, radius, clip(), {}, {}, 0, {}, 0});
}

void RecordingPainter::stroke_rect(const Rect& r, Rgba colour, float width, float radius) {
  ops.push_back({OpKind::StrokeRect, r, colour, width, radius, clip(), {}, {}, 0, {}, 0});
}

void RecordingPainter::line(Vec2 from, Vec2 to, Rgba colour, float width) {
  ops.push_back({OpKind::Line, {from.x, from.y, to.x, to.y}, colour, width, 0, clip(), {}, {}, 0, {}, 0});
}

void RecordingPainter::fill_circle(Vec2 centre, float radius, Rgba colour) {
  ops.push_back({OpKind::Circle, Rect{centre.x, centre.y, centre.x, centre.y}.grown(radius), colour, 0, radius, clip(),
                 {}, {}, 0, {}, 0});
}

void RecordingPainter::fill_polygon(const std::vector<Vec2>& points, Rgba colour) {
  PaintOp op{OpKind::FillPolygon, {}, colour, 0, 0, clip(), {}, {}, 0, {}, 0};
  op.points = points;
  ops.push_back(std::move(op));
}

void RecordingPainter::stroke_polygon(const std::vector<Vec2>& points, Rgba colour, float width) {
  PaintOp op{OpKind::StrokePolygon, {}, colour, width, 0, clip(), {}, {}, 0, {}, 0};
  op.points = points;
  ops.push_back(std::move(op));
}

void RecordingPainter::image(const Rect& r, uintptr_t texture, Rgba tint) {
  PaintOp op{OpKind::Image, r, tint, 0, 0, clip(), {}, {}, 0, {}, 0};
  op.texture = texture;
  ops.push_back(std::move(op));
}

TextSize RecordingPainter::measure(const TextJob& job) {
  if (job.text.empty()) return {};
  // A job without sections is measured at FontSpec's default size.
  const float size = job.sections.empty() ? 13.333334f : job.sections.front().font.size;
  const float advance = size / 2;
  TextSize out;
  std::string_view rest = job.text;
  while (true) {
    const std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    // Wrapping: break at the last space that keeps the row within the width.
    while (job.wrap_width && static_cast<float>(code_points(line)) * advance > *job.wrap_width) {
      // The search position is inclusive, so a space just after the last fitting character counts.
      // With size 10 and wrap width 25 the advance is 5 and the search starts at index 5: "aaaa
      // bbbb cccc" is cut at 4, then at 4 again, giving 3 rows.
      std::size_t cut = line.rfind(' ', static_cast<std::size_t>(*job.wrap_width / advance));
      // Without a usable space the remainder stays one row, even if wider than the wrap width;
      // cutting at 0 would add an empty row.
      if (cut == std::string_view::npos || cut == 0) break;
      out.width = std::max(out.width, static_cast<float>(code_points(line.substr(0, cut))) * advance);
      ++out.rows;
      // The space at the break is dropped and belongs to neither row.
      line.remove_prefix(cut + 1);
    }
    out.width = std::max(out.width, static_cast<float>(code_points(line)) * advance);
    ++out.rows;
    // Tested after the row is counted, so a text ending in "\n" gets a final empty row: "ab\n" has
    // 2.
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  out.height = static_cast<float>(out.rows) * size;
  return out;
}

void RecordingPainter::text(Vec2 at, const TextJob& job, float degrees) {
  PaintOp op{OpKind::Text, {}, job.sections.empty() ? Rgba{} : job.sections.front().colour, 0, 0, clip(), job, at,
             degrees, {}, 0};
  const TextSize size = measure(job);
  // The box is the unrotated one, whatever the degrees. An empty text is still recorded, with a
  // zero-size box at `at`.
  op.rect = {at.x, at.y, at.x + size.width, at.y + size.height};
  ops.push_back(std::move(op));
}

// The pointers refer to elements of ops, so recording more operations or clearing ops can leave
// them dangling.
std::vector<const PaintOp*> RecordingPainter::texts() const {
  std::vector<const PaintOp*> out;
  for (const PaintOp& op : ops)
    if (op.kind == OpKind::Text) out.push_back(&op);
  return out;
}

// Colours must match exactly in all four premultiplied channels.
std::vector<const PaintOp*> RecordingPainter::find(OpKind kind, Rgba colour) const {
  std::vector<const PaintOp*> out;
  for (const PaintOp& op : ops)
    if (op.kind == kind && op.colour == colour) out.push_back(&op);
  return out;
}

}  // namespace tavix::paint
