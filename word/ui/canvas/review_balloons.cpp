// The markup column's queries and the gathering of a frame's balloons.
#include "word/ui/canvas/review_balloons.h"

#include <array>
#include <cmath>
#include <unordered_map>
#include <utility>

#include <unicode/uchar.h>

#include "common/text/utf8.h"
#include "common/text/hex.h"
#include "word/engine/command_orderings.h"
#include "word/engine/markup.h"
#include "word/engine/text_helpers.h"
#include "word/ui/field_numbers.h"
#include "word/ui/i18n/texts.h"

namespace tavix::word::ui {

namespace {

// A change may carry no revision, and a stored index may lie past the end of the list; both give
// an empty author, which `display_author` later turns into a general word. With three revisions,
// index 2 is the last one looked up and index 3 gives the empty string.
std::string balloon_author(const Document& doc, std::optional<std::uint32_t> revision) {
  if (!revision || *revision >= doc.revisions.size()) return {};
  return doc.revisions[*revision].author;
}

// Gives the text a deletion balloon quotes. Only a range inside one paragraph can be cut out of
// that paragraph's text, so a range that crosses paragraphs, or whose start is not before its end,
// is shown as a pilcrow. Offsets 2 to 5 yield the three bytes from 2 on; a paragraph that is not
// found, or is shorter than the end offset, yields an empty string.
std::string balloon_deleted_text(const Document& doc, const ChangeEntry& e) {
  if (e.start.story != e.end.story || e.start.path != e.end.path || e.start.off >= e.end.off) return "\u00B6";
  const Paragraph* p = doc.paragraph_at(e.start);
  if (!p || e.end.off > p->text.size()) return {};
  return p->text.substr(e.start.off, e.end.off - e.start.off);
}

}  // namespace

// Joins two sources: the change list supplies position and property details, and the format change
// entries supply authors, matched by revision. The result keeps the order of the change list.
std::vector<FormattingRevision> formatting_revisions(const Session& s) {
  // The authors of the formatting changes, by revision.
  std::unordered_map<std::uint32_t, std::string> authors;
  // `emplace` keeps the first author met for a revision, so later entries with the same revision
  // do not replace it.
  for (FormatChangeEntry& f : format_change_entries(s.document().revisions.get())) authors.emplace(f.revision, std::move(f.author));
  std::vector<FormattingRevision> out;
  for (const ChangeEntry& e : change_list(s.document())) {
    if (e.kind != "format") continue;
    // `*e.revision` may be read only when it is set; a change without one takes the `end()` path
    // and falls back to `balloon_author`.
    const auto author = e.revision ? authors.find(*e.revision) : authors.end();
    out.push_back({e.start, author != authors.end() ? author->second : balloon_author(s.document(), e.revision), e.details});
  }
  return out;
}

// Both ends of a move are reported as separate records. The last field is true for the place the
// text left, and `gather_balloons` picks the balloon kind from it.
std::vector<MoveRevision> move_revisions(const Session& s) {
  std::vector<MoveRevision> out;
  for (const ChangeEntry& e : change_list(s.document())) {
    if (e.kind == "moveFrom" || e.kind == "moveTo") {
      out.push_back({e.start, balloon_author(s.document(), e.revision), e.kind == "moveFrom"});
    }
  }
  return out;
}

// The text is copied out of the paragraphs here, so the records stay usable without going back to
// the document.
std::vector<DeletionRevision> deletion_revisions(const Session& s) {
  std::vector<DeletionRevision> out;
  for (const ChangeEntry& e : change_list(s.document())) {
    if (e.kind == "delete") {
      out.push_back({e.start, balloon_author(s.document(), e.revision), balloon_deleted_text(s.document(), e)});
    }
  }
  return out;
}

// Floating comments stand in for the column, so the mode needs a `column_width` that is not
// positive: at 216 it is off even if every other condition holds. It also needs the `selected`
// comment display, whereas `markup_column_width` reserves room for comments only under `margin`.
bool floating_comment_mode(const Session& s, float column_width, bool side_to_side) {
  const auto& v = s.view();
  const auto& m = s.markup();
  return v.show_markup && !v.comments_pane && !v.read_mode && !side_to_side && v.mode == ViewMode::Print &&
         m.balloons != BalloonMode::inline_ && m.comments && m.comment_display == CommentDisplay::selected &&
         !s.document().comments.empty() && !(column_width > 0);
}

// Stricter than the floating comment test about the balloon setting: it must be exactly
// `revisions`, not merely something other than inline.
bool deletion_balloons_shown(const Session& s, bool side_to_side) {
  const auto& v = s.view();
  return v.show_markup && !v.comments_pane && !v.read_mode && !side_to_side && v.mode == ViewMode::Print &&
         s.markup().balloons == BalloonMode::revisions && s.markup().insertions_deletions;
}

// The comment being edited wins over the one at the caret, so moving the caret elsewhere does not
// change the current balloon during an edit.
std::optional<std::uint32_t> current_balloon_comment(const Session& s, std::optional<std::uint32_t> editing) {
  if (editing) return editing;
  return s.comment_at_caret();
}

// Entries come out grouped by kind (comments, formatting, moves, deletions), not sorted by
// position, so a caller that needs page order must sort by `at`.
std::vector<BalloonEntry> gather_balloons(const Session& s, bool floating, std::optional<std::uint32_t> current,
                                          bool deletions) {
  std::vector<BalloonEntry> out;
  const Document& doc = s.document();
  if (s.markup().comments) {
    for (const auto& anchor : s.comment_anchors()) {
      // An anchor without a resolved position has nowhere to attach a balloon.
      if (!anchor.at) continue;
      const auto c = doc.comments.find(anchor.id);
      // A reply gets no balloon of its own while its parent is in the document. If the parent is
      // gone, the reply passes this test and appears as a comment in its own right.
      if (c != doc.comments.end() && c->second.parent && doc.comments.contains(*c->second.parent)) continue;
      // An empty `current` differs from every id, so floating mode with no current comment gathers
      // no comment balloons.
      if (floating && current != anchor.id) continue;
      BalloonEntry e;
      e.kind = BalloonKind::comment;
      e.comment = anchor.id;
      e.at = Pos{StoryRef::body(), anchor.at->first, anchor.at->second};
      out.push_back(std::move(e));
    }
  }
  if (s.markup().formatting) {
    const auto records = formatting_revisions(s);
    // The cap counts formatting records and move records separately; comments and deletions are
    // not capped.
    for (std::size_t i = 0; i < records.size() && i < kMaxBalloonRecords; ++i) {
      std::string joined;
      std::size_t n = 0;
      for (const JsonValue& change : records[i].changes) {
        // The counter is compared before it grows, so exactly `kMaxDescribedChanges` changes are
        // described. Were the limit 3, `n` would be 3 on the fourth change and the loop would stop
        // before adding it.
        if (n++ == kMaxDescribedChanges) break;
        if (!joined.empty()) joined += ", ";
        joined += format_change_label(change);
      }
      out.push_back({BalloonKind::formatted, 0, records[i].author, std::move(joined), records[i].at});
    }
  }
  if (s.markup().insertions_deletions) {
    const auto records = move_revisions(s);
    for (std::size_t i = 0; i < records.size() && i < kMaxBalloonRecords; ++i) {
      out.push_back({records[i].source ? BalloonKind::moved_from : BalloonKind::moved_to, 0, records[i].author, "",
                     records[i].at});
    }
  }
  if (deletions) {
    for (auto& d : deletion_revisions(s)) out.push_back({BalloonKind::deleted, 0, d.author, d.text, d.at});
  }
  return out;
}

// Only the fixed words pass through `translate`; `detail` is appended as it stands, because its
// labels were translated when gathered or it is quoted document text. A formatting detail of
// "Bold, Italic" gives "Formatted: Bold, Italic". Comments have no label.
std::string balloon_label(const BalloonEntry& entry, const std::function<std::string(std::string_view)>& translate) {
  switch (entry.kind) {
    case BalloonKind::comment: return {};
    case BalloonKind::formatted: {
      std::string label = translate("Formatted");
      if (!entry.detail.empty()) label += ": " + entry.detail;
      return label;
    }
    case BalloonKind::moved_from: return translate("Moved from");
    case BalloonKind::moved_to: return translate("Moved to");
    case BalloonKind::deleted: return translate("Deleted") + ": " + entry.detail;
  }
  return {};
}

std::string display_author(std::string_view author, const std::function<std::string(std::string_view)>& translate) {
  return author.empty() ? translate("Author") : std::string(author);
}

// Returns either 0 or the one fixed width, so the column appears only when something enabled has
// content for it. Comments are tested first, and the kinds of change are asked for only if
// formatting or insertion and deletion markup is on. Deletions alone open the column only in
// `revisions` mode, while moves and formatting open it in any mode but inline.
float markup_column_width(const Session& s) {
  const auto& v = s.view();
  const auto& m = s.markup();
  if (!v.show_markup || v.comments_pane || v.read_mode || v.multi_page || v.mode != ViewMode::Print ||
      m.balloons == BalloonMode::inline_)
    return 0;
  if (m.comments && m.comment_display == CommentDisplay::margin && !s.document().comments.empty()) return 216;
  if (!m.formatting && !m.insertions_deletions) return 0;
  const ChangeKinds kinds = s.change_kinds();
  if (m.insertions_deletions && kinds.move) return 216;
  if (m.formatting && kinds.format) return 216;
  if (m.insertions_deletions && m.balloons == BalloonMode::revisions && kinds.deletion) return 216;
  return 0;
}

namespace {

// Keys are matched exactly and case-sensitively, and the search is linear, so the order of rows
// has no effect. The labels are the English texts handed to `tr`, so changing one also changes the
// text looked up for translation.
constexpr std::pair<std::string_view, std::string_view> kBalloonPropertyLabels[] = {
    {"font", "Font"},
    {"size", "Size"},
    {"bold", "Bold"},
    {"caps", "All caps"},
    {"tabs", "Tabs"},
    {"bidi", "Right-to-left"},
    {"lang", "Language"},
    {"color", "Font color"},
    {"scale", "Scale"},
    {"align", "Alignment"},
    {"style", "Style"},
    {"italic", "Italic"},
    {"strike", "Strikethrough"},
    {"hidden", "Hidden"},
    {"shadow", "Shadow"},
    {"emboss", "Emboss"},
    {"shading", "Shading"},
    {"spacing", "Character spacing"},
    {"outline", "Outline"},
    {"engrave", "Engrave"},
    {"borders", "Borders"},
    {"dropCap", "Drop cap"},
    {"position", "Raised/lowered"},
    {"keepNext", "Keep with next"},
    {"underline", "Underline"},
    {"highlight", "Highlight"},
    {"vertAlign", "Position"},
    {"smallCaps", "Small caps"},
    {"keepLines", "Keep lines together"},
    {"numbering", "Numbering"},
    {"indentLeft", "Left indent"},
    {"spaceAfter", "Space after"},
    {"indentRight", "Right indent"},
    {"indentFirst", "First line"},
    {"spaceBefore", "Space before"},
    {"lineSpacing", "Line spacing"},
    {"dropCapFont", "Font"},
    {"doubleStrike", "Double strikethrough"},
    {"widowControl", "Widow/Orphan control"},
    {"outlineLevel", "Outline level"},
    {"mirrorIndents", "Mirror indents"},
    {"dropCapMargin", "In margin"},
    {"underlineColor", "Underline color"},
    {"pageBreakBefore", "Page break before"},
    {"suppressHyphens", "Don't hyphenate"},
    {"dropCapDistance", "Distance from text"},
    {"contextualSpacing", "Don't add space between paragraphs of the same style"},
    {"suppressLineNumbers", "Suppress line numbers"},
};

// An unknown key is its own label. The view then points into the caller's string, which must
// outlive it.
std::string_view balloon_property_label(std::string_view key) {
  for (const auto& [k, label] : kBalloonPropertyLabels)
    if (k == key) return label;
  return key;
}

// "dotDash" -> "Dot dash": the first character upper-cased, every later
// upper-case letter a space and its lower case; the first 64 characters.
std::string balloon_readable_value(std::string_view text) {
  std::string out;
  std::size_t i = 0, n = 0;
  while (i < text.size() && n < 64) {
    const utf8::Decoded d = utf8::decode_or_replacement(text, i);
    // The first character is only upper-cased, never given a leading space, so "ABC" becomes "A b
    // c". The limit of 64 counts characters read, and the inserted spaces do not use it up.
    if (n == 0) {
      out += full_case_map(d.code, true);
    } else if (d.valid && ((d.code >= 'A' && d.code <= 'Z') || (d.code >= 0x80 && u_isupper(UChar32(d.code))))) {
      out += ' ';
      out += full_case_map(d.code, false);
    } else {
      out.append(text.substr(i, d.length));
    }
    i += d.length;
    ++n;
  }
  return out;
}

std::string balloon_json_number(const JsonValue& v) { return v.dump(); }

}  // namespace

// Infinities and NaN are shown as 0 instead of reaching the number formatter.
std::string format_compact_number(double value) {
  if (!std::isfinite(value)) value = 0;
  return dialog_number_text(value, 2);
}

std::string format_points(double value) {
  const std::string n = format_compact_number(value);
  return tr_fill(tr("{n} pt"), {{"n", n}});
}

// Fails only for a value that is not an array. A component that is missing or not stored as an
// unsigned integer counts as 0, and larger ones are held at 255: [300, 16] is written as 255, 16,
// 0. Elements after the third are ignored.
std::optional<std::string> format_rgb_hex(const JsonValue& value) {
  if (!value.is_array()) return std::nullopt;
  std::string out = "#";
  for (std::size_t i = 0; i < 3; ++i) {
    std::uint64_t c = 0;
    if (i < value.size() && value[i].is_number_unsigned()) c = std::min<std::uint64_t>(value[i].get<std::uint64_t>(), 255);
    ascii::append_hex(out, c, 2);
  }
  return out;
}

// The JSON type of the value decides first, then the key, so one key may be worded in several
// ways: "color" as a string reads "Automatic", as an object it gives its components. A null value
// leaves the label alone, and false gives "Not Bold" for "bold".
std::string describe_property_change(std::string_view key, const JsonValue& value) {
  const std::string label(tr(balloon_property_label(key)));
  std::optional<std::string> text;
  if (value.is_null()) return label;
  if (value.is_boolean()) return value.get<bool>() ? label : tr_fill(tr("Not {name}"), {{"name", label}});
  if (value.is_number()) {
    const double d = value.get<double>();
    if (key == "scale") {
      text = format_compact_number(d) + "%";
    } else if (key == "dropCap") {
      text = tr_fill(tr("{n} lines"), {{"n", balloon_json_number(value)}});
    } else if (key == "outlineLevel") {
      // Stored levels count from 0 and shown ones from 1: 0 gives "Level 1" and 8 gives "Level 9".
      // Any other number, such as 9 or a negative one, reads as body text.
      if (value.is_number_unsigned() && value.get<std::uint64_t>() < 9)
        text = tr_fill(tr("Level {n}"), {{"n", std::to_string(value.get<std::uint64_t>() + 1)}});
      else
        text = std::string(tr("Body Text"));
    } else {
      text = format_points(d);
    }
  } else if (value.is_string()) {
    const std::string& str = value.get_ref<const std::string&>();
    if (key == "align") {
      // "Left" is also the answer for any alignment string not listed below.
      std::string_view word = "Left";
      if (str == "right") word = "Right";
      else if (str == "center") word = "Centered";
      else if (str == "justify") word = "Justified";
      else if (str == "distribute") word = "Distributed";
      text = std::string(tr(word));
    } else if (key == "color") {
      text = std::string(tr("Automatic"));
    } else if (key == "dropCapFont") {
      text = str;
    } else {
      const std::string readable = balloon_readable_value(str);
      text = readable.empty() ? std::string() : std::string(tr(readable));
    }
  } else if (value.is_array()) {
    // Tab stops are named without their values; an array under any other key is read as colour
    // components.
    if (key == "tabs") return label;
    text = format_rgb_hex(value).value_or("#000000");
  } else if (value.is_object()) {
    if (key == "color") {
      const auto rgb = value.find("Rgb");
      text = rgb != value.end() ? format_rgb_hex(*rgb).value_or("") : "";
    } else if (key == "lineSpacing") {
      const auto amount = value.find("value");
      // The amount falls back to 1 when absent or not a number. It is measured in points for the
      // "atLeast" and "exactly" rules and in lines otherwise, so 1.5 with no rule fills "{n}
      // lines".
      const double n = amount != value.end() && amount->is_number() ? amount->get<double>() : 1.0;
      const auto rule = value.find("rule");
      const std::string r = rule != value.end() && rule->is_string() ? rule->get<std::string>() : "";
      if (r == "atLeast") text = tr_fill(tr("At least {n}"), {{"n", format_points(n)}});
      else if (r == "exactly") text = tr_fill(tr("Exactly {n}"), {{"n", format_points(n)}});
      else text = tr_fill(tr("{n} lines"), {{"n", format_compact_number(n)}});
    } else {
      return label;
    }
  }
  return text ? label + ": " + *text : label;
}

// Accepts malformed records: a missing or non-string "prop" becomes an empty key and a missing
// "value" becomes null, so {"prop": "bold"} alone gives just "Bold".
std::string format_change_label(const JsonValue& change) {
  if (!change.is_object()) return describe_property_change("", JsonValue());
  const auto prop = change.find("prop");
  const auto value = change.find("value");
  return describe_property_change(prop != change.end() && prop->is_string() ? prop->get_ref<const std::string&>() : "",
                                  value != change.end() ? *value : JsonValue());
}

}  // namespace tavix::word::ui
