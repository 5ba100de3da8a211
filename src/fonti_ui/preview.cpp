/*
 * Two ImGui containers that run the caller's drawing callback between matching begin and end
 * calls.
 */
#include "src/fonti_ui/preview.h"

#include <imgui.h>

#include <algorithm>

namespace tavix::fonti_ui {

void ext_preview_area(const std::function<void()>& content) {
  // The floor of 1 matters: BeginChild reads a height of 0 as all the space left and a negative
  // one as a distance from the bottom edge.
  const float height = std::clamp(ImGui::GetContentRegionAvail().y, 1.0f, kPreviewMaxHeight);
  if (ImGui::BeginChild("ext_preview", ImVec2(0, height), false, ImGuiWindowFlags_HorizontalScrollbar)) content();
  ImGui::EndChild();
}

void ext_preview_grid(int columns, const std::function<void()>& content) {
  if (columns <= 0) return;
  // Half the spacing on each side of a cell makes the whole gap.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(kPreviewColumnSpacing / 2, kPreviewRowSpacing / 2));
  const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoPadOuterX;
  if (ImGui::BeginTable("ext_preview_grid", std::min(columns, 64), flags)) {
    content();
    ImGui::EndTable();
  }
  // Outside the if, so the push is undone also when BeginTable returns false.
  ImGui::PopStyleVar();
}

}  // namespace tavix::fonti_ui
