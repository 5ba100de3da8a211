#include "src/shell/dialog_window.h"

#include <imgui_internal.h>

namespace tavix {

bool text_field_active() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  return g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId;
}

bool escape_pressed_outside_fields() {
  const int escape = ImGui::GetKeyIndex(ImGuiKey_Escape);
  return escape >= 0 && ImGui::IsKeyPressed(escape, false) && !text_field_active();
}

bool begin_dialog_window(const char* title, bool* open, ImGuiWindowFlags flags) {
  const bool shown = ImGui::Begin(title, open, flags);
  if (open != nullptr && escape_pressed_outside_fields() && ImGui::GetCurrentContext()->OpenPopupStack.Size == 0 &&
      ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows))
    *open = false;
  return shown;
}

}  // namespace tavix
