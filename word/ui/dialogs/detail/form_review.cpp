// The form dialogs of the review group: Track Changes Options, Word Count
// and AutoCorrect.
#include <algorithm>

#include "word/engine/session.h"
#include "word/ui/dialogs/detail/form_kit.h"
#include "word/ui/dialogs/detail/layout_dialogs.h"
#include "word/ui/dialogs/detail/review_dialogs.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace form {
namespace {

// ---- track changes options ----------------------------------------------

struct TrackChangesForm {
  // Choices are held as the command's own words, such as "underline" or "none", so they go from
  // the command to the controls and back without translation.
  std::string balloons, comment_display, insert_mark, delete_mark, changed_lines, move_from_mark, move_to_mark;
  std::string insert_color, delete_color, changed_lines_color, move_from_color, move_to_color;  // "RRGGBB", empty: automatic
  bool comments = true, ink = true, insertions_deletions = true, formatting = true, track_formatting = true;
  // The names paired with the members here are what key(&F::member) yields. The tables, the
  // controls and the call all take their keys from it, so changing a name changes what is read
  // from and sent to review.trackingOptions.
  static constexpr auto fields() {
    using F = TrackChangesForm;
    return std::tuple{field("balloons", &F::balloons),
                      field("commentDisplay", &F::comment_display),
                      field("insertMark", &F::insert_mark),
                      field("deleteMark", &F::delete_mark),
                      field("changedLines", &F::changed_lines),
                      field("moveFromMark", &F::move_from_mark),
                      field("moveToMark", &F::move_to_mark),
                      field("insertColor", &F::insert_color),
                      field("deleteColor", &F::delete_color),
                      field("changedLinesColor", &F::changed_lines_color),
                      field("moveFromColor", &F::move_from_color),
                      field("moveToColor", &F::move_to_color),
                      field("comments", &F::comments),
                      field("ink", &F::ink),
                      field("insertionsDeletions", &F::insertions_deletions),
                      field("formatting", &F::formatting),
                      field("trackFormatting", &F::track_formatting)};
  }
};

using TrackText = std::string TrackChangesForm::*;
using TrackFlag = bool TrackChangesForm::*;

// The choices, the colours (with the word the command takes for
// automatic) and the switches, each under the key the command takes.
struct TrackColour {
  // A pointer to member lets opening and sending walk the same table. The word in automatic is
  // needed because the form itself holds automatic as an empty string.
  TrackText member;
  std::string_view key, automatic;
};
// Both open_track_changes_options and track_changes_calls loop over this table, so a choice added
// to the form but not here would be neither read nor sent.
constexpr std::pair<TrackText, std::string_view> kTrackTexts[] = {
    {&TrackChangesForm::balloons, key(&TrackChangesForm::balloons)},
    {&TrackChangesForm::comment_display, key(&TrackChangesForm::comment_display)},
    {&TrackChangesForm::insert_mark, key(&TrackChangesForm::insert_mark)},
    {&TrackChangesForm::delete_mark, key(&TrackChangesForm::delete_mark)},
    {&TrackChangesForm::changed_lines, key(&TrackChangesForm::changed_lines)},
    {&TrackChangesForm::move_from_mark, key(&TrackChangesForm::move_from_mark)},
    {&TrackChangesForm::move_to_mark, key(&TrackChangesForm::move_to_mark)}};
// The changed lines differ from the others: clearing their colour sends "auto", while clearing an
// insertion, deletion or move colour sends "byAuthor".
constexpr TrackColour kTrackColours[] = {
    {&TrackChangesForm::insert_color, key(&TrackChangesForm::insert_color), "byAuthor"},
    {&TrackChangesForm::delete_color, key(&TrackChangesForm::delete_color), "byAuthor"},
    {&TrackChangesForm::changed_lines_color, key(&TrackChangesForm::changed_lines_color), "auto"},
    {&TrackChangesForm::move_from_color, key(&TrackChangesForm::move_from_color), "byAuthor"},
    {&TrackChangesForm::move_to_color, key(&TrackChangesForm::move_to_color), "byAuthor"}};
constexpr std::pair<TrackFlag, std::string_view> kTrackFlags[] = {
    {&TrackChangesForm::comments, key(&TrackChangesForm::comments)},
    {&TrackChangesForm::ink, key(&TrackChangesForm::ink)},
    {&TrackChangesForm::insertions_deletions, key(&TrackChangesForm::insertions_deletions)},
    {&TrackChangesForm::formatting, key(&TrackChangesForm::formatting)},
    {&TrackChangesForm::track_formatting, key(&TrackChangesForm::track_formatting)}};

// The same command reads and writes. Here it gets no arguments and its answer is taken as the
// current options; track_changes_calls later sends it the fields that changed.
std::optional<EditorDialog> open_track_changes_options(Editor& editor, std::size_t) {
  auto read = editor.session->execute("review.trackingOptions", JsonValue::object());
  // A failed command, or an answer that is not an object, becomes an empty object, so the dialog
  // still opens and each field takes what its reader gives for a missing key.
  const JsonValue o = read && read->is_object() ? *read : JsonValue::object();
  TrackChangesForm f;
  for (const auto& [member, k] : kTrackTexts) f.*member = text(o, k);
  for (const TrackColour& c : kTrackColours) f.*(c.member) = colour_field(o, c.key);
  // A switch the answer does not mention opens ticked, the same as the defaults of the form.
  for (const auto& [member, k] : kTrackFlags) f.*member = flag(o, k, true);
  // The opening values must be kept beside the state, because track_changes_calls asks Edit which
  // fields differ from them.
  return with_initial("trackChangesOptions", 0, f);
}

// Each control is bound to the form by its key alone, and the last argument puts it under Show or
// under Markup. The order of the calls is the order of display and has no effect on what is sent.
std::vector<DialogControl> track_changes_controls(const EditorDialog&, const Editor&) {
  using F = TrackChangesForm;
  // Insertions and moved-to text share this list. The first text of a pair is the value stored and
  // sent, the second only the label.
  const Choices marks_in{{"underline", "Underline"}, {"doubleUnderline", "Double underline"}, {"bold", "Bold"},
                         {"italic", "Italic"}, {"strikethrough", "Strikethrough"}, {"colorOnly", "Color only"},
                         {"none", "(none)"}};
  // Deletions and moved-from text share this list. It offers hidden, caret and hash, which
  // marks_in lacks, and has a double strikethrough in place of the double underline.
  const Choices marks_out{{"strikethrough", "Strikethrough"}, {"doubleStrikethrough", "Double strikethrough"},
                          {"hidden", "Hidden"}, {"caret", "Caret"}, {"hash", "#"}, {"underline", "Underline"},
                          {"bold", "Bold"}, {"italic", "Italic"}, {"colorOnly", "Color only"}, {"none", "(none)"}};
  const std::string show = "Show", mark = "Markup";
  std::vector<DialogControl> out;
  // Only the first entry names std::pair. It fixes the element type of the list, and the braced
  // entries after it convert to that type; with braces alone the type could not be deduced.
  for (auto [k, l] : {std::pair{key(&F::comments), "Comments"}, {key(&F::ink), "Ink"},
                      {key(&F::insertions_deletions), "Insertions and Deletions"}, {key(&F::formatting), "Formatting"}})
    out.push_back(simple(k, l, ControlKind::check, show));
  out.push_back(choice(key(&F::balloons), "Balloons",
                       {{"revisions", "Show revisions in balloons"}, {"inline", "Show all revisions inline"},
                        {"commentsAndFormatting", "Show only comments and formatting in balloons"}},
                       show));
  out.push_back(choice(key(&F::comment_display), "Comments", {{"margin", "In the margin"}, {"selected", "When selected"}}, show));
  out.push_back(choice(key(&F::insert_mark), "Insertions", marks_in, mark));
  out.push_back(simple(key(&F::insert_color), "Color", ControlKind::colour, mark));
  out.push_back(choice(key(&F::delete_mark), "Deletions", marks_out, mark));
  out.push_back(simple(key(&F::delete_color), "Color", ControlKind::colour, mark));
  out.push_back(choice(key(&F::changed_lines), "Changed lines",
                       {{"outside", "Outside border"}, {"left", "Left border"}, {"right", "Right border"}, {"none", "(none)"}},
                       mark));
  out.push_back(simple(key(&F::changed_lines_color), "Color", ControlKind::colour, mark));
  out.push_back(choice(key(&F::move_from_mark), "Moved from", marks_out, mark));
  out.push_back(simple(key(&F::move_from_color), "Color", ControlKind::colour, mark));
  out.push_back(choice(key(&F::move_to_mark), "Moved to", marks_in, mark));
  out.push_back(simple(key(&F::move_to_color), "Color", ControlKind::colour, mark));
  // This is a different switch from Formatting above: that one has the key "formatting" and sits
  // under Show, this one has the key "trackFormatting".
  out.push_back(simple(key(&F::track_formatting), "Track formatting", ControlKind::check, mark));
  return out;
}

// Builds a single call that holds only what differs from the opening values. If the user changes
// just the insertion mark to bold, the arguments are {"insertMark": "bold"} and the other options
// are not mentioned.
Answer track_changes_calls(const EditorDialog& d, const Editor&) {
  const Edit<TrackChangesForm> e(d.state);
  JsonValue args = JsonValue::object();
  for (const auto& [member, k] : kTrackTexts)
    if (e.changed(member)) args[std::string(k)] = e.now.*member;
  for (const TrackColour& c : kTrackColours)
    if (e.changed(c.member)) {
      // A cleared colour cannot go out as an empty text, so the table's word stands in for it:
      // clearing insert_color sends "byAuthor", while picking "0000FF" sends "0000FF" as it is.
      const std::string& colour = e.now.*(c.member);
      args[std::string(c.key)] = !colour.empty() ? colour : std::string(c.automatic);
    }
  for (const auto& [member, k] : kTrackFlags)
    if (e.changed(member)) args[std::string(k)] = e.now.*member;
  // With nothing changed no call is made. A call with an empty object would be the request that
  // open_track_changes_options uses to read the options.
  if (args.empty()) return Calls{};
  return Calls{{"review.trackingOptions", std::move(args)}};
}

// ---- word count ---------------------------------------------------------

// What `review.wordCount` answers: the counts, and whether text boxes and
// notes are counted.
struct CountsRow {
  // The counts stay raw JSON values, as nothing here calculates with them. The struct serves to
  // name their keys for the controls and to read the one switch.
  JsonValue pages, words, characters, characters_with_spaces, paragraphs, lines;
  bool include_text_boxes = false;
  static constexpr auto fields() {
    using F = CountsRow;
    return std::tuple{field("pages", &F::pages),
                      field("words", &F::words),
                      field("characters", &F::characters),
                      field("charactersWithSpaces", &F::characters_with_spaces),
                      field("paragraphs", &F::paragraphs),
                      field("lines", &F::lines),
                      field("includeTextBoxes", &F::include_text_boxes)};
  }
};

// Word Count: the counts as the command gives them.
struct WordCountForm {
  // The whole answer of the command is kept under one key, so members that CountsRow does not name
  // are kept too. It starts as an empty object, which is what remains when the command fails.
  JsonValue counts = JsonValue::object();
  static constexpr auto fields() { return std::tuple{field("counts", &WordCountForm::counts)}; }
};

// A member of the counts, as a path of the state.
std::string count_path(std::string_view k) { return std::string(key(&WordCountForm::counts)) + "/" + std::string(k); }

// Opened without a record of the initial values, since no_calls has nothing to compare: this
// dialog never sends an edit.
std::optional<EditorDialog> open_word_count(Editor& editor, std::size_t) {
  auto counts = editor.session->execute("review.wordCount", JsonValue::object());
  WordCountForm f;
  // When the command fails the dialog opens all the same, with no members under the count paths.
  if (counts) f.counts = *counts;
  return opened("wordCount", 0, record_state(f));
}

std::vector<DialogControl> word_count_controls(const EditorDialog&, const Editor&) {
  using C = CountsRow;
  // Every path built here leads into the nested answer: Pages reads "counts/pages" and the check
  // box "counts/includeTextBoxes". Replacing the counts object therefore updates the numbers and
  // the switch together.
  std::vector<DialogControl> out;
  for (auto [k, l] : {std::pair{key(&C::pages), "Pages"}, {key(&C::words), "Words"},
                      {key(&C::characters), "Characters (no spaces)"},
                      {key(&C::characters_with_spaces), "Characters (with spaces)"},
                      {key(&C::paragraphs), "Paragraphs"}, {key(&C::lines), "Lines"}})
    out.push_back(simple(count_path(k), l, ControlKind::info));
  out.push_back(
      simple(count_path(key(&C::include_text_boxes)), "Include textboxes, footnotes and endnotes", ControlKind::check));
  return out;
}

// What the dialog shows: OK only closes.
Answer no_calls(const EditorDialog&, const Editor&) { return Calls{}; }

// The counts again, with or without the text boxes and notes.
void word_count_after_set(EditorDialog& d, const Editor& editor, std::string_view path) {
  // Only the check box changes what is to be counted, so a change at another path must not run the
  // command again.
  if (path != count_path(key(&CountsRow::include_text_boxes))) return;
  WordCountForm f = read_record<WordCountForm>(d.state);
  // The switch is read from the dialog's state and not from an argument, so the new value has to
  // be in the state before this runs.
  const bool with = read_record<CountsRow>(f.counts).include_text_boxes;
  // The answer replaces the whole counts object, the switch included, so it has to carry
  // includeTextBoxes for the box to keep its tick. If the command fails, the state is left as it
  // was.
  if (auto counts = editor.session->execute("review.wordCount", JsonValue{{"includeTextBoxes", with}})) {
    f.counts = *counts;
    write_record(f, d.state);
  }
}

// ---- AutoCorrect --------------------------------------------------------

// A replacement of the AutoCorrect list.
struct ReplacementRow {
  // One row is read from each element of the entries array, and only to build the text the list
  // shows. The entries themselves are not written back from it.
  std::string from, to;
  static constexpr auto fields() {
    using F = ReplacementRow;
    return std::tuple{field("from", &F::from), field("to", &F::to)};
  }
};

// AutoCorrect's switches of its two pages, the replacement typed, the
// replacements with the texts the list shows and the one picked.
struct AutoCorrectForm {
  // The defaults matter only for the copy that open_auto_correct reads: it writes just entry_texts
  // and picked to the state, so a default from here does not reach the switches on screen.
  bool enabled = false, two_initial_caps = false, cap_sentences = false, cap_cells = false, cap_days = false,
       caps_lock = false, replace_text = false, auto_add_first_letter = false, auto_add_initial_caps = false;
  bool smart_quotes = false, ordinals = false, fractions = false, dashes = false, links = false, bullets = false,
       numbering = false, border_lines = false;
  std::string from, to;
  JsonValue entries = JsonValue::array();
  // Built when the dialog opens, in the order of entries, so a position in one list is the same
  // position in the other.
  std::vector<std::string> entry_texts;
  // Holds the shown text and not an index, so it has to match a member of entry_texts exactly,
  // arrow and spaces included. It is empty when the list is empty.
  std::string picked;
  static constexpr auto fields() {
    using F = AutoCorrectForm;
    return std::tuple{field("enabled", &F::enabled),
                      field("twoInitialCaps", &F::two_initial_caps),
                      field("capSentences", &F::cap_sentences),
                      field("capCells", &F::cap_cells),
                      field("capDays", &F::cap_days),
                      field("capsLock", &F::caps_lock),
                      field("replaceText", &F::replace_text),
                      field("autoAddFirstLetter", &F::auto_add_first_letter),
                      field("autoAddInitialCaps", &F::auto_add_initial_caps),
                      field("smartQuotes", &F::smart_quotes),
                      field("ordinals", &F::ordinals),
                      field("fractions", &F::fractions),
                      field("dashes", &F::dashes),
                      field("links", &F::links),
                      field("bullets", &F::bullets),
                      field("numbering", &F::numbering),
                      field("borderLines", &F::border_lines),
                      field("from", &F::from),
                      field("to", &F::to),
                      field("entries", &F::entries),
                      field("entryTexts", &F::entry_texts),
                      field("picked", &F::picked)};
  }
};

// The two loops make the check boxes of the two pages. The typed replacement and the list stand
// between them and belong to the first page.
std::vector<DialogControl> auto_correct_controls(const EditorDialog&, const Editor&) {
  using F = AutoCorrectForm;
  std::vector<DialogControl> out;
  const std::string a = "AutoCorrect", f = "AutoFormat As You Type";
  for (auto [k, l] : {std::pair{key(&F::enabled), "Use AutoCorrect"},
                      {key(&F::two_initial_caps), "Correct TWo INitial CApitals"},
                      {key(&F::cap_sentences), "Capitalize first letter of sentences"},
                      {key(&F::cap_cells), "Capitalize first letter of table cells"},
                      {key(&F::cap_days), "Capitalize names of days"},
                      {key(&F::caps_lock), "Correct accidental usage of cAPS LOCK key"},
                      {key(&F::replace_text), "Replace text as you type"},
                      {key(&F::auto_add_first_letter), "Add words to the first letter exceptions"},
                      {key(&F::auto_add_initial_caps), "Add words to the initial caps exceptions"}})
    out.push_back(simple(k, l, ControlKind::check, a));
  out.push_back(simple(key(&F::from), "Replace", ControlKind::text, a));
  out.push_back(simple(key(&F::to), "With", ControlKind::text, a));
  // The lines of this list are not fixed, so the control gets the key of the state field that
  // holds them, entry_texts, instead of a set of choices.
  out.push_back(pick(key(&F::picked), "Entries", std::string(key(&F::entry_texts)), a));
  for (auto [k, l] : {std::pair{key(&F::smart_quotes), "Straight quotes with smart quotes"},
                      {key(&F::ordinals), "Ordinals (1st) with superscript"},
                      {key(&F::fractions), "Fractions (1/2) with fraction character"},
                      {key(&F::dashes), "Hyphens (--) with dash"},
                      {key(&F::links), "Internet and network paths with hyperlinks"},
                      {key(&F::bullets), "Automatic bulleted lists"}, {key(&F::numbering), "Automatic numbered lists"},
                      {key(&F::border_lines), "Border lines"}})
    out.push_back(simple(k, l, ControlKind::check, f));
  return out;
}

// The options as they stand, the replacement entries as the list shows
// them, the first picked.
std::optional<EditorDialog> open_auto_correct(Editor& editor, std::size_t) {
  JsonValue st = auto_correct_dialog_json(auto_correct_dialog_state(*editor.session));
  // A state that is not an object is passed on untouched, because the code below reads a record
  // from it and sets members by name.
  if (!st.is_object()) return opened("autoCorrect", 0, std::move(st));
  AutoCorrectForm f = read_record<AutoCorrectForm>(st);
  // An entry from "teh" to "the" is shown as "teh  →  the", with two spaces on each side of the
  // arrow.
  for (const ReplacementRow& e : read_rows<ReplacementRow>(f.entries))
    f.entry_texts.push_back(e.from + "  \u2192  " + e.to);
  // Calling front() on an empty vector is undefined, so a list without entries gets an empty pick.
  f.picked = f.entry_texts.empty() ? std::string() : f.entry_texts.front();
  // Only the list's texts and the one picked are new: the rest stays as
  // the options' own form wrote it.
  st[std::string(key(&AutoCorrectForm::entry_texts))] = f.entry_texts;
  st[std::string(key(&AutoCorrectForm::picked))] = f.picked;
  return opened("autoCorrect", 0, std::move(st));
}

// ---- compare, combine ---------------------------------------------------

std::optional<EditorDialog> open_compare(Editor& editor, std::size_t variant) {
  // The variant is the position of the requested name in the row of kRows: 0 is compare and 1 is
  // combine. Both open under the name "compare", so the variant and the flag given to the state
  // are what tell them apart.
  return opened("compare", int(variant), compare_dialog_json(compare_dialog_state(*editor.session, variant == 1)));
}

// Restrict Editing is a pane beside the page: asked for as a dialog, it
// shows the pane and opens no dialog.
std::optional<EditorDialog> open_restrict_editing(Editor& editor, std::size_t) {
  // The work is done once the pane is shown, so the empty result here is the normal outcome and
  // not a failure to open.
  show_restrict_editing_pane(editor);
  return std::nullopt;
}

// Members a row leaves out keep their defaults, and those given must follow the order in which Row
// declares them, as designated initializers require. The order inside names matters as well:
// open_compare relies on "combine" being the second, variant 1.
const Row kRows[] = {
    {.names = {"trackChangesOptions"}, .open = open_track_changes_options, .controls = track_changes_controls, .calls = track_changes_calls, .commands = {"review.trackingOptions"}},
    {.names = {"wordCount"}, .open = open_word_count, .controls = word_count_controls, .calls = no_calls, .after_set = word_count_after_set},
    {.names = {"autoCorrect"}, .open = open_auto_correct, .controls = auto_correct_controls, .commands = {"tools.autocorrect"}, .arguments = auto_correct_arguments, .titles = {"AutoCorrect"}},
    {.names = {"compare", "combine"}, .open = open_compare, .commands = {"review.compare", "review.combine"}},
    {.names = {"restrictEditing"}, .open = open_restrict_editing, .pane = true},
};

}  // namespace

// The table has static storage, so the span stays valid while the program runs and callers need
// not copy the rows.
std::span<const Row> review_rows() { return kRows; }

}  // namespace form

}  // namespace tavix::word::ui
