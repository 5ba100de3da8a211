/*
 * Draws a minus button, a draggable number field and a plus button around one value, which is held
 * within 1 and the limit before and after drawing.
 */
#include "src/ribbon/spinner.h"

#include <algorithm>

#include <imgui.h>

#include "src/ribbon/widgets.h"

namespace tavix::ribbon {

uint32_t clamp_spinner(uint64_t value, uint32_t limit) noexcept {
  // A limit of 0 counts as 1, since std::clamp needs ordered bounds. The 64-bit input lets
  // 5000000000 end at the limit instead of wrapping.
  const uint64_t top = std::max<uint32_t>(limit, 1);
  return static_cast<uint32_t>(std::clamp<uint64_t>(value, 1, top));
}

bool number_spinner(std::string_view id, uint32_t& value, uint32_t limit, std::string_view tooltip) {
  // Taken before the first clamp, so correcting an out-of-range value also returns true.
  const uint32_t before = value;
  limit = std::max<uint32_t>(limit, 1);
  value = clamp_spinner(value, limit);
  ImGui::PushID(id.data(), id.data() + id.size());
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, ImGui::GetStyle().ItemSpacing.y));
  ImGui::BeginDisabled(value <= 1);
  if (ImGui::Button("\u2212", ImVec2(24, 22))) value -= 1;
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::SetNextItemWidth(56);
  // Whole numbers only: the field's text is digits, whatever the locale.
  const uint32_t lo = 1;
  ImGui::DragScalar("##n", ImGuiDataType_U32, &value, 0.2f, &lo, &limit, "%u", ImGuiSliderFlags_AlwaysClamp);
  item_tooltip(tooltip);
  ImGui::SameLine();
  ImGui::BeginDisabled(value >= limit);
  if (ImGui::Button("+", ImVec2(24, 22))) value += 1;
  ImGui::EndDisabled();
  ImGui::PopStyleVar();
  ImGui::PopID();
  value = clamp_spinner(value, limit);
  return value != before;
}

}  // namespace tavix::ribbon
