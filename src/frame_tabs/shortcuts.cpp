#include "src/frame_tabs/shortcuts.h"

#include <utility>

#include "src/pageview/grid_block.h"
#include "src/grid/navigation.h"
#include "src/textpage/text_actions.h"
#include "src/app/translate.h"
#include "src/app/word_editors.h"

namespace tavix {

namespace {

// The first unconsumed press of `key` with exactly these modifiers (Shift
// must match: a shortcut written without Shift is not taken with it), taken.
bool take(ShortcutInput& in, Key key, bool shift = false) {
  for (KeyPress& p : in.presses) {
    if (p.consumed || p.key != key || !p.ctrl || p.alt || p.shift != shift) continue;
    p.consumed = true;
    return true;
  }
  return false;
}

// A press of `key` without Ctrl or Alt, tested and not consumed; `shift`
// reports whether Shift was held.
bool pressed(const ShortcutInput& in, Key key, bool* shift = nullptr, bool* ctrl = nullptr) {
  for (const KeyPress& p : in.presses) {
    if (p.consumed || p.key != key || p.alt) continue;
    if (p.ctrl && ctrl == nullptr) continue;
    if (shift != nullptr) *shift = p.shift;
    if (ctrl != nullptr) *ctrl = p.ctrl;
    return true;
  }
  return false;
}

// The chords of the document's file: save, open, new, print. They stay the
// application's while a Word block has the keys.
void file_shortcuts(Application& app, ShortcutInput& in) {
  if (take(in, Key::S)) {
    app.commit_cell_edit();
    app.save();
  }
  if (take(in, Key::O)) app.request_file_action(PendingAction{PendingKind::Open});
  if (take(in, Key::N)) app.request_file_action(PendingAction{PendingKind::New});
  if (take(in, Key::P)) app.print_document();
}

void global_shortcuts(Application& app, ShortcutInput& in) {
  if (take(in, Key::Z)) app.undo();
  if (take(in, Key::Y))
    app.redo();
  else if (take(in, Key::Z, true))
    app.redo();
  file_shortcuts(app, in);
  // Find goes where undo goes: into the Word block last edited, or the one
  // that is the whole document.
  for (const bool replace : {false, true})
    if (take(in, replace ? Key::H : Key::F)) {
      const std::optional<uint64_t> word = word_block_in_reach(app);
      if (!word || !find_in_word_block(app, *word, replace)) open_find(app, replace);
    }
  // The column filter acts on the selected cells; with the text as the
  // target the chord is left to the text.
  if (app.sheet_active && app.sheet_selection && take(in, Key::L, true)) app.toggle_filter();
}

// The character, alignment and fill keys. They wait while a cell's text is
// being typed: there the keys belong to the text, not to the document.
void format_shortcuts(Application& app, ShortcutInput& in) {
  if (app.sheet_active && app.cell_edit.active()) return;
  if (take(in, Key::B)) apply_font_action(app, FontAction::bold());
  if (take(in, Key::I)) apply_font_action(app, FontAction::italic());
  if (take(in, Key::U)) apply_font_action(app, FontAction::underline());
  if (take(in, Key::E)) ribbon_align_action(app, 1);
  if (take(in, Key::L)) ribbon_align_action(app, 0);
  // With the cells as target Ctrl+R fills right instead (below).
  if (!app.sheet_active && take(in, Key::R)) ribbon_align_action(app, 2);
  if (take(in, Key::J)) ribbon_align_action(app, 3);
  if (!app.sheet_active || in.widget_has_focus) return;
  if (take(in, Key::D)) app.run_on_sheet("edit.fillDown", JsonValue::object());
  if (take(in, Key::R)) app.run_on_sheet("edit.fillRight", JsonValue::object());
}

void clipboard_and_typing(Application& app, ShortcutInput& in, ShortcutOutput& out, bool& typed) {
  for (InputEvent& e : in.events) {
    const ActiveSelection& sel = *app.sheet_selection;
    switch (e.kind) {
      case InputEvent::Kind::Copy:
      case InputEvent::Kind::Cut: {
        const bool cut = e.kind == InputEvent::Kind::Cut;
        CommandResult r = app.document.run_sheet_command(sel.sheet, sel.row, sel.col, sel.range(),
                                                         cut ? "edit.cut" : "edit.copy", JsonValue::object());
        if (r && r->is_object() && r->contains("text") && (*r)["text"].is_string()) {
          out.clipboard = (*r)["text"].get<std::string>();
          app.status_text = std::string(translate_ui_text(cut ? "Tagliato: incolla con Ctrl+V." : "Copiato."));
        }
        break;
      }
      case InputEvent::Kind::Paste: app.paste_text_on_sheet(e.text); break;
      case InputEvent::Kind::Text:
        app.begin_cell_edit(std::move(e.text));
        typed = true;
        return;
    }
    if (!app.sheet_selection) return;
  }
}

// The sheet of the selection, or null.
const Sheet* selected_sheet(const Application& app) {
  return app.sheet_selection ? app.document.find_sheet(app.sheet_selection->sheet) : nullptr;
}

// The keys that reach any cell of the sheet, past what the block shows:
// Ctrl+arrows to the edge of the data, End and Ctrl+End, PageUp and
// PageDown. With Shift the selection grows instead.
bool navigation_keys(Application& app, ShortcutInput& in) {
  const Sheet* sheet = selected_sheet(app);
  if (sheet == nullptr) return false;
  const CellRef at{app.sheet_selection->row, app.sheet_selection->col};
  bool shift = false;
  bool ctrl = false;
  const std::pair<Key, std::pair<int, int>> arrows[] = {
      {Key::Up, {-1, 0}}, {Key::Down, {1, 0}}, {Key::Left, {0, -1}}, {Key::Right, {0, 1}}};
  for (const auto& [key, d] : arrows) {
    if (pressed(in, key, &shift, &ctrl) && ctrl) {
      app.go_to_cell(grid::data_edge(*sheet, at, d.first, d.second), shift);
      return true;
    }
  }
  if (pressed(in, Key::End, &shift, &ctrl)) {
    app.go_to_cell(ctrl ? grid::last_used_cell(*sheet) : grid::row_end(*sheet, at), shift);
    return true;
  }
  if (pressed(in, Key::PageDown, &shift) || pressed(in, Key::PageUp, &shift)) {
    const bool down = pressed(in, Key::PageDown);
    app.go_to_cell(grid::page_move(at, down ? 1 : -1, app.grid_page_rows), shift);
    return true;
  }
  return false;
}

// The menu the selection calls for: whole rows (every column of the sheet
// the block shows) get the rows' menu, whole columns the columns'.
grid::CellMenuKind selection_menu_kind(const Application& app) {
  const ActiveSelection& sel = *app.sheet_selection;
  const RangeRef r = sel.range();
  for (const doc::DocBlock& b : app.document.blocks) {
    const doc::WorkbookBlock* block = b.sheet();
    if (block == nullptr) continue;
    for (const doc::SheetView& v : block->sheets) {
      if (v.name != sel.sheet || v.rows == 0 || v.cols == 0) continue;
      if (r.start.col == 0 && r.end.col + 1 >= v.cols) return grid::CellMenuKind::Rows;
      if (r.start.row == 0 && r.end.row + 1 >= v.rows) return grid::CellMenuKind::Columns;
      return grid::CellMenuKind::Cells;
    }
  }
  return grid::CellMenuKind::Cells;
}

void grid_keys(Application& app, ShortcutInput& in) {
  bool shift = false;
  bool ctrl = false;
  if (navigation_keys(app, in)) return;
  if (pressed(in, Key::Up, &shift)) return app.move_active_cell(-1, 0, shift);
  if (pressed(in, Key::Down, &shift)) return app.move_active_cell(1, 0, shift);
  if (pressed(in, Key::Left, &shift)) return app.move_active_cell(0, -1, shift);
  if (pressed(in, Key::Right, &shift)) return app.move_active_cell(0, 1, shift);
  if (pressed(in, Key::Enter, &shift)) return app.move_after_entry(false, shift);
  if (pressed(in, Key::Tab, &shift)) return app.move_after_entry(true, shift);
  if (pressed(in, Key::F2)) return app.begin_cell_edit(std::nullopt);
  // Shift+F10 and the menu key: the context menu of the selection, at the
  // active cell; whole rows or columns selected get the rows' or columns'.
  if (pressed(in, Key::Menu) || (pressed(in, Key::F10, &shift) && shift)) {
    app.cell_menu_request = grid::CellMenuRequest{selection_menu_kind(app), true};
    return;
  }
  if (pressed(in, Key::Delete) || pressed(in, Key::Backspace)) {
    app.run_on_sheet("edit.clearContents", JsonValue::object());
    return;
  }
  if (pressed(in, Key::Home, &shift, &ctrl)) {
    ActiveSelection& sel = *app.sheet_selection;
    sel.col = sel.anchor_col = 0;
    if (ctrl) sel.row = 0;
    sel.anchor_row = sel.row;
    app.reload_cell_text();
    app.follow_active_cell = kFollowFrames;
    return;
  }
  if (app.format_painter && pressed(in, Key::Escape)) app.format_painter = false;
}

}  // namespace

void handle_shortcuts(Application& app, ShortcutInput& in, ShortcutOutput& out) {
  // A Word block's canvas with the keyboard takes every other chord, key
  // and typed text itself (undo in its own history, bold on its selection):
  // nothing here may act on them as well.
  if (word_block_has_keys(app)) {
    file_shortcuts(app, in);
    return;
  }
  global_shortcuts(app, in);
  format_shortcuts(app, in);
  // The keys of a selected sheet object: Delete or Backspace removes it,
  // Escape deselects it; the cells do not get them.
  if (app.selected_object && !in.widget_has_focus && !app.cell_edit.active()) {
    if (pressed(in, Key::Delete) || pressed(in, Key::Backspace)) {
      delete_sheet_object(app, *app.selected_object);
      return;
    }
    if (pressed(in, Key::Escape)) {
      app.selected_object.reset();
      return;
    }
  }
  // An open cell popup (a control's or a validation list) has the keys.
  const bool on_cells = app.sheet_active && app.sheet_selection && !app.cell_edit.active() && !in.widget_has_focus &&
                        !app.cell_control_popup;
  if (!on_cells) return;
  bool typed = false;
  clipboard_and_typing(app, in, out, typed);
  if (!typed && app.sheet_selection) grid_keys(app, in);
}

}  // namespace tavix
