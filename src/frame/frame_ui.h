// The drawn part of the per-frame update: panels, central area, windows
// and the save prompt, in their fixed order, around the decisions of
// frame.h. Needs a current ImGui context between NewFrame and Render; knows
// nothing of the window system, so it also runs on a context without one.
#pragma once

#include <array>
#include <memory>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <imgui.h>

#include "src/app/app.h"
#include "src/app/word_editors.h"
#include "src/frame/frame.h"
#include "src/pageview/page_strip.h"
#include "src/pageview/page_view.h"
#include "word/ui/host.h"
#include "word/ui/canvas/page_cache.h"

namespace tavix {

// One texture of an icon set.
struct SizedTexture {
  uint32_t size = 0;  // pixels a side
  ImTextureID id = nullptr;
};

// Drawing state that lives across frames but is no concern of the
// application: the panels' heights of the last frame (a panel's height is
// known once it is drawn) and the program's pictures.
// Where the save prompt's window and buttons were drawn in the last frame
// that showed it, in screen points.
struct SavePromptLayout {
  ImVec2 window_min, window_max;
  ImVec2 save_min, save_max;
  ImVec2 cancel_min, cancel_max;
  ImVec2 dont_save_min, dont_save_max;
};

struct FrameUi {
  std::array<float, 5> panel_heights{};
  ImTextureID logo = nullptr;
  ImTextureID logo_big = nullptr;
  std::vector<SizedTexture> logo_icons;   // ascending size
  std::vector<SizedTexture> maker_icons;  // ascending size
  std::optional<SavePromptLayout> save_prompt;  // none while no prompt shows
  PageStripView page_strip;
  // The window's one cache of Word page pictures, for every view of Word
  // pages (made with the window's textures; it outlives the views below).
  std::unique_ptr<word::ui::PageTextureCache> word_pictures;
  PageViewState page_view;
  // What the Word editors ask of the window (its renderer, language,
  // clipboard and file dialogs); empty members without a window.
  word::ui::Host editor_host;
  // What the editors' File tabs asked of the window in this frame.
  WordFileRequests word_files;
};

// The texture of an icon set (ascending sizes) that suits a square of
// `width` points on a screen of `pixels_per_point`: the first at least as
// large as the wanted pixels, else the largest; none for an empty set.
std::optional<ImTextureID> pick_icon(std::span<const SizedTexture> set, float width, float pixels_per_point);

// One whole frame: begin_frame, the panels, the central area, the windows,
// the save prompt and end_frame.
void draw_frame(Application& app, FrameInput& input, WindowCommands& commands, FrameUi& ui);

}  // namespace tavix
