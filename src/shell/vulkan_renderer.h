// Our Vulkan renderer for Dear ImGui draw lists.
//
// Every texture, ImGui's font atlas included, is an image with a descriptor
// set of its own, and the ImTextureID that ImGui carries in each draw command
// names that texture: any picture the program uploads can be drawn.
//
// Frames: two in flight, each with its own command buffer, fence and
// host-visible vertex and index buffers that grow as needed. The swapchain is
// rebuilt when the framebuffer changes size or presentation reports it out of
// date; while the window has no area nothing is drawn. A freed texture is kept
// until the frames that may still read it have completed.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "src/shell/adapter.h"
#include "src/shell/frame_renderer.h"

struct GLFWwindow;

namespace tavix {

// Needs a window made without a client API (GLFW_NO_API) and a live ImGui
// context; picks the adapter through `select`. The error text describes what
// failed (the adapter hook's own text when no adapter suits).
std::expected<std::unique_ptr<FrameRenderer>, std::string> create_vulkan_renderer(GLFWwindow* window,
                                                                                  const AdapterHook& select);

}  // namespace tavix
