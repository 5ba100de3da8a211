/*
 * Checks how table column names follow their header cells after an edit. A session starts from a
 * base workbook and takes cell writes; sync_tables_after_edit then renames the columns, writes the
 * final name back into the header cell as text and rewrites the formulas that use the old name. It
 * looks at the header cells written in the session, or at each header cell when full_recalc is
 * already set, and sets full_recalc itself after a rename. One test goes through run_edit instead,
 * to show that a commit does this without being asked.
 */
#include "sheet/engine/detail/table_sync.h"

#include <gtest/gtest.h>

#include "sheet/core/conventions.h"
#include "sheet/engine/engine_state.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

// The result is taken without a check, so the text must be a valid reference.
RangeRef r(std::string_view a1) { return *parse_range_ref(a1); }

Cell text_cell(std::string_view s) { return Cell::from_value(Value::text_from_str(s)); }
// The input starts with "=", but the stored formula text does not, so the expected texts below
// leave it out.
Cell formula_cell(std::string_view input) { return Cell::from_formula(Formula::parse_input(input)); }

// Sheet1: table T over A1:C4 with columns Region, Sales, Units (header
// cells to match) and a calculated column reading [@Sales] in C2;
// Sheet2: a formula over T[Sales] and one over T[Region].
Workbook sales_workbook(std::string_view sales_ref = "T[Sales]") {
  Workbook wb;
  // A new workbook already has its first sheet; this adds the second, at index 1.
  wb.sheets.push_back(Shared<Sheet>::make("Sheet2"));
  Sheet& s1 = wb.sheets[0].make_mut();
  Table t;
  t.id = 1;
  t.name = "T";
  t.range = r("A1:C4");
  t.header_row = true;
  for (const char* name : {"Region", "Sales", "Units"}) t.columns.push_back(TableColumn{.name = name});
  s1.tables.push_back(t);
  s1.cells.put(0, 0, text_cell("Region"));
  s1.cells.put(0, 1, text_cell("Sales"));
  s1.cells.put(0, 2, text_cell("Units"));
  // B2 to B4 hold 10, 20 and 30, so the sum over Sales is 60.
  for (uint32_t row = 1; row <= 3; ++row) s1.cells.put(row, 1, Cell::from_value(Value::number(row * 10)));
  s1.cells.put(1, 2, formula_cell("=[@Sales]*2"));
  s1.cells.put(0, 5, formula_cell("=SUM([Sales])"));  // outside the table: names no table
  Sheet& s2 = wb.sheets[1].make_mut();
  s2.cells.put(0, 0, formula_cell(std::string("=SUM(") + std::string(sales_ref) + ")"));
  s2.cells.put(1, 0, formula_cell("=COUNTA(T[Region])"));
  return wb;
}

class TableSyncTest : public ::testing::Test {
protected:
  void SetUp() override { install_default_formula_language(); }

  // A session on `base` with the header cells written (sheet 0, row 0).
  EditSession session_writing(const Workbook& base, std::vector<std::pair<uint32_t, Cell>> headers) {
    EditSession s{.workbook = begin_edit_session(base)};
    // put_cell also records the cell as changed, and that record is what leads the sync to this
    // header.
    for (auto& [col, cell] : headers) s.put_cell(0, 0, col, std::move(cell));
    return s;
  }
  static const Table& table(const EditSession& s) { return s.workbook.sheet(0)->tables[0]; }
  static std::vector<std::string> names(const EditSession& s) {
    std::vector<std::string> out;
    for (const TableColumn& c : table(s).columns) out.push_back(c.name);
    return out;
  }
  static std::string formula_text(const Workbook& wb, std::size_t sheet, uint32_t row, uint32_t col) {
    const CellPtr c = wb.sheet(sheet)->cell_at(row, col);
    // A cell that is absent and one without a formula both give an empty text.
    return c != nullptr && c->formula ? c->formula->text : "";
  }
  static std::string header_text(const EditSession& s, uint32_t col) {
    const CellPtr c = s.workbook.sheet(0)->cell_at(0, col);
    EXPECT_NE(c, nullptr);
    // EXPECT_NE does not end the function, so the null case must return before the pointer is
    // used.
    if (c == nullptr) return "";
    EXPECT_FALSE(c->formula);
    EXPECT_TRUE(c->value.is_text());
    return std::string(c->value.as_text());
  }
};

TEST_F(TableSyncTest, RenameFollowsTheHeaderAndRewritesFormulas) {
  // The reference is written in lower case while the column is called Sales: names match without
  // letter case, and the rewrite puts in the new name as typed.
  const Workbook base = sales_workbook("T[sales]");
  EditSession s = session_writing(base, {{1, text_cell("Revenue")}});
  sync_tables_after_edit(s);
  EXPECT_EQ(names(s), (std::vector<std::string>{"Region", "Revenue", "Units"}));
  EXPECT_TRUE(s.full_recalc);
  EXPECT_EQ(formula_text(s.workbook, 1, 0, 0), "SUM(T[Revenue])");
  // A reference without a table name belongs to the table its cell lies in, so this one follows
  // the rename too.
  EXPECT_EQ(formula_text(s.workbook, 0, 1, 2), "[@Revenue]*2");
  // Untouched: another column, and a table-less reference outside the table.
  EXPECT_EQ(formula_text(s.workbook, 1, 1, 0), "COUNTA(T[Region])");
  EXPECT_EQ(formula_text(s.workbook, 0, 0, 5), "SUM([Sales])");
}

TEST_F(TableSyncTest, NamesTheHeaderCouldNotGive) {
  const Workbook base = sales_workbook();
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, Cell>> headers;
    std::vector<std::string> columns;
    std::vector<std::pair<uint32_t, std::string>> cells;
  };
  std::vector<Case> cases;
  // A header with no text gets "Column" and its position counted from 1, so column index 2 gives
  // Column3. A text of spaces counts as empty as well.
  cases.push_back({"cleared header", {{2, Cell()}}, {"Region", "Sales", "Column3"}, {{2, "Column3"}}});
  cases.push_back({"blank text", {{0, text_cell("  ")}}, {"Column1", "Sales", "Units"}, {{0, "Column1"}}});
  cases.push_back(
      {"a number", {{2, Cell::from_value(Value::number(2024))}}, {"Region", "Sales", "2024"}, {{2, "2024"}}});
  cases.push_back({"a formula", {{2, formula_cell("=6*7")}}, {"Region", "Sales", "42"}, {{2, "42"}}});
  cases.push_back({"clash with another column", {{2, text_cell("REGION")}}, {"Region", "Sales", "REGION2"},
                   {{2, "REGION2"}}});
  // Region2 goes to the first clash, so the second must go on to 3. The clash is found without
  // letter case, but each name keeps the letters that were typed.
  cases.push_back({"two clashes in one command", {{1, text_cell("Region")}, {2, text_cell("region")}},
                   {"Region", "Region2", "region3"}, {{1, "Region2"}, {2, "region3"}}});
  // Headers are handled from left to right. When "Sales" arrives in the first column, the second
  // still has that name, so it becomes Sales2; by then Region is free and the second column can
  // take it.
  cases.push_back({"a swap", {{0, text_cell("Sales")}, {1, text_cell("Region")}}, {"Sales2", "Region", "Units"},
                   {{0, "Sales2"}, {1, "Region"}}});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditSession s = session_writing(base, std::move(c.headers));
    // A formula header shows its value: compute it as the recalculation would.
    if (const CellPtr f = s.workbook.sheet(0)->cell_at(0, 2); f != nullptr && f->formula) {
      // The sync reads the stored value and computes nothing itself, so without this the formula
      // cell would have no 42 to show.
      s.workbook.sheet_mut(0)->cells.get_mut(0, 2)->value = Value::number(42);
    }
    sync_tables_after_edit(s);
    EXPECT_EQ(names(s), c.columns);
    // The cell must end up as plain text equal to the column name, even where a formula or a
    // number stood or the cell had been cleared.
    for (const auto& [col, text] : c.cells) EXPECT_EQ(header_text(s, col), text) << "column " << col;
    EXPECT_TRUE(s.full_recalc);
  }
}

// A header that held a number or a logical becomes the text the interface
// shows for it: in Italian "2,5", which the formulas computed there read
// back as the number ("2.5" would be no number to them).
TEST_F(TableSyncTest, AHeaderValueBecomesTheTextOfTheInterface) {
  const Workbook base = sales_workbook();
  struct Case {
    TextConventions conventions;
    Value value;
    const char* text;
  };
  for (const Case& c : {Case{TextConventions::English, Value::number(2.5), "2.5"},
                        Case{TextConventions::Italian, Value::number(2.5), "2,5"},
                        Case{TextConventions::Italian, Value::number(1234.5), "1234,5"},
                        Case{TextConventions::Italian, Value::boolean(true), "VERO"},
                        Case{TextConventions::English, Value::boolean(true), "TRUE"}}) {
    SCOPED_TRACE(c.text);
    // The setting outlives this test, so it is put back after the loop. The checks inside the loop
    // do not end the test early, so that line is reached even when one fails.
    set_formula_text_conventions(c.conventions);
    EditSession s = session_writing(base, {{2, Cell::from_value(c.value)}});
    sync_tables_after_edit(s);
    EXPECT_EQ(header_text(s, 2), c.text);
    EXPECT_EQ(names(s)[2], c.text);
    // 1234.5 is written without a thousands separator, and the text must read back as the same
    // number under the same conventions.
    if (c.value.is_number()) EXPECT_EQ(parse_formula_number_text(c.text, false), c.value.as_number());
  }
  set_formula_text_conventions(TextConventions::English);
}

TEST_F(TableSyncTest, ShownFormulaBecomesItsText) {
  Workbook base = sales_workbook();
  base.sheets[0].make_mut().show_formulas = true;
  EditSession s = session_writing(base, {{2, formula_cell("=6*7")}});
  sync_tables_after_edit(s);
  // While the sheet shows formulas, a header cell displays its formula text, so the name is "=6*7"
  // and not the result 42. The cell then holds that text, no longer a formula.
  EXPECT_EQ(names(s)[2], "=6*7");
  EXPECT_EQ(header_text(s, 2), "=6*7");
}

TEST_F(TableSyncTest, LetterCaseOnlyChangesNothingElse) {
  const Workbook base = sales_workbook();
  EditSession s = session_writing(base, {{1, text_cell("sales")}});
  sync_tables_after_edit(s);
  EXPECT_EQ(names(s)[1], "sales");
  EXPECT_EQ(header_text(s, 1), "sales");
  // References match names without letter case, so the old formulas still find the column and need
  // neither a rewrite nor a recalculation.
  EXPECT_FALSE(s.full_recalc);
  EXPECT_EQ(s.workbook.sheets[1], base.sheets[1]);  // no formula rewritten
}

TEST_F(TableSyncTest, EditsOutsideHeadersChangeNothing) {
  Workbook base = sales_workbook();
  // A second table without a header row on Sheet2.
  Table plain;
  plain.name = "Plain";
  plain.range = r("C1:D3");
  plain.columns = {TableColumn{.name = "P1"}, TableColumn{.name = "P2"}};
  base.sheets[1].make_mut().tables.push_back(plain);

  EditSession data = session_writing(base, {});
  data.put_cell(0, 1, 1, Cell::from_value(Value::number(99)));  // a data cell
  // C1 is the top row of Plain, but header_row is off there, so the text is data and P1 keeps its
  // name.
  data.put_cell(1, 0, 2, text_cell("Other"));                   // first row of the header-less table
  // Taken after the two writes and before the sync, so a difference found later can come only from
  // the sync.
  const Shared<Sheet> sheet1 = data.workbook.sheets[0];
  const Shared<Sheet> sheet2 = data.workbook.sheets[1];
  sync_tables_after_edit(data);
  EXPECT_FALSE(data.full_recalc);
  EXPECT_EQ(data.workbook.sheets[0], sheet1);
  EXPECT_EQ(data.workbook.sheets[1], sheet2);
  EXPECT_EQ(names(data), (std::vector<std::string>{"Region", "Sales", "Units"}));

  // A structural edit looks at every header cell; agreeing names stay.
  EditSession full{.workbook = begin_edit_session(base), .full_recalc = true};
  // The headers already agree with the names, so looking at them all must not write a cell or
  // replace a sheet.
  sync_tables_after_edit(full);
  EXPECT_EQ(full.workbook.sheets[0], base.sheets[0]);
  EXPECT_EQ(full.workbook.sheets[1], base.sheets[1]);
}

TEST_F(TableSyncTest, StructuralEditRenamesFromEveryHeaderCell) {
  Workbook base = sales_workbook();
  // The header cell disagrees without being listed as changed.
  base.sheets[0].make_mut().cells.put(0, 2, text_cell("Qty"));
  // No cell is written in the session, so full_recalc alone makes the sync compare the header
  // cells with the names.
  EditSession s{.workbook = begin_edit_session(base), .full_recalc = true};
  sync_tables_after_edit(s);
  EXPECT_EQ(names(s), (std::vector<std::string>{"Region", "Sales", "Qty"}));
}

TEST_F(TableSyncTest, CommitRecalculatesAfterARename) {
  EngineState state;
  state.install_window(new_workbook_window(sales_workbook(), std::nullopt, "Book1"));
  WorkbookWindow& w = *state.active_window();
  // The formulas have been computed by the time the window is installed: 10 + 20 + 30.
  ASSERT_EQ(w.workbook->sheet(1)->value_at(0, 0).as_number(), 60.0);
  // The edit just writes two cells. The renaming, the formula rewrite and the recalculation happen
  // when run_edit commits.
  auto got = run_edit(state, [](EditSession& e) -> CommandResult {
    e.put_cell(0, 0, 1, text_cell("Revenue"));
    e.put_cell(0, 3, 1, Cell::from_value(Value::number(100)));
    return JsonValue();
  });
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(w.workbook->sheet(0)->tables[0].columns[1].name, "Revenue");
  // B4 went from 30 to 100, so the sum is 10 + 20 + 100. It would not come out if the formula
  // still named Sales.
  EXPECT_EQ(w.workbook->sheet(1)->value_at(0, 0).as_number(), 130.0);
  EXPECT_EQ(formula_text(*w.workbook, 1, 0, 0), "SUM(T[Revenue])");
}

TEST(TableHeaderRows, TablesThatShowAHeader) {
  Workbook wb;
  wb.sheets.push_back(Shared<Sheet>::make("Sheet2"));
  Table a;
  a.range = r("B2:D5");
  a.header_row = true;
  Table b;
  b.range = r("F1:F3");
  Table c;
  c.range = r("A10:B12");
  c.header_row = true;
  wb.sheets[0].make_mut().tables = {a, b};
  wb.sheets[1].make_mut().tables = {c};
  // Each entry is the sheet index and the top row of the table's range. F1:F3 has no header row
  // and is left out.
  EXPECT_EQ(table_header_rows(wb), (std::vector<TableHeaderRow>{{0, r("B2:D2")}, {1, r("A10:B10")}}));
}

}  // namespace
}  // namespace tavix
