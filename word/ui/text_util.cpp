/*
 * Reads optional members out of JSON command arguments and wraps a few shared text helpers. The
 * typed readers go through one lookup that yields null for a missing key or a non-object, so an
 * absent value and one of the wrong type both end in the fallback or an empty string.
 */
#include "word/ui/detail/text_util.h"

#include "common/json/json_read.h"
#include "common/text/ascii.h"
#include "common/text/split.h"

namespace tavix::word::ui::detail {

const tavix::JsonValue& member(const tavix::JsonValue& args, std::string_view key) {
  // Shared by each failed lookup; otherwise the returned reference points into `args`, which must
  // outlive it.
  static const tavix::JsonValue null_value;
  if (!args.is_object()) return null_value;
  auto found = args.find(key);
  return found == args.end() ? null_value : *found;
}

std::string member_text(const tavix::JsonValue& object, std::string_view key, std::string_view fallback) {
  const tavix::JsonValue& v = member(object, key);
  return v.is_string() ? v.get<std::string>() : std::string(fallback);
}

bool member_flag(const tavix::JsonValue& object, std::string_view key, bool fallback) {
  const tavix::JsonValue& v = member(object, key);
  return v.is_boolean() ? v.get<bool>() : fallback;
}

double member_number(const tavix::JsonValue& object, std::string_view key, double fallback) {
  const tavix::JsonValue& v = member(object, key);
  return v.is_number() ? v.get<double>() : fallback;
}

std::string member_text_or_number(const tavix::JsonValue& object, std::string_view key) {
  const tavix::JsonValue& v = member(object, key);
  // A number comes back as its JSON text, so 12 gives "12".
  return v.is_string() ? v.get<std::string>() : v.is_number() ? v.dump() : std::string();
}

std::string ascii_lower(std::string_view s) { return ascii::lowered(s); }

std::vector<std::string_view> split(std::string_view text, char separator) { return tavix::split_at(text, separator); }

std::string quote_text(std::string_view text) {
  std::string out;
  append_described_string(out, text);
  return out;
}

}  // namespace tavix::word::ui::detail
