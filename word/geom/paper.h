// Paper sizes and the defaults that depend on where the user is: the paper
// of new documents, the unit system of rulers and dialogs and the decimal
// separator of lengths. Pure functions over fixed tables.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavix::word {

// One entry of the paper table: portrait size in points.
struct PaperSize {
  std::string name;
  float width = 0;
  float height = 0;

  friend bool operator==(const PaperSize&, const PaperSize&) = default;
};

// The twelve named paper sizes, in table order ("Letter" first).
std::span<const PaperSize> paper_sizes();

// The table entry whose name equals the text with Unicode white space
// trimmed at both ends, ASCII letters compared without case.
std::optional<PaperSize> parse_paper_size(std::string_view text);

// A parsed locale. The three-valued bytes are set to 2 (decide by region) by
// parsing; 0 and 1 are explicit user choices the caller stores.
struct LocaleInfo {
  std::string language = "en";  // 2 or 3 lower-case ASCII letters
  std::string region = "US";    // two upper-case letters, three digits, or empty
  std::uint8_t letter_paper = 2;    // 0 A4, 1 Letter, 2 by region
  std::uint8_t imperial_units = 2;  // 0 metric, 1 not metric, 2 by region

  friend bool operator==(const LocaleInfo&, const LocaleInfo&) = default;
};

// en / US, both choices by region.
LocaleInfo default_locale();

// Reads texts such as "it_IT.UTF-8", "pt-BR", "sr_Latn_RS" or "es_419".
// Never fails: text that names no locale gives the default locale.
LocaleInfo parse_locale(std::string_view text);

bool locale_uses_letter(const LocaleInfo& locale);

// "Letter" when the locale uses letter paper, else "A4".
PaperSize paper_for_locale(const LocaleInfo& locale);

bool locale_uses_metric(const LocaleInfo& locale);

// ',' or '.', the separator of lengths shown to the user.
char decimal_separator(const LocaleInfo& locale);

}  // namespace tavix::word
