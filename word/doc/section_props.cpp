/*
 * Derives layout numbers from the raw section record: grid pitches, characters per line, lines per
 * page and column boxes. Stored values may be out of range or not finite, so they are brought into
 * range at the point of use and the record stays as it was. The grid functions share the small
 * clamping helpers, which keeps pitches and counts consistent. Only inherit_headers changes its
 * record.
 */
#include "word/doc/section_props.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavix::word {

namespace {

constexpr std::int32_t kCharSpaceMax = 6488064;  // 1584 pt in 1/4096 pt

// NaN passes through both comparisons unchanged, so a caller must rule it out first.
float clamp_pitch(float v) { return std::min(std::max(v, 1.0f), 1584.0f); }
float base_size(float v) { return std::isfinite(v) ? clamp_pitch(v) : 10.5f; }
std::int32_t clamp_char_space(std::int32_t v) {
  return std::min(std::max(v, -kCharSpaceMax), kCharSpaceMax);
}
// The added 0.001 absorbs float error: a ratio of 35.9995 counts as 36. The result is at least 1,
// also for NaN, and saturates at the top of the 32-bit range.
std::uint32_t count_of(float v) {
  const double f = std::floor(static_cast<double>(v) + 0.001);
  if (!(f >= 1)) return 1;
  if (f >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(f);
}

}  // namespace

// The match is case-sensitive. Note that "lr" means Up while "lrV" means Down; unknown names fall
// through to Horizontal.
TextDirection text_direction_from_docx_name(std::string_view s) {
  if (s == "rl" || s == "rlV" || s == "lrV" || s == "tbRl" || s == "tbRlV" || s == "tbLrV")
    return TextDirection::Down;
  if (s == "lr" || s == "btLr") return TextDirection::Up;
  return TextDirection::Horizontal;
}

float DocGrid::line_pitch_clamped() const {
  return clamp_pitch(std::isfinite(line_pitch) ? line_pitch : 18.0f);
}

float DocGrid::char_pitch(float base) const {
  return clamp_pitch(base_size(base) + static_cast<float>(clamp_char_space(char_space)) / 4096.0f);
}

// The inverse of char_pitch within the clamped range: pitch 12 on base 10.5 gives 1.5 * 4096 =
// 6144, which char_pitch turns back into 12.
std::int32_t DocGrid::char_space_for(float pitch, float base) {
  const float b = base_size(base);
  const float p = std::isfinite(pitch) ? clamp_pitch(pitch) : base;
  const double v = std::round((static_cast<double>(p) - b) * 4096.0);
  if (std::isnan(v)) return 0;
  // Saturates while still a double, because converting an out-of-range value to an integer is
  // undefined; NaN is handled above for the same reason.
  const double sat = std::min(std::max(v, -2147483648.0), 2147483647.0);
  return clamp_char_space(static_cast<std::int32_t>(sat));
}

bool SectionProps::has_grid() const {
  return doc_grid && doc_grid->type != DocGridType::Default;
}

std::optional<float> SectionProps::grid_char_pitch(float base) const {
  if (!doc_grid) return std::nullopt;
  if (doc_grid->type != DocGridType::LinesAndChars && doc_grid->type != DocGridType::SnapToChars)
    return std::nullopt;
  return doc_grid->char_pitch(base);
}

// Does not look at the grid type, unlike grid_char_pitch. With the default page and no grid, the
// width is 612 - 72 - 72 = 468, and base 10.5 gives 44 characters.
std::uint32_t SectionProps::grid_chars_per_line(float base) const {
  const float width = std::max(page_w - margin_left - margin_right - gutter, 18.0f);
  const float cs = doc_grid ? static_cast<float>(clamp_char_space(doc_grid->char_space)) / 4096.0f : 0.0f;
  const float pitch = clamp_pitch(cs + base_size(base));
  return count_of(std::isfinite(width) ? width / pitch : 0.0f);
}

// The default page leaves 792 - 144 = 648 points, which at pitch 18 makes 36 lines.
std::uint32_t SectionProps::grid_lines_per_page() const {
  const float height = std::max(page_h - margin_top - margin_bottom, 18.0f);
  DocGrid g;
  g.line_pitch = doc_grid ? doc_grid->line_pitch : 18.0f;
  return count_of(std::isfinite(height) ? height / g.line_pitch_clamped() : 0.0f);
}

std::vector<std::pair<float, float>> SectionProps::column_boxes() const {
  const std::uint32_t n = std::min<std::uint32_t>(std::max<std::uint32_t>(columns.count, 1), 45);
  const float available = std::max(page_w - margin_left - margin_right - gutter, 18.0f);
  std::vector<std::pair<float, float>> out;
  out.reserve(n);
  // Explicit widths count only when there is exactly one per column after the count is limited to
  // 1..45; otherwise the columns are made equal.
  if (columns.widths.size() == n) {
    float offset = 0;
    for (const auto& [w, space] : columns.widths) {
      out.emplace_back(offset, std::max(w, 18.0f));
      offset += w + space;
    }
  } else {
    const float gap = std::max(columns.space, 0.0f);
    // Two columns with a gap of 36 in 468 points are (468 - 36) / 2 = 216 wide, at offsets 0 and
    // 252.
    const float w = std::max((available - static_cast<float>(n - 1) * gap) / static_cast<float>(n), 18.0f);
    for (std::uint32_t i = 0; i < n; ++i) out.emplace_back(static_cast<float>(i) * (w + gap), w);
  }
  // Mirrors the offsets but keeps the list order, so the first column is the rightmost: offsets 0
  // and 252 become 252 and 0.
  if (rtl)
    for (auto& [off, w] : out) off = available - off - w;
  return out;
}

// Each of the six references is filled on its own. This is a single step: to carry a reference
// across several sections, o must already have been filled from its own predecessor.
void SectionProps::inherit_headers(const SectionProps& o) {
  const auto take = [](HeaderSet& mine, const HeaderSet& theirs) {
    if (!mine.default_) mine.default_ = theirs.default_;
    if (!mine.first) mine.first = theirs.first;
    if (!mine.even) mine.even = theirs.even;
  };
  take(headers, o.headers);
  take(footers, o.footers);
}

}  // namespace tavix::word
