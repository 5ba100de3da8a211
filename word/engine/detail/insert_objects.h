// Pictures, icons, shapes and text boxes of the insert family, and the
// lenient base64 reader every "data" argument of the engine goes through.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/command.h"
#include "word/formats/data_uri.h"

namespace tavix::word {

class Session;

// Pictures larger than this are refused before anything is decoded.
inline constexpr std::uint64_t kInsertMaxPictureBytes = 200ull * 1024 * 1024;

// The reader of every base64 "data" argument (word/formats/data_uri.h).
using formats::decode_base64_lenient;

// Picture bytes as an inline picture at the caret (the selection replaced):
// {"media", "width", "height"}. `width` scales the natural size evenly;
// a picture wider than the text is narrowed to it.
CommandResult insert_picture_bytes(Session& s, std::vector<std::uint8_t> bytes, std::optional<float> width,
                                   std::string alt);

// A text-box shape of w x h points whose text is a new text-box part that
// holds `para` (the shape's `story`); nothing else of the shape is set.
std::expected<InlineObject::Shape, SessionError> new_text_box_shape(Session& s, Paragraph para, float w, float h);

// The text box a caret inside a text box can't take.
std::optional<std::string_view> text_box_availability(const Session& s);

// insert.picture, insert.icon, insert.shape, insert.textBox, in that order.
void register_insert_object_commands(std::vector<CommandSpec>& out);

}  // namespace tavix::word
