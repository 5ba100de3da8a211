// The story writers: block lists, tables, paragraphs, runs and the inline
// objects of paragraphs (fields, ranges, note references, ruby, equations,
// pictures, shapes and kept markup). One recursive descent: a text box
// brings the writing back to `write_blocks` one level deeper.
#include <algorithm>
#include <cmath>
#include <ranges>
#include <set>
#include <span>
#include <utility>

#include "common/package/relationships.h"
#include "common/text/ascii.h"
#include "word/docx/detail/xml/selections.h"
#include "word/docx/detail/xml/side_measurements.h"
#include "word/doc/chart.h"
#include "word/doc/content_control.h"
#include "word/doc/smart_art.h"
#include "word/doc/drawing.h"
#include "word/doc/freeform.h"
#include "word/doc/shape_effects.h"
#include "word/doc/wrap.h"
#include "word/docx/detail/drawingml/chart_xml.h"
#include "word/docx/detail/wml/content_control_placement.h"
#include "word/docx/detail/wml/content_control_xml.h"
#include "word/docx/detail/wml/docx_shared.h"
#include "word/docx/detail/unicode.h"
#include "word/doc/math_eq_field.h"
#include "word/docx/detail/write/write_state.h"
#include "word/docx/detail/drawingml/drawing_anchor_xml.h"
#include "word/docx/detail/drawingml/drawing_fill_xml.h"
#include "word/docx/detail/wml/omml.h"
#include "word/docx/package.h"
#include "word/docx/detail/wml/paragraph_props_xml.h"
#include "word/docx/detail/wml/revision_marks.h"
#include "word/docx/detail/wml/row_cell_props_xml.h"
#include "word/docx/detail/drawingml/smartart_parts.h"
#include "word/docx/detail/wml/run_direction.h"
#include "word/docx/detail/wml/run_props_xml.h"
#include "word/docx/detail/wml/section_props_xml.h"
#include "word/docx/detail/drawingml/shape_props_xml.h"
#include "word/docx/detail/wml/table_props_xml.h"
#include "word/docx/xml_tree.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix::docx_write {

namespace {

using word::CharProps;
using word::InlineObject;
using word::Paragraph;

// Block lists nested deeper (tables in cells, text boxes, in any mix) are
// written as one empty paragraph.
constexpr std::uint32_t kMaxWriteDepth = 24;

// Turns points into whole EMUs, 12700 to the point, so 72 points become 914400. The clamp to
// `lo`..`hi` happens in points, before the multiplication. NaN and both infinities give 0 and not
// the nearer limit, so a caller whose range leaves out 0 would still get 0.
std::string emu(float points, float lo, float hi) {
  float v = std::isfinite(points) ? std::clamp(points, lo, hi) : 0.0f;
  return dec(round_away(double(v) * 12700.0));
}
// Sizes can't be negative: a width of -5 is written as 0, and 14400 points (200 inches) is the
// ceiling.
std::string extent_emu(float points) { return emu(points, 0, 14400); }
// Offsets keep their sign, since a drawing may start left of or above what it is measured from.
std::string offset_emu(float points) { return emu(points, -14400, 14400); }

// Writes the inside of a run whose "w:r" the caller has already opened and will close. Ordinary
// bytes gather in `pending`, and a character that has an element of its own first flushes them, so
// the order of the text is kept: "a", tab, "b" gives a text element, a "w:tab" and another text
// element. `deleted` switches to the element name that text inside "w:del" must use.
void write_text_run_content(std::string& out, std::string_view text, bool deleted) {
  const char* t = deleted ? "w:delText" : "w:t";
  std::string pending;
  // The empty check keeps two special characters in a row, or one at either end of the text, from
  // leaving empty text elements behind.
  auto flush = [&] {
    if (pending.empty()) return;
    write_text_element(out, t, {{"xml:space", "preserve"}}, pending);
    pending.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\t') {
      flush();
      write_empty_element(out, "w:tab");
      ++i;
    } else if (c == '\n' || c == '\r') {
      flush();
      write_empty_element(out, "w:br");
      ++i;
    } else if (c == '\f') {
      flush();
      write_empty_element(out, "w:br", {{"w:type", "page"}});
      ++i;
    } else if (c == 0x0E) {
      flush();
      write_empty_element(out, "w:br", {{"w:type", "column"}});
      ++i;
    } else if (text.substr(i).starts_with("\xC2\xAD")) {
      // C2 AD is U+00AD in UTF-8, two bytes, hence the step of 2; E2 80 91 below is U+2011, three
      // bytes. Both tests begin at a lead byte, so in well-formed UTF-8 they can't match in the
      // middle of another character.
      flush();
      write_empty_element(out, "w:softHyphen");
      i += 2;
    } else if (text.substr(i).starts_with("\xE2\x80\x91")) {
      flush();
      write_empty_element(out, "w:noBreakHyphen");
      i += 3;
    } else if (c < 0x20) {
      // Control characters that have no element above are dropped, because XML 1.0 text can't hold
      // them. The test has to stay below the tab and break branches, as those characters are under
      // 0x20 too.
      ++i;
    } else {
      // Bytes of a multi-byte character land here one by one and stay next to each other, since a
      // continuation byte is 0x80 or more and matches no branch above.
      pending.push_back(static_cast<char>(c));
      ++i;
    }
  }
  flush();
}

// Uppercase hexadecimal, padded to four digits, or six for a character past U+FFFF: 0x41 gives
// "0041" and 0xF0B7 gives "F0B7". The symbol writer in `write_text_span` passes nothing above
// U+FFFF, so it gets the four-digit form.
std::string hex4(char32_t cp) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (int shift = (cp > 0xFFFF ? 20 : 12); shift >= 0; shift -= 4) s.push_back(digits[(cp >> shift) & 0xF]);
  return s;
}

// ---- revisions

struct Wrappers {
  // End tags in the order their start tags were written. `close_wrappers` walks them backwards,
  // and a wrapper that was not opened leaves no entry.
  std::vector<std::string> closes;
};

// An absent revision, or an index past the document's list, counts as no move, so callers may ask
// without checking first.
bool is_move(const Writer& w, std::optional<std::uint32_t> rev) {
  return rev && *rev < w.doc.revisions.size() && w.doc.revisions[*rev].move_name.has_value();
}

// The wrapper of an insertion or deletion: none for a format revision,
// the move form for a revision of a move.
std::optional<std::string> wrapper_name(const Writer& w, std::uint32_t rev, bool insert) {
  // An index past the revision list can be neither a format revision nor a move, so it falls
  // through to plain "w:ins" or "w:del" and the text stays marked as changed.
  const bool named = rev < w.doc.revisions.size();
  if (named && w.doc.revisions[rev].kind == word::RevisionKind::format) return std::nullopt;
  const bool move = is_move(w, rev);
  return insert ? (move ? "w:moveTo" : "w:ins") : (move ? "w:moveFrom" : "w:del");
}

// Brings the open move ranges to the given marks: ranges no mark names are
// closed, then the marks without an open range get one, in the marks'
// order. Runs of one move thus share a range.
void update_move_ranges(Writer& w, std::string& out, std::span<const MoveMark> marks) {
  // A range and a mark belong together when both revision and direction agree. The two ends of a
  // move are thus tracked apart, even if they were to carry the same revision.
  const auto named = [&](const Writer::OpenMoveRange& r) {
    return std::any_of(marks.begin(), marks.end(), [&](const MoveMark& m) {
      return m.first == r.revision && (m.second == "to") == r.to;
    });
  };
  std::vector<Writer::OpenMoveRange> kept;
  for (Writer::OpenMoveRange& r : w.open_moves) {
    if (named(r)) {
      kept.push_back(std::move(r));
      continue;
    }
    // The end element repeats the id stored when the range was opened, which is how a reader pairs
    // the two.
    write_empty_element(out, r.to ? "w:moveToRangeEnd" : "w:moveFromRangeEnd", {{"w:id", r.id}});
  }
  w.open_moves = std::move(kept);
  for (const auto& [rev, direction] : marks) {
    const bool to = direction == "to";
    const bool open = std::any_of(w.open_moves.begin(), w.open_moves.end(),
                                  [&](const Writer::OpenMoveRange& r) { return r.revision == rev && r.to == to; });
    // Ranges opened earlier in this loop are already in `open_moves`, so a mark listed twice opens
    // one range, and a range kept from the previous run is not started again.
    if (open) continue;
    XmlAttrs a = w.revision_attrs(rev);
    // The first attribute from `revision_attrs` is taken as the range's "w:id" and remembered for
    // its end element; the move name is then slipped in right behind it. Changing the order of
    // those attributes would break the pairing of start and end.
    const std::string id = a[0].second;
    std::string name;
    // Without a stored move name the attribute is still written, but empty.
    if (rev < w.doc.revisions.size() && w.doc.revisions[rev].move_name) name = *w.doc.revisions[rev].move_name;
    a.insert(a.begin() + 1, {"w:name", std::move(name)});
    write_empty_element(out, to ? "w:moveToRangeStart" : "w:moveFromRangeStart", a);
    w.open_moves.push_back({id, rev, to});
  }
}

// The run's move ranges (deletion first) come before its wrappers; the
// insertion wrapper holds the deletion's.
void open_wrappers(Writer& w, std::string& out, const CharProps& props, Wrappers& wr) {
  // Move ranges are brought up to date before a wrapper starts, so the range elements stand beside
  // "w:moveFrom" and "w:moveTo" and not within them. Since each wrapped piece of text passes
  // through here, a range closes at the first piece that no longer belongs to the move.
  update_move_ranges(w, out, run_move_marks(w.doc, props.del, props.ins));
  for (auto [ref, insert] : {std::pair{props.ins, true}, std::pair{props.del, false}}) {
    if (!ref) continue;
    const auto name = wrapper_name(w, *ref, insert);
    // A format revision needs no wrapper. Nothing is pushed to `closes` either, so the end tags
    // stay in step with the start tags.
    if (!name) continue;
    write_start_tag(out, *name, w.revision_attrs(*ref));
    wr.closes.push_back("</" + *name + ">");
  }
}

void close_wrappers(std::string& out, Wrappers& wr) {
  // For text both inserted and deleted, `closes` holds the insertion's end tag and then the
  // deletion's. Reversed, the deletion closes first, inside the insertion. Clearing the list
  // afterwards makes a second call harmless.
  for (auto it = wr.closes.rbegin(); it != wr.closes.rend(); ++it) out += *it;
  wr.closes.clear();
}

// True when the text stands in "w:del", where text and field instructions take their deleted
// element names. Text moved away stands in "w:moveFrom" and keeps the ordinary names, and a format
// revision has no wrapper at all.
bool plain_deleted(const Writer& w, const CharProps& props) {
  return props.del && !is_move(w, props.del) && wrapper_name(w, *props.del, false).has_value();
}

// The attributes of the revision that changed `props` from their earlier
// form; none when they carry no such change.
template <class Props>
std::optional<XmlAttrs> change_attrs(Writer& w, const Props& props) {
  if (!props.fmt_change) return std::nullopt;
  return w.revision_attrs(props.fmt_change->rev);
}

void write_rpr(Writer& w, std::string& out, const CharProps& props) {
  // The symbol font is taken off here because `write_text_span` names it on the "w:sym" elements
  // themselves. Leading run properties with it as well would touch the plain text written in the
  // same run.
  CharProps shown = CharProps::without_sym_font(props);
  if (props.fmt_change) {
    XmlAttrs change = w.revision_attrs(props.fmt_change->rev);
    write_run_props_with_change(out, shown, &change);
  } else {
    write_run_props(out, shown);
  }
}

// Leaves "w:r" open with its properties written, which must come first in a run. The caller adds
// the content and the end tag.
void start_run(Writer& w, std::string& out, const CharProps& props) {
  write_start_tag(out, "w:r");
  write_rpr(w, out, props);
}

// ---- fields

void write_field_begin(Writer& w, std::string& out, const CharProps& props, std::string_view instr, bool locked,
                       bool dirty, std::string_view form) {
  // Opens a field with three runs: the begin mark, the instruction, and the separator. The caller
  // then writes the result, if there is one, and finishes with `write_field_end`. Revision
  // wrappers are not opened here, so they have to stand around the call.
  const bool del = plain_deleted(w, props);
  start_run(w, out, props);
  XmlAttrs a{{"w:fldCharType", "begin"}};
  if (locked) a.emplace_back("w:fldLock", "1");
  if (dirty) a.emplace_back("w:dirty", "true");
  // `form` is ready-made markup for a form field and goes inside the begin mark as it is. Without
  // it the mark is an empty element.
  if (form.empty()) {
    write_empty_element(out, "w:fldChar", a);
  } else {
    write_start_tag(out, "w:fldChar", a);
    write_raw(out, form);
    write_end_tag(out, "w:fldChar");
  }
  write_end_tag(out, "w:r");
  start_run(w, out, props);
  // The instruction is trimmed and then given one space on either side, so "PAGE" and "  PAGE "
  // both come out as " PAGE ". Writing a document again and again therefore doesn't make the
  // spaces grow.
  write_text_element(out, del ? "w:delInstrText" : "w:instrText", {{"xml:space", "preserve"}},
                     std::string(" ") + std::string(ascii::trim(instr)) + " ");
  write_end_tag(out, "w:r");
  start_run(w, out, props);
  write_empty_element(out, "w:fldChar", {{"w:fldCharType", "separate"}});
  write_end_tag(out, "w:r");
}

// The counterpart of `write_field_begin`. For a field that runs over several paragraphs it is
// called later, from another object or at the end of another paragraph, so it must not count on
// anything left open by the begin.
void write_field_end(Writer& w, std::string& out, const CharProps& props) {
  start_run(w, out, props);
  write_empty_element(out, "w:fldChar", {{"w:fldCharType", "end"}});
  write_end_tag(out, "w:r");
}

// ---- drawings

// The names the format gives these are the model's own, but each direction
// has its own list: a reference only the other direction knows is measured
// from the column (across) or the paragraph (down), as Word would refuse
// the file otherwise.
std::string_view h_relative_from(word::RelativeFrom r) {
  using R = word::RelativeFrom;
  if (r == R::Paragraph || r == R::TopMargin || r == R::BottomMargin || r == R::Line) return "column";
  return word::enum_name(r);
}
std::string_view v_relative_from(word::RelativeFrom r) {
  using R = word::RelativeFrom;
  if (r == R::Column || r == R::LeftMargin || r == R::RightMargin || r == R::Character) return "paragraph";
  return word::enum_name(r);
}

std::string_view wrap_text_token(word::WrapText t) { return word::enum_name(t); }

// One position of an anchored drawing, across or down: its alignment when
// it has one, else its offset.
void write_anchor_position(std::string& out, bool vertical, std::string_view relative_from,
                           const std::optional<word::FloatAlign>& align, float offset) {
  // The format takes either an alignment or an offset for a position, so an alignment, when set,
  // wins and the offset is not written.
  const std::string_view element = vertical ? "wp:positionV" : "wp:positionH";
  write_start_tag(out, element, {{"relativeFrom", std::string(relative_from)}});
  if (align) {
    write_text_element(out, "wp:align", {}, float_align_token(*align, vertical));
  } else {
    write_text_element(out, "wp:posOffset", {}, offset_emu(offset));
  }
  write_end_tag(out, element);
}

// The "wp:inline" or "wp:anchor" head of a drawing, up to "wp:docPr".
void write_drawing_anchor(Writer& w, std::string& out, const word::Float& f, std::string_view id,
                          std::string_view name, std::string_view descr, float width, float height) {
  // Distances to the text are held between 0 and 1584 points (22 inches); a negative one becomes
  // 0.
  const auto dist = [](float v) { return emu(v, 0, 1584); };
  // The effect extents and half of what the turned box grows on each side.
  auto eff = f.clamped_effect_extent();
  // A turned drawing covers more room than its unturned `width` and `height`. The growth on each
  // side is added to the effect margins, in the order left, top, right, bottom, while "wp:extent"
  // further down keeps the unturned size.
  const auto [gx, gy] = f.rotated_extent(width, height);
  eff[0] += gx;
  eff[1] += gy;
  eff[2] += gx;
  eff[3] += gy;
  if (f.wrap == word::WrapKind::Inline) {
    write_start_tag(out, "wp:inline", {{"distT", "0"}, {"distB", "0"}, {"distL", "0"}, {"distR", "0"}});
  } else {
    // Every floating drawing takes the next stacking number, so one written later lies above one
    // written earlier. Inline drawings take none. `write_kept_graphic` sets the counter back on
    // purpose when it writes the same drawing twice.
    ++w.relative_height;  // wraps
    const std::uint32_t height_order = w.relative_height;
    write_start_tag(out, "wp:anchor",
                    {{"distT", dist(f.dist_top)},
                     {"distB", dist(f.dist_bottom)},
                     {"distL", dist(f.dist)},
                     {"distR", dist(f.dist)},
                     {"simplePos", "0"},
                     {"relativeHeight", dec(height_order)},
                     {"behindDoc", f.wrap == word::WrapKind::BehindText ? "1" : "0"},
                     {"locked", "0"},
                     {"layoutInCell", f.outside_cell ? "0" : "1"},
                     {"allowOverlap", "1"}});
    // The format requires this element in an anchor even though "simplePos" is 0 and its position
    // is then ignored.
    write_empty_element(out, "wp:simplePos", {{"x", "0"}, {"y", "0"}});
    write_anchor_position(out, false, h_relative_from(f.h_rel), f.h_align, f.x);
    // The schema asks for both positions.
    write_anchor_position(out, true, v_relative_from(f.v_rel), f.v_align, f.y);
  }
  // From here the order of extent, effect extent, wrapping and "wp:docPr" is the one the schema
  // lays down, for inline and anchored drawings alike.
  write_empty_element(out, "wp:extent", {{"cx", extent_emu(width)}, {"cy", extent_emu(height)}});
  const SideTexts effect = effect_extent_texts(eff[0], eff[1], eff[2], eff[3]);
  write_empty_element(out, "wp:effectExtent", {{"l", effect[0]}, {"t", effect[1]}, {"r", effect[2]}, {"b", effect[3]}});
  switch (f.wrap) {
    case word::WrapKind::Inline: break;
    case word::WrapKind::Square:
      write_empty_element(out, "wp:wrapSquare", {{"wrapText", std::string(wrap_text_token(f.wrap_text))}});
      break;
    case word::WrapKind::Tight:
    case word::WrapKind::Through: {
      const char* n = f.wrap == word::WrapKind::Tight ? "wp:wrapTight" : "wp:wrapThrough";
      write_start_tag(out, n, {{"wrapText", std::string(wrap_text_token(f.wrap_text))}});
      std::vector<word::WrapPoint> pts;
      bool edited = false;
      if (f.wrap_polygon) {
        pts = f.wrap_polygon->points;
        edited = f.wrap_polygon->edited;
      }
      // Fewer than three points enclose no area, so the whole box is used instead. Polygon
      // coordinates run from 0 to 21600 across the drawing's width and height, whatever its real
      // size.
      if (pts.size() < 3) pts = {{0, 0}, {0, 21600}, {21600, 21600}, {21600, 0}};
      write_start_tag(out, "wp:wrapPolygon", {{"edited", edited ? "1" : "0"}});
      // The loop runs one step past the last point and the modulo brings it back to the first,
      // which closes the outline. The four-point box gives a "wp:start" at 0,0 and then four
      // "wp:lineTo" elements, the last one at 0,0 again.
      for (std::size_t i = 0; i <= pts.size(); ++i) {
        const auto& p = pts[i % pts.size()];
        write_empty_element(out, i == 0 ? "wp:start" : "wp:lineTo", {{"x", dec(p.x)}, {"y", dec(p.y)}});
      }
      write_end_tag(out, "wp:wrapPolygon");
      write_end_tag(out, n);
      break;
    }
    case word::WrapKind::TopAndBottom: write_empty_element(out, "wp:wrapTopAndBottom"); break;
    case word::WrapKind::BehindText:
    // Drawings behind and in front of the text share one wrapping element. What tells them apart
    // is "behindDoc", written on the anchor above.
    case word::WrapKind::InFrontOfText: write_empty_element(out, "wp:wrapNone"); break;
  }
  write_doc_pr(out, "wp:docPr", id, name, descr, f.alt, f.hidden);
}

// Closes what `write_drawing_start` left open, innermost first. It needs the same wrap kind that
// the start was given, because that decides between "wp:inline" and "wp:anchor".
void write_drawing_end(std::string& out, const word::Float& f) {
  write_end_tag(out, "a:graphicData");
  write_end_tag(out, "a:graphic");
  write_end_tag(out, f.wrap == word::WrapKind::Inline ? "wp:inline" : "wp:anchor");
  write_end_tag(out, "w:drawing");
}

void write_drawing_start(Writer& w, std::string& out, const word::Float& f, std::string_view id, std::string_view name,
                         std::string_view descr, float width, float height, std::string_view uri) {
  // Writes everything of a drawing up to the place where its picture, shape, group or chart goes,
  // and leaves "a:graphicData" and its parents open for `write_drawing_end`. `uri` tells the
  // reader which kind of content follows.
  write_start_tag(out, "w:drawing");
  write_drawing_anchor(w, out, f, id, name, descr, width, height);
  write_empty_element(out, "wp:cNvGraphicFramePr");
  write_start_tag(out, "a:graphic", {xmlns_attr("a")});
  write_start_tag(out, "a:graphicData", {{"uri", std::string(uri)}});
}

// A whole drawing around a kept graphic element written back unchanged.
void write_kept_graphic_drawing(Writer& w, std::string& out, const word::Float& f, std::string_view id,
                                std::string_view name, std::string_view descr, float width, float height,
                                const XmlElement& graphic) {
  // The kept element is itself the "a:graphic", so this can't go through `write_drawing_start`,
  // which would put a second one around it.
  write_start_tag(out, "w:drawing");
  write_drawing_anchor(w, out, f, id, name, descr, width, height);
  write_empty_element(out, "wp:cNvGraphicFramePr");
  graphic.write_to(out, 0);
  write_end_tag(out, f.wrap == word::WrapKind::Inline ? "wp:inline" : "wp:anchor");
  write_end_tag(out, "w:drawing");
}

// A fraction in the thousandths of a percent that DrawingML uses: 0.25 gives 25000. Values outside
// 0 to 1 are cut to those limits and a value that is not finite counts as 0.
std::string pct(float v) { return dec(round_away(double(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f)) * 100000.0)); }

void write_picture(Writer& w, std::string& out, const InlineObject::Image& image, std::string_view file, Rels& rels,
                   std::string_view id, float x, float y, std::string_view part_folder) {
  // `relative_target` works from the name of a part, so a dummy file name is put behind the
  // folder. Only the folder matters for the result.
  std::string target = relative_target(std::string(part_folder) + "x", "word/media/" + std::string(file));
  std::string rid = rels.add(relationship_type_uri("image"), target);
  // The relationship just made points at this file, so the file is noted as used by the document.
  w.referenced_media.insert(std::string(file));
  write_start_tag(out, "pic:pic", {xmlns_attr("pic")});
  write_start_tag(out, "pic:nvPicPr");
  (void)id;  // the drawing's; the picture inside it is always 0
  write_doc_pr(out, "pic:cNvPr", "0", file, image.alt, image.float_.alt, image.float_.hidden);
  write_start_tag(out, "pic:cNvPicPr");
  write_empty_element(out, "a:picLocks", {{"noChangeAspect", "1"}, {"noChangeArrowheads", "1"}});
  write_end_tag(out, "pic:cNvPicPr");
  write_end_tag(out, "pic:nvPicPr");
  write_start_tag(out, "pic:blipFill");
  write_empty_element(out, "a:blip", {{"r:embed", rid}});
  const auto& c = image.crop;
  // The crop is a fraction cut from each side, in the order left, top, right, bottom. An uncropped
  // picture gets no "a:srcRect"; one with 0.1 cut from the left gets l="10000" and zeros for the
  // others.
  if (c[0] != 0 || c[1] != 0 || c[2] != 0 || c[3] != 0) {
    write_empty_element(out, "a:srcRect", {{"l", pct(c[0])}, {"t", pct(c[1])}, {"r", pct(c[2])}, {"b", pct(c[3])}});
  }
  write_start_tag(out, "a:stretch");
  write_empty_element(out, "a:fillRect");
  write_end_tag(out, "a:stretch");
  write_end_tag(out, "pic:blipFill");
  write_start_tag(out, "pic:spPr", {{"bwMode", "auto"}});
  // `x` and `y` are the place inside a group. A picture standing alone passes 0, 0, as its anchor
  // already positions it.
  write_xfrm(out, image.float_.rotation(), x, y, image.w, image.h);
  write_start_tag(out, "a:prstGeom", {{"prst", "rect"}});
  write_empty_element(out, "a:avLst");
  write_end_tag(out, "a:prstGeom");
  write_end_tag(out, "pic:spPr");
  write_end_tag(out, "pic:pic");
}

// The preset geometry for a model shape. A text box is a plain rectangle here and is told apart by
// "txBox" in `write_shape`. A freeform comes this way when it has no outline of its own to write,
// and is then shown as a rectangle.
std::string_view preset_name(word::ShapeKind k) {
  using K = word::ShapeKind;
  switch (k) {
    case K::Rectangle: return "rect";
    case K::RoundedRectangle: return "roundRect";
    case K::Ellipse: return "ellipse";
    case K::FlowchartOr: return "flowChartOr";
    case K::Triangle: return "triangle";
    case K::RightTriangle: return "rtTriangle";
    case K::Diamond: return "diamond";
    case K::Line: return "line";
    case K::Arrow: return "rightArrow";
    case K::Star: return "star5";
    case K::Heart: return "heart";
    case K::TextBox: return "rect";
    case K::Freeform: return "rect";
    case K::StraightConnector: return "straightConnector1";
    case K::ElbowConnector: return "bentConnector3";
    case K::CurvedConnector: return "curvedConnector3";
  }
  return "rect";
}

// A plain `Line` is not a connector: it can't be glued to other shapes. `write_shape` therefore
// tests for it separately where lines and connectors are treated alike.
bool is_connector(word::ShapeKind k) {
  return k == word::ShapeKind::StraightConnector || k == word::ShapeKind::ElbowConnector ||
         k == word::ShapeKind::CurvedConnector;
}

// An ink stroke keeps its tool and drawing order in its name, where the
// reader finds them again.
std::string shape_name(const InlineObject::Shape& s, std::string_view id) {
  // A freeform that is not ink takes the ordinary shape label. For ink, whether an order was
  // stored is passed along with the number, so a stroke without an order can be told from one
  // whose order is 0.
  const word::Freeform* ink = s.freeform && s.freeform->ink ? &*s.freeform : nullptr;
  if (!ink) return object_label(LabelKind::Shape, std::nullopt, id);
  return object_label(LabelKind::Ink, InkLabel{ink->ink, ink->order.has_value(), ink->order.value_or(0)}, id);
}

// Decides whether a text box's story may be written at this point, and records it when it may. A
// story already being written further out is refused, which stops a box that contains itself,
// directly or through another box. At most 4 boxes nest, and at most 64 are written within one
// outermost box; that count restarts when the stack is empty. After a true result the caller must
// pop the stack.
bool enter_text_box(Writer& w, std::uint32_t story) {
  if (w.text_box_stack.empty()) w.text_box_total = 0;
  if (std::find(w.text_box_stack.begin(), w.text_box_stack.end(), story) != w.text_box_stack.end()) return false;
  if (w.text_box_stack.size() >= 4 || w.text_box_total >= 64) return false;
  w.text_box_stack.push_back(story);
  ++w.text_box_total;
  return true;
}

void write_shape(Writer& w, std::string& out, const InlineObject::Shape& s, const std::optional<std::string>& member_id,
                 Rels& rels, float x, float y, std::uint32_t depth) {
  write_start_tag(out, "wps:wsp");
  // A group member carries its id, name and description here. A shape standing alone passes no
  // `member_id`, as its "wp:docPr" already holds them.
  if (member_id) write_doc_pr(out, "wps:cNvPr", *member_id, shape_name(s, *member_id), s.float_.alt.text, s.float_.alt, s.float_.hidden);
  const word::ShapeExtra extra = s.extra ? *s.extra : word::ShapeExtra{};
  if (is_connector(s.kind)) {
    // A connector glued at neither end needs just the empty element. Otherwise the ends that are
    // glued name the other shape's id and the connection site on it, start before end.
    if (!extra.start && !extra.end) {
      write_empty_element(out, "wps:cNvCnPr");
    } else {
      write_start_tag(out, "wps:cNvCnPr");
      if (extra.start) write_empty_element(out, "a:stCxn", {{"id", dec(extra.start->id)}, {"idx", dec(extra.start->site)}});
      if (extra.end) write_empty_element(out, "a:endCxn", {{"id", dec(extra.end->id)}, {"idx", dec(extra.end->site)}});
      write_end_tag(out, "wps:cNvCnPr");
    }
  } else if (s.kind == word::ShapeKind::TextBox) {
    write_empty_element(out, "wps:cNvSpPr", {{"txBox", "1"}});
  } else {
    write_empty_element(out, "wps:cNvSpPr");
  }
  write_start_tag(out, "wps:spPr");
  write_xfrm(out, s.float_.rotation(), x, y, s.w, s.h);
  float alpha = 1;
  bool ink = false;
  // A freeform needs both its kind and its outline to get custom geometry. Its `alpha` belongs to
  // the stroke and is used for the line further down, while the fill takes its opacity from
  // `extra.fill_alpha`.
  if (s.kind == word::ShapeKind::Freeform && s.freeform) {
    write_custom_geometry(out, *s.freeform, s.w, s.h);
    alpha = s.freeform->alpha;
    ink = s.freeform->ink.has_value();
  } else {
    write_start_tag(out, "a:prstGeom", {{"prst", std::string(preset_name(s.kind))}});
    if (s.kind == word::ShapeKind::RoundedRectangle && extra.corner) {
      write_start_tag(out, "a:avLst");
      // The corner adjustment is capped at 50000, which stands for a radius of half the shorter
      // side; rounder than that isn't possible. Without a stored corner the empty list leaves the
      // preset's own radius.
      write_empty_element(out, "a:gd", {{"name", "adj"}, {"fmla", "val " + dec(std::min<std::uint32_t>(*extra.corner, 50000))}});
      write_end_tag(out, "a:avLst");
    } else {
      write_empty_element(out, "a:avLst");
    }
    write_end_tag(out, "a:prstGeom");
  }
  const bool line_like = s.kind == word::ShapeKind::Line || is_connector(s.kind);
  // Lines, connectors and ink enclose no area, so a fill stored on them is passed over and
  // "a:noFill" written instead.
  if (s.fill && !line_like && !ink) {
    write_start_tag(out, "a:solidFill");
    // The alpha element is added just for a fill that is partly see-through: 0.5 is written as
    // 50000, while 1 or no value gives the colour alone.
    if (extra.fill_alpha && *extra.fill_alpha < 1) {
      write_start_tag(out, "a:srgbClr", {{"val", s.fill->to_hex()}});
      write_empty_element(out, "a:alpha", {{"val", pct(*extra.fill_alpha)}});
      write_end_tag(out, "a:srgbClr");
    } else {
      write_empty_element(out, "a:srgbClr", {{"val", s.fill->to_hex()}});
    }
    write_end_tag(out, "a:solidFill");
  } else {
    write_empty_element(out, "a:noFill");
  }
  if (s.stroke) {
    XmlAttrs a{{"w", emu(s.stroke_width, 0, 100)}};
    if (ink) a.emplace_back("cap", "rnd");
    write_start_tag(out, "a:ln", a);
    write_start_tag(out, "a:solidFill");
    // An alpha that is not finite is taken as opaque. Handing it to `pct` would turn it into 0 and
    // make the stroke invisible.
    if (alpha >= 1 || !std::isfinite(alpha)) {
      write_empty_element(out, "a:srgbClr", {{"val", s.stroke->to_hex()}});
    } else {
      write_start_tag(out, "a:srgbClr", {{"val", s.stroke->to_hex()}});
      write_empty_element(out, "a:alpha", {{"val", pct(alpha)}});
      write_end_tag(out, "a:srgbClr");
    }
    write_end_tag(out, "a:solidFill");
    // Within "a:ln" the schema wants fill, dash, join and then the two arrow ends, so these lines
    // can't change places. Ink adds the round join here to go with its round cap above.
    write_line_dash(out, extra.dash);
    if (ink) write_empty_element(out, "a:round");
    if (extra.arrow_start) write_empty_element(out, "a:headEnd", {{"type", "triangle"}});
    if (extra.arrow_end) write_empty_element(out, "a:tailEnd", {{"type", "triangle"}});
    write_end_tag(out, "a:ln");
  } else {
    // A shape without a stroke says so outright with "a:noFill". The dash is still written, so
    // that setting stays in the file although no line is drawn.
    write_start_tag(out, "a:ln");
    write_empty_element(out, "a:noFill");
    write_line_dash(out, extra.dash);
    write_end_tag(out, "a:ln");
  }
  if (s.effects) write_effect_list(out, *s.effects);
  write_end_tag(out, "wps:spPr");
  const word::Part* part = nullptr;
  // The text is used when the story is found and really is a text box. With any other story the
  // shape is written without text and with a plain "wps:bodyPr".
  if (s.story) {
    auto it = w.doc.parts.find(*s.story);
    if (it != w.doc.parts.end() && it->second.kind == word::PartKind::textBox) part = &it->second;
  }
  if (part) {
    auto link = w.linked_boxes.find(*s.story);
    // In a chain of linked boxes the one with `seq` 0 holds the whole text and gives the chain its
    // id. Later boxes just point to that id with their place in the chain, so the text is written
    // once.
    if (link != w.linked_boxes.end() && link->second.seq != 0) {
      write_empty_element(out, "wps:linkedTxbx", {{"id", dec(link->second.chain)}, {"seq", dec(link->second.seq)}});
    } else if (enter_text_box(w, *s.story)) {
      XmlAttrs a;
      if (link != w.linked_boxes.end()) a.emplace_back("id", dec(link->second.chain));
      write_start_tag(out, "wps:txbx", a);
      write_start_tag(out, "w:txbxContent");
      // The way back into the block writer, one level deeper, which is how nested boxes reach the
      // depth limit in the end. The stack entry made by `enter_text_box` is removed right after
      // the box is closed.
      write_blocks(w, out, part->blocks, rels, depth + 1);
      write_end_tag(out, "w:txbxContent");
      write_end_tag(out, "wps:txbx");
      w.text_box_stack.pop_back();
    }
  }
  // The body properties depend on `part` and not on whether the text itself was written, so a
  // linked or refused box still keeps its direction, anchoring and insets.
  XmlAttrs body;
  bool auto_fit = false;
  if (part) {
    const word::TextBody& b = part->body;
    if (b.vert == word::TextVert::vert) body.emplace_back("vert", "vert");
    if (b.vert == word::TextVert::vert270) body.emplace_back("vert", "vert270");
    if (b.vert == word::TextVert::stacked) body.emplace_back("vert", "wordArtVert");
    if (b.anchor == word::TextAnchor::center) body.emplace_back("anchor", "ctr");
    if (b.anchor == word::TextAnchor::bottom) body.emplace_back("anchor", "b");
    if (b.inset) {
      const char* names[] = {"lIns", "tIns", "rIns", "bIns"};
      // A negative inset is written as 0.
      const auto emu = [&](int i) { return std::uint32_t(std::clamp<std::int64_t>((*b.inset)[i], 0, 20116800)); };
      const SideTexts insets = inset_texts(emu(0), emu(1), emu(2), emu(3));
      for (int i = 0; i < 4; ++i) body.emplace_back(names[i], insets[i]);
    }
    auto_fit = b.auto_fit;
  }
  std::optional<word::TextWarp> warp;
  if (extra.warp) warp = extra.warp->sanitized();
  // With neither a text warp nor automatic fitting there are no children, and the element is
  // written empty. The warp has to come before the fitting, as the schema orders them.
  if (!warp && !auto_fit) {
    write_empty_element(out, "wps:bodyPr", body);
  } else {
    write_start_tag(out, "wps:bodyPr", body);
    if (warp) write_text_warp(out, *warp);
    if (auto_fit) write_empty_element(out, "a:spAutoFit");
    write_end_tag(out, "wps:bodyPr");
  }
  write_end_tag(out, "wps:wsp");
}

// Keeps a run open for as long as the object lives: the constructor opens the move ranges, the
// revision wrappers and "w:r" with its properties, and the destructor closes them in reverse. What
// is written to the same `out` in between lands inside the run, also when a function returns
// early. Make one only after the last check that may leave the object out, or an empty run stays
// behind. `props` is held by reference and has to outlive it.
struct Frame {
  Writer& w;
  std::string& out;
  const CharProps& props;
  Wrappers wr;
  Frame(Writer& writer, std::string& o, const CharProps& p) : w(writer), out(o), props(p) {
    open_wrappers(w, out, props, wr);
    start_run(w, out, props);
  }
  ~Frame() {
    write_end_tag(out, "w:r");
    close_wrappers(out, wr);
  }
};

// What a paragraph needs to know about the place it is written in. The block list builds a fresh
// one for each paragraph, so the table-of-contents fields below can't leak from one entry to the
// next paragraph.
struct Context {
  Rels& rels;
  std::uint32_t depth;
  // Folder of the part being written, with its closing slash. Picture targets are made relative to
  // it.
  std::string part_folder = "word/";
  // The byte offsets of the paragraph's content-control markers written
  // inside it, ascending; the others stand for controls written around
  // whole blocks. None: every marker is written inside the paragraph.
  std::optional<std::vector<std::size_t>> inline_controls;
  // A table of contents anchored at the end of its heading: left out
  // there, its begin written at the start of the first entry and its end
  // after the last.
  std::optional<std::size_t> skip_object;
  // Borrowed pointers, valid during the call that writes the paragraph. `toc_props` must be set
  // whenever `toc_begin` is, as the begin mark is written with it unchecked.
  const InlineObject::Field* toc_begin = nullptr;
  const CharProps* toc_props = nullptr;
  // Asks for the field's end mark after the paragraph's content. With a single entry, the same
  // paragraph has both the begin and the end.
  bool toc_end = false;
  // Only the body's own paragraphs end sections and hold the table of
  // contents' wrapper: a header, note, comment, cell or text box has no
  // section of its own.
  bool body = false;
};

void write_object(Writer& w, std::string& out, const InlineObject& o, const CharProps& props, Context& ctx);
void write_text_span(Writer& w, std::string& out, std::string_view text, const CharProps& props);

void write_group(Writer& w, std::string& out, const InlineObject::Group& g, const CharProps& props, Context& ctx) {
  std::string id = w.next_drawing_id();
  std::string name = (g.canvas ? "Canvas " : "Group ") + id;
  // The run stays open until the function returns, so the whole group, text boxes of its members
  // included, is written inside this one run.
  Frame frame(w, out, props);
  const bool canvas = g.canvas.has_value();
  write_drawing_start(w, out, g.float_, id, name, g.float_.alt.text, g.w, g.h,
                      namespace_for_prefix(canvas ? "wpc" : "wpg"));
  if (canvas) {
    write_start_tag(out, "wpc:wpc");
    write_start_tag(out, "wpc:bg");
    write_fill_color(out, g.canvas->fill);
    write_end_tag(out, "wpc:bg");
    write_start_tag(out, "wpc:whole");
    XmlAttrs a;
    // A canvas without an outline gets no width, and the missing colour is handed on to
    // `write_fill_color` as it is.
    if (g.canvas->stroke) a.emplace_back("w", emu(g.canvas->stroke_width, 0, 100));
    write_start_tag(out, "a:ln", a);
    write_fill_color(out, g.canvas->stroke);
    write_end_tag(out, "a:ln");
    write_end_tag(out, "wpc:whole");
  } else {
    write_start_tag(out, "wpg:wgp");
    write_empty_element(out, "wpg:cNvGrpSpPr");
    write_start_tag(out, "wpg:grpSpPr");
    write_start_tag(out, "a:xfrm", xfrm_rotation_attrs(g.float_.rotation()));
    write_empty_element(out, "a:off", {{"x", "0"}, {"y", "0"}});
    write_empty_element(out, "a:ext", {{"cx", extent_emu(g.w)}, {"cy", extent_emu(g.h)}});
    // Members are placed in the group's own units, which run from 0 to `ch_w` and `ch_h` and are
    // stretched to the group's size. In a group 200 points wide with a `ch_w` of 100, a member at
    // x 10 shows 20 points from the left edge. Member positions must therefore not be scaled
    // before they are written.
    write_empty_element(out, "a:chOff", {{"x", "0"}, {"y", "0"}});
    write_empty_element(out, "a:chExt", {{"cx", extent_emu(g.ch_w)}, {"cy", extent_emu(g.ch_h)}});
    write_end_tag(out, "a:xfrm");
    write_end_tag(out, "wpg:grpSpPr");
  }
  std::size_t n = 0;
  for (const word::GroupChild& c : g.children) {
    // The count goes up before a member is looked at, so members skipped below use up the limit as
    // well.
    if (++n > word::GROUP_CHILDREN_MAX) break;
    if (const auto* img = c.obj.as<InlineObject::Image>()) {
      auto f = w.media_file_names.find(img->media);
      // A picture whose media has no file name in the output can't be related to anything, so it
      // is left out and the rest of the group is still written.
      if (f == w.media_file_names.end()) continue;
      write_picture(w, out, *img, f->second, ctx.rels, w.next_drawing_id(), c.x, c.y, ctx.part_folder);
    } else if (const auto* s = c.obj.as<InlineObject::Shape>()) {
      write_shape(w, out, *s, w.drawing_id_for_shape(s->extra ? s->extra->id : 0), ctx.rels, c.x, c.y, ctx.depth);
    } else if (const auto* ink = c.obj.as<InlineObject::Graphic>()) {
      // Only kept ink is written among the members, placed where the
      // model has it in the group.
      if (!ink->graphic || ink->graphic->kind != word::GraphicKind::Ink || !ink->graphic->source) continue;
      // No placement is passed, because the kept drawing is moved and sized to the member's place
      // by `reposition_kept_drawing` just below.
      std::optional<XmlElement> e = write_embedded_object(w, *ink->graphic->source, ctx.rels, nullptr);
      if (!e) continue;
      reposition_kept_drawing(*e, {c.x, c.y, ink->w, ink->h}, ink->float_, 0);
      e->write_to(out, 0);
    }
  }
  if (canvas) {
    // A group states its rotation in "wpg:grpSpPr", but a canvas has no such element. Its turn and
    // flips go in an extension entry instead, written only when there is something to say.
    const word::Rotation r = g.float_.rotation();
    if (r.angle != 0 || r.flip_h || r.flip_v) {
      write_start_tag(out, "wpc:extLst");
      write_start_tag(out, "a:ext", {{"uri", "urn:pennavelo:canvas-xfrm"}});
      write_xfrm_rotation_only(out, r);
      write_end_tag(out, "a:ext");
      write_end_tag(out, "wpc:extLst");
    }
    write_end_tag(out, "wpc:wpc");
  } else {
    write_end_tag(out, "wpg:wgp");
  }
  write_drawing_end(out, g.float_);
}

// The chart part's text, and a SmartArt diagram's "a:graphic" markup with
// its five parts added to the writer's output list and their
// relationships to the part being written.
std::optional<std::string> chart_part_xml(const word::ChartSpec& chart) { return write_chart_xml(chart); }

// Lets the SmartArt writer add parts and relationships without knowing the document writer. Parts
// go to the writer's output list, relationships to the part that shows the diagram. Both
// references are borrowed, so it lives no longer than the call that uses it.
class DiagramPartSink final : public SmartArtPartSink {
public:
  DiagramPartSink(Writer& w, Rels& rels) : w_(w), rels_(rels) {}

  std::optional<std::array<std::string, 5>> choose_part_names(const std::array<std::string_view, 5>& stems,
                                                              std::string_view extension) override {
    // One name comes back for each of the five stems. The copy goes into an array of fixed size,
    // so more than five names would run past its end.
    const std::vector<std::string> chosen = w_.kept->numbered_part_names(stems, extension);
    std::array<std::string, 5> names;
    std::copy(chosen.begin(), chosen.end(), names.begin());
    return names;
  }
  std::string add_relationship(std::string_view type, std::string_view target) override { return rels_.add(type, target); }
  void add_part(std::string name, std::string bytes, std::string_view content_type) override {
    w_.output.push_back({std::move(name), std::move(bytes), std::string(content_type), {}});
  }

private:
  Writer& w_;
  Rels& rels_;
};

std::optional<std::string> smartart_graphic_xml(Writer& w, const word::SmartArtSpec& spec, Rels& rels, float width,
                                                float height) {
  DiagramPartSink sink(w, rels);
  std::string graphic = write_smartart_parts(sink, spec, width, height);
  // Empty markup means that the diagram could not be made. The caller must then write no drawing,
  // which is why it asks for this before it opens a run.
  if (graphic.empty()) return std::nullopt;
  return graphic;
}

// A graphic kept as read (ink, a chart or diagram the model cannot edit,
// a chart of the newer family): its markup with its parts copied, ink
// scaled and turned as the model has it, alternate content kept with its
// fallback.
void write_kept_graphic(Writer& w, std::string& out, const InlineObject::Graphic& g, const CharProps& props,
                        Context& ctx) {
  // Needs both the graphic and its kept source, which `write_graphic` has checked. All checks that
  // can fail come before the `Frame`, so a graphic that can't be written leaves no empty run in
  // the paragraph.
  const word::Graphic& graphic = *g.graphic;
  const bool ink = graphic.kind == word::GraphicKind::Ink;
  // Ink kept from inside a group has no drawing around it and so can't stand in a paragraph by
  // itself. Leaving it out is reported, as the reader of the file loses something visible.
  if (ink && !kept_xml_has_drawing(graphic.source->xml)) {
    w.warn(kStoryLog, "docx: group-member ink outside its group can't be written; it is left out");
    return;
  }
  const EmbeddingPlacement placement{g.float_, g.w, g.h, g.alt};
  std::optional<XmlElement> e = write_embedded_object(w, *graphic.source, ctx.rels, ink ? &placement : nullptr);
  if (!e) return;
  // A bare content part is complete as it is and goes straight into the run, without a drawing
  // made around it.
  if (ink && e->name == "w:contentPart") {
    Frame frame(w, out, props);
    e->write_to(out, 0);
    return;
  }
  if (ink) rescale_kept_drawing(*e, g.float_, 0, graphic.w, graphic.h, g.w, g.h);
  const XmlElement* shown = &*e;
  const XmlElement* fallback = nullptr;
  const XmlElement* fallback_graphic = nullptr;
  std::string requires_;
  // Of alternate content, the graphic inside the choice is what gets a new drawing, while the
  // "Requires" value is kept for the wrapper written below. Markup without a choice, or a choice
  // without a graphic, is not written.
  if (e->name == "mc:AlternateContent") {
    const XmlElement* choice = e->child("mc:Choice");
    if (!choice) return;
    shown = choice->find("a:graphic");
    if (!shown) return;
    requires_ = std::string(choice->attr("Requires").value_or(""));
    fallback = e->child("mc:Fallback");
    // For a chart or diagram whose fallback holds a graphic, that graphic gets a fresh drawing
    // like the choice does. For ink the fallback is written back whole.
    if (fallback && !ink) fallback_graphic = fallback->find("a:graphic");
  }
  // Choice and fallback share this id and name, since a reader shows one of the two and they stand
  // for the same object.
  const std::string id = w.next_drawing_id();
  const char* kind = ink ? "Ink " : graphic.kind == word::GraphicKind::Chart ? "Chart " : "Diagram ";
  const std::string name = kind + id;
  Frame frame(w, out, props);
  if (fallback) {
    write_start_tag(out, "mc:AlternateContent");
    write_start_tag(out, "mc:Choice", {{"Requires", ink ? std::string("wpi") : requires_}});
  }
  // Both versions should get the same stacking number. If the counter stands at 5, the choice is
  // written with 6; setting it back to 5 gives the fallback 6 as well, and the next drawing 7.
  // Without the reset the fallback would lie one step higher than the choice.
  const std::uint32_t height_before = w.relative_height;
  write_kept_graphic_drawing(w, out, g.float_, id, name, g.alt, g.w, g.h, *shown);
  if (!fallback) return;
  write_end_tag(out, "mc:Choice");
  if (fallback_graphic) {
    w.relative_height = height_before;
    write_start_tag(out, "mc:Fallback");
    write_kept_graphic_drawing(w, out, g.float_, id, name, g.alt, g.w, g.h, *fallback_graphic);
    write_end_tag(out, "mc:Fallback");
  } else {
    fallback->write_to(out, 0);
  }
  write_end_tag(out, "mc:AlternateContent");
}

// A chart or diagram: its part made through the hooks above and the
// drawing that shows it; kept markup through the writer above.
void write_graphic(Writer& w, std::string& out, const InlineObject::Graphic& g, const CharProps& props, Context& ctx) {
  if (!g.graphic) return;
  std::string body;
  std::string uri;
  // The order of the cases matters. An editable chart comes first, kept markup is used when there
  // is no diagram model, and a diagram that has both a model and kept markup is written from the
  // model.
  if (g.graphic->chart) {
    auto xml = chart_part_xml(*g.graphic->chart);
    if (!xml) return;
    // The chart becomes a part of its own, and the drawing merely names it through the
    // relationship id in "c:chart". `body` is built ahead, so the run isn't opened before the
    // chart has succeeded.
    const std::string name = w.kept->numbered_part_name("word/charts/chart", ".xml");
    w.output.push_back({name, std::move(*xml), std::string(package_names::kChartContentType), {}});
    const std::string rid = ctx.rels.add(relationship_type_uri("chart"), relative_target("word/document.xml", name));
    uri = namespace_for_prefix("c");
    write_empty_element(body, "c:chart", {xmlns_attr("c"),
                                          xmlns_attr("r"),
                                          {"r:id", rid}});
  } else if (g.graphic->source && !g.graphic->smart_art) {
    write_kept_graphic(w, out, g, props, ctx);
    return;
  } else if (g.graphic->smart_art) {
    // Making the diagram adds its parts and relationships and returns a complete "a:graphic". The
    // drawing around it is therefore written by hand here, as `write_drawing_start` would open a
    // second graphic element.
    auto xml = smartart_graphic_xml(w, *g.graphic->smart_art, ctx.rels, g.w, g.h);
    if (!xml) return;
    Frame frame(w, out, props);
    const std::string id = w.next_drawing_id();
    write_start_tag(out, "w:drawing");
    write_drawing_anchor(w, out, g.float_, id, "Diagram " + id, g.alt, g.w, g.h);
    write_empty_element(out, "wp:cNvGraphicFramePr");
    write_raw(out, *xml);
    write_end_tag(out, g.float_.wrap == word::WrapKind::Inline ? "wp:inline" : "wp:anchor");
    write_end_tag(out, "w:drawing");
    return;
  } else {
    return;
  }
  // Only the chart case gets this far; the others have returned.
  const std::string id = w.next_drawing_id();
  Frame frame(w, out, props);
  write_drawing_start(w, out, g.float_, id, "Chart " + id, g.alt, g.w, g.h, uri);
  out += body;
  write_drawing_end(out, g.float_);
}

void write_ruby(Writer& w, std::string& out, const InlineObject::Ruby& r, const CharProps& props) {
  const bool del = plain_deleted(w, props);
  const char* t = del ? "w:delText" : "w:t";
  // Ruby sizes are given in half-points, so 5 points are written as 10.
  const auto half = [](float v) { return dec(round_away(double(v) * 2)); };
  float size = std::isfinite(r.size) ? r.size : 5.0f;
  size = std::clamp(size, 1.0f, 1584.0f);
  float raise = std::isfinite(r.raise) ? r.raise : 0.0f;
  raise = std::clamp(raise, 0.0f, 1584.0f);
  // The base size is the ruby's own when it is positive and finite, then the run's size, then 10.5
  // points. With no base size and a run of 12 points, "w:hpsBaseText" becomes 24.
  float base = r.base_size > 0 && std::isfinite(r.base_size) ? r.base_size : props.size ? *props.size : 10.5f;
  if (!std::isfinite(base)) base = 10.5f;
  base = std::clamp(base, 1.0f, 1584.0f);
  Wrappers wr;
  open_wrappers(w, out, props, wr);
  start_run(w, out, props);
  write_start_tag(out, "w:ruby");
  write_start_tag(out, "w:rubyPr");
  write_val_element(out, "w:rubyAlign", word::enum_name(r.align));
  write_val_element(out, "w:hps", half(size));
  write_val_element(out, "w:hpsRaise", half(raise));
  write_val_element(out, "w:hpsBaseText", half(base));
  write_val_element(out, "w:lid", r.lang && !r.lang->empty() ? *r.lang : std::string("ja-JP"));
  write_end_tag(out, "w:rubyPr");
  // The guide text starts from the run's formatting, with the ruby's own laid over it, and its
  // size is set last so that nothing overrides the value in "w:rubyPr". Link and revisions are
  // taken off because the outer run, its wrappers and the hyperlink around it already carry them.
  CharProps guide = props;
  if (r.props) guide = CharProps::merged(guide, *r.props);
  guide.size = size;
  guide.link.reset();
  guide.ins.reset();
  guide.del.reset();
  guide.fmt_change.reset();
  // The base keeps the run's formatting but not its format change, which the outer "w:r" has
  // already written.
  CharProps own = props;
  own.fmt_change.reset();
  // The guide text and the base, each one run in its own element.
  const auto text_run = [&](std::string_view element, const CharProps& run_props, std::string_view text) {
    write_start_tag(out, element);
    write_start_tag(out, "w:r");
    write_run_props(out, run_props);
    write_text_element(out, t, {{"xml:space", "preserve"}}, text);
    write_end_tag(out, "w:r");
    write_end_tag(out, element);
  };
  text_run("w:rt", guide, r.ruby);
  text_run("w:rubyBase", own, r.base);
  write_end_tag(out, "w:ruby");
  write_end_tag(out, "w:r");
  close_wrappers(out, wr);
}

void write_note_ref(Writer& w, std::string& out, const InlineObject::NoteRef& n, const CharProps& props) {
  CharProps shown = props;
  // A reference with neither a style nor a vertical alignment would sit on the line like ordinary
  // text, so it is raised. A character style is trusted to do that itself.
  if (!shown.style && !shown.vert_align) shown.vert_align = word::VertAlign::Superscript;
  const bool foot = n.kind == word::NoteKind::Footnote;
  // A reference to the very note being written is that note's own mark and not a link to another
  // note. It is written once: the flag is cleared here, or by `write_paragraph_once` when it puts
  // the mark in by itself, and a second such reference gives nothing.
  if (w.note_kind == n.kind && n.id == w.note_story) {
    if (!w.note_mark_pending) return;
    w.note_mark_pending = false;
    Frame frame(w, out, shown);
    if (!n.custom.empty()) {
      write_text_element(out, "w:t", {{"xml:space", "preserve"}}, n.custom);
    } else {
      write_empty_element(out, foot ? "w:footnoteRef" : "w:endnoteRef");
    }
    return;
  }
  // Notes are numbered anew for the file, so the model's id is looked up. A note without a written
  // id is skipped, as a reference to a missing note would make the file invalid.
  auto& ids = foot ? w.footnote_ids : w.endnote_ids;
  auto it = ids.find(n.id);
  if (it == ids.end()) return;
  Frame frame(w, out, shown);
  const char* name = foot ? "w:footnoteReference" : "w:endnoteReference";
  if (!n.custom.empty()) {
    // "customMarkFollows" tells Word to show the text right after the reference instead of a
    // number, so that text has to be in the same run.
    write_empty_element(out, name, {{"w:customMarkFollows", "1"}, {"w:id", dec(it->second)}});
    write_text_element(out, "w:t", {{"xml:space", "preserve"}}, n.custom);
  } else {
    write_empty_element(out, name, {{"w:id", dec(it->second)}});
  }
}

// Start and end of a bookmark have nothing but the name in common, so the name decides the id. A
// new name takes the size of the map before it is added: with two names known, the third gets 2.
// That stays unique as long as names are not taken out of the map.
std::string bookmark_id(Writer& w, const std::string& name) {
  auto [it, added] = w.bookmark_ids.try_emplace(name, static_cast<std::uint32_t>(w.bookmark_ids.size()));
  return dec(it->second);
}

// An enclosed-character field, as Word writes one: the sign and the
// enclosed text in instruction runs of their own sizes (the sign enlarged
// and lowered, or the text shrunk and raised), and no result.
void write_enclosed_field(Writer& w, std::string& out, const word::EnclosedChars& eq, bool locked, const CharProps& props) {
  Wrappers wr;
  open_wrappers(w, out, props, wr);
  const char* instr = plain_deleted(w, props) ? "w:delInstrText" : "w:instrText";
  // The run's own size, else the one its styles give. The sizes and shifts below are worked out
  // from it, so it has to be a real number even when the run states none.
  const float size = std::clamp(props.size ? *props.size : w.doc.styles->resolved_char_props_wrapper(std::nullopt, props).size,
                                1.0f, 1638.0f);
  // Word stores run sizes in half-points, so results are rounded to a multiple of 0.5. For
  // 10-point text, enlarging gives a sign of 15 points lowered by 2; shrinking gives text of 7
  // points raised by 1.
  const auto half_points = [](float v) { return float(round_away(double(v * 2.0f))) / 2.0f; };
  CharProps sign = props, text = props;
  if (eq.style == word::EncloseStyle::enlarge) {
    sign.size = half_points(1.5f * size);
    sign.position = -half_points(0.2f * size);
  } else {
    text.size = std::max(1.0f, half_points(0.7f * size));
    text.position = half_points(0.1f * size);
  }
  const std::string code = word::eq_enclose_code(eq);
  const std::size_t open = code.find('(');
  // Cuts the code behind the opening bracket and the sign that follows it, which is three bytes
  // long in UTF-8. In "A(○,5)" the bracket is at 1, so the prefix ends at byte 5. The comma and
  // the closing bracket are left off `middle`, which is "5" here, because they are written as
  // pieces of their own.
  const std::size_t prefix = std::min(code.size(), open + 1 + 3);
  const std::string middle = code.size() - prefix >= 2 ? code.substr(prefix + 1, code.size() - prefix - 2) : std::string();
  // One instruction may be spread over several runs, and Word joins them. That is what lets the
  // sign and the text have their own size and position inside the same field.
  const auto instruction = [&](const CharProps& run, std::string_view piece) {
    start_run(w, out, run);
    write_text_element(out, instr, {{"xml:space", "preserve"}}, piece);
    write_end_tag(out, "w:r");
  };
  start_run(w, out, props);
  XmlAttrs begin{{"w:fldCharType", "begin"}};
  if (locked) begin.emplace_back("w:fldLock", "1");
  write_empty_element(out, "w:fldChar", begin);
  write_end_tag(out, "w:r");
  instruction(sign, " " + code.substr(0, prefix));
  instruction(props, ",");
  instruction(text, middle);
  instruction(props, ")");
  write_field_end(w, out, props);
  close_wrappers(out, wr);
}

void write_object(Writer& w, std::string& out, const InlineObject& o, const CharProps& props, Context& ctx) {
  const auto* field = o.as<InlineObject::Field>();
  // Tested before the general field case, since an enclosed-character field is a field too, and
  // the ordinary writer would give its whole instruction a single size.
  const std::optional<word::EnclosedChars> enclosed = field ? word::parse_eq_field_code(field->instr) : std::nullopt;
  if (enclosed) {
    write_enclosed_field(w, out, *enclosed, field->locked, props);
  } else if (const auto* f = field) {
    Wrappers wr;
    open_wrappers(w, out, props, wr);
    write_field_begin(w, out, props, f->instr, f->locked, f->dirty, f->form);
    // An empty result gets no run; the separator is then followed directly by the end mark.
    if (!f->result.empty()) {
      start_run(w, out, props);
      write_text_run_content(out, f->result, plain_deleted(w, props));
      write_end_tag(out, "w:r");
    }
    write_field_end(w, out, props);
    close_wrappers(out, wr);
  } else if (const auto* s = o.as<InlineObject::FieldStart>()) {
    // The start of a field whose result is ordinary paragraph content. Begin, instruction and
    // separator are written here, the text that follows is the result, and a later `FieldEnd`
    // closes it.
    Wrappers wr;
    open_wrappers(w, out, props, wr);
    write_field_begin(w, out, props, s->instr, s->locked, s->dirty, {});
    close_wrappers(out, wr);
  } else if (o.is<InlineObject::FieldEnd>()) {
    Wrappers wr;
    open_wrappers(w, out, props, wr);
    write_field_end(w, out, props);
    close_wrappers(out, wr);
  } else if (const auto* b = o.as<InlineObject::BookmarkStart>()) {
    write_empty_element(out, "w:bookmarkStart", {{"w:id", bookmark_id(w, b->name)}, {"w:name", b->name}});
  } else if (const auto* b = o.as<InlineObject::BookmarkEnd>()) {
    write_empty_element(out, "w:bookmarkEnd", {{"w:id", bookmark_id(w, b->name)}});
  } else if (const auto* c = o.as<InlineObject::CommentStart>()) {
    // A marker for a comment the document doesn't have is dropped, here and at the end marker, so
    // the text holds no id without a comment behind it.
    if (!w.doc.comments.contains(c->id)) return;
    write_empty_element(out, "w:commentRangeStart", {{"w:id", dec(c->id)}});
    if (auto r = w.reply_marks.find(c->id); r != w.reply_marks.end())
      for (std::uint32_t reply : r->second) write_empty_element(out, "w:commentRangeStart", {{"w:id", dec(reply)}});
  } else if (const auto* c = o.as<InlineObject::CommentEnd>()) {
    if (!w.doc.comments.contains(c->id)) return;
    // The comment itself comes first, then the replies that have no markers of their own. All
    // ranges are ended before the first reference run, so no reference stands inside a range of
    // its own thread.
    std::vector<std::uint32_t> ids{c->id};
    if (auto r = w.reply_marks.find(c->id); r != w.reply_marks.end()) ids.insert(ids.end(), r->second.begin(), r->second.end());
    for (std::uint32_t id : ids) write_empty_element(out, "w:commentRangeEnd", {{"w:id", dec(id)}});
    for (std::uint32_t id : ids) {
      write_start_tag(out, "w:r");
      write_start_tag(out, "w:rPr");
      write_val_element(out, "w:rStyle", w.comment_style);
      write_end_tag(out, "w:rPr");
      write_empty_element(out, "w:commentReference", {{"w:id", dec(id)}});
      write_end_tag(out, "w:r");
    }
  } else if (const auto* p = o.as<InlineObject::PermStart>()) {
    XmlAttrs a{{"w:id", dec(p->id)}};
    if (p->group && !p->group->empty()) a.emplace_back("w:edGrp", *p->group);
    if (p->editor && !p->editor->empty()) a.emplace_back("w:ed", *p->editor);
    write_empty_element(out, "w:permStart", a);
  } else if (const auto* p = o.as<InlineObject::PermEnd>()) {
    write_empty_element(out, "w:permEnd", {{"w:id", dec(p->id)}});
  } else if (const auto* n = o.as<InlineObject::NoteRef>()) {
    write_note_ref(w, out, *n, props);
  } else if (const auto* r = o.as<InlineObject::Ruby>()) {
    write_ruby(w, out, *r, props);
  } else if (const auto* e = o.as<InlineObject::Equation>()) {
    std::optional<word::Rgb> color;
    // An automatic colour is passed on as no colour, so the equation follows the text around it.
    if (props.color && !props.color->is_auto) color = props.color->rgb;
    std::optional<word::MList> numbered = number_equation_rows(e->math, e->display, w.equation_counter);
    word::Math math;
    math.nodes = numbered ? std::move(*numbered) : e->math;
    // Numbering changes the rows, so the kept markup no longer shows them.
    if (!numbered) math.omml = e->omml;
    math.jc = e->jc;
    math.linear = e->linear_form;
    write_equation(out, e->linear, e->display, math, color);
  } else if (const auto* t = o.as<InlineObject::PositionalTab>()) {
    Frame frame(w, out, props);
    // A leader the format has no token for here falls back to "none".
    std::string leader = "none";
    switch (t->leader) {
      case word::TabLeader::Dot: leader = "dot"; break;
      case word::TabLeader::Hyphen: leader = "hyphen"; break;
      case word::TabLeader::Underscore: leader = "underscore"; break;
      case word::TabLeader::MiddleDot: leader = "middleDot"; break;
      default: break;
    }
    write_empty_element(out, "w:ptab", {{"w:relativeTo", std::string(word::enum_name(t->relative_to))},
                                        {"w:alignment", std::string(word::enum_name(t->align))},
                                        {"w:leader", leader}});
  } else if (const auto* q = o.as<InlineObject::Opaque>()) {
    // Kept markup goes in as our parser reads it, written again, so that
    // damaged markup cannot make the part ill-formed; markup that does not
    // parse at all, or that another format kept, leaves its text in its
    // place.
    std::optional<XmlElement> tree;
    // Only markup kept from this same format can go back into the file. Markup kept from another
    // format, or that fails to parse, leaves `tree` empty and the object's plain text is written.
    if (q->format == "docx" && !q->xml.empty()) tree = parse_kept_fragment(q->xml);
    if (tree) {
      // The parsed fragment is a holder around what was kept, so its children are written and not
      // the holder. Loose text between them is left out.
      for (const XmlNode& n : tree->children) {
        if (const XmlElement* e = n.element()) e->write_to(out, 0);
      }
    } else {
      write_text_span(w, out, q->text, props);
    }
  } else if (const auto* img = o.as<InlineObject::Image>()) {
    // The embedded object the picture shows, when it can be written whole;
    // else the picture alone.
    if (img->ole) {
      // The placement carries the model's present position, size and description, so that changes
      // made to the picture reach the kept object as well.
      const EmbeddingPlacement placement{img->float_, img->w, img->h, img->alt};
      if (std::optional<XmlElement> e = write_embedded_object(w, *img->ole, ctx.rels, &placement)) {
        Frame frame(w, out, props);
        e->write_to(out, 0);
        return;
      }
    }
    auto f = w.media_file_names.find(img->media);
    // Checked before the id is taken and the run opened: a picture without a file leaves nothing
    // in the paragraph.
    if (f == w.media_file_names.end()) return;
    std::string id = w.next_drawing_id();
    Frame frame(w, out, props);
    write_drawing_start(w, out, img->float_, id, "Picture " + id, img->alt, img->w, img->h,
                        namespace_for_prefix("pic"));
    write_picture(w, out, *img, f->second, ctx.rels, id, 0, 0, ctx.part_folder);
    write_drawing_end(out, img->float_);
  } else if (const auto* s = o.as<InlineObject::Shape>()) {
    std::string id = w.drawing_id_for_shape(s->extra ? s->extra->id : 0);
    // A copy, because wrapping outline and effect margins are filled in below for the file alone
    // and the model must stay as it is. The same copy goes to both the start and the end of the
    // drawing.
    word::Float fl = s->float_;
    // A tightly wrapped shape with no polygon of its own carries its
    // preset outline, so other programs wrap text around the same shape.
    if ((fl.wrap == word::WrapKind::Tight || fl.wrap == word::WrapKind::Through) && !fl.wrap_polygon)
      if (auto outline = word::preset_wrap_outline(s->kind, s->extra ? s->extra->corner : std::nullopt, s->w, s->h))
        if (auto polygon = word::WrapPolygon::from_unit_points(*outline, false))
          fl.wrap_polygon = word::SharedBox<word::WrapPolygon>::make(std::move(*polygon));
    if (s->effects) {
      const auto ext = word::shape_effect_extents(*s->effects);
      const float computed[4] = {ext.left, ext.top, ext.right, ext.bottom};
      // Each side takes the larger of the stored margin and the one its effects need, so a shadow
      // isn't cut off and a wider stored margin isn't lost. Stored 2 and computed 6 gives 6; a
      // stored value that is not finite counts as 0.
      for (int i = 0; i < 4; ++i) {
        float stored = std::isfinite(fl.effect[i]) ? fl.effect[i] : 0.0f;
        if (std::isfinite(computed[i])) fl.effect[i] = std::max(stored, computed[i]);
      }
    }
    Frame frame(w, out, props);
    write_drawing_start(w, out, fl, id, shape_name(*s, id), fl.alt.text, s->w, s->h,
                        namespace_for_prefix("wps"));
    write_shape(w, out, *s, std::nullopt, ctx.rels, 0, 0, ctx.depth);
    write_drawing_end(out, fl);
  } else if (const auto* g = o.as<InlineObject::Group>()) {
    write_group(w, out, *g, props, ctx);
  } else if (const auto* g = o.as<InlineObject::Graphic>()) {
    write_graphic(w, out, *g, props, ctx);
  }
}

// ---- paragraphs

void write_text_span(Writer& w, std::string& out, std::string_view text, const CharProps& props) {
  // Returning this early also leaves the move ranges alone. The empty piece between two objects
  // must not close or open anything.
  if (text.empty()) return;
  Wrappers wr;
  open_wrappers(w, out, props, wr);
  const bool del = plain_deleted(w, props);
  // Only what a symbol font holds, U+0020 to U+FFFF, is written as its
  // symbols: a tab, a break or a hyphen in such a run stays one, and a
  // character past U+FFFF (no symbol number can name it) stays text.
  const std::string_view symbol_font = props.sym_font ? ascii::trim(*props.sym_font) : std::string_view();
  if (!symbol_font.empty()) {
    // `plain` is where the text not yet written begins. A symbol first sends off what lies before
    // it as an ordinary run and then moves `plain` past itself. For "a", tab, "b" this gives a
    // symbol, a run with the tab, and a symbol, in that order.
    std::size_t plain = 0;
    const auto plain_run = [&](std::size_t to) {
      if (to <= plain) return;
      start_run(w, out, props);
      write_text_run_content(out, text.substr(plain, to - plain), del);
      write_end_tag(out, "w:r");
    };
    for (std::size_t i = 0; i < text.size();) {
      const docx_detail::Utf8Char c = docx_detail::decode_utf8(text, i);
      // The two hyphens are left out because `write_text_run_content` has elements of their own
      // for them. Bytes that are not valid UTF-8 fail the test as well and go along with the plain
      // text.
      if (c.valid && c.ch >= 0x20 && c.ch <= 0xFFFF && c.ch != 0xAD && c.ch != 0x2011) {
        plain_run(i);
        start_run(w, out, props);
        write_empty_element(out, "w:sym", {{"w:font", std::string(symbol_font)}, {"w:char", hex4(c.ch)}});
        write_end_tag(out, "w:r");
        plain = i + c.len;
      }
      i += c.len;
    }
    plain_run(text.size());
  } else {
    start_run(w, out, props);
    write_text_run_content(out, text, del);
    write_end_tag(out, "w:r");
  }
  close_wrappers(out, wr);
}

// A target within the document ("#name") is an anchor; any other target
// is related whole, "#" and all.
void open_link(Writer& w, std::string& out, const std::string& link, Rels& rels) {
  (void)w;
  // Leaves "w:hyperlink" open for the caller to close. For "#top" the anchor is "top" and no
  // relationship is made.
  XmlAttrs a;
  if (link.starts_with('#')) {
    a.emplace_back("w:anchor", link.substr(1));
  } else {
    a.emplace_back("r:id", rels.add(relationship_type_uri("hyperlink"), link, true));
  }
  a.emplace_back("w:history", "1");
  write_start_tag(out, "w:hyperlink", a);
}

void write_paragraph_content(Writer& w, std::string& out, const Paragraph& p, Context& ctx) {
  if (ctx.toc_begin) {
    write_field_begin(w, out, *ctx.toc_props, ctx.toc_begin->instr, ctx.toc_begin->locked, ctx.toc_begin->dirty, {});
  }
  // The link that is open in the output right now. It lives outside the loops, so one hyperlink
  // goes on over several segments and over the objects between them as long as the runs name the
  // same target.
  std::optional<std::string> link;
  // Objects have no position of their own: the first marker in the text stands for the first
  // object, the second for the second, and so on. The index has to go up even for an object that
  // is passed over, or the ones after it would be swapped.
  std::size_t object = 0;
  // Content controls opened in this paragraph and not yet closed.
  std::uint32_t open_controls = 0;
  // Runs are written in pieces of one direction each, right-to-left pieces
  // marked as such.
  const word::StyleSheet& styles = w.doc.styles;
  const bool base_rtl = styles.effective_para_props(*p.props, nullptr).bidi.value_or(false);
  const bool style_cs_lang = styles.effective_char_props(p.props->style, nullptr, CharProps{}).lang_bidi.has_value();
  const std::vector<RunSegment> segments =
      split_runs_by_direction(p.text, std::span<const word::Run>(p.runs.data(), p.runs.size()), base_rtl,
                              style_cs_lang, styles);
  for (const RunSegment& segment : segments) {
    // Segment bounds are held to the text, so a model whose runs are longer than its text can't
    // read past the end.
    const std::size_t end = std::min<std::size_t>(segment.end, p.text.size());
    const CharProps& props = segment.props();
    std::size_t i = std::min<std::size_t>(segment.start, end);
    while (i < end) {
      // Text is written up to the next marker of this segment, then the object behind the marker,
      // and so on to the segment's end.
      std::size_t next = p.text.find(word::OBJECT_MARKER, i);
      if (next == std::string::npos || next >= end) next = end;
      // The link is settled before the piece is written, and also when the piece is empty and an
      // object comes next, so a picture or field in a linked run falls inside the hyperlink. An
      // empty link string means no link.
      if (props.link != link) {
        if (link) write_end_tag(out, "w:hyperlink");
        link = props.link && !props.link->empty() ? props.link : std::nullopt;
        if (link) open_link(w, out, *link, ctx.rels);
      }
      write_text_span(w, out, std::string_view(p.text).substr(i, next - i), props);
      i = next;
      if (i < end && object < p.objects.size()) {
        const std::size_t index = object++;
        const InlineObject& o = p.objects[index];
        const bool control_marker = o.is<InlineObject::ControlStart>() || o.is<InlineObject::ControlEnd>();
        // Passes over the table-of-contents field that is written elsewhere, and the markers of
        // controls that go around whole blocks. `i` is the marker's byte offset in the paragraph,
        // which is what the list holds; the binary search needs that list in ascending order.
        if (ctx.skip_object == index ||
            (control_marker && ctx.inline_controls &&
             !std::binary_search(ctx.inline_controls->begin(), ctx.inline_controls->end(), i))) {
          i += word::OBJECT_MARKER.size();
          continue;
        }
        if (const auto* cs = o.as<InlineObject::ControlStart>()) {
          // A control may reach further than the link it starts in, and XML elements can't
          // overlap, so the hyperlink is closed first. Resetting `link` makes the next linked
          // piece open it again, inside the control.
          if (link) {
            write_end_tag(out, "w:hyperlink");
            link.reset();
          }
          if (cs->control) {
            write_sdt_start(out, *cs->control);
          } else {
            write_sdt_start(out, word::ContentControl{});
          }
          ++open_controls;
        } else if (o.is<InlineObject::ControlEnd>()) {
          // An end without a start in this paragraph is ignored, as its end tags would close
          // elements that belong to something else.
          if (open_controls > 0) {
            if (link) {
              write_end_tag(out, "w:hyperlink");
              link.reset();
            }
            write_end_tag(out, "w:sdtContent");
            write_end_tag(out, "w:sdt");
            --open_controls;
          }
        } else {
          write_object(w, out, o, props, ctx);
        }
        i += word::OBJECT_MARKER.size();
      } else if (i < end) {
        // A marker with no object behind it (a model no reader made) stands
        // for nothing.
        i += word::OBJECT_MARKER.size();
      }
    }
  }
  // A link still open here was opened after the innermost open control, so it closes first.
  // Controls that the paragraph never ended are then closed as well, which keeps the paragraph
  // well-formed.
  if (link) write_end_tag(out, "w:hyperlink");
  while (open_controls-- > 0) {
    write_end_tag(out, "w:sdtContent");
    write_end_tag(out, "w:sdt");
  }
  // The end mark uses the formatting of the field where it is known, else that of the paragraph
  // mark.
  if (ctx.toc_end) write_field_end(w, out, ctx.toc_props ? *ctx.toc_props : static_cast<const CharProps&>(p.mark));
}

void write_mark_props(Writer& w, std::string& out, const CharProps& mark) {
  // Collected apart so that a mark with nothing to say writes no "w:rPr" at all. The order is the
  // schema's: the marks of insertion, deletion and move first, then the formatting, and the
  // earlier formatting last.
  std::string inner;
  for (const auto& [rev, name] : paragraph_mark_revision_marks(w.doc, mark.ins, mark.del)) {
    write_empty_element(inner, name, w.revision_attrs(rev));
  }
  // Revisions are written around this copy and not from it, and a link or symbol font has no
  // meaning on a paragraph mark, so they are cleared before the formatting is written.
  CharProps shown = mark;
  shown.link.reset();
  shown.ins.reset();
  shown.del.reset();
  shown.fmt_change.reset();
  shown.sym_font.reset();
  write_char_props_children(inner, shown);
  if (mark.fmt_change) {
    write_property_change(inner, w, "w:rPrChange", "w:rPr", mark.fmt_change->rev,
                          [&](std::string& o) { write_char_props_children(o, mark.fmt_change->old); });
  }
  if (inner.empty()) return;
  write_start_tag(out, "w:rPr");
  out += inner;
  write_end_tag(out, "w:rPr");
}

void write_paragraph_once(Writer& w, std::string& out, const Paragraph& p, Context& ctx, bool drop_cap_letter);

// A paragraph with a drop cap is written as two: its first character alone
// in a paragraph framed as the drop cap, then the rest.
void write_paragraph(Writer& w, std::string& out, const Paragraph& p, Context& ctx) {
  const auto& props = *p.props;
  const bool wants_split = props.drop_cap && *props.drop_cap != 0 && !p.text.empty();
  std::size_t first = 0;
  if (wants_split) {
    const unsigned char c = static_cast<unsigned char>(p.text[0]);
    // Byte length of the first character, read from the high bits of its lead byte: "é" begins
    // with C3, and C3 >> 5 is 6, so 2 bytes. A byte that can't begin a character counts as one.
    first = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  }
  // There is nothing to split when the first character is the whole text, and a tab, a break or an
  // object can't serve as the large letter. Such a paragraph is written in one piece.
  const bool split = wants_split && first < p.text.size() && p.text[0] != '\t' && p.text[0] != '\n' &&
                     p.text[0] != '\f' && p.text[0] != 0x0E && !p.text.starts_with(word::OBJECT_MARKER);
  if (!split) {
    write_paragraph_once(w, out, p, ctx, false);
    return;
  }
  Paragraph letter = p;
  auto rest = letter.split_off(first);
  if (!rest) {
    // When the split fails, the drop cap is taken off a copy and the text is written as an
    // ordinary paragraph, so no text is lost.
    Paragraph whole = p;
    whole.props.mut().drop_cap.reset();
    write_paragraph_once(w, out, whole, ctx, false);
    return;
  }
  if (props.drop_cap_font) {
    // The trimmed view only tells whether the name is blank. The letter's runs then get the name
    // as stored.
    std::string_view font = *props.drop_cap_font;
    while (!font.empty() && (font.front() == ' ' || font.front() == '\t')) font.remove_prefix(1);
    if (!font.empty()) {
      for (word::Run& r : letter.runs) r.props.mut().font = *props.drop_cap_font;
    }
  }
  // A section ends at the paragraph that carries it. Left on the letter it would end the section
  // before the rest of the text, so it goes to the second paragraph alone.
  letter.section.reset();
  // A bare context: the letter takes no part in a table of contents and ends no section. An empty
  // offset list, unlike no list, says that no control marker is written inside it.
  Context plain{ctx.rels, ctx.depth, ctx.part_folder};
  if (ctx.inline_controls) plain.inline_controls.emplace();
  write_paragraph_once(w, out, letter, plain, true);
  rest->props.mut().drop_cap.reset();
  rest->section = p.section;
  // The rest inherits everything else, so a table-of-contents begin or end is written once, with
  // this half.
  Context tail = ctx;
  // Offsets and object indexes were counted from the start of the whole paragraph and have to be
  // counted anew from the start of the rest. With one object left in the letter, index 3 becomes
  // 2; an index that falls within the letter has nothing to skip here.
  if (ctx.inline_controls) tail.inline_controls = offsets_after_char(*ctx.inline_controls, docx_detail::decode_utf8(p.text, 0).ch);
  if (ctx.skip_object) {
    const std::size_t in_letter = letter.objects.size();
    tail.skip_object = *ctx.skip_object >= in_letter ? std::optional<std::size_t>(*ctx.skip_object - in_letter) : std::nullopt;
  }
  write_paragraph_once(w, out, *rest, tail, false);
}

void write_paragraph_once(Writer& w, std::string& out, const Paragraph& p, Context& ctx, bool drop_cap_letter) {
  // The lookup goes by the paragraph's address, so the model's own paragraph has to be handed down
  // to this point. A copy, such as the halves of a drop cap, is not found and gets no id.
  if (auto id = w.comment_paragraph_ids.find(&p); id != w.comment_paragraph_ids.end())
    write_start_tag(out, "w:p", {{"w14:paraId", id->second}, {"w14:textId", "77777777"}});
  else
    write_start_tag(out, "w:p");
  // The properties are gathered first so that an empty "w:pPr" can be left out. The schema fixes
  // their order: paragraph formatting, the mark's properties, the section, and the earlier
  // formatting last.
  std::string ppr;
  std::optional<XmlAttrs> num_change;
  if (p.props->num_change) {
    num_change = w.revision_attrs(p.props->num_change->rev);
    num_change->emplace_back("w:original", p.props->num_change->original);
  }
  write_para_props_children(ppr, *p.props, drop_cap_letter, num_change ? &*num_change : nullptr);
  write_mark_props(w, ppr, *p.mark);
  // A section is written for body paragraphs alone; elsewhere one stored on a paragraph is passed
  // over.
  if (p.section && ctx.body) write_section_props(w, ppr, *p.section, ctx.rels);
  if (p.props->fmt_change) {
    write_property_change(ppr, w, "w:pPrChange", "w:pPr", p.props->fmt_change->rev,
                          [&](std::string& o) { write_para_props_children(o, p.props->fmt_change->old, true); });
  }
  write_element_if_any(out, "w:pPr", ppr);
  // A note's first paragraph shows the note's number: where the text holds
  // no reference to the note itself, the mark goes first.
  if (w.note_kind && w.note_mark_pending) {
    const bool own_mark = std::any_of(p.objects.begin(), p.objects.end(), [&](const InlineObject& o) {
      const auto* n = o.as<InlineObject::NoteRef>();
      return n && n->kind == *w.note_kind && n->id == w.note_story;
    });
    if (!own_mark) {
      w.note_mark_pending = false;
      out += "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>";
      write_empty_element(out, *w.note_kind == word::NoteKind::Footnote ? "w:footnoteRef" : "w:endnoteRef");
      write_end_tag(out, "w:r");
    }
  }
  // The first paragraph written at depth 0 takes the watermark, right behind its properties and
  // before its text. The reset keeps it from being written twice; paragraphs in cells and text
  // boxes are deeper and don't take it.
  if (w.pending_watermark && ctx.depth == 0) {
    out += *w.pending_watermark;
    w.pending_watermark.reset();
  }
  write_paragraph_content(w, out, p, ctx);
  // The paragraph mark can be moved like a run. If it belongs to the same move as the last run,
  // the range stays open into the next paragraph; otherwise the range ends here, inside this one.
  // It must come after the content and before the end tag.
  update_move_ranges(w, out, run_move_marks(w.doc, p.mark->del, p.mark->ins));
  write_end_tag(out, "w:p");
}

void write_table(Writer& w, std::string& out, const word::Table& t, Context& ctx);

// The object index of the table-of-contents field without result that the
// paragraph anchors.
std::optional<std::size_t> anchored_toc_field(const Paragraph& p) {
  // Searched from the end, because the field is anchored behind the heading's own text. A field
  // with a result is not taken, as it is written complete in its place.
  for (std::size_t i = p.objects.size(); i-- > 0;) {
    const auto* f = p.objects[i].as<InlineObject::Field>();
    if (f && f->result.empty() && is_toc_instruction(f->instr)) return i;
  }
  return std::nullopt;
}

// Formatting of the run that holds the object's marker; the paragraph mark's stands in when the
// object has no marker in the text.
const CharProps& object_props(const Paragraph& p, std::size_t index) {
  const auto offsets = p.object_offsets();
  return index < offsets.size() ? p.char_props_at(offsets[index]) : static_cast<const CharProps&>(p.mark);
}

// The byte offsets of block `k`'s markers that the plan writes inside the
// paragraph.
std::vector<std::size_t> inline_control_offsets(const ControlPlan& plan, std::size_t k) {
  // The markers are sorted pairs of block and offset, so the block's own lie between {k, 0} and {k
  // + 1, 0}. From (1,9), (2,0), (2,14) and (3,4), block 2 gets 0 and 14. They come out ascending,
  // which the binary search in `write_paragraph_content` relies on.
  const auto& markers = plan.inline_markers;
  const auto from = markers.lower_bound({k, 0});
  const auto to = markers.lower_bound({k + 1, 0});
  std::vector<std::size_t> out;
  for (std::uint64_t offset : pair_values_for_key(std::ranges::subrange(from, to), k)) out.push_back(std::size_t(offset));
  return out;
}

void write_block_list(Writer& w, std::string& out, const word::BlockList& blocks, Context& ctx) {
  // Looked for in the body alone: in a cell or another story the paragraphs are written one by one
  // and the field stays where it is anchored.
  const auto toc_range = ctx.body ? find_toc_paragraph_range(blocks) : std::nullopt;
  // Which content controls go around whole blocks and which stay inside
  // their paragraphs.
  const ControlPlan plan = plan_story_controls(blocks);
  // `open_before` and `close_after` have to be called once for each block, in step, also on the
  // table-of-contents path below. Missing one would leave a control open or close one too many.
  const auto open_before = [&](std::size_t k) {
    for (const word::ContentControl& c : plan.starts[k]) write_sdt_start(out, c);
  };
  const auto close_after = [&](std::size_t k) {
    for (std::uint32_t n = 0; n < plan.ends[k]; ++n) {
      write_end_tag(out, "w:sdtContent");
      write_end_tag(out, "w:sdt");
    }
  };
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    const word::SharedBlock& b = blocks[k];
    if (toc_range && k == toc_range->first) {
      const Paragraph* p = b->para();
      // When the heading anchors no such field, nothing has been written yet and the block goes on
      // to the ordinary path.
      if (auto toc = anchored_toc_field(*p)) {
        const auto* field = p->objects[*toc].as<InlineObject::Field>();
        const CharProps props = object_props(*p, *toc);
        // The heading is written without the field. Its entries then carry the begin and the end
        // between them, so the existing paragraphs become the field's result.
        Context head{ctx.rels, ctx.depth, ctx.part_folder};
        head.body = ctx.body;
        head.skip_object = *toc;
        head.inline_controls = inline_control_offsets(plan, k);
        // Word knows its table of contents by the gallery control around
        // it, unless the contents already stand inside a control.
        std::int64_t open_at_first = 0;
        // Counts the controls open around the heading: those started up to and including it, less
        // those ended before it. One that starts at block 0 and ends at block 9 leaves 1 at block
        // 3, so no wrapper is added; had it ended at block 2, the count would be 0 and the wrapper
        // is written.
        for (std::size_t j = 0; j <= k; ++j) open_at_first += std::int64_t(plan.starts[j].size());
        for (std::size_t j = 0; j < k; ++j) open_at_first -= plan.ends[j];
        const bool wrapped = open_at_first <= 0;
        open_before(k);
        if (wrapped)
          out += "<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/><w:docPartUnique/>"
                 "</w:docPartObj></w:sdtPr><w:sdtContent>";
        write_paragraph(w, out, *p, head);
        close_after(k);
        const std::size_t last = toc_range->second;
        for (std::size_t j = k + 1; j <= last; ++j) {
          // `props` is a copy that outlives this loop, so the entries can borrow it. The first
          // entry gets the begin mark, the last one the end mark, and both are formatted like the
          // field they stand for.
          Context entry{ctx.rels, ctx.depth, ctx.part_folder};
          entry.body = ctx.body;
          if (j == k + 1) entry.toc_begin = field;
          entry.toc_props = &props;
          entry.toc_end = j == last;
          entry.inline_controls = inline_control_offsets(plan, j);
          open_before(j);
          write_paragraph(w, out, *blocks[j]->para(), entry);
          // The wrapper was opened after the heading's controls and is closed before the last
          // entry's, so the elements nest properly.
          if (j == last && wrapped) out += "</w:sdtContent></w:sdt>";
          close_after(j);
        }
        // The entries are done; the loop's own step then goes on with the block after the last
        // one.
        k = last;
        continue;
      }
    }
    open_before(k);
    if (const Paragraph* p = b->para()) {
      Context inner{ctx.rels, ctx.depth, ctx.part_folder};
      inner.body = ctx.body;
      inner.inline_controls = inline_control_offsets(plan, k);
      write_paragraph(w, out, *p, inner);
    } else if (const word::Table* t = b->table()) {
      // A table gets the surrounding context just for its relationships, depth and folder; it
      // makes its own for the cells.
      write_table(w, out, *t, ctx);
    }
    close_after(k);
  }
}

void open_controls(std::string& out, const word::ControlWrap& c) {
  // A control without stored properties is opened with default ones. Dropping it would leave its
  // later close without a partner.
  for (const auto& control : c.open) write_sdt_start(out, control ? *control : word::ContentControl{});
}
void close_controls(std::string& out, const word::ControlWrap& c) {
  // The limit of 64 bounds what a damaged count can write.
  for (std::uint32_t i = 0; i < c.close && i < 64; ++i) {
    write_end_tag(out, "w:sdtContent");
    write_end_tag(out, "w:sdt");
  }
}

// The controls around the table itself are written by the block list that
// holds it, as its plan says.
void write_table(Writer& w, std::string& out, const word::Table& t, Context& ctx) {
  // A table element needs a row and a row a cell: rows without cells are
  // left out, and a table with none is not written (its content controls
  // still open and close where they did).
  if (rows_with_cells(t.rows).empty()) {
    // Row controls are still opened and closed in order, since one may start in a row here and end
    // in another.
    for (const word::Row& row : t.rows) {
      open_controls(out, row.controls);
      close_controls(out, row.controls);
    }
    return;
  }
  write_start_tag(out, "w:tbl");
  const std::optional<XmlAttrs> table_change = change_attrs(w, t.props);
  write_tbl_pr(out, t.props, table_change ? &*table_change : nullptr);
  write_start_tag(out, "w:tblGrid");
  // A column for every cell the widest row spans, even where the grid list
  // is short of them (a column it does not size is an inch wide).
  const std::uint32_t columns = std::clamp<std::uint32_t>(t.grid_columns(), 1, 63);
  for (std::uint32_t i = 0; i < columns; ++i) {
    const float g = i < t.grid.size() ? t.grid[i] : 72.0f;
    // Widths are written in twentieths of a point, so the inch assumed for a missing column, 72
    // points, becomes 1440.
    write_empty_element(out, "w:gridCol", {{"w:w", dec(round_away(double(std::clamp(g, 0.0f, 14400.0f)) * 20))}});
  }
  write_end_tag(out, "w:tblGrid");
  // One level deeper and not part of the body: paragraphs in cells end no section, start no table
  // of contents and take no watermark.
  Context inner{ctx.rels, ctx.depth + 1, ctx.part_folder};
  for (const word::Row& row : t.rows) {
    open_controls(out, row.controls);
    // An empty row is left out, but its controls are opened and closed even so, because other rows
    // may hold their other half.
    if (row.cells.empty()) {
      close_controls(out, row.controls);
      continue;
    }
    write_start_tag(out, "w:tr");
    const std::optional<XmlAttrs> row_change = change_attrs(w, row.props);
    write_row_props(out, row.props, row_change ? &*row_change : nullptr);
    for (const word::Cell& cell : row.cells) {
      open_controls(out, cell.controls);
      write_start_tag(out, "w:tc");
      // Gathered first so that a cell without properties gets no empty "w:tcPr"; the earlier
      // properties come last, as the schema asks.
      std::string tcpr;
      write_tc_pr_children(tcpr, *cell.props);
      if (cell.props->fmt_change) {
        write_property_change(tcpr, w, "w:tcPrChange", "w:tcPr", cell.props->fmt_change->rev,
                              [&](std::string& o) { write_tc_pr_children(o, cell.props->fmt_change->old); });
      }
      write_element_if_any(out, "w:tcPr", tcpr);
      // A cell must hold a paragraph, so an empty one gets a blank one. Content nested too deep is
      // replaced in the same way, which ends the recursion through tables in tables.
      if (cell.blocks.empty() || inner.depth > kMaxWriteDepth) {
        write_empty_element(out, "w:p");
      } else {
        // Goes straight to the block list and not through `write_blocks`, because a cell belongs
        // to the story around it: a move that runs on from cell to cell keeps its range open.
        write_block_list(w, out, cell.blocks, inner);
        // Word refuses a cell whose last block is a table, so an empty paragraph follows it.
        if (cell.blocks.back()->is_table()) write_empty_element(out, "w:p");
      }
      write_end_tag(out, "w:tc");
      close_controls(out, cell.controls);
    }
    write_end_tag(out, "w:tr");
    close_controls(out, row.controls);
  }
  write_end_tag(out, "w:tbl");
}

}  // namespace

std::map<std::uint32_t, std::vector<std::uint32_t>> unmarked_replies(const word::Document& doc) {
  // Finds, for each marked comment, the replies below it that have no markers anywhere, so that
  // they can be given the same range. `write_object` reads a map of this form from
  // `w.reply_marks`. A comment counts as marked as soon as a start or an end of it is found in the
  // body or in another part.
  std::set<std::uint32_t> marked;
  const auto scan = [&](const word::BlockList& blocks) {
    for (const word::SharedBlock& b : blocks)
      word::Block::for_each_paragraph(*b, [&](const word::Paragraph& p) {
        for (const InlineObject& o : p.objects) {
          if (const auto* c = o.as<InlineObject::CommentStart>()) marked.insert(c->id);
          if (const auto* c = o.as<InlineObject::CommentEnd>()) marked.insert(c->id);
        }
      });
  };
  scan(doc.body);
  for (const auto& [id, part] : doc.parts) scan(part.blocks);
  std::map<std::uint32_t, std::vector<std::uint32_t>> out;
  for (const auto& [id, c] : doc.comments) {
    // Comments that begin a thread are passed over even when unmarked, as there is no parent whose
    // place they could take.
    if (!c.parent || marked.contains(id)) continue;
    // Up the thread to a marked comment; a broken or circular thread has none.
    std::optional<std::uint32_t> at = c.parent;
    // Climbs until it meets a marked comment. If 1 is marked, 2 answers 1 and 3 answers 2, both
    // end up under 1: for 3 the climb goes to 2, finds it unmarked, and goes on to 1. The step
    // count can't pass the number of comments, so a thread that runs in a circle comes to an end.
    for (std::size_t steps = 0; at && !marked.contains(*at) && steps < doc.comments.size(); ++steps) {
      auto up = doc.comments.find(*at);
      at = up != doc.comments.end() ? up->second.parent : std::nullopt;
    }
    if (at && marked.contains(*at)) out[*at].push_back(id);
  }
  return out;
}

// Writes one story or the content of a text box, and is where `write_shape` comes back in. The
// relationships go to `rels`, which must belong to the part that `out` becomes. `body` is set for
// the main text alone, as it switches on sections and the table of contents.
void write_blocks(Writer& w, std::string& out, const word::BlockList& blocks, Rels& rels, std::uint32_t depth,
                  bool body) {
  // Content nested too deep is replaced by one empty paragraph and not just dropped, because the
  // element around it may not be empty.
  if (depth > kMaxWriteDepth) {
    write_empty_element(out, "w:p");
    return;
  }
  Context ctx{rels, depth};
  ctx.body = body;
  // A story's move ranges close at its end; a story written inside a run
  // (a text box) leaves the ranges around it open.
  std::vector<Writer::OpenMoveRange> outer = std::exchange(w.open_moves, {});
  write_block_list(w, out, blocks, ctx);
  // With no marks given, all ranges still open in this story are closed. The ranges of the story
  // around it were set aside before and come back untouched on the next line.
  update_move_ranges(w, out, {});
  w.open_moves = std::move(outer);
  // A story ends with a paragraph; in a header with none of its own, that
  // paragraph carries the watermark.
  if (blocks.empty() || blocks.back()->is_table()) {
    // The watermark is still pending here when the story had no paragraph of its own at depth 0 to
    // take it. The paragraph made for it also serves as the closing one, so no second is added.
    if (depth == 0 && w.pending_watermark) {
      write_start_tag(out, "w:p");
      out += *w.pending_watermark;
      write_end_tag(out, "w:p");
      w.pending_watermark.reset();
    } else {
      write_empty_element(out, "w:p");
    }
  }
}

}  // namespace tavix::docx_write
