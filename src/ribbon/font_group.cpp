/*
 * Draws the two rows of font controls and turns a frame's clicks into font actions. A chooser
 * returns the value it was given unless an entry was clicked, and the font row appends an action
 * only where the two differ; a button appends its action when clicked. The colour menus report a
 * choice, which colour_action translates first. The rows only read the format and keep nothing
 * between frames, so a change shows once the caller has applied the actions and passes the new
 * format.
 */
#include "src/ribbon/font_group.h"

#include <cmath>
#include <string>

namespace tavix::ribbon {

namespace {

constexpr uint8_t kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// Without a translate function the Italian text itself is shown.
std::string_view tr(const FontRowsContext& ctx, std::string_view italian) {
  return ctx.translate ? ctx.translate(italian) : italian;
}

}  // namespace

// The two levels of optional differ in meaning: an empty result means nothing was chosen, while an
// action holding an empty colour removes the colour. Cleared with `highlight` set gives
// FontAction::highlight of an empty colour.
std::optional<FontAction> colour_action(const ColourChoice& choice, bool highlight) noexcept {
  std::optional<doc::Colour> colour;
  switch (choice.kind) {
    case ColourChoice::Kind::Unchanged: return std::nullopt;
    case ColourChoice::Kind::Cleared: break;
    case ColourChoice::Kind::Rgb: colour = choice.rgb; break;
  }
  return highlight ? FontAction::highlight(colour) : FontAction::color(colour);
}

uint8_t size_for_chooser(float size) noexcept {
  // The negated test also catches NaN, for which every comparison is false. Both range tests come
  // before the cast, since uint8_t cannot hold a larger or negative value.
  if (!(size > 0)) return 0;
  if (size >= 255) return 255;
  // Halves round away from zero: 10.5 gives 11, and 0.4 gives 0.
  return static_cast<uint8_t>(std::lround(size));
}

std::span<const uint8_t> standard_font_sizes() noexcept { return kSizes; }

std::vector<std::size_t> listed_families(const std::optional<fonts::LoadedFaces>& faces) {
  std::vector<std::size_t> out;
  if (!faces) return out;
  for (std::size_t f = 0; f < fonts::kFamilyCount; ++f)
    if ((*faces)[f][0]) out.push_back(f);
  return out;
}

std::optional<std::size_t> draw_font_family_menu(const std::vector<std::size_t>& families, const FamilyFonts& faces) {
  ImGui::Dummy(ImVec2(190, 0));  // the menu's least width
  std::optional<std::size_t> chosen;
  for (std::size_t f : families) {
    // An index beyond the table would read past the end of `faces`.
    if (f >= fonts::kFamilyCount) continue;
    const std::string name(fonts::family_name(f));
    ImFont* face = faces[f];
    if (face != nullptr) ImGui::PushFont(face);
    // The faces are baked at the interface's 14 points.
    const bool clicked = ImGui::Selectable(name.c_str());
    if (face != nullptr) ImGui::PopFont();
    // The loop goes on after a click, so the entries below are still drawn in this frame.
    if (clicked) {
      chosen = f;
      ImGui::CloseCurrentPopup();
    }
  }
  return chosen;
}

FontChoice font_chooser(uint8_t current, const std::vector<std::size_t>& families, const FamilyFonts& faces) {
  FontChoice r;
  r.index = current;
  // An index outside the table shows "?" and is returned unchanged until a family is picked.
  const std::string preview(current < fonts::kFamilyCount ? fonts::family_name(current) : std::string_view("?"));
  ImGui::SetNextItemWidth(150);
  if (ImGui::BeginCombo("##font_chooser", preview.c_str(), ImGuiComboFlags_HeightLarge)) {
    if (auto f = draw_font_family_menu(families, faces)) r.index = static_cast<uint8_t>(*f);
    ImGui::EndCombo();
  }
  // Read after EndCombo, when the last item is the box again and not an entry of the open list.
  r.min = ImGui::GetItemRectMin();
  r.max = ImGui::GetItemRectMax();
  return r;
}

uint8_t font_size_chooser(uint8_t current) {
  uint8_t chosen = current;
  const std::string preview = std::to_string(current);
  ImGui::SetNextItemWidth(56);
  if (ImGui::BeginCombo("##size_chooser", preview.c_str())) {
    for (uint8_t s : kSizes) {
      const std::string label = std::to_string(s);
      // A size that is not in the list, such as 13, still shows in the box but marks no entry.
      if (ImGui::Selectable(label.c_str(), s == current)) chosen = s;
    }
    ImGui::EndCombo();
  }
  return chosen;
}

void font_row(const CharFormatView& format, const FontRowsContext& ctx, std::vector<FontAction>& out,
              FontChoice* chooser_rect) {
  const FontChoice font = font_chooser(format.font, ctx.families, ctx.family_faces);
  if (chooser_rect != nullptr) *chooser_rect = font;
  if (font.index != format.font) out.push_back(FontAction::font(font.index));
  ImGui::SameLine();
  // The result is compared with the rounded size, not with format.size: 10.5 goes in as 11 and
  // comes back as 11 when untouched. Compared with 10.5 it would append an action in every frame.
  const uint8_t given = size_for_chooser(format.size);
  const uint8_t size = font_size_chooser(given);
  if (size != given) out.push_back(FontAction::size(size));
  ImGui::SameLine();
  if (ribbon_button("A\u207A", false, tr(ctx, "Aumenta dimensione carattere"))) out.push_back(FontAction::step_size(true));
  ImGui::SameLine();
  if (ribbon_button("A\u207B", false, tr(ctx, "Riduci dimensione carattere"))) out.push_back(FontAction::step_size(false));
}

void style_row(const CharFormatView& format, const FontRowsContext& ctx, std::vector<FontAction>& out) {
  struct Toggle {
    std::string_view italian, english;
    bool selected;
    std::string_view hint;
    FontAction action;
    ImFont* font;
    bool underline, strike;
  };
  // Built anew on each call, because the selected states come from the format and the letters'
  // faces from the context.
  const Toggle toggles[] = {
      {"G", "B", format.bold, "Grassetto (Ctrl+B)", FontAction::bold(), ctx.bold, false, false},
      {"C", "I", format.italic, "Corsivo (Ctrl+I)", FontAction::italic(), ctx.italic, false, false},
      {"S", "U", format.underline, "Sottolineato (Ctrl+U)", FontAction::underline(), nullptr, true, false},
      {"abc", "abc", format.strikethrough, "Barrato", FontAction::strike(), nullptr, false, true},
  };
  bool first = true;
  for (const Toggle& t : toggles) {
    if (!first) ImGui::SameLine();
    first = false;
    StyledLabel label{ctx.english ? t.english : t.italian};
    label.font = t.font;
    label.underline = t.underline;
    label.strike = t.strike;
    if (ribbon_button_rich(label, t.selected, tr(ctx, t.hint))) out.push_back(t.action);
  }
  ImGui::SameLine();
  if (ribbon_button("x\u2082", format.subscript, tr(ctx, "Pedice"))) out.push_back(FontAction::subscript());
  ImGui::SameLine();
  if (ribbon_button("x\u00B2", format.superscript, tr(ctx, "Apice")))
    out.push_back(FontAction::superscript());
  ImGui::SameLine();
  StyledLabel colour_a{"A"};
  colour_a.font = ctx.bold;
  colour_a.colour = IM_COL32(0xC0, 0x00, 0x00, 0xFF);
  const ColourChoice font_colour =
      color_menu_button("font_colour", colour_a, tr(ctx, "Colore carattere"), tr(ctx, "Automatico"));
  if (auto a = colour_action(font_colour, false)) out.push_back(*a);
  ImGui::SameLine();
  // An active sheet changes only the marker and the tooltip; the choice becomes a highlight action
  // either way.
  const StyledLabel marker{ctx.sheet_active ? "\U0001F3A8" : "\U0001F58D"};
  const ColourChoice fill = color_menu_button(
      "highlight", marker, tr(ctx, ctx.sheet_active ? "Colore riempimento" : "Colore evidenziatore"),
      tr(ctx, "Nessun colore"));
  if (auto a = colour_action(fill, true)) out.push_back(*a);
  ImGui::SameLine();
  if (ribbon_button("\u232B" "A", false, tr(ctx, "Cancella formattazione")))
    out.push_back(FontAction::clear());
}

}  // namespace tavix::ribbon
