// Start-up of the program: which renderer the window starts with, and the one
// retry with OpenGL after the GPU renderer failed to start.
//
// The choice and the retry are pure functions of their inputs (the value of
// TAVIX_OPENGL, the result of a window run handed in as a callable), so they
// are tested without a display.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavix {

// What the command line asks for. The first argument is a file to open; an
// argument that starts with "-" is an option, and only --help (or -h) is one:
// any other option is refused rather than opened as a file. "--" ends the
// options, so a file whose name starts with "-" still opens ("--" "-a.xlsx").
// Arguments after the file are ignored.
struct CommandLine {
  enum class Kind { Run, Help, UnknownOption };
  Kind kind = Kind::Run;
  std::optional<std::string> start_path;  // Run only
  std::string option;                     // UnknownOption: the option as given
};
CommandLine parse_command_line(int argc, const char* const* argv);

// The text --help prints (and an unknown option prints after its error line),
// in the interface language.
std::string usage_text(bool english);
// "tavix: opzione sconosciuta: --x" (or the English), line break included.
std::string unknown_option_line(std::string_view option, bool english);

enum class Renderer { OpenGl, Vulkan };

// `tavix_opengl` is the value of TAVIX_OPENGL, or null when the variable is
// unset. Only the exact text "1" asks for OpenGL: "true", " 1" or "11" do not.
Renderer renderer_from_env(const char* tavix_opengl);

// Why a window run ended with an error. Only AppCreation is the program's own
// fault; every other kind is the machine's and is worth a retry with OpenGL.
struct RunError {
  enum class Kind { AppCreation, WindowSystem, OpenGl, Gpu };
  Kind kind;
  std::string message;
};

using RunResult = std::expected<void, RunError>;

// The line written to standard error before the retry, line break included.
std::string fallback_line(std::string_view description);

// Runs the window once with `first`. With Vulkan first, a failure other than
// AppCreation is reported through `report` (one call with fallback_line) and
// the window runs again with OpenGL, whose result is returned; the first error
// is dropped. With OpenGL first there is no retry.
RunResult run_with_fallback(Renderer first, const std::function<RunResult(Renderer)>& run,
                            const std::function<void(std::string_view)>& report);

}  // namespace tavix
