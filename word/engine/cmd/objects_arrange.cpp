// How an object sits in the text and on the page: wrapping, preset
// positions, the two layers in front of and behind the text, horizontal
// alignment between the margins, and turning and mirroring.
#include <algorithm>
#include <string>

#include "word/engine/detail/objects_commands.h"
#include "word/engine/params.h"
#include "word/json/doc_json_records.h"
#include "word/json/doc_json_value.h"

namespace tavix::word::objects_cmd {

namespace {

constexpr float kArrangeFloatGap = 9;
constexpr float kArrangeMinFree = 18;
constexpr float kArrangeMaxOffset = 4000;

// Sets the wrap; an inline object floated with no side gap gets 9 pt.
void arrange_set_wrap(Float& f, WrapKind wrap) {
  if (f.wrap == WrapKind::Inline && wrap != WrapKind::Inline && f.dist == 0) f.dist = kArrangeFloatGap;
  f.wrap = wrap;
}

std::pair<float, float> arrange_free_area(const Session& s) {
  const SectionProps sp = s.caret_section_props();
  return {std::max(sp.page_w - sp.margin_left - sp.margin_right - sp.gutter, kArrangeMinFree),
          std::max(sp.page_h - sp.margin_top - sp.margin_bottom, kArrangeMinFree)};
}

bool arrange_ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

CommandResult arrange_set_layer(Session& s, WrapKind layer) {
  return s.edit_primary_object([&](InlineObject& obj) {
    if (Float* f = obj.float_anchor()) arrange_set_wrap(*f, layer);
  });
}

}  // namespace

CommandResult arrange_wrap(Session& s, const JsonValue& args) {
  WrapKind wrap = WrapKind::Square;
  if (args.is_object() && args.contains("wrap")) {
    auto read = enum_arg<WrapKind>(args["wrap"]);
    if (!read) return std::unexpected(read.error());
    wrap = *read;
  }
  return s.edit_primary_object([&](InlineObject& obj) {
    if (Float* f = obj.float_anchor()) arrange_set_wrap(*f, wrap);
  });
}

CommandResult arrange_wrap_text(Session& s, const JsonValue& args) {
  WrapText side = WrapText::BothSides;
  if (auto given = optional_text(args, "side")) {
    auto named = enum_from_name<WrapText>(*given);
    if (!named) return std::unexpected(SessionError::bad_params("unknown side " + JsonValue(*given).dump()));
    side = *named;
  }
  return s.edit_primary_object([&](InlineObject& obj) {
    if (Float* f = obj.float_anchor()) f->wrap_text = side;
  });
}

CommandResult arrange_position(Session& s, const JsonValue& args) {
  const std::string preset = optional_text(args, "preset").value_or("middleCenter");
  const auto x = arg_points(args, "x"), y = arg_points(args, "y");
  auto primary = s.primary_selected_object();
  if (!primary) return std::unexpected(SessionError::not_available("no picture or shape selected"));
  const auto [free_w, free_h] = arrange_free_area(s);
  const auto [w, h] = drawing_object_size(primary->object);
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
    arrange_set_wrap(*f, f->wrap == WrapKind::Inline ? WrapKind::Square : f->wrap);
    f->h_rel = RelativeFrom::Margin;
    f->v_rel = RelativeFrom::Margin;
    f->h_align.reset();
    f->v_align.reset();
    f->x = px;
    f->y = py;
  });
}

CommandResult arrange_bring_forward(Session& s, const JsonValue&) { return arrange_set_layer(s, WrapKind::InFrontOfText); }

CommandResult arrange_send_backward(Session& s, const JsonValue&) { return arrange_set_layer(s, WrapKind::BehindText); }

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

CommandResult arrange_rotate(Session& s, const JsonValue& args) {
  const std::string direction = optional_text(args, "direction").value_or("right");
  Rotation step;
  if (direction == "right") {
    step = Rotation::make(false, false, 90);
  } else if (direction == "left") {
    step = Rotation::make(false, false, 270);
  } else if (direction == "flipHorizontal" || direction == "flipH") {
    step = Rotation::make(true, false, 0);
  } else if (direction == "flipVertical" || direction == "flipV") {
    step = Rotation::make(false, true, 0);
  } else {
    return std::unexpected(SessionError::bad_params("unknown direction `" + direction + "`"));
  }
  return s.edit_primary_object([&](InlineObject& obj) {
    if (Float* f = obj.float_anchor()) f->set_rotation(Rotation::compose(f->rotation(), step));
  });
}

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
  const float dx = std::clamp(arg_points(args, "dx").value_or(0), -kArrangeMaxOffset, kArrangeMaxOffset);
  const float dy = std::clamp(arg_points(args, "dy").value_or(0), -kArrangeMaxOffset, kArrangeMaxOffset);
  if (auto pinned = s.pin_object_alignment(); !pinned) return std::unexpected(pinned.error());
  return s.edit_primary_object([&](InlineObject& obj) {
    Float* f = obj.float_anchor();
    if (!f) return;
    f->x = std::clamp(f->x + dx, -kArrangeMaxOffset, kArrangeMaxOffset);
    f->y = std::clamp(f->y + dy, -kArrangeMaxOffset, kArrangeMaxOffset);
  });
}

CommandResult arrange_move_with_text(Session& s, const JsonValue& args) {
  const bool follow = arg_bool(args, "value").value_or(true);
  auto primary = s.primary_selected_object();
  if (!primary) return std::unexpected(SessionError::not_available("no picture or shape selected"));
  const Float* f = primary->object.float_anchor();
  const RelativeFrom v = f ? f->v_rel : RelativeFrom::Paragraph;
  const bool fixed = v == RelativeFrom::Margin || v == RelativeFrom::Page || v == RelativeFrom::TopMargin ||
                     v == RelativeFrom::BottomMargin || v == RelativeFrom::InsideMargin ||
                     v == RelativeFrom::OutsideMargin;
  if (follow != fixed) {
    auto value = serialize_value(primary->object);
    if (!value) return std::unexpected(SessionError::failed(value.error()));
    JsonValue out = JsonValue::object();
    out["object"] = std::move(*value);
    return out;
  }
  const auto laid = s.layout();
  auto placed = laid ? laid->find_object(primary->pos, s.pointer_page) : std::nullopt;
  if (!placed) return std::unexpected(SessionError::failed("the object isn't laid out"));
  float y = placed->item.rect.y;
  if (follow) y -= placed->item.origin.second;
  y = std::clamp(y, -kArrangeMaxOffset, kArrangeMaxOffset);
  return s.edit_object_at(primary->pos, [&](InlineObject& obj) {
    Float* a = obj.float_anchor();
    if (!a) return;
    a->v_rel = follow ? RelativeFrom::Paragraph : RelativeFrom::Page;
    a->v_align.reset();
    a->y = y;
  });
}

}  // namespace tavix::word::objects_cmd
