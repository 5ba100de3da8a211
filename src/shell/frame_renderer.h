// The part of a renderer that the shell's frame loop sees. Private to the shell.
#pragma once

#include <array>
#include <expected>
#include <string>

#include <imgui.h>

#include "src/shell/shell.h"

namespace tavix {

class FrameRenderer : public Textures {
 public:
  // Before ImGui::NewFrame: the backend's own per-frame preparation.
  virtual void new_frame() = 0;
  // The font atlas changed (the application installed its fonts): its
  // texture is made again from the atlas's current pixels.
  virtual std::expected<void, std::string> rebuild_font_texture() = 0;
  // Clears the window with `clear` (RGBA in 0..1), draws `draw_data` over it
  // and presents. An error ends the run.
  virtual std::expected<void, std::string> render(ImDrawData* draw_data,
                                                  const std::array<float, 4>& clear) = 0;
};

}  // namespace tavix
