#include "src/app/detail/workbook_files.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <utility>

#include "src/app/doc_files.h"
#include "src/app/translate.h"

namespace tavix {

namespace {

// The Excel packages the engine writes, each of the kind its ending names
// (workbook or template, with or without macros).
bool is_excel_package_ending(std::string_view ending) noexcept {
  return ending == "xlsx" || ending == "xlsm" || ending == "xltx" || ending == "xltm";
}

}  // namespace

bool is_workbook_file_ending(std::string_view ending) noexcept {
  return is_excel_package_ending(ending) || ending == "ods" || ending == "csv";
}

bool workbook_ending_written(std::string_view ending) noexcept {
  return is_excel_package_ending(ending) || ending == "csv";
}

std::string file_ending(const std::string& path) {
  std::string ending = std::filesystem::path(path).extension().string();
  if (!ending.empty()) ending.erase(0, 1);
  for (char& c : ending) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ending;
}

namespace {

// The format keeps only the active sheet's values.
bool keeps_less(std::string_view ending) noexcept { return ending == "csv"; }

filedialog::FileFilter workbook_filter(std::string_view ending) {
  if (ending == "xlsm") return {std::string(translate_ui_text("Cartella di Excel con macro")), {"xlsm"}};
  if (ending == "xltx") return {std::string(translate_ui_text("Modello di Excel")), {"xltx"}};
  if (ending == "xltm") return {std::string(translate_ui_text("Modello di Excel con macro")), {"xltm"}};
  if (ending == "csv") return {"CSV", {"csv"}};
  return {std::string(translate_ui_text("Cartella di Excel")), {"xlsx"}};
}

}  // namespace

std::vector<filedialog::FileFilter> workbook_save_filters(std::string_view ending) {
  const std::string_view own = workbook_ending_written(ending) ? ending : std::string_view("xlsx");
  std::vector<filedialog::FileFilter> filters{workbook_filter(own)};
  for (std::string_view other : {"xlsx", "xlsm", "xltx", "xltm", "csv"})
    if (other != own) filters.push_back(workbook_filter(other));
  filters.push_back({std::string(translate_ui_text("Documento Tavix")), {"json"}});
  return filters;
}

namespace {

// The workbook over `path`; the document then is that file, saved.
bool write_workbook_to(Application& app, const std::string& path) {
  if (std::expected<void, std::string> written = app.write_workbook_file(path); !written) {
    app.status_text = format_ui_text("Salvataggio non riuscito: {e}", {written.error()});
    return false;
  }
  if (app.workbook_file_path != path) {
    // Another file now: its name in the title, the page strip and the next
    // Ctrl+S.
    app.workbook_file_path = path;
    app.workbook_loss_accepted = false;
    app.source_file_name = std::filesystem::path(path).filename().string();
    name_page_after_file(app, path);
  }
  app.mark_saved();
  app.remember_recent(path);
  app.status_text = format_ui_text("Salvato in {path}", {path});
  return true;
}

// Writes to `path`, first asking when its format keeps less and the user
// has not agreed for this file.
bool save_workbook_to(Application& app, const std::string& path) {
  const bool agreed = app.workbook_loss_accepted && app.workbook_file_path == path;
  if (keeps_less(file_ending(path)) && !agreed) {
    app.workbook_loss_question = path;
    return false;
  }
  return write_workbook_to(app, path);
}

}  // namespace

bool save_workbook_file(Application& app) {
  app.commit_cell_edit();
  if (!app.workbook_file_path) return app.save_as();
  const std::string path = *app.workbook_file_path;
  const std::string ending = file_ending(path);
  if (!workbook_ending_written(ending)) {
    // The engine reads this format but does not write it: the workbook is
    // saved where the user chooses, in a format it writes.
    app.status_text = format_ui_text("I file {f} si aprono ma non si scrivono: scegli dove salvare la cartella.",
                                     {std::string(ending == "ods" ? "ODS" : ending)});
    return app.save_as();
  }
  return save_workbook_to(app, path);
}

bool save_workbook_file_as(Application& app, const std::string& path) {
  if (!workbook_ending_written(file_ending(path))) {
    // The own document (or a name without a workbook ending): saved as
    // Save As saves any document, and no longer the workbook file.
    app.workbook_file_path.reset();
    app.file_path = path;
    return app.save();
  }
  return save_workbook_to(app, path);
}

void Application::answer_workbook_loss(bool save) {
  if (!workbook_loss_question) return;
  const std::string path = *std::exchange(workbook_loss_question, std::nullopt);
  if (!save) return;
  if (write_workbook_to(*this, path)) workbook_loss_accepted = true;
}

}  // namespace tavix
