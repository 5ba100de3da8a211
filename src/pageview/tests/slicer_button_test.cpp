// Inserisci ▸ "Filtro dati": a slicer over the active cell's table column
// as one undo step, and a clear refusal outside a table.
#include "src/pageview/slicer_button.h"
#include "src/pageview/grid_block.h"
#include "src/grid/objects.h"

#include <gtest/gtest.h>

#include "sheet/formula/language.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"

namespace tavix {
namespace {

// One sheet with a table over A1:B4: the headers Zona and Importo, then the rows Nord, Sud, Nord.
// The table comes from the same insert.table command run on a selection.
class SlicerButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_default_formula_language();
    set_ui_language(FormulaLang::It);
    ASSERT_TRUE(
        test::show_one_sheet(app, "Vendite", "Dati", 8, 3, {{"Zona", "Importo"}, {"Nord", "10"}, {"Sud", "5"}, {"Nord", "2"}}));
    app.sheet_selection = ActiveSelection{"Vendite", 0, 0, 3, 1};
    ASSERT_TRUE(app.run_on_sheet("insert.table", JsonValue::object()));
    // Making the table leaves its own history; without this the step counts below would include
    // it.
    app.undo_stack.clear();
    app.sheet_active = true;
  }
  const Sheet& sheet() { return *app.document.find_sheet("Vendite"); }
  Application app = test::quiet_app();
};

TEST_F(SlicerButtonTest, InsertsOverTheActiveColumnAsOneUndoStep) {
  // A3, a data cell in the first column: the slicer takes its column from the active cell, not
  // from the header being selected.
  app.sheet_selection = ActiveSelection{"Vendite", 2, 0, 2, 0};
  ASSERT_TRUE(insert_slicer_at_selection(app));
  ASSERT_EQ(sheet().slicers.size(), 1u);
  EXPECT_EQ(sheet().slicers[0].column, "Zona");
  EXPECT_EQ(sheet().slicers[0].anchor.cell, (CellRef{0, 3}));  // C stays empty
  EXPECT_EQ(app.status_text, "Filtro dati inserito: fai clic sui valori per filtrare la tabella.");
  EXPECT_EQ(app.undo_stack.size(), 1u);
  // The panel stood past the three columns the block showed, out of sight.
  const doc::SheetView& view = app.document.blocks[0].sheet()->sheets[0];
  // The anchor in D has column index 3, so at least five columns means the view grew beyond D.
  EXPECT_GE(view.cols, 5u);
}

TEST_F(SlicerButtonTest, DeletingTheSelectedPanelDropsItsFilter) {
  app.sheet_selection = ActiveSelection{"Vendite", 1, 0, 1, 0};
  ASSERT_TRUE(insert_slicer_at_selection(app));
  // Copied out now, because the deletion below empties the list it is read from.
  const uint32_t id = sheet().slicers[0].id;
  ASSERT_TRUE(app.run_on_sheet("slicer.toggle", JsonValue{{"value", "Sud"}}));
  // Row 1 is Nord. Toggling Sud with no filter set keeps only Sud, so this row disappears.
  EXPECT_TRUE(sheet().row_hidden(1));
  app.selected_object = grid::ObjectSelection{"Vendite", std::string(grid::kSlicerObject), id};
  EXPECT_TRUE(delete_sheet_object(app, *app.selected_object));
  EXPECT_TRUE(sheet().slicers.empty());
  EXPECT_FALSE(sheet().row_hidden(1));  // its column's criterion went with it
  EXPECT_FALSE(app.selected_object.has_value());
}

TEST_F(SlicerButtonTest, OutsideATableNothingChanges) {
  // Two ways to be outside a table: a cell beyond its range, and no selection at all. Both get the
  // same message.
  for (const std::optional<ActiveSelection>& sel :
       {std::optional<ActiveSelection>(ActiveSelection{"Vendite", 6, 5, 6, 5}), std::optional<ActiveSelection>()}) {
    app.sheet_selection = sel;
    EXPECT_FALSE(insert_slicer_at_selection(app));
    EXPECT_EQ(app.status_text, "Seleziona prima una cella dentro una tabella.");
  }
  EXPECT_TRUE(sheet().slicers.empty());
  EXPECT_TRUE(app.undo_stack.empty());
}

}  // namespace
}  // namespace tavix
