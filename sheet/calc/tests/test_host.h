// A small in-memory host for the evaluator's tests: a real Workbook (so
// names, tables, styles, column widths and hidden or filtered rows are the
// model's own) with formula cells computed on demand.
//
// Cells are set from typed text: "=..." is a formula (parsed by the formula
// layer), anything else is read as typed input (numbers, booleans, errors,
// dates, texts). A formula cell is evaluated the first time it is read and
// its result kept (until the next `set`); reading a cell while it is being
// evaluated gives #CIRC!. An array result spills: its area becomes the
// anchor's spill range, the anchor reads as the first element and the empty
// cells under it read the others (once the anchor has been computed).
//
// Typical use:
//   TestHost h;
//   h.set("A1", "1"); h.set("A2", "2");
//   EXPECT_EQ(show(h.eval("=SUM(A1:A2)*2", "B1")), "6");
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "sheet/calc/context.h"
#include "sheet/model/workbook.h"

namespace tavix {

class TestHost final : public EvalHost {
public:
  // A workbook with one sheet "Sheet1".
  TestHost();

  // --- building the workbook
  // The workbook for direct changes (tables, styles, autofilter, ...).
  // Clears computed results.
  Workbook& book();
  // The sheet at a position for direct changes; clears computed results.
  Sheet& sheet_mut(uint64_t sheet = 0);
  // Appends a sheet; returns its position.
  uint64_t add_sheet(std::string name);
  // `where` is "B2" or "Sheet2!B2" (the sheet named, quotes allowed).
  // "=..." stores a formula; "" clears the cell; other text is typed input.
  void set(std::string_view where, std::string_view input);
  // `set` for each (where, input) in turn.
  void set_cells(std::initializer_list<std::pair<std::string_view, std::string_view>> cells);
  void set_value(uint64_t sheet, uint32_t row, uint32_t col, Value v);
  // Fills rows first_row.. of a column with the numbers given.
  void fill_column(uint64_t sheet, uint32_t col, uint32_t first_row, const std::vector<double>& numbers);
  // A defined name; `scope` none is workbook-wide.
  void define_name(std::string name, std::string formula, std::optional<uint64_t> scope = std::nullopt);
  void hide_row(uint64_t sheet, uint32_t row, bool hidden = true);
  // An AutoFilter over `range` (header row first) that filters, with the
  // given rows hidden by it.
  void filter_rows(uint64_t sheet, const RangeRef& range, const std::vector<uint32_t>& hidden_rows);
  // A table over `range` with these column names (header row included in
  // `range` when `header`).
  void add_table(uint64_t sheet, std::string name, const RangeRef& range,
                 const std::vector<std::string>& columns, bool header = true, bool totals = false);

  // --- evaluating
  // Evaluates formula text ("=..." or without "=") for a cell ("C5" or
  // "Sheet2!C5"); a parse failure gives #NAME?.
  EvalResult eval_result(std::string_view formula, std::string_view at = "A1");
  Value eval(std::string_view formula, std::string_view at = "A1");
  // The value of a cell (formula cells computed).
  Value value(std::string_view where);

  // --- observations
  int volatile_notices = 0;
  int visits_declined = 0;   // visit_cells answered false
  int ranges_read = 0;       // range_values calls
  // Makes visit_cells decline every range (to test the fallback path).
  bool decline_visits = false;
  double now_serial = 45292.5;  // what now() answers
  double random_value = 0.25;   // what next_random() answers
  // The worksheet functions calls see; the process-wide registry when null.
  const FunctionRegistry* registry = nullptr;

  // --- EvalHost
  const Workbook& workbook() const override { return book_; }
  Value cell_value(uint64_t sheet, uint32_t row, uint32_t col) override;
  double now() override { return now_serial; }
  double next_random() override { return random_value; }
  void volatile_notice() override { ++volatile_notices; }
  std::optional<RangeRef> spill_range(uint64_t sheet, uint32_t row, uint32_t col) override;
  std::vector<Value> range_values(uint64_t sheet, const RangeRef& range) override;
  std::optional<RangeRef> used_range(uint64_t sheet) override;
  bool visit_cells(uint64_t sheet, const RangeRef& range, CellVisitor visit) override;
  bool visit_stored_cells(uint64_t sheet, const RangeRef& range, PlacedVisitor visit) override;
  const FunctionRegistry& functions() const override {
    return registry ? *registry : FunctionRegistry::global();
  }

  // A cell address "B2" / "Sheet2!B2" as (sheet, row, col); none when it does
  // not read.
  std::optional<std::tuple<uint64_t, uint32_t, uint32_t>> locate(std::string_view where) const;

private:
  using Key = std::tuple<uint64_t, uint32_t, uint32_t>;
  Value computed(uint64_t sheet, uint32_t row, uint32_t col);
  void forget_results();

  Workbook book_;
  std::map<Key, Value> results_;
  std::map<Key, RangeRef> spills_;  // anchor -> area
  std::set<Key> in_progress_;
};

// A value as tests compare it: 12, -0.5, "text" (quoted), TRUE, #N/A,
// {1,2;3,4}, and "" for the empty value.
std::string show(const Value& v);
// Values as above; references as Sheet1!B2:C3 (areas joined by ","); a
// lambda as "LAMBDA".
std::string show(const EvalResult& r, const Workbook& book);

// A formula and what it should give, for tables of cases.
struct FormulaCase {
  const char* formula;
  const char* want;
};
// Evaluates each case in the cell `at` and checks show(value) against `want`,
// naming the formula of a case that fails.
void expect_values(TestHost& h, std::initializer_list<FormulaCase> cases, std::string_view at);
// The same with references left whole: show(result, workbook).
void expect_results(TestHost& h, std::initializer_list<FormulaCase> cases, std::string_view at);
// The same for cases that each name their own cell.
struct PlacedFormulaCase {
  const char* formula;
  const char* at;
  const char* want;
};
void expect_results(TestHost& h, std::initializer_list<PlacedFormulaCase> cases);

}  // namespace tavix
