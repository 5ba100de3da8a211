/*
 * Builds the shared widgets in two ways. The tile and the two-line choice button first reserve an
 * invisible ImGui item, which settles position, click and hover, and then paint over its rectangle
 * in the window's draw list; the others dress up a standard button or combo box. Nothing is kept
 * between frames: results hold for the current frame, and identifiers come from the caller's texts
 * or ids, which must differ within one enclosing identifier.
 */
#include "src/ribbon/kit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <imgui.h>

#include "src/fonts/face_font.h"

namespace tavix::ribbon {

namespace {

constexpr paint::Rgba kTitle = paint::opaque(0x1F242B);
constexpr paint::Rgba kSecondary = paint::opaque(0x666E7A);
// Opaque, so it has to be painted before the tile and the texts.
constexpr paint::Rgba kHover = paint::opaque(0xE3ECF7);
constexpr std::size_t kSegoeUi = 5;  // in the families table

// The interface's proportional face at `size` points.
paint::FontSpec ui_face(float size) {
  paint::FontSpec spec;
  spec.size = size;
  return spec;
}

// "Segoe UI" in bold where it is installed, else the face that stands in
// for it.
paint::FontSpec segoe_bold(float size) {
  return fonts::face_font(fonts::ui_font_family(kSegoeUi, true, false), true, false, size);
}

paint::TextJob job(std::string_view text, const paint::FontSpec& font, paint::Rgba colour) {
  return paint::single_section_job(std::string(text), font, colour);
}

// Draws `text` centred on `centre`.
void centred(paint::Painter& p, std::string_view text, const paint::FontSpec& font, paint::Rgba colour,
             paint::Vec2 centre) {
  // The measured size turns the centre into the top left corner at which the painter places text.
  const paint::TextJob j = job(text, font, colour);
  const paint::TextSize size = p.measure(j);
  p.text({centre.x - size.width / 2, centre.y - size.height / 2}, j);
}

// Draws `text` with its left edge at `x`, centred vertically on `y`.
void left_aligned(paint::Painter& p, std::string_view text, const paint::FontSpec& font, paint::Rgba colour,
                  float x, float y) {
  const paint::TextJob j = job(text, font, colour);
  p.text({x, y - p.measure(j).height / 2}, j);
}

// The hover state and rectangle belong to ImGui's last item, so they are read right after the
// button and before the tooltip is handled. ImGui does not accept a width or height of zero here.
ButtonResponse reserve(const char* id, ImVec2 size, std::string_view tooltip) {
  ButtonResponse r;
  r.clicked = ImGui::InvisibleButton(id, size);
  r.hovered = ImGui::IsItemHovered();
  r.min = ImGui::GetItemRectMin();
  r.max = ImGui::GetItemRectMax();
  item_tooltip(tooltip);
  return r;
}

}  // namespace

// 7 points of room on each side of the caption: 60 gives 74, while anything up to 42 gets the
// least width of 56.
float tile_button_width(float caption_width) noexcept { return std::max(caption_width + 14, 56.0f); }

paint::Rgba tile_fill(paint::Rgba c) noexcept {
  // 200 becomes 28, and an alpha of 255 becomes 36. Scaling the alpha along with the colours keeps
  // the result premultiplied.
  const auto part = [](uint8_t v) { return static_cast<uint8_t>(std::min(255.0, std::floor(v * 0.14 + 0.5))); };
  return {part(c.r), part(c.g), part(c.b), part(c.a)};
}

ButtonResponse ribbon_tile_button(std::string_view symbol, std::string_view caption, paint::Rgba colour,
                                  std::string_view tooltip, const paint::FontResolver& fonts) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  paint::ImGuiPainter p(list, fonts);
  // Only the width is used, so the colour here never shows. The font has to be the one the caption
  // is drawn in below, or the button would not fit it.
  const float caption_width = p.measure(job(caption, ui_face(11.5f), kSecondary)).width;
  // The item itself is always called "tile"; the caption is what tells several tiles apart.
  ImGui::PushID(caption.data(), caption.data() + caption.size());
  const ButtonResponse r = reserve("tile", ImVec2(tile_button_width(caption_width), 58), tooltip);
  ImGui::PopID();
  const paint::Rect area{r.min.x, r.min.y, r.max.x, r.max.y};
  if (r.hovered) p.fill_rect(area, kHover, 5);
  // The 28-point tile reaches from 5 to 33 below the top of the 58-point button, leaving the
  // caption, centred at 49, clear of it.
  const paint::Vec2 centre{(area.left + area.right) / 2, area.top + 19};
  p.fill_rect({centre.x - 14, centre.y - 14, centre.x + 14, centre.y + 14}, tile_fill(colour), 7);
  centred(p, symbol, segoe_bold(17), colour, centre);
  centred(p, caption, ui_face(11.5f), kTitle, {centre.x, area.bottom - 9});
  return r;
}

std::string symbol_text(std::string_view symbol, std::string_view label) {
  std::string out(symbol);
  out += "  ";
  out += label;
  return out;
}

bool menu_entry(std::string_view icon, std::string_view label) {
  const std::string text = symbol_text(icon, label);
  const ImVec2 size = ImGui::CalcTextSize(text.c_str());
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 least(std::max(210.0f, size.x + 2 * style.FramePadding.x), std::max(20.0f, size.y));
  // A clear background with the header colours for hover and press makes the button look like a
  // menu item; the alignment puts its text at the left.
  ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImGui::GetColorU32(ImGuiCol_HeaderHovered));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImGui::GetColorU32(ImGuiCol_HeaderActive));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0.0f, 0.5f));
  const bool clicked = ImGui::Button(text.c_str(), least);
  // The counts must equal the pushes above, or the style would leak into later widgets.
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(3);
  // Unlike a menu item, a plain button does not close its popup by itself.
  if (clicked) ImGui::CloseCurrentPopup();
  return clicked;
}

bool symbol_text_button(std::string_view symbol, std::string_view label, std::string_view tooltip) {
  // The ribbon's small button: at least 26 high, the text in the symbol size.
  static_assert(kSmallButtonMinHeight >= 24);
  return ribbon_button(symbol_text(symbol, label), false, tooltip);
}

bool choice_button(const char* id, std::string_view title, std::string_view subtitle,
                   const paint::FontResolver& fonts) {
  // In an area narrower than 200 the entry keeps that width and extends past the area.
  const float width = std::max(200.0f, ImGui::GetContentRegionAvail().x);
  const ButtonResponse r = reserve(id, ImVec2(width, 40), {});
  paint::ImGuiPainter p(ImGui::GetWindowDrawList(), fonts);
  if (r.hovered) p.fill_rect({r.min.x, r.min.y, r.max.x, r.max.y}, kHover, 5);
  left_aligned(p, title, segoe_bold(13.5f), kTitle, r.min.x + 10, r.min.y + 13);
  left_aligned(p, subtitle, ui_face(11.5f), kSecondary, r.min.x + 10, r.min.y + 29);
  return r.clicked;
}

bool choice_button(std::string_view title, std::string_view subtitle, const paint::FontResolver& fonts) {
  ImGui::PushID(title.data(), title.data() + title.size());
  const bool clicked = choice_button("choice", title, subtitle, fonts);
  ImGui::PopID();
  return clicked;
}

void menu_button(std::string_view id, std::string_view shown, float width, const std::function<void()>& fill_list) {
  // ImGui hides what follows "##" but still uses it as the identifier.
  const std::string label = "##" + std::string(id);
  const std::string preview(shown);
  ImGui::SetNextItemWidth(width);
  if (ImGui::BeginCombo(label.c_str(), preview.c_str())) {
    // An empty function opens an empty list. EndCombo belongs only to a BeginCombo that returned
    // true.
    if (fill_list) fill_list();
    ImGui::EndCombo();
  }
}

}  // namespace tavix::ribbon
