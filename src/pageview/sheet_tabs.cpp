/*
 * Draws the tabs of a workbook block and carries out what was done on them. The strip only
 * reports: a finished rename and a chosen action come back as a result and are applied after
 * drawing. A rename lasts several frames, with its text held in app.sheet_rename until
 * finish_sheet_rename applies or drops it. Changes to the document take an undo snapshot first,
 * and a refused deletion or rename takes it back.
 */
#include "src/pageview/detail/sheet_tabs.h"

#include <string>
#include <utility>

#include "sheet/core/text.h"
#include "src/shell/look.h"
#include "src/app/translate.h"

namespace tavix {

namespace {

std::string_view translate_view(std::string_view text) { return translate_ui_text(text); }

}  // namespace

void apply_sheet_tab_action(Application& app, std::size_t block, grid::SheetTabAction action) {
  doc::CompositeDocument& doc = app.document;
  if (block >= doc.blocks.size() || doc.blocks[block].sheet() == nullptr) return;
  // Returns a copy of the name, since deleting the view destroys the original while the selection
  // check and the message still need it.
  auto view_name = [&]() -> std::optional<std::string> {
    const doc::WorkbookBlock* wb = doc.blocks[block].sheet();
    if (wb == nullptr || action.index >= wb->sheets.size()) return std::nullopt;
    return wb->sheets[action.index].name;
  };
  const std::optional<std::string> name = view_name();
  // A new sheet refers to no existing tab, so it alone may go on without a name. The other verbs
  // dereference it.
  if (!name && action.verb != grid::SheetTabVerb::New) return;

  switch (action.verb) {
    case grid::SheetTabVerb::New:
      app.add_sheet_to_block(block);
      return;
    case grid::SheetTabVerb::Show: {
      // A formula being typed points into the other sheet: the text and the
      // selection stay, the formula bar keeps the keyboard.
      if (app.cell_edit.active() && app.cell_edit.text().starts_with('=')) {
        doc.blocks[block].sheet()->active = action.index;
        app.focus_formula_bar = true;
        app.status_text = format_ui_text("Clicca una cella di {name} per citarla nella formula, poi premi Invio.", {*name});
        return;
      }
      // Committed while the old sheet is still selected, so the typed text goes into the cell it
      // was meant for.
      app.commit_cell_edit();
      // The commit may have recalculated, never reshaped the blocks; the
      // block is looked up again all the same.
      if (doc::WorkbookBlock* wb = doc.blocks[block].sheet(); wb != nullptr && action.index < wb->sheets.size())
        wb->active = action.index;
      // The newly shown sheet starts at its first cell, and that cell's text is loaded below so
      // the formula bar matches the selection.
      app.sheet_selection = ActiveSelection{*name, 0, 0, 0, 0};
      app.sheet_active = true;
      app.current_block = block;
      app.cell_edit.show(app.load_cell_text(*name, 0, 0));
      return;
    }
    case grid::SheetTabVerb::Left:
    case grid::SheetTabVerb::Right:
      app.snapshot_for_edit();
      doc.move_sheet_view(*name, action.verb == grid::SheetTabVerb::Left ? -1 : 1);
      return;
    case grid::SheetTabVerb::Rename:
      // Only opens the field, filled with the present name. The document stays as it is until the
      // rename is finished.
      app.sheet_rename = grid::SheetRename{*name, *name};
      app.rename_focus_request = true;
      return;
    case grid::SheetTabVerb::Delete: {
      app.commit_cell_edit();
      app.snapshot_for_edit();
      if (auto removed = doc.remove_sheet_view(*name); !removed) {
        // A refused deletion changed nothing, so its snapshot is dropped and undo gains no empty
        // step.
        app.drop_last_snapshot();
        app.set_status(removed.error());
        return;
      }
      // A selection left on the deleted sheet would name a sheet no longer there.
      if (app.sheet_selection && app.sheet_selection->sheet == *name) app.sheet_selection.reset();
      app.status_text = format_ui_text("Foglio {name} eliminato. Le formule che lo citavano mostrano #REF!.", {*name});
      return;
    }
  }
}

void finish_sheet_rename(Application& app, bool enter) {
  if (!app.sheet_rename) return;
  // Taken out and cleared before any check, so the field closes however the rename ends, even when
  // the document refuses the name.
  const grid::SheetRename rename = std::move(*app.sheet_rename);
  app.sheet_rename.reset();
  const std::string typed(trim_unicode(rename.text));
  // Spaces around the name do not count: " Dati " typed for "Dati" is no change and leaves no undo
  // step.
  if (!enter || typed == rename.old_name) return;
  app.snapshot_for_edit();
  if (auto renamed = app.document.rename_sheet(rename.old_name, typed); !renamed) {
    app.drop_last_snapshot();
    app.set_status(renamed.error());
    return;
  }
  if (app.sheet_selection && app.sheet_selection->sheet == rename.old_name) app.sheet_selection->sheet = typed;
  app.status_text = format_ui_text("Foglio rinominato: le formule ora usano {new}!", {typed});
}

void draw_sheet_tab_strip(Application& app, std::size_t block, float width) {
  if (block >= app.document.blocks.size()) return;
  const doc::WorkbookBlock* wb = app.document.blocks[block].sheet();
  if (wb == nullptr) return;
  grid::SheetTabsLook look;
  look.bold = ui_fonts().bold;
  look.translate = translate_view;
  for (const doc::SheetView& view : wb->sheets) {
    const Sheet* sheet = app.document.find_sheet(view.name);
    // One flag per view, in tab order. A view whose sheet is not found counts as not hidden.
    look.hidden.push_back(sheet != nullptr && sheet->visibility != SheetVisibility::Visible);
  }
  const grid::SheetTabsResult result =
      grid::draw_sheet_tabs(*wb, block, width, app.sheet_rename, app.rename_focus_request, look);
  // The rename goes first. The action then looks its tab up by index and so gets the new name. The
  // wb pointer is not used from here on, because both calls may change the blocks.
  if (result.rename_finished) finish_sheet_rename(app, *result.rename_finished);
  if (result.action) apply_sheet_tab_action(app, block, *result.action);
}

}  // namespace tavix
