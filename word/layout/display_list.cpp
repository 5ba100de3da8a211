// Display lists of whole pages and of single objects: the walk over a
// page's item lists with their dimming, the dispatch of each page item to
// its painter, turned text with its upright characters, objects with their
// rotations, graphic objects scaled into their frames, the page item
// filters and the change bars of tracked changes.

#include "word/layout/display.h"
#include "word/layout/collections.h"

#include "common/text/utf8.h"

#include "word/doc/connector.h"
#include "word/doc/drawing.h"
#include "word/doc/freeform.h"
#include "word/doc/para.h"
#include "word/fonts/text_runs.h"
#include "word/layout/detail/shaping.h"
#include "word/geom/finite.h"
#include "word/geom/length.h"

#include <algorithm>
#include <cmath>

namespace tavix::word::layout {

namespace {

// Width and height that are negative, infinite or NaN become 0, so a caller can pass raw
// differences: a width of -3 gives an empty rectangle, not one that extends to the left.
Rect sane_rect(float x, float y, float w, float h) {
  return Rect{finite_or(x), finite_or(y), std::isfinite(w) ? std::max(w, 0.0f) : 0.0f,
              std::isfinite(h) ? std::max(h, 0.0f) : 0.0f};
}

// Moves `i` past the character it returns. The decoding loops below have no step of their own and
// rely on this to reach the end of the text.
char32_t decode_at(std::string_view s, std::size_t& i) { return utf8::next_or_replacement(s, i); }

// The end of the text counts as a boundary, anything past it does not. This looks at a single
// byte, so a stray continuation byte is no boundary here, unlike in `detail::is_char_boundary`.
bool on_boundary(std::string_view text, std::uint64_t at) {
  return at == text.size() || (at < text.size() && !utf8::is_continuation(text[at]));
}

// The object a page item was made for, through its anchor.
const InlineObject* anchored_object(const Document& doc, StoryRef story, const IndexPath& path, std::uint64_t off) {
  // Page items carry just the address of their object, so it is looked up again at paint time. The
  // result is null when the path leads to no paragraph, and callers must be ready for that.
  const Paragraph* p = doc.paragraph_at_path(story, path);
  return p ? p->object_at(std::size_t(off)) : nullptr;
}

// When both are the body, the part numbers are left out of the comparison; they count only between
// two other stories of the same kind.
bool same_story(StoryRef a, StoryRef b) { return a.kind == b.kind && (a.is_body() || a.part == b.part); }

// ---- turned text ----

// A glyph's upright state: its text range is valid and starts with an
// upright character.
bool glyph_upright(const GlyphRun& run, std::size_t i) {
  // The range is checked before anything is decoded, because it indexes into `run.text`. A glyph
  // without a range, or with an empty one, counts as not upright and turns with the line.
  if (i >= run.text_ranges.size()) return false;
  const auto [s, e] = run.text_ranges[i];
  if (s >= e || e > run.text.size() || !on_boundary(run.text, s) || !on_boundary(run.text, e)) return false;
  std::size_t at = s;
  return is_upright_char(decode_at(run.text, at));
}

// Copies the run with its font, size, colour and link, then narrows it to the glyphs [a, b) and to
// the part of the source text that they show.
GlyphRun sub_run(const GlyphRun& run, std::size_t a, std::size_t b) {
  GlyphRun out = run;
  out.glyphs.assign(run.glyphs.begin() + std::ptrdiff_t(a), run.glyphs.begin() + std::ptrdiff_t(b));
  out.text_ranges.clear();
  out.text.clear();
  // `text_ranges` must hold one entry per glyph or be empty. When the run has too few ranges for
  // [a, b), both the text and the ranges stay empty.
  if (b <= run.text_ranges.size()) {
    // The ranges need not rise with the glyphs, as in right-to-left text, so the span is taken by
    // minimum and maximum. Ranges {6, 9} and {3, 6} give the span 3 to 9 and, counted from its
    // start, {3, 6} and {0, 3}.
    std::uint64_t lo = UINT64_MAX, hi = 0;
    for (std::size_t i = a; i < b; ++i) {
      lo = std::min(lo, run.text_ranges[i].first);
      hi = std::max(hi, run.text_ranges[i].second);
    }
    if (lo <= hi && hi <= run.text.size()) {
      out.text = run.text.substr(lo, hi - lo);
      for (std::size_t i = a; i < b; ++i)
        out.text_ranges.push_back({run.text_ranges[i].first - lo, run.text_ranges[i].second - lo});
    }
  }
  return out;
}

// The caller puts this list into a group turned clockwise by a quarter. Here each upright glyph
// gets a group of its own turned back by 90 degrees, so the two turns cancel. Only the top level
// of the list is looked at; items inside nested groups pass through as they are.
void turn_upright_glyphs(DisplayList& list) {
  DisplayList rebuilt;
  rebuilt.reserve(list.size());
  for (auto& item : list) {
    const GlyphRun* run = item.as<GlyphRun>();
    if (!run) {
      rebuilt.push_back(std::move(item));
      continue;
    }
    // A run without upright glyphs is moved over whole, which keeps its text in one piece for
    // extraction.
    const std::size_t n = run->glyphs.size();
    bool any = false;
    for (std::size_t i = 0; i < n && !any; ++i) any = glyph_upright(*run, i);
    if (!any) {
      rebuilt.push_back(std::move(item));
      continue;
    }
    // Cuts the run into stretches of equal state, in order. Two Latin letters, two ideographs and
    // a Latin letter become one run, two rotated groups of one glyph, and one more run. `run`
    // points into `item`, so `item` must not be moved from while this loop reads it.
    for (std::size_t a = 0; a < n;) {
      const bool up = glyph_upright(*run, a);
      std::size_t b = a + 1;
      while (b < n && glyph_upright(*run, b) == up) ++b;
      if (!up) {
        rebuilt.push_back(sub_run(*run, a, b));
      } else {
        for (std::size_t i = a; i < b; ++i) {
          GlyphRun one = sub_run(*run, i, i + 1);
          const float size = run->size;
          const PlacedGlyph g = run->glyphs[i];
          // The glyph's extent along the line is the distance to the next glyph, if that is
          // positive and below twice the size; otherwise, and for the last glyph, it is the size
          // itself. At size 10 a distance of 12 is taken, while 25 or -4 falls back to 10.
          float w = size;
          if (i + 1 < n) {
            const float d = run->glyphs[i + 1].x - g.x;
            if (d > 0 && d < 2 * size) w = d;
          }
          std::size_t at = 0;
          const char32_t c = one.text.empty() ? 0 : decode_at(one.text, at);
          // The ideographic and fullwidth comma and full stop sit at the lower left of their cell
          // in horizontal text. With both turns cancelled, right and up hold on the page, so at
          // size 10 the mark moves 5.5 points each way, towards the upper right corner.
          if (c == U'\u3001' || c == U'\u3002' || c == U'\uFF0C' || c == U'\uFF0E') {
            one.glyphs[0].x += 0.55f * size;
            one.glyphs[0].y -= 0.55f * size;
          }
          DisplayList inner;
          inner.push_back(std::move(one));
          // The centre is taken from `g`, the position before the shift for punctuation, so
          // shifted marks turn about the same kind of point as their neighbours: half the extent
          // along the line and 0.38 of the size above the baseline.
          rebuilt.push_back(RotatedGroup{std::move(inner), Rotation::make(false, false, -90),
                                         {g.x + w / 2, g.y - 0.38f * size}});
        }
      }
      a = b;
    }
  }
  list = std::move(rebuilt);
}

// ---- shapes ----

void paint_shape(const InlineObject::Shape& s, const Rect& frame, bool hide_ink, DisplayList& out) {
  // This width serves the connectors. It stays between 0.25 and 200 points, and a non-finite one
  // becomes 0.75. Freeforms work out their own below, with 0 as the lower limit.
  const float w = std::isfinite(s.stroke_width) ? std::clamp(s.stroke_width, 0.25f, 200.0f) : 0.75f;
  // Stands in for a shape without extra properties, so the code below can read `extra` without
  // testing for null.
  static const ShapeExtra no_extra;
  const ShapeExtra& extra = s.extra ? *s.extra : no_extra;
  const float fill_alpha =
      extra.fill_alpha && std::isfinite(*extra.fill_alpha) ? std::clamp(*extra.fill_alpha, 0.0f, 1.0f) : 1.0f;
  const bool connector = s.kind == ShapeKind::Line || s.kind == ShapeKind::StraightConnector ||
                         s.kind == ShapeKind::ElbowConnector || s.kind == ShapeKind::CurvedConnector;
  if (connector) {
    // When no path comes back, the connector falls through to the plain `display::Shape` at the
    // end, as does a freeform without its data.
    if (const auto segs = connector_path(s.kind, frame.width, frame.height)) {
      PathItem p;
      for (const auto& seg : *segs) {
        StoredPathElement e;
        // The segments are relative to the frame's corner, so `frame.x` and `frame.y` are added to
        // each point, control points included. A segment that is neither move, line nor cubic
        // becomes a close.
        if (const auto* m = std::get_if<PathSeg::Move>(&seg.v)) e = {0, {{{frame.x + m->x, frame.y + m->y}}}};
        else if (const auto* l = std::get_if<PathSeg::Line>(&seg.v)) e = {1, {{{frame.x + l->x, frame.y + l->y}}}};
        else if (const auto* c = std::get_if<PathSeg::Cubic>(&seg.v))
          e = {2, {{{frame.x + c->x1, frame.y + c->y1}, {frame.x + c->x2, frame.y + c->y2}, {frame.x + c->x, frame.y + c->y}}}};
        else e.verb = 3;
        p.elements.push_back(e);
      }
      if (!extra.dash.is_solid()) p.dash = extra.dash.pattern(w);
      p.stroke = s.stroke;
      p.stroke_width = w;
      // The ends of the path and the direction out of the line at each.
      std::optional<std::pair<float, float>> first, last;
      // A close has no point of its own and must not count as an end. A cubic ends at its third
      // point; its first is a control point.
      for (const auto& e : p.elements)
        if (e.verb != 3) {
          if (!first) first = e.pts[0];
          last = e.verb == 2 ? e.pts[2] : e.pts[0];
        }
      out.push_back(std::move(p));
      if (s.stroke && first && last) {
        const bool straight = s.kind == ShapeKind::Line || s.kind == ShapeKind::StraightConnector;
        // A straight line takes its direction from its two ends. Elbow and curved connectors get
        // an axis direction: vertical when the frame has practically no width but some height,
        // else horizontal. A frame of 0 x 50 gives (0, 1), one of 80 x 50 gives (1, 0).
        float ux = 1, uy = 0;  // along the line, from its start to its end
        if (straight) {
          ux = last->first - first->first;
          uy = last->second - first->second;
        } else if (!(std::abs(frame.width) > 0.01f || std::abs(frame.height) < 0.01f)) {
          ux = 0;
          uy = frame.height < 0 ? -1.0f : 1.0f;
        } else {
          ux = frame.width < 0 ? -1.0f : 1.0f;
        }
        // A line of no length has no direction to normalise. The heads then point left at the
        // start and right at the end, instead of dividing by zero.
        const float len = std::hypot(ux, uy);
        const bool usable = std::isfinite(len) && len > 1e-6f;
        // A head at an end, pointing out of the line along (dx, dy).
        const auto head = [&](std::pair<float, float> tip, float dx, float dy) {
          // `push_arrow_head` needs a direction and not the real line, so a second point one unit
          // behind the tip is enough: tip (100, 50) along (1, 0) passes (99, 50) and (100, 50).
          // The head at the start gets the reversed direction.
          push_arrow_head({{tip.first - dx, tip.second - dy}, tip}, *s.stroke, s.stroke_width, out);
        };
        if (extra.arrow_start) head(*first, usable ? -ux / len : -1.0f, usable ? -uy / len : 0.0f);
        if (extra.arrow_end) head(*last, usable ? ux / len : 1.0f, usable ? uy / len : 0.0f);
      }
      return;
    }
  }
  if (s.kind == ShapeKind::Freeform && s.freeform) {
    const Freeform& ff = *s.freeform;
    const bool ink = ff.ink.has_value();
    // Hiding ink drops freeforms that carry ink data; other freeforms are still painted.
    if (hide_ink && ink) return;
    const float fw = std::isfinite(s.stroke_width) ? std::clamp(s.stroke_width, 0.0f, 200.0f) : 0.75f;
    for (const FreePath& path : ink_points_to_box(ff, frame.x, frame.y, frame.width, frame.height)) {
      if (path.pts.empty()) continue;
      std::vector<std::pair<float, float>> pts;
      pts.reserve(path.pts.size() + 1);
      for (const Point& q : path.pts) pts.push_back({q.x, q.y});
      const bool open = !path.closed;
      const auto head = [&] {
        if (open && extra.arrow_end && s.stroke)
          push_arrow_head(pts, *s.stroke, fw, out);
      };
      // Stroked ink and open, unfilled outlines become a `Polyline`, which carries the freeform's
      // own opacity `ff.alpha`. What remains goes on to a `PathItem`, which can hold a fill.
      if (s.stroke && (ink || (open && !s.fill))) {
        head();
        Polyline line;
        line.points = pts;
        // A `Polyline` has no close verb, so a closed path repeats its first point to draw the
        // last edge.
        if (path.closed) line.points.push_back(pts.front());
        line.width = std::max(fw, 0.25f);
        line.opacity = ff.alpha;
        line.color = *s.stroke;
        out.push_back(std::move(line));
        continue;
      }
      // Without a stroke, ink and open unfilled paths have nothing to show.
      if (!s.stroke && (ink || (!s.fill && open))) continue;
      PathItem p;
      // The first point is a move and the rest are lines, so a closed triangle has the verbs 0, 1,
      // 1, 3.
      for (std::size_t i = 0; i < pts.size(); ++i) p.elements.push_back({std::uint8_t(i ? 1 : 0), {{pts[i]}}});
      if (path.closed) p.elements.push_back({3, {}});
      if (!extra.dash.is_solid()) p.dash = extra.dash.pattern(fw);
      // The fill goes to closed paths only; an open path of a filled shape shows just its outline.
      if (path.closed) p.fill = s.fill;
      p.fill_alpha = fill_alpha;
      p.stroke = s.stroke;
      p.stroke_width = fw;
      out.push_back(std::move(p));
      head();
    }
    return;
  }
  // Reached by the kinds that the painter draws from a kind number and a rectangle, and by
  // connectors and freeforms that gave no path above.
  display::Shape d;
  d.rect = frame;
  if (s.effects) d.effects = *s.effects;
  if (!extra.dash.is_solid()) d.dash = extra.dash.pattern(s.stroke_width);
  d.fill = s.fill;
  d.fill_alpha = fill_alpha;
  d.stroke = s.stroke;
  d.stroke_width = s.stroke_width;
  d.kind = std::uint8_t(s.kind);
  // A rounded rectangle's own corner, in thousandths of a percent of its
  // shorter side; without one the painter's default rounding.
  if (s.kind == ShapeKind::RoundedRectangle && extra.corner && std::isfinite(*extra.corner))
    d.adjust = {1, std::uint32_t(std::clamp(*extra.corner, 0.0f, 50000.0f))};
  out.push_back(std::move(d));
}

// ---- page display lists ----

std::vector<std::uint32_t> excluded_parts(const Document& doc, const RenderOptions& options, bool& have) {
  std::vector<std::uint32_t> ids;
  // `have` is kept apart from the list because an object without text boxes is found and still
  // yields no ids. It becomes true only after `excluded_object` was seen to be set, so callers may
  // then dereference that option.
  have = false;
  if (!options.excluded_object) return ids;
  const Pos& pos = *options.excluded_object;
  const InlineObject* o = anchored_object(doc, pos.story, pos.path, pos.off);
  if (!o) return ids;
  have = true;
  for (auto id : o->text_box_parts()) {
    // `shows_excluded` compares these ids with the story part of the text lines, so a box in a
    // linked chain is replaced by the chain's first box: in a chain 5, 7, 9 the box 7 yields 5.
    if (const auto chain = doc.text_box_chain_of(id); chain && !chain->empty()) id = chain->front();
    ids.push_back(id);
  }
  return ids;
}

// Object, image, shape and graphic items match by their anchor, which is story, path and offset
// together. Text lines match by the part they belong to, and body lines do not match. Other kinds,
// such as fills and clips, answer false.
bool shows_excluded(const LayoutBlock& item, const Pos& pos, const std::vector<std::uint32_t>& parts) {
  const auto anchored = [&](StoryRef story, const IndexPath& path, std::uint64_t off) {
    return same_story(story, pos.story) && path == pos.path && off == pos.off;
  };
  if (const auto* o = item.as<ObjectItem>()) return anchored(o->story, o->path, o->off);
  if (const auto* i = item.as<ImageItem>()) return anchored(i->story, i->path, i->off);
  if (const auto* s = item.as<ShapeItem>()) return anchored(s->story, s->path, s->off);
  if (const auto* g = item.as<GraphicItem>()) return anchored(g->story, g->path, g->off);
  if (const auto* l = item.as<LinesItem>())
    return !l->story.is_body() && std::find(parts.begin(), parts.end(), l->story.part) != parts.end();
  return false;
}

// Draws one vertical line per changed text line beside the body. It looks at the top-level text
// items of the body list, so headers, footers and text inside clip items get no bars.
void push_change_bars(const Document& doc, const LayoutPage& page, const RenderOptions& options, float opacity,
                      DisplayList& out) {
  if (!options.show_markup || (!options.insertions_deletions && !options.formatting) ||
      options.changed_lines == ChangedLines::None)
    return;
  // The bars stand 9 points outside the body: with the body at x 72 and 468 wide they are at 63 or
  // 549.
  const float left = page.body.x - 9, right = page.body.x + page.body.width + 9;
  float x = left;
  if (options.changed_lines == ChangedLines::Right) x = right;
  else if (options.changed_lines == ChangedLines::Outside && doc.settings.mirror_margins && (page.number & 1)) x = right;
  const Rgb color = options.changed_lines_color.value_or(Rgb{0x50, 0x50, 0x50});
  for (const auto& item : page.items) {
    const auto* l = item.as<LinesItem>();
    // Turned text is left out because its line tops do not run down the page.
    if (!l || l->turn != 0 || !l->para) continue;
    const ParaLayout& L = *l->para;
    const Paragraph* p = doc.paragraph_at_path(l->story, l->path);
    // A tracked change of the paragraph's own formatting marks all its lines. `p` may be null, and
    // then the runs alone decide.
    const bool para_format = p && options.formatting && p->props->fmt_change;
    // The range is cut to the lines that the paragraph really has; an empty range must be skipped
    // before `lines[l->l0]` is read.
    const std::uint64_t end = std::min<std::uint64_t>(l->l1, L.lines.size());
    if (l->l0 >= end) continue;
    // Line tops count from the top of the paragraph, while `l->y` is where this fragment's first
    // line lies. With a first top of 40 and `l->y` at 72, a line with top 54 is drawn at 86.
    const float t0 = L.lines[l->l0].top;
    for (std::uint64_t li = l->l0; li < end; ++li) {
      const Line& line = L.lines[li];
      bool bar = para_format;
      for (auto k = line.c0; !bar && k < line.c1 && k < L.clusters.size(); ++k) {
        const auto s = L.clusters[k].style;
        // Clusters whose style index is out of range, or whose style has no resolved properties,
        // cannot show a change and are passed over.
        if (s >= L.styles.size() || !L.styles[s].rc) continue;
        const ResolvedChar& rc = *L.styles[s].rc;
        if (options.insertions_deletions && (rc.ins || rc.del)) bar = true;
        if (options.formatting && rc.fmt) bar = true;
      }
      // A tracked paragraph mark is stored with the paragraph and not in a run, so it is tested
      // apart. It marks just the line that ends the paragraph.
      if (!bar && p && line.end == LineEnd::ParagraphEnd && options.insertions_deletions &&
          (p->mark->ins || p->mark->del))
        bar = true;
      if (!bar) continue;
      const float top = l->y + (line.top - t0);
      out.push_back(display::Line{std::nullopt, x, top, x, top + line.height, 0.75f, opacity, LineStyle::Solid, color});
    }
  }
}

}  // namespace

GeoPath stored_path_to_bezier(const std::vector<StoredPathElement>& elements) {
  GeoPath path;
  path.reserve(elements.size());
  for (const auto& e : elements) {
    fonts::PathElement p;
    const auto& q = e.pts;
    switch (e.verb) {
      case 0: p.kind = fonts::PathElement::MoveTo; p.v = {q[0].first, q[0].second}; break;
      case 1: p.kind = fonts::PathElement::LineTo; p.v = {q[0].first, q[0].second}; break;
      case 2:
        p.kind = fonts::PathElement::CurveTo;
        p.v = {q[0].first, q[0].second, q[1].first, q[1].second, q[2].first, q[2].second};
        break;
      case 3: p.kind = fonts::PathElement::ClosePath; break;
      // This continues the loop and not the switch, so an element with an unknown verb adds
      // nothing to the path.
      default: continue;
    }
    path.push_back(p);
  }
  return path;
}

// The pointer leads into the item itself and holds only while that item stays in place. A new
// group kind has to be added here, or walks over nested lists will miss its contents.
const DisplayList* group_items(const DisplayItem& item) {
  if (const auto* g = item.as<TaggedGroup>()) return &g->items;
  if (const auto* g = item.as<TurnedGroup>()) return &g->items;
  if (const auto* g = item.as<RotatedGroup>()) return &g->items;
  if (const auto* g = item.as<ClipGroup>()) return &g->items;
  return nullptr;
}

bool is_upright_char(char32_t c) {
  // The bounds are inclusive, and the gaps carry the exceptions: stopping at 3007 and resuming at
  // 3012 leaves out the brackets between them, and 30FB to 30FD skips the prolonged sound mark
  // 30FC. Closing a gap would set those characters upright.
  static constexpr std::pair<char32_t, char32_t> ranges[] = {
      {0x1100, 0x11FF},   {0x2E80, 0x2FFF},   {0x3001, 0x3007}, {0x3012, 0x3013}, {0x3020, 0x302F},
      {0x3031, 0x303F},   {0x3040, 0x30FB},   {0x30FD, 0x30FF}, {0x3100, 0x31EF}, {0x31F0, 0x4DBF},
      {0x4E00, 0x9FFF},   {0xA960, 0xA97F},   {0xAC00, 0xD7FF}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F},
      {0xFF01, 0xFF07},   {0xFF0A, 0xFF0C},   {0xFF0E, 0xFF3A}, {0xFF3C, 0xFF3C}, {0xFF3E, 0xFF5A},
      {0xFFE0, 0xFFE6},   {0x20000, 0x3FFFF}};
  for (const auto& [a, b] : ranges)
    if (c >= a && c <= b) return true;
  return false;
}

bool text_has_upright(std::string_view text) {
  for (std::size_t i = 0; i < text.size();)
    if (is_upright_char(decode_at(text, i))) return true;
  return false;
}

void wrap_rotation(DisplayList items, const Rotation& rotation, const Rect& rect, DisplayList& out) {
  // The items are moved over one by one, so an unturned object leaves no group in the list.
  if (rotation.is_identity()) {
    for (auto& i : items) out.push_back(std::move(i));
    return;
  }
  out.push_back(RotatedGroup{std::move(items), rotation, {rect.x + rect.width / 2, rect.y + rect.height / 2}});
}

Rect object_box(const InlineObject* object, float x, float baseline, float width, float height) {
  float l = 0, t = 0, r = 0, b = 0;
  const Float* f = object ? object->float_anchor() : nullptr;
  if (f) {
    // Wrap distances are held between 0 and 1584 points, and a non-finite one counts as 0. Left
    // and right share `dist`; top and bottom have their own.
    const auto d = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1584.0f) : 0.0f; };
    l = r = d(f->dist);
    t = d(f->dist_top);
    b = d(f->dist_bottom);
  }
  // The object stands on the baseline, so its top is the baseline less the height. Baseline 700,
  // height 100 and distances of 5 above and below give a box from 605 with a height of 90.
  float bx = x + l, by = (baseline - height) + t;
  float bw = std::max(width - l - r, 0.0f), bh = std::max(height - t - b, 0.0f);
  if (!std::isfinite(bx)) bx = 0;
  if (!std::isfinite(by)) by = 0;
  if (std::isinf(bw)) bw = 0;
  if (std::isinf(bh)) bh = 0;
  if (f) {
    const Rotation rot = f->rotation();
    if (std::isfinite(rot.angle) && rot.angle != 0) {
      float nw = 1, nh = 1;
      if (const auto* i = object->as<InlineObject::Image>()) nw = i->w, nh = i->h;
      else if (const auto* s = object->as<InlineObject::Shape>()) nw = s->w, nh = s->h;
      else if (const auto* g = object->as<InlineObject::Graphic>()) nw = g->w, nh = g->h;
      else if (const auto* gr = object->as<InlineObject::Group>()) nw = gr->w, nh = gr->h;
      nw = std::isfinite(nw) ? std::clamp(nw, 1.0f, 4000.0f) : 1.0f;
      nh = std::isfinite(nh) ? std::clamp(nh, 1.0f, 4000.0f) : 1.0f;
      // For a turned object the space holds its turned outline, so the unturned size is scaled by
      // the width of that outline and centred. If 100 x 50 turns to a width of 50 in a space 50 x
      // 100, the scale is 1 and the result is 100 x 50, starting 25 left of the space and 25 below
      // its top.
      const float bound = rot.rotated_size(nw, nh).w;
      const float s = bound > 0 ? bw / bound : 1.0f;
      return sane_rect(bx + (bw - s * nw) / 2, by + (bh - s * nh) / 2, s * nw, s * nh);
    }
  }
  return Rect{bx, by, bw, bh};
}

// Fills a list with the object's items in its unturned frame and wraps that list in the object's
// own rotation at the end. Group children come through here again with their own boxes, so nested
// groups add up the turns of the levels.
void paint_inline_object(const InlineObject& object, const Rect& frame, const Rotation& parent, bool hide_ink,
                         float opacity, DisplayList& out) {
  const Float* f = object.float_anchor();
  const Rotation r = f ? f->rotation() : Rotation{};
  DisplayList list;
  if (const auto* i = object.as<InlineObject::Image>()) {
    list.push_back(display::Image{i->media, i->alt, frame, i->crop, opacity});
  } else if (const auto* g = object.as<InlineObject::Graphic>()) {
    // Ink is the one kind of graphic painted on this path; other kinds leave the list empty here
    // and are painted from their page items.
    if (g->graphic && g->graphic->kind == GraphicKind::Ink && !hide_ink)
      list = paint_graphic_object("", *g->graphic, frame, opacity);
  } else if (const auto* s = object.as<InlineObject::Shape>()) {
    paint_shape(*s, frame, hide_ink, list);
  } else if (const auto* gr = object.as<InlineObject::Group>()) {
    const Rotation inner = Rotation::compose(r, parent);
    for (const auto& box : object.group_child_boxes(frame.x, frame.y, frame.width, frame.height)) {
      // A box without a child ends the walk over the group, while a hidden child is merely
      // skipped.
      if (!box.child) break;
      const Float* cf = box.child->float_anchor();
      if (cf && cf->hidden) continue;
      paint_inline_object(*box.child, sane_rect(box.x, box.y, box.w, box.h), inner, hide_ink, opacity, list);
    }
    // A canvas with a fill or stroke is painted first as a background, then its children are
    // clipped to the frame on top of it. This happens before the rotation is applied, so
    // background, clip and children turn together.
    if (gr->canvas && (gr->canvas->fill || gr->canvas->stroke)) {
      DisplayList framed;
      display::Shape back;
      back.rect = frame;
      back.fill = gr->canvas->fill;
      back.stroke = gr->canvas->stroke;
      back.stroke_width = gr->canvas->stroke_width;
      framed.push_back(std::move(back));
      framed.push_back(ClipGroup{std::move(list), frame});
      list = std::move(framed);
    }
  }
  wrap_rotation(std::move(list), r, frame, out);
}

void push_arrow_head(const std::vector<std::pair<float, float>>& points, Rgb color, float width, DisplayList& out) {
  if (points.size() < 2) return;
  const auto tip = points.back();
  std::optional<std::pair<float, float>> ref;
  // Goes back from the tip to the nearest point that differs from it, because repeated end points
  // give no direction. The decrement inside the test starts the walk at the last point but one and
  // stops at 0 without wrapping the unsigned index.
  for (std::size_t i = points.size() - 1; i-- > 0;)
    if (points[i].first != tip.first || points[i].second != tip.second) {
      ref = points[i];
      break;
    }
  if (!ref) return;
  const float dx = tip.first - ref->first, dy = tip.second - ref->second;
  const float len = std::hypot(dx, dy);
  if (!std::isfinite(len) || len <= 1.1920929e-7f) return;
  const float ux = dx / len, uy = dy / len;
  // The head is 3.5 line widths long but at least 7 points: width 1 gives 7, width 4 gives 14. The
  // clamp on the width limits it to 700.
  const float L = std::isfinite(width) ? std::max(std::clamp(width, 0.25f, 200.0f) * 3.5f, 7.0f) : 7.0f;
  // The base lies one head length behind the tip, with its corners 0.45 of that length to either
  // side. Tip (100, 50) along (1, 0) with length 7 gives the corners (93, 53.15) and (93, 46.85).
  const float bx = tip.first - L * ux, by = tip.second - L * uy;
  const float px = -uy * 0.45f * L, py = ux * 0.45f * L;
  PathItem head;
  head.elements = {{0, {{tip}}}, {1, {{{bx + px, by + py}}}}, {1, {{{bx - px, by - py}}}}, {3, {}}};
  head.fill = color;
  out.push_back(std::move(head));
}

namespace {

// A drawing's text shaped in its face at `scaled` points (clamped to 1..400).
struct ShapedGraphicText {
  const fonts::FontFace* face = nullptr;
  bool synthetic_bold = false;
  std::vector<detail::GlyphRecord> glyphs;
  // `k` turns font units into points: at size 12 with 1000 units per em it is 0.012, so an advance
  // of 500 is 6 points. `width`, `ascent` and `descent` are already in points at the clamped
  // `size`.
  float size = 0, k = 0, width = 0, ascent = 0, descent = 0;
};

// Painting and measuring both come through here, so `graphic_text_extent` agrees with what is
// drawn at the same size. There is no result without a face, with a non-finite size, or when
// shaping gives no glyphs.
std::optional<ShapedGraphicText> shape_graphic_text(std::string_view default_family, const word::GraphicItem::Text& t,
                                                    float scaled) {
  const auto font = fonts::resolve_font(t.font ? std::string_view(*t.font) : default_family, t.bold, false);
  if (!font.face || !std::isfinite(scaled)) return std::nullopt;
  ShapedGraphicText out;
  out.face = font.face;
  out.synthetic_bold = font.synthetic_bold;
  out.size = std::clamp(scaled, 1.0f, 400.0f);
  bool rtl = false;
  // One strong right-to-left character anywhere makes the whole text right-to-left; the direction
  // is not split by run.
  for (std::size_t i = 0; i < t.text.size() && !rtl;) rtl = fonts::is_strong_rtl(std::uint32_t(decode_at(t.text, i)));
  out.glyphs = detail::shape_text_directed(*font.face, t.text, {}, rtl);
  if (out.glyphs.empty()) return std::nullopt;
  out.k = out.size / float(std::max(font.face->units_per_em, 1.0));
  for (const auto& g : out.glyphs) out.width += float(g.x_advance) * out.k;
  out.ascent = float(font.face->ascent) * out.k;
  out.descent = float(font.face->descent) * out.k;
  return out;
}

// Whether an item stays inside its drawing's w x h box (a hundredth of a
// point of slack); a turned text is judged by its whole rectangle.
bool inside_own_box(const word::GraphicItem& item, float w, float h) {
  constexpr float kSlack = 0.01f;
  const auto in = [&](float x, float y) { return x >= -kSlack && y >= -kSlack && x <= w + kSlack && y <= h + kSlack; };
  // Two opposite corners are enough, because both the rectangle and the box are parallel to the
  // axes.
  const auto rect_in = [&](const std::array<float, 4>& r) { return in(r[0], r[1]) && in(r[0] + r[2], r[1] + r[3]); };
  if (const auto* s = std::get_if<word::GraphicItem::Shape>(&item.v)) return rect_in(s->rect);
  if (const auto* i = std::get_if<word::GraphicItem::Image>(&item.v)) return rect_in(i->rect);
  if (const auto* t = std::get_if<word::GraphicItem::Text>(&item.v)) {
    if (t->rotation == 0) return rect_in(t->rect);
    const float cx = t->rect[0] + t->rect[2] / 2, cy = t->rect[1] + t->rect[3] / 2;
    // Half the width and height of the rectangle that encloses the turned one: 40 x 10 turned by
    // 90 degrees gives 5 and 20. The centre is the one that `paint_graphic_object` turns the text
    // about.
    const float a = t->rotation * kDegToRad, c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    const float hw = (t->rect[2] * c + t->rect[3] * s) / 2, hh = (t->rect[2] * s + t->rect[3] * c) / 2;
    return in(cx - hw, cy - hh) && in(cx + hw, cy + hh);
  }
  if (const auto* p = std::get_if<word::GraphicItem::Path>(&item.v)) {
    for (const auto& seg : p->segs) {
      if (const auto* mv = std::get_if<PathSeg::Move>(&seg.v); mv && !in(mv->x, mv->y)) return false;
      if (const auto* l = std::get_if<PathSeg::Line>(&seg.v); l && !in(l->x, l->y)) return false;
      // A cubic stays within the hull of its ends and control points, so testing those cannot miss
      // a curve that leaves the box. It may report one that really stays inside, which costs no
      // more than a needless clip.
      if (const auto* c = std::get_if<PathSeg::Cubic>(&seg.v);
          c && !(in(c->x1, c->y1) && in(c->x2, c->y2) && in(c->x, c->y)))
        return false;
    }
  }
  return true;
}

}  // namespace

DisplayList paint_graphic_object(std::string_view default_family, const Graphic& graphic, const Rect& frame,
                                 float opacity) {
  DisplayList out;
  // A drawing with a zero, negative or non-finite size keeps a scale of 1 instead of dividing by
  // it. A negative frame size gives 0, so nothing is mirrored.
  const auto scale = [](float f, float n) {
    if (!std::isfinite(f) || !std::isfinite(n) || !std::isnormal(n) || n <= 0) return 1.0f;
    return std::max(f / n, 0.0f);
  };
  const float sx = scale(frame.width, graphic.w), sy = scale(frame.height, graphic.h);
  // Stroke widths and text sizes belong to neither axis and take the mean scale: with 2 across and
  // 1 down, a 10 point text is drawn at 15.
  const float m = (sx + sy) / 2;
  const auto map = [&](float x, float y) { return std::pair{finite_or(frame.x + x * sx), finite_or(frame.y + y * sy)}; };
  const auto map_rect = [&](const std::array<float, 4>& r) {
    const auto [x, y] = map(r[0], r[1]);
    const float w = finite_or(r[2] * sx), h = finite_or(r[3] * sy);
    return Rect{x, y, std::max(w, 0.0f), std::max(h, 0.0f)};
  };
  // A chart shows only what its frame holds, as Word draws it.
  const bool clips = graphic.kind == GraphicKind::Chart && graphic.w > 0 && graphic.h > 0;
  bool clip = false;
  for (const auto& item : graphic.items) {
    if (const auto* s = std::get_if<word::GraphicItem::Shape>(&item.v)) {
      display::Shape d;
      d.rect = map_rect(s->rect);
      d.fill = s->fill;
      d.stroke = s->stroke;
      d.stroke_width = s->stroke_width * m;
      d.kind = std::uint8_t(s->kind);
      out.push_back(std::move(d));
    } else if (const auto* p = std::get_if<word::GraphicItem::Path>(&item.v)) {
      PathItem d;
      // Whether a subpath is open. Lines and curves before a usable move are dropped, and a close
      // ends the subpath, so what follows it needs a new move.
      bool current = false;
      const auto ok = [](std::pair<float, float> q) { return std::isfinite(q.first) && std::isfinite(q.second); };
      // Leaves non-finite results as they are, unlike `map`, so `ok` can drop the segment instead
      // of drawing it to a substitute point.
      const auto raw = [&](float x, float y) { return std::pair{frame.x + x * sx, frame.y + y * sy}; };
      for (const auto& seg : p->segs) {
        if (const auto* mv = std::get_if<PathSeg::Move>(&seg.v)) {
          const auto q = raw(mv->x, mv->y);
          if (ok(q)) d.elements.push_back({0, {{q}}}), current = true;
        } else if (const auto* l = std::get_if<PathSeg::Line>(&seg.v)) {
          const auto q = raw(l->x, l->y);
          if (current && ok(q)) d.elements.push_back({1, {{q}}});
        } else if (const auto* c = std::get_if<PathSeg::Cubic>(&seg.v)) {
          const auto a = raw(c->x1, c->y1), b = raw(c->x2, c->y2), e = raw(c->x, c->y);
          if (current && ok(a) && ok(b) && ok(e)) d.elements.push_back({2, {{a, b, e}}});
        } else if (current) {
          d.elements.push_back({3, {}});
          current = false;
        }
      }
      d.fill = p->fill;
      d.stroke = p->stroke;
      d.stroke_width = p->stroke_width * m;
      out.push_back(std::move(d));
    } else if (std::holds_alternative<word::GraphicItem::Image>(item.v)) {
      // Pictures keep their place among the drawing's other elements.
      for (auto& picture : graphic_picture_items(std::span(&item, 1), frame.x, frame.y, sx, sy, opacity))
        out.push_back(std::move(picture));
    } else if (const auto* t = std::get_if<word::GraphicItem::Text>(&item.v)) {
      const float bx = frame.x + t->rect[0] * sx, by = frame.y + t->rect[1] * sy, bw = t->rect[2] * sx;
      if (!std::isfinite(bx) || !std::isfinite(by) || !std::isfinite(bw)) continue;
      std::optional<ShapedGraphicText> shaped = shape_graphic_text(default_family, *t, t->size * m);
      if (!shaped) continue;
      // Alignment uses the shaped width. In a box 100 wide, a centred text of 60 starts 20 in, and
      // a text wider than the box sticks out equally on both sides.
      const float left = t->align == GraphicTextAlign::Left    ? bx
                         : t->align == GraphicTextAlign::Right ? bx + bw - shaped->width
                                                               : bx + (bw - shaped->width) / 2;
      const float bh = std::max(t->rect[3] * sy, 0.0f);
      // Puts the middle between ascent and descent at the middle of the rectangle. A height of 20
      // with ascent 9 and descent 3 sets the baseline at 13, so the text reaches from 4 to 16.
      const float base = by + bh / 2 + (shaped->ascent - shaped->descent) / 2;
      GlyphRun run;
      float pen = left;
      for (const auto& g : shaped->glyphs) {
        // Font offsets count upwards and page coordinates downwards, hence the minus for y.
        // Offsets move this glyph alone; the pen advances by `x_advance` after it.
        run.glyphs.push_back(PlacedGlyph{g.gid, pen + float(g.x_offset) * shaped->k, base - float(g.y_offset) * shaped->k});
        pen += float(g.x_advance) * shaped->k;
      }
      run.text = t->text;
      run.font = shaped->face;
      run.size = shaped->size;
      run.opacity = opacity;
      run.embolden = shaped->synthetic_bold;
      run.color = t->color;
      // Whole turns are taken out, so 360 is drawn without a group and 370 turns by 10. A
      // non-finite angle counts as no turn.
      const float turn = std::isfinite(t->rotation) ? std::fmod(t->rotation, 360.0f) : 0.0f;
      if (turn == 0) {
        out.push_back(std::move(run));
      } else {
        DisplayList turned;
        turned.push_back(std::move(run));
        out.push_back(RotatedGroup{std::move(turned), Rotation::make(false, false, turn), {bx + bw / 2, by + bh / 2}});
      }
    }
    // Tested in the drawing's own units, before scaling, and no longer once one item has been
    // found outside. A text skipped above by `continue` does not get here, so text that is not
    // drawn cannot cause a clip.
    if (!clip && clips) clip = !inside_own_box(item, graphic.w, graphic.h);
  }
  if (clip && !out.empty()) {
    DisplayList clipped;
    clipped.push_back(ClipGroup{std::move(out), frame});
    return clipped;
  }
  return out;
}

std::optional<GraphicTextExtent> graphic_text_extent(std::string_view default_family,
                                                     const word::GraphicItem::Text& text) {
  // Measured at the text's own size without a drawing's scale, but under the same clamp to 1..400.
  const std::optional<ShapedGraphicText> shaped = shape_graphic_text(default_family, text, text.size);
  if (!shaped) return std::nullopt;
  return GraphicTextExtent{shaped->width, shaped->ascent, shaped->descent};
}

// Sends an item to its painter by kind and adds to `out`. Object and cell items match no branch
// and paint nothing here; the page walk reads them for warped text and overflowing cells.
void paint_page_item(const Document& doc, const LayoutBlock& item, const RenderOptions& options,
                     const Rotation& parent, DisplayList& out, float opacity) {
  if (const auto* l = item.as<LinesItem>()) {
    if (!l->para) return;
    if (l->turn == 0) {
      paint_paragraph_lines(doc, l->story, l->path, *l->para, l->l0, l->l1, l->x, l->y, opacity, options, false, out);
      return;
    }
    // Turned text is laid out from (0, 0), and the group's origin carries its place on the page.
    // With origin (100, 50) and turn 1, a glyph at (10, 12) lands at (88, 60).
    DisplayList inner;
    paint_paragraph_lines(doc, l->story, l->path, *l->para, l->l0, l->l1, 0, 0, opacity, options, l->turn == 1,
                          inner);
    // This has to run before the list goes into its group, because it looks only at the top level
    // of the list it is given.
    if (l->turn == 1) turn_upright_glyphs(inner);
    out.push_back(TurnedGroup{std::move(inner), {l->x, l->y}, l->turn});
  } else if (const auto* f = item.as<FillItem>()) {
    out.push_back(FillRect{f->rect.x, f->rect.y, f->rect.width, f->rect.height, opacity, f->color, 0});
  } else if (const auto* r = item.as<RuleItem>()) {
    out.push_back(display::Line{std::nullopt, r->x0, r->y0, r->x1, r->y1,
                           border_line_width(r->border.style, r->border.width), opacity,
                           border_line_style(r->border.style), r->border.color.value_or(Rgb{})});
  } else if (const auto* i = item.as<ImageItem>()) {
    DisplayList inner;
    inner.push_back(display::Image{i->media, "", i->rect, i->crop, opacity});
    wrap_rotation(std::move(inner), i->spin, i->rect, out);
  } else if (const auto* s = item.as<ShapeItem>()) {
    DisplayList inner;
    // The shape in the document has the full details, such as effects, dashes and arrow heads.
    // When the anchor no longer leads to a shape, the fill and stroke stored in the page item are
    // painted instead; both ways use the item's rectangle.
    const InlineObject* o = anchored_object(doc, s->story, s->path, s->off);
    if (const auto* shape = o ? o->as<InlineObject::Shape>() : nullptr) {
      paint_shape(*shape, s->rect, options.hide_ink, inner);
    } else {
      display::Shape d;
      d.rect = s->rect;
      d.fill = s->fill;
      d.stroke = s->stroke;
      d.stroke_width = s->stroke_width;
      inner.push_back(std::move(d));
    }
    wrap_rotation(std::move(inner), s->spin, s->rect, out);
  } else if (const auto* g = item.as<GraphicItem>()) {
    const InlineObject* o = anchored_object(doc, g->story, g->path, g->off);
    // `paint_inline_object` wraps the group in the rotation of its float anchor, so `g->spin` is
    // not applied here as well.
    if (o && o->as<InlineObject::Group>()) {
      paint_inline_object(*o, g->rect, parent, options.hide_ink, opacity, out);
      return;
    }
    const auto* graphic = o ? o->as<InlineObject::Graphic>() : nullptr;
    if (!graphic || !graphic->graphic) return;
    if (graphic->graphic->kind == GraphicKind::Ink && options.hide_ink) return;
    wrap_rotation(paint_graphic_object(doc.settings.minor_font, *graphic->graphic, g->rect, opacity), g->spin,
                  g->rect, out);
  } else if (const auto* c = item.as<ClipItem>()) {
    DisplayList inner;
    const Rotation composed = Rotation::compose(c->spin, parent);
    for (const auto& child : c->items) paint_page_item(doc, child, options, composed, inner, opacity);
    DisplayList clipped;
    // The clip goes inside the rotation, so its rectangle turns together with the contents.
    clipped.push_back(ClipGroup{std::move(inner), c->rect});
    wrap_rotation(std::move(clipped), c->spin, c->rect, out);
  }
}

DisplayList build_page_display_list(const Document& doc, const LayoutPage& page, const RenderOptions& options) {
  DisplayList out;
  bool have_excluded = false;
  const auto parts = excluded_parts(doc, options, have_excluded);
  const float back = options.dim_back_lists ? DIM_OPACITY : 1.0f;
  const float front = options.dim_front_list ? DIM_OPACITY : 1.0f;
  const std::pair<const std::vector<LayoutBlock>*, float> lists[] = {
      {&page.header_items, back}, {&page.footer_items, back}, {&page.items, front}};
  // Each list is finished with both of its passes before the next begins, so a front object of the
  // header still lies under the body.
  for (const auto& [list, opacity] : lists) {
    // Cells and warped boxes are collected before any painting, so a text item finds its cell or
    // box wherever that stands in the list.
    std::vector<OverflowingCell> cells;
    std::vector<WarpedTextBox> warped;
    std::vector<std::uint32_t> handled;
    for (const auto& item : *list) {
      if (auto c = overflowing_cell_of(item)) cells.push_back(std::move(*c));
      if (auto w = warped_shape_of(doc, item)) warped.push_back(std::move(*w));
    }
    // Two passes: the list in its order, then the objects that stand in
    // front of the text, over everything else of the list.
    for (const bool front_pass : {false, true}) {
      for (const auto& item : *list) {
        if (item.front_layer != front_pass) continue;
        if (have_excluded && shows_excluded(item, *options.excluded_object, parts)) continue;
        const auto* l = item.as<LinesItem>();
        if (!l) {
          paint_page_item(doc, item, options, Rotation{}, out, opacity);
          continue;
        }
        // A cell holds a text item when the cell's path is the beginning of the item's path: {3,
        // 1, 2} covers {3, 1, 2, 0} but not {3, 1, 3, 0}. The size test must come first, since the
        // comparison reads as many steps as the cell's path has. The first match is used.
        const OverflowingCell* cell = nullptr;
        for (const auto& c : cells)
          if (same_story(c.story, l->story) && c.path.size() <= l->path.size() &&
              std::equal(c.path.begin(), c.path.end(), l->path.begin())) {
            cell = &c;
            break;
          }
        if (cell) {
          DisplayList inner;
          paint_page_item(doc, item, options, Rotation{}, inner, opacity);
          out.push_back(ClipGroup{std::move(inner), cell->rect});
          continue;
        }
        const WarpedTextBox* box = nullptr;
        if (!l->story.is_body())
          for (const auto& w : warped)
            if (w.text_box == l->story.part) {
              box = &w;
              break;
            }
        if (!box) {
          paint_page_item(doc, item, options, Rotation{}, out, opacity);
          continue;
        }
        // The whole warped text lands at the story's first paragraph item.
        if (std::find(handled.begin(), handled.end(), box->text_box) != handled.end()) continue;
        // `paint_warped_text` gets the paragraphs of the whole box at once, so without this entry
        // the text would be painted again for each further item.
        handled.push_back(box->text_box);
        paint_warped_text(doc, part_paragraph_items(*list, box->text_box), box->rect, box->warp, options, out, opacity);
      }
    }
  }
  // The bars come last, over all three lists, and take the body's opacity because they mark body
  // lines.
  push_change_bars(doc, page, options, front, out);
  return out;
}

DisplayList build_object_display_list(const Document& doc, const LayoutPage& page, const InlineObject& object,
                                      const Rect& frame, std::optional<std::uint32_t> text_box,
                                      const RenderOptions& options) {
  // The object is painted in `frame` at full opacity, whatever the dimming options say. The text
  // of its box is painted at the places its items have on the page, so `frame` moves the object
  // but not the text.
  DisplayList out;
  paint_inline_object(object, frame, Rotation{}, options.hide_ink, 1.0f, out);
  if (!text_box) return out;
  // The part may have its text in the body, header or footer list, so all three are searched; a
  // list without items of that part adds nothing.
  for (const auto* list : {&page.items, &page.header_items, &page.footer_items}) {
    const auto items = part_paragraph_items(*list, *text_box);
    std::optional<WarpedTextBox> warped;
    for (const auto& item : *list)
      if (auto w = warped_shape_of(doc, item); w && w->text_box == *text_box) {
        warped = std::move(w);
        break;
      }
    if (warped && !items.empty()) {
      paint_warped_text(doc, items, warped->rect, warped->warp, options, out, 1.0f);
      continue;
    }
    for (const auto* item : items) paint_page_item(doc, *item, options, Rotation{}, out, 1.0f);
  }
  return out;
}

std::optional<WarpedTextBox> warped_shape_of(const Document& doc, const LayoutBlock& item) {
  const auto* p = item.as<ObjectItem>();
  if (!p || !p->text_box) return std::nullopt;
  const InlineObject* o = anchored_object(doc, p->story, p->path, p->off);
  const auto* shape = o ? o->as<InlineObject::Shape>() : nullptr;
  if (!shape || !shape->extra || !shape->extra->warp) return std::nullopt;
  const TextWarp& warp = *shape->extra->warp;
  // These two presets bend nothing, so their text takes the ordinary path and stays out of the
  // warped handling.
  if (warp.preset == "textPlain" || warp.preset == "textNoShape") return std::nullopt;
  return WarpedTextBox{p->rect, *p->text_box, warp};
}

std::optional<OverflowingCell> overflowing_cell_of(const LayoutBlock& item) {
  const auto* c = item.as<CellItem>();
  // Only cells flagged as overflowing need a clip. A path shorter than two steps cannot end in a
  // row and a cell, and as a short prefix it would match text outside the cell.
  if (!c || !c->overflow || c->path.size() < 2) return std::nullopt;
  return OverflowingCell{c->path, c->story, c->rect};
}

}  // namespace tavix::word::layout
