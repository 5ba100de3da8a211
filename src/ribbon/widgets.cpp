/*
 * Draws ribbon groups and buttons on top of ImGui items: ImGui does the layout, hit testing and
 * ids, and the visible parts are then painted into the window's draw list over the item's
 * rectangle. Each widget therefore submits its item first, reads back the last item's state and
 * rectangle, and paints afterwards. Groups drawn between begin_group_row and end_group_row also
 * share one file-wide record, which gathers their natural heights and stretches the shorter ones.
 * The caller carries the returned height into the next frame, so a change in height settles one
 * frame later.
 */
#include "src/ribbon/widgets.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include <imgui_internal.h>

#include "src/paint/hover_delay.h"

namespace tavix::ribbon {

namespace {

constexpr paint::Rgba kLabel = paint::opaque(0x1F242B);
constexpr paint::Rgba kLabelDisabled = paint::opaque(0xA0A0A0);
constexpr paint::Rgba kIcon = paint::opaque(0x5B6778);
constexpr paint::Rgba kIconSelected = paint::opaque(0x2B579A);
constexpr paint::Rgba kIconDisabled = paint::opaque(0xB9B9B9);
constexpr paint::Rgba kHoverFill = paint::opaque(0xE3ECF7);
// Premultiplied, unlike the opaque colours above: no colour channel may exceed the alpha of 191.
constexpr paint::Rgba kSelectedFill{151, 165, 182, 191};
constexpr ImU32 kSelectedOutline = IM_COL32(0x9D, 0xB8, 0xDC, 0xFF);
constexpr ImU32 kCaption = IM_COL32(0x66, 0x6E, 0x7A, 0xFF);
constexpr ImU32 kRule = IM_COL32(0xDA, 0xDA, 0xDA, 0xFF);

// FLT_MAX and a wrap width of 0 keep the text on one line; the size is given, not taken from the
// current font size.
ImVec2 text_size(float size, std::string_view text) {
  return ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
}

// The row the groups being drawn stand in (begin_group_row).
struct GroupRow {
  bool open = false;
  float height = 0;   // the height they are given
  float tallest = 0;  // the tallest drawn, without `height`
  int depth = 0;      // groups inside a group are not the row's
};
// One record for the whole program, so rows cannot be nested: a second begin_group_row overwrites
// the first.
GroupRow group_row;

// The current area is disabled (BeginDisabled), as the toolkit knows it.
bool area_enabled() { return (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) == 0; }

// The toolkit's own button, in its pressed colours when `selected`.
bool standard_button(const char* id, ImVec2 size, bool selected) {
  // Two colours are pushed here and two popped below under the same condition; the counts must
  // stay equal.
  if (selected) {
    ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
  }
  const bool clicked = ImGui::Button(id, size);
  if (selected) ImGui::PopStyleColor(2);
  return clicked;
}

}  // namespace

// Labels up to 44 wide get the minimum of 58; one of 60 gives 74.
float large_button_width(float label_width) noexcept { return std::max(label_width + 14, kLargeButtonMinWidth); }

float group_min_width(float caption_width) noexcept { return caption_width + 8; }

LargeButtonColours large_button_colours(bool selected, bool hovered, bool enabled) noexcept {
  LargeButtonColours c;
  // Selection outranks hovering, and a disabled button keeps its selected background while its
  // icon and label turn grey.
  if (selected) {
    c.fill = c.outline = true;
    c.fill_colour = kSelectedFill;
  } else if (hovered && enabled) {
    c.fill = true;
    c.fill_colour = kHoverFill;
  }
  c.icon = !enabled ? kIconDisabled : selected ? kIconSelected : kIcon;
  c.label = enabled ? kLabel : kLabelDisabled;
  return c;
}

void item_tooltip(std::string_view text) {
  // Refers to the item submitted last, so call it right after that item. Disabled items still
  // explain themselves, and the delay is asked about only for a hovered item that has a text.
  if (text.empty() || !ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled) || !hover_delay_passed()) return;
  ImGui::BeginTooltip();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::EndTooltip();
}

void ribbon_group(std::string_view caption, const std::function<void()>& contents) {
  const ImVec2 caption_size = text_size(kCaptionSize, caption);
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(3, 4));
  const ImVec2 top = ImGui::GetCursorScreenPos();
  // Raised around the contents so that a group nested in them finds a depth above 0 and leaves the
  // row's record alone.
  ++group_row.depth;
  contents();
  --group_row.depth;
  // Read before the empty items below, which would push this maximum further down.
  const float controls_bottom = ImGui::GetCurrentWindow()->DC.CursorMaxPos.y;
  // The least size is an empty item over the contents: the group takes
  // whichever is larger.
  ImGui::SetCursorScreenPos(top);
  ImGui::Dummy(ImVec2(group_min_width(caption_size.x), kGroupMinHeight));
  // Controls taller than the room above the caption's band (three rows of
  // small buttons) would run under the caption: the group then grows by the
  // band so that the caption stays below them.
  const float caption_band = kGroupMinHeight - kLargeButtonHeight;
  // The band is 73 - 58 = 15. Three rows of 26 with spacing 4 end at 86, so the group becomes 101
  // tall.
  if (controls_bottom > top.y + kLargeButtonHeight) {
    ImGui::SetCursorScreenPos(ImVec2(top.x, controls_bottom));
    ImGui::Dummy(ImVec2(0, caption_band));
  }
  if (group_row.open && group_row.depth == 0) {
    // Computed without the row's height. Were that included, last frame's height would feed itself
    // and the row could never shrink again.
    const float own = std::max(kGroupMinHeight, controls_bottom > top.y + kLargeButtonHeight
                                                    ? controls_bottom - top.y + caption_band
                                                    : 0.0f);
    group_row.tallest = std::max(group_row.tallest, own);
    if (group_row.height > own) {
      // An item of no width stretches the group's height alone, which brings its caption down to
      // the row's common line.
      ImGui::SetCursorScreenPos(top);
      ImGui::Dummy(ImVec2(0, group_row.height));
    }
  }
  ImGui::PopStyleVar();
  ImGui::EndGroup();
  // Valid only after EndGroup, which makes the whole group the last item.
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddText(ImGui::GetFont(), kCaptionSize, ImVec2((min.x + max.x - caption_size.x) / 2, max.y - caption_size.y),
                kCaption, caption.data(), caption.data() + caption.size());
  // The rule 5 points after the contents, then 6 points before the next group.
  ImGui::SameLine(0, 5);
  const float rule_x = ImGui::GetCursorScreenPos().x;
  list->AddLine(ImVec2(rule_x, min.y + 2), ImVec2(rule_x, max.y - 2), kRule, 1.0f);
  // This 1 point plus the 5 of SameLine makes the 6 after the rule.
  ImGui::Dummy(ImVec2(1, 0));
  ImGui::SameLine(0, 5);
}

void begin_group_row(float height) {
  group_row = GroupRow{true, height, 0, 0};
}

// Returns 0 when no group was drawn. Groups of 73 and 101 give 101, which stretches the first one
// in the next frame.
float end_group_row() {
  const float tallest = group_row.tallest;
  group_row = GroupRow{};
  return tallest;
}

ButtonResponse ribbon_large_button(std::string_view label, bool selected, std::string_view tooltip,
                                   const IconPainter& icon, const paint::FontResolver& fonts) {
  const ImVec2 label_size = text_size(kLargeLabelSize, label);
  const ImVec2 size(large_button_width(label_size.x), kLargeButtonHeight);
  // The item is named "large" for every button, so the label alone tells them apart: two equal
  // labels in one id scope would clash.
  ImGui::PushID(label.data(), label.data() + label.size());
  ButtonResponse r;
  r.clicked = ImGui::InvisibleButton("large", size);
  r.hovered = ImGui::IsItemHovered();
  r.min = ImGui::GetItemRectMin();
  r.max = ImGui::GetItemRectMax();
  item_tooltip(tooltip);
  ImGui::PopID();
  const bool enabled = area_enabled();
  if (!enabled) r.clicked = false;
  const LargeButtonColours c = large_button_colours(selected, r.hovered, enabled);
  ImDrawList* list = ImGui::GetWindowDrawList();
  if (c.fill) list->AddRectFilled(r.min, r.max, paint::to_imgui_colour(c.fill_colour), 6);
  if (c.outline)
    list->AddRect(ImVec2(r.min.x + 0.5f, r.min.y + 0.5f), ImVec2(r.max.x - 0.5f, r.max.y - 0.5f), kSelectedOutline, 6,
                  0, 1.0f);
  const float mid = (r.min.x + r.max.x) / 2;
  // An empty function would throw when called, so a button without an icon shows just its label.
  if (icon) {
    // The box spans 5 to 33 below the top edge, clear of the label, whose middle lies 49 below it.
    const float cy = r.min.y + 19;
    paint::ImGuiPainter painter(list, fonts);
    icon(painter, paint::Rect{mid - 17, cy - 14, mid + 17, cy + 14}, c.icon);
  }
  list->AddText(ImGui::GetFont(), kLargeLabelSize,
                ImVec2(mid - label_size.x / 2, r.max.y - 9 - label_size.y / 2), paint::to_imgui_colour(c.label),
                label.data(), label.data() + label.size());
  return r;
}

bool ribbon_button(std::string_view label, bool selected, std::string_view tooltip) {
  return ribbon_button_rich(StyledLabel{label}, selected, tooltip);
}

bool ribbon_button_rich(const StyledLabel& label, bool selected, std::string_view tooltip) {
  // The same face must serve measuring and painting, or the label would sit off centre.
  ImFont* font = label.font != nullptr ? label.font : ImGui::GetFont();
  const std::string_view t = label.text;
  const ImVec2 ts = font->CalcTextSizeA(label.size, FLT_MAX, 0, t.data(), t.data() + t.size());
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  const ImVec2 size(std::max(kSmallButtonMinWidth, ts.x + pad.x * 2), std::max(kSmallButtonMinHeight, ts.y + pad.y * 2));
  // The button carries no text of its own: the label is painted on it, in
  // its own face and size, so the id comes from the label alone.
  const std::string id = "###" + std::string(t);
  const bool clicked = standard_button(id.c_str(), size, selected);
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  item_tooltip(tooltip);
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 at((min.x + max.x - ts.x) / 2, (min.y + max.y - ts.y) / 2);
  list->AddText(font, label.size, at, label.colour, t.data(), t.data() + t.size());
  if (label.underline) {
    // Text 15 tall gets its underline at 13 and its strike-through at 8.25 from the top.
    const float y = at.y + ts.y - 2;
    list->AddLine(ImVec2(at.x, y), ImVec2(at.x + ts.x, y), label.colour, 1.0f);
  }
  if (label.strike) {
    const float y = at.y + ts.y * 0.55f;
    list->AddLine(ImVec2(at.x, y), ImVec2(at.x + ts.x, y), label.colour, 1.0f);
  }
  return clicked;
}

}  // namespace tavix::ribbon
