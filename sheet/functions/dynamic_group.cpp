// GROUPBY and PIVOTBY.
//
// Rows are grouped by hashing their keys (`KeyGroups`): one probe per
// included row, so apart from sorting the distinct keys a call is linear in
// its rows. Each group remembers its first row, whose key values are the ones
// shown. PIVOTBY checks the size of its result before computing any cell.
#include "sheet/functions/detail/dynamic_group.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

#include "sheet/core/text.h"
#include "sheet/functions/detail/dynamic_grid.h"
#include "sheet/functions/detail/dynamic_impl.h"
#include "sheet/functions/detail/first_scalar.h"
#include "sheet/functions/detail/order_statistics.h"
#include "sheet/functions/detail/ordering.h"

namespace tavix {
namespace {

// Builds grouped summary tables from a worksheet range, either with keys down the side or crossed
// with column keys. Both entry points parse their arguments, let read_group_input settle the
// headers and pick the included rows, then pass that list to unique_sorted_keys for each axis.
// From there on lists of row numbers travel, and aggregate_group turns one such list into one
// cell, whether for a group, a crossing or a total. Group numbers follow first appearance and stay
// fixed; sorting shows up only in the separate order list.
struct AggregationName {
  std::string_view name;
  Aggregation agg;
};
constexpr AggregationName kNames[] = {
    {"SUM", Aggregation::Sum},         {"AVERAGE", Aggregation::Average},
    {"COUNT", Aggregation::Count},     {"COUNTA", Aggregation::CountA},
    {"MAX", Aggregation::Max},         {"MIN", Aggregation::Min},
    {"PRODUCT", Aggregation::Product}, {"MEDIAN", Aggregation::Median},
    {"STDEV", Aggregation::StdevS},    {"STDEV.S", Aggregation::StdevS},
    {"STDEVP", Aggregation::StdevP},   {"STDEV.P", Aggregation::StdevP},
    {"VAR", Aggregation::VarS},        {"VAR.S", Aggregation::VarS},
    {"VARP", Aggregation::VarP},       {"VAR.P", Aggregation::VarP},
};

// SUBTOTAL's numbering: 1 to 11 and 101 to 111, and 12 for the median.
std::optional<Aggregation> aggregation_of_number(double t) {
  static constexpr Aggregation kByNumber[] = {
      Aggregation::Average, Aggregation::Count,  Aggregation::CountA, Aggregation::Max,
      Aggregation::Min,     Aggregation::Product, Aggregation::StdevS, Aggregation::StdevP,
      Aggregation::Sum,     Aggregation::VarS,    Aggregation::VarP};
  if (t == 12) return Aggregation::Median;
  // Folds the second range onto the first: 109 becomes 9, which picks index 8, Sum. 12 is matched
  // before this, so 112 has no meaning and gives nullopt.
  if (t >= 101 && t <= 111) t -= 100;
  if (t >= 1 && t <= 11) return kByNumber[size_t(t) - 1];
  return std::nullopt;
}

// An integer argument of GROUPBY or PIVOTBY: the default when missing or
// omitted; otherwise a number of magnitude at most 1e15, truncated.
FnResult<int64_t> group_integer(std::span<const FunctionArg> args, size_t i, int64_t def) {
  if (!arg_given(args, i)) return def;
  TAVIX_TRY(x, arg_number(args, i));
  // The bound must be tested while x is still a double, since converting an out-of-range or
  // non-finite double to int64_t is undefined. Within it, -2.7 becomes -2.
  if (!std::isfinite(x) || std::fabs(x) > kMaxDynamicInteger)
    return std::unexpected(CellError::Num);
  return int64_t(std::trunc(x));
}

// Keeps "not given" apart from an explicit 0, because read_group_input guesses the mode only when
// there is no value. The default of 0 passed below is therefore never used.
FnResult<std::optional<int64_t>> header_mode_arg(std::span<const FunctionArg> args, size_t i) {
  if (!arg_given(args, i)) return std::optional<int64_t>();
  TAVIX_TRY(m, group_integer(args, i, 0));
  return std::optional<int64_t>(m);
}

Value numbered_label(std::string_view prefix, size_t n) {
  std::string s(prefix);
  s += std::to_string(n);
  return Value::text(std::move(s));
}

bool row_all_text(const Array& a, size_t r) {
  for (size_t c = 0; c < a.cols; ++c)
    if (!grid_cell(a, r, c).is_text()) return false;
  // Without columns the loop finds nothing to reject, so this keeps an empty row from counting as
  // all text.
  return a.cols > 0;
}

// Negates in unsigned arithmetic, which is defined even for the smallest int64_t, where -s would
// overflow.
uint64_t magnitude(int64_t s) noexcept {
  return s < 0 ? uint64_t{0} - uint64_t(s) : uint64_t(s);
}

// The distinct keys of the included rows in result order: each group's
// first row, sorted as the sort order says (0 or beyond the key width: every
// key column ascending).
struct SortedKeys {
  std::vector<size_t> group_of_row;  // per included row, in included order
  std::vector<size_t> first_row;     // per group: its first data row
  std::vector<size_t> order;         // groups in result order
};

// Groups the rows in one pass, then sorts a copy of one key per group. `group_of_row` is indexed
// by position in `included`, not by row number, so callers must pair it with the same list.
SortedKeys unique_sorted_keys(const Array& field, std::span<const size_t> included,
                              int64_t sort_order) {
  SortedKeys out;
  KeyGroups groups;
  out.group_of_row.reserve(included.size());
  for (size_t r : included) {
    const KeyGroups::Found f = groups.add(grid_row(field, r));
    // Pushed exactly when a group is new, so a group's number is also its index in first_row.
    if (f.is_new) out.first_row.push_back(r);
    out.group_of_row.push_back(f.group);
  }
  std::vector<KeyRow> keys;
  keys.reserve(out.first_row.size());
  for (size_t g = 0; g < out.first_row.size(); ++g) {
    const std::span<const Value> row = grid_row(field, out.first_row[g]);
    // The group number travels as the payload, which is how the sorted keys are mapped back to
    // groups afterwards.
    keys.push_back(KeyRow{std::vector<Value>(row.begin(), row.end()), g});
  }
  // An order beyond the key width cannot name a key column. The keys then fall back to plain
  // ascending order, and fn_groupby sorts the finished rows by an aggregate column instead.
  const int64_t s = magnitude(sort_order) <= field.cols ? sort_order : 0;
  sort_group_keys(keys, s, field.cols);
  out.order.reserve(keys.size());
  for (const KeyRow& k : keys) out.order.push_back(k.payload);
  return out;
}

// Rows of each group, ascending.
std::vector<std::vector<size_t>> rows_by_group(const SortedKeys& keys,
                                               std::span<const size_t> included) {
  std::vector<std::vector<size_t>> out(keys.first_row.size());
  // With included rows {1, 3, 4} and group_of_row {0, 1, 0}, this yields {1, 4} and {3}. The lists
  // come out ascending because the included rows are.
  for (size_t i = 0; i < included.size(); ++i) out[keys.group_of_row[i]].push_back(included[i]);
  return out;
}

// The optional filter array at position i.
FnResult<std::optional<Value>> filter_arg(std::span<const FunctionArg> args, size_t i) {
  if (!arg_given(args, i)) return std::optional<Value>();
  TAVIX_TRY(f, grid_of_value(args[i].value));
  return std::optional<Value>(std::move(f));
}

}  // namespace

// Accepts a number or a name and looks only at the first scalar of the argument. An error value is
// passed on as itself; any other kind, or an unknown number or name, gives #VALUE!.
FnResult<Aggregation> parse_aggregation(const Value& raw) {
  const Value& v = detail::first_scalar(raw);
  switch (v.kind()) {
    case ValueKind::Error: return std::unexpected(v.as_error());
    case ValueKind::Number: {
      if (auto a = aggregation_of_number(std::trunc(v.as_number()))) return *a;
      return std::unexpected(CellError::Value);
    }
    case ValueKind::Text: {
      std::string name(trim_unicode(v.as_text()));
      // Only ASCII letters are raised, which is enough because the names in the table are ASCII.
      // It must precede the prefix test and the lookup, both of which compare exactly:
      // "_xlfn.stdev.s" ends up as "STDEV.S".
      for (char& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
      constexpr std::string_view kPrefix = "_XLFN.";
      if (std::string_view(name).starts_with(kPrefix)) {
        name.erase(0, kPrefix.size());
        if (name.empty()) return std::unexpected(CellError::Value);
      }
      for (const AggregationName& n : kNames)
        if (n.name == name) return n.agg;
      return std::unexpected(CellError::Value);
    }
    default: return std::unexpected(CellError::Value);
  }
}

// Reduces one column over the given rows. Apart from CountA, only numbers take part: text,
// booleans and blanks are skipped, and the first error in row order becomes the result, except for
// Count, which skips errors too.
Value aggregate_group(Aggregation agg, const Array& values, size_t column,
                      std::span<const size_t> rows) {
  // Handled before the scan below because it counts every non-empty cell, errors and text
  // included, and so must not stop at an error.
  if (agg == Aggregation::CountA) {
    size_t n = 0;
    for (size_t r : rows) n += grid_cell(values, r, column).is_empty() ? 0 : 1;
    return finish_result(double(n));
  }
  std::vector<double> xs;
  for (size_t r : rows) {
    const Value& v = grid_cell(values, r, column);
    if (v.is_number()) {
      xs.push_back(v.as_number());
    } else if (v.is_error() && agg != Aggregation::Count) {
      return v;
    }
  }
  const size_t n = xs.size();
  // Negative zero is the true identity of floating-point addition: starting from 0.0 would turn a
  // sum of only -0.0 values into 0.0.
  double sum = -0.0;
  for (double x : xs) sum += x;
  // Sum of squared deviations from the mean. It divides by n, so the cases below test n before
  // calling it. For {2, 4, 6} the mean is 4 and the result 8, giving VarS 8 / 2 = 4 and VarP 8 /
  // 3.
  auto squares = [&] {
    const double m = sum / double(n);
    double ss = 0;
    for (double x : xs) ss += (x - m) * (x - m);
    return ss;
  };
  const Value div0 = Value::error(CellError::Div0);
  switch (agg) {
    case Aggregation::Sum: return finish_result(sum);
    case Aggregation::Average: return n == 0 ? div0 : finish_result(sum / double(n));
    case Aggregation::Count: return finish_result(double(n));
    case Aggregation::Max:
    case Aggregation::Min: {
      // Guards xs.front(), which is undefined on an empty vector; a group without numbers gives 0.
      if (n == 0) return finish_result(0.0);
      double best = xs.front();
      for (double x : xs) best = agg == Aggregation::Max ? std::max(best, x) : std::min(best, x);
      return finish_result(best);
    }
    case Aggregation::Product: {
      // Without this a group with no numbers would return the starting factor 1 instead of 0.
      if (n == 0) return finish_result(0.0);
      double p = 1;
      for (double x : xs) p *= x;
      return finish_result(p);
    }
    case Aggregation::Median: return finish_result(median_of_numbers(xs, /*loose_order=*/true));
    // The sample forms divide by n - 1, so a single number already gives #DIV/0!, while the
    // population forms need just one.
    case Aggregation::StdevS: return n < 2 ? div0 : finish_result(std::sqrt(squares() / double(n - 1)));
    case Aggregation::StdevP: return n == 0 ? div0 : finish_result(std::sqrt(squares() / double(n)));
    case Aggregation::VarS: return n < 2 ? div0 : finish_result(squares() / double(n - 1));
    case Aggregation::VarP: return n == 0 ? div0 : finish_result(squares() / double(n));
    case Aggregation::CountA: break;
  }
  return Value::error(CellError::Value);
}

FnResult<GroupInput> read_group_input(std::span<const Value> field_grids, const Array& values,
                                      std::optional<int64_t> field_headers,
                                      const Value* filter) {
  // Row numbers taken from the values grid later index every field grid as well, so the heights
  // must match.
  for (const Value& g : field_grids)
    if (g.as_array().rows != values.rows) return std::unexpected(CellError::Value);
  int64_t mode;
  if (field_headers) {
    mode = *field_headers;
    if (mode < 0 || mode > 3) return std::unexpected(CellError::Value);
  } else {
    // Guesses a header when the first row is all text and the second is not: "Sales", 10, 20 gives
    // mode 3, while a column of text throughout gives 0. The row count is tested first because row
    // 1 is read.
    const bool headers =
        values.rows >= 2 && row_all_text(values, 0) && !row_all_text(values, 1);
    mode = headers ? 3 : 0;
  }
  // Two independent facts are packed into the mode: 1 and 3 mean the data starts with a header
  // row, 2 and 3 mean headers are shown. Mode 2 thus shows generated labels, and mode 1 drops the
  // header row silently.
  const bool header_row = mode == 1 || mode == 3;
  GroupInput in;
  in.show_headers = mode == 2 || mode == 3;
  // Runs on across the field grids, so two row fields and one column field are labelled "Field 1"
  // to "Field 3".
  size_t running = 0;
  for (const Value& g : field_grids) {
    const Array& a = g.as_array();
    for (size_t c = 0; c < a.cols; ++c)
      in.key_headers.push_back(header_row ? grid_cell(a, 0, c) : numbered_label("Field ", ++running));
  }
  for (size_t c = 0; c < values.cols; ++c)
    in.value_headers.push_back(header_row ? grid_cell(values, 0, c) : numbered_label("Value ", c + 1));

  const size_t first = header_row ? 1 : 0;
  if (filter == nullptr) {
    for (size_t p = first; p < values.rows; ++p) in.included_rows.push_back(p);
    return in;
  }
  // Flags are read as one flat list in which flag p belongs to grid row p. With a header row, slot
  // 0 still lines up with the header and is never examined.
  const std::vector<Value>& flags = filter->as_array().data;
  for (size_t p = first; p < values.rows; ++p) {
    // Rows beyond the end of the filter are left out.
    if (p >= flags.size()) break;
    const Value& f = flags[p];
    if (f.is_empty()) continue;
    if (f.is_text()) return std::unexpected(CellError::Value);
    if (f.is_error()) return std::unexpected(f.as_error());
    TAVIX_TRY(b, f.to_bool());
    if (b) in.included_rows.push_back(p);
  }
  return in;
}

namespace dynamic {

// GROUPBY(row_fields, values, function, [field_headers], [total_depth],
// [sort_order], [filter_array], [field_relationship]).
Value fn_groupby(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(fields, grid_of_value(args[0].value));
  TAVIX_TRY(values_grid, grid_of_value(args[1].value));
  TAVIX_TRY(agg, parse_aggregation(args[2].value));
  TAVIX_TRY(header_mode, header_mode_arg(args, 3));
  TAVIX_TRY(total_depth, group_integer(args, 4, 1));
  TAVIX_TRY(sort_order, group_integer(args, 5, 1));
  TAVIX_TRY(filter, filter_arg(args, 6));
  const Array& field = fields.as_array();
  const Array& values = values_grid.as_array();
  const Value field_list[] = {fields};
  TAVIX_TRY(in, read_group_input(field_list, values, header_mode, filter ? &*filter : nullptr));

  const size_t k = field.cols;
  const SortedKeys keys = unique_sorted_keys(field, in.included_rows, sort_order);
  const std::vector<std::vector<size_t>> groups = rows_by_group(keys, in.included_rows);

  std::vector<KeyRow> group_rows;
  group_rows.reserve(keys.order.size());
  for (size_t g : keys.order) {
    const std::span<const Value> key = grid_row(field, keys.first_row[g]);
    std::vector<Value> row(key.begin(), key.end());
    for (size_t c = 0; c < values.cols; ++c) row.push_back(aggregate_group(agg, values, c, groups[g]));
    group_rows.push_back(KeyRow{std::move(row), g});
  }
  // With two key columns, a sort order of -3 lands here and reorders by column 3, the first
  // aggregate, with the sign giving the direction. Total and header rows are added later, so they
  // do not take part.
  if (magnitude(sort_order) > k)
    sort_rows_by_column(group_rows, size_t(magnitude(sort_order)), sort_order);

  // Aggregates the included rows afresh rather than combining group results. For groups {10} and
  // {20, 30} the average is 20, whereas averaging 10 and 25 would give 17.5.
  auto total_row = [&] {
    Row row{Value::text_from_str("Total")};
    // Blanks the key columns after the label; the minimum of 1 keeps the label itself when there
    // are no key columns.
    row.resize(std::max<size_t>(k, 1));
    for (size_t c = 0; c < values.cols; ++c)
      row.push_back(aggregate_group(agg, values, c, in.included_rows));
    return row;
  };
  std::vector<Row> out;
  out.reserve(group_rows.size() + 2);
  if (in.show_headers) {
    Row header = in.key_headers;
    header.insert(header.end(), in.value_headers.begin(), in.value_headers.end());
    out.push_back(std::move(header));
  }
  // Only the sign of the depth counts: negative puts the total above the groups, positive below,
  // and 0 leaves it out.
  if (total_depth < 0) out.push_back(total_row());
  for (KeyRow& r : group_rows) out.push_back(std::move(r.keys));
  if (total_depth > 0) out.push_back(total_row());
  return rows_to_array(std::move(out), Value());
}

// PIVOTBY(row_fields, col_fields, values, function, [field_headers],
// [row_total_depth], [row_sort_order], [col_total_depth], [col_sort_order],
// [filter_array], [relative_to]).
Value fn_pivotby(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(row_fields, grid_of_value(args[0].value));
  TAVIX_TRY(col_fields, grid_of_value(args[1].value));
  TAVIX_TRY(values_grid, grid_of_value(args[2].value));
  TAVIX_TRY(agg, parse_aggregation(args[3].value));
  TAVIX_TRY(header_mode, header_mode_arg(args, 4));
  TAVIX_TRY(row_total_depth, group_integer(args, 5, 1));
  TAVIX_TRY(row_sort_order, group_integer(args, 6, 1));
  TAVIX_TRY(col_total_depth, group_integer(args, 7, 1));
  TAVIX_TRY(col_sort_order, group_integer(args, 8, 1));
  TAVIX_TRY(filter, filter_arg(args, 9));
  const Array& rf = row_fields.as_array();
  const Array& cf = col_fields.as_array();
  const Array& values = values_grid.as_array();
  // Row fields must come first: the header row below takes the first R key headers as those of the
  // row fields.
  const Value field_list[] = {row_fields, col_fields};
  TAVIX_TRY(in, read_group_input(field_list, values, header_mode, filter ? &*filter : nullptr));

  const size_t R = rf.cols, C = cf.cols, V = values.cols;
  const SortedKeys row_keys = unique_sorted_keys(rf, in.included_rows, row_sort_order);
  const SortedKeys col_keys = unique_sorted_keys(cf, in.included_rows, col_sort_order);

  // Column slots: a column group, or nullopt for the total slot.
  std::vector<std::optional<size_t>> slots;
  if (col_total_depth < 0) slots.push_back(std::nullopt);
  for (size_t g : col_keys.order) slots.push_back(g);
  if (col_total_depth > 0) slots.push_back(std::nullopt);

  // Several value columns need their names to be told apart, so the row appears even when headers
  // are off; its key cells are then blank.
  const bool value_header_row = in.show_headers || V > 1;
  // Counted in double so that a huge product cannot wrap around and slip under the limit. One
  // column field, a header row, 3 row groups and a total make 6 rows; one row field and 2 values
  // over 4 slots make 9 columns, so 54 cells.
  const double out_rows = double(C) + (value_header_row ? 1 : 0) + double(row_keys.order.size()) +
                          (row_total_depth != 0 ? 1 : 0);
  const double out_cols = double(R) + double(V) * double(slots.size());
  if (out_rows * out_cols > double(kMaxResultCells)) return Value::error(CellError::Num);

  // Rows of every (row group, column group) pair, and of each group alone.
  const size_t ncol = col_keys.first_row.size();
  std::unordered_map<uint64_t, std::vector<size_t>> pairs;
  for (size_t i = 0; i < in.included_rows.size(); ++i) {
    // Unique per pair because the column group is always below ncol: with ncol 3, row group 2 and
    // column group 1 give 7. Only pairs that occur are stored, and body_row must build its key the
    // same way.
    const uint64_t key = uint64_t(row_keys.group_of_row[i]) * ncol + col_keys.group_of_row[i];
    pairs[key].push_back(in.included_rows[i]);
  }
  const std::vector<std::vector<size_t>> by_row = rows_by_group(row_keys, in.included_rows);
  const std::vector<std::vector<size_t>> by_col = rows_by_group(col_keys, in.included_rows);
  const std::vector<size_t> none;

  std::vector<Row> out;
  out.reserve(size_t(out_rows));
  for (size_t j = 0; j < C; ++j) {
    Row row(R);
    for (const auto& slot : slots) {
      // The label is repeated over all V value columns of its slot. For the total slot, only the
      // first of the C heading rows carries text.
      const Value label = slot ? grid_cell(cf, col_keys.first_row[*slot], j)
                               : (j == 0 ? Value::text_from_str("Total") : Value());
      row.insert(row.end(), V, label);
    }
    out.push_back(std::move(row));
  }
  if (value_header_row) {
    Row row;
    for (size_t c = 0; c < R; ++c) row.push_back(in.show_headers ? in.key_headers[c] : Value());
    for (size_t s = 0; s < slots.size(); ++s)
      row.insert(row.end(), in.value_headers.begin(), in.value_headers.end());
    out.push_back(std::move(row));
  }
  // One body row: a row group, or nullopt for the total row.
  auto body_row = [&](std::optional<size_t> rg) {
    Row row;
    if (rg) {
      const std::span<const Value> key = grid_row(rf, row_keys.first_row[*rg]);
      row.assign(key.begin(), key.end());
    } else {
      row.push_back(Value::text_from_str("Total"));
      row.resize(std::max<size_t>(R, 1));
    }
    for (const auto& slot : slots) {
      // Points at an existing list instead of copying it, and stays on the empty one when the pair
      // never occurs.
      const std::vector<size_t>* rows = &none;
      if (rg && slot) {
        // Uses find because operator[] would insert an empty entry for each missing pair.
        auto it = pairs.find(uint64_t(*rg) * ncol + *slot);
        if (it != pairs.end()) rows = &it->second;
      } else if (rg) {
        rows = &by_row[*rg];
      } else if (slot) {
        rows = &by_col[*slot];
      } else {
        rows = &in.included_rows;
      }
      // A crossing without rows stays blank; aggregating an empty list would show a number or an
      // error there.
      for (size_t c = 0; c < V; ++c)
        row.push_back(rows->empty() ? Value() : aggregate_group(agg, values, c, *rows));
    }
    return row;
  };
  if (row_total_depth < 0) out.push_back(body_row(std::nullopt));
  for (size_t g : row_keys.order) out.push_back(body_row(g));
  if (row_total_depth > 0) out.push_back(body_row(std::nullopt));
  return rows_to_array(std::move(out), Value());
}

}  // namespace dynamic
}  // namespace tavix
