// The backstage's Info page: where the document lives, its size in pages,
// words and paragraphs, who changed it last, and its properties (title,
// subject, author, keywords, comments, category) as fields that Apply
// Properties writes into the document. The fields are read again whenever
// another document is put in the editor.
#pragma once

#include "word/ui/widgets.h"

namespace tavix::word::ui {

class Editor;

void draw_info_page(Ui& ui, Editor& editor, const Rect& pane);

}  // namespace tavix::word::ui
