/*
 * Turns start-up inputs into decisions and texts: the arguments into a CommandLine, an environment
 * value into a Renderer, a failed Vulkan run into a second one with OpenGL. Nothing here reads the
 * environment, prints or opens a window: callers pass the values in, and run_with_fallback works
 * through the two callables it is given.
 */
#include "src/shell/start.h"

#include <cstring>

namespace tavix {

CommandLine parse_command_line(int argc, const char* const* argv) {
  CommandLine line;
  bool options_ended = false;
  // Starts after argv[0], the program's name; a null entry ends the list even if argc says there
  // is more.
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view arg = argv[i];
    // Only the first "--" is consumed: in "--" "--" the second one becomes the file name.
    if (!options_ended && arg == "--") {
      options_ended = true;
      continue;
    }
    // A lone "-" is a name, not an option.
    if (!options_ended && arg.size() > 1 && arg.front() == '-') {
      // The first argument that is not "--" decides and returns, so "--help --x" gives Help and
      // "a.xlsx --help" opens a.xlsx.
      if (arg == "--help" || arg == "-h") {
        line.kind = CommandLine::Kind::Help;
      } else {
        line.kind = CommandLine::Kind::UnknownOption;
        line.option = std::string(arg);
      }
      line.start_path.reset();
      return line;
    }
    // An empty argument also ends here, giving a start_path that is set but empty.
    line.start_path = std::string(arg);
    return line;
  }
  return line;
}

std::string usage_text(bool english) {
  if (english)
    return "Usage: tavix [FILE]\n"
           "Opens Tavix, and FILE in it when one is given (a Tavix document, a spreadsheet or a Word file).\n"
           "  -h, --help  show this text and exit\n"
           "  --          what follows is a file name, even when it starts with \"-\"\n"
           "TAVIX_OPENGL=1 starts the window with OpenGL.\n";
  return "Uso: tavix [FILE]\n"
         "Apre Tavix e, se indicato, FILE (un documento Tavix, un foglio di calcolo o un file Word).\n"
         "  -h, --help  mostra questo testo ed esce\n"
         "  --          ciò che segue è un nome di file, anche se comincia con \"-\"\n"
         "TAVIX_OPENGL=1 apre la finestra con OpenGL.\n";
}

std::string unknown_option_line(std::string_view option, bool english) {
  std::string text = english ? "tavix: unknown option: " : "tavix: opzione sconosciuta: ";
  text += option;
  text += '\n';
  return text;
}

Renderer renderer_from_env(const char* tavix_opengl) {
  // The null test must come first, since strcmp may not be given a null pointer.
  if (tavix_opengl != nullptr && std::strcmp(tavix_opengl, "1") == 0) return Renderer::OpenGl;
  return Renderer::Vulkan;
}

std::string fallback_line(std::string_view description) {
  std::string line = "DirectX 12/Vulkan non disponibile (";
  line += description;
  line += "), provo con OpenGL\n";
  return line;
}

RunResult run_with_fallback(Renderer first, const std::function<RunResult(Renderer)>& run,
                            const std::function<void(std::string_view)>& report) {
  if (first == Renderer::OpenGl) return run(Renderer::OpenGl);
  RunResult gpu = run(Renderer::Vulkan);
  // A run that ended normally holds a value and is returned before error() is read. AppCreation is
  // returned without a report.
  if (gpu || gpu.error().kind == RunError::Kind::AppCreation) return gpu;
  report(fallback_line(gpu.error().message));
  return run(Renderer::OpenGl);
}

}  // namespace tavix
