// The window "Convalida dati" of Dati ▸ Convalida: what its fields make of
// the workbook's validation rule, in the Italian and the English interface,
// how a typed cell then meets the rule, and that the rule is the one every
// file keeps.
#include "src/pageview/validation_dialog.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "sheet/core/input.h"
#include "sheet/formula/language.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "src/grid/draw.h"
#include "src/paint/recording_painter.h"
#include "src/pageview/cell_controls.h"
#include "src/shell/tests/headless_ui.h"

namespace tavix {
namespace {

// One block showing Foglio1 (10 rows, 4 columns), whose D1:D3 hold three
// colours.
class ValidationDialogTest : public ::testing::Test {
 protected:
  // The interface language is set before the sheet is filled, as messages, date order and decimal
  // comma in the tests are the Italian ones.
  void SetUp() override {
    install_default_formula_language();
    set_ui_language(FormulaLang::It);
    ASSERT_TRUE(test::show_one_sheet(app, "Foglio1", "t", 10, 4,
                                     {{"", "", "", "Rosso"}, {"", "", "", "Verde"}, {"", "", "", "Blu"}}));
    app.status_text.clear();
  }
  void TearDown() override { set_ui_language(FormulaLang::It); }

  // Both the app's formula language and the interface language have to change, since the tests
  // look at typed formulas as well as at labels and dates.
  void english() {
    app.formula_lang = FormulaLang::En;
    set_ui_language(FormulaLang::En);
  }
  // Looked up on each call, so it follows app.document even after a test replaces the whole
  // document.
  const Sheet& sheet() const { return *app.document.find_sheet("Foglio1"); }
  // The cell's text in the engine's form, not as displayed: 15 March 2027 reads 3/15/2027 even in
  // the Italian interface.
  std::string input(uint32_t row, uint32_t col) const { return app.document.input_text_at("Foglio1", row, col); }
  // The cell typed as the grid's editor commits it.
  void type(uint32_t row, uint32_t col, std::string_view text) {
    app.sheet_selection = ActiveSelection{"Foglio1", row, col, row, col};
    app.cell_edit.edit(std::string(text));
    app.commit_cell_edit();
  }
  // The window opened on `range` (the active cell its top-left one) with
  // the fields `set` gives, OK applied to it: whether the rule was set.
  template <typename Set>
  bool make_rule(RangeRef range, Set&& set) {
    // The far corner comes first and the top-left cell last, as the last pair is the active cell.
    app.sheet_selection = ActiveSelection{"Foglio1", range.end.row, range.end.col, range.start.row, range.start.col};
    open_validation_dialog(app);
    // If no window opens, last_refusal keeps what the previous call left there.
    if (!app.validation_dialog) return false;
    // The fields are changed on a copy, and the app's own dialog is closed before the rule is
    // applied. This runs the logic of OK without drawing a frame.
    ValidationDialog d = *app.validation_dialog;
    set(d);
    app.validation_dialog.reset();
    const bool made = apply_validation_dialog(app, d);
    // The reason is written into the local copy, so it has to be saved before d goes away.
    last_refusal = d.refusal;
    return made;
  }
  // The serial number of a date written month first, as the engine reads it. Tests use it to state
  // the bounds they expect without depending on the interface language.
  static double serial(std::string_view engine_text) {
    return parse_cell_input(engine_text, false).value.as_number();
  }

  Application app = test::quiet_app();
  std::string last_refusal;
};

// The window drawn in headless frames: OK clicked with the pointer.
class ValidationWindowTest : public ValidationDialogTest {
 protected:
  void frame() {
    ui.frame([&] { validation_dialog_window(app); });
  }
  // False when the window or its button cannot be found, so callers assert on it; otherwise a
  // missed click would look like a refused OK.
  bool click_ok() {
    // The window exists for ImGui only once it has been drawn, so a frame comes before the lookup.
    frame();
    // ImGui makes the id only from what follows ###, so the lookup works whatever language the
    // title is in.
    ImGuiWindow* w = ImGui::FindWindowByName("###validation_dialog");
    if (w == nullptr) return false;
    // The button's id comes from its visible label, so the label has to be translated just as the
    // window does it.
    const ImGuiID id = w->GetID(translate_ui_text("OK"));
    const std::optional<ImVec2> at = test::hover_point([&] { return w->Rect(); }, id, ImVec2(6, 3), [&] { frame(); });
    if (!at) return false;
    test::click(*at, [&] { frame(); });
    return true;
  }
  test::HeadlessUi ui{1280, 900};
};

TEST_F(ValidationWindowTest, AWholeNumberBetweenOneAndTenRefusesElevenTypedInTheCell) {
  // A1:A5. The active cell is the last one here, yet the dialog's range below starts from the top.
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 4, 0};
  open_validation_dialog(app);
  ASSERT_TRUE(app.validation_dialog);
  EXPECT_EQ(app.validation_dialog->kind, ValidationKind::Any) << "no rule yet";
  EXPECT_EQ(app.validation_dialog->range, RangeRef::from_corners(0, 0, 4, 0));
  // The operator is left alone: the rule below shows that the dialog starts with Between.
  app.validation_dialog->kind = ValidationKind::Whole;
  app.validation_dialog->value1 = "1";
  app.validation_dialog->value2 = "10";
  ASSERT_TRUE(click_ok());
  EXPECT_FALSE(app.validation_dialog) << "OK closes the window";
  ASSERT_EQ(sheet().validations.size(), 1u);
  const Validation& rule = sheet().validations[0];
  EXPECT_EQ(rule.kind, ValidationKind::Whole);
  EXPECT_EQ(rule.op, CompareOp::Between);
  EXPECT_EQ(rule.f1, "1");
  EXPECT_EQ(rule.f2, std::optional<std::string>("10"));
  EXPECT_EQ(rule.ranges, std::vector<RangeRef>{RangeRef::from_corners(0, 0, 4, 0)});
  EXPECT_EQ(app.undo_stack.size(), 1u) << "one undo step";
  EXPECT_EQ(app.status_text, "Convalida inserita.");

  type(2, 0, "11");
  EXPECT_EQ(input(2, 0), "") << "11 is refused";
  EXPECT_FALSE(app.status_text.empty());
  // Italian decimal comma: 2.5 lies between 1 and 10, so only the whole-number condition can
  // refuse it.
  type(2, 0, "2,5");
  EXPECT_EQ(input(2, 0), "") << "so is a number with a fraction";
  type(2, 0, "7");
  EXPECT_EQ(input(2, 0), "7");
  // A7, below the five cells of the rule.
  type(6, 0, "11");
  EXPECT_EQ(input(6, 0), "11") << "outside the range anything goes";
}

// A field that holds no valid value keeps the window open with the reason,
// and changes nothing.
TEST_F(ValidationWindowTest, AWrongFieldKeepsTheWindowOpenWithItsReason) {
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
  open_validation_dialog(app);
  ASSERT_TRUE(app.validation_dialog);
  app.validation_dialog->kind = ValidationKind::Decimal;
  // Each bound is a valid number on its own; only their order, 10 above 1, is wrong.
  app.validation_dialog->value1 = "10";
  app.validation_dialog->value2 = "1";
  ASSERT_TRUE(click_ok());
  ASSERT_TRUE(app.validation_dialog) << "still open";
  EXPECT_EQ(app.validation_dialog->refusal, "«Minimo» è maggiore di «Massimo».");
  EXPECT_TRUE(sheet().validations.empty());
  EXPECT_TRUE(app.undo_stack.empty());
  // One more frame without input, to see that redrawing alone does not wipe the reason.
  frame();
  EXPECT_FALSE(app.validation_dialog->refusal.empty()) << "the reason stays while nothing changes";
  // "0" typed after the "1" of Massimo, the second text field the pointer
  // finds down the window (a click past the text puts the caret at its end).
  ImGuiWindow* w = ImGui::FindWindowByName("###validation_dialog");
  ASSERT_NE(w, nullptr);
  std::vector<float> fields;  // the middle of each text field
  float first = -1, last = -1;
  // Goes down the centre of the window in steps of 2 and gathers neighbouring heights with a text
  // cursor into one field. With hits from 101 to 119 and the next at 131, the first field's middle
  // is 110 and 131 starts another.
  for (float y = w->Rect().Min.y + 1; y < w->Rect().Max.y; y += 2) {
    ImGui::GetIO().MousePos = ImVec2(w->Rect().GetCenter().x, y);
    // The cursor shape is known only after a frame has been drawn with the pointer at the new
    // height.
    frame();
    if (ImGui::GetMouseCursor() != ImGuiMouseCursor_TextInput) continue;
    // A distance over 2 from the last hit means a gap was crossed: the finished field is stored
    // and a new one begins.
    if (last < 0 || y - last > 2) {
      if (last >= 0) fields.push_back((first + last) / 2);
      first = y;
    }
    last = y;
  }
  // The loop stores a field only when the next one starts, so the last one is added here.
  if (last >= 0) fields.push_back((first + last) / 2);
  ASSERT_GE(fields.size(), 2u);
  // Index 1 is Massimo, below Minimo. Its text 1 is short, so the centre of the field is past it
  // and the typed 0 makes 10.
  test::click(ImVec2(w->Rect().GetCenter().x, fields[1]), [&] { frame(); });
  test::type_text("0", [&] { frame(); });
  frame();
  ASSERT_TRUE(app.validation_dialog);
  EXPECT_EQ(app.validation_dialog->value2, "10");
  EXPECT_EQ(app.validation_dialog->value1, "10");
  // The reason goes as soon as a field is edited, without another click on OK.
  EXPECT_EQ(app.validation_dialog->refusal, "") << "a field changed: the reason goes";
}

TEST_F(ValidationDialogTest, FieldsWithoutAValidValueAreRefusedByName) {
  struct Case {
    ValidationKind kind;
    CompareOp op;
    const char* value1;
    const char* value2;
    const char* message;
  };
  // The operator decides the label in the message: value1 is Minimo for Between and Greater,
  // Massimo for Less and LessOrEqual, Valore for Equal. Custom and List use Formula and Origine
  // instead. 31/02/2027 fails because February has no such day, and C1:C5 because those cells are
  // empty.
  const std::vector<Case> cases = {
      {ValidationKind::Whole, CompareOp::Between, "1,5", "10", "«Minimo»: «1,5» non è un numero intero."},
      {ValidationKind::Whole, CompareOp::Between, "1", "", "«Massimo» è vuoto."},
      {ValidationKind::Decimal, CompareOp::Greater, "abc", "", "«Minimo»: «abc» non è un numero."},
      {ValidationKind::Decimal, CompareOp::Less, "=SOMMA(", "", "«Massimo»: la formula non è valida."},
      {ValidationKind::Date, CompareOp::Between, "31/02/2027", "31/03/2027", "«Minimo»: «31/02/2027» non è una data."},
      {ValidationKind::Date, CompareOp::Between, "31/03/2027", "01/03/2027", "«Minimo» è maggiore di «Massimo»."},
      {ValidationKind::Time, CompareOp::Equal, "mezzogiorno", "", "«Valore»: «mezzogiorno» non è un'ora."},
      {ValidationKind::TextLength, CompareOp::LessOrEqual, "-1", "",
       "«Massimo»: «-1» non è una lunghezza (un numero intero da 0 in su)."},
      {ValidationKind::Custom, CompareOp::Between, "", "", "«Formula» è vuoto."},
      {ValidationKind::Custom, CompareOp::Between, "=A1>", "", "«Formula»: la formula non è valida."},
      {ValidationKind::List, CompareOp::Between, " ", "", "«Origine» è vuoto."},
      {ValidationKind::List, CompareOp::Between, "Foglio1!C1:C5", "", "«Origine»: nessuna voce trovata."},
  };
  for (const Case& c : cases) {
    // Adds the expected message to a failure, to tell which row of the table it came from.
    SCOPED_TRACE(c.message);
    EXPECT_FALSE(make_rule(RangeRef::single({0, 0}), [&](ValidationDialog& d) {
      d.kind = c.kind;
      d.op = c.op;
      d.value1 = c.value1;
      d.value2 = c.value2;
    }));
    EXPECT_EQ(last_refusal, c.message);
    // The cases share one app, so this also makes sure that the next one starts without a rule.
    EXPECT_TRUE(sheet().validations.empty());
    EXPECT_TRUE(app.undo_stack.empty());
  }
  // The same in the English interface.
  english();
  // Month first, 2/30 is 30 February. The second date is valid, so the refusal can only be about
  // the first.
  EXPECT_FALSE(make_rule(RangeRef::single({0, 0}), [&](ValidationDialog& d) {
    d.kind = ValidationKind::Date;
    d.value1 = "2/30/2027";
    d.value2 = "3/31/2027";
  }));
  EXPECT_EQ(last_refusal, "«Min»: «2/30/2027» is not a date.");
}

// Dates are typed day first in Italian, month first in English, as the
// cells take them; the rule keeps their serial numbers.
TEST_F(ValidationDialogTest, DateBoundsAreTypedAsTheCellsTakeDates) {
  ASSERT_TRUE(make_rule(RangeRef::from_corners(0, 1, 4, 1), [](ValidationDialog& d) {
    d.kind = ValidationKind::Date;
    d.value1 = "01/03/2027";
    d.value2 = "31/03/2027";
  })) << last_refusal;
  ASSERT_EQ(sheet().validations.size(), 1u);
  // Typed as 01/03 in Italian and expected as 3/1 in the engine's form: both are 1 March, stored
  // as a number.
  EXPECT_EQ(sheet().validations[0].f1, grid::serial_text(serial("3/1/2027")));
  EXPECT_EQ(sheet().validations[0].f2, grid::serial_text(serial("3/31/2027")));
  EXPECT_FALSE(app.document.cell_control_at("Foglio1", 0, 1)) << "a rule, not the in-cell date picker";
  type(1, 1, "15/03/2027");
  EXPECT_EQ(input(1, 1), "3/15/2027");
  type(2, 1, "01/04/2027");
  EXPECT_EQ(input(2, 1), "") << "April is outside";
  // Chosen to tell the two orders apart: read month first it would be 3 February, which the March
  // rule refuses.
  type(2, 1, "02/03/2027");
  EXPECT_EQ(input(2, 1), "3/2/2027") << "2 March, read day first";

  english();
  ASSERT_TRUE(make_rule(RangeRef::single({0, 2}), [](ValidationDialog& d) {
    d.kind = ValidationKind::Date;
    d.op = CompareOp::GreaterOrEqual;
    d.value1 = "3/1/2027";
  })) << last_refusal;
  ASSERT_EQ(sheet().validations.size(), 2u);
  // 3/1/2027 typed in English gives the same serial number as 01/03/2027 typed in Italian.
  EXPECT_EQ(sheet().validations[1].f1, sheet().validations[0].f1);
  // An operator with a single bound stores no second one, rather than an empty text.
  EXPECT_EQ(sheet().validations[1].f2, std::nullopt);
}

// The input message shows in a note under the active cell of the rule.
TEST_F(ValidationDialogTest, TheInputMessageShowsUnderTheCell) {
  ASSERT_TRUE(make_rule(RangeRef::from_corners(0, 0, 2, 0), [](ValidationDialog& d) {
    d.kind = ValidationKind::Whole;
    d.op = CompareOp::Greater;
    d.value1 = "0";
    d.input_title = "Quantità";
    d.input_message = "Un numero intero da 1 in su";
  })) << last_refusal;
  // A second rule, on C1, that has a title but is told not to show it.
  ASSERT_TRUE(make_rule(RangeRef::single({0, 2}), [](ValidationDialog& d) {
    d.kind = ValidationKind::Whole;
    d.op = CompareOp::Greater;
    d.value1 = "0";
    d.input_title = "Nascosto";
    d.show_input = false;
  })) << last_refusal;
  // Paints the grid with one cell selected into a recorder instead of a screen. True only if the
  // grid reports a note and one of the painted texts equals the wanted one exactly.
  const auto note = [&](uint32_t row, uint32_t col, std::string_view text) {
    const grid::GridSelection sel{"Foglio1", row, col, row, col};
    grid::GridInput in;
    // The input holds plain pointers, so the selection above has to stay alive until the painting
    // is done.
    in.document = &app.document;
    in.view = &app.document.blocks[0].sheet()->sheets[0];
    in.selection = &sel;
    paint::RecordingPainter p;
    const grid::GridOutput out = grid::paint_sheet_grid(p, {0, 0}, in);
    bool found = false;
    for (const paint::PaintOp* op : p.texts()) found = found || op->job.text == text;
    return out.input_note.has_value() && found;
  };
  EXPECT_TRUE(note(1, 0, "Quantità"));
  EXPECT_TRUE(note(1, 0, "Un numero intero da 1 in su"));
  EXPECT_FALSE(note(0, 2, "Nascosto")) << "the message is switched off";
  // A6 is outside A1:A3, so selecting it brings up no note.
  EXPECT_FALSE(note(5, 0, "Quantità"));
}

// The window opened again on a cell of the rule shows the rule as it was
// set, in the interface's own forms.
TEST_F(ValidationDialogTest, TheWindowReopenedShowsTheRule) {
  // Five rules follow, on B1:B5, C1, C2, C3 and C4. The indices used on validations further down
  // depend on this order.
  ASSERT_TRUE(make_rule(RangeRef::from_corners(0, 1, 4, 1), [](ValidationDialog& d) {
    d.kind = ValidationKind::Date;
    d.op = CompareOp::NotBetween;
    // Two other ways of writing a date, with the month's name and with a two-digit year. The
    // reopened window shows both in one form, as 01/03/2027 and 31/03/2027.
    d.value1 = "1 marzo 2027";
    d.value2 = "31/03/27";
    d.ignore_blank = false;
    d.input_title = "Consegna";
    d.input_message = "Non a marzo";
    d.error_style = ErrorStyle::Warning;
    d.error_title = "Data";
    d.error_message = "A marzo siamo chiusi";
    // The alert is switched off while its title and message are filled in: the texts have to
    // survive all the same.
    d.show_error = false;
  })) << last_refusal;
  ASSERT_TRUE(make_rule(RangeRef::single({0, 2}), [](ValidationDialog& d) {
    d.kind = ValidationKind::Decimal;
    d.op = CompareOp::LessOrEqual;
    d.value1 = "2,5";
  })) << last_refusal;
  ASSERT_TRUE(make_rule(RangeRef::single({1, 2}), [](ValidationDialog& d) {
    d.kind = ValidationKind::List;
    // Semicolon and comma mixed, with blanks after them: both separate entries, and the blanks are
    // dropped.
    d.value1 = "Sì; No, Forse";
    d.dropdown = false;
  })) << last_refusal;
  ASSERT_TRUE(make_rule(RangeRef::single({2, 2}), [](ValidationDialog& d) {
    d.kind = ValidationKind::Custom;
    d.value1 = "=SOMMA($A$1:$A$3)<=100";
  })) << last_refusal;
  ASSERT_TRUE(make_rule(RangeRef::single({3, 2}), [](ValidationDialog& d) {
    d.kind = ValidationKind::Time;
    d.op = CompareOp::Less;
    d.value1 = "18:30";
  })) << last_refusal;
  // The rule holds the engine's form: the entries in one quoted text split by commas, and the
  // formula with the English function name and no leading equals sign.
  EXPECT_EQ(sheet().validations[2].f1, "\"Sì,No,Forse\"");
  EXPECT_EQ(sheet().validations[3].f1, "SUM($A$1:$A$3)<=100");

  // Returns a copy of the dialog, so d keeps its values when another cell is opened. If no window
  // opened, the caller gets a default dialog.
  const auto reopened = [&](uint32_t row, uint32_t col) {
    app.sheet_selection = ActiveSelection{"Foglio1", row, col, row, col};
    open_validation_dialog(app);
    return app.validation_dialog.value_or(ValidationDialog{});
  };
  // B4, inside the rule but not its first cell: a cell anywhere in the range finds the rule.
  ValidationDialog d = reopened(3, 1);
  EXPECT_EQ(d.kind, ValidationKind::Date);
  EXPECT_EQ(d.op, CompareOp::NotBetween);
  EXPECT_EQ(d.value1, "01/03/2027");
  EXPECT_EQ(d.value2, "31/03/2027");
  EXPECT_FALSE(d.ignore_blank);
  EXPECT_TRUE(d.show_input);
  EXPECT_EQ(d.input_title, "Consegna");
  EXPECT_EQ(d.input_message, "Non a marzo");
  EXPECT_EQ(d.error_style, ErrorStyle::Warning);
  EXPECT_EQ(d.error_title, "Data");
  EXPECT_EQ(d.error_message, "A marzo siamo chiusi");
  EXPECT_FALSE(d.show_error);
  EXPECT_EQ(reopened(0, 2).value1, "2,5");
  d = reopened(1, 2);
  // Italian shows semicolons between entries, whichever separator was typed.
  EXPECT_EQ(d.value1, "Sì; No; Forse");
  EXPECT_FALSE(d.dropdown);
  EXPECT_EQ(validation_dialog_list_items(app.document.workbook(), d, true),
            (std::vector<std::string>{"Sì", "No", "Forse"}));
  EXPECT_EQ(reopened(2, 2).value1, "=SOMMA($A$1:$A$3)<=100");
  EXPECT_EQ(reopened(3, 2).value1, "18:30");
  EXPECT_EQ(reopened(8, 3).kind, ValidationKind::Any) << "a cell without a rule: the defaults";
  // "Date…" over the list starts the window at Data with empty bounds.
  app.sheet_selection = ActiveSelection{"Foglio1", 1, 2, 1, 2};
  // Opened on C2, which has the list rule: the kind passed in wins, and the list's entries are not
  // carried over into the date field.
  open_validation_dialog(app, ValidationKind::Date);
  ASSERT_TRUE(app.validation_dialog);
  EXPECT_EQ(app.validation_dialog->kind, ValidationKind::Date);
  EXPECT_EQ(app.validation_dialog->value1, "");

  // The stored rules stay the same; only their display changes: month first, decimal point, commas
  // in the list, and SUM for SOMMA.
  english();
  EXPECT_EQ(reopened(3, 1).value1, "3/1/2027");
  EXPECT_EQ(reopened(0, 2).value1, "2.5");
  EXPECT_EQ(reopened(1, 2).value1, "Sì, No, Forse");
  EXPECT_EQ(reopened(2, 2).value1, "=SUM($A$1:$A$3)<=100");
}

// "Qualsiasi valore" without a message to show takes the rule away.
TEST_F(ValidationDialogTest, AnyValueWithoutAMessageClearsTheRule) {
  ASSERT_TRUE(make_rule(RangeRef::from_corners(0, 0, 2, 0), [](ValidationDialog& d) {
    d.kind = ValidationKind::List;
    // The list comes from cells this time: Rosso, Verde and Blu in D1:D3.
    d.value1 = "Foglio1!$D$1:$D$3";
  })) << last_refusal;
  EXPECT_EQ(app.status_text, "Convalida inserita: le celle accettano solo le voci dell'elenco (▾ nella cella).");
  type(1, 0, "Viola");
  EXPECT_EQ(input(1, 0), "");
  // Matches Verde regardless of case, and the cell keeps the text as it was typed.
  type(1, 0, "verde");
  EXPECT_EQ(input(1, 0), "verde");
  // The same three cells as the rule, so nothing of it is left over.
  ASSERT_TRUE(make_rule(RangeRef::from_corners(0, 0, 2, 0), [](ValidationDialog& d) { d.kind = ValidationKind::Any; }));
  EXPECT_TRUE(sheet().validations.empty());
  EXPECT_EQ(app.status_text, "Convalida tolta dalle celle selezionate.");
  // The rule, the accepted verde and the removal. The refused Viola added no step.
  EXPECT_EQ(app.undo_stack.size(), 3u);
}

// The rule is the workbook's: an XLSX saved and opened again keeps it, and
// the window shows it there as it was set.
TEST_F(ValidationDialogTest, AnXlsxSavedAndReopenedKeepsTheRule) {
  ASSERT_TRUE(make_rule(RangeRef::from_corners(0, 1, 4, 1), [](ValidationDialog& d) {
    d.kind = ValidationKind::Date;
    d.value1 = "01/03/2027";
    d.value2 = "31/03/2027";
    d.input_title = "Consegna";
    d.input_message = "Una data di marzo";
    d.error_style = ErrorStyle::Information;
    d.error_message = "Solo marzo";
  })) << last_refusal;
  // D1 already holds Rosso, which is no whole number: a rule can be set over content that does not
  // meet it.
  ASSERT_TRUE(make_rule(RangeRef::single({0, 3}), [](ValidationDialog& d) {
    d.kind = ValidationKind::Whole;
    d.value1 = "1";
    d.value2 = "10";
    d.show_input = false;
  })) << last_refusal;
  // The process id in the name keeps test processes running at the same time out of each other's
  // directory.
  const std::string dir = (std::filesystem::temp_directory_path() / ("tavix_validation_" + std::to_string(getpid())))
                              .string();
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/convalida.xlsx";
  ASSERT_TRUE(app.document.export_workbook(path));
  auto opened = doc::CompositeDocument::open_spreadsheet(path);
  // Removed before the result is checked, so that a failed opening does not leave the directory
  // behind.
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(opened) << opened.error();
  const Sheet* read = opened->find_sheet("Foglio1");
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->validations.size(), 2u);
  // Compares the whole rule, with its range, bounds, texts and alert style, against the one still
  // in the app.
  EXPECT_EQ(read->validations[0], sheet().validations[0]);
  EXPECT_EQ(read->validations[1].kind, ValidationKind::Whole);
  EXPECT_FALSE(read->validations[1].show_input);

  // The app goes on with the document read from the file. The pointer read is not used after this
  // move, while sheet() and input() look into the new document.
  app.document = std::move(*opened);
  app.sheet_selection = ActiveSelection{"Foglio1", 2, 1, 2, 1};
  open_validation_dialog(app);
  ASSERT_TRUE(app.validation_dialog);
  EXPECT_EQ(app.validation_dialog->kind, ValidationKind::Date);
  EXPECT_EQ(app.validation_dialog->value1, "01/03/2027");
  EXPECT_EQ(app.validation_dialog->value2, "31/03/2027");
  EXPECT_EQ(app.validation_dialog->error_style, ErrorStyle::Information);
  type(2, 1, "01/04/2027");
  // 1 April is outside the March bounds. The test for date bounds sees the same entry refused, so
  // the alert style makes the difference here.
  EXPECT_EQ(input(2, 1), "4/1/2027") << "an Information alert lets the value in";
}

}  // namespace
}  // namespace tavix
