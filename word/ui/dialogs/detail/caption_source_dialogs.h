// The starting states of the caption, create-source and source-manager
// dialogs and of the style organizer, and the one entry that opens every
// reference dialog by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "word/json/doc_json_value.h"
#include "word/ui/file_dialogs/file_browser.h"
#include "word/ui/dialogs/detail/references_dialogs.h"

namespace tavix::word::ui {

class Editor;

struct CaptionDialogState {
  std::string label;
  std::vector<std::string> labels;
  std::string text;
  std::string position = "below";
  std::string numbering = "ARABIC";
  std::string separator = "-";
  std::string chapter;          // the heading level whose number leads; empty for none
  bool exclude_label = false;   // the caption without its label
  bool include_chapter = false;  // the chapter number before the caption number
  bool update_fields = true;    // the caption numbers after it are brought up to date
  friend bool operator==(const CaptionDialogState&, const CaptionDialogState&) = default;
};

// The sixteen texts of a source besides its tag and type.
inline constexpr std::string_view kCreateSourceFields[16] = {
    "author", "title", "year", "publisher", "city", "journal", "volume", "pages",
    "url",    "editor", "edition", "issue", "month", "day", "accessed", "doi"};

struct CreateSourceState {
  std::string tag;  // the edited source's tag; empty for a new source
  std::string kind = "book";
  std::vector<std::string> fields = std::vector<std::string>(16);  // in the order above
  bool show_all_fields = false;
  bool corporate_author = false;
  bool insert_citation = true;  // OK also cites the new source at the caret
  friend bool operator==(const CreateSourceState&, const CreateSourceState&) = default;
};

struct SourceManagerState {
  friend bool operator==(const SourceManagerState&, const SourceManagerState&) = default;
};

struct OrganizerStyle {
  std::string id, name, type;
  bool built_in = false;
  friend bool operator==(const OrganizerStyle&, const OrganizerStyle&) = default;
};

struct OrganizerState {
  std::string path;
  std::vector<OrganizerStyle> styles;
  std::optional<std::size_t> selected_document;
  std::optional<std::size_t> selected_file;
  std::string error;
  std::optional<FileBrowser> browser;
};

// What the file chooser gave back for the organizer: the typed text and
// the chooser as it was.
struct OrganizerChoice {
  std::string text;
  FileBrowser browser;
};

using ReferenceDialogState = std::variant<TocDialog, IndexDialog, CaptionDialogState, MarkEntryDialog,
                                          CreateSourceState, SourceManagerState, CrossReferenceDialog>;

// The state a references dialog opens with, built by the builder its row
// of the dialog table names: "toc", "index", "caption", "markEntry",
// "createSource", "editSource", "sourceManager", "crossReference" (on
// headings); none for any other name.
std::optional<ReferenceDialogState> open_reference_dialog(std::string_view name, const Editor& editor);
// Create Source, or Edit Source on the source the citation at the
// selection cites (empty, as a new source, without one).
ReferenceDialogState source_dialog_state(const Editor& editor, bool edit);
CaptionDialogState caption_dialog_defaults(const Editor& editor);
OrganizerState open_style_organizer(const Editor& editor, std::optional<OrganizerChoice> choice);
// Reads the file's styles through the engine; on failure the state keeps
// its list and shows the engine's error.
void load_style_organizer_file(OrganizerState& state, const Editor& editor, const std::string& path);

// The states as the dialogs' form holds them: the keys are the arguments
// of the command the dialog runs.
JsonValue reference_dialog_json(const ReferenceDialogState& state);
JsonValue organizer_dialog_json(const OrganizerState& state);

}  // namespace tavix::word::ui

namespace tavix::word::ui::form {

// Create Source's fields under the keys its state keeps, beside the texts
// of `kCreateSourceFields` under their own names.
template <>
struct RecordFields<CreateSourceState> {
  static constexpr auto fields() {
    using F = CreateSourceState;
    return std::tuple{field("tag", &F::tag),
                      field("kind", &F::kind),
                      field("showAllFields", &F::show_all_fields),
                      field("corporateAuthor", &F::corporate_author),
                      field("insertCitation", &F::insert_citation)};
  }
};

}  // namespace tavix::word::ui::form
