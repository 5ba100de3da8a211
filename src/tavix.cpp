// The program's entry: the start path from the command line, the renderer from
// TAVIX_OPENGL, one window run, and one retry with OpenGL when the GPU
// renderer cannot start.
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sheet/engine/memory_reuse.h"
#include "src/shell/options.h"
#include "src/app/settings.h"
#include "src/shell/shell.h"
#include "src/shell/start.h"
#include "src/frame/tavix_app.h"
#include "word/engine/recovery_worker.h"

namespace {

// Each run gets a creator of its own holding its own copy of the start path.
tavix::AppCreator make_creator(std::optional<std::string> start_path) {
  return [path = std::move(start_path)](tavix::CreationContext& context) {
    tavix::AppServices services = tavix::AppServices::standard();
    services.word_recovery_folder = tavix::word::default_recovery_folder();
    return tavix::create_tavix_app(context, path, std::move(services));
  };
}

void write_stderr(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

}  // namespace

int main(int argc, char** argv) {
  tavix::keep_freed_memory_for_reuse();
  // The path is kept as the bytes the system gave: file names on Linux need
  // not be UTF-8.
  const tavix::CommandLine command_line = tavix::parse_command_line(argc, argv);
  if (command_line.kind != tavix::CommandLine::Kind::Run) {
    const bool english = tavix::load_settings().formula_lang == tavix::FormulaLang::En;
    if (command_line.kind == tavix::CommandLine::Kind::Help) {
      const std::string usage = tavix::usage_text(english);
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      return 0;
    }
    write_stderr(tavix::unknown_option_line(command_line.option, english) + tavix::usage_text(english));
    return 2;
  }
  const std::optional<std::string> start_path = command_line.start_path;

  auto run = [&](tavix::Renderer renderer) {
    // The settings file is read again for every attempt: the OpenGL run after
    // a failed GPU run opens where the saved placement says, as the first would.
    return tavix::run_window("Tavix", tavix::build_native_options(renderer, tavix::load_settings().window),
                             make_creator(start_path));
  };
  const tavix::RunResult result =
      tavix::run_with_fallback(tavix::renderer_from_env(std::getenv("TAVIX_OPENGL")), run, write_stderr);
  if (!result) {
    write_stderr("Tavix: " + result.error().message + "\n");
    return 1;
  }
  return 0;
}
