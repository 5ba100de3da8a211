/*
 * Builds the starting state of the compare or combine dialog from the session's user name and the
 * requested mode, and turns such a state into JSON.
 */
#include "word/ui/detail/review_dialogs.h"

namespace tavix::word::ui {

CompareDialogState compare_dialog_state(const Session& session, bool combine) {
  CompareDialogState state;
  state.label_changes_with = session.user_name;
  state.combine = combine;
  return state;
}

// "revised" and "showIn" are both filled from show_changes_in, so the two keys cannot disagree; a
// change to one source must consider the other.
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
