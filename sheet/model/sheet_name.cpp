/*
 * Checks proposed sheet names and finds a free default one. The clash check and the default name
 * share one lookup, so both treat names that differ only in ASCII case as equal. Refusals are
 * views of string literals and stay valid after the call. The stricter check for typed names runs
 * the general one first and then decides which message takes precedence.
 */
#include "sheet/model/sheet_name.h"

#include <charconv>

#include "sheet/core/text.h"
#include "common/text/utf8.h"

namespace tavix {

namespace {
constexpr std::string_view kForbiddenCharacters = "A sheet name can't contain any of these characters: : \\ / ? * [ ]";
constexpr std::string_view kControlCharacters =
    "A sheet name can't contain control characters, such as a tab or a line break.";
constexpr std::string_view kNoncharacters = "A sheet name can't contain the characters U+FFFE and U+FFFF.";
}  // namespace

bool sheet_names_equal(std::string_view a, std::string_view b) noexcept { return equals_ascii_caseless(a, b); }

std::optional<std::size_t> find_sheet_name(std::span<const std::string_view> names, std::string_view name) noexcept {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (sheet_names_equal(names[i], name)) return i;
  }
  return std::nullopt;
}

std::optional<std::string_view> validate_sheet_name(std::span<const std::string_view> names, std::string_view name,
                                                    bool keep_own, std::size_t own_index) noexcept {
  if (name.empty()) return "A sheet name can't be blank.";
  // Characters, not bytes: 31 accented letters are a valid name.
  if (utf8::count(name) > kMaxSheetNameChars) return "A sheet name can't be longer than 31 characters.";
  // All seven forbidden characters are ASCII, so a byte scan cannot match
  // inside a multi-byte character.
  if (name.find_first_of(":\\/?*[]") != std::string_view::npos) {
    return kForbiddenCharacters;
  }
  if (name.front() == '\'' || name.back() == '\'') return "A sheet name can't begin or end with an apostrophe.";
  if (name.size() == 7 && equals_ascii_caseless(name, "history")) return "\"History\" is a reserved name.";
  // Only the first match is compared with own_index: renaming sheet 2 from "Data" to "DATA" finds
  // itself and passes, but an equal name at position 0 would be found first and refused.
  if (const auto found = find_sheet_name(names, name); found && !(keep_own && *found == own_index)) {
    return "That name is already taken. Try a different one.";
  }
  return std::nullopt;
}

std::optional<std::string_view> validate_typed_sheet_name(std::span<const std::string_view> names,
                                                          std::string_view name, bool keep_own,
                                                          std::size_t own_index) noexcept {
  const std::optional<std::string_view> refused = validate_sheet_name(names, name, keep_own, own_index);
  // Blank and too long come first, as for any name.
  if (refused && name.empty()) return refused;
  for (std::size_t i = 0; i < name.size();) {
    const utf8::Decoded d = utf8::decode(name, i);
    if (d.valid && (d.code < 0x20 || d.code == 0xFFFE || d.code == 0xFFFF)) {
      // Length is the second rule tested, so a refused name over 31 characters keeps that message.
      // Other refusals give way: a name with both a colon and a tab reports the tab.
      if (refused && utf8::count(name) > kMaxSheetNameChars) return refused;
      return d.code < 0x20 ? kControlCharacters : kNoncharacters;
    }
    i += d.length;
  }
  return refused;
}

std::string unused_sheet_name(std::span<const std::string_view> names) {
  // At most names.size() + 1 candidates are tried: each name blocks one n.
  for (uint64_t n = 1;; ++n) {
    // A 64-bit number has at most 20 digits, so the buffer suffices and the conversion needs no
    // error check.
    char digits[24];
    const auto res = std::to_chars(digits, digits + sizeof digits, n);
    std::string candidate = "Sheet";
    candidate.append(digits, res.ptr);
    // The first gap is filled: with "Sheet1" and "SHEET3" taken, the result is "Sheet2".
    if (!find_sheet_name(names, candidate)) return candidate;
  }
}

}  // namespace tavix
