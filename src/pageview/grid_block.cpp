#include "src/pageview/grid_block.h"

#include <algorithm>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>

#include "src/grid/block_ui.h"
#include "src/grid/gestures.h"
#include "src/grid/navigation.h"
#include "src/grid/layout.h"
#include "src/pageview/detail/block_header.h"
#include "src/pageview/query_blocks.h"
#include "src/pageview/cell_controls.h"
#include "src/frame_windows/data_windows.h"
#include "src/frame_actions/block_actions.h"
#include "src/pageview/figure_view.h"
#include "src/frame_actions/block_actions.h"
#include "src/grid/objects.h"
#include "src/shell/look.h"
#include "src/pageview/detail/sheet_tabs.h"
#include "src/app/engine_messages.h"
#include "src/app/translate.h"

namespace tavix {

namespace {

// The space between the header, the tabs and the grid.
constexpr float kBandGap = 2;

// The application's state under the grid's names: the edit is the
// application's `cell_edit` record, the grid's keyboard is `sheet_active`.
class AppGridHost final : public grid::GridHost {
 public:
  explicit AppGridHost(Application& app) : app_(app) {
    fonts_ = [](const paint::FontSpec& spec) { return face_for(spec); };
  }

  const doc::CompositeDocument& document() const override { return app_.document; }
  std::optional<grid::GridSelection> selection() const override { return app_.sheet_selection; }
  void set_selection(const grid::GridSelection& s) override { app_.sheet_selection = s; }
  grid::GridDrag& drag() override { return app_.grid_drag; }
  grid::CellEdit& cell_edit() override { return app_.cell_edit; }
  bool formula_pointing() const override {
    app_.reference_drag = std::holds_alternative<grid::DragPickReference>(app_.grid_drag);
    return app_.formula_pointing();
  }
  void request_formula_bar_focus() override { app_.focus_formula_bar = true; }
  void commit_cell_edit() override { app_.commit_cell_edit(); }
  void cancel_cell_edit() override {
    app_.cell_edit.cancel();
    app_.reload_cell_text();
  }
  void refresh_formula_bar() override { app_.reload_cell_text(); }
  void begin_edit_in_place() override { app_.begin_cell_edit(std::nullopt); }
  void move_active_cell(int64_t row_delta, int64_t col_delta) override {
    // The editor's keys commit first; a text the cell refused stays in the
    // editor, and the editor on its cell.
    if (app_.cell_edit.active()) return;
    app_.move_active_cell(row_delta, col_delta, false);
  }
  void move_after_entry(bool tab, bool backwards) override {
    if (app_.cell_edit.active()) return;
    app_.move_after_entry(tab, backwards);
  }
  void activate_grid(std::size_t block) override {
    app_.current_block = block;
    app_.sheet_active = true;
  }
  void record_undo() override { app_.snapshot_for_edit(); }
  void set_column_width(std::string_view sheet, uint32_t col, float width) override {
    app_.document.set_column_width(sheet, col, width);
  }
  void set_row_height(std::string_view sheet, uint32_t row, float height) override {
    if (Sheet* s = app_.document.sheet_mut(sheet)) {
      LineInfo& line = s->rows[row];
      line.size = height;
      line.hidden = false;
      line.custom = true;
    }
  }
  void mark_modified() override { app_.modified = true; }
  void activate_cell_control(grid::Vec2 anchor, std::string_view sheet, uint32_t row, uint32_t col,
                             uint8_t action) override {
    tavix::activate_cell_control(app_, anchor, sheet, row, col, action, local_now());
  }
  CommandResult run_sheet_command(std::string_view sheet, CellRef active, const RangeRef& range,
                                  std::string_view command, JsonValue args) override {
    return app_.document.run_sheet_command(sheet, active.row, active.col, range, command, std::move(args));
  }
  void drop_undo_step() override { app_.drop_last_snapshot(); }
  void restore_undo_step() override { app_.restore_last_snapshot(); }
  bool ask_before_replacing(const grid::DragMove& move) override {
    app_.move_to_confirm = move;
    return true;
  }
  // The grid passes the engine's refusals of drags and drops as they came;
  // a text already in the interface language passes unchanged.
  void set_status(std::string_view text) override { app_.status_text = engine_message_text(text, app_.english()); }
  bool format_painter_armed() const override { return app_.format_painter; }
  void disarm_format_painter() override { app_.format_painter = false; }
  grid::CfCaches* cf_caches() override { return &app_.grid_cf_caches; }
  void open_column_filter(grid::Vec2 anchor, std::string_view sheet, uint32_t col) override {
    app_.open_column_filter(sheet, col, anchor.x, anchor.y);
  }
  void open_cell_menu(grid::CellMenuKind kind) override { app_.cell_menu_request = grid::CellMenuRequest{kind, false}; }
  std::optional<grid::ObjectSelection> selected_object() const override { return app_.selected_object; }
  void set_selected_object(std::optional<grid::ObjectSelection> selection) override {
    if (selection) app_.selected_figure.reset();
    app_.selected_object = std::move(selection);
  }
  uintptr_t picture_texture(const Image& picture) override {
    return app_.sheet_picture_texture ? app_.sheet_picture_texture(picture) : 0;
  }
  void edit_shape_text(std::string_view sheet, uint32_t id, std::string text) override {
    app_.shape_text_edit.emplace(std::string(sheet), id, std::move(text));
  }
  void objects_moved(std::string_view sheet) override { fit_block_to_objects(app_, sheet); }
  void open_object_menu(const grid::ObjectSelection& object) override { menu_for = object; }
  std::optional<grid::ObjectSelection> menu_for;  // opened this frame
  bool italian() const override { return !app_.english(); }
  std::string_view translate(std::string_view italian) const override { return translate_ui_text(italian); }
  bool highlight_formulas() const override { return false; }
  const paint::FontResolver& fonts() const override { return fonts_; }

 private:
  Application& app_;
  paint::FontResolver fonts_;
};

// Scrolls the current window, and the windows it sits in, until the
// screen rectangle `r` shows whole with `margin` around it. The paper of a
// page is a child window of its own that grows to hold its blocks whole
// (a frame late), so mostly the page area around it scrolls. A scroll
// takes effect in the next frame. True when a scroll was asked for.
bool bring_into_view(ImRect r, float margin) {
  bool scrolled = false;
  for (ImGuiWindow* w = ImGui::GetCurrentWindow(); w != nullptr;
       w = (w->Flags & ImGuiWindowFlags_ChildWindow) != 0 ? w->ParentWindow : nullptr) {
    const ImRect view = w->InnerRect;
    const float dx = grid::scroll_to_show(view.Min.x, view.Max.x, r.Min.x, r.Max.x, margin);
    const float dy = grid::scroll_to_show(view.Min.y, view.Max.y, r.Min.y, r.Max.y, margin);
    // What this window can take of it (its content may grow by the rows
    // shown this frame: the rest is taken in a later frame).
    const float ax = std::clamp(dx, -w->Scroll.x, std::max(0.0f, w->ScrollMax.x - w->Scroll.x));
    const float ay = std::clamp(dy, -w->Scroll.y, std::max(0.0f, w->ScrollMax.y - w->Scroll.y));
    if (dx != 0) ImGui::SetScrollX(w, w->Scroll.x + dx);
    if (dy != 0) ImGui::SetScrollY(w, w->Scroll.y + dy);
    scrolled = scrolled || ax != 0 || ay != 0 || dx != 0 || dy != 0;
    r.Translate(ImVec2(-ax, -ay));
  }
  return scrolled;
}

// Runs an object command on `sheet` (selection A1) as one undo step.
bool run_object_command(Application& app, std::string_view sheet, std::string_view command, JsonValue args) {
  app.snapshot_for_edit();
  const CommandResult result =
      app.document.run_sheet_command(sheet, 0, 0, RangeRef::single(CellRef{0, 0}), command, std::move(args));
  if (!result) {
    app.drop_last_snapshot();
    app.status_text = engine_message_text(result.error(), app.english());
    return false;
  }
  app.modified = true;
  return true;
}

constexpr const char* kObjectMenu = "##sheet_object_menu";

// The object's context menu: edit the text (text boxes and other shapes)
// and delete.
void object_menu(Application& app) {
  if (!ImGui::BeginPopup(kObjectMenu)) return;
  const std::optional<grid::ObjectSelection> object = app.selected_object;
  if (!object) {
    ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return;
  }
  const std::string edit = std::string("\u270E  ") + std::string(translate_ui_text("Modifica testo"));
  const std::string drop = std::string("\U0001F5D1  ") + std::string(translate_ui_text("Elimina"));
  if (ImGui::MenuItem(edit.c_str(), nullptr, false, object->kind == grid::kShapeObject)) {
    const Sheet* sheet = app.document.find_sheet(object->sheet);
    app.shape_text_edit.emplace(object->sheet, object->id, sheet ? grid::shape_text(*sheet, object->id) : "");
  }
  if (ImGui::MenuItem(drop.c_str())) delete_sheet_object(app, *object);
  ImGui::EndPopup();
}

}  // namespace

bool delete_sheet_object(Application& app, const grid::ObjectSelection& object) {
  JsonValue args = JsonValue::object();
  // A slicer goes with its filter on the table's column.
  const bool slicer = object.kind == grid::kSlicerObject;
  if (!slicer) args["kind"] = object.kind;
  args[slicer ? "slicer" : "id"] = object.id;
  if (!run_object_command(app, object.sheet, slicer ? "slicer.delete" : "object.delete", std::move(args))) return false;
  app.selected_object.reset();
  app.status_text = std::string(translate_ui_text("Oggetto eliminato."));
  return true;
}

bool set_sheet_shape_text(Application& app, std::string_view sheet, uint32_t id, std::string text) {
  JsonValue args = JsonValue::object();
  args["id"] = id;
  args["text"] = std::move(text);
  return run_object_command(app, sheet, "shape.setText", std::move(args));
}

void sheet_shape_text_window(Application& app) {
  if (!app.shape_text_edit) return;
  auto edit = std::move(*app.shape_text_edit);
  app.shape_text_edit.reset();
  const std::optional<bool> done = shape_text_window(
      std::string(translate_ui_text("Testo della casella")) + "###sheet_shape_text", std::get<2>(edit));
  if (done == true) {
    set_sheet_shape_text(app, std::get<0>(edit), std::get<1>(edit), std::move(std::get<2>(edit)));
    return;
  }
  if (done) return;
  app.shape_text_edit = std::move(edit);
}

// Under the header of a query sheet, its SQL row; of a source sheet, its
// source row. A view asked to be scrolled to scrolls into sight: its header
// and first rows, through the paper and the page area around it (the paper
// alone cannot show a block below the window's edge; issue 104).
static void draw_linked_sheet_row(Application& app, std::size_t index, float width) {
  const doc::WorkbookBlock* block = app.document.blocks[index].sheet();
  if (block == nullptr || block->sheets.empty()) return;
  const doc::SheetView view = block->sheets[std::min(block->active, block->sheets.size() - 1)];
  if (app.scroll_to_sheet && *app.scroll_to_sheet == view.name) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    if (bring_into_view(ImRect(at.x, at.y - 30, at.x + 1, at.y + 120), 8)) app.redraw.request();
    app.scroll_to_sheet.reset();
  }
  if (view.query) {
    ImGui::Dummy(ImVec2(0, kBandGap));
    draw_query_row(app, width, view.name);
  } else if (view.source) {
    ImGui::Dummy(ImVec2(0, kBandGap));
    draw_source_row(app, width, view.name, *view.source);
  }
}

// The question of a move onto cells that hold something, asked by the
// block that showed the drag: "Sostituisci" moves, "Annulla" or Escape
// leaves every cell as it was.
static void confirm_move(Application& app, grid::GridHost& host, std::size_t index) {
  if (!app.move_to_confirm || index != app.current_block) return;
  constexpr const char* kAsk = "##move_confirm";
  if (!ImGui::IsPopupOpen(kAsk)) ImGui::OpenPopup(kAsk);
  if (!ImGui::BeginPopupModal(kAsk, nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar)) return;
  ImGui::TextUnformatted(translate_ui_text("Le celle di destinazione contengono già dei dati. Sostituirli?"));
  const bool replace = ImGui::Button(translate_ui_text("Sostituisci"));
  ImGui::SameLine();
  const bool cancel = ImGui::Button(translate_ui_text("Annulla")) || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
  if (replace || cancel) {
    const grid::DragMove move = *std::exchange(app.move_to_confirm, std::nullopt);
    ImGui::CloseCurrentPopup();
    if (replace) grid::finish_move(host, move, true);
    app.redraw.request();
  }
  ImGui::EndPopup();
}

void draw_workbook_block(Application& app, std::size_t index) {
  grid::set_grid_zoom(document_zoom());
  if (index >= app.document.blocks.size()) return;
  const doc::WorkbookBlock* block = app.document.blocks[index].sheet();
  if (block == nullptr || block->sheets.empty()) return;

  // The header and the tabs take the grid's width, at least what their own
  // labels need; a view naming no sheet measures as an empty default grid.
  {
    const doc::SheetView view = block->sheets[std::min(block->active, block->sheets.size() - 1)];
    const float last_x = grid::grid_layout(app.document.find_sheet(view.name), view.rows, view.cols).last_x();
    const float band = std::max(last_x, 260.0f) + 2;
    draw_block_header(band, app, index, block->title, view);
    draw_linked_sheet_row(app, index, std::max(band, 560.0f));
  }
  // The header may have changed the block: it is looked up again.
  if (index >= app.document.blocks.size() || app.document.blocks[index].sheet() == nullptr) return;
  {
    block = app.document.blocks[index].sheet();
    const doc::SheetView& view = block->sheets[std::min(block->active, block->sheets.size() - 1)];
    const float last_x = grid::grid_layout(app.document.find_sheet(view.name), view.rows, view.cols).last_x();
    ImGui::Dummy(ImVec2(0, kBandGap));
    draw_sheet_tab_strip(app, index, std::max(std::max(last_x, 260.0f) + 2, 240.0f));
  }
  ImGui::Dummy(ImVec2(0, kBandGap));
  // The grid paints before it reads the pointer: what a release changes
  // (a fill, a move, a painted format, the end of a drag preview) shows only
  // in the next frame, which the window would otherwise not draw until the
  // next input arrives.
  const std::size_t drag_kind = app.grid_drag.index();
  const uint64_t version = app.document.window().version;
  const std::optional<ActiveSelection> selection = app.sheet_selection;
  AppGridHost host(app);
  const grid::GridOutput out = grid::draw_sheet_block(host, index);
  if (host.menu_for) ImGui::OpenPopup(kObjectMenu);
  object_menu(app);
  confirm_move(app, host, index);
  bool follows = false;
  if (out.drawn && app.sheet_selection && out.active_rect) {
    app.grid_page_rows = out.page_rows;
    app.active_cell_rect = out.active_rect;
    // The active cell moved by the keyboard or Go To is always drawn in
    // view: the page scrolls to it (beneath the column headers kept in
    // sight), over as many frames as a newly shown row needs.
    if (app.follow_active_cell > 0) {
      const grid::Rect& a = *out.active_rect;
      const float margin = out.layout.header_height + 4;
      follows = bring_into_view(ImRect(a.left, a.top, a.right, a.bottom), margin);
      app.follow_active_cell = follows ? static_cast<uint8_t>(app.follow_active_cell - 1) : 0;
    }
  }
  if (follows || app.grid_drag.index() != drag_kind || app.document.window().version != version ||
      app.sheet_selection != selection)
    app.redraw.request();
  // The context menu of the cells or of the headers, opened by a secondary
  // click on them or by the menu key (at the active cell), in the active grid.
  if (app.cell_menu_request && index == app.current_block && app.sheet_active) {
    const grid::CellMenuRequest request = *std::exchange(app.cell_menu_request, std::nullopt);
    if (request.at_active_cell && app.active_cell_rect)
      ImGui::SetNextWindowPos(ImVec2(app.active_cell_rect->left, app.active_cell_rect->bottom));
    app.cell_menu_kind = request.kind;
    ImGui::OpenPopup("cell_context_menu");
  }
  if (ImGui::BeginPopup("cell_context_menu")) {
    cell_context_menu(app);
    ImGui::EndPopup();
  }
  // The keys of the next frame ask whether a reference is being picked.
  app.reference_drag = std::holds_alternative<grid::DragPickReference>(app.grid_drag);
}

}  // namespace tavix
