/*
 * Turns a cell's stored data into what gets painted: its effective style, colours, border strokes,
 * font, text position and substitute number text, plus the target of a fill drag. A cell's path
 * starts at drawn_cell_style, whose result supplies the style the colour, font and text functions
 * take. Those functions pass colours through resolve_colour, which needs the workbook's theme.
 * Nothing here keeps state between calls, and only draw_border_edge paints; the rest return values
 * for the caller to use.
 */
#include "src/grid/appearance.h"

#include <algorithm>
#include <cmath>

#include "sheet/engine/table_style.h"
#include "sheet/numfmt/digits.h"
#include "src/fonts/face_font.h"

namespace tavix::grid {

// Layers are applied in a fixed order: the cell's own style, then the table's, then the
// conditional format. The result's base points at the style the workbook's table returned, so it
// must not be used after that style is gone.
DrawnStyle drawn_cell_style(const Workbook& workbook, std::size_t sheet_index, const Sheet& sheet, uint32_t row,
                            uint32_t col, const CfEvaluator& cf) {
  DrawnStyle out;
  out.base = &workbook.styles->get(sheet.style_id_at(row, col));
  // A table cell shows the table's style laid over its own.
  for (const Table& table : sheet.tables) {
    // The first table that contains the cell decides; later ones are not looked at.
    if (!table.range.contains(CellRef{row, col})) continue;
    out.changed = effective_cell_style(workbook, sheet_index, table, row, col);
    break;
  }
  if (!cf) return out;
  out.cf = cf(sheet_index, sheet, row, col);
  if (!out.cf.present) return out;
  // This may refer to the value inside out.changed, which is why the new style is built in a
  // separate copy and moved in only at the end.
  const Style& under = out.changed ? *out.changed : *out.base;
  // A result that carries only a background, data bar, icon or hidden value needs no style copy;
  // the caller finds those in out.cf. Bold on an already bold cell changes nothing either.
  const bool changes = out.cf.fill.pattern != FillPattern::None || out.cf.font_colour ||
                       (out.cf.bold && !under.font.bold) || (out.cf.italic && !under.font.italic);
  if (!changes) return out;
  Style s = under;
  if (out.cf.fill.pattern != FillPattern::None) s.fill = out.cf.fill;
  if (out.cf.font_colour) s.font.color = *out.cf.font_colour;
  s.font.bold = s.font.bold || out.cf.bold;
  s.font.italic = s.font.italic || out.cf.italic;
  out.changed = std::move(s);
  return out;
}

std::optional<uint32_t> resolve_colour(const Color& colour, const Workbook& workbook) {
  const std::optional<Rgb8> rgb = colour.to_rgb(workbook.theme);
  if (!rgb) return std::nullopt;
  // Red goes in the high byte: r 0x12, g 0x34, b 0x56 give 0x123456.
  return (uint32_t{rgb->r} << 16) | (uint32_t{rgb->g} << 8) | uint32_t{rgb->b};
}

std::optional<uint32_t> style_fill_colour(const Style& style, const Workbook& workbook) {
  if (style.fill.pattern == FillPattern::None) return std::nullopt;
  if (auto fg = resolve_colour(style.fill.fg, workbook)) return fg;
  return resolve_colour(style.fill.bg, workbook);
}

BorderStrokes border_edge_strokes(const BorderLine& side, const Workbook& workbook, paint::Vec2 from, paint::Vec2 to) {
  using K = BorderStroke::Kind;
  BorderStrokes out;
  if (side.style == BorderLineStyle::None) return out;
  const Rgba colour = paint::opaque(resolve_colour(side.color, workbook).value_or(0x000000));
  auto one = [&](K kind, float width) {
    out.strokes[0] = {kind, from, to, width, colour};
    out.count = 1;
  };
  switch (side.style) {
    case BorderLineStyle::None:
      break;
    case BorderLineStyle::Thin:
      one(K::Solid, 1);
      break;
    case BorderLineStyle::Medium:
      one(K::Solid, 2);
      break;
    case BorderLineStyle::Thick:
      one(K::Solid, 3);
      break;
    case BorderLineStyle::Dashed:
    case BorderLineStyle::DashDot:
    case BorderLineStyle::DashDotDot:
      one(K::Dashed, 1);
      break;
    case BorderLineStyle::MediumDashed:
    case BorderLineStyle::MediumDashDot:
    case BorderLineStyle::MediumDashDotDot:
    case BorderLineStyle::SlantDashDot:
      one(K::Dashed, 2);
      break;
    case BorderLineStyle::Dotted:
    case BorderLineStyle::Hair:
      one(K::Dotted, 0.6f);
      break;
    case BorderLineStyle::Double: {
      // Equal x at both ends means a vertical side, so the pair is spread along x; otherwise along
      // y. A side from (10, 0) to (10, 20) gives lines at x 8.5 and 11.5.
      const bool vertical = std::abs(from.x - to.x) < 0.5f;
      const float dx = vertical ? 1.5f : 0.0f;
      const float dy = vertical ? 0.0f : 1.5f;
      out.strokes[0] = {K::Solid, {from.x - dx, from.y - dy}, {to.x - dx, to.y - dy}, 1, colour};
      out.strokes[1] = {K::Solid, {from.x + dx, from.y + dy}, {to.x + dx, to.y + dy}, 1, colour};
      out.count = 2;
      break;
    }
  }
  return out;
}

void draw_border_edge(paint::Painter& painter, const BorderLine& side, const Workbook& workbook, paint::Vec2 from,
                      paint::Vec2 to) {
  if (side.style == BorderLineStyle::None) return;
  const BorderStrokes strokes = border_edge_strokes(side, workbook, from, to);
  for (std::size_t i = 0; i < strokes.count; ++i) {
    const BorderStroke& s = strokes.strokes[i];
    switch (s.kind) {
      case BorderStroke::Kind::Solid:
        painter.line(s.from, s.to, s.colour, s.width);
        break;
      case BorderStroke::Kind::Dashed:
        paint::dashed_line(painter, s.from, s.to, s.colour, s.width, 4, 2);
        break;
      case BorderStroke::Kind::Dotted:
        paint::dotted_line(painter, s.from, s.to, s.colour, s.width, 2);
        break;
    }
  }
}

float cell_font_pixels(float points, float zoom) noexcept {
  // A size that is not a number draws at the smallest size, never at NaN.
  const float pt = std::isnan(points) ? 4.0f : std::clamp(points, 4.0f, 72.0f);
  // At zoom 1, 12 points give 16 pixels, and 200 points are first cut to 72 and give 96. The clamp
  // comes before the zoom, so the zoom can still take the result outside that range.
  return pt * 1.3333334f * zoom;
}

paint::FontSpec cell_font(const Style& style, float zoom) {
  // A font name with no known family falls back to family 0, so there is always a face to ask for.
  const std::size_t family = fonts::font_family_index(style.font.name).value_or(0);
  const fonts::FaceChoice face = fonts::ui_font_family(family, style.font.bold, style.font.italic);
  // Without a face table a cell's text stands upright.
  return fonts::face_font(face, style.font.bold, false, cell_font_pixels(style.font.size, zoom));
}

paint::TextJob cell_text_job(std::string text, const Style& style, const Workbook& workbook,
                             std::optional<Rgba> colour, float wrap_width, bool wraps, float zoom) {
  Rgba c = paint::opaque(kDefaultTextRgb);
  if (colour) {
    c = *colour;
  } else if (auto font_rgb = resolve_colour(style.font.color, workbook)) {
    c = paint::opaque(*font_rgb);
  }
  paint::TextJob job = paint::single_section_job(std::move(text), cell_font(style, zoom), c);
  job.sections[0].underline = style.font.underline != Underline::None;
  job.sections[0].strike = style.font.strike;
  // Without wrapping the job keeps the wrap width it was made with, and the argument is ignored.
  if (wraps) job.wrap_width = wrap_width;
  return job;
}

TextSide text_side(HAlign align, ValueKind kind) noexcept {
  switch (align) {
    case HAlign::Center:
    case HAlign::CenterAcross:
      return TextSide::Centre;
    case HAlign::Right:
      return TextSide::Right;
    case HAlign::Left:
    case HAlign::Fill:
    case HAlign::Justify:
    case HAlign::Distributed:
      return TextSide::Left;
    case HAlign::General:
      // Only General leaves the switch, so an explicit alignment wins over the value's kind.
      break;
  }
  if (kind == ValueKind::Number) return TextSide::Right;
  if (kind == ValueKind::Bool || kind == ValueKind::Error) return TextSide::Centre;
  return TextSide::Left;
}

paint::Vec2 place_cell_text(const paint::Rect& cell, paint::TextSize size, const Alignment& align, TextSide side) {
  // The indent pushes text away from the side it is aligned to, and centred text ignores it. With
  // a right edge of 100, a width of 30 and one level, right-aligned text starts at 100 - 4 - 30 -
  // 9 = 57.
  const float indent = static_cast<float>(align.indent) * 9;
  paint::Vec2 at;
  switch (side) {
    case TextSide::Centre:
      at.x = (cell.left + cell.right) / 2 - size.width / 2;
      break;
    case TextSide::Right:
      at.x = cell.right - 4 - size.width - indent;
      break;
    case TextSide::Left:
      at.x = cell.left + 4 + indent;
      break;
  }
  switch (align.v) {
    case VAlign::Top:
      at.y = cell.top + 2;
      break;
    case VAlign::Center:
    case VAlign::Justify:
    case VAlign::Distributed:
      at.y = (cell.top + cell.bottom) / 2 - size.height / 2;
      break;
    case VAlign::Bottom:
      at.y = cell.bottom - size.height - 2;
      break;
  }
  return at;
}

std::string number_in_room(double value, bool general_format, float room, float digit_width, float hash_width) {
  // How many characters of a width fit; NaN and negative rooms fit none.
  auto fitting = [room](float each) -> uint32_t {
    // Written as negated comparisons because NaN fails every comparison and so lands here too,
    // before the division.
    if (!(room > 0) || !(each > 0)) return 0;
    // The cap comes before the cast, since converting a float too large for the integer type is
    // undefined. A room of 50 with characters 7 wide fits 7.
    return static_cast<uint32_t>(std::min(std::floor(room / each), 255.0f));
  };
  if (general_format) {
    // An empty result means no form of the number fits in that many characters, and control falls
    // through to the hashes.
    if (std::optional<std::string> fitted = fit_general_text(value, std::min<uint32_t>(fitting(digit_width), 11)))
      return std::move(*fitted);
  }
  // A room of 50 with hashes 8 wide gives six. The minimum of one keeps a very narrow cell from
  // looking empty.
  return std::string(std::max<uint32_t>(fitting(hash_width), 1), '#');
}

float rotation_degrees(int16_t rotation) noexcept {
  if (rotation <= 0) return 0;
  if (rotation <= 90) return static_cast<float>(rotation);
  // A stored 135 becomes -45, a clockwise turn of 45 degrees.
  if (rotation <= 180) return -static_cast<float>(rotation - 90);
  return 90;
}

RangeRef fill_target_range(const RangeRef& source, uint32_t row, uint32_t col) noexcept {
  // The corners are put in order first, as the comparisons below need the end to be the bottom
  // right.
  const RangeRef s = RangeRef::from_corners(source.start.row, source.start.col, source.end.row, source.end.col);
  const uint32_t r1 = s.start.row, c1 = s.start.col, r2 = s.end.row, c2 = s.end.col;
  if (row > r2) {
    // Unsigned subtraction, which cannot wrap because row is already known to be greater than r2.
    const uint32_t dr = row - r2;
    // Only one direction ever grows. For a source ending at row 4, column 2, a pointer at (6, 7)
    // is 2 below and 5 right, so the range extends right to column 7; at (6, 4) both are 2 and it
    // extends down to row 6.
    if (col > c2 && dr < col - c2) return RangeRef::from_corners(r1, c1, r2, col);
    return RangeRef::from_corners(r1, c1, row, c2);
  }
  if (col > c2) return RangeRef::from_corners(r1, c1, r2, col);
  return s;
}

}  // namespace tavix::grid
