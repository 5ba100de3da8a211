/*
 * Draws the swatch grid and the two menus built on it in immediate mode: each frame lays the
 * swatches out afresh, and a click comes back as hex text. theme_row tints the caller's theme
 * colours, color_swatch draws one cell and reports its click, and color_palette_grid stacks the
 * rows. colour_menu puts these in a panel below its anchor, gathers the choice while drawing,
 * restores the cursor, origin and row height it borrowed from Ui, and then runs a command or opens
 * the More Colors dialog.
 */
#include "word/ui/colors/colour_grid.h"

#include <algorithm>
#include <cmath>

#include "word/doc/resolved_props.h"
#include "word/engine/typed_door.h"
#include "word/ui/colors/more_colors.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

using tavix::word::Rgb;

// Scales the distance to white for t >= 0 and the channel itself below, so t = 0 gives the colour
// back unchanged. Channel 100 at 0.8 is 155 * 0.8 + 100 = 224; channel 10 at -0.25 is 7.5, cut to
// 7.
Rgb apply_tint(Rgb colour, float t) {
  auto channel = [t](std::uint8_t c) {
    const double v = t >= 0 ? (255.0 - c) * double(t) + c : c * (1.0 + double(t));
    // Clamped before the cast, because converting a double that does not fit a byte is undefined
    // and a t beyond -1 or 1 could give one.
    return static_cast<std::uint8_t>(std::clamp(std::trunc(v), 0.0, 255.0));
  };
  return {channel(colour.r), channel(colour.g), channel(colour.b)};
}

ImU32 to_imgui(Rgb c) { return IM_COL32(c.r, c.g, c.b, 255); }

std::vector<Rgb> theme_row(std::span<const Rgb> theme, float tint) {
  std::vector<Rgb> out;
  const std::size_t n = std::min<std::size_t>(theme.size(), 10);
  for (std::size_t slot : kThemeColumnOrder)
    if (slot < n) out.push_back(apply_tint(theme[slot], tint));
  return out;
}

bool color_swatch(Ui& ui, Rgb colour) {
  const std::string hex = colour.to_hex();
  // The row's y is part of the id because one colour can stand in several rows: a white slot stays
  // FFFFFF under each lighter tint.
  Response r = ui.item("swatch:" + hex + ":" + std::to_string(int(ui.cursor.y)), {15, 15});
  ui.painter.fill_rect(r.rect, to_imgui(colour), 0);
  if (r.hovered) ui.painter.stroke_rect(r.rect, ui.palette.accent, 1.5f, 0);
  else ui.painter.stroke_rect(r.rect, ui.palette.popup_border, 0.5f, 0);
  ui.offer_hint(r, {"#" + hex, {}});
  return r.clicked;
}

namespace {
void heading(Ui& ui, std::string_view text) {
  ui.painter.text(ui.cursor, text, ui.palette.text_disabled);
  ui.row_height = ui.painter.text_size(text).y;
  ui.next_row(2);
}
}  // namespace

std::optional<std::string> color_palette_grid(Ui& ui, std::span<const Rgb> theme) {
  std::optional<std::string> picked;
  const float gap = ui.gap;
  heading(ui, tr("Theme Colors"));
  for (float tint : kThemeTints) {
    ui.gap = 3;
    for (const Rgb& c : theme_row(theme, tint))
      if (color_swatch(ui, c)) picked = c.to_hex();
    // This gap is for next_row: 6 sets the untinted first row apart, 0 lets the five tinted rows
    // touch. The loop puts it back to 3 for the swatches.
    ui.gap = tint == 0 ? 6 : 0;
    ui.next_row();
  }
  ui.cursor.y += 4;
  heading(ui, tr("Standard Colors"));
  ui.gap = 3;
  // Six characters make one colour, so the 60 in the string give ten swatches; the bound keeps a
  // shorter tail from being read as one.
  for (std::size_t i = 0; i + 6 <= kStandardColours.size(); i += 6) {
    const std::string_view text = kStandardColours.substr(i, 6);
    const auto c = Rgb::parse_hex(text);
    if (!c) continue;
    if (color_swatch(ui, *c)) picked = std::string(text);
  }
  ui.next_row();
  ui.gap = gap;
  return picked;
}

std::vector<Rgb> theme_colours(const Editor& editor) { return editor.session->document().settings.theme_colors; }

void colour_menu(Ui& ui, Editor& editor, ColourMenuKind kind, const Rect& anchor, std::span<const Rgb> theme) {
  const ImVec2 saved = ui.cursor, saved_origin = ui.origin;
  const float saved_row = ui.row_height;
  const std::vector<Rgb> recent = kind == ColourMenuKind::font ? recent_swatches(editor.recent_colors) : std::vector<Rgb>();
  // The highlight menu is 236 high, the font menu 266, or 304 when it has recent colours to show.
  const float extra = kind == ColourMenuKind::font ? 30.f + (recent.empty() ? 0.f : 38.f) : 0.f;
  const Rect panel{{anchor.min.x, anchor.max.y + 2}, {anchor.min.x + 196, anchor.max.y + 2 + 236 + extra}};
  ui.menu_rect = panel;
  ui.painter.fill_rect(panel, ui.palette.popup_fill, 4);
  ui.painter.stroke_rect(panel, ui.palette.popup_border, 1, 4);
  ui.origin = ui.cursor = {panel.min.x + 8, panel.min.y + 6};
  ui.row_height = 0;
  std::optional<std::string> arg;
  bool more = false;
  if (kind == ColourMenuKind::font) {
    if (menu_item(ui, "auto", tr("Automatic"), {}, true, 180)) arg = "auto";
    if (auto c = color_palette_grid(ui, theme)) arg = *c;
    // The colours chosen in More Colors, then the way there.
    if (!recent.empty()) {
      ui.cursor.y += 4;
      heading(ui, tr("Recent Colors"));
      ui.gap = 3;
      for (const Rgb& c : recent)
        if (color_swatch(ui, c)) arg = c.to_hex();
      ui.next_row();
    }
    ui.cursor.y += 2;
    ui.painter.line({panel.min.x + 4, ui.cursor.y}, {panel.max.x - 4, ui.cursor.y}, ui.palette.separator);
    ui.cursor.y += 3;
    Response row = ui.item("more_colors", {180, 22});
    if (row.hovered) ui.painter.fill_rect(row.rect, ui.palette.hover_fill, 2);
    const ImVec2 centre{row.rect.min.x + 10, (row.rect.min.y + row.rect.max.y) / 2};
    for (int i = 0; i < 12; ++i) {
      // Wedge i spans 30 degrees and carries hue 30 * i, so wedge 4 is pure green at 120; the
      // twelve together close the circle.
      const float a = float(i) * 2 * 3.14159265f / 12, b = a + 3.14159265f / 6;
      const ImVec2 tri[3] = {centre, {centre.x + 6.5f * std::cos(a), centre.y + 6.5f * std::sin(a)},
                             {centre.x + 6.5f * std::cos(b), centre.y + 6.5f * std::sin(b)}};
      ui.painter.fill_polygon(tri, to_imgui(hsl_to_rgb(float(i) * 30, 1.f, 0.5f)));
    }
    ui.painter.stroke_rect({{centre.x - 6.5f, centre.y - 6.5f}, {centre.x + 6.5f, centre.y + 6.5f}},
                           ui.palette.popup_border, 0.5f, 6.5f);
    const std::string_view label = tr("More Colors…");
    ui.painter.text({row.rect.min.x + 22, centre.y - ui.painter.text_size(label).y / 2}, label, ui.palette.text);
    if (row.clicked) {
      more = true;
      arg.reset();
    }
    ui.next_row();
  } else {
    ui.gap = 3;
    // The model's highlight colours from Yellow to Black, each under its command name.
    using tavix::word::Highlight;
    int n = 0;
    // Walks the enumerators by number, so those from Yellow to Black must be contiguous and each
    // must have a shade, as the result of highlight_rgb is dereferenced.
    for (auto i = std::size_t(Highlight::Yellow); i <= std::size_t(Highlight::Black); ++i) {
      const auto h = static_cast<Highlight>(i);
      if (color_swatch(ui, *tavix::word::highlight_rgb(h))) arg = std::string(tavix::word::enum_name(h));
      if (++n % 5 == 0) ui.next_row(3);
    }
    ui.next_row(6);
    if (menu_item(ui, "none", tr("No Color"), {}, true, 180)) arg = "none";
  }
  ui.cursor = saved;
  ui.origin = saved_origin;
  ui.row_height = saved_row;
  ui.gap = 2;
  if (more) {
    // The dialog opens on the colour at the selection.
    std::optional<Rgb> current;
    // Text that is not a colour, such as "auto", leaves current empty, and the dialog then starts
    // on black.
    if (const auto color = tavix::word::formatting_at_selection(*editor.session).color)
      current = parse_color_text(*color);
    ColorTarget target = ColorTarget::for_command("format.color");
    target.remember_slot = 1;
    editor.more_colors = MoreColorsDialog::make(current, std::move(target));
    editor.canvas.has_focus = false;  // the dialog takes the keys
    ui.memory.open_menu.clear();
    return;
  }
  if (!arg) return;
  if (kind == ColourMenuKind::font) {
    ColorTarget target = ColorTarget::for_command("format.color");
    target.remember_slot = 1;
    // Automatic goes straight to the command, so color_slot_1 keeps the last real colour;
    // apply_menu_color would store "auto" there.
    if (*arg == "auto") (void)editor.run_command("format.color", JsonValue{{"color", "auto"}});
    else apply_menu_color(editor, target, *arg);
  } else {
    (void)editor.run_command("format.highlight", JsonValue{{"color", *arg}});
  }
  editor.canvas.focus_request = true;
  ui.memory.open_menu.clear();
}

}  // namespace tavix::word::ui
