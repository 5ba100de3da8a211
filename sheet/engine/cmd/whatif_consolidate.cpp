// `data.consolidate`: several source ranges combined into one block of
// static values, by position or by the labels of their top rows and left
// columns.
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sheet/core/text.h"
#include "sheet/engine/cmd/edit_find.h"
#include "sheet/engine/cmd/whatif.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/list_helpers.h"
#include "sheet/engine/params.h"
#include "sheet/engine/queries.h"

namespace tavix {

namespace {

constexpr std::string_view kId = "data.consolidate";
// Counts whole source ranges, label rows and columns included. The running total is tested after
// each range is added, so an oversized request stops before a single source cell is read.
constexpr uint64_t kMaxSourceCells = 5'000'000;
constexpr std::size_t kMaxSources = 255;

enum class Combine { Sum, Count, CountNums, Average, Max, Min, Product };

struct Accumulator {
  // Non-empty cells of any kind raise `values`, while only numeric ones raise `numbers`. Source
  // cells 3, "x" and a blank give 2 and 1, which is why Count and CountNums can differ.
  uint64_t values = 0;
  uint64_t numbers = 0;
  // The zeros in product, minimum and maximum are placeholders: they mean nothing until `numbers`
  // is above zero, when the first number replaces them. Only the sum really starts from zero.
  double sum = 0, product = 0, minimum = 0, maximum = 0;
};

// Keys in order of first appearance: a position ("#<offset>") or a label
// in lower case ("=<label>"), with the label text as first seen.
struct KeyList {
  std::unordered_map<std::string, uint32_t> index;
  std::vector<std::string> labels;
  // Returns the key's place in `labels`, giving a new key the next free place. "North" followed by
  // "NORTH" yields the same index both times, and the label stays "North". Indexes must keep
  // matching positions in `labels`, so nothing may be removed or reordered.
  uint32_t find_or_add(std::string key, const std::string& label) {
    auto [it, added] = index.try_emplace(std::move(key), uint32_t(labels.size()));
    if (added) labels.push_back(label);
    return it->second;
  }
};

std::string lower_label(std::string_view s) { return fold_lower(s); }

// No values at all gives an empty cell. Values without a number, such as text alone, give 0 for
// sum, max, min and product, but a division error for the average.
Value combined(const Accumulator& a, Combine f) {
  if (a.values == 0) return Value();
  // Overflowed results become a number error, and negative zero is turned into plain 0.
  auto real = [](double x) { return std::isfinite(x) ? Value::number(x == 0 ? 0.0 : x) : Value::error(CellError::Num); };
  switch (f) {
    case Combine::Sum: return real(a.sum);
    case Combine::Count: return Value::number(double(a.values));
    case Combine::CountNums: return Value::number(double(a.numbers));
    case Combine::Average: return a.numbers ? real(a.sum / double(a.numbers)) : Value::error(CellError::Div0);
    case Combine::Max: return real(a.numbers ? a.maximum : 0);
    case Combine::Min: return real(a.numbers ? a.minimum : 0);
    case Combine::Product: return real(a.numbers ? a.product : 0);
  }
  return Value();
}

}  // namespace

CommandResult consolidate_command(EngineState& state, const JsonValue& params) {
  Combine f = Combine::Sum;
  if (auto name = param_str(params, "function")) {
    const std::string n(*name);
    if (n == "sum") f = Combine::Sum;
    else if (n == "count") f = Combine::Count;
    else if (n == "countNums" || n == "countnums") f = Combine::CountNums;
    else if (n == "average") f = Combine::Average;
    else if (n == "max") f = Combine::Max;
    else if (n == "min") f = Combine::Min;
    else if (n == "product") f = Combine::Product;
    else return invalid_params(kId, "unknown function `" + n + "`");
  }
  const bool top = param_bool(params, "topRow").value_or(false);
  const bool left = param_bool(params, "leftColumn").value_or(false);
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& book = *window->workbook;
  std::vector<std::string> sources;
  if (const JsonValue* s = param_value(params, "sources")) {
    if (s->is_array()) {
      sources = json_string_items(*s);
    } else if (s->is_string()) {
      const std::string& text = s->get_ref<const std::string&>();
      std::size_t start = 0;
      // "A1:B2;D1:E2" becomes two pieces. Empty pieces are kept, so a trailing semicolon adds an
      // empty source that still goes through range parsing.
      for (;;) {
        const std::size_t semi = text.find(';', start);
        sources.push_back(text.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        if (semi == std::string::npos) break;
        start = semi + 1;
      }
    }
  }
  if (sources.empty()) return invalid_params(kId, "give at least one source range in `sources`");
  if (sources.size() > kMaxSources) return invalid_params(kId, "too many sources (255 max)");
  // The active cell is the default. A given destination range supplies just its top left corner,
  // whatever its size.
  TargetCell dest{book.active_sheet, window->active_cell};
  if (auto d = param_str(params, "destination")) {
    auto r = resolve_range_text(book, *d, kId);
    if (!r) return std::unexpected(r.error());
    dest = {r->sheet, r->range.start};
  }
  // All sources are resolved before any is read, so one bad reference ends the command with the
  // workbook unchanged.
  std::vector<TargetRange> ranges;
  uint64_t total = 0;
  for (const std::string& text : sources) {
    auto r = resolve_range_text(book, text, kId);
    if (!r) return std::unexpected(r.error());
    total += r->range.rows() * r->range.cols();
    if (total > kMaxSourceCells) return invalid_params(kId, "the sources are too large");
    ranges.push_back(*r);
  }

  KeyList rows, cols;
  // Keyed by row index and column index from the two key lists. A pair that no source contains has
  // no entry and is written as a blank later.
  std::map<std::pair<uint32_t, uint32_t>, Accumulator> acc;
  for (const TargetRange& src : ranges) {
    const Sheet* sheet = book.sheet(src.sheet);
    if (sheet == nullptr) continue;
    const RangeRef& r = src.range;
    const uint64_t first_row = uint64_t(r.start.row) + (top ? 1 : 0);
    const uint64_t first_col = uint64_t(r.start.col) + (left ? 1 : 0);
    // A range holding nothing beyond its label row or column adds neither data nor labels.
    if (first_row > r.end.row || first_col > r.end.col) continue;
    auto label_of = [&](uint32_t row, uint32_t col) {
      return std::string(trim_unicode(grid_cell_text(book, *sheet, row, col)));
    };
    // Two lines with the same label get the same key index, so repeats within one source are
    // combined just like repeats across sources.
    std::vector<std::pair<uint32_t, uint32_t>> kept_cols, kept_rows;  // (sheet line, key index)
    for (uint64_t c = first_col; c <= r.end.col; ++c) {
      if (top) {
        const std::string label = label_of(r.start.row, uint32_t(c));
        // An unlabelled column is left out entirely, its numbers included; rows below are treated
        // the same way.
        if (label.empty()) continue;
        kept_cols.emplace_back(uint32_t(c), cols.find_or_add("=" + lower_label(label), label));
      } else {
        // Offsets count from the first data column, so ranges at different places line up. With a
        // left label column, C1:E9 gives D the key "#0" and E "#1".
        kept_cols.emplace_back(uint32_t(c), cols.find_or_add("#" + std::to_string(c - first_col), ""));
      }
    }
    for (uint64_t row = first_row; row <= r.end.row; ++row) {
      if (left) {
        const std::string label = label_of(uint32_t(row), r.start.col);
        if (label.empty()) continue;
        kept_rows.emplace_back(uint32_t(row), rows.find_or_add("=" + lower_label(label), label));
      } else {
        kept_rows.emplace_back(uint32_t(row), rows.find_or_add("#" + std::to_string(row - first_row), ""));
      }
    }
    for (const auto& [row, ri] : kept_rows) {
      for (const auto& [col, ci] : kept_cols) {
        Accumulator& a = acc[{ri, ci}];
        const Value v = sheet->value_at(row, col);
        if (v.is_empty()) continue;
        ++a.values;
        if (!v.is_number()) continue;
        const double x = v.as_number();
        // The count is tested before it rises, so the first number seeds product, minimum and
        // maximum. Cells 4, "x" and 6 end with three values, two numbers, sum 10, product 24 and
        // average 5.
        if (a.numbers++ == 0) {
          a.product = a.minimum = a.maximum = x;
        } else {
          a.product *= x;
          a.minimum = std::min(a.minimum, x);
          a.maximum = std::max(a.maximum, x);
        }
        a.sum += x;
      }
    }
  }
  const uint64_t R = rows.labels.size(), C = cols.labels.size();
  // Done in 64 bits before the narrowing below, so large counts can't wrap. A block that ends
  // exactly on the last row or column still fits.
  if (uint64_t(dest.cell.row) + (top ? 1 : 0) + R > kRowCount || uint64_t(dest.cell.col) + (left ? 1 : 0) + C > kColCount) {
    return command_message("The consolidated data doesn't fit below and right of the destination.");
  }
  const uint32_t r0 = dest.cell.row + (top ? 1 : 0), c0 = dest.cell.col + (left ? 1 : 0);
  // Results are collected in full before the edit begins, so a destination that overlaps a source
  // can't alter what is being added up.
  struct Out {
    uint32_t row, col;
    Value value;
  };
  std::vector<Out> out;
  if (top) {
    // With both label options on, the headings start one column to the right and the row labels
    // one row down, so the corner cell itself is left alone.
    for (uint32_t k = 0; k < C; ++k) out.push_back({dest.cell.row, c0 + k, Value::text_from_str(cols.labels[k])});
  }
  if (left) {
    for (uint32_t k = 0; k < R; ++k) out.push_back({r0 + k, dest.cell.col, Value::text_from_str(rows.labels[k])});
  }
  for (uint32_t i = 0; i < R; ++i) {
    for (uint32_t j = 0; j < C; ++j) {
      auto it = acc.find({i, j});
      out.push_back({r0 + i, c0 + j, it == acc.end() ? Value() : combined(it->second, f)});
    }
  }
  // The reported range stays a single cell if no keys were found. If only one direction has keys,
  // the other keeps the destination's own row or column.
  RangeRef written = RangeRef::single(dest.cell);
  if (R > 0 || C > 0) {
    const uint32_t last_row = R > 0 ? r0 + uint32_t(R) - 1 : dest.cell.row;
    const uint32_t last_col = C > 0 ? c0 + uint32_t(C) - 1 : dest.cell.col;
    written = RangeRef::from_corners(dest.cell.row, dest.cell.col, last_row, last_col);
  }
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* sheet = session.sheet_mut(dest.sheet);
    if (sheet == nullptr) return no_workbook();
    for (Out& o : out) {
      const StyleId style = sheet->style_id_at(o.row, o.col);
      // A blank result still clears what was there. With style 0 the cell is taken out of the
      // sheet, and the change is marked by hand because that removal bypasses the session;
      // otherwise a blank cell is stored to keep its style.
      if (o.value.is_empty() && style == 0) {
        sheet->take_cell(o.row, o.col);
        session.mark_changed(dest.sheet, o.row, o.col);
      } else {
        session.put_cell(dest.sheet, o.row, o.col, Cell::from_value(std::move(o.value), style));
      }
    }
    return JsonValue{{"columns", C}, {"range", written.to_a1()}, {"rows", R}};
  });
}

}  // namespace tavix
