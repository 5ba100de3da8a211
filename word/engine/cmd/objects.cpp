// The objects family: pictures, shapes, text boxes, groups and canvases,
// their arrangement on the page, and the object selection. The records,
// their availability rules and the three selection commands live here; the
// handlers of each group of commands in cmd/objects_*.cpp.
#include <cmath>
#include <limits>

#include "word/doc/drawing.h"
#include "word/engine/command.h"
#include "word/engine/detail/objects_commands.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

namespace objects_cmd {

namespace {

// Decides when picture and shape commands are available, lists and changes the object selection,
// and appends the family's records to the command table. An availability rule reads the session
// and returns nothing when the command may run, or a message that says what to select. The
// selection is shared state in two pieces: a text selection that spans one object, and
// added_objects, which holds further positions. Pane indices and positions are both resolved to a
// position before the selection changes. The limit below caps the entries read from `objects` in
// one call.
constexpr std::size_t kMaxAddTargets = 1000;

// Charts and diagrams are held as Graphic objects, which the rules for moving and floating turn
// away with a message of their own.
bool objects_is_graphic(const ObjectRecord& r) { return r.object.is<InlineObject::Graphic>(); }

// Whether the primary selected object is of the kind: `message` when not.
template <class Kind>
std::optional<std::string_view> needs_kind(const Session& s, std::string_view message) {
  // Looks at the primary object alone; objects added to the selection do not matter. The message
  // is returned as a view, so its text must outlive the call, which the string literals given by
  // the callers do.
  const auto primary = s.primary_selected_object();
  if (!primary || !primary->object.is<Kind>()) return message;
  return std::nullopt;
}

}  // namespace

// The widest of the object rules: whatever the session reports as the primary object passes,
// charts and diagrams included.
std::optional<std::string_view> needs_object(const Session& s) {
  if (!s.primary_selected_object()) return "select a picture or shape first";
  return std::nullopt;
}

// Separates two refusals, so that the user of a chart is told that charts can't be moved instead
// of being asked to select something.
std::optional<std::string_view> needs_movable_object(const Session& s) {
  auto primary = s.primary_selected_object();
  if (!primary) return "select a picture or shape first";
  if (objects_is_graphic(*primary)) return "charts and diagrams can't be moved or resized yet";
  return std::nullopt;
}

std::optional<std::string_view> needs_picture(const Session& s) {
  return needs_kind<InlineObject::Image>(s, "select a picture first");
}

std::optional<std::string_view> needs_sizable_object(const Session& s) {
  auto primary = s.primary_selected_object();
  if (primary) {
    // A chart or SmartArt diagram may be resized although it can't be moved, so it is let through
    // before the stricter rule is asked. The inner pointer is tested first, as a Graphic may come
    // without one. A Graphic that is neither falls through and is refused.
    if (auto* g = primary->object.as<InlineObject::Graphic>(); g && g->graphic && (g->graphic->chart || g->graphic->smart_art)) {
      return std::nullopt;
    }
  }
  return needs_movable_object(s);
}

std::optional<std::string_view> needs_floating_object(const Session& s) {
  auto primary = s.primary_selected_object();
  // Tested before the anchor, so that a chart gets the message about charts, whatever its anchor
  // says.
  if (primary && objects_is_graphic(*primary)) return "charts and diagrams can't be moved or resized yet";
  const Float* f = primary ? primary->object.float_anchor() : nullptr;
  // An object without an anchor and one whose anchor says Inline both count as not floating. With
  // nothing selected the pointer is null as well, so the same message covers that case.
  if (!f || f->wrap == WrapKind::Inline) return "select a floating picture or shape first";
  return std::nullopt;
}

// Asks the session for the text box and not for the primary object, because a command such as
// shape.textDirection also works on the box the caret is in.
std::optional<std::string_view> needs_text_box(const Session& s) {
  if (!s.selected_text_box()) return "select a text box first";
  return std::nullopt;
}

std::optional<std::string_view> needs_shape(const Session& s) {
  return needs_kind<InlineObject::Shape>(s, "select a shape first");
}

std::optional<std::string_view> needs_shape_or_canvas(const Session& s) {
  auto primary = s.primary_selected_object();
  // A selected canvas passes at once; for anything else the shape rule decides and supplies the
  // message.
  if (primary && is_drawing_canvas(primary->object)) return std::nullopt;
  return needs_shape(s);
}

// Reads an enum from its JSON form and turns the reader's complaint into a bad_params error, so
// that the caller of the command sees why the value was refused.
template <class E>
std::expected<E, SessionError> enum_arg(const JsonValue& value) {
  auto read = record_from_json_value<E>(value);
  if (!read) return std::unexpected(SessionError::bad_params(read.error()));
  return *read;
}
// The template bodies stand in this source file, so other source files can link only against the
// types instantiated here. Another enum needs a line of its own here, and one below if it is also
// read with a fallback.
template std::expected<WrapKind, SessionError> enum_arg<WrapKind>(const JsonValue&);
template std::expected<ShapeKind, SessionError> enum_arg<ShapeKind>(const JsonValue&);

// The fallback is for a key that is absent, or for arguments that are not an object. A key that is
// present goes through enum_arg, and a value the reader refuses is an error, not the fallback.
template <class E>
std::expected<E, SessionError> enum_arg_or(const JsonValue& args, std::string_view key, E fallback) {
  if (!args.is_object() || !args.contains(key)) return fallback;
  return enum_arg<E>(arg(args, key));
}
template std::expected<WrapKind, SessionError> enum_arg_or<WrapKind>(const JsonValue&, std::string_view, WrapKind);
template std::expected<ShapeKind, SessionError> enum_arg_or<ShapeKind>(const JsonValue&, std::string_view, ShapeKind);

// ---------------------------------------------------------------------------
// Selection commands

CommandResult selection_pane(Session& s, const JsonValue&) {
  JsonValue out = JsonValue::array();
  const auto objects = s.selection_pane_objects();
  // The index written into an entry is the one that select.objects and select.addObject accept.
  // They look it up in a fresh list, so an index holds only as long as the list keeps its order.
  for (std::size_t i = 0; i < objects.size(); ++i) out.push_back(selection_pane_entry(i, objects[i].object, objects[i].pos));
  return out;
}

CommandResult select_objects(Session& s, const JsonValue& args) {
  // A missing or unreadable index leaves 0, the first object in the pane's list.
  std::uint64_t index = 0;
  if (auto n = count_value(arg(args, "index"))) index = *n;
  const auto objects = s.selection_pane_objects();
  // Also covers an empty list, where even the default index 0 is out of range.
  if (index >= objects.size()) return std::unexpected(SessionError::failed("no such object"));
  Pos end = objects[index].pos;
  // An object takes three units of text, so this selection covers exactly the one object.
  end.off += 3;
  s.state().selection = Selection{objects[index].pos, end};
  return s.selection_value();
}

namespace {

// A Selection Pane index or a position; none when it names no drawing
// object of the body, a header or a footer.
std::optional<Pos> objects_resolve_target(const Session& s, const JsonValue& target) {
  std::optional<Pos> pos;
  if (target.is_number_integer() || target.is_number_unsigned()) {
    // A negative number is refused before the unsigned read below, where -1 would turn into a huge
    // index. A number with a fraction is not an integer and goes on to be parsed as a position.
    if (target.is_number_integer() && target.get<std::int64_t>() < 0) return std::nullopt;
    const auto index = target.get<std::uint64_t>();
    const auto objects = s.selection_pane_objects();
    if (index >= objects.size()) return std::nullopt;
    return objects[index].pos;
  }
  pos = parse_pos_param(target);
  if (!pos) return std::nullopt;
  // Outside the body only headers and footers are accepted. A position in another kind of part,
  // such as a footnote, or in a part that does not exist resolves to nothing.
  if (!pos->story.is_body()) {
    const auto& parts = std::as_const(s.state().document.parts);
    auto it = parts.find(pos->story.part);
    if (it == parts.get().end() || (it->second.kind != PartKind::header && it->second.kind != PartKind::footer)) {
      return std::nullopt;
    }
  }
  const Paragraph* p = s.state().document.paragraph_at(*pos);
  // The offset comes from the caller, so it is checked against the length of the text before an
  // object is looked up there.
  if (!p || pos->off > p->text.size()) return std::nullopt;
  const InlineObject* obj = p->object_at(static_cast<std::size_t>(pos->off));
  // Fields and note references are inline objects as well; a position that names one of them is
  // turned down here.
  if (!obj || !is_drawing_object(*obj)) return std::nullopt;
  return pos;
}

}  // namespace

CommandResult add_object(Session& s, const JsonValue& args) {
  // Holds pointers into `args`, which outlives the call, so no JSON value has to be copied.
  std::vector<const JsonValue*> targets;
  if (const JsonValue& list = arg(args, "objects"); list.is_array()) {
    for (const JsonValue& t : list) {
      // Entries past the limit are left out without an error. `pos` and `index` are added
      // afterwards and are not counted, so a call can reach 1002 targets.
      if (targets.size() >= kMaxAddTargets) break;
      targets.push_back(&t);
    }
  }
  // The three forms may be combined. Order matters: the list comes first, then `pos`, then
  // `index`, and with nothing selected the first target becomes the primary object.
  if (const JsonValue& p = arg(args, "pos"); !p.is_null()) targets.push_back(&p);
  if (const JsonValue& i = arg(args, "index"); !i.is_null()) targets.push_back(&i);
  if (targets.empty()) return std::unexpected(SessionError::bad_params("`pos`, `index` or `objects` required"));
  // Every target is checked before any takes effect, so that a refused
  // command leaves the selection as it was.
  std::vector<Pos> resolved;
  resolved.reserve(targets.size());
  for (const JsonValue* t : targets) {
    auto pos = objects_resolve_target(s, *t);
    if (!pos) return std::unexpected(SessionError::bad_params("no picture or shape there"));
    resolved.push_back(*pos);
  }
  for (const Pos& target : resolved) {
    const Pos* pos = &target;
    // Asked again for each target, because an earlier round may just have set the primary object.
    auto selected = s.selected_object();
    if (!selected) {
      // Without a primary object, positions left over from an earlier selection must not join the
      // new one.
      s.state().added_objects.clear();
      Pos end = *pos;
      end.off += 3;
      s.state().selection = Selection{*pos, end};
      continue;
    }
    // Naming the primary object again changes nothing; it can't be switched off this way.
    if (selected->pos == *pos) continue;
    auto& added = s.state().added_objects;
    auto it = std::find_if(added.begin(), added.end(), [&](const Pos& q) { return q == *pos; });
    // An added object that is named again is taken out. With nothing selected, the targets 0, 2, 2
    // make object 0 the primary, add object 2 and remove it again, which leaves 0 alone.
    if (it != added.end()) {
      added.erase(it);
    } else {
      added.push_back(*pos);
    }
  }
  JsonValue list = JsonValue::array();
  // The answer is the whole selection as it stands now, the primary object included, and not the
  // list of targets.
  for (const Pos& p : s.selected_objects()) list.push_back(pos_to_json(p));
  JsonValue out = JsonValue::object();
  out["selected"] = std::move(list);
  return out;
}

}  // namespace objects_cmd

void register_object_commands(std::vector<CommandSpec>& out) {
  using namespace objects_cmd;
  // The one record with the sizable rule, so this is the command that accepts a chart or SmartArt
  // diagram for resizing.
  out.push_back({"picture.size", "Size", "Picture Format › Size", "",
                 R"({"width"?: pt, "height"?: pt, "lockAspect"?: bool, "scale"?: percent, "original"?: bool} (scale: of the current size, or with original of the picture's original size, its pixels at 96 ppi less what is cropped; original alone restores that size; one side alone keeps the proportions unless lockAspect is false; 1–4000 pt: when the proportions are kept, a side past 4000 pt shrinks the other with it))",
                 needs_sizable_object, picture_size, true});
  out.push_back({"picture.crop", "Crop", "Picture Format › Size", "",
                 R"({"left"?, "top"?, "right"?, "bottom"? (fractions of the source 0–0.45; a side left out is uncropped), "width"?: pt, "height"?: pt (the new display size, in the same undo step; a floating picture also moves by what a left/top crop trims, so the visible part stays put)})",
                 needs_picture, picture_crop, true});
  out.push_back({"picture.altText", "Alt Text", "Picture Format › Accessibility", "",
                 R"({"text": string, "title"?: string, "decorative"?: bool})", needs_picture, picture_alt_text, true});
  // Takes the widest rule, so that charts and groups can be described too; picture.altText above
  // accepts pictures alone.
  out.push_back({"object.altText", "Alt Text", "Shape Format › Accessibility", "",
                 R"({"text"?: string, "title"?: string, "decorative"?: bool} (the selected picture, shape, text box, group or chart))",
                 needs_object, object_alt_text, true});
  out.push_back({"picture.corrections", "Corrections", "Picture Format › Adjust", "",
                 R"({"brightness"?: -100..100, "contrast"?: -100..100, "sharpen"?: -100..100})", needs_picture,
                 picture_corrections, true});
  out.push_back({"picture.color", "Color", "Picture Format › Adjust", "",
                 R"({"mode": "grayscale|sepia|washout|blackAndWhite|saturation|tint", "saturation"?: 0..400})", needs_picture,
                 picture_color, true});
  out.push_back({"picture.iconColor", "Icon Color", "Picture Format › Adjust", "", R"({"color": "RRGGBB"})", needs_picture,
                 picture_icon_color, true});
  out.push_back({"picture.effects", "Artistic Effects", "Picture Format › Adjust", "",
                 R"({"effect": "blur|sharpen|invert|posterize|pixelate|none"} (replaces the picture's effect))", needs_picture,
                 picture_effects, true});
  out.push_back({"picture.transparency", "Transparency", "Picture Format › Adjust", "", R"({"percent": 0..100})",
                 needs_picture, picture_set_transparency, true});
  out.push_back({"picture.removeBackground", "Remove Background", "Picture Format › Adjust", "",
                 R"({"tolerance"?: 0..255})", needs_picture, picture_remove_background, true});
  out.push_back({"picture.compress", "Compress Pictures", "Picture Format › Adjust", "", R"({"maxPixels"?: n})",
                 needs_picture, picture_compress, true});
  out.push_back({"picture.reset", "Reset Picture", "Picture Format › Adjust", "", R"({})", needs_picture, picture_reset, true});
  out.push_back({"picture.change", "Change Picture", "Picture Format › Adjust", "", R"({"path"?: string, "data"?: base64})",
                 needs_picture, picture_change, true});
  out.push_back({"picture.style", "Picture Styles", "Picture Format › Picture Styles", "",
                 R"({"style": "simpleFrame|thickFrame|rounded|softEdge|shadow"} (replaces the picture's style and border))",
                 needs_picture, picture_style, true});
  out.push_back({"picture.border", "Picture Border", "Picture Format › Picture Styles", "",
                 R"({"color"?: "RRGGBB", "width"?: px} (replaces the picture's border))", needs_picture, picture_border, true});
  out.push_back({"arrange.rotate", "Rotate", "Layout › Arrange", "",
                 R"({"direction": "right|left|flipVertical|flipHorizontal"}  (turns 90° or mirrors the selected picture, shape or text box; its pixels are kept))",
                 needs_movable_object, arrange_rotate, true});
  out.push_back({"arrange.rotation", "Rotation", "Layout › Arrange", "",
                 R"({"degrees": number, "flipH"?: bool, "flipV"?: bool}  (the exact angle, clockwise, of the selected picture, shape or text box; normalised to 0–360))",
                 needs_movable_object, arrange_rotation, true});
  out.push_back({"arrange.wrap", "Wrap Text", "Layout › Arrange", "",
                 R"({"wrap": "inline|square|tight|through|topAndBottom|behindText|inFrontOfText"})", needs_movable_object,
                 arrange_wrap, true});
  out.push_back({"arrange.wrapText", "Wrap Text Sides", "Layout › Arrange", "",
                 R"({"side": "bothSides|left|right|largest"}  (the sides of the selected Square, Tight or Through object text flows on; largest: the wider side, line by line))",
                 needs_movable_object, arrange_wrap_text, true});
  // Needs a floating object, since an inline one sits in its line of text and has no vertical
  // position of its own to fix.
  out.push_back({"arrange.moveWithText", "Move with Text", "Layout › Arrange › Wrap Text", "",
                 R"({"value": bool}  (true: Move with Text, the floating object's vertical position follows its paragraph; false: Fix Position on Page. It stays where it is))",
                 needs_floating_object, arrange_move_with_text, true});
  out.push_back({"arrange.position", "Position", "Layout › Arrange", "",
                 R"({"preset"?: "topLeft|topCenter|topRight|middleLeft|middleCenter|middleRight|bottomLeft|bottomCenter|bottomRight", "x"?: pt, "y"?: pt})",
                 needs_movable_object, arrange_position, true});
  out.push_back({"arrange.bringForward", "Bring Forward", "Layout › Arrange", "", R"({})", needs_movable_object,
                 arrange_bring_forward, true});
  out.push_back({"arrange.sendBackward", "Send Backward", "Layout › Arrange", "", R"({})", needs_movable_object,
                 arrange_send_backward, true});
  out.push_back({"arrange.align", "Align", "Layout › Arrange", "", R"({"value": "left|center|right"})", needs_movable_object,
                 arrange_align, true});
  out.push_back({"arrange.selectionPane", "Selection Pane", "Layout › Arrange", "", R"({})", nullptr, selection_pane, false});
  // Uses the movable rule although it can also resize, so a chart is refused here and has to go
  // through picture.size.
  out.push_back({"arrange.bounds", "Move or Resize", "Layout › Arrange", "",
                 R"({"width"?: pt, "height"?: pt, "x"?: pt, "y"?: pt, "page"?: n}  (x/y: the top-left on page `page` (0-based, default its page); moving an inline object floats it))",
                 needs_movable_object, arrange_bounds, true});
  out.push_back({"arrange.copyTo", "Copy to", "Layout › Arrange", "",
                 R"({"x": pt, "y": pt, "page"?: n}  (Ctrl+drag: a copy of the selected object lands with its top-left there and is selected; the original and the clipboard stay as they were))",
                 needs_movable_object, arrange_copy_to, true});
  // Asks for an object that already floats, unlike arrange.bounds, which floats an inline object
  // when it moves it.
  out.push_back({"arrange.nudge", "Nudge", "Layout › Arrange", "", R"({"dx"?: pt, "dy"?: pt})", needs_floating_object,
                 arrange_nudge, true});
  // Depends on what select.addObject has gathered, since one selected object is not enough for a
  // group.
  out.push_back({"arrange.group", "Group", "Layout › Arrange", "",
                 R"({}  (groups the selected pictures, shapes and text boxes: the selected one plus those added with select.addObject))",
                 needs_two_objects, arrange_group, true});
  out.push_back({"arrange.ungroup", "Ungroup", "Layout › Arrange", "", R"({})", needs_group, arrange_ungroup, true});
  // Has no rule because it must also work with nothing selected, when its first target becomes the
  // selection.
  out.push_back({"select.addObject", "Add Object to Selection", "Home › Editing › Select", "",
                 R"({"pos"?: Pos, "index"?: n, "objects"?: [Pos | n]}  (n: its Selection Pane index; with no object selected yet, the first one becomes the selection))",
                 nullptr, add_object, false});
  out.push_back({"select.objects", "Select Objects", "Home › Editing › Select", "", R"({"index"?: n})", nullptr,
                 select_objects, false});
  out.push_back({"shape.fill", "Shape Fill", "Shape Format › Shape Styles", "",
                 R"({"color": "RRGGBB" | null}  (a selected drawing canvas: its background))", needs_shape_or_canvas, shape_fill,
                 true});
  out.push_back({"shape.outline", "Shape Outline", "Shape Format › Shape Styles", "",
                 R"({"color": "RRGGBB" | null, "width"?: pt}  (a selected drawing canvas: its border))", needs_shape_or_canvas,
                 shape_outline, true});
  // Uses the plain shape rule, without the exception for a drawing canvas that fill and outline
  // have.
  out.push_back({"shape.effects", "Shape Effects", "Shape Format › Shape Styles", "",
                 R"({"shadow"?: preset|{"preset"?, "color"?: "RRGGBB", "transparency"?: %, "blur"?: pt, "distance"?: pt, "angle"?: deg}|null, "glow"?: pt|{"color"?: "RRGGBB", "size"?: pt, "transparency"?: %}|null, "softEdge"?: pt|null}  (shadow presets: offsetBottomRight, offsetBottom, offsetBottomLeft, offsetRight, offsetCenter, offsetLeft, offsetTopRight, offsetTop, offsetTopLeft; an omitted key is left as it is; applies to every shape in the selection))",
                 needs_shape, shape_effects, true});
  out.push_back({"shape.change", "Change Shape", "Shape Format › Insert Shapes", "", R"({"kind": string})", needs_shape,
                 shape_change, true});
  out.push_back({"shape.textDirection", "Text Direction", "Shape Format › Text", "",
                 R"({"dir": "horz|vert|vert270|wordArtVert"}  (horizontal, rotate all text 90°, 270°, stacked; the selected text box or the one the caret is in))",
                 needs_text_box, shape_text_direction, true});
  out.push_back({"shape.alignText", "Align Text", "Shape Format › Text", "",
                 R"({"anchor": "t|ctr|b"}  (top, middle, bottom of the box: for turned text, from the side its lines start on))",
                 needs_text_box, shape_align_text, true});
  out.push_back({"shape.link", "Create Link", "Shape Format › Text", "",
                 R"({"target": Pos | n}  (the empty text box the selected box's text continues in: its position, or its Selection Pane index))",
                 needs_unlinked_text_box, shape_link, true});
  out.push_back({"shape.breakLink", "Break Link", "Shape Format › Text", "",
                 R"({}  (the text stops at the end of the selected box; the boxes after it go back to their own text))",
                 needs_linked_text_box, shape_break_link, true});
}

}  // namespace tavix::word
