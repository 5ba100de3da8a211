// The function wizard on the application's side: opening, the picked
// reference, the result of the formula, the insertion and the function
// library group.
#include "src/frame_windows/function_wizard.h"

#include <gtest/gtest.h>

#include <functional>
#include <imgui.h>
#include <imgui_internal.h>

#include "src/shell/tests/headless_ui.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"

namespace tavix {
namespace {

// Foglio1 with 1, 2, 3 in A1:A3 and Foglio2, both shown; A4 selected.
Application numbers_app() {
  // Addresses in these tests are zero-based: row 3, column 0 is A4, the empty cell just under the
  // numbers.
  Application app = test::quiet_app();
  // The block is six rows by four columns, so D6 is its last cell; the paste case further down
  // relies on this to make it grow.
  EXPECT_TRUE(app.document.add_sheets(1, "Cartella1", {"Foglio1", "Foglio2"}, 6, 4));
  for (uint32_t r = 0; r < 3; ++r) EXPECT_TRUE(app.document.set_cell("Foglio1", r, 0, std::to_string(r + 1)));
  app.sheet_selection = ActiveSelection{"Foglio1", 3, 0, 3, 0};
  // The selection is assigned as a plain member, so the edit text has to be reloaded for the newly
  // selected cell before a test types or commits.
  app.reload_cell_text();
  return app;
}

// The interface language is global state that outlives the application object. Tests that switch
// to English would leak it into the next one, so TearDown puts Italian back, which the expected
// Italian texts and formulas rely on.
class FunctionWizardTest : public ::testing::Test {
 protected:
  void TearDown() override { set_ui_language(FormulaLang::It); }
  Application app = numbers_app();
};

TEST_F(FunctionWizardTest, OpeningNeedsASelectedCell) {
  app.sheet_selection.reset();
  open_function_wizard(app, "SUM");
  EXPECT_FALSE(app.wizard_open);
  EXPECT_EQ(app.status_text, "Seleziona prima la cella in cui mettere la funzione.");
}

// Text still being typed belongs to the cell selected at that moment, so opening the wizard must
// store it before it records that cell as its target. Search text and arguments from an earlier
// use are planted first to show that they don't survive.
TEST_F(FunctionWizardTest, OpeningCommitsTheTypedTextAndResetsTheState) {
  app.wizard.search = "old";
  app.wizard.args = {"x"};
  app.cell_edit.edit("7");
  open_function_wizard(app, "IF");
  EXPECT_TRUE(app.wizard_open);
  EXPECT_EQ(app.document.input_text_at("Foglio1", 3, 0), "7");
  EXPECT_EQ(app.wizard.function, wizard::catalogue_index("IF"));
  EXPECT_TRUE(app.wizard.search.empty());
  EXPECT_TRUE(app.wizard.args.empty());
  ASSERT_TRUE(app.wizard_target);
  EXPECT_EQ(app.wizard_target->row, 3u);

  // The wizard still holds IF from the first call, so an empty function here shows that an unknown
  // name clears the choice instead of keeping the old one. The call without a name ends in the
  // same state.
  open_function_wizard(app, "NOSUCH");
  EXPECT_EQ(app.wizard.function, std::nullopt);
  open_function_wizard(app);
  EXPECT_EQ(app.wizard.function, std::nullopt);
}

// The comparison is with the sheet the wizard was opened on, Foglio1, not with the sheet selected
// now. Rows 1 to 8 of column 1 therefore give B2:B9 without a prefix, while a cell on Foglio2
// needs one.
TEST_F(FunctionWizardTest, PickedSelectionNamesItsSheetOnlyWhenItIsAnother) {
  open_function_wizard(app);
  app.sheet_selection = ActiveSelection{"Foglio1", 1, 1, 8, 1};
  EXPECT_EQ(selection_reference_text(app), "B2:B9");
  app.sheet_selection = ActiveSelection{"Foglio2", 0, 0, 0, 0};
  EXPECT_EQ(selection_reference_text(app), "Foglio2!A1");
  app.sheet_selection.reset();
  EXPECT_EQ(selection_reference_text(app), std::nullopt);
}

TEST_F(FunctionWizardTest, ResultIsComputedWithoutChangingTheDocument) {
  open_function_wizard(app, "SUM");
  // The history size, the workbook's address, the target cell and the modified flag are all
  // checked after the calculations, because a trial formula must leave no trace in any of them.
  const std::size_t engine_undo = app.document.window().undo.size();
  const auto* cells_before = &app.document.workbook();
  EXPECT_EQ(wizard_formula_result(app, "=SOMMA(A1:A3)"), "6");
  // In Italian the comma is the decimal sign and the semicolon separates arguments, so this is 1.5
  // plus 1. The English call at the end writes the same sum with a point and a comma.
  EXPECT_EQ(wizard_formula_result(app, "=SOMMA(1,5;1)"), "2,5");
  EXPECT_EQ(wizard_formula_result(app, "=1/0"), "#DIV/0!");
  EXPECT_EQ(app.document.input_text_at("Foglio1", 3, 0), "");
  EXPECT_EQ(app.document.window().undo.size(), engine_undo);
  EXPECT_EQ(&app.document.workbook(), cells_before) << "the workbook before is put back";
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_FALSE(app.modified);
  app.set_language(FormulaLang::En);
  EXPECT_EQ(wizard_formula_result(app, "=SUM(1.5,1)"), "2.5");
}

// A known function with the wrong number of arguments, none for SOMMA and one too many for ASS,
// gives an error value like a cell would. Only text that can't be read as a formula gives a
// sentence.
TEST_F(FunctionWizardTest, RefusedFormulaShowsItsErrorValueInTheInterfaceLanguage) {
  open_function_wizard(app, "SUM");
  EXPECT_EQ(wizard_formula_result(app, "=SOMMA()"), "#VALUE!");
  EXPECT_EQ(wizard_formula_result(app, "=ASS(1;2)"), "#VALUE!");
  // A text that is no formula at all is told in Italian, without the
  // engine's words.
  const std::string broken = wizard_formula_result(app, "=SOMMA(1+)");
  EXPECT_TRUE(broken.starts_with("C'è un problema con questa formula")) << broken;
  EXPECT_EQ(broken.find("problem with"), std::string::npos) << broken;
  EXPECT_EQ(app.document.input_text_at("Foglio1", 3, 0), "");
  app.set_language(FormulaLang::En);
  EXPECT_EQ(wizard_formula_result(app, "=SUM()"), "#VALUE!");
}

// The document stores the English formula with commas, whatever the interface language, while the
// status line and the cell's edit text show it translated. The empty second argument is dropped
// and leaves no trailing separator.
TEST_F(FunctionWizardTest, InsertWritesTheEnglishFormulaAndReportsItAsTyped) {
  open_function_wizard(app, "SUM");
  app.wizard.args = {"A1:A3", ""};
  // The insertion must go to the remembered target, A4 of Foglio1, and bring the selection back
  // there. Writing to the current selection would put the formula on Foglio2.
  app.sheet_selection = ActiveSelection{"Foglio2", 0, 0, 0, 0};  // picked elsewhere meanwhile
  ASSERT_TRUE(insert_wizard_formula(app));
  EXPECT_EQ(app.document.input_text_at("Foglio1", 3, 0), "=SUM(A1:A3)");
  EXPECT_EQ(app.status_text, "Inserita =SOMMA(A1:A3).");
  EXPECT_FALSE(app.wizard_open);
  ASSERT_TRUE(app.sheet_selection);
  EXPECT_EQ(app.sheet_selection->sheet, "Foglio1");
  EXPECT_EQ(app.cell_edit.text(), "=SOMMA(A1:A3)");
  EXPECT_EQ(app.undo_stack.size(), 1u);
  EXPECT_TRUE(app.modified);
}

// The return value tells whether the wizard finished, not whether a cell was written: without a
// function it is false and the window stays open, but a failed write still returns true, closes
// the window and leaves its reason in the status text.
TEST_F(FunctionWizardTest, InsertWithoutFunctionStaysOpenAndAFailurePopsItsSnapshot) {
  open_function_wizard(app);
  EXPECT_FALSE(insert_wizard_formula(app));
  EXPECT_TRUE(app.wizard_open);

  open_function_wizard(app, "SUM");
  app.wizard.args = {"1"};
  app.wizard_target->sheet = "Sparito";  // the sheet went away while the wizard was open
  EXPECT_TRUE(insert_wizard_formula(app));
  EXPECT_FALSE(app.wizard_open);
  // A snapshot left behind by the failed write would give the user an undo step that changes
  // nothing.
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_FALSE(app.status_text.empty());
}

TEST_F(FunctionWizardTest, AutoSumWritesTheFunctionBelowTheNumbers) {
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 2, 0};
  run_autosum(app, "COUNT");
  EXPECT_EQ(app.document.input_text_at("Foglio1", 3, 0), "=COUNT(A1:A3)");
  EXPECT_EQ(app.undo_stack.size(), 1u);

  app.sheet_selection.reset();
  run_autosum(app, "SUM");
  EXPECT_EQ(app.status_text, "Seleziona prima una o più celle di un foglio.");
  // The count is still the one from the first call, so the refused call added no step.
  EXPECT_EQ(app.undo_stack.size(), 1u);
}

// The window and the group in a frame without a display.
class FunctionWizardUi : public FunctionWizardTest {
 protected:
  void frame(const std::function<void()>& draw) { ui.frame(draw); }
  void click(ImVec2 at, const std::function<void()>& draw) {
    test::click(at, [&] { frame(draw); });
  }
  // A point over the item `id` of window `window`, found by moving the
  // pointer over it row by row, from the top or (`from_bottom`) the bottom.
  std::optional<ImVec2> locate(const char* window, ImGuiID id, const std::function<void()>& draw,
                               bool from_bottom = false) {
    // A first frame has to be drawn before the lookup, since a window that has never been drawn
    // can't be found by name.
    frame(draw);
    ImGuiWindow* w = ImGui::FindWindowByName(window);
    if (w == nullptr) return std::nullopt;
    // The grid is 5 by 6 points, so an item smaller than that in either direction can slip between
    // two probes.
    for (float dy = 1; dy < w->Size.y; dy += 5)
      for (float x = w->Pos.x + 1; x < w->Pos.x + w->Size.x; x += 6) {
        const float y = from_bottom ? w->Pos.y + w->Size.y - dy : w->Pos.y + dy;
        // ImGui works out the hovered item while the widgets are drawn, so the pointer is moved
        // first, then a frame is drawn, and only then is the id read.
        ImGui::GetIO().MousePos = ImVec2(x, y);
        frame(draw);
        if (ImGui::GetCurrentContext()->HoveredId == id) return ImVec2(x, y);
      }
    return std::nullopt;
  }
  // Being a member of the derived class, it is built after the application and destroyed before
  // it.
  test::HeadlessUi ui;
};

TEST_F(FunctionWizardUi, WindowComputesTheResultWhenTheFormulaChangesAndInserts) {
  open_function_wizard(app, "SUM");
  auto draw = [&] { function_wizard_window(app); };
  frame(draw);
  // Drawing the window is what creates the argument fields: the list is empty after opening and
  // has two entries for SUM after one frame.
  EXPECT_EQ(app.wizard.args.size(), 2u);
  EXPECT_EQ(app.wizard_result_formula, "=SOMMA()");
  // A required argument still empty: the call's error value, not the
  // engine's English refusal.
  EXPECT_EQ(app.wizard_result, "#VALUE!");
  app.wizard.args[0] = "A1:A3";
  frame(draw);
  EXPECT_EQ(app.wizard_result, "6");
  EXPECT_EQ(app.wizard_result_formula, "=SOMMA(A1:A3)");

  // ImGui takes the id from the part starting at the three hash signs, so the window is found
  // whatever title is shown before them.
  ImGuiWindow* w = ImGui::FindWindowByName("###function_wizard");
  ASSERT_NE(w, nullptr);
  const std::optional<ImVec2> insert = locate("###function_wizard", w->GetID("Inserisci###wiz_insert"), draw, true);
  ASSERT_TRUE(insert);
  click(*insert, draw);
  EXPECT_FALSE(app.wizard_open);
  EXPECT_EQ(app.document.input_text_at("Foglio1", 3, 0), "=SUM(A1:A3)");
}

TEST_F(FunctionWizardUi, FunctionGroupOpensTheWizardWithoutAFunction) {
  auto draw = [&] {
    test::in_window("ribbon_test", ImVec2(0, 0), ImVec2(1000, 140), [&] {
      function_group(app);
      function_library_group(app);
    });
  };
  frame(draw);
  ImGuiWindow* w = ImGui::FindWindowByName("ribbon_test");
  ASSERT_NE(w, nullptr);
  const std::optional<ImVec2> insert = locate("ribbon_test", w->GetID("ƒx  Inserisci funzione###lib_insert"), draw);
  ASSERT_TRUE(insert);
  // Any function index will do here; it is planted so that the empty choice after the click proves
  // the button cleared it.
  app.wizard.function = 3;
  click(*insert, draw);
  EXPECT_TRUE(app.wizard_open);
  EXPECT_EQ(app.wizard.function, std::nullopt);

  // Without a selected cell the same click only explains.
  app.wizard_open = false;
  app.sheet_selection.reset();
  // The point found earlier is reused, which holds only while the group's layout stays the same
  // between the two clicks.
  click(*insert, draw);
  EXPECT_FALSE(app.wizard_open);
  EXPECT_EQ(app.status_text, "Seleziona prima la cella in cui mettere la funzione.");
}

// What a sheet edit can change that the user sees: the cells of Foglio1's
// corner and the area its block shows.
JsonValue sheet_and_view(const Application& app) {
  JsonValue cells = JsonValue::array();
  // Ten rows by eight columns reach beyond the six by four block, so cells written by a growing
  // paste are compared too.
  for (uint32_t r = 0; r < 10; ++r)
    for (uint32_t c = 0; c < 8; ++c) cells.push_back(app.document.input_text_at("Foglio1", r, c));
  const std::optional<Application::ShownSheet> shown = app.block_showing("Foglio1");
  // Without a block showing the sheet, the result has no row and column counts, so it never equals
  // that of a shown sheet.
  if (!shown) return JsonValue{{"cells", cells}};
  const doc::SheetView& view = app.document.blocks[shown->block].sheet()->sheets[shown->view];
  return JsonValue{{"cells", std::move(cells)}, {"rows", view.rows}, {"cols", view.cols}};
}

// Each kind of sheet edit is one step of the window's history: undo puts
// the cells and the block's view back as they were, redo brings the edit
// back, and the document's engine keeps no second history beside it.
TEST_F(FunctionWizardTest, EachSheetEditIsOneStepOfTheWindowsHistory) {
  struct Case {
    const char* name;
    std::function<void(Application&)> edit;
  };
  const Case cases[] = {
      {"typed entry",
       [](Application& a) {
         a.begin_cell_edit("42");
         a.commit_cell_edit();
       }},
      {"formula wizard",
       [](Application& a) {
         open_function_wizard(a, "SUM");
         a.wizard.args = {"A1:A3"};
         // A failed assertion leaves only this lambda; the loop goes on with its own checks.
         ASSERT_TRUE(insert_wizard_formula(a));
       }},
      {"sort",
       [](Application& a) {
         // Sorting needs the numbers selected, not the default A4; 1, 2, 3 then becomes 3, 2, 1.
         a.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 2, 0};
         ASSERT_TRUE(a.run_on_sheet("data.sortDescending", JsonValue::object())) << a.status_text;
       }},
      {"paste growing the block",
       [](Application& a) {
         // Two rows of three values starting at D6 fill D6:F7, one row and two columns past the
         // block's edge.
         a.sheet_selection = ActiveSelection{"Foglio1", 5, 3, 5, 3};
         ASSERT_TRUE(a.paste_text_on_sheet("a\tb\tc\nd\te\tf\n")) << a.status_text;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new application, so no edit or history carries over from the one
    // before.
    app = numbers_app();
    app.undo_stack.clear();
    app.modified = false;
    const JsonValue before = sheet_and_view(app);
    c.edit(app);
    const JsonValue after = sheet_and_view(app);
    // Without this check an edit that did nothing would pass the undo and redo comparisons below.
    EXPECT_NE(after, before);
    EXPECT_EQ(app.undo_stack.size(), 1u);
    EXPECT_TRUE(app.document.window().undo.empty());
    app.undo();
    EXPECT_EQ(sheet_and_view(app), before);
    EXPECT_TRUE(app.undo_stack.empty());
    EXPECT_EQ(app.redo_stack.size(), 1u);
    app.redo();
    EXPECT_EQ(sheet_and_view(app), after);
    EXPECT_EQ(app.undo_stack.size(), 1u);
    EXPECT_TRUE(app.document.window().undo.empty());
    EXPECT_TRUE(app.document.window().redo.empty());
  }
}

// Working out the wizard's result leaves no step in either history and
// keeps the redo the user may still want.
TEST_F(FunctionWizardTest, TheResultLeavesTheHistoryAsItWas) {
  app.begin_cell_edit("9");
  app.commit_cell_edit();
  app.undo();
  ASSERT_EQ(app.redo_stack.size(), 1u);
  const JsonValue before = sheet_and_view(app);
  // Both counts are taken before the wizard opens, so opening it with no typed text pending must
  // not add a step either.
  const std::size_t undo = app.undo_stack.size(), log = app.document.engine.command_log.size();
  open_function_wizard(app, "SUM");
  EXPECT_EQ(wizard_formula_result(app, "=SOMMA(A1:A3)"), "6");
  EXPECT_EQ(sheet_and_view(app), before);
  EXPECT_EQ(app.undo_stack.size(), undo);
  EXPECT_EQ(app.redo_stack.size(), 1u);
  EXPECT_EQ(app.document.engine.command_log.size(), log);
  EXPECT_TRUE(app.document.window().undo.empty());
  // The redo step must still work, not just be counted: it brings the typed 9 back into A4.
  app.redo();
  EXPECT_EQ(app.document.input_text_at("Foglio1", 3, 0), "9");
}

}  // namespace
}  // namespace tavix
