#include "src/shell/start.h"

#include <cstring>

namespace tavix {

Renderer renderer_from_env(const char* tavix_opengl) {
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
  if (gpu || gpu.error().kind == RunError::Kind::AppCreation) return gpu;
  report(fallback_line(gpu.error().message));
  return run(Renderer::OpenGl);
}

}  // namespace tavix
