/*
 * Builds a sheet's web page by appending to one string, row by row. Oversized sheets are refused
 * before any markup is made, and the real length is checked after each row written. Merged areas
 * are swept along with the rows: an area's first cell carries the spans and its other positions
 * get no cell. cell_html_style answers for a single cell through the same two helpers that the
 * page uses, so a change to either helper affects both.
 */
#include "sheet/engine/cmd/file_html.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

#include "common/package/xml_text.h"
#include "sheet/engine/queries.h"

namespace tavix {

namespace {

// The three pieces join around the variable parts: this one stops inside the title, where the
// sheet name goes, and the next closes the title and opens the table.
constexpr std::string_view kPageStart =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>";
constexpr std::string_view kPageHead =
    "</title><style>table{border-collapse:collapse;font-family:Calibri,Carlito,Arial,sans-serif;font-size:11pt}"
    "td{border:1px solid #d4d4d4;padding:2px 4px;white-space:nowrap}</style></head><body><table>";
constexpr std::string_view kPageEnd = "</table></body></html>";

}  // namespace

namespace {

// The declarations a style gives every cell: weight, slant and colours.
std::string style_declarations(const Workbook& workbook, const Style& style) {
  // Each declaration ends with a semicolon, so that the alignment can be appended directly. The
  // result is empty for a plain style.
  std::string out;
  if (style.font.bold) out += "font-weight:bold;";
  if (style.font.italic) out += "font-style:italic;";
  // A colour that resolves to nothing is left out, and the cell then takes the page's own.
  if (std::optional<std::string> hex = style.font.color.to_hex(workbook.theme)) out += "color:" + *hex + ";";
  // Any pattern is shown as a solid background in its foreground colour.
  if (style.fill.pattern != FillPattern::None) {
    if (std::optional<std::string> hex = style.fill.fg.to_hex(workbook.theme)) out += "background:" + *hex + ";";
  }
  return out;
}

// Left, centre and right as set; every other alignment by the value.
std::string_view text_align(HAlign h, const Value& value) {
  switch (h) {
    case HAlign::Left: return "text-align:left;";
    case HAlign::Center: return "text-align:center;";
    case HAlign::Right: return "text-align:right;";
    default: return value.is_number() ? "text-align:right;" : "text-align:left;";
  }
}

}  // namespace

std::string cell_html_style(const Workbook& workbook, const Sheet& sheet, uint32_t row, uint32_t col) {
  const Style& style = workbook.styles->get(sheet.style_id_at(row, col));
  std::string out = style_declarations(workbook, style);
  out += text_align(style.align.h, sheet.value_at(row, col));
  return out;
}

std::expected<std::string, std::string> sheet_html_page(const Workbook& workbook, uint64_t sheet_index,
                                                         uint64_t limit) {
  if (sheet_index >= workbook.sheets.size()) return std::string();
  const Sheet& sheet = *workbook.sheets[sheet_index];
  const std::optional<RangeRef> used = sheet.used_range();
  // Exactly kMaxHtmlPageRows rows still pass. Hidden rows count too, since the whole used range is
  // measured.
  if (used && used->rows() > kMaxHtmlPageRows) {
    return std::unexpected("the sheet is too tall for a web page (" + std::to_string(used->rows()) +
                           " rows, at most 100001). Save as .xlsx or CSV instead.");
  }
  // Rows alone do not bound the page: the width counts as much. The
  // smallest delimited text of the range is far below the page's own size,
  // so a range refused for it is refused here at once.
  if (used) {
    if (std::optional<std::string> refused = delimited_text_size_refusal(used->rows(), used->cols(), 1,
                                                                         limit, "web page")) {
      return std::unexpected(std::move(*refused));
    }
  }

  std::string out;
  out += kPageStart;
  // The sheet name and the cell texts are free text, so they are escaped: a "<" in them must not
  // start a tag.
  append_escaped_markup(out, sheet.name);
  out += kPageHead;
  if (used) {
    // Merged areas in list order; those reaching the current row are kept
    // in `active` (list positions, ascending), so each cell looks only at
    // the few areas of its row.
    std::vector<std::size_t> by_start(sheet.merges.size());
    // Positions in sheet.merges, ordered by first row: areas starting in rows 7, 2 and 5 give 1,
    // 2, 0. The list itself keeps its order, which settles ties below.
    std::iota(by_start.begin(), by_start.end(), std::size_t{0});
    std::stable_sort(by_start.begin(), by_start.end(), [&](std::size_t a, std::size_t b) {
      return sheet.merges[a].start.row < sheet.merges[b].start.row;
    });
    // Only moves forward, so each area is taken up at most once in the whole sweep.
    std::size_t next_merge = 0;
    std::vector<std::size_t> active;
    // An unset entry means not built yet; a set but empty string is a style without declarations.
    std::vector<std::optional<std::string>> declarations;  // by style id
    for (uint32_t row = used->start.row; row <= used->end.row; ++row) {
      // End rows are inclusive: an area ending in this row still covers it.
      std::erase_if(active, [&](std::size_t m) { return sheet.merges[m].end.row < row; });
      bool added = false;
      // The test is "at or before this row", so areas that begin above the used range are picked
      // up at its first row. Those that have already ended are passed over.
      while (next_merge < by_start.size() && sheet.merges[by_start[next_merge]].start.row <= row) {
        const std::size_t m = by_start[next_merge++];
        if (sheet.merges[m].end.row >= row) {
          active.push_back(m);
          added = true;
        }
      }
      // Areas arrive by first row; sorting brings back list order, so that the earlier one in the
      // list wins when two share a first cell.
      if (added) std::sort(active.begin(), active.end());
      // A hidden row adds nothing to the page, so the length check below can be skipped as well.
      if (sheet.row_hidden(row)) continue;

      out += "<tr>";
      for (uint32_t col = used->start.col; col <= used->end.col; ++col) {
        const RangeRef* span = nullptr;
        bool covered = false;
        for (std::size_t m : active) {
          const RangeRef& area = sheet.merges[m];
          if (col < area.start.col || col > area.end.col) continue;
          if (area.start.row == row && area.start.col == col) {
            if (span == nullptr) span = &area;
          } else {
            // Being covered outweighs being a first cell: where areas overlap, a position inside
            // one of them gets no cell even if another begins there.
            covered = true;
            break;
          }
        }
        if (covered) continue;
        // cell_html_style, with each style's declarations made once.
        StyleId id = sheet.style_id_at(row, col);
        // Done before the resize, so that a stray id can't make the cache grow far beyond the
        // style table.
        if (id >= workbook.styles->size()) id = kDefaultStyleId;
        if (id >= declarations.size()) declarations.resize(std::size_t{id} + 1);
        if (!declarations[id]) declarations[id] = style_declarations(workbook, workbook.styles->get(id));
        out += "<td style=\"";
        out += *declarations[id];
        out += text_align(workbook.styles->get(id).align.h, sheet.value_at(row, col));
        out += '"';
        if (span != nullptr) {
          // Both ends are inclusive, hence the + 1: an area over rows 3 to 5 and columns 1 to 2
          // gives rowspan 3 and colspan 2.
          out += " rowspan=\"" + std::to_string(span->end.row - row + 1) + "\" colspan=\"" +
                 std::to_string(span->end.col - col + 1) + "\"";
        }
        out += '>';
        append_escaped_markup(out, grid_cell_text(workbook, sheet, row, col));
        out += "</td>";
      }
      out += "</tr>";
      // Checked once a row is complete, so the string can pass the limit by up to one row before
      // the page is refused.
      if (out.size() > limit) {
        return std::unexpected(delimited_text_overflow_message(limit, row, "web page"));
      }
    }
  }
  out += kPageEnd;
  return out;
}

}  // namespace tavix
