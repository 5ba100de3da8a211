// The application as the window shell runs it: builds the Application with
// its look, fonts and pictures, and draws one frame of it per update.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "src/app/app.h"
#include "src/shell/shell.h"

namespace tavix {

// The application creator's work: called once with the shell's context.
std::expected<std::unique_ptr<App>, std::string> create_tavix_app(CreationContext& context,
                                                                  const std::optional<std::string>& start_path,
                                                                  AppServices services = AppServices::standard());

}  // namespace tavix
