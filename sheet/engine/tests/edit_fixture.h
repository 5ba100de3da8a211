// A blank workbook window driven through `execute_command`, shared by the
// editing family's tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/queries.h"
#include "sheet/engine/tests/engine_fixture.h"
#include "sheet/formula/language.h"

namespace tavix {

class EditFixture : public EngineFixture {
protected:
  // A blank workbook of that many sheets.
  explicit EditFixture(std::size_t sheets = 1) : sheets_(sheets) {}

  void SetUp() override {
    EngineFixture::SetUp();
    state.options.new_workbook_sheets = sheets_;
    state.new_blank_window();
  }

  WorkbookWindow& window() { return *state.active_window(); }
  const Sheet& sheet(std::size_t i = 0) { return *window().workbook->sheet(i); }
  Sheet& sheet_mut(std::size_t i = 0) { return *window().workbook_mut().sheet_mut(i); }

  void type(std::string_view cell, std::string_view input) {
    run("cell.set", {{"cell", cell}, {"input", input}});
  }
  // `type` of each (cell, input) in turn.
  void type_cells(std::initializer_list<std::pair<std::string_view, std::string_view>> cells) {
    for (const auto& [cell, text] : cells) type(cell, text);
  }
  // A refused call and its error text.
  struct Refusal {
    JsonValue params;
    std::string error;
  };
  // Each call is refused with its error, and none replaces the workbook.
  void expect_refused(std::string_view id, const std::vector<Refusal>& cases) {
    const WorkbookRef before = window().workbook;
    for (const Refusal& c : cases) {
      SCOPED_TRACE(c.params.dump());
      EXPECT_EQ(error_of(id, c.params), c.error);
    }
    EXPECT_EQ(window().workbook.get(), before.get());
  }
  // `expect_refused` where every refusal is one of invalid parameters: the
  // error is "invalid parameters for `id`: " and the case's detail.
  void expect_invalid_params(std::string_view id, std::vector<Refusal> cases) {
    for (Refusal& c : cases) c.error = "invalid parameters for `" + std::string(id) + "`: " + c.error;
    expect_refused(id, cases);
  }
  // Writes the rows of values from the cell `at` on.
  void fill(std::string_view at, JsonValue rows) { run("range.setValues", {{"range", at}, {"values", rows}}); }
  // What the cell shows, or its formula bar text with `input`.
  std::string shown(std::string_view a1, std::size_t s = 0) {
    auto c = parse_cell_ref(a1);
    return cell_display_text(*window().workbook, sheet(s), c->row, c->col);
  }
  // The cell's number (NaN, and a failure, when it holds no number).
  double number(std::string_view a1, std::size_t s = 0) {
    auto c = parse_cell_ref(a1);
    const Value v = sheet(s).value_at(c->row, c->col);
    EXPECT_TRUE(v.is_number()) << a1 << " holds " << v.display_text();
    return v.is_number() ? v.as_number() : std::nan("");
  }
  std::string input(std::string_view a1) {
    auto c = parse_cell_ref(a1);
    return sheet().input_text_at(c->row, c->col);
  }
  // Checks `shown`, `input` or `number` of each (cell, what it should be) on
  // the first sheet.
  void expect_shown(std::initializer_list<std::pair<std::string_view, std::string_view>> cells) {
    for (const auto& [a1, want] : cells) EXPECT_EQ(shown(a1), want) << a1;
  }
  void expect_inputs(std::initializer_list<std::pair<std::string_view, std::string_view>> cells) {
    for (const auto& [a1, want] : cells) EXPECT_EQ(input(a1), want) << a1;
  }
  void expect_numbers(std::initializer_list<std::pair<std::string_view, double>> cells) {
    for (const auto& [a1, want] : cells) EXPECT_EQ(number(a1), want) << a1;
  }
  std::string selection_text() {
    std::string out;
    for (const RangeRef& r : window().selection) out += (out.empty() ? "" : ",") + r.to_a1();
    return out;
  }
  void select(std::string_view range, std::string_view active = {}) {
    JsonValue p = {{"range", range}};
    if (!active.empty()) p["active"] = active;
    run("selection.set", p);
  }

private:
  std::size_t sheets_;
};

}  // namespace tavix
