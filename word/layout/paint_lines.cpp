// Painting the lines of one laid-out paragraph. Each line goes through
// these passes, in paint order (`ParagraphPainter::paint_line`):
//   equations -> A. comment shading -> B. backgrounds and merged character
//   borders -> C. the list label -> D. the automatic hyphen -> E. run
//   segments (per style run: glyphs and their text, revision marking,
//   colour, deletion carets and hashes, synthetic styles, text effects,
//   the glyph run, underline and strikethrough) -> F. proofing marks ->
//   G. tab leaders -> H. inline objects' own boxes -> K. formatting marks
//   -> L. the paragraph mark or section-break label.
//
// Glyphs keep the visual x that line building gave their cluster, so mixed
// directions need no reordering here; decorations use the merged visual
// extents of their clusters.

#include "word/layout/collections.h"
#include "word/layout/display.h"

#include "common/text/utf8.h"
#include "word/layout/math_paint.h"

#include "word/doc/form_field.h"
#include "word/doc/para.h"
#include "word/doc/symbol_fonts.h"
#include "word/fonts/color.h"
#include "word/geom/finite.h"

#include <algorithm>
#include <cmath>

namespace tavix::word::layout {

namespace {

// Makes a computed width or height fit for a rectangle: NaN, infinity, zero and negative values
// all become 0, so a reversed or broken extent gives an empty rectangle.
float size0(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }

// A horizontal reach measured from the paragraph's own left; the painter adds x0 to get page
// coordinates.
struct Extent {
  float left = 0, right = 0;
};

// The x extent of cluster k of a line, relative to the paragraph.
std::optional<Extent> cluster_extent(const Line& line, std::uint64_t k) {
  // Both numbers are unsigned, so this test also keeps the subtraction below from wrapping.
  if (k < line.c0 || k >= line.c1) return std::nullopt;
  const std::size_t i = std::size_t(k - line.c0);
  // Visual positions win when the line has them, with entry 0 belonging to cluster c0. Otherwise
  // xs holds cluster edges, one more than there are clusters, and cluster i lies between xs[i] and
  // xs[i + 1].
  if (!line.vis.empty()) {
    if (i >= line.vis.size()) return std::nullopt;
    return Extent{line.vis[i].x, line.vis[i].x + line.vis[i].w};
  }
  if (i + 1 >= line.xs.size()) return std::nullopt;
  // The two edges may come in either order, so 40 and 25 still give the extent 25 to 40.
  return Extent{std::min(line.xs[i], line.xs[i + 1]), std::max(line.xs[i], line.xs[i + 1])};
}

// An odd bidirectional level means right to left. A cluster without a visual entry takes the
// direction of its line.
bool cluster_rtl(const Line& line, std::uint64_t k) {
  const std::size_t i = std::size_t(k - line.c0);
  if (!line.vis.empty() && i < line.vis.size()) return (line.vis[i].level & 1) != 0;
  return line.rtl;
}

// Returns a pointer borrowed from the layout. It is null for a style index out of range as well as
// for a style without resolved properties, so callers test it before use.
const ResolvedChar* run_style(const ParaLayout& layout, std::uint32_t run) {
  if (run >= layout.styles.size()) return nullptr;
  return layout.styles[run].rc.get();
}

// A highlight hides the shading of the same run, since just one of the two is returned.
std::optional<Rgb> run_background(const ResolvedChar* rc) {
  if (!rc) return std::nullopt;
  if (rc->highlight) return rc->highlight;
  return rc->shading;
}

Rgb run_color_or(const ResolvedChar* rc, Rgb fallback) {
  if (rc && !rc->color.is_auto) return rc->color.rgb;
  return fallback;
}

// The plain colour of a run: its own, else white on dark shading, else black.
Rgb plain_color(const ResolvedChar* rc) {
  if (!rc) return {};
  if (!rc->color.is_auto) return rc->color.rgb;
  const std::optional<Rgb> back = rc->shading ? rc->shading : rc->highlight;
  // The usual luma weights on channels of 0 to 255. Pure blue gives about 29 and pure red about
  // 76, both dark enough for white text; pure green gives about 150 and keeps black.
  if (back && 0.299 * back->r + 0.587 * back->g + 0.114 * back->b < 100) return {255, 255, 255};
  return {};
}

// A revision index past the document's list counts as no move, so callers fall back to the
// ordinary insertion and deletion options.
bool is_move(const Document& doc, std::uint32_t rev) {
  return rev < doc.revisions.size() && doc.revisions[rev].move_name.has_value();
}

// Colours go by the order in which authors first appear and repeat after six, so the seventh
// author shares the colour of the first. An unlisted revision gets the first colour.
Rgb author_color(const Document& doc, std::uint32_t rev) {
  if (rev >= doc.revisions.size()) return AUTHOR_COLORS[0];
  return AUTHOR_COLORS[author_index(doc.revisions, doc.revisions[rev].author) % 6];
}

// The end of the text counts as a boundary, so a range may stop there. In a text of one two-byte
// character, offsets 0 and 2 pass and 1 fails, which keeps callers from cutting a character in
// half.
bool char_boundary(std::string_view text, std::uint64_t at) {
  if (at > text.size()) return false;
  if (at == text.size()) return true;
  return !utf8::is_continuation(text[at]);
}

// Byte offsets of the character starts of a text, then its length.
std::vector<std::uint64_t> char_boundaries(std::string_view text) {
  // For a one-byte character followed by a two-byte one the result is 0, 1, 3. The closing length
  // lets entry i + 1 serve as the end of character i, and means the result is never empty, even
  // for an empty text.
  std::vector<std::uint64_t> out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!utf8::is_continuation(text[i])) out.push_back(i);
  out.push_back(text.size());
  return out;
}

// Moves i past the character it reads; loops over a text rely on this and do no stepping of their
// own.
char32_t decode_at(std::string_view s, std::size_t& i) { return utf8::next_or_replacement(s, i); }

// Appends to out and leaves what is there. A caller that maps byte offsets of the unconverted text
// onto the result must pass keep_lengths, as segment_glyphs does for the shown text of a cluster;
// otherwise its glyph ranges would drift.
void append_display_text(const ResolvedChar* rc, std::string_view text, std::string& out, bool keep_lengths) {
  if (!rc || (!rc->caps && !rc->small_caps)) {
    out.append(text);
    return;
  }
  if (keep_lengths) caps_text_for_paint(text, rc->caps, rc->small_caps, out);
  else caps_text_for_layout(text, rc->caps, rc->small_caps, out);
}

// A border box still growing over neighbouring clusters. Its left and right already include x0,
// unlike those of an Extent.
struct PendingBorder {
  Border border;
  bool own_color = false;
  float left = 0, right = 0;
};

// Decides whether a cluster joins the pending box. An automatic colour and an explicit black one
// count as different, although push_char_border_box draws both black, so the box is split between
// them.
bool same_border(const PendingBorder& p, const Border& b) {
  if (p.own_color != b.color.has_value()) return false;
  if (p.own_color && *p.border.color != *b.color) return false;
  return p.border.width == b.width && p.border.space == b.space && p.border.style == b.style;
}

// The line is made fully opaque; a caller that paints at the paragraph's opacity sets it on the
// item after pushing it.
display::Line dotted_line(float x0, float y0, float x1, float y1) {
  return display::Line{std::nullopt, x0, y0, x1, y1, 0.5f, 1, LineStyle::Dotted, {96, 96, 96}};
}

// Indexed by the numeric start kind of the section that follows the break. paragraph_end checks
// the value against 5 before it looks here, so the two must change together.
constexpr const char* SECTION_BREAK_LABELS[5] = {"Section Break (Next Page)", "Section Break (Continuous)",
                                                 "Section Break (Even Page)", "Section Break (Odd Page)",
                                                 "Section Break (Next Column)"};

}  // namespace

// Counts the distinct authors listed before this one: with revisions by A, B, A and C, the answer
// for C is 2. An author who is not listed gets 0, the same as the first. The views in seen borrow
// the names from the revisions, so nothing is copied.
std::uint32_t author_index(const std::vector<Revision>& revisions, std::string_view author) {
  std::vector<std::string_view> seen;
  for (const auto& r : revisions) {
    if (std::find(seen.begin(), seen.end(), std::string_view(r.author)) != seen.end()) continue;
    if (r.author == author) return std::uint32_t(seen.size());
    seen.push_back(r.author);
  }
  return 0;
}

// Adds up plain glyph advances, without kerning or shaping, and scales from font units to the
// size: 1100 units at size 10 with 1000 units per em give 11. A missing face or an empty text
// measures 0, and the lower bound of 1 guards the division.
float mark_text_width(std::string_view text, float size) {
  const auto font = fonts::resolve_font("Source Sans 3", false, false);
  if (!font.face || text.empty()) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < text.size();) sum += font.face->glyph_advance(font.face->glyph_id(decode_at(text, i)));
  return float(sum * size / std::max(font.face->units_per_em, 1.0));
}

namespace {

// The comment ranges of a paragraph, when comments are shown.
std::vector<std::pair<std::uint64_t, std::uint64_t>> comment_ranges(const Paragraph* para, const RenderOptions& options,
                                                                    std::uint64_t text_size) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> comments;
  // Without a paragraph, or with markup or comments switched off, the list stays empty and
  // comment_shading has nothing to do.
  if (para && options.show_markup && options.comments) {
    std::optional<std::uint64_t> open;
    for (const auto off : para->object_offsets()) {
      const InlineObject* o = para->object_at(off);
      if (!o) continue;
      if (o->as<InlineObject::CommentStart>()) {
        // A start met while a range is open does not move it; the range keeps its first offset.
        if (!open) open = off;
      } else if (o->as<InlineObject::CommentEnd>()) {
        // An end without a start in this paragraph closes a comment that began earlier, so the
        // shading runs from offset 0.
        comments.push_back({open.value_or(0), off});
        open.reset();
      }
    }
    // A range still open at the last object goes on into later text, so it is shaded to the end of
    // this paragraph.
    if (open) comments.push_back({*open, text_size});
  }
  return comments;
}

// The passes that paint the lines of one paragraph, each over one line, in
// paint order (the order of `paint_line`). What every pass reads of the
// paragraph is fixed when the painter is made; a pass only adds to `out`.
struct ParagraphPainter {
  // The line in hand.
  struct At {
    std::uint64_t li;
    const Line& line;
    // Page coordinates, growing downwards: the bottom is the top plus the line's height.
    float line_top, baseline, line_bottom;
    // It is clamped to the number of clusters in the layout, so a loop from c0 up to here may
    // index layout.clusters without a check.
    std::uint64_t c_end;  // the end of the line's clusters
  };
  // How a run shows as a tracked change.
  struct RunMarking {
    // At most one side is set: run_marking treats a run that is both inserted and deleted as
    // deleted. The marks hold the numeric values of InsertMark and DeleteMark.
    bool as_deletion = false, as_insertion = false;
    std::optional<std::uint8_t> ins_mark, del_mark;
    Rgb color;
  };

  // The painter borrows its arguments and lives for one call of paint_paragraph_lines. It is
  // filled there by position in a braced list, so adding or moving a field here means changing
  // that list too.
  const Document& doc;
  StoryRef story;
  const IndexPath& path;
  const ParaLayout& layout;
  const RenderOptions& options;
  float x0, opacity;
  bool vertical;
  DisplayList& out;
  // May be null. The lines are then still painted, but without source text, comment shading or
  // check boxes.
  const Paragraph* para;
  FormattingMarks marks;
  bool revisions_shown;
  // The paragraph's text, into which the clusters' start and end offsets point; empty without a
  // paragraph.
  std::string_view source;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> comments;  // comment ranges of the paragraph
  // Counts the whole paragraph, not just the lines being painted; list_label needs it to find the
  // label's line.
  std::uint64_t n_lines;
  Rgb default_color;  // parts carry no text colour of their own

  // All passes append to one list, so the order of these calls decides what covers what.
  // Backgrounds pushed after the run segments, for instance, would hide the glyphs.
  void paint_line(const At& at) const {
    equations(at);
    comment_shading(at);
    backgrounds_and_borders(at);
    list_label(at);
    automatic_hyphen(at);
    run_segments(at);
    proofing_marks(at);
    tab_leaders(at);
    inline_objects(at);
    // I, J. Enclosure marks and ruby text belong here, after the objects
    // and before the marks, once paragraph layout records them with the
    // line (their clusters, offsets and shaped glyphs).
    formatting_marks(at);
    paragraph_end(at);
  }

  // A glyph run drawn in the face, size, synthetic styles and colour of
  // `run`, at the paragraph's opacity.
  GlyphRun styled_run(const StyleRun& run) const {
    // The caller fills in the glyphs and the text. Revision marking does not reach this colour: a
    // label or hyphen has its run's own colour or the default.
    GlyphRun g;
    g.font = run.face;
    g.size = run.size;
    g.opacity = opacity;
    g.embolden = run.synth_bold;
    g.oblique = run.synth_italic;
    g.color = run_color_or(run.rc.get(), default_color);
    return g;
  }

  void equations(const At& at) const;
  void comment_shading(const At& at) const;
  void backgrounds_and_borders(const At& at) const;
  void list_label(const At& at) const;
  void automatic_hyphen(const At& at) const;
  void run_segments(const At& at) const;
  // The clusters seg0 up to but not including seg1 must share the style `run`.
  void paint_segment(const At& at, std::uint64_t seg0, std::uint64_t seg1, const StyleRun& run) const;
  GlyphRun segment_glyphs(const At& at, std::uint64_t seg0, std::uint64_t seg1, const ResolvedChar* rc,
                          float run_base) const;
  // An empty result means that nothing of the run is painted, not that it is unmarked.
  std::optional<RunMarking> run_marking(const ResolvedChar* rc) const;
  void segment_decorations(const At& at, std::uint64_t seg0, std::uint64_t seg1, const StyleRun& run,
                           const RunMarking& marking, const std::optional<Rgb>& background) const;
  void proofing_marks(const At& at) const;
  void tab_leaders(const At& at) const;
  void inline_objects(const At& at) const;
  void formatting_marks(const At& at) const;
  void paragraph_end(const At& at) const;
};

// Equations of the line, on its baseline.
void ParagraphPainter::equations(const At& at) const {
  // An equation is tied to its place by the object index that its cluster carries. A null
  // equation, or a cluster without an extent, is passed over.
  const auto& [li, line, line_top, baseline, line_bottom, c_end] = at;
  for (const auto& [object, equation] : layout.maths)
    for (auto k = line.c0; k < c_end; ++k)
      if (layout.clusters[k].kind == ClusterKind::Object && layout.clusters[k].object == object && equation)
        if (auto e = cluster_extent(line, k))
          paint_equation(*equation, x0 + e->left, baseline, opacity, options.equation_extras, out);
}

// A. Comment shading.
void ParagraphPainter::comment_shading(const At& at) const {
  const auto& [li, line, line_top, baseline, line_bottom, c_end] = at;
  for (const auto& [a, b] : comments) {
    // Clips the comment to the line: a comment over 10 to 50 on a line holding 30 to 70 shades 30
    // to 50. A comment that lies wholly on other lines ends up with s >= e and is skipped.
    const std::uint64_t s = std::max<std::uint64_t>(a, line.start), e = std::min<std::uint64_t>(b, line.stop);
    if (s >= e) continue;
    // A continuous stretch of text can fall apart into several spans where directions mix, so each
    // span gets its own rectangle.
    for (const auto& [xs, xe] : selection_spans_in_line(layout, li, s, e)) {
      // Written as a negation so that a NaN edge is rejected along with empty and reversed spans.
      if (!(xs < xe)) continue;
      out.push_back(FillRect{finite_or(x0 + xs), finite_or(line_top), size0(xe - xs), size0(line.height), opacity,
                             {239, 227, 247}, 0});
    }
  }
}

// B. Backgrounds and merged character borders.
void ParagraphPainter::backgrounds_and_borders(const At& at) const {
  const auto& [li, line, line_top, baseline, line_bottom, c_end] = at;
  // The box collected so far. It is drawn when the border changes or stops and once more after the
  // loop, so it never reaches across lines.
  std::optional<PendingBorder> pending;
  const auto flush = [&] {
    if (pending) push_char_border_box(pending->border, pending->left, pending->right, line_top, line_bottom, out,
                                      opacity);
    pending.reset();
  };
  for (std::uint64_t k = line.c0; k < c_end; ++k) {
    const Cluster& c = layout.clusters[k];
    // Markers, and clusters without a style or extent, are left out before the border is looked
    // at. They do not flush, so a box runs on across them.
    if (c.kind == ClusterKind::Marker) continue;
    const ResolvedChar* rc = run_style(layout, c.style);
    if (!rc) continue;
    const auto ext = cluster_extent(line, k);
    if (!ext) continue;
    // Each cluster gets its own background rectangle at once, while the border waits for its
    // flush. The box lines therefore come after the backgrounds of the clusters they enclose and
    // are not covered by them.
    if (const auto back = run_background(rc))
      out.push_back(FillRect{finite_or(x0 + ext->left), finite_or(line_top), size0(ext->right - ext->left),
                             size0(line.height), opacity, *back, 1});
    if (!rc->border || rc->border->style == BorderStyle::None) {
      flush();
      continue;
    }
    const float l = x0 + ext->left, r = x0 + ext->right;
    if (pending && same_border(*pending, *rc->border)) {
      // Clusters come in logical order, so the next one may lie to the left in right-to-left text;
      // both edges have to be able to grow.
      pending->left = std::min(pending->left, l);
      pending->right = std::max(pending->right, r);
    } else {
      flush();
      pending = PendingBorder{*rc->border, rc->border->color.has_value(), l, r};
    }
  }
  // Draws the box of a border that is still open at the last cluster; without this it would be
  // lost.
  flush();
}

// C. List label.
void ParagraphPainter::list_label(const At& at) const {
  const auto& [li, line, line_top, baseline, line_bottom, c_end] = at;
  if (layout.label) {
    std::uint64_t label_line = 0;
    if (n_lines > 1 && layout.lines[0].end == LineEnd::PageBreak) {
      bool only_breaks = true;
      for (auto k = layout.lines[0].c0; k < layout.lines[0].c1 && k < layout.clusters.size(); ++k) {
        const auto kind = layout.clusters[k].kind;
        if (kind != ClusterKind::PageBreak && kind != ClusterKind::Marker) only_breaks = false;
      }
      if (only_breaks) label_line = 1;
    }
    // The index counts lines of the whole paragraph, so a fragment that starts further down paints
    // no second label.
    if (li == label_line) {
      const Label& label = *layout.label;
      for (const auto& lr : label.runs) {
        if (lr.style >= layout.styles.size()) continue;
        const StyleRun& run = layout.styles[lr.style];
        GlyphRun g = styled_run(run);
        // A run whose glyph range is reversed or runs past the label's
        // glyphs places none of them.
        const bool whole = lr.g0 <= lr.g1 && lr.g1 <= label.glyphs.size();
        const std::span<const Glyph> glyphs =
            whole ? std::span<const Glyph>(label.glyphs).subspan(lr.g0, lr.g1 - lr.g0) : std::span<const Glyph>();
        g.glyphs = place_run_glyphs(glyphs, x0 + label.x, baseline, run);
        // The text is passed on even when the glyph range was bad and no glyph was placed.
        g.text = lr.text;
        out.push_back(std::move(g));
      }
    }
  }
}

// D. Automatic hyphen.
void ParagraphPainter::automatic_hyphen(const At& at) const {
  const auto& [li, line, line_top, baseline, line_bottom, c_end] = at;
  if (line.hyphen && line.hyphen->style < layout.styles.size()) {
    const StyleRun& run = layout.styles[line.hyphen->style];
    float hx = 0;
    if (c_end > line.c0) {
      // The hyphen goes beside the last cluster in logical order: at its right edge, or, when the
      // cluster runs right to left, one hyphen width before its left edge. A right-to-left cluster
      // from 30 to 42 with a hyphen 4 wide puts it at 26.
      const auto ext = cluster_extent(line, c_end - 1);
      if (ext) hx = cluster_rtl(line, c_end - 1) ? ext->left - line.hyphen->adv : ext->right;
      else hx = (line.xs.empty() ? 0.0f : line.xs.back()) - line.hyphen->adv;
    } else {
      // Without clusters the hyphen is placed to end at the last recorded edge: an edge at 100 and
      // a width of 4 give 96.
      hx = (line.xs.empty() ? 0.0f : line.xs.back()) - line.hyphen->adv;
    }
    GlyphRun g = styled_run(run);
    // A positive shift raises the run, since y grows downwards.
    g.glyphs.push_back({line.hyphen->gid, x0 + hx, baseline - run.shift});
    g.text = "-";
    out.push_back(std::move(g));
  }
}

// E. Run segments: the clusters of one style run at a time.
void ParagraphPainter::run_segments(const At& at) const {
  const Line& line = at.line;
  for (std::uint64_t k = line.c0; k < at.c_end;) {
    const std::uint32_t run_index = layout.clusters[k].style;
    // Clusters whose style is out of range are stepped over one by one and paint nothing; the step
    // is needed for the loop to end.
    if (run_index >= layout.styles.size()) {
      ++k;
      continue;
    }
    // The inner loop takes in at least this cluster, so the outer one moves on. A style that comes
    // back later in the line starts a new segment.
    const std::uint64_t seg0 = k;
    while (k < at.c_end && layout.clusters[k].style == run_index) ++k;
    paint_segment(at, seg0, k, layout.styles[run_index]);
  }
}

// One segment: glyphs, revision marking, colour, deletion marks, synthetic
// styles, text effects, the glyph run, then its decorations.
void ParagraphPainter::paint_segment(const At& at, std::uint64_t seg0, std::uint64_t seg1, const StyleRun& run) const {
  const auto& [li, line, line_top, baseline, line_bottom, c_end] = at;
  const ResolvedChar* rc = run.rc.get();
  const float size = run.size;
  const float run_base = baseline - run.shift;
  GlyphRun g = segment_glyphs(at, seg0, seg1, rc, run_base);
  const std::optional<RunMarking> marking = run_marking(rc);
  // The glyphs built above are simply dropped; segment_glyphs adds nothing to the output, so a
  // hidden deletion leaves no trace.
  if (!marking) return;
  const bool as_insertion = marking->as_insertion, as_deletion = marking->as_deletion;
  const std::optional<std::uint8_t> ins_mark = marking->ins_mark, del_mark = marking->del_mark;
  const Rgb color = marking->color;
  const std::optional<Rgb> background = run_background(rc);

  // 4. Caret and hash marks of deletions.
  if (del_mark && *del_mark == std::uint8_t(DeleteMark::Caret)) {
    // One caret stands for the whole segment, at the left edge of its first cluster and on the
    // line's baseline rather than the run's shifted one. At size 20 its arms start 3.6 to either
    // side, 1 below the baseline, and meet 5 above it, in a stroke about 1.1 wide.
    const auto ext = cluster_extent(line, seg0);
    const float x = x0 + (ext ? ext->left : 0.0f), s = size;
    const float w = std::max(s / 18, 0.6f);
    out.push_back(display::Line{background, x - 0.18f * s, baseline + 1, x, baseline + 1 - 0.3f * s, w, opacity,
                           LineStyle::Solid, color});
    out.push_back(display::Line{background, x, baseline + 1 - 0.3f * s, x + 0.18f * s, baseline + 1, w, opacity,
                           LineStyle::Solid, color});
    // Leaves before the glyph run and the decorations, so the deleted text itself is neither drawn
    // nor underlined.
    return;
  }
  const bool hashed = del_mark && *del_mark == std::uint8_t(DeleteMark::Hash);
  if (hashed && run.face) {
    const std::uint32_t hash = run.face->glyph_id(U'#');
    // Just the shapes are exchanged: each hash sits where a glyph of the deleted text was, and the
    // run keeps the text and text ranges of the original.
    for (auto& pg : g.glyphs) pg.id = hash;
  }

  // 5. Synthetic styles.
  const bool embolden = run.synth_bold || (ins_mark && *ins_mark == std::uint8_t(InsertMark::Bold)) ||
                        (del_mark && *del_mark == std::uint8_t(DeleteMark::Bold));
  // A revision mark adds to the style's own synthetic slant and cannot take it away. The same
  // value goes to the effect outlines and to the glyph run, so both have the same shape.
  const bool oblique = run.synth_italic || (ins_mark && *ins_mark == std::uint8_t(InsertMark::Italic)) ||
                       (del_mark && *del_mark == std::uint8_t(DeleteMark::Italic));

  // 6. Text effects.
  float glyph_opacity = opacity;
  // Effects are left out for hashes and for vertical text with upright characters. A tracked
  // change whose run has text effects of its own goes without them too and shows in its plain
  // revision colour.
  if (!g.glyphs.empty() && !hashed && rc && !((as_insertion || as_deletion) && rc->text_effects) && run.face &&
      !(vertical && text_has_upright(g.text))) {
    // Fonts with colour glyphs keep their ordinary glyph run, because an outline path would lose
    // the glyphs' own colours.
    if (auto fx = run_text_effects(*rc, color); fx && !fonts::has_color_glyphs(*run.face)) {
      // The outline path is told about slant but not about weight, so boldness has to be worked
      // into the effects.
      if (embolden) embolden_text_effects(*fx, color, size);
      EffectsText e;
      e.path = glyph_outline_path(*run.face, g.glyphs, oblique, size);
      e.effects = Boxed<TextEffects>::make(fx->resolve());
      e.background = background;
      e.opacity = opacity;
      e.color = color;
      out.push_back(std::move(e));
      // The outlines now do the visible drawing. The glyph run still goes out, fully transparent,
      // so its text, text ranges and link stay in the display list; leaving its opacity alone
      // would draw the text twice.
      glyph_opacity = 0;
    }
  }

  // 7. The glyph run.
  if (!g.glyphs.empty()) {
    g.link = rc ? rc->link : std::nullopt;
    g.font = run.face;
    g.background = background;
    g.size = size;
    g.opacity = glyph_opacity;
    g.embolden = embolden;
    g.oblique = oblique;
    g.color = color;
    out.push_back(std::move(g));
  }
  // Also runs when the segment has no glyphs, so spaces between words can still be underlined, and
  // comes after the glyph run so that its lines lie on top.
  segment_decorations(at, seg0, seg1, run, *marking, background);
}

// 1. Glyphs, text and per-glyph text ranges.
GlyphRun ParagraphPainter::segment_glyphs(const At& at, std::uint64_t seg0, std::uint64_t seg1, const ResolvedChar* rc,
                                          float run_base) const {
  const Line& line = at.line;
  // The text of symbol fonts goes through its own mapping and skips the capitals conversion.
  const bool symbol = rc && is_symbol_font(rc->font);
  GlyphRun g;
  // The glyphs of the last cluster that had any: a ligature drawn there
  // stands for the text of the glyphless clusters after it too.
  std::size_t ligature_first = 0, ligature_end = 0;
  for (std::uint64_t ci = seg0; ci < seg1; ++ci) {
    const Cluster& c = layout.clusters[ci];
    // Offsets in text_ranges count bytes of g.text, so the length before and after this cluster's
    // text bounds what its glyphs stand for.
    const std::uint64_t before = g.text.size();
    const AtomicText* shown = nullptr;
    if (c.kind == ClusterKind::Text || c.kind == ClusterKind::Space) {
      // A binary search, which needs layout.shown sorted by cluster. An entry found here replaces
      // the source text of the cluster.
      const auto it = std::lower_bound(layout.shown.begin(), layout.shown.end(), ci,
                                       [](const AtomicText& a, std::uint64_t v) { return a.cluster < v; });
      if (it != layout.shown.end() && it->cluster == ci) {
        shown = &*it;
        append_display_text(rc, it->text, g.text, true);
      } else if (c.start <= c.end && char_boundary(source, c.start) && char_boundary(source, c.end)) {
        // Reached only when both offsets lie on character boundaries of the source. Otherwise the
        // cluster adds no text, though its glyphs are still placed.
        const std::string_view piece = source.substr(c.start, c.end - c.start);
        if (symbol) g.text += symbol_font_text(rc->font, piece);
        else append_display_text(rc, piece, g.text, false);
      }
    }
    const auto ext = cluster_extent(line, ci);
    const float cx = ext ? ext->left : 0.0f;
    const std::uint64_t after = g.text.size();
    // A reversed glyph range counts as none; the plain unsigned subtraction would wrap to a huge
    // number.
    const std::uint64_t ng = c.g1 > c.g0 ? c.g1 - c.g0 : 0;
    std::vector<std::uint64_t> bounds;
    // Character starts are needed only when several glyphs draw a shown text that does not say
    // which part each of them draws.
    if (shown && ng > 1 && shown->sources.size() != ng) bounds = char_boundaries(shown->text);
    for (std::uint64_t gi = c.g0; gi < c.g1 && gi < layout.glyphs.size(); ++gi) {
      const Glyph& gl = layout.glyphs[gi];
      g.glyphs.push_back({gl.gid, x0 + cx + gl.dx, run_base - gl.dy});
      const std::uint64_t i = gi - c.g0;
      // A single glyph stands for all the text of its cluster. So does each glyph of an ordinary
      // cluster with several, such as a letter and its accent: they share one range.
      if (!shown || ng == 1) {
        g.text_ranges.push_back({before, after});
      } else if (shown->sources.size() == ng) {
        const auto [a, b] = shown->sources[i];
        // The recorded range is moved to where the text starts and cut to its end: with text at 10
        // to 14, a source of 2 to 9 becomes 12 to 14. The maximum below keeps the end from falling
        // before the start.
        const std::uint64_t s = std::min(before + a, after), e = std::min(before + b, after);
        g.text_ranges.push_back({s, std::max(s, e)});
      } else {
        // Glyph i takes character i, and surplus glyphs share the last one. Four glyphs on two
        // one-byte characters get 0 to 1 and then three times 1 to 2. The subtraction is sound
        // because the bounds always hold at least the text's length.
        const std::uint64_t nb = bounds.size() - 1;  // characters
        const std::uint64_t s = before + (i < nb ? bounds[i] : bounds[nb > 0 ? nb - 1 : 0]);
        const std::uint64_t e = i + 1 < nb ? before + bounds[i + 1] : after;
        g.text_ranges.push_back({std::min(s, after), std::max(std::min(s, after), e)});
      }
    }
    if (shown && ng > 1 && !g.text_ranges.empty()) {
      // With fewer glyphs than characters the last glyph also takes the rest: two glyphs on three
      // one-byte characters get 0 to 1 and 1 to 3. Glyphs sharing that last start are stretched
      // alike, so no text is left without a glyph.
      const std::uint64_t last_start = g.text_ranges.back().first;
      for (auto it = g.text_ranges.rbegin(); it != g.text_ranges.rend() && it->first == last_start; ++it)
        it->second = after;
    }
    if (ng > 0) {
      // This cluster's ranges are the last ng entries, and the minimum keeps the index from
      // wrapping when fewer were pushed. They are remembered for glyphless clusters that follow: a
      // range of 4 to 5 becomes 4 to 6 when the next cluster adds one byte of text but no glyph.
      ligature_first = g.text_ranges.size() - std::min<std::size_t>(g.text_ranges.size(), ng);
      ligature_end = g.text_ranges.size();
    } else if (after > before) {
      // Text without glyphs of its own ("tt" in one glyph): the glyphs
      // whose text ends where it starts carry it as well, so the text a
      // glyph stands for holds every character it draws.
      for (std::size_t i = ligature_first; i < ligature_end && i < g.text_ranges.size(); ++i)
        if (g.text_ranges[i].second == before) g.text_ranges[i].second = after;
    }
  }
  return g;
}

// 2, 3. Revision state and colour; none when the run is a deletion that
// is not shown.
std::optional<ParagraphPainter::RunMarking> ParagraphPainter::run_marking(const ResolvedChar* rc) const {
  // 2. Revision state.
  const bool deleted = rc && rc->del.has_value();
  // Used only when the run is not deleted as well; a deletion decides alone how the run shows.
  const bool inserted = rc && rc->ins.has_value();
  RunMarking m;
  // These names refer to fields of m, so a change through them, also by the lambda below, is a
  // change to the result.
  bool& as_deletion = m.as_deletion;
  bool& as_insertion = m.as_insertion;
  std::optional<std::uint8_t>& ins_mark = m.ins_mark;
  std::optional<std::uint8_t>& del_mark = m.del_mark;
  if (deleted) {
    const bool move = is_move(doc, *rc->del);
    const DeleteMark shown = move ? options.move_from_mark : options.delete_mark;
    // With revisions switched off, deleted text disappears while inserted text stays and is
    // painted as plain text, without mark or colour.
    if (!revisions_shown || shown == DeleteMark::Hidden) return std::nullopt;
    as_deletion = true;
    del_mark = std::uint8_t(shown);
  } else if (inserted && revisions_shown) {
    as_insertion = true;
    ins_mark = std::uint8_t(is_move(doc, *rc->ins) ? options.move_to_mark : options.insert_mark);
  }

  // 3. Colour.
  Rgb& color = m.color;
  color = plain_color(rc);
  // A revision's colour: the option's, else its author's (the first
  // author colour for a revision the document does not list); a move not
  // marked is plain text.
  const auto revision_color = [&](std::uint32_t rev, const std::optional<Rgb>& own, bool move_unmarked,
                                  const std::optional<Rgb>& moved, bool& marked, std::optional<std::uint8_t>& mark) {
    // marked and mark are the caller's fields. For a move that is to stay unmarked both are
    // cleared and the plain colour remains, so paint_segment treats the run like untracked text.
    const bool move = is_move(doc, rev);
    if (rev >= doc.revisions.size()) color = own.value_or(AUTHOR_COLORS[0]);
    else if (move && move_unmarked) marked = false, mark.reset();
    else if (move) color = moved.value_or(author_color(doc, rev));
    else color = own.value_or(author_color(doc, rev));
  };
  if (as_insertion) {
    revision_color(*rc->ins, options.insert_color, options.move_to_mark == InsertMark::None, options.move_to_color,
                   as_insertion, ins_mark);
  } else if (as_deletion) {
    revision_color(*rc->del, options.delete_color, options.move_from_mark == DeleteMark::None, options.move_from_color,
                   as_deletion, del_mark);
  }
  return m;
}

// 8 to 10. Underline and strikethrough over the segment's merged extents:
// trailing spaces and breaks at the line end stay bare.
void ParagraphPainter::segment_decorations(const At& at, std::uint64_t seg0, std::uint64_t seg1, const StyleRun& run,
                                           const RunMarking& marking, const std::optional<Rgb>& background) const {
  const auto& [li, line, line_top, baseline, line_bottom, c_end] = at;
  const ResolvedChar* rc = run.rc.get();
  const float size = run.size;
  const float run_base = baseline - run.shift;
  const std::optional<std::uint8_t> ins_mark = marking.ins_mark, del_mark = marking.del_mark;
  const Rgb color = marking.color;
  // 8. Decoration range: trailing spaces and breaks at the line end stay bare.
  std::uint64_t dec_end = seg1;
  // Applies only to a segment that reaches the end of the line, and takes off at most its last
  // cluster. A space before a style change in the middle of a line keeps its underline.
  if (seg1 == c_end && seg1 > seg0) {
    const auto kind = layout.clusters[seg1 - 1].kind;
    if (kind == ClusterKind::Space || kind == ClusterKind::LineBreak || kind == ClusterKind::Marker) --dec_end;
  }
  // A segment made up of just that trailing cluster has nothing left to decorate.
  if (dec_end <= seg0) return;
  std::vector<std::pair<float, float>> segments;
  for (auto ci = seg0; ci < dec_end; ++ci)
    if (const auto ext = cluster_extent(line, ci); ext && ext->right > ext->left)
      segments.push_back({ext->left, ext->right});
  // Clusters come in logical order, which may run right to left, so their extents are sorted
  // before touching ones are joined. One line per joined span keeps dots and waves from starting
  // afresh at each cluster.
  sort_by_position(segments);
  const std::vector<std::pair<float, float>> merged = merge_touching_spans(segments);

  // Grows with the text but not below 0.5: size 18 gives 1, and sizes under 9 give 0.5.
  const float thickness = std::max(size / 18, 0.5f);
  std::uint8_t ul = rc ? std::uint8_t(rc->underline) : 0;
  // A revision's underline replaces the run's own. The numbers are those the drawing below
  // switches on: 1 is a single line and 3 a double one.
  if (ins_mark && *ins_mark == std::uint8_t(InsertMark::Underline)) ul = 1;
  if (del_mark && *del_mark == std::uint8_t(DeleteMark::Underline)) ul = 1;
  if (ins_mark && *ins_mark == std::uint8_t(InsertMark::DoubleUnderline)) ul = 3;
  if (del_mark && *del_mark == std::uint8_t(DeleteMark::DoubleUnderline)) ul = 3;
  // An underline colour set on the run wins even in a tracked change; without one the line takes
  // the text colour, which may be the revision's.
  const Rgb ul_color = rc && rc->underline_color ? *rc->underline_color : color;
  // Measured from the shifted baseline, so the line follows raised and lowered text. At size 20 it
  // lies 2.4 below.
  const float ul_y = run_base + 0.12f * size;
  std::optional<LineStyle> strike;
  if (rc && rc->double_strike) strike = LineStyle::Double;
  else if ((rc && rc->strike) || (ins_mark && *ins_mark == std::uint8_t(InsertMark::Strikethrough)) ||
           (del_mark && *del_mark == std::uint8_t(DeleteMark::Strikethrough)))
    strike = LineStyle::Solid;
  // Tested last, so a double strikethrough mark replaces the single strike of the run.
  if (del_mark && *del_mark == std::uint8_t(DeleteMark::DoubleStrikethrough)) strike = LineStyle::Double;

  for (const auto& [sx, ex] : merged) {
    const float a = x0 + sx, b = x0 + ex;
    // 9. Underline.
    if (ul == 2) {
      for (auto ci = seg0; ci < dec_end; ++ci) {
        // This style underlines words only: each text cluster gets its own piece and spaces stay
        // bare.
        if (layout.clusters[ci].kind != ClusterKind::Text) continue;
        const auto ext = cluster_extent(line, ci);
        // The loop runs again for each joined span, and this test lets a cluster be drawn only in
        // the span that contains it. The 0.01 allows for rounding between the two.
        if (!ext || ext->left < sx - 0.01f || ext->right > ex + 0.01f) continue;
        out.push_back(display::Line{background, x0 + ext->left, ul_y, x0 + ext->right, ul_y, thickness, opacity,
                               LineStyle::Solid, ul_color});
      }
    } else if (ul != 0) {
      LineStyle st = LineStyle::Solid;
      float w = thickness;
      // Value 1, like any value without a case, stays a single solid line of normal width.
      switch (ul) {
        case 3: st = LineStyle::Double; break;
        case 4: w = 2 * thickness; break;
        case 5: st = LineStyle::Dotted; break;
        case 6: case 7: case 8: st = LineStyle::Dashed; break;
        case 9: case 10: st = LineStyle::Wave; break;
        default: break;
      }
      out.push_back(display::Line{background, a, ul_y, b, ul_y, w, opacity, st, ul_color});
    }
    // 10. Strikethrough.
    if (strike) {
      // At size 20 the line runs 5.6 above the run's shifted baseline. It takes the text colour,
      // not the underline colour.
      const float y = run_base - 0.28f * size;
      out.push_back(display::Line{background, a, y, b, y, thickness, opacity, *strike, color});
    }
  }
}

// F. Proofing marks.
void ParagraphPainter::proofing_marks(const At& at) const {
  const auto& [li, line, line_top, baseline, line_bottom, c_end] = at;
  for (const auto& [s0, e0, grammar] : layout.issues) {
    // Cuts the issue to the part on this line; an issue that wraps is marked on each line it
    // touches.
    const std::uint64_t s = std::max<std::uint64_t>(s0, line.start), e = std::min<std::uint64_t>(e0, line.stop);
    if (s >= e) continue;
    for (const auto& [xs, xe] : selection_spans_in_line(layout, li, s, e)) {
      // Spans narrower than 1 are too short to show a mark.
      if (xe - xs < 1) continue;
      const float y = baseline + 2.5f;
      // Grammar issues get a blue double line and the others a red wave. The distance of 2.5 below
      // the baseline and the width are the same at every text size.
      if (grammar) out.push_back(display::Line{std::nullopt, x0 + xs, y, x0 + xe, y, 0.8f, opacity, LineStyle::Double, {43, 87, 192}});
      else out.push_back(display::Line{std::nullopt, x0 + xs, y, x0 + xe, y, 0.8f, opacity, LineStyle::Wave, {224, 36, 36}});
    }
  }
}

// G. Tab leaders.
void ParagraphPainter::tab_leaders(const At& at) const {
  const auto& [li, line, line_top, baseline, line_bottom, c_end] = at;
  for (const auto& [ci, leader] : line.leaders) {
    if (ci >= layout.clusters.size()) continue;
    const auto ext = cluster_extent(line, ci);
    if (!ext) continue;
    // Stays 0 for a leader kind without a character, and the test further down then skips the tab.
    char32_t ch = 0;
    switch (leader) {
      case TabLeader::Dot: ch = U'.'; break;
      case TabLeader::Hyphen: ch = U'-'; break;
      case TabLeader::Underscore: ch = U'_'; break;
      case TabLeader::MiddleDot: ch = U'\u00B7'; break;
      default: break;
    }
    const std::uint32_t ri = layout.clusters[ci].style;
    if (!ch || ri >= layout.styles.size() || !layout.styles[ri].face) continue;
    const StyleRun& run = layout.styles[ri];
    const std::uint32_t gid = run.face->glyph_id(ch);
    // The distance from one leader glyph to the next is its own advance, but at least 1, so a
    // glyph without width cannot keep the loop below from moving on.
    const float step =
        std::max(float(run.face->glyph_advance(gid) * run.size / std::max(run.face->units_per_em, 1.0)), 1.0f);
    if (!std::isfinite(step)) continue;
    // Stops short of the tab's right edge, leaving room for the last glyph and a little space
    // before the text.
    const float limit = x0 + ext->right - 1.2f * step;
    GlyphRun g;
    // Starts on a multiple of the step in page coordinates, not at the tab's edge, so leaders of
    // the same font and size line up from line to line. With a step of 3 and a tab from 100 to
    // 120, glyphs stand at 102, 105, 108, 111 and 114, as the limit is 116.4. MAX_LEADER_GLYPHS
    // caps a very wide tab.
    for (float x = std::ceil((x0 + ext->left + step / 2) / step) * step;
         x < limit && g.glyphs.size() < MAX_LEADER_GLYPHS; x += step)
      g.glyphs.push_back({gid, x, baseline});
    if (g.glyphs.empty()) continue;
    // No text is set, so the dots or dashes are drawn without standing for any characters.
    g.font = run.face;
    g.size = run.size;
    g.opacity = opacity;
    g.color = run_color_or(run.rc.get(), default_color);
    out.push_back(std::move(g));
  }
}

// H. Inline objects. Pictures, shapes, groups and graphics are page
// items of their own, placed with the fragment (and painted with the
// page's items), so nothing of theirs is painted here: that would paint
// them twice. What belongs to the line: check-box form fields laid out
// as an object box get their box. Equations get theirs here too once
// paragraph layout gives them laid-out boxes (`push_equation_boxes`
// with the equation of the cluster's object index, at x0 + the
// cluster's x on the baseline).
void ParagraphPainter::inline_objects(const At& at) const {
  const auto& [li, line, line_top, baseline, line_bottom, c_end] = at;
  // The cluster's object index can be looked up only in the paragraph's object list.
  if (para)
    for (std::uint64_t ci = line.c0; ci < c_end; ++ci) {
      const Cluster& c = layout.clusters[ci];
      // Only objects with a height count here; the negated comparison drops a NaN height too.
      if (c.kind != ClusterKind::Object || !(c.obj_h > 0) || c.object >= para->objects.size()) continue;
      // The excluded object is recognised by story, paragraph path and text offset together, since
      // an offset alone recurs in other paragraphs.
      if (options.excluded_object && options.excluded_object->story == story &&
          options.excluded_object->path == path && options.excluded_object->off == c.start)
        continue;
      const auto* field = para->objects[c.object].as<InlineObject::Field>();
      if (!field) continue;
      const auto form = parse_legacy_form_field(field->form);
      const auto* box = form ? std::get_if<LegacyFormField::CheckBox>(&form->v) : nullptr;
      const auto ext = cluster_extent(line, ci);
      if (!box || !ext) continue;
      const std::uint32_t ri = c.style;
      const Rgb color = ri < layout.styles.size() ? run_color_or(layout.styles[ri].rc.get(), Rgb{}) : Rgb{};
      // The box reaches obj_h above the baseline and obj_d below it: with 10 and 2 it starts 10
      // above and is 12 high.
      push_checkbox(finite_or(x0 + ext->left), finite_or(baseline - c.obj_h), size0(c.adv), size0(c.obj_h + c.obj_d),
                    box->checked, color, out, opacity);
    }
}

// K. Formatting marks.
void ParagraphPainter::formatting_marks(const At& at) const {
  const auto& [li, line, line_top, baseline, line_bottom, c_end] = at;
  if (marks.tabs || marks.spaces || marks.paragraphs || marks.hidden) {
    for (std::uint64_t k = line.c0; k < c_end; ++k) {
      const Cluster& c = layout.clusters[k];
      const auto ext = cluster_extent(line, k);
      if (!ext) continue;
      const float left = x0 + ext->left, right = x0 + ext->right;
      // The size comes from the cluster's style, then from the first style, and is 11 when the
      // layout has none.
      const float size = c.style < layout.styles.size() ? layout.styles[c.style].size
                         : !layout.styles.empty()       ? layout.styles[0].size
                                                        : 11.0f;
      switch (c.kind) {
        case ClusterKind::Space:
          if (marks.spaces)
            out.push_back(MarkGlyph{U'\u00B7', std::nullopt, (left + right) / 2 - 0.12f * size,
                                    baseline - 0.08f * size, size});
          break;
        case ClusterKind::Tab:
          // The arrow follows the direction of the line. In a narrow tab the centring offset would
          // be negative, so it is held at 0: a tab from 10 to 14 at size 20 has its arrow at 10,
          // not at 6.
          if (marks.tabs)
            out.push_back(MarkGlyph{line.rtl ? U'\u2190' : U'\u2192', std::nullopt,
                                    left + std::max(0.0f, (right - left) / 2 - 0.3f * size), baseline, size});
          break;
        case ClusterKind::LineBreak:
          if (marks.paragraphs) out.push_back(MarkGlyph{U'\u21B5', std::nullopt, left + 1, baseline, size});
          break;
        case ClusterKind::PageBreak:
        case ClusterKind::ColumnBreak:
          if (marks.paragraphs) {
            const float y = baseline - 0.3f * size;
            out.push_back(dotted_line(left + 2, y, x0 + line.right, y));
            // dotted_line makes an opaque line, so the opacity is set on the item just pushed.
            // This has to happen before the glyph is added, while the line is still the last item.
            out.back().as<display::Line>()->opacity = opacity;
            out.push_back(MarkGlyph{c.kind == ClusterKind::PageBreak ? U'\u2913' : U'\u21E5', std::nullopt,
                                    left + 1, baseline, size});
          }
          break;
        default: break;
      }
    }
  }
}

// L. End of paragraph: the mark, or the label of a section break.
void ParagraphPainter::paragraph_end(const At& at) const {
  const auto& [li, line, line_top, baseline, line_bottom, c_end] = at;
  // Only the line that ends the paragraph qualifies, so a paragraph split into fragments gets one
  // mark.
  if (line.end == LineEnd::ParagraphEnd && marks.paragraphs) {
    const float mark_size = layout.styles.empty() ? 11.0f : layout.styles[0].size;
    const CharProps* mark = para ? &*para->mark : nullptr;
    bool draw = true;
    if (mark && mark->del) {
      const DeleteMark m = is_move(doc, *mark->del) ? options.move_from_mark : options.delete_mark;
      // A deleted paragraph mark follows the same rule as deleted text, and hiding it also hides
      // the section-break label.
      draw = revisions_shown && m != DeleteMark::Hidden;
    }
    if (draw) {
      // The outer edges of all clusters on the line. With mixed directions the last cluster need
      // not be the outermost one, so each is looked at.
      std::optional<float> lo, hi;
      for (std::uint64_t k = line.c0; k < c_end; ++k)
        if (const auto ext = cluster_extent(line, k)) {
          lo = lo ? std::min(*lo, ext->left) : ext->left;
          hi = hi ? std::max(*hi, ext->right) : ext->right;
        }
      const float hyph = line.hyphen ? line.hyphen->adv : 0.0f;
      const float edge = line.xs.empty() ? line.left : line.xs.back();
      // The mark stands 1 beyond the text, after any hyphen. On a right-to-left line it stands to
      // the left, set back by 0.6 of its size as room for the glyph: text starting at 50 and size
      // 10 put it at 43.
      const float mark_x = !line.rtl ? x0 + (hi ? *hi : edge) + 1 + hyph
                                     : x0 + (lo ? *lo : edge) - 1 - 0.6f * mark_size;
      std::optional<Rgb> mark_color;
      if (para && mark && revisions_shown) {
        if (mark->del) {
          const std::uint32_t rev = *mark->del;
          if (rev >= doc.revisions.size()) mark_color = options.delete_color.value_or(AUTHOR_COLORS[0]);
          else mark_color = (is_move(doc, rev) ? options.move_from_color : options.delete_color)
                                .value_or(author_color(doc, rev));
        } else if (mark->ins) {
          const std::uint32_t rev = *mark->ins;
          if (rev >= doc.revisions.size()) mark_color = options.insert_color.value_or(AUTHOR_COLORS[0]);
          else mark_color = (is_move(doc, rev) ? options.move_to_color : options.insert_color)
                                .value_or(author_color(doc, rev));
        }
      }
      std::optional<std::uint8_t> next_start;
      // Only a top-level paragraph of the body can end a section here; paragraphs nested deeper
      // have longer paths.
      if (para && story.is_body() && path.size() == 1 && para->section) {
        const auto breaks = doc.section_breaks();
        // The label names how the following section starts, so the kind is read from entry i + 1.
        // The last section has no successor, and writing the bound as i + 1 keeps an empty list
        // from wrapping.
        for (std::size_t i = 0; i + 1 < breaks.size(); ++i)
          if (breaks[i].last_block == path[0]) {
            next_start = std::uint8_t(breaks[i + 1].props.start);
            break;
          }
      }
      // For a known kind the label takes the place of the paragraph mark; otherwise the mark is
      // drawn.
      if (next_start && *next_start < 5) {
        const char* label = SECTION_BREAK_LABELS[*next_start];
        // The free part of the line: from just after the text to the right edge, or, right to
        // left, from the left edge to just before the text.
        const float start = !line.rtl ? x0 + (hi ? *hi : edge) + 2 : x0 + line.left;
        const float end = !line.rtl ? x0 + line.right : x0 + (lo ? *lo : edge) - 2;
        const float fs = std::clamp(0.8f * mark_size, 6.0f, 11.0f);
        const float w = mark_text_width(label, fs);
        const float gap = 0.4f * fs;
        // The label needs its own width and four gaps. At font size 10 a gap is 4, so a label 120
        // wide needs more than 136; with less room it stands alone at the start, without rules.
        if (4 * gap + w >= end - start) {
          out.push_back(MarkLabel{label, start, baseline, fs});
        } else {
          const float lx = (start + end - w) / 2, mid = baseline - 0.3f * mark_size;
          // Two parallel dotted rules, 1.2 above and below the middle, on each side of the centred
          // label.
          for (const float dy : {-1.2f, 1.2f}) out.push_back(dotted_line(start, mid + dy, lx - gap, mid + dy));
          for (const float dy : {-1.2f, 1.2f}) out.push_back(dotted_line(lx + w + gap, mid + dy, end, mid + dy));
          // Reaches back over exactly the four rules just pushed, so it must stay between them and
          // the label.
          for (std::size_t i = out.size() - 4; i < out.size(); ++i) out[i].as<display::Line>()->opacity = opacity;
          // Set a third of its size below the rules' middle, since text hangs from its baseline
          // and would otherwise sit too high.
          out.push_back(MarkLabel{label, lx, mid + 0.33f * fs, fs});
        }
      } else {
        out.push_back(MarkGlyph{U'\u00B6', mark_color, mark_x, baseline, mark_size});
      }
    }
  }
}

}  // namespace

void paint_paragraph_lines(const Document& doc, StoryRef story, const IndexPath& path, const ParaLayout& layout,
                           std::uint64_t first_line, std::uint64_t end_line, float x0, float y0, float opacity,
                           const RenderOptions& options, bool vertical, DisplayList& out) {
  const std::uint64_t n_lines = layout.lines.size();
  const std::uint64_t last = std::min(end_line, n_lines);
  // Must come before lines[first_line] is read below; an empty paragraph and an empty or reversed
  // range leave here.
  if (first_line >= n_lines || end_line <= first_line) return;

  const Paragraph* para = doc.paragraph_at_path(story, path);
  FormattingMarks marks = options.marks;
  if (options.all_marks) marks = {true, true, true, true};
  const std::string_view source = para ? std::string_view(para->text) : std::string_view();
  ParagraphPainter painter{doc,   story, path, layout, options, x0,     opacity,
                           vertical, out, para, marks, options.show_markup && options.insertions_deletions,
                           source, comment_ranges(para, options, source.size()), n_lines, Rgb{}};
  // Heights are taken relative to the first painted line, so a fragment continued elsewhere starts
  // at y0. With first tops of 200 and 214 and y0 at 72, the lines land at 72 and 86.
  const float top0 = layout.lines[first_line].top;
  for (std::uint64_t li = first_line; li < last; ++li) {
    const Line& line = layout.lines[li];
    const float line_top = y0 + (line.top - top0);
    // The values follow the field order of At.
    painter.paint_line({li, line, line_top, line_top + (line.baseline - line.top), line_top + line.height,
                        std::min<std::uint64_t>(line.c1, layout.clusters.size())});
  }
}

// ---- decorations ----

LineStyle border_line_style(BorderStyle style) {
  // There are fewer line styles than border styles: a triple border is drawn double and dot-dash
  // becomes dashed. Styles without a case are drawn solid, None included, so callers filter that
  // one out first.
  switch (style) {
    case BorderStyle::Double:
    case BorderStyle::Triple: return LineStyle::Double;
    case BorderStyle::Dotted: return LineStyle::Dotted;
    case BorderStyle::Dashed:
    case BorderStyle::DotDash: return LineStyle::Dashed;
    case BorderStyle::Wave: return LineStyle::Wave;
    default: return LineStyle::Solid;
  }
}

float border_line_width(BorderStyle style, float width) {
  const float minimum = style == BorderStyle::Thick ? 1.5f : 0.25f;
  // NaN is tested by itself because std::max would hand it back. A thick border of width 1 is
  // drawn at 1.5, and a plain one of width 0 at 0.25.
  return std::isnan(width) ? minimum : std::max(width, minimum);
}

void push_char_border_box(const Border& border, float x_left, float x_right, float top, float bottom,
                          DisplayList& out, float opacity) {
  // The border's space widens the box sideways only; its top and bottom stay on the edges that
  // were passed in.
  const float l = x_left - border.space, r = x_right + border.space;
  const LineStyle style = border_line_style(border.style);
  const float w = border_line_width(border.style, border.width);
  const Rgb color = border.color.value_or(Rgb{});
  const auto line = [&](float ax, float ay, float bx, float by) {
    out.push_back(display::Line{std::nullopt, ax, ay, bx, by, w, opacity, style, color});
  };
  line(l, top, r, top);
  line(l, bottom, r, bottom);
  line(l, top, l, bottom);
  line(r, top, r, bottom);
}

void push_checkbox(float x, float y, float w, float h, bool checked, Rgb color, DisplayList& out, float opacity) {
  // Keeps the drawn box clear of its cell by at most 1.16 and at most a quarter of either side. A
  // 12 by 12 cell gives a box of 9.68, while a 4 by 4 cell is inset by 1 and gives 2. A negative
  // size gives no inset.
  const float inset = std::max(0.0f, std::min(w / 4, std::min(h / 4, 1.16f)));
  float sx = x + inset, sy = y + inset;
  float sw = std::max(w - 2 * inset, 0.5f), sh = std::max(h - 2 * inset, 0.5f);
  // One bad coordinate sends both to 0, so no NaN or infinity reaches the display list.
  if (!std::isfinite(sx) || !std::isfinite(sy)) sx = sy = 0;
  if (!std::isfinite(sw)) sw = 0;
  if (!std::isfinite(sh)) sh = 0;
  display::Shape box;
  box.rect = Rect{sx, sy, sw, sh};
  box.stroke = color;
  box.stroke_width = 0.72f;
  out.push_back(std::move(box));
  // The tick is a cross of two diagonals from corner to corner of the inset box, pushed after it
  // so that they lie on top.
  if (checked) {
    out.push_back(display::Line{std::nullopt, sx, sy, sx + sw, sy + sh, 0.48f, opacity, LineStyle::Solid, color});
    out.push_back(display::Line{std::nullopt, sx + sw, sy, sx, sy + sh, 0.48f, opacity, LineStyle::Solid, color});
  }
}

}  // namespace tavix::word::layout
