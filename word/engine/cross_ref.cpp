// Cross-references: the targets a reference can point at, and the REF or
// PAGEREF field that points at one through a bookmark.
#include "word/engine/detail/cross_ref.h"

#include <algorithm>
#include <charconv>

#include "word/engine/detail/bibliography.h"
#include "word/engine/detail/fields.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

// The text between two offsets without object markers, trimmed; none
// unless a letter or digit remains.
std::optional<std::string> cross_ref_clean_between(std::string_view text, std::size_t from, std::size_t to) {
  // Refuses an inverted or overlong range here, since substr throws when its start lies past the
  // end of the text.
  if (from > to || to > text.size()) return std::nullopt;
  std::string kept;
  std::string_view piece = text.substr(from, to - from);
  for (std::size_t i = 0; i < piece.size();) {
    // A marker is skipped by its full size, so none of its bytes are left behind in the label.
    if (piece.substr(i).starts_with(OBJECT_MARKER)) {
      i += OBJECT_MARKER.size();
      continue;
    }
    kept += piece[i++];
  }
  const std::string trimmed(trim_unicode_space(kept));
  // Bytes from 0x80 up belong to multi-byte UTF-8 characters and count as letters, so a label in
  // Cyrillic passes without decoding, while ". - " gives none.
  const bool alnum = std::any_of(trimmed.begin(), trimmed.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z');
  });
  if (trimmed.empty() || !alnum) return std::nullopt;
  return trimmed;
}

// Skips leading blanks and returns a view into `text` up to the next blank or the end. `rest`
// receives the offset just past the word, so a second call on the remainder reads the next word.
// Blank text gives an empty word.
std::string_view cross_ref_first_word(std::string_view text, std::size_t& rest) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const std::size_t start = i;
  while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
  rest = i;
  return text.substr(start, i - start);
}

bool cross_ref_is_seq(std::string_view instr) {
  std::size_t rest = 0;
  const std::string_view w = cross_ref_first_word(instr, rest);
  // Setting bit 0x20 folds ASCII capitals to lower case, so "SEQ" and "seq" both match. The size
  // is tested first, which keeps the indexes in range and rejects longer words.
  return w.size() == 3 && (w[0] | 0x20) == 's' && (w[1] | 0x20) == 'e' && (w[2] | 0x20) == 'q';
}

// The number N of a "_Ref{N}" bookmark name.
std::optional<std::uint64_t> cross_ref_number(std::string_view name) {
  if (!name.starts_with("_Ref")) return std::nullopt;
  std::string_view digits = name.substr(4);
  // std::from_chars does not accept a leading plus sign, so one is dropped first: "_Ref+12" reads
  // as 12.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The whole remainder must be a number that fits 64 bits: "_Ref", "_Ref12a" and an overflowing
  // number all give none.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

// Counts on from the highest "_Ref" number among the document's bookmarks; other names are
// ignored. With "_Ref000000041" as the highest the result is "_Ref000000042", and with none it is
// "_Ref000000001".
std::string cross_ref_new_name(const Document& doc) {
  std::uint64_t top = 0;
  for (const Bookmark& b : doc.bookmarks())
    if (const auto n = cross_ref_number(b.name)) top = std::max(top, *n);
  std::string digits = std::to_string(top == UINT64_MAX ? top : top + 1);
  // Zeros fill the number up to nine digits; a longer one stays as it is.
  if (digits.size() < 9) digits.insert(0, 9 - digits.size(), '0');
  return "_Ref" + digits;
}

// The first target in list order whose text begins with `wanted` wins, so an empty `wanted` takes
// the first one. The pointer refers into `targets` and is valid only while that vector lives
// unchanged.
const ReferenceTarget* cross_ref_match(const std::vector<ReferenceTarget>& targets, std::string_view wanted) {
  for (const ReferenceTarget& t : targets)
    if (t.text.starts_with(wanted)) return &t;
  return nullptr;
}

// Keeps what precedes the first colon, so "Figure 3: Sales" gives "Figure 3". Without a colon,
// find returns npos and substr takes the whole text.
std::string cross_ref_number_text(std::string_view text) {
  return std::string(trim_unicode_space(text.substr(0, text.find(':'))));
}

// The bookmark around the target paragraph: reused when one of the same
// reach stands there, else made. Moves `at` past markers put before it.
std::expected<std::string, SessionError> cross_ref_bookmark(Session& s, const IndexPath& path, bool number,
                                                            Pos& at) {
  const Paragraph* p = s.state().document.paragraph_at_path(StoryRef::body(), path);
  if (!p) return std::unexpected(SessionError::failed("cross-reference target is gone"));
  const std::size_t colon = p->text.find(':');
  // For a number reference the bookmark stops before the colon, so it covers the label and number
  // alone; otherwise it reaches the end of the paragraph.
  const std::size_t end = number && colon != std::string::npos ? colon : p->text.size();
  if (const auto* start = p->object_at(0); start && start->is<InlineObject::BookmarkStart>()) {
    const std::string& name = start->as<InlineObject::BookmarkStart>()->name;
    if (name.starts_with("_Ref")) {
      // Reuse needs the end marker of the same name to finish exactly at `end`. In a caption whose
      // end marker stands right before the colon, a number reference reuses the bookmark, but a
      // full-text reference gets a new one.
      const std::vector<std::size_t> offsets = p->object_offsets();
      for (std::size_t k = 0; k < p->objects.size() && k < offsets.size(); ++k)
        if (const auto* e = p->objects[k].as<InlineObject::BookmarkEnd>();
            e && e->name == name && offsets[k] + OBJECT_MARKER.size() == end)
          return name;
    }
  }
  const std::string name = cross_ref_new_name(s.state().document);
  // The end marker goes in first: a start marker put at offset 0 would shift the text and make
  // `end` stale.
  const Pos end_pos{StoryRef::body(), path, end};
  if (auto r = s.state().document.insert_object(end_pos, InlineObject(InlineObject::BookmarkEnd{name}), CharProps{}); !r)
    return std::unexpected(SessionError::from_edit(r.error()));
  if (auto r = s.state().document.insert_object(Pos{StoryRef::body(), path, 0}, InlineObject(InlineObject::BookmarkStart{name}),
                                        CharProps{});
      !r)
    return std::unexpected(SessionError::from_edit(r.error()));
  if (at.story.is_body() && at.path == path) {
    // A position at or past `end` has both new markers before it, one inside the range has just
    // the start marker, and offset 0 stays ahead of both.
    if (at.off >= end) at.off += 2 * OBJECT_MARKER.size();
    else if (at.off > 0) at.off += OBJECT_MARKER.size();
  }
  return name;
}

}  // namespace

// Gives none unless the body paragraph has the style "Caption". The label is optional: an entry
// can come back with its text and position but no label.
std::optional<CaptionEntry> caption_entry(const Document& doc, const IndexPath& path) {
  const Paragraph* p = doc.paragraph_at_path(StoryRef::body(), path);
  if (!p || p->props->style != "Caption") return std::nullopt;
  CaptionEntry out;
  out.text = p->visible_text();
  out.pos = Pos{StoryRef::body(), path, 0};
  const std::vector<std::size_t> offsets = p->object_offsets();
  std::vector<std::pair<std::size_t, const InlineObject::Field*>> fields;
  for (std::size_t k = 0; k < p->objects.size() && k < offsets.size(); ++k)
    if (const auto* f = p->objects[k].as<InlineObject::Field>()) fields.emplace_back(offsets[k], f);
  const auto seq = std::find_if(fields.begin(), fields.end(), [](const auto& f) { return cross_ref_is_seq(f.second->instr); });
  std::optional<std::string> label;
  if (seq != fields.end()) {
    // With a SEQ field present, the text before the first field of any kind is tried first, so a
    // chapter number field between label and SEQ does not end up in the label.
    label = cross_ref_clean_between(p->text, 0, fields.front().first);
    if (!label) {
      // Next comes the text between the preceding field and the SEQ field, for captions that open
      // with another field.
      const std::size_t from = seq == fields.begin() ? 0 : std::prev(seq)->first + OBJECT_MARKER.size();
      label = cross_ref_clean_between(p->text, from, seq->first);
    }
    if (!label) {
      // Last comes the identifier in the instruction, the word after SEQ, with underscores turned
      // to spaces: "SEQ My_Label" gives "My Label".
      std::size_t rest = 0;
      cross_ref_first_word(seq->second->instr, rest);
      std::size_t unused = 0;
      std::string second(cross_ref_first_word(std::string_view(seq->second->instr).substr(rest), unused));
      std::replace(second.begin(), second.end(), '_', ' ');
      if (!second.empty()) label = std::move(second);
    }
  } else {
    // A caption typed without a SEQ field is labelled by the text before its first digit: "Table 4
    // Results" gives "Table". One that starts with a digit has no label.
    const auto digit = std::find_if(out.text.begin(), out.text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digit != out.text.end()) {
      const std::string before(
          trim_unicode_space(std::string_view(out.text).substr(0, static_cast<std::size_t>(digit - out.text.begin()))));
      if (!before.empty()) label = before;
    }
  }
  if (label) {
    // The length limit goes by utf8_count, not by bytes, so accented or non-Latin labels are not
    // cut off early.
    const std::size_t chars = utf8_count(*label);
    if (chars >= 1 && chars <= 40) out.label = std::move(label);
  }
  return out;
}

// Bookmarks keep the order of the document's bookmark list; the other kinds follow the body's
// paragraphs. A kind not named here, "heading" included, lists the paragraphs that have an outline
// level.
std::vector<ReferenceTarget> reference_targets(const Session& s, std::string_view kind) {
  std::vector<ReferenceTarget> out;
  const Document& doc = s.state().document;
  if (kind == "bookmark") {
    for (const Bookmark& b : doc.bookmarks())
      if (b.pos.story.is_body()) out.push_back({b.name, b.pos.path, b.pos.off});
    return out;
  }
  std::optional<std::string_view> prefix;
  if (kind == "figure") prefix = "Figure";
  else if (kind == "table") prefix = "Table";
  else if (kind == "equation") prefix = "Equation";
  const bool by_label = kind.starts_with("label:");
  for (const IndexPath& path : doc.paragraph_paths(StoryRef::body())) {
    const Paragraph* p = doc.paragraph_at_path(StoryRef::body(), path);
    if (!p) continue;
    if (by_label) {
      // The label must equal the text after the six characters of "label:", case included; a
      // caption without a label never matches.
      if (const auto entry = caption_entry(doc, path); entry && entry->label == kind.substr(6))
        out.push_back({entry->text, path, 0});
    } else if (prefix) {
      if (p->props->style != "Caption") continue;
      std::string text = p->visible_text();
      if (text.starts_with(*prefix)) out.push_back({std::move(text), path, 0});
    } else {
      // The level is resolved through the styles, so a paragraph can take it from its style.
      // Levels 0 to 8 are headings; 9 means body text.
      const auto level = doc.styles->resolved_para_props_wrapper(*p->props).outline_level;
      if (!level || *level >= 9) continue;
      const std::string text(trim_unicode_space(p->visible_text()));
      if (!text.empty()) out.push_back({text, path, 0});
    }
  }
  return out;
}

// Texts come in the order of reference_targets, and insert_cross_reference matches its "target"
// against the same list.
std::vector<std::string> Session::cross_reference_target_texts(std::string_view kind) const {
  std::vector<std::string> out;
  for (ReferenceTarget& t : reference_targets(*this, kind)) out.push_back(std::move(t.text));
  return out;
}

CommandResult insert_cross_reference(Session& s, const JsonValue& args) {
  const std::optional<std::string> to = optional_text(args, "to");
  const std::string kind = to.value_or("heading");
  const JsonValue& wanted_arg = arg(args, "target");
  // Without a string "target" the command changes nothing and answers with the texts to choose
  // from.
  if (!wanted_arg.is_string()) {
    JsonValue list = JsonValue::array();
    for (std::string& t : s.cross_reference_target_texts(kind)) list.push_back(std::move(t));
    return list;
  }
  const std::string wanted = wanted_arg.get<std::string>();
  const std::vector<ReferenceTarget> targets = reference_targets(s, kind);
  const auto missing = [&] { return SessionError::bad_params("no " + kind + " `" + wanted + "`"); };
  const ReferenceTarget* target = cross_ref_match(targets, wanted);
  if (!target) return std::unexpected(missing());
  const std::string show = optional_text(args, "show").value_or("text");
  const Pos target_pos{StoryRef::body(), target->path, target->offset};
  const std::uint32_t page = page_number_at(s, target_pos);
  const bool is_bookmark = kind == "bookmark";
  std::string display;
  // The shown text is worked out before the selection is deleted, while `target` and the
  // selection's focus still describe the same document.
  if (show == "page") display = std::to_string(page);
  else if (show == "number") display = cross_ref_number_text(target->text);
  else if (show == "aboveBelow") display = compare_pos(target_pos, s.state().selection.focus) < 0 ? "above" : "below";
  else if (is_bookmark) display = bookmark_text(s.state().document, target->text).value_or("");
  else display = target->text;

  const CharProps props = s.caret_char_props();
  auto at = s.delete_selection();
  if (!at) return std::unexpected(at.error());
  std::string name;
  if (is_bookmark) {
    name = target->text;
  } else {
    // Deleting the selection can shift paths or remove paragraphs, so the target is looked up
    // again instead of trusting the earlier path.
    const std::vector<ReferenceTarget> again = reference_targets(s, kind);
    const ReferenceTarget* found = cross_ref_match(again, wanted);
    if (!found) return std::unexpected(missing());
    // `*at` is passed by reference so that markers inserted ahead of the caret in the same
    // paragraph move it along.
    auto made = cross_ref_bookmark(s, found->path, show == "number", *at);
    if (!made) return std::unexpected(made.error());
    name = std::move(*made);
  }
  InlineObject::Field field;
  // "number" and "aboveBelow" also use REF; they differ in the stored result. The \h switch makes
  // the field a link to its bookmark.
  field.instr = std::string(show == "page" ? "PAGEREF" : "REF") + " " + name + " \\h";
  field.result = display;
  auto placed = s.state().document.insert_object(*at, InlineObject(std::move(field)), props);
  if (!placed) return std::unexpected(SessionError::from_edit(placed.error()));
  Pos after = *at;
  // The field takes up one marker in the text, so this puts the caret right behind it.
  after.off += OBJECT_MARKER.size();
  s.state().selection = Selection::collapsed_at(after);
  return JsonValue{{"inserted", display}};
}

// Leaves the document alone: it sets the notice and reports the feature as unavailable, which
// counts as success rather than an error.
CommandResult references_researcher(Session& s, const JsonValue&) {
  s.state().notice = "Researcher needs an online service; Pennavelo keeps your documents offline.";
  return JsonValue{{"available", false}};
}

}  // namespace tavix::word
