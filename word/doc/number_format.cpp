/*
 * Turns an unsigned 32-bit number into its label text. format_number picks a builder by format,
 * and the builders work from constant tables, keeping nothing between calls. Western styles build
 * Roman numerals, repeated letters, English words or note symbols; East Asian styles either map
 * decimal digits one by one, spell the number with place units through counting_text, or take the
 * nth character of a list. Out-of-range numbers never fail: the repeating and English word styles
 * cap the number or its repeat count, while the list-based styles fall back to plain decimal
 * digits.
 */
#include "word/doc/number_format.h"

#include "word/doc/detail/text_util.h"
#include "word/doc/text_filters.h"
#include "common/text/decimal.h"

#include <algorithm>
#include <charconv>

namespace tavix::word {

namespace {

using ascii::decimal_text;

using namespace std::literals;

void append_char(std::string& out, char32_t c) { utf8::append(out, c); }

// Touches only the bytes a to z, which is enough because its callers pass Roman numerals and Latin
// letters.
std::string ascii_upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Takes the largest value that still fits, again and again. The subtractive pairs sit in the table
// in descending order, so 1994 becomes m, cm, xc, iv without special handling. Zero gives empty
// text.
std::string lower_roman(std::uint32_t n) {
  // Bounds the output length, since each thousand adds an "m": at most fifty of them.
  n = std::min<std::uint32_t>(n, 50000);
  static constexpr std::pair<std::uint32_t, std::string_view> pairs[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::string out;
  for (const auto& [v, s] : pairs)
    while (n >= v) {
      out += s;
      n -= v;
    }
  return out;
}

// Repeats one letter instead of counting in base 26: 26 is "z", 27 is "aa", 28 is "bb".
std::string lower_letter(std::uint32_t n) {
  if (n == 0) return {};
  // Zero-based from here, so zero must have returned already. 780 is 26 * 30, so larger numbers
  // all give thirty "z".
  const std::uint32_t b = std::min<std::uint32_t>(n, 780) - 1;
  return std::string(b / 26 + 1, static_cast<char>('a' + b % 26));
}

constexpr std::string_view kOnes[20] = {
    "zero",    "one",     "two",       "three",    "four",     "five",    "six",
    "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen"};
// The first two entries stay blank because words() answers everything below 20 from kOnes.
constexpr std::string_view kTens[10] = {"",      "",      "twenty",  "thirty", "forty",
                                        "fifty", "sixty", "seventy", "eighty", "ninety"};

// Splits off thousands, then hundreds, and recurses on both parts; a zero remainder is left out,
// so 300 does not end in "zero". 342015 gives "three hundred forty-two thousand fifteen". There is
// no word above thousand, so callers cap the number at 999999.
std::string words(std::uint32_t n) {
  if (n < 20) return std::string(kOnes[n]);
  if (n < 100) {
    std::string s(kTens[n / 10]);
    if (n % 10) (s += '-') += kOnes[n % 10];
    return s;
  }
  if (n < 1000) {
    std::string s = words(n / 100) + " hundred";
    if (n % 100) (s += ' ') += words(n % 100);
    return s;
  }
  std::string s = words(n / 1000) + " thousand";
  if (n % 1000) (s += ' ') += words(n % 1000);
  return s;
}

std::string capitalise(std::string s) {
  bool up = true;
  for (char& c : s) {
    if (up && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // A hyphen also starts a word, giving "Forty-Two".
    up = c == ' ' || c == '-';
  }
  return s;
}

// Only the last word changes, so the text is cut after its last space or hyphen: "forty-two" keeps
// "forty-" and turns "two" into "second".
std::string ordinal_words(std::uint32_t n) {
  std::string s = words(n);
  const std::size_t cut = s.find_last_of(" -");
  const std::size_t at = cut == std::string::npos ? 0 : cut + 1;
  std::string last = s.substr(at);
  s.resize(at);
  static constexpr std::pair<std::string_view, std::string_view> irregular[] = {
      {"one", "first"}, {"two", "second"}, {"three", "third"}, {"five", "fifth"},
      {"eight", "eighth"}, {"nine", "ninth"}, {"twelve", "twelfth"}};
  for (const auto& [w, o] : irregular)
    if (last == w) return s + std::string(o);
  // Tens swap their "y" for "ieth": "twenty" becomes "twentieth".
  if (!last.empty() && last.back() == 'y') {
    last.pop_back();
    return s + last + "ieth";
  }
  return s + last + "th";
}

// Cycles through four symbols and adds one repeat per full cycle: 4 is a single section sign, 5 is
// "**". The repeat count stops at ten, but the symbol keeps cycling.
std::string chicago(std::uint32_t n) {
  if (n == 0) return {};
  static constexpr std::string_view sym[4] = {"*", "\u2020", "\u2021", "\u00A7"};
  const std::uint32_t reps = std::min<std::uint32_t>((n - 1) / 4, 9) + 1;
  std::string out;
  for (std::uint32_t i = 0; i < reps; ++i) out += sym[(n - 1) % 4];
  return out;
}

// 29 letters, the number russian() divides by. The letter ё is absent, and it would not fit the
// fixed upper-case offset used there.
constexpr std::u32string_view kRussian = U"абвгдежзиклмнопрстуфхцчшщыэюя";

std::string russian(std::uint32_t n, bool upper) {
  if (n == 0) return {};
  // 870 is 29 * 30, so the text is at most thirty letters long; 30 gives "аа".
  const std::uint32_t b = std::min<std::uint32_t>(n, 870) - 1;
  char32_t c = kRussian[b % 29];
  if (upper) c -= 0x20;  // а..я map to А..Я by one offset
  std::string out;
  for (std::uint32_t i = 0; i < b / 29 + 1; ++i) append_char(out, c);
  return out;
}

constexpr std::u32string_view kIdeoDigits = U"〇一二三四五六七八九";
constexpr std::u32string_view kKoreanDigits = U"영일이삼사오육칠팔구";
// Counting tables: digits, ten, hundred, thousand, ten thousand, hundred
// million, zero filler (U+0000 for none).
constexpr std::u32string_view kJapaneseCounting = U"〇一二三四五六七八九十百千万億\0"sv;
// The sv suffix keeps the explicit trailing U+0000 in the view. Without it the length would stop
// at 15, and counting_text would reject the table and write decimal digits.
constexpr std::u32string_view kJapaneseLegal = U"〇壱弐参四伍六七八九拾百阡萬億\0"sv;
constexpr std::u32string_view kKoreanCounting = U"영일이삼사오육칠팔구십백천만억\0"sv;
constexpr std::u32string_view kSimplifiedCounting = U"〇一二三四五六七八九十百千万亿零";
constexpr std::u32string_view kTraditionalCounting = U"〇一二三四五六七八九十百千萬億零";
constexpr std::u32string_view kSimplifiedLegal = U"零壹贰叁肆伍陆柒捌玖拾佰仟万亿零";
constexpr std::u32string_view kTraditionalLegal = U"零壹貳參肆伍陸柒捌玖拾佰仟萬億零";

constexpr std::u32string_view kStems = U"甲乙丙丁戊己庚辛壬癸";
constexpr std::u32string_view kBranches = U"子丑寅卯辰巳午未申酉戌亥";

}  // namespace

std::string digit_table_text(std::uint32_t n, std::u32string_view table) {
  const std::string digits = decimal_text(n);
  // The fixed-extent span needs exactly ten entries; a table of another size gives one "?" per
  // digit instead.
  if (table.size() == 10) return map_decimal_digits(digits, std::span<const char32_t, 10>(table.data(), 10));
  return std::string(digits.size(), '?');
}

std::string full_width_digits(std::uint32_t n) { return to_fullwidth_digits(decimal_text(n)); }

// Works through groups of four digits, each followed by its unit. 10005 with the simplified table
// has groups 0, 1, 5: it writes 一 and 万, then the skipped places leave one filler before the last
// digit, giving 一万零五.
std::string counting_text(std::uint32_t n, std::u32string_view t, int one_rule) {
  if (t.size() < 16) return decimal_text(n);
  const char32_t zero = t[15];
  if (n == 0) return detail::to_utf8(zero ? zero : U'〇');
  const std::uint32_t groups[3] = {n / 100000000u, (n / 10000u) % 10000u, n % 10000u};
  const char32_t group_unit[3] = {t[14], t[13], 0};
  std::string out;
  bool pending = false;
  for (int g = 0; g < 3; ++g) {
    std::uint32_t v = groups[g];
    if (v == 0) {
      // Leading zeros are not pending, since nothing has been written yet.
      if (!out.empty()) pending = true;
      continue;
    }
    const std::uint32_t digits[4] = {v / 1000, (v / 100) % 10, (v / 10) % 10, v % 10};
    for (int p = 0; p < 4; ++p) {
      const std::uint32_t d = digits[p];
      if (d == 0) {
        if (!out.empty()) pending = true;
        continue;
      }
      // The filler waits for the next nonzero digit, so a run of zeros yields one filler, even
      // across groups, and trailing zeros yield none: 1000 is 一千.
      if (pending && zero) append_char(out, zero);
      if (p == 0 || p == 1) {
        const char32_t unit = p == 0 ? t[12] : t[11];
        if (!(d == 1 && one_rule == 2)) append_char(out, t[d]);
        append_char(out, unit);
      } else if (p == 2) {
        // Rule 1 affects only the tens place: 10 is 十, but 110 is 一百一十 and 100 keeps its 一.
        if (!(d == 1 && (one_rule == 2 || (one_rule == 1 && out.empty())))) append_char(out, t[d]);
        append_char(out, t[10]);
      } else {
        append_char(out, t[d]);
      }
      pending = false;
    }
    // Reached only for nonzero groups, so an empty group writes no unit; the last group has none.
    if (group_unit[g]) append_char(out, group_unit[g]);
  }
  return out;
}

// Place units are used only below 100; from there on digits are written one by one, so 12 is 十二
// but 105 is 一〇五.
std::string chinese_counting_text(std::uint32_t n) {
  return n < 100 ? counting_text(n, kSimplifiedCounting, 1) : digit_table_text(n, kIdeoDigits);
}

std::string taiwanese_counting_text(std::uint32_t n) {
  return n < 100 ? counting_text(n, kTraditionalCounting, 1) : digit_table_text(n, kIdeoDigits);
}

std::string japanese_ten_thousand_text(std::uint32_t n) {
  const std::uint32_t g0 = n / 100000000u, g1 = (n / 10000u) % 10000u, g2 = n % 10000u;
  const std::string zero = detail::to_utf8(U'〇');
  std::string out;
  if (n >= 100000000u) out = digit_table_text(g0, kIdeoDigits) + detail::to_utf8(U'億');
  // Groups after the first written one need all four digits to keep their place value: 10005 is
  // 一万〇〇〇五.
  const auto padded = [&](std::uint32_t g) {
    std::string s;
    for (std::size_t i = decimal_text(g).size(); i < 4; ++i) s += zero;
    return s + digit_table_text(g, kIdeoDigits);
  };
  if (!out.empty()) {
    out += padded(g1) + detail::to_utf8(U'万');
  } else if (g1 != 0) {
    out += digit_table_text(g1, kIdeoDigits) + detail::to_utf8(U'万');
  }
  out += out.empty() ? digit_table_text(g2, kIdeoDigits) : padded(g2);
  return out;
}

// Relies on the characters for 1 to count having consecutive code points from `first`.
std::string enclosed_number_text(std::uint32_t n, char32_t first, std::uint32_t count) {
  if (n >= 1 && n <= count) return detail::to_utf8(first + n - 1);
  return decimal_text(n);
}

std::string table_char_text(std::uint32_t n, std::u32string_view table) {
  if (n >= 1 && n <= table.size()) return detail::to_utf8(table[n - 1]);
  return decimal_text(n);
}

// Characters take several bytes in UTF-8, so the text is decoded from the start to find the nth
// one. Zero or a number past the end gives decimal digits.
std::string nth_char_text(std::uint32_t n, std::string_view text) {
  if (n >= 1) {
    std::size_t i = 0;
    for (std::uint32_t k = 1; i < text.size(); ++k) {
      const auto d = utf8::decode(text, i);
      if (k == n) return std::string(text.substr(i, d.length));
      i += d.length;
    }
  }
  return decimal_text(n);
}

// Stem and branch advance together and the pairs repeat after 60, the least common multiple of 10
// and 12: 13 is 丙子.
std::string sexagenary_text(std::uint32_t n) {
  if (n < 1 || n > 60) return decimal_text(n);
  return detail::to_utf8(kStems[(n - 1) % 10]) + detail::to_utf8(kBranches[(n - 1) % 12]);
}

std::string korean_legal_text(std::uint32_t n) {
  if (n < 1 || n > 99) return decimal_text(n);
  // The blank first entries let a zero digit add nothing: 20 is 스물, 21 is 스물하나.
  static constexpr std::string_view tens[10] = {"",     "열",   "스물", "서른", "마흔",
                                                "쉰",   "예순", "일흔", "여든", "아흔"};
  static constexpr std::string_view units[10] = {"",     "하나", "둘",   "셋",   "넷",
                                                 "다섯", "여섯", "일곱", "여덟", "아홉"};
  return std::string(tens[n / 10]) + std::string(units[n % 10]);
}

std::string format_number(NumFormat f, std::uint32_t n) {
  using F = NumFormat;
  switch (f) {
    case F::LowerRoman: return lower_roman(n);
    case F::UpperRoman: return ascii_upper(lower_roman(n));
    case F::LowerLetter: return lower_letter(n);
    case F::UpperLetter: return ascii_upper(lower_letter(n));
    case F::Ordinal: {
      const std::uint32_t h = n % 100, t = n % 10;
      // The teens are tested before the last digit, so 111 gives "111th" while 121 gives "121st".
      const char* suf = (h >= 11 && h <= 13) ? "th" : t == 1 ? "st" : t == 2 ? "nd" : t == 3 ? "rd" : "th";
      return decimal_text(n) + suf;
    }
    case F::CardinalText: return capitalise(words(std::min<std::uint32_t>(n, 999999)));
    case F::OrdinalText: return capitalise(ordinal_words(std::min<std::uint32_t>(n, 999999)));
    case F::DecimalZero: return n < 10 ? "0" + decimal_text(n) : decimal_text(n);
    case F::Bullet:
    case F::None: return {};
    case F::Chicago: return chicago(n);
    case F::RussianLower: return russian(n, false);
    case F::RussianUpper: return russian(n, true);
    case F::NumberInDash: return "- " + decimal_text(n) + " -";
    case F::IdeographDigital:
    case F::TaiwaneseDigital:
    case F::KoreanDigital2: return digit_table_text(n, kIdeoDigits);
    case F::KoreanDigital: return digit_table_text(n, kKoreanDigits);
    case F::DecimalFullWidth:
    case F::DecimalFullWidth2: return full_width_digits(n);
    case F::JapaneseCounting: return counting_text(n, kJapaneseCounting, 2);
    case F::JapaneseLegal: return counting_text(n, kJapaneseLegal, 0);
    case F::IdeographLegalTraditional: return counting_text(n, kTraditionalLegal, 0);
    case F::ChineseLegalSimplified: return counting_text(n, kSimplifiedLegal, 0);
    case F::TaiwaneseCountingThousand: return counting_text(n, kTraditionalCounting, 1);
    case F::ChineseCountingThousand: return counting_text(n, kSimplifiedCounting, 1);
    case F::KoreanCounting: return counting_text(n, kKoreanCounting, 2);
    case F::TaiwaneseCounting: return taiwanese_counting_text(n);
    case F::ChineseCounting: return chinese_counting_text(n);
    case F::JapaneseDigitalTenThousand: return japanese_ten_thousand_text(n);
    case F::DecimalEnclosedCircle: return enclosed_number_text(n, 0x2460, 20);
    case F::DecimalEnclosedFullstop: return enclosed_number_text(n, 0x2488, 20);
    case F::DecimalEnclosedParen: return enclosed_number_text(n, 0x2474, 20);
    case F::DecimalEnclosedCircleChinese: return enclosed_number_text(n, 0x2460, 10);
    case F::IdeographEnclosedCircle: return enclosed_number_text(n, 0x3280, 10);
    case F::Aiueo:
      return nth_char_text(n, "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝ");
    case F::Iroha:
      return nth_char_text(n, "ｲﾛﾊﾆﾎﾍﾄﾁﾘﾇﾙｦﾜｶﾖﾀﾚｿﾂﾈﾅﾗﾑｳヰﾉｵｸﾔﾏｹﾌｺｴﾃｱｻｷﾕﾒﾐｼヱﾋﾓｾｽ");
    case F::AiueoFullWidth:
      return nth_char_text(n, "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン");
    case F::IrohaFullWidth:
      return nth_char_text(n, "イロハニホヘトチリヌルヲワカヨタレソツネナラムウヰノオクヤマケフコエテアサキユメミシヱヒモセス");
    case F::Ganada: return nth_char_text(n, "가나다라마바사아자차카타파하");
    case F::Chosung: return nth_char_text(n, "ㄱㄴㄷㄹㅁㅂㅅㅇㅈㅊㅋㅌㅍㅎ");
    case F::IdeographTraditional: return table_char_text(n, kStems);
    case F::IdeographZodiac: return table_char_text(n, kBranches);
    case F::IdeographZodiacTraditional: return sexagenary_text(n);
    case F::KoreanLegal: return korean_legal_text(n);
    // Decimal has no case of its own and is written here, as is any format added without a case.
    default: return decimal_text(n);
  }
}

}  // namespace tavix::word
