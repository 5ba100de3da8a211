// The starting states of the reference dialogs (table of contents, index,
// Mark Entry, cross-reference) and of the templates dialog, read from the
// open document so that reopening a dialog shows the options in force.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/engine/session.h"
#include "word/engine/field_codes.h"
#include "word/json/doc_json_value.h"
#include "word/ui/dialogs/records.h"

namespace tavix::word::ui {

class Editor;
struct EditorDialog;

// The fields of the reference dialogs as their states keep them: the keys
// the states are written under, the controls edit and OK reads back.

// The caption dialog's fields as its state keeps them, which the numbering
// and label dialogs edit and hand back: the label picked among the labels,
// the caption's text and place, its numbering (with the chapter's heading
// level and separator), the two switches, and the label being added.
struct CaptionForm {
  std::string label;
  std::vector<std::string> labels;
  std::string text, position, format, separator;
  JsonValue chapter;  // a heading level, as a text or a number; empty for none
  bool exclude_label = false, include_chapter = false, update_fields = true;
  std::string new_label;
  static constexpr auto fields() {
    using form::field;
    using F = CaptionForm;
    return std::tuple{field("label", &F::label),
                      field("labels", &F::labels),
                      field("text", &F::text),
                      field("position", &F::position),
                      field("format", &F::format),
                      field("separator", &F::separator),
                      field("chapter", &F::chapter),
                      field("excludeLabel", &F::exclude_label),
                      field("includeChapter", &F::include_chapter),
                      field("updateFields", &F::update_fields),
                      field("newLabel", &F::new_label)};
  }
};

// A style listed in the table of contents' options with the level its
// paragraphs take there (0: not in the table).
struct StyleLevelRow {
  std::string style;
  int level = 0;
  static constexpr auto fields() {
    using form::field;
    using F = StyleLevelRow;
    return std::tuple{field("style", &F::style), field("level", &F::level)};
  }
};

// The fields of the table of contents and of its options and styles, as
// its state keeps them: how its page numbers show, what the table is built
// from (styles with their levels, outline levels, entry fields), the style
// level chosen, and the TOC styles its levels take.
struct TocForm {
  bool page_numbers = true, right_align = true, hyperlinks = true;
  bool heading_styles = true, outline_levels = true, tc_fields = false;
  JsonValue style_levels = JsonValue::array(), selected;
  std::vector<std::string> level_styles;
  std::string style;
  int levels = 3;
  bool from_template = true;
  std::string tab_leader;
  static constexpr auto fields() {
    using form::field;
    using F = TocForm;
    return std::tuple{field("pageNumbers", &F::page_numbers),     field("rightAlign", &F::right_align),
                      field("hyperlinks", &F::hyperlinks),
                      field("headingStyles", &F::heading_styles), field("outlineLevels", &F::outline_levels),
                      field("tcFields", &F::tc_fields),           field("styleLevels", &F::style_levels),
                      field("selected", &F::selected),            field("tocLevelStyles", &F::level_styles),
                      field("style", &F::style),                  field("levels", &F::levels),
                      field("fromTemplate", &F::from_template),   field("tabLeader", &F::tab_leader)};
  }
};

// Cross-reference: what it refers to, what of it shows, the targets of
// that kind and the one picked.
struct CrossReferenceForm {
  std::string to, show;
  std::vector<std::string> targets;
  std::string target;
  static constexpr auto fields() {
    using form::field;
    using F = CrossReferenceForm;
    return std::tuple{field("to", &F::to), field("show", &F::show), field("targets", &F::targets),
                      field("target", &F::target)};
  }
};

// Mark Index Entry: the entry and subentry, which page reference it takes
// (a cross-reference text, the current page, or a bookmark's range of
// pages, from the document's bookmarks).
struct MarkEntryForm {
  std::string entry, subentry, option, cross_reference, bookmark;
  std::vector<std::string> bookmarks;
  static constexpr auto fields() {
    using form::field;
    using F = MarkEntryForm;
    return std::tuple{field("entry", &F::entry),   field("subentry", &F::subentry),
                      field("option", &F::option), field("crossReference", &F::cross_reference),
                      field("bookmark", &F::bookmark), field("bookmarks", &F::bookmarks)};
  }
};

// The index's fields: how entries are laid out, the tab leader, the
// columns, where the page numbers stand and whether letters head the groups.
struct IndexForm {
  std::string entry_layout, tab_leader;
  JsonValue columns;
  bool right_align = false, headings = false;
  static constexpr auto fields() {
    using form::field;
    using F = IndexForm;
    return std::tuple{field("entryLayout", &F::entry_layout), field("tabLeader", &F::tab_leader),
                      field("columns", &F::columns),          field("rightAlign", &F::right_align),
                      field("headings", &F::headings)};
  }
};

struct TocDialog {
  std::string tab_leader = "dot";
  std::vector<std::pair<std::string, std::uint8_t>> style_levels;  // (style name, level; 0 not listed)
  bool page_numbers = true;
  bool right_align = true;
  bool hyperlinks = true;
  bool heading_styles = true;
  bool outline_levels = true;
  bool tc_fields = false;
  std::uint8_t levels = 3;
  friend bool operator==(const TocDialog&, const TocDialog&) = default;
};

struct IndexDialog {
  std::string entry_layout = "indented";
  std::string tab_leader = "dot";
  std::uint32_t columns = 2;
  bool right_align = false;
  bool headings = true;
  friend bool operator==(const IndexDialog&, const IndexDialog&) = default;
};

struct MarkEntryDialog {
  std::string main_entry;
  std::string subentry;
  std::string option = "page";
  std::string cross_reference;
  std::string bookmark;
  std::vector<std::string> bookmarks;
  std::string note;
  std::uint32_t count = 0;
  friend bool operator==(const MarkEntryDialog&, const MarkEntryDialog&) = default;
};

struct CrossReferenceDialog {
  std::optional<std::size_t> selected;
  std::string kind;
  std::string show = "text";
  std::vector<std::string> targets;
  friend bool operator==(const CrossReferenceDialog&, const CrossReferenceDialog&) = default;
};

struct TemplatesDialog {
  std::string template_path;
  std::string template_before;
  std::string note;
  bool link_styles = false;
  bool link_styles_before = false;
  friend bool operator==(const TemplatesDialog&, const TemplatesDialog&) = default;
};

// The parsed instruction of a field item whose type word is exactly `type`
// ("TOC" or "INDEX"); a TOC with "\c" (a table of figures) does not match.
std::optional<FieldInstruction> find_field(std::string_view type, const InlineObject& item);
// The first such field among the top-level paragraphs of the body.
std::optional<FieldInstruction> find_body_field(const Document& doc, std::string_view type);

TocDialog toc_dialog_state(const Session& s);
IndexDialog index_dialog_state(const Session& s);
MarkEntryDialog mark_entry_dialog_state(const Session& s);
CrossReferenceDialog cross_reference_dialog_state(const Session& s, std::string_view kind);
// Also forgets the template file the file dialog picked.
TemplatesDialog templates_dialog_state(const Session& s, std::optional<std::string>& picked_template);
// The templates dialog's fields: "template" and "linkStyles", and the values
// it opened with beside them ("initialTemplate", "initialLinkStyles").
JsonValue templates_dialog_json(const TemplatesDialog& d);

// One command a confirmed dialog runs.
struct DialogRun {
  std::string command;
  JsonValue args;
  friend bool operator==(const DialogRun&, const DialogRun&) = default;
};

// What OK runs for the table of contents, index, Mark Entry,
// cross-reference, templates, footnote and endnote options, caption,
// source, source manager, envelopes and labels dialogs, built from their
// fields (whose ranges the dialog window has checked): the commands in
// order (none when OK only closes the dialog), or the message of a field
// that cannot be used. None for the other dialogs.
//   toc             references.toc {levels, tabLeader, pageNumbers, rightAlign,
//                   hyperlinks, headingStyles, outlineLevels, tcFields,
//                   styleLevels: {style name: level} of the styles given one}
//   index           references.index {type (the entry layout), columns,
//                   rightAlign, tabLeader, headings}
//   markEntry       references.markEntry {entry, subentry, crossReference
//                   (option "crossReference") or bookmark (option
//                   "pageRange"): the page option gives neither}
//   crossReference  insert.crossReference {to, target, show}
//   templates       tools.attachTemplate {path, linkStyles} for a new template,
//                   tools.detachTemplate for an emptied one, tools.linkStyles
//                   {value} when only the flag changed; nothing unchanged
//   noteOptions     references.noteOptions for the footnotes, then for the
//                   endnotes {kind, pos, numFmt, numStart, numRestart, scope}
//   caption         references.caption {label, text, position, format,
//                   separator, excludeLabel, chapter (1-9, with
//                   "includeChapter")}
//   createSource,   references.citation {source} ("insertCitation"), else
//   editSource      references.sources {add: source}; the source's type and
//                   the fields given
//   envelopes       mailings.envelopes {delivery, return, size (its name), add}
//   labels          mailings.labels {text (when given), product, fromRecipients,
//                   single: {row, col} (with "single")}
//   sourceManager   nothing: the manager changes the sources as it goes
// Each dialog's runs are built by the function its row of the dialog table
// names (the options and styles of the table of contents: none when
// unchanged).
std::optional<std::expected<std::vector<DialogRun>, std::string>> reference_dialog_runs(const EditorDialog& dialog);
using Runs = std::expected<std::vector<DialogRun>, std::string>;
Runs references_toc_runs(const JsonValue& state);
Runs references_toc_part_runs(const JsonValue& state);
Runs references_index_runs(const JsonValue& state);
Runs references_mark_entry_runs(const JsonValue& state);
Runs references_cross_reference_runs(const JsonValue& state);
Runs references_templates_runs(const JsonValue& state);
Runs references_note_options_runs(const JsonValue& state);
Runs references_caption_runs(const JsonValue& state);
Runs references_source_runs(const JsonValue& state);
Runs references_envelope_runs(const JsonValue& state);
Runs references_labels_runs(const JsonValue& state);
Runs references_no_runs(const JsonValue& state);

// OK of those dialogs: runs their commands through the editor as one undo
// step and closes the dialog; on a failure the dialog stays open with what
// was typed and the status line says why. None for the other dialogs.
std::optional<std::expected<JsonValue, std::string>> confirm_reference_dialog(Editor& editor);

}  // namespace tavix::word::ui

namespace tavix::word::ui::form {

// The templates dialog's fields under the keys its state keeps: the
// template attached and whether its styles follow, with both as the dialog
// opened.
template <>
struct RecordFields<TemplatesDialog> {
  static constexpr auto fields() {
    using F = TemplatesDialog;
    return std::tuple{field("template", &F::template_path), field("linkStyles", &F::link_styles),
                      field("initialTemplate", &F::template_before), field("initialLinkStyles", &F::link_styles_before)};
  }
};

}  // namespace tavix::word::ui::form
