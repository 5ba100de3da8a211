/*
 * Draws the tab strip of a workbook block with Dear ImGui and hands back what the user asked for,
 * leaving the sheet list untouched. draw_sheet_tabs first measures the tabs to learn whether a
 * scroll bar is needed, then lays out the tabs, the rename field and the "+" button in a child
 * window. The tab menu takes its lines from sheet_tab_menu_entries and writes into the same action
 * slot as the clicks, so one call returns at most one action and the last one written wins.
 * ImGui's push and pop calls must stay paired and nested.
 */
#include "src/grid/sheet_tabs.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "src/paint/hover_delay.h"
#include "src/paint/ui_color.h"

namespace tavix::grid {

namespace {

constexpr float kTabHeight = 22;
constexpr float kTabMinWidth = 56;
constexpr float kPlusWidth = 26;
constexpr float kRenameWidth = 90;
constexpr float kSpacing = 2;

std::string_view tr(const SheetTabsLook& look, std::string_view text) {
  return look.translate != nullptr ? look.translate(text) : text;
}

void delayed_tooltip(std::string_view text) {
  // Refers to the item submitted last, so the call has to follow its button with no other item in
  // between.
  if (!ImGui::IsItemHovered() || !hover_delay_passed()) return;
  // ImGui needs a terminated string, which a string_view does not promise. Passing it through "%s"
  // keeps a percent sign in the text from being read as a format.
  const std::string t(text);
  ImGui::SetTooltip("%s", t.c_str());
}

// Measures with the given font instead of the current one, since the bold label of the active tab
// is measured before that font is pushed.
float label_width(ImFont* font, std::string_view label) {
  return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, label.data(), label.data() + label.size()).x;
}

}  // namespace

// The empty entries are separators. With index 0 and count 1 only rename and new sheet are
// enabled. The test index + 1 < count avoids count - 1, which would wrap around for a count of 0.
std::array<SheetTabMenuEntry, 7> sheet_tab_menu_entries(std::size_t index, std::size_t count) {
  return {{
      {"Rinomina", true, SheetTabVerb::Rename},
      {"Elimina", count > 1, SheetTabVerb::Delete},
      {},
      {"Sposta a sinistra", index > 0, SheetTabVerb::Left},
      {"Sposta a destra", index + 1 < count, SheetTabVerb::Right},
      {},
      {"Nuovo foglio", true, SheetTabVerb::New},
  }};
}

void draw_sheet_tab_menu(std::optional<SheetTabAction>& slot, std::size_t index, std::size_t count,
                         TranslateFn translate) {
  for (const SheetTabMenuEntry& e : sheet_tab_menu_entries(index, count)) {
    if (e.separator()) {
      ImGui::Separator();
      continue;
    }
    const std::string label(translate != nullptr ? translate(e.label) : e.label);
    if (ImGui::MenuItem(label.c_str(), nullptr, false, e.enabled)) {
      // The index is that of the tab whose menu is open, also for a new sheet. Without a click the
      // slot keeps what it held.
      slot = SheetTabAction{e.verb, index};
      ImGui::CloseCurrentPopup();
    }
  }
}

SheetTabsResult draw_sheet_tabs(const doc::WorkbookBlock& block, std::size_t block_index, float width,
                                std::optional<SheetRename>& rename, bool& focus_request, const SheetTabsLook& look) {
  SheetTabsResult out;
  const std::size_t count = block.sheets.size();
  // The block's index may lie past the end of the list: with 3 sheets, 7 becomes 2. An empty list
  // is handled apart because count - 1 would wrap around.
  const std::size_t active = count == 0 ? 0 : std::min(block.active, count - 1);
  ImFont* regular = ImGui::GetFont();
  ImFont* bold = look.bold != nullptr ? look.bold : regular;
  const ImGuiStyle& style = ImGui::GetStyle();

  // Used both for the overflow test and for drawing, so the two agree. A label 30 wide with
  // padding 4 gives 38, raised to the minimum of 56.
  auto tab_width = [&](std::size_t i) {
    const doc::SheetView& v = block.sheets[i];
    if (rename && rename->old_name == v.name) return kRenameWidth;
    return std::max(kTabMinWidth, label_width(i == active ? bold : regular, v.name) + style.FramePadding.x * 2);
  };
  // A sheet the workbook hides gets no tab, as in the program that hid it;
  // the one the block shows keeps its tab, so the strip still says where
  // the user is.
  auto has_tab = [&](std::size_t i) { return i == active || i >= look.hidden.size() || !look.hidden[i]; };
  // Each tab counts with the gap after it, the last gap standing before "+". Three tabs of 56 need
  // 26 + 3 * 58 = 200.
  float needed = kPlusWidth;
  for (std::size_t i = 0; i < count; ++i)
    if (has_tab(i)) needed += tab_width(i) + kSpacing;
  const bool overflow = needed > width;

  ImGui::PushID("sheet_tabs");
  // The block's index keeps the strips of several blocks apart, as their widgets otherwise carry
  // the same names.
  ImGui::PushID(static_cast<int>(block_index));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  // On overflow the child grows by the scroll bar's height, so the bar does not take room from the
  // tabs.
  ImGui::BeginChild("strip", ImVec2(std::max(width, 1.0f), kTabHeight + (overflow ? style.ScrollbarSize : 0)), false,
                    ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoBackground);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, style.WindowPadding);  // for the menu opened inside
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kSpacing, style.ItemSpacing.y));

  bool first = true;
  for (std::size_t i = 0; i < count; ++i) {
    if (!has_tab(i)) continue;
    const doc::SheetView& view = block.sheets[i];
    ImGui::PushID(static_cast<int>(i));
    // Depends on the first tab drawn and not on i == 0, because sheet 0 may be hidden and have no
    // tab.
    if (!first) ImGui::SameLine();
    first = false;
    if (rename && rename->old_name == view.name) {
      const std::string id = "##rename" + view.name;
      ImGui::SetNextItemWidth(kRenameWidth);
      // Cleared on use, so the field takes the keyboard once and not on every frame. The focus
      // call applies to the next widget and must come before the input field.
      if (focus_request) {
        focus_request = false;
        ImGui::SetKeyboardFocusHere();
      }
      const bool enter = ImGui::InputText(id.c_str(), &rename->text,
                                          ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
      // Enter reports true and any other loss of focus false; while the user is still typing the
      // result stays empty.
      if (enter || ImGui::IsItemDeactivated()) out.rename_finished = enter;
    } else {
      const bool is_active = i == active;
      ImGui::PushStyleColor(ImGuiCol_Text, ui_color(is_active ? 0x1D6F42 : 0x606873));
      ImGui::PushStyleColor(ImGuiCol_Button, ui_color(is_active ? 0xFFFFFF : 0xF3F4F6));
      ImGui::PushStyleColor(ImGuiCol_Border, ui_color(0xDDE1E6));
      ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, is_active ? 1.0f : 0.0f);
      ImGui::PushFont(is_active ? bold : regular);
      // ImGui does not show what follows "##"; it only feeds the widget's identity.
      const std::string label = view.name + "##tab";
      const bool clicked = ImGui::Button(label.c_str(), ImVec2(tab_width(i), kTabHeight));
      ImGui::PopFont();
      ImGui::PopStyleVar();
      ImGui::PopStyleColor(3);
      const ImVec2 min = ImGui::GetItemRectMin();
      const ImVec2 max = ImGui::GetItemRectMax();
      if (is_active) {
        ImGui::GetWindowDrawList()->AddLine(ImVec2(min.x + 6, max.y - 2), ImVec2(max.x - 6, max.y - 2), ui_color(0x1D6F42),
                                            2.0f);
      }
      delayed_tooltip(tr(look, "Clic: mostra il foglio · Doppio clic: rinomina · Tasto destro: altri comandi"));
      // A click on the tab already shown asks for nothing.
      if (clicked && !is_active) out.action = SheetTabAction{SheetTabVerb::Show, i};
      // Checked after the single click, so when both hold in one frame the rename replaces the
      // request to show the sheet.
      if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
        out.action = SheetTabAction{SheetTabVerb::Rename, i};
      if (ImGui::BeginPopupContextItem("sheet_tab_menu")) {
        draw_sheet_tab_menu(out.action, i, count, look.translate);
        ImGui::EndPopup();
      }
    }
    ImGui::PopID();
  }

  if (!first) ImGui::SameLine();
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x1D6F42));
  ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
  if (ImGui::Button("+##new_sheet", ImVec2(kPlusWidth, kTabHeight))) out.action = SheetTabAction{SheetTabVerb::New, active};
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(2);
  delayed_tooltip(tr(look, "Nuovo foglio nella cartella"));

  // Drops the two style values pushed inside the child before it ends, as ImGui expects; the
  // padding pushed before the child is popped after it.
  ImGui::PopStyleVar(2);
  ImGui::EndChild();
  ImGui::PopStyleVar();
  ImGui::PopID();
  ImGui::PopID();
  return out;
}

}  // namespace tavix::grid
