// A small engine with one open workbook for the formatting family's tests:
// run a command, read the style that applies at a cell.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/formula/language.h"

namespace tavix::format_test {

inline RangeRef r(std::string_view a1) { return *parse_range_ref(a1); }
inline CellRef c(std::string_view a1) { return *parse_cell_ref(a1); }

class FormatTest : public ::testing::Test {
protected:
  void SetUp() override { install_default_formula_language(); }

  // Opens the workbook in a new window (with a second sheet when asked).
  WorkbookWindow& open(Workbook wb = Workbook()) {
    state.install_window(new_workbook_window(std::move(wb), std::nullopt, "Book1"));
    return *state.active_window();
  }
  WorkbookWindow& window() { return *state.active_window(); }
  const Workbook& book() { return *window().workbook; }
  const Sheet& sheet(std::size_t i = 0) { return *book().sheet(i); }

  CommandResult run(std::string_view id, JsonValue params = JsonValue::object()) {
    return execute_command(state, id, std::move(params));
  }
  // Runs a command that must succeed.
  JsonValue ok(std::string_view id, JsonValue params = JsonValue::object()) {
    auto got = run(id, std::move(params));
    EXPECT_TRUE(got) << id << ": " << (got ? std::string() : got.error());
    return got ? *got : JsonValue();
  }

  // A call that is refused, with its error.
  struct Refused {
    std::string_view id;
    JsonValue params;
    std::string_view error;
  };
  // Each call is refused with its error, and none replaces the workbook.
  void expect_refused(const std::vector<Refused>& cases) {
    const WorkbookRef before = window().workbook;
    for (const Refused& k : cases) {
      SCOPED_TRACE(k.params.dump());
      auto got = run(k.id, k.params);
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error(), k.error);
    }
    EXPECT_EQ(window().workbook, before);
  }

  const Style& style_at(std::string_view a1, std::size_t sheet_index = 0) {
    const CellRef at = c(a1);
    return book().styles->get(sheet(sheet_index).style_id_at(at.row, at.col));
  }

  // Writes straight into the window's workbook (test set-up only).
  StyleId intern(const std::function<void(Style&)>& change) {
    Style s;
    change(s);
    return window().workbook_mut().styles.mut().intern(std::move(s));
  }
  void put(std::string_view a1, Value v, StyleId style = 0, std::size_t sheet_index = 0) {
    const CellRef at = c(a1);
    window().workbook_mut().sheet_mut(sheet_index)->cells.put(at.row, at.col, Cell::from_value(std::move(v), style));
  }
  void select(std::string_view a1, std::string_view active) {
    window().selection = {r(a1)};
    window().active_cell = c(active);
  }

  EngineState state;
};

}  // namespace tavix::format_test
