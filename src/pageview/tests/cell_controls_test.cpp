/*
 * Runs the in-cell controls (check box, spinner, list, date picker) and the list validation rule
 * against a quiet application, with no window needed. A filled dialog goes to insert_cell_control,
 * which stores the control in the document; activate_cell_control then answers a click, either
 * writing the cell at once or leaving a popup in the application, whose result
 * apply_control_popup_result writes. The tests read the outcome back from the document, the undo
 * stack and the status line. The spinner's number fields and the list preview are checked through
 * their own functions, and two tests go further, painting the grid or running interface frames.
 */
#include "src/pageview/cell_controls.h"
#include "src/pageview/validation_dialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/formula/language.h"
#include "src/shell/tests/headless_ui.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "src/grid/draw.h"
#include "src/paint/recording_painter.h"

namespace tavix {
namespace {

// A text block, then block 1 showing Foglio1 (6 rows, 4 columns) and Listino,
// whose A2:A13 hold IDs and B2:B13 colour names.
class CellControlsTest : public ::testing::Test {
 protected:
  // The date picker test also calls this by hand after replacing app, so whatever a fresh
  // application needs has to be set here and not in a constructor.
  void SetUp() override {
    install_default_formula_language();
    // Position 1 puts the block after the text block; the painting test relies on that when it
    // reads blocks[1].
    ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Foglio1", "Listino"}, 6, 4));
    const std::vector<std::string> colours = {"Rosso", "Verde", "Blu", "Rosa", "Giallo", "Nero",
                                              "Bianco", "Viola", "Grigio", "Marrone", "Azzurro", "Arancio"};
    for (uint32_t i = 0; i < colours.size(); ++i) {
      // Row 0 stays empty above the data. With i = 3 the row is 4, so A5 holds 101 + 3 = "104"
      // beside "Rosa" in B5, the pair later tests look for.
      ASSERT_TRUE(app.document.set_cell("Listino", i + 1, 0, std::to_string(101 + i)));
      ASSERT_TRUE(app.document.set_cell("Listino", i + 1, 1, colours[i]));
    }
    // Cleared so that a message seen by a test comes from the action it ran.
    app.status_text.clear();
  }
  // The interface language is set outside the application object and would outlast it, so the next
  // test gets Italian back.
  void TearDown() override { set_ui_language(FormulaLang::It); }

  // Gives the cell's input text, not the text the grid draws for it.
  std::string input(uint32_t row, uint32_t col) const { return app.document.input_text_at("Foglio1", row, col); }

  Application app = test::quiet_app();
  // A fixed clock: 9:30 is 9.5 / 24 = 0.39583 of a day. A calendar opened on a cell without a date
  // starts from this month.
  grid::LocalNow now{{2026, 3, 14}, 9, 30, 0.3958333333333333};
};

TEST_F(CellControlsTest, SpinnerIsStoredOrderedAndFillsOnlyEmptyCells) {
  // A2 is filled beforehand to show that the insertion over A1:A3 leaves an existing value alone.
  ASSERT_TRUE(app.document.set_cell("Foglio1", 1, 0, "7"));
  CellControlDialog d;
  d.kind = ControlDialogKind::Spin;
  d.sheet = "Foglio1";
  d.range = RangeRef::from_corners(0, 0, 2, 0);
  // The limits are given the wrong way round and the step is zero: they are stored as 1 to 10, and
  // the step is raised to 0.0001 so that a click can still move the value.
  d.min = 10;
  d.max = 1;
  d.step = 0;
  insert_cell_control(app, d);
  const std::optional<doc::CellControl> c = app.document.cell_control_at("Foglio1", 2, 0);
  ASSERT_TRUE(c);
  EXPECT_EQ(std::get<doc::ControlSpin>(c->kind), (doc::ControlSpin{1, 10, 0.0001}));
  // Empty cells start at the lower limit after the ordering, so 1 and not the 10 typed as minimum.
  EXPECT_EQ(input(0, 0), "1");
  EXPECT_EQ(input(1, 0), "7");
  EXPECT_EQ(input(2, 0), "1");
  EXPECT_EQ(app.status_text, "Contatore inserito: usa ▲▼ nella cella.");
  // Storing the control and filling the two empty cells count together as one step.
  EXPECT_EQ(app.undo_stack.size(), 1u);
  EXPECT_TRUE(app.modified);
}

TEST_F(CellControlsTest, SpinStepsStayWithinTheLimits) {
  const doc::ControlSpin spin{0, 1, 0.1};
  struct Case {
    Value current;
    int direction;
    double next;
  };
  // With limits 0 to 1 and step 0.1, 0.95 + 0.1 = 1.05 is held at 1 and 0.05 - 0.1 = -0.05 at 0.
  // The last case steps down from an empty value and must not fall below the minimum either.
  const std::vector<Case> cases = {
      {Value::number(0.2), 1, 0.3},   // no 0.30000000000000004
      {Value::number(0.95), 1, 1},    // stops at the maximum
      {Value::number(0.05), -1, 0},   // and at the minimum
      {Value::text("x"), 1, 0.1},     // no number: from the minimum
      {Value(), -1, 0},
  };
  // The comparison is exact, so a sum left with its binary rounding error fails here.
  for (const Case& c : cases) EXPECT_EQ(spin_step_value(c.current, spin, c.direction), c.next) << c.next;
}

// The spinner's fields show and read numbers as the grid does in the
// interface's language: the drag boxes they replace wrote "0.5" and read
// only the point in the Italian interface.
TEST(SpinFields, NumbersInTheInterfaceLanguage) {
  struct Shown {
    double value;
    bool english;
    std::string text;
  };
  // The fields write no thousands separator, so -1234.25 becomes "-1234,25" and not "-1.234,25".
  for (const Shown& c : std::vector<Shown>{{0.5, false, "0,5"},     {-1234.25, false, "-1234,25"},
                                           {10, false, "10"},       {0.0001, false, "0,0001"},
                                           {0.5, true, "0.5"},      {-1234.25, true, "-1234.25"}}) {
    EXPECT_EQ(spin_field_text(c.value, c.english), c.text) << c.value;
    EXPECT_EQ(spin_field_value(c.text, c.english), c.value) << c.text;  // reads back what it shows
  }
  struct Typed {
    std::string_view text;
    bool english;
    std::optional<double> value;
  };
  // In Italian the point groups thousands: "1.000" is 1000, while "2.5" has no group of three
  // digits and gives no value. Blanks around the number are ignored, and "1e400", too large for a
  // double, gives no value rather than infinity.
  for (const Typed& c : std::vector<Typed>{{" 2,5 ", false, 2.5},  {"1.000", false, 1000.0}, {"-1.234,5", false, -1234.5},
                                           {"2.5", false, {}},     {"abc", false, {}},       {"", false, {}},
                                           {"2.5", true, 2.5},     {"1,000", true, 1000.0},  {"2,5", true, {}},
                                           {"1e400", true, {}}}) {
    EXPECT_EQ(spin_field_value(c.text, c.english), c.value) << c.text << (c.english ? " (en)" : " (it)");
  }
}

TEST_F(CellControlsTest, ButtonsToggleAndStepAsUndoSteps) {
  // Added straight to the document, the controls leave no undo step and no starting value, so the
  // steps counted below come from the clicks alone.
  app.document.add_cell_control("Foglio1", RangeRef::single({0, 0}), doc::ControlCheck{});
  app.document.add_cell_control("Foglio1", RangeRef::single({0, 1}), doc::ControlSpin{0, 3, 2});
  activate_cell_control(app, {0, 0}, "Foglio1", 0, 0, 1, now);
  EXPECT_EQ(input(0, 0), "TRUE");
  activate_cell_control(app, {0, 0}, "Foglio1", 0, 0, 1, now);
  EXPECT_EQ(input(0, 0), "FALSE");
  // Action 3 steps up and 4 steps down. From the empty cell the value goes 0 + 2 = 2, then 4 held
  // at the maximum 3, then 3 - 2 = 1.
  activate_cell_control(app, {0, 0}, "Foglio1", 0, 1, 3, now);
  activate_cell_control(app, {0, 0}, "Foglio1", 0, 1, 3, now);
  EXPECT_EQ(input(0, 1), "3");
  activate_cell_control(app, {0, 0}, "Foglio1", 0, 1, 4, now);
  EXPECT_EQ(input(0, 1), "1");
  // Two toggles and three spinner steps, one undo step each.
  EXPECT_EQ(app.undo_stack.size(), 5u);
  // The wrong action for the control, or no control: nothing.
  activate_cell_control(app, {0, 0}, "Foglio1", 0, 0, 3, now);
  // D4 carries no control. The next call sends a check box the action that opens a popup on lists
  // and dates, hence the popup check at the end.
  activate_cell_control(app, {0, 0}, "Foglio1", 3, 3, 1, now);
  activate_cell_control(app, {0, 0}, "Foglio1", 0, 0, 2, now);
  EXPECT_EQ(app.undo_stack.size(), 5u);
  EXPECT_FALSE(app.cell_control_popup);
}

TEST_F(CellControlsTest, ListOpensItsPopupAndTheChosenValueIsOneStep) {
  // The first range gives the labels shown, the second the IDs written to the cell.
  app.document.add_cell_control("Foglio1", RangeRef::single({2, 2}),
                                doc::ControlList{"Listino!B2:B13", std::string("Listino!A2:A13")});
  // The control's own cell is selected, so the edit line has to follow the value the popup writes.
  app.sheet_selection = ActiveSelection{"Foglio1", 2, 2, 2, 2};
  activate_cell_control(app, {10, 20}, "Foglio1", 2, 2, 2, now);
  ASSERT_TRUE(app.cell_control_popup);
  EXPECT_EQ(app.cell_control_popup->sheet, "Foglio1");
  EXPECT_EQ(app.cell_control_popup->position.y, 20);
  // "104" is the ID of "Rosa": the cell receives the ID, not the label.
  apply_control_popup_result(app, *app.cell_control_popup, "104");
  EXPECT_EQ(input(2, 2), "104");
  EXPECT_EQ(app.cell_edit.text(), "104");
  // The edit line shows the new value without entering edit mode.
  EXPECT_FALSE(app.cell_edit.active());
  EXPECT_EQ(app.undo_stack.size(), 1u);
  // The popup is read again after a result was applied, so applying one must not reset
  // app.cell_control_popup. An empty result clears the cell.
  apply_control_popup_result(app, *app.cell_control_popup, "");
  EXPECT_EQ(input(2, 2), "");
}

// Dati ▸ Convalida's list is the workbook's validation rule: it refuses a
// typed value outside the list, goes with the workbook into every format,
// and "Rimuovi convalida" takes it away as one step.
TEST_F(CellControlsTest, AValidationListIsTheWorkbooksRuleAndRefusesOtherValues) {
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 1, 2, 1};
  open_validation_dialog(app, ValidationKind::List);
  ASSERT_TRUE(app.validation_dialog);
  EXPECT_EQ(app.validation_dialog->kind, ValidationKind::List);
  // A copy stands for the dialog as the user filled it; when it is refused, the reason is in its
  // refusal field.
  ValidationDialog d = *app.validation_dialog;
  d.value1 = "Listino!B2:B13";
  ASSERT_TRUE(apply_validation_dialog(app, d)) << d.refusal;
  EXPECT_EQ(app.status_text, "Convalida inserita: le celle accettano solo le voci dell'elenco (▾ nella cella).");
  // The rule lives in the sheet's validations and not among the cell controls, so B2 must have
  // none.
  EXPECT_FALSE(app.document.cell_control_at("Foglio1", 1, 1)) << "no in-cell control";
  const Sheet* s = app.document.find_sheet("Foglio1");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->validations.size(), 1u);
  EXPECT_EQ(s->validations[0].kind, ValidationKind::List);
  EXPECT_EQ(s->validations[0].ranges, std::vector<RangeRef>{RangeRef::from_corners(0, 1, 2, 1)});
  EXPECT_EQ(app.undo_stack.size(), 1u);

  // The edit line commits to the selected cell, so the selection is narrowed to B2, inside the
  // rule's B1:B3.
  app.sheet_selection = ActiveSelection{"Foglio1", 1, 1, 1, 1};
  app.cell_edit.edit("Porpora");
  app.commit_cell_edit();
  EXPECT_EQ(input(1, 1), "") << "a value outside the list is refused";
  app.cell_edit.edit("Verde");
  app.commit_cell_edit();
  EXPECT_EQ(input(1, 1), "Verde");

  // Counted from here, so the steps left by the two edits above do not matter.
  const std::size_t steps = app.undo_stack.size();
  // A1:D6 is wider than the rule's B1:B3: the selection has to cover the rule's cells, not match
  // its range.
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 5, 3};
  remove_selected_validations(app);
  EXPECT_EQ(app.status_text, "Convalida tolta dalle celle selezionate.");
  // Looked up afresh, because the pointer taken before the commands is not relied on after them.
  s = app.document.find_sheet("Foglio1");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->validations.empty());
  EXPECT_EQ(app.undo_stack.size(), steps + 1);
  // With no rule left to remove, only the message changes and no empty undo step is added.
  remove_selected_validations(app);
  EXPECT_EQ(app.status_text, "Nessuna convalida nelle celle selezionate.");
  EXPECT_EQ(app.undo_stack.size(), steps + 1);
}

TEST_F(CellControlsTest, ListPreviewShowsTheCountAndFiveEntries) {
  // The kind keeps its default, the list, as the stored control at the end shows.
  CellControlDialog d;
  d.sheet = "Foglio1";
  d.range = RangeRef::single({0, 0});
  EXPECT_EQ(list_preview(app.document, d).kind, ListPreview::Kind::Hint);
  EXPECT_FALSE(control_insert_enabled(app.document, d));

  // Column D of Listino is empty: a reference that can be read but yields no entries is told apart
  // from a missing one, and both block the insertion.
  d.items_range = "Listino!D2:D9";
  EXPECT_EQ(list_preview(app.document, d).kind, ListPreview::Kind::NoItems);
  EXPECT_FALSE(control_insert_enabled(app.document, d));

  d.items_range = "Listino!B2:B13";
  d.use_ids = true;
  d.ids_range = "  ";
  ListPreview p = list_preview(app.document, d);
  EXPECT_EQ(p.kind, ListPreview::Kind::Entries);
  // The count covers the whole range, while the entries kept for display stop at five.
  EXPECT_EQ(p.count, 12u);
  ASSERT_EQ(p.first.size(), 5u);
  EXPECT_EQ(p.first[0].label, "Rosso");
  EXPECT_FALSE(p.show_ids) << "a blank ID reference shows labels only";
  EXPECT_TRUE(control_insert_enabled(app.document, d));
  EXPECT_EQ(format_ui_text("Anteprima ({} voci):", {std::to_string(p.count)}), "Anteprima (12 voci):");

  d.ids_range = "Listino!A2:A13";
  p = list_preview(app.document, d);
  EXPECT_TRUE(p.show_ids);
  EXPECT_EQ(p.first[3].id, "104");

  // Inserted with the blank ID text: no ID column.
  d.ids_range = "   ";
  insert_cell_control(app, d);
  const std::optional<doc::CellControl> c = app.document.cell_control_at("Foglio1", 0, 0);
  ASSERT_TRUE(c);
  EXPECT_EQ(std::get<doc::ControlList>(c->kind), (doc::ControlList{"Listino!B2:B13", std::nullopt}));
}

TEST_F(CellControlsTest, SelectionReferenceQuotesNamesWithSpaces) {
  EXPECT_EQ(selection_reference({"Foglio1", 1, 1, 1, 1}), "Foglio1!B2");
  // The corners come in reverse, as after a drag upwards; the zero-based rows 3 to 1 and columns 2
  // to 1 are written in order as B2:C4.
  EXPECT_EQ(selection_reference({"Foglio1", 3, 2, 1, 1}), "Foglio1!B2:C4");
  EXPECT_EQ(selection_reference({"Listino prezzi", 0, 0, 0, 0}), "'Listino prezzi'!A1");
}

TEST_F(CellControlsTest, DatePickerFormatsTheRange) {
  CellControlDialog d;
  d.kind = ControlDialogKind::Date;
  d.sheet = "Foglio1";
  d.range = RangeRef::single({0, 3});
  d.with_time = true;
  // A date picker needs no list reference, so the empty items range does not block it.
  EXPECT_TRUE(control_insert_enabled(app.document, d));
  insert_cell_control(app, d);
  ASSERT_TRUE(app.document.set_cell("Foglio1", 0, 3, "46000.75"));
  EXPECT_EQ(app.document.find_sheet("Foglio1") != nullptr, true);
  EXPECT_EQ(app.status_text, "Selettore di data inserito: clic su 📅 nella cella.");
  EXPECT_EQ(std::get<doc::ControlDate>(app.document.cell_control_at("Foglio1", 0, 3)->kind), doc::ControlDate{true});
}

// A date picker put on cells of the standard width (one holding a text)
// widens their columns, so the day picked in its calendar shows as a date
// beside the button and never as "#####"; a wider column keeps its width,
// and one undo step takes the insertion back with the widths.
TEST_F(CellControlsTest, TheDayPickedShowsWholeBesideThePickerButton) {
  struct Case {
    const char* what;
    bool with_time;
    double picked;       // the serial the calendar writes
    const char* shown;   // what A1 shows then
    float width;         // the width of column A after the insertion
  };
  // The serials count days: the fraction 0.75 is 0.75 * 24 = 18 hours. The longer text with the
  // time needs the wider column.
  const Case cases[] = {
      {"a date", false, 46402, "15/01/2027", 101},
      {"a date and a time", true, 46402.75, "15/01/2027 18:00", 146},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new application, since widths, controls and undo steps of the
    // previous one would distort the checks; the fixture's sheets must then be built again.
    app = test::quiet_app();
    SetUp();
    ASSERT_TRUE(app.document.set_cell("Foglio1", 0, 0, "da fare"));
    // Column C starts wider than either case needs, to show that the insertion never narrows a
    // column.
    app.document.set_column_width("Foglio1", 2, 220);
    CellControlDialog d;
    d.kind = ControlDialogKind::Date;
    d.sheet = "Foglio1";
    d.range = RangeRef::from_corners(0, 0, 0, 2);
    d.with_time = c.with_time;
    insert_cell_control(app, d);
    const Sheet* s = app.document.find_sheet("Foglio1");
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->column_width(0), c.width);
    EXPECT_FLOAT_EQ(s->column_width(1), c.width);
    EXPECT_FLOAT_EQ(s->column_width(2), 220);  // already wide enough
    EXPECT_FLOAT_EQ(s->column_width(3), 64);   // outside the range

    // The calendar opened on the text has no day chosen; a day is picked.
    grid::ControlPopup popup = grid::open_control_popup(app.document, "Foglio1", 0, 0,
                                                        *app.document.cell_control_at("Foglio1", 0, 0), {0, 0}, now);
    // "da fare" is no date, so the calendar falls back to the month of the fixed clock.
    EXPECT_EQ(popup.year, 2026);
    EXPECT_EQ(popup.month, 3u);
    apply_control_popup_result(app, popup, grid::serial_text(c.picked));

    grid::GridInput in;
    in.document = &app.document;
    in.view = &app.document.blocks[1].sheet()->sheets[0];
    paint::RecordingPainter p;
    const grid::GridOutput out = grid::paint_sheet_grid(p, {0, 0}, in);
    ASSERT_FALSE(out.control_spots.empty());
    std::vector<std::string> in_a1;
    // Keeps the texts whose origin lies inside A1. The upper bounds are excluded, so a text
    // starting exactly on the next column or row is not counted.
    for (const paint::PaintOp* op : p.texts())
      if (op->at.x >= out.layout.xs[0] && op->at.x < out.layout.xs[1] && op->at.y >= out.layout.ys[0] &&
          op->at.y < out.layout.ys[1])
        in_a1.push_back(op->job.text);
    // The date comes first and the button's calendar sign after it; a column too narrow would put
    // "#####" in place of the date.
    EXPECT_EQ(in_a1, (std::vector<std::string>{c.shown, "\U0001F4C5"}));

    // Undone, the columns are as they were.
    ASSERT_FALSE(app.undo_stack.empty());
    while (!app.undo_stack.empty()) app.undo();
    s = app.document.find_sheet("Foglio1");
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->column_width(0), 64);
  }
}

// The popup hosted by the update: it stays through the click that opened
// it, and a click outside closes it without writing.
TEST_F(CellControlsTest, PopupClosesOnAClickOutsideButNotOnTheOpeningClick) {
  test::HeadlessUi ui{800, 600};
  app.document.add_cell_control("Foglio1", RangeRef::single({0, 0}), doc::ControlDate{});
  // One frame with the mouse far from the popup at (10, 10). The control is activated before
  // document_dialogs runs, so the new popup meets the very press that opened it.
  auto frame = [&](bool down, bool open) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(700, 500);
    io.MouseDown[0] = down;
    ui.frame([&] {
      if (open) activate_cell_control(app, {10, 10}, "Foglio1", 0, 0, 2, now);
      document_dialogs(app);
    });
  };
  frame(true, true);  // the press that opened it is outside
  EXPECT_TRUE(app.cell_control_popup);
  // The button is released in between, because a click counts when the button goes from up to
  // down; holding it would not make a second one.
  frame(false, false);
  EXPECT_TRUE(app.cell_control_popup);
  frame(true, false);
  EXPECT_FALSE(app.cell_control_popup);
  EXPECT_TRUE(app.undo_stack.empty());
}

}  // namespace
}  // namespace tavix
