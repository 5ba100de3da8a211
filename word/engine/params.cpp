/*
 * Turns positions and stories into JSON and back, and reads single arguments by key. The keyed
 * readers go through `arg`, which gives null for a missing key or for arguments that aren't an
 * object, so absence needs no test of its own. Whole numbers in positions and stories pass
 * `unsigned_of`, which checks the range before a caller casts to a narrower type. Types are tested
 * before values are taken, so a wrong one becomes none, false or a bad-parameter error.
 */
#include "word/engine/params.h"

#include <cmath>
#include <limits>

#include "word/engine/text_helpers.h"

namespace tavix::word {

JsonValue story_to_json(StoryRef story) {
  if (story.is_body()) return "body";
  JsonValue v = JsonValue::object();
  v["part"] = story.part;
  return v;
}

JsonValue pos_to_json(const Pos& pos) {
  // A position holds no number its writer could refuse.
  auto v = serialize_pos_value(pos);
  return v ? std::move(*v) : JsonValue::object();
}

namespace {

// Takes whole numbers from 0 to max, max included; 3.0, held as a float, is refused. Unsigned
// values are tested first, as one above the signed 64-bit range would come out wrong if read as
// signed.
std::optional<std::uint64_t> unsigned_of(const JsonValue& v, std::uint64_t max) {
  if (v.is_number_unsigned()) {
    auto n = v.get<std::uint64_t>();
    if (n <= max) return n;
    return std::nullopt;
  }
  if (v.is_number_integer()) {
    auto n = v.get<std::int64_t>();
    if (n >= 0 && static_cast<std::uint64_t>(n) <= max) return static_cast<std::uint64_t>(n);
  }
  return std::nullopt;
}

}  // namespace

std::optional<StoryRef> story_from_json(const JsonValue& value) {
  if (value.is_string() && value.get_ref<const std::string&>() == "body") return StoryRef::body();
  // Exactly one member is allowed, so {"part": 3, "x": 1} names no story.
  if (value.is_object() && value.size() == 1 && value.contains("part")) {
    auto id = unsigned_of(value["part"], std::numeric_limits<std::uint32_t>::max());
    if (id) return StoryRef::of_part(static_cast<std::uint32_t>(*id));
  }
  return std::nullopt;
}

std::optional<Pos> pos_from_json(const JsonValue& value) {
  if (!value.is_object()) return std::nullopt;
  auto s = value.find("story");
  auto p = value.find("path");
  auto o = value.find("off");
  if (s == value.end() || p == value.end() || o == value.end() || !p->is_array()) return std::nullopt;
  auto story = story_from_json(*s);
  if (!story) return std::nullopt;
  Pos pos;
  pos.story = *story;
  // One bad step refuses the whole position; an empty array passes and gives an empty path.
  for (const JsonValue& e : *p) {
    auto n = unsigned_of(e, std::numeric_limits<std::uint32_t>::max());
    if (!n) return std::nullopt;
    pos.path.push_back(static_cast<std::uint32_t>(*n));
  }
  auto off = unsigned_of(*o, std::numeric_limits<std::uint64_t>::max());
  if (!off) return std::nullopt;
  pos.off = *off;
  return pos;
}

std::optional<Pos> parse_pos_param(const JsonValue& value) {
  if (auto pos = pos_from_json(value)) return pos;
  if (!value.is_object()) return std::nullopt;
  auto b = value.find("block");
  if (b == value.end()) return std::nullopt;
  auto block = unsigned_of(*b, std::numeric_limits<std::uint32_t>::max());
  if (!block) return std::nullopt;
  std::uint64_t off = 0;
  // An unreadable offset counts as 0 in this short form, whereas pos_from_json refuses it:
  // {"block": 4, "off": -1} is the start of block 4.
  if (auto o = value.find("off"); o != value.end()) {
    if (auto n = unsigned_of(*o, std::numeric_limits<std::uint64_t>::max())) off = *n;
  }
  return Pos::body_start_of_block(static_cast<std::uint32_t>(*block), off);
}

std::expected<StoryRef, SessionError> parse_story_param(StoryRef focus_story, const JsonValue& args) {
  const JsonValue& v = arg(args, "story");
  if (v.is_null()) return focus_story;
  // A story that is given but unreadable is an error and doesn't fall back to the focus.
  if (auto story = story_from_json(v)) return *story;
  return std::unexpected(SessionError::bad_params("bad `story`"));
}

// The reference points into args or to a shared null, so args must outlive it.
const JsonValue& arg(const JsonValue& args, std::string_view key) {
  static const JsonValue null_value;
  if (!args.is_object()) return null_value;
  auto it = args.find(key);
  return it == args.end() ? null_value : *it;
}

bool arg_true(const JsonValue& args, std::string_view key) {
  const JsonValue& v = arg(args, key);
  return v.is_boolean() && v.get<bool>();
}

std::optional<bool> arg_bool(const JsonValue& args, std::string_view key) {
  const JsonValue& v = arg(args, key);
  if (v.is_boolean()) return v.get<bool>();
  return std::nullopt;
}

std::expected<std::string, SessionError> required_text(const JsonValue& args, std::string_view key) {
  const JsonValue& v = arg(args, key);
  if (!v.is_string()) return std::unexpected(SessionError::bad_params("`" + std::string(key) + "` (string) is required"));
  return v.get<std::string>();
}

std::expected<std::string, SessionError> required_trimmed_text(const JsonValue& args, std::string_view key) {
  auto text = required_text(args, key);
  if (!text) return std::unexpected(std::move(text.error()));
  // White space alone gives an empty text, not an error.
  return std::string(trim_unicode_space(*text));
}

std::optional<std::string> optional_text(const JsonValue& args, std::string_view key) {
  const JsonValue& v = arg(args, key);
  if (!v.is_string()) return std::nullopt;
  return v.get<std::string>();
}

std::optional<std::uint64_t> count_value(const JsonValue& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer()) {
    const std::int64_t i = v.get<std::int64_t>();
    if (i < 0) return std::nullopt;
    return static_cast<std::uint64_t>(i);
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < 0) return std::nullopt;
    // The literal rounds to 2^64 as a double, so whatever reaches the cast is below that and fits;
    // casting a larger value would be undefined. 2.9 gives 2.
    return d >= 18446744073709551615.0 ? UINT64_MAX : static_cast<std::uint64_t>(d);
  }
  return std::nullopt;
}

std::optional<float> arg_points(const JsonValue& args, std::string_view key) {
  const JsonValue& v = arg(args, key);
  if (!v.is_number()) return std::nullopt;
  // Finiteness is tested after narrowing: 1e300 is finite as a double but too large for a float.
  const float f = static_cast<float>(v.get<double>());
  if (!std::isfinite(f)) return std::nullopt;
  return f;
}

bool args_are_object(const JsonValue& args) { return args.is_null() || args.is_object(); }

}  // namespace tavix::word
