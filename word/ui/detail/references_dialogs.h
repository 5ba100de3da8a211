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

namespace tavix::word::ui {

class Editor;
struct EditorDialog;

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
