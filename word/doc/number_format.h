// The 62 ways the model writes a number (list levels, page and note
// numbers), and the text of a number in each of them. Nothing fails: every
// format gives a text for every unsigned 32-bit number, possibly empty.
#pragma once

#include "word/doc/enum_names.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tavix::word {

enum class NumFormat : std::uint8_t {
  Decimal, UpperRoman, LowerRoman, UpperLetter, LowerLetter, Ordinal, CardinalText, OrdinalText,
  DecimalZero, Bullet, None, Hex, Chicago, IdeographDigital, JapaneseCounting, Aiueo, Iroha,
  DecimalFullWidth, DecimalHalfWidth, JapaneseLegal, JapaneseDigitalTenThousand,
  DecimalEnclosedCircle, DecimalFullWidth2, AiueoFullWidth, IrohaFullWidth, Ganada, Chosung,
  DecimalEnclosedFullstop, DecimalEnclosedParen, DecimalEnclosedCircleChinese,
  IdeographEnclosedCircle, IdeographTraditional, IdeographZodiac, IdeographZodiacTraditional,
  TaiwaneseCounting, IdeographLegalTraditional, TaiwaneseCountingThousand, TaiwaneseDigital,
  ChineseCounting, ChineseLegalSimplified, ChineseCountingThousand, KoreanDigital,
  KoreanCounting, KoreanLegal, KoreanDigital2, VietnameseCounting, RussianLower, RussianUpper,
  NumberInDash, Hebrew1, Hebrew2, ArabicAlpha, ArabicAbjad, HindiVowels, HindiConsonants,
  HindiNumbers, HindiCounting, ThaiLetters, ThaiNumbers, ThaiCounting, BahtText, DollarText
};
TAVIX_WORD_ENUM_NAMES(NumFormat, "decimal", "upperRoman", "lowerRoman", "upperLetter",
                      "lowerLetter", "ordinal", "cardinalText", "ordinalText", "decimalZero",
                      "bullet", "none", "hex", "chicago", "ideographDigital", "japaneseCounting",
                      "aiueo", "iroha", "decimalFullWidth", "decimalHalfWidth", "japaneseLegal",
                      "japaneseDigitalTenThousand", "decimalEnclosedCircle", "decimalFullWidth2",
                      "aiueoFullWidth", "irohaFullWidth", "ganada", "chosung",
                      "decimalEnclosedFullstop", "decimalEnclosedParen",
                      "decimalEnclosedCircleChinese", "ideographEnclosedCircle",
                      "ideographTraditional", "ideographZodiac", "ideographZodiacTraditional",
                      "taiwaneseCounting", "ideographLegalTraditional",
                      "taiwaneseCountingThousand", "taiwaneseDigital", "chineseCounting",
                      "chineseLegalSimplified", "chineseCountingThousand", "koreanDigital",
                      "koreanCounting", "koreanLegal", "koreanDigital2", "vietnameseCounting",
                      "russianLower", "russianUpper", "numberInDash", "hebrew1", "hebrew2",
                      "arabicAlpha", "arabicAbjad", "hindiVowels", "hindiConsonants",
                      "hindiNumbers", "hindiCounting", "thaiLetters", "thaiNumbers",
                      "thaiCounting", "bahtText", "dollarText");

inline std::string_view num_format_name(NumFormat f) { return enum_name(f); }
// Exact name; any other text gives decimal.
inline NumFormat num_format_from_name(std::string_view s) {
  return enum_from_name<NumFormat>(s).value_or(NumFormat::Decimal);
}
std::string format_number(NumFormat f, std::uint32_t n);

// East Asian number texts shared by the formats above.
std::string digit_table_text(std::uint32_t n, std::u32string_view table);
std::string full_width_digits(std::uint32_t n);
// table: digits 0-9, ten, hundred, thousand, ten thousand, hundred million,
// then the zero filler or U+0000 for none. one_rule: 0 always writes the
// digit one before ten/hundred/thousand, 1 omits it only at the very start,
// 2 never writes it.
std::string counting_text(std::uint32_t n, std::u32string_view table, int one_rule);
std::string chinese_counting_text(std::uint32_t n);
std::string taiwanese_counting_text(std::uint32_t n);
std::string japanese_ten_thousand_text(std::uint32_t n);
std::string enclosed_number_text(std::uint32_t n, char32_t first, std::uint32_t count);
std::string table_char_text(std::uint32_t n, std::u32string_view table);
std::string nth_char_text(std::uint32_t n, std::string_view text);
std::string sexagenary_text(std::uint32_t n);
std::string korean_legal_text(std::uint32_t n);

}  // namespace tavix::word
