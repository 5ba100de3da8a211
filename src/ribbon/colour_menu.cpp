/*
 * Draws the ribbon's colour picker and returns what was picked in the current frame.
 * color_menu_button hosts the palette, as a submenu when it is already inside a popup and
 * otherwise behind a button with its own popup; color_palette_menu fills it row by row. One
 * ColourChoice is passed down by reference and written only on a click, so in other frames the
 * caller gets it default-constructed.
 */
#include "src/ribbon/colour_menu.h"

#include <imgui_internal.h>

#include "common/text/hex.h"

namespace tavix::ribbon {

const std::array<SwatchRow, 3> kPalette = {{
    {0x000000, 0x404040, 0x7F7F7F, 0xC00000, 0xFF0000, 0xFFC000, 0x00B050, 0x00B0F0, 0x0070C0, 0x7030A0},
    {0x595959, 0xA6A6A6, 0xD9D9D9, 0xF4B183, 0xFF9999, 0xFFE699, 0xA9D18E, 0x9DC3E6, 0x8FAADC, 0xC9A0DC},
    {0xFFFFFF, 0xF2F2F2, 0xEDEDED, 0xFBE5D6, 0xFDE9E9, 0xFFF2CC, 0xE2EFDA, 0xDDEBF7, 0xDAE3F3, 0xE8DDF2},
}};

std::string swatch_hover_text(uint32_t rgb) {
  std::string out = "#";
  ascii::append_hex(out, rgb, 6);
  return out;
}

void draw_swatch_row(const SwatchRow& colours, ColourChoice& choice) {
  // Only the horizontal gap is narrowed; the pop at the end must match this push.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(3, ImGui::GetStyle().ItemSpacing.y));
  for (std::size_t i = 0; i < colours.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    const uint32_t rgb = colours[i];
    ImGui::PushID(static_cast<int>(i));
    const bool clicked = ImGui::InvisibleButton("swatch", ImVec2(18, 18));
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    // The rectangle is that of the last item, so it must be read before another item is submitted.
    // The button itself draws nothing; the swatch is painted over its area.
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(min, max, IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 0xFF), 2);
    list->AddRect(min, max, hovered ? IM_COL32(0x2B, 0x57, 0x9A, 0xFF) : IM_COL32(0xC8, 0xC8, 0xC8, 0xFF), 2, 0, 1.0f);
    if (hovered) {
      const std::string tip = swatch_hover_text(rgb);
      ImGui::SetTooltip("%s", tip.c_str());
    }
    if (clicked) {
      choice = ColourChoice{ColourChoice::Kind::Rgb, rgb};
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::PopStyleVar();
}

void color_palette_menu(std::string_view first_entry, ColourChoice& choice) {
  // A string_view need not end in a null character, which ImGui's labels require.
  const std::string label(first_entry);
  if (ImGui::Button(label.c_str())) {
    choice = ColourChoice{ColourChoice::Kind::Cleared, 0};
    ImGui::CloseCurrentPopup();
  }
  ImGui::Dummy(ImVec2(0, 4));
  for (std::size_t r = 0; r < kPalette.size(); ++r) {
    ImGui::PushID(static_cast<int>(r));  // the rows' swatches apart
    draw_swatch_row(kPalette[r], choice);
    ImGui::PopID();
  }
}

ColourChoice color_menu_button(std::string_view id, const StyledLabel& label, std::string_view tooltip,
                               std::string_view first_entry) {
  ColourChoice choice;
  ImGui::PushID(id.data(), id.data() + id.size());
  // The current window's flags are reachable only through ImGui's internal context, hence
  // imgui_internal.h.
  const bool in_menu = (GImGui->CurrentWindow->Flags & ImGuiWindowFlags_Popup) != 0;
  if (in_menu) {
    const std::string title(tooltip);
    if (ImGui::BeginMenu(title.c_str())) {
      color_palette_menu(first_entry, choice);
      ImGui::EndMenu();
    }
  } else {
    // OpenPopup and BeginPopup must run under the same ID stack, or the popup would not be found.
    if (ribbon_button_rich(label, false, tooltip)) ImGui::OpenPopup("colours");
    if (ImGui::BeginPopup("colours")) {
      color_palette_menu(first_entry, choice);
      ImGui::EndPopup();
    }
  }
  ImGui::PopID();
  return choice;
}

}  // namespace tavix::ribbon
