// The form dialogs of the references group: Caption with its numbering and
// new label, the table of contents with its options and styles, the
// cross-reference and the index entry.
#include <algorithm>

#include "word/engine/field_codes.h"
#include "word/engine/session.h"
#include "word/engine/text_helpers.h"
#include "word/ui/dialogs/detail/caption_source_dialogs.h"
#include "word/ui/dialogs/detail/caret_dialogs.h"
#include "word/ui/dialogs/detail/form_kit.h"
#include "word/ui/dialogs/detail/references_dialogs.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace form {
namespace {

// ---- the caption as it will read ------------------------------------------

// A caption number in one of the numbering formats the caption takes.
std::string caption_number_text(std::uint64_t n, std::string_view format) {
  // `n` must be at least 1, as `n - 1` is unsigned and would wrap at 0; `caption_shown` starts its
  // count at 1. The two spellings of each format name differ only in case, and that case picks the
  // case of the letters.
  if (format == "alphabetic" || format == "ALPHABETIC") {
    // a..z, then aa..zz, as the sequence field counts on.
    const char first = format == "alphabetic" ? 'a' : 'A';
    // The letter repeats instead of counting like a numeral system: 28 gives 27 / 26 + 1 = 2
    // copies of the letter at 27 % 26 = 1, so "bb".
    return std::string(std::size_t((n - 1) / 26 + 1), char(first + (n - 1) % 26));
  }
  if (format == "roman" || format == "ROMAN") {
    // Ordered from large to small with the subtractive pairs in place, so the greedy loop below
    // needs no special case for 4, 9, 40 and the like. Keep this order when editing.
    static constexpr std::pair<std::uint64_t, std::string_view> kRoman[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    std::string out;
    // Takes each value as often as it fits. 14 takes 10, leaving 4, passes over 9 and 5, then
    // takes 4: "xiv". Above 3999 the "m" simply repeats.
    for (std::uint64_t left = n; const auto& [value, letters] : kRoman)
      for (; left >= value; left -= value) out += letters;
    // The table holds lower-case ASCII letters only, so shifting each by the distance from 'a' to
    // 'A' is enough.
    if (format == "ROMAN")
      for (char& c : out) c = char(c - 'a' + 'A');
    return out;
  }
  // Every other format name ends up here as plain digits, including the "ARABIC" that
  // `caption_shown` passes for an empty format.
  return std::to_string(n);
}

// The caption the dialog would insert, its number counted as the sequence
// field will count it: one more than the label's captions before the place
// it goes to. The dialog shows it ("Figura 1"), as it opens.
std::string caption_shown(const Editor& editor, const CaptionForm& f) {
  const Session& s = *editor.session;
  const Document& doc = s.document();
  // The identifier of a sequence field is a single word, so the label is compared in its joined
  // form, not as the user reads it.
  const std::string id = words_joined_by_underscores(f.label);
  const Pos& focus = s.selection().focus;
  // Index of the first top-level block that no longer counts. With the focus in block 5, "above"
  // counts blocks 0 to 4, while any other position also counts block 5, as the new caption follows
  // it. Outside the body the value goes unused and the number stays 1.
  const std::uint64_t before = focus.story.is_body() && !focus.path.empty() ? focus.path[0] + (f.position == "above" ? 0 : 1) : 0;
  std::uint64_t n = 1;
  if (focus.story.is_body())
    for (const IndexPath& path : doc.paragraph_paths(StoryRef::body())) {
      // Stopping instead of skipping relies on the paths coming in document order. `path[0]` is
      // the top-level block, so a nested paragraph is judged by the block that holds it.
      if (path.empty() || path[0] >= before) break;
      const Paragraph* p = doc.paragraph_at(Pos{StoryRef::body(), path, 0});
      if (p == nullptr) continue;
      for (const InlineObject& o : p->objects)
        if (const auto* field = o.as<InlineObject::Field>()) {
          const FieldInstruction instr = parse_field_instruction(field->instr);
          // Only captions of the same label raise the number; sequence fields with another
          // identifier have their own count.
          if (instr.field_type == "SEQ" && !instr.args.empty() && instr.args.front() == id) ++n;
        }
    }
  // The space goes with the label, so leaving the label out gives no leading blank: "Figure 2:
  // Sales" becomes "2: Sales".
  std::string out = f.exclude_label ? std::string() : f.label + " ";
  // Both branches are made string views so that the conditional has one type and copies nothing;
  // `f` outlives the call.
  out += caption_number_text(n, f.format.empty() ? std::string_view("ARABIC") : std::string_view(f.format));
  if (!f.text.empty()) out += ": " + f.text;
  return out;
}

// The preview is stored in the state, not worked out when the controls are built, so whatever
// changes the caption's state has to call this again. The key "shown" is spelled the same way in
// `caption_controls`.
void show_caption(EditorDialog& d, const Editor& editor) {
  d.state["shown"] = caption_shown(editor, read_record<CaptionForm>(d.state));
}

std::optional<EditorDialog> open_caption(Editor& editor, std::size_t) {
  EditorDialog d = opened("caption", 0, reference_dialog_json(caption_dialog_defaults(editor)));
  show_caption(d, editor);
  return d;
}

// The changed path is ignored because label, position, format, text and label exclusion all affect
// the preview; it is rebuilt whichever field was set.
void caption_after_set(EditorDialog& d, const Editor& editor, std::string_view) { show_caption(d, editor); }

// ---- caption numbering, new label ---------------------------------------

// The caption dialog's state with the values it opened with beside it: the
// numbering and label dialogs hand their values back to the caption dialog.
JsonValue caption_part_state(Editor& editor) { return reference_dialog_json(caption_dialog_defaults(editor)); }

std::optional<EditorDialog> open_caption_numbering(Editor& editor, std::size_t) {
  JsonValue st = caption_part_state(editor);
  // Has to come before the state is moved into the dialog. `back_to_caption` erases "initial"
  // again.
  keep_initial(st);
  return opened("captionNumbering", 0, std::move(st));
}

std::optional<EditorDialog> open_new_label(Editor& editor, std::size_t) {
  JsonValue st = caption_part_state(editor);
  // Set before `keep_initial`, so that the kept values include the empty field.
  st[std::string(key(&CaptionForm::new_label))] = "";
  keep_initial(st);
  // The label field takes the typing from the start.
  focus_field(editor, key(&CaptionForm::new_label));
  return opened("newLabel", 0, std::move(st));
}

std::vector<DialogControl> caption_numbering_controls(const EditorDialog& d, const Editor&) {
  using F = CaptionForm;
  std::vector<DialogControl> out;
  out.push_back(choice(key(&F::format), "Format", caption_formats()));
  out.push_back(simple(key(&F::include_chapter), "Include chapter number", ControlKind::check));
  // The chapter fields appear only while the box is ticked, so the control list depends on the
  // current state.
  if (read_record<F>(d.state).include_chapter) {
    out.push_back(number(key(&F::chapter), "Chapter starts with heading level", "", 1, 9, 1));
    // The first of each pair is the stored value, here the separator character itself; the second
    // is the text on show.
    out.push_back(choice(key(&F::separator), "Use separator",
                         {{"-", "- (hyphen)"}, {".", ". (period)"}, {":", ": (colon)"}, {"\u2014", "\u2014 (em dash)"},
                          {"\u2013", "\u2013 (en dash)"}}));
  }
  return out;
}

std::vector<DialogControl> new_label_controls(const EditorDialog&, const Editor&) {
  return {simple(key(&CaptionForm::new_label), "Label", ControlKind::text)};
}

// The caption dialog again, with the numbering in it.
std::expected<JsonValue, std::string> back_to_caption(Editor& editor, JsonValue st) {
  // The kept values belong to the part dialog that is closing and must not travel into the caption
  // dialog.
  st.erase("initial");
  // This replaces the dialog that is being confirmed. `st` is taken by value, so it does not
  // depend on the old dialog's state.
  editor.dialog = opened("caption", 0, std::move(st));
  show_caption(*editor.dialog, editor);
  // `open_new_label` put the focus on a field that the caption dialog does not show.
  editor.chrome.focused_field.clear();
  return JsonValue{{"dialog", "caption"}};
}

// Needs an open dialog, as `editor.dialog` is dereferenced unchecked. The state is copied whole,
// so the format and chapter settings pass on without being named.
std::expected<JsonValue, std::string> caption_numbering_confirm(Editor& editor) {
  return back_to_caption(editor, editor.dialog->state);
}

// The caption dialog again, with the new label added to the editor's
// labels and picked.
std::expected<JsonValue, std::string> new_label_confirm(Editor& editor) {
  using F = CaptionForm;
  JsonValue st = editor.dialog->state;
  // Copied into a string of its own, because the record it is read from is a temporary that ends
  // with this statement.
  const std::string label(trim_unicode_space(read_record<F>(st).new_label));
  st.erase(std::string(key(&F::new_label)));
  // A label that is blank after trimming adds nothing: the caption dialog returns with its labels
  // and its picked label as they were.
  if (!label.empty()) {
    std::vector<std::string>& own = editor.caption_labels;
    // The comparison is exact, so "figure" and "Figure" count as two labels.
    if (std::find(own.begin(), own.end(), label) == own.end()) own.push_back(label);
    JsonValue& labels = st[std::string(key(&F::labels))];
    if (!labels.is_array()) labels = JsonValue::array();
    // Checked apart from the editor's own list, since the two need not hold the same labels. An
    // existing label is not added twice, but it is still picked below.
    if (std::find(labels.begin(), labels.end(), JsonValue(label)) == labels.end()) labels.push_back(label);
    st[std::string(key(&F::label))] = label;
  }
  return back_to_caption(editor, std::move(st));
}

// ---- table of contents options, styles ----------------------------------

// The table of contents' state, its first style level selected.
JsonValue toc_part_state(const TocDialog& toc) {
  JsonValue st = reference_dialog_json(toc);
  // `selected` is a row index into the style levels; null stands for no row when the list is
  // empty.
  st[std::string(key(&TocForm::selected))] = toc.style_levels.empty() ? JsonValue() : JsonValue(0);
  return st;
}

std::optional<EditorDialog> open_toc_options(Editor& editor, std::size_t) {
  JsonValue st = toc_part_state(toc_dialog_state(*editor.session));
  keep_initial(st);
  return opened("tocOptions", 0, std::move(st));
}

// The table's entries take the TOC 1 ... TOC n styles of the template.
std::optional<EditorDialog> open_toc_styles(Editor& editor, std::size_t) {
  const TocDialog toc = toc_dialog_state(*editor.session);
  using F = TocForm;
  JsonValue st = toc_part_state(toc);
  JsonValue styles = JsonValue::array();
  // The clamp keeps the list between one and nine names: 3 levels give "TOC 1" to "TOC 3", and 0
  // still gives "TOC 1". The style picked below is therefore always in the list.
  for (int i = 1; i <= std::clamp<int>(toc.levels, 1, 9); ++i) styles.push_back("TOC " + std::to_string(i));
  st[std::string(key(&F::level_styles))] = std::move(styles);
  st[std::string(key(&F::style))] = "TOC 1";
  st[std::string(key(&F::from_template))] = true;
  // Called last, so that the list, the picked style and the template flag are among the kept
  // values.
  keep_initial(st);
  return opened("tocStyles", 0, std::move(st));
}

std::vector<DialogControl> toc_options_controls(const EditorDialog& d, const Editor&) {
  using F = TocForm;
  using R = StyleLevelRow;
  const std::string levels(key(&F::style_levels));
  std::vector<DialogControl> out;
  out.push_back(simple(key(&F::heading_styles), "Styles", ControlKind::check));
  out.push_back(rows(levels, "Available styles", {std::string(key(&R::style)), std::string(key(&R::level))}));
  // The level field edits the row that `selected` points to, which `toc_part_state` sets when the
  // dialog opens.
  row_controls(out, d.state, levels, {number(key(&R::level), "TOC level", "", 0, 9, 1)}, key(&F::selected));
  out.push_back(simple(key(&F::outline_levels), "Outline levels", ControlKind::check));
  out.push_back(simple(key(&F::tc_fields), "Table entry fields", ControlKind::check));
  return out;
}

std::vector<DialogControl> toc_styles_controls(const EditorDialog&, const Editor&) {
  using F = TocForm;
  std::vector<DialogControl> out;
  // `pick` is given the state key that holds its list, whereas `choice` carries fixed pairs;
  // `open_toc_styles` fills this list.
  out.push_back(pick(key(&F::style), "Styles", std::string(key(&F::level_styles))));
  out.push_back(number(key(&F::levels), "Show levels", "", 1, 9, 1));
  out.push_back(simple(key(&F::from_template), "From template", ControlKind::check));
  return out;
}

// ---- caption, cross-reference, index, table of contents, sources ----------

// The states the references dialogs open with.
std::optional<ReferenceDialogState> caption_state(const Editor& editor, std::size_t) {
  return caption_dialog_defaults(editor);
}
std::optional<ReferenceDialogState> cross_reference_state(const Editor& editor, std::size_t) {
  // The starting type must be one of the values offered in `cross_reference_controls`.
  return cross_reference_dialog_state(*editor.session, "heading");
}
std::optional<ReferenceDialogState> mark_entry_state(const Editor& editor, std::size_t) {
  return mark_entry_dialog_state(*editor.session);
}
std::optional<ReferenceDialogState> toc_state(const Editor& editor, std::size_t) {
  return toc_dialog_state(*editor.session);
}
std::optional<ReferenceDialogState> index_state(const Editor& editor, std::size_t) {
  return index_dialog_state(*editor.session);
}
std::optional<ReferenceDialogState> source_manager_state(const Editor&, std::size_t) { return SourceManagerState{}; }
std::optional<ReferenceDialogState> source_state(const Editor& editor, std::size_t variant) {
  // The row for this state carries two names, createSource and editSource; the variant tells the
  // two uses apart.
  return source_dialog_state(editor, variant == 1);
}

std::optional<EditorDialog> open_note_options(Editor& editor, std::size_t) {
  return opened("noteOptions", 0, note_options_json(note_options_state(*editor.session)));
}

std::vector<DialogControl> caption_controls(const EditorDialog&, const Editor&) {
  using F = CaptionForm;
  std::vector<DialogControl> out;
  out.push_back(simple("shown", "Caption", ControlKind::info));
  out.push_back(simple(key(&F::text), "Text after the number", ControlKind::text));
  // The options come from the state, so a label added by `new_label_confirm` shows up here without
  // further work.
  out.push_back(pick(key(&F::label), "Label", std::string(key(&F::labels))));
  out.push_back(
      choice(key(&F::position), "Position", {{"below", "Below selected item"}, {"above", "Above selected item"}}));
  out.push_back(choice(key(&F::format), "Format", caption_formats()));
  out.push_back(simple(key(&F::exclude_label), "Exclude label from caption", ControlKind::check));
  out.push_back(simple(key(&F::update_fields), "Update fields", ControlKind::check));
  return out;
}

std::vector<DialogControl> cross_reference_controls(const EditorDialog&, const Editor&) {
  using F = CrossReferenceForm;
  std::vector<DialogControl> out;
  out.push_back(choice(key(&F::to), "Reference type",
                       {{"heading", "Heading"}, {"bookmark", "Bookmark"}, {"figure", "Figure"}, {"table", "Table"},
                        {"equation", "Equation"}}));
  out.push_back(choice(key(&F::show), "Insert reference to",
                       {{"text", "Text"}, {"page", "Page number"}, {"number", "Number"}, {"aboveBelow", "Above/below"}}));
  out.push_back(pick(key(&F::target), "For which", std::string(key(&F::targets))));
  return out;
}

// Another reference type lists its targets, the first one picked.
void cross_reference_after_set(EditorDialog& d, const Editor& editor, std::string_view path) {
  using F = CrossReferenceForm;
  // Without this check, picking a target would rebuild the list and jump back to its first entry.
  if (path != key(&F::to)) return;
  F f = read_record<F>(d.state);
  f.targets = editor.session->cross_reference_target_texts(f.to);
  // With no targets of the new type the choice is emptied, so no target of the former type stays
  // picked.
  f.target = f.targets.empty() ? std::string() : f.targets.front();
  // `f` is a copy of the state, so the new list and target take effect only once written back.
  write_record(f, d.state);
}

std::vector<DialogControl> mark_entry_controls(const EditorDialog& d, const Editor&) {
  using F = MarkEntryForm;
  std::vector<DialogControl> out;
  out.push_back(simple(key(&F::entry), "Main entry", ControlKind::text));
  out.push_back(simple(key(&F::subentry), "Subentry", ControlKind::text));
  out.push_back(choice(key(&F::option), "Options",
                       {{"crossReference", "Cross-reference"}, {"page", "Current page"}, {"pageRange", "Page range"}}));
  const F f = read_record<F>(d.state);
  // Each of these two options brings one field of its own; "page" needs none.
  if (f.option == "crossReference")
    out.push_back(simple(key(&F::cross_reference), "Cross-reference", ControlKind::text));
  if (f.option == "pageRange") out.push_back(pick(key(&F::bookmark), "Bookmark", std::string(key(&F::bookmarks))));
  return out;
}

std::vector<DialogControl> toc_controls(const EditorDialog&, const Editor&) {
  using F = TocForm;
  std::vector<DialogControl> out;
  out.push_back(simple(key(&F::page_numbers), "Show page numbers", ControlKind::check));
  out.push_back(simple(key(&F::right_align), "Right align page numbers", ControlKind::check));
  out.push_back(simple(key(&F::hyperlinks), "Use hyperlinks instead of page numbers", ControlKind::check));
  out.push_back(number(key(&F::levels), "Show levels", "", 1, 9, 1));
  return out;
}

// The same limits as the "Show levels" field in `toc_controls`; change both together.
constexpr FieldRange kTocRanges[] = {{key(&TocForm::levels), 1, 9}};
constexpr FieldRange kIndexRanges[] = {{key(&IndexForm::columns), 1, 4}};
constexpr FieldRange kNoteRanges[] = {{key(&NoteOptionsDialog::footnote_num_start), 1, 32767},
                                      {key(&NoteOptionsDialog::endnote_num_start), 1, 32767}};

// One row ties a dialog's names to its functions, and members left out keep their defaults. A
// dialog gets its state from `.open` or `.reference`, and the caption has both. The numbering and
// label rows have `.confirm` but no `.runs`, because confirming them only leads back to the
// caption dialog. The names must match those passed to `opened`.
const Row kRows[] = {
    {.names = {"captionNumbering"}, .open = open_caption_numbering, .controls = caption_numbering_controls, .confirm = caption_numbering_confirm, .commands = {"references.caption"}},
    {.names = {"newLabel"}, .open = open_new_label, .controls = new_label_controls, .confirm = new_label_confirm, .commands = {"references.caption"}},
    {.names = {"tocOptions"}, .open = open_toc_options, .controls = toc_options_controls, .commands = {"references.toc"}, .runs = references_toc_part_runs, .titles = {"Table of Contents Options"}},
    {.names = {"tocStyles"}, .open = open_toc_styles, .controls = toc_styles_controls, .commands = {"references.toc"}, .runs = references_toc_part_runs, .titles = {"Table of Contents Styles"}},
    {.names = {"caption"},
     .open = open_caption,
     .controls = caption_controls,
     .after_set = caption_after_set,
     .commands = {"references.caption"},
     .reference = caption_state,
     .runs = references_caption_runs},
    {.names = {"crossReference"},
     .controls = cross_reference_controls,
     .after_set = cross_reference_after_set,
     .commands = {"insert.crossReference"},
     .reference = cross_reference_state,
     .runs = references_cross_reference_runs},
    {.names = {"markEntry"}, .controls = mark_entry_controls, .commands = {"references.markEntry"}, .reference = mark_entry_state, .runs = references_mark_entry_runs},
    {.names = {"toc"}, .controls = toc_controls, .commands = {"references.toc"}, .ranges = kTocRanges, .reference = toc_state, .runs = references_toc_runs, .titles = {"Table of Contents"}},
    {.names = {"index"}, .commands = {"references.index"}, .ranges = kIndexRanges, .reference = index_state, .runs = references_index_runs},
    {.names = {"sourceManager"}, .commands = {"references.sources"}, .reference = source_manager_state, .runs = references_no_runs},
    {.names = {"createSource", "editSource"}, .commands = {"references.citation", "references.citation"}, .reference = source_state, .runs = references_source_runs},
    {.names = {"noteOptions"}, .open = open_note_options, .commands = {"references.noteOptions"}, .ranges = kNoteRanges, .runs = references_note_options_runs, .titles = {"Footnote and Endnote"}},
};

}  // namespace

// The way into this table from outside, as everything else here has internal linkage. The span
// views a static array, so callers may keep it.
std::span<const Row> references_rows() { return kRows; }

}  // namespace form

}  // namespace tavix::word::ui
