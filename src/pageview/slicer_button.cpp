/*
 * Adds a slicer for the table under the active cell, through the "insert.slicer" sheet command.
 * The cell edit is committed first, then the position is checked, and the block is enlarged only
 * once the command has succeeded.
 */
#include "src/pageview/slicer_button.h"

#include <algorithm>

#include "src/app/translate.h"
#include "src/frame_actions/block_actions.h"
#include "src/ribbon/widgets.h"

namespace tavix {

namespace {

std::string tr(std::string_view italian) { return std::string(translate_ui_text(italian)); }

}  // namespace

bool insert_slicer_at_selection(Application& app) {
  app.commit_cell_edit();
  // A missing selection and a selection naming an unknown sheet both end as null, and so get the
  // same refusal as a cell outside every table.
  const Sheet* sheet = app.sheet_selection ? app.document.find_sheet(app.sheet_selection->sheet) : nullptr;
  const bool in_table =
      sheet != nullptr && std::any_of(sheet->tables.begin(), sheet->tables.end(), [&](const Table& t) {
        return t.range.contains(CellRef{app.sheet_selection->row, app.sheet_selection->col});
      });
  if (!in_table) {
    app.status_text = tr("Seleziona prima una cella dentro una tabella.");
    return false;
  }
  // Copied before the command runs, so the later call does not depend on the selection staying the
  // same.
  const std::string sheet_name = app.sheet_selection->sheet;
  if (!app.run_on_sheet("insert.slicer", JsonValue::object())) return false;
  // The panel stands beside the table, maybe past the columns the block
  // shows: the block grows to show it.
  fit_block_to_objects(app, sheet_name);
  app.status_text = tr("Filtro dati inserito: fai clic sui valori per filtrare la tabella.");
  return true;
}

void slicer_button(Application& app) {
  if (ribbon::ribbon_button(tr("Filtro dati"), false,
                            tr("Pulsanti che filtrano la tabella selezionata per i valori della colonna attiva")))
    insert_slicer_at_selection(app);
}

}  // namespace tavix
