// The notes and captions family: the table of contents, footnotes and
// endnotes, captions and the field update.
#include <algorithm>
#include <array>

#include "word/engine/command.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"
#include "word/engine/detail/toc.h"
#include "word/engine/story_objects.h"

namespace tavix::word {

namespace {

// Creates and maintains the reference matter of a document: the table of contents, footnotes and
// endnotes, captions and their fields. Handlers read JSON arguments, change the document or the
// selection held in the session state, and return a JSON value, usually the selection. A failed
// document edit is wrapped as a SessionError and returned at once. Tables and captions are
// paragraphs that carry fields, so the paragraph goes in first and the build or sequence update
// runs afterwards. Notes are separate parts, tied to the main text by an id.
constexpr std::string_view kTocLocation = "References › Table of Contents";

// The result holds a value whatever the arguments are, because a missing or unknown name falls
// through to Dot. An empty optional reaches build_toc only from the update path of references_toc.
std::optional<TabLeader> notes_toc_leader(const JsonValue& args) {
  const std::optional<std::string> name = optional_text(args, "tabLeader");
  if (name == "none") return TabLeader::None;
  if (name == "hyphen") return TabLeader::Hyphen;
  if (name == "underscore") return TabLeader::Underscore;
  if (name == "middleDot") return TabLeader::MiddleDot;
  return TabLeader::Dot;
}

// With a table present and no arguments this only rebuilds it. Otherwise it writes a heading
// paragraph that carries the field, in place of the old table or at the caret, and hands over to
// build_toc. Empty arguments in a document without a table therefore insert one.
CommandResult references_toc(Session& s, const JsonValue& args) {
  // Collected before the old table can be removed below; both build_toc calls are given this same
  // value.
  const TocStyleTabs tabs = collect_toc_style_tabs(s);
  if (auto r = adopt_complex_toc(s); !r) return std::unexpected(r.error());
  const auto range = find_toc_range(s.state().document.body);
  const bool update_only = !args.is_object() || args.empty();
  if (range && update_only) {
    if (auto r = build_toc(s, std::nullopt, tabs); !r) return std::unexpected(r.error());
    return s.selection_value();
  }
  Pos at;
  if (range) {
    // Blocks go from last to first, so the indices still to be removed stay valid. The range
    // includes both ends: for 2 to 4, i starts at 5 and the body sees 4, 3, 2. Comparing before
    // decrementing also lets a range that begins at 0 end without the body seeing a wrapped index.
    for (std::uint32_t i = range->second + 1; i-- > range->first;)
      if (auto r = s.state().document.remove_block(StoryRef::body(), {i}); !r)
        return std::unexpected(SessionError::from_edit(r.error()));
    // An empty paragraph holds the table's place, so the caret has a paragraph to stand in even if
    // the table was the whole body. It is removed again further down, just before the heading goes
    // in at the same index.
    if (auto r = s.state().document.insert_block(StoryRef::body(), {range->first}, Block(Paragraph())); !r)
      return std::unexpected(SessionError::from_edit(r.error()));
    at = Pos{StoryRef::body(), {range->first}, 0};
    s.state().selection = Selection::collapsed_at(at);
  } else {
    auto deleted = s.delete_selection();
    if (!deleted) return std::unexpected(deleted.error());
    at = *deleted;
  }
  // An empty string is accepted as a title; only a missing or non-string value becomes "Contents".
  const JsonValue& title_arg = arg(args, "title");
  const std::string title = title_arg.is_string() ? title_arg.get<std::string>() : std::string("Contents");
  if (!at.story.is_body() || at.path.empty() || at.path.size() > 3)
    return std::unexpected(SessionError::failed("a table of contents goes in the main text"));

  Paragraph heading = Paragraph::with_style(Paragraph::from_text(title, CharProps{}), "TOCHeading");
  InlineObject::Field field;
  field.instr = toc_instruction_from_args(args);
  if (auto r = heading.insert_object(heading.text.size(), field, CharProps{}); !r)
    return std::unexpected(SessionError::from_edit(r.error()));

  std::uint32_t index = at.path[0];
  // An empty paragraph on a fresh insert stays and ends up after the table, while on a replacement
  // it is the placeholder and goes. A paragraph with text is split at the caret: in block 3 the
  // halves become 3 and 4, and the heading goes in at 4, between them. If the block is not a
  // paragraph, the heading goes in before it.
  const Paragraph* here = s.state().document.paragraph_at(Pos{StoryRef::body(), {index}, 0});
  if (here && here->text.empty()) {
    if (range)
      if (auto r = s.state().document.remove_block(StoryRef::body(), {index}); !r)
        return std::unexpected(SessionError::from_edit(r.error()));
  } else if (here) {
    if (auto r = s.state().document.split_paragraph(at); !r) return std::unexpected(SessionError::from_edit(r.error()));
    ++index;
  }
  if (auto r = s.state().document.insert_block(StoryRef::body(), {index}, Block(std::move(heading))); !r)
    return std::unexpected(SessionError::from_edit(r.error()));
  if (auto r = build_toc(s, notes_toc_leader(args), tabs); !r) return std::unexpected(r.error());
  s.revalidate();
  return s.selection_value();
}

CommandResult references_update_toc(Session& s, const JsonValue&) {
  if (auto r = refresh_toc(s); !r) return std::unexpected(r.error());
  return s.selection_value();
}

CommandResult references_remove_toc(Session& s, const JsonValue&) {
  // A document without a table is not an error; the selection comes back as it was.
  if (const auto range = find_toc_range(s.state().document.body)) {
    for (std::uint32_t i = range->second + 1; i-- > range->first;)
      if (auto r = s.state().document.remove_block(StoryRef::body(), {i}); !r)
        return std::unexpected(SessionError::from_edit(r.error()));
    s.revalidate();
  }
  return s.selection_value();
}

CommandResult references_add_text(Session& s, const JsonValue& args) {
  // A missing or unreadable level counts as 0, and anything above 9 is cut to 9.
  const std::uint64_t level = std::min<std::uint64_t>(count_value(arg(args, "level")).value_or(0), 9);
  // Outline levels are stored from zero, so level 1 becomes 0 and level 9 becomes 8. Level 0
  // becomes 9, which stands for body text and keeps the paragraph out of the outline.
  const auto outline = static_cast<std::uint8_t>(level == 0 ? 9 : level - 1);
  return s.for_each_selected_paragraph([outline](ParaProps& p) { p.outline_level = outline; });
}

// ---- footnotes and endnotes

std::string notes_clean_mark(const JsonValue& value) {
  if (!value.is_string()) return {};
  const std::string raw(trim_unicode_space(value.get<std::string>()));
  std::string out;
  std::size_t chars = 0;
  // The limit of ten counts characters, not bytes, so a multi-byte character is kept whole or left
  // out. Control characters are dropped and do not count: "a", a tab and "b" give "ab", two
  // characters.
  for (std::size_t i = 0; i < raw.size() && chars < 10;) {
    const auto [c, len] = utf8_at(raw, i);
    if (!(c <= 0x1F || (c >= 0x7F && c <= 0x9F))) {
      out.append(raw, i, len);
      ++chars;
    }
    i += len;
  }
  return out;
}

// How the document's notes of a kind are made, taken from its first note
// that opens with its mark: the paragraph style, the mark's character style
// and what stands between the mark and the text (a file from another
// program may use its own styles and a tab). The built-in ones otherwise.
struct NoteLook {
  // Empty when the sample note's paragraph names no style; the new note then gets none either.
  std::optional<std::string> paragraph_style;
  std::optional<std::string> mark_style;   // the mark in the note
  std::optional<std::string> anchor_style;  // the mark in the text
  std::string separator = " ";
};

// The character style of the text's reference to note `id`, if it has one.
std::optional<std::optional<std::string>> note_anchor_style(const Document& doc, std::uint32_t id) {
  // Two levels of optional keep two answers apart: the outer one is empty when the body has no
  // reference to the note, the inner one when the reference is there but has no character style.
  std::optional<std::optional<std::string>> found;
  visit_story_objects(doc, StoryRef::body(), [&](const Paragraph& p, const Pos& at, const InlineObject& o) {
    // An inline object takes three units of the paragraph text, so off + 3 is the position just
    // after the reference.
    if (const auto* n = o.as<InlineObject::NoteRef>(); n && n->id == id) found.emplace(p.char_props_at(at.off + 3).style);
    return found.has_value();
  });
  return found;
}

NoteLook document_note_look(const Document& doc, NoteKind kind) {
  const bool foot = kind == NoteKind::Footnote;
  const std::string reference = foot ? "FootnoteReference" : "EndnoteReference";
  NoteLook look{foot ? "FootnoteText" : "EndnoteText", reference, reference, " "};
  for (const auto& [id, part] : doc.parts) {
    if (part.kind != (foot ? PartKind::footnote : PartKind::endnote) || part.blocks.empty()) continue;
    const Paragraph* p = part.blocks.front()->para();
    const InlineObject* first = p && p->text.size() >= 3 ? p->object_at(0) : nullptr;
    const auto* ref = first ? first->as<InlineObject::NoteRef>() : nullptr;
    // The opening object must refer to the part it stands in. A note that begins with anything
    // else is no sample, and the search moves on to the next part.
    if (!ref || ref->id != id) continue;
    look.paragraph_style = p->props->style;
    look.mark_style = p->char_props_at(3).style;
    // The style of the mark in the note stands in only when the body holds no reference to it; a
    // reference without a style keeps its empty value.
    look.anchor_style = note_anchor_style(doc, id).value_or(look.mark_style);
    look.separator = p->text.size() > 3 && p->text[3] == '\t' ? "\t" : " ";
    break;
  }
  return look;
}

// Builds the complete note as a part of its own first, then puts the reference into the main text,
// and returns the new id instead of the selection.
CommandResult notes_insert(Session& s, const JsonValue& args, NoteKind kind) {
  const bool foot = kind == NoteKind::Footnote;
  const std::string text = arg(args, "text").is_string() ? arg(args, "text").get<std::string>() : std::string();
  const std::string mark = notes_clean_mark(arg(args, "mark"));
  const NoteLook look = document_note_look(s.state().document, kind);
  CharProps reference;
  reference.style = look.mark_style;
  CharProps anchor;
  anchor.style = look.anchor_style;
  Paragraph note = Paragraph();
  note.props.mut().style = look.paragraph_style;
  // The note is written in the language of the text it annotates, where
  // its style would give another.
  CharProps words;
  const StyleSheet& styles = *s.state().document.styles;
  // Read at the start of the selection before delete_selection runs, since the text that gives the
  // language may be deleted.
  const Paragraph* here = s.state().document.paragraph_at(s.state().selection.ordered().first);
  const std::optional<std::string> language =
      styles.effective_char_props(here ? here->props->style : std::nullopt, nullptr, s.caret_char_props()).lang;
  // When both languages agree nothing is set, so the note goes on following its style. When they
  // differ, the paragraph mark gets the language along with the words.
  if (language && styles.effective_char_props(look.paragraph_style, nullptr, CharProps{}).lang != language) {
    words.lang = language;
    note.mark.mut().lang = language;
  }
  // The part is added empty to obtain its id, which the reference at the head of the note has to
  // carry.
  auto id = s.state().document.add_part(foot ? PartKind::footnote : PartKind::endnote, BlockList{});
  if (!id) return std::unexpected(SessionError::from_edit(id.error()));
  const InlineObject::NoteRef ref{kind, *id, mark};
  if (auto r = note.insert_object(0, ref, reference); !r) return std::unexpected(SessionError::from_edit(r.error()));
  // Separator and text go in together, so a note without text still has its separator after the
  // mark, ready for typing.
  if (auto r = note.insert_text(note.text.size(), look.separator + text, words); !r)
    return std::unexpected(SessionError::from_edit(r.error()));
  const StoryRef story = StoryRef::of_part(*id);
  if (auto r = s.state().document.set_story_blocks(story, BlockList{Block::shared(std::move(note))}); !r)
    return std::unexpected(SessionError::from_edit(r.error()));
  auto at = s.delete_selection();
  if (!at) return std::unexpected(at.error());
  if (auto r = s.state().document.insert_object(*at, ref, anchor); !r)
    return std::unexpected(SessionError::from_edit(r.error()));
  // The caret moves into the new note, at its end, and not behind the reference in the main text.
  s.state().selection = Selection::collapsed_at(s.state().document.story_end(story));
  return JsonValue{{"id", *id}};
}

CommandResult references_footnote(Session& s, const JsonValue& args) { return notes_insert(s, args, NoteKind::Footnote); }
CommandResult references_endnote(Session& s, const JsonValue& args) { return notes_insert(s, args, NoteKind::Endnote); }

CommandResult references_convert_notes(Session& s, const JsonValue& args) {
  auto to = required_text(args, "to");
  if (!to) return std::unexpected(to.error());
  // The flags name the kind to be converted, not the result: asking for "endnote" sets
  // `footnotes`.
  bool footnotes = false, endnotes = false;
  if (*to == "endnote" || *to == "endnotes") footnotes = true;
  else if (*to == "footnote" || *to == "footnotes") endnotes = true;
  else if (*to == "swap") footnotes = endnotes = true;
  else
    return std::unexpected(SessionError::bad_params("unknown `to` " + JsonValue(*to).dump() +
                                                    "; use endnote, footnote or swap"));
  // A swap passes both flags in one call; converting one kind and then the other would turn the
  // first lot back.
  return JsonValue{{"converted", s.state().document.convert_notes(footnotes, endnotes)}};
}

CommandResult references_next_footnote(Session& s, const JsonValue&) {
  std::vector<Pos> refs;
  visit_story_objects(s.state().document, StoryRef::body(), [&](const Paragraph&, const Pos& at, const InlineObject& o) {
    if (const auto* n = o.as<InlineObject::NoteRef>(); n && n->kind == NoteKind::Footnote) refs.push_back(at);
  });
  if (!refs.empty()) {
    // Starts with the first reference, so the search wraps round when none lies after the caret.
    // The comparison is strict: a caret already on a footnote's reference moves on to the next
    // one, and repeated calls walk through them.
    const Pos* target = &refs.front();
    for (const Pos& r : refs)
      if (compare_pos(r, s.state().selection.focus) > 0) {
        target = &r;
        break;
      }
    s.state().selection = Selection::collapsed_at(*target);
  }
  return s.selection_value();
}

CommandResult references_notes(Session& s, const JsonValue&) {
  JsonValue out = JsonValue::array();
  // Notes are listed in the order of the parts, footnotes and endnotes mixed, whatever the place
  // of their references in the text.
  for (const auto& [id, part] : s.state().document.parts) {
    if (part.kind != PartKind::footnote && part.kind != PartKind::endnote) continue;
    out.push_back(JsonValue{{"id", id},
                            {"kind", part.kind == PartKind::footnote ? "footnote" : "endnote"},
                            {"text", s.state().document.story_text(StoryRef::of_part(id))}});
  }
  return out;
}

// ---- captions

std::string_view caption_number_format(std::string_view name) {
  // Case carries meaning here, as "roman" and "ROMAN" are different formats. The returned word is
  // written after the \* switch of the SEQ field.
  if (name == "roman" || name == "lowerRoman") return "roman";
  if (name == "ROMAN" || name == "upperRoman") return "ROMAN";
  if (name == "alphabetic" || name == "lowerLetter") return "alphabetic";
  if (name == "ALPHABETIC" || name == "upperLetter") return "ALPHABETIC";
  return "ARABIC";
}

std::string caption_label(const JsonValue& value) {
  if (!value.is_string()) return "Figure";
  const std::string raw = value.get<std::string>();
  std::string kept;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < raw.size() && chars < 40;) {
    const auto [c, len] = utf8_at(raw, i);
    // Quotes and backslashes have a meaning of their own in field instructions, and the label
    // becomes part of one. They are dropped with the control characters and do not count towards
    // the forty.
    if (c != '"' && c != '\\' && c >= 32 && !(c >= 127 && c <= 159)) {
      kept.append(raw, i, len);
      ++chars;
    }
    i += len;
  }
  const std::string trimmed(trim_unicode_space(kept));
  // Trimming comes after the filter, so a label of nothing but quotes and spaces also ends as
  // "Figure".
  return trimmed.empty() ? std::string("Figure") : trimmed;
}

// The identifier of a label: its words joined by "_".
std::string caption_identifier(std::string_view label) { return words_joined_by_underscores(label); }

// The paragraph path of the one drawn object the selection covers.
std::optional<IndexPath> caption_selected_object(const Session& s) {
  const auto [start, end] = s.state().selection.ordered();
  // The selection must lie in one paragraph and span exactly the three units of one object.
  if (start.story != end.story || start.path != end.path || end.off != start.off + 3) return std::nullopt;
  const Paragraph* p = s.state().document.paragraph_at(start);
  const InlineObject* o = p ? p->object_at(start.off) : nullptr;
  // Fields and note references are inline objects too, so the kind has to be checked.
  if (!o || !(o->is<InlineObject::Image>() || o->is<InlineObject::Graphic>() || o->is<InlineObject::Shape>() ||
              o->is<InlineObject::Group>()))
    return std::nullopt;
  return start.path;
}

CommandResult references_caption(Session& s, const JsonValue& args) {
  const std::string label = caption_label(arg(args, "label"));
  const std::string text = arg(args, "text").is_string() ? arg(args, "text").get<std::string>() : std::string();
  const bool above = optional_text(args, "position") == "above";
  const std::string_view format =
      caption_number_format(arg(args, "format").is_string() ? arg(args, "format").get<std::string>() : "ARABIC");
  std::optional<std::uint64_t> chapter;
  // A chapter outside 1 to 9, or one that is not a number, is ignored without an error, and the
  // caption is numbered without a chapter.
  if (const JsonValue& c = arg(args, "chapter"); c.is_number())
    if (const auto n = count_value(c); n && *n >= 1 && *n <= 9) chapter = n;
  std::string separator = "-";
  if (const auto sep = optional_text(args, "separator");
      sep && (*sep == "-" || *sep == "." || *sep == ":" || *sep == "\xE2\x80\x94" || *sep == "\xE2\x80\x93"))
    separator = *sep;

  Paragraph caption = Paragraph::with_style(Paragraph(), "Caption");
  const auto add_text = [&](std::string_view t) -> std::expected<void, SessionError> {
    if (auto r = caption.insert_text(caption.text.size(), t, CharProps{}); !r)
      return std::unexpected(SessionError::from_edit(r.error()));
    return {};
  };
  const auto add_field = [&](std::string instr) -> std::expected<void, SessionError> {
    InlineObject::Field f;
    f.instr = std::move(instr);
    if (auto r = caption.insert_object(caption.text.size(), f, CharProps{}); !r)
      return std::unexpected(SessionError::from_edit(r.error()));
    return {};
  };
  // Leaving the label out affects only the visible words; the SEQ field below still counts under
  // the label's identifier.
  if (!arg_true(args, "excludeLabel"))
    if (auto r = add_text(label + " "); !r) return std::unexpected(r.error());
  // With label "My Map", format "roman" and chapter 2 the paragraph holds "My Map ", the field
  // STYLEREF 2 \s, the separator, and the field SEQ My_Map \* roman \s 2.
  std::string seq = "SEQ " + caption_identifier(label) + " \\* " + std::string(format);
  if (chapter) {
    if (auto r = add_field("STYLEREF " + std::to_string(*chapter) + " \\s"); !r) return std::unexpected(r.error());
    if (auto r = add_text(separator); !r) return std::unexpected(r.error());
    seq += " \\s " + std::to_string(*chapter);
  }
  if (auto r = add_field(std::move(seq)); !r) return std::unexpected(r.error());
  if (!text.empty())
    if (auto r = add_text(": " + text); !r) return std::unexpected(r.error());

  const StoryRef story = s.state().selection.focus.story;
  IndexPath path;
  if (const auto object = caption_selected_object(s); object && !object->empty()) {
    // Beside a selected object the last path step is changed, which keeps the caption in the same
    // container as the object's paragraph.
    path = *object;
    path.back() += above ? 0 : 1;
  } else {
    // Without an object only the first path step counts, so a caret deep inside block 4 gives a
    // caption at 5 below or at 4 above.
    path = IndexPath{(s.state().selection.focus.path.empty() ? 0u : s.state().selection.focus.path[0]) + (above ? 0u : 1u)};
  }
  // The length is taken now because the paragraph is moved away in the next step.
  const std::uint64_t end = caption.text.size();
  if (auto r = s.state().document.insert_block(story, path, Block(std::move(caption))); !r)
    return std::unexpected(SessionError::from_edit(r.error()));
  // Runs after the insertion, so that the new caption takes part in the numbering.
  if (auto r = update_sequence_fields(s); !r) return std::unexpected(r.error());
  s.state().selection = Selection::collapsed_at(Pos{story, path, end});
  return s.selection_value();
}

CommandResult references_update_fields(Session& s, const JsonValue& args) {
  if (auto r = s.update_fields(arg_true(args, "all")); !r) return std::unexpected(r.error());
  if (auto r = s.clear_selected_field_codes(); !r) return std::unexpected(r.error());
  return s.selection_value();
}

}  // namespace

void register_note_commands(std::vector<CommandSpec>& out) {
  constexpr std::string_view kNotes = "References › Footnotes";
  constexpr std::string_view kNoteArgs = R"({"text"?: string, "mark"?: string (a custom mark instead of the number)})";
  // The array size has to match the records: with too few, empty ones would fill the rest and
  // enter the table. The last field is false for the two commands that leave the document's
  // content alone, references.nextFootnote and references.notes.
  const std::array<CommandSpec, 11> records{{
      {"references.toc", "Table of Contents", kTocLocation, "",
       R"({"levels"?: 1-9, "title"?: string, "pageNumbers"?: bool, "rightAlign"?: bool, "tabLeader"?: "dot|hyphen|underscore|none", "hyperlinks"?: bool, "headingStyles"?: bool, "outlineLevels"?: bool, "tcFields"?: bool, "styleLevels"?: {style name: 1-9}} (replaces an existing table; {} updates it))",
       nullptr, references_toc, true},
      {"references.updateToc", "Update Table", kTocLocation, "", "{}", nullptr, references_update_toc, true},
      {"references.removeToc", "Remove Table of Contents", kTocLocation, "", "{}", nullptr, references_remove_toc,
       true},
      {"references.addText", "Add Text", kTocLocation, "", R"({"level": 0 (do not show) | 1-9})", nullptr,
       references_add_text, true},
      {"references.footnote", "Insert Footnote", kNotes, "Mod+Alt+F", kNoteArgs, nullptr, references_footnote, true},
      {"references.endnote", "Insert Endnote", kNotes, "Mod+Alt+D", kNoteArgs, nullptr, references_endnote, true},
      {"references.convertNotes", "Convert Notes", kNotes, "",
       R"({"to": "endnote" (footnotes become endnotes) | "footnote" (endnotes become footnotes) | "swap"})", nullptr,
       references_convert_notes, true},
      {"references.nextFootnote", "Next Footnote", kNotes, "Alt+Shift+> / Alt+Shift+.", "{}", nullptr,
       references_next_footnote, false},
      {"references.notes", "Show Notes", kNotes, "", "{}", nullptr, references_notes, false},
      {"references.caption", "Insert Caption", "References › Captions", "",
       R"({"label"?: "Figure|Table|Equation|any label", "text"?: string, "position"?: "below|above", "excludeLabel"?: bool, "format"?: "ARABIC|alphabetic|ALPHABETIC|roman|ROMAN", "chapter"?: heading level 1-9, "separator"?: "-|.|:|—|–"})",
       nullptr, references_caption, true},
      {"references.updateFields", "Update Field", "References", "F9",
       R"({"all"?: bool (the body and every header, footer, note and text box, wherever the caret is; default: the story the caret is in)})",
       nullptr, references_update_fields, true},
  }};
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
