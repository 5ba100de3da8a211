// The drawn part of the per-frame update: panels, central area, windows
// and the save prompt, in their fixed order, around the decisions of
// frame.h. Needs a current ImGui context between NewFrame and Render; knows
// nothing of the window system, so it also runs on a context without one.
#pragma once

#include <array>

#include <imgui.h>

#include "src/main/app.h"
#include "src/main/frame.h"

namespace tavix {

// Drawing state that lives across frames but is no concern of the
// application: the panels' heights of the last frame (a panel's height is
// known once it is drawn) and the program's pictures.
struct FrameUi {
  std::array<float, 5> panel_heights{};
  ImTextureID logo = nullptr;
  ImTextureID logo_big = nullptr;
};

// One whole frame: begin_frame, the panels, the central area, the windows,
// the save prompt and end_frame.
void draw_frame(Application& app, const FrameInput& input, WindowCommands& commands, FrameUi& ui);

}  // namespace tavix
