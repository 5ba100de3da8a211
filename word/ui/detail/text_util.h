// Small helpers shared by the editor's sources: reading an argument object
// and plain ASCII text handling.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "word/json/doc_json_value.h"
#include "common/text/ascii.h"

namespace tavix::word::ui::detail {

// The member of an object argument, or null.
const tavix::JsonValue& member(const tavix::JsonValue& args, std::string_view key);
// A member read as one kind of value, `fallback` when it holds another kind
// or is missing.
std::string member_text(const tavix::JsonValue& object, std::string_view key, std::string_view fallback = {});
bool member_flag(const tavix::JsonValue& object, std::string_view key, bool fallback = false);
double member_number(const tavix::JsonValue& object, std::string_view key, double fallback = 0);
// A member's text; a number (a field typed as digits alone is read as one)
// as its JSON text; anything else empty.
std::string member_text_or_number(const tavix::JsonValue& object, std::string_view key);
// ASCII white space off both ends.
constexpr std::string_view trim_ascii(std::string_view s) noexcept { return ascii::trim(s); }
std::string ascii_lower(std::string_view s);
// The pieces between the separators (one piece for a text without one).
std::vector<std::string_view> split(std::string_view text, char separator);
// In double quotes as error messages show a found text, with quotes,
// backslashes, control and invisible characters escaped.
std::string quote_text(std::string_view text);

}  // namespace tavix::word::ui::detail
