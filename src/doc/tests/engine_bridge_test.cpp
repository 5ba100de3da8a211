#include "src/doc/engine_bridge.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/crypto/tests/freed_secret_watch.h"
#include "sheet/engine/execute.h"
#include "sheet/formula/language.h"
#include "src/doc/tests/doc_fixture.h"
#include "common/text/tests/expect_results.h"

namespace tavix::doc {
namespace {

using testing::sheet_block;
using testing::workbook_with;

class EngineBridge : public ::testing::Test {
 protected:
  void SetUp() override { install_default_formula_language(); }

  CompositeDocument doc = CompositeDocument::from_workbook({DocBlock::paragraph(""), sheet_block({"Foglio1", "Dati"})},
                                                           workbook_with({"Foglio1", "Dati"}));

  std::optional<double> number(std::string_view sheet, uint32_t row, uint32_t col) const {
    const Sheet* s = doc.find_sheet(sheet);
    if (s == nullptr) return std::nullopt;
    const Value v = s->value_at(row, col);
    if (!v.is_number()) return std::nullopt;
    return v.as_number();
  }
};

TEST_F(EngineBridge, CommandsRunOnNamedSheetsAndRecalculateDependents) {
  ASSERT_TRUE(doc.set_cell("Dati", 1, 0, "=A1*2"));
  // The sheet name is matched without regard to ASCII case.
  JsonValue args = JsonValue::object();
  args["cell"] = "A1";
  args["input"] = "21";
  auto r = doc.run_sheet_command("dati", 0, 0, RangeRef::single({}), "cell.set", std::move(args));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(number("Dati", 0, 0), 21.0);
  EXPECT_EQ(number("Dati", 1, 0), 42.0);
  EXPECT_EQ(number("Foglio1", 1, 0), std::nullopt);
  // Activation and selection stay where the command left them.
  EXPECT_EQ(doc.workbook().active_sheet, 1u);
  EXPECT_TRUE(doc.has_formula("Dati", 1, 0));
  EXPECT_FALSE(doc.has_formula("Dati", 0, 0));
  EXPECT_EQ(doc.input_text_at("Dati", 1, 0), "=A1*2");
}

TEST_F(EngineBridge, FailuresChangeNothing) {
  ASSERT_TRUE(doc.set_cell("Foglio1", 0, 0, "1"));
  const Workbook* before = &doc.workbook();
  const std::size_t undo = doc.window().undo.size();

  struct Case {
    const char* sheet;
    const char* command;
    std::optional<std::string> error;  // the exact text where it is the bridge's own
  };
  const Case cases[] = {
      {"Foglio9", "cell.set", "Il foglio Foglio9 non esiste."},
      {"", "cell.set", "Il foglio  non esiste."},
      {"Foglio1", "no.such.command", std::nullopt},
  };
  for (const Case& c : cases) {
    JsonValue args = JsonValue::object();
    args["input"] = "5";
    auto r = doc.run_sheet_command(c.sheet, 0, 0, RangeRef::single({}), c.command, std::move(args));
    ASSERT_FALSE(r) << c.sheet << " " << c.command;
    EXPECT_FALSE(r.error().empty());
    if (c.error) {
      EXPECT_EQ(r.error(), *c.error);
    }
    EXPECT_EQ(&doc.workbook(), before) << c.command;
    EXPECT_EQ(doc.window().undo.size(), undo);
    EXPECT_EQ(number("Foglio1", 0, 0), 1.0);
  }
  EXPECT_EQ(doc.set_cell("Nessuno", 0, 0, "3").error(), "Il foglio Nessuno non esiste.");
}

TEST_F(EngineBridge, SetCellDropsOnlyTrailingWhiteSpace) {
  ASSERT_TRUE(doc.set_cell("Foglio1", 2, 1, "  12  "));
  EXPECT_EQ(number("Foglio1", 2, 1), 12.0);
  ASSERT_TRUE(doc.set_cell("Foglio1", 3, 1, "  testo \t"));
  EXPECT_EQ(doc.input_text_at("Foglio1", 3, 1), "  testo");
}

TEST_F(EngineBridge, RunOnRangeIgnoresUnparsableRanges) {
  const Workbook* before = &doc.workbook();
  JsonValue args = JsonValue::object();
  args["input"] = "7";
  for (const char* bad : {"A1:", "", "ZZZZ1", "1A"}) {
    doc.run_on_range("Foglio1", bad, "cell.set", args);
    EXPECT_EQ(&doc.workbook(), before) << bad;
  }
  // A good range runs with its first cell active.
  doc.run_on_range("Foglio1", "B2:C3", "cell.set", args);
  EXPECT_EQ(number("Foglio1", 1, 1), 7.0);
  // A missing sheet reports nothing and changes nothing.
  before = &doc.workbook();
  doc.run_on_range("Foglio9", "A1", "cell.set", args);
  EXPECT_EQ(&doc.workbook(), before);
}

TEST_F(EngineBridge, DirectChangesShowOnlyAfterRecalculation) {
  ASSERT_TRUE(doc.set_cell("Foglio1", 0, 0, "2"));
  ASSERT_TRUE(doc.set_cell("Foglio1", 0, 1, "=A1+1"));
  ASSERT_TRUE(doc.set_cell("Dati", 0, 0, "=Foglio1!B1*10"));
  const DocSnapshot snap = doc.snapshot();

  Sheet* s = doc.sheet_mut("FOGLIO1");
  ASSERT_NE(s, nullptr);
  s->put_value(0, 0, Value::number(5));
  EXPECT_EQ(number("Foglio1", 0, 1), 3.0);
  doc.recalc_all();
  EXPECT_EQ(number("Foglio1", 0, 1), 6.0);
  EXPECT_EQ(number("Dati", 0, 0), 60.0);
  // The snapshot taken before kept its own sheet and results.
  EXPECT_EQ(snap.workbook->sheet(0)->value_at(0, 0).as_number(), 2.0);
  EXPECT_EQ(snap.workbook->sheet(1)->value_at(0, 0).as_number(), 30.0);
  EXPECT_EQ(doc.sheet_mut("Foglio9"), nullptr);
}

// A workbook read with results saved for a circular reference keeps them
// through the document's full recalculations.
TEST_F(EngineBridge, SavedResultsOfACycleStandThroughFullRecalculations) {
  CompositeDocument read = CompositeDocument::from_workbook({sheet_block({"Foglio1"})}, testing::workbook_with_saved_cycle());
  EXPECT_EQ(read.find_sheet("Foglio1")->value_at(0, 0).display_text(), "5");
  read.recalc_all();
  EXPECT_EQ(read.find_sheet("Foglio1")->value_at(0, 0).display_text(), "5");
  EXPECT_EQ(read.find_sheet("Foglio1")->value_at(0, 1).display_text(), "4");
}

// The document's undo records hold the workbook: its engine keeps no
// steps of its own, yet counts each change.
TEST_F(EngineBridge, TheDocumentsEngineKeepsNoUndoStepsButCountsChanges) {
  uint64_t version = doc.window().version;
  ASSERT_TRUE(doc.set_cell("Foglio1", 0, 0, "1"));
  EXPECT_GT(doc.window().version, version);
  version = doc.window().version;
  ASSERT_TRUE(doc.run_sheet_command("Foglio1", 0, 0, RangeRef::single({}), "home.bold", JsonValue::object()));
  EXPECT_GT(doc.window().version, version);
  EXPECT_TRUE(doc.window().undo.empty());
  EXPECT_TRUE(doc.window().redo.empty());
  EXPECT_TRUE(doc.window().is_dirty());
  EXPECT_FALSE(execute_command(doc.engine, "edit.undo", JsonValue::object()));
  EXPECT_EQ(number("Foglio1", 0, 0), 1.0);
  EXPECT_FALSE(CompositeDocument::new_empty().engine.keeps_undo_history);
  // A workbook an edit replaced is held only by the undo records that keep it.
  const std::weak_ptr<const Workbook> replaced = doc.window().workbook;
  const DocSnapshot kept = doc.snapshot();
  ASSERT_TRUE(doc.set_cell("Foglio1", 0, 0, "2"));
  EXPECT_EQ(kept.workbook.get(), replaced.lock().get());
  ASSERT_TRUE(doc.set_cell("Foglio1", 0, 0, "3"));
  const std::weak_ptr<const Workbook> unkept = doc.window().workbook;
  ASSERT_TRUE(doc.set_cell("Foglio1", 0, 0, "4"));
  EXPECT_TRUE(unkept.expired());
}

TEST_F(EngineBridge, HistoryResetLeavesNothingToUndoAndACleanWindow) {
  ASSERT_TRUE(doc.set_cell("Foglio1", 0, 0, "1"));
  ASSERT_TRUE(doc.set_cell("Foglio1", 0, 0, "2"));
  ASSERT_TRUE(doc.window().is_dirty());
  doc.clear_engine_history();
  EXPECT_TRUE(doc.window().undo.empty());
  EXPECT_TRUE(doc.window().redo.empty());
  EXPECT_FALSE(doc.window().is_dirty());
  EXPECT_FALSE(execute_command(doc.engine, "edit.undo", JsonValue::object()));
  EXPECT_EQ(number("Foglio1", 0, 0), 2.0);
}

TEST_F(EngineBridge, ColumnWidthIsRoundedUserChosenAndShown) {
  Sheet* s = doc.sheet_mut("Dati");
  ASSERT_NE(s, nullptr);
  s->cols[3].hidden = true;
  s->cols[3].outline = 2;
  doc.set_column_width("Dati", 3, 80.6f);
  const LineInfo& info = doc.find_sheet("Dati")->cols.at(3);
  EXPECT_EQ(info.size, 81.0f);
  EXPECT_FALSE(info.hidden);
  EXPECT_TRUE(info.custom);
  EXPECT_EQ(info.outline, 2);
  doc.set_column_width("Foglio9", 3, 10.0f);  // nothing to change
}

TEST_F(EngineBridge, CellQueries) {
  { auto r = doc.set_cell("Foglio1", 0, 0, "3"); ASSERT_TRUE(r) << r.error(); }
  ASSERT_TRUE(doc.set_cell("Foglio1", 1, 0, "testo"));
  ASSERT_TRUE(doc.set_cell("Foglio1", 2, 0, "=A1*2"));
  ASSERT_TRUE(doc.set_cell("Foglio1", 3, 0, "=\"  \""));
  // A cell of column A by sheet and row, then one step of a count from 4 over
  // it (5 when it holds a number) and whether it shows a text.
  const auto queries = [&](const char* sheet, uint32_t row) {
    return std::pair<std::size_t, bool>{count_number_cells(doc, sheet, 0, 4, row), cell_shows_text(doc, sheet, row, 0)};
  };
  expect_calls<const char*, uint32_t, std::pair<std::size_t, bool>>(queries, {
      {"Foglio1", 0, {5, true}},   {"Foglio1", 1, {4, true}},   {"Foglio1", 2, {5, true}},
      {"Foglio1", 3, {4, false}},  {"Foglio1", 4, {4, false}},  {"Foglio9", 0, {4, false}},
  });
  EXPECT_EQ(doc.input_text_at("Foglio9", 0, 0), "");
  EXPECT_FALSE(doc.has_formula("Foglio9", 2, 0));
}

// The parameters a command is given go with the call: a password among
// them (protecting a sheet, lifting it, protecting the workbook) is wiped
// before it is freed, whether the command takes it or refuses it.
TEST_F(EngineBridge, NoPasswordGivenToACommandIsFreedUnwiped) {
  const std::string password = "una-password-lunga-per-il-foglio";
  const RangeRef a1 = RangeRef::single(CellRef{0, 0});
  struct Case {
    const char* command;
    std::string password;
    bool ok;
  } cases[] = {
      {"review.protectSheet", password, true},
      {"review.unprotectSheet", password + "-sbagliata", false},
      {"review.unprotectSheet", password, true},
      {"review.protectWorkbook", password, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    FreedSecretWatch watch(c.password);
    EXPECT_EQ(doc.run_sheet_command("Foglio1", 0, 0, a1, c.command, JsonValue{{"password", c.password}}).has_value(),
              c.ok);
    EXPECT_EQ(watch.found(), 0u);
  }
}

}  // namespace
}  // namespace tavix::doc
