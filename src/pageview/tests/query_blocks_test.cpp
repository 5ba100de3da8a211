// The SQL query blocks: inserting one with its default query, running it,
// rerunning them all, and the query row under the block's header as the
// pointer and the keyboard meet it.
#include "src/pageview/query_blocks.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <string>

#include "sheet/formula/language.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "src/frame_actions/block_actions.h"
#include "src/pageview/grid_block.h"
#include "src/shell/tests/headless_ui.h"
#include "src/sql/sql.h"
#include "src/esempi_gestionali/toolkit.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

// Each test starts from a new empty document in Italian, because expected messages, default titles
// and button labels are compared in that language.
class QueryBlocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_default_formula_language();
    set_ui_language(FormulaLang::It);
    app.document = doc::CompositeDocument::new_empty();
    app.current_block = 0;
  }
  // Finds the block that shows the sheet, or null. The pointer leads into the block list, so look
  // it up again after anything that inserts, deletes or undoes.
  const doc::WorkbookBlock* block_of(std::string_view sheet) {
    for (const doc::DocBlock& b : app.document.blocks)
      if (const doc::WorkbookBlock* wb = b.sheet())
        for (const doc::SheetView& v : wb->sheets)
          if (v.name == sheet) return wb;
    return nullptr;
  }
  std::string cell(std::string_view sheet, uint32_t row, uint32_t col) {
    return app.load_cell_text(sheet, row, col);
  }
  Application app = test::quiet_app();
};

TEST_F(QueryBlocksTest, TheFirstBlockOfADocumentWithoutSheetsRunsItsDefaultQuery) {
  // Inserting also runs the default query, so text, status and result are there without a further
  // call.
  insert_query_block(app);
  const doc::WorkbookBlock* block = block_of("Query1");
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->title, "Query SQL 1");
  // at() throws for a missing entry, which fails the test instead of silently adding an empty
  // query text.
  EXPECT_EQ(app.sql_texts.at("Query1").substr(0, 6), "SELECT");
  ASSERT_TRUE(app.query_status.contains("Query1"));
  EXPECT_TRUE(app.query_status.at("Query1").ok) << app.query_status.at("Query1").text;
  EXPECT_EQ(app.scroll_to_sheet, "Query1");
  // A paragraph follows the new block, and one undo step takes it away.
  ASSERT_LT(app.current_block + 1, app.document.blocks.size());
  EXPECT_NE(app.document.blocks[app.current_block + 1].text(), nullptr);
  // The block pointer above must not be used after this, which is why the block is looked up anew.
  app.undo();
  EXPECT_EQ(block_of("Query1"), nullptr);
}

TEST_F(QueryBlocksTest, WithoutTablesTheQueryIsSelectOneAndTheNextBlockIsQuery2) {
  // A document whose only sheets are query sheets has no table to read.
  insert_query_block(app);
  // Query1 exists by now, yet the list is empty: the sheet of a query is not offered as a table
  // here.
  ASSERT_TRUE(sql::collect_sheet_tables(app.document, "Query1", false)->empty());
  EXPECT_EQ(app.sql_texts.at("Query1"), "SELECT 1 AS Prova");
  // Row 0 of the result sheet holds the column names, and the data starts in row 1.
  EXPECT_EQ(cell("Query1", 0, 0), "Prova");
  EXPECT_EQ(cell("Query1", 1, 0), "1");
  // Only the start is compared, because the running time at the end varies.
  EXPECT_EQ(app.query_status.at("Query1").text.rfind("1 righe · 1 colonne · ", 0), 0u);
  insert_query_block(app);
  ASSERT_NE(block_of("Query2"), nullptr);
  EXPECT_EQ(block_of("Query2")->title, "Query SQL 2");
}

TEST_F(QueryBlocksTest, TheDefaultQueryReadsTheFirstTableAndNamesNeedingQuotesAreQuoted) {
  ASSERT_TRUE(app.document.add_sheets(1, "Spese", {"Spese"}, 4, 3));
  ASSERT_TRUE(app.document.set_cell("Spese", 0, 0, "Voce"));
  ASSERT_TRUE(app.document.set_cell("Spese", 1, 0, "Affitto"));
  // Makes the query block go after the block of the Spese sheet.
  app.current_block = 1;
  insert_query_block(app);
  EXPECT_EQ(app.sql_texts.at("Query1"), "SELECT *\nFROM Spese\nLIMIT 20");
  EXPECT_EQ(cell("Query1", 0, 0), "Voce");
  EXPECT_EQ(cell("Query1", 1, 0), "Affitto");

  // The leading space lets a name be appended straight to existing text. Accented letters, digits
  // and underscores need no quotes; a blank, a percent sign or a quote does, and a quote inside is
  // doubled.
  expect_results<std::string_view, std::string_view>(sql_name_for_insert, {{"Prezzo", " Prezzo"},
                                                                         {"Città", " Città"},
                                                                         {"Cod_1", " Cod_1"},
                                                                         {"Ragione sociale", " \"Ragione sociale\""},
                                                                         {"a\"b", " \"a\"\"b\""},
                                                                         {"% sul totale", " \"% sul totale\""}});
}

TEST_F(QueryBlocksTest, ResultLinesForCutAndWholeResultsAndFailures) {
  insert_query_block(app);
  // The recursion yields 6000 rows, of which the sheet keeps 5000, and the line says that they are
  // the first ones.
  run_query(app, "Query1",
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 6000) SELECT x FROM c");
  EXPECT_EQ(app.query_status.at("Query1").text.rfind("5000 righe (prime 5000) · 1 colonne · ", 0), 0u)
      << app.query_status.at("Query1").text;
  // A failure is kept with the sheet, as a note marked not ok that carries the database's message.
  run_query(app, "Query1", "SELECT * FROM Nessuna");
  EXPECT_EQ(app.query_status.at("Query1"), (SourceNote{false, "no such table: Nessuna"}));
  // The status line is not the query's.
  EXPECT_EQ(app.status_text.find("Nessuna"), std::string::npos);

  set_ui_language(FormulaLang::En);
  app.formula_lang = FormulaLang::En;
  EXPECT_EQ(query_result_line(5000, 2, true, 7, true), "5000 rows (first 5000) · 2 columns · 7 ms");
  EXPECT_EQ(query_result_line(3, 2, false, 0, true), "3 rows · 2 columns · 0 ms");
  // The interface language outlives the test, while formula_lang goes away with this application.
  set_ui_language(FormulaLang::It);
}

TEST_F(QueryBlocksTest, RefreshingAllSummarisesTheFailures) {
  refresh_everything(app);
  EXPECT_EQ(app.status_text, "Nel documento non ci sono query SQL, fonti di dati né tabelle pivot da aggiornare.");
  // The narrower refresh has its own message, which names the menu entry for adding a query.
  refresh_queries(app);
  EXPECT_EQ(app.status_text, "Nel documento non ci sono query SQL: Inserisci ▸ Query SQL.");
  insert_query_block(app);
  insert_query_block(app);
  // The failing text is kept as the query of this sheet, so the refresh below runs it again and
  // reports it. The count of 1 covers just the query that succeeded.
  run_query(app, "Query2", "SELECT * FROM Nessuna");
  const std::size_t undo_before = app.undo_stack.size();
  refresh_queries(app);
  EXPECT_EQ(app.status_text, "Query aggiornate: 1 · errori: Query2: no such table: Nessuna");
  // A refresh of several queries is undone as one step, not one per query.
  EXPECT_EQ(app.undo_stack.size(), undo_before + 1);
  run_query(app, "Query2", "SELECT 2 AS Due");
  refresh_everything(app);
  EXPECT_EQ(app.status_text, "Query aggiornate: 2.");
}

// "Aggiorna tutto" also recalculates the pivot tables from their data.
TEST_F(QueryBlocksTest, RefreshingAllRecalculatesThePivotTables) {
  doc::CompositeDocument& d = app.document;
  examples::add_block(d, "Dati", {"Dati"}, 10, 5);
  examples::add_block(d, "Pivot", {"P"}, 4, 3);
  examples::write_header_row(d, "Dati", {{"Zona", 60}, {"Importo", 60}});
  examples::write_data_rows(d, "Dati", {{"Nord", "10"}, {"Sud", "5"}, {"Nord", "2"}});
  // The range covers the header and three data rows. The zones Nord and Sud fill rows 1 and 2 of
  // the result, so row 3 holds the total: 10 + 5 + 2 = 17.
  examples::add_example_pivot(d, "P", "Dati!$A$1:$B$4", "Zona", std::nullopt, {{"Importo", "sum"}});
  ASSERT_EQ(cell("P", 3, 1), "17");
  // Row 3 is the second Nord row, whose 2 becomes 20. The refreshed total is 10 + 5 + 20 = 35.
  ASSERT_TRUE(d.set_cell("Dati", 3, 1, "20").has_value());
  EXPECT_EQ(cell("P", 3, 1), "17") << "a pivot table keeps its figures until refreshed";
  refresh_everything(app);
  EXPECT_EQ(cell("P", 3, 1), "35");
  // Issue 137: the status line says what was refreshed.
  EXPECT_EQ(app.status_text, "Tabelle pivot aggiornate: 1.");
}

TEST(SourceRowText, StatusTextsAreCutAfterNinetyCharacters) {
  const std::string ninety(90, 'a');
  EXPECT_EQ(source_status_shown(ninety), ninety);
  EXPECT_EQ(source_status_shown(ninety + "b"), ninety + "…");
  // Characters, not bytes.
  std::string accents;
  // This letter takes two bytes in UTF-8, so the text has 180 bytes but 90 characters and must
  // stay whole.
  for (int i = 0; i < 90; ++i) accents += "à";
  EXPECT_EQ(source_status_shown(accents), accents);
  EXPECT_EQ(source_status_shown(accents + "è"), accents + "…");
}

TEST(SqlTablesMenu, ClicksAppendNamesAndTheMenuShowsEveryTable) {
  test::HeadlessUi ui;
  set_ui_language(FormulaLang::It);
  std::string sql;
  // The last number is the row count that the button label shows, as in "Clienti · 8 righe".
  const std::vector<SqlTableInfo> tables = {{"Clienti", {"Codice", "Ragione sociale"}, 8}, {"Vuota", {}, 0}};
  ImVec2 table_button, column_button;
  auto draw = [&] {
    test::in_window("menu", ImVec2(0, 0), ImVec2(500, 400), [&] {
      draw_sql_tables_menu(tables, sql, false);
    });
  };
  // Where the buttons are: found by hovering down the left edge and along
  // the row below the first table's button.
  ui.frame(draw);
  // Dear ImGui derives an id from the window, the pushed ids and the label. Reopening the window
  // and pushing the table's index 0 gives the same id as the button, so the label and the nesting
  // here must match the menu's own.
  const ImGuiID table_id = [&] {
    ImGuiID id = 0;
    ui.frame([&] {
      draw();
      ImGui::Begin("menu");
      ImGui::PushID(0);
      id = ImGui::GetID("Clienti · 8 righe");
      ImGui::PopID();
      ImGui::End();
    });
    return id;
  }();
  bool found = false;
  for (float y = 1; y < 200 && !found; y += 2) {
    // The hovered item is known after a frame has been drawn with the pointer in place, so every
    // step of 2 pixels draws one.
    ImGui::GetIO().MousePos = ImVec2(20, y);
    ui.frame(draw);
    if (ImGui::GetCurrentContext()->HoveredId == table_id) {
      table_button = ImVec2(20, y);
      found = true;
    }
  }
  ASSERT_TRUE(found);
  // Each click appends a space and the name, so clicking twice gives the name twice.
  ui.click(table_button, draw);
  ui.click(table_button, draw);
  EXPECT_EQ(sql, " Clienti Clienti");
  // The first column button sits on the next line.
  column_button = ImVec2(12, table_button.y + ImGui::GetFrameHeight());
  ui.click(column_button, draw);
  EXPECT_EQ(sql, " Clienti Clienti Codice");
}

// The query row of a block as drawn on a page: the hint, Ctrl+Enter only
// while the editor has the keyboard, the run button.
TEST_F(QueryBlocksTest, TheQueryRowRunsOnItsButtonAndOnCtrlEnterInTheEditor) {
  insert_query_block(app);
  // The insertion has already run the default query. With its status removed, a new entry can come
  // only from a run started by the row.
  app.query_status.clear();
  // Changes the text without running it, so the old result stays in the sheet until the row is
  // used.
  app.sql_texts["Query1"] = "SELECT 7 AS Sette";
  test::HeadlessUi ui;
  auto draw = [&] {
    test::in_window("page", ImVec2(0, 0), ImVec2(900, 300), [&] {
      draw_query_row(app, 700, "Query1");
    });
  };
  ui.frame(draw);
  EXPECT_FALSE(app.query_status.contains("Query1"));
  // Ctrl+Enter with the keyboard elsewhere does nothing.
  ImGuiIO& io = ImGui::GetIO();
  // Gives Enter a slot in the key array; the helper below sets the same slot 13.
  io.KeyMap[ImGuiKey_Enter] = 13;
  // Pressed in one frame and released in the next, so that a later use counts as a new press and
  // not as a key held down.
  auto ctrl_enter = [&](auto& frame_draw) {
    io.KeyCtrl = true;
    io.KeysDown[13] = true;
    ui.frame(frame_draw);
    io.KeysDown[13] = false;
    io.KeyCtrl = false;
    ui.frame(frame_draw);
  };
  ctrl_enter(draw);
  EXPECT_FALSE(app.query_status.contains("Query1"));

  // The run button: the pointer walks along the row until it hovers it.
  ImGuiID run_id = 0;
  // As with the table menu, the id is computed inside the row's own scope, which includes the
  // sheet name.
  ui.frame([&] {
    draw();
    ImGui::Begin("page");
    ImGui::PushID("query_rowQuery1");
    run_id = ImGui::GetID("▶ Esegui");
    ImGui::PopID();
    ImGui::End();
  });
  std::optional<ImVec2> at;
  // Steps of 3 pixels along the row at height 12; the search ends at the first position that
  // hovers the button.
  for (float x = 1; x < 900 && !at; x += 3) {
    io.MousePos = ImVec2(x, 12);
    ui.frame(draw);
    if (ImGui::GetCurrentContext()->HoveredId == run_id) at = io.MousePos;
  }
  ASSERT_TRUE(at.has_value());
  ui.click(*at, draw);
  ASSERT_TRUE(app.query_status.contains("Query1"));
  EXPECT_TRUE(app.query_status.at("Query1").ok);
  EXPECT_EQ(cell("Query1", 0, 0), "Sette");
  EXPECT_EQ(cell("Query1", 1, 0), "7");

  // In the editor (a click on it), Ctrl+Enter runs the text.
  app.sql_texts["Query1"] = "SELECT 8 AS Otto";
  // The click gives the editor the keyboard, the one thing that was lacking when the same keys did
  // nothing above. The header changing from Sette to Otto shows that the new text was run.
  ui.click(ImVec2(60, 12), draw);
  ctrl_enter(draw);
  EXPECT_EQ(cell("Query1", 0, 0), "Otto");
}

}  // namespace
}  // namespace tavix
