// The pivot window as a user meets it: the grid's pivot action on a data
// table opens it with a suggested layout, "Crea" makes the pivot in a new
// block, the action on the pivot sheet reads its layout back, a field moved
// through its area choice and "Applica" remake the report; and the
// decisions behind it without a window.
#include "src/frame_windows/pivot_panel.h"
#include "src/frame_tabs/detail/insert_tab.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <optional>
#include <string>

#include "sheet/engine/queries.h"
#include "sheet/formula/language.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "src/shell/tests/headless_ui.h"

namespace tavix {
namespace {

using pivot::PivotArea;

class PivotPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_default_formula_language();
    set_ui_language(FormulaLang::It);
    ASSERT_TRUE(test::show_one_sheet(app, "Vendite", "Dati", 8, 3,
                                     {{"Zona", "Mese", "Importo"}, {"Nord", "gen", "10"}, {"Sud", "feb", "5"},
                                      {"Nord", "mar", "2"}, {"Centro", "apr", "4"}, {"Sud", "mag", "1"},
                                      {"Nord", "giu", "3"}}));
    app.sheet_selection = ActiveSelection{"Vendite", 2, 1, 2, 1};
    app.sheet_active = true;
  }

  void frame(ImVec2 at, bool down) {
    test::set_pointer(at, down, 1.0f / 30);
    ui.frame([&] {
      ImGui::SetNextWindowPos(ImVec2(20, 20), ImGuiCond_Always);
      pivot_window(app);
    });
  }
  void click(ImVec2 at) {
    frame(at, false);
    frame(at, true);
    frame(at, false);
  }
  // The point over item `id` in `w`, scanning down the column at `x`.
  std::optional<ImVec2> find_item(ImGuiWindow* w, ImGuiID id, float x) {
    if (w == nullptr) return std::nullopt;
    const ImRect r = w->Rect();
    for (float y = r.Min.y + 1; y < r.Max.y; y += 2) {
      const ImVec2 at(x, y);
      frame(at, false);
      if (ImGui::GetCurrentContext()->HoveredId == id) return at;
    }
    return std::nullopt;
  }
  bool click_id(ImGuiWindow* w, ImGuiID id, float x) {
    const std::optional<ImVec2> at = find_item(w, id, x);
    if (!at) return false;
    click(*at);
    return true;
  }
  // A click on the window's "Crea" button; false when it is not drawn.
  bool click_create(ImGuiWindow* w) { return click_id(w, w->GetID("###pv_main"), w->Rect().Min.x + 30); }
  // The window after the frames that size it.
  ImGuiWindow* window() {
    for (int i = 0; i < 3; ++i) frame(ImVec2(0, 0), false);
    return ImGui::FindWindowByName("###pivot_window");
  }
  // The window drawn and its "Crea" clicked: the window closes.
  void create_from_the_window() {
    frame(ImVec2(0, 0), false);
    ImGuiWindow* w = window();
    ASSERT_TRUE(w != nullptr);
    ASSERT_TRUE(click_create(w));
    EXPECT_FALSE(app.pivot_dialog);
  }
  ImGuiWindow* fields_child() {
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (std::string(w->Name).find("/pv_scroll_") != std::string::npos) return w;
    return nullptr;
  }
  // Field `i`'s area choice set to the entry of `area` through the pointer.
  bool choose_area(std::size_t i, PivotArea area) {
    (void)window();
    ImGuiWindow* child = fields_child();
    if (child == nullptr) return false;
    const ImGuiID table_id = ImHashStr("pivot_fields", 0, child->ID);
    ImGuiTable* table = ImGui::TableFindByID(table_id);
    if (table == nullptr) return false;
    const ImGuiID combo = ImHashStr(("##pv_area" + std::to_string(i)).c_str(), 0, table_id);
    if (!click_id(child, combo, table->Columns[1].MinX + 20)) return false;
    // The popup is sized in the frames after it opens.
    for (int k = 0; k < 2; ++k) frame(ImGui::GetIO().MousePos, false);
    ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
    if (popup == nullptr || !popup->Active) return false;
    const std::string label = std::string(pivot::area_label(area, false)) + "##area" + std::to_string(int(area));
    const bool ok = click_id(popup, popup->GetID(label.c_str()), popup->Rect().Min.x + 14);
    return ok;
  }
  // A pivot named "Pivot1" at F1 of the data sheet, as a file may hold it.
  bool add_pivot_beside_the_data(const pivot::PivotLayout& l) {
    JsonValue args = pivot::insert_pivot_args("Vendite", l, false);
    args["destination"] = "Vendite!F1";
    args["name"] = "Pivot1";
    return app.document.run_sheet_command("Vendite", 0, 0, RangeRef::single({0, 0}), "insert.pivotTable", args)
        .has_value();
  }
  std::string shown(std::string_view sheet, uint32_t r, uint32_t c) {
    const Sheet* s = app.document.find_sheet(sheet);
    return s ? cell_display_text(app.document.workbook(), *s, r, c) : std::string();
  }

  test::HeadlessUi ui{1000, 800};
  Application app = test::quiet_app();
};

// A table of dates and amounts, where the fixed rules find no row field:
// the panel opens with the amounts by date, and "Crea" builds it.
TEST_F(PivotPanelTest, ADatedTableOpensWithItsAmountsByDate) {
  const std::vector<std::vector<std::string>> rows = {
      {"Data", "Importo"}, {"2026-01-05", "10"}, {"2026-02-05", "5"}, {"2026-04-07", "3"}};
  for (uint32_t r = 0; r < rows.size(); ++r)
    for (uint32_t c = 0; c < 2; ++c) ASSERT_TRUE(app.document.set_cell("Vendite", r, 4 + c, rows[r][c]));
  app.sheet_selection = ActiveSelection{"Vendite", 1, 4, 1, 4};
  open_pivot_dialog(app);
  ASSERT_TRUE(app.pivot_dialog);
  EXPECT_EQ(app.pivot_dialog->layout.source, "Vendite!$E$1:$F$4");
  EXPECT_TRUE(pivot::pivot_is_complete(app.pivot_dialog->layout));
  ASSERT_NO_FATAL_FAILURE(create_from_the_window());
  EXPECT_EQ(app.status_text, "Tabella pivot «Somma di Importo per Data» nel foglio Pivot1.");
}

// A table under a title, with notes beside it and a column of dates: the
// window proposes the table from its header row without the notes, sums the
// amounts (not the dates), and "Crea" makes it; a chosen range is the source
// as it is; a column with no header inside the data is said in Italian as
// the window opens and again after "Crea", which makes nothing.
TEST_F(PivotPanelTest, TheProposedSourceIsTheTableFromItsHeaderRow) {
  const std::vector<std::vector<std::string>> rows = {{"Vendite 2026", "", "", ""},
                                                      {"Data", "Cliente", "Importo", ""},
                                                      {"2026-01-05", "Rossi", "10", "da verificare"},
                                                      {"2026-02-05", "Bianchi", "5", ""},
                                                      {"2026-04-07", "Rossi", "3", "ok"},
                                                      {"2026-05-07", "Bianchi", "4", ""}};
  for (uint32_t r = 0; r < rows.size(); ++r)
    for (uint32_t c = 0; c < 4; ++c)
      if (!rows[r][c].empty()) ASSERT_TRUE(app.document.set_cell("Vendite", 10 + r, 4 + c, rows[r][c]));
  app.sheet_selection = ActiveSelection{"Vendite", 12, 5, 12, 5};
  open_pivot_dialog(app);
  ASSERT_TRUE(app.pivot_dialog);
  EXPECT_EQ(app.pivot_dialog->layout.source, "Vendite!$E$12:$G$16");
  EXPECT_EQ(app.pivot_dialog->error, "");
  EXPECT_EQ(pivot::pivot_summary(app.pivot_dialog->layout, false), "Somma di Importo per Cliente");
  ASSERT_NO_FATAL_FAILURE(create_from_the_window());
  EXPECT_EQ(app.status_text, "Tabella pivot «Somma di Importo per Cliente» nel foglio Pivot1.");

  // A chosen range (the first three rows of the table) is the source.
  app.sheet_selection = ActiveSelection{"Vendite", 11, 4, 13, 6};
  open_pivot_dialog(app);
  ASSERT_TRUE(app.pivot_dialog);
  EXPECT_EQ(app.pivot_dialog->layout.source, "Vendite!$E$12:$G$14");
  app.pivot_dialog.reset();

  // Cliente loses its header: the column inside the data has no name.
  ASSERT_TRUE(app.document.set_cell("Vendite", 11, 5, ""));
  app.sheet_selection = ActiveSelection{"Vendite", 12, 4, 12, 4};
  open_pivot_dialog(app);
  ASSERT_TRUE(app.pivot_dialog);
  constexpr std::string_view kNoName =
      "Il nome di campo della tabella pivot non è valido: ogni colonna dei dati deve avere un'intestazione nella "
      "prima riga. Scegli un intervallo organizzato come elenco con colonne intitolate.";
  EXPECT_EQ(app.pivot_dialog->error, kNoName);
  app.pivot_dialog->layout.fields[0].area = PivotArea::Rows;  // complete, so "Crea" is enabled
  ASSERT_TRUE(pivot::pivot_is_complete(app.pivot_dialog->layout));
  app.pivot_dialog->error.clear();
  ImGuiWindow* w = window();
  ASSERT_TRUE(click_create(w));
  ASSERT_TRUE(app.pivot_dialog);
  EXPECT_EQ(app.pivot_dialog->error, kNoName);
  EXPECT_FALSE(app.document.find_sheet("Pivot2"));
}

TEST_F(PivotPanelTest, CreateThenMoveAFieldAndApply) {
  open_pivot_dialog(app);
  ASSERT_TRUE(app.pivot_dialog);
  EXPECT_FALSE(app.pivot_dialog->editing);
  EXPECT_EQ(app.pivot_dialog->layout.source, "Vendite!$A$1:$C$7");
  frame(ImVec2(0, 0), false);
  ImGuiWindow* w = window();
  ASSERT_TRUE(w != nullptr);
  EXPECT_GE(w->Size.x, 470.0f);
  ASSERT_TRUE(click_create(w));
  EXPECT_FALSE(app.pivot_dialog);
  ASSERT_TRUE(app.document.find_sheet("Pivot1"));
  EXPECT_EQ(app.document.blocks[1].sheet()->title, "Tabella pivot 1");
  EXPECT_EQ(app.status_text, "Tabella pivot «Somma di Importo per Zona» nel foglio Pivot1.");
  EXPECT_EQ(app.sheet_selection->sheet, "Pivot1");
  EXPECT_EQ(shown("Pivot1", 4, 1), "25");

  // The action on the pivot's sheet edits it; Mese goes to the columns.
  open_pivot_dialog(app);
  ASSERT_TRUE(app.pivot_dialog);
  EXPECT_EQ(app.pivot_dialog->editing, "Pivot1");
  frame(ImVec2(0, 0), false);
  ASSERT_TRUE(choose_area(1, PivotArea::Columns));
  ASSERT_EQ(app.pivot_dialog->layout.fields[1].area, PivotArea::Columns);
  w = window();
  const std::size_t undo_before = app.undo_stack.size();
  ASSERT_TRUE(click_create(w));
  EXPECT_FALSE(app.pivot_dialog);
  EXPECT_EQ(app.undo_stack.size(), undo_before + 1);
  EXPECT_EQ(pivot::read_pivot_layout(app.document, "Pivot1")->fields[1].area, PivotArea::Columns);
  EXPECT_EQ(shown("Pivot1", 1, 0), "Etichette di riga");  // the column labels take the first row
  EXPECT_EQ(app.status_text, "Tabella pivot «Somma di Importo per Zona e Mese» nel foglio Pivot1.");

  app.undo();
  EXPECT_EQ(pivot::read_pivot_layout(app.document, "Pivot1")->fields[1].area, PivotArea::None);
}

TEST_F(PivotPanelTest, ValuesSetBackToNoneDisablesTheMainButton) {
  open_pivot_dialog(app);
  frame(ImVec2(0, 0), false);
  ASSERT_TRUE(choose_area(2, PivotArea::None));
  EXPECT_FALSE(pivot::pivot_is_complete(app.pivot_dialog->layout));
  ImGuiWindow* w = window();
  (void)click_create(w);
  EXPECT_TRUE(app.pivot_dialog);  // a disabled button does nothing
  EXPECT_FALSE(app.document.find_sheet("Pivot1"));
  ASSERT_TRUE(click_id(w, w->GetID("###pv_cancel"), w->Rect().Min.x + 150));
  EXPECT_FALSE(app.pivot_dialog);
}

TEST_F(PivotPanelTest, ActionDecisions) {
  app.sheet_selection = ActiveSelection{"Vendite", 7, 5, 7, 5};
  const auto none = pivot_dialog_for(app);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "Seleziona una cella della tabella con i dati (con le intestazioni nella prima riga).");
  app.sheet_selection.reset();
  EXPECT_FALSE(pivot_dialog_for(app));

  // With Pivot1 and Pivot2 taken the new block is the third one.
  app.sheet_selection = ActiveSelection{"Vendite", 0, 0, 0, 0};
  pivot::PivotLayout l = pivot_dialog_for(app)->layout;
  ASSERT_TRUE(insert_pivot_block(app, l));
  ASSERT_TRUE(insert_pivot_block(app, l));
  app.sheet_selection = ActiveSelection{"Vendite", 0, 0, 0, 0};
  EXPECT_EQ(insert_pivot_block(app, l).value(), "Pivot3");
  bool found = false;
  for (const doc::DocBlock& b : app.document.blocks)
    if (b.sheet() && b.sheet()->title == "Tabella pivot 3") found = true;
  EXPECT_TRUE(found);

  // A failing pivot removes nothing it should keep and reports the engine's text.
  l.source = "Nessuno!$A$1:$B$2";
  const auto failed = insert_pivot_block(app, l);
  ASSERT_FALSE(failed);
  EXPECT_FALSE(failed.error().empty());

  pivot::PivotLayout s;
  s.fields = {{"Cliente", "sum", false, PivotArea::Rows}, {"Mese", "sum", false, PivotArea::Rows}};
  EXPECT_EQ(pivot_suggestion_description(s, false), "Righe: Cliente, Mese");
  s.fields.push_back({"Anno", "sum", true, PivotArea::Columns});
  EXPECT_EQ(pivot_suggestion_description(s, true), "Rows: Cliente, Mese · Columns: Anno");
}

// The ribbon's pivot buttons as a user clicks them: Inserisci ▸ "Tabella
// pivot" on the data opens the window for a new pivot; on the pivot's sheet
// Dati ▸ "Campi pivot" opens it on that pivot; "Pivot consigliate ⏷" opens
// its list of suggestions; on an empty cell the status says why.
TEST_F(PivotPanelTest, RibbonButtonsOpenThePanel) {
  auto ribbon = [&](ImVec2 at, bool down, bool data_tab) {
    test::set_pointer(at, down, 1.0f / 30);
    ui.frame([&] {
      test::in_window("ribbon_row", ImVec2(0, 0), ImVec2(900, 140), [&] {
        if (data_tab) {
          pivot_fields_group(app);
        } else {
          pivot_buttons(app);
        }
      });
    });
  };
  auto press = [&](ImVec2 at, bool data_tab) {
    ribbon(at, false, data_tab);
    ribbon(at, true, data_tab);
    ribbon(at, false, data_tab);
  };
  // The first large button stands at the row's left, 58 points high.
  press(ImVec2(20, 30), false);
  ASSERT_TRUE(app.pivot_dialog.has_value());
  EXPECT_FALSE(app.pivot_dialog->editing.has_value());
  ASSERT_TRUE(insert_pivot_block(app, app.pivot_dialog->layout));
  app.pivot_dialog.reset();
  ASSERT_EQ(app.sheet_selection->sheet, "Pivot1");
  press(ImVec2(20, 30), true);
  ASSERT_TRUE(app.pivot_dialog.has_value());
  EXPECT_EQ(app.pivot_dialog->editing, std::optional<std::string>("Pivot1"));
  app.pivot_dialog.reset();
  // An empty cell of the data sheet: no window, the status says why.
  app.sheet_selection = ActiveSelection{"Vendite", 20, 6, 20, 6};
  press(ImVec2(20, 30), true);
  EXPECT_FALSE(app.pivot_dialog.has_value());
  EXPECT_EQ(app.status_text, "Seleziona una cella della tabella con i dati (con le intestazioni nella prima riga).");
  // "Pivot consigliate ⏷", right of "Tabella pivot", opens its popup.
  app.sheet_selection = ActiveSelection{"Vendite", 2, 1, 2, 1};
  for (float x = 60; x < 200; x += 8) {
    press(ImVec2(x, 30), false);
    if (ImGui::IsPopupOpen("pivot_suggestions", ImGuiPopupFlags_AnyPopupId)) break;
    app.pivot_dialog.reset();
  }
  EXPECT_FALSE(ImGui::GetCurrentContext()->OpenPopupStack.empty()) << "no suggestion list opened";
}

// A chart inserted on a pivot's sheet is that pivot's chart, beside the
// report; on the data sheet it is an ordinary chart of the cells.
TEST_F(PivotPanelTest, ChartOnAPivotSheetIsBoundToThePivot) {
  const pivot::PivotLayout l = pivot_dialog_for(app)->layout;
  insert_chart(app, "column", "");
  ASSERT_EQ(app.document.find_sheet("Vendite")->charts.size(), 1u);
  EXPECT_FALSE(app.document.find_sheet("Vendite")->charts[0].pivot.has_value());
  ASSERT_TRUE(insert_pivot_block(app, l));
  EXPECT_EQ(pivot_of_selection(app), std::optional<std::string>("Pivot1!A1"));
  insert_chart(app, "pie", "");
  const Sheet& report = *app.document.find_sheet("Pivot1");
  ASSERT_EQ(report.charts.size(), 1u) << app.status_text;
  EXPECT_EQ(report.charts[0].pivot, std::optional<std::string>("Pivot1!Pivot1"));
  EXPECT_EQ(report.charts[0].kind, ChartType::Pie);
  EXPECT_EQ(report.charts[0].series.size(), 1u);
  // Two columns of report (A:B): the chart starts in D.
  EXPECT_EQ(report.charts[0].anchor.cell.col, 3u);
  // The view keeps the chart in sight after a refresh and after an apply
  // (both size it to the report first).
  auto shown_cols = [&] {
    for (const doc::DocBlock& b : app.document.blocks)
      if (const doc::WorkbookBlock* wb = b.sheet())
        for (const doc::SheetView& v : wb->sheets)
          if (v.name == "Pivot1") return v.cols;
    return 0u;
  };
  EXPECT_GT(shown_cols(), 4u);
  refresh_pivots(app);
  EXPECT_GT(shown_cols(), 4u);
  app.pivot_dialog = pivot_dialog_for(app).value();
  ASSERT_TRUE(app.pivot_dialog->editing);
  apply_pivot_dialog(app);
  EXPECT_FALSE(app.pivot_dialog.has_value());
  EXPECT_GT(shown_cols(), 4u);
  EXPECT_EQ(app.document.find_sheet("Pivot1")->charts.at(0).pivot, std::optional<std::string>("Pivot1!Pivot1"));
}

// Issue 69: a sheet holding a pivot beside its data gets an ordinary chart
// of the data; only a selection inside the report makes a pivot chart.
TEST_F(PivotPanelTest, OrdinaryChartBesideAPivotOnTheSameSheet) {
  const pivot::PivotLayout l = pivot_dialog_for(app)->layout;
  ASSERT_TRUE(add_pivot_beside_the_data(l));
  app.sheet_selection = ActiveSelection{"Vendite", 0, 0, 5, 1};
  EXPECT_FALSE(pivot_of_selection(app).has_value());
  insert_chart(app, "line", "");
  const Sheet* data = app.document.find_sheet("Vendite");
  ASSERT_EQ(data->charts.size(), 1u) << app.status_text;
  EXPECT_FALSE(data->charts[0].pivot.has_value());
  EXPECT_EQ(data->charts[0].kind, ChartType::Line);
  // Inside the report, the chart is the pivot's.
  const PivotTable& p = data->pivots.at(0);
  app.sheet_selection = ActiveSelection{"Vendite", p.anchor.row + 1, p.anchor.col, p.anchor.row + 1, p.anchor.col};
  ASSERT_TRUE(pivot_of_selection(app).has_value());
  insert_chart(app, "pie", "");
  data = app.document.find_sheet("Vendite");
  ASSERT_EQ(data->charts.size(), 2u) << app.status_text;
  EXPECT_TRUE(data->charts[1].pivot.has_value());
}

// Issue 69: a workbook whose pivot is already called "Pivot1" (on a sheet of
// another name) gets "Pivot2"; a pivot that cannot be built leaves the
// document and the undo stack as they were, and says why in Italian.
TEST_F(PivotPanelTest, NewPivotNamesSkipPivotsInUseAndAFailureLeavesNoUndoStep) {
  const pivot::PivotLayout l = pivot_dialog_for(app)->layout;
  ASSERT_TRUE(add_pivot_beside_the_data(l));
  app.undo_stack.clear();
  std::expected<std::string, std::string> made = insert_pivot_block(app, l);
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(*made, "Pivot2");
  EXPECT_EQ(app.undo_stack.size(), 1u);

  app.undo_stack.clear();
  const std::size_t blocks = app.document.blocks.size();
  const std::size_t sheets = app.document.workbook().sheets.size();
  pivot::PivotLayout broken = l;
  broken.source = "Vendite!A1:C7";
  for (pivot::PivotLayoutField& f : broken.fields)
    if (f.area == PivotArea::Values) f.name = "Nessuno";  // no such column
  made = insert_pivot_block(app, broken);
  ASSERT_FALSE(made);
  EXPECT_TRUE(app.undo_stack.empty()) << "a failed insertion leaves no undo step";
  EXPECT_EQ(app.document.blocks.size(), blocks);
  EXPECT_EQ(app.document.workbook().sheets.size(), sheets);
}

// The engine's pivot message, in the Italian interface.
TEST(PivotMessages, ANameInUseIsSaidInItalian) {
  EXPECT_EQ(insert_error_text("A PivotTable with that name already exists.", false),
            "Esiste già una tabella pivot con questo nome.");
  EXPECT_EQ(insert_error_text("A PivotTable with that name already exists.", true),
            "A PivotTable with that name already exists.");
}

TEST_F(PivotPanelTest, SuggestionsNeedASelection) {
  EXPECT_FALSE(pivot_suggestions_for(app).empty());
  app.sheet_selection.reset();
  EXPECT_TRUE(pivot_suggestions_for(app).empty());
}

}  // namespace
}  // namespace tavix
