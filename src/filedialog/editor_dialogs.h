// The editor's file dialogs (word/ui/host.h) as the application's own: the
// desktop portal, else zenity (file_dialog.h). Main thread.
#pragma once

#include <functional>
#include <string>

#include "src/filedialog/file_dialog.h"
#include "word/ui/host.h"

namespace tavix::filedialog {

class EditorFileDialogs final : public word::ui::FileDialogs {
 public:
  explicit EditorFileDialogs(DialogEnvironment environment = {}) : environment_(std::move(environment)) {}

  // Where the Open dialogs start: the folder this gives (the document's),
  // asked at each dialog; an empty one leaves the choice to the dialog.
  void set_start_folder(std::function<std::string()> folder) { start_folder_ = std::move(folder); }

  std::optional<std::string> open_file(std::string_view title, std::span<const word::ui::FileFilter> filters) override;
  std::vector<std::string> open_files(std::string_view title, std::span<const word::ui::FileFilter> filters) override;
  std::optional<std::string> save_file(std::string_view title, std::span<const word::ui::FileFilter> filters,
                                       std::string_view proposed_name) override;
  bool last_failed() const override;

 private:
  DialogEnvironment environment_;
  std::function<std::string()> start_folder_;
};

}  // namespace tavix::filedialog
