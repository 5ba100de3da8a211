/*
 * Turns a separator's name into a character and copies a JSON position with a new offset.
 */
#include "word/ui/detail/layout_dialogs.h"

#include "word/engine/text_helpers.h"

namespace tavix::word::ui {

std::optional<char32_t> text_separator_char(std::string_view separator, std::string_view other) {
  if (separator == "tab") return U'\t';
  if (separator == "comma") return U',';
  // Just the first character of a custom separator counts; an empty one becomes a hyphen.
  if (separator == "other") return other.empty() ? U'-' : tavix::word::utf8_at(other, 0).first;
  return std::nullopt;
}

tavix::JsonValue position_with_offset(const tavix::JsonValue& position, std::uint64_t offset) {
  tavix::JsonValue out = position.is_object() ? position : tavix::JsonValue::object();
  out["off"] = offset;
  return out;
}

}  // namespace tavix::word::ui
