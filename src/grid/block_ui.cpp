#include "src/grid/block_ui.h"

#include <algorithm>
#include <cfloat>
#include <string>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "src/grid/formula_text.h"
#include "src/grid/gestures.h"
#include "src/grid/input.h"
#include "src/grid/objects.h"
#include "src/grid/slicers.h"

namespace tavix::grid {

namespace {

// One interactive region of the frame, answered by the toolkit.
struct Region {
  bool hovered = false;
  bool clicked = false;     // primary, on the press
  bool activated = false;   // a drag started on it
  bool active = false;      // being dragged
  bool deactivated = false;
};

Region region(const char* name, int index, const Rect& r) {
  Region out;
  if (!(r.width() > 0) || !(r.height() > 0)) return out;
  ImGui::SetCursorScreenPos(ImVec2(r.left, r.top));
  ImGui::PushID(index);
  ImGui::InvisibleButton(name, ImVec2(r.width(), r.height()),
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  ImGui::PopID();
  out.hovered = ImGui::IsItemHovered();
  out.clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
  out.activated = ImGui::IsItemActivated();
  out.active = ImGui::IsItemActive();
  out.deactivated = ImGui::IsItemDeactivated();
  return out;
}

void tooltip(std::string_view text) {
  const std::string t(text);
  ImGui::SetTooltip("%s", t.c_str());
}

GridSelection spanning(std::string_view sheet, uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2) {
  return {std::string(sheet), r1, c1, r2, c2};
}

// The anchor of a control's popup: under the cell's bottom-left corner.
Vec2 control_anchor(Vec2 origin, const GridLayout& layout, uint32_t row, uint32_t col, Vec2 fallback) {
  if (auto r = range_rect(origin, layout, RangeRef::single({row, col}))) return {r->left, r->bottom + 2};
  return {fallback.x, fallback.y + 2};
}

bool is_drag_of(const GridDrag& drag, std::string_view sheet) {
  if (const auto* s = std::get_if<DragSelect>(&drag)) return s->sheet == sheet;
  if (const auto* p = std::get_if<DragPickReference>(&drag)) return p->sheet == sheet;
  if (const auto* f = std::get_if<DragFill>(&drag)) return f->sheet == sheet;
  if (const auto* m = std::get_if<DragMove>(&drag)) return m->sheet == sheet;
  return false;
}

// Steps of the objects over the sheet, declared before the cells so they
// take the pointer: the selected object's resize handle, then every
// object's area. True when the pointer is over one of them.
bool object_input(GridHost& host, std::size_t block_index, const std::string& sheet_name, const GridOutput& g,
                  Vec2 o, std::optional<Vec2> ptr) {
  const Sheet* sheet = host.document().find_sheet(sheet_name);
  if (sheet == nullptr) return false;
  if (sheet->shapes.empty() && sheet->images.empty() && sheet->charts.empty() && sheet->slicers.empty()) return false;
  const float zoom = grid_zoom();
  const std::vector<ObjectSpot> spots = object_rects(g.layout, *sheet, o, zoom);
  const std::optional<ObjectSelection> selected = host.selected_object();
  bool over = false;
  auto start_drag = [&](const ObjectSpot& spot, bool resize) {
    if (!ptr) return;
    host.drag() = DragObject{sheet_name, std::string(spot.kind), spot.rect, *ptr, spot.id, resize};
  };
  if (selected && selected->sheet == sheet_name) {
    for (const ObjectSpot& spot : spots) {
      if (spot.kind != selected->kind || spot.id != selected->id) continue;
      const std::string id = "resize" + std::string(spot.kind) + std::to_string(spot.id);
      const Region handle = region(id.c_str(), 0, object_resize_handle(spot.rect).intersect(g.grid));
      if (handle.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNWSE);
      over = over || handle.hovered;
      if (handle.activated) start_drag(spot, true);
      break;
    }
  }
  for (const ObjectSpot& spot : spots) {
    const Rect area = object_hit_area(spot.rect, g.grid);
    if (area.empty()) continue;
    const std::string id = "oggetti" + sheet_name + std::string(spot.kind) + std::to_string(spot.id);
    const Region r = region(id.c_str(), 0, area);
    const bool is_selected = selected && selected->sheet == sheet_name && selected->kind == spot.kind &&
                             selected->id == spot.id;
    if (r.hovered) {
      over = true;
      ImGui::SetMouseCursor(is_selected ? ImGuiMouseCursor_ResizeAll : ImGuiMouseCursor_Hand);
    }
    const bool secondary = r.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
    if (r.clicked || r.activated || secondary) {
      host.commit_cell_edit();
      host.set_selected_object(ObjectSelection{sheet_name, std::string(spot.kind), spot.id});
      host.activate_grid(block_index);
    }
    if (r.activated && ImGui::IsMouseDown(ImGuiMouseButton_Left)) start_drag(spot, false);
    if (r.hovered && spot.text_box && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
      host.drag() = DragNone{};
      host.edit_shape_text(sheet_name, spot.id, shape_text(*sheet, spot.id));
    }
    if (secondary) host.open_object_menu(ObjectSelection{sheet_name, std::string(spot.kind), spot.id});
  }
  return over;
}

// The buttons of the sheet's slicer panels, declared before the objects
// (the rest of a panel is an object like the others: selected, moved,
// resized): a click on a value or on the clear button runs its command as
// one undo step; a refusal leaves no step and shows the engine's text.
bool slicer_input(GridHost& host, std::size_t block_index, const std::string& sheet_name, const GridOutput& g,
                  Vec2 o, std::optional<Vec2> ptr) {
  const Workbook& wb = host.document().workbook();
  const std::optional<std::size_t> index = wb.sheet_index(sheet_name);
  if (!index || wb.sheet(*index)->slicers.empty()) return false;
  bool over = false;
  std::optional<SlicerClick> click;
  CellRef at;
  for (const SlicerPanel& p : slicer_panels(g.layout, wb, *index, o, grid_zoom(), host.italian())) {
    const std::string id = "slicer" + sheet_name + std::to_string(p.id);
    int n = 0;
    auto button = [&](const Rect& rect) {
      const Rect area = rect.intersect(g.grid);
      if (area.empty()) return;
      const Region r = region(id.c_str(), n++, area);
      if (!r.hovered) return;
      over = true;
      ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
      if (r.clicked && ptr && !click) {
        click = slicer_click(p, *ptr, ImGui::GetIO().KeyCtrl);
        for (const Slicer& s : wb.sheet(*index)->slicers) {
          if (s.id == p.id) at = s.anchor.cell;
        }
      }
    };
    button(p.clear);
    for (const SlicerButton& b : p.buttons) button(b.rect);
  }
  if (!click) return over;
  host.commit_cell_edit();
  host.activate_grid(block_index);
  RangeRef range = RangeRef::single(at);
  if (const std::optional<GridSelection> sel = host.selection(); sel && sel->sheet == sheet_name) {
    at = CellRef{sel->row, sel->col};
    range = sel->range();
  }
  host.record_undo();
  const CommandResult result = host.run_sheet_command(sheet_name, at, range, click->command, std::move(click->args));
  if (!result) {
    host.drop_undo_step();
    host.set_status(result.error());
  } else {
    host.mark_modified();
  }
  return true;
}

// The object drag of this sheet: its preview, and on release the move.
void object_drag_input(GridHost& host, const std::string& sheet_name, const GridOutput& g, Vec2 o,
                       std::optional<Vec2> ptr) {
  const auto* drag = std::get_if<DragObject>(&host.drag());
  if (drag == nullptr || drag->sheet != sheet_name) return;
  const Rect moved = dragged_object_rect(*drag, ptr);
  {
    paint::ImGuiPainter painter(ImGui::GetWindowDrawList(), host.fonts());
    paint_object_drag(painter, moved);
  }
  ImGui::SetMouseCursor(drag->resize ? ImGuiMouseCursor_ResizeNWSE : ImGuiMouseCursor_ResizeAll);
  if (!ImGui::IsMouseReleased(ImGuiMouseButton_Left) && ImGui::IsMouseDown(ImGuiMouseButton_Left)) return;
  const DragObject ended = *drag;
  host.drag() = DragNone{};
  if (moved == ended.start) return;
  if (const Sheet* sheet = host.document().find_sheet(sheet_name))
    apply_object_move(host, ended, g.layout, *sheet, o, grid_zoom(), moved);
}

}  // namespace

bool apply_object_move(GridHost& host, const DragObject& drag, const GridLayout& layout, const Sheet& sheet,
                       Vec2 origin, float zoom, const Rect& moved) {
  JsonValue args = object_move_args(layout, sheet, origin, zoom, drag.kind, drag.id, moved);
  const CellRef cell = object_move_cell(layout, origin, moved);
  host.record_undo();
  const CommandResult result =
      host.run_sheet_command(drag.sheet, cell, RangeRef::single(cell), "object.move", std::move(args));
  if (!result) {
    host.drop_undo_step();
    host.set_status(result.error());
    return false;
  }
  host.mark_modified();
  host.objects_moved(drag.sheet);
  return true;
}

void formula_text_layouter(const std::string& text, ImFont* font, ImVec2 text_at, ImVec2 clip_min, ImVec2 clip_max) {
  if (font == nullptr) return;
  // The field lays the whole text out in the base colour; the sections of
  // the formula's layout job that take another colour (its references) are
  // painted over it at the same places.
  constexpr paint::Rgba kBase = paint::opaque(0x1F242B);
  const paint::TextJob job = formula_text_job(text, paint::FontSpec{paint::kUiFamily, false, false, false, font->FontSize}, kBase);
  if (std::none_of(job.sections.begin(), job.sections.end(),
                   [&](const paint::TextSection& s) { return s.colour != kBase; }))
    return;
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->PushClipRect(clip_min, clip_max, true);
  // Widths are added up section by section, so a long formula is measured once.
  float x = 0;
  for (const paint::TextSection& s : job.sections) {
    if (s.start > s.end || s.end > text.size()) break;
    const char* from = text.data() + s.start;
    const char* to = text.data() + s.end;
    if (s.colour != kBase) list->AddText(font, font->FontSize, ImVec2(text_at.x + x, text_at.y), paint::to_imgui_colour(s.colour), from, to);
    x += font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, from, to).x;
  }
  list->PopClipRect();
}

void handle_grid_input(GridHost& host, std::size_t block_index, const doc::SheetView& view, const GridOutput& g,
                       Vec2 o) {
  const GridLayout& l = g.layout;
  const std::string& sheet = view.name;
  const ImGuiIO& io = ImGui::GetIO();
  std::optional<Vec2> ptr;
  if (ImGui::IsMousePosValid()) ptr = Vec2{io.MousePos.x, io.MousePos.y};
  std::optional<CellRef> cell;
  if (ptr) cell = g.freeze ? frozen_pointer_cell(o, l, g.header_shift, *g.freeze, *ptr) : pointer_cell(o, l, *ptr);
  const uint32_t rows = l.rows();
  const uint32_t cols = l.cols();
  const float zoom = grid_zoom();
  const ImVec2 cursor = ImGui::GetCursorScreenPos();
  ImGui::PushID("grid");
  ImGui::PushID(sheet.data(), sheet.data() + sheet.size());

  auto select = [&](const GridSelection& s) {
    host.commit_cell_edit();
    host.set_selection(s);
    host.activate_grid(block_index);
    host.refresh_formula_bar();
  };

  // 1. Header regions; edges first, so they win over the bands they overlap.
  // The bands sit where the drawing kept them in sight.
  const float band_top = o.y + g.header_shift.y;
  const float band_left = o.x + g.header_shift.x;
  // A header edge: its cursor while hovered; a press records the undo step
  // and starts the drag, the pointer's moves resize, the release ends it.
  auto edge_drag = [&](const Region& e, ImGuiMouseCursor cursor, auto drag, auto&& resize) {
    if (e.hovered) ImGui::SetMouseCursor(cursor);
    if (e.activated) {
      host.record_undo();
      host.drag() = drag;
    }
    if (e.active && ptr) resize();
    if (e.deactivated) {
      host.drag() = DragNone{};
      host.mark_modified();
    }
  };
  if (l.header_height > 0 && rows > 0 && cols > 0) {
    for (uint32_t c = 0; c < cols; ++c) {
      const float x = o.x + l.xs[c + 1];
      const Region e = region("colw", static_cast<int>(c), {x - 4, band_top, x + 4, band_top + l.header_height});
      edge_drag(e, ImGuiMouseCursor_ResizeEW, DragColumnWidth{},
                [&] { host.set_column_width(sheet, c, dragged_column_width(ptr->x, o.x + l.xs[c], zoom)); });
    }
    // Only the rows the window shows get edge regions: a block of many
    // thousand rows would otherwise declare them all every frame.
    const ImVec2 clip_min = ImGui::GetWindowDrawList()->GetClipRectMin();
    const ImVec2 clip_max = ImGui::GetWindowDrawList()->GetClipRectMax();
    const RowSpan visible = rows_between(l, clip_min.y - o.y - 3, clip_max.y - o.y + 3);
    for (uint32_t r = visible.first; r < visible.end; ++r) {
      const float y = o.y + l.ys[r + 1];
      const Region e = region("rowh", static_cast<int>(r), {band_left, y - 3, band_left + l.header_width, y + 3});
      edge_drag(e, ImGuiMouseCursor_ResizeNS, DragRowHeight{},
                [&] { host.set_row_height(sheet, r, dragged_row_height(ptr->y, o.y + l.ys[r], zoom)); });
    }
    const Region corner = region("corner", 0, {band_left, band_top, band_left + l.header_width, band_top + l.header_height});
    const Region colhead = region("colhead", 0, {o.x + l.header_width, band_top, o.x + l.last_x(),
                                                 band_top + std::max(l.header_height - 4, 1.0f)});
    if (colhead.clicked && cell) select(spanning(sheet, 0, cell->col, rows - 1, cell->col));
    const Region rowhead = region("rowhead", 0, {band_left, o.y + l.header_height, band_left + l.header_width - 4, o.y + l.last_y()});
    if (rowhead.clicked && cell) select(spanning(sheet, cell->row, 0, cell->row, cols - 1));
    // A secondary click on a header opens the menu of its rows or columns;
    // a header outside the selection selects its row or column first.
    const bool secondary = ImGui::IsMouseClicked(ImGuiMouseButton_Right) && cell.has_value();
    if (secondary && (colhead.hovered || rowhead.hovered)) {
      const bool column = colhead.hovered;
      // "Inside": whole columns (rows) already selected, this one among them.
      const std::optional<GridSelection> now = host.selection();
      const std::optional<RangeRef> r = now && now->sheet == sheet ? std::optional<RangeRef>(now->range()) : std::nullopt;
      const bool inside =
          r && (column ? r->start.row == 0 && r->end.row + 1 >= rows && r->start.col <= cell->col && cell->col <= r->end.col
                       : r->start.col == 0 && r->end.col + 1 >= cols && r->start.row <= cell->row && cell->row <= r->end.row);
      if (!inside)
        select(column ? spanning(sheet, 0, cell->col, rows - 1, cell->col) : spanning(sheet, cell->row, 0, cell->row, cols - 1));
      else
        host.activate_grid(block_index);
      host.open_cell_menu(column ? CellMenuKind::Columns : CellMenuKind::Rows);
    }
    if (corner.hovered) tooltip(host.translate("Seleziona tutto il foglio"));
    if (corner.clicked && ptr) select(spanning(sheet, 0, 0, rows - 1, cols - 1));
  }

  // The objects over the cells take the pointer first.
  const bool over_slicer = slicer_input(host, block_index, sheet, g, o, ptr);
  const bool over_object = object_input(host, block_index, sheet, g, o, ptr) || over_slicer;
  if (!over_object && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && ptr && g.grid.contains(*ptr) &&
      !std::holds_alternative<DragObject>(host.drag())) {
    if (const std::optional<ObjectSelection> selected = host.selected_object(); selected && selected->sheet == sheet)
      host.set_selected_object(std::nullopt);
  }

  // 3, 4. The fill handle, declared before the cell area so it takes the pointer.
  const bool over_fill = g.fill_spot && ptr && g.fill_spot->contains(*ptr);
  if (g.fill_spot) {
    const Region fill = region("fill", 0, *g.fill_spot);
    // The toolkit has no crosshair: the diagonal resize shape says "drag to extend".
    if (fill.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNWSE);
    if (fill.activated) {
      if (const std::optional<GridSelection> now = host.selection()) {
        const RangeRef source = now->range();
        host.drag() = DragFill{sheet, source, now->row, now->col};
      }
    }
  }

  // 5. The selection's border, where a press starts a move.
  bool on_border = false;
  if (!over_fill && !host.formula_pointing() && g.selection_rect && ptr) {
    on_border = on_selection_border(*g.selection_rect, *ptr);
    if (on_border && std::holds_alternative<DragNone>(host.drag())) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
  }
  if (const auto* move = std::get_if<DragMove>(&host.drag()); move != nullptr && move->sheet == sheet)
    ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);

  // 6, 7. Cell controls, declared before the cell area so they take the pointer.
  bool over_control = false;
  for (const ControlSpot& s : g.control_spots) over_control = over_control || (ptr && s.rect.contains(*ptr));
  for (const FilterSpot& s : g.filter_spots) over_control = over_control || (ptr && s.rect.contains(*ptr));
  for (std::size_t i = 0; i < g.control_spots.size(); ++i) {
    const ControlSpot& s = g.control_spots[i];
    const Region r = region("ctl", static_cast<int>(i), s.rect);
    if (r.hovered)
      tooltip(host.translate(s.action == 1   ? "Spunta / togli la spunta"
                             : s.action == 2 ? "Scegli"
                             : s.action == kValidationListAction ? "Scegli dall'elenco"
                             : s.action == 3 ? "Aumenta"
                                             : "Diminuisci"));
    if (r.clicked) {
      host.activate_grid(block_index);
      host.activate_cell_control(control_anchor(o, l, s.row, s.col, {s.rect.left, s.rect.bottom}), sheet, s.row, s.col,
                                 s.action);
    }
  }

  // 8. The filter buttons of the AutoFilter's header row.
  for (std::size_t i = 0; i < g.filter_spots.size(); ++i) {
    const FilterSpot& s = g.filter_spots[i];
    const Region r = region("flt", static_cast<int>(i), s.rect);
    if (r.hovered) tooltip(host.translate("Filtra o ordina questa colonna"));
    if (r.clicked) {
      host.commit_cell_edit();
      host.activate_grid(block_index);
      host.open_column_filter({s.rect.left, s.rect.bottom}, sheet, s.col);
    }
  }

  // 2. The cell area.
  const Region cells = region("cells", 0, g.cell_area);
  const std::optional<GridSelection> sel = host.selection();
  GridDrag& drag = host.drag();

  // 9. Secondary click: the clicked cell joins or replaces the selection.
  if (cells.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right) && cell) {
    host.commit_cell_edit();
    if (!(sel && sel->sheet == sheet && sel->range().contains(*cell)))
      host.set_selection(spanning(sheet, cell->row, cell->col, cell->row, cell->col));
    host.activate_grid(block_index);
    host.refresh_formula_bar();
    host.open_cell_menu(CellMenuKind::Cells);
  }

  // 10. Primary press: on the selection's border it starts a move.
  const bool pressed = ImGui::IsMouseClicked(ImGuiMouseButton_Left);
  if (pressed && on_border && !over_control && cells.hovered && cell && sel && sel->sheet == sheet) {
    if (host.cell_edit().active()) host.commit_cell_edit();
    host.activate_grid(block_index);
    const std::optional<GridSelection> now = host.selection();
    const RangeRef source = (now ? *now : *sel).range();
    drag = DragMove{sheet, source, cell->row, cell->col, source.start.row, source.start.col};
  } else if (pressed && cells.hovered && cell && !over_control && !over_fill &&
             !std::holds_alternative<DragFill>(drag)) {
    host.activate_grid(block_index);
    if (host.formula_pointing() && sel && (sel->sheet != sheet || sel->row != cell->row || sel->col != cell->col)) {
      const std::size_t cut = host.cell_edit().text().size();
      drag = DragPickReference{sheet, cell->row, cell->col, cut};
      insert_reference_text(host.cell_edit().field(), cut,
                            reference_text(sheet, sel->sheet, RangeRef::single(*cell)));
      host.cell_edit().edit();
    } else {
      host.commit_cell_edit();
      const std::optional<GridSelection> now = host.selection();
      if (!now || !io.KeyShift || now->sheet != sheet) {
        host.set_selection(spanning(sheet, cell->row, cell->col, cell->row, cell->col));
      } else {
        GridSelection moved = *now;
        moved.row = cell->row;
        moved.col = cell->col;
        host.set_selection(moved);
      }
      host.refresh_formula_bar();
      drag = DragSelect{sheet};
    }
  }

  // 11. Primary button held: the drag of this sheet follows the pointer.
  if (ImGui::IsMouseDown(ImGuiMouseButton_Left) && cell) {
    if (std::holds_alternative<DragSelect>(drag) && std::get<DragSelect>(drag).sheet == sheet) {
      if (std::optional<GridSelection> now = host.selection();
          now && (now->row != cell->row || now->col != cell->col)) {
        now->row = cell->row;
        now->col = cell->col;
        host.set_selection(*now);
      }
    } else if (auto* pick = std::get_if<DragPickReference>(&drag); pick != nullptr && pick->sheet == sheet) {
      const std::optional<GridSelection> now = host.selection();
      const RangeRef range = RangeRef::from_corners(pick->anchor_row, pick->anchor_col, cell->row, cell->col);
      const std::optional<std::string_view> sel_sheet =
          now ? std::optional<std::string_view>(now->sheet) : std::nullopt;
      insert_reference_text(host.cell_edit().field(), pick->cut, reference_text(sheet, sel_sheet, range));
      host.cell_edit().edit();
    } else if (auto* fill = std::get_if<DragFill>(&drag); fill != nullptr && fill->sheet == sheet) {
      fill->row = cell->row;
      fill->col = cell->col;
    } else if (auto* move = std::get_if<DragMove>(&drag); move != nullptr && move->sheet == sheet) {
      const CellRef to = move_target(move->source, {move->grab_row, move->grab_col}, *cell, rows, cols);
      move->target_row = to.row;
      move->target_col = to.col;
    }
  }

  // 12. Double click: a list or date cell opens its popup, any other cell is edited.
  if (cells.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && !host.formula_pointing()) {
    std::optional<doc::CellControl> control;
    if (cell) control = host.document().cell_control_at(sheet, cell->row, cell->col);
    if (control && (std::holds_alternative<doc::ControlList>(control->kind) ||
                    std::holds_alternative<doc::ControlDate>(control->kind))) {
      host.activate_cell_control(control_anchor(o, l, cell->row, cell->col, {g.cell_area.left, g.cell_area.bottom - 2}),
                                 sheet, cell->row, cell->col, 2);
    } else if (host.selection()) {
      host.begin_edit_in_place();
    }
  }

  // 13. Primary release ends the drag of this sheet.
  if (ImGui::IsMouseReleased(ImGuiMouseButton_Left) && is_drag_of(drag, sheet)) {
    const GridDrag ended = std::exchange(drag, GridDrag{DragNone{}});
    const bool picked = std::holds_alternative<DragPickReference>(ended);
    if (std::holds_alternative<DragSelect>(ended)) apply_format_painter(host);
    if (const auto* fill = std::get_if<DragFill>(&ended)) finish_fill(host, *fill);
    if (const auto* move = std::get_if<DragMove>(&ended)) finish_move(host, *move);
    if (picked) {
      const std::optional<GridSelection> now = host.selection();
      if (now && now->sheet == sheet) {
        host.cell_edit().request_focus();
      } else {
        host.request_formula_bar_focus();
      }
    }
  }

  object_drag_input(host, sheet, g, o, ptr);

  ImGui::PopID();
  ImGui::PopID();
  ImGui::SetCursorScreenPos(cursor);
}

namespace {

// The in-cell editor over the active cell. Arrow keys that commit an entry
// begun by typing end the editor's drawing for the frame.
void cell_editor(GridHost& host, paint::Painter& grid_painter, const GridOutput& g, Vec2 o, const Sheet& sheet,
                 const Workbook& workbook) {
  const std::optional<GridSelection> sel = host.selection();
  if (!sel) return;
  const CellRef active{sel->row, sel->col};
  const std::optional<Rect> C = range_rect(o, g.layout, sheet.merge_at(active.row, active.col).value_or(RangeRef::single(active)));
  if (!C) return;
  grid_painter.fill_rect(C->shrunk(1), paint::opaque(0xFFFFFF));

  // 5. Arrow keys of an entry begun by typing commit and move.
  if (host.cell_edit().typed() && !host.formula_pointing()) {
    const std::pair<ImGuiKey, std::pair<int, int>> arrows[] = {{ImGuiKey_UpArrow, {-1, 0}},
                                                               {ImGuiKey_DownArrow, {1, 0}},
                                                               {ImGuiKey_LeftArrow, {0, -1}},
                                                               {ImGuiKey_RightArrow, {0, 1}}};
    for (const auto& [key, delta] : arrows) {
      if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(key))) {
        host.commit_cell_edit();
        host.move_active_cell(delta.first, delta.second);
        return;
      }
    }
  }

  const Rect E = editor_rect(*C, host.cell_edit().text().size(), g.grid.right);
  paint::ImGuiPainter ui(ImGui::GetWindowDrawList(), host.fonts());
  ui.fill_rect(E, paint::opaque(0xFFFFFF));
  paint::stroke_outside(ui, E, paint::opaque(kSelectionRgb), 2);

  const Style& style = workbook.styles->get(sheet.style_id_at(active.row, active.col));
  paint::FontSpec font = cell_font(style, grid_zoom());
  font.size = editor_font_pixels(style.font.size, grid_zoom());
  ImFont* face = host.fonts() ? host.fonts()(font) : nullptr;
  if (face == nullptr) face = ImGui::GetFont();

  ImGui::SetCursorScreenPos(ImVec2(E.left, E.top));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(255, 255, 255, 255));
  ImGui::PushStyleColor(ImGuiCol_Text, paint::to_imgui_colour(paint::opaque(kDefaultTextRgb)));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0);
  const float pad_y = std::max(0.0f, (E.height() - face->FontSize) / 2);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3, pad_y));
  ImGui::PushFont(face);
  ImGui::SetNextItemWidth(E.width());
  const bool focus = host.cell_edit().take_focus_request();
  if (focus) ImGui::SetKeyboardFocusHere();
  // The focus request moves the keyboard to the field only in the next
  // frame, where the toolkit selects the whole text as for a Tab and drops
  // the characters typed in that frame; the next key would then replace the
  // character that opened the editor. So the wish for the caret at the end
  // waits in the toolkit's storage until the field is active, and the first
  // active frame writes the text it should hold: the text so far and the
  // characters of that frame.
  struct Opening {
    bool pending = false;
    std::string text;
  };
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID caret_key = ImGui::GetID("##cell_editor_caret_to_end");
  const ImGuiID editor_id = ImGui::GetID("##cell_editor");
  if (focus) storage->SetBool(caret_key, true);
  Opening opening{storage->GetBool(caret_key, false), {}};
  if (opening.pending && ImGui::GetActiveID() != editor_id) {
    opening.text = host.cell_edit().text();
    for (const ImWchar c : ImGui::GetIO().InputQueueCharacters) {
      if (c < 0x20 || c == 0x7F) continue;
      char utf8[5];
      opening.text += ImTextCharToUtf8(utf8, static_cast<unsigned int>(c));
    }
  }
  auto open_at_end = [](ImGuiInputTextCallbackData* data) {
    auto* o = static_cast<Opening*>(data->UserData);
    if (o->pending) {
      data->DeleteChars(0, data->BufTextLen);
      data->InsertChars(0, o->text.data(), o->text.data() + o->text.size());
      data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
      o->pending = false;
    }
    return 0;
  };
  // Enter and Escape take the keyboard from the field as they are pressed,
  // so whether it had the keyboard is asked before it runs.
  const bool had_keyboard = ImGui::GetActiveID() == editor_id;
  ImGui::InputText("##cell_editor", &host.cell_edit().field(), ImGuiInputTextFlags_CallbackAlways, open_at_end, &opening);
  storage->SetBool(caret_key, opening.pending);
  const bool item_active = had_keyboard || ImGui::IsItemActive();
  if (ImGui::IsItemClicked()) host.cell_edit().edit_in_place();
  if (ImGui::IsItemEdited()) host.cell_edit().edit();

  // The references in their colours, over the text the field drew. A text
  // longer than the field scrolls inside it: the colours move with it and
  // stay within the field (drawn at the unscrolled place, they wrote a
  // second, shifted copy of the formula over the first).
  const std::string& text = host.cell_edit().text();
  const ImVec2 field_min = ImGui::GetItemRectMin();
  const ImVec2 field_max = ImGui::GetItemRectMax();
  float scroll_x = 0;
  if (const ImGuiInputTextState* state = ImGui::GetInputTextState(editor_id); state != nullptr && item_active)
    scroll_x = state->ScrollX;
  const ImVec2 text_at(field_min.x + 3 - scroll_x, field_min.y + pad_y);
  formula_text_layouter(text, face, text_at, ImVec2(field_min.x + 3, field_min.y), ImVec2(field_max.x - 3, field_max.y));
  ImGui::PopFont();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);

  // 8. Keys of the focused editor.
  if (item_active) {
    const ImGuiIO& io = ImGui::GetIO();
    const EditorKey key = editor_key(ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)),
                                     ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
                                         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)),
                                     ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Tab)), io.KeyShift);
    // The field lets go of the keyboard in this frame: the toolkit would
    // otherwise count it as holding it for the next one, and an arrow
    // pressed right after Enter would reach no cell.
    if (key != EditorKey::None) ImGui::ClearActiveID();
    switch (key) {
      case EditorKey::None:
        break;
      case EditorKey::Cancel:
        host.cancel_cell_edit();
        break;
      case EditorKey::CommitDown:
      case EditorKey::CommitUp:
      case EditorKey::CommitRight:
      case EditorKey::CommitLeft:
        host.commit_cell_edit();
        host.move_after_entry(key == EditorKey::CommitRight || key == EditorKey::CommitLeft,
                              key == EditorKey::CommitUp || key == EditorKey::CommitLeft);
        break;
    }
  }
}

}  // namespace

GridOutput draw_sheet_block(GridHost& host, std::size_t block_index) {
  const doc::CompositeDocument& document = host.document();
  if (block_index >= document.blocks.size()) return {};
  const doc::WorkbookBlock* block = document.blocks[block_index].sheet();
  if (block == nullptr || block->sheets.empty()) return {};
  const doc::SheetView& view = block->sheets[std::min(block->active, block->sheets.size() - 1)];
  const std::optional<GridSelection> sel = host.selection();

  GridInput in;
  in.document = &document;
  in.view = &view;
  in.selection = sel ? &*sel : nullptr;
  in.editing = host.cell_edit().active() && sel && sel->sheet == view.name;
  in.edit_text = host.cell_edit().text();
  in.italian = host.italian();
  in.highlight_formulas = host.highlight_formulas();
  in.drag = &host.drag();
  in.zoom = grid_zoom();
  in.headers_in_sight = true;
  const std::optional<ObjectSelection> selected_object = host.selected_object();
  in.object_selection = selected_object ? &*selected_object : nullptr;
  in.picture_textures = [&host](const Image& picture) { return host.picture_texture(picture); };

  const Workbook& workbook = document.workbook();
  const std::optional<std::size_t> index = workbook.sheet_index(view.name);
  const Sheet* sheet = index ? workbook.sheet(*index) : nullptr;
  // The header and the sheet tabs above the grid are the application's.
  if (sheet == nullptr) return {};
  CondFormatStatsCache frame_cache;  // when the host keeps no cache between frames
  if (CfCaches* caches = host.cf_caches()) {
    in.cf = caches->evaluator({document.active_page, block_index}, document, *index, CfCaches::Clock::now());
  } else {
    in.cf = cf_evaluator(frame_cache, workbook);
  }

  const ImVec2 at = ImGui::GetCursorScreenPos();
  const Vec2 origin{at.x, at.y};
  GridOutput out;
  {
    paint::ImGuiPainter painter(ImGui::GetWindowDrawList(), host.fonts());
    out = paint_sheet_grid(painter, origin, in);
    handle_grid_input(host, block_index, view, out, origin);
    if (in.editing) {
      paint::ClipScope clip(painter, out.grid.grown(3));
      cell_editor(host, painter, out, origin, *sheet, workbook);
    }
  }
  ImGui::SetCursorScreenPos(at);
  ImGui::Dummy(ImVec2(out.grid.width(), out.grid.height()));
  return out;
}

}  // namespace tavix::grid
