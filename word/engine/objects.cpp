// The object selection and the object edit shared by the object commands.
#include "word/doc/drawing.h"
#include "word/engine/detail/objects.h"

#include <algorithm>
#include <utility>

#include "word/formats/flow_model.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/json/doc_json_records.h"
#include "word/json/doc_json_value.h"
#include "word/engine/story_objects.h"

namespace tavix::word {

namespace {

// The titles end up in the names built by selection_pane_entry. The switch has no default label,
// so a compiler that warns about unhandled enumerators can point out a newly added kind.
const char* objects_shape_kind_title(ShapeKind kind) {
  switch (kind) {
    case ShapeKind::Rectangle: return "Rectangle";
    case ShapeKind::RoundedRectangle: return "RoundedRectangle";
    case ShapeKind::Ellipse: return "Ellipse";
    case ShapeKind::FlowchartOr: return "FlowchartOr";
    case ShapeKind::Triangle: return "Triangle";
    case ShapeKind::RightTriangle: return "RightTriangle";
    case ShapeKind::Diamond: return "Diamond";
    case ShapeKind::Line: return "Line";
    case ShapeKind::Arrow: return "Arrow";
    case ShapeKind::Star: return "Star";
    case ShapeKind::Heart: return "Heart";
    case ShapeKind::TextBox: return "TextBox";
    case ShapeKind::Freeform: return "Freeform";
    case ShapeKind::StraightConnector: return "StraightConnector";
    case ShapeKind::ElbowConnector: return "ElbowConnector";
    case ShapeKind::CurvedConnector: return "CurvedConnector";
  }
  return "Shape";
}

// The drawing object whose marker starts at `pos`, when its paragraph resolves.
const InlineObject* objects_drawing_at(const Document& doc, const Pos& pos) {
  const Paragraph* p = doc.paragraph_at(pos);
  // The bound is tested before the cast, so that a 64-bit offset can't be narrowed to a valid one
  // where size_t is smaller.
  if (!p || pos.off > p->text.size()) return nullptr;
  const InlineObject* obj = p->object_at(static_cast<std::size_t>(pos.off));
  return obj && is_drawing_object(*obj) ? obj : nullptr;
}

}  // namespace

// Selection, pane and object edits all use this test to pass over other inline objects, such as
// fields. A kind added here also needs a branch in drawing_object_size, which would report 0 by 0,
// and in selection_pane_entry, which would call it a group.
bool is_drawing_object(const InlineObject& obj) {
  return obj.is<InlineObject::Image>() || obj.is<InlineObject::Graphic>() || obj.is<InlineObject::Shape>() ||
         obj.is<InlineObject::Group>();
}

const Part* text_box_part(const Document& doc, std::uint32_t id) {
  const auto& parts = std::as_const(doc.parts);
  const auto it = parts.find(id);
  return it != parts.get().end() && it->second.kind == PartKind::textBox ? &it->second : nullptr;
}

CommandResult object_result(const InlineObject& obj) {
  auto value = serialize_value(obj);
  if (!value) return std::unexpected(SessionError::failed(value.error()));
  JsonValue out = JsonValue::object();
  out["object"] = std::move(*value);
  return out;
}

bool in_text_box(const Document& doc, StoryRef story) { return !story.is_body() && text_box_part(doc, story.part); }

std::pair<float, float> drawing_object_size(const InlineObject& obj) {
  if (auto* o = obj.as<InlineObject::Image>()) return {o->w, o->h};
  if (auto* o = obj.as<InlineObject::Graphic>()) return {o->w, o->h};
  if (auto* o = obj.as<InlineObject::Shape>()) return {o->w, o->h};
  if (auto* o = obj.as<InlineObject::Group>()) return {o->w, o->h};
  return {0.0f, 0.0f};
}

bool is_drawing_canvas(const InlineObject& obj) {
  const auto* g = obj.as<InlineObject::Group>();
  return g && g->canvas.has_value();
}

// `index` counts from 0 and the number in the name from 1, whatever the kind: a rectangle at index
// 0 and a picture at index 1 are "Rectangle 1" and "Picture 2". A picture with alternative text is
// named by that text instead. An object without a float anchor is reported as not hidden.
JsonValue selection_pane_entry(std::size_t index, const InlineObject& obj, const Pos& pos) {
  const std::string number = std::to_string(index + 1);
  std::string kind, name;
  if (auto* img = obj.as<InlineObject::Image>()) {
    kind = "picture";
    name = img->alt.empty() ? "Picture " + number : img->alt;
  } else if (auto* gr = obj.as<InlineObject::Graphic>()) {
    kind = "graphic";
    // A graphic object without its content is listed as a chart.
    const GraphicKind gk = gr->graphic ? gr->graphic->kind : GraphicKind::Chart;
    name = std::string(gk == GraphicKind::Chart ? "Chart" : gk == GraphicKind::Diagram ? "Diagram" : "Ink") + " " + number;
  } else if (auto* sh = obj.as<InlineObject::Shape>()) {
    kind = "shape";
    name = std::string(objects_shape_kind_title(sh->kind)) + " " + number;
  } else {
    kind = "group";
    name = "Group " + number;
  }
  const auto [w, h] = drawing_object_size(obj);
  const Float* f = obj.float_anchor();
  JsonValue entry = JsonValue::object();
  entry["index"] = index;
  entry["kind"] = kind;
  entry["name"] = name;
  entry["pos"] = pos_to_json(pos);
  entry["size"] = JsonValue::array({w, h});
  entry["hidden"] = f ? f->hidden : false;
  return entry;
}

std::optional<std::pair<float, float>> picture_bytes_natural_size(std::span<const std::uint8_t> bytes) {
  const auto px = formats::picture_pixel_size(bytes);
  if (!px) return std::nullopt;
  // Pixels are scaled by 0.75, so a picture of 400 by 200 pixels gives 300 by 150.
  return std::pair{static_cast<float>(px->first) * 0.75f, static_cast<float>(px->second) * 0.75f};
}

std::string_view picture_extension_for_bytes(std::span<const std::uint8_t> b) {
  // The signature tests below read up to the fourth byte, so shorter data must leave here. It gets
  // the same answer as an unknown signature.
  if (b.size() < 4) return "png";
  if (b[0] == 'B' && b[1] == 'M') return "bmp";
  if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return "gif";
  if ((b[0] == 'I' && b[1] == 'I' && b[2] == '*' && b[3] == 0) || (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == '*')) {
    return "tiff";
  }
  if (b[0] == 'R' && b[1] == 'I' && b[2] == 'F' && b[3] == 'F') return "webp";
  if (b[0] == 0xFF && b[1] == 0xD8) return "jpeg";
  return "png";
}

// ---------------------------------------------------------------------------
// The selection

std::vector<ObjectRecord> Session::objects_in_selection(std::size_t limit) const {
  std::vector<ObjectRecord> out;
  if (limit == 0) return out;
  // A bare caret yields at most one object, one that touches it. A range yields the drawings whose
  // markers start inside it, in document order, until `limit` is reached.
  const auto [start, end] = state().selection.ordered();
  if (start == end) {
    const Paragraph* p = state().document.paragraph_at(start);
    if (!p) return out;
    // The object ending at the caret wins over the one starting at it.
    constexpr std::uint64_t kNone = ~std::uint64_t{0};
    // Without the kNone guard, a caret nearer to the paragraph's start than one marker's length
    // would wrap the unsigned subtraction round to a huge offset.
    for (const std::uint64_t off : {start.off >= kObjectMarkerBytes ? start.off - kObjectMarkerBytes : kNone, start.off}) {
      if (off == kNone || off > p->text.size()) continue;
      const InlineObject* obj = p->object_at(static_cast<std::size_t>(off));
      if (obj && is_drawing_object(*obj)) {
        out.push_back(ObjectRecord{Pos{start.story, start.path, off}, *obj});
        return out;
      }
    }
    return out;
  }
  if (!(start.story == end.story)) return out;
  for (const IndexPath& path : state().document.paragraphs_in_range(start, end)) {
    const Paragraph* p = state().document.paragraph_at_path(start.story, path);
    if (!p) continue;
    // Only the first and last paragraphs are clipped; those between count in full. The end is
    // exclusive, so an object starting exactly there isn't selected.
    const bool first = path == start.path, last = path == end.path;
    for (const std::size_t off : p->object_offsets()) {
      if (first && off < start.off) continue;
      if (last && off >= end.off) break;
      const InlineObject* obj = p->object_at(off);
      if (!obj || !is_drawing_object(*obj)) continue;
      out.push_back(ObjectRecord{Pos{start.story, path, off}, *obj});
      if (out.size() >= limit) return out;
    }
  }
  return out;
}

std::optional<ObjectRecord> Session::primary_selected_object() const {
  auto found = objects_in_selection(1);
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

// Stricter than primary_selected_object: the selection must cover exactly one object marker. A
// caret beside an object, or a range that also holds text, gives nothing here.
std::optional<ObjectRecord> Session::selected_object() const {
  const auto [start, end] = state().selection.ordered();
  if (!(start.story == end.story) || start.path != end.path || end.off != start.off + kObjectMarkerBytes) {
    return std::nullopt;
  }
  const InlineObject* obj = objects_drawing_at(state().document, start);
  if (!obj) return std::nullopt;
  return ObjectRecord{start, *obj};
}

// The exactly selected object comes first and the added ones follow. Without it the list is empty,
// whatever `added_objects` holds. Added positions that repeat or no longer lead to a drawing are
// passed over, so stale entries do no harm.
std::vector<Pos> Session::selected_objects() const {
  std::vector<Pos> out;
  auto sel = selected_object();
  if (!sel) return out;
  out.push_back(sel->pos);
  for (const Pos& p : state_->added_objects) {
    if (std::any_of(out.begin(), out.end(), [&](const Pos& q) { return p == q; })) continue;
    if (objects_drawing_at(state().document, p)) out.push_back(p);
  }
  return out;
}

std::vector<ObjectRecord> Session::selection_pane_objects() const {
  std::vector<ObjectRecord> out;
  visit_story_objects(state().document, StoryRef::body(), [&](const Paragraph&, const Pos& at, const InlineObject& obj) {
    if (is_drawing_object(obj)) out.push_back(ObjectRecord{at, obj});
  });
  return out;
}

// A selected shape that owns a text box wins; otherwise the text box the focus is in counts. A
// selected shape without a story therefore still finds the text box around it. In both cases the
// position returned is the start of the shape's marker.
std::optional<std::pair<Pos, std::uint32_t>> Session::selected_text_box() const {
  const auto is_text_box = [&](std::uint32_t id) { return text_box_part(state().document, id) != nullptr; };
  if (auto primary = primary_selected_object()) {
    if (auto* sh = primary->object.as<InlineObject::Shape>(); sh && sh->story && is_text_box(*sh->story)) {
      return std::pair{primary->pos, *sh->story};
    }
  }
  const StoryRef focus = state().selection.focus.story;
  if (!focus.is_body() && is_text_box(focus.part)) {
    auto anchor = state().document.text_box_anchor(focus.part);
    // The anchor lies just after the marker, so one marker length is taken off to reach its start.
    // The test keeps that subtraction from wrapping below zero.
    if (!anchor || anchor->off < kObjectMarkerBytes) return std::nullopt;
    anchor->off -= kObjectMarkerBytes;
    return std::pair{*anchor, focus.part};
  }
  return std::nullopt;
}

std::optional<std::pair<float, float>> Session::media_natural_size(std::string_view media) const {
  std::string name(media);
  // A picture with a recorded original is measured by that original. The lookup is a single step,
  // and if the original isn't among the media there is no falling back to the current picture.
  if (auto it = state_->picture_originals.find(name); it != state_->picture_originals.end()) name = it->second;
  auto it = state().document.media.find(name);
  if (it == state().document.media.end() || !it->second) return std::nullopt;
  return picture_bytes_natural_size(*it->second);
}

std::optional<std::pair<float, float>> Session::picture_original_size(const InlineObject& obj) const {
  const auto* img = obj.as<InlineObject::Image>();
  if (!img) return std::nullopt;
  auto natural = media_natural_size(img->media);
  if (!natural) return std::nullopt;
  // Crop entries are fractions, 0 and 2 taken off the width, 1 and 3 off the height: 300 by 150
  // with 0.25 in entries 0 and 2 gives 150 by 150. At least a tenth of each side is kept, so the
  // size can't reach zero or turn negative.
  const auto& c = img->crop;
  return std::pair{natural->first * std::max(1.0f - c[0] - c[2], 0.1f),
                   natural->second * std::max(1.0f - c[1] - c[3], 0.1f)};
}

// ---------------------------------------------------------------------------
// The object edit

CommandResult Session::edit_object_at(const Pos& pos, const std::function<void(InlineObject&)>& change) {
  // The position is resolved anew because it may come from an earlier lookup, and the change is
  // made on the document's own object. The layout isn't invalidated here, so callers must see to
  // that. If the result can't be serialized, an error comes back with the change already made.
  auto para = state().document.paragraph_at_or_err(pos);
  if (!para) return std::unexpected(SessionError::from_edit(para.error()));
  InlineObject* obj = pos.off <= (*para)->text.size() ? (*para)->object_at_mut(static_cast<std::size_t>(pos.off)) : nullptr;
  if (!obj || !is_drawing_object(*obj)) return std::unexpected(SessionError::failed("object vanished"));
  change(*obj);
  (*para)->renew_rev();
  return object_result(*obj);
}

// Replaces an alignment by the fixed offset at which the object is laid out now, so that it can be
// moved from there. The layout must be read before the edit, while the alignment still holds. An
// object that is inline or has no alignment is left alone and counts as success.
std::expected<void, SessionError> Session::pin_object_alignment() {
  auto primary = primary_selected_object();
  if (!primary) return std::unexpected(SessionError::not_available("no picture or shape selected"));
  const Float* f = primary->object.float_anchor();
  if (!f || (!f->h_align && !f->v_align)) return {};
  const auto laid = layout();
  auto placed = laid ? laid->find_object(primary->pos, state().pointer_page) : std::nullopt;
  if (!placed) return std::unexpected(SessionError::failed("the object isn't laid out"));
  const auto& item = placed->item;
  auto done = edit_object_at(primary->pos, [&](InlineObject& obj) {
    Float* a = obj.float_anchor();
    // Each axis is converted on its own. An object laid out at x 200 with its origin at 72 gets
    // the offset 128 relative to the column; an axis without alignment keeps its values.
    if (a->h_align) {
      a->h_align.reset();
      a->h_rel = RelativeFrom::Column;
      a->x = std::clamp(item.rect.x - item.origin.first, -4000.0f, 4000.0f);
    }
    if (a->v_align) {
      a->v_align.reset();
      a->v_rel = RelativeFrom::Paragraph;
      a->y = std::clamp(item.rect.y - item.origin.second, -4000.0f, 4000.0f);
    }
  });
  if (!done) return std::unexpected(done.error());
  invalidate_layout();
  return {};
}

CommandResult Session::edit_primary_object(const std::function<void(InlineObject&)>& change) {
  auto primary = primary_selected_object();
  if (!primary) return std::unexpected(SessionError::not_available("no picture or shape selected"));
  return edit_object_at(primary->pos, change);
}

// Returns a copy, since `primary` is local and a pointer into it wouldn't outlive the call. Only
// the primary object is looked at, so a graphic after a selected picture isn't found.
std::optional<InlineObject::Graphic> selected_graphic(const Session& s) {
  const auto primary = s.primary_selected_object();
  const auto* g = primary ? primary->object.as<InlineObject::Graphic>() : nullptr;
  if (!g) return std::nullopt;
  return *g;
}

// The caret's properties are read before the deletion, which may change what is at the caret. The
// pair holds the positions before and after the new object. If the insertion fails, the deletion
// isn't undone here.
std::expected<std::pair<Pos, Pos>, SessionError> put_object_in_selection(Session& s, InlineObject object) {
  const CharProps props = s.caret_char_props();
  auto at = s.delete_selection();
  if (!at) return std::unexpected(at.error());
  auto after = s.state().document.insert_object(*at, std::move(object), props);
  if (!after) return std::unexpected(SessionError::from_edit(after.error()));
  return std::pair{*at, *after};
}

}  // namespace tavix::word
