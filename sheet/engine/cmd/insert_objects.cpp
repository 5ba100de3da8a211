/*
 * Carries out the commands that put pictures, shapes, icons, text boxes, links and symbols into a
 * sheet, and those that move, delete, re-anchor or open them afterwards. A handler reads its JSON
 * parameters and checks them against the active window's read-only sheet, so that bad input is
 * refused before an edit starts. The change itself is made in a callback given to an edit helper,
 * which looks the sheet or object up again in its writable form. Picture and link insertion queue
 * a dialog request when their main input is absent, while symbols and in-workbook links hand over
 * to other commands by id. The record table at the end binds command ids to these handlers.
 */
#include "sheet/engine/cmd/insert_objects.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "sheet/core/text.h"
#include "common/text/utf8.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/format.h"
#include "sheet/engine/cmd/format_handlers.h"
#include "sheet/engine/detail/command_words.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/detail/services.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/file_access.h"
#include "sheet/engine/list_filters.h"
#include "sheet/engine/params.h"
#include "common/image/image_decode.h"

namespace tavix {

namespace {

constexpr std::string_view kPicture = "insert.picture";
// 64 * 2^20 = 67,108,864 bytes. Pictures over the cells may be larger than cell pictures because
// inserting them reads only their header, while a cell picture is fully decoded first.
constexpr uint64_t kMaxFloatingPictureBytes = 64ull << 20;
constexpr uint64_t kMaxCellPictureBytes = 16ull << 20;
// Compared with `utf8::count`, not with the byte length, so text made of multi-byte characters
// gets the same allowance as plain ASCII. The error text in the setText command repeats this
// number and must change with it.
constexpr std::size_t kMaxTextBoxChars = 32'767;

// --- shared steps

// The anchor cell under `at` on the active sheet, else the active cell.
std::expected<CellRef, std::string> anchor_cell(const EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  // The result has three outcomes: an error for a bad `at`, an empty optional when none was given,
  // or a cell. Only the empty optional falls back to the active cell; a bad address is reported,
  // not replaced.
  auto cell = param_cell_named(state, params, "at", window->workbook->active_sheet);
  if (!cell) return std::unexpected(std::move(cell.error()));
  return cell->value_or(window->active_cell);
}

JsonValue id_result(std::string_view key, uint32_t id) {
  JsonValue out = JsonValue::object();
  out[std::string(key)] = id;
  return out;
}

// A non-negative JSON integer as an object id; ids never reach 2^32 - 1, so
// the larger values that `param_u32` caps there match nothing.
std::optional<uint32_t> param_object_id(const JsonValue& params) { return param_u32(params, "id"); }

// The object a command names: `id` (required) and `kind` ("" when absent).
struct ObjectTarget {
  uint32_t id = 0;
  std::string kind;
};

// `kind` is not checked here, and callers treat an empty or unknown one differently: `find_anchor`
// matches nothing, while the delete command looks among the shapes.
std::expected<ObjectTarget, std::string> read_object_target(const JsonValue& params, std::string_view command_id) {
  const std::optional<uint32_t> id = param_object_id(params);
  if (!id) return invalid_params(command_id, missing_param_detail("id"));
  return ObjectTarget{*id, std::string(param_str(params, "kind").value_or(""))};
}

// A JSON integer from 0 to 2^32 - 1; anything else is none.
std::optional<uint32_t> strict_u32(const JsonValue* v) {
  if (v == nullptr || !v->is_number_integer()) return std::nullopt;
  // The two integer forms are read separately because a large unsigned value fetched as int64
  // could turn negative. The limits are the same either way: 4294967295 is accepted, 4294967296
  // and -1 are not.
  if (v->is_number_unsigned()) {
    const uint64_t u = v->get<uint64_t>();
    if (u > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return static_cast<uint32_t>(u);
  }
  const int64_t i = v->get<int64_t>();
  if (i < 0 || i > int64_t(std::numeric_limits<uint32_t>::max())) return std::nullopt;
  return static_cast<uint32_t>(i);
}

// Returns a pointer into the vector, valid only until the list is changed. Null means that no
// element has this id.
template <class T>
T* find_by_id(std::vector<T>& list, uint32_t id) {
  auto it = std::find_if(list.begin(), list.end(), [&](const T& o) { return o.id == id; });
  return it == list.end() ? nullptr : &*it;
}

// The anchor of the object of that kind and id on the sheet, or null. Only
// the four list words name a list; slicers only where the command takes them.
template <class S>
auto find_anchor(S& sheet, std::string_view kind, uint32_t id, bool slicers) -> decltype(&sheet.charts[0].anchor) {
  const auto in = [&](auto& list) -> decltype(&sheet.charts[0].anchor) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& o) { return o.id == id; });
    return it == list.end() ? nullptr : &it->anchor;
  };
  if (kind == "chart") return in(sheet.charts);
  if (kind == "image") return in(sheet.images);
  if (kind == "shape") return in(sheet.shapes);
  if (slicers && kind == "slicer") return in(sheet.slicers);
  return nullptr;
}

// Runs `edit` on the anchor of the named object on the active sheet, in one
// edit; "no such object" when the sheet holds none of that kind and id.
template <class Edit>
CommandResult edit_active_sheet_anchor(EngineState& state, std::string_view command_id, const ObjectTarget& object,
                                       bool slicers, Edit&& edit) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const std::size_t sheet_index = window->workbook->active_sheet;
  const Sheet* sheet = window->workbook->sheet(sheet_index);
  if (sheet == nullptr) return no_workbook();
  // Looking first in the read-only sheet lets a wrong id fail without starting an edit.
  if (find_anchor(*sheet, object.kind, object.id, slicers) == nullptr) {
    return invalid_params(command_id, "no such object");
  }
  return run_sheet_edit(state, sheet_index, [&](EditSession&, Sheet& target) -> CommandResult {
    // The anchor found above belongs to the read-only sheet and can't be written through, so the
    // lookup is repeated on the sheet handed out for this edit.
    Anchor* anchor = find_anchor(target, object.kind, object.id, slicers);
    if (anchor == nullptr) return invalid_params(command_id, "no such object");
    return edit(*anchor);
  });
}

// --- pictures

enum class PictureFormat : uint8_t { Unknown, Png, Jpeg, Other };

// Judges by the leading bytes alone, never by a file name or the caller's `mime`. Other means a
// recognised signature that cell pictures don't accept, and Unknown means no match; the caller
// uses the difference to choose its error message. Input shorter than a signature simply doesn't
// match it.
PictureFormat guess_picture_format(std::span<const uint8_t> b) {
  const auto starts = [&](std::initializer_list<uint8_t> sig) {
    return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
  };
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return PictureFormat::Png;
  if (starts({0xFF, 0xD8, 0xFF})) return PictureFormat::Jpeg;
  if (starts({'G', 'I', 'F', '8'}) || starts({'B', 'M'}) || starts({'I', 'I', 0x2A, 0x00}) ||
      starts({'M', 'M', 0x00, 0x2A}) || starts({0x00, 0x00, 0x01, 0x00})) {
    return PictureFormat::Other;
  }
  // The size test must come first, because bytes 8 to 11 are read directly. The first four bytes
  // aren't enough by themselves, since other RIFF files begin the same way.
  if (b.size() >= 12 && starts({'R', 'I', 'F', 'F'}) && b[8] == 'W' && b[9] == 'E' && b[10] == 'B' && b[11] == 'P') {
    return PictureFormat::Other;
  }
  return PictureFormat::Unknown;
}

// Takes ownership of the bytes and stores them undecoded. The size check, type and header reading
// all come before the bytes are moved into the image, since they are gone from the parameter after
// that.
CommandResult insert_floating_picture(EngineState& state, const JsonValue& params, std::vector<uint8_t> bytes) {
  if (bytes.size() > kMaxFloatingPictureBytes) return invalid_params(kPicture, "image larger than 64 MB");
  std::string mime;
  if (auto m = param_str(params, "mime")) {
    mime = std::string(*m);
  } else {
    const bool png = bytes.size() >= 4 && bytes[0] == 0x89 && bytes[1] == 0x50 && bytes[2] == 0x4E && bytes[3] == 0x47;
    mime = png ? "image/png" : "image/jpeg";
  }
  // Only the header is read: a picture over the cells is decoded when it
  // is drawn, under the drawing code's own limits.
  const auto [px_w, px_h] = image_pixel_size(bytes).value_or(std::pair<uint32_t, uint32_t>{320, 240});
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  auto cell = anchor_cell(state, params);
  if (!cell) return std::unexpected(std::move(cell.error()));
  // Shrinks wide pictures to 640 across and never enlarges small ones. For 1280 x 960 the scale is
  // 640 / 1280 = 0.5, giving 640 x 480; for 320 x 240 it is capped at 1. Only the width counts, so
  // 600 x 3000 keeps its full height. The `max` avoids dividing by a zero width.
  const double scale = std::min(640.0 / std::max<uint32_t>(px_w, 1), 1.0);

  Image image;
  image.id = window->workbook->next_object_id();
  image.anchor.cell = *cell;
  // Width and height are taken separately, so giving just one leaves the other at its scaled value
  // and can change the proportions. With 1280 x 960 pixels and width 100, the anchor becomes 100 x
  // 480.
  image.anchor.width = static_cast<float>(param_number(params, "width").value_or(px_w * scale));
  image.anchor.height = static_cast<float>(param_number(params, "height").value_or(px_h * scale));
  // Pictures default to MoveOnly, whereas shapes and icons default to MoveAndSize. An unrecognised
  // `mode` also ends up at the default here.
  image.anchor.mode = param_anchor_mode(params).value_or(AnchorMode::MoveOnly);
  image.mime = std::move(mime);
  image.alt = std::string(param_str(params, "alt").value_or(""));
  image.data = PictureBytes(std::move(bytes));
  const std::size_t sheet = window->workbook->active_sheet;
  // Copied out because the callback moves the whole image away before it builds its reply.
  const uint32_t id = image.id;
  return run_sheet_edit(state, sheet, [&](EditSession&, Sheet& target) -> CommandResult {
    target.images.push_back(std::move(image));
    return id_result("image", id);
  });
}

// Stricter than the floating case: signature, header size and a full decode must all succeed
// before the sheet is touched. The checks run from cheap to costly, so the decode is reached only
// by pictures already known to be within the size limits.
CommandResult insert_cell_picture(EngineState& state, const JsonValue& params, std::vector<uint8_t> bytes) {
  if (bytes.size() > kMaxCellPictureBytes) return invalid_params(kPicture, "cell pictures must be at most 16 MiB");
  const PictureFormat format = guess_picture_format(bytes);
  if (format == PictureFormat::Unknown) return invalid_params(kPicture, "choose a valid PNG or JPEG picture");
  if (format == PictureFormat::Other) return invalid_params(kPicture, "cell pictures support PNG and JPEG");
  // The size comes from the header alone, so an oversized picture is
  // refused before a single pixel is allocated.
  const auto size = image_pixel_size(bytes);
  if (!size) return invalid_params(kPicture, "invalid image dimensions");
  const auto [w, h] = *size;
  // Both limits are needed: a picture of 8000 x 8000 passes the side limit but has 64 million
  // pixels. The product is taken in 64 bits so that it can't wrap around in 32, whatever the side
  // limit is set to.
  if (w == 0 || h == 0 || w > kCellPictureMaxSide || h > kCellPictureMaxSide ||
      uint64_t(w) * h > kCellPictureMaxPixels) {
    return invalid_params(kPicture, "cell pictures are limited to 8192 pixels per side and 16 million pixels");
  }
  // One full decode under the same limits (16 million RGBA pixels stay
  // below 64 MiB) proves the picture can be shown; the pixels are dropped.
  const ImageLimits limits{kCellPictureMaxSide, kCellPictureMaxPixels};
  // The decoder follows the detected signature, so a wrong `mime` from the caller has no
  // influence.
  const bool decoded = format == PictureFormat::Png ? decode_png_rgba(bytes, limits).has_value()
                                                    : decode_jpeg_rgba(bytes, limits).has_value();
  if (!decoded) return invalid_params(kPicture, "picture cannot be decoded within the 64 MiB limit");

  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const std::size_t sheet_index = window->workbook->active_sheet;
  const Sheet* sheet = window->workbook->sheet(sheet_index);
  if (sheet == nullptr) return no_workbook();
  CellRef cell = window->active_cell;
  if (auto at = param_str(params, "at")) {
    auto parsed = parse_cell_ref(*at);
    if (!parsed) return invalid_params(kPicture, "invalid cell address");
    cell = *parsed;
  }
  // A merged area holds its content in its first cell, so any address inside it is redirected
  // there. This must precede the protection check, so that the cell tested is the one that will be
  // written.
  if (auto merged = sheet->merge_at(cell.row, cell.col)) cell = merged->start;
  // Refused only if all three hold: the sheet is protected, the cell's style is locked, and
  // `check_locked_cell_edit` doesn't grant it with the window's unlocked ranges. An unlocked cell
  // on a protected sheet still takes a picture.
  if (sheet->protection && window->workbook->styles->get(sheet->style_id_at(cell.row, cell.col)).protection.locked &&
      !check_locked_cell_edit(*sheet, cell.row, cell.col, window->unlocked_ranges)) {
    return command_message("The cell you're trying to change is on a protected sheet.");
  }
  auto picture = std::make_shared<CellPicture>();
  picture->data = std::move(bytes);
  // Set from the detected format; the `mime` parameter is used only for pictures over the cells.
  picture->mime = format == PictureFormat::Png ? "image/png" : "image/jpeg";
  picture->alt = std::string(param_str(params, "alt").value_or(""));
  return run_sheet_edit(state, sheet_index, [&](EditSession& session, Sheet& target) -> CommandResult {
    target.place_picture(cell.row, cell.col, std::move(picture));
    // This placement changes a cell, so the cell is reported to the session; the callbacks that
    // only append an image or shape have no cell to report.
    session.mark_changed(sheet_index, cell.row, cell.col);
    JsonValue out = JsonValue::object();
    out["cell"] = cell.to_a1();
    out["placement"] = "cell";
    return out;
  });
}

// Settles the placement, obtains the bytes and passes them on by move. `base64` wins over `path`
// when both are given.
CommandResult insert_picture_command(EngineState& state, const JsonValue& params) {
  std::string placement = "overCells";
  // Checked before any data is read, so the dialog request below can only carry one of the two
  // valid words.
  if (auto p = param_str(params, "placement")) {
    if (*p != "cell" && *p != "overCells") return invalid_params(kPicture, "placement must be cell or overCells");
    placement = std::string(*p);
  }
  std::vector<uint8_t> bytes;
  if (auto text = param_str(params, "base64")) {
    auto decoded = base64_decode_lenient(*text);
    if (!decoded) return invalid_params(kPicture, "invalid base64");
    bytes = std::move(*decoded);
  } else if (auto path = param_str(params, "path")) {
    auto read = read_file_limited(std::string(*path));
    if (!read) return std::unexpected(std::move(read.error()));
    bytes = std::move(*read);
  } else {
    // With neither data nor path, the user is asked to choose a picture. The command succeeds with
    // an empty result and the sheet stays as it is; the placement goes along so that the dialog
    // can keep it.
    JsonValue args = JsonValue::object();
    args["placement"] = placement;
    state.ui_requests.push_back(UiRequest::dialog("insertPicture", std::move(args)));
    return JsonValue();
  }
  if (placement == "cell") return insert_cell_picture(state, params, std::move(bytes));
  return insert_floating_picture(state, params, std::move(bytes));
}

// --- shapes, icons, text boxes

ShapeType shape_kind_from_text(std::optional<std::string_view> kind) {
  if (!kind) return ShapeType::Rectangle;
  if (*kind == "ellipse" || *kind == "oval") return ShapeType::Ellipse;
  if (*kind == "line") return ShapeType::Line;
  if (*kind == "arrow") return ShapeType::Arrow;
  if (*kind == "textBox") return ShapeType::TextBox;
  if (*kind == "triangle") return ShapeType::Triangle;
  if (*kind == "roundedRectangle") return ShapeType::RoundedRectangle;
  return ShapeType::Rectangle;
}

// The last step shared by shapes, text boxes and icons. The caller must already have set the id
// and anchor; here the shape is only appended, and its id returned.
CommandResult add_shape(EngineState& state, Shape shape) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const std::size_t sheet = window->workbook->active_sheet;
  // Read before the callback moves the shape into the list, as the reply still needs it.
  const uint32_t id = shape.id;
  return run_sheet_edit(state, sheet, [&](EditSession&, Sheet& target) -> CommandResult {
    target.shapes.push_back(std::move(shape));
    return id_result("shape", id);
  });
}

// Takes the shape type as an argument instead of reading `kind` itself, which lets the text box
// command reuse it while ignoring that parameter.
CommandResult shape_from_params(EngineState& state, const JsonValue& params, ShapeType kind) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  auto cell = anchor_cell(state, params);
  if (!cell) return std::unexpected(std::move(cell.error()));
  const bool text_box = kind == ShapeType::TextBox;
  Shape shape;
  shape.id = window->workbook->next_object_id();
  shape.kind = kind;
  shape.anchor.cell = *cell;
  shape.anchor.width = static_cast<float>(param_number(params, "width").value_or(144));
  // A line gets height 0 by default, which makes it horizontal; the other types start at 144 x 96.
  shape.anchor.height = static_cast<float>(param_number(params, "height").value_or(kind == ShapeType::Line ? 0 : 96));
  shape.anchor.mode = param_anchor_mode(params).value_or(AnchorMode::MoveAndSize);
  // A fill or line that is absent or can't be parsed gets the default: fixed white and grey for a
  // text box, theme colours for the other shapes, so that those follow the workbook's theme.
  shape.fill = parse_color_param(param_value(params, "fill"))
                   .value_or(text_box ? Color::from_rgb(0xFFFFFF) : Color::from_theme(4, 0));
  shape.line = parse_color_param(param_value(params, "line"))
                   .value_or(text_box ? Color::from_rgb(0x808080) : Color::from_theme(4, -250));
  shape.text = std::string(param_str(params, "text").value_or(""));
  return add_shape(state, std::move(shape));
}

CommandResult insert_shape_command(EngineState& state, const JsonValue& params) {
  return shape_from_params(state, params, shape_kind_from_text(param_str(params, "kind")));
}

CommandResult insert_text_box_command(EngineState& state, const JsonValue& params) {
  // Whatever `kind` the caller gave, this is a text box.
  return shape_from_params(state, params, ShapeType::TextBox);
}

CommandResult insert_icon_command(EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  auto cell = anchor_cell(state, params);
  if (!cell) return std::unexpected(std::move(cell.error()));
  // One number gives both sides, so icons are square. It is clamped to 8 through 1000: a size of 4
  // becomes 8, and 5000 becomes 1000.
  const float size = static_cast<float>(std::clamp(param_number(params, "size").value_or(48), 8.0, 1000.0));
  Shape shape;
  shape.id = window->workbook->next_object_id();
  shape.kind = ShapeType::Icon;
  shape.anchor.cell = *cell;
  shape.anchor.dx = 4;
  shape.anchor.dy = 4;
  shape.anchor.width = size;
  shape.anchor.height = size;
  shape.anchor.mode = param_anchor_mode(params).value_or(AnchorMode::MoveAndSize);
  shape.fill = parse_color_param(param_value(params, "color")).value_or(Color::from_theme(1, 0));
  shape.line = Color::automatic();
  // An icon has no text of its own; the `text` field carries the name of the icon to draw.
  shape.text = std::string(param_str(params, "name").value_or("check"));
  return add_shape(state, std::move(shape));
}

CommandResult set_text_box_text_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view kId = "shape.setText";
  // Uses the strict reader because a capped id would give a misleading "no such text box"; here a
  // value out of range is reported as a bad id.
  const std::optional<uint32_t> id = strict_u32(param_value(params, "id"));
  if (!id) return invalid_params(kId, "`id` must be a text box id");
  const std::optional<std::string_view> text = param_str(params, "text");
  if (!text) return invalid_params(kId, "`text` must be a string");
  if (utf8::count(*text) > kMaxTextBoxChars) return invalid_params(kId, "`text` is longer than 32,767 characters");
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const std::size_t sheet_index = window->workbook->active_sheet;
  const Sheet* sheet = window->workbook->sheet(sheet_index);
  if (sheet == nullptr) return no_workbook();
  const auto it = std::find_if(sheet->shapes.begin(), sheet->shapes.end(), [&](const Shape& s) { return s.id == *id; });
  if (it == sheet->shapes.end()) return invalid_params(kId, "no such text box");
  if (it->kind != ShapeType::TextBox) return invalid_params(kId, "the shape is not a text box");
  // Protection is tested before the comparison below, so a protected sheet gives an error even
  // when the new text equals the old.
  if (sheet->protection) return protected_sheet_error();
  // Unchanged text returns without starting an edit.
  if (it->text == *text) return JsonValue();
  return run_sheet_edit(state, sheet_index, [&](EditSession&, Sheet& target) -> CommandResult {
    // The iterator found above points into the read-only sheet, so the shape is looked up again in
    // the writable one.
    Shape* shape = find_by_id(target.shapes, *id);
    if (shape == nullptr) return invalid_params(kId, "no such text box");
    shape->text = std::string(*text);
    return JsonValue();
  });
}

// --- drawing objects

CommandResult move_object_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view kId = "object.move";
  const auto object = read_object_target(params, kId);
  if (!object) return std::unexpected(object.error());
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  // Resolved before the edit starts, so a bad address leaves the object fully unchanged.
  auto at = param_cell_named(state, params, "at", window->workbook->active_sheet);
  if (!at) return std::unexpected(std::move(at.error()));
  return edit_active_sheet_anchor(state, kId, *object, true, [&](Anchor& anchor) -> CommandResult {
    // The outer dereference is for the expected, the inner one for the optional. A parameter that
    // is absent leaves its field alone, so a call can resize without moving or shift only `dx`.
    if (*at) anchor.cell = **at;
    if (auto dx = param_number(params, "dx")) anchor.dx = static_cast<float>(*dx);
    if (auto dy = param_number(params, "dy")) anchor.dy = static_cast<float>(*dy);
    // Width is kept between 1 and 10000, but height may be 0 because a horizontal line has none. A
    // width of 0 becomes 1, and a height of 20000 becomes 10000.
    if (auto w = param_number(params, "width")) anchor.width = static_cast<float>(std::clamp(*w, 1.0, 10000.0));
    if (auto h = param_number(params, "height")) anchor.height = static_cast<float>(std::clamp(*h, 0.0, 10000.0));
    return JsonValue();
  });
}

CommandResult delete_object_command(EngineState& state, const JsonValue& params) {
  const auto object = read_object_target(params, "object.delete");
  if (!object) return std::unexpected(object.error());
  const uint32_t id = object->id;
  const std::string& kind = object->kind;
  // The callback gets the read-only sheet next to the session. Each branch looks there first and
  // calls `sheet_mut` only on a match. An id that isn't found still returns success, unlike the
  // move command, so deleting twice is no error.
  return run_active_sheet_edit(state, [&](EditSession& session, std::size_t sheet_index,
                                          const Sheet& shared) -> CommandResult {
    const auto with_id = [&](const auto& o) { return o.id == id; };
    // Only a sheet that holds the object is written.
    if (kind == "slicer") {
      if (std::any_of(shared.slicers.begin(), shared.slicers.end(), with_id)) {
        std::erase_if(session.sheet_mut(sheet_index)->slicers, with_id);
      }
    } else if (kind == "chart") {
      if (std::any_of(shared.charts.begin(), shared.charts.end(), with_id)) {
        std::erase_if(session.sheet_mut(sheet_index)->charts, with_id);
      }
    } else if (kind == "image") {
      if (std::any_of(shared.images.begin(), shared.images.end(), with_id)) {
        remove_picture(session.sheet_mut(sheet_index)->images, id);
      }
    } else if (std::any_of(shared.shapes.begin(), shared.shapes.end(), with_id)) {
      remove_shape(session.sheet_mut(sheet_index)->shapes, id);
    }
    return JsonValue();
  });
}

CommandResult set_anchor_mode_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view kId = "object.setAnchorMode";
  const auto object = read_object_target(params, kId);
  if (!object) return std::unexpected(object.error());
  const std::string& kind = object->kind;
  // Slicers are left out here, which matches the `false` passed to the anchor helper below.
  // Checking the word first gives a clearer message than "no such object".
  if (kind != "chart" && kind != "image" && kind != "shape") {
    return invalid_params(kId, "kind must be chart, image or shape");
  }
  const std::optional<AnchorMode> mode = param_anchor_mode(params);
  // Insertion falls back to a default mode, but here the mode is the whole point of the call, so
  // an absent or unknown one is an error.
  if (!mode) return invalid_params(kId, "mode must be moveAndSize, moveOnly or absolute");
  return edit_active_sheet_anchor(state, kId, *object, false, [&](Anchor& anchor) -> CommandResult {
    anchor.mode = *mode;
    JsonValue out = JsonValue::object();
    // The reply names the stored mode through `command_word` instead of echoing the caller's
    // spelling, since several spellings map to one mode.
    out["mode"] = command_word(*mode);
    return out;
  });
}

// --- links

CommandResult insert_link_command(EngineState& state, const JsonValue& params) {
  auto found = param_cell_target(state, params);
  if (!found) return std::unexpected(std::move(found.error()));
  const std::size_t si = found->sheet;
  const WorkbookWindow* window = found->window;
  const CellRef cell = found->cell;

  if (param_bool(params, "remove") == std::optional<bool>(true)) {
    return run_edit(state, [&](EditSession& session) -> CommandResult {
      const Sheet* shared = session.workbook.sheet(si);
      if (shared == nullptr) return command_message("no such sheet");
      // The writable sheet is requested only if there is a link to erase. The cell's value and
      // style are left as they are.
      if (shared->hyperlinks.contains(cell)) session.sheet_mut(si)->hyperlinks.erase(cell);
      return JsonValue();
    });
  }
  const std::optional<std::string_view> target = param_str(params, "target");
  if (!target) {
    state.ui_requests.push_back(UiRequest::dialog("insertLink"));
    return JsonValue();
  }
  const std::optional<std::string_view> text = param_str(params, "text");
  const std::optional<std::string_view> tooltip = param_str(params, "tooltip");
  Hyperlink link;
  link.target = std::string(*target);
  if (tooltip) link.tooltip = std::string(*tooltip);
  // Decided once, before the edit, from the workbook as it stands, and stored with the link. Names
  // or tables added later don't change the flag.
  link.external = is_external_link_target(*window->workbook, si, *target);
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    const Sheet* shared = session.workbook.sheet(si);
    const StyleId before = shared != nullptr ? shared->style_id_at(cell.row, cell.col) : 0;
    // Builds on the style the cell has now, so it must be read before the cell is rewritten below.
    const StyleId style = style_with_hyperlink_look(session.workbook.styles.mut(), before);
    Sheet* sheet = session.sheet_mut(si);
    if (sheet == nullptr) return command_message("no such sheet");
    // Given text replaces the content; without it, an empty cell shows the target and a filled one
    // keeps its value. A cell holding 42 that is linked without `text` still holds 42 and changes
    // only its style.
    if (text || sheet->value_at(cell.row, cell.col).is_empty()) {
      // Stored as text, never read as a number or a formula.
      sheet->set_cell(cell.row, cell.col, Cell::from_value(Value::text_from_str(text ? *text : *target), style));
    } else {
      sheet->set_style_at(cell.row, cell.col, style);
    }
    session.mark_changed(si, cell.row, cell.col);
    // Assigning by key replaces a link the cell already had. The link is moved, so the callback
    // can do this only once.
    sheet->hyperlinks[cell] = std::move(link);
    return JsonValue();
  });
}

// Covers the ranges 0 to 31 and 127 to 159. A line feed (10) and 127 count as control characters,
// while a space (32) and 160 do not.
bool is_control(char32_t c) { return c < 32 || (c >= 127 && c <= 159); }

// The characters a URL scheme may contain. The rule that it must start with a letter is tested
// separately by the caller.
bool is_scheme_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '.';
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Links are handed to the desktop only after these checks, and only as an
// address request: the interface passes the text to the opener as one
// argument, never through a shell, and only for http, https and mailto.
CommandResult open_link_command(EngineState& state, const JsonValue& params) {
  std::string text;
  if (auto url = param_str(params, "url")) {
    text = std::string(*url);
  } else if (auto target = param_str(params, "target")) {
    text = std::string(*target);
  } else {
    auto found = param_cell_target(state, params);
    if (!found) return std::unexpected(std::move(found.error()));
    const CellRef cell = found->cell;
    const Sheet* sheet = found->window->workbook->sheet(found->sheet);
    if (sheet == nullptr) return command_message("There's no hyperlink in this cell.");
    const auto link = sheet->hyperlinks.find(cell);
    if (link == sheet->hyperlinks.end()) return command_message("There's no hyperlink in this cell.");
    text = link->second.target;
  }
  const std::string_view trimmed = trim_unicode(text);
  for (std::size_t i = 0; i < trimmed.size();) {
    const utf8::Decoded d = utf8::decode(trimmed, i);
    if (is_control(d.code)) return command_message("The link contains control characters.");
    // Steps by at least one byte, so a decode that reports length 0 can't loop forever.
    i += std::max<std::size_t>(d.length, 1);
  }
  // Must come before the scheme test: these forms needn't contain a colon and would otherwise be
  // passed to `edit.goTo` as if they were a reference.
  if (trimmed.starts_with("\\\\") || trimmed.starts_with("//")) {
    return command_message("Links to network locations aren't opened.");
  }
  const std::size_t colon = trimmed.find(':');
  const std::string_view scheme_part = colon == std::string_view::npos ? std::string_view() : trimmed.substr(0, colon);
  // A colon alone doesn't make a scheme. In "Sheet2!A1:B2" the part before it is "Sheet2!A1", and
  // the "!" rules it out, so the text is handled as a reference.
  const bool has_scheme = !scheme_part.empty() && is_ascii_letter(scheme_part[0]) &&
                          std::all_of(scheme_part.begin(), scheme_part.end(), is_scheme_char);
  if (has_scheme) {
    std::string scheme(scheme_part);
    // Lower-cased only for the comparison and the error message, so "HTTPS" is accepted too. The
    // request carries the trimmed text with its own capitals.
    for (char& c : scheme) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    const std::string_view rest = trimmed.substr(colon + 1);
    const bool allowed = scheme == "http" || scheme == "https" || scheme == "mailto";
    // An allowed scheme with nothing but blanks after it isn't opened and ends in the refusal
    // below.
    if (allowed && !trim_unicode(rest).empty()) {
      state.ui_requests.push_back(UiRequest::open_address(std::string(trimmed)));
      JsonValue out = JsonValue::object();
      out["opened"] = std::string(trimmed);
      return out;
    }
    return command_message("Links of type \"" + scheme +
                           ":\" aren't opened. Only http, https and mailto links are allowed.");
  }
  // Leading "#" marks are dropped because they only mark the target as internal: "#Sheet2!A1" goes
  // on as "Sheet2!A1".
  std::string_view inside = trimmed;
  while (inside.starts_with('#')) inside.remove_prefix(1);
  JsonValue go = JsonValue::object();
  go["reference"] = std::string(inside);
  return execute_command(state, "edit.goTo", std::move(go));
}

// --- symbols

CommandResult insert_symbol_command(EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Sheet* sheet = window->workbook->sheet(window->workbook->active_sheet);
  if (sheet == nullptr) return no_workbook();
  const CellRef cell = window->active_cell;
  // Takes the input text, the form `cell.set` expects back. A cell with the input "5" and the
  // character "€" is set to "5€".
  std::string input = sheet->input_text_at(cell.row, cell.col);
  input += param_str(params, "char").value_or("");
  JsonValue set = JsonValue::object();
  set["cell"] = cell.to_a1();
  set["input"] = std::move(input);
  return execute_command(state, "cell.set", std::move(set));
}

}  // namespace

// --- shared readers

std::optional<AnchorMode> param_anchor_mode(const JsonValue& params) {
  // `anchorMode` is read only when there is no `mode` text; a `mode` that isn't recognised doesn't
  // fall back to it.
  std::optional<std::string_view> text = param_str(params, "mode");
  if (!text) text = param_str(params, "anchorMode");
  if (!text) return std::nullopt;
  std::string norm;
  // Drops spaces, apostrophes, hyphens and underscores and lower-cases ASCII letters. "Don't move
  // or size" becomes "dontmoveorsize" and gives Absolute, and "two-cell" becomes "twocell" and
  // gives MoveAndSize. New spellings must be added below in this reduced form.
  for (char c : *text) {
    if (c == ' ' || c == '\'' || c == '-' || c == '_') continue;
    norm += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (norm == "moveandsize" || norm == "twocell" || norm == "moveandsizeandcells") return AnchorMode::MoveAndSize;
  if (norm == "moveonly" || norm == "onecell" || norm == "movebutdontsize" || norm == "movebutdontsizewithcells") {
    return AnchorMode::MoveOnly;
  }
  if (norm == "absolute" || norm == "none" || norm == "dontmoveorsize" || norm == "dontmoveorsizewithcells") {
    return AnchorMode::Absolute;
  }
  return std::nullopt;
}

// Returns false only for text that reads as a place in this workbook: a "#" target, a defined
// name, a table or a range. "A1:B2" and "Sheet2!A1" are internal, "Book.xlsx" is external. It
// doesn't check that the named sheet exists.
bool is_external_link_target(const Workbook& workbook, std::size_t sheet, std::string_view target) {
  const std::string_view t = trim_unicode(target);
  if (t.starts_with('#')) return false;
  // Names and tables are tried before range parsing, since neither has to look like a cell
  // address. The sheet index is passed along with the name lookup.
  if (workbook.defined_name(t, sheet) != nullptr || workbook.find_table(t)) return false;
  const std::size_t bang = t.rfind('!');
  if (bang == std::string_view::npos) return !parse_range_ref(t).has_value();
  const SheetReference split = split_sheet_reference(t);
  // A "!" with no sheet name before it isn't a reference into this workbook.
  if (!split.sheet || split.sheet->empty()) return true;
  // These characters show that the part before the "!" is a path, web address or other workbook
  // instead of a plain sheet name, even when a valid range follows.
  if (split.sheet->find_first_of("/?#*:[\\]") != std::string::npos) return true;
  return !parse_range_ref(split.rest).has_value();
}

// The id strings are the names callers use, and several are repeated in the handlers for their
// error messages, so the two must be changed together. The brace texts describe the parameters and
// need to follow whatever a handler reads.
std::vector<CommandRecord> insert_object_records() {
  const AvailabilityCheck W = requires_workbook;
  // Passed by the commands that have no keyboard shortcut; of the entries below, only the link
  // command has one.
  const std::optional<std::string_view> none;
  const std::vector<std::string_view> illustrations{"Insert", "Illustrations"};
  const std::vector<std::string_view> cf_menu{"Home", "Styles", "Conditional Formatting"};
  return {
      command_record(none, "insert.picture", "Picture", illustrations,
                     "{path? | base64?: \"...\", mime?, at?: \"B2\", width?, height?, alt?, mode?: "
                     "moveOnly|moveAndSize|absolute, placement?: cell|overCells}",
                     W, insert_picture_command, true, true),
      command_record(none, "insert.shape", "Shapes", illustrations,
                     "{kind: rectangle|roundedRectangle|ellipse|triangle|line|arrow|textBox, at?, width?, height?, "
                     "text?, fill?, line?}",
                     W, insert_shape_command, true, true),
      command_record(none, "insert.icons", "Icons", illustrations,
                     "{name: chart|table|sum|filter|lock|comment|picture|book|folder|search|calc|check|\u2026 , at?, "
                     "size?: 48, color?: hex}",
                     W, insert_icon_command, true, true),
      command_record(none, "insert.textBox", "Text Box", {"Insert", "Text"}, "{at?, width?, height?, text?}", W,
                     insert_text_box_command, true, true),
      command_record(none, "shape.setText", "Edit Text Box", {}, "{id: textBox id, text: string}", W,
                     set_text_box_text_command, true, true),
      command_record(none, "object.delete", "Delete Object", {}, "{kind: chart|image|shape, id}", W,
                     delete_object_command, true, true),
      command_record(none, "object.move", "Move Object", {},
                     "{kind: chart|image|shape, id, at?: \"C3\", dx?, dy?, width?, height?}", W, move_object_command,
                     true, true),
      command_record(none, "object.setAnchorMode", "Object Properties", {},
                     "{kind: chart|image|shape, id, mode: moveAndSize|moveOnly|absolute}", W,
                     set_anchor_mode_command, true, true),
      command_record("Cmd+K", "insert.link", "Link", {"Insert", "Links"},
                     "{cell?, target: \"https://\u2026\" | \"Book.xlsx\" | \"Sheet2!A1\" | \"mailto:\u2026\", text?, "
                     "tooltip?, remove?: bool}",
                     W, insert_link_command, true, true),
      command_record(none, "link.open", "Open Hyperlink", {},
                     "{url?: \"https://\u2026\" | \"mailto:\u2026\" | \"Sheet2!A1\", cell?} (default: the cell's "
                     "link); only http, https and mailto are opened, any other scheme is an error; the UI asks "
                     "before opening",
                     W, open_link_command, true, true),
      command_record(none, "insert.symbol", "Symbol", {"Insert", "Symbols"},
                     "{char: \"\u20AC\"} (inserted at the end of the active cell's text)", W, insert_symbol_command,
                     true, true),
      command_record(none, "home.conditionalFormat", "Conditional Formatting", {"Home", "Styles"},
                     "{range?, rule: {type: cellIs|expression|containsText|beginsWith|endsWith|blanks|noBlanks|"
                     "errors|noErrors|duplicate|unique|top10|aboveAverage|timePeriod|colorScale|dataBar|iconSet, "
                     "operator?, value?, value2?, formula?, text?, rank?, bottom?, percent?, below?, period?, "
                     "colors?: [..], color?, set?, style?: {font..fill..}|preset: lightRedFill|redText|yellowFill|"
                     "greenFill|redBorder|lightRedFillDarkRedText\u2026}}",
                     W, conditional_format_command, true, true),
      command_record(none, "home.clearRules", "Clear Rules", cf_menu, "{range?|sheet: true}", W, clear_rules_command,
                     true, true),
      command_record(none, "home.manageRules", "Manage Rules\u2026", cf_menu,
                     "{delete?: index, moveUp?: index, moveDown?: index}", W, manage_rules_command, true, true),
  };
}

}  // namespace tavix
