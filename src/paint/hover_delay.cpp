/*
 * Compares the current ImGui context's hover timer with kTooltipDelay, treating no hovered id as
 * due.
 */
#include "src/paint/hover_delay.h"

#include <imgui_internal.h>

namespace tavix {

bool hover_delay_passed() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  return g.HoveredId == 0 || g.HoveredIdTimer >= kTooltipDelay;
}

}  // namespace tavix
