// Sort keys that follow the alphabet of a document's language: in Czech "ch"
// follows "h", in Swedish "å", "ä" and "ö" follow "z", in Polish "ą"
// follows "a", while elsewhere an accented letter sorts with its base letter.
//
// A small two-level collation: letters compare by a primary weight (the
// code point times 16, or a tailored rank right after a base letter), accents
// break ties through a secondary weight, and the lower-cased, composed text
// breaks the remaining ties.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::word {

struct SortKey {
  std::vector<std::uint32_t> primaries;
  std::vector<std::uint16_t> secondaries;  // one per primary
  std::string text;                        // lower-cased and composed

  friend bool operator==(const SortKey&, const SortKey&) = default;
  friend std::strong_ordering operator<=>(const SortKey&, const SortKey&) = default;
};

// One entry of a language's tailoring: the text sorts with primary
// base × 16 + rank and the given secondary.
struct TailoringEntry {
  std::string_view text;
  char32_t base = 0;
  std::uint8_t rank = 0;
  std::uint16_t secondary = 0;
};

struct CollationElement {
  std::vector<std::uint32_t> primaries;  // none for a combining mark
  std::uint16_t secondary = 0;
  std::size_t length = 0;  // bytes of text covered
  bool tailored = false;
};

// The tag up to its first "_" or "-", trimmed, ASCII lower-cased; empty for
// no tag.
std::string language_primary_subtag(std::optional<std::string_view> tag);

// The tailoring of the tag's two-letter primary subtag; empty for others.
std::span<const TailoringEntry> collation_tailoring(std::optional<std::string_view> tag);

// Full Unicode lower-casing, then an ASCII letter followed by one of the
// listed combining marks becomes its precomposed letter.
std::string lowercase_and_compose(std::string_view text);

// The element at the start of the text; none for the empty text.
std::optional<CollationElement> collation_element(std::string_view text, std::span<const TailoringEntry> table);

SortKey collation_sort_key(std::string_view text, std::optional<std::string_view> tag);

// The letter an index groups the text under ("Ch" for Czech chopin, "E" for
// école); none for a text that is empty after leading white space.
std::optional<std::string> index_heading_letter(std::string_view text, std::optional<std::string_view> tag);

}  // namespace tavix::word
