// The starting state of the Compare and Combine dialogs: changes labelled
// with the user's name, shown in a new document, and every comparison
// setting on. Confirming the dialog runs `review.compare` or
// `review.combine` with the state's fields as arguments.
#pragma once

#include "word/engine/session.h"

namespace tavix::word::ui {

class Editor;

struct CompareDialogState {
  std::string label_changes_with;         // the author the changes carry
  std::string show_changes_in = "new";    // "original", "revised" or "new"
  // What counts as a difference.
  bool moves = true, comments = true, formatting = true, case_changes = true, white_space = true, tables = true,
       headers_footers = true, footnotes = true;
  bool text_boxes = true, fields = true;
  bool combine = false;  // combine the revisions instead of comparing
  friend bool operator==(const CompareDialogState&, const CompareDialogState&) = default;
};

// The AutoCorrect dialog: a copy of the session's settings, and the
// texts of the entry being added, empty at first. Confirming it runs
// `tools.autocorrect` with the switches and the entry.
struct AutoCorrectDialogState {
  AutoCorrectState settings;
  std::string from, to;
};

AutoCorrectDialogState auto_correct_dialog_state(const Session& session);
// The settings as `tools.autocorrect` answers them, with "from" and "to".
JsonValue auto_correct_dialog_json(const AutoCorrectDialogState& state);

// "restrictEditing" opens no dialog: it shows the editor's restrict-editing pane.
void show_restrict_editing_pane(Editor& editor);

CompareDialogState compare_dialog_state(const Session& session, bool combine);
// {"revised", "author", "showIn", "moves", "comments", "formatting",
// "caseChanges", "whiteSpace", "tables", "headersFooters", "footnotes",
// "textBoxes", "fields", "combine"}.
JsonValue compare_dialog_json(const CompareDialogState& state);

}  // namespace tavix::word::ui
