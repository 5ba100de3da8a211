// The data-source window ("fonte_esterna"): the connection form, the
// connection test, the table or query to read, the preview, and the
// import into a new sheet (or into the sheet whose source is edited).
//
// Each frame: the window's content writes at most one request into the
// window state; the update then starts it on a background job
// (start_source_request). The jobs' answers come back through
// apply_job_results.
//
// Main thread only, inside an ImGui frame.
#pragma once

#include <imgui.h>

#include <optional>
#include <string>

#include "src/app/app.h"
#include "src/fonti_ui/source_form.h"

namespace tavix {

// Where the body drew its two main buttons (screen coordinates), for the
// tests' pointer.
struct SourceWindowLayout {
  ImVec2 main_min, main_max;    // "📥 Importa" or "⟳ Aggiorna il foglio"
  ImVec2 close_min, close_max;  // "Chiudi"
  std::string main_label;
};

// The body of the window, 640 points wide: introduction, form, table or
// query, the buttons that test and preview, the preview, the state line,
// the import and close buttons. `busy` disables all but "Chiudi". Sets
// `close` when "Chiudi" is clicked.
SourceWindowLayout source_window_body(Application& app, bool busy, bool& close,
                                      const fonti_ui::FormServices& services);

// The window while `source_open` is set, and the start of its request.
// Returns the body's layout while the window shows.
std::optional<SourceWindowLayout> source_window(
    Application& app, const fonti_ui::FormServices& services = fonti_ui::FormServices::standard());

}  // namespace tavix
