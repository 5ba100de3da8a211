/*
 * Adapts the editor's dialog interface to run_dialog: the open and save methods pack their
 * arguments into a DialogRequest, run it with the stored environment and hand back the chosen
 * paths. A cancelled dialog and a failed one both come back empty, so last_failed() is what tells
 * them apart.
 */
#include "src/filedialog/editor_dialogs.h"

namespace tavix::filedialog {

namespace {

// The two filter types are distinct, so filters are rebuilt field by field. The open methods pass
// a folder as proposed_name, save_file a file name.
DialogRequest request_of(DialogKind kind, std::string_view title, std::span<const word::ui::FileFilter> filters,
                         std::string_view proposed_name = {}) {
  DialogRequest request;
  request.kind = kind;
  request.title = std::string(title);
  for (const word::ui::FileFilter& f : filters) request.filters.push_back({f.name, f.extensions});
  request.proposed_name = std::string(proposed_name);
  return request;
}

std::optional<std::string> first_path(std::vector<std::string> paths) {
  if (paths.empty()) return std::nullopt;
  return std::move(paths.front());
}

}  // namespace

std::optional<std::string> EditorFileDialogs::open_file(std::string_view title,
                                                        std::span<const word::ui::FileFilter> filters) {
  // Calling an unset std::function throws, hence the test; the empty folder then names no starting
  // place.
  const std::string folder = start_folder_ ? start_folder_() : std::string();
  return first_path(run_dialog(request_of(DialogKind::Open, title, filters, folder), environment_));
}

std::vector<std::string> EditorFileDialogs::open_files(std::string_view title,
                                                       std::span<const word::ui::FileFilter> filters) {
  const std::string folder = start_folder_ ? start_folder_() : std::string();
  return run_dialog(request_of(DialogKind::OpenMany, title, filters, folder), environment_);
}

std::optional<std::string> EditorFileDialogs::save_file(std::string_view title,
                                                        std::span<const word::ui::FileFilter> filters,
                                                        std::string_view proposed_name) {
  return first_path(run_dialog(request_of(DialogKind::Save, title, filters, proposed_name), environment_));
}

// The flag belongs to the calling thread and the next dialog resets it, so ask on the thread that
// ran the dialog, before another one.
bool EditorFileDialogs::last_failed() const { return last_dialog_failed(); }

}  // namespace tavix::filedialog
