// `build_lines`: sets the clusters of a paragraph in lines.
//
// One greedy pass: clusters are placed left to right and the line backs off
// to the last recorded break opportunity when a cluster does not fit. A row
// (all lines at one y) is first placed beside the floating objects; a row
// that cannot take its first word in a narrowed segment moves down, at most
// 50 times for one line, and is then set at full width. Tabs settle as the
// clusters after them are placed; alignment, justification and the
// bidirectional order shift the recorded x values in place.

#include "word/layout/detail/shaping.h"
#include "word/layout/layout.h"
#include "word/doc/resolved_props.h"

#include <algorithm>
#include <cmath>

namespace tavix::word::layout {

namespace {

// Builder::run lays the paragraph out row by row: place_row settles y and the free segments, and
// fill puts clusters into one segment. Then measure, align and reorder finish that line, in this
// order, because align works on the logical x values from fill and reorder replaces them with
// visual ones. A line of n clusters carries n + 1 x values, the last being its end. Until reorder,
// everything runs left to right; for a right-to-left paragraph the exclusions are mirrored
// beforehand and the results mirrored back. The results, tab widths included, are written into the
// ParaLayout passed in.
const Settings& default_settings() {
  static const Settings settings;
  return settings;
}

bool is_break(ClusterKind k) {
  return k == ClusterKind::LineBreak || k == ClusterKind::PageBreak || k == ClusterKind::ColumnBreak;
}

// NaN stands for "no value yet": the first real number replaces it, and two NaNs stay NaN.
float nan_max(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

struct TabChoice {
  float target = 0;
  TabAlign align = TabAlign::Left;
  TabLeader leader = TabLeader::None;
};

// Working state for one paragraph. It holds references to the layout and the context, so both must
// outlive it.
struct Builder {
  ParaLayout& L;
  const ParaLayoutContext& ctx;
  const Settings& settings;
  const ResolvedPara& rp;
  std::uint32_t mark_style;
  float W = 1;
  float text_right = 1;
  float tab_interval = 36;
  float hyph_zone = 18;
  bool compress = false;
  float band_h = 14;
  bool rtl = false;
  std::vector<Exclusion> excl;
  std::vector<HyphenGlyph> hyphen_cache;
  std::vector<TabStop> stops;

  Builder(ParaLayout& layout, const ParaLayoutContext& context, std::uint32_t mark_index)
      : L(layout),
        ctx(context),
        settings(context.document ? context.document->settings : default_settings()),
        rp(layout.rp),
        mark_style(mark_index) {
    W = std::isfinite(ctx.width) ? std::max(ctx.width, 1.0f) : 1.0f;
    text_right = std::max(W - rp.indent_right, 1.0f);
    // tab_target divides by this interval, so a setting of 1 or less, or NaN, falls back to 36.
    tab_interval = settings.default_tab > 1 ? settings.default_tab : 36;
    hyph_zone = std::isfinite(settings.hyphenation_zone) && settings.hyphenation_zone >= 0
                    ? std::min(settings.hyphenation_zone, 1584.0f)
                    : 18;
    // Lets a line overrun its right edge by up to a fifth of its space widths; fill grants that
    // allowance and align takes it back out of the spaces.
    compress = rp.align == Align::Justify && settings.compat_mode > 14;
    // band_h is the row height assumed when testing against floating objects, before any cluster
    // of the row is known. With ascent 10, descent 3 and a multiple of 1.5 it is 19.5.
    if (const StyleRun* m = mark()) {
      const float v = rp.line_spacing.rule == LineRule::Multiple ? rp.line_spacing.value : 1.0f;
      band_h = std::max((m->ascent + m->descent) * v, 1.0f);
      if (!std::isfinite(band_h)) band_h = 14;
    }
    rtl = rp.bidi;
    // Mirroring the objects once lets place_row and fill treat both directions alike.
    excl = rtl ? mirror_exclusions(ctx.exclusions, W) : ctx.exclusions;
    // The stops must end up in ascending order, because tab_target takes the first one past x.
    for (const auto& t : rp.tabs)
      if (t.align != TabAlign::Clear && std::isfinite(t.pos)) stops.push_back(t);
    sort_tab_stops(stops);
  }

  // Gives null for an index outside the style table, so callers need a fallback.
  const StyleRun* style(std::uint32_t s) const { return s < L.styles.size() ? &L.styles[s] : nullptr; }
  const StyleRun* mark() const { return style(mark_style); }

  // The binary search relies on hyph_after being sorted ascending.
  bool in_hyph(std::uint64_t k) const {
    return std::binary_search(L.hyph_after.begin(), L.hyph_after.end(), std::uint32_t(k));
  }
  // Needs auto_space sorted by cluster. Pairing k with minus infinity makes lower_bound land on
  // the first entry for k, whatever its value.
  float auto_space(std::uint64_t k) const {
    auto it = std::lower_bound(L.auto_space.begin(), L.auto_space.end(), std::pair<std::uint64_t, float>{k, -INFINITY});
    return it != L.auto_space.end() && it->first == k ? it->second : 0.0f;
  }
  const ParaLayout::PositionalTab* ptab(std::uint64_t k) const {
    for (const auto& p : L.ptabs)
      if (p.cluster == k) return &p;
    return nullptr;
  }
  // The value is the display's alignment code, which align reads: 2 leaves it at the left, 3 moves
  // it to the right, anything else centres it.
  std::optional<std::uint8_t> display(std::uint64_t k) const {
    for (const auto& [c, j] : L.displays)
      if (c == k) return j;
    return std::nullopt;
  }

  // The tab stop, hanging indent or default grid position after x.
  TabChoice tab_target(float x, std::optional<float> level_tab) const {
    TabChoice t;
    const TabStop* found = nullptr;
    // The 0.01 slack keeps rounding from picking a stop at which x already stands.
    for (const auto& s : stops)
      if (s.pos > x + 0.01f) {
        found = &s;
        break;
      }
    if (found) t = {found->pos, found->align, found->leader};
    // With a hanging indent, the left indent acts as a stop of its own for text still before it,
    // unless an explicit stop comes no later. With the indent at 36 and x at 25, a stop at 72
    // loses to 36, while a stop at 30 wins.
    if (rp.indent_first < 0 && x + 0.01f < rp.indent_left && !(found && found->pos <= rp.indent_left)) {
      t = {rp.indent_left, TabAlign::Left, TabLeader::None};
    } else if (!found) {
      // With an interval of 36, x = 40 goes to 72 and x = 36 also goes to 72, since a tab standing
      // on a grid position takes the next one. Left of zero the division rounds up instead, so x =
      // -20 goes to 0.
      const float target = x < -0.01f ? std::ceil((x - 0.01f) / tab_interval) * tab_interval
                                      : (std::floor((x + 0.01f) / tab_interval) + 1) * tab_interval;
      t = {std::min(target, 1'000'000.0f), TabAlign::Left, TabLeader::None};
    }
    // The level's own tab can only pull the target nearer, never push it further out.
    if (level_tab && x + 0.01f < *level_tab) t.target = std::min(t.target, *level_tab);
    return t;
  }

  // narrowed records that the row lacks its full width, which is the condition for fill to give up
  // on a segment rather than split a word.
  struct Segments {
    std::vector<std::pair<float, float>> segs;
    bool narrowed = false;
  };

  // Places a row at y (moving y down past floating objects) and gives its
  // free segments.
  Segments place_row(float& y, float row_left, float row_right) const {
    Segments out;
    if (excl.empty()) {
      out.segs = {{row_left, row_right}};
      return out;
    }
    // Each pass tests the row at the current y and either returns or moves y strictly down. The
    // number of moves is capped by MAX_ROW_MOVES.
    for (int moves = 0;; ++moves) {
      float candidate = NAN;
      bool blocked = false;
      std::vector<std::pair<float, float>> obstacles;
      std::vector<float> bottoms;
      for (const auto& e : excl) {
        // The comparisons are strict, so an object that merely touches the row's edge does not
        // count.
        if (!(y < e.bottom && e.top < y + band_h && e.right > row_left && row_right > e.left)) continue;
        if (e.top_bottom) {
          blocked = true;
          // Taking the largest bottom clears, in one move, all the blocking objects that touch
          // this band.
          candidate = nan_max(candidate, e.bottom);
        }
      }
      if (!blocked) {
        for (const auto& e : excl) {
          if (!(y < e.bottom && e.top < y + band_h && e.right > row_left && row_right > e.left)) continue;
          std::vector<std::pair<float, float>> mine;
          if (e.contour) {
            // The contour is queried relative to the object's top and answers relative to its left
            // edge, hence the offsets both ways.
            for (auto [l, r] : contour_band_intervals(*e.contour, y - e.top, y + band_h - e.top))
              mine.push_back({l + e.left, r + e.left});
          } else {
            mine.push_back({e.left, e.right});
          }
          if (mine.empty()) continue;
          // When text may run on one side only, the obstacle is stretched over the other side to
          // the row's edge. For the largest side, a row of 0 to 400 with an object at 100 to 200
          // has 100 free on the left and 200 on the right, so the obstacle becomes 0 to 200. A tie
          // keeps the left side.
          if (e.side != WrapSide::BothSides) {
            float lo = mine.front().first, hi = mine.front().second;
            for (auto [l, r] : mine) {
              lo = std::min(lo, l);
              hi = std::max(hi, r);
            }
            const bool text_left = e.side == WrapSide::Left ||
                                   (e.side == WrapSide::Largest && lo - row_left >= row_right - hi);
            mine = {text_left ? std::pair{lo, std::max(row_right, hi)} : std::pair{std::min(row_left, lo), hi}};
          }
          for (auto iv : mine) {
            obstacles.push_back(iv);
            bottoms.push_back(e.bottom);
          }
        }
        // The box test above is coarser than the intervals: a contour may reach past the row even
        // though its box overlaps it, so each interval is tested again. The two vectors stay
        // parallel.
        std::vector<std::pair<float, float>> kept;
        std::vector<float> kept_bottoms;
        for (std::size_t k = 0; k < obstacles.size(); ++k)
          if (obstacles[k].first < row_right && obstacles[k].second > row_left) {
            kept.push_back(obstacles[k]);
            kept_bottoms.push_back(bottoms[k]);
          }
        if (kept.empty()) {
          out.segs = {{row_left, row_right}};
          return out;
        }
        std::vector<std::pair<float, float>> free{{row_left, row_right}};
        // Cuts each obstacle out of the free pieces: 0 to 400 less 100 to 200 leaves 0 to 100 and
        // 200 to 400. An obstacle over a piece's edge leaves a piece of zero or negative width,
        // which the width filter below removes.
        for (auto [o1, o2] : kept) {
          std::vector<std::pair<float, float>> next;
          for (auto [a, b] : free) {
            if (o2 <= a || o1 >= b) {
              next.push_back({a, b});
            } else {
              next.push_back({a, std::min(o1, b)});
              next.push_back({std::max(o2, a), b});
            }
          }
          free = std::move(next);
        }
        // Pieces narrower than 20 are not used for text. The negated comparison drops NaN widths
        // as well.
        std::erase_if(free, [](const auto& s) { return !(s.second - s.first >= 20); });
        if (!free.empty()) {
          out.segs = std::move(free);
          out.narrowed = out.segs.size() > 1 || out.segs.front().first > row_left || out.segs.front().second < row_right;
          return out;
        }
        // Here the smallest bottom is taken, unlike for blocking objects, since room may open up
        // as soon as the first of the obstacles ends.
        for (float b : kept_bottoms) candidate = std::isnan(candidate) ? b : std::min(candidate, b);
      }
      // The negated test also catches a NaN candidate. Giving up reports the row as not narrowed,
      // so fill will not defer it again.
      if (!(candidate > y) || moves >= MAX_ROW_MOVES) {
        out.segs = {{row_left, row_right}};
        out.narrowed = false;
        return out;
      }
      y = candidate;
    }
  }

  // Height and baseline of a line at y.
  void measure(Line& line, bool first_line) const {
    float A = 0, D = 0, O = 0;
    bool measured = false;
    // Clusters of the drop cap do not make the line taller. If the line holds nothing else, the
    // metrics of the paragraph mark stand in below.
    const std::uint64_t drop_end = L.drop_cap ? L.drop_cap->clusters : 0;
    for (auto k = line.c0; k < line.c1; ++k) {
      const Cluster& c = L.clusters[k];
      // Break clusters are not skipped, so a line holding just a break takes its height from the
      // break's style.
      if (c.kind == ClusterKind::Space || c.kind == ClusterKind::Tab || c.kind == ClusterKind::Marker) continue;
      if (c.kind == ClusterKind::Object && c.adv == 0 && c.obj_h == 0) continue;
      if (k < drop_end) continue;
      const StyleRun* s = style(c.style);
      if (!s) continue;
      measured = true;
      if (c.kind == ClusterKind::Object && c.obj_h > 0) {
        // An equation stands on the baseline with its own depth.
        const bool equation = std::any_of(L.maths.begin(), L.maths.end(),
                                          [&](const auto& m) { return m.first == c.object; });
        if (equation && rp.line_spacing.rule != LineRule::Exactly) {
          A = std::max(A, c.obj_h);
          D = std::max(D, c.obj_d);
          continue;
        }
        // The object height is kept apart from the text ascent, so that a line-spacing multiple
        // scales the text but not the object.
        O = std::max(O, c.obj_h);
        A = std::max(A, s->ascent);
        D = std::max(D, s->descent);
        continue;
      }
      // Raised text adds to the ascent and lowered text to the descent. With ascent 10 and descent
      // 3, a shift of 4 gives 14 and 3, and a shift of -2 gives 10 and 5.
      A = std::max(A, std::max(c.obj_h + s->shift, s->ascent + std::max(s->shift, 0.0f)));
      D = std::max(D, s->descent + std::max(-s->shift, 0.0f));
    }
    if ((!measured || (A == 0 && D == 0)) && mark()) {
      A = mark()->ascent;
      D = mark()->descent;
    }
    line.text_asc = std::max(A, O);
    line.text_desc = D;
    float A2 = A, D2 = D, E = 0;
    const auto rule = rp.line_spacing.rule;
    const float value = rp.line_spacing.value;
    // With exact spacing the label's descent can move the baseline but not the height. Otherwise
    // the ascent it has beyond the text is kept in E and added unscaled under a multiple.
    if (first_line && L.label) {
      if (rule == LineRule::Exactly) {
        for (const auto& r : L.label->runs)
          if (const StyleRun* s = style(r.style)) {
            A2 = std::max(A2, s->ascent);
            D2 = std::max(D2, s->descent);
          }
      } else {
        A2 = std::max(A, L.label->ascent);
        E = std::max(L.label->ascent - A, 0.0f);
      }
    }
    const float y = line.top;
    const bool grid = rp.snap_to_grid && ctx.grid.line_grid != 0 && ctx.grid.line_pitch > 0;
    if (grid && rule != LineRule::Exactly) {
      const float pitch = ctx.grid.line_pitch;
      // Rounds up to whole grid cells, at least one. At a pitch of 18, a height of 20 becomes 36,
      // while 18.01 stays at 18 because of the 0.001 tolerance.
      auto snap = [&](float h) {
        if (!std::isfinite(h)) return h;
        return std::min(std::min(std::max(1.0f, std::ceil(h / pitch - 0.001f)), 10000.0f) * pitch, 1'000'000.0f);
      };
      // An object enters the height only when it is taller than the text and label; g is then its
      // height plus the text's descent.
      const float g = A2 < O ? O + D : 0;
      // The multiple applies after snapping, so 1.5 on a cell of 18 gives 27. The object's snapped
      // height is a lower limit that is not multiplied.
      float H = rule == LineRule::AtLeast ? std::max(snap(std::max(A2 + D2, g)), value)
                                          : std::max(snap(A2 + D2) * value, snap(g));
      const float C = std::max(A2, O);
      line.height = H;
      // On the grid the spare height is split evenly above and below: height 36 with ascent 10 and
      // descent 4 puts the baseline 10 + 11 = 21 below the top.
      line.baseline = y + C + std::max(0.0f, (H - C - D2) / 2);
      return;
    }
    const float m = A < O ? O + D : 0;
    float H = 0, B = 0;
    if (rule == LineRule::Exactly) {
      H = value;
      B = H - D2;
    } else if (rule == LineRule::AtLeast) {
      H = std::max(std::max(A2 + D2, m), value);
      // Measured from the bottom, so height added by the minimum goes above the text.
      B = H - D2;
    } else {
      // A multiple above 1 adds its space below the text, and one below 1 cuts the ascent. With
      // ascent 10 and descent 4, 1.5 gives height 21 and baseline 10, while 0.5 gives height 7 and
      // baseline 5.
      H = std::max((A + D) * value + E, m);
      B = A2 * std::min(value, 1.0f);
    }
    line.height = H;
    // A tall object pushes the baseline down to make room for itself, but no further than leaves
    // the descent inside the line.
    line.baseline = y + std::max(B, std::min(O, H - D2));
  }

  // Moves every recorded x of the line from cluster index `from` (relative)
  // on, and the end x, by dx.
  static void shift(Line& line, std::size_t from, float dx) {
    for (std::size_t i = from; i < line.xs.size(); ++i) line.xs[i] += dx;
  }

  // Spreads or removes the difference F between the right edge and the end of the content. After a
  // tab, just the clusters behind the last one move, so that text already set at tab stops keeps
  // its place.
  void align(Line& line, float content_end, bool first_line) {
    const std::size_t n = line.c1 - line.c0;
    std::optional<std::size_t> last_tab;
    std::optional<std::uint8_t> disp;
    for (std::size_t i = 0; i < n; ++i) {
      if (L.clusters[line.c0 + i].kind == ClusterKind::Tab) last_tab = i;
      if (auto d = display(line.c0 + i)) disp = d;
    }
    const std::size_t from = last_tab ? *last_tab + 1 : 0;
    const float F = line.right - content_end;
    if (!std::isfinite(F)) return;
    if (disp) {
      const float dx = *disp == 2 ? 0 : *disp == 3 ? F : F / 2;
      shift(line, from, dx);
      return;
    }
    if (F > 0 && (rp.align == Align::Center || rp.align == Align::Right)) {
      const float dx = rp.align == Align::Center ? F / 2 : F;
      shift(line, from, dx);
      // With a tab in the line the text before it stays put, so the label must stay with it.
      if (first_line && !last_tab && L.label) L.label->x += dx;
      return;
    }
    // The last line of a justified paragraph, or one ended by a break, keeps its natural spacing;
    // Distribute stretches those too.
    if (F > 0 && ((rp.align == Align::Justify && line.end == LineEnd::Wrapped) || rp.align == Align::Distribute)) {
      if (rp.align == Align::Justify) {
        std::size_t spaces = 0;
        // Spaces at or past the content's end are trailing and get no share. Without an inner
        // space the line is left as it is.
        for (std::size_t i = from; i < n; ++i)
          if (L.clusters[line.c0 + i].kind == ClusterKind::Space && line.xs[i] < content_end - 0.01f) ++spaces;
        if (spaces == 0) return;
        const float per = F / float(spaces);
        std::size_t before = 0;
        for (std::size_t i = from; i < n; ++i) {
          // Each cluster moves by the share of the spaces before it. With F = 12 and three spaces,
          // clusters move 4 after the first space, 8 after the second and 12 after the third. The
          // test below takes the shift out again to compare the original x.
          line.xs[i] += per * float(before);
          if (L.clusters[line.c0 + i].kind == ClusterKind::Space && line.xs[i] - per * float(before) < content_end - 0.01f)
            ++before;
        }
        line.xs[n] += F;
      } else {
        const std::size_t k = n - from;
        // The room is divided among the gaps between clusters: three clusters and F = 10 give
        // shifts of 0, 5 and 10. Counting at least two clusters avoids a division by zero for a
        // single one.
        const float g = float(std::max<std::size_t>(k, 2) - 1);
        for (std::size_t j = 0; j < k; ++j) line.xs[from + j] += std::min(float(j), g) * F / g;
        line.xs[n] += F;
      }
      return;
    }
    if (compress && !last_tab && F < 0) {
      float S = 0;
      for (std::size_t i = 0; i < n; ++i)
        if (L.clusters[line.c0 + i].kind == ClusterKind::Space && line.xs[i] < content_end - 0.01f)
          S += L.clusters[line.c0 + i].adv;
      if (S == 0) return;
      // Shrinks the spaces just enough to absorb the overrun, at most by a fifth. Spaces totalling
      // 20 with an overrun of 3 give 0.15.
      const float r = std::min(0.2f, -F / S);
      float before = 0;
      for (std::size_t i = 0; i < n; ++i) {
        // Must be read before x is shifted: the moved x would be further left and could let a
        // trailing space count as an inner one.
        const bool counted = L.clusters[line.c0 + i].kind == ClusterKind::Space && line.xs[i] < content_end - 0.01f;
        line.xs[i] -= r * before;
        if (counted) before += L.clusters[line.c0 + i].adv;
      }
      line.xs[n] -= r * S;
    }
  }

  // Turns logical positions into visual ones. A left-to-right paragraph without levels is left
  // alone, and its vis stays empty.
  void reorder(Line& line) {
    if (!rtl && L.bidi_levels.empty()) return;
    line.rtl = rtl;
    if (rtl) {
      const float l = line.left, r = line.right;
      line.left = W - r;
      line.right = W - l;
    }
    const std::size_t n = line.c1 - line.c0;
    if (n == 0) {
      if (rtl)
        for (auto& x : line.xs) x = W - x;
      return;
    }
    const std::uint8_t base = rtl ? 1 : 0;
    std::vector<std::uint8_t> levels(n);
    // Levels are stored by text position, not by cluster. Positions past the table take the
    // paragraph's own level.
    for (std::size_t i = 0; i < n; ++i) {
      const auto s = L.clusters[line.c0 + i].start;
      levels[i] = s < L.bidi_levels.size() ? L.bidi_levels[s] : base;
    }
    // Walking back from the end, trailing spaces, markers and page or column breaks take the
    // paragraph level, as do tabs and line breaks anywhere. Otherwise a trailing space could be
    // drawn inside a run of the opposite direction.
    bool trailing = true;
    for (std::size_t i = n; i-- > 0;) {
      const auto k = L.clusters[line.c0 + i].kind;
      if (k == ClusterKind::Tab || k == ClusterKind::LineBreak) {
        levels[i] = base;
        continue;
      }
      if (trailing && (k == ClusterKind::Space || k == ClusterKind::PageBreak || k == ClusterKind::ColumnBreak ||
                       k == ClusterKind::Marker)) {
        levels[i] = base;
        continue;
      }
      trailing = false;
    }
    if (!rtl && std::all_of(levels.begin(), levels.end(), [](std::uint8_t l) { return l == 0; })) return;
    const auto order = reorder_line_levels(levels);
    const float h = line.hyphen ? line.hyphen->adv : 0.0f;
    std::vector<float> w(n);
    float sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // Widths come from neighbouring x values rather than from the advances, so that
      // justification is included. The last one also spans the hyphen, which is taken off here and
      // added again at the line's end.
      w[i] = line.xs[i + 1] - line.xs[i];
      if (i + 1 == n && line.hyphen) w[i] -= h;
      sum += w[i];
    }
    // The leftmost x of a mirrored line: with W = 400, a start of 0 and widths adding up to 300,
    // drawing begins at 100.
    float x = rtl ? W - line.xs[0] - sum : line.xs[0];
    line.vis.assign(n, VisCl{});
    for (auto idx : order) {
      line.vis[idx] = VisCl{x, w[idx], levels[idx]};
      x += w[idx];
    }
    // From here on xs holds left edges in logical order and need not ascend, so widths have to be
    // read from vis.
    for (std::size_t i = 0; i < n; ++i) line.xs[i] = line.vis[i].x;
    const auto& last = line.vis[n - 1];
    // The end of the line lies to the left of a last cluster with an odd level and to the right of
    // one with an even level, with the hyphen beyond it.
    line.xs[n] = (last.level & 1) ? last.x - h : last.x + last.w + h;
  }

  // Defer means that the first word does not fit this segment: the caller discards the line, and
  // the cluster to continue from does not change.
  enum class Fill { Done, Defer };

  // Sets the label's x on a first line starting at seg_left; gives where
  // the text starts.
  float place_label(float seg_left) {
    const auto& in = ctx.label;
    float lx = seg_left;
    if (in && in->align == LabelAlign::Right) lx -= L.label->width;
    if (in && in->align == LabelAlign::Center) lx -= L.label->width / 2;
    L.label->x = lx;
    float x = lx + L.label->width;
    if (in && in->suffix == LevelSuffix::Space) {
      // The gap is a quarter of the label's font size, for example 3 at size 12. A label without
      // level settings is treated as if followed by a tab.
      const StyleRun* s = style(L.label->style);
      x += s ? s->size / 4 : 3;
    } else if (!in || in->suffix == LevelSuffix::Tab) {
      x = tab_target(x, in ? in->tab : std::nullopt).target;
    }
    return x;
  }

  // Fills one line in [seg_left, seg_right] from cluster `next`.
  Fill fill(Line& line, std::uint64_t next, float seg_left, float seg_right, bool first_line, bool narrowed,
            int moves, float row_left, float row_right) {
    const std::uint64_t n = L.clusters.size();
    line.c0 = next;
    line.left = seg_left;
    line.right = std::max(seg_right, seg_left + 1);
    const float right = line.right;
    float x = seg_left;
    if (first_line && L.label && next == 0) x = place_label(seg_left);
    // A centre, right or decimal tab whose width depends on the text after it. It starts at zero
    // width, and settle recomputes it as each further cluster is placed.
    struct Pending {
      std::size_t index = 0;  // relative
      float start = 0, target = 0;
      TabAlign align = TabAlign::Right;
      std::optional<float> dot_at;  // width before the first dot
    };
    std::optional<Pending> pending;
    bool has_tab = false;
    float space_sum = 0;
    struct Opp {
      std::uint64_t k = 0;
      float x = 0;
    };
    // The latest places to break, at a word end and at a hyphenation point. k is the last cluster
    // to stay on the line, and x is the position after it without a hyphen.
    std::optional<Opp> word, hyph;
    std::optional<std::uint64_t> break_before;  // line ends before this cluster
    std::optional<HyphenGlyph> hyphen;
    line.end = LineEnd::Wrapped;
    bool display_line = false;

    // Sizes the open tab so that the text since it lines up with the stop, then moves the clusters
    // recorded after it. With the stop 100 away and 30 of text, a right tab gets 70 and a centre
    // tab 85. Text too long for the stop brings the tab to zero and then runs on to the right.
    auto settle = [&](bool final) {
      if (!pending) return;
      Cluster& tab = L.clusters[line.c0 + pending->index];
      const float T = pending->target - pending->start;
      const float text = x - pending->start - tab.adv;
      float adv = tab.adv;
      if (pending->align == TabAlign::Center) {
        adv = std::max(0.0f, T - text / 2);
      } else if (pending->align == TabAlign::Decimal && (!final || pending->dot_at)) {
        // Once a dot stands after the tab, the dot stays on the tab
        // position to the end of the line: settling the tab like a right
        // tab would move the dot off the stop and misalign the column.
        adv = std::max(0.0f, T - (pending->dot_at ? *pending->dot_at : text));
      } else {
        adv = std::max(0.0f, T - text);
      }
      const float delta = adv - tab.adv;
      if (std::fabs(delta) > 0.001f) {
        tab.adv = adv;
        for (std::size_t i = pending->index + 1; i < line.xs.size(); ++i) line.xs[i] += delta;
        x += delta;
      }
      if (final) pending.reset();
    };

    std::uint64_t i = next;
    for (; i < n; ++i) {
      Cluster& c = L.clusters[i];
      const std::size_t rel = std::size_t(i - line.c0);
      auto holds_content = [&] {
        return std::any_of(L.clusters.begin() + std::ptrdiff_t(line.c0), L.clusters.begin() + std::ptrdiff_t(i),
                           [](const Cluster& p) { return p.kind != ClusterKind::Marker; });
      };
      // A display stands alone on its line: the next cluster that is not a marker ends it, just as
      // earlier content ends the line before a display.
      if (display_line && c.kind != ClusterKind::Marker) {
        break_before = i;
        break;
      }
      if (display(i)) {
        if (holds_content()) {
          break_before = i;
          break;
        }
        display_line = true;
      }
      if (is_break(c.kind)) {
        settle(true);
        line.xs.push_back(x);
        x += c.adv;
        line.end = c.kind == ClusterKind::LineBreak ? LineEnd::LineBreak
                   : c.kind == ClusterKind::PageBreak ? LineEnd::PageBreak
                                                      : LineEnd::ColumnBreak;
        // The break belongs to the line it ends, so the next line starts after it.
        ++i;
        break;
      }
      if (c.kind == ClusterKind::Tab) {
        settle(true);
        TabChoice t;
        if (const auto* p = ptab(i)) {
          const bool indent = p->relative_to == std::uint8_t(PositionalTabRelative::Indent);
          // Positional tabs ignore the tab stops and aim at the start, end or middle of the span
          // e1 to e2. Between 0 and 400 the middle is 200.
          const float e1 = indent ? rp.indent_left : 0, e2 = indent ? W - rp.indent_right : W;
          t.target = p->alignment == 0 ? e1 : p->alignment == 2 ? e2 : (e1 + e2) / 2;
          t.align = p->alignment == 0 ? TabAlign::Left : p->alignment == 2 ? TabAlign::Right : TabAlign::Center;
          t.leader = TabLeader(std::min<std::uint8_t>(p->leader, 4));
          // A target already passed sends the tab to the next line. At the start of a line it
          // stays, since moving it again would place nothing.
          if (t.target < x - 0.01f && holds_content()) {
            break_before = i;
            break;
          }
          c.adv = 0;
        } else {
          t = tab_target(x, std::nullopt);
          // A left stop beyond the right edge is cut back to the edge. The tab keeps an advance of
          // zero and just the running x jumps, so a line broken right after the tab ends where the
          // tab starts.
          if (t.align == TabAlign::Left && rel > 0 && t.target > right + 0.01f) {
            c.adv = 0;
            line.xs.push_back(x);
            x = std::max(right, x);
            has_tab = true;
            if (t.leader != TabLeader::None) line.leaders.push_back({i, t.leader});
            if (c.break_after) word = Opp{i, x};
            continue;
          }
        }
        line.xs.push_back(x);
        if (t.align == TabAlign::Left || t.align == TabAlign::Bar || t.align == TabAlign::Clear) {
          c.adv = std::max(0.0f, t.target - x);
        } else {
          c.adv = 0;
          pending = Pending{rel, x, t.target, t.align, std::nullopt};
        }
        x += c.adv;
        has_tab = true;
        if (t.leader != TabLeader::None) line.leaders.push_back({i, t.leader});
        if (c.break_after) word = Opp{i, x};
        continue;
      }
      // Must match the fifth that align can take out of the spaces: spaces totalling 40 allow 8
      // beyond the edge. A tab switches both off.
      const float allowance = compress && !has_tab ? 0.2f * space_sum : 0.0f;
      // Spaces and markers may hang over the edge. The automatic space after a cluster is not
      // counted either, as content_end removes it when the cluster ends the line.
      bool fits = c.kind == ClusterKind::Space || c.kind == ClusterKind::Marker ||
                  right + allowance + 0.01f >= x + c.adv - auto_space(i);
      // Text after an open tab can still grow by using up the tab's width. For a centre tab half
      // of the growth comes from the tab and the other half must fit at the right; for right and
      // decimal tabs all of it comes from the tab.
      if (!fits && pending) {
        const float tab_adv = L.clusters[line.c0 + pending->index].adv;
        if (pending->align == TabAlign::Center)
          fits = tab_adv >= c.adv / 2 && right + 0.01f >= x + c.adv / 2;
        else
          fits = c.adv <= tab_adv;
      }
      if (!fits) {
        // A line without real content takes the cluster even though it is too wide; otherwise no
        // line could ever hold it.
        const bool only_empty = std::all_of(L.clusters.begin() + std::ptrdiff_t(line.c0), L.clusters.begin() + std::ptrdiff_t(i),
                                            [](const Cluster& p) {
                                              return p.kind == ClusterKind::Marker ||
                                                     (p.kind == ClusterKind::Object && p.adv == 0 && p.obj_h == 0);
                                            });
        if (!only_empty) {
          // Choose the break.
          std::optional<Opp> use;
          bool use_hyph = false;
          if (word && hyph && hyph->k > word->k) {
            // A later hyphenation point wins only if breaking at the word would leave more than
            // the zone empty. With the edge at 400 and a zone of 18, a word ending at 390 is used,
            // while one ending at 370 gives way to the hyphen.
            use_hyph = right - word->x > hyph_zone;
            use = use_hyph ? hyph : word;
          } else if (word) {
            use = word;
          } else if (hyph) {
            use = hyph;
            use_hyph = true;
          }
          if (use) {
            const std::size_t keep = std::size_t(use->k - line.c0) + 1;
            line.xs.resize(keep);
            x = line.xs[keep - 1] + L.clusters[use->k].adv;
            // A tab cut off by the break must be forgotten, or the final settle would resize a tab
            // that is no longer on this line.
            if (pending && pending->index >= keep) pending.reset();
            i = use->k + 1;
            if (use_hyph) hyphen = detail::hyphen_glyph(L.styles, L.clusters[use->k].style, hyphen_cache);
            break_before = i;
            break;
          }
          // No opportunity: perhaps the first word fits lower or further on.
          float first_word = 0;
          for (auto k = line.c0; k < n; ++k) {
            const Cluster& p = L.clusters[k];
            if (p.kind != ClusterKind::Space) first_word += p.adv;
            if (p.break_after && !in_hyph(k)) break;
          }
          if (narrowed && moves < MAX_ROW_MOVES && first_word <= (row_right - row_left) + 0.01f) return Fill::Defer;
          std::uint64_t end = i;
          while (end > line.c0 + 1 && L.clusters[end - 1].kind == ClusterKind::Text &&
                 L.clusters[end - 1].g0 == L.clusters[end - 1].g1)
            --end;
          // The line keeps at least one cluster, so run always moves on.
          if (end <= line.c0) end = line.c0 + 1;
          line.xs.resize(std::min<std::size_t>(line.xs.size(), std::size_t(end - line.c0)));
          i = end;
          break_before = end;
          break;
        }
      }
      line.xs.push_back(x);
      x += c.adv;
      if (c.kind == ClusterKind::Space && compress && !has_tab) space_sum += c.adv;
      if (pending) {
        // Records the width between the tab and the first dot. This has to come before settle,
        // which aligns on it; later dots are ignored.
        if (pending->align == TabAlign::Decimal && c.dot && !pending->dot_at)
          pending->dot_at = line.xs.back() - pending->start - L.clusters[line.c0 + pending->index].adv;
        settle(false);
      }
      if (c.break_after) {
        if (in_hyph(i)) {
          const bool next_glyphless = i + 1 < n && L.clusters[i + 1].kind == ClusterKind::Text &&
                                      L.clusters[i + 1].g0 == L.clusters[i + 1].g1;
          if (hyphen_allowed() && !next_glyphless) {
            const auto hg = detail::hyphen_glyph(L.styles, c.style, hyphen_cache);
            // The hyphen itself must fit as well, so a point without room for it is never
            // recorded.
            if (right + allowance + 0.01f >= x + hg.adv) hyph = Opp{i, x};
          }
        } else {
          word = Opp{i, x};
        }
      }
    }
    if (i >= n && !break_before && line.end == LineEnd::Wrapped) line.end = LineEnd::ParagraphEnd;
    // Runs after any cut, so an open tab that stays on the line is fitted to the text that is
    // left.
    settle(true);
    line.c1 = std::max<std::uint64_t>(i, line.c0);
    // Close the line.
    while (line.xs.size() < line.c1 - line.c0) {
      const auto k = line.c0 + line.xs.size() - 1;
      line.xs.push_back(line.xs.empty() ? seg_left : line.xs.back() + L.clusters[k].adv);
    }
    if (line.xs.size() > line.c1 - line.c0) line.xs.resize(line.c1 - line.c0);
    float end_x = line.xs.empty() ? seg_left : line.xs.back() + L.clusters[line.c1 - 1].adv;
    if (hyphen) {
      end_x += hyphen->adv;
      line.hyphen = hyphen;
    }
    // The extra entry that gives n clusters n + 1 values; align and reorder read it as the line's
    // end.
    line.xs.push_back(end_x);
    line.start = line.c1 > line.c0 ? L.clusters[line.c0].start : L.text_len;
    line.stop = line.c1 > line.c0 ? L.clusters[line.c1 - 1].end : line.start;
    return Fill::Done;
  }

  // A limit of 0 means no limit. With a limit of 2, two hyphenated lines directly above rule out a
  // third.
  bool hyphen_allowed() const {
    if (settings.consecutive_hyphen_limit == 0) return true;
    std::uint32_t run = 0;
    for (auto it = L.lines.rbegin(); it != L.lines.rend() && it->hyphen; ++it) ++run;
    return run < settings.consecutive_hyphen_limit;
  }

  // Where the visible content stops, leaving out trailing spaces, markers and breaks. It must be
  // called before reorder, while the x values still ascend. A hyphen counts only when nothing
  // trails.
  float content_end(const Line& line) const {
    const std::size_t n = line.c1 - line.c0;
    std::size_t k = n;
    while (k > 0) {
      const auto kind = L.clusters[line.c0 + k - 1].kind;
      if (kind == ClusterKind::Space || kind == ClusterKind::Marker || is_break(kind))
        --k;
      else
        break;
    }
    float end = k == n ? line.xs.back() : line.xs[k];
    if (k > 0) end -= auto_space(line.c0 + k - 1);
    return end;
  }

  void run() {
    L.lines.clear();
    float y = 0;
    std::uint64_t next = 0;
    const std::uint64_t n = L.clusters.size();
    while (next < n && L.lines.size() < MAX_LINES) {
      const bool first = L.lines.empty();
      float row_left = first ? rp.indent_left + rp.indent_first : rp.indent_left;
      // Lines beside the drop cap start to the right of it. The count is in lines, not rows, so
      // several lines in one row use it up faster.
      if (L.drop_cap && L.drop_cap->indent > 0 && L.lines.size() < L.drop_cap->lines)
        row_left = L.drop_cap->indent + rp.indent_left + std::max(rp.indent_first, 0.0f);
      const float row_right = text_right;
      int moves = 0;
      for (;;) {
        auto segs = place_row(y, row_left, row_right);
        const std::size_t row_first_line = L.lines.size();
        bool deferred = false;
        for (std::size_t s = 0; s < segs.segs.size() && next < n; ++s) {
          Line line;
          line.top = y;
          // True only if a line already stands in this row; a segment skipped as too narrow does
          // not count.
          line.beside = s > 0 && L.lines.size() > row_first_line;
          auto [sl, sr] = segs.segs[s];
          if (fill(line, next, sl, sr, first && L.lines.size() == row_first_line, segs.narrowed, moves, row_left,
                   row_right) == Fill::Defer) {
            deferred = true;
            continue;
          }
          deferred = false;
          measure(line, first && L.lines.empty());
          align(line, content_end(line), first && L.lines.empty());
          reorder(line);
          next = line.c1;
          const bool wrapped = line.end == LineEnd::Wrapped;
          L.lines.push_back(std::move(line));
          // After a break or the paragraph's end, the row's other segments stay empty.
          if (!wrapped || next >= n || L.lines.size() >= MAX_LINES) break;
        }
        // No segment took the first word: go below the nearest object, or down by one band if
        // there is none further down. The number of moves tells fill when to stop deferring.
        if (deferred && L.lines.size() == row_first_line) {
          ++moves;
          const float below = nearest_exclusion_bottom(excl, y, band_h, row_left, row_right, y + band_h);
          y = below > y ? below : y + band_h;
          continue;
        }
        // Close the row: its lines share one baseline, the lowest of them,
        // and take the height that holds every line's part below it.
        float above = NAN, below = NAN;
        // Collects the greatest extent above and below the baselines. Lines of 10 + 4 and 12 + 3
        // share a baseline at 12 and a height of 16.
        for (std::size_t k = row_first_line; k < L.lines.size(); ++k) {
          const Line& l = L.lines[k];
          above = nan_max(above, l.baseline - y);
          below = nan_max(below, l.height - (l.baseline - y));
        }
        const bool split = L.lines.size() > row_first_line + 1;
        const float H = L.lines.size() == row_first_line ? 0
                        : !split                            ? L.lines[row_first_line].height
                        : std::isfinite(above + below)      ? above + below
                                                            : 0;
        for (std::size_t k = row_first_line; split && k < L.lines.size(); ++k) {
          L.lines[k].baseline = y + above;
          L.lines[k].height = H;
        }
        if (L.lines.size() > row_first_line) y += std::isfinite(H) ? H : 0;
        break;
      }
    }
    // An empty last line after a break, or for a paragraph without clusters.
    if (L.lines.empty() || (L.lines.back().end != LineEnd::Wrapped && L.lines.back().end != LineEnd::ParagraphEnd)) {
      // Allows one line beyond MAX_LINES, so a paragraph cut off right after a break still gets
      // its closing line.
      if (L.lines.size() < MAX_LINES + 1) {
        Line line;
        line.top = y;
        line.c0 = line.c1 = n;
        line.start = line.stop = L.text_len;
        line.end = LineEnd::ParagraphEnd;
        float left = rp.indent_left + (L.lines.empty() ? rp.indent_first : 0.0f);
        if (L.lines.empty() && L.label) left = place_label(left);
        line.xs = {left};
        line.left = left;
        line.right = text_right;
        if (rtl) {
          // This line does not pass through reorder, so it is mirrored here.
          line.xs = {W - left};
          line.left = W - text_right;
          line.right = W - left;
          line.rtl = true;
        }
        const StyleRun* m = mark();
        const float A = m ? m->ascent : 10, D = m ? m->descent : 3;
        const float value = rp.line_spacing.value;
        float AD = A + D;
        const bool grid = rp.snap_to_grid && ctx.grid.line_grid != 0 && ctx.grid.line_pitch > 0;
        if (grid)
          AD = std::min(std::min(std::max(1.0f, std::ceil(AD / ctx.grid.line_pitch - 0.001f)), 10000.0f) *
                            ctx.grid.line_pitch,
                        1'000'000.0f);
        float H = rp.line_spacing.rule == LineRule::Multiple ? value * AD
                  : rp.line_spacing.rule == LineRule::AtLeast ? std::max(value, AD)
                                                               : value;
        line.height = H;
        // Matches measure for a plain multiple; in the other cases the baseline is counted up from
        // the bottom of the line.
        line.baseline = grid || rp.line_spacing.rule != LineRule::Multiple ? y + H - D : y + A * std::min(value, 1.0f);
        line.text_asc = A;
        line.text_desc = D;
        y += std::isfinite(H) ? H : 0;
        L.lines.push_back(std::move(line));
      }
    }
    // Drop cap glyphs move into their place.
    if (L.drop_cap && !L.lines.empty()) {
      // Lowers the drop cap from the first baseline to that of the last line it spans. If the
      // paragraph is shorter, the absent lines are taken to be as tall as the first: three lines
      // of 14 give a drop of 28 and a height of at least 42 below the first line's top.
      const auto nl = L.drop_cap->lines;
      const Line& first = L.lines.front();
      float v = 0;
      if (L.lines.size() < nl) {
        v = float(nl - 1) * first.height;
        y = std::max(y, float(nl) * first.height + first.top);
      } else if (nl > 0) {
        v = L.lines[nl - 1].baseline - first.baseline;
      }
      // How far alignment or floating objects moved the first cluster from its plain indent.
      const float t = (first.c1 > first.c0 ? first.xs.front() : 0.0f) - (rp.indent_left + std::max(rp.indent_first, 0.0f));
      float h = rp.drop_cap_margin ? rp.drop_cap_distance + std::max(t, 0.0f) + L.drop_cap_w
                                   : std::min(L.drop_cap->indent, t);
      if (rtl) h = L.drop_cap_w - h;
      for (std::uint64_t k = 0; k < L.drop_cap->clusters && k < L.clusters.size(); ++k)
        for (auto g = L.clusters[k].g0; g < L.clusters[k].g1 && g < L.glyphs.size(); ++g) {
          L.glyphs[g].dx -= h;
          L.glyphs[g].dy -= v;
        }
    }
    // Done last, because place_label and align work in unmirrored coordinates. With W = 400, a
    // label 20 wide at 0 ends up at 380.
    if (rtl && L.label) L.label->x = W - L.label->x - L.label->width;
    L.height = y;
  }
};

}  // namespace

// Styles, clusters and glyphs must already be in the layout, as the lines refer to clusters by
// index; mark_style is an index into its styles.
void build_lines(ParaLayout& layout, const ParaLayoutContext& context, std::uint32_t mark_style) {
  Builder(layout, context, mark_style).run();
  // Laid-out paragraphs live as long as the pages that show them: give
  // back what the lines grew by.
  layout.lines.shrink_to_fit();
  for (auto& line : layout.lines) {
    line.xs.shrink_to_fit();
    line.leaders.shrink_to_fit();
    line.vis.shrink_to_fit();
  }
}

}  // namespace tavix::word::layout
