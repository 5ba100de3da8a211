#include "src/shell/dialog_window.h"

#include <imgui_internal.h>

namespace tavix {

bool begin_dialog_window(const char* title, bool* open, ImGuiWindowFlags flags) {
  const bool shown = ImGui::Begin(title, open, flags);
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const int escape = ImGui::GetKeyIndex(ImGuiKey_Escape);
  const bool field_active = g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId;
  if (open != nullptr && escape >= 0 && ImGui::IsKeyPressed(escape, false) && !field_active &&
      g.OpenPopupStack.Size == 0 && ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows))
    *open = false;
  return shown;
}

}  // namespace tavix
