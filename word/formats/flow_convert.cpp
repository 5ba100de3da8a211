/*
 * Converts between the word document and the flow model, a simpler tree of paragraphs, tables and
 * inlines shared by converters. Outward, flow_from_document walks the blocks, classifies
 * paragraphs by style and splits their text into formatted inlines, with one set of list counters
 * carried through nested tables. Inward, document_from_flow and blocks_from_flow run a DocBuilder,
 * whose BuildContext shares revisions and known comments among the body, notes and comments.
 * Comments must be added before the body, because a comment mark is kept only when its comment has
 * been built.
 */
#include "word/formats/flow_convert.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <span>
#include <string>
#include <tuple>

#include "common/text/utf8.h"
#include "word/doc/block.h"
#include "word/doc/copy_members.h"
#include "word/doc/math_linear.h"
#include "word/doc/numbering.h"
#include "word/doc/resolved_props.h"
#include "word/doc/styles.h"
#include "word/doc/table.h"
#include "word/doc/text_filters.h"
#include "word/formats/detail/converter_text.h"
#include "word/docx/personal_information.h"
#include "word/formats/flow_ops.h"
#include "common/text/ascii.h"

namespace tavix::formats {

namespace {

// Body tables have depth 0, so eight nested levels stay tables. A table at depth 8 is dissolved in
// both directions: its cells' blocks are put in order into the cell around it.
constexpr std::uint32_t kFlowTableDepth = 8;
constexpr std::uint32_t kMaxTableRows = word::TABLE_MAX_ROWS;
constexpr std::uint32_t kMaxColumns = word::TABLE_MAX_COLUMNS;

bool is_blank(std::string_view s) { return word::trim_whitespace(s).empty(); }

// These objects only mark places and show nothing, so a paragraph holding no others still counts
// as empty in classify_paragraph.
bool is_marker_object(const word::InlineObject& o) {
  using K = word::InlineObject::Kind;
  switch (o.kind()) {
    case K::FieldStart: case K::FieldEnd: case K::ControlStart: case K::ControlEnd: case K::BookmarkStart:
    case K::BookmarkEnd: case K::CommentStart: case K::CommentEnd: case K::PermStart: case K::PermEnd:
      return true;
    default:
      return false;
  }
}

// A document whose settings ask for personal information to be removed
// hands every exported file its authors as "Author" (with initials "A" on
// comments) and no creator; one that asks for dates and times to be removed
// hands on no comment or revision dates. The open document keeps both.
std::string exported_author(const word::Document& document, const std::string& author) {
  return document.settings.remove_personal_info ? std::string(kRemovedAuthor) : author;
}

std::string exported_date(const word::Document& document, const std::string& date) {
  return document.settings.remove_date_time ? std::string() : date;
}

std::optional<FlowRevision> revision_at(const word::Document& document, std::uint32_t index) {
  const std::vector<word::Revision>& revisions = document.revisions;
  // The index goes along as the id, which keeps two revisions of the same author and date apart
  // when the flow is turned back into a document.
  if (index < revisions.size())
    return FlowRevision{exported_author(document, revisions[index].author), exported_date(document, revisions[index].date),
                        index};
  // An index outside the table still gives a revision, a default one, so the text stays marked as
  // inserted or deleted although its author is unknown.
  return FlowRevision{};
}

// First the insertion, then the deletion; both are set for text that was inserted and later
// deleted.
std::pair<std::optional<FlowRevision>, std::optional<FlowRevision>> flow_revisions_of_props(
    const word::Document& document, const word::CharProps& props) {
  std::pair<std::optional<FlowRevision>, std::optional<FlowRevision>> out;
  if (props.ins) out.first = revision_at(document, *props.ins);
  if (props.del) out.second = revision_at(document, *props.del);
  return out;
}

// The format word of stored picture bytes: the kind by signature, else the
// media name's extension (1 to 5 bytes), else "png".
std::string picture_format_word(const word::MediaBytes& bytes, std::string_view media_name) {
  if (bytes) {
    const std::string_view kind = picture_kind_word(std::span<const std::uint8_t>(*bytes));
    if (!kind.empty()) return std::string(kind);
  }
  const std::size_t dot = media_name.rfind('.');
  if (dot == std::string_view::npos) return "png";
  const std::string_view ext = media_name.substr(dot + 1);
  // A name that ends in a dot gives an empty word, not "png".
  if (ext.empty()) return {};
  // "scan.JPEG" gives "jpeg"; in "scan.picture" the ending has seven bytes, is not taken for a
  // format, and "png" is used.
  if (ext.size() > 5) return "png";
  return ascii::lowered(ext);
}

std::optional<Rgb> named_highlight(word::Highlight h) {
  if (h == word::Highlight::None) return std::nullopt;
  return word::highlight_rgb(h);
}

// Gathers one paragraph into flow pieces: `pending` collects text of one format, `current` is the
// piece being filled, and `out` holds the pieces that page breaks have closed. Pending text must
// be flushed before another inline is added, or it would land after that inline; it must also be
// flushed before the page field or the format changes, because the flush stamps both on it.
struct ParagraphBuilder {
  const word::Document& doc;
  FlowKeep keep;
  FlowBlocks out;
  FlowParagraph current;
  std::string pending;
  // The page field whose stored result the text is being read in, and the
  // fields open inside its result.
  std::optional<std::string> page_field;
  std::size_t inner_fields = 0;

  void flush(const FlowFormat& format) {
    // Text read inside a page field's result carries the field's instruction in its format, from
    // which DocBuilder makes a field again.
    if (page_field && !pending.empty()) {
      FlowFormat f = format;
      f.field = page_field;
      FlowParagraph::push_text(current.inlines, pending, f);
    } else {
      FlowParagraph::push_text(current.inlines, pending, format);
    }
    pending.clear();
  }

  // Starts a new piece at a page break inside the text. The caller flushes first, or the text
  // before the break would move to the new page. "A", break, "B" gives two paragraphs, the second
  // with page_break_before.
  void split_at_page_break() {
    FlowParagraph next;
    copy_members(next, current, &FlowParagraph::kind, &FlowParagraph::heading_level, &FlowParagraph::keep_with_next,
                 &FlowParagraph::align, &FlowParagraph::borders);
    next.page_break_before = true;
    // With nothing before the break no empty paragraph is emitted; the new piece simply takes
    // over, still as the list item itself.
    if (current.inlines.empty()) {
      next.list = current.list;
    } else {
      // The part after the break stays in its list item.
      if (current.list) {
        next.list = current.list;
        // Marked as a continuation so that one item cut by a page break is not taken for two.
        next.list->continued = true;
        next.list->restart = false;
      }
      out.emplace_back(std::move(current));
    }
    current = std::move(next);
  }

  void add_object(const word::InlineObject& object, const FlowFormat& format) {
    using word::InlineObject;
    if (const auto* image = object.as<InlineObject::Image>()) {
      // Returns before the flush, so a hidden picture doesn't cut the text around it in two.
      if (image->float_.hidden) return;
      flush(format);
      const auto it = doc.media.find(image->media);
      if (it != doc.media.end()) {
        FlowPicture picture{picture_format_word(it->second, image->media), image->alt, it->second, image->w, image->h};
        // Only a floating picture gets an anchor; its absence means that the picture stands in the
        // line.
        if (image->float_.wrap != word::WrapKind::Inline) picture.anchor = image->float_;
        current.inlines.emplace_back(std::move(picture));
      } else {
        // Without stored bytes the alternative text stands in the picture's place as ordinary
        // text.
        pending += image->alt;
      }
    } else if (const auto* graphic = object.as<InlineObject::Graphic>()) {
      if (graphic->float_.hidden) return;
      flush(format);
      // Of a graphic only the alternative text goes on; when that is blank the graphic leaves
      // nothing.
      if (!is_blank(graphic->alt)) current.inlines.emplace_back(FlowGraphicText{graphic->alt});
    } else if (const auto* field = object.as<InlineObject::Field>()) {
      // A page field with a result keeps its instruction. Other fields, and those met inside an
      // open page field, become the plain text of their result.
      if (!page_field && !page_field_keyword(field->instr).empty() && !field->result.empty()) {
        flush(format);
        FlowFormat f = format;
        f.field = std::string(word::trim_whitespace(field->instr));
        FlowParagraph::push_text(current.inlines, field->result, f);
      } else {
        pending += field->result;
      }
    } else if (const auto* start = object.as<InlineObject::FieldStart>()) {
      if (page_field) {
        // Fields inside the page field are counted so that their ends aren't taken for its own.
        // Page start, inner start, end, end: the count goes to 1, back to 0, and only the second
        // end closes the page field.
        ++inner_fields;
      } else if (!page_field_keyword(start->instr).empty()) {
        // Flushed before page_field is set, so the text ahead of the field doesn't become part of
        // its result.
        flush(format);
        page_field = std::string(word::trim_whitespace(start->instr));
      }
    } else if (object.is<InlineObject::FieldEnd>()) {
      if (inner_fields > 0) {
        --inner_fields;
      } else if (page_field) {
        // Flushed while page_field is still set, so the result just read is stamped with it.
        flush(format);
        page_field.reset();
      }
    } else if (const auto* bookmark = object.as<InlineObject::BookmarkStart>()) {
      // Word keeps this bookmark for the last editing position; it is no target of the author's.
      if (bookmark->name == "_GoBack") return;
      flush(format);
      current.inlines.emplace_back(FlowBookmark{bookmark->name});
    } else if (const auto* eq = object.as<InlineObject::Equation>()) {
      flush(format);
      // The stored linear form is preferred; it is worked out from the formula's structure only
      // when empty.
      current.inlines.emplace_back(FlowMath{eq->linear.empty() ? word::math_to_linear(eq->math) : eq->linear, eq->display});
    } else if (const auto* ruby = object.as<InlineObject::Ruby>()) {
      // Only the base text goes on; the reading set above it has no place in the flow.
      pending += ruby->base;
    } else if (object.is<InlineObject::PositionalTab>()) {
      pending += '\t';
    } else if (const auto* opaque = object.as<InlineObject::Opaque>()) {
      pending += opaque->text;
    } else if (const auto* note = object.as<InlineObject::NoteRef>()) {
      add_note(*note, format);
    } else if (const auto* start = object.as<InlineObject::CommentStart>()) {
      add_comment_mark(start->id, false, format);
    } else if (const auto* end = object.as<InlineObject::CommentEnd>()) {
      add_comment_mark(end->id, true, format);
    }
  }

  // A note's own mark inside its text is implied by the note and left out.
  void add_note(const word::InlineObject::NoteRef& note, const FlowFormat& format) {
    if (!keep.notes || keep.in_note) return;
    const auto it = doc.parts.find(note.id);
    if (it == doc.parts.end()) return;
    const bool endnote = note.kind == word::NoteKind::Endnote;
    // A reference whose part is missing or is of the other note kind leaves no note behind.
    if (it->second.kind != (endnote ? word::PartKind::endnote : word::PartKind::footnote)) return;
    flush(format);
    FlowKeep inner = keep;
    // The copy marks everything below as note text, so a note reference inside the note is skipped
    // and the recursion ends after one level.
    inner.in_note = true;
    current.inlines.emplace_back(FlowNote::make(endnote, flow_from_blocks(doc, it->second.blocks, 0, inner)));
  }

  void add_comment_mark(std::uint32_t id, bool end, const FlowFormat& format) {
    // A mark whose id has no comment in the document is left out, so the flow holds no mark
    // without its comment.
    if (!keep.notes || keep.in_note || !doc.comments.contains(id)) return;
    flush(format);
    current.inlines.emplace_back(FlowCommentMark{id, end});
  }
};

}  // namespace

// Works out the visible format from the character style chain and the run's own properties. The
// paragraph style's character settings are not merged in; they belong to the paragraph's kind.
// flow_from_paragraph uses it for the present format and for the earlier one of a tracked change.
FlowFormat flow_format_from_char_props(const word::Document& document, const word::CharProps& props,
                                       bool in_code_paragraph) {
  word::CharProps eff;
  if (props.style) {
    for (const word::Style* s : document.styles->based_on_chain(*props.style)) {
      if (s->kind == word::StyleKind::Character) eff.apply(s->chr);
    }
  }
  // The run's own properties go on last, over those of the styles.
  eff.apply(props);
  // A monospaced font marks inline code only outside code paragraphs. There, and for inline code
  // itself, the font name is left out because the kind already tells it.
  const bool code = !in_code_paragraph && eff.font && is_monospace_font(*eff.font);
  FlowFormat f;
  if (eff.link) f.link = eff.link;
  if (!in_code_paragraph && !code) f.font = eff.display_font();
  f.size = eff.size;
  if (eff.color && !eff.color->is_auto) f.color = eff.color->rgb;
  if (eff.highlight) f.background = named_highlight(*eff.highlight);
  // Highlight comes first; shading serves when there is none, also when the highlight is
  // explicitly "None".
  if (!f.background && eff.shading) f.background = eff.shading;
  f.bold = eff.bold.value_or(false);
  f.italic = eff.italic.value_or(false);
  // A link's underline is left out, as it goes with being a link and is not formatting of the
  // author's.
  f.underline = eff.underline && *eff.underline != word::Underline::None && !eff.link;
  f.strike = eff.strike.value_or(false) || eff.double_strike.value_or(false);
  f.code = code;
  f.superscript = eff.vert_align == word::VertAlign::Superscript;
  f.subscript = eff.vert_align == word::VertAlign::Subscript;
  return f;
}

// Sorts a paragraph into one kind; the first test that fits wins, so a Title style with an outline
// level is a heading. `empty` is passed in because the caller knows the content, and it matters
// only for a rule.
FlowClass classify_paragraph_props(const word::Document& document, const word::ParaProps& props, bool empty) {
  const word::StyleSheet& sheet = *document.styles;
  const word::ResolvedPara resolved = sheet.resolved_para_props_wrapper(props);
  const std::string style_id = props.style ? *props.style : std::string("Normal");
  const auto chain = sheet.based_on_chain(style_id);
  const auto chain_has = [&](std::string_view id) {
    return std::any_of(chain.begin(), chain.end(), [&](const word::Style* s) { return s->id == id; });
  };
  FlowClass c;
  if (resolved.outline_level) {
    c.kind = FlowParagraphKind::Heading;
    // Outline levels count from 0 and headings from 1 to 6: level 0 gives heading 1, level 7 gives
    // min(8, 6) = 6.
    c.heading_level = static_cast<std::uint8_t>(std::min<unsigned>(*resolved.outline_level + 1u, 6u));
  } else if (chain_has("Title")) {
    c.kind = FlowParagraphKind::Title;
  } else if (chain_has("IntenseQuote") || chain_has("Quote")) {
    c.kind = FlowParagraphKind::Quote;
  } else if (std::any_of(chain.begin(), chain.end(), [](const word::Style* s) {
               // A code style may be known by its id or its display name. The paragraph's own
               // style id is tested besides the chain, so it counts even where the chain doesn't
               // hold it.
               return is_code_style_name(s->id) || is_code_style_name(s->name);
             }) ||
             is_code_style_name(style_id)) {
    c.kind = FlowParagraphKind::Code;
  } else if (empty && resolved.borders && resolved.borders->bottom && resolved.borders->bottom->visible()) {
    // An empty paragraph with a visible bottom border is a horizontal rule, the same form in which
    // para_props_from_flow writes one.
    c.kind = FlowParagraphKind::Rule;
  }
  if (resolved.numbering) {
    const word::Level* level = document.numbering->level(resolved.numbering->num, resolved.numbering->level);
    // A level that shows no label (format "none": the outline numbering
    // other programs give headings) puts the paragraph in no list, as the
    // pages show it.
    if (level != nullptr &&
        document.numbering->has_label(resolved.numbering->num, resolved.numbering->level)) {
      FlowList list;
      // The level's first number, for now; number_list_item replaces it in ordered items with the
      // number shown.
      list.start = level->start;
      list.level = std::min<std::uint8_t>(resolved.numbering->level, 8);
      list.ordered = level->format != word::NumFormat::Bullet;
      c.list = list;
    }
  }
  return c;
}

// Gives the alignment that the document's own style for this kind sets. None covers three cases: a
// kind without such a style, a style that the document lacks, and plain left alignment.
std::optional<Align> kind_style_align(const word::Document& document, FlowParagraphKind kind,
                                      std::uint8_t heading_level) {
  std::string id;
  switch (kind) {
    // Levels outside the range are pulled in: 0 asks for "Heading1" and 9 for "Heading6".
    case FlowParagraphKind::Heading: id = "Heading" + std::to_string(std::clamp<unsigned>(heading_level, 1, 6)); break;
    case FlowParagraphKind::Title: id = "Title"; break;
    case FlowParagraphKind::Quote: id = "Quote"; break;
    case FlowParagraphKind::Code: id = "Code"; break;
    default: return std::nullopt;
  }
  const word::StyleSheet& sheet = *document.styles;
  if (!sheet.find(id)) return std::nullopt;
  word::ParaProps props;
  props.style = id;
  const Align align = sheet.resolved_para_props_wrapper(props).align;
  if (align == Align::Left) return std::nullopt;
  return align;
}

FlowClass classify_paragraph(const word::Document& document, const word::Paragraph& paragraph) {
  // Blank text is not enough: a picture also fills a paragraph, while a bookmark or a comment mark
  // doesn't. A bottom border under a lone bookmark is therefore still a rule.
  bool empty = is_blank(paragraph.visible_text());
  if (empty) {
    for (const word::InlineObject& o : paragraph.objects) {
      if (!is_marker_object(o)) {
        empty = false;
        break;
      }
    }
  }
  return classify_paragraph_props(document, *paragraph.props, empty);
}

// Turns one paragraph into one or more pieces, cut at page breaks. The runs give lengths in bytes
// over the shared text, and the n-th object marker in that text stands for the n-th entry of
// `objects`. The last piece receives what belongs to the paragraph's end: the revisions of its
// mark, the tracked property change and the section break.
FlowBlocks flow_from_paragraph(const word::Document& document, const word::Paragraph& paragraph, FlowKeep keep) {
  const bool keep_revisions = keep.revisions;
  const FlowClass cls = classify_paragraph(document, paragraph);
  const word::ParaProps& props = *paragraph.props;
  ParagraphBuilder b{document, keep, {}, {}, {}};
  b.current.kind = cls.kind;
  b.current.heading_level = cls.heading_level;
  b.current.list = cls.list;
  // Borders, alignment, page break and keep-with-next are read from the paragraph's own
  // properties, not through its style. A rule's border is left out because the kind already says
  // it.
  if (cls.kind != FlowParagraphKind::Rule && props.borders && props.borders->any_visible()) b.current.borders = props.borders;
  b.current.align = props.align;
  b.current.page_break_before = props.page_break_before.value_or(false);
  b.current.keep_with_next = props.keep_next.value_or(false);
  const bool code_paragraph = cls.kind == FlowParagraphKind::Code;

  const std::string& text = paragraph.text;
  std::uint64_t pos = 0;
  std::size_t object_index = 0;
  // The end of the text counts as a boundary; elsewhere the byte must not be in the middle of a
  // UTF-8 character.
  const auto on_boundary = [&](std::size_t at) {
    return at >= text.size() || !utf8::is_continuation(text[at]);
  };
  for (const word::Run& run : paragraph.runs) {
    const std::uint64_t begin64 = pos;
    // A run longer than the whole text sets the position one past the end. With 5 bytes of text
    // and runs of 3 and 9, the second moves pos to 6 and is skipped, as are the runs after it. The
    // comparison before the addition also keeps a huge length from wrapping round.
    pos = run.len > text.size() ? text.size() + std::uint64_t(1) : pos + run.len;
    if (pos > text.size()) continue;
    const std::size_t run_start = static_cast<std::size_t>(begin64);
    const std::size_t end = static_cast<std::size_t>(pos);
    // A run that begins or ends inside a character is skipped, since its bytes would not be valid
    // UTF-8 by themselves.
    if (!on_boundary(run_start) || !on_boundary(end)) continue;
    const word::CharProps& rp = *run.props;
    const bool hidden = rp.hidden.value_or(false);
    // Hidden runs lose text and objects. Deleted runs always lose their objects, but keep their
    // text when revisions are kept: a deleted word is then exported as a deletion, a deleted
    // picture not at all.
    const bool skip_objects = hidden || rp.del.has_value();
    const bool drop_text = hidden || (rp.del.has_value() && !keep_revisions);
    FlowFormat format = flow_format_from_char_props(document, rp, code_paragraph);
    if (keep_revisions) {
      std::tie(format.insertion, format.deletion) = flow_revisions_of_props(document, rp);
      if (rp.fmt_change) {
        auto change = std::make_unique<FlowFormatChange>();
        change->earlier = flow_format_from_char_props(document, rp.fmt_change->old, code_paragraph);
        // When the index is outside the table the change keeps a default revision, so the earlier
        // format is still handed on.
        if (rp.fmt_change->rev < document.revisions.size()) {
          change->revision = *revision_at(document, rp.fmt_change->rev);
        }
        format.format_change = std::move(change);
      }
    }
    std::size_t i = run_start;
    while (i < end) {
      const auto d = utf8::decode(text, i);
      // A form feed in the text is a page break. In a hidden or deleted run it is passed over
      // without splitting.
      if (d.valid && d.code == 0x0C) {
        if (!skip_objects) {
          b.flush(format);
          b.split_at_page_break();
        }
      } else if (d.valid && d.code == 0xFFFC) {
        // Counted also when the object is skipped; otherwise the next marker would pick up this
        // object instead of its own.
        const std::size_t k = object_index++;
        if (!skip_objects && k < paragraph.objects.size()) b.add_object(paragraph.objects[k], format);
      } else if (!drop_text) {
        b.pending.append(text, i, d.length);
      }
      i += d.length;
    }
    // Flushed at the end of the run because the next one may have another format.
    if (!drop_text) b.flush(format);
    b.pending.clear();
  }

  FlowParagraph& last = b.current;
  if (keep_revisions) {
    std::tie(last.mark_insert, last.mark_delete) = flow_revisions_of_props(document, *paragraph.mark);
    if (props.fmt_change) {
      auto change = std::make_unique<FlowParagraphChange>();
      if (props.fmt_change->rev < document.revisions.size()) {
        change->revision = *revision_at(document, props.fmt_change->rev);
      }
      const word::ParaProps& old = props.fmt_change->old;
      // The earlier properties are classified by the same rules, with a last piece without inlines
      // counting as empty.
      const FlowClass earlier = classify_paragraph_props(document, old, last.inlines.empty());
      change->earlier.kind = earlier.kind;
      change->earlier.heading_level = earlier.heading_level;
      change->earlier.list = earlier.list;
      change->earlier.page_break_before = old.page_break_before.value_or(false);
      change->earlier.align = old.align;
      last.props_change = std::move(change);
    }
  }
  if (paragraph.section) last.section = *paragraph.section;
  b.out.emplace_back(std::move(last));
  // `out` is a member of a local object, which a plain return would copy, so the move is written
  // out.
  return std::move(b.out);
}

namespace {

// Rows below `r` whose cell at grid column g continues a vertical merge.
std::uint32_t restart_rowspan(const word::Table& t, std::size_t r, std::size_t c) {
  // The merge is followed by grid column, not by cell index, because rows may have different spans
  // above the same column. A restarting cell with two continuing cells below it gives 3; the first
  // row that is too short or doesn't continue ends the count.
  const std::uint32_t g = t.cell_grid_start(r, c);
  std::uint32_t span = 1;
  for (std::size_t k = r + 1; k < t.rows.size(); ++k) {
    if (!t.row_reaches_column(k, g)) break;
    const auto covering = t.cell_covering(k, g);
    if (!covering || t.rows[k].cells[covering->first].props->vmerge != word::VMerge::Continue) break;
    ++span;
  }
  return span;
}

// The number the list item shows, counted as the pages count it, and its
// level's number form, go on the piece that carries the item.
void number_list_item(const word::Document& document, const word::Paragraph& paragraph, word::ListCounters& numbers,
                      FlowBlocks& pieces) {
  FlowList* list = nullptr;
  // Only the first piece with a list is numbered; those after a page break continue the same item.
  for (FlowBlock& piece : pieces) {
    if (FlowParagraph* fp = piece.paragraph(); fp && fp->list) {
      list = &*fp->list;
      break;
    }
  }
  // A paragraph classified as outside lists returns here and leaves the counters as they were.
  if (list == nullptr) return;
  const auto numbering = document.styles->resolved_para_props_wrapper(*paragraph.props).numbering;
  if (!numbering) return;
  const word::Numbering& lists = *document.numbering;
  // The call matters for what it does to `numbers`, whose counters are read below. Items must
  // therefore pass through in document order, and bullets too, which is why the test for an
  // ordered item comes only after it.
  if (!lists.label_text(numbers, numbering->num, numbering->level)) return;
  const word::AbstractNum* abstract = lists.abstract_for(numbering->num);
  const auto counts = abstract ? numbers.counters.find(abstract->id) : numbers.counters.end();
  if (counts == numbers.counters.end()) return;
  // The counter of the item's own level, with 8 as the deepest: an item at level 1 reads the
  // second entry.
  const std::uint32_t number = counts->second[std::min<std::uint32_t>(numbering->level, 8)];
  if (!list->ordered) return;
  list->start = number;
  if (const word::Level* level = lists.level(numbering->num, numbering->level))
    list->format = flow_level_format(level->format, list->level);
}

void append_flow_blocks(const word::Document& document, const word::BlockList& blocks, std::uint32_t depth,
                        FlowKeep keep, FlowBlocks& out, word::ListCounters& numbers);

FlowBlocks counted_flow_blocks(const word::Document& document, const word::BlockList& blocks, std::uint32_t depth,
                               FlowKeep keep, word::ListCounters& numbers) {
  FlowBlocks out;
  append_flow_blocks(document, blocks, depth, keep, out, numbers);
  return out;
}

void append_flow_blocks(const word::Document& document, const word::BlockList& blocks, std::uint32_t depth,
                        FlowKeep keep, FlowBlocks& out, word::ListCounters& numbers) {
  for (const word::SharedBlock& handle : blocks) {
    const word::Block& block = *handle;
    if (const word::Paragraph* p = block.para()) {
      FlowBlocks pieces = flow_from_paragraph(document, *p, keep);
      // Run straight after the conversion and before the next block, so the counters advance in
      // reading order.
      number_list_item(document, *p, numbers, pieces);
      for (FlowBlock& piece : pieces) out.push_back(std::move(piece));
      continue;
    }
    const word::Table& t = *block.table();
    // At the limit the cells' blocks go straight into `out`. The depth passed on stays at the
    // limit, so tables deeper still are dissolved too.
    if (depth >= kFlowTableDepth) {
      for (const word::Row& row : t.rows) {
        for (const word::Cell& cell : row.cells)
          append_flow_blocks(document, cell.blocks, kFlowTableDepth, keep, out, numbers);
      }
      continue;
    }
    FlowTable ft;
    ft.rows.reserve(t.rows.size());
    bool cell_borders = false;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      const word::Row& row = t.rows[r];
      FlowRow frow;
      frow.reserve(row.cells.size());
      // A row is a header when marked so, or when it is the first and the table's look asks for a
      // header row. The second way needs at least two rows, since a lone row would leave a header
      // with no body.
      const bool header = row.props.header || (r == 0 && t.props.look.header_row && t.rows.size() >= 2);
      for (std::size_t c = 0; c < row.cells.size(); ++c) {
        const word::Cell& cell = row.cells[c];
        const word::CellProps& cp = *cell.props;
        FlowCell fc;
        // The same counters go into the cell, so a list that runs through table cells keeps
        // counting.
        fc.blocks = counted_flow_blocks(document, cell.blocks, depth + 1, keep, numbers);
        fc.borders = cp.borders;
        if (cp.borders && cp.borders->any_visible()) cell_borders = true;
        if (cp.shading && !cp.shading->is_auto) fc.shading = cp.shading->rgb;
        fc.colspan = cell.span();
        // Only the cell that opens a merge has its height measured. Continuing cells stay in their
        // rows, flagged, so the columns after them don't shift.
        fc.rowspan = cp.vmerge == word::VMerge::Restart ? restart_rowspan(t, r, c) : 1;
        fc.continuation = cp.vmerge == word::VMerge::Continue;
        fc.header = header;
        frow.push_back(std::move(fc));
      }
      ft.rows.push_back(std::move(frow));
    }
    ft.widths = t.grid;
    // A table style may bring borders of its own, so "no borders" is claimed only without a style
    // and with no visible border on the table or its cells.
    ft.no_borders = !t.props.style && (!t.props.borders || !t.props.borders->any_visible()) && !cell_borders;
    out.emplace_back(std::move(ft));
  }
}

}  // namespace

FlowBlocks flow_from_blocks(const word::Document& document, const word::BlockList& blocks, std::uint32_t depth,
                            FlowKeep keep) {
  // Fresh counters for each call: the body, each note and each comment number their lists
  // independently.
  word::ListCounters numbers;
  FlowBlocks out = counted_flow_blocks(document, blocks, depth, keep, numbers);
  // Comes last because it works on the finished blocks, whose ordered items now hold the numbers
  // they show.
  set_list_starts_from_numbers(out);
  return out;
}

FlowDocument flow_from_document(const word::Document& document, bool keep_revisions) {
  return flow_from_document(document, FlowKeep{keep_revisions, false, false});
}

FlowDocument flow_from_document(const word::Document& document, FlowKeep keep) {
  FlowDocument flow;
  // A set flag from the caller would drop the body's own notes and comment marks.
  keep.in_note = false;
  flow.blocks = flow_from_blocks(document, document.body, 0, keep);
  if (keep.notes) {
    FlowKeep inner = keep;
    // Comment texts are read like note texts, so note references and comment marks inside them are
    // left out.
    inner.in_note = true;
    for (const auto& [id, comment] : document.comments) {
      const std::string initials = document.settings.remove_personal_info ? std::string(kRemovedInitials) : comment.initials;
      FlowComment c{id, exported_author(document, comment.author), initials, exported_date(document, comment.date),
                    comment.parent, {}};
      const auto part = document.parts.find(comment.part);
      // A comment whose part is missing is still handed on, with author and date but no text.
      if (part != document.parts.end()) c.blocks = flow_from_blocks(document, part->second.blocks, 0, inner);
      flow.comments.push_back(std::move(c));
    }
  }
  flow.title = document.core.title;
  if (!document.settings.remove_personal_info) flow.author = document.core.creator;
  flow.subject = document.core.subject;
  flow.keywords = document.core.keywords;
  flow.description = document.core.description;
  flow.created = document.core.created;
  return flow;
}

// ---------------------------------------------------------------------------
// Flow model to document

word::CharProps char_props_from_format(const FlowFormat& f) {
  // The way back from flow_format_from_char_props. Links, fonts and sizes are checked here because
  // a reader may have taken them from any file; revisions are added by DocBuilder::run_props.
  word::CharProps p;
  // Inline code fixes the font and wins over a font named in the format. Courier New is also what
  // run_props looks for in code paragraphs.
  if (f.code) p.font = "Courier New";
  else if (f.font && !f.font->empty()) p.font = f.font;
  if (f.link && !f.link->empty()) p.link = f.link;
  // A size that is not finite or lies outside 1 to 1638 points is left out, not pulled in, so the
  // style's size applies.
  if (f.size && std::isfinite(*f.size) && *f.size >= 1.0f && *f.size <= 1638.0f) p.size = f.size;
  if (f.color) p.color = word::Color::of(*f.color);
  // Backgrounds come back as shading, which takes any colour, also where a highlight was read.
  if (f.background) p.shading = f.background;
  // Switches are set only when on. An absent property leaves the style's value in force, while an
  // explicit false would override it.
  if (f.bold) p.bold = true;
  if (f.italic) p.italic = true;
  if (f.strike) p.strike = true;
  if (f.underline) p.underline = word::Underline::Single;
  if (f.superscript) p.vert_align = word::VertAlign::Superscript;
  else if (f.subscript) p.vert_align = word::VertAlign::Subscript;
  if (f.small_caps) p.small_caps = true;
  return p;
}

namespace {

// What makes two flow revisions the same entry in the document's table. The kind is part of it, so
// an insertion and a deletion by one author at one time are two entries.
struct RevisionKey {
  word::RevisionKind kind;
  std::string author, date;
  std::optional<std::uint32_t> id;
  friend auto operator<=>(const RevisionKey&, const RevisionKey&) = default;
};

struct BuildContext {
  word::Document& doc;
  std::map<RevisionKey, std::uint32_t> revisions;
  std::set<std::uint32_t> comments;  // the comments this build made

  // Returns the index of an equal revision or appends a new one. Runs that share author, date,
  // kind and id thus point to a single entry instead of filling the table with copies.
  std::uint32_t intern(word::RevisionKind kind, const FlowRevision& r) {
    RevisionKey key{kind, r.author, r.date, r.id};
    const auto it = revisions.find(key);
    if (it != revisions.end()) return it->second;
    const std::size_t n = doc.revisions.size();
    const std::uint32_t index = n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(n);
    doc.revisions.push_back(word::Revision{kind, r.author, r.date, std::nullopt});
    revisions.emplace(std::move(key), index);
    return index;
  }
};

// Looks into table cells as well, down to the depth limit. `level` counts only for headings, so a
// search for code paragraphs passes 0.
bool blocks_contain_kind(const FlowBlocks& blocks, FlowParagraphKind kind, std::uint8_t level, std::uint32_t depth) {
  if (depth > kFlowTableDepth) return false;
  for (const FlowBlock& b : blocks) {
    if (const FlowParagraph* p = b.paragraph()) {
      if (p->kind == kind && (kind != FlowParagraphKind::Heading || p->heading_level == level)) return true;
    } else {
      for (const FlowRow& row : b.table()->rows) {
        for (const FlowCell& cell : row) {
          if (blocks_contain_kind(cell.blocks, kind, level, depth + 1)) return true;
        }
      }
    }
  }
  return false;
}

struct ListItem {
  std::uint32_t start;
  std::uint8_t level;
  bool ordered;
  std::optional<word::NumFormat> format;
};

ListItem list_item(const FlowList& list) { return {list.start, list.level, list.ordered, list.format}; }

// The level text's number in the form of the format, as "%N." takes it.
bool is_flow_number_format(word::NumFormat f) {
  using word::NumFormat;
  return f == NumFormat::Decimal || f == NumFormat::LowerLetter || f == NumFormat::UpperLetter ||
         f == NumFormat::LowerRoman || f == NumFormat::UpperRoman;
}

// Adds one numbering definition for a whole run of list items and returns the id its paragraphs
// use. It must be called once per run, since each call starts a new list.
std::uint32_t add_list_numbering(word::Document& doc, const std::vector<ListItem>& items) {
  const auto numbered = word::nine_levels(word::ListTemplate{word::ListTemplate::Kind::Numbered, 0});
  const auto bullets = word::nine_levels(word::ListTemplate{word::ListTemplate::Kind::Bullet, 0});
  std::array<std::optional<bool>, 9> ordered{};
  std::array<std::optional<std::uint32_t>, 9> starts{};
  std::array<std::optional<word::NumFormat>, 9> formats{};
  for (const ListItem& item : items) {
    const std::size_t l = std::min<std::size_t>(item.level, 8);
    // The first item at a level decides for that level. Items of level 0 starting at 3, level 1
    // with a bullet and level 0 starting at 4 give a numbered level 0 from 3 and a bulleted level
    // 1; the 4 is not used as a start.
    if (!ordered[l]) {
      ordered[l] = item.ordered;
      starts[l] = item.start;
      // Number forms outside the five simple ones are not taken over; the template's form then
      // stays.
      if (item.ordered && item.format && is_flow_number_format(*item.format)) formats[l] = item.format;
    }
  }
  const bool first_ordered = !items.empty() && items.front().ordered;
  word::AbstractNum abstract;
  abstract.levels = list_levels_from_templates(0, 9, ordered, first_ordered, numbered, bullets, starts);
  for (std::size_t l = 0; l < abstract.levels.size() && l < formats.size(); ++l) {
    // Put over the template's levels after they are built; only the form of the number changes.
    if (formats[l]) abstract.levels[l].format = *formats[l];
  }
  word::Numbering& numbering = doc.numbering.mut();
  std::uint32_t abstract_id = 0;
  // One above the highest id in use: 0 and 4 give 5, an empty list gives 0. Gaps are not filled,
  // so no new id can meet an old one.
  for (const auto& a : numbering.abstracts) abstract_id = std::max(abstract_id, a.id + 1);
  // Starts at 1 because numbering id 0 means "no list" in WordprocessingML.
  std::uint32_t num_id = 1;
  for (const auto& n : numbering.nums) num_id = std::max(num_id, n.id + 1);
  abstract.id = abstract_id;
  numbering.abstracts.push_back(std::move(abstract));
  numbering.nums.push_back(word::Num{num_id, abstract_id, {}, {}});
  return num_id;
}

// Used for the present state of a paragraph and for the earlier one of a tracked change. The style
// ids set here are the ones classify_paragraph_props recognises when the document is read back.
word::ParaProps para_props_from_flow(const FlowParagraph& p, bool in_list, std::uint32_t num_id) {
  word::ParaProps props;
  switch (p.kind) {
    case FlowParagraphKind::Heading: {
      const unsigned level = std::clamp<unsigned>(p.heading_level, 1, 6);
      props.style = "Heading" + std::to_string(level);
      break;
    }
    case FlowParagraphKind::Title: props.style = "Title"; break;
    case FlowParagraphKind::Quote: props.style = "Quote"; break;
    case FlowParagraphKind::Code: props.style = "Code"; break;
    default: break;
  }
  // A rule has no paragraph style; it is stored as a thin grey bottom border, which an empty
  // paragraph is later recognised by.
  if (p.kind == FlowParagraphKind::Rule) {
    word::Borders borders;
    borders.bottom = word::Border{word::BorderStyle::Single, 0.75f, Rgb{0xA0, 0xA0, 0xA0}, 1.0f};
    props.borders = borders;
  } else if (p.borders) {
    props.borders = p.borders;
  }
  if (p.list && in_list) {
    // Only an item without a style gets this one: a numbered heading stays a heading.
    if (!props.style) props.style = "ListParagraph";
    // Levels deeper than 8 share the ninth and last level of the definition.
    props.numbering = word::NumRef{num_id, std::min<std::uint8_t>(p.list->level, 8)};
  }
  props.space_before = p.space_before;
  props.space_after = p.space_after;
  props.indent_left = p.indent_left;
  props.indent_right = p.indent_right;
  props.indent_first = p.indent_first;
  props.line_spacing = p.line_spacing;
  props.align = p.align;
  if (p.page_break_before) props.page_break_before = true;
  return props;
}

// Adds text or one object to the paragraph. With an object the text argument is ignored and a
// single marker goes in, which keeps markers and objects in step.
void append_inline(word::Paragraph& para, std::string_view text, const word::CharProps& props,
                   std::optional<word::InlineObject> object) {
  std::string stripped;
  if (object) {
    para.objects.push_back(std::move(*object));
    stripped = std::string(word::OBJECT_MARKER);
  } else {
    // Marker characters in foreign text must go, as each would claim an object that isn't there
    // and shift those after it. Text made of nothing else adds no run.
    stripped = strip_object_replacement(text);
    if (stripped.empty()) return;
  }
  para.text += stripped;
  if (!para.runs.empty() && *para.runs.back().props == props) {
    // Run lengths are counted in bytes: "é" in UTF-8 adds 2. Joining equal neighbours keeps one
    // format in one run.
    para.runs.back().len += stripped.size();
  } else {
    para.runs.push_back(word::Run{stripped.size(), props});
  }
}

float clamp_picture_side(float v) {
  // A side that is not a finite number becomes 72, which std::clamp could not mend for NaN; others
  // are held in range, so 2000 becomes 1584.
  if (!std::isfinite(v)) v = 72;
  return std::clamp(v, 1.0f, 1584.0f);
}

// Builds document blocks for one text: the body, a note or a comment. Nested builders share `ctx`,
// so revisions, numbering and parts go into the same document, while their own settings keep notes
// out of notes.
struct DocBuilder {
  BuildContext& ctx;
  bool notes_allowed = true;                  // false in headers, footers, notes and comments
  std::optional<word::NoteKind> note_text;    // building a note's text
  std::optional<std::uint32_t> pending_self;  // the note's own mark, put before its first paragraph

  word::CharProps run_props(const FlowFormat& f, bool code_paragraph) {
    word::CharProps p = char_props_from_format(f);
    // In a code paragraph the font comes from the Code style, so the same font on the run would
    // only repeat it.
    if (code_paragraph && p.font == std::optional<std::string>("Courier New")) p.font.reset();
    if (f.insertion) p.ins = ctx.intern(word::RevisionKind::insert, *f.insertion);
    if (f.deletion) p.del = ctx.intern(word::RevisionKind::remove, *f.deletion);
    if (f.format_change) {
      word::CharProps old = char_props_from_format(f.format_change->earlier);
      if (code_paragraph && old.font == std::optional<std::string>("Courier New")) old.font.reset();
      p.fmt_change = word::Boxed<word::PropChange<word::CharProps>>::make(word::PropChange<word::CharProps>{ctx.intern(word::RevisionKind::format, f.format_change->revision),
                                                       std::move(old)});
    }
    return p;
  }

  word::Paragraph paragraph(const FlowParagraph& fp, bool in_list, std::uint32_t num_id) {
    word::Paragraph para;
    word::ParaProps props = para_props_from_flow(fp, in_list, num_id);
    if (fp.props_change) {
      const FlowParagraph& earlier = fp.props_change->earlier;
      std::uint32_t earlier_num = 0;
      bool earlier_in_list = false;
      if (earlier.list) {
        earlier_in_list = true;
        // If the item is in a list of the same kind as before, its earlier state uses the present
        // numbering. A change from bullet to number needs a one-item definition for the old
        // bullet.
        if (in_list && fp.list && fp.list->ordered == earlier.list->ordered) {
          earlier_num = num_id;
        } else {
          earlier_num = add_list_numbering(ctx.doc, {list_item(*earlier.list)});
        }
      }
      props.fmt_change = word::Boxed<word::PropChange<word::ParaProps>>::make(word::PropChange<word::ParaProps>{
          ctx.intern(word::RevisionKind::format, fp.props_change->revision),
          para_props_from_flow(earlier, earlier_in_list, earlier_num)});
    }
    if (fp.keep_with_next) props.keep_next = true;
    // Note text gets its usual style only where the flow gave none, so a heading or quote inside a
    // note keeps its own.
    if (note_text && !props.style) {
      props.style = *note_text == word::NoteKind::Endnote ? "EndnoteText" : "FootnoteText";
    }
    para.props = std::move(props);
    // The note's own mark goes ahead of the first paragraph's text. The reset keeps it from being
    // repeated in the paragraphs that follow.
    if (pending_self && note_text) {
      append_inline(para, {}, note_mark_props(*note_text),
                    word::InlineObject(word::InlineObject::NoteRef{*note_text, *pending_self, {}}));
      pending_self.reset();
    }
    if (fp.section) para.section = *fp.section;
    const bool code = fp.kind == FlowParagraphKind::Code;
    for (const FlowInline& inl : fp.inlines) {
      if (const auto* t = std::get_if<FlowText>(&inl)) {
        // Text whose field is not a known page field is written as ordinary text in the branch
        // below.
        if (t->format.field && !page_field_keyword(*t->format.field).empty()) {
          // A page field with its stored result.
          word::InlineObject::Field field;
          // The instruction is trimmed and then given one space on either side, so its spacing
          // doesn't depend on the source.
          field.instr = " " + std::string(word::trim_whitespace(clean_export_text(*t->format.field))) + " ";
          field.result = clean_export_text(t->text);
          append_inline(para, {}, run_props(t->format, code), word::InlineObject(std::move(field)));
        } else {
          append_inline(para, clean_export_text(t->text), run_props(t->format, code), std::nullopt);
        }
      } else if (const auto* pic = std::get_if<FlowPicture>(&inl)) {
        // A picture without data still becomes an image with empty bytes, so its alternative text,
        // size and place survive.
        std::vector<std::uint8_t> bytes = pic->data ? *pic->data : std::vector<std::uint8_t>{};
        word::InlineObject::Image image;
        image.media = ctx.doc.add_media(std::move(bytes), pic->format);
        image.alt = pic->alt;
        image.w = clamp_picture_side(pic->width);
        image.h = clamp_picture_side(pic->height);
        if (pic->anchor) image.float_ = *pic->anchor;
        append_inline(para, {}, {}, word::InlineObject(std::move(image)));
      } else if (const auto* bm = std::get_if<FlowBookmark>(&inl)) {
        // A flow bookmark is a point, so its start and end are set side by side around nothing.
        append_inline(para, {}, {}, word::InlineObject(word::InlineObject::BookmarkStart{bm->name}));
        append_inline(para, {}, {}, word::InlineObject(word::InlineObject::BookmarkEnd{bm->name}));
      } else if (const auto* m = std::get_if<FlowMath>(&inl)) {
        std::string linear = clean_export_text(m->linear);
        // A formula with nothing left after cleaning is omitted instead of leaving an empty
        // object.
        if (!linear.empty()) {
          word::InlineObject::Equation eq;
          eq.linear = std::move(linear);
          eq.display = m->display;
          append_inline(para, {}, {}, word::InlineObject(std::move(eq)));
        }
      } else if (const auto* note = std::get_if<FlowNote>(&inl)) {
        if (notes_allowed) add_note(para, *note);
      } else if (const auto* mark = std::get_if<FlowCommentMark>(&inl)) {
        // Requires a comment made by this build: a mark with an unknown id would point to nothing.
        // For this reason add_comments has to run before the body is built.
        if (notes_allowed && ctx.comments.contains(mark->id)) {
          word::InlineObject object = mark->end ? word::InlineObject(word::InlineObject::CommentEnd{mark->id})
                                                : word::InlineObject(word::InlineObject::CommentStart{mark->id});
          append_inline(para, {}, {}, std::move(object));
        }
      }
    }
    // The paragraph mark has revisions of its own, apart from the text: a deleted mark means that
    // this paragraph was joined to the next.
    word::CharProps mark;
    if (fp.mark_insert) mark.ins = ctx.intern(word::RevisionKind::insert, *fp.mark_insert);
    if (fp.mark_delete) mark.del = ctx.intern(word::RevisionKind::remove, *fp.mark_delete);
    para.mark = std::move(mark);
    para.normalize_runs();
    para.renew_rev();
    return para;
  }

  // Builds a table, or none when no row has a cell. Columns are settled first from all the rows,
  // since each cell's width and span are cut to that grid.
  std::optional<word::Table> table(const FlowTable& ft, std::uint32_t depth) {
    std::vector<const FlowRow*> rows;
    for (const FlowRow& r : ft.rows) {
      // Rows without cells are dropped, and so are rows past the limit.
      if (!r.empty() && rows.size() < kMaxTableRows) rows.push_back(&r);
    }
    if (rows.empty()) return std::nullopt;
    // The widest row decides: spans 2 + 1 in one row and 1 in another give three columns. The sum
    // is kept in 64 bits so that large spans can't wrap before the cap below.
    std::uint64_t columns = 1;
    for (const FlowRow* r : rows) {
      std::uint64_t sum = 0;
      for (const FlowCell& c : *r) sum += effective_colspan(c.colspan);
      columns = std::max(columns, sum);
    }
    columns = std::min<std::uint64_t>(columns, kMaxColumns);
    const SectionProps& s = ctx.doc.last_section;
    // The text width of the last section, at least 72. A page 612 wide with margins of 72 and no
    // gutter leaves 468. The section must therefore be set before any table is built.
    const float available = std::max(s.page_w - s.margin_left - s.margin_right - s.gutter, 72.0f);
    word::Table t = word::Table::new_grid(1, static_cast<std::uint32_t>(columns), available);
    // The one-row table was made for its grid and default properties; its row is replaced by the
    // real ones.
    t.rows.clear();
    if (ft.no_borders) t.props.style.reset();
    // Given widths are used only as a full set, one usable width per column; otherwise the grid
    // made above stays.
    if (ft.widths.size() == t.grid.size() &&
        std::all_of(ft.widths.begin(), ft.widths.end(), [](float w) { return std::isfinite(w) && w > 1.0f; })) {
      for (std::size_t i = 0; i < t.grid.size(); ++i) t.grid[i] = std::clamp(ft.widths[i], 6.0f, 1584.0f);
    }
    for (const FlowRow* fr : rows) {
      word::Row row;
      // The document knows header rows, not header cells, so a row with only some header cells is
      // an ordinary one.
      row.props.header = std::all_of(fr->begin(), fr->end(), [](const FlowCell& c) { return c.header; });
      std::uint32_t c = 0;
      const std::size_t cell_count = std::min<std::size_t>(fr->size(), kMaxColumns);
      for (std::size_t i = 0; i < cell_count; ++i) {
        const FlowCell& fc = (*fr)[i];
        // A span is cut at the table's edge: with 3 columns, position 2 and a colspan of 4, one
        // column is left and the span is 1. Cells past the edge still get a span of 1 and the
        // fixed width below.
        const std::uint32_t left = columns > c ? static_cast<std::uint32_t>(columns - c) : 0;
        const std::uint32_t span = std::min(effective_colspan(fc.colspan), std::max<std::uint32_t>(left, 1));
        float width = 0;
        if (c >= t.grid.size()) {
          width = 72;
        } else {
          for (std::uint32_t k = c; k < c + span && k < t.grid.size(); ++k) width += t.grid[k];
        }
        word::Cell cell;
        cell.blocks = blocks(fc.blocks, depth + 1);
        // A Word cell has to end in a paragraph, so an empty one or one ending in a table gets a
        // blank paragraph.
        if (cell.blocks.empty() || cell.blocks.back()->is_table()) cell.blocks.push_back(word::Block::shared(word::Paragraph()));
        word::CellProps& cp = cell.props.mut();
        cp.width = width;
        cp.span = span;
        // The height of a merge is not stored as a number: the first cell opens it and the cells
        // below continue it. The flow's rows must therefore contain the continuation cells.
        cp.vmerge = fc.continuation ? word::VMerge::Continue
                                    : (fc.rowspan >= 2 ? word::VMerge::Restart : word::VMerge::None);
        cp.borders = fc.borders;
        if (fc.shading) cp.shading = word::Color::of(*fc.shading);
        row.cells.push_back(std::move(cell));
        c += span;
      }
      t.rows.push_back(std::move(row));
    }
    return t;
  }

  void append_blocks(const FlowBlocks& flow, std::uint32_t depth, word::BlockList& out) {
    std::size_t i = 0;
    while (i < flow.size()) {
      const FlowBlock& b = flow[i];
      if (const FlowTable* ft = b.table()) {
        if (depth < kFlowTableDepth) {
          // A table without usable rows is left out without a trace.
          if (auto t = table(*ft, depth)) out.push_back(word::Block::shared(std::move(*t)));
        } else {
          for (const FlowRow& row : ft->rows) {
            // At the depth limit the cells' content is added to the surrounding blocks, mirroring
            // append_flow_blocks.
            for (const FlowCell& cell : row) append_blocks(cell.blocks, kFlowTableDepth, out);
          }
        }
        ++i;
        continue;
      }
      const FlowParagraph& p = *b.paragraph();
      if (!p.list) {
        out.push_back(word::Block::shared(paragraph(p, false, 0)));
        ++i;
        continue;
      }
      // A list run: consecutive list items, ended by a table, a paragraph
      // outside lists or a level-0 item of the other kind.
      std::optional<bool> first_top;
      std::size_t j = i;
      std::vector<ListItem> items;
      while (j < flow.size()) {
        const FlowParagraph* q = flow[j].paragraph();
        if (!q || !q->list) break;
        // Only level 0 can end the run, so bullets nested under numbers stay in one list.
        // Numbered, nested bullet, numbered is one run; a bullet at level 0 after it starts the
        // next. The first item never ends a run, even with `restart`, so `j` passes `i` and the
        // outer loop advances.
        if (q->list->level == 0) {
          if (!first_top) first_top = q->list->ordered;
          else if (*first_top != q->list->ordered || q->list->restart) break;
        }
        items.push_back(list_item(*q->list));
        ++j;
      }
      // One definition serves the whole run; it has to exist before the paragraphs that name its
      // id.
      const std::uint32_t num_id = add_list_numbering(ctx.doc, items);
      for (std::size_t k = i; k < j; ++k) out.push_back(word::Block::shared(paragraph(*flow[k].paragraph(), true, num_id)));
      i = j;
    }
  }

  word::BlockList blocks(const FlowBlocks& flow, std::uint32_t depth) {
    word::BlockList out;
    append_blocks(flow, depth, out);
    return out;
  }

  word::CharProps note_mark_props(word::NoteKind kind) const {
    word::CharProps props;
    const char* style = kind == word::NoteKind::Endnote ? "EndnoteReference" : "FootnoteReference";
    // Without the reference style in the sheet the mark is raised directly, so it still looks like
    // a note mark.
    if (ctx.doc.styles->find(style)) props.style = std::string(style);
    else props.vert_align = word::VertAlign::Superscript;
    return props;
  }

  // The note's text becomes a part of its own, opened by the note's mark;
  // the reference in the text names that part.
  void add_note(word::Paragraph& para, const FlowNote& note) {
    const word::NoteKind kind = note.endnote ? word::NoteKind::Endnote : word::NoteKind::Footnote;
    const word::PartKind part_kind = note.endnote ? word::PartKind::endnote : word::PartKind::footnote;
    // The part is created empty first because the mark inside the note must already carry its id.
    // An id of 0 means that no part was made, and the note is dropped.
    const std::uint32_t id = ctx.doc.add_part_id(part_kind, {});
    if (id == 0) return;
    DocBuilder inner{ctx, false, kind, id};
    FlowBlocks text = note.body();
    // The note's mark needs a paragraph at the very front, so a note that is empty or begins with
    // a table gets an empty one.
    if (text.empty() || !text.front().paragraph()) text.insert(text.begin(), FlowBlock(FlowParagraph{}));
    word::BlockList blocks = inner.blocks(text, 0);
    if (blocks.empty()) return;
    ctx.doc.parts[id].blocks = std::move(blocks);
    append_inline(para, {}, note_mark_props(kind), word::InlineObject(word::InlineObject::NoteRef{kind, id, {}}));
  }

  // Each comment with an id not seen before gets a comment part of its text.
  void add_comments(const std::vector<FlowComment>& comments) {
    for (const FlowComment& c : comments) {
      // The first comment with an id wins; a later one with the same id, or one the document
      // already holds, is skipped with its text.
      if (ctx.comments.contains(c.id) || ctx.doc.comments.contains(c.id)) continue;
      DocBuilder inner{ctx, false, std::nullopt, std::nullopt};
      word::BlockList text = inner.blocks(c.blocks, 0);
      const std::uint32_t part = ctx.doc.add_part_id(word::PartKind::comment, std::move(text));
      if (part == 0) continue;
      word::Comment comment;
      comment.author = c.author;
      comment.initials = c.initials;
      comment.date = c.date;
      comment.part = part;
      ctx.doc.comments[c.id] = std::move(comment);
      ctx.comments.insert(c.id);
    }
    // Parents are linked in a second pass because a reply may stand before its parent in the list.
    // A comment naming itself or one not built here stays without a parent.
    for (const FlowComment& c : comments) {
      if (!c.parent || *c.parent == c.id || !ctx.comments.contains(c.id) || !ctx.comments.contains(*c.parent)) continue;
      ctx.doc.comments[c.id].parent = c.parent;
    }
  }
};

// A build context that reuses the revisions the document holds already.
BuildContext context_for(word::Document& doc) {
  BuildContext ctx{doc, {}, {}};
  for (std::size_t i = 0; i < doc.revisions.size(); ++i) {
    const word::Revision& r = doc.revisions[i];
    // Stored revisions are entered without an id, so only incoming ones without an id can match
    // them. Revisions of moved text are left out, as they carry a name that the key doesn't hold.
    // Of two equal entries the first index is kept.
    if (!r.move_name) ctx.revisions.emplace(RevisionKey{r.kind, r.author, r.date, std::nullopt}, static_cast<std::uint32_t>(i));
  }
  return ctx;
}

// The id must stay "Code", the name para_props_from_flow writes, and the font must stay the one
// run_props removes from code paragraphs, or their text would lose it.
word::Style code_style() {
  word::Style s;
  s.id = "Code";
  s.name = "Code";
  s.kind = word::StyleKind::Paragraph;
  s.based_on = "Normal";
  s.para.space_before = 0;
  s.para.space_after = 0;
  s.para.line_spacing = word::LineSpacing{word::LineRule::Multiple, 1.0f};
  s.chr.font = "Courier New";
  s.chr.size = 10;
  return s;
}

}  // namespace

// Builds a whole new document. The section, styles and numbering come first because the builder
// reads or extends them; comments come next so that the body's marks find them, and the core
// properties follow.
word::Document document_from_flow(const FlowDocument& flow, const SectionProps& section) {
  word::Document doc;
  doc.last_section = section;
  // Starts from empty numbering, so the first list gets definition 0 and number 1.
  doc.numbering = word::Numbering{};
  // Added only when a code paragraph occurs, so other documents don't carry an unused style.
  if (blocks_contain_kind(flow.blocks, FlowParagraphKind::Code, 0, 0)) doc.styles.mut().insert_or_replace(code_style());
  BuildContext ctx = context_for(doc);
  DocBuilder builder{ctx};
  builder.add_comments(flow.comments);
  doc.body = builder.blocks(flow.blocks, 0);
  doc.core.title = flow.title;
  doc.core.creator = flow.author;
  doc.core.subject = flow.subject;
  doc.core.keywords = flow.keywords;
  doc.core.description = flow.description;
  doc.core.created = flow.created;
  doc.ensure_trailing_paragraph();
  return doc;
}

namespace {

// Removes note references and comment marks from the blocks, tables included. The objects are
// looked at first, so a paragraph without such marks keeps its text and revision stamp.
void drop_note_marks(word::BlockList& blocks) {
  for (word::SharedBlock& handle : blocks) {
    word::Block& block = word::Block::make_mut(handle);
    if (word::Paragraph* p = block.para()) {
      bool any = false;
      for (const word::InlineObject& o : p->objects) {
        any = any || o.is<word::InlineObject::NoteRef>() || o.is<word::InlineObject::CommentStart>() ||
              o.is<word::InlineObject::CommentEnd>();
      }
      if (!any) continue;
      // Goes from the end to the front, so a deletion doesn't move the places still to be visited.
      // Three is the length in bytes of the object marker in UTF-8.
      for (std::size_t off = p->text.size(); off >= 3; --off) {
        const std::size_t at = off - 3;
        if (p->text.compare(at, 3, word::OBJECT_MARKER) != 0) continue;
        // Looked up by text position, as the marker alone doesn't tell a note from a picture,
        // which has to stay.
        const word::InlineObject* o = p->object_at(at);
        if (o && (o->is<word::InlineObject::NoteRef>() || o->is<word::InlineObject::CommentStart>() ||
                  o->is<word::InlineObject::CommentEnd>())) {
          (void)p->delete_range(at, at + 3);
        }
      }
      p->renew_rev();
    } else if (word::Table* t = block.table()) {
      for (word::Row& row : t->rows) {
        for (word::Cell& cell : row.cells) drop_note_marks(cell.blocks);
      }
    }
  }
}

}  // namespace

// Takes the marks out of the body before removing what they point to. Parts of other kinds stay in
// the document.
void drop_notes_and_comments(word::Document& document) {
  drop_note_marks(document.body);
  // The ids are collected first because erasing from the map while walking it would break the
  // loop.
  std::vector<std::uint32_t> gone;
  for (const auto& [id, part] : document.parts) {
    if (part.kind == word::PartKind::footnote || part.kind == word::PartKind::endnote ||
        part.kind == word::PartKind::comment)
      gone.push_back(id);
  }
  for (std::uint32_t id : gone) document.parts.mut().erase(id);
  document.comments.mut().clear();
}

word::Document document_from_flow_default(const FlowDocument& flow) { return document_from_flow(flow, SectionProps{}); }

// Makes blocks to be put into an existing document. They are returned, not inserted, but the
// document is changed at once: numbering, media and revisions they need are added to it. Notes and
// comment marks in the flow are left out.
word::BlockList blocks_from_flow(word::Document& document, const FlowBlocks& blocks) {
  // Unlike document_from_flow, this keeps a Code style that the document already has, so pasted
  // code takes on its look.
  if (blocks_contain_kind(blocks, FlowParagraphKind::Code, 0, 0) && !document.styles->find("Code"))
    document.styles.mut().insert_or_replace(code_style());
  BuildContext ctx = context_for(document);
  DocBuilder builder{ctx, false, std::nullopt, std::nullopt};
  return builder.blocks(blocks, 0);
}

}  // namespace tavix::formats
