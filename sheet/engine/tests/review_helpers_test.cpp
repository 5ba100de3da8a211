// The review family's routines for other families.
#include "sheet/engine/cmd/review_helpers.h"

#include <gtest/gtest.h>

#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/rewrite.h"
#include "sheet/formula/walk.h"

namespace tavix {
namespace {

TEST(ReviewHelpers, SelectionAndFlashFillChoice) {
  // Arguments are the zero-based row and column, here C5. The selection, the active cell and the
  // anchor all have to agree on it.
  const SheetSelection s = single_cell_selection(4, 2);
  EXPECT_EQ(s.selection, std::vector<RangeRef>{RangeRef::single(CellRef{4, 2})});
  EXPECT_EQ(s.active_cell, (CellRef{4, 2}));
  EXPECT_EQ(s.anchor, (CellRef{4, 2}));

  const FlashFillProgram first_word = {FlashFillStep{FlashFillStep::Word{0, CaseMode::AsIs}}};
  // Word -1 counts from the end, so this takes the last word, then a comma and a space, then the
  // upper-case initial of the first word.
  const FlashFillProgram last_then_initial = {FlashFillStep{FlashFillStep::Word{-1, CaseMode::AsIs}},
                                             FlashFillStep{FlashFillStep::Literal{", "}},
                                             FlashFillStep{FlashFillStep::Initial{0, CaseMode::Upper}}};
  EXPECT_EQ(apply_flash_fill_program(last_then_initial, "john smith"), "smith, J");
  // Text without words gives no result at all, not the literal ", " on its own.
  EXPECT_FALSE(apply_flash_fill_program(last_then_initial, "..."));
  const std::vector<FlashFillProgram> candidates = {first_word, last_then_initial};
  const std::vector<std::pair<std::string, std::string>> examples = {{"john smith", "smith, J"},
                                                                     {"ada lovelace", "lovelace, A"}};
  // A program has to reproduce every example. The first candidate turns "john smith" into "john"
  // and is rejected; the second fits both pairs.
  const auto found = find_consistent_program(candidates, examples);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), 3u) << "the second candidate";
  EXPECT_FALSE(find_consistent_program(candidates, {{{"x y", "nothing"}}}));
}

TEST(ReviewHelpers, ListingFilters) {
  const std::vector<JsonValue> entries = {
      {{"name", "AVERAGE"}, {"category", "Statistical"}, {"description", "The mean"}},
      {{"name", "SUM"}, {"category", "Math"}, {"description", "Adds numbers"}},
      {{"name", "COUNT"}, {"description", "no category"}},
  };
  // The category is matched without regard to case, unlike the search text below, which the caller
  // has to pass in lower case.
  EXPECT_EQ(filter_catalog_entries(entries, "statistical", std::nullopt).size(), 1u);
  EXPECT_EQ(filter_catalog_entries(entries, std::nullopt, "adds").size(), 1u) << "the description when not the name";
  EXPECT_EQ(filter_catalog_entries(entries, std::nullopt, "ADDS").size(), 0u) << "the search text is not lowered";
  // An empty category is still a filter and matches nothing here, not even the entry without a
  // category. Only nullopt turns filtering off.
  EXPECT_EQ(filter_catalog_entries(entries, "", std::nullopt).size(), 0u);
  EXPECT_EQ(filter_catalog_entries(entries, std::nullopt, std::nullopt).size(), 3u);
  const std::vector<NamedRecord> records = {{"Goal Seek", "Find an input"}, {"Solver", "Optimise"}};
  EXPECT_EQ(filter_named_records(records, "input"),
            (std::vector<JsonValue>{{{"name", "Goal Seek"}, {"description", "Find an input"}}}));
  EXPECT_EQ(filter_named_records(records, std::nullopt).size(), 2u);
}

TEST(ReviewHelpers, MessagesAndNames) {
  EXPECT_EQ(json_workbook_message("bad"), "not a Tabellium JSON workbook: bad");
  Workbook wb;
  wb.sheets.push_back(Shared<Sheet>::make("Answer Report 1"));
  wb.sheets.push_back(Shared<Sheet>::make("answer report 2"));
  const std::vector<std::string> planned = {"Answer Report 3"};
  // An empty result means that the name for this number is taken.
  EXPECT_FALSE(report_sheet_name(ReportKind::Answer, 1, wb, {}));
  // Sheet names collide regardless of case, so "answer report 2" blocks number 2.
  EXPECT_FALSE(report_sheet_name(ReportKind::Answer, 2, wb, {}));
  EXPECT_EQ(report_sheet_name(ReportKind::Answer, 3, wb, {}), "Answer Report 3");
  // Names planned but not yet in the workbook count as taken too.
  EXPECT_FALSE(report_sheet_name(ReportKind::Answer, 3, wb, planned));
  EXPECT_EQ(report_sheet_name(ReportKind::Limits, 1, wb, planned), "Limits Report 1");
  // Each rejected character becomes one underscore, however many bytes it has: the space, the
  // bracket, the three-byte euro sign and the closing bracket give four.
  EXPECT_EQ(name_characters("Totale 2024 (\xE2\x82\xAC)"), "Totale_2024____");
  EXPECT_EQ(name_characters("\xC3\xA0.b"), "\xC3\xA0.b");
  // A Devanagari word keeps its vowel signs and anusvara, and a numeral of
  // another kind stays too: they are characters a defined name accepts.
  EXPECT_EQ(name_characters("\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82\xE0\xA4\xA6\xE0\xA5\x80"),
            "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82\xE0\xA4\xA6\xE0\xA5\x80");
  EXPECT_EQ(name_characters("x\xC2\xBD"), "x\xC2\xBD");
}

TEST(ReviewHelpers, RenamesAndCalculatedFields) {
  install_default_formula_language();
  struct Case {
    const char* formula;
    bool changed;
  };
  // The name matches in any letter case and inside function arguments. A name qualified by a sheet
  // is left alone, and so is a longer name that merely begins with it.
  const Case cases[] = {{"total*2", true}, {"Sheet1!Total+1", false}, {"Totals", false}, {"SUM(A1,TOTAL)", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.formula);
    // Built anew for each case, so that a changed flag set by one formula cannot carry over into
    // the next.
    RenameContext context{"Total", "Sum", false};
    auto tree = parse_formula(k.formula);
    ASSERT_TRUE(tree);
    FormulaExpr out = rewrite_references(std::move(*tree), [&](FormulaExpr& node) { rename_name_token(node, context); });
    EXPECT_EQ(context.changed, k.changed);
  }
  std::vector<std::string> fields;
  EXPECT_EQ(calc_field_placeholder("Sales", fields), "__pcf0");
  // The number is the field's position in the list. A spelling that differs only in case finds the
  // existing entry, and the list keeps the first spelling.
  EXPECT_EQ(calc_field_placeholder("sales", fields), "__pcf0");
  EXPECT_EQ(calc_field_placeholder("Cost", fields), "__pcf1");
  EXPECT_EQ(fields, (std::vector<std::string>{"Sales", "Cost"}));
  const auto first_error = [](const char* text) {
    std::optional<std::string> error;
    // The tree is dereferenced unchecked, so the text given must parse.
    auto tree = parse_formula(text);
    for_each_node(*tree, [&](const FormulaExpr& node) { check_calc_field_refs(node, error); });
    return error;
  };
  EXPECT_FALSE(first_error("__pcf0*2+__pcf1"));
  EXPECT_EQ(first_error("__pcf0+A1"), "A calculated field can't refer to cells or tables; use field names.");
  // A name that is not a placeholder is reported as an unknown field.
  EXPECT_EQ(first_error("Salez*2"), "There's no field named 'Salez'.");
}

TEST(ReviewHelpers, LineSnapshot) {
  Sheet sheet("S");
  sheet.set_cell(3, 1, Cell::from_value(Value::number(7)));
  std::vector<LineCell> out;
  // Takes column 1 from row 2 at offsets 0 up to but not including 3, that is rows 2, 3 and 4.
  // Positions without a cell still get an entry, with a null cell.
  line_snapshot(sheet, LineDirection::DownColumn, 1, 2, 0, 3, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].row, 2u);
  EXPECT_FALSE(out[0].cell);
  EXPECT_TRUE(out[1].cell);
  EXPECT_EQ(out[2].row, 4u);
  out.clear();
  // Along row 9 from column 5, offsets 1 and 2 give columns 6 and 7.
  line_snapshot(sheet, LineDirection::AlongRow, 9, 5, 1, 3, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].col, 6u);
  EXPECT_EQ(out[1].row, 9u);
  EXPECT_FALSE(out[1].cell);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// A page grid caching columns B..C (left edges 10, 74, 138) and rows 2..3
// (top edges 5, 25, 45) of a sheet with columns 64 and rows 20 wide, at
// half scale outside the cached span.
TEST(PageGridRect, CachedEdgesInsideTheSpanScaledSheetDistancesOutside) {
  Sheet sheet("Foglio1");
  sheet.default_col_width = 64;
  sheet.default_row_height = 20;
  PageGrid grid;
  grid.sheet = &sheet;
  grid.first_col = 1;
  grid.last_col = 2;
  // Two columns need three edges: the last one is the right edge of the last cached column.
  grid.col_lefts = {10, 74, 138};
  grid.first_row = 1;
  grid.last_row = 2;
  grid.row_tops = {5, 25, 45};
  grid.scale = 0.5f;
  struct Case {
    const char* range;
    PageGridRect rect;
  };
  // Worked for E2: column E is three past B, so its left edge is 10 + 3 * 64 * 0.5 = 106 and its
  // width is 64 * 0.5 = 32. For A1:B2 the left edge is 10 - 32 = -22, and the width joins a scaled
  // column to a cached one, 32 + 64 = 96.
  const Case cases[] = {
      {"B2:C3", {10, 5, 128, 40}},          // wholly cached, right and bottom one past the span
      {"B2", {10, 5, 64, 20}},
      {"E2:E2", {10 + 3 * 64 * 0.5f, 5, 32, 20}},  // past the span: scaled sheet distance
      {"A1:B2", {10 - 32, 5 - 10, 32 + 64, 10 + 20}},  // before the span: negative distance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    const std::optional<RangeRef> r = parse_range_ref(c.range);
    ASSERT_TRUE(r);
    EXPECT_EQ(page_grid_rect(grid, *r), c.rect);
  }
  // A cache shorter than its span reads 0 past what it holds; an empty one
  // measures from 0.
  grid.col_lefts = {10};
  // The left edge is 10 and the right edge, no longer held, reads 0, so the width is 0 - 10.
  EXPECT_EQ(page_grid_rect(grid, *parse_range_ref("B2")).width, -10.0f);
  grid.col_lefts.clear();
  EXPECT_EQ(page_grid_rect(grid, *parse_range_ref("E2")).left, 3 * 64 * 0.5f);
  // The last column's right edge stays at the largest index.
  const PageGridRect last = page_grid_rect(grid, RangeRef::from_corners(1, UINT32_MAX, 1, UINT32_MAX));
  // The right edge is normally that of the next column, but the index after UINT32_MAX would wrap
  // to 0. Both edges use the same index instead, which leaves no width.
  EXPECT_EQ(last.width, 0.0f);
}

}  // namespace
}  // namespace tavix
