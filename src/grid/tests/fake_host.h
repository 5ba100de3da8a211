// The application's side of the grid for tests: a real document, the
// selection, the edit text, the undo steps and the commands run, in plain
// fields the tests read back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/grid/block_ui.h"

namespace tavix::grid::fakes {

// Plays the application behind the grid, answering GridHost's calls from a real document and
// public fields that tests fill in beforehand and read back afterwards. Sheet commands run on that
// document unless the test has chosen them to be refused, so their effects on cells are genuine.
// An undo step is a snapshot pushed by record_undo, which the caller may later drop or restore.
// The selection, the drag and the cell edit are shared state, read afresh at each call that
// depends on them.
class FakeHost final : public GridHost {
 public:
  explicit FakeHost(doc::CompositeDocument d) : doc(std::move(d)) {}

  const doc::CompositeDocument& document() const override { return doc; }
  std::optional<GridSelection> selection() const override { return sel; }
  void set_selection(const GridSelection& s) override { sel = s; }
  GridDrag& drag() override { return drag_state; }
  CellEdit& cell_edit() override { return edit; }
  bool formula_pointing() const override {
    const std::string& text = edit.text();
    // The test for '=' also rules out an empty text, which the call to back() below relies on.
    if (!edit.active() || !text.starts_with('=')) return false;
    // A reference may follow an operator, an opening bracket or a separator: "=A1+" is pointing,
    // "=A1" is not. A reference drag in progress counts too, whatever the text ends with.
    return std::string_view("=+-*/^(,;:&<>").find(text.back()) != std::string_view::npos ||
           std::holds_alternative<DragPickReference>(drag_state);
  }
  void request_formula_bar_focus() override { bar_focus = true; }
  void commit_cell_edit() override {
    if (std::optional<std::string> text = edit.commit()) commits.push_back(*text);
  }
  void cancel_cell_edit() override { edit.cancel(); }
  void refresh_formula_bar() override { edit.show(sel ? doc.input_text_at(sel->sheet, sel->row, sel->col) : ""); }
  void begin_edit_in_place() override {
    edit.begin(sel ? doc.input_text_at(sel->sheet, sel->row, sel->col) : "", false);
  }
  // An edit as typing begins it, without asking for the editor's focus.
  void begin_typed_edit(std::string text) {
    edit.begin(std::move(text), true);
    (void)edit.take_focus_request();
  }
  // A selection must exist, and the caller keeps the new position on the sheet, since nothing is
  // clamped here.
  void move_active_cell(int64_t dr, int64_t dc) override {
    sel->row = static_cast<uint32_t>(sel->row + dr);
    sel->col = static_cast<uint32_t>(sel->col + dc);
    // Moving the anchor along collapses a selected range to the single active cell.
    sel->anchor_row = sel->row;
    sel->anchor_col = sel->col;
  }
  void activate_grid(std::size_t block) override { active_grid = block; }
  void record_undo() override {
    // This counter never goes down, while dropping or restoring a step shortens the undo list.
    ++undo_steps;
    undo.push_back(doc.snapshot());
  }
  CommandResult run_sheet_command(std::string_view sheet, CellRef active, const RangeRef& range,
                                  std::string_view command, JsonValue args) override {
    // Logged before the refusal check, so a refused command still appears in the list.
    commands.emplace_back(command);
    if (command == fail_command) return std::unexpected(std::string("refused"));
    return doc.run_sheet_command(sheet, active.row, active.col, range, command, std::move(args));
  }
  // Needs an earlier record_undo whose step is still in the list, as does restore_undo_step.
  void drop_undo_step() override { undo.pop_back(); }
  void restore_undo_step() override {
    doc.restore(std::move(undo.back()));
    undo.pop_back();
  }
  void set_status(std::string_view t) override { status = t; }
  bool format_painter_armed() const override { return painter_armed; }
  void disarm_format_painter() override { painter_armed = false; }
  void set_column_width(std::string_view sheet, uint32_t col, float width) override {
    doc.set_column_width(sheet, col, width);
  }
  void set_row_height(std::string_view, uint32_t, float) override {}
  void mark_modified() override { modified = true; }
  void activate_cell_control(Vec2, std::string_view, uint32_t row, uint32_t col, uint8_t action) override {
    controls.push_back({row, col, action});
  }
  std::optional<ObjectSelection> selected_object() const override { return object; }
  void set_selected_object(std::optional<ObjectSelection> selection) override { object = std::move(selection); }
  bool italian() const override { return italian_ui; }
  bool ask_before_replacing(const DragMove& move) override {
    // False lets the move go ahead at once. True means the question is open: the move is kept in
    // asked_move, and a test answers by passing it to finish_move.
    if (!asks_before_replacing) return false;
    asked_move = move;
    return true;
  }
  bool highlight_formulas() const override { return false; }
  const paint::FontResolver& fonts() const override { return resolver; }

  doc::CompositeDocument doc;
  bool asks_before_replacing = false;
  bool italian_ui = true;
  std::optional<DragMove> asked_move;
  std::optional<GridSelection> sel;
  GridDrag drag_state;
  CellEdit edit;
  bool bar_focus = false;
  bool modified = false;
  int undo_steps = 0;
  std::vector<doc::DocSnapshot> undo;
  std::vector<std::string> commands;
  std::optional<ObjectSelection> object;  // the selected object
  std::string fail_command;  // the command that is refused, as a failing engine would
  std::string status;
  bool painter_armed = false;
  std::optional<std::size_t> active_grid;
  std::vector<std::string> commits;
  struct Activation {
    uint32_t row, col;
    uint8_t action;
  };
  std::vector<Activation> controls;
  paint::FontResolver resolver;
};

}  // namespace tavix::grid::fakes
