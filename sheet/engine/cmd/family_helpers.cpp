/*
 * Supplies building blocks that commands share: scans over cells, texts and formulas, number lists
 * for reports, parameter reading and the writing of a finished toolpak report. The scans walk
 * stored cells, so a blank cell without a record does not show up in them. Several list builders
 * take a half-open span from start to end, which lets a caller produce a long list in pieces.
 * Changes to cells go through an edit session. The sheet and window pointers handed back belong to
 * the engine state and should not be kept across an edit.
 */
#include "sheet/engine/cmd/family_helpers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/text/split.h"
#include "sheet/core/text.h"
#include "common/text/utf8.h"
#include "sheet/engine/cmd/format.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/params.h"
#include "sheet/engine/queries.h"

namespace tavix {

// --- cell scans

std::optional<FoundCell> first_spill_formula_cell(const Sheet& sheet, const RangeRef& range) {
  for (const CellEntry e : sheet.cells.iter_range(range)) {
    // The error code is asked for last, once the value is known to be an error. A spill error
    // without a formula does not count.
    if (e.cell.formula && e.cell.value.is_error() && e.cell.value.as_error() == CellError::Spill) {
      // The result points at the sheet's own cell and holds only until the sheet is changed.
      return FoundCell{e.row, e.col, &e.cell};
    }
  }
  return std::nullopt;
}

// A stored cell counts even when its value is empty, for instance one that carries just a style.
std::optional<CellRef> first_other_stored_cell(const Sheet& sheet, const RangeRef& range, CellRef except) {
  for (const CellEntry e : sheet.cells.iter_range(range)) {
    if (e.row != except.row || e.col != except.col) return CellRef{e.row, e.col};
  }
  return std::nullopt;
}

// A checkbox is a TRUE value shown with the number format named checkbox. The value is tested
// first, which spares the style lookup for the other cells.
bool has_true_checkbox(const Sheet& sheet, const RangeRef& range, const StyleTable& styles) {
  for (const CellEntry e : sheet.cells.iter_range(range)) {
    if (!e.cell.value.is_bool() || !e.cell.value.as_bool()) continue;
    if (styles.get(sheet.style_id_at(e.row, e.col)).num_fmt.view() == "checkbox") return true;
  }
  return false;
}

// Looks at stored cells alone; a blank cell without a record is passed over even where its row or
// column style would lock it.
bool has_locked_cell(const Sheet& sheet, const RangeRef& first, const std::optional<RangeRef>& second,
                     const StyleTable& styles) {
  const auto scan = [&](const RangeRef& range) {
    for (const CellEntry e : sheet.cells.iter_range(range)) {
      if (styles.get(e.cell.style).protection.locked) return true;
    }
    return false;
  };
  return scan(first) || (second && scan(*second));
}

bool has_locked_row_style(const std::map<uint32_t, LineInfo>& rows, uint32_t first, uint32_t last,
                          const StyleTable& styles) {
  // Rows without a record have style 0: locked unless the default says not.
  const bool default_locked = styles.get(0).protection.locked;
  // Counts the rows of the span that have a record, so the end can tell whether some row falls
  // back to the default style.
  uint64_t recorded = 0;
  // The map is ordered by row, so the walk starts at the first record in the span and stops after
  // the last.
  for (auto it = rows.lower_bound(first); it != rows.end() && it->first <= last; ++it) {
    ++recorded;
    if (styles.get(it->second.style.value_or(0)).protection.locked) return true;
  }
  // For rows 5 to 9, five unlocked records leave no row to the default and give false; with four
  // records one row is left and the default decides. The width is worked out in 64 bits, so the
  // full 32-bit span does not overflow. First must not be greater than last.
  return default_locked && recorded < uint64_t(last) - first + 1;
}

// --- texts

void shown_cell_texts(const Workbook& workbook, const Sheet& sheet, uint32_t row, std::span<const uint32_t> columns,
                      std::vector<std::string>& out, bool trim) {
  // Adds one text per column, in the order given, to what out already holds, so a caller can
  // collect several rows in one list.
  for (const uint32_t col : columns) {
    std::string text = grid_cell_text(workbook, sheet, row, col);
    // The trimmed text is a view into the local string and has to be copied before that string
    // ends.
    out.push_back(trim ? std::string(trim_unicode(text)) : std::move(text));
  }
}

std::vector<PlacedFormula> autosum_formulas(uint32_t target_row, uint32_t first_row, uint32_t last_row,
                                            std::string_view function, const std::vector<uint32_t>& columns) {
  std::vector<PlacedFormula> out;
  out.reserve(columns.size());
  for (const uint32_t col : columns) {
    // Rows and columns are zero-based: rows 0 to 4 of column 1 with SUM give =SUM(B1:B5), placed
    // in the target row of the same column.
    const RangeRef block = RangeRef::from_corners(first_row, col, last_row, col);
    out.push_back(PlacedFormula{target_row, col, "=" + std::string(function) + "(" + block.to_a1() + ")"});
  }
  return out;
}

// Cuts text into formula string literals of at most n characters each. A quote is written twice
// but counted once: ab"c with n = 3 gives "ab""" and "c". With n = 0 the list is empty.
std::vector<std::string> chunk_quoted_texts(std::string_view text, std::size_t n) {
  std::vector<std::string> out;
  if (n == 0) return out;
  std::string piece = "\"";
  std::size_t chars = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    // Steps by whole characters, so a multi-byte character is not split between two pieces.
    const utf8::Decoded d = utf8::decode(text, pos);
    const std::string_view bytes = text.substr(pos, d.length);
    pos += d.length;
    piece += bytes;
    if (bytes == "\"") piece += '"';
    if (++chars == n) {
      out.push_back(piece + "\"");
      piece = "\"";
      chars = 0;
    }
  }
  // Closes a shorter last piece. Empty text gives an empty list, not one empty literal.
  if (chars > 0) out.push_back(piece + "\"");
  return out;
}

std::optional<std::string> find_name_in_lists(std::string_view text, const std::vector<std::string>& first,
                                              const std::vector<std::string>& second) {
  const std::string_view wanted = trim_unicode(text);
  for (const auto* list : {&first, &second}) {
    for (const std::string& name : *list) {
      // White space around the names and the case of ASCII letters are ignored; other letters must
      // match exactly. The name comes back as the list spells it, and the first list has
      // precedence over the second.
      if (equals_ascii_caseless(trim_unicode(name), wanted)) return name;
    }
  }
  return std::nullopt;
}

// The counter belongs to the caller and moves past each name tried. Starting at 3 with Table3
// taken, the result is Table4 and the counter is left at 5, so the next call gives a new name even
// before this table exists.
std::string next_table_name(uint64_t& counter, const Workbook& workbook) {
  for (;;) {
    std::string name = "Table" + std::to_string(counter++);
    if (!workbook.find_table(name)) return name;
  }
}

std::unexpected<std::string> protected_sheet_error() {
  return command_message(std::string(kProtectedSheetMessage));
}

std::unexpected<std::string> slicer_column_error(std::string_view column) {
  return invalid_params("insert.slicer", "table has no column `" + std::string(column) + "`");
}

// --- lookups

std::optional<CellRef> first_formula_cell(const Sheet& sheet, const std::vector<CellRef>& positions) {
  // The order of the positions decides which cell is first, not their place on the sheet.
  for (const CellRef& at : positions) {
    const CellPtr cell = sheet.cell_at(at.row, at.col);
    if (cell != nullptr && cell->formula) return at;
  }
  return std::nullopt;
}

// The pointer leads into the given list and is void once that list changes.
const EditRange* find_title_caseless(const std::vector<EditRange>& ranges, std::string_view title) {
  for (const EditRange& r : ranges) {
    if (equals_ascii_caseless(r.title, title)) return &r;
  }
  return nullptr;
}

std::vector<Color> read_color_list(const JsonValue& array) {
  std::vector<Color> out;
  if (!array.is_array()) return out;
  for (const JsonValue& element : array) {
    // Elements that are not colors are left out, so a position in the result need not match the
    // position in the array.
    if (auto color = parse_color_param(&element)) out.push_back(*color);
  }
  return out;
}

// --- lists

std::vector<double> random_point_in_bounds(const std::vector<double>& lower, const std::vector<double>& upper,
                                           std::size_t start, std::size_t end, uint64_t& state) {
  std::vector<double> out;
  for (std::size_t i = start; i < end; ++i) {
    // This is the SplitMix64 generator. The caller's state moves on one step per coordinate, so
    // the same start value repeats the same points, and a span drawn in two parts gives the same
    // numbers as in one go.
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the upper 53 bits, as many as a double holds exactly, and scales them to the range
    // from 0 up to but not including 1.
    const double u = static_cast<double>(z >> 11) * 0x1.0p-53;
    // A bound missing from its list counts as 0.
    const double lo = i < lower.size() ? lower[i] : 0.0;
    const double hi = i < upper.size() ? upper[i] : 0.0;
    // Between 2 and 6, u = 0.25 gives 3.
    out.push_back(lo + u * (hi - lo));
  }
  return out;
}

std::vector<double> evenly_spaced_values(double low, double high, double n, std::size_t first, std::size_t last) {
  std::vector<double> out;
  // Here last is included, unlike end in the neighbouring builders, and n is the number of steps,
  // not of values: 0 to 10 with n = 5 and k from 0 to 5 gives 0, 2, 4, 6, 8, 10. Each value is
  // worked out from k, so rounding errors do not add up. n must not be 0.
  for (std::size_t k = first; k <= last; ++k) out.push_back(low + static_cast<double>(k) * (high - low) / n);
  return out;
}

// Gives rows start to end of the identity matrix of size n: size 3 from 1 to 3 gives 0 1 0 and 0 0
// 1. A row index of n or more gives a row of zeros.
std::vector<std::vector<double>> identity_rows(std::size_t n, std::size_t start, std::size_t end) {
  std::vector<std::vector<double>> out;
  for (std::size_t j = start; j < end; ++j) {
    std::vector<double> row(n, 0.0);
    if (j < n) row[j] = 1.0;
    out.push_back(std::move(row));
  }
  return out;
}

std::vector<double> matrix_times_vector(const std::vector<std::vector<double>>& m, const std::vector<double>& v,
                                        std::size_t d, std::size_t start, std::size_t end) {
  std::vector<double> out;
  for (std::size_t i = start; i < end; ++i) {
    double sum = 0;
    for (std::size_t k = 0; k < d; ++k) {
      // Missing rows, short rows and a short vector count as zeros instead of being read past
      // their end: the rows 1 2 and 3 times the vector 10 1 give 12 and 30.
      const double a = i < m.size() && k < m[i].size() ? m[i][k] : 0.0;
      const double b = k < v.size() ? v[k] : 0.0;
      sum += a * b;
    }
    out.push_back(sum);
  }
  return out;
}

std::vector<double> fitted_values(double intercept, const std::vector<double>& coefficients,
                                  const std::vector<std::vector<double>>& columns, std::size_t column_count,
                                  std::size_t start, std::size_t end) {
  std::vector<double> out;
  for (std::size_t i = start; i < end; ++i) {
    double y = intercept;
    for (std::size_t k = 0; k < column_count; ++k) {
      const double c = k < coefficients.size() ? coefficients[k] : 0.0;
      // The data lie by column, one list per variable, so k picks the variable and i the
      // observation; matrix_times_vector has it the other way round. Missing data count as 0.
      // Intercept 1, coefficients 2 and 3 and values 4 and 5 give 24.
      const double x = k < columns.size() && i < columns[k].size() ? columns[k][i] : 0.0;
      y += c * x;
    }
    out.push_back(y);
  }
  return out;
}

std::vector<double> paired_differences(const std::vector<double>& x, const std::vector<double>& y,
                                       std::size_t start, std::size_t end) {
  std::vector<double> out;
  // Stops at the end of the shorter list instead of filling up with zeros: 5, 7, 9 against 1, 2
  // gives 4 and 5.
  for (std::size_t i = start; i < end && i < x.size() && i < y.size(); ++i) out.push_back(x[i] - y[i]);
  return out;
}

namespace {

// A non-negative whole JSON number written without fraction or exponent.
std::optional<uint64_t> plain_whole_number(const JsonValue& v) {
  if (v.is_number_unsigned()) return v.get<uint64_t>();
  if (v.is_number_integer() && v.get<int64_t>() >= 0) return static_cast<uint64_t>(v.get<int64_t>());
  return std::nullopt;
}

// White space around the digits and one leading plus are accepted; a minus, a decimal point or no
// digits at all gives nothing.
std::optional<uint64_t> digits_text(std::string_view text) {
  std::string_view t = trim_unicode(text);
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before the multiplication, as an unsigned value would wrap without notice afterwards.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// One-based number of a column name in either case, dollar signs in front ignored: $AB gives 1 *
// 26 + 2 = 28.
std::optional<uint64_t> column_name_number(std::string_view text) {
  std::string_view t = trim_unicode(text);
  while (t.starts_with('$')) t.remove_prefix(1);
  // Three letters keep the value at 18278 (ZZZ) or below. The sheet's own limit is left to the
  // caller.
  if (t.empty() || t.size() > 3) return std::nullopt;
  uint64_t value = 0;
  for (const char c : t) {
    const char l = ascii_lower_char(c);
    if (l < 'a' || l > 'z') return std::nullopt;
    value = value * 26 + static_cast<uint64_t>(l - 'a' + 1);
  }
  return value;
}

}  // namespace

std::vector<uint32_t> row_break_items(const JsonValue& array) {
  std::vector<uint32_t> out;
  if (!array.is_array()) return out;
  for (const JsonValue& v : array) {
    std::optional<uint64_t> n = v.is_string() ? digits_text(v.get_ref<const std::string&>()) : plain_whole_number(v);
    // Items count from 1 and the result from 0, so 5 gives 4. Row 1 is left out, as it would give
    // 0, and the upper limit is the last row of an xlsx sheet. Unusable items are dropped without
    // an error; order and duplicates stay.
    if (n && *n >= 2 && *n <= 1'048'576) out.push_back(static_cast<uint32_t>(*n - 1));
  }
  return out;
}

std::vector<uint32_t> column_break_items(const JsonValue& array) {
  std::vector<uint32_t> out;
  if (!array.is_array()) return out;
  for (const JsonValue& v : array) {
    std::optional<uint64_t> n =
        v.is_string() ? column_name_number(v.get_ref<const std::string&>()) : plain_whole_number(v);
    // A letter name and a number mean the same here: C and 3 both give 2. The upper limit is
    // column XFD.
    if (n && *n >= 2 && *n <= 16'384) out.push_back(static_cast<uint32_t>(*n - 1));
  }
  return out;
}

// --- the toolpak's report

std::expected<std::pair<bool, std::size_t>, std::string> write_toolpak_output(EditSession& session,
                                                                              const ToolpakOutput& output) {
  const bool added = output.new_sheet_name.has_value();
  if (added) {
    // The new sheet goes to the end, and the caller must have set target_sheet to the index it
    // gets there; nothing here derives it.
    session.workbook.sheets.push_back(Shared<Sheet>::make(*output.new_sheet_name));
    session.full_recalc = true;
  }
  const std::size_t target = output.target_sheet;
  if (target >= session.workbook.sheets.size()) return std::unexpected(std::string(kNoWorkbookOpen));
  const auto absolute = [&](std::pair<uint32_t, uint32_t> offset) {
    // Report and percent cells are given relative to the output origin, while the cells to clear
    // are absolute.
    return CellRef{output.output_origin.row + offset.first, output.output_origin.col + offset.second};
  };
  // The percent styles are worked out before a cell is touched. Each builds on the style its cell
  // has now and changes the number format alone.
  std::map<CellRef, StyleId> percent_styles;
  {
    const Sheet& sheet = *session.workbook.sheets[target];
    for (const auto& offset : output.percent_cells) {
      const CellRef at = absolute(offset);
      StyleTable& styles = session.workbook.styles.mut();
      percent_styles[at] = style_with_number_format(styles, sheet.style_id_at(at.row, at.col), "0.00%");
    }
  }
  Sheet* sheet = session.sheet_mut(target);
  if (sheet == nullptr) return std::unexpected(std::string("no such sheet"));
  for (const CellRef& at : output.clear_cells) {
    Cell empty;
    // Clearing takes the content but keeps the style, so the formatting of the old cells survives.
    empty.style = sheet->style_id_at(at.row, at.col);
    sheet->set_cell(at.row, at.col, std::move(empty));
  }
  std::vector<CellRef> written;
  // Written after the clearing, so where both lists name a cell the report value stays.
  for (const auto& [offset, value] : output.report_cells) {
    const CellRef at = absolute(offset);
    const auto percent = percent_styles.find(at);
    const StyleId style = percent != percent_styles.end() ? percent->second : sheet->style_id_at(at.row, at.col);
    sheet->set_cell(at.row, at.col, Cell::from_value(value, style));
    written.push_back(at);
  }
  // The changed cells are reported once the sheet holds its final content, the cleared ones too,
  // as formulas may refer to them.
  for (const CellRef& at : output.clear_cells) session.mark_changed(target, at.row, at.col);
  for (const CellRef& at : written) session.mark_changed(target, at.row, at.col);
  return std::pair{added, target};
}

// --- line lists

std::expected<std::vector<LineInterval>, std::string> parse_line_spans(std::string_view text, bool rows) {
  std::vector<LineInterval> spans;
  for (std::string_view piece : split_at(text, ',')) {
    const std::optional<RangeRef> range = parse_range_ref(piece);
    // One unreadable piece refuses the whole list, and the error quotes that piece.
    if (!range) return invalid_params(rows ? "rows" : "cols", "not a range: " + std::string(piece));
    // Keeps one axis of the range, zero-based with both ends included: B2:C4 gives rows 1 to 3 or
    // columns 1 to 2. Spans stay in the order given and are neither sorted nor merged.
    spans.push_back(rows ? LineInterval{range->start.row, range->end.row} : LineInterval{range->start.col, range->end.col});
  }
  return spans;
}

// --- the sheet a command names

std::expected<ActiveSheetView, std::string> active_sheet_view(const EngineState& state) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const std::size_t index = window->workbook->active_sheet;
  const Sheet* sheet = window->workbook->sheet(index);
  if (sheet == nullptr) return no_workbook();
  return ActiveSheetView{window, index, sheet};
}

std::expected<TargetSheet, std::string> param_target_sheet(const EngineState& state, const JsonValue& params) {
  auto index = param_sheet_range(state, params);
  if (!index) return std::unexpected(std::move(index.error()));
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Sheet* sheet = window->workbook->sheet(*index);
  // Here the command asked for a sheet that is not there, so the message says so;
  // active_sheet_view answers a missing active sheet as if no workbook were open.
  if (sheet == nullptr) return command_message("no such sheet");
  return TargetSheet{*index, sheet};
}

std::expected<CellTarget, std::string> param_cell_target(const EngineState& state, const JsonValue& params,
                                                        std::string_view key) {
  auto sheet_index = param_sheet_range(state, params);
  if (!sheet_index) return std::unexpected(std::move(sheet_index.error()));
  auto named = param_cell_named(state, params, key, *sheet_index);
  if (!named) return std::unexpected(std::move(named.error()));
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  // Without the key the active cell stands in. The parsed parameter is passed along too, so the
  // caller can still tell a given cell from an assumed one.
  return CellTarget{*sheet_index, *named, named->value_or(window->active_cell), window};
}

// --- drawing objects of the active sheet

CommandResult run_active_sheet_edit(EngineState& state, ActiveSheetEditBody body) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  // The index is fixed before the edit starts, so the body works on the sheet that was active when
  // the command came in.
  const std::size_t sheet_index = window->workbook->active_sheet;
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    const Sheet* shared = session.workbook.sheet(sheet_index);
    if (shared == nullptr) return command_message("no such sheet");
    // The body gets the sheet read-only; changes go through the session.
    return body(session, sheet_index, *shared);
  });
}

std::size_t shape_position(const std::vector<Shape>& shapes, std::optional<uint32_t> id,
                           bool (*accept)(const Shape&)) {
  // With an id a shape must match both the id and the filter; a null filter accepts each shape.
  const auto taken = [&](const Shape& s) { return (accept == nullptr || accept(s)) && (!id || s.id == *id); };
  if (id) return static_cast<std::size_t>(std::find_if(shapes.begin(), shapes.end(), taken) - shapes.begin());
  // Without an id the last accepted shape is taken, hence the search from the back.
  const auto last = std::find_if(shapes.rbegin(), shapes.rend(), taken);
  // The distance to rend is the position counted from 1: with four shapes and a match at index 2
  // it is 3, less 1 gives 2. No match gives the size of the list, as in the search by id.
  return last == shapes.rend() ? shapes.size() : static_cast<std::size_t>(shapes.rend() - last) - 1;
}

// --- listing and strokes

JsonValue command_info_json(const CommandRecord& record, bool enabled, const std::optional<std::string>& reason) {
  JsonValue menu = JsonValue::array();
  for (const std::string_view part : record.menu_path) menu.push_back(std::string(part));
  JsonValue out{{"id", std::string(record.id)},
                {"label", std::string(record.label)},
                {"menu", std::move(menu)},
                {"shortcut", record.shortcut ? JsonValue(std::string(*record.shortcut)) : JsonValue()},
                {"params", std::string(record.params)},
                {"enabled", enabled}};
  // The key is present only when there is a reason, so readers must not expect it on each entry.
  if (reason) out["disabled_reason"] = *reason;
  return out;
}

// The position in the stroke belongs to the caller and moves on with each call. Targets must
// therefore be asked for in the order the stroke should pass them. A point that was looked at is
// not used again, and after a miss the stroke is used up.
bool stroke_passes_near(std::vector<std::pair<float, float>>::const_iterator& next,
                        std::vector<std::pair<float, float>>::const_iterator end, std::pair<float, float> target,
                        float a, float b) {
  // A NaN for b means that a alone sets the measure.
  const float m = std::isnan(b) ? a : std::min(a, b);
  // The reach is 15 percent of the smaller measure, taken as at least 8: 100 and 40 give 6, while
  // 20 and 4 give 1.2, so small targets can still be hit.
  const float tolerance = 0.15f * std::max(m, 8.0f);
  while (next != end) {
    const float dx = next->first - target.first;
    const float dy = next->second - target.second;
    // Moves on before the test, so the point that hits is used up too.
    ++next;
    if (std::sqrt(dx * dx + dy * dy) < tolerance) return true;
  }
  return false;
}

}  // namespace tavix
