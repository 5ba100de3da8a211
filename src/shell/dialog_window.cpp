#include "src/shell/dialog_window.h"

#include <imgui_internal.h>

#include <algorithm>
#include <vector>

namespace tavix {
namespace {

// The toolkit identifiers of every window begun as a dialog window; the set
// of dialogs is small and fixed, so the list only grows to their number.
std::vector<ImGuiID>& dialog_window_ids() {
  static std::vector<ImGuiID> ids;
  return ids;
}

}  // namespace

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
  std::vector<ImGuiID>& ids = dialog_window_ids();
  const ImGuiID id = ImGui::GetCurrentWindow()->ID;
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  if (open != nullptr && escape_pressed_outside_fields() && ImGui::GetCurrentContext()->OpenPopupStack.Size == 0 &&
      ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows))
    *open = false;
  return shown;
}

bool dialog_window_has_keyboard() {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (g == nullptr || g->NavWindow == nullptr || g->NavWindow->RootWindow == nullptr) return false;
  const ImGuiWindow* root = g->NavWindow->RootWindow;
  // A dialog that is no longer drawn does not hold the keys.
  if (!root->WasActive && !root->Active) return false;
  const std::vector<ImGuiID>& ids = dialog_window_ids();
  return std::find(ids.begin(), ids.end(), root->ID) != ids.end();
}

}  // namespace tavix
