// The data tools' small routines that other command families call.
#include "sheet/engine/cmd/family_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

// The parse result is dereferenced unchecked, so only well-formed ranges may be passed here.
RangeRef r(std::string_view a1) { return *parse_range_ref(a1); }

TEST(FamilyHelpers, CellScans) {
  install_default_formula_language();
  Sheet sheet("S");
  Workbook wb;
  StyleTable& styles = wb.styles.mut();
  Style checkbox;
  checkbox.num_fmt = SharedStr("checkbox");
  const StyleId box = styles.intern(checkbox);
  Style unlocked;
  unlocked.protection.locked = false;
  const StyleId open = styles.intern(unlocked);

  sheet.set_cell(0, 1, Cell::from_value(Value::error(CellError::Spill)));  // no formula: not counted
  Cell spill = Cell::from_formula(Formula::parse_input("=SEQUENCE(3)"));
  spill.value = Value::error(CellError::Spill);
  // The lower cell (row 4) is stored before the upper one (row 2), so the expected row 2 cannot
  // come from insertion order. B1 holds the same error in row 0, but without a formula it must be
  // passed over.
  sheet.set_cell(4, 1, spill);
  sheet.set_cell(2, 1, spill);
  const auto found = first_spill_formula_cell(sheet, r("A1:C9"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->row, 2u) << "the upper of two";

  Sheet lone("L");
  lone.set_cell(0, 0, Cell::from_value(Value::number(1)));
  // The one stored cell is the very cell to be left out, which leaves nothing to find.
  EXPECT_FALSE(first_other_stored_cell(lone, r("A1:B2"), CellRef{0, 0}));
  lone.set_cell(1, 1, Cell{.value = {}, .formula = {}, .style = open});  // a style alone counts
  EXPECT_EQ(first_other_stored_cell(lone, r("A1:B2"), CellRef{0, 0}), (CellRef{1, 1}));

  Sheet boxes("B");
  // Two near misses come first: a checkbox that is false, and a true without the checkbox format.
  // Both halves must meet in one cell, which first happens in A3.
  boxes.set_cell(0, 0, Cell::from_value(Value::boolean(false), box));
  boxes.set_cell(1, 0, Cell::from_value(Value::boolean(true)));
  EXPECT_FALSE(has_true_checkbox(boxes, r("A1:A9"), styles));
  boxes.set_cell(2, 0, Cell::from_value(Value::boolean(true), box));
  EXPECT_TRUE(has_true_checkbox(boxes, r("A1:A9"), styles));

  Sheet locks("K");
  locks.set_cell(0, 0, Cell::from_value(Value::number(1), open));
  // A1 is unlocked and A2 to A5 have no record, yet the answer is no: cells that are not stored do
  // not count as locked here. Row styles below work the other way.
  EXPECT_FALSE(has_locked_cell(locks, r("A1:A5"), std::nullopt, styles));
  locks.set_cell(5, 3, Cell::from_value(Value::number(1)));
  // The optional second range is scanned as well. D6 is row 5, column 3 counted from zero, and its
  // default style is locked.
  EXPECT_TRUE(has_locked_cell(locks, r("A1:A5"), r("D6"), styles));
  std::map<uint32_t, LineInfo> rows;
  rows[1].style = open;
  // Both row bounds are included: 1 to 1 meets just the unlocked record, while 1 to 2 also reaches
  // row 2, which has no entry in the map.
  EXPECT_FALSE(has_locked_row_style(rows, 1, 1, styles));
  EXPECT_TRUE(has_locked_row_style(rows, 1, 2, styles)) << "a row without a record has the locked default";
}

TEST(FamilyHelpers, Texts) {
  install_default_formula_language();
  {
    Workbook wb;
    Sheet& sheet = wb.sheets[0].make_mut();
    Cell f = Cell::from_formula(Formula::parse_input("=1+1"));
    // The result is stored by hand so that the normal view has a 2 to show, where the formula view
    // gives the input text.
    f.value = Value::number(2);
    sheet.set_cell(0, 0, f);
    sheet.set_cell(0, 1, Cell::from_value(Value::text(" padded ")));
    std::vector<std::string> shown;
    const uint32_t columns[] = {0, 1, 2};
    shown_cell_texts(wb, sheet, 0, columns, shown, true);
    EXPECT_EQ(shown, (std::vector<std::string>{"2", "padded", ""}));
    sheet.show_formulas = true;
    // The call appends to `shown` without clearing it. The first call left three texts at 0 to 2,
    // so this one starts at index 3. With the last argument false, outer spaces stay.
    shown_cell_texts(wb, sheet, 0, columns, shown, false);
    EXPECT_EQ(shown[3], "=1+1");
    EXPECT_EQ(shown[4], " padded ");
  }
  // Rows go in counted from zero and come out counted from one: rows 0 to 8 of column 1 become
  // B1:B9, and the formula is placed in row 9, just below them.
  EXPECT_EQ(autosum_formulas(9, 0, 8, "SUM", {1}), (std::vector<PlacedFormula>{{9, 1, "=SUM(B1:B9)"}}));
  // 600 characters split into 250, 250 and 100. The two enclosing quotes come on top of the limit,
  // hence 252.
  const auto pieces = chunk_quoted_texts(std::string(600, 'x'), 250);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].size(), 252u);
  EXPECT_EQ(pieces[2], "\"" + std::string(100, 'x') + "\"");
  // The limit counts characters of the source, not of the output: the quote counts once although
  // it is written doubled, and é counts once although it takes two bytes in UTF-8.
  EXPECT_EQ(chunk_quoted_texts("a\"b\xC3\xA9", 2), (std::vector<std::string>{"\"a\"\"\"", "\"b\xC3\xA9\""}));
  EXPECT_TRUE(chunk_quoted_texts("", 250).empty());
  EXPECT_EQ(find_name_in_lists(" region ", {"Sales"}, {"Region"}), "Region");
  // Case and outer spaces are ignored on both sides, and the stored spelling is returned, trailing
  // space included. An exact match in the second list does not outrank a looser one in the first.
  EXPECT_EQ(find_name_in_lists("sales", {"Sales "}, {"sales"}), "Sales ") << "the first list first";
  EXPECT_FALSE(find_name_in_lists("x", {}, {"y"}));
  Workbook wb;
  Table t;
  t.name = "TABLE1";
  wb.sheets[0].make_mut().tables.push_back(t);
  uint64_t counter = 1;
  // TABLE1 blocks Table1 because case is ignored, so the search moves on to 2. The counter ends
  // one past the number given out.
  EXPECT_EQ(next_table_name(counter, wb), "Table2");
  EXPECT_EQ(counter, 3u);
  EXPECT_EQ(protected_sheet_error().error(), "The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_EQ(slicer_column_error("Zone").error(), "invalid parameters for `insert.slicer`: table has no column `Zone`");
}

TEST(FamilyHelpers, Lookups) {
  install_default_formula_language();
  Sheet sheet("S");
  sheet.set_cell(0, 0, Cell::from_value(Value::number(1)));
  Cell f = Cell::from_formula(Formula::parse_input("=1+1"));
  sheet.set_cell(3, 3, f);
  EXPECT_FALSE(first_formula_cell(sheet, {CellRef{0, 0}, CellRef{9, 9}}));
  EXPECT_EQ(first_formula_cell(sheet, {CellRef{9, 9}, CellRef{0, 0}, CellRef{3, 3}}), (CellRef{3, 3}));
  const std::vector<EditRange> ranges = {EditRange{.title = "Budget"}, EditRange{.title = "\xC3\x89t\xC3\xA9"}};
  // The result points into `ranges`, so it is usable only while that vector stays alive and
  // unchanged.
  EXPECT_EQ(find_title_caseless(ranges, "BUDGET"), &ranges[0]);
  EXPECT_EQ(find_title_caseless(ranges, "\xC3\xA9t\xC3\xA9"), nullptr) << "only ASCII letters fold";
  // An unreadable entry is dropped alone; the colours on either side are kept.
  const auto colors = read_color_list(JsonValue::array({"#FF0000", "not a colour", "#0000FF"}));
  EXPECT_EQ(colors.size(), 2u);
}

TEST(FamilyHelpers, AnalysisLists) {
  uint64_t a = 42, b = 42;
  const auto p = random_point_in_bounds({1, 0}, {1, 10}, 0, 2, a);
  EXPECT_EQ(p[0], 1.0) << "equal bounds give the bound";
  EXPECT_EQ(random_point_in_bounds({1, 0}, {1, 10}, 0, 2, b), p) << "the same start, the same points";
  EXPECT_NE(random_point_in_bounds({0}, {1}, 0, 1, a)[0], random_point_in_bounds({0}, {1}, 0, 1, b)[0] + 1);
  // The last index is included: the step is 10 / 5 = 2, and indexes 0 to 5 give six values.
  EXPECT_EQ(evenly_spaced_values(0, 10, 5, 0, 5), (std::vector<double>{0, 2, 4, 6, 8, 10}));
  // Here the end is excluded: rows 1 and 2 of the 3 × 3 identity.
  EXPECT_EQ(identity_rows(3, 1, 3), (std::vector<std::vector<double>>{{0, 1, 0}, {0, 0, 1}}));
  // Entries missing from a short row count as zero: 1×10 + 2×100 + 0×1000 = 210, and 3×10 = 30.
  EXPECT_EQ(matrix_times_vector({{1, 2}, {3}}, {10, 100, 1000}, 3, 0, 2), (std::vector<double>{210, 30}));
  // Each inner list is one variable, not one row. Row 0 is 1 + 2×1 + 3×10 = 33; row 1 lacks a
  // second input, taken as zero, so 1 + 2×2 = 5.
  EXPECT_EQ(fitted_values(1, {2, 3}, {{1, 2}, {10}}, 2, 0, 2), (std::vector<double>{33, 5}));
  EXPECT_EQ(paired_differences({5, 7}, {1, 2}, 0, 2), (std::vector<double>{4, 5}));
}

TEST(FamilyHelpers, PageBreakItems) {
  // Items count from one and results from zero, in input order. Row 1 is dropped because no row
  // lies above it; fractions, negatives, booleans, other text and numbers past 1048576 are dropped
  // too.
  EXPECT_EQ(row_break_items(JsonValue::array({5, "12", 1, 2.5, "x", 1048577, 1048576, " +3 ", -4, true})),
            (std::vector<uint32_t>{4, 11, 1048575, 2}));
  // Letters and numbers may be mixed, in either case and with a `$`. XFD is column 16384, the last
  // one, so XFE and 16385 fall out, as does A, which has nothing to its left.
  EXPECT_EQ(column_break_items(JsonValue::array({"C", "$d", "A", 2, "XFD", "XFE", 16385, "AAAA"})),
            (std::vector<uint32_t>{2, 3, 1, 16383}));
  EXPECT_TRUE(row_break_items(JsonValue::object()).empty());
}

TEST(FamilyHelpers, ListingAndStrokes) {
  const CommandRecord rec = command_record(std::nullopt, "data.group", "Group", {"Data", "Outline"}, "{rows?}",
                                           requires_workbook, nullptr, true, true);
  const JsonValue on = command_info_json(rec, true, std::nullopt);
  EXPECT_FALSE(on.contains("disabled_reason"));
  EXPECT_TRUE(on["shortcut"].is_null());
  EXPECT_EQ(on["menu"], JsonValue::array({"Data", "Outline"}));
  EXPECT_EQ(command_info_json(rec, false, "no workbook open")["disabled_reason"], "no workbook open");

  const std::vector<std::pair<float, float>> points = {{0, 0}, {50, 0}, {100, 1.1f}, {100, 4}};
  // The position is passed by reference and moves forward, so successive calls follow the stroke
  // in its drawn order.
  auto next = points.cbegin();
  // A box of 100 × 4: tolerance 1.2; (100, 1.1) is near (100, 0).
  EXPECT_TRUE(stroke_passes_near(next, points.cend(), {100, 0}, 100, 4));
  EXPECT_EQ(next, points.cbegin() + 3) << "consumed up to the near point";
  // (0, 0) is in the stroke but already behind the position; only (100, 4) is left to test.
  EXPECT_FALSE(stroke_passes_near(next, points.cend(), {0, 0}, 100, 40));
  next = points.cbegin();
  EXPECT_TRUE(stroke_passes_near(next, points.cend(), {55, 0}, 100, 40)) << "tolerance 6";
  // The first length alone when the second is no number: 0.15 × 100.
  next = points.cbegin();
  EXPECT_TRUE(stroke_passes_near(next, points.cend(), {60, 0}, 100, NAN));
  next = points.cbegin();
  // The same target as before, 10 away from (50, 0): within 15, but outside the tolerance of 6
  // that a second length of 40 gives.
  EXPECT_FALSE(stroke_passes_near(next, points.cend(), {60, 0}, 100, 40));
}

TEST(FamilyHelpers, LineSpans) {
  using Spans = std::vector<LineInterval>;
  // Spans count from zero with both ends included, so 2:5 becomes {1, 4}. `error` is compared only
  // where `spans` is empty.
  const struct {
    std::string_view text;
    bool rows;
    std::optional<Spans> spans;  // none: refused
    std::string_view error;
  } cases[] = {
      {"2:5,8:8", true, Spans{{1, 4}, {7, 7}}, ""},
      {"B:C", false, Spans{{1, 2}}, ""},
      // A block gives its rows or its columns, whichever is asked for.
      {"B2:C5", true, Spans{{1, 4}}, ""},
      {"B2:C5", false, Spans{{1, 2}}, ""},
      // The pieces are not trimmed, and a trailing comma leaves an empty one.
      {"2:5,", true, std::nullopt, "invalid parameters for `rows`: not a range: "},
      {"B:C,x", false, std::nullopt, "invalid parameters for `cols`: not a range: x"},
      {"2:3, 4", true, std::nullopt, "invalid parameters for `rows`: not a range:  4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.rows ? " rows" : " cols"));
    const auto got = parse_line_spans(c.text, c.rows);
    if (c.spans) {
      ASSERT_TRUE(got.has_value()) << got.error();
      EXPECT_EQ(*got, *c.spans);
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error(), c.error);
    }
  }
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

class ToolpakWriter : public EditFixture {};

TEST_F(ToolpakWriter, ClearsWritesAndFormatsPercentCells) {
  type("A1", "old");
  type("C3", "keep");
  // Bold is set beforehand so that the checks below can tell whether clearing and the percent
  // format keep the existing style.
  run("home.bold", {{"range", "A1:B2"}});
  ToolpakOutput out;
  out.target_sheet = 0;
  out.output_origin = CellRef{0, 0};
  out.clear_cells = {CellRef{0, 0}, CellRef{1, 0}};
  out.report_cells[{0, 1}] = Value::number(0.25);
  out.report_cells[{1, 1}] = Value::number(3);
  out.percent_cells = {{0, 1}};
  // The written pair says whether a sheet was added and which index received the output. It is
  // packed as JSON because the callback must return a CommandResult.
  auto r = run_edit(state, [&](EditSession& session) -> CommandResult {
    auto written = write_toolpak_output(session, out);
    if (!written) return std::unexpected(written.error());
    return JsonValue{{"new", written->first}, {"sheet", written->second}};
  });
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (JsonValue{{"new", false}, {"sheet", 0}}));
  EXPECT_EQ(input("A1"), "") << "cleared";
  const Workbook& wb = *window().workbook;
  EXPECT_TRUE(wb.styles->get(sheet().style_id_at(0, 0)).font.bold) << "a cleared cell keeps its formatting";
  const Style& pct = wb.styles->get(sheet().style_id_at(0, 1));
  EXPECT_EQ(pct.num_fmt.view(), "0.00%");
  EXPECT_TRUE(pct.font.bold) << "the percent format joins the style there";
  EXPECT_EQ(shown("B1"), "25.00%");
  EXPECT_EQ(input("C3"), "keep");

  // The workbook has one sheet so far, so the added sheet gets index 1, the same as
  // `target_sheet`.
  out.new_sheet_name = "Report";
  out.target_sheet = 1;
  r = run_edit(state, [&](EditSession& session) -> CommandResult {
    auto written = write_toolpak_output(session, out);
    if (!written) return std::unexpected(written.error());
    return JsonValue{{"new", written->first}};
  });
  ASSERT_TRUE(r);
  ASSERT_EQ(window().workbook->sheets.size(), 2u);
  EXPECT_EQ(sheet(1).name, "Report");
  // Without a new name the target must be an existing sheet. Index 7 is not, so the edit fails and
  // the workbook must equal the one held from before.
  out.new_sheet_name.reset();
  out.target_sheet = 7;
  const WorkbookRef before = window().workbook;
  r = run_edit(state, [&](EditSession& session) -> CommandResult {
    auto written = write_toolpak_output(session, out);
    if (!written) return std::unexpected(written.error());
    return JsonValue();
  });
  EXPECT_EQ(r, no_workbook());
  EXPECT_EQ(window().workbook, before);
}

}  // namespace
}  // namespace tavix
