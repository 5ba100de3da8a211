// The data windows through the pointer, as a user meets them: a click on a
// column's filter button opens the popup with the column's values; ticks,
// OK, a click outside; the sort window's added level and its sort; the
// cell context menu from a secondary click.
#include "src/frame_windows/data_windows.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <optional>
#include <string>

#include "sheet/formula/language.h"
#include "src/frame_actions/block_actions.h"
#include "src/pageview/grid_block.h"
#include "src/shell/tests/headless_ui.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

// Foglio1 shown by one block (6 rows, 4 columns) at the window's top-left
// corner: a header row and five rows of names and regions in A:B.
class DataWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_default_formula_language();
    set_ui_language(FormulaLang::It);
    set_document_zoom(1.0f);
    ASSERT_TRUE(test::show_one_sheet(app, "Foglio1", "t", 6, 4,
                                     {{"Nome", "Regione"}, {"Anna", "Nord"}, {"Bruno", "Sud"}, {"Carla", "Nord"},
                                      {"Dario", "Centro"}, {"Elena", "Sud"}}));
  }

  // One frame: the block in a window without padding, then the data windows.
  void frame(ImVec2 at, bool down, int button = 0) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = at;
    io.MouseDown[button] = down;
    io.DeltaTime = 1.0f;
    ui.frame([&] {
      test::in_bare_window("page", ImVec2(800, 600), [&] { draw_workbook_block(app, 0); });
      data_windows(app);
    });
  }
  void click(ImVec2 at, int button = 0) {
    frame(at, false, button);
    frame(at, true, button);
    frame(at, false, button);
  }
  // Where the pointer hovers item `id` of window `w`: found by moving it
  // down the window's left part.
  std::optional<ImVec2> find_item(ImGuiWindow* w, ImGuiID id) {
    if (w == nullptr) return std::nullopt;
    const ImRect r = w->Rect();
    for (float y = r.Min.y + 1; y < r.Max.y; y += 2) {
      const ImVec2 at(r.Min.x + 14, y);
      frame(at, false);
      if (ImGui::GetCurrentContext()->HoveredId == id) return at;
    }
    return std::nullopt;
  }
  bool click_item(ImGuiWindow* w, const char* label, std::optional<int> pushed = std::nullopt) {
    if (w == nullptr) return false;
    const ImGuiID id = pushed ? ImHashStr(label, 0, w->GetID(*pushed)) : w->GetID(label);
    const std::optional<ImVec2> at = find_item(w, id);
    if (!at) return false;
    click(*at);
    return true;
  }
  std::string hidden() {
    std::string out;
    const Sheet& s = *app.document.find_sheet("Foglio1");
    for (uint32_t r = 1; r <= 5; ++r) out += s.row_hidden(r) ? '1' : '0';
    return out;
  }
  void filter_on() {
    app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
    app.sheet_active = true;
    app.toggle_filter();
    ASSERT_TRUE(app.document.find_sheet("Foglio1")->autofilter);
  }

  test::HeadlessUi ui{800, 600};
  Application app = test::quiet_app();
  // B1's filter button: B spans x 98..162, row 1 y 66..86 (header 20, gaps
  // and tabs 26, column headers 20); the button is 16 points square, 2 in
  // from the cell's right edge.
  const ImVec2 b_button{152, 76};
};

TEST_F(DataWindowsTest, FilterButtonOpensThePopupAndOkHidesTheRowsNotTicked) {
  filter_on();
  click(b_button);
  ASSERT_TRUE(app.column_filter_popup);
  EXPECT_EQ(app.column_filter_popup->column, 1u);
  EXPECT_EQ(app.column_filter_popup->header, "Regione");
  ASSERT_EQ(app.column_filter_popup->values.size(), 3u);  // Centro, Nord, Sud
  ImGuiWindow* list = test::child_window("filter_popup", "filter_values");
  ASSERT_TRUE(list != nullptr);
  const std::size_t steps = app.undo_stack.size();
  // Untick everything, tick Nord (index 1), OK.
  ASSERT_TRUE(click_item(list, "(Seleziona tutto)"));
  ASSERT_TRUE(app.column_filter_popup);
  EXPECT_FALSE(app.column_filter_popup->values[0].included);
  ASSERT_TRUE(click_item(list, "Nord", 1));
  ASSERT_TRUE(app.column_filter_popup);
  EXPECT_TRUE(app.column_filter_popup->values[1].included);
  ASSERT_TRUE(click_item(ImGui::FindWindowByName("filter_popup"), "OK"));
  EXPECT_FALSE(app.column_filter_popup);
  EXPECT_EQ(hidden(), "01011");
  EXPECT_EQ(app.undo_stack.size(), steps + 1);
  EXPECT_EQ(app.status_text, "Filtro su «Regione»: righe nascoste quelle non scelte. Righe nascoste dal filtro: 3.");
  // Undo shows the rows again.
  app.undo();
  EXPECT_EQ(hidden(), "00000");
}

TEST_F(DataWindowsTest, AClickOutsideClosesThePopupWithoutACommand) {
  filter_on();
  click(b_button);
  ASSERT_TRUE(app.column_filter_popup);
  const std::size_t steps = app.undo_stack.size();
  click(ImVec2(700, 560));
  EXPECT_FALSE(app.column_filter_popup);
  EXPECT_EQ(app.undo_stack.size(), steps);
  EXPECT_EQ(hidden(), "00000");
}

TEST_F(DataWindowsTest, SortWindowAddsALevelAndSorts) {
  app.sheet_selection = ActiveSelection{"Foglio1", 1, 1, 1, 1};
  app.sheet_active = true;
  app.open_custom_sort();
  frame(ImVec2(0, 0), false);
  ImGuiWindow* w = ImGui::FindWindowByName("###sort_window");
  ASSERT_TRUE(w != nullptr);
  ASSERT_TRUE(click_item(w, "+ Aggiungi livello"));
  ASSERT_EQ(app.sort_dialog.levels.size(), 2u);
  EXPECT_EQ(app.sort_dialog.levels[1].column, 0);  // the first column no level uses
  ASSERT_TRUE(click_item(w, "Ordina"));
  EXPECT_FALSE(app.sort_dialog.open);
  EXPECT_EQ(app.status_text, "Ordinato.");
  std::string names;
  for (uint32_t r = 1; r <= 5; ++r) names += app.load_cell_text("Foglio1", r, 0) + " ";
  EXPECT_EQ(names, "Dario Anna Carla Bruno Elena ");
  app.undo();
  names.clear();
  for (uint32_t r = 1; r <= 5; ++r) names += app.load_cell_text("Foglio1", r, 0) + " ";
  EXPECT_EQ(names, "Anna Bruno Carla Dario Elena ");
}

TEST_F(DataWindowsTest, SecondaryClickOpensTheCellMenu) {
  // A3 (x 34..98, y 106..126): the menu opens there and clears the cell.
  click(ImVec2(60, 116), 1);
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ASSERT_FALSE(g.OpenPopupStack.empty());
  ImGuiWindow* menu = g.OpenPopupStack.back().Window;
  ASSERT_TRUE(menu != nullptr);
  ASSERT_TRUE(click_item(menu, "⌫  Cancella contenuto"));
  EXPECT_EQ(app.load_cell_text("Foglio1", 2, 0), "");
  EXPECT_EQ(app.load_cell_text("Foglio1", 1, 0), "Anna");
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

TEST(SpellingReport, NamesTheFirstWordItsCellAndUpToThreeSuggestions) {
  const JsonValue found = JsonValue::parse(
      R"({"issues": [{"cell": "B3", "word": "Teh", "suggestions": ["Tea", "Ted", "Tee", "The"]},
                     {"cell": "C9", "word": "caz", "suggestions": []}], "done": true})");
  const SpellingReport report = spelling_report(found);
  EXPECT_EQ(report.text, "«Teh» in B3: forse Tea, Ted, Tee (2 da rivedere).");
  EXPECT_EQ(report.cell, std::optional<std::string>("B3"));
  const JsonValue bare = JsonValue::parse(R"({"issues": [{"cell": "A1", "word": "qzx"}], "done": true})");
  EXPECT_EQ(spelling_report(bare).text, "«qzx» in A1: nessun suggerimento (1 da rivedere).");
  for (const JsonValue& none : {JsonValue::parse(R"({"issues": [], "done": true})"), JsonValue(), JsonValue(3)}) {
    const SpellingReport r = spelling_report(none);
    EXPECT_EQ(r.text, "Controllo ortografia completato: nessuna parola da rivedere.");
    EXPECT_FALSE(r.cell);
  }
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

TEST(ColumnChoiceLabel, HeaderTextAndLettersOrTheColumnsLetters) {
  // The header's text, the column, whether the range has headers, English,
  // and the label.
  expect_calls<std::string_view, uint32_t, bool, bool, std::string_view>(column_choice_label, {
      {"Nome", 0, true, false, "Nome (A)"},
      {"Nome", 0, false, false, "Colonna A"},
      {"", 2, true, false, "Colonna C"},
      {"", 27, false, true, "Column AB"},
      {"2024", 1, true, true, "2024 (B)"},
  });
}

}  // namespace
}  // namespace tavix
