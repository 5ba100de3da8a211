// The line breaker on arbitrary text and widths: the first bytes choose the
// width, alignment, direction, tab stops, an exclusion and the line
// spacing, and whether words are hyphenated and proofed; the rest is the
// paragraph text (any bytes, valid UTF-8 or not).
// Every laid-out paragraph must keep the line invariants: lines cover the
// clusters in order, each line records one x per cluster plus its end, the
// line count stays under the cap, and the caret queries stay in range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_check.h"
#include "word/layout/layout.h"

using namespace tavix::word;
using namespace tavix::word::layout;
using tavix::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 7) return 0;
  float width = 0;
  std::memcpy(&width, data, 4);  // NaN, infinities and negatives included
  const std::uint8_t flags = data[4];
  const std::uint8_t extra = data[5];
  const std::uint8_t modes = data[6];
  std::string text(reinterpret_cast<const char*>(data + 7), size - 7);
  if (text.size() > 20000) text.resize(20000);

  CharProps props;
  props.font = (flags & 0x80) ? "DejaVu Sans" : "DejaVu Serif";
  props.size = 1 + float(extra % 40);
  static const char* const languages[] = {"en-US", "it-IT", "ru-RU", "tr-TR", "vi-VN", "xx"};
  if (modes & 0x04) props.lang = languages[(modes >> 3) % 6];
  Paragraph p;
  p.text = text;
  if (!text.empty()) p.runs.push_back(Run{text.size(), Cow<CharProps>(props)});
  auto& pp = p.props.mut();
  pp.align = Align(flags % 5);
  pp.bidi = (flags & 0x08) != 0;
  if (flags & 0x10) pp.tabs = std::vector<TabStop>{{72, TabAlign::Right}, {150, TabAlign::Decimal, TabLeader::Dot},
                                                   {220, TabAlign::Center}};
  if (flags & 0x20) {
    pp.indent_first = -18;
    pp.indent_left = 36;
  }
  if (flags & 0x40) pp.line_spacing = LineSpacing{LineRule(extra % 3), float(extra) / 10};
  ParaLayoutContext ctx;
  ctx.width = width;
  Document doc;
  doc.settings.auto_hyphenation = (modes & 0x01) != 0;
  doc.settings.hyphenate_caps = (modes & 0x40) != 0;
  ctx.document = &doc;
  if (modes & 0x02) ctx.proofing = ProofingOptions{std::uint8_t(modes >> 7), 0, 0, 0};
  if (extra & 0x80) {
    Exclusion e;
    e.top = 0;
    e.bottom = float(extra);
    e.left = 30;
    e.right = 90;
    e.side = WrapSide(extra % 4);
    e.top_bottom = (extra & 0x40) != 0;
    ctx.exclusions.push_back(e);
  }
  const ParaLayout L = layout_paragraph(p, ctx);
  check(!L.lines.empty(), "a paragraph without a line");
  check(L.lines.size() <= MAX_LINES + 1, "more lines than the cap");
  std::uint64_t next = 0;
  for (std::size_t i = 0; i < L.lines.size(); ++i) {
    const Line& line = L.lines[i];
    check(line.c0 == next && line.c1 >= line.c0 && line.c1 <= L.clusters.size(),
          "lines do not cover the clusters in order");
    check(line.xs.size() == line.c1 - line.c0 + 1, "not one x per cluster of a line and its end");
    check(line.vis.empty() || line.vis.size() == line.c1 - line.c0, "a visual order not of the line's clusters");
    check(line.start <= line.stop && line.stop <= L.text_len, "a line's text outside the paragraph");
    next = line.c1;
    for (auto off : line_caret_offsets(L, i)) {
      check(off <= L.text_len, "a caret offset past the text");
      (void)caret_x_in_line(L, i, off);
    }
    check(offset_at_x_in_line(L, i, 50) <= L.text_len, "an offset at x past the text");
    (void)selection_spans_in_line(L, i, 0, L.text_len);
    (void)line_text_end_x(L, i);
    (void)line_end_mark_box(line);
  }
  check(next == L.clusters.size(), "lines end before the last cluster");
  for (std::size_t k = 0; k < L.hyph_after.size(); ++k) {
    check(L.hyph_after[k] < L.clusters.size(), "a hyphen after a cluster that is not there");
    check(k == 0 || L.hyph_after[k - 1] < L.hyph_after[k], "hyphens out of order");
  }
  for (const auto& [start, end, kind] : L.issues) {
    check(start <= end && end <= L.text_len, "a proofing issue outside the text");
  }
  for (const auto& c : L.clusters) {
    check(c.g0 <= c.g1 && c.g1 <= L.glyphs.size(), "a cluster's glyphs out of range");
    check(c.start <= c.end && c.end <= L.text_len, "a cluster's text out of range");
    check(c.style < L.styles.size(), "a cluster's style out of range");
  }
  (void)break_opportunities(text, (flags & 1) != 0, (flags & 2) != 0);
  return 0;
}
