/*
 * Builds the starting states of the AutoCorrect and Compare dialogs from the session and turns
 * them into the JSON the dialogs work on. Each dialog has one function that fills a typed state
 * and another that writes it out under the dialog's keys. Restrict Editing is a pane, so showing
 * it only sets a flag on the editor.
 */
#include "word/ui/dialogs/detail/review_dialogs.h"

#include "word/ui/editor.h"

namespace tavix::word::ui {

AutoCorrectDialogState auto_correct_dialog_state(const Session& session) { return {session.autocorrect(), {}, {}}; }

JsonValue auto_correct_dialog_json(const AutoCorrectDialogState& state) {
  // The settings' object comes first and the two texts of the entry row are added beside its
  // members, not nested.
  JsonValue out = autocorrect_state_json(state.settings);
  out["from"] = state.from;
  out["to"] = state.to;
  return out;
}

void show_restrict_editing_pane(Editor& editor) { editor.restrict_editing_pane = true; }

CompareDialogState compare_dialog_state(const Session& session, bool combine) {
  CompareDialogState state;
  state.label_changes_with = session.user_name();
  state.combine = combine;
  return state;
}

JsonValue compare_dialog_json(const CompareDialogState& state) {
  // "revised" stays as the dialog has always kept it.
  return {{"revised", state.show_changes_in},
          {"author", state.label_changes_with},
          {"showIn", state.show_changes_in},
          {"moves", state.moves},
          {"comments", state.comments},
          {"formatting", state.formatting},
          {"caseChanges", state.case_changes},
          {"whiteSpace", state.white_space},
          {"tables", state.tables},
          {"headersFooters", state.headers_footers},
          {"footnotes", state.footnotes},
          {"textBoxes", state.text_boxes},
          {"fields", state.fields},
          {"combine", state.combine}};
}

}  // namespace tavix::word::ui
