/*
 * Works out how a table cell looks by laying colours derived from the table's style name over a
 * copy of the cell's own style, leaving the workbook unchanged. effective_cell_style hands the
 * name to table_style_colors, which has parse_table_style_name split it into family and number. A
 * colour left unset there makes the overlay skip that part. The cell's own fill and non-automatic
 * font colour win, while bold and border rules apply regardless.
 */
#include "sheet/engine/table_style.h"

#include <charconv>

namespace tavix {

namespace {

constexpr std::string_view kPrefix = "TableStyle";

Color theme(uint8_t index, int16_t tint = 0) { return Color::from_theme(index, tint); }

Fill solid(Color c) {
  Fill f;
  f.pattern = FillPattern::Solid;
  f.fg = c;
  return f;
}

}  // namespace

TableStyleName parse_table_style_name(std::string_view name) noexcept {
  if (name.size() > 9 && name.starts_with(kPrefix)) name.remove_prefix(kPrefix.size());
  TableStyleName out;
  static constexpr std::pair<std::string_view, TableStyleFamily> kFamilies[] = {
      {"Light", TableStyleFamily::Light}, {"Medium", TableStyleFamily::Medium}, {"Dark", TableStyleFamily::Dark}};
  bool matched = false;
  for (const auto& [word, family] : kFamilies) {
    if (name.starts_with(word)) {
      out.family = family;
      name.remove_prefix(word.size());
      matched = true;
      break;
    }
  }
  // An unknown family word, matched case-sensitively, gives Medium 2, whereas a bad number further
  // down keeps the family: "Light7x" becomes Light 2.
  if (!matched) return TableStyleName{};
  // std::from_chars accepts no plus sign, so one is dropped first.
  if (!name.empty() && name.front() == '+') name.remove_prefix(1);
  uint32_t n = 0;
  const auto r = std::from_chars(name.data(), name.data() + name.size(), n);
  if (name.empty() || r.ec != std::errc() || r.ptr != name.data() + name.size()) {
    out.number = 2;
  } else {
    // Keeping the number at 1 or more stops the unsigned number - 1 in table_style_colors from
    // wrapping.
    out.number = n <= 1 ? 1 : n;
  }
  return out;
}

TableStyleColors table_style_colors(std::string_view name) noexcept {
  const TableStyleName parsed = parse_table_style_name(name);
  // Colours repeat every seven numbers: Medium 2 and Medium 9 both give d = 1 and theme index 4,
  // while 1, 8 and 15 give the plain d = 0.
  const uint32_t d = (parsed.number - 1) % 7;
  // The accent of the style, or the dark text colour for the plain styles.
  const auto accent = [&](int16_t tint = 0) {
    // Plain styles ignore the requested tint.
    return d == 0 ? theme(1) : theme(static_cast<uint8_t>(d + 3), tint);
  };
  const Color band = d == 0 ? theme(0, -33) : theme(static_cast<uint8_t>(d + 3), 800);
  TableStyleColors c;
  switch (parsed.family) {
    case TableStyleFamily::Light:
      c.header_font = parsed.number <= 7 ? accent(-250) : Color::automatic();
      c.band_fill = band;
      c.header_rule = accent();
      c.totals_rule = accent();
      break;
    case TableStyleFamily::Medium:
      c.header_font = theme(0);
      c.header_fill = accent();
      c.band_fill = band;
      if (parsed.number > 7) c.header_rule = accent(400);
      c.totals_rule = accent();
      break;
    case TableStyleFamily::Dark:
      c.header_font = theme(0);
      c.header_fill = theme(1);
      c.band_fill = accent(-250);
      c.body_fill = accent();
      c.totals_rule = theme(0);
      break;
  }
  return c;
}

Style effective_cell_style(const Workbook& workbook, std::size_t sheet_index, const Table& table, uint32_t row,
                           uint32_t col) {
  const Sheet* sheet = workbook.sheet(sheet_index);
  Style s = sheet != nullptr ? workbook.styles->get(sheet->style_id_at(row, col)) : Style{};
  const TableStyleColors colors = table_style_colors(table.style);
  const bool own_fill = s.fill.pattern != FillPattern::None;
  const bool own_font_auto = s.font.color.is_auto();
  const RangeRef& r = table.range;
  const bool header = table.header_row && row == r.start.row;
  // The header test wins, so a one-row table with both flags is drawn as a header.
  const bool totals = !header && table.totals_row && row == r.end.row;

  if (header) {
    if (!own_fill && colors.header_fill) s.fill = solid(*colors.header_fill);
    if (own_font_auto && colors.header_font) s.font.color = *colors.header_font;
    s.font.bold = s.font.bold || colors.header_bold;
    if (colors.header_rule) s.borders.bottom = BorderLine{BorderLineStyle::Thin, *colors.header_rule};
  } else if (totals) {
    s.font.bold = true;
    if (colors.totals_rule) s.borders.top = BorderLine{BorderLineStyle::Double, *colors.totals_rule};
  } else {
    const uint32_t first_data = r.start.row + (table.header_row ? 1 : 0);
    // Counted from the first data row: with the header in row 0, rows 1, 3 and 5 get even values
    // and the band fill.
    const uint32_t band = row > first_data ? row - first_data : 0;
    const uint32_t offset = col - r.start.col;
    if (table.banded_rows && band % 2 == 0) {
      if (!own_fill && colors.band_fill) s.fill = solid(*colors.band_fill);
    } else if (table.banded_cols) {
      // With both bandings on, only the odd row bands get here, so columns stripe the rows between
      // the filled ones.
      const std::optional<Color>& pick = offset % 2 == 0 ? colors.band_fill : colors.body_fill;
      if (!own_fill && pick) s.fill = solid(*pick);
    } else if (!own_fill && colors.body_fill) {
      s.fill = solid(*colors.body_fill);
    }
    // Closes the table at the bottom; with a totals row, the last row takes the branch above
    // instead.
    if (colors.header_rule && table.style.find("Light") != std::string::npos && row == r.end.row)
      s.borders.bottom = BorderLine{BorderLineStyle::Thin, *colors.header_rule};
  }
  if ((table.first_col && col == r.start.col) || (table.last_col && col == r.end.col)) s.font.bold = true;
  if (table.style.size() >= 14 && table.style.starts_with("TableStyleDark") && !header && own_font_auto)
    s.font.color = theme(0);
  return s;
}

}  // namespace tavix
