// Zotero's calls on the document (see word/engine/zotero_document.h).
#include "word/engine/zotero_document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_set>

#include "common/text/ascii.h"
#include "word/doc/copy_members.h"
#include "word/engine/params.h"
#include "word/engine/detail/private_commands.h"
#include "word/engine/text_helpers.h"
#include "word/formats/formats.h"
#include "word/engine/story_objects.h"

namespace tavix::word {

namespace {

constexpr std::string_view kZoteroAddin = "ADDIN";
constexpr std::string_view kZoteroWord = "ZOTERO_";
constexpr std::string_view kZoteroPrefName = "ZOTERO_PREF_";
constexpr std::size_t kZoteroPrefChars = 255;  // a custom property's text holds at most this many
constexpr std::int64_t kZoteroDocumentId = 1;  // one document per editor
constexpr std::size_t kZoteroMaxCode = std::size_t{16} << 20;
constexpr std::string_view kZoteroFieldsChanged =
    "the document's Zotero fields changed during this operation; refresh the citations in Zotero";

constexpr std::string_view kInsertId = "zotero.insertField";
constexpr std::string_view kChangeId = "zotero.changeField";
constexpr std::string_view kDataId = "zotero.documentData";
constexpr std::string_view kBibliographyStyleId = "zotero.bibliographyStyle";
constexpr std::string_view kConvertId = "zotero.convertFields";

// The paragraph style of the bibliography's entries.
constexpr std::string_view kBibliographyStyle = "Bibliography";
// Zotero's note types.
constexpr std::int64_t kZoteroFootnote = 1;
constexpr std::int64_t kZoteroEndnote = 2;
// Bounds of the bibliography style's values, in twentieths of a point (line
// spacing in 240ths of a line): 22 inches, 132 lines, 64 tab stops.
constexpr std::int64_t kZoteroMaxTwips = 31680;
constexpr std::size_t kZoteroMaxTabStops = 64;

bool zotero_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The offset of the code within an "ADDIN ZOTERO_…" instruction, where the
// word after "ZOTERO_" starts; none for other instructions.
std::optional<std::size_t> zotero_code_offset(std::string_view instr) {
  std::size_t at = 0;
  while (at < instr.size() && zotero_space(instr[at])) ++at;
  if (!ascii::iequal(instr.substr(at, kZoteroAddin.size()), kZoteroAddin)) return std::nullopt;
  at += kZoteroAddin.size();
  if (at >= instr.size() || !zotero_space(instr[at])) return std::nullopt;
  while (at < instr.size() && zotero_space(instr[at])) ++at;
  if (!ascii::iequal(instr.substr(at, kZoteroWord.size()), kZoteroWord)) return std::nullopt;
  return at + kZoteroWord.size();
}

std::string zotero_code(std::string_view instr) {
  const auto at = zotero_code_offset(instr);
  return at ? std::string(instr.substr(*at)) : std::string();
}

std::string zotero_instruction(std::string_view code) {
  return std::string(kZoteroAddin) + " " + std::string(kZoteroWord) + std::string(code);
}

// A Zotero field and the number of the note that holds it, counted among
// the notes of its kind in reading order (0 for a field in the text).
struct ZoteroField {
  FieldRef ref;
  std::uint64_t note = 0;
};

std::vector<FieldRef> zotero_story_fields(const Session& s, StoryRef story) {
  std::vector<FieldRef> out;
  for (FieldRef& f : s.story_fields(story))
    if (is_zotero_field_instruction(f.instr)) out.push_back(std::move(f));
  return out;
}

// Footnote or endnote for a note's story; none for any other story.
std::optional<NoteKind> zotero_note_story(const Document& doc, StoryRef story) {
  if (story.is_body()) return std::nullopt;
  const auto it = doc.parts.find(story.part);
  if (it == doc.parts.end()) return std::nullopt;
  if (it->second.kind == PartKind::footnote) return NoteKind::Footnote;
  if (it->second.kind == PartKind::endnote) return NoteKind::Endnote;
  return std::nullopt;
}

// The Zotero fields in reading order: a note's fields stand where its
// reference stands in the text.
std::vector<ZoteroField> zotero_fields(const Session& s) {
  const Document& doc = s.state().document;
  struct NoteAt {
    Pos at;
    std::uint32_t id = 0;
    std::uint64_t number = 0;
  };
  std::vector<NoteAt> notes;
  std::uint64_t footnotes = 0, endnotes = 0;
  visit_story_objects(doc, StoryRef::body(), [&](const Paragraph&, const Pos& at, const InlineObject& o) {
    if (const auto* n = o.as<InlineObject::NoteRef>())
      notes.push_back({at, n->id, n->kind == NoteKind::Footnote ? ++footnotes : ++endnotes});
  });
  std::vector<ZoteroField> out;
  std::vector<FieldRef> body = zotero_story_fields(s, StoryRef::body());
  std::size_t next_note = 0;
  const auto notes_before = [&](const Pos* limit) {
    for (; next_note < notes.size() && (!limit || compare_pos(notes[next_note].at, *limit) < 0); ++next_note)
      for (FieldRef& f : zotero_story_fields(s, StoryRef::of_part(notes[next_note].id)))
        out.push_back({std::move(f), notes[next_note].number});
  };
  for (FieldRef& f : body) {
    notes_before(&f.start);
    out.push_back({std::move(f), 0});
  }
  notes_before(nullptr);
  return out;
}

// The position just after the field's last marker.
Pos zotero_field_after(const FieldRef& f) {
  Pos after = f.end ? *f.end : f.start;
  after.off += OBJECT_MARKER.size();
  return after;
}

std::string zotero_without_markers(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at, OBJECT_MARKER.size()) == OBJECT_MARKER) {
      at += OBJECT_MARKER.size();
      continue;
    }
    out += text[at++];
  }
  return out;
}

// What the field shows; paragraphs of a field with end markers are joined
// with line feeds.
std::string zotero_field_text(const Document& doc, const FieldRef& f) {
  if (!f.end) {
    const Paragraph* p = doc.paragraph_at(f.start);
    const InlineObject* o = p ? p->object_at(f.start.off) : nullptr;
    const auto* field = o ? o->as<InlineObject::Field>() : nullptr;
    return field ? field->result : std::string();
  }
  std::string out;
  const std::vector<IndexPath> paths = doc.paragraphs_in_range(f.start, *f.end);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const Paragraph* p = doc.paragraph_at_path(f.start.story, paths[i]);
    if (!p) continue;
    const std::size_t from = paths[i] == f.start.path ? std::min(p->text.size(), std::size_t(f.start.off) + 3) : 0;
    const std::size_t to = paths[i] == f.end->path ? std::min(p->text.size(), std::size_t(f.end->off)) : p->text.size();
    if (i > 0) out += '\n';
    if (to > from) out += zotero_without_markers(std::string_view(p->text).substr(from, to - from));
  }
  return out;
}

// A piece of a field's text with the formatting Zotero gave it: bold,
// italic, underline, small capitals, superscript or subscript (nothing else
// of the rich text is kept: the field takes the font of the text around it).
struct ZoteroRun {
  std::string text;
  CharProps format;
};
using ZoteroParagraph = std::vector<ZoteroRun>;

CharProps zotero_format(const CharProps& from) {
  CharProps out;
  copy_members(out, from, &CharProps::bold, &CharProps::italic, &CharProps::underline, &CharProps::small_caps,
               &CharProps::vert_align);
  return out;
}

bool zotero_plain(const ZoteroParagraph& p) {
  return std::all_of(p.begin(), p.end(), [](const ZoteroRun& r) { return r.format == CharProps(); });
}

std::string zotero_paragraph_text(const ZoteroParagraph& p) {
  std::string out;
  for (const ZoteroRun& r : p) out += r.text;
  return out;
}

// Zotero's rich text is RTF, read by the RTF reader; plain text is split
// at line feeds.
std::expected<std::vector<ZoteroParagraph>, std::string> zotero_paragraphs(const std::string& text, bool rich) {
  std::vector<ZoteroParagraph> out;
  if (rich && text.starts_with("{\\rtf")) {
    auto read = document_format(FormatId::Rtf).read("citation.rtf", text, ReadOptions{});
    if (!read) return std::unexpected("the rich text is not RTF: " + read.error().text);
    const Document* doc = &read->document;
    for (const IndexPath& path : doc->paragraph_paths(StoryRef::body())) {
      const Paragraph* p = doc->paragraph_at_path(StoryRef::body(), path);
      if (!p) continue;
      ZoteroParagraph para;
      std::size_t at = 0;
      for (const Run& run : p->runs) {
        const std::size_t from = std::min(at, p->text.size());
        std::string piece = zotero_without_markers(std::string_view(p->text).substr(from, std::min<std::uint64_t>(run.len, p->text.size() - from)));
        at += run.len;
        if (piece.empty()) continue;
        CharProps format = zotero_format(*run.props);
        if (!para.empty() && para.back().format == format) para.back().text += piece;
        else para.push_back({std::move(piece), std::move(format)});
      }
      out.push_back(std::move(para));
    }
    while (out.size() > 1 && out.back().empty()) out.pop_back();
  } else {
    std::size_t at = 0;
    while (true) {
      const std::size_t nl = text.find('\n', at);
      std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      ZoteroParagraph para;
      if (!line.empty()) para.push_back({std::move(line), CharProps()});
      out.push_back(std::move(para));
      if (nl == std::string::npos) break;
      at = nl + 1;
    }
  }
  if (out.empty()) out.emplace_back();
  return out;
}

// ----------------------------------------------------------------- the commands the calls run

std::expected<const ZoteroField*, SessionError> zotero_field_arg(const std::vector<ZoteroField>& fields,
                                                                  const JsonValue& args) {
  const JsonValue& index = args.is_object() && args.contains("index") ? args["index"] : JsonValue();
  if (!index.is_number_unsigned() || index.get<std::uint64_t>() >= fields.size())
    return std::unexpected(SessionError::bad_params("no such Zotero field"));
  return &fields[index.get<std::size_t>()];
}

CharProps zotero_props_at(const Document& doc, const Pos& pos) {
  const Paragraph* p = doc.paragraph_at(pos);
  return p ? p->char_props_at(pos.off) : CharProps();
}

bool zotero_is_bibliography(std::string_view instr) {
  const std::string code = zotero_code(instr);
  return ascii::iequal(std::string_view(code).substr(0, 4), "BIBL");
}

void zotero_ensure_bibliography_style(Document& doc) {
  if (doc.styles->get(kBibliographyStyle)) return;
  Style style;
  style.id = std::string(kBibliographyStyle);
  style.name = std::string(kBibliographyStyle);
  style.kind = StyleKind::Paragraph;
  style.based_on = "Normal";
  doc.styles.mut().insert_or_replace(std::move(style));
}

// Puts a field with this instruction and these paragraphs at `at`: a simple
// field for one paragraph of plain text, start and end markers around
// formatted text or several paragraphs. The paragraphs of a bibliography
// take its paragraph style.
std::expected<Pos, SessionError> zotero_put(Document& doc, Pos at, const std::string& instr,
                                            const std::vector<ZoteroParagraph>& paragraphs, const CharProps& props) {
  auto step = [](std::expected<Pos, EditError> r) -> std::expected<Pos, SessionError> {
    if (!r) return std::unexpected(SessionError::from_edit(r.error()));
    return *r;
  };
  std::expected<Pos, SessionError> r = at;
  if (paragraphs.size() <= 1 && (paragraphs.empty() || zotero_plain(paragraphs.front()))) {
    InlineObject::Field field;
    field.instr = instr;
    field.result = paragraphs.empty() ? std::string() : zotero_paragraph_text(paragraphs.front());
    r = step(doc.insert_object(at, InlineObject(std::move(field)), props));
  } else {
    InlineObject::FieldStart start;
    start.instr = instr;
    r = step(doc.insert_object(at, InlineObject(std::move(start)), props));
    for (std::size_t i = 0; r && i < paragraphs.size(); ++i) {
      for (std::size_t k = 0; r && k < paragraphs[i].size(); ++k)
        r = step(doc.insert_text(*r, paragraphs[i][k].text, CharProps::merged(props, paragraphs[i][k].format)));
      if (r && i + 1 < paragraphs.size()) r = step(doc.split_paragraph(*r));
    }
    if (r) r = step(doc.insert_object(*r, InlineObject(InlineObject::FieldEnd{}), props));
  }
  if (!r || !zotero_is_bibliography(instr)) return r;
  zotero_ensure_bibliography_style(doc);
  for (const IndexPath& path : doc.paragraphs_in_range(at, *r)) {
    auto p = doc.paragraph_at_or_err(at.story, path);
    if (!p) return std::unexpected(SessionError::from_edit(p.error()));
    (*p)->props.mut().style = std::string(kBibliographyStyle);
    (*p)->renew_rev();
  }
  return r;
}

// The citation goes at the caret; a citation for a note (note 1 a footnote,
// 2 an endnote) goes in a new note at the caret unless the caret is in a
// note already.
CommandResult zotero_insert_field(Session& s, const JsonValue& args) {
  auto code = required_text(args, "code");
  if (!code) return std::unexpected(code.error());
  const std::uint64_t note = count_value(arg(args, "note")).value_or(0);
  if (note > 2) return std::unexpected(SessionError::bad_params("note: 0 (in the text), 1 (footnote) or 2 (endnote)"));
  if (note != 0 && !zotero_note_story(s.state().document, s.state().selection.focus.story)) {
    const CommandSpec* make = s.state().commands->find(note == 1 ? "references.footnote" : "references.endnote");
    if (!make) return std::unexpected(SessionError::failed("notes cannot be inserted here"));
    if (auto made = make->run(s, JsonValue::object()); !made) return made;
  }
  const CharProps props = s.caret_char_props();
  auto at = s.delete_selection();
  if (!at) return std::unexpected(at.error());
  auto after = zotero_put(s.state().document, *at, zotero_instruction(*code), {ZoteroParagraph()}, props);
  if (!after) return std::unexpected(after.error());
  s.state().selection = Selection::collapsed_at(*after);
  return pos_to_json(*at);
}

// The bibliography's paragraph style from Zotero's values: indents, spacing
// after and tab stops in twentieths of a point, line spacing in 240ths of a
// line (checked by the caller).
CommandResult zotero_bibliography_style(Session& s, const JsonValue& args) {
  const auto number = [&](std::string_view key) {
    const JsonValue& v = arg(args, key);
    return v.is_number() ? v.get<double>() : 0.0;
  };
  Document& doc = s.state().document;
  zotero_ensure_bibliography_style(doc);
  Style style = *doc.styles->get(kBibliographyStyle);
  style.para.indent_first = static_cast<float>(number("firstLineIndent") / 20);
  style.para.indent_left = static_cast<float>(number("bodyIndent") / 20);
  style.para.line_spacing = LineSpacing{LineRule::Multiple, static_cast<float>(number("lineSpacing") / 240)};
  style.para.space_after = static_cast<float>(number("entrySpacing") / 20);
  std::vector<TabStop> tabs;
  if (const JsonValue& stops = arg(args, "tabStops"); stops.is_array())
    for (const JsonValue& t : stops)
      if (t.is_number()) tabs.push_back({static_cast<float>(t.get<double>() / 20), TabAlign::Left, TabLeader::None});
  style.para.tabs = std::move(tabs);
  doc.styles.mut().insert_or_replace(std::move(style));
  return JsonValue();
}

CommandResult zotero_change_field(Session& s, const JsonValue& args) {
  const std::vector<ZoteroField> fields = zotero_fields(s);
  auto found = zotero_field_arg(fields, args);
  if (!found) return std::unexpected(found.error());
  const FieldRef& f = (*found)->ref;
  const std::string op = optional_text(args, "op").value_or("");
  Document& doc = s.state().document;
  auto paragraph = doc.paragraph_at_or_err(f.start);
  if (!paragraph) return std::unexpected(SessionError::from_edit(paragraph.error()));
  InlineObject* object = (*paragraph)->object_at_mut(f.start.off);
  auto* simple = object ? object->as<InlineObject::Field>() : nullptr;
  auto* start = object ? object->as<InlineObject::FieldStart>() : nullptr;
  if (!simple && !start) return std::unexpected(SessionError::failed("the Zotero field is gone"));
  if (op == "code") {
    auto code = required_text(args, "value");
    if (!code) return std::unexpected(code.error());
    (simple ? simple->instr : start->instr) = zotero_instruction(*code);
    (*paragraph)->renew_rev();
    return JsonValue();
  }
  if (op == "text") {
    auto text = required_text(args, "value");
    if (!text) return std::unexpected(text.error());
    auto paragraphs = zotero_paragraphs(*text, arg_bool(args, "rich").value_or(false));
    if (!paragraphs) return std::unexpected(SessionError::bad_params(paragraphs.error()));
    if (simple && paragraphs->size() == 1 && zotero_plain(paragraphs->front()) && !zotero_is_bibliography(f.instr)) {
      simple->result = zotero_paragraph_text(paragraphs->front());
      (*paragraph)->renew_rev();
      return JsonValue();
    }
    const CharProps props = zotero_props_at(doc, f.start);
    auto removed = doc.delete_range(f.start, zotero_field_after(f));
    if (!removed) return std::unexpected(SessionError::from_edit(removed.error()));
    auto put = zotero_put(doc, *removed, f.instr, *paragraphs, props);
    if (!put) return std::unexpected(put.error());
    return JsonValue();
  }
  if (op == "delete") {
    auto removed = doc.delete_range(f.start, zotero_field_after(f));
    if (!removed) return std::unexpected(SessionError::from_edit(removed.error()));
    return JsonValue();
  }
  if (op == "removeCode") {
    if (simple) {
      const std::string text = simple->result;
      const CharProps props = zotero_props_at(doc, f.start);
      auto removed = doc.delete_range(f.start, zotero_field_after(f));
      if (!removed) return std::unexpected(SessionError::from_edit(removed.error()));
      if (!text.empty())
        if (auto put = doc.insert_text(*removed, text, props); !put) return std::unexpected(SessionError::from_edit(put.error()));
      return JsonValue();
    }
    // The end marker first, so the start keeps its place.
    Pos end_after = *f.end;
    end_after.off += OBJECT_MARKER.size();
    if (auto r = doc.delete_range(*f.end, end_after); !r) return std::unexpected(SessionError::from_edit(r.error()));
    Pos start_after = f.start;
    start_after.off += OBJECT_MARKER.size();
    if (auto r = doc.delete_range(f.start, start_after); !r) return std::unexpected(SessionError::from_edit(r.error()));
    return JsonValue();
  }
  return std::unexpected(SessionError::bad_params("op: code|text|delete|removeCode"));
}

// ----------------------------------------------------------------- moving citations between the text and notes

// Where note `id`'s reference stands in the text.
std::optional<Pos> zotero_note_reference(const Document& doc, std::uint32_t id) {
  std::optional<Pos> found;
  visit_story_objects(doc, StoryRef::body(), [&](const Paragraph&, const Pos& at, const InlineObject& o) {
    const auto* n = o.as<InlineObject::NoteRef>();
    if (n && n->id == id) found = at;
    return found.has_value();
  });
  return found;
}

// Whether the note holds nothing but its own mark and white space.
bool zotero_note_empty(const Document& doc, std::uint32_t id) {
  return trim_unicode_space(zotero_without_markers(doc.story_text(StoryRef::of_part(id)))).empty();
}

// A footnote becomes an endnote or the other way round, with its text and
// the styles of its paragraphs and of its reference.
std::expected<void, SessionError> zotero_swap_note_kind(Document& doc, std::uint32_t id, const Pos& reference) {
  const std::unordered_set<std::uint32_t> ids{id};
  auto p = doc.paragraph_at_or_err(reference);
  if (!p) return std::unexpected(SessionError::from_edit(p.error()));
  convert_note_refs(**p, ids, false);
  const StoryRef story = StoryRef::of_part(id);
  for (const IndexPath& path : doc.paragraph_paths(story)) {
    auto q = doc.paragraph_at_or_err(story, path);
    if (!q) return std::unexpected(SessionError::from_edit(q.error()));
    convert_note_refs(**q, ids, true);
  }
  PartKind& kind = doc.parts.at(id).kind;
  kind = kind == PartKind::footnote ? PartKind::endnote : PartKind::footnote;
  return {};
}

// Moves one field to `to`: 0 the text, 1 a footnote, 2 an endnote. A field
// of the text goes into a new note whose reference takes its place; a field
// of a note goes where the note's reference stands, and the note goes when
// nothing else is left in it; a note of the other kind changes its kind.
// Answers the position after the field.
std::expected<Pos, SessionError> zotero_convert_field(Session& s, const FieldRef& f, std::int64_t to) {
  Document& doc = s.state().document;
  const std::optional<NoteKind> note = zotero_note_story(doc, f.start.story);
  const Pos after = zotero_field_after(f);
  if (note && to != 0) {
    const bool foot = *note == NoteKind::Footnote;
    if (foot == (to == kZoteroFootnote)) return after;
    const auto reference = zotero_note_reference(doc, f.start.story.part);
    if (!reference) return std::unexpected(SessionError::failed("the note's reference is not in the text"));
    if (auto r = zotero_swap_note_kind(doc, f.start.story.part, *reference); !r) return std::unexpected(r.error());
    return after;
  }
  if (!note && to == 0) return after;
  if (zotero_is_bibliography(f.instr)) return std::unexpected(SessionError::bad_params("the bibliography stays in the text"));
  const Fragment field = doc.copy_range(f.start, after);
  auto at = doc.delete_range(f.start, after);
  if (!at) return std::unexpected(SessionError::from_edit(at.error()));
  if (note) {
    const std::uint32_t id = f.start.story.part;
    auto reference = zotero_note_reference(doc, id);
    if (!reference) return std::unexpected(SessionError::failed("the note's reference is not in the text"));
    if (zotero_note_empty(doc, id)) {
      Pos ref_after = *reference;
      ref_after.off += OBJECT_MARKER.size();
      auto removed = doc.delete_range(*reference, ref_after);
      if (!removed) return std::unexpected(SessionError::from_edit(removed.error()));
      doc.parts.erase(id);  // nothing refers to it any more
      reference = *removed;
    }
    auto put = doc.insert_fragment(*reference, field);
    if (!put) return std::unexpected(SessionError::from_edit(put.error()));
    return *put;
  }
  const CommandSpec* make = s.state().commands->find(to == kZoteroFootnote ? "references.footnote" : "references.endnote");
  if (!make) return std::unexpected(SessionError::failed("notes cannot be inserted here"));
  s.state().selection = Selection::collapsed_at(*at);
  if (auto made = make->run(s, JsonValue::object()); !made) return std::unexpected(made.error());
  auto put = doc.insert_fragment(s.state().selection.focus, field);
  if (!put) return std::unexpected(SessionError::from_edit(put.error()));
  return *put;
}

// Every field named goes to the place `to` names, in reading order (a
// conversion keeps the fields' number and order, so the indices hold).
CommandResult zotero_convert_fields(Session& s, const JsonValue& args) {
  const std::uint64_t to_value = count_value(arg(args, "to")).value_or(3);
  if (to_value > std::uint64_t(kZoteroEndnote))
    return std::unexpected(SessionError::bad_params("to: 0 (in the text), 1 (footnote) or 2 (endnote)"));
  const auto to = static_cast<std::int64_t>(to_value);
  const JsonValue& indices = arg(args, "indices");
  if (!indices.is_array()) return std::unexpected(SessionError::bad_params("indices: a list of Zotero fields"));
  std::vector<std::size_t> order;
  for (const JsonValue& index : indices) {
    if (!index.is_number_unsigned()) return std::unexpected(SessionError::bad_params("no such Zotero field"));
    order.push_back(index.get<std::size_t>());
  }
  std::sort(order.begin(), order.end());
  order.erase(std::unique(order.begin(), order.end()), order.end());
  std::optional<Pos> last;
  for (const std::size_t index : order) {
    const std::vector<ZoteroField> fields = zotero_fields(s);
    auto found = zotero_field_arg(fields, JsonValue{{"index", index}});
    if (!found) return std::unexpected(found.error());
    auto moved = zotero_convert_field(s, (*found)->ref, to);
    if (!moved) return std::unexpected(moved.error());
    last = *moved;
  }
  if (last) s.state().selection = Selection::collapsed_at(*last);
  return JsonValue();
}

CommandResult zotero_store_data(Session& s, const JsonValue& args) {
  auto data = required_text(args, "data");
  if (!data) return std::unexpected(data.error());
  std::vector<CustomProp>& props = s.state().document.custom_props;
  std::erase_if(props, [](const CustomProp& p) { return p.name.starts_with(kZoteroPrefName); });
  std::size_t at = 0, part = 1;
  while (at < data->size()) {
    std::size_t end = at, chars = 0;
    while (end < data->size() && chars < kZoteroPrefChars) {
      end += std::max<std::size_t>(1, utf8_at(*data, end).second);
      ++chars;
    }
    end = std::min(end, data->size());
    props.push_back({std::string(kZoteroPrefName) + std::to_string(part++), "lpwstr", data->substr(at, end - at)});
    at = end;
  }
  return JsonValue();
}

// The session's commands and the five above, which only Zotero's calls run.
const std::shared_ptr<const CommandTable>& zotero_command_table() {
  static const std::shared_ptr<const CommandTable> table = [] {
    std::vector<CommandSpec> specs = build_command_table().commands();
    specs.push_back({kInsertId, "Zotero", "", "", R"({"code": string})", nullptr, zotero_insert_field, true});
    specs.push_back({kChangeId, "Zotero", "", "",
                     R"({"index": n, "op": "code|text|delete|removeCode", "value"?: string, "rich"?: bool})", nullptr,
                     zotero_change_field, true});
    specs.push_back({kDataId, "Zotero", "", "", R"({"data": string})", nullptr, zotero_store_data, true});
    specs.push_back({kConvertId, "Zotero", "", "", R"({"indices": [n], "to": 0 (the text) | 1 (footnotes) | 2 (endnotes)})",
                     nullptr, zotero_convert_fields, true});
    specs.push_back({kBibliographyStyleId, "Zotero", "", "",
                     R"({"firstLineIndent": twips, "bodyIndent": twips, "lineSpacing": 240ths of a line, "entrySpacing": twips, "tabStops": [twips]})",
                     nullptr, zotero_bibliography_style, true});
    return std::make_shared<const CommandTable>(std::move(specs));
  }();
  return table;
}

// ----------------------------------------------------------------- reading the calls

std::string zotero_bad(std::string_view method, std::string_view what) {
  return std::string(method) + ": " + std::string(what);
}

std::optional<std::int64_t> zotero_int(const JsonValue& v) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return std::nullopt;
    return v.get<std::int64_t>();
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // Whole numbers within the range only (a cast outside it is undefined).
    if (d >= -9.2e18 && d <= 9.2e18 && d == std::trunc(d)) return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

bool zotero_is_document(const JsonValue& v) {
  if (const auto n = zotero_int(v)) return *n == kZoteroDocumentId;
  return v.is_string() && v.get<std::string>() == std::to_string(kZoteroDocumentId);
}

JsonValue zotero_field_value(std::uint64_t id, const ZoteroField& f) {
  return JsonValue::array({id, zotero_code(f.ref.instr), f.note});
}

// Document_setBibliographyStyle's arguments as the style command's: whole
// numbers within bounds, at most 64 tab stops (the count, when given and
// smaller, keeps the first ones).
std::expected<JsonValue, std::string> zotero_bibliography_args(const std::vector<JsonValue>& args) {
  if (args.size() < 5) return std::unexpected(std::string("give the indents and the line and entry spacing"));
  JsonValue out = JsonValue::object();
  constexpr std::string_view names[] = {"firstLineIndent", "bodyIndent", "lineSpacing", "entrySpacing"};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto n = zotero_int(args[i + 1]);
    const std::int64_t low = i < 2 ? -kZoteroMaxTwips : i == 2 ? 1 : 0;
    if (!n || *n < low || *n > kZoteroMaxTwips)
      return std::unexpected(std::string(names[i]) + " must be a whole number from " + std::to_string(low) + " to " +
                             std::to_string(kZoteroMaxTwips));
    out[std::string(names[i])] = *n;
  }
  JsonValue tabs = JsonValue::array();
  if (args.size() > 5 && !args[5].is_null()) {
    if (!args[5].is_array()) return std::unexpected(std::string("the tab stops must be a list"));
    std::size_t count = args[5].size();
    if (args.size() > 6)
      if (const auto n = zotero_int(args[6]); n && *n >= 0) count = std::min(count, static_cast<std::size_t>(*n));
    if (count > kZoteroMaxTabStops) return std::unexpected(std::string("at most 64 tab stops"));
    for (std::size_t i = 0; i < count; ++i) {
      const auto t = zotero_int(args[5][i]);
      if (!t || *t < 0 || *t > kZoteroMaxTwips)
        return std::unexpected("a tab stop must be a whole number from 0 to " + std::to_string(kZoteroMaxTwips));
      tabs.push_back(*t);
    }
  }
  out["tabStops"] = std::move(tabs);
  return out;
}

}  // namespace

bool is_zotero_field_instruction(std::string_view instruction) { return zotero_code_offset(instruction).has_value(); }

std::string zotero_document_data(const Document& doc) {
  std::map<std::uint64_t, const CustomProp*> parts;
  for (const CustomProp& p : doc.custom_props) {
    if (!p.name.starts_with(kZoteroPrefName)) continue;
    const std::string_view digits = std::string_view(p.name).substr(kZoteroPrefName.size());
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty()) parts.emplace(n, &p);
  }
  std::string out;
  for (const auto& [n, p] : parts) out += p->value;
  return out;
}

std::uint64_t ZoteroDocument::id_at(std::size_t index) { return ids_[index]; }

JsonValue ZoteroDocument::list(const Session& s) {
  const std::vector<ZoteroField> fields = zotero_fields(s);
  if (ids_.size() != fields.size()) {
    ids_.clear();
    for (std::size_t i = 0; i < fields.size(); ++i) ids_.push_back(next_id_++);
  }
  JsonValue ids = JsonValue::array(), codes = JsonValue::array(), notes = JsonValue::array();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    ids.push_back(ids_[i]);
    codes.push_back(zotero_code(fields[i].ref.instr));
    notes.push_back(fields[i].note);
  }
  return JsonValue::array({std::move(ids), std::move(codes), std::move(notes)});
}

std::optional<std::size_t> ZoteroDocument::index_of(const Session& s, const JsonValue& id, std::string& error) const {
  const auto n = zotero_int(id);
  const auto it = n && *n > 0 ? std::find(ids_.begin(), ids_.end(), static_cast<std::uint64_t>(*n)) : ids_.end();
  if (it == ids_.end()) {
    error = "no Zotero field " + id.dump();
    return std::nullopt;
  }
  if (zotero_fields(s).size() != ids_.size()) {
    error = kZoteroFieldsChanged;
    return std::nullopt;
  }
  return static_cast<std::size_t>(it - ids_.begin());
}

ZoteroReply ZoteroDocument::change(Session& s, const JsonValue& args, JsonValue* answer) {
  // One undo step for the operation while nothing else changed meanwhile.
  if (changed_at_ && *changed_at_ == s.state().change_counter && !s.state().undo.empty()) s.state().merge_next = true;
  const std::string id = args["command"].get<std::string>();
  auto result = execute_private_command(s, zotero_command_table(), id, args["args"]);
  if (!result) return std::unexpected(result.error().display());
  changed_at_ = s.state().change_counter;
  if (answer) *answer = std::move(*result);
  return JsonValue();
}

ZoteroReply ZoteroDocument::field_call(Session& s, const std::string& method, const std::vector<JsonValue>& args) {
  const auto need = [&](std::size_t n) { return args.size() >= n; };
  if (!need(2)) return std::unexpected(zotero_bad(method, "give the document and the field"));
  std::string error;
  const auto index = index_of(s, args[1], error);
  if (!index) return std::unexpected(zotero_bad(method, error));
  const std::vector<ZoteroField> fields = zotero_fields(s);
  const FieldRef& f = fields[*index].ref;
  const auto edit = [&](JsonValue a) {
    a["index"] = *index;
    return change(s, JsonValue{{"command", kChangeId}, {"args", std::move(a)}});
  };
  if (method == "Field_getText") return JsonValue(zotero_field_text(s.state().document, f));
  if (method == "Field_select") {
    s.state().selection = Selection{f.start, zotero_field_after(f)};
    return JsonValue();
  }
  if (method == "Field_setCode") {
    if (!need(3) || !args[2].is_string()) return std::unexpected(zotero_bad(method, "give the code as a text"));
    if (args[2].get_ref<const std::string&>().size() > kZoteroMaxCode)
      return std::unexpected(zotero_bad(method, "the code is too long"));
    return edit({{"op", "code"}, {"value", args[2]}});
  }
  if (method == "Field_setText") {
    if (!need(3) || !args[2].is_string()) return std::unexpected(zotero_bad(method, "give the text as a text"));
    const bool rich = need(4) && args[3].is_boolean() && args[3].get<bool>();
    return edit({{"op", "text"}, {"value", args[2]}, {"rich", rich}});
  }
  if (method == "Field_delete" || method == "Field_removeCode") {
    auto done = edit({{"op", method == "Field_delete" ? "delete" : "removeCode"}});
    if (done) ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(*index));
    return done;
  }
  return std::unexpected("unknown Zotero call " + method);
}

ZoteroDocumentAnswer ZoteroDocument::answer(Session& s, const std::string& method, const std::vector<JsonValue>& args) {
  if (method == "Application_getActiveDocument") {
    const auto version = args.empty() ? std::nullopt : zotero_int(args[0]);
    if (!version || *version < 1) return std::unexpected(zotero_bad(method, "give the protocol version"));
    return JsonValue::array({*version, kZoteroDocumentId});
  }
  if (!method.starts_with("Document_") && !method.starts_with("Field_"))
    return std::unexpected("unknown Zotero call " + method);
  if (args.empty() || !zotero_is_document(args[0]))
    return std::unexpected(zotero_bad(method, "no such document " + (args.empty() ? std::string("(none)") : args[0].dump())));
  if (method.starts_with("Field_")) return field_call(s, method, args);
  const auto need = [&](std::size_t n) { return args.size() >= n; };
  if (method == "Document_activate") return JsonValue();
  if (method == "Document_setBibliographyStyle") {
    auto style = zotero_bibliography_args(args);
    if (!style) return std::unexpected(zotero_bad(method, style.error()));
    return change(s, JsonValue{{"command", kBibliographyStyleId}, {"args", std::move(*style)}});
  }
  if (method == "Document_complete") {
    changed_at_.reset();
    return JsonValue();
  }
  if (method == "Document_displayAlert") {
    if (!need(2) || !args[1].is_string()) return std::unexpected(zotero_bad(method, "give the text"));
    return ZoteroAlert{args[1].get<std::string>(), need(3) ? zotero_int(args[2]).value_or(0) : 0,
                       need(4) ? zotero_int(args[3]).value_or(0) : 0};
  }
  if (method == "Document_getDocumentData") return JsonValue(zotero_document_data(s.state().document));
  if (method == "Document_setDocumentData") {
    if (!need(2) || !args[1].is_string()) return std::unexpected(zotero_bad(method, "give the data as a text"));
    return change(s, JsonValue{{"command", kDataId}, {"args", {{"data", args[1]}}}});
  }
  if (method == "Document_getFields") return list(s);
  if (method == "Document_convert") {
    if (!need(3) || !args[1].is_array()) return std::unexpected(zotero_bad(method, "give the fields and the note type"));
    const auto to = zotero_int(args[2]);
    if (!to || *to < 0 || *to > kZoteroEndnote)
      return std::unexpected(zotero_bad(method, "the note type is 0 (in the text), 1 (footnote) or 2 (endnote)"));
    if (need(4) && !args[3].is_null() && (!args[3].is_array() || args[3].size() != args[1].size()))
      return std::unexpected(zotero_bad(method, "give one note type for each field"));
    JsonValue indices = JsonValue::array();
    std::string error;
    for (const JsonValue& id : args[1]) {
      const auto index = index_of(s, id, error);
      if (!index) return std::unexpected(zotero_bad(method, error));
      indices.push_back(*index);
    }
    return change(s, JsonValue{{"command", kConvertId}, {"args", {{"indices", std::move(indices)}, {"to", *to}}}});
  }

  const auto [from, to] = s.state().selection.ordered();
  if (method == "Document_cursorInField") {
    for (const FieldRef& f : s.selected_fields()) {
      if (!is_zotero_field_instruction(f.instr)) continue;
      (void)list(s);
      const std::vector<ZoteroField> fields = zotero_fields(s);
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].ref.start == f.start) return zotero_field_value(ids_[i], fields[i]);
    }
    return JsonValue();
  }
  // Citations go in the text and in footnotes and endnotes.
  const bool in_text = from.story == to.story && s.state().document.paragraph_at(from) != nullptr &&
                       (from.story.is_body() || zotero_note_story(s.state().document, from.story));
  if (method == "Document_canInsertField") {
    bool in_field = false;
    for (const FieldRef& f : s.selected_fields()) in_field = in_field || is_zotero_field_instruction(f.instr);
    return JsonValue(in_text && !in_field);
  }
  if (method == "Document_insertField") {
    const std::int64_t note = need(3) ? zotero_int(args[2]).value_or(-1) : 0;
    if (note != 0 && note != kZoteroFootnote && note != kZoteroEndnote)
      return std::unexpected(zotero_bad(method, "the note type is 0 (in the text), 1 (footnote) or 2 (endnote)"));
    if (!in_text) return std::unexpected(zotero_bad(method, "put the caret in the text or in a note first"));
    (void)list(s);
    const std::size_t before = ids_.size();
    JsonValue placed;
    auto done = change(s, JsonValue{{"command", kInsertId}, {"args", {{"code", "TEMP"}, {"note", note}}}}, &placed);
    if (!done) return done;
    const std::optional<Pos> at = pos_from_json(placed);
    const std::vector<ZoteroField> fields = zotero_fields(s);
    std::size_t index = 0;
    while (index < fields.size() && !(at && fields[index].ref.start == *at)) ++index;
    if (index >= fields.size()) return std::unexpected(zotero_bad(method, "the new field is not in the document"));
    if (fields.size() != before + 1) {
      ids_.clear();
      (void)list(s);
    } else {
      ids_.insert(ids_.begin() + static_cast<std::ptrdiff_t>(index), next_id_++);
    }
    return zotero_field_value(id_at(index), fields[index]);
  }
  return std::unexpected("unknown Zotero call " + method);
}

}  // namespace tavix::word
