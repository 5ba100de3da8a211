// ImGui's OpenGL3 backend as a FrameRenderer; textures are plain GL textures.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "src/shell/frame_renderer.h"

struct GLFWwindow;

namespace tavix {

// Needs the window's OpenGL context and a live ImGui context.
std::expected<std::unique_ptr<FrameRenderer>, std::string> create_gl_renderer(GLFWwindow* window);

}  // namespace tavix
