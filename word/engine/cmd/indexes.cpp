// The indexes family: marking index entries (XE fields), inserting or
// reconfiguring the index, and updating it.
#include <array>

#include <unicode/uchar.h>

#include "word/engine/command.h"
#include "word/engine/detail/bibliography.h"
#include "word/engine/detail/fields.h"
#include "word/engine/detail/indexes.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

// Counted in characters, not bytes, so a multi-byte character uses up one.
constexpr std::size_t kIndexEntryChars = 200;

// Characters from U+0020 on without '"' and U+007F-U+009F, at most 200,
// trimmed.
std::string index_clean_entry_text(std::string_view raw) {
  std::string kept;
  std::size_t chars = 0;
  // Quotes are dropped because the text is later put between quotes in the field instruction,
  // where one of its own would end it early. Dropped characters do not count towards the limit,
  // but leading and trailing spaces do, since trimming comes last.
  for (std::size_t i = 0; i < raw.size() && chars < kIndexEntryChars;) {
    const auto [c, len] = utf8_at(raw, i);
    if (c >= 0x20 && c != '"' && !(c >= 0x7F && c <= 0x9F)) {
      kept.append(raw, i, len);
      ++chars;
    }
    i += len;
  }
  return std::string(trim_unicode_space(kept));
}

// Digits and other numeric characters count as part of a word, so "art" is not found in "art2". An
// underscore or hyphen ends a word.
bool index_word_char(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) ||
         u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// The end of the first whole-word occurrence of `needle`; none without one.
std::optional<std::size_t> index_whole_word_end(std::string_view text, std::string_view needle) {
  std::size_t from = 0;
  // In "start art" the search for "art" first hits byte 2, is refused because a letter precedes
  // it, goes on from byte 5 and returns 9, the end of the second word. The needle must not be
  // empty, as the search moves on by its length; the caller makes sure of that.
  while (from <= text.size()) {
    const std::size_t at = text.find(needle, from);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t end = at + needle.size();
    const bool before_ok = at == 0 || !index_word_char(utf8_at(text, utf8_prev(text, at)).first);
    const bool after_ok = end >= text.size() || !index_word_char(utf8_at(text, end).first);
    if (before_ok && after_ok) return end;
    from = end;
  }
  return std::nullopt;
}

// Only the instruction is filled in; the field result is left as it is by default.
InlineObject index_xe_field(const std::string& instr) {
  InlineObject::Field field;
  field.instr = instr;
  return InlineObject(std::move(field));
}

// One instruction is built first and then used for a single mark or for Mark All. Entry "cat" with
// subentry "black" and bold gives XE "cat:black" \b.
CommandResult references_mark_entry(Session& s, const JsonValue& args) {
  const JsonValue& entry_arg = arg(args, "entry");
  const std::string entry =
      index_clean_entry_text(entry_arg.is_string() ? entry_arg.get<std::string>() : s.selection_text());
  if (entry.empty()) return std::unexpected(SessionError::bad_params("select a word or give `entry`"));
  const std::string sub = index_clean_entry_text(optional_text(args, "subentry").value_or(""));
  std::string instr = "XE \"" + entry + (sub.empty() ? "" : ":" + sub) + "\"";
  const std::string see = index_clean_entry_text(optional_text(args, "crossReference").value_or(""));
  // A cross-reference takes precedence: if one is given, the bookmark is neither checked nor
  // written. A bookmark has to exist, otherwise the command fails before anything is inserted.
  if (!see.empty()) {
    instr += " \\t \"" + see + "\"";
  } else if (const auto mark = optional_text(args, "bookmark"); mark && !trim_unicode_space(*mark).empty()) {
    const std::vector<Bookmark> marks = s.state().document.bookmarks();
    if (std::none_of(marks.begin(), marks.end(), [&](const Bookmark& b) { return b.name == *mark; }))
      return std::unexpected(SessionError::bad_params("no bookmark `" + *mark + "`"));
    instr += " \\r " + std::string(trim_unicode_space(*mark));
  }
  if (arg_true(args, "bold")) instr += " \\b";
  if (arg_true(args, "italic")) instr += " \\i";

  // A single mark goes at the later end of the selection, whichever way it was dragged, so the
  // selected word itself stays whole.
  if (!arg_true(args, "all")) {
    if (auto r = s.state().document.insert_object(s.state().selection.ordered().second, index_xe_field(instr), CharProps{}); !r)
      return std::unexpected(SessionError::from_edit(r.error()));
    return JsonValue{{"entry", entry}, {"marked", 1}};
  }

  std::string needle;
  // The text to look for is `text`, else the trimmed selection, else the entry itself. An empty
  // `text` is an error and does not fall back, so the needle is never empty below.
  if (const JsonValue& text = arg(args, "text"); text.is_string()) {
    needle = text.get<std::string>();
    if (needle.empty()) return std::unexpected(SessionError::bad_params("nothing to look for"));
  } else {
    needle = std::string(trim_unicode_space(s.selection_text()));
    if (needle.empty()) needle = entry;
  }
  std::uint64_t marked = 0;
  for (const IndexPath& path : s.state().document.paragraph_paths(StoryRef::body())) {
    const Paragraph* p = s.state().document.paragraph_at_path(StoryRef::body(), path);
    if (!p) continue;
    const std::string_view style = p->props->style ? std::string_view(*p->props->style) : std::string_view();
    // Paragraphs of lists and tables of contents are passed over, so a term is marked where the
    // body uses it and not where a list repeats it.
    if (style == kListEntryStyle || style.starts_with("TOC")) continue;
    // Repeating Mark All adds no second copy, because a paragraph that already holds this
    // instruction is skipped. The comparison is exact, so the same entry with bold added counts as
    // a different mark.
    const bool already = std::any_of(p->objects.begin(), p->objects.end(), [&](const InlineObject& o) {
      const auto* f = o.as<InlineObject::Field>();
      return f && f->instr == instr;
    });
    if (already) continue;
    // At most one mark goes into each paragraph, right after the first whole-word match. Finding
    // none anywhere is still a success, with `marked` at 0.
    const auto end = index_whole_word_end(p->text, needle);
    if (!end) continue;
    if (auto r = s.state().document.insert_object(Pos{StoryRef::body(), path, *end}, index_xe_field(instr), CharProps{}); !r)
      return std::unexpected(SessionError::from_edit(r.error()));
    ++marked;
  }
  s.revalidate();
  return JsonValue{{"entry", entry}, {"marked", marked}};
}

// An existing index keeps its place and only gets the new instruction; otherwise a new list is
// inserted. Both ways then meet at the build step.
CommandResult references_index(Session& s, const JsonValue& args) {
  const std::string instr = index_instruction(args);
  if (const auto found = find_index_field(s.state().document); !found) {
    if (auto r = insert_generated_list(s, instr, "Index"); !r) return r;
  } else {
    auto m = s.state().document.paragraph_at_or_err(StoryRef::body(), IndexPath{*found});
    if (!m) return std::unexpected(SessionError::from_edit(m.error()));
    // The objects are changed in place through the paragraph and not by a document edit, so the
    // paragraph's revision has to be renewed by hand after the loop.
    for (InlineObject& o : (*m)->objects)
      if (auto* f = o.as<InlineObject::Field>(); f && parse_field_instruction(f->instr).field_type == "INDEX")
        f->instr = instr;
    (*m)->renew_rev();
  }
  // The index is looked up again because the first lookup found nothing if the list has only just
  // been inserted.
  if (const auto found = find_index_field(s.state().document)) {
    // Without a `tabLeader` string the build is told to keep the present leader. Names other than
    // the four compared here, "dot" among them, give 1.
    std::uint8_t leader = kKeepIndexLeader;
    if (const JsonValue& l = arg(args, "tabLeader"); l.is_string()) {
      const std::string name = l.get<std::string>();
      leader = name == "none"         ? 0
               : name == "hyphen"     ? 2
               : name == "underscore" ? 3
               : name == "middleDot"  ? 4
                                      : 1;
    }
    if (auto r = build_index(s, *found, leader); !r) return std::unexpected(r.error());
  }
  s.revalidate();
  return s.selection_value();
}

CommandResult references_update_index(Session& s, const JsonValue&) {
  // No settings are taken here: the refresh is left to the session's list regeneration, and its
  // error is passed on.
  if (auto r = s.regenerate_lists(); !r) return std::unexpected(r.error());
  return s.selection_value();
}

}  // namespace

void register_index_commands(std::vector<CommandSpec>& out) {
  constexpr std::string_view kIndex = "References › Index";
  // The array size has to be changed along with the rows. An extra row does not compile, and a
  // missing one leaves a value-initialised record that would be registered too.
  const std::array<CommandSpec, 3> records{{
      {"references.markEntry", "Mark Entry", kIndex, "Alt+Shift+X",
       R"({"entry"?: string (the selection), "subentry"?: string, "crossReference"?: "See …", "bookmark"?: page-range bookmark, "bold"?: bool, "italic"?: bool, "all"?: bool (Mark All: every paragraph's first match of "text" or the selection)})",
       nullptr, references_mark_entry, true},
      {"references.index", "Insert Index", kIndex, "",
       R"({"type"?: "indented|runIn", "columns"?: 1-4, "rightAlign"?: bool, "tabLeader"?: "dot|hyphen|underscore|none", "headings"?: bool (letter headings)} (replaces an existing index's settings))",
       nullptr, references_index, true},
      {"references.updateIndex", "Update Index", kIndex, "", "{}", nullptr, references_update_index, true},
  }};
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
