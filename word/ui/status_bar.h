// The editor's status bar: the status line on the left, "Page x of y" for
// the caret's page and the real zoom on the right, with the zoom buttons.
// The window's own status bar shows the same texts while the editor has
// the focus.
#pragma once

#include <cstdint>
#include <string>

#include "word/ui/widgets.h"

namespace tavix::word::ui {

class Editor;

struct EditorStatusFields {
  std::uint64_t page = 1, pages = 1;  // the caret's page, from 1, and the count
  int zoom_percent = 100;
  std::string page_text;  // "Pagina 2 di 5" in Italian
  std::string zoom_text;  // "125%"
};
EditorStatusFields editor_status_fields(Editor& editor);

inline constexpr float kStatusBarHeight = 24.f;
// Draws the bar over `bar` and acts on its zoom buttons.
void draw_editor_status_bar(Ui& ui, Editor& editor, const Rect& bar);

}  // namespace tavix::word::ui
