// Command arguments and results: the JSON forms of positions, stories and
// the common selection result, and the lenient readers every family uses
// at its border. A handler reads its arguments once, through these, into a
// typed record; nothing further inside reads JSON.
//
// Lenient reading: an absent or null key leaves a setting alone; a boolean
// counts only when it is JSON true or false; numbers in points are 32-bit
// floats, and one that is not finite counts as absent.
#pragma once

#include <algorithm>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/command.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

// {"story": "body" | {"part": id}, "path": [...], "off": n}.
JsonValue pos_to_json(const Pos& pos);
JsonValue story_to_json(StoryRef story);
// A position object; none for anything else.
std::optional<Pos> pos_from_json(const JsonValue& value);
std::optional<StoryRef> story_from_json(const JsonValue& value);
// A position object, or {"block": n, "off"?: n} in the body; none otherwise.
std::optional<Pos> parse_pos_param(const JsonValue& value);
// The "story" argument, or the focus's story when absent.
std::expected<StoryRef, SessionError> parse_story_param(StoryRef focus_story, const JsonValue& args);

// The first `most` elements of an array argument, each read by `read` (an
// element to a `std::expected<T, E>`): none from anything but an array; the
// first element `read` refuses is the fault of the whole.
template <class T, class E, class Read>
std::expected<std::vector<T>, E> read_array_prefix(const JsonValue& elements, std::size_t most, Read read) {
  std::vector<T> out;
  if (!elements.is_array()) return out;
  const std::size_t count = std::min(most, elements.size());
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::expected<T, E> one = read(elements[i]);
    if (!one) return std::unexpected(std::move(one.error()));
    out.push_back(std::move(*one));
  }
  return out;
}

// The member `key` of an object argument, or null.
const JsonValue& arg(const JsonValue& args, std::string_view key);
// True only for JSON true.
bool arg_true(const JsonValue& args, std::string_view key);
// JSON true or false; none otherwise.
std::optional<bool> arg_bool(const JsonValue& args, std::string_view key);
// A required text: "`{key}` (string) is required".
std::expected<std::string, SessionError> required_text(const JsonValue& args, std::string_view key);
// The same without the Unicode white space at its ends.
std::expected<std::string, SessionError> required_trimmed_text(const JsonValue& args, std::string_view key);
// An optional text; none for a missing key or another type.
std::optional<std::string> optional_text(const JsonValue& args, std::string_view key);
// A finite number as a 32-bit float; none otherwise.
std::optional<float> arg_points(const JsonValue& args, std::string_view key);

// A JSON number that is finite and not negative, cut toward zero and
// saturated to 64 bits; none for a negative or non-finite number or another type.
std::optional<std::uint64_t> count_value(const JsonValue& value);

// The arguments a caller gave, as an object (null counts as {}).
bool args_are_object(const JsonValue& args);

}  // namespace tavix::word
