// The ribbon's tab contents on a real application: which groups show, the
// new-workbook rules and insertion, and clicks in a headless frame.
#include "src/frame_tabs/ribbon_content.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <string>
#include <vector>

#include "src/frame/frame_ui.h"
#include "src/shell/tests/headless_ui.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "src/frame_windows/new_workbook.h"
#include "src/frame/tests/whole_frame.h"

namespace tavix {
namespace {

using test::quiet_app;

void select_a_cell(Application& app) {
  ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Dati"}, 6, 4));
  app.sheet_selection = ActiveSelection{"Dati", 0, 0, 0, 0};
  app.sheet_active = true;
}

TEST(RibbonGroups, TabsShowTheGroupsWhoseCommandsExist) {
  Application app = quiet_app();
  using V = std::vector<std::string_view>;
  EXPECT_EQ(shown_ribbon_groups(app, 0), (V{"Documento", "Esporta e stampa", "Fattura elettronica"}));
  // Home's insert and delete groups and the Data tab's what-if and
  // validation groups came with the sheet commands they hold.
  EXPECT_EQ(shown_ribbon_groups(app, 1),
            (V{"Appunti", "Carattere", "Paragrafo", "Stili", "Inserisci", "Elimina", "Modifica"}));
  EXPECT_EQ(shown_ribbon_groups(app, 2),
            (V{"Pagine", "Tabelle", "Word", "Illustrazioni", "Grafici", "Simboli", "Testo"}));
  EXPECT_EQ(shown_ribbon_groups(app, 3),
            (V{"Pagina", "Dimensioni", "Imposta pagina", "Disposizione del foglio", "Paragrafo"}));
  EXPECT_EQ(shown_ribbon_groups(app, 5), (V{"Funzione", "Libreria di funzioni", "Calcolo e controllo"}));
  // Tabella waits for a selected cell.
  EXPECT_EQ(shown_ribbon_groups(app, 4), V{});
  select_a_cell(app);
  EXPECT_EQ(shown_ribbon_groups(app, 4),
            (V{"Carattere", "Allineamento", "Numeri", "Bordi e stili", "Celle", "Modifica", "Controlli"}));
  // Dati ▸ Convalida reaches the list and date controls' window.
  EXPECT_EQ(shown_ribbon_groups(app, 6), (V{"Recupera dati", "Ordina e filtra", "Query e pivot", "Strumenti dati",
                                            "Analisi di simulazione", "Convalida"}));
  EXPECT_EQ(shown_ribbon_groups(app, 7),
            (V{"Documento Word", "Zoom della pagina", "Dimensione interfaccia", "Mostra nei fogli", "Finestra",
               "Revisione"}));
  EXPECT_EQ(shown_ribbon_groups(app, 8), (V{"Lingua"}));
  EXPECT_EQ(shown_ribbon_groups(app, 9), (V{"Aiuto", "Tavix"}));
}

TEST(NewWorkbook, GridHoverHighlightAndLabel) {
  EXPECT_EQ(new_book_grid_hover(199.9f, 159.9f), (GridSize{8, 10}));
  EXPECT_EQ(new_book_grid_hover(200, 160), (GridSize{8, 10}));  // the far edge caps
  EXPECT_EQ(new_book_grid_hover(0, 0), (GridSize{1, 1}));
  EXPECT_EQ(new_book_grid_hover(45, 21), (GridSize{2, 3}));
  EXPECT_FALSE(new_book_grid_hover(-1, 5));
  EXPECT_FALSE(new_book_grid_hover(5, 161));
  // Without hover the grid lights the form's size, capped to the grid.
  EXPECT_EQ(new_book_highlight(std::nullopt, 50, 26), (GridSize{8, 10}));
  EXPECT_EQ(new_book_highlight(GridSize{2, 3}, 50, 26), (GridSize{2, 3}));
  EXPECT_EQ(new_book_size_label(GridSize{8, 10}, 6, 4, false), "8 righe \u00D7 10 colonne \u00B7 clic per inserire");
  EXPECT_EQ(new_book_size_label(std::nullopt, 50, 26, false), "50 righe \u00D7 26 colonne");
  EXPECT_EQ(new_book_size_label(std::nullopt, 6, 4, true), "6 rows \u00D7 4 columns");
}

TEST(NewWorkbook, FirstSheetNameRules) {
  Application app = quiet_app();
  select_a_cell(app);
  struct Case {
    std::string_view name;
    std::string_view accepted;  // empty: refused
    std::string_view message;
  } const cases[] = {
      {" Spese ", "Spese", ""},
      {"Prima nota", "", "Il nome non può contenere spazi."},
      {"   ", "", "Il nome non può essere vuoto."},
      {"dati", "", "That name is already taken. Try a different one."},
      {std::string_view("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"), "", "A sheet name can't be longer than 31 characters."},
  };
  for (const Case& c : cases) {
    const auto got = check_new_sheet_name(app.document, c.name);
    if (c.accepted.empty()) {
      ASSERT_FALSE(got) << c.name;
      EXPECT_EQ(got.error().italian, c.message) << c.name;
    } else {
      ASSERT_TRUE(got) << c.name;
      EXPECT_EQ(*got, c.accepted);
    }
  }
}

TEST(NewWorkbook, InsertPlacesTheBlockAndAParagraphAndSelectsA1) {
  Application app = quiet_app();
  const uint64_t para = app.document.blocks.front().text()->id;
  app.text_focus = para;
  app.new_sheet_name = " Spese ";
  app.new_block_title = "Preventivo";
  app.new_sheet_rows = 0;   // at least one row
  app.new_sheet_cols = 40;  // at most 26 columns
  ASSERT_TRUE(insert_new_workbook(app));
  ASSERT_EQ(app.document.blocks.size(), 3u);
  const doc::WorkbookBlock* block = app.document.blocks[1].sheet();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->title, "Preventivo");
  EXPECT_EQ(block->sheets[0].name, "Spese");
  EXPECT_EQ(block->sheets[0].rows, 1u);
  EXPECT_EQ(block->sheets[0].cols, 26u);
  EXPECT_NE(app.document.blocks[2].text(), nullptr);
  EXPECT_EQ(app.sheet_selection, (ActiveSelection{"Spese", 0, 0, 0, 0}));
  EXPECT_EQ(app.undo_stack.size(), 1u);
  EXPECT_EQ(app.status_text,
            "Cartella inserita con il foglio Spese. Con + sotto la griglia aggiungi altri fogli; nelle formule usa "
            "Spese!A1.");
  // The form moves on to free names.
  EXPECT_EQ(app.new_sheet_name, "Foglio1");
  EXPECT_EQ(app.new_block_title, "Cartella1");
}

TEST(NewWorkbook, ARefusedNameInsertsNothing) {
  Application app = quiet_app();
  app.new_sheet_name = "Prima nota";
  const std::size_t blocks = app.document.blocks.size();
  EXPECT_FALSE(insert_new_workbook(app));
  EXPECT_EQ(app.document.blocks.size(), blocks);
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_EQ(app.status_text, "Il nome non può contenere spazi.");
}

TEST(NewWorkbook, OpeningReplacesAnEmptyOrTakenNameAndAnEmptyTitle) {
  Application app = quiet_app();
  select_a_cell(app);
  app.new_sheet_name = "Dati";
  app.new_block_title = "";
  prepare_new_workbook_form(app);
  EXPECT_EQ(app.new_sheet_name, "Foglio1");
  EXPECT_EQ(app.new_block_title, "Cartella2");
  app.new_sheet_name = "Libero";
  prepare_new_workbook_form(app);
  EXPECT_EQ(app.new_sheet_name, "Libero");
}

TEST(PageButtons, MarginPresetsStayWithinAThirdOfTheShorterSide) {
  Application app = quiet_app();
  set_page_margins(app, 48);
  EXPECT_EQ(app.page_setup.margin_top, 48);
  app.page_setup.width = 189;  // 5 cm
  set_page_margins(app, 110);
  EXPECT_FLOAT_EQ(app.page_setup.margin_left, 63);
  EXPECT_FLOAT_EQ(app.page_setup.margin_bottom, 63);
}

TEST(PageButtons, PageWidthZoomFillsTheAreaWithinItsLimits) {
  Application app = quiet_app();
  struct Case {
    float available, zoom;
  } const cases[] = {{841.7008f, 1.0f}, {1683.4f, 2.0f}, {100, 0.5f}, {10000, 3.0f}};
  for (const Case& c : cases) {
    app.available_width = c.available;
    fit_page_width_zoom(app);
    EXPECT_FLOAT_EQ(app.zoom, c.zoom) << c.available;
  }
}

class RibbonFrame : public test::WholeFrameTest {
 protected:
  void resize(float width) { ImGui::GetIO().DisplaySize = ImVec2(width, 900); }
  void click_at(ImVec2 at) {
    test::click(at, [&] { run(); });
  }
  // Clicks along the row of groups, left to right; whether the shape or the
  // icon picker opened on the way.
  bool picker_opens_on_walk() {
    run();
    run();
    ImGuiWindow* area = test::child_window("ribbon", "ribbon_groups");
    if (area == nullptr) return false;
    const ImGuiID shapes = area->GetID("shape_picker"), icons = area->GetID("icon_picker");
    // "Immagini" would open the desktop's file dialog: passed over.
    const std::string pictures(translate_ui_text("Immagini"));
    const ImGuiID picture_button = ImHashStr("large", 0, area->GetID(pictures.c_str()));
    // Nor "Query SQL", which inserts a block.
    const std::string query(translate_ui_text("Query SQL"));
    const ImGuiID query_button = ImHashStr("large", 0, area->GetID(query.c_str()));
    // Nor the "Pagine" buttons, which add a page or a page break.
    const std::string new_page = "###\U0001F5CB  " + std::string(translate_ui_text("Nuova pagina"));
    const std::string page_break = "###\u2913  " + std::string(translate_ui_text("Interruzione di pagina"));
    const ImGuiID page_buttons[] = {area->GetID(new_page.c_str()), area->GetID(page_break.c_str())};
    bool opened = false;
    for (float x = area->Pos.x + 5; x < area->Pos.x + area->Size.x && !opened; x += 12) {
      // Any other popup (the new-workbook one) is closed away from the row.
      if (!ImGui::GetCurrentContext()->OpenPopupStack.empty()) click_at(ImVec2(640, 890));
      ImGui::GetIO().MousePos = ImVec2(x, area->Pos.y + 20);
      run();
      const ImGuiID hovered = ImGui::GetCurrentContext()->HoveredId;
      if (hovered == picture_button || hovered == query_button || hovered == page_buttons[0] ||
          hovered == page_buttons[1])
        continue;
      click_at(ImVec2(x, area->Pos.y + 20));
      opened = ImGui::IsPopupOpen(shapes, 0) || ImGui::IsPopupOpen(icons, 0);
    }
    return opened;
  }
};

TEST_F(RibbonFrame, ClickingATabChangesTheGroupsAndTheLanguageButtonsWork) {
  run();
  ImGuiWindow* ribbon = ImGui::FindWindowByName("ribbon");
  ASSERT_NE(ribbon, nullptr);
  const float top = ribbon->Pos.y + 2;
  // Walk right along the strip until a click lands on "Opzioni".
  std::vector<int> seen;
  for (float x = 10; x < 1200 && app.ribbon_tab != 8; x += 20) {
    click_at(ImVec2(x, top + 20));
    if (seen.empty() || seen.back() != app.ribbon_tab) seen.push_back(app.ribbon_tab);
  }
  // Every tab on the way was chosen in strip order.
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  ASSERT_EQ(app.ribbon_tab, 8);
  // "English" is the second large button of the row under the strip.
  for (float x = 20; x < 200 && !app.english(); x += 10) click_at(ImVec2(x, top + 34 + 6 + 30));
  EXPECT_TRUE(app.english());
  EXPECT_EQ(app.status_text, "Interface and formulas in English.");
}

TEST_F(RibbonFrame, NarrowWindowScrollsTheGroupsSideways) {
  app.ribbon_tab = 3;  // Layout: nine large buttons in a row
  // Wide: the row fits, no bar; narrow: the bar comes and the area grows by
  // its height, so the groups are never cut at the bottom.
  resize(1600);
  for (int i = 0; i < 3; ++i) run();
  ImGuiWindow* area = test::child_window("ribbon", "ribbon_groups");
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->ScrollMax.x, 0.0f);
  const float wide_height = area->Size.y;
  EXPECT_GE(wide_height, 73.0f);
  EXPECT_LE(area->ContentSize.y, wide_height);
  const float wide_ribbon = app.ribbon_height;
  resize(520);  // narrower than the groups, whatever the fonts
  for (int i = 0; i < 3; ++i) run();
  area = test::child_window("ribbon", "ribbon_groups");
  ASSERT_NE(area, nullptr);
  EXPECT_GT(area->ScrollMax.x, 0.0f);
  EXPECT_TRUE(area->ScrollbarX);
  EXPECT_FLOAT_EQ(area->Size.y, wide_height + ImGui::GetStyle().ScrollbarSize);
  EXPECT_FLOAT_EQ(app.ribbon_height, wide_ribbon + ImGui::GetStyle().ScrollbarSize);
  // The height holds from frame to frame.
  run();
  EXPECT_FLOAT_EQ(test::child_window("ribbon", "ribbon_groups")->Size.y, wide_height + ImGui::GetStyle().ScrollbarSize);
}

// Issue 69: the ribbon's height changed from tab to tab, so the page below
// jumped. Once every tab has been shown, every tab has the same height, the
// room of the sideways bar included while any tab needs the bar.
TEST_F(RibbonFrame, EveryTabHasTheSameHeight) {
  app.sheet_active = true;  // the spreadsheet tabs show their groups
  std::vector<float> wide_heights;
  // Wide, then narrow enough that the Home tab needs the sideways bar.
  for (const float width : {2400.0f, 900.0f}) {
    SCOPED_TRACE(width);
    resize(width);
    std::vector<float> heights;
    for (int pass = 0; pass < 2; ++pass) {
      heights.clear();
      for (int tab = 0; tab < 10; ++tab) {
        app.ribbon_tab = tab;
        for (int i = 0; i < 3; ++i) run();
        heights.push_back(app.ribbon_height);
      }
    }
    for (int tab = 1; tab < 10; ++tab) EXPECT_FLOAT_EQ(heights[tab], heights[0]) << "tab " << tab;
    if (wide_heights.empty()) {
      wide_heights = heights;
    } else {
      // Every tab keeps the bar's room, whether or not its own groups fit.
      EXPECT_FLOAT_EQ(heights[0], wide_heights[0] + ImGui::GetStyle().ScrollbarSize);
    }
  }
}

// Issue 138: the first time Inserisci was shown it was taller than Home
// (three rows of small buttons, two rows of chart tiles taller than a large
// button), so the page jumped when the tab changed. Wide enough for both,
// or narrow enough that both need the sideways bar, they are as tall.
class FirstInsertTab : public RibbonFrame, public ::testing::WithParamInterface<float> {};

TEST_P(FirstInsertTab, IsNoTallerThanHome) {
  app.sheet_active = false;
  resize(GetParam());
  app.ribbon_tab = 1;
  for (int i = 0; i < 3; ++i) run();
  const float home = app.ribbon_height;
  app.ribbon_tab = 2;
  run();
  EXPECT_FLOAT_EQ(app.ribbon_height, home) << "the first frame of Inserisci";
  for (int i = 0; i < 2; ++i) run();
  EXPECT_FLOAT_EQ(app.ribbon_height, home);
}

INSTANTIATE_TEST_SUITE_P(Widths, FirstInsertTab, ::testing::Values(2400.0f, 700.0f));

TEST_F(RibbonFrame, PageSetupButtonOpensTheWindowOnACopy) {
  app.ribbon_tab = 3;  // Layout
  run();
  run();
  ImGuiWindow* area = test::child_window("ribbon", "ribbon_groups");
  ASSERT_NE(area, nullptr);
  // "Imposta pagina…" is the sixth large button: walk the row until the
  // window opens.
  const float y = area->Pos.y + 20;
  for (float x = area->Pos.x + 5; x < area->Pos.x + area->Size.x && !app.page_setup_edit; x += 12) click_at(ImVec2(x, y));
  ASSERT_TRUE(app.page_setup_edit.has_value());
  EXPECT_EQ(app.page_setup_edit->margin_left, app.page_setup.margin_left);
  EXPECT_EQ(app.page_setup_edit->landscape, app.page_setup.landscape);
  // The margin and orientation buttons before it were clicked on the way:
  // the copy is what the document has now, not what it had.
  EXPECT_TRUE(app.page_setup.landscape);
}

TEST_F(RibbonFrame, IllustrationPickersPutObjectsIntoTheTextOrOntoTheSheet) {
  app.ribbon_tab = 2;  // Inserisci
  EXPECT_TRUE(picker_opens_on_walk()) << "in the text the pickers open";
  click_at(ImVec2(640, 890));  // away from the picker: it closes
  app.ribbon_tab = 2;
  select_a_cell(app);
  const std::size_t blocks = app.document.blocks.size();
  ASSERT_TRUE(picker_opens_on_walk()) << "over a sheet the pickers open too";
  // A pick there is an object at the selected cell, not a block of text.
  ImGuiWindow* popup = ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
  run();
  for (float y = popup->Pos.y + 4; y < popup->Pos.y + popup->Size.y && app.undo_stack.empty(); y += 4)
    click_at(ImVec2(popup->Pos.x + 22, y));
  EXPECT_EQ(app.undo_stack.size(), 1u);
  EXPECT_EQ(app.document.find_sheet("Dati")->shapes.size(), 1u);
  EXPECT_EQ(app.document.blocks.size(), blocks);
}

}  // namespace
}  // namespace tavix
