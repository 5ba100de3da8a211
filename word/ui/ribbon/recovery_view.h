// The backstage page of recovered documents and the prompt before one is
// thrown away.
//
// The page lists the copies the recovery worker keeps of unsaved documents,
// newest first, each with Open (the copy becomes the document, after the
// Save Changes prompt when the open one has unsaved changes) and Discard
// (asks first). Keep for Later closes the page and leaves every copy where
// it is. While the worker is busy the buttons wait.
#pragma once

#include "word/ui/widgets.h"

namespace tavix::word::ui {

class Editor;

void draw_recovery_page(Ui& ui, Editor& editor, const Rect& pane);
// Inside the dialog panel: the question and the Discard and Cancel buttons.
void draw_discard_recovery_prompt(Ui& ui, Editor& editor, const Rect& panel);

}  // namespace tavix::word::ui
