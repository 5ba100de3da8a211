// The handlers and availability rules of the object family, one file per
// group of commands (word/engine/cmd/objects*.cpp).
#pragma once

#include <optional>
#include <string_view>

#include "word/engine/command.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word::objects_cmd {

// Availability rules: none, or why not.
std::optional<std::string_view> needs_object(const Session& s);
std::optional<std::string_view> needs_movable_object(const Session& s);
std::optional<std::string_view> needs_picture(const Session& s);
std::optional<std::string_view> needs_sizable_object(const Session& s);
std::optional<std::string_view> needs_floating_object(const Session& s);
std::optional<std::string_view> needs_text_box(const Session& s);
std::optional<std::string_view> needs_shape(const Session& s);
std::optional<std::string_view> needs_shape_or_canvas(const Session& s);
std::optional<std::string_view> needs_unlinked_text_box(const Session& s);
std::optional<std::string_view> needs_linked_text_box(const Session& s);
std::optional<std::string_view> needs_two_objects(const Session& s);
std::optional<std::string_view> needs_group(const Session& s);

// An enumeration value by name or in its one-key object form; otherwise the
// JSON reader's message as bad parameters.
template <class E>
std::expected<E, SessionError> enum_arg(const JsonValue& value);
// The enumeration value under `key` of the arguments read as above;
// `fallback` when the arguments have no such key.
template <class E>
std::expected<E, SessionError> enum_arg_or(const JsonValue& args, std::string_view key, E fallback);

// Selection
CommandResult selection_pane(Session& s, const JsonValue& args);
CommandResult select_objects(Session& s, const JsonValue& args);
CommandResult add_object(Session& s, const JsonValue& args);

// Pictures: size, crop, texts, reset and change
CommandResult picture_size(Session& s, const JsonValue& args);
CommandResult picture_crop(Session& s, const JsonValue& args);
CommandResult picture_alt_text(Session& s, const JsonValue& args);
CommandResult object_alt_text(Session& s, const JsonValue& args);
CommandResult picture_reset(Session& s, const JsonValue& args);
CommandResult picture_change(Session& s, const JsonValue& args);

// Pictures: new pixels
CommandResult picture_corrections(Session& s, const JsonValue& args);
CommandResult picture_color(Session& s, const JsonValue& args);
CommandResult picture_icon_color(Session& s, const JsonValue& args);
CommandResult picture_effects(Session& s, const JsonValue& args);
CommandResult picture_set_transparency(Session& s, const JsonValue& args);
CommandResult picture_remove_background(Session& s, const JsonValue& args);
CommandResult picture_compress(Session& s, const JsonValue& args);
CommandResult picture_style(Session& s, const JsonValue& args);
CommandResult picture_border(Session& s, const JsonValue& args);

// Arrangement: wrapping, position, order, alignment, rotation
CommandResult arrange_rotate(Session& s, const JsonValue& args);
CommandResult arrange_rotation(Session& s, const JsonValue& args);
CommandResult arrange_wrap(Session& s, const JsonValue& args);
CommandResult arrange_wrap_text(Session& s, const JsonValue& args);
CommandResult arrange_position(Session& s, const JsonValue& args);
CommandResult arrange_bring_forward(Session& s, const JsonValue& args);
CommandResult arrange_send_backward(Session& s, const JsonValue& args);
CommandResult arrange_align(Session& s, const JsonValue& args);
CommandResult arrange_nudge(Session& s, const JsonValue& args);
CommandResult arrange_move_with_text(Session& s, const JsonValue& args);
CommandResult arrange_bounds(Session& s, const JsonValue& args);
CommandResult arrange_copy_to(Session& s, const JsonValue& args);
CommandResult arrange_group(Session& s, const JsonValue& args);
CommandResult arrange_ungroup(Session& s, const JsonValue& args);

// Shapes
CommandResult shape_fill(Session& s, const JsonValue& args);
CommandResult shape_outline(Session& s, const JsonValue& args);
CommandResult shape_effects(Session& s, const JsonValue& args);
CommandResult shape_change(Session& s, const JsonValue& args);
CommandResult shape_text_direction(Session& s, const JsonValue& args);
CommandResult shape_align_text(Session& s, const JsonValue& args);
CommandResult shape_link(Session& s, const JsonValue& args);
CommandResult shape_break_link(Session& s, const JsonValue& args);

}  // namespace tavix::word::objects_cmd
