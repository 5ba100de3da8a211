/*
 * Checks what an edit leaves behind in a window: which parts of the workbook stay shared, which
 * values are recalculated, which writes are refused and which row heights follow from the text.
 * The tests hand a body to `run_edit`, which gives it a session with its own workbook copy and
 * selection; success installs the copy under a new reference, an error drops it. Bodies report
 * writes through `put_cell` or `mark_changed`, or ask for `full_recalc`. The last tests cover the
 * text measuring and line splitting behind the automatic sizes, and the profile output.
 */
#include "sheet/engine/detail/edit_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <utility>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/engine_state.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

// The parse result is dereferenced unchecked, here and in `c`, so pass only valid A1 text.
RangeRef r(std::string_view a1) { return *parse_range_ref(a1); }
CellRef c(std::string_view a1) { return *parse_cell_ref(a1); }

// With `array` set, the formula is an array formula bound to that range; without it,
// `=SEQUENCE(1,2)` spills dynamically, and the two are guarded differently against overwriting.
Cell formula_cell(std::string_view input, std::optional<RangeRef> array = std::nullopt) {
  Formula f = Formula::parse_input(input);
  f.array = array;
  return Cell::from_formula(std::move(f));
}

// Each test gets its own state with the formula language installed but no window, so `open` must
// run before the helpers that read the window.
class EditSessionTest : public ::testing::Test {
protected:
  void SetUp() override { install_default_formula_language(); }

  // Installs a window on the workbook (recalculated as a new window is).
  WorkbookWindow& open(Workbook wb) {
    state.install_window(new_workbook_window(std::move(wb), std::nullopt, "Book1"));
    return *state.active_window();
  }
  WorkbookWindow& window() { return *state.active_window(); }
  // Looked up afresh on each call, because a successful edit replaces the workbook: a reference
  // taken before an edit does not show its result.
  const Sheet& sheet(std::size_t i = 0) { return *window().workbook->sheet(i); }

  // Runs an edit that stores `cell` at `at` of sheet 0.
  CommandResult put(std::string_view at, Cell cell) {
    // `put_cell` also records the cell as changed, so formulas that depend on it are recalculated
    // without further marking.
    return run_edit(state, [&](EditSession& s) -> CommandResult {
      const CellRef p = c(at);
      s.put_cell(0, p.row, p.col, std::move(cell));
      return JsonValue();
    });
  }
  CommandResult put_value(std::string_view at, Value v, StyleId style = 0) {
    return put(at, Cell::from_value(std::move(v), style));
  }

  // Interns straight into the window's current workbook, outside any edit. The id belongs to that
  // workbook's style table, so call this only after `open`, and before taking a reference meant
  // for comparison.
  StyleId style_with(const std::function<void(Style&)>& change) {
    Workbook& wb = window().workbook_mut();
    Style s;
    change(s);
    return wb.styles.mut().intern(s);
  }

  EngineState state;
};

// The refusal must come before the body runs, since there is no workbook to copy for it; `ran`
// proves that.
TEST_F(EditSessionTest, NoWorkbookOpen) {
  bool ran = false;
  auto got = run_edit(state, [&](EditSession&) -> CommandResult {
    ran = true;
    return JsonValue();
  });
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "no workbook open");
  EXPECT_FALSE(ran);
}

TEST_F(EditSessionTest, WorkingCopySharesWhatItDoesNotWrite) {
  Workbook wb;
  // A default workbook already has one sheet, so this becomes index 1, the sheet that the edit
  // leaves alone.
  wb.sheets.push_back(Shared<Sheet>::make("Sheet2"));
  Sheet& s1 = wb.sheets[0].make_mut();
  // 640 rows at 64 rows a band fill ten bands, enough to tell a copy of one band from a copy of
  // the whole store.
  for (uint32_t row = 0; row < 640; ++row) s1.cells.put(row, 0, Cell::from_value(Value::number(row)));
  open(std::move(wb));
  // These handles keep the old version alive through the edit, so that it can be compared with the
  // new one afterwards.
  const WorkbookRef before = window().workbook;
  const Shared<Sheet> sheet1 = before->sheets[0];
  const Shared<Sheet> sheet2 = before->sheets[1];

  auto got = run_edit(state, [&](EditSession& s) -> CommandResult {
    // Before the write, the copy holds the very same sheets.
    EXPECT_EQ(s.workbook.sheets[0], sheet1);
    EXPECT_EQ(s.workbook.sheets[1], sheet2);
    EXPECT_TRUE(s.workbook.styles.shares_with(before->styles));
    s.put_cell(0, 300, 0, Cell::from_value(Value::number(-1)));
    s.selection = {r("A301")};
    s.active_cell = c("A301");
    s.anchor = c("A301");
    return JsonValue{{"ok", true}};
  });
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(*got, (JsonValue{{"ok", true}}));

  const WorkbookRef& after = window().workbook;
  EXPECT_NE(after, before);
  EXPECT_EQ(after->sheets[1], sheet2);  // not written: still shared
  EXPECT_NE(after->sheets[0], sheet1);
  // One band copied: every other band is still the old block.
  const auto& old_bands = sheet1->cells.bands();
  const auto& new_bands = after->sheets[0]->cells.bands();
  ASSERT_EQ(old_bands.size(), new_bands.size());
  for (std::size_t i = 0; i < old_bands.size(); ++i) {
    // Row 300 lies in band 300 / 64 = 4, which covers rows 256 to 319. The two sides agree only if
    // band 4 differs and the other bands are the same block.
    EXPECT_EQ(old_bands[i].band == new_bands[i].band, old_bands[i].number != 300 / 64) << "band " << i;
  }
  EXPECT_EQ(sheet1->cell_at(300, 0)->value.as_number(), 300.0);  // the old version is whole
  EXPECT_EQ(after->sheets[0]->cell_at(300, 0)->value.as_number(), -1.0);
  EXPECT_EQ(window().selection, std::vector<RangeRef>{r("A301")});
  EXPECT_EQ(window().active_cell, c("A301"));
  EXPECT_EQ(window().anchor, c("A301"));
}

// Even an empty body yields a new workbook reference, while its sheet stays the same object. A
// changed reference therefore tells that an edit ran, not that content differs.
TEST_F(EditSessionTest, EveryEditInstallsANewReference) {
  open(Workbook());
  const WorkbookRef before = window().workbook;
  auto got = run_edit(state, [](EditSession&) -> CommandResult { return JsonValue(); });
  ASSERT_TRUE(got);
  EXPECT_NE(window().workbook, before);
  EXPECT_EQ(window().workbook->sheets[0], before->sheets[0]);
}

// The body writes a cell and moves the selection before it fails. Both went to the session alone,
// so neither may show in the window.
TEST_F(EditSessionTest, BodyErrorLeavesTheWindowAsItWas) {
  open(Workbook());
  window().selection = {r("B2")};
  const WorkbookRef before = window().workbook;
  auto got = run_edit(state, [](EditSession& s) -> CommandResult {
    s.put_cell(0, 0, 0, Cell::from_value(Value::number(1)));
    s.selection = {r("C3")};
    return invalid_params("cell.set", "missing `input`");
  });
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "invalid parameters for `cell.set`: missing `input`");
  EXPECT_EQ(window().workbook, before);
  EXPECT_EQ(window().workbook->sheet(0)->cell_at(0, 0), nullptr);
  EXPECT_EQ(window().selection, std::vector<RangeRef>{r("B2")});
}

// The chain is A1 → B1 = A1*2 → C1 = B1+1. A1 = 1 gives C1 = 3 on opening, 5 gives 10 and 11, and
// 7 gives 14 and 15.
TEST_F(EditSessionTest, RecalculatesFromTheChangedCellsOrInFull) {
  Workbook wb;
  Sheet& s = wb.sheets[0].make_mut();
  s.cells.put(0, 0, Cell::from_value(Value::number(1)));
  s.cells.put(0, 1, formula_cell("=A1*2"));
  s.cells.put(0, 2, formula_cell("=SUM(B1,1)"));
  open(std::move(wb));
  EXPECT_EQ(sheet().value_at(0, 2).as_number(), 3.0);

  ASSERT_TRUE(put_value("A1", Value::number(5)));
  EXPECT_EQ(sheet().value_at(0, 1).as_number(), 10.0);
  EXPECT_EQ(sheet().value_at(0, 2).as_number(), 11.0);

  // Full recalculation: a write not listed as changed is still seen.
  auto got = run_edit(state, [](EditSession& e) -> CommandResult {
    // Writing through `sheet_mut` records no change, unlike `put_cell`, so a body that uses it
    // must mark the cells or ask for full recalculation.
    e.sheet_mut(0)->set_cell(0, 0, Cell::from_value(Value::number(7)));
    e.full_recalc = true;
    return JsonValue();
  });
  ASSERT_TRUE(got);
  EXPECT_EQ(sheet().value_at(0, 2).as_number(), 15.0);
}

TEST_F(EditSessionTest, ProtectedCells) {
  Workbook wb;
  Sheet& s = wb.sheets[0].make_mut();
  s.protection = SheetProtection{};
  s.cells.put(0, 0, Cell::from_value(Value::number(1)));
  EditRange open_range{.title = "Open", .ranges = {r("D1:D5")}, .password = std::nullopt, .security_descriptor = {}};
  EditRange locked_range{
      .title = "Budget", .ranges = {r("E1:E5")}, .password = PasswordHash::legacy(0x1234), .security_descriptor = {}};
  s.edit_ranges = {open_range, locked_range};
  open(std::move(wb));
  const StyleId unlocked = style_with([](Style& st) { st.protection.locked = false; });
  const StyleId bold = style_with([](Style& st) { st.font.bold = true; });
  window().saved_workbook = window().workbook;

  const std::string protected_text = "The cell or chart you're trying to change is on a protected sheet.";
  const std::string range_text =
      "The range \"Budget\" needs its password before it can be changed (Review \xE2\x80\xBA Allow Edit Ranges).";
  // Checks the text and also that the workbook reference is untouched. A failed ASSERT leaves only
  // this lambda, not the test, so the later calls still run.
  auto refused = [&](const std::function<CommandResult()>& run, const std::string& text) {
    const WorkbookRef before = window().workbook;
    CommandResult got = run();
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), text);
    EXPECT_EQ(window().workbook, before);
  };

  // Three kinds of content change are refused alike: another value in a filled cell, a value in an
  // empty one, and a new formula.
  refused([&] { return put_value("A1", Value::number(2)); }, protected_text);
  refused([&] { return put_value("B7", Value::text("new")); }, protected_text);
  refused([&] { return put("C1", formula_cell("=1")); }, protected_text);
  refused([&] { return put_value("E2", Value::number(2)); }, range_text);
  EXPECT_TRUE(put_value("D2", Value::number(2)));                  // edit range without password
  // A1 still holds 1 because the earlier write was refused, so only the style differs here. With
  // another number this would be refused as content.
  EXPECT_TRUE(put_value("A1", Value::number(1), bold));            // restyling alone is not content

  // A cell whose applying style is unlocked may change.
  {
    Workbook& wb2 = window().workbook_mut();
    // Row 9, column 9 is J10. The style is set directly on the workbook, so the edit below starts
    // from a cell that is already unlocked.
    wb2.sheet_mut(0)->set_style_at(9, 9, unlocked);
  }
  EXPECT_TRUE(put_value("J10", Value::number(3), unlocked));

  // The password was given in this window: the range opens.
  window().unlocked_ranges.push_back({"Sheet1", "Budget"});
  EXPECT_TRUE(put_value("E2", Value::number(2)));
  window().unlocked_ranges.clear();
  // E3 is used because E2 now holds 2: writing the same number there again would change no content
  // and prove nothing.
  refused([&] { return put_value("E3", Value::number(2)); }, range_text);

  // Shifted cells cannot be compared position by position.
  auto moved = run_edit(state, [](EditSession& e) -> CommandResult {
    // The insertion pushes the locked cells down one row, so comparing old and new by position
    // would report changes nobody typed. `cells_moved` tells the check about this.
    e.sheet_mut(0)->cells.insert_rows(0, 1);
    e.cells_moved = true;
    e.full_recalc = true;
    return JsonValue();
  });
  EXPECT_TRUE(moved);
}

TEST_F(EditSessionTest, PartsOfAnArray) {
  Workbook wb;
  wb.sheets[0].make_mut().cells.put(0, 0, formula_cell("={1,2}", r("A1:B1")));
  open(std::move(wb));
  ASSERT_TRUE(sheet().spills.contains(c("B1"))) << "the array formula spills into B1";
  const std::string text = "You can't change part of an array.";

  auto got = put_value("B1", Value::number(9));
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), text);
  // B1 has no stored cell; its 2 is the spilled result, which `value_at` reads and `cell_at` does
  // not.
  EXPECT_EQ(sheet().cell_at(0, 1), nullptr);
  EXPECT_EQ(sheet().value_at(0, 1).as_number(), 2.0);

  // Emptying a member cell, restyling it, and full recalculation pass.
  EXPECT_TRUE(put("B1", Cell()));
  auto full = run_edit(state, [](EditSession& e) -> CommandResult {
    e.put_cell(0, 0, 1, Cell::from_value(Value::number(9)));
    e.full_recalc = true;
    return JsonValue();
  });
  EXPECT_TRUE(full);
  // The edit above left a stored 9 in B1. It is emptied so that the array can spill there again.
  ASSERT_TRUE(put("B1", Cell()));

  // The anchor may be rewritten, and the whole range cleared.
  ASSERT_TRUE(put("A1", formula_cell("={3,4}", r("A1:B1"))));
  EXPECT_EQ(sheet().value_at(0, 1).as_number(), 4.0);
  auto clear = run_edit(state, [](EditSession& e) -> CommandResult {
    // `clear_range` marks nothing itself, so both cells are marked by hand. Seen together with its
    // anchor, B1 is no longer a part changed on its own.
    e.sheet_mut(0)->clear_range(r("A1:B1"));
    e.mark_changed(0, 0, 0);
    e.mark_changed(0, 0, 1);
    return JsonValue();
  });
  ASSERT_TRUE(clear) << clear.error();
  EXPECT_EQ(sheet().value_at(0, 1).is_empty(), true);
}

TEST_F(EditSessionTest, AnArrayAmongDynamicSpills) {
  // Dynamic spills may be written over (their anchors show #SPILL!); the
  // cells of an array formula among them may not, whichever is met first.
  Workbook wb;
  // Column A spills into B on rows 0 to 39; the one array formula sits in D21:E21, row 20.
  for (uint32_t row = 0; row < 40; ++row) wb.sheets[0].make_mut().cells.put(row, 0, formula_cell("=SEQUENCE(1,2)"));
  wb.sheets[0].make_mut().cells.put(20, 3, formula_cell("={5,6}", r("D21:E21")));
  open(std::move(wb));
  ASSERT_TRUE(sheet().spills.contains(c("B40")));
  ASSERT_TRUE(sheet().spills.contains(c("E21")));
  // Writes the whole column span in one edit, so a single refused cell must hold back all the
  // others.
  auto paste = [&](uint32_t first, uint32_t last, uint32_t col) {
    return run_edit(state, [=](EditSession& e) -> CommandResult {
      for (uint32_t row = first; row <= last; ++row) e.put_cell(0, row, col, Cell::from_value(Value::number(row)));
      return JsonValue();
    });
  };
  EXPECT_TRUE(paste(0, 39, 1));
  EXPECT_TRUE(sheet().value_at(0, 0).is_error());
  // Column 4 is E. Of the forty cells written only E21 belongs to an array, and that is enough to
  // refuse the edit.
  auto over_array = paste(0, 39, 4);
  ASSERT_FALSE(over_array);
  EXPECT_EQ(over_array.error(), "You can't change part of an array.");
  EXPECT_EQ(sheet().value_at(20, 4).as_number(), 6.0);
}

// --- row heights

class RowHeightTest : public EditSessionTest {
protected:
  void SetUp() override {
    EditSessionTest::SetUp();
    open(Workbook());
  }
  // Gives no value both for a row without a record and for a record without a size; `has_record`
  // tells the two apart.
  std::optional<float> height(uint32_t row) {
    auto it = sheet().rows.find(row);
    if (it == sheet().rows.end()) return std::nullopt;
    return it->second.size;
  }
  bool has_record(uint32_t row) { return sheet().rows.contains(row); }
};

TEST_F(RowHeightTest, LineFeedsAndFontSizes) {
  ASSERT_TRUE(put_value("B3", Value::text("one\ntwo")));
  // In steps: 11 × 96/72 = 14.67, × 1.22 = 17.89, × 2 lines = 35.79, + 5 = 40.79, rounded up to
  // 41.
  EXPECT_EQ(height(2), 41.0f);  // ceil(11 × 96/72 × 1.22 × 2 + 5)
  ASSERT_TRUE(put_value("B3", Value::text("one two")));
  // Back at the default height, the whole record goes, not just its size.
  EXPECT_FALSE(has_record(2));
  ASSERT_TRUE(put_value("B3", Value::text("one\ntwo\n")));  // a final line feed opens no line
  EXPECT_EQ(height(2), 41.0f);

  struct Case {
    float size;
    std::optional<float> height;
  };
  // A height is recorded only when it differs enough from the default of 20: 12 points give 22,
  // while 11.22 points give 20 × 11.22 / 11 = 20.4 and leave none.
  const Case cases[] = {
      {11.0f, std::nullopt},     // 20: the default
      {12.0f, 22.0f},            // max(round(21.6), 20 × 12 / 11)
      {11.22f, std::nullopt},    // 20.4: within half a pixel of the default
      {400.0f, 546.0f},          // the cap
      {std::nanf(""), std::nullopt},
  };
  uint32_t row = 10;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.size);
    const StyleId st = style_with([&](Style& s) { s.font.size = k.size; });
    // `row` counts from 0 and A1 names from 1, so row 10 is A11. Each case has its own row and
    // cannot inherit a height.
    ASSERT_TRUE(put_value("A" + std::to_string(row + 1), Value::number(1), st));
    EXPECT_EQ(height(row), k.height);
    ++row;
  }
  // An empty cell counts only with a font above 11 points.
  const StyleId big = style_with([](Style& s) { s.font.size = 12.0f; });
  ASSERT_TRUE(put_value("C30", Value(), big));
  EXPECT_EQ(height(29), 22.0f);
}

TEST_F(RowHeightTest, CustomRowsKeepTheirHeight) {
  // Index 4 is row 5. Three lines would need 59 pixels, so a height still at 33 shows that the
  // custom mark wins over fitting.
  window().workbook_mut().sheet_mut(0)->rows[4] = LineInfo{.size = 33.0f, .custom = true};
  ASSERT_TRUE(put_value("A5", Value::text("a\nb\nc")));
  EXPECT_EQ(height(4), 33.0f);
}

TEST_F(RowHeightTest, ClearingTheSizeKeepsOtherSettings) {
  // The size is not marked custom, so fitting may drop it. The outline level keeps the record
  // alive once the size is gone.
  window().workbook_mut().sheet_mut(0)->rows[1] = LineInfo{.size = 41.0f, .outline = 1};
  ASSERT_TRUE(put_value("A2", Value::text("plain")));
  ASSERT_TRUE(has_record(1));
  EXPECT_EQ(height(1), std::nullopt);
  EXPECT_EQ(sheet().rows.at(1).outline, 1);
}

TEST_F(RowHeightTest, WrappedText) {
  const StyleId wrap = style_with([](Style& s) { s.align.wrap = true; });
  // 64-pixel column: 58 pixels available. 20 "a" at 11 points are
  // 20 × 0.52 × 11 × 96/72 = 152.5 pixels: 3 lines.
  ASSERT_TRUE(put_value("A1", Value::text(std::string(20, 'a')), wrap));
  // With 152.5 / 58 = 2.6, three lines are needed, which comes to 59 pixels.
  EXPECT_EQ(height(0), std::ceil(11.0f * 96.0f / 72.0f * 1.22f * 3.0f + 5.0f));
  // A short wrapped text stays on one line: default height, no record.
  ASSERT_TRUE(put_value("A1", Value::text("ab"), wrap));
  EXPECT_FALSE(has_record(0));
}

TEST_F(RowHeightTest, HiddenColumnDoesNotBlowTheRowUp) {
  const StyleId wrap = style_with([](Style& s) { s.align.wrap = true; });
  // Index 1 is column B. A hidden column offers no width to wrap in, so only line feeds count:
  // forty letters stay one line, and "a\nb" makes two.
  window().workbook_mut().sheet_mut(0)->cols[1] = LineInfo{.hidden = true};
  ASSERT_TRUE(put_value("B1", Value::text(std::string(40, 'a')), wrap));
  EXPECT_FALSE(has_record(0));  // one line as written, not 546 pixels
  ASSERT_TRUE(put_value("B1", Value::text("a\nb"), wrap));
  EXPECT_EQ(height(0), 41.0f);
}

TEST_F(RowHeightTest, RowsToFitTakeTheChangedCellsUpTo200000) {
  // Runs once at the limit and once a single cell above it, where the changed cells no longer lead
  // to row fitting.
  for (std::size_t n : {kMaxRowsToFitFromChanges, kMaxRowsToFitFromChanges + 1}) {
    SCOPED_TRACE(n);
    auto got = run_edit(state, [&](EditSession& e) -> CommandResult {
      Sheet* s = e.sheet_mut(0);
      s->set_cell(0, 0, Cell::from_value(Value::text("x\ny")));
      e.mark_changed(0, 0, 0);
      for (std::size_t i = 1; i < n; ++i) {
        // Cells are laid out a hundred to a row: i = 250 goes to row 2, column 50. Cell 0 is
        // skipped, as it holds the two-line text.
        const uint32_t row = static_cast<uint32_t>(i / 100);
        const uint32_t col = static_cast<uint32_t>(i % 100);
        s->set_cell(row, col, Cell::from_value(Value::number(1)));
        e.mark_changed(0, row, col);
      }
      return JsonValue();
    });
    ASSERT_TRUE(got);
    EXPECT_EQ(height(0), n == kMaxRowsToFitFromChanges ? std::optional<float>(41.0f) : std::nullopt);
    // Empties the sheet for the next round. A 41 left over in row 0 would otherwise stay, since
    // that round fits nothing.
    ASSERT_TRUE(run_edit(state, [](EditSession& e) -> CommandResult {
      e.sheet_mut(0)->rows.clear();
      e.sheet_mut(0)->cells = CellStore();
      return JsonValue();
    }));
  }
  // A row the command listed itself is fitted whatever the count.
  auto listed = run_edit(state, [](EditSession& e) -> CommandResult {
    // The cell is deliberately not marked as changed, so the entry in `rows_to_fit` is the only
    // cause of the new height.
    e.sheet_mut(0)->set_cell(5, 0, Cell::from_value(Value::text("x\ny")));
    e.rows_to_fit.push_back({0, 5, 0});
    return JsonValue();
  });
  ASSERT_TRUE(listed);
  EXPECT_EQ(height(5), 41.0f);
}

// Fitting must not take a writable sheet unless the height changes, or it would break the sharing
// between versions. Row 0 holds plain text size content and row 7 nothing.
TEST_F(RowHeightTest, UnchangedRowLeavesTheSheetShared) {
  ASSERT_TRUE(put_value("A1", Value::number(1)));
  const Shared<Sheet> before = window().workbook->sheets[0];
  Workbook copy = *window().workbook;
  autofit_row_after_edit(copy, 0, 0);
  autofit_row_after_edit(copy, 0, 7);
  autofit_row_after_edit(copy, 5, 0);  // no such sheet
  EXPECT_EQ(copy.sheets[0], before);
}

TEST(TextWidth, FactorsPerCharacter) {
  // At 72 points the size is 72 × 96/72 = 96 pixels, so dividing by 96 leaves the sum of the
  // character factors.
  auto w = [](const char* text) { return estimate_text_width(text, 72.0f, false) / 96.0f; };
  const std::pair<const char*, float> widths[] = {
      {"I", 0.38f}, {"( )", 3 * 0.38f}, {"!", 0.28f}, {"W", 0.85f}, {"A", 0.65f}, {"7", 0.56f},
      {"a", 0.52f}, {"\t", 0.52f},
      {"\xC3\xA9", 1.0f},          // é: one character, not two bytes
      {"\xF0\x9F\x98\x80", 1.0f},  // an emoji
      {"", 0.0f},
  };
  for (const auto& [text, want] : widths) EXPECT_FLOAT_EQ(w(text), want) << text;
  // "A" and "b" add up to 0.65 + 0.52 = 1.17; bold widens the total by the factor 1.07.
  EXPECT_FLOAT_EQ(estimate_text_width("Ab", 11.0f, true), 11.0f * 1.17f * 1.07f * 96.0f / 72.0f);
  // "Total" at 11 points: ceil(11 × (0.65 + 0.52 + 0.38 + 0.52 + 0.28) × 96/72 + 6) = 41.
  EXPECT_EQ(std::ceil(estimate_text_width("Total", 11.0f, false) + 6.0f), 41.0f);
}

// The lines both automatic sizes measure: a carriage return goes with the
// line feed after it, and a final line feed opens no empty line.
TEST(TextWidth, CellTextLines) {
  using Lines = std::vector<std::string_view>;
  // An empty text has no lines, yet a lone line feed has one empty line: the feed ends that line
  // and opens no second.
  const std::pair<std::string_view, Lines> cases[] = {
      {"", {}},         {"a", {"a"}},           {"a\n", {"a"}},       {"\n", {""}},
      {"a\n\nb", {"a", "", "b"}}, {"a\r\nb\r\n", {"a", "b"}}, {"a\rb", {"a\rb"}},
      {"a\r", {"a\r"}}};  // a carriage return ending the text is kept
  for (const auto& [text, want] : cases) EXPECT_EQ(cell_text_lines(text), want) << text;
}

// --- profile lines

TEST(ElapsedText, LargestUnitWithSignificantDecimals) {
  const auto f = [&](const auto& ns) { return format_elapsed(ns); };
  // Decimals are cut only where they are zeros, never rounded up into the next unit: 999999999
  // stays in milliseconds. Seconds are the largest unit, so 61.25 s is not split into minutes.
  expect_results<uint64_t, const char*>(f, {
      {0, "0ns"},          {999, "999ns"},          {1000, "1\xC2\xB5s"},        {1500, "1.5\xC2\xB5s"},
      {830000, "830\xC2\xB5s"}, {12500000, "12.5ms"}, {999999999, "999.999999ms"}, {1000000000, "1s"},
      {1000000001, "1.000000001s"}, {61250000000, "61.25s"},
  });
}

TEST_F(EditSessionTest, ProfileLinesOnlyWhenAsked) {
  open(Workbook());
  // Keeps only the lines with the commit prefix, so other output on the error stream does not
  // upset the count.
  auto commit_lines = [&] {
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(put_value("A1", Value::number(1)));
    std::istringstream err(::testing::internal::GetCapturedStderr());
    std::vector<std::string> lines;
    for (std::string line; std::getline(err, line);) {
      if (line.starts_with("commit:")) lines.push_back(line);
    }
    return lines;
  };
  // The environment running the tests may already have the variable set, so it is removed before
  // the silent case.
  unsetenv("TABELLIUM_PROFILE");
  EXPECT_TRUE(commit_lines().empty());
  setenv("TABELLIUM_PROFILE", "", 1);
  const std::vector<std::string> lines = commit_lines();
  // Removed before the assertions, because a failed ASSERT would return early and leave profiling
  // on for later tests in this process.
  unsetenv("TABELLIUM_PROFILE");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("commit: edit "));
  EXPECT_TRUE(lines[0].ends_with(", 1 changed"));
  EXPECT_TRUE(lines[1].starts_with("commit: + recalc "));
  EXPECT_TRUE(lines[2].starts_with("commit: + rows "));
}

}  // namespace
}  // namespace tavix
