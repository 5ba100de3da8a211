// The application as the window shell runs it: builds the Application with
// its look, fonts and pictures, and draws one frame of it per update.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "src/app/app.h"
#include "src/shell/shell.h"

struct GLFWwindow;

namespace tavix {

struct FrameKeys;
struct ShortcutInput;

// The frame's key presses, read from the toolkit in one pass (the window is
// asked only for the clipboard's text, on Ctrl+V).
void read_frame_keys(GLFWwindow* window, FrameKeys& keys, ShortcutInput& in);
// Presses the update took reach no widget after it.
void consume_taken_presses(const ShortcutInput& in);

// The application creator's work: called once with the shell's context.
std::expected<std::unique_ptr<App>, std::string> create_tavix_app(CreationContext& context,
                                                                  const std::optional<std::string>& start_path,
                                                                  AppServices services = AppServices::standard());

}  // namespace tavix
