// What the chart and SmartArt families share: the size a new graphic gets,
// putting a new graphic at the selection, and swapping a changed graphic
// into the object that shows it.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "word/doc/document.h"
#include "word/doc/drawing.h"
#include "word/engine/command.h"

namespace tavix::word {

inline constexpr float kGraphicMinSide = 36;
inline constexpr float kGraphicMaxSide = 2000;

// The text width of the document's first section (page width less the
// left and right margins and the gutter), at least 36 pt; 468 pt when the
// body has no section.
float graphic_column_width(const Document& doc);

// The side `key` of a new graphic: a JSON number whose 32-bit value is
// finite, else `fallback`; clamped to 36..2000 pt.
float graphic_side_arg(const JsonValue& args, std::string_view key, float fallback);

// Whether the arguments object holds the key (with any value, null too).
bool graphic_has_key(const JsonValue& args, std::string_view key);

// Replaces the selection by an inline object showing the graphic at w x h,
// with the format typing would get, and selects the new object.
std::expected<void, SessionError> insert_graphic_at_selection(Session& s, SharedBox<Graphic> graphic, float w,
                                                              float h);

// A command's answer about a graphic: {key: the record's value form, or null
// when it could not be written}.
JsonValue graphic_record_result(std::string_view key, std::expected<JsonValue, std::string> record);

// Puts the graphic in place of the graphic of the object at `pos` and
// renews the paragraph's revision; the object's size, text and placement
// stay.
std::expected<void, SessionError> swap_object_graphic(Session& s, const Pos& pos, SharedBox<Graphic> graphic);

}  // namespace tavix::word
