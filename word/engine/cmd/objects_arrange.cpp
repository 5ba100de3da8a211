// How an object sits in the text and on the page: wrapping, preset
// positions, the two layers in front of and behind the text, horizontal
// alignment between the margins, and turning and mirroring.
#include <algorithm>
#include <string>

#include "word/engine/detail/canvas.h"
#include "word/engine/detail/groups.h"
#include "word/engine/detail/objects.h"
#include "word/engine/detail/objects_commands.h"
#include "word/engine/detail/paste.h"
#include "word/engine/params.h"
#include "word/json/doc_json_records.h"
#include "word/json/doc_json_value.h"

namespace tavix::word::objects_cmd {

namespace {

constexpr float kArrangeFloatGap = 9;
// Lower bound for each free side, so margins that use up the page give 18 instead of a zero or
// negative size.
constexpr float kArrangeMinFree = 18;
// Positions with a longer path than this are refused by grouping and by ungrouping in line with
// text; the grouping message names tables as the excluded case.
constexpr std::size_t kArrangeMaxGroupPath = 3;

// Sets the wrap; an inline object floated with no side gap gets 9 pt.
void arrange_set_wrap(Float& f, WrapKind wrap) {
  // The old wrap has to be read before it is overwritten below. A switch between two floating
  // wraps, or a gap that is already set, leaves the distance as it was.
  if (f.wrap == WrapKind::Inline && wrap != WrapKind::Inline && f.dist == 0) f.dist = kArrangeFloatGap;
  f.wrap = wrap;
}

// Returns the width and height between the margins of the section that holds the caret. The gutter
// comes off the width only: a 612 wide page with 72 margins and no gutter leaves 468.
std::pair<float, float> arrange_free_area(const Session& s) {
  const SectionProps sp = s.caret_section_props();
  return {std::max(sp.page_w - sp.margin_left - sp.margin_right - sp.gutter, kArrangeMinFree),
          std::max(sp.page_h - sp.margin_top - sp.margin_bottom, kArrangeMinFree)};
}

bool arrange_ends_with(std::string_view s, std::string_view tail) {
  // The size test must come first, because the unsigned subtraction would wrap around for a tail
  // longer than the string.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A layer is just a wrap kind here, so moving to one replaces the former wrap, and the order among
// objects in the same layer isn't touched. An object without a float anchor is left unchanged.
CommandResult arrange_set_layer(Session& s, WrapKind layer) {
  return s.edit_primary_object([&](InlineObject& obj) {
    if (Float* f = obj.float_anchor()) arrange_set_wrap(*f, layer);
  });
}

// Accepts the body, headers and footers. A story whose part isn't found in the document counts as
// neither and gives false.
bool arrange_header_or_footer(const Session& s, StoryRef story) {
  if (story.is_body()) return true;
  const auto& parts = std::as_const(s.state().document.parts);
  auto it = parts.find(story.part);
  return it != parts.get().end() && (it->second.kind == PartKind::header || it->second.kind == PartKind::footer);
}

// An object takes up kObjectMarkerBytes in its paragraph's text, so selecting it means selecting
// exactly that byte range.
void arrange_select_object(Session& s, const Pos& pos) {
  Pos end = pos;
  end.off += kObjectMarkerBytes;
  s.state().selection = Selection{pos, end};
}

// Looks the object up afresh by position, so the answer describes the document after an edit and
// not a copy taken earlier. The position is added to the result only when object_result succeeds.
CommandResult arrange_object_and_pos(Session& s, const Pos& pos) {
  const Paragraph* p = s.state().document.paragraph_at(pos);
  const InlineObject* obj = p && pos.off <= p->text.size() ? p->object_at(static_cast<std::size_t>(pos.off)) : nullptr;
  if (!obj || !is_drawing_object(*obj)) return std::unexpected(SessionError::failed("object vanished"));
  CommandResult out = object_result(*obj);
  if (out) (*out)["pos"] = pos_to_json(pos);
  return out;
}

}  // namespace

// A missing `wrap` means Square. A bad name returns its error before the object is touched.
CommandResult arrange_wrap(Session& s, const JsonValue& args) {
  const auto read = enum_arg_or(args, "wrap", WrapKind::Square);
  if (!read) return std::unexpected(read.error());
  const WrapKind wrap = *read;
  return s.edit_primary_object([&](InlineObject& obj) {
    if (Float* f = obj.float_anchor()) arrange_set_wrap(*f, wrap);
  });
}

CommandResult arrange_wrap_text(Session& s, const JsonValue& args) {
  WrapText side = WrapText::BothSides;
  if (auto given = optional_text(args, "side")) {
    auto named = enum_from_name<WrapText>(*given);
    // Dumping the name as JSON puts it in quotes and escapes it, so odd input stays readable in
    // the message.
    if (!named) return std::unexpected(SessionError::bad_params("unknown side " + JsonValue(*given).dump()));
    side = *named;
  }
  return s.edit_primary_object([&](InlineObject& obj) {
    if (Float* f = obj.float_anchor()) f->wrap_text = side;
  });
}

// Reads the preset in two halves: the ending picks the horizontal place, the beginning the
// vertical one, and a half that doesn't match stays centred. With a free area of 468 by 648 and an
// object of 100 by 50, "topRight" gives x 368 and y 0. An explicit `x` or `y` replaces the preset
// on its own axis.
CommandResult arrange_position(Session& s, const JsonValue& args) {
  const std::string preset = optional_text(args, "preset").value_or("middleCenter");
  const auto x = arg_points(args, "x"), y = arg_points(args, "y");
  auto primary = s.primary_selected_object();
  if (!primary) return std::unexpected(SessionError::not_available("no picture or shape selected"));
  const auto [free_w, free_h] = arrange_free_area(s);
  const auto [w, h] = drawing_object_size(primary->object);
  // Start from the centre. An object larger than the free area gets a negative offset and sticks
  // out equally on both sides: 500 wide in 468 gives -16.
  float px = (free_w - w) / 2, py = (free_h - h) / 2;
  if (arrange_ends_with(preset, "Left")) {
    px = 0;
  } else if (preset.size() >= 5 && arrange_ends_with(preset, "Right")) {
    px = free_w - w;
  }
  if (preset.starts_with("top")) {
    py = 0;
  } else if (preset.size() >= 6 && preset.starts_with("bottom")) {
    py = free_h - h;
  }
  if (x) px = *x;
  if (y) py = *y;
  return s.edit_object_at(primary->pos, [&](InlineObject& obj) {
    Float* f = obj.float_anchor();
    if (!f) return;
    // Offsets need a floating object, so an inline one becomes Square; a wrap that already floats
    // is kept.
    arrange_set_wrap(*f, f->wrap == WrapKind::Inline ? WrapKind::Square : f->wrap);
    // px and py were worked out inside the margins, so both axes must be measured from the margin
    // too.
    f->h_rel = RelativeFrom::Margin;
    f->v_rel = RelativeFrom::Margin;
    // A named alignment would compete with the numeric offsets, so it is cleared on both axes.
    f->h_align.reset();
    f->v_align.reset();
    f->x = px;
    f->y = py;
  });
}

CommandResult arrange_bring_forward(Session& s, const JsonValue&) { return arrange_set_layer(s, WrapKind::InFrontOfText); }

CommandResult arrange_send_backward(Session& s, const JsonValue&) { return arrange_set_layer(s, WrapKind::BehindText); }

// Sets the horizontal place only; the vertical reference, alignment and offset stay as they are. A
// value other than "left" or "right" centres the object. For a 100 wide object in 468 the three
// results are 0, 368 and 184.
CommandResult arrange_align(Session& s, const JsonValue& args) {
  const std::string value = optional_text(args, "value").value_or("center");
  auto primary = s.primary_selected_object();
  if (!primary) return std::unexpected(SessionError::not_available("no picture or shape selected"));
  const float free_w = arrange_free_area(s).first;
  const float w = drawing_object_size(primary->object).first;
  const float x = value == "left" ? 0 : value == "right" ? free_w - w : (free_w - w) / 2;
  return s.edit_object_at(primary->pos, [&](InlineObject& obj) {
    Float* f = obj.float_anchor();
    if (!f) return;
    arrange_set_wrap(*f, f->wrap == WrapKind::Inline ? WrapKind::Square : f->wrap);
    f->h_rel = RelativeFrom::Margin;
    f->h_align.reset();
    f->x = x;
  });
}

// Turns or mirrors relative to the present state, unlike arrange_rotation, which sets an absolute
// angle. The step is chosen first, so an unknown direction fails without an edit.
CommandResult arrange_rotate(Session& s, const JsonValue& args) {
  const std::string direction = optional_text(args, "direction").value_or("right");
  Rotation step;
  if (direction == "right") {
    step = Rotation::make(false, false, 90);
  } else if (direction == "left") {
    // A quarter turn to the left is written as three quarters to the right, which keeps the angle
    // positive.
    step = Rotation::make(false, false, 270);
  } else if (direction == "flipHorizontal" || direction == "flipH") {
    step = Rotation::make(true, false, 0);
  } else if (direction == "flipVertical" || direction == "flipV") {
    step = Rotation::make(false, true, 0);
  } else {
    return std::unexpected(SessionError::bad_params("unknown direction `" + direction + "`"));
  }
  return s.edit_primary_object([&](InlineObject& obj) {
    // The current rotation goes first and the step second. The order matters, since a mirror
    // followed by a quarter turn differs from a quarter turn followed by a mirror.
    if (Float* f = obj.float_anchor()) f->set_rotation(Rotation::compose(f->rotation(), step));
  });
}

// Replaces the angle outright, so repeating the call gives the same result. A flip that isn't
// given keeps its current value.
CommandResult arrange_rotation(Session& s, const JsonValue& args) {
  const auto degrees = arg_points(args, "degrees");
  if (!degrees) return std::unexpected(SessionError::bad_params("`degrees` (number) is required"));
  const auto flip_h = arg_bool(args, "flipH"), flip_v = arg_bool(args, "flipV");
  return s.edit_primary_object([&](InlineObject& obj) {
    Float* f = obj.float_anchor();
    if (!f) return;
    f->set_rotation(Rotation::make(flip_h.value_or(f->flip_h), flip_v.value_or(f->flip_v), *degrees));
  });
}

CommandResult arrange_nudge(Session& s, const JsonValue& args) {
  const float dx = std::clamp(arg_points(args, "dx").value_or(0), -kObjectMaxOffset, kObjectMaxOffset);
  const float dy = std::clamp(arg_points(args, "dy").value_or(0), -kObjectMaxOffset, kObjectMaxOffset);
  // Alignment is pinned before the offsets change, and a failure here ends the command with the
  // offsets not yet moved.
  if (auto pinned = s.pin_object_alignment(); !pinned) return std::unexpected(pinned.error());
  return s.edit_primary_object([&](InlineObject& obj) {
    Float* f = obj.float_anchor();
    if (!f) return;
    // The sum needs its own clamp even though dx is already limited: an object 2 short of the
    // limit that is nudged by 5 stops at the limit.
    f->x = std::clamp(f->x + dx, -kObjectMaxOffset, kObjectMaxOffset);
    f->y = std::clamp(f->y + dy, -kObjectMaxOffset, kObjectMaxOffset);
  });
}

// Switches the vertical reference between paragraph and page while keeping the object where the
// layout now shows it. The new offset is therefore taken from the laid-out rectangle, not from the
// stored one.
CommandResult arrange_move_with_text(Session& s, const JsonValue& args) {
  const bool follow = arg_bool(args, "value").value_or(true);
  auto primary = s.primary_selected_object();
  if (!primary) return std::unexpected(SessionError::not_available("no picture or shape selected"));
  const Float* f = primary->object.float_anchor();
  const RelativeFrom v = f ? f->v_rel : RelativeFrom::Paragraph;
  // These references don't depend on the paragraph, so the object already stays put when text
  // moves. An object without an anchor counts as following its paragraph.
  const bool fixed = v == RelativeFrom::Margin || v == RelativeFrom::Page || v == RelativeFrom::TopMargin ||
                     v == RelativeFrom::BottomMargin || v == RelativeFrom::InsideMargin ||
                     v == RelativeFrom::OutsideMargin;
  // Nothing to do if the object is already in the requested state: asked to follow and not fixed,
  // or asked to stay and fixed.
  if (follow != fixed) return object_result(primary->object);
  const auto laid = s.layout();
  auto placed = laid ? laid->find_object(primary->pos, s.state().pointer_page) : std::nullopt;
  if (!placed) return std::unexpected(SessionError::failed("the object isn't laid out"));
  float y = placed->item.rect.y;
  // The rectangle is in page coordinates, so the origin is subtracted to get an offset that moves
  // with the text. A top at 300 with an origin at 220 becomes 80.
  if (follow) y -= placed->item.origin.second;
  y = std::clamp(y, -kObjectMaxOffset, kObjectMaxOffset);
  return s.edit_object_at(primary->pos, [&](InlineObject& obj) {
    Float* a = obj.float_anchor();
    if (!a) return;
    a->v_rel = follow ? RelativeFrom::Paragraph : RelativeFrom::Page;
    a->v_align.reset();
    a->y = y;
  });
}

// Resizes first, then moves, then selects the object and reports it. Missing sizes keep the
// current ones, and without `x` and `y` the object isn't moved.
CommandResult arrange_bounds(Session& s, const JsonValue& args) {
  auto primary = s.primary_selected_object();
  if (!primary) return std::unexpected(SessionError::not_available("no picture or shape selected"));
  const auto x = arg_points(args, "x"), y = arg_points(args, "y");
  if (x.has_value() != y.has_value()) return std::unexpected(SessionError::bad_params("`x` and `y` go together"));
  const float least = drawing_min_side(primary->object);
  const auto [w0, h0] = drawing_object_size(primary->object);
  // The upper limit is applied last, so it wins even if the least side were larger; std::clamp
  // would not allow such bounds.
  const float w = std::min(std::max(arg_points(args, "width").value_or(w0), least), kObjectMaxSide);
  const float h = std::min(std::max(arg_points(args, "height").value_or(h0), least), kObjectMaxSide);
  Pos pos = primary->pos;
  if (w != w0 || h != h0) {
    auto sized = s.edit_object_at(pos, [&](InlineObject& obj) { canvas_set_member_size(obj, w, h); });
    if (!sized) return std::unexpected(sized.error());
    ++s.state().change_counter;
  }
  // Testing `x` is enough, because the check above made sure that `y` is present along with it.
  if (x) {
    std::optional<std::uint64_t> page;
    if (const JsonValue& p = arg(args, "page"); p.is_number()) page = count_value(p);
    auto placed = s.place_object_on_page(pos, page, *x, *y, w, h);
    if (!placed) return std::unexpected(placed.error());
    // Placing can give the object a new position in the text, so the selection and the lookup
    // below must use the returned one.
    pos = *placed;
  }
  arrange_select_object(s, pos);
  return arrange_object_and_pos(s, pos);
}

// Copies the object's marker range, pastes it right behind the original, selects the copy and
// hands over to arrange_bounds, which sizes and places whatever is selected.
CommandResult arrange_copy_to(Session& s, const JsonValue& args) {
  auto primary = s.primary_selected_object();
  if (!primary) return std::unexpected(SessionError::not_available("no picture or shape selected"));
  // Checked before the paste, so a call without a target leaves no stray copy in the document.
  if (!arg_points(args, "x") || !arg_points(args, "y")) {
    return std::unexpected(SessionError::bad_params("`x` and `y` are required"));
  }
  Pos after = primary->pos;
  after.off += kObjectMarkerBytes;
  Fragment copy = s.state().document.copy_range(primary->pos, after);
  // A collapsed selection makes the paste an insertion; with the original still selected it would
  // be the text to replace.
  s.state().selection = Selection::collapsed_at(after);
  if (auto pasted = insert_fragment_at_selection(s, std::move(copy)); !pasted) return std::unexpected(pasted.error());
  ++s.state().change_counter;
  s.state().modified = true;
  Pos copy_end = after;
  copy_end.off += kObjectMarkerBytes;
  // The copy now starts where the original ends and is one marker long. It has to be selected
  // here, or arrange_bounds would move the original.
  s.state().selection = Selection{after, copy_end};
  return arrange_bounds(s, args);
}

// ---------------------------------------------------------------------------
// Grouping

std::optional<std::string_view> needs_two_objects(const Session& s) {
  if (s.selected_objects().size() < 2) return "select two or more pictures or shapes first (Shift+click)";
  return std::nullopt;
}

// Also called by arrange_ungroup, so the command refuses for the same reasons that are reported
// here.
std::optional<std::string_view> needs_group(const Session& s) {
  auto primary = s.primary_selected_object();
  const auto* g = primary ? primary->object.as<InlineObject::Group>() : nullptr;
  if (!g) return "select a group first";
  if (g->canvas) return "a drawing canvas can't be ungrouped";
  for (const GroupChild& c : g->children) {
    const auto* gr = c.obj.as<InlineObject::Graphic>();
    if (gr && gr->graphic && gr->graphic->kind == GraphicKind::Ink) return "a group holding Word ink can't be ungrouped yet";
  }
  return std::nullopt;
}

// Checks and copies the members first, and only then edits: it works out their common extent,
// deletes them, inserts one group at the first member's place and moves it to where they stood on
// the page.
CommandResult arrange_group(Session& s, const JsonValue&) {
  std::vector<Pos> members = s.selected_objects();
  if (members.size() < 2) return std::unexpected(SessionError::not_available("select two or more pictures or shapes first"));
  // Document order matters twice: the first member decides where the group goes and lends it its
  // anchor, and the deletion below runs through the list backwards.
  std::stable_sort(members.begin(), members.end(), [](const Pos& a, const Pos& b) { return compare_pos(a, b) < 0; });
  for (const Pos& p : members) {
    if (!(p.story == members.front().story)) {
      return std::unexpected(SessionError::not_available("objects in different stories (body, header, footer) can't be grouped"));
    }
  }
  const auto laid = s.layout();
  // Holds a copy of the object with its placement, because the originals are deleted from the
  // document before the group is complete.
  struct Member {
    InlineObject object;
    layout::ObjectPlacement placed;
  };
  std::vector<Member> taken;
  for (const Pos& p : members) {
    if (p.path.size() > kArrangeMaxGroupPath || !arrange_header_or_footer(s, p.story)) {
      return std::unexpected(SessionError::not_available(
          "only objects in the body text, headers and footers (not in tables) can be grouped"));
    }
    const Paragraph* para = s.state().document.paragraph_at(p);
    const InlineObject* obj = para && p.off <= para->text.size() ? para->object_at(static_cast<std::size_t>(p.off)) : nullptr;
    if (!obj) return std::unexpected(SessionError::failed("object vanished"));
    if (obj->is<InlineObject::Graphic>()) {
      return std::unexpected(SessionError::not_available("charts and diagrams can't be moved or resized yet"));
    }
    if (is_drawing_canvas(*obj)) return std::unexpected(SessionError::not_available("a drawing canvas can't be grouped"));
    const Float* f = obj->float_anchor();
    if (!f || f->wrap == WrapKind::Inline) {
      return std::unexpected(SessionError::not_available(
          "objects in line with text can't be grouped: choose a text wrapping for them first"));
    }
    auto placed = laid ? laid->find_object(p, s.state().pointer_page) : std::nullopt;
    if (!placed) return std::unexpected(SessionError::failed("the object isn't laid out"));
    taken.push_back(Member{*obj, *placed});
  }
  const std::uint64_t page = taken.front().placed.page;
  for (const Member& m : taken) {
    // The rectangles are page coordinates, so a common extent only makes sense on a single page.
    if (m.placed.page != page) return std::unexpected(SessionError::not_available("objects on different pages can't be grouped"));
  }
  std::vector<GroupChildBox> boxes;
  for (const Member& m : taken) {
    const auto& r = m.placed.item.rect;
    if (m.object.is<InlineObject::Group>()) {
      // A member that is itself a group contributes its children's boxes, so the new group takes
      // those in directly instead of nesting the old one.
      for (const GroupChildBox& b : group_child_page_boxes(m.object, r.x, r.y, r.width, r.height)) boxes.push_back(b);
      continue;
    }
    // The box points into `taken`, which must not grow or go away while the boxes are in use.
    boxes.push_back(GroupChildBox{m.placed.item.spin, r.x, r.y, r.width, r.height, &m.object});
  }
  if (boxes.empty()) return std::unexpected(SessionError::failed("nothing to group"));
  // Left, top, right and bottom of the turned boxes. It starts from the first box because starting
  // from zeros would stretch the extent to the page corner. Boxes spanning 100 to 200 and 150 to
  // 300 give 100 to 300, a width of 200.
  std::array<float, 4> extent = group_turned_extent(boxes.front());
  for (const GroupChildBox& b : boxes) {
    const auto e = group_turned_extent(b);
    extent = {std::min(extent[0], e[0]), std::min(extent[1], e[1]), std::max(extent[2], e[2]), std::max(extent[3], e[3])};
  }
  InlineObject::Group group;
  group.children = group_child_from_object(boxes, extent[0], extent[1]);
  group.w = std::clamp(extent[2] - extent[0], 1.0f, kObjectMaxSide);
  group.h = std::clamp(extent[3] - extent[1], 1.0f, kObjectMaxSide);
  // The children's coordinate space has the same size as the group, so they are drawn at a scale
  // of one.
  group.ch_w = group.w;
  group.ch_h = group.h;
  // Wrap and distances come from the first member. Its alternative text and rotation are reset,
  // since they described that one object and not the group.
  group.float_ = *taken.front().object.float_anchor();
  group.float_.alt = AltText{};
  group.float_.set_rotation(Rotation{});
  // Kept aside because `group` is moved into the document before the size is needed for placing.
  const float gw = group.w, gh = group.h;
  // Deleting from the back keeps the earlier positions valid; cutting the first marker first would
  // shift later ones in the same paragraph.
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    Pos end = *it;
    end.off += kObjectMarkerBytes;
    if (auto cut = s.state().document.delete_range(*it, end); !cut) return std::unexpected(SessionError::from_edit(cut.error()));
  }
  // The text has become shorter, so the position is brought back into range before the insertion.
  const Pos at = s.state().document.clamp_position(members.front());
  if (auto put = s.state().document.insert_object(at, InlineObject(std::move(group)), CharProps{}); !put) {
    return std::unexpected(SessionError::from_edit(put.error()));
  }
  ++s.state().change_counter;
  s.state().modified = true;
  auto placed = s.place_object_on_page(at, page, extent[0], extent[1], gw, gh);
  if (!placed) return std::unexpected(placed.error());
  // These are the further objects of a multiple selection, as arrange_ungroup fills them in; their
  // positions belong to members that were just removed.
  s.state().added_objects.clear();
  arrange_select_object(s, *placed);
  return arrange_object_and_pos(s, *placed);
}

// Makes sure the group floats, turns its children into objects of their own, and puts them in the
// text where the group's marker was. They all end up selected.
CommandResult arrange_ungroup(Session& s, const JsonValue&) {
  auto primary = s.primary_selected_object();
  if (!primary || !primary->object.is<InlineObject::Group>()) {
    return std::unexpected(SessionError::not_available("select a group first"));
  }
  if (auto refused = needs_group(s)) return std::unexpected(SessionError::not_available(std::string(*refused)));
  Pos pos = primary->pos;
  const Float* f0 = primary->object.float_anchor();
  // A floating group only needs its alignment pinned. An inline one is first placed on the page at
  // its laid-out rectangle, which gives the children a position to start from.
  if (f0 && f0->wrap != WrapKind::Inline) {
    if (auto pinned = s.pin_object_alignment(); !pinned) return std::unexpected(pinned.error());
  } else {
    if (pos.path.size() > kArrangeMaxGroupPath || !arrange_header_or_footer(s, pos.story)) {
      return std::unexpected(SessionError::not_available(
          "only groups in the body text, headers and footers can be ungrouped in line with text"));
    }
    const auto laid = s.layout();
    auto placed = laid ? laid->find_object(pos, s.state().pointer_page) : std::nullopt;
    if (!placed) return std::unexpected(SessionError::failed("the object isn't laid out"));
    const auto& r = placed->item.rect;
    auto moved = s.place_object_on_page(pos, placed->page, r.x, r.y, r.width, r.height);
    if (!moved) return std::unexpected(moved.error());
    pos = *moved;
  }
  // Looked up again because the pinning or placing above has edited the document, and `pos` may
  // have changed.
  const Paragraph* para = s.state().document.paragraph_at(pos);
  const InlineObject* obj = para && pos.off <= para->text.size() ? para->object_at(static_cast<std::size_t>(pos.off)) : nullptr;
  const auto* g = obj ? obj->as<InlineObject::Group>() : nullptr;
  if (!g) return std::unexpected(SessionError::failed("object vanished"));
  // A copy is needed, since `obj` points into the document and the group is deleted below.
  const InlineObject group = *obj;
  const Float gf = g->float_;
  // The boxes are computed from a corner at 0, 0, so they are offsets within the group; `gf`
  // supplies the group's own anchor.
  std::vector<InlineObject> freed = object_from_group_child(group_child_page_boxes(group, 0, 0, g->w, g->h), gf);
  if (freed.empty()) return std::unexpected(SessionError::failed("the group is empty"));
  Pos end = pos;
  end.off += kObjectMarkerBytes;
  if (auto cut = s.state().document.delete_range(pos, end); !cut) return std::unexpected(SessionError::from_edit(cut.error()));
  Pos at = s.state().document.clamp_position(pos);
  std::vector<Pos> placed;
  for (InlineObject& child : freed) {
    auto next = s.state().document.insert_object(at, std::move(child), CharProps{});
    if (!next) return std::unexpected(SessionError::from_edit(next.error()));
    // Record the child's position before `at` advances to the one returned by the insertion. This
    // keeps the children in their order within the group.
    placed.push_back(at);
    at = *next;
  }
  // The first child becomes the main selection and the rest are added to it. `freed` was checked
  // not to be empty, so there is a first one, and a lone child simply leaves the added list empty.
  arrange_select_object(s, placed.front());
  s.state().added_objects.assign(placed.begin() + 1, placed.end());
  return s.selection_value();
}

}  // namespace tavix::word::objects_cmd
