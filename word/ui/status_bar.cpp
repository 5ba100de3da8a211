/*
 * Works out the page and zoom figures and draws them as a strip, with the editor's status message
 * between them. The figures are computed afresh on each draw, from the session's layout, selection
 * and view, so nothing is cached here. Clicks on the zoom buttons go through the editor's
 * commands.
 */
#include "word/ui/status_bar.h"

#include <algorithm>
#include <cmath>

#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

EditorStatusFields editor_status_fields(Editor& editor) {
  EditorStatusFields out;
  Session& s = *editor.session;
  if (!editor.no_document_open()) {
    const auto layout = s.layout();
    // An empty layout still counts as one page, and page indexes start at 0, hence the +1 capped
    // at this count.
    out.pages = std::max<std::uint64_t>(1, layout->pages.size());
    // The page the caret is drawn on: a header or footer, on every page,
    // is the one of the page the canvas shows it on.
    if (auto box = layout->caret_box(s.selection().focus, editor.canvas.page_hint))
      out.page = std::min(box->page + 1, out.pages);
    else if (auto page = layout->page_of_position(s.selection().focus))
      out.page = std::min(*page + 1, out.pages);
  }
  // A NaN or infinite zoom would make the rounding below meaningless, so it reads as 100%.
  const float zoom = std::isfinite(s.view().zoom) ? s.view().zoom : 1.0f;
  out.zoom_percent = int(std::lround(zoom * 100));
  out.page_text = tr_fill(tr("Page {page} of {pages}"),
                          {{"page", std::to_string(out.page)}, {"pages", std::to_string(out.pages)}});
  out.zoom_text = std::to_string(out.zoom_percent) + "%";
  return out;
}

void draw_editor_status_bar(Ui& ui, Editor& editor, const Rect& bar) {
  ui.painter.fill_rect(bar, ui.palette.window_fill, 0);
  ui.painter.line(bar.min, {bar.max.x, bar.min.y}, ui.palette.separator);
  const EditorStatusFields fields = editor_status_fields(editor);
  const float text_y = bar.min.y + (bar.max.y - bar.min.y - ui.painter.text_size("Ag").y) / 2;
  ui.painter.text({bar.min.x + 8, text_y}, fields.page_text, ui.palette.text);
  float x = bar.min.x + 8 + ui.painter.text_size(fields.page_text).x + 24;
  if (editor.status) ui.painter.text({x, text_y}, editor.status->text, ui.palette.text);
  // From the right: "+", the percentage (back to 100 %), "−".
  struct Button {
    // Views only: the percentage's text belongs to `fields`, which must outlive the loop.
    std::string_view id, text, command, hint;
  };
  const Button buttons[] = {{"status:zoomIn", "+", "view.zoomIn", "Zoom In"},
                            {"status:zoom100", fields.zoom_text, "view.zoom100", "100%"},
                            {"status:zoomOut", "\u2212", "view.zoomOut", "Zoom Out"}};
  x = bar.max.x - 6;
  for (const Button& b : buttons) {
    // 7 units of padding each side: text 10 wide on a bar ending at 1000 spans 970 to 994, and the
    // next button ends at 968.
    const float w = ui.painter.text_size(b.text).x + 14;
    x -= w;
    const Rect r{{x, bar.min.y + 2}, {x + w, bar.max.y - 2}};
    Response response = ui.sense(b.id, r);
    button_background(ui, r, response, false);
    ui.painter.text({r.min.x + 7, text_y}, b.text, ui.palette.text);
    ui.offer_hint(response, command_hint_lines(editor, b.hint, b.command));
    // The percentage was already read, so a changed zoom shows on the next draw.
    if (response.clicked) (void)editor.run_command(b.command, JsonValue::object());
    x -= 2;
  }
}

}  // namespace tavix::word::ui
