// The list helpers of the engine commands.
#include "sheet/engine/list_helpers.h"

#include <algorithm>
#include <compare>
#include <cstdio>
#include <string_view>

#include "common/text/decimal.h"
#include "common/text/utf8.h"
#include "sheet/engine/cmd/inspect.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/queries.h"
#include "sheet/numfmt/format.h"

namespace tavix {

std::vector<std::string> json_string_items(const JsonValue& array) {
  std::vector<std::string> out;
  if (!array.is_array()) return out;
  for (const JsonValue& item : array) {
    // Other kinds leave no gap, so a position in the result is not a position in the array: ["a",
    // 1, "b"] gives "a", "b".
    if (item.is_string()) out.push_back(item.get<std::string>());
  }
  return out;
}

std::vector<std::string> json_items_plain_texts(const JsonValue& array) {
  std::vector<std::string> out;
  if (!array.is_array()) return out;
  out.reserve(array.size());
  // One text per element, whatever its kind, so text k belongs to element k; json_string_items
  // does not keep that match.
  for (const JsonValue& item : array) out.push_back(value_to_plain_text(item));
  return out;
}

std::vector<std::string> array_display_texts(const Value& array) {
  std::vector<std::string> out;
  if (!array.is_array()) return out;
  for (const Value& v : array.as_array().data) {
    // Empty elements leave no placeholder: data of 1, empty, "a" gives two texts, so row and
    // column can't be worked out from the result.
    if (!v.is_empty()) out.push_back(v.display_text());
  }
  return out;
}

std::vector<std::string> stored_table_column_names(const Table& table) {
  std::vector<std::string> out;
  out.reserve(table.columns.size());
  for (const TableColumn& c : table.columns) out.push_back(c.name);
  return out;
}

std::vector<std::string> scenario_names(const std::vector<Scenario>& scenarios) {
  std::vector<std::string> out;
  out.reserve(scenarios.size());
  for (const Scenario& s : scenarios) out.push_back(s.name);
  return out;
}

std::vector<std::string> trendline_kind_texts(const Chart& chart) {
  std::vector<std::string> out;
  // The result is one flat list. A series without trendlines adds nothing, and the texts don't
  // tell which series they came from.
  for (const Series& series : chart.series) {
    for (const Trendline& t : series.trendlines) {
      std::string text(enum_name(t.kind.type));
      if (t.kind.has_param()) text += "(" + std::to_string(t.kind.param) + ")";
      out.push_back(std::move(text));
    }
  }
  return out;
}

std::vector<RangeRef> adjusted_ranges(const std::vector<RangeRef>& ranges, const StructuralChange& change) {
  std::vector<RangeRef> out;
  out.reserve(ranges.size());
  for (const RangeRef& r : ranges) {
    // A range with no place left after the edit is skipped, so the result may be shorter than the
    // input and must not be matched to it by index.
    if (auto to = map_range_through_edit(r, change)) out.push_back(*to);
  }
  return out;
}

std::vector<RangeRef> adjusted_merges(const std::vector<RangeRef>& merges, const StructuralChange& change) {
  std::vector<RangeRef> out;
  for (const RangeRef& m : merges) {
    // The size test comes after the mapping, because the edit is what shrinks a merge: A1:B1 with
    // column B deleted becomes A1 alone and is dropped.
    auto to = map_range_through_edit(m, change);
    // A merge of one cell merges nothing.
    if (to && !(to->start == to->end)) out.push_back(*to);
  }
  return out;
}

std::vector<bool> date_format_flags(const std::vector<bool>& flags, const std::vector<std::string>& format_codes,
                                    std::size_t start) {
  std::vector<bool> out;
  for (std::size_t c = start; c < flags.size(); ++c) {
    // The order of the tests matters. The flag comes first, so the format of an unflagged column
    // is not parsed; the bound comes before the subscript, so a list of codes shorter than the
    // flags gives false for the columns past its end. Entry k of the result stands for column
    // start + k.
    out.push_back(flags[c] && c < format_codes.size() && has_date_section(*parsed_number_format(format_codes[c])));
  }
  return out;
}

std::vector<JsonValue> window_list_entries(const EngineState& state, std::size_t start) {
  std::vector<JsonValue> out;
  for (std::size_t k = start; k < state.windows.size(); ++k) {
    // Hidden windows are recorded by their position in `windows`, so k is looked up directly. The
    // "index" written below is that same position: with start = 2 the first entry says 2, not 0.
    const bool hidden = std::find(state.hidden_windows.begin(), state.hidden_windows.end(), k) != state.hidden_windows.end();
    out.push_back(JsonValue{{"index", k}, {"title", window_file_stem(state.windows[k])}, {"active", k == state.active},
                            {"hidden", hidden}});
  }
  return out;
}

std::vector<JsonValue> function_catalogue_entries(const std::vector<FunctionEntry>& entries) {
  std::vector<JsonValue> out;
  out.reserve(entries.size());
  for (const FunctionEntry& e : entries) out.push_back(function_entry_json(e));
  return out;
}

bool number_order(double a, double b) noexcept { return a < b; }
// strong_order puts NaNs in the order too, by their sign at one end or the other, so any two
// doubles have a settled order.
bool forecast_point_order(double a, double b) noexcept { return std::strong_order(a, b) < 0; }

std::vector<std::string> sheet_names(const Workbook& workbook) {
  std::vector<std::string> out;
  out.reserve(workbook.sheets.size());
  for (const auto& sheet : workbook.sheets) out.push_back(sheet->name);
  return out;
}

std::vector<std::string> hidden_sheet_names(const Workbook& workbook) {
  std::vector<std::string> out;
  for (const auto& sheet : workbook.sheets) {
    // Tested against Visible instead of naming the hidden states, so hidden and very hidden sheets
    // both pass.
    if (sheet->visibility != SheetVisibility::Visible) out.push_back(sheet->name);
  }
  return out;
}

std::vector<std::string> cells_to_texts(const std::vector<CellRef>& cells) {
  std::vector<std::string> out;
  out.reserve(cells.size());
  for (const CellRef& c : cells) out.push_back(c.to_a1());
  return out;
}

std::vector<std::string> ranges_to_texts(const std::vector<RangeRef>& ranges) {
  std::vector<std::string> out;
  out.reserve(ranges.size());
  for (const RangeRef& r : ranges) out.push_back(r.to_a1());
  return out;
}

std::vector<std::string> three_letter_names(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const std::string& name : names) {
    // In UTF-8 the bytes 0x80 to 0xBF continue a character. When the fourth byte is one of them, a
    // cut after three bytes would split that character, so the text stays whole: "abé" is a, b,
    // C3, A9 and is kept. The 0 for short names is a mere filler; the size test below decides for
    // them.
    const unsigned char fourth = name.size() > 3 ? static_cast<unsigned char>(name[3]) : 0;
    const bool begins_character = fourth < 0x80 || fourth >= 0xC0;
    out.push_back(name.size() > 3 && begins_character ? name.substr(0, 3) : name);
  }
  return out;
}

std::vector<std::string> color_texts(const std::vector<uint32_t>& colors) {
  std::vector<std::string> out;
  out.reserve(colors.size());
  for (const uint32_t c : colors) {
    // The longest text is "#", eight digits and the closing zero, ten bytes. Values above FFFFFF
    // show more than six digits: 255 gives "#0000FF", 0xFF102030 gives "#FF102030".
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%06X", unsigned(c));
    out.emplace_back(buffer);
  }
  return out;
}

std::vector<std::string> point_texts(const std::vector<std::pair<double, double>>& points,
                                     std::pair<double, double> origin) {
  std::vector<std::string> out;
  out.reserve(points.size());
  // A coordinate that rounds to zero prints as "0.0", whatever its sign.
  const auto one_decimal = [](std::string& text, double v) {
    const std::string shown = ascii::fixed_decimal_text(v, 1);
    text += shown == "-0.0" ? "0.0" : shown;
  };
  // The origin is subtracted before rounding: the point (3.5, 1) with the origin (1, 2) gives
  // "2.5,-1.0".
  for (const auto& [x, y] : points) {
    std::string text;
    one_decimal(text, x - origin.first);
    text += ',';
    one_decimal(text, y - origin.second);
    out.push_back(std::move(text));
  }
  return out;
}

std::vector<CellRef> stored_cell_positions(const Sheet& sheet, const RangeRef& range) {
  std::vector<CellRef> out;
  // Walks the stored cells, not the rectangle, so a whole column with three stored cells gives
  // three positions.
  for (const CellEntry& e : sheet.cells.iter_range(range)) out.push_back(CellRef{e.row, e.col});
  return out;
}

std::vector<CellRef> cells_outside_ranges(const RangeRef& rectangle, const std::vector<RangeRef>& ranges) {
  std::vector<CellRef> out;
  // Both loops test for the end after the body. The last row and column are thus included, and a
  // bound at the top of uint32_t cannot make the counter wrap and run on. The start must not lie
  // past the end, as the first cell is visited before any test. B2:C3 with the range C2:C9 gives
  // B2 and B3.
  for (uint32_t r = rectangle.start.row;; ++r) {
    for (uint32_t c = rectangle.start.col;; ++c) {
      const bool inside = std::any_of(ranges.begin(), ranges.end(), [&](const RangeRef& g) {
        return r >= g.start.row && r <= g.end.row && c >= g.start.col && c <= g.end.col;
      });
      if (!inside) out.push_back(CellRef{r, c});
      if (c >= rectangle.end.col) break;
    }
    if (r >= rectangle.end.row) break;
  }
  return out;
}

std::vector<RangeRef> ranges_within(const std::vector<RangeRef>& ranges, const RangeRef& outer) {
  std::vector<RangeRef> out;
  for (const RangeRef& g : ranges) {
    // All four edges must hold, so an overlap is not enough: inside A1:D4, B2:D4 is kept and B2:E4
    // is not. A range equal to the outer one is kept.
    if (g.start.row >= outer.start.row && g.end.row <= outer.end.row && g.start.col >= outer.start.col &&
        g.end.col <= outer.end.col) {
      out.push_back(g);
    }
  }
  return out;
}

std::vector<RangeRef> clip_to_used_area(const std::vector<RangeRef>& ranges, const Sheet& sheet) {
  std::vector<RangeRef> out;
  out.reserve(ranges.size());
  for (const RangeRef& g : ranges) {
    // Set for whole columns or rows alone; a range without an anchor is copied as it is, so the
    // result has one range per input range.
    std::optional<CellRef> anchor;
    if (g.is_whole_columns()) {
      anchor = CellRef{0, g.start.col};
    } else if (g.is_whole_rows()) {
      anchor = CellRef{g.start.row, 0};
    }
    if (!anchor) {
      out.push_back(g);
      continue;
    }
    const RangeRef at = RangeRef::from_corners(anchor->row, anchor->col, anchor->row, anchor->col);
    // Widening by the anchor keeps the cut from coming out empty. With a used area of B2:D10,
    // column F has the anchor F1, the area becomes B1:F10 and the result is F1:F10. On a sheet
    // without a used area the anchor alone remains.
    const RangeRef area = span_union(sheet.used_range().value_or(at), at);
    out.push_back(RangeRef::intersect(g, area).value_or(g));
  }
  return out;
}

bool CappedTextBuffer::append(std::string_view piece) {
  // The piece is compared with the room left instead of adding the two sizes, so no sum can
  // overflow. A refusal leaves the text as it was and does not close the buffer: with 2 bytes of
  // room a 3-byte piece is refused, and a 2-byte piece after it still fits.
  const std::size_t room = text_.size() <= kCap ? kCap - text_.size() : 0;
  if (piece.size() > room) return false;
  text_.append(piece);
  return true;
}

bool CappedTextBuffer::append_char(char32_t c) {
  // Encoded aside first, so that a character of several bytes goes in whole or not at all at the
  // cap.
  std::string bytes;
  utf8::append(bytes, c);
  return append(bytes);
}

}  // namespace tavix
