/*
 * Paints the ribbon's tab strip from a constant table and lays out the row of command groups below
 * it. The strip is drawn in two passes: the first places an invisible button for each tab and
 * takes the clicks, the second paints with the choice already settled and then draws the baseline.
 * The content row passes a shared height from one frame to the next through ImGui's state storage.
 * Both drawing functions work at the cursor of the current ImGui window, so they must be called
 * inside a frame.
 */
#include "src/ribbon/tab_strip.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include "src/ribbon/widgets.h"

namespace tavix::ribbon {

namespace {

// Screen order from left to right. Each id equals its position here, so a table index and a stored
// tab byte name the same tab.
constexpr TabSpec kTabs[] = {
    {Tab::File, "File", false, false},       {Tab::Home, "Home", false, false},
    {Tab::Insert, "Inserisci", true, false}, {Tab::Layout, "Layout", false, false},
    {Tab::Table, "Tabella", true, true},     {Tab::Formulas, "Formule", true, true},
    {Tab::Data, "Dati", true, true},         {Tab::View, "Visualizza", true, false},
    {Tab::Options, "Opzioni", true, false},  {Tab::Help, "?", false, false},
};
// The painting loops and the `laid` array run to kTabCount, so a table of another length must not
// compile.
static_assert(std::size(kTabs) == kTabCount);

constexpr float kLabelSize = 14;
constexpr float kTabHeight = 34;
constexpr ImU32 kGreen = IM_COL32(33, 115, 70, 255);
constexpr ImU32 kBlue = IM_COL32(43, 87, 154, 255);
constexpr ImU32 kDark = IM_COL32(31, 36, 43, 255);
constexpr ImU32 kCurrentOutline = IM_COL32(196, 202, 211, 255);
constexpr ImU32 kOutline = IM_COL32(217, 221, 227, 255);

// The outline of a card without its bottom edge: the sides, the two corner
// arcs and the top between them.
void card_outline(ImDrawList* list, ImVec2 min, ImVec2 max, float r, ImU32 colour) {
  list->PathLineTo(ImVec2(min.x + 0.5f, max.y));
  // PathArcToFast counts in twelfths of a circle, clockwise on screen from the right: 6 to 9 goes
  // from left to top, 9 to 12 from top to right. The radius is half a point short so that the
  // one-point stroke stays inside the card.
  list->PathArcToFast(ImVec2(min.x + r, min.y + r), r - 0.5f, 6, 9);
  list->PathArcToFast(ImVec2(max.x - r, min.y + r), r - 0.5f, 9, 12);
  list->PathLineTo(ImVec2(max.x - 0.5f, max.y));
  // Flags of 0 leave the path open, which keeps the bottom edge free.
  list->PathStroke(colour, 0, 1.0f);
}

}  // namespace

std::span<const TabSpec> ribbon_tabs() { return kTabs; }

// A centred label gets 14 points on either side; up to a label of 18 the least width of 46 holds.
float tab_width(float label_width) noexcept { return std::max(label_width + 28, 46.0f); }

ImU32 tab_label_colour(const TabSpec& tab, bool spreadsheet_context) noexcept {
  return tab.spreadsheet && spreadsheet_context ? kGreen : kDark;
}

// Takes no context: a spreadsheet tab that is current is green even where its label would
// otherwise be dark.
ImU32 tab_accent_colour(const TabSpec& tab) noexcept { return tab.spreadsheet ? kGreen : kBlue; }

Baseline draw_ribbon_tabs(const TabStripStyle& style, bool spreadsheet_context, uint8_t& current) {
  ImFont* regular = style.regular != nullptr ? style.regular : ImGui::GetFont();
  ImFont* bold = style.bold != nullptr ? style.bold : regular;
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, ImGui::GetStyle().ItemSpacing.y));
  const ImVec2 strip = ImGui::GetCursorScreenPos();

  // First the tabs are laid out and take their clicks, then painted: a
  // click shows the tab it chose in the same frame, with no stale card
  // left on screen until the next input.
  struct Laid {
    // An owned copy, because a string_view need not end in a null and the ImGui text calls below
    // read c_str() in both passes.
    std::string label;
    // `font` and `text` are set only in the second pass, since they depend on which tab is current
    // after the clicks.
    ImFont* font;
    ImVec2 text;
    ImVec2 min, max;
    bool hovered;
  };
  std::array<Laid, kTabCount> laid;
  for (std::size_t i = 0; i < kTabCount; ++i) {
    const TabSpec& tab = kTabs[i];
    Laid& l = laid[i];
    l.label = std::string(style.translate && tab.translated ? style.translate(tab.label) : tab.label);
    // The width comes from the regular face; the bold label of the current
    // tab is centred in it, so choosing a tab moves no other tab.
    const ImVec2 ts = regular->CalcTextSizeA(kLabelSize, FLT_MAX, 0, l.label.c_str());
    // The buttons share the name "tab"; the pushed id keeps them apart.
    ImGui::PushID(static_cast<int>(tab.id));
    if (ImGui::InvisibleButton("tab", ImVec2(tab_width(ts.x), kTabHeight))) current = static_cast<uint8_t>(tab.id);
    l.hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    if (tab.spreadsheet) item_tooltip(style.spreadsheet_hint);
    l.min = ImGui::GetItemRectMin();
    l.min.y += 6;  // the card covers the area's lower 28 points
    l.max = ImGui::GetItemRectMax();
    ImGui::SameLine(0, 3);
  }

  Baseline base;
  base.from = strip.x - 8;
  for (std::size_t i = 0; i < kTabCount; ++i) {
    const TabSpec& tab = kTabs[i];
    Laid& l = laid[i];
    // A byte that matches no tab, 10 or more, leaves all cards plain and the baseline unbroken.
    const bool is_current = static_cast<uint8_t>(tab.id) == current;
    l.font = is_current && tab.id != Tab::File ? bold : regular;
    l.text = l.font->CalcTextSizeA(kLabelSize, FLT_MAX, 0, l.label.c_str());
    ImU32 text_colour = kDark;
    if (tab.id == Tab::File) {
      // "File" looks the same whether current or not and sets no gap, so the baseline runs on
      // beneath it.
      list->AddRectFilled(l.min, l.max, l.hovered ? IM_COL32(30, 64, 117, 255) : kBlue, 6, ImDrawFlags_RoundCornersTop);
      text_colour = IM_COL32(255, 255, 255, 255);
    } else {
      const ImU32 fill = is_current  ? IM_COL32(255, 255, 255, 255)
                         : l.hovered ? IM_COL32(227, 236, 247, 255)
                                     : IM_COL32(247, 248, 250, 255);
      list->AddRectFilled(l.min, l.max, fill, 6, ImDrawFlags_RoundCornersTop);
      card_outline(list, l.min, l.max, 6, is_current ? kCurrentOutline : kOutline);
      if (is_current) {
        text_colour = tab_accent_colour(tab);
        list->AddRectFilled(ImVec2(l.min.x + 5, l.min.y), ImVec2(l.max.x - 5, l.min.y + 3), text_colour);
        base.gap = true;
        base.gap_from = l.min.x;
        base.gap_to = l.max.x;
      } else {
        text_colour = tab_label_colour(tab, spreadsheet_context);
      }
    }
    list->AddText(l.font, kLabelSize,
                  ImVec2((l.min.x + l.max.x - l.text.x) / 2, (l.min.y + l.max.y - l.text.y) / 2), text_colour,
                  l.label.c_str());
  }
  base.to = ImGui::GetWindowPos().x + ImGui::GetWindowSize().x;
  // Half a point above the strip's bottom, so the one-point line fills its last row.
  const float y = strip.y + kTabHeight - 0.5f;
  if (base.gap) {
    list->AddLine(ImVec2(base.from, y), ImVec2(base.gap_from, y), kCurrentOutline, 1.0f);
    list->AddLine(ImVec2(base.gap_to, y), ImVec2(base.to, y), kCurrentOutline, 1.0f);
  } else {
    list->AddLine(ImVec2(base.from, y), ImVec2(base.to, y), kCurrentOutline, 1.0f);
  }
  ImGui::PopStyleVar();
  return base;
}

void draw_ribbon_content_row(const std::function<void()>& content, unsigned row_key) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  // The key is added to the hashed name, so different row keys get different slots.
  const ImGuiID key = ImGui::GetID("ribbon_group_row") + row_key;
  ImGui::PushTextWrapPos(-1.0f);  // no wrapping: a label that does not fit runs on
  // A row drawn for the first time finds 0, and its groups share no height until the next frame.
  begin_group_row(storage->GetFloat(key, 0));
  ImGui::BeginGroup();
  content();
  ImGui::EndGroup();
  storage->SetFloat(key, end_group_row());
  ImGui::PopTextWrapPos();
}

}  // namespace tavix::ribbon
