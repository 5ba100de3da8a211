// `layout_paragraph`: from a document paragraph to its clusters, break
// opportunities and hyphenation points, then to lines. The passes, in
// order, are listed above `layout_paragraph`.

#include "word/layout/detail/shaping.h"
#include "word/layout/collections.h"
#include "word/layout/detail/text.h"
#include "word/layout/layout.h"
#include "word/doc/form_field.h"
#include "word/doc/math_eq_field.h"
#include "word/doc/styles.h"
#include "word/doc/symbol_fonts.h"
#include "word/fonts/fontdb.h"
#include "word/fonts/text_runs.h"
#include "word/geom/finite.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

namespace tavix::word::layout {

namespace {

using detail::LevelSource;
using detail::SharedChar;
using detail::ShapingState;

// The character properties a table style gives the paragraph's cell.
const CharProps* cell_chr(const ParaLayoutContext& context) {
  // The result is borrowed from the context and is null outside a formatted cell; callers pass it
  // on as it is, so null here means no table style layer.
  return context.cell_format ? &context.cell_format->chr : nullptr;
}

// The style sheet used when the context has no document. It is built on the first call and kept
// until the program ends, so the reference handed out stays valid between layouts.
const StyleSheet& builtin_sheet() {
  static const StyleSheet sheet = builtin_style_sheet();
  return sheet;
}

// Stands in for the document's settings when there is no document. It has static lifetime because
// `ShapingState` keeps a pointer to the settings, not a copy.
const Settings& default_settings() {
  static const Settings settings;
  return settings;
}

std::optional<std::string> para_style(const Paragraph& p) { return p.props->style; }

// Byte offsets of the visible text carried back to the paragraph text.
struct VisibleMap {
  std::string text;                                         // the visible text
  // Ascending in both members, since each kept character adds its bytes to `text`; `to_text`
  // searches on this order. It stays empty while `identity` is true.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ends;  // (visible end, text end) per character
  bool identity = true;
  // Maps the end of a visible character to its end in the paragraph text; other offsets give
  // nothing. With "abXXc" and bytes 2 to 4 left out, the visible text is "abc" and `ends` is
  // (1,1), (2,2), (3,5): visible 2 gives 2, the place before the hidden bytes, and visible 3 gives
  // 5.
  std::optional<std::uint64_t> to_text(std::uint64_t visible) const {
    if (identity) return visible;
    // The comparison looks at the visible end alone, so the 0 in the search key has no influence.
    auto it = std::lower_bound(ends.begin(), ends.end(), std::pair<std::uint64_t, std::uint64_t>{visible, 0},
                               [](const auto& a, const auto& b) { return a.first < b.first; });
    if (it == ends.end() || it->first != visible) return std::nullopt;
    return it->second;
  }
};

// Expects `left_out` as half-open byte ranges, ascending and not overlapping, which is how
// `hidden_run` records them. Text and ranges are then walked together once, without searching
// back.
VisibleMap visible_map(std::string_view text, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& left_out) {
  VisibleMap m;
  // With nothing hidden the two offset systems are the same, so no per-character table is built.
  if (left_out.empty()) {
    m.text = std::string(text);
    return m;
  }
  m.identity = false;
  std::size_t r = 0;
  for (std::size_t i = 0; i < text.size();) {
    // Ranges that end at or before this character are passed first, so `left_out[r]` is the one
    // range that can still hold it. A character is judged by its first byte and is kept or dropped
    // whole.
    auto d = detail::decode(text, i);
    while (r < left_out.size() && left_out[r].second <= i) ++r;
    const bool hidden = r < left_out.size() && left_out[r].first <= i && i < left_out[r].second;
    if (!hidden) {
      m.text.append(text.substr(i, d.len));
      m.ends.push_back({m.text.size(), i + d.len});
    }
    i += d.len;
  }
  return m;
}

// Above ASCII, a letter counts here unless Unicode calls it uppercase. Letters of scripts without
// case therefore count as lowercase, and such words are not held back when hyphenation of capitals
// is turned off.
bool has_lowercase(std::string_view word) {
  for (std::size_t i = 0; i < word.size();) {
    auto d = detail::decode(word, i);
    const char32_t c = d.c;
    i += d.len;
    if (c >= 'a' && c <= 'z') return true;
    if (c < 0x80) continue;
    const bool alpha = u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
    if (c >= 0xAA && c <= 0xBF && alpha) return true;
    if (c >= 0xC0 && alpha && !u_isUUppercase(UChar32(c))) return true;
  }
  return false;
}

// The proofing language at a text offset: that of the span holding it.
proof::ProofLanguage language_at(const std::vector<LanguageSpan>& spans, std::uint64_t offset) {
  // Finds the first span that ends after the offset, which needs spans in text order. With spans 0
  // to 5 and 5 to 9, offset 5 belongs to the second; empty spans are stepped over, and an offset
  // past the last span gives `None`.
  auto it = std::upper_bound(spans.begin(), spans.end(), offset,
                             [](std::uint64_t o, const LanguageSpan& s) { return o < s.end; });
  return it != spans.end() && it->start <= offset ? it->language : proof::ProofLanguage::None;
}

// Hyphenation points in the visible text: soft hyphens, then the words
// offered to the context's hyphenator or to the proofing library's.
std::vector<std::uint64_t> hyphenation_offsets(const VisibleMap& vis, const ParaLayoutContext& ctx,
                                               const Settings& settings, const ResolvedPara& rp,
                                               const std::vector<LanguageSpan>& languages) {
  // Soft hyphens are in the text itself, so they are kept even when automatic hyphenation is off,
  // the paragraph suppresses it, or the text looks Vietnamese.
  auto out = soft_hyphen_break_offsets(vis.text, 0);
  if (!settings.auto_hyphenation || rp.suppress_hyphens || proof::looks_vietnamese(vis.text)) return out;
  const std::string_view t = vis.text;
  // Setting bit 0x20 folds ASCII capitals onto small letters, so one range test covers both. Both
  // apostrophe forms count as part of a word, and other characters must be alphabetic above 0xA9.
  auto word_char = [](char32_t c) {
    return (c < 0x80 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) || c == 0x27 || c == 0x2019 ||
           (c > 0xA9 && u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC));
  };
  static const proof::HyphenationSettings options{5, 2, 2, true};
  std::size_t i = 0;
  while (i < t.size()) {
    auto d = detail::decode(t, i);
    if (!word_char(d.c)) {
      i += d.len;
      continue;
    }
    const std::size_t start = i;
    // `char_ends[k]` is the byte offset just past character k of the word. Hyphenators count in
    // characters, so position p becomes `char_ends[p - 1]`: in "Übung" at offset 0 the ends are 2,
    // 3, 4, 5, 6, and a point after two characters is byte 3.
    std::vector<std::size_t> char_ends;
    bool rtl = false;
    // The `i > start` test lets a word open with U+2019, so each pass takes at least one character
    // and the outer loop moves on. "l’homme" is split into "l" and "’homme", and the second counts
    // six characters with its mark.
    while (i < t.size()) {
      auto e = detail::decode(t, i);
      // A right single quotation mark also starts the next word.
      if (!word_char(e.c) || (e.c == 0x2019 && i > start)) break;
      rtl = rtl || fonts::is_strong_rtl(std::uint32_t(e.c));
      i += e.len;
      char_ends.push_back(i);
    }
    const std::string_view word = t.substr(start, i - start);
    // The minimum of five is in characters, not bytes. `i` already stands behind the word, so
    // skipping it here cannot repeat it.
    if (char_ends.size() < 5 || rtl || proof::is_vietnamese_word(word) ||
        (!settings.hyphenate_caps && !has_lowercase(word)))
      continue;
    auto language = proof::ProofLanguage::None;
    if (auto text_start = vis.to_text(start)) language = language_at(languages, *text_start);
    // A hyphenator in the context replaces the library's altogether. Positions 0 and the full
    // length are dropped in both branches, because a hyphen belongs inside a word, not at its
    // edges.
    if (ctx.hyphenate) {
      for (auto p : ctx.hyphenate(word, language))
        if (p > 0 && p < char_ends.size()) out.push_back(char_ends[p - 1]);
    } else {
      for (auto p : proof::hyphenate_text(word, options, language))
        if (p > 0 && p < char_ends.size()) out.push_back(char_ends[p - 1]);
    }
  }
  // Soft hyphens come first and word points after them, so the list may be unsorted and hold
  // duplicates; `mark_hyphenation_points` sorts it and removes them.
  return out;
}

// A ruby object: its base shaped as one piece, and the ruby text set over
// it by the ruby's alignment; the wider of the two sets the cluster's width.
void layout_ruby(ShapingState& state, ParaLayout& out, const InlineObject::Ruby& ruby, const CharProps& run_props,
                 const SharedChar& rc, const StyleSheet& sheet, const std::optional<std::string>& style_name,
                 const CharProps* cell_chr,
                 std::uint64_t start, std::uint64_t end) {
  const float s = rc->size;
  // The ruby's own properties are laid over the run's before the styles are resolved, so whatever
  // the ruby leaves unset comes from the run.
  const CharProps merged = ruby.props ? CharProps::merged(run_props, *ruby.props) : run_props;
  auto props = std::make_shared<ResolvedChar>(sheet.resolved_char_props(style_name, cell_chr, merged));
  // A size that is not finite falls back to half the base size. Both size fields are set, so the
  // ruby text has one size whichever of them the shaper reads.
  props->size = props->size_cs = std::isfinite(ruby.size) ? std::clamp(ruby.size, 1.0f, 1584.0f) : 0.5f * s;
  // Any raise or superscript inherited from the run is cleared, since `raise` alone places the
  // ruby text over the base.
  props->position = 0;
  props->vert_align = VertAlign::Baseline;
  const float raise = std::isfinite(ruby.raise) ? std::clamp(ruby.raise, 0.0f, 1584.0f) : s;
  const std::size_t before = state.clusters.size();
  detail::shape_atomic_text(state, ruby.base, start, end, rc);
  // Without a base cluster there is nothing to carry the ruby text or its width.
  if (state.clusters.size() == before) return;
  const std::size_t base = state.clusters.size() - 1;
  const std::size_t clusters = state.clusters.size(), glyphs = state.glyphs.size();
  // The ruby text is shaped into the shared lists and then lifted out again, so it takes no place
  // among the paragraph's clusters. The styles it adds stay in the state, because the ruby's
  // glyphs refer to them by index.
  detail::shape_run_fonts(state, ruby.ruby, 0, props, LevelSource::None);
  std::vector<Cluster> shaped(state.clusters.begin() + std::ptrdiff_t(clusters), state.clusters.end());
  std::vector<Glyph> ruby_glyphs(state.glyphs.begin() + std::ptrdiff_t(glyphs), state.glyphs.end());
  state.clusters.resize(clusters);
  state.glyphs.resize(glyphs);
  const float B = state.clusters[base].adv;
  float R = 0;
  for (const auto& c : shaped) R += c.adv;
  const std::size_t n = shaped.size();
  // `g` is the room left beside the ruby text and cannot be negative. With a base of 20 and ruby
  // text of 12 in 3 clusters, `g` is 8: DistributeLetter starts at 0 with gaps of 4,
  // DistributeSpace starts at 1.33 with gaps of 2.67, Right starts at 8, and the default centres
  // at 4.
  const float box = std::max(B, R), g = box - R;
  float x = g / 2, gap = 0;
  switch (ruby.align) {
    case RubyAlign::DistributeLetter:
      // A single cluster has no gap between letters to widen, so it keeps the centred start.
      if (n > 1) {
        gap = g / float(n - 1);
        x = 0;
      }
      break;
    case RubyAlign::DistributeSpace:
      gap = g / float(std::max<std::size_t>(n, 1));
      x = gap / 2;
      break;
    case RubyAlign::Left: x = 0; break;
    case RubyAlign::Right:
    case RubyAlign::RightVertical: x = g; break;
    default: break;
  }
  RubyLayout layout;
  layout.cluster = base;
  layout.text = ruby.ruby;
  layout.raise = raise;
  float ascent = 0;
  for (const auto& c : shaped) {
    // Glyph indices in the copied clusters still count from the start of the state's list, hence
    // the subtraction of `glyphs`. The bounds test leaves out indices that do not fall in the
    // copied part.
    for (auto k = c.g0; k < c.g1; ++k)
      if (k >= glyphs && k - glyphs < ruby_glyphs.size()) {
        const Glyph& gl = ruby_glyphs[k - glyphs];
        layout.glyphs.push_back({c.style, gl.gid, x + gl.dx, gl.dy});
        layout.ranges.push_back({c.start, c.end});
      }
    if (c.style < state.styles.size()) ascent = std::max(ascent, state.styles[c.style].ascent);
    x += c.adv + gap;
  }
  Cluster& b = state.clusters[base];
  // When the ruby text is wider, the base moves within the box instead. A base of 20 under ruby
  // text of 30 shifts by 0 for Left, 10 for Right and 5 otherwise; when the base is the wider one,
  // each case gives 0.
  const float shift = ruby.align == RubyAlign::Left ? 0.0f
                      : ruby.align == RubyAlign::Right || ruby.align == RubyAlign::RightVertical ? box - B
                                                                                                 : (box - B) / 2;
  for (auto k = b.g0; k < b.g1 && k < state.glyphs.size(); ++k) state.glyphs[k].dx += shift;
  b.adv = box;
  // The height above the baseline covers the raised ruby text, not just the base.
  b.obj_h = ascent + raise;
  out.rubies.push_back(std::move(layout));
}

// An overlay field: texts stacked in one cell, or enclosed in the shape
// that the first shape argument names.
void layout_overlay(ShapingState& state, ParaLayout& out, const EqOverstrike& overlay, std::string_view instr,
                    const SharedChar& rc, std::uint64_t start, std::uint64_t end) {
  const auto shapes = overlay_enclosure_shapes(overlay.args);
  std::vector<std::string> texts;
  for (auto t : overlay_enclosed_texts(overlay.args)) texts.emplace_back(t);
  // The numbers are the alignment codes `shape_aligned_pieces` takes: 0 for left, 1 for center, 2
  // for anything else.
  const auto align = std::uint8_t(overlay.align == EqAlign::left ? 0 : overlay.align == EqAlign::center ? 1 : 2);
  // Without an enclosing shape the texts are stacked at the run's size, with no extra width and no
  // raise.
  if (shapes.empty()) {
    detail::shape_aligned_pieces(state, texts, start, end, rc, 0, 0, align);
    return;
  }
  struct ShapeFactors {
    std::uint8_t kind;
    float height, text_width, text_size, width_limit;
  };
  static constexpr ShapeFactors factors[4] = {
      {2, 1.4f, 1.4f, 0.62f, 0.7f}, {3, 1.3f, 1.3f, 0.68f, 0.78f}, {4, 1.75f, 2.0f, 0.45f, 0.5f}, {6, 1.7f, 1.8f, 0.5f, 0.55f}};
  // The row is chosen by the value of the first shape; the remainder keeps the index within the
  // four rows.
  const ShapeFactors& f = factors[std::size_t(shapes.front()) % 4];
  const float s = clamp_or(rc->size, 12, 1, 1638);
  // Trial widths of the texts at the run's size.
  float m = 0;
  {
    // Shaping is the way to measure here, so each text is shaped into the state and the three
    // lists are cut back to their old lengths afterwards. Without that the trial clusters would
    // show up in the paragraph. A width that is not a number is passed over.
    const std::size_t c0 = state.clusters.size(), s0 = state.shown.size(), g0 = state.glyphs.size();
    for (const auto& t : texts) {
      detail::shape_atomic_text(state, t, start, end, rc);
      if (!std::isnan(state.clusters.back().adv)) m = std::max(m, state.clusters.back().adv);
    }
    state.clusters.resize(c0);
    state.shown.resize(s0);
    state.glyphs.resize(g0);
  }
  const auto code = parse_eq_field_code(instr);
  const bool enlarged = code && code->style == EncloseStyle::enlarge;
  float h = 0, w = 0, t = s;
  // Two ways to make text and shape fit: enlarged keeps the text at the run's size and grows the
  // shape around it, while otherwise the shape stays close to the run's size and the text shrinks.
  if (enlarged) {
    h = f.height * s;
    w = std::max(h, f.text_width * m);
  } else {
    h = w = 1.05f * s;
    // With the first row, `s` 10 and `m` 20, `h` is 10.5 and `t` starts at 6.2. The text would
    // then be 12.4 wide against a limit of 7.35, so `t` becomes 7.35 * 10 / 20 = 3.675. The floor
    // of 0.2 * `s` keeps very long texts from shrinking to nothing.
    t = f.text_size * s;
    if (m > 0 && m * t / s > f.width_limit * h) t = f.width_limit * h * s / m;
    t = std::max(t, 0.2f * s);
  }
  // Keeps the point at 0.34 of the text size at the same height whatever the size, so smaller text
  // sits in the middle of the shape. At `s` 10 and `t` 3.675 the raise is about 2.15; at full size
  // it is 0.
  float raise = 0.34f * s - 0.34f * t;
  // This shape needs its text lower than the middle, so part of the shape's height is taken off
  // the raise.
  if (f.kind == 4) raise -= 0.13f * h;
  SharedChar props = rc;
  // `rc` is shared with other clusters of the run, so a changed size goes into a copy; a
  // difference too small to see keeps the shared one.
  if (std::abs(t - rc->size) > 0.01f) {
    auto sized = std::make_shared<ResolvedChar>(*rc);
    sized->size = t;
    props = sized;
  }
  // Glyph offsets grow upwards: a raise is a positive dy.
  const std::size_t k = detail::shape_aligned_pieces(state, texts, start, end, props, w + 0.1f * s, raise, align);
  // The cluster's real advance is read back rather than assumed, and the shape is centred in it.
  // Its vertical middle is 0.34 * `s` above the baseline, the same height the text's raise is
  // computed from.
  const float adv = state.clusters[k].adv;
  out.enclosures.push_back({k, Enclosed{(adv - w) / 2, 0.34f * s + h / 2, w, h, std::clamp(0.06f * s, 0.4f, 4.0f), f.kind}});
}

// Replacement bullets by list level, repeating every three levels: a filled round one, a hollow
// one and a small square.
const char32_t STANDARD_BULLETS[3] = {0x2022, 0x25CB, 0x25AA};

// Shapes the label with the paragraph's own state, takes its clusters out again, and flattens them
// into glyphs at running x positions in visual order. Offsets in those clusters count within the
// label's text, not the paragraph's. The styles must stay in the state, because the label's runs
// refer to them by index.
Label layout_label(ShapingState& state, const LabelInput& in, const CharProps& mark, const StyleSheet& sheet,
                   const std::optional<std::string>& style_name, const CharProps* cell_chr, const ResolvedPara& rp,
                   std::uint32_t mark_style) {
  const auto rc = std::make_shared<const ResolvedChar>(
      sheet.resolved_char_props(style_name, cell_chr, CharProps::merged(mark, in.props)));
  Label label;
  std::string text = in.text;
  // Private use characters have no agreed meaning outside their font. For this format, one that is
  // neither a known symbol character nor present in the resolved face would show nothing useful,
  // so a standard bullet takes its place.
  if (in.format == 9) {
    for (std::size_t i = 0; i < text.size();) {
      auto d = detail::decode(text, i);
      i += d.len;
      const bool private_use = (d.c >= 0xE000 && d.c <= 0xF8FF) || d.c >= 0xF0000;
      if (!private_use || symbol_font_char(rc->font, d.c)) continue;
      const auto r = fonts::resolve_font(rc->font, rc->bold, rc->italic);
      // One such character replaces the whole text, and the loop must end there because the string
      // it walks has changed. Level 4 gives 4 % 3 = 1, the hollow bullet.
      if (!r.face || !r.face->has_glyph(std::uint32_t(d.c))) {
        text.clear();
        detail::append_utf8(text, STANDARD_BULLETS[(rp.numbering ? rp.numbering->level : 0) % 3]);
        break;
      }
    }
  }
  const std::size_t before = state.clusters.size();
  detail::shape_run_fonts(state, text, 0, rc, LevelSource::None);
  std::vector<Cluster> clusters(state.clusters.begin() + std::ptrdiff_t(before), state.clusters.end());
  state.clusters.resize(before);
  std::vector<std::uint64_t> order(clusters.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // In a right-to-left paragraph the clusters are put in visual order before x is added up. Levels
  // are looked up by the cluster's first byte; a cluster beyond the list counts as level 1, right
  // to left.
  if (rp.bidi) {
    const auto levels = bidi_levels(text, true);
    std::vector<std::uint8_t> lv;
    for (const auto& c : clusters) lv.push_back(c.start < levels.size() ? levels[c.start] : 1);
    order = reorder_line_levels(lv);
  }
  float x = 0;
  for (auto idx : order) {
    const Cluster& c = clusters[idx];
    if (c.style < state.styles.size()) {
      const StyleRun& s = state.styles[c.style];
      // Raised text makes the label taller, lowered text does not make it shorter. Font units are
      // scaled by size over units per em, so a metric of 1900 at size 12 and 2048 units adds about
      // 11.1; the floor of 1 avoids a division by zero.
      float a = std::max(s.shift, 0.0f);
      if (s.face) a += float(fonts::face_line_metrics(*s.face).first * s.size / std::max(s.face->units_per_em, 1.0));
      label.ascent = std::max(label.ascent, a);
    }
    const std::uint64_t g0 = label.glyphs.size();
    for (auto g = c.g0; g < c.g1 && g < state.glyphs.size(); ++g)
      label.glyphs.push_back({state.glyphs[g].gid, x + state.glyphs[g].dx, state.glyphs[g].dy});
    std::string shown;
    // A cluster whose offsets do not cut the text cleanly adds no shown text, but its glyphs and
    // advance still count.
    if (c.end <= text.size() && detail::is_char_boundary(text, c.start) && detail::is_char_boundary(text, c.end)) {
      const std::string mapped = symbol_font_text(rc->font, std::string_view(text).substr(c.start, c.end - c.start));
      for (std::size_t i = 0; i < mapped.size();) {
        auto d = detail::decode(mapped, i);
        push_display_char(*rc, d.c, shown);
        i += d.len;
      }
    }
    // Neighbouring clusters of one style join into a single run, whose text follows the visual
    // order and whose glyph range grows with it.
    if (!label.runs.empty() && label.runs.back().style == c.style) {
      label.runs.back().text += shown;
      label.runs.back().g1 = label.glyphs.size();
    } else {
      label.runs.push_back({shown, g0, label.glyphs.size(), c.style});
    }
    x += c.adv;
  }
  label.width = x;
  // The style is that of the visually last cluster; an empty label falls back to the paragraph
  // mark's style.
  label.style = clusters.empty() ? mark_style : clusters[order.back()].style;
  label.text = symbol_font_text(rc->font, text);
  return label;
}

// Indents given in characters count in the size of the mark's font; a
// list label sets the indents the paragraph does not set itself, and
// numbering turned off clears them.
void apply_indents(ResolvedPara& rp, const Paragraph& paragraph, const ParaLayoutContext& context,
                   const StyleSheet& sheet, float mark_size) {
  // Zero means that no indent in characters was given, so the absolute value stands. Otherwise
  // characters win over it: an indent of 2 characters with a mark of size 12 becomes 24.
  if (rp.indent_chars[0] != 0 || rp.indent_chars[1] != 0 || rp.indent_chars[2] != 0) {
    const float s = clamp_or(mark_size, 12, 1, 1638);
    // The order must match `indent_chars`: left, right, first line.
    float* targets[3] = {&rp.indent_left, &rp.indent_right, &rp.indent_first};
    for (int k = 0; k < 3; ++k)
      if (rp.indent_chars[std::size_t(k)] != 0)
        *targets[k] = clamp_or(rp.indent_chars[std::size_t(k)] * s, 0, -1584, 1584);
  }
  const auto& own = *paragraph.props;
  // An indent counts as the paragraph's own if given in either unit, but a value of zero
  // characters does not count as given.
  bool left_direct = own.indent_left.has_value() || (own.indent_left_chars && *own.indent_left_chars != 0);
  bool first_direct = own.indent_first.has_value() || (own.indent_first_chars && *own.indent_first_chars != 0);
  if (context.label && !own.numbering) {
    // Numbering from the style: an indent a style sets at or below the
    // numbered style keeps its value over the level's.
    const auto [style_left, style_first] = sheet.numbering_indent_overrides(own.style ? *own.style : "Normal");
    left_direct = left_direct || style_left;
    first_direct = first_direct || style_first;
  }
  if (context.label) {
    // The level stores the hanging part as a positive amount, while a first line that starts
    // further left needs a negative indent: hanging 18 becomes -18.
    if (!left_direct) rp.indent_left = context.label->indent_left;
    if (!first_direct) rp.indent_first = -context.label->hanging;
  } else if (own.numbering && own.numbering->num == 0) {
    // Number 0 is numbering explicitly turned off. Indents that came with a style's list are
    // cleared, and those set on the paragraph itself stay.
    if (!left_direct) rp.indent_left = 0;
    if (!first_direct) rp.indent_first = 0;
  }

}

// The clusters of a paragraph, run by run: hidden runs become markers, the
// first character may be a drop cap, text is shaped between the special
// characters, and each object marker becomes what its object lays out as.
struct ClusterBuilder {
  // The builder is filled by position in `layout_paragraph`, so the order of the fields matters.
  // The reference members point at that function's locals and arguments, and the builder must not
  // outlive them.
  const Paragraph& paragraph;
  const ParaLayoutContext& context;
  const Document* doc;
  const StyleSheet& sheet;
  const Settings& settings;
  const std::optional<std::string>& style_name;
  const ResolvedPara& rp;
  ShapingState& state;
  ParaLayout& out;
  std::vector<LanguageSpan> languages;  // one per run
  // Index of the next entry in `paragraph.objects`. It has to advance at each object marker,
  // hidden ones included, or later markers would be matched with the wrong objects.
  std::size_t object_counter = 0;
  // Starts from the context's count and is handed to each equation's layout.
  std::uint32_t equation_counter = 0;
  // Keyed by the address of the run's properties, so runs sharing one properties object are
  // resolved once and share the result. The addresses hold as long as the paragraph does.
  std::vector<std::pair<const CharProps*, SharedChar>> resolved;  // character properties met so far
  // Cleared by the first visible run at offset 0. If the paragraph opens with hidden text, later
  // runs start past 0 and no character becomes a drop cap.
  bool drop_cap_pending = false;

  void add_run(const Run& run, std::uint64_t run_start);
  void hidden_run(std::string_view run_text, std::uint64_t run_start, const SharedChar& rc, std::uint32_t run_style);
  std::size_t drop_cap(std::string_view run_text, std::uint64_t run_start, const SharedChar& rc);
  void object(const Run& run, std::uint64_t run_start, std::size_t i, std::size_t n, const SharedChar& rc,
              std::uint32_t run_style);
  void field_object(const InlineObject::Field* field, std::size_t index, std::uint64_t run_start, std::size_t i,
                    std::size_t n, const SharedChar& rc, std::uint32_t run_style);
  // A cluster of its own, without glyphs, for a special character; returns its index.
  std::size_t add_special(std::uint64_t start, std::size_t n, ClusterKind kind, std::uint32_t run_style) {
    Cluster c;
    c.kind = kind;
    c.start = start;
    c.end = start + n;
    c.style = run_style;
    // An empty glyph range at the current end of the list, so the cluster draws nothing.
    c.g0 = c.g1 = std::uint32_t(state.glyphs.size());
    state.clusters.push_back(c);
    return state.clusters.size() - 1;
  }
};

// One run: its character properties, its language span, then its clusters
// (text shaped between the special characters, which become clusters of
// their own).
void ClusterBuilder::add_run(const Run& run, std::uint64_t run_start) {
  const std::string& text = paragraph.text;
  const std::uint64_t len = run.len;
  const CharProps* key = &*run.props;
  SharedChar rc;
  for (const auto& [k, v] : resolved)
    if (k == key) rc = v;
  if (!rc) {
    rc = std::make_shared<const ResolvedChar>(sheet.resolved_char_props(style_name, cell_chr(context), *run.props));
    resolved.push_back({key, rc});
  }
  // Recorded before the checks below can return, which keeps one span per run even for a run that
  // yields no clusters. Hidden text, text marked `no_proof` and links set the last flag.
  languages.push_back({run_start, run_start + len,
                       rc->lang ? proof::language_from_tag(*rc->lang) : proof::ProofLanguage::None,
                       rc->hidden || rc->no_proof || rc->link.has_value()});
  // A run that reaches past the text or starts or ends inside a character gets no clusters.
  if (run_start + len > text.size() || !detail::is_char_boundary(text, run_start) ||
      !detail::is_char_boundary(text, run_start + len))
    return;
  const std::string_view run_text(text.data() + run_start, len);
  bool hidden = !context.show_hidden && rc->hidden;
  // A deletion whose revision has a move name is the source of a move and follows `hide_moved`;
  // any other follows `hide_deleted`. Without a document, or with an index outside its revisions,
  // it counts as a plain deletion.
  if (!hidden && rc->del) {
    const bool moved = doc && *rc->del < doc->revisions.size() && doc->revisions[*rc->del].move_name.has_value();
    hidden = moved ? context.hide_moved : context.hide_deleted;
  }
  const std::uint32_t run_style = detail::intern_run_font(state, rc, nullptr, false);
  if (hidden) {
    hidden_run(run_text, run_start, rc, run_style);
    return;
  }
  std::size_t i = 0;
  if (drop_cap_pending && run_start == 0) {
    drop_cap_pending = false;
    i = drop_cap(run_text, run_start, rc);
  }
  // Start of the text not yet shaped; bytes the drop cap took are already behind it.
  std::size_t split_start = i;
  // Shapes the pending text up to `end`, passing its offset in the paragraph so that clusters
  // carry paragraph positions. With nothing pending it does nothing, as between two tabs in a row.
  auto flush = [&](std::size_t end) {
    if (end > split_start)
      detail::shape_run_fonts(state, run_text.substr(split_start, end - split_start), run_start + split_start, rc,
                              LevelSource::State);
  };
  const auto special = [&](std::size_t at, std::size_t count, ClusterKind kind) {
    return add_special(run_start + at, count, kind, run_style);
  };
  while (i < run_text.size()) {
    // Reading byte by byte is enough: control codes do not occur inside longer UTF-8 sequences,
    // and the object marker is compared as its full three bytes.
    const auto ch = std::uint8_t(run_text[i]);
    std::size_t n = 1;
    bool is_special = true;
    ClusterKind kind = ClusterKind::Marker;
    if (ch == 0x09) {
      kind = ClusterKind::Tab;
    } else if (ch == 0x0A || ch == 0x0D) {
      kind = ClusterKind::LineBreak;
    } else if (ch == 0x0C) {
      // A page break inside a table cell is kept as a marker and does not break the page.
      kind = context.in_table ? ClusterKind::Marker : ClusterKind::PageBreak;
    } else if (ch == 0x0E) {
      kind = ClusterKind::ColumnBreak;
    } else if (run_text.compare(i, 3, OBJECT_MARKER) == 0) {
      n = 3;
      kind = ClusterKind::Object;
    } else {
      is_special = false;
    }
    if (!is_special) {
      ++i;
      continue;
    }
    // Text before the special character is shaped first, so clusters are added in text order.
    flush(i);
    if (kind != ClusterKind::Object) {
      special(i, n, kind);
    } else {
      object(run, run_start, i, n, rc, run_style);
    }
    i += n;
    split_start = i;
  }
  flush(run_text.size());
}

// A hidden run: its characters stand as markers (note references among
// them still count), and its bytes are left out of the visible text.
void ClusterBuilder::hidden_run(std::string_view run_text, std::uint64_t run_start, const SharedChar& rc,
                                std::uint32_t run_style) {
  const std::uint64_t len = run_text.size();
  // Hidden runs that touch are joined into one range. `visible_map` gets ordered ranges this way,
  // and `collapse_if_gone` can recognise a fully hidden paragraph by a single range.
  if (!out.left_out.empty() && out.left_out.back().second == run_start)
    out.left_out.back().second = run_start + len;
  else
    out.left_out.push_back({run_start, run_start + len});
  for (std::size_t i = 0; i < run_text.size();) {
    auto d = detail::decode(run_text, i);
    Cluster m;
    m.kind = ClusterKind::Marker;
    m.start = run_start + i;
    m.end = run_start + i + d.len;
    m.style = run_style;
    m.g0 = m.g1 = std::uint32_t(state.glyphs.size());
    if (d.c == 0xFFFC) {
      // The note is stored with the index this marker is about to take, so it must be recorded
      // before the push below. Notes in deleted text are not recorded.
      if (object_counter < paragraph.objects.size()) {
        if (auto* note = paragraph.objects[object_counter].as<InlineObject::NoteRef>(); note && !rc->del)
          out.notes.push_back({state.clusters.size(), note->id});
      }
      // Advances for hidden objects too, so that visible ones after them still find their own
      // entry.
      ++object_counter;
    }
    state.clusters.push_back(m);
    i += d.len;
  }
}

// The drop cap: the run's first character, enlarged and taken out of the
// line's advance; returns the bytes it took (none when the paragraph has
// no drop cap character).
std::size_t ClusterBuilder::drop_cap(std::string_view run_text, std::uint64_t run_start, const SharedChar& rc) {
  const std::string& text = paragraph.text;
  auto first = detail::decode(run_text, 0);
  const char32_t c = first.c;
  // Tabs, breaks, spaces and objects make no drop cap, nor does a character that is the
  // paragraph's whole text.
  if (!text.empty() && c != 0x09 && c != 0x0A && c != 0x0C && c != 0x0D && c != 0x20 && c != 0xFFFC &&
      text.size() > first.len) {
    auto big = std::make_shared<ResolvedChar>(*rc);
    const float z = rc->size, n = float(rp.drop_cap);
    // Takes a capital as 0.7 of its size and a line as 1.2 of the text size, and sizes the letter
    // to reach from the first line's capital height down over the other lines. For size 10 over 3
    // lines: (7 + 2 * 12) / 0.7 is about 44.3. The result is at most 1000 unless the text itself
    // is larger.
    big->size = std::max(z, std::min(1000.0f, (0.7f * z + (n - 1) * std::max(1.2f * z, 1.0f)) / 0.7f));
    if (rp.drop_cap_font) big->font = *rp.drop_cap_font;
    const std::size_t before = state.clusters.size();
    detail::shape_run_fonts(state, run_text.substr(0, first.len), run_start, big, LevelSource::State);
    float w = 0;
    // The width is gathered in `w` and removed from the clusters, so the first line does not also
    // advance by the enlarged letter.
    for (std::size_t k = before; k < state.clusters.size(); ++k) {
      w += state.clusters[k].adv;
      state.clusters[k].adv = 0;
    }
    out.drop_cap_w = w;
    // A drop cap in the margin takes no room from the lines; otherwise they give up its width plus
    // the distance to the text.
    out.drop_cap = ParaLayout::DropCap{state.clusters.size() - before, rp.drop_cap,
                                       rp.drop_cap_margin ? 0.0f : rp.drop_cap_distance + w};
    return first.len;
  }
  return 0;
}

// The object at a marker of the run: a float's anchor (an inline picture
// with its size), a positional tab, a note reference, an equation, a field,
// ruby, or a marker.
void ClusterBuilder::object(const Run& run, std::uint64_t run_start, std::size_t i, std::size_t n, const SharedChar& rc,
                            std::uint32_t run_style) {
  const auto special = [&](std::size_t at, std::size_t count, ClusterKind kind) {
    return add_special(run_start + at, count, kind, run_style);
  };
  // Advanced before any branch, so each visible marker uses up one entry whatever it turns out to
  // be. A marker beyond the list becomes a plain marker.
  const std::size_t index = object_counter++;
  const InlineObject* obj = index < paragraph.objects.size() ? &paragraph.objects[index] : nullptr;
  const Float* anchor = obj ? obj->float_anchor() : nullptr;
  if (!obj) {
    special(i, n, ClusterKind::Marker);
  } else if (anchor) {
    auto k = special(i, n, ClusterKind::Object);
    state.clusters[k].object = std::uint32_t(index);
    // Other anchors keep a cluster with no advance: it marks their place in the text, and they
    // take no room in the line.
    if (anchor->wrap == WrapKind::Inline && !anchor->hidden) {
      float w = 0, h = 0;
      // Width and height are read from whichever object kinds have both beside a float; for others
      // they stay 0 and are raised to 1 below.
      std::visit(
          [&](const auto& v) {
            if constexpr (requires { v.w; v.h; v.float_; }) {
              w = v.w;
              h = v.h;
            }
          },
          obj->v);
      // A height given by the context for this object replaces the stored one; the first match
      // counts.
      for (const auto& [oi, oh] : context.object_heights)
        if (oi == index) {
          h = oh;
          break;
        }
      // Negative indents do not widen the room, and it is at least 18. With a width of 468 and a
      // left indent of 36 there is room for 432, so a picture 600 by 300 is scaled by 0.72 to 432
      // by 216.
      const float a = std::max(context.width - std::max(rp.indent_left, 0.0f) - std::max(rp.indent_right, 0.0f), 18.0f);
      const float wc = clamp_or(w, 1, 1, 4000);
      const float scale = context.fit_objects && a < wc ? a / wc : 1.0f;
      const float W = wc * scale, H = clamp_or(h, 1, 1, 4000) * scale;
      const auto e = anchor->clamped_effect_extent();
      const auto [rx, ry] = anchor->rotated_extent(W, H);
      // Effects add their left and right extents to the width, and rotation adds its overhang on
      // both sides; the height below is made up the same way from the top and bottom.
      state.clusters[k].adv = W + e[0] + e[2] + 2 * rx;
      state.clusters[k].obj_h = H + e[1] + e[3] + 2 * ry;
    }
  } else if (auto* pt = obj->as<InlineObject::PositionalTab>()) {
    auto k = special(i, n, ClusterKind::Tab);
    out.ptabs.push_back({k, std::uint8_t(pt->relative_to), std::uint8_t(pt->align), std::uint8_t(pt->leader)});
  } else if (auto* note = obj->as<InlineObject::NoteRef>()) {
    // The superscript goes into a copy, because the run's other clusters share `rc`.
    auto sup = std::make_shared<ResolvedChar>(*rc);
    sup->vert_align = VertAlign::Superscript;
    std::string mark = note->custom;
    // A custom mark wins over numbering. Otherwise the label comes from the context's number
    // table, or from an empty one if there is none, with the settings' format for the note's kind
    // as fallback.
    if (mark.empty()) {
      static const NoteNumberTable no_numbers;
      const NumFormat fallback =
          note->kind == NoteKind::Endnote ? settings.endnote_format : settings.footnote_format;
      mark = note_reference_label(context.notes ? *context.notes : no_numbers, note->id, fallback);
    }
    detail::shape_atomic_text(state, mark, run_start + i, run_start + i + n, sup);
    out.notes.push_back({state.clusters.empty() ? 0 : state.clusters.size() - 1, note->id});
  } else if (auto* op = obj->as<InlineObject::Opaque>()) {
    // The two note separators become objects that span the available width; the plain one is held
    // to 144, while the continuation one may fill the line. Other opaque content is shown as its
    // stored text.
    if (op->format == "docx" && (op->xml == "<w:r><w:continuationSeparator/></w:r>" ||
                                 op->xml == "<w:r><w:separator/></w:r>")) {
      auto k = special(i, n, ClusterKind::Object);
      state.clusters[k].object = std::uint32_t(index);
      float a = std::max(context.width - std::max(rp.indent_left, 0.0f) - std::max(rp.indent_right, 0.0f), 1.0f);
      if (op->xml == "<w:r><w:separator/></w:r>") a = std::min(a, 144.0f);
      state.clusters[k].adv = a;
    } else {
      detail::shape_atomic_text(state, op->text, run_start + i, run_start + i + n, rc);
    }
  } else if (auto* eq = obj->as<InlineObject::Equation>()) {
    auto k = special(i, n, ClusterKind::Object);
    state.clusters[k].object = std::uint32_t(index);
    const MathProps mp = context.document && context.document->settings.math ? *context.document->settings.math
                                                                             : MathProps{};
    auto laid = std::make_shared<EquationLayout>(layout_equation_object(
        *eq, *rc, context.width - std::max(rp.indent_left, 0.0f) - std::max(rp.indent_right, 0.0f), mp,
        equation_counter));
    const StyleRun* st = run_style < state.styles.size() ? &state.styles[run_style] : nullptr;
    state.clusters[k].adv = laid->width;
    // An equation smaller than the run's font still keeps the font's ascent and descent, so the
    // line does not get lower than one of plain text. The floor of 0.01 keeps the height above
    // zero.
    state.clusters[k].obj_h = std::max(std::max(laid->ascent, st ? st->ascent : 0.0f), 0.01f);
    state.clusters[k].obj_d = std::max(laid->descent, st ? st->descent : 0.0f);
    // `displays` refers to the cluster, while `maths` refers to the entry in `paragraph.objects`;
    // the two indices are not interchangeable.
    if (eq->display) out.displays.emplace_back(k, std::uint8_t(eq->jc));
    out.maths.emplace_back(index, std::move(laid));
  } else if (auto* field = obj->as<InlineObject::Field>()) {
    field_object(field, index, run_start, i, n, rc, run_style);
  } else if (auto* ruby = obj->as<InlineObject::Ruby>()) {
    layout_ruby(state, out, *ruby, *run.props, rc, sheet, style_name, cell_chr(context), run_start + i,
                run_start + i + n);
  } else {
    special(i, n, ClusterKind::Marker);
  }
}

// A field: its code, a check box or drop-down of a form field, an
// overstrike, or its result (a page field shows its page).
void ClusterBuilder::field_object(const InlineObject::Field* field, std::size_t index, std::uint64_t run_start,
                                  std::size_t i, std::size_t n, const SharedChar& rc, std::uint32_t run_style) {
  const auto special = [&](std::size_t at, std::size_t count, ClusterKind kind) {
    return add_special(run_start + at, count, kind, run_style);
  };
  // The field's own switch reverses the general one: its code shows when exactly one of the two is
  // on.
  if (context.show_field_codes != field->code) {
    auto code = rc;
    // Field codes get a grey background unless the run has a highlight or shading of its own,
    // which is then kept.
    if (!rc->highlight && !rc->shading) {
      auto shaded = std::make_shared<ResolvedChar>(*rc);
      shaded->shading = Rgb{217, 217, 217};
      code = shaded;
    }
    detail::shape_atomic_text(state, field_code_text(field->instr), run_start + i, run_start + i + n, code);
  } else {
    const auto form = field->form.empty() ? std::nullopt : parse_legacy_form_field(field->form);
    const auto* box = form ? std::get_if<LegacyFormField::CheckBox>(&form->v) : nullptr;
    const auto* list = form ? std::get_if<LegacyFormField::DropDown>(&form->v) : nullptr;
    if (box) {
      // A check box is an object as tall as the run's text, or scaled
      // to its own size.
      const float size = rc->size;
      float A = 0.8f * size, D = 0.2f * size;
      if (run_style < state.styles.size()) {
        A = state.styles[run_style].ascent;
        D = state.styles[run_style].descent;
      }
      // `k` scales from the run's size to the box's own. A box of size 20 in text of size 10 with
      // ascent 8 and descent 2 gives 2: the cluster is 20 wide, 16 above the baseline and 4 below.
      // The width equals the total height, so the box is square.
      const float k = box->size ? *box->size / std::max(size, 0.5f) : 1.0f;
      auto c = special(i, n, ClusterKind::Object);
      state.clusters[c].object = std::uint32_t(index);
      state.clusters[c].adv = k * A + k * D;
      state.clusters[c].obj_h = std::max(k * A, 0.01f);
      state.clusters[c].obj_d = k * D;
    } else if (list && list->selected < list->entries.size()) {
      // The whole chosen entry takes the field's place. A selection outside the entries does not
      // come here but falls through to the field's result.
      detail::shape_atomic_text(state, list->entries[list->selected], run_start + i, run_start + i + n, rc);
    } else if (auto overlay = form ? std::nullopt : parse_eq_overstrike(field->instr)) {
      layout_overlay(state, out, *overlay, field->instr, rc, run_start + i, run_start + i + n);
    } else {
      // On a laid-out page a page field shows its page; elsewhere the
      // stored result.
      // In a paragraph continued onto later pages, a field shows
      // the page its part of the text begins on.
      std::string shown = field->result;
      if (context.fields) {
        std::uint32_t page = context.fields->page_number;
        // The last start at or before the field wins, which relies on starts in ascending order.
        // With page 3 from offset 0 and page 4 from offset 120, a field at 150 shows 4.
        for (const auto& [at, number] : context.fields->page_starts)
          if (at <= run_start + i) page = number;
        shown = evaluate_field(field->instr, field->result, *context.fields, page).text;
      }
      // A REF field with \h links its result to the bookmark, unless the
      // run carries a link of its own.
      auto shown_props = rc;
      if (!rc->link)
        if (auto target = ref_hyperlink_target(field->instr)) {
          auto linked = std::make_shared<ResolvedChar>(*rc);
          linked->link = std::move(*target);
          shown_props = linked;
        }
      detail::shape_atomic_text(state, shown, run_start + i, run_start + i + n, shown_props);
    }
  }
}

// Break opportunities over the visible text, carried back to the text:
// after a tab or an object, and where the line breaking rules allow.
void mark_break_opportunities(ShapingState& state, const VisibleMap& vis, const ResolvedPara& rp) {
  // Rules are applied to the visible text, so characters on either side of a hidden stretch are
  // judged as neighbours.
  auto breaks = break_opportunities(vis.text, rp.kinsoku, rp.word_wrap);
  std::vector<std::uint64_t> at;
  at.reserve(breaks.size());
  for (auto b : breaks)
    if (auto t = vis.to_text(b)) at.push_back(*t);
  std::sort(at.begin(), at.end());
  // This assigns the flag instead of adding to it, so it has to run before
  // `mark_hyphenation_points`, whose points it would otherwise erase. A break counts when it falls
  // exactly on a cluster's end.
  for (auto& c : state.clusters)
    c.break_after = c.kind == ClusterKind::Tab || c.kind == ClusterKind::Object ||
                    std::binary_search(at.begin(), at.end(), c.end);
}

// Spelling and grammar issues, but for the spelling issues in the range
// the caller exempts.
void proofing_issues(ParaLayout& out, const Paragraph& paragraph, const ParaLayoutContext& context,
                     const ResolvedPara& rp, const std::vector<LanguageSpan>& languages) {
  const auto request = proofing_request(context.proofing);
  if (!request) return;
  bool numbered = false;
  // Numbering on the paragraph itself decides, even when it turns numbering off with 0; what the
  // styles give is used otherwise.
  if (paragraph.props->numbering)
    numbered = paragraph.props->numbering->num != 0;
  else
    numbered = rp.numbering && rp.numbering->num != 0;
  for (const auto& issue : proof_paragraph(paragraph, languages, request->first, request->second, numbered)) {
    const auto kind = std::uint8_t(issue.kind);
    // Issues whose kind has a clear lowest bit are the spelling ones and are dropped if they
    // overlap the exempt range. Both ranges are half-open: an issue from 15 to 20 does not touch
    // an exempt range of 10 to 15.
    if (const auto& ex = context.exempt_range;
        ex && (kind & 1) == 0 && issue.start < ex->second && ex->first < issue.end)
      continue;
    out.issues.push_back({issue.start, issue.end, kind});
  }
}

// Hyphenation points, carried back to the text: clusters a line may
// also break after.
void mark_hyphenation_points(ShapingState& state, ParaLayout& out, const VisibleMap& vis,
                             const ParaLayoutContext& context, const Settings& settings, const ResolvedPara& rp,
                             const std::vector<LanguageSpan>& languages) {
  auto offsets = hyphenation_offsets(vis, context, settings, rp, languages);
  std::vector<std::uint64_t> at;
  for (auto o : offsets)
    if (auto t = vis.to_text(o)) at.push_back(*t);
  std::sort(at.begin(), at.end());
  // A soft hyphen and the hyphenator can name the same place.
  at.erase(std::unique(at.begin(), at.end()), at.end());
  // `hyph_after` remembers which clusters got their break from hyphenation, since `break_after`
  // alone no longer tells the difference.
  out.hyph_after = break_candidate_clusters(state.clusters, 0, at);
  for (auto k : out.hyph_after) state.clusters[k].break_after = true;
}

// A paragraph whose mark is hidden deleted text and whose text is all
// gone takes no room.
void collapse_if_gone(ParaLayout& out, const ResolvedChar& mark, const Document* doc, const ParaLayoutContext& context,
                      std::uint64_t text_size) {
  if (mark.del) {
    const bool moved = doc && *mark.del < doc->revisions.size() && doc->revisions[*mark.del].move_name;
    const bool hide = moved ? context.hide_moved : context.hide_deleted;
    // Relies on `hidden_run` joining adjacent hidden runs: a paragraph with no visible text then
    // has exactly one range, from 0 to the text's size.
    const bool gone = text_size == 0 ||
                      (out.left_out.size() == 1 && out.left_out[0].first == 0 && out.left_out[0].second == text_size);
    if (hide && gone) {
      // The lines are kept but flattened to zero height. Spacing, shading, borders and label go as
      // well, or they would still take room or be drawn.
      for (auto& l : out.lines) l.top = l.height = l.baseline = 0;
      out.height = 0;
      out.rp.space_before = out.rp.space_after = 0;
      out.rp.shading.reset();
      out.rp.borders.reset();
      out.label.reset();
    }
  }
}

}  // namespace

// Gives the same kind of spans as `add_run` records, without laying anything out. No cell format
// is passed, so properties that come from a table style are not taken into account.
std::vector<LanguageSpan> paragraph_language_spans(const Document& doc, const Paragraph& paragraph) {
  std::vector<LanguageSpan> out;
  std::uint64_t at = 0;
  const auto style = para_style(paragraph);
  for (const auto& run : paragraph.runs) {
    const ResolvedChar rc = doc.styles->resolved_char_props(style, nullptr, *run.props);
    out.push_back({at, at + run.len, rc.lang ? proof::language_from_tag(*rc.lang) : proof::ProofLanguage::None,
                   rc.hidden || rc.no_proof || rc.link.has_value()});
    at += run.len;
  }
  return out;
}

bool paragraph_is_numbered(const Document& doc, const Paragraph& paragraph) {
  // A number set on the paragraph settles it without resolving styles; 0 there means not numbered
  // even if the style has a list.
  if (paragraph.props->numbering) return paragraph.props->numbering->num != 0;
  const auto rp = doc.styles->resolved_para_props(*paragraph.props, nullptr);
  return rp.numbering && rp.numbering->num != 0;
}

// The passes of a paragraph, in order: resolve its properties and indents
// -> clusters, run by run (`ClusterBuilder`) -> East Asian spacing -> break
// opportunities -> the list label -> spelling and grammar issues ->
// hyphenation points -> lines (`build_lines`) -> a paragraph all hidden
// deleted text collapses.
ParaLayout layout_paragraph(const Paragraph& paragraph, const ParaLayoutContext& context) {
  const Document* doc = context.document;
  const StyleSheet& sheet = doc ? *doc->styles : builtin_sheet();
  const Settings& settings = doc ? doc->settings : default_settings();
  const std::string& text = paragraph.text;
  const auto style_name = para_style(paragraph);

  ParaLayout out;
  out.text_len = text.size();
  const CellParagraphFormat* cell = context.cell_format.get();
  ResolvedPara rp = sheet.resolved_para_props(*paragraph.props, cell ? &cell->para : nullptr);
  // Just finite factors from 1 to 2 are accepted; such an override replaces the paragraph's line
  // spacing whatever its rule, and other values are ignored.
  if (auto o = context.line_spacing_override; o && std::isfinite(*o) && *o >= 1.0f && *o <= 2.0f)
    rp.line_spacing = LineSpacing{LineRule::Multiple, *o};

  // The paragraph mark's properties are needed in several later steps: for the size of character
  // indents, for the style of an empty label, for the lines, and for telling whether the mark is
  // deleted.
  const auto mark_rc = std::make_shared<const ResolvedChar>(sheet.resolved_char_props(style_name, cell_chr(context), *paragraph.mark));
  apply_indents(rp, paragraph, context, sheet, mark_rc->size);
  ShapingState state;
  state.settings = &settings;
  state.numeral_mode = context.numeral_mode;
  // Direction levels cover the whole paragraph text and must be ready before any run is shaped,
  // because the shaper reads them from the state.
  state.levels = bidi_levels(text, rp.bidi);
  // About one cluster and one glyph per byte of (mostly Latin) text: the
  // lists then seldom grow, and are trimmed to their length at the end.
  const std::size_t expected = std::min<std::size_t>(text.size() + 1, 16'384);
  state.clusters.reserve(expected);
  state.glyphs.reserve(expected);
  const std::uint32_t mark_style = detail::intern_run_font(state, mark_rc, nullptr, false);

  // Clusters, run by run.
  ClusterBuilder clusters{paragraph, context, doc,  sheet, settings, style_name, rp, state, out, {}, 0,
                          context.equation_counter, {}, rp.drop_cap != 0};
  // Runs hold lengths, not positions, so the running sum gives each one its start in the text.
  std::uint64_t s = 0;
  for (const auto& run : paragraph.runs) {
    clusters.add_run(run, s);
    s += run.len;
  }
  const std::vector<LanguageSpan>& languages = clusters.languages;

  // Needs the clusters of the whole paragraph, since neighbours may come from different runs.
  detail::east_asian_spacing(state, text, rp, context.grid, out.auto_space);
  // `left_out` is filled while runs are added, so the visible text can be built no earlier than
  // this.
  const VisibleMap vis = visible_map(text, out.left_out);
  mark_break_opportunities(state, vis, rp);

  // List label.
  if (context.label) {
    // A paragraph of page breaks and markers alone gets no label. An empty paragraph has no page
    // break among its clusters and so keeps its label.
    const bool only_page_breaks =
        std::any_of(state.clusters.begin(), state.clusters.end(), [](const Cluster& c) { return c.kind == ClusterKind::PageBreak; }) &&
        std::all_of(state.clusters.begin(), state.clusters.end(), [](const Cluster& c) {
          return c.kind == ClusterKind::PageBreak || c.kind == ClusterKind::Marker;
        });
    if (!only_page_breaks) out.label = layout_label(state, *context.label, *paragraph.mark, sheet, style_name, cell_chr(context), rp,
                                                    mark_style);
  }

  proofing_issues(out, paragraph, context, rp, languages);
  mark_hyphenation_points(state, out, vis, context, settings, rp, languages);

  // From here on the local properties and the state's lists are emptied into the result, so
  // whatever reads them, the label and hyphenation included, has to come before.
  out.rp = std::move(rp);
  out.styles = std::move(state.styles);
  out.glyphs = std::move(state.glyphs);
  out.clusters = std::move(state.clusters);
  out.shown = std::move(state.shown);
  out.bidi_levels = std::move(state.levels);
  // The layout is kept for as long as pages show it: one record per
  // character adds up, so the lists keep no room to grow.
  out.styles.shrink_to_fit();
  out.glyphs.shrink_to_fit();
  out.clusters.shrink_to_fit();
  // Works on the moved lists in `out`; the mark's style index is still valid because the styles
  // were moved as a whole.
  build_lines(out, context, mark_style);

  // Comes last because it flattens lines that must already exist.
  collapse_if_gone(out, *mark_rc, doc, context, text.size());
  return out;
}

}  // namespace tavix::word::layout
