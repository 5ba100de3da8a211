// The Arrange group: stacking order within a kind of drawing object,
// alignment of several objects on a common edge or centre line, quarter
// turns of shapes and the selection pane's list. Every command works on the
// workbook's active sheet; "chart" and "image" name those lists and any
// other kind text names the shapes.
#include <algorithm>
#include <string>
#include <utility>

#include "sheet/engine/cmd/extra_commands.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/insert_objects.h"
#include "sheet/engine/detail/command_words.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/detail/services.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/params.h"
#include "common/json/enum_names.h"

namespace tavix {

namespace {

// Changes where drawing objects lie on the active sheet, and lists them. Stacking order is simply
// the order of the sheet's chart, image or shape list, so moving an object forward means moving it
// towards the end of its own list. Reordering and aligning first test on the shared sheet whether
// anything would change, and open an edit only then. Alignment turns anchors into boxes, works out
// the new corners in sheet coordinates and turns them back into a cell plus an offset.
enum class Direction : uint8_t { Forward, Backward };

// The place an object at position p of a list of n moves to.
std::size_t new_position(std::size_t p, std::size_t n, Direction direction, bool all_the_way) {
  // Needs n of at least 1, which holds because callers pass the position of an object they found.
  // With n = 4, position 1 goes to 2, or to 3 all the way; position 3 stays at 3.
  if (direction == Direction::Forward) return all_the_way ? n - 1 : std::min(p + 1, n - 1);
  // The test for p == 0 comes before the subtraction because p is unsigned and 0 - 1 would wrap to
  // a huge index.
  return all_the_way || p == 0 ? 0 : p - 1;
}

// `to` is the index in the finished list, and it stays right although the item is taken out first.
// With [a, b, c, d], moving b to the front gives to = 3; erasing leaves [a, c, d], and inserting
// at 3 gives [a, c, d, b].
template <class T>
void move_in_stacking_order(std::vector<T>& list, std::size_t p, Direction direction, bool all_the_way) {
  const std::size_t to = new_position(p, list.size(), direction, all_the_way);
  T item = std::move(list[p]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(p));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(item));
}

// Applies `fn` to the list the kind names.
template <class S, class Fn>
auto with_list(S& sheet, std::string_view kind, Fn&& fn) {
  // The return type is deduced, so `fn` must return the same type for all three lists. A const
  // sheet hands it const lists, which lets the same helper serve both the checks and the edits.
  if (kind == "chart") return fn(sheet.charts);
  if (kind == "image") return fn(sheet.images);
  return fn(sheet.shapes);
}

std::string kind_of(const JsonValue& params) { return std::string(param_str(params, "kind").value_or("shape")); }

CommandResult reorder(EngineState& state, const JsonValue& params, Direction direction) {
  const std::optional<uint32_t> id = param_u32(params, "id");
  if (!id) return invalid_params("arrange", missing_param_detail("id"));
  const std::string kind = kind_of(params);
  // Both commands read both keys: whichever is present first decides.
  bool all_the_way = false;
  // Tests whether the key is present, not its value: toFront false still keeps toBack from being
  // read. The keys set only the distance, while the direction comes from the command, so toFront
  // true on a backward move sends the object to position 0.
  if (auto f = param_bool(params, "toFront")) {
    all_the_way = *f;
  } else if (auto b = param_bool(params, "toBack")) {
    all_the_way = *b;
  }
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const std::size_t sheet_index = window->workbook->active_sheet;
  // An object that is not there, or already at its new place, changes
  // nothing: no edit is made, so no empty undo step appears.
  if (const Sheet* shared = window->workbook->sheet(sheet_index)) {
    // A missing sheet skips this check and is reported inside the edit below.
    const bool moves = with_list(*shared, kind, [&](const auto& list) {
      auto it = std::find_if(list.begin(), list.end(), [&](const auto& o) { return o.id == *id; });
      if (it == list.end()) return false;
      const std::size_t p = static_cast<std::size_t>(it - list.begin());
      return new_position(p, list.size(), direction, all_the_way) != p;
    });
    if (!moves) return JsonValue();
  }
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* sheet = session.sheet_mut(sheet_index);
    if (sheet == nullptr) return command_message("no such sheet");
    with_list(*sheet, kind, [&](auto& list) {
      // Searched again in the session's own list, since the position found above belongs to the
      // shared sheet.
      auto it = std::find_if(list.begin(), list.end(), [&](const auto& o) { return o.id == *id; });
      if (it != list.end()) {
        move_in_stacking_order(list, static_cast<std::size_t>(it - list.begin()), direction, all_the_way);
      }
    });
    return JsonValue();
  });
}

// Aligns to the box that encloses all chosen objects, not to the first one. Boxes at x 10, width
// 20 and x 50, width 40 give left 10, right 90 and centre 50; "right" puts them at 70 and 50,
// "center" at 40 and 30.
CommandResult align_objects(EngineState& state, const std::string& kind, const std::vector<uint32_t>& ids,
                            const std::string& align) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const std::size_t sheet_index = window->workbook->active_sheet;
  // Fewer than two objects to align change nothing: no edit is made.
  if (const Sheet* shared = window->workbook->sheet(sheet_index)) {
    // Counts objects in the list, not entries in `ids`, so a repeated or unknown id does not help
    // to reach two.
    const std::size_t found = with_list(*shared, kind, [&](const auto& list) {
      return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [&](const auto& o) {
        return std::find(ids.begin(), ids.end(), o.id) != ids.end();
      }));
    });
    if (found < 2) return JsonValue();
  }
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    const Sheet* shared = session.workbook.sheet(sheet_index);
    if (shared == nullptr) return command_message("no such sheet");
    std::vector<std::pair<uint32_t, Anchor>> chosen;
    with_list(*shared, kind, [&](const auto& list) {
      for (const auto& o : list) {
        if (std::find(ids.begin(), ids.end(), o.id) != ids.end()) chosen.emplace_back(o.id, o.anchor);
      }
    });
    const std::vector<ObjectPosition> boxes = object_positions(chosen, *shared, nullptr);
    // Checked again on the measured boxes, as the next lines read boxes[0].
    if (boxes.size() < 2) return JsonValue();
    double left = boxes[0].x, right = boxes[0].x + boxes[0].width, top = boxes[0].y,
           bottom = boxes[0].y + boxes[0].height;
    for (const ObjectPosition& b : boxes) {
      left = std::min(left, b.x);
      right = std::max(right, b.x + b.width);
      top = std::min(top, b.y);
      bottom = std::max(bottom, b.y + b.height);
    }
    const double centre = (left + right) * 0.5, middle = (top + bottom) * 0.5;
    Sheet* sheet = session.sheet_mut(sheet_index);
    // Measured on the sheet before the change; the offsets below read the
    // same row and column sizes, which this command does not change.
    with_list(*sheet, kind, [&](auto& list) {
      for (auto& o : list) {
        auto b = std::find_if(boxes.begin(), boxes.end(), [&](const ObjectPosition& x) { return x.id == o.id; });
        if (b == boxes.end()) continue;
        const double w = b->width, h = b->height;
        double x = b->x, y = b->y;
        if (align == "left") {
          x = left;
        } else if (align == "right") {
          x = right - w;
        } else if (align == "center") {
          x = centre - w * 0.5;
        } else if (align == "top") {
          y = top;
        } else if (align == "bottom") {
          y = bottom - h;
        } else {
          // Takes "middle" and also every word not matched above.
          y = middle - h * 0.5;
        }
        // The cell must be set before the offsets, which are measured from its corner: if x is 130
        // and the column found starts at 100, dx becomes 30. Both axes are rewritten, the one not
        // aligned from its old position.
        o.anchor.cell.row = sheet->row_at_offset(y);
        o.anchor.cell.col = sheet->column_at_offset(x);
        o.anchor.dx = static_cast<float>(x - sheet->column_offset(o.anchor.cell.col));
        o.anchor.dy = static_cast<float>(y - sheet->row_offset(o.anchor.cell.row));
      }
    });
    return JsonValue();
  });
}

}  // namespace

CommandResult bring_forward_command(EngineState& state, const JsonValue& params) {
  return reorder(state, params, Direction::Forward);
}

CommandResult send_backward_command(EngineState& state, const JsonValue& params) {
  return reorder(state, params, Direction::Backward);
}

CommandResult align_command(EngineState& state, const JsonValue& params) {
  std::vector<uint32_t> ids;
  if (const JsonValue* list = param_value(params, "ids"); list != nullptr && list->is_array()) {
    for (const JsonValue& v : *list) {
      // Accepts non-negative integers stored as signed or unsigned; other entries are dropped
      // without an error.
      if (v.is_number_unsigned() || (v.is_number_integer() && v.get<int64_t>() >= 0)) {
        ids.push_back(static_cast<uint32_t>(v.get<uint64_t>()));
      }
    }
  }
  const std::string align(param_str(params, "align").value_or("left"));
  return align_objects(state, kind_of(params), ids, align);
}

CommandResult arrange_group_command(EngineState& state, const JsonValue& params) {
  // Works on a copy because the parameters are const, and starts from an empty object if they are
  // not one, so that the key can be set. An `align` given by the caller is overwritten.
  JsonValue copy = params.is_object() ? params : JsonValue::object();
  copy["align"] = "left";
  return align_command(state, copy);
}

CommandResult rotate_command(EngineState& state, const JsonValue& params) {
  const std::optional<uint32_t> id = param_u32(params, "id");
  return run_active_sheet_edit(state, [&](EditSession& session, std::size_t sheet_index,
                                          const Sheet& shared) -> CommandResult {
    // A result equal to the list's size means that no shape was found.
    const std::size_t at = shape_position(shared.shapes, id);
    if (at == shared.shapes.size()) return invalid_params("shape", "no such shape");
    Anchor& anchor = session.sheet_mut(sheet_index)->shapes[at].anchor;
    // Only the size changes; the anchor's cell and offsets stay. A shape of 120 by 40 becomes 40
    // by 120, and a second call restores it.
    std::swap(anchor.width, anchor.height);
    return JsonValue();
  });
}

CommandResult selection_pane_command(EngineState& state, const JsonValue&) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Sheet* sheet = window->workbook->sheet(window->workbook->active_sheet);
  if (sheet == nullptr) return no_workbook();
  JsonValue out = JsonValue::array();
  const auto entry = [](std::string_view kind, uint32_t id, std::string name, const Anchor& anchor) {
    JsonValue e = JsonValue::object();
    e["kind"] = std::string(kind);
    e["id"] = id;
    e["name"] = std::move(name);
    e["at"] = anchor.cell.to_a1();
    e["anchorMode"] = command_word(anchor.mode);
    return e;
  };
  // Shapes come first, then images, then charts, each in its list's order, so the result gives
  // stacking order within a kind only.
  for (const Shape& s : sheet->shapes) {
    out.push_back(entry("shape", s.id, std::string(enum_name(s.kind)) + " " + std::to_string(s.id), s.anchor));
  }
  for (const Image& i : sheet->images) out.push_back(entry("image", i.id, "Picture " + std::to_string(i.id), i.anchor));
  for (const Chart& c : sheet->charts) {
    JsonValue e = entry("chart", c.id, "Chart " + std::to_string(c.id), c.anchor);
    // Charts always carry a `title` key, null when there is none, since `name` is made from the
    // id.
    e["title"] = c.title ? JsonValue(*c.title) : JsonValue(nullptr);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace tavix
