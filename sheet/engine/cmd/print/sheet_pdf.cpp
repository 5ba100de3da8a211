/*
 * Lays out print plans as PDF pages. layout_sheets_pdf walks the page order of each plan and
 * splits a page into up to four tiles: the body band, plus the repeated title rows, title columns
 * and their corner. draw_tile collects the cells worth drawing and paints them in passes, fills
 * before borders before text, so that later passes lie on top; headings, floating objects and the
 * header and footer follow. PageContext carries what the passes share, and TileScratch keeps its
 * lists between the tiles of a sheet. Coordinates are points with y growing downwards, and a sheet
 * pixel is `k` points.
 */
#include "sheet/engine/cmd/print/sheet_pdf.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/text/utf8.h"
#include "sheet/engine/cmd/print/header_footer.h"
#include "sheet/engine/cmd/print/sheet_pdf_objects.h"
#include "sheet/engine/list_helpers.h"
#include "sheet/engine/queries.h"
#include "sheet/engine/table_style.h"
#include "sheet/numfmt/digits.h"
#include "sheet/numfmt/render.h"
#include "sheet/pdf/std_fonts.h"

namespace tavix {

namespace {

constexpr PdfRgb kGridGrey{0xB0, 0xB0, 0xB0};
constexpr PdfRgb kHeadingFill{0xF2, 0xF2, 0xF2};
constexpr PdfRgb kHeadingLine{0xA0, 0xA0, 0xA0};
constexpr PdfRgb kHeadingText{0x40, 0x40, 0x40};
constexpr PdfRgb kWhite{0xFF, 0xFF, 0xFF};
constexpr PdfRgb kBlack{0, 0, 0};
// Tiles of more cells than this visit the stored cells only.
constexpr uint64_t kDenseTileCells = 60'000;
// Bounds how far overflowing text looks for empty neighbours, in points on each side.
constexpr double kMaxWalkPoints = 20'000;

PdfRgb pdf_rgb(Rgb8 c) { return {c.r, c.g, c.b}; }

}  // namespace

double sheet_column_edge(const Sheet& sheet, uint32_t col) {
  // The edge after the last column lies past the sheet's last offset.
  if (col > kMaxCol) return sheet.column_offset(kMaxCol) + sheet.column_width(kMaxCol);
  return sheet.column_offset(col);
}
// Accepts kMaxRow + 1, which gives the bottom of the last row, so a caller can ask for the edge
// after any row.
double sheet_row_edge(const Sheet& sheet, uint32_t row) {
  if (row > kMaxRow) return sheet.row_offset(kMaxRow) + sheet.row_height(kMaxRow);
  return sheet.row_offset(row);
}

namespace {

// An explicit colour counts as set even without a line style; draw_cell_border still draws nothing
// for a line whose style is None.
bool line_set(const BorderLine& line) { return line.style != BorderLineStyle::None || !line.color.is_auto(); }

}  // namespace

PageRect cell_rect(const PageTile& tile, const RangeRef& range) {
  const PageGridRect r = page_grid_rect(tile, range);
  return {r.left, r.top, r.width, r.height};
}

// Resolves a cell's look in layers: the table's effective style or the cell's own, then the
// conditional format over it, then one flat fill colour. The row and column of the result are left
// to the caller, and draw_cell_text relies on them. A null cache skips conditional formats.
CellPrintStyle cell_print_style(const Workbook& workbook, std::size_t sheet_index, const Sheet& sheet, uint32_t row,
                                uint32_t col, CondFormatStatsCache* cache) {
  CellPrintStyle out;
  const Table* table = sheet.table_at(row, col);
  out.style = table != nullptr ? effective_cell_style(workbook, sheet_index, *table, row, col)
                               : workbook.styles->get(sheet.style_id_at(row, col));
  Style& s = out.style;
  if (cache != nullptr) {
    out.cond = evaluate_cell_conditional_formats(*cache, workbook, sheet_index, row, col);
    if (out.cond && out.cond->style) {
      const Style& d = *out.cond->style;
      // Only what the conditional format sets replaces the cell's style. Bold, italic and strike
      // are combined with OR, so a format can add them but not remove them.
      if (d.fill.pattern != FillPattern::None) s.fill = d.fill;
      if (!d.font.color.is_auto()) s.font.color = d.font.color;
      s.font.bold = s.font.bold || d.font.bold;
      s.font.italic = s.font.italic || d.font.italic;
      s.font.strike = s.font.strike || d.font.strike;
      if (d.font.underline != Underline::None) s.font.underline = d.font.underline;
      // Sides in order; the first the format leaves unset ends the takeover.
      for (auto side : {&Borders::left, &Borders::right, &Borders::top, &Borders::bottom}) {
        if ((d.borders.*side).style == BorderLineStyle::None) break;
        s.borders.*side = d.borders.*side;
      }
    }
  }
  // A colour scale wins over the cell's fill, including a fill that came from the conditional
  // format's own style.
  if (out.cond && out.cond->color_scale) {
    out.fill = *out.cond->color_scale;
  } else if (s.fill.pattern == FillPattern::Solid) {
    out.fill = s.fill.fg.to_rgb(workbook.theme);
  } else if (s.fill.pattern != FillPattern::None) {
    // A pattern prints as the blend of a quarter of its colour over the
    // background: the PDF has no patterns.
    const Rgb8 fg = s.fill.fg.to_rgb(workbook.theme).value_or(Rgb8{0, 0, 0});
    const Rgb8 bg = s.fill.bg.to_rgb(workbook.theme).value_or(Rgb8{255, 255, 255});
    // Black over white gives (0 + 3 * 255) / 4 = 191 per channel. The sum is done in int, so it
    // does not overflow a byte.
    const auto mix = [](uint8_t f, uint8_t b) { return static_cast<uint8_t>((f + 3 * b) / 4); };
    out.fill = Rgb8{mix(fg.r, bg.r), mix(fg.g, bg.g), mix(fg.b, bg.b)};
  }
  return out;
}

// Greedy wrap: each newline starts a paragraph, and words join the current line while it still
// fits. With room for six equal characters, "aaa bb cc" becomes "aaa bb" and "cc". Spaces at the
// start of a line are dropped, while repeated spaces within a line are kept. Very long text is cut
// off soon after kMaxLines lines.
std::vector<std::string> wrap_text_lines(std::string_view text, StdFont font, float size, float max_width) {
  std::vector<std::string> lines;
  constexpr size_t kMaxLines = 2000;
  const auto width = [&](std::string_view s) { return text_width(font, s, size); };
  size_t para_start = 0;
  while (true) {
    const size_t nl = text.find('\n', para_start);
    const std::string_view para =
        text.substr(para_start, nl == std::string_view::npos ? std::string_view::npos : nl - para_start);
    std::string line;
    size_t word_start = 0;
    while (true) {
      const size_t sp = para.find(' ', word_start);
      const std::string_view word =
          para.substr(word_start, sp == std::string_view::npos ? std::string_view::npos : sp - word_start);
      // An empty line takes the word without a width test; the loop below cuts it if it is too
      // wide.
      if (line.empty()) {
        line = word;
      } else {
        std::string candidate = line + ' ' + std::string(word);
        if (width(candidate) <= max_width) {
          line = std::move(candidate);
        } else {
          lines.push_back(std::move(line));
          line = word;
        }
      }
      // A line wider than the room is cut between characters.
      while (width(line) > max_width && utf8::count(line) > 1) {
        size_t cut = utf8::decode(line, 0).length;  // at least one character
        float w = text_width(font, line.substr(0, cut), size);
        while (cut < line.size()) {
          const size_t next = cut + utf8::decode(line, cut).length;
          // Character widths are in thousandths of the font size: 500 units at 12 points are 6
          // points.
          w += static_cast<float>(char_width_units(font, utf8::decode(line, cut).code)) * size / 1000.0f;
          if (w > max_width) break;
          cut = next;
        }
        lines.push_back(line.substr(0, cut));
        line.erase(0, cut);
      }
      // Checked once per word, so the result may hold somewhat more than the limit.
      if (lines.size() > kMaxLines) return lines;
      if (sp == std::string_view::npos) break;
      word_start = sp + 1;
    }
    // Pushed even when empty, so blank lines keep their height and empty text still gives one
    // line.
    lines.push_back(std::move(line));
    if (nl == std::string_view::npos) break;
    para_start = nl + 1;
  }
  return lines;
}

namespace {

struct DrawnCell {
  CellPrintStyle style;
  std::optional<RangeRef> merge;  // set for a merged area's top-left
  PageRect rect;
};

// Lists one tile fills and the next reuses, so a document of thousands of
// tiles does not allocate (and fault in) them afresh for each.
struct TileScratch {
  std::vector<RangeRef> merges;
  std::vector<CellRef> positions;
  std::vector<DrawnCell> drawn;
  // The family of the font name met last: most cells share one name.
  std::string font_name;
  FontFamily font_family = font_family_for("");

  // Remembers the last name only; a run of cells with one font costs a single lookup.
  FontFamily family_for(const std::string& name) {
    if (name != font_name) {
      font_name = name;
      font_family = font_family_for(name);
    }
    return font_family;
  }
};

// Everything one page's passes share.
struct PageContext {
  // Holds references, so it must not outlive the page, plan, sheet and scratch it was built from.
  PdfPage& page;
  const SheetPrintPlan& plan;
  const Workbook& workbook;
  const Sheet& sheet;
  // Null when the sheet has no conditional formats.
  CondFormatStatsCache* cache;
  // Points per sheet pixel, the plan's scale times 0.75: at scale 1 a 20-pixel row is 15 points
  // high.
  float k;
  float left, top;  // the heading column's and heading row's start
  TileScratch& scratch;
};

float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Two switches: the first picks the width, the second the dash pattern. With k = 0.75, thin lines
// are 0.75 points wide, medium ones 1.5 and thick ones 2.25.
void draw_cell_border(PdfPage& page, const Workbook& workbook, const BorderLine& line, float x1, float y1, float x2,
                      float y2, float k) {
  using S = BorderLineStyle;
  if (line.style == S::None) return;
  const PdfRgb color = pdf_rgb(line.color.to_rgb(workbook.theme).value_or(Rgb8{0, 0, 0}));
  float width = k;
  switch (line.style) {
    case S::Medium:
    case S::MediumDashed:
    case S::MediumDashDot:
    case S::MediumDashDotDot:
    case S::SlantDashDot: width = 2 * k; break;
    case S::Thick: width = 3 * k; break;
    default: break;
  }
  // Keeps lines visible at small scales and stops them swelling at large ones.
  width = clampf(width, 0.25f, 6.0f);
  // Dash lengths are multiples of this unit; the floor keeps them from shrinking towards zero. At
  // k = 0.75 a dashed line runs 3 points on and 1.5 off.
  const float u = std::max(k, 0.2f);
  switch (line.style) {
    case S::Thin:
    case S::Medium:
    case S::Thick: draw_line(page, color, x1, y1, x2, y2, width); return;
    case S::Double: {
      const float w2 = std::max(0.75f * k, 0.2f);
      // The two strokes of a double line sit one pixel either side of the edge: above and below a
      // horizontal line, left and right of a vertical or diagonal one.
      if (std::fabs(y1 - y2) < 0.001f) {
        draw_line(page, color, x1, y1 - k, x2, y2 - k, w2);
        draw_line(page, color, x1, y1 + k, x2, y2 + k, w2);
      } else {
        draw_line(page, color, x1 - k, y1, x2 - k, y2, w2);
        draw_line(page, color, x1 + k, y1, x2 + k, y2, w2);
      }
      return;
    }
    case S::Dashed:
    case S::MediumDashed: {
      const float d[] = {4 * u, 2 * u};
      draw_dashed_line(page, color, x1, y1, x2, y2, width, d);
      return;
    }
    case S::Dotted: {
      const float d[] = {u, u};
      draw_dashed_line(page, color, x1, y1, x2, y2, width, d);
      return;
    }
    case S::Hair: {
      const float d[] = {0.75f * u, 0.75f * u};
      draw_dashed_line(page, color, x1, y1, x2, y2, width, d);
      return;
    }
    case S::DashDot:
    case S::MediumDashDot:
    case S::SlantDashDot: {
      const float d[] = {4 * u, 1.5f * u, u, 1.5f * u};
      draw_dashed_line(page, color, x1, y1, x2, y2, width, d);
      return;
    }
    case S::DashDotDot:
    case S::MediumDashDotDot: {
      const float d[] = {4 * u, 1.5f * u, u, 1.5f * u, u, 1.5f * u};
      draw_dashed_line(page, color, x1, y1, x2, y2, width, d);
      return;
    }
    case S::None: return;
  }
}

// Colours named by a number format. Green is the half-bright one, and kinds not listed here print
// black.
PdfRgb format_color_rgb(FormatColor c) {
  using K = FormatColor::Kind;
  switch (c.kind) {
    case K::Blue: return {0, 0, 0xFF};
    case K::Cyan: return {0, 0xFF, 0xFF};
    case K::Green: return {0, 0x80, 0};
    case K::Magenta: return {0xFF, 0, 0xFF};
    case K::Red: return {0xFF, 0, 0};
    case K::White: return {0xFF, 0xFF, 0xFF};
    case K::Yellow: return {0xFF, 0xFF, 0};
    default: return kBlack;
  }
}

// As many '#' as fit, from 1 to 255: 32 points of room and a 5-point '#' give 6. A cell with no
// room still gets one, which the clip then cuts.
std::string repeat_hash(float available, StdFont font, float size) {
  const float hash = std::max(text_width(font, "#", size), 0.1f);
  const auto n = static_cast<size_t>(std::clamp(std::floor(available / hash), 1.0f, 255.0f));
  return std::string(n, '#');
}

bool in_any(const std::vector<RangeRef>& ranges, uint32_t row, uint32_t col) {
  return std::any_of(ranges.begin(), ranges.end(), [&](const RangeRef& r) { return r.contains({row, col}); });
}

// The cell's text (Part of the content pass): chosen, fitted, aligned,
// run over empty neighbours and drawn clipped to its row and the tile.
void draw_cell_text(const PageContext& pc, const PageTile& tile, const CellPrintStyle& cs, PageRect r, bool merged,
                    const std::vector<RangeRef>& merges) {
  const Sheet& sheet = pc.sheet;
  const Value value = sheet.value_at(cs.row, cs.col);
  if (value.is_empty()) return;
  if (cs.cond && cs.cond->hide_value) return;
  // Hides numeric zeros only; text that reads "0" still prints.
  if (!sheet.show_zeros && value.is_number() && value.as_number() == 0) return;
  const float k = pc.k;
  const Style& st = cs.style;
  // The stored size is clamped before scaling, so a size of 11 at scale 0.5 prints at 5.5 points.
  float size = clampf(st.font.size, 1, 409) * pc.plan.scale;
  const StdFont font = std_font(pc.scratch.family_for(st.font.name), st.font.bold, st.font.italic);
  const float indent = static_cast<float>(st.align.indent) * 9.0f * k;
  // The room for text is the cell less two pixels of padding on each side and the indent of nine
  // pixels per level.
  const float available = std::max(r.w - 4 * k - indent, 0.0f);
  const bool date1904 = pc.workbook.date_system == DateSystem::D1904;

  // A number under the plain "General" format is fitted to the room below
  // and has no format colour: it needs no formatting here.
  const bool general_number = st.num_fmt.view() == "General" && !sheet.show_formulas && value.is_number();
  PdfRgb color = pdf_rgb(st.font.color.to_rgb(pc.workbook.theme).value_or(Rgb8{0, 0, 0}));
  if (!general_number) {
    const Shared<ParsedFormat> format = parsed_number_format(st.num_fmt.view());
    const FormattedValue formatted = format_value(value, *format, date1904);
    // A conditional format's font colour is already in the cell style, and it must win over a
    // colour named by the number format.
    const bool cf_font_color = cs.cond && cs.cond->style && !cs.cond->style->font.color.is_auto();
    if (formatted.color && !cf_font_color) color = format_color_rgb(*formatted.color);
  }

  std::string text;
  if (general_number) {
    const float zero = std::max(text_width(font, "0", size), 0.1f);
    // The room is measured in zeros, between 1 and 11 characters: 30 points with a 6-point "0"
    // allow five. When no text of that length can be made, '#' fills the room instead.
    const auto n = static_cast<uint32_t>(std::max(std::floor(available / zero), 1.0f));
    auto fitted = fit_general_text(value.as_number(), std::min<uint32_t>(n, 11));
    text = fitted ? std::move(*fitted) : std::string(std::min<uint32_t>(n, 255), '#');
  } else if (sheet.show_formulas) {
    text = grid_cell_text(pc.workbook, sheet, cs.row, cs.col);
  } else {
    text = cell_display_text(pc.workbook, sheet, cs.row, cs.col);
  }
  const bool wrap = st.align.wrap;
  // Unwrapped text prints on one line, so line breaks become spaces before the width is measured.
  if (!wrap) std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');

  float w_text = text_width(font, text, size);
  // Width grows in proportion to the size: 80 points of text at size 12 in 60 points of room
  // shrink to size 9. The size stops at 1 point.
  if (!wrap && st.align.shrink && w_text > available && w_text > 0) {
    size = std::max(1.0f, available * size / w_text);
    w_text = text_width(font, text, size);
  }
  // A number is not cut off, since the digits left would read as a different number; it turns into
  // '#'. This comes after shrinking, which may have made it fit. The 0.01 absorbs rounding in the
  // widths.
  if (value.is_number() && !wrap && available + 0.01f < w_text && !sheet.show_formulas) {
    text = repeat_hash(available, font, size);
    w_text = text_width(font, text, size);
  }

  int align = 1;  // 1 left, 2 centre, 3 right
  switch (st.align.h) {
    case HAlign::Center:
    case HAlign::CenterAcross:
    case HAlign::Distributed: align = 2; break;
    case HAlign::Right: align = 3; break;
    case HAlign::General:
      // Without an explicit alignment the value decides: numbers go right, booleans and errors to
      // the centre, text left.
      align = value.is_number() ? 3 : (value.is_bool() || value.is_error()) ? 2 : 1;
      break;
    default: align = 1; break;
  }

  const int16_t rotation = st.align.rotation;
  std::vector<std::string> lines;
  // At a slanted angle, wrapped text is reduced to its first line. The trailing '\r' of a CRLF
  // break is removed as well.
  if (wrap && rotation != 0 && rotation != 90 && rotation != -90 && rotation != 255) {
    std::string_view first = text;
    first = first.substr(0, first.find('\n'));
    if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
    lines.emplace_back(first);
  } else if (wrap) {
    // Text turned by 90 degrees runs along the cell's height, so that is what its lines wrap to.
    // The room is at least one font size.
    const float room = (rotation == 90 || rotation == -90) ? std::max(size, r.h - 4 * k) : std::max(size, available);
    lines = wrap_text_lines(text, font, size, room);
  } else {
    lines.push_back(text);
  }
  const float lh = 1.2f * size;
  const auto n = static_cast<float>(std::max<size_t>(lines.size(), 1));
  float baseline = 0;
  // Baseline of the first line; later lines follow below, one `lh` apart. Bottom alignment
  // therefore lifts it by n - 1 lines. For a cell ending at y = 115 with k = 0.75 and one line of
  // size 11, it is 115 - 1.5 - 2.42 = 111.08.
  switch (st.align.v) {
    case VAlign::Top: baseline = r.y + 2 * k + 0.8f * size; break;
    case VAlign::Bottom: baseline = r.y + r.h - 2 * k - 0.22f * size - (n - 1) * lh; break;
    default: baseline = r.y + (r.h - n * lh) / 2 + lh / 2 + 0.33f * size; break;
  }

  // Room to the right of a CenterAcross cell: the following empty cells of
  // the same alignment.
  float span = 0;
  if (st.align.h == HAlign::CenterAcross && !merged && rotation == 0 && !wrap) {
    double px = 0;
    for (uint32_t c = cs.col + 1; c <= kMaxCol; ++c) {
      if (!sheet.value_at(cs.row, c).is_empty() || in_any(merges, cs.row, c)) break;
      if (pc.workbook.styles->get(sheet.style_id_at(cs.row, c)).align.h != HAlign::CenterAcross) break;
      px += sheet.column_width(c);
      // Caps the walk, which could otherwise cross the whole row.
      if (px >= 20'000) break;
    }
    span = static_cast<float>(px) * k;
  }

  float text_left = r.x, text_right = r.x + r.w + span;
  // Only text, booleans and errors may run into neighbours. Numbers were fitted or hashed above,
  // merged and wrapped cells keep to their own box, and centre-across cells already have their
  // span.
  if (!value.is_number() && !merged && !wrap && rotation != 90 && rotation != -90 && span == 0) {
    const float need = w_text + 4 * k + indent;
    if (need > r.w) {
      const float excess = need - r.w;
      // Takes whole empty columns until `share` is covered, and stops at a filled cell, a merged
      // area or the sheet's edge. An excess of 30 points over neighbours 48 points wide takes one
      // column. The signed 64-bit index lets the leftward walk step below 0 and end.
      const auto walk = [&](bool rightward, float share) {
        double passed = 0;
        int64_t c = static_cast<int64_t>(cs.col) + (rightward ? 1 : -1);
        while (c >= 0 && c <= kMaxCol && passed < share) {
          const auto col = static_cast<uint32_t>(c);
          if (!sheet.value_at(cs.row, col).is_empty() || in_any(merges, cs.row, col)) break;
          passed += sheet.column_width(col) * k;
          if (passed > kMaxWalkPoints) break;
          c += rightward ? 1 : -1;
        }
        return static_cast<float>(passed);
      };
      // This widens the clip, not the text position. Centred text spills half to each side, and a
      // blocked side does not pass its share to the other.
      if (align == 2) {
        text_left -= walk(false, excess / 2);
        text_right += walk(true, excess / 2);
      } else if (align == 3) {
        text_left -= walk(false, excess);
      } else {
        text_right += walk(true, excess);
      }
    }
  }

  PdfPage& page = pc.page;
  // Opens the clip that restore_state ends below; a return in between would leave the clip on for
  // the rest of the page.
  save_state(page);
  // The clip also stops at the tile's edges, so overflow cannot print over title columns or
  // headings.
  const float clip_left = std::max(tile.col_lefts.front(), text_left);
  clip_rect(page, clip_left, r.y, std::max(0.0f, std::min(tile.col_lefts.back(), text_right) - clip_left), r.h);
  // Value 255 stacks the characters upright, each centred in the cell, and ends below the cell's
  // bottom or after 500 characters.
  if (rotation == 255) {
    std::string joined;
    for (const std::string& l : lines) joined += l;
    float y = r.y + 2 * k + 0.8f * size;
    size_t count = 0;
    for (size_t pos = 0; pos < joined.size() && count < 500; ++count) {
      const utf8::Decoded d = utf8::decode(joined, pos);
      const std::string_view ch(joined.data() + pos, d.length);
      pos += d.length;
      draw_text(page, font, color, ch, r.x + (r.w - text_width(font, ch, size)) / 2, y, size);
      y += lh;
      if (y > r.y + r.h + lh) break;
    }
  } else if (rotation != 0) {
    const float a = static_cast<float>(std::clamp<int>(rotation, -90, 90));
    // The drawing call takes radians with the opposite sign: 45 degrees becomes about -0.785.
    const float angle = -a * std::numbers::pi_v<float> / 180.0f;
    const float sin_a = std::sin(a * std::numbers::pi_v<float> / 180.0f);
    for (size_t i = 0; i < lines.size(); ++i) {
      const float fi = static_cast<float>(i);
      // Positive angles start at the bottom and place further lines to the right. Negative angles
      // start at the top with the first line rightmost: of three lines, the first is offset by two
      // line heights.
      if (a > 0) {
        draw_text_rotated(page, font, color, lines[i], r.x + 2 * k + sin_a * 0.8f * size + fi * lh, r.y + r.h - 2 * k,
                          size, angle);
      } else {
        draw_text_rotated(page, font, color, lines[i], r.x + 2 * k + (n - 1 - fi) * lh, r.y + 2 * k + 0.8f * size,
                          size, angle);
      }
    }
  } else {
    for (size_t i = 0; i < lines.size(); ++i) {
      const float yi = baseline + static_cast<float>(i) * lh;
      // Skips lines that fall wholly outside the cell and would be clipped anyway.
      if (yi < r.y - lh || yi - size > r.y + r.h) continue;
      const float wi = text_width(font, lines[i], size);
      float x = r.x + 2 * k + indent;
      if (align == 3) x = r.x + r.w - 2 * k - wi - indent;
      // Centring uses the cell plus its centre-across span; for other cells the span is 0.
      if (align == 2) x = r.x + (r.w + span - wi) / 2;
      draw_text(page, font, color, lines[i], x, yi, size);
      const float line_w = std::max(0.06f * size, 0.2f);
      // Underline and strike offsets follow the font size, and they are drawn for unrotated text
      // only.
      if (st.font.underline != Underline::None) {
        draw_line(page, color, x, yi + 0.12f * size, x + wi, yi + 0.12f * size, line_w);
        if (st.font.underline == Underline::Double || st.font.underline == Underline::DoubleAccounting)
          draw_line(page, color, x, yi + 0.24f * size, x + wi, yi + 0.24f * size, line_w);
      }
      if (st.font.strike) draw_line(page, color, x, yi - 0.3f * size, x + wi, yi - 0.3f * size, line_w);
    }
  }
  restore_state(page);
}

// Draws one rectangle of cells: gather merged areas and positions, resolve styles into `drawn`,
// then paint in passes over that list. The scratch lists are cleared on entry, so nothing carries
// over from the previous tile except their capacity.
void draw_tile(const PageContext& pc, const PageTile& tile) {
  const Sheet& sheet = pc.sheet;
  const RangeRef range = RangeRef::from_corners(tile.first_row, tile.first_col, tile.last_row, tile.last_col);
  std::vector<RangeRef>& merges = pc.scratch.merges;
  merges.clear();
  // An area that merely touches the tile counts, even if its top-left cell lies on another page,
  // so its visible part still prints.
  for (const RangeRef& m : sheet.merges)
    if (RangeRef::intersect(m, range)) merges.push_back(m);

  std::vector<CellRef>& positions = pc.scratch.positions;
  positions.clear();
  // A tile of 1,000 rows by 60 columns is exactly at the limit and still visits every position;
  // one more column switches to stored cells and spills.
  const uint64_t cells = range.rows() * range.cols();
  if (cells > kDenseTileCells) {
    for (const CellEntry& e : sheet.cells.iter_range(range)) positions.push_back({e.row, e.col});
    for (const auto& [anchor, spill] : sheet.spill_ranges) {
      const auto common = RangeRef::intersect(spill, range);
      if (!common) continue;
      // Spilled results are bounded by the sheet's own results; a spill
      // over a huge area is still walked only where the tile lies.
      for (uint32_t r = common->start.row; r <= common->end.row; ++r)
        for (uint32_t c = common->start.col; c <= common->end.col; ++c) positions.push_back({r, c});
    }
    std::sort(positions.begin(), positions.end());
    // A spilled cell may also be stored. Without removing duplicates, it would be drawn twice.
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    // Cells in merged areas are left out here, because the area is drawn once from its top-left
    // cell.
    std::erase_if(positions, [&](CellRef p) { return in_any(merges, p.row, p.col); });
  } else {
    // A bounded tile: every position outside the merged areas, row by row.
    positions = cells_outside_ranges(range, merges);
  }

  // A conditional format can colour an empty, unstyled cell, so the quick exit below is off when
  // the sheet has such formats.
  const bool any_cf = !sheet.cond_formats.empty();
  std::vector<DrawnCell>& drawn = pc.scratch.drawn;
  drawn.clear();
  // Filters in two steps: a cheap test on the raw cell first, then a second one on the resolved
  // style. Merged areas and picture cells pass both.
  const auto consider = [&](CellRef p, std::optional<RangeRef> merge) {
    const bool picture = !sheet.cell_pictures.empty() && sheet.cell_pictures.contains(p);
    if (!merge && !any_cf && !picture && sheet.value_at(p.row, p.col).is_empty() &&
        sheet.style_id_at(p.row, p.col) == 0 && sheet.table_at(p.row, p.col) == nullptr)
      return;
    CellPrintStyle cs = cell_print_style(pc.workbook, pc.plan.sheet_index, sheet, p.row, p.col, pc.cache);
    cs.row = p.row;
    cs.col = p.col;
    const Borders& b = cs.style.borders;
    if (!cs.fill && !cs.cond && !merge && !picture && sheet.value_at(p.row, p.col).is_empty() && !line_set(b.left) &&
        !line_set(b.right) && !line_set(b.top) && !line_set(b.bottom) && !line_set(b.diag_down) && !line_set(b.diag_up))
      return;
    const PageRect rect = cell_rect(tile, merge.value_or(RangeRef::single(p)));
    // Drops cells with no size, such as those in zero-height rows; written as a negation, the test
    // also rejects NaN.
    if (!(rect.w > 0) || !(rect.h > 0)) return;
    drawn.push_back({std::move(cs), merge, rect});
  };
  for (CellRef p : positions) consider(p, std::nullopt);
  // Added after the single cells, with the top-left cell giving the value and style for the whole
  // area.
  for (const RangeRef& m : merges) consider(m.start, m);

  PdfPage& page = pc.page;
  save_state(page);
  const float x0 = tile.col_lefts.front(), x1 = tile.col_lefts.back();
  const float y0 = tile.row_tops.front(), y1 = tile.row_tops.back();
  // A merged area reaching past the tile is cut here at the tile's edge.
  clip_rect(page, x0, y0, x1 - x0, y1 - y0);

  const bool gridlines = pc.plan.settings_copy.gridlines;
  const float grid_w = clampf(0.35f * pc.plan.scale, 0.1f, 0.5f);
  // Gridlines go first, so cell fills cover them.
  if (gridlines) {
    for (float x : tile.col_lefts) draw_line(page, kGridGrey, x, y0, x, y1, grid_w);
    for (float y : tile.row_tops) draw_line(page, kGridGrey, x0, y, x1, y, grid_w);
  }
  const float k = pc.k;
  for (const DrawnCell& d : drawn) {
    const PageRect& r = d.rect;
    if (d.style.fill) fill_rect(page, pdf_rgb(*d.style.fill), r.x, r.y, r.w, r.h);
    if (d.merge && gridlines) {
      // White hides the gridlines running through an unfilled merged area; the outline is then
      // drawn again around it.
      if (!d.style.fill) fill_rect(page, kWhite, r.x, r.y, r.w, r.h);
      stroke_rect(page, kGridGrey, r.x, r.y, r.w, r.h, grid_w);
    }
    if (d.style.cond && d.style.cond->data_bar) {
      // The bar length is a fraction of the cell less 1.5 pixels on each side: at k = 0.75, half
      // of a 60-point cell gives (60 - 2.25) * 0.5 = 28.875 points.
      const float f = clampf(d.style.cond->data_bar->length, 0, 1);
      fill_rect(page, pdf_rgb(d.style.cond->data_bar->color), r.x + 1.5f * k, r.y + 1.5f * k,
                std::max(0.0f, (r.w - 3 * k) * f), std::max(0.0f, r.h - 3 * k));
    }
  }
  // A separate pass, since a neighbour's fill painted later would cover half of a shared border.
  for (const DrawnCell& d : drawn) {
    const PageRect& r = d.rect;
    const Borders& b = d.style.style.borders;
    BorderLine right = b.right, bottom = b.bottom;
    // A merged area takes its right border from the last cell of its top row and its bottom border
    // from the first cell of its bottom row; the other sides come from the top-left cell.
    if (d.merge) {
      right = pc.workbook.styles->get(sheet.style_id_at(d.merge->start.row, d.merge->end.col)).borders.right;
      bottom = pc.workbook.styles->get(sheet.style_id_at(d.merge->end.row, d.merge->start.col)).borders.bottom;
    }
    draw_cell_border(page, pc.workbook, b.top, r.x, r.y, r.x + r.w, r.y, k);
    draw_cell_border(page, pc.workbook, bottom, r.x, r.y + r.h, r.x + r.w, r.y + r.h, k);
    draw_cell_border(page, pc.workbook, b.left, r.x, r.y, r.x, r.y + r.h, k);
    draw_cell_border(page, pc.workbook, right, r.x + r.w, r.y, r.x + r.w, r.y + r.h, k);
    draw_cell_border(page, pc.workbook, b.diag_down, r.x, r.y, r.x + r.w, r.y + r.h, k);
    draw_cell_border(page, pc.workbook, b.diag_up, r.x, r.y + r.h, r.x + r.w, r.y, k);
  }
  // Text comes last, because it may run over the fills and borders of empty neighbours.
  for (const DrawnCell& d : drawn) {
    // A cell holding a picture never prints its value, drawn or not.
    if (auto picture = sheet.cell_pictures.find(CellRef{d.style.row, d.style.col});
        picture != sheet.cell_pictures.end()) {
      // A null picture draws nothing, yet the cell's value is still skipped.
      if (picture->second) draw_cell_picture(page, *picture->second, d.rect, k);
      continue;
    }
    draw_cell_text(pc, tile, d.style, d.rect, d.merge.has_value(), merges);
  }
  restore_state(page);
}

// Letters belong above the page's first row of tiles and numbers beside its first column, which
// the two flags select. The strips are placed from pc.top and pc.left, while the lengths follow
// the tile's edges, so headings line up with the cells.
void draw_tile_headings(const PageContext& pc, const PageTile& tile, bool column_letters_row, bool row_numbers_col) {
  if (!pc.plan.settings_copy.headings) return;
  const float scale = std::max(pc.plan.scale, 0.1f);
  const float size = 9 * scale;
  const float line = clampf(0.35f * scale, 0.1f, 0.5f);
  const float hh = pc.plan.heading_height * pc.k;
  const float hw = pc.plan.heading_width * pc.k;
  PdfPage& page = pc.page;
  if (column_letters_row) {
    for (uint32_t i = 0; i + 1 < tile.col_lefts.size(); ++i) {
      const float x = tile.col_lefts[i], w = tile.col_lefts[i + 1] - x;
      // Columns without width get no heading, so letters can skip, as from B to D.
      if (!(w > 0)) continue;
      fill_rect(page, kHeadingFill, x, pc.top, w, hh);
      stroke_rect(page, kHeadingLine, x, pc.top, w, hh, line);
      const std::string letters = column_letters(tile.first_col + i);
      draw_text(page, 0, kHeadingText, letters, x + (w - text_width(0, letters, size)) / 2,
                pc.top + hh / 2 + 0.35f * size, size);
    }
  }
  if (row_numbers_col) {
    for (uint32_t i = 0; i + 1 < tile.row_tops.size(); ++i) {
      const float y = tile.row_tops[i], h = tile.row_tops[i + 1] - y;
      if (!(h > 0)) continue;
      fill_rect(page, kHeadingFill, pc.left, y, hw, h);
      stroke_rect(page, kHeadingLine, pc.left, y, hw, h, line);
      // Row indexes start at 0 and printed numbers at 1; the sum is 64-bit so that it cannot wrap.
      const std::string number = std::to_string(uint64_t{tile.first_row} + i + 1);
      draw_text(page, 0, kHeadingText, number, pc.left + (hw - text_width(0, number, size)) / 2,
                y + h / 2 + 0.35f * size, size);
    }
  }
}

using LineRange = std::pair<uint32_t, uint32_t>;

// The title lines above a band, then the band.
std::vector<LineRange> page_lines(bool has_titles, uint32_t title_first, uint32_t title_last, LineRange band) {
  std::vector<LineRange> out;
  // The same rule by which cut_bands reserves room, and the two must agree or pages overflow.
  // Titles 0..4 above a band starting at row 3 give 0..2, then the band. The band is the last
  // entry.
  if (has_titles && title_first < band.first) out.emplace_back(title_first, std::min(band.first - 1, title_last));
  out.push_back(band);
  return out;
}

// Total size in pixels, with both ends of each range counted.
template <class Size>
double lines_size(const std::vector<LineRange>& lines, Size size) {
  double sum = 0;
  for (const auto& [a, b] : lines)
    for (uint64_t i = a; i <= b; ++i) sum += size(static_cast<uint32_t>(i));
  return sum;
}

}  // namespace

// Builds the whole document in one pass over the plans, in the order given. Page numbers run on
// across sheets, and a null or empty result is not signalled separately: with no pages to draw,
// the page count is 0.
SheetPdf layout_sheets_pdf(const Workbook& workbook, std::span<const SheetPrintPlan> plans, std::string_view title,
                           std::string_view path, uint64_t budget) {
  // Read once, so all headers and footers show the same date and time.
  const auto [date, time] = print_date_time_texts(workbook);
  uint64_t total = 0;
  // The total must be known before the first page is drawn, since headers and footers receive it.
  for (const SheetPrintPlan& p : plans) total += p.page_order.size();
  PdfDocument doc;
  // Set before any page is added, so the limit is in place for all drawing.
  doc.budget->limit = budget;
  doc.title = workbook.props.title.empty() ? std::string(title) : workbook.props.title;
  doc.author = workbook.props.author;
  uint64_t counter = 0;
  SheetPdf out;
  for (const SheetPrintPlan& plan : plans) {
    const Sheet* sheet_ptr = workbook.sheet(plan.sheet_index);
    if (sheet_ptr == nullptr) {
      // Pages of an absent sheet are not drawn but still counted, which keeps later page numbers
      // in step with the total.
      counter += plan.page_order.size();
      continue;
    }
    const Sheet& sheet = *sheet_ptr;
    std::optional<CondFormatStatsCache> cache;
    // One cache serves all pages of the sheet; without conditional formats it stays empty and the
    // pages get a null pointer.
    if (!sheet.cond_formats.empty()) cache.emplace();
    const float k = plan.scale * 0.75f;
    const auto row_size = [&](uint32_t r) { return static_cast<double>(sheet.row_height(r)); };
    const auto col_size = [&](uint32_t c) { return static_cast<double>(sheet.column_width(c)); };
    // Kept outside the page loop, so both are shared by the sheet's pages and start fresh for the
    // next sheet.
    ObjectPassMemory objects;
    TileScratch scratch;
    bool first_page = true;
    for (const auto& [rb, cb] : plan.page_order) {
      const float printable_w = std::max(plan.page_width_pt - plan.left_pt - plan.right_pt, 36.0f);
      const float printable_h = std::max(plan.page_height_pt - plan.top_pt - plan.bottom_pt, 36.0f);
      const std::vector<LineRange> rows =
          page_lines(plan.has_title_rows, plan.title_first_row, plan.title_last_row, plan.row_bands[rb]);
      const std::vector<LineRange> cols =
          page_lines(plan.has_title_cols, plan.title_first_col, plan.title_last_col, plan.col_bands[cb]);
      const auto content_w = static_cast<float>((lines_size(cols, col_size) + plan.heading_width) * k);
      const auto content_h = static_cast<float>((lines_size(rows, row_size) + plan.heading_height) * k);
      // Content is centred only when smaller than the room: 400 points in 540 shift by 70.
      // Otherwise it starts at the margin.
      const float off_x = plan.settings_copy.center_h && printable_w > content_w ? (printable_w - content_w) / 2 : 0;
      const float off_y = plan.settings_copy.center_v && printable_h > content_h ? (printable_h - content_h) / 2 : 0;
      PdfPage& page = add_page(doc, plan.page_width_pt, plan.page_height_pt);
      PageContext pc{page, plan, workbook, sheet, cache ? &*cache : nullptr, k, plan.left_pt + off_x,
                     plan.top_pt + off_y, scratch};
      float y = pc.top + plan.heading_height * k;
      PageTile band;
      for (size_t ri = 0; ri < rows.size(); ++ri) {
        float x = pc.left + plan.heading_width * k;
        float tile_h = 0;
        for (size_t ci = 0; ci < cols.size(); ++ci) {
          PageTile tile;
          tile.sheet = &sheet;
          tile.scale = k;
          tile.first_row = rows[ri].first;
          tile.last_row = rows[ri].second;
          tile.first_col = cols[ci].first;
          tile.last_col = cols[ci].second;
          // A tile of n rows has n + 1 edges, hence the + 2 on the index difference.
          tile.row_tops.reserve(tile.last_row - tile.first_row + 2);
          tile.row_tops.push_back(y);
          for (uint64_t r = tile.first_row; r <= tile.last_row; ++r)
            tile.row_tops.push_back(tile.row_tops.back() + sheet.row_height(static_cast<uint32_t>(r)) * k);
          tile.col_lefts.reserve(tile.last_col - tile.first_col + 2);
          tile.col_lefts.push_back(x);
          for (uint64_t c = tile.first_col; c <= tile.last_col; ++c)
            tile.col_lefts.push_back(tile.col_lefts.back() + sheet.column_width(static_cast<uint32_t>(c)) * k);
          const float tw = tile.col_lefts.back() - tile.col_lefts.front();
          tile_h = tile.row_tops.back() - tile.row_tops.front();
          // A tile whose rows or columns all have zero size has nothing to draw, but its headings
          // are still handled.
          if (tw > 0 && tile_h > 0) draw_tile(pc, tile);
          draw_tile_headings(pc, tile, ri == 0, ci == 0);
          x += tw;
          // The last tile is the body, as page_lines puts the band after the titles; floating
          // objects are placed by it. The move must remain the final use of `tile`.
          if (ri + 1 == rows.size() && ci + 1 == cols.size()) band = std::move(tile);
        }
        y += tile_h;
      }
      // After the tiles, so charts and pictures lie over the cells.
      draw_page_objects(page, band, plan.scale, workbook, sheet, objects);
      if (plan.settings_copy.headings) {
        // Fills the corner where the letter row and the number column meet.
        fill_rect(page, kHeadingFill, pc.left, pc.top, plan.heading_width * k, plan.heading_height * k);
        stroke_rect(page, kHeadingLine, pc.left, pc.top, plan.heading_width * k, plan.heading_height * k, 0.3f);
      }
      // Advanced before the header is drawn, so the first page is number 1.
      ++counter;
      const HeaderFooterContext hf{sheet.name, title, path, date, time, counter, total};
      draw_header_footer(page, plan, hf, first_page);
      first_page = false;
    }
  }
  // Read before the document is moved into the writer.
  out.pages = doc.pages.size();
  out.bytes = write_sheet_pdf(std::move(doc));
  return out;
}

}  // namespace tavix
