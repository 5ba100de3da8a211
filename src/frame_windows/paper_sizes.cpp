/*
 * Keeps the tables of paper sizes and margin presets, applies them to a page geometry and draws
 * the menus that choose among them. Paper is listed in millimetres and the page is held in pixels,
 * so sizes are converted when applied and converted back when the current one is looked up. No
 * choice is remembered: the marked entry is worked out from the page's values each time, so a size
 * typed elsewhere is recognised too. Changes to paper or margins made here end in the same limit
 * on the margins.
 */
#include "src/frame_windows/paper_sizes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <imgui.h>

#include "common/text/decimal.h"
#include "src/app/data_dialogs.h"
#include "src/ribbon/kit.h"
#include "src/shell/look.h"
#include "src/app/translate.h"

namespace tavix {

namespace {

// Width and height in upright position, in menu order. The menus mark the current entry by name,
// so names must be unique.
constexpr std::array<PaperSize, 6> kPaperSizes{{
    {"A4", 210, 297},
    {"A5", 148, 210},
    {"A3", 297, 420},
    {"Letter", 215.9f, 279.4f},
    {"Legal", 215.9f, 355.6f},
    {"B5", 176, 250},
}};

// Margins in pixels at 96 per inch, so 48 is half an inch and 72 three quarters.
constexpr std::array<MarginPreset, 3> kMarginPresets{{{"Stretti", 48}, {"Normali", 72}, {"Larghi", 110}}};

constexpr float kPixelsPerInch = 96;
constexpr float kMmPerInch = 25.4f;

float mm_to_px(float mm) { return mm / kMmPerInch * kPixelsPerInch; }
float px_to_mm(float px) { return px / kPixelsPerInch * kMmPerInch; }

std::string fixed(double v, int decimals) { return ascii::fixed_decimal_text(v, decimals); }

}  // namespace

std::span<const PaperSize> paper_sizes() noexcept { return kPaperSizes; }
std::span<const MarginPreset> margin_presets() noexcept { return kMarginPresets; }

std::optional<PaperSize> current_paper_size(const PageGeometry& page) {
  const float w = px_to_mm(page.width);
  const float h = px_to_mm(page.height);
  // The 0.6 mm tolerance absorbs the conversion to pixels and the two decimals of the length
  // fields: A4 typed as 8.27 inches is 210.06 mm and still matches. The listed sizes lie further
  // apart than this, so one at most fits. Swapped sides, 297 by 210, match none.
  for (const PaperSize& s : kPaperSizes)
    if (std::fabs(s.width_mm - w) < 0.6f && std::fabs(s.height_mm - h) < 0.6f) return s;
  return std::nullopt;
}

std::string paper_size_label(const PaperSize& size, bool english) {
  // Letter reads "8.50 × 11.00 in"; for A4 the centimetre branch formats 21.0 and 29.7 before
  // localising them.
  const std::string dims = english ? fixed(size.width_mm / kMmPerInch, 2) + " \u00D7 " +
                                         fixed(size.height_mm / kMmPerInch, 2) + " in"
                                   : localize_number_text(fixed(size.width_mm / 10.0, 1), false) + " \u00D7 " +
                                         localize_number_text(fixed(size.height_mm / 10.0, 1), false) + " cm";
  return std::string(size.name) + "  (" + dims + ")";
}

void bound_margins(PageGeometry& page) {
  // With each margin at a third of the shorter side at most, a third of the page remains between
  // opposite margins.
  const float bound = std::min(page.width, page.height) / 3;
  for (float* m : {&page.margin_left, &page.margin_right, &page.margin_top, &page.margin_bottom})
    *m = std::min(std::max(0.0f, *m), bound);  // max returns its first argument for NaN: 0
}

void apply_paper_size(PageGeometry& page, const PaperSize& size) {
  page.width = mm_to_px(size.width_mm);
  page.height = mm_to_px(size.height_mm);
  // A smaller sheet lowers the limit: from A4 to A5 it falls from about 265 to 186 pixels, and
  // wider margins are cut to it.
  bound_margins(page);
}

void apply_margin_preset(PageGeometry& page, float value) {
  page.margin_left = page.margin_right = page.margin_top = page.margin_bottom = value;
  bound_margins(page);
}

// Exact comparison works because a preset stores its value unchanged. If `bound_margins` had to
// cut it, as with 110 on a page 5 cm wide, where the limit is about 63, that preset is not marked.
bool preset_marked(const PageGeometry& page, float value) {
  return page.margin_left == value && page.margin_right == value && page.margin_top == value &&
         page.margin_bottom == value;
}

void draw_margins_menu(PageGeometry& page) {
  for (const MarginPreset& preset : kMarginPresets) {
    const std::string label(translate_ui_text(preset.label));
    if (ImGui::RadioButton(label.c_str(), preset_marked(page, preset.value))) {
      apply_margin_preset(page, preset.value);
      // A radio button does not close its popup by itself, so each choice does it explicitly.
      ImGui::CloseCurrentPopup();
    }
  }
}

void draw_orientation_menu(PageGeometry& page) {
  const std::string portrait(translate_ui_text("Verticale"));
  const std::string landscape(translate_ui_text("Orizzontale"));
  if (ImGui::RadioButton(portrait.c_str(), !page.landscape)) {
    page.landscape = false;
    ImGui::CloseCurrentPopup();
  }
  if (ImGui::RadioButton(landscape.c_str(), page.landscape)) {
    page.landscape = true;
    ImGui::CloseCurrentPopup();
  }
}

void draw_paper_size_menu(PageGeometry& page, bool english) {
  const std::optional<PaperSize> current = current_paper_size(page);
  for (const PaperSize& size : kPaperSizes) {
    const std::string label = paper_size_label(size, english);
    if (ImGui::RadioButton(label.c_str(), current && current->name == size.name)) {
      apply_paper_size(page, size);
      ImGui::CloseCurrentPopup();
    }
  }
}

void paper_size_menu(std::optional<std::string_view> current, PageGeometry& page, bool english) {
  const UiFonts& fonts = ui_fonts();
  if (fonts.small != nullptr) ImGui::PushFont(fonts.small);
  for (const PaperSize& size : kPaperSizes) {
    const std::string label = paper_size_label(size, english);
    // Needs no closing call, because a `Selectable` closes the popup around it by default.
    if (ImGui::Selectable(label.c_str(), current && *current == size.name)) apply_paper_size(page, size);
  }
  if (fonts.small != nullptr) ImGui::PopFont();
}

std::string paper_size_name(const PageGeometry& page) {
  const std::optional<PaperSize> current = current_paper_size(page);
  return current ? std::string(current->name) : std::string(translate_ui_text("Personalizzato"));
}

void paper_size_combo(std::string_view id, PageGeometry& page, bool english) {
  const std::optional<PaperSize> current = current_paper_size(page);
  const std::string name = paper_size_name(page);
  // The callback captures by reference, so it may run only during this call. `current` was read
  // beforehand, so a choice moves the mark on the next frame.
  ribbon::menu_button(id, name, 200, [&] {
    paper_size_menu(current ? std::optional<std::string_view>(current->name) : std::nullopt, page, english);
  });
}

}  // namespace tavix
