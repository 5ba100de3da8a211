// The hyphenated-word list, Liang pattern sets, syllable rules and the
// hyphenation service with the embedded data.
#include <gtest/gtest.h>

#include <libdeflate.h>

#include "word/proof/detail/text.h"
#include "word/proof/hyphen/embedded.h"
#include "word/proof/hyphen/patterns.h"
#include "word/proof/hyphen/syllables.h"
#include "word/proof/hyphen/word_list.h"
#include "word/proof/hyphenation.h"
#include "word/proof/log.h"
#include "common/text/tests/expect_results.h"

using namespace tavix::word::proof;
using Positions = std::vector<std::uint64_t>;

namespace {

// Makes a raw DEFLATE stream, with no zlib or gzip wrapper. The buffer starts at the compressor's
// worst-case bound, so the data fits, and the second resize cuts it to the bytes really written.
std::string deflate(std::string_view data) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(6);
  std::string out(libdeflate_deflate_compress_bound(c, data.size()), '\0');
  out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

// One front-coded entry: a byte that says how much of the previous word to keep, then the new
// ending, then a line feed. After "aa-chen", record(2, "rd-vark") stands for "aard-vark".
std::string record(int prefix, std::string_view suffix) {
  std::string r(1, char(prefix));
  r += suffix;
  r += '\n';
  return r;
}

Chars chars(std::string_view s) { return text::decode(s); }

// The word with "-" at each position.
std::string marked(std::string_view word, const Positions& at) {
  // Hyphen positions count characters, so the word is decoded before it is walked. A position at
  // or past the end prints nothing, because the hyphen goes in front of an existing character.
  const auto cs = chars(word);
  std::string out;
  for (std::size_t i = 0; i < cs.size(); ++i) {
    if (std::find(at.begin(), at.end(), i) != at.end()) out += '-';
    text::append(out, cs[i]);
  }
  return out;
}

}  // namespace

TEST(HyphenatedWordList, RefusesDamagedLists) {
  // The header is 8 bytes with no terminating zero. A first record with prefix 1 is bad because
  // there is no earlier word to take a letter from. In the UTF-8 case "café" is 5 bytes, so
  // keeping 4 cuts the two-byte é in half before the x is added. "\x02" and "ab" are separate
  // literals because a and b are hex digits and would otherwise join the escape.
  const std::string magic("WLHYPH1\n", 8);
  struct Case {
    std::string data;
    std::string error;
  } cases[] = {
      {"WLHYPH2\n", "hyphenation dictionary: bad header"},
      {"WLHY", "hyphenation dictionary: bad header"},
      {magic + record(1, "a"), "hyphenation dictionary: bad prefix"},
      {magic + record(0, "aa-chen") + "\x01", "hyphenation dictionary: truncated"},
      {magic + record(0, "aa-chen") + "\x02" "ab", "hyphenation dictionary: truncated"},
      {magic + record(0, "caf\xC3\xA9") + record(4, "x"), "hyphenation dictionary: bad utf-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    auto r = load_hyphenated_word_list(deflate(c.data));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.error);
  }
  // These bytes are not compressed data: the low bits of 0xFF select the reserved block type. The
  // check stops at the fixed start of the message, since the rest describes the inflate failure.
  auto bad = load_hyphenated_word_list("\xFF\xFF\xFF");
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(bad.error().starts_with("hyphenation dictionary: inflate failed: ")) << bad.error();
  // A header with no records is a valid list of zero words, and a lookup in it simply finds
  // nothing.
  auto empty = load_hyphenated_word_list(deflate(magic));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->count, 0u);
  EXPECT_FALSE(lookup_hyphen_mask(*empty, "a").has_value());
}

TEST(HyphenatedWordList, DecodesFrontCodedRecords) {
  // The four records unfold to aa-chen, aard-vark, aaron and a-chiev-a-ble, in ascending order of
  // their letters.
  const std::string data = std::string("WLHYPH1\n", 8) + record(0, "aa-chen") + record(2, "rd-vark") +
                           record(3, "on") + record(1, "-chiev-a-ble");
  auto list = load_hyphenated_word_list(deflate(data));
  ASSERT_TRUE(list.has_value()) << list.error();
  ASSERT_EQ(list->count, 4u);
  EXPECT_EQ(word_at(*list, 3), "achievable");
  // Bit n of a mask means a hyphen before character n, counted without the hyphens: aa-chen sets
  // bit 2, and a-chiev-a-ble sets bits 1, 6 and 7.
  EXPECT_EQ(lookup_hyphen_mask(*list, "aachen"), std::uint64_t(1) << 2);
  EXPECT_EQ(lookup_hyphen_mask(*list, "achievable"), (std::uint64_t(1) << 1) | (1u << 6) | (1u << 7));
  // A listed word without hyphens gives a mask of 0, which differs from the empty result for a
  // word that is not listed. Callers must keep the two apart.
  EXPECT_EQ(lookup_hyphen_mask(*list, "aaron"), std::uint64_t(0));
  // The start of a listed word is no match, and neither is a word in another case.
  EXPECT_FALSE(lookup_hyphen_mask(*list, "aardv").has_value());
  EXPECT_FALSE(lookup_hyphen_mask(*list, "Aachen").has_value());
  // Leading hyphens and hyphens past the 63rd character leave no mark.
  EXPECT_EQ(parse_hyphenated_entry("-ab--c").mask, std::uint64_t(1) << 2);
  // The hyphen here stands at position 65, which a 64-bit mask has no bit for.
  EXPECT_EQ(parse_hyphenated_entry(std::string(65, 'a') + "-b").mask, 0u);
}

TEST(HyphenatedWordList, TheEmbeddedListLoads) {
  const auto& list = english_word_list();
  EXPECT_GT(list.count, 100000u);
  // Steps of 997 sample neighbouring pairs across the whole list instead of comparing every pair.
  // The comparison is strict, so a sampled duplicate fails as well.
  for (std::size_t k = 1; k < list.count; k += 997) EXPECT_LT(word_at(list, k - 1), word_at(list, k));
  EXPECT_EQ(lookup_hyphen_mask(list, "children"), std::uint64_t(1) << 4);
  // A damaged copy is logged once and leaves an empty list.
  std::vector<std::string> logged;
  // The sink holds a reference to the local vector, so the previous sink has to be put back before
  // this test returns.
  auto old = set_log_sink([&](LogLevel l, std::string_view target, std::string_view m) {
    if (l == LogLevel::Error) logged.push_back(std::string(target) + " " + std::string(m));
  });
  std::string damaged = deflate(std::string("WLHYPH9\n", 8));
  EXPECT_EQ(load_word_list_or_log(damaged).count, 0u);
  set_log_sink(old);
  EXPECT_EQ(logged, std::vector<std::string>{"pennavelo_proof::hyphen hyphenation dictionary: bad header"});
}

// The data files (word lists, pattern sets, supplements) are read line by
// line whatever their line ends.
TEST(TextLines, SplitAtLineFeedsDroppingCarriageReturnsBlanksAndComments) {
  using Views = std::vector<std::string_view>;
  using Texts = std::vector<std::string>;
  struct Case {
    std::string_view text;
    Views lines;
    Texts data;
  };
  // text_lines keeps blank lines but adds none after a final line feed, so "\n\nx\n\n" gives four
  // lines. data_lines then trims each line, no-break spaces included, and drops what is blank or
  // starts with #.
  const Case cases[] = {
      {"", {}, {}},
      {"one", {"one"}, {"one"}},
      {"one\n", {"one"}, {"one"}},
      {"one\r\ntwo\r", {"one", "two"}, {"one", "two"}},
      {"\n\nx\n\n", {"", "", "x", ""}, {"x"}},
      {"  a b \t\n# note\n # indented note\n\xC2\xA0" "c\xC2\xA0",
       {"  a b \t", "# note", " # indented note", "\xC2\xA0" "c\xC2\xA0"},
       {"a b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tavix::text_lines(c.text), c.lines);
    EXPECT_EQ(text::data_lines(c.text), c.data);
  }
}

TEST(PatternSets, ParsesGroupsExceptionsAndValues) {
  // An item with a hyphen becomes an exception even inside the patterns group, which is how "1-"
  // ends up under "1" with no position. Doubled hyphens count once and those at the edges leave no
  // mark. A closing brace may touch the last word.
  auto set = parse_pattern_text(
      "% comment\n\\patterns{\n12a3b\na1b\n1-\n}\n\\hyphenation{\nhy--phen -ab-\nta-ble}\nx1y %x\n");
  EXPECT_EQ(set.exceptions.at("table"), Positions{2});
  EXPECT_EQ(set.exceptions.at("hyphen"), Positions{2});
  EXPECT_EQ(set.exceptions.at("ab"), Positions{});
  EXPECT_EQ(set.exceptions.at("1"), Positions{});
  // a1b replaced 12a3b (same letters); x1y after the group is a pattern.
  EXPECT_EQ(set.patterns.size(), 2u);
  EXPECT_EQ(set.longest_pattern, 2u);
  // A word of n letters gets n + 1 values, one for each gap including both ends. In "aba" the
  // pattern a1b puts its 1 in the gap before b. A letter that occurs in no pattern, such as é
  // here, leaves the word without values.
  auto values = pattern_values(set, chars("aba"));
  ASSERT_TRUE(values.has_value());
  EXPECT_EQ(*values, (std::vector<std::uint8_t>{0, 1, 0, 0}));
  EXPECT_FALSE(pattern_values(set, chars("abé")).has_value());

  PatternSet later;
  // When two digits stand together the later one counts, so 12a3b gives 2 before a and 3 before b.
  add_pattern(later, "12a3b");
  auto v = pattern_values(later, chars("ab"));
  EXPECT_EQ(*v, (std::vector<std::uint8_t>{2, 3, 0}));
  // Twenty letters is the longest pattern taken into account, and digits do not add to the length:
  // the 21 letters leave longest_pattern alone, while the 1 with 20 letters sets it to 20.
  add_pattern(later, std::string(21, 'a'));
  add_pattern(later, "1" + std::string(20, 'b'));
  EXPECT_EQ(later.longest_pattern, 20u);
}

TEST(PatternSets, DropPatternsPastTheLetterCodes) {
  PatternSet set;
  std::string letters;
  // The range mixes capitals and small letters, such as Ā and ā, and each takes a code of its own.
  // Counting starts at 2, so 61 letters move next_code to 63.
  for (char32_t c = 0x100; c < 0x100 + 61; ++c) text::append(letters, c);
  // text::next moves i past one character, so the loop has no step of its own, and `at` remembers
  // where that character began.
  for (std::size_t i = 0; i < letters.size();) {
    std::size_t at = i;
    text::next(letters, i);
    add_pattern(set, "1" + letters.substr(at, i - at));
  }
  EXPECT_EQ(set.next_code, 63);
  EXPECT_EQ(set.patterns.size(), 61u);
  add_pattern(set, "z1");  // a 62nd letter has no code left
  EXPECT_EQ(set.patterns.size(), 61u);
  // Code 0 marks a letter the set does not know.
  EXPECT_EQ(set.code_of(U'z'), 0);
}

TEST(PatternSets, EmbeddedSetsBuildOnFirstUseOnly) {
  const int before = pattern_sets_built();
  hyphenate_text("continuazione", {}, ProofLanguage::Italian);
  hyphenate_text("przyjaciel", {}, ProofLanguage::Polish);
  hyphenate_text("przyjaciele", {}, ProofLanguage::Polish);
  // Three calls use two languages, so at most two sets are built. The bound is not an equality
  // because an earlier test in the same process may have built them already. The sizes are read
  // afterwards, so the sets they load do not enter the count.
  EXPECT_LE(pattern_sets_built() - before, 2);
  EXPECT_GT(italian_patterns().patterns.size(), 300u);
  EXPECT_GT(polish_patterns().patterns.size(), 4000u);
  EXPECT_GT(english_patterns().patterns.size(), 10000u);
}

TEST(SyllableRules, BreakWordsByRule) {
  using Rule = Positions (*)(const Chars&);
  // The rules give bare candidates without the minimum lengths of the settings, which is why "a-i"
  // and "о-джа" may leave one letter alone. The Bulgarian rule works on lower-case text: "мама"
  // breaks and "Мама" does not.
  tavix::expect_calls<Rule, const char*, const char*>(
      [](Rule rule, const char* word) { return marked(word, rule(chars(word))); }, {
      {syllable_breaks, "ribbon", "rib-bon"},     {syllable_breaks, "problem", "pro-blem"},
      {syllable_breaks, "system", "sy-stem"},     {syllable_breaks, "named", "named"},
      {syllable_breaks, "table", "table"},        {syllable_breaks, "make", "make"},
      {syllable_breaks, "maker", "ma-ker"},       {syllable_breaks, "cat", "cat"},
      {syllable_breaks, "ab2cd", "ab2cd"},        {polish_syllable_breaks, "konia", "ko-nia"},
      {polish_syllable_breaks, "morze", "mo-rze"}, {polish_syllable_breaks, "kolba", "kol-ba"},
      {polish_syllable_breaks, "lekki", "lek-ki"}, {polish_syllable_breaks, "matka", "ma-tka"},
      {polish_syllable_breaks, "nauka", "nau-ka"}, {russian_hyphen_points, "мама", "ма-ма"},
      {russian_hyphen_points, "сестра", "сес-тра"}, {russian_hyphen_points, "майка", "май-ка"},
      {russian_hyphen_points, "семья", "се-мья"},  {russian_hyphen_points, "подъезд", "подъ-езд"},
      {russian_hyphen_points, "обед", "обед"},      {turkish_hyphen_points, "saat", "sa-at"},
      {turkish_hyphen_points, "kitap", "ki-tap"},  {turkish_hyphen_points, "türkiye", "tür-ki-ye"},
      {turkish_hyphen_points, "korkmak", "kork-mak"}, {turkish_hyphen_points, "ai", "a-i"},
      {bulgarian_hyphen_points, "мама", "ма-ма"},  {bulgarian_hyphen_points, "пиано", "пи-а-но"},
      {bulgarian_hyphen_points, "добро", "до-бро"}, {bulgarian_hyphen_points, "сестра", "сес-тра"},
      {bulgarian_hyphen_points, "шофьор", "шо-фьор"}, {bulgarian_hyphen_points, "оджа", "о-джа"},
      {bulgarian_hyphen_points, "одза", "о-дза"},   {bulgarian_hyphen_points, "Мама", "Мама"},
      {bulgarian_hyphen_points, "сняг", "сняг"},
  });
}

TEST(SyllableRules, SharedHelpers) {
  // A position is looked up modulo 64, so bit 3 answers for 3 and for 67.
  EXPECT_EQ(mask_positions(std::uint64_t(1) << 3, 1, 70), (Positions{3, 67}));
  // Odd values allow a break and even ones forbid it. The end, 10, lies past the four values and
  // is cut to their number.
  EXPECT_EQ(odd_value_positions({0, 1, 2, 3}, 1, 10), (Positions{1, 3}));
  EXPECT_EQ(vowel_flags(chars("Yzéłß")), (std::vector<bool>{true, false, true, false, false}));
  // Each character is replaced by exactly one other, so positions found in the normalised word
  // also hold in the original.
  EXPECT_EQ(normalize_for_hyphenation(chars("İ’ʼД")), chars("i''д"));
  // An i between a consonant and a vowel only softens the consonant, so "nie" has one nucleus, the
  // e at 2. With no consonant before it, as in "ia", the i is a nucleus too.
  EXPECT_EQ(flagged_positions(polish_nucleus_mask(chars("nie"), vowel_flags(chars("nie")), 0, 3), 0, 3), Positions{2});
  EXPECT_EQ(flagged_positions(polish_nucleus_mask(chars("ia"), vowel_flags(chars("ia")), 0, 2), 0, 2),
            (Positions{0, 1}));
  EXPECT_TRUE(bulgarian_vowel_positions(chars("мама"), 2, 2).empty());
}

TEST(Hyphenation, EnglishWordListPatternsAndLimits) {
  const HyphenationSettings s;  // 5, 2, 2, capitals hyphenated
  const auto hyphenated = [&](const auto& text, const auto& language) {
    return marked(text, hyphenate_text(text, s, language));
  };
  // An expected text equal to the input means no break was found, and a hyphen already in the word
  // is printed as it stands. ProofLanguage::None falls back to English.
  tavix::expect_calls<const char*, ProofLanguage, const char*>(hyphenated, {
      {"children's", ProofLanguage::English, "chil-dren's"},
      {"walked", ProofLanguage::English, "walked"},
      {"hyphenation", ProofLanguage::English, "hy-phen-ation"},
      {"NATO ÉCOLE", ProofLanguage::English, "NATO ÉCOLE"},
      {"well-known", ProofLanguage::English, "well-known"},
      {"dogs' 'tis", ProofLanguage::English, "dogs' 'tis"},
      {"dell'acqua", ProofLanguage::Italian, "del-l'ac-qua"},
      {"continuazione", ProofLanguage::Italian, "con-ti-nua-zio-ne"},
      {"przyjaciel", ProofLanguage::Polish, "przy-ja-ciel"},
      {"computador", ProofLanguage::Portuguese, "com-pu-ta-dor"},
      {"сестра", ProofLanguage::Russian, "сес-тра"},
      {"добро", ProofLanguage::Bulgarian, "до-бро"},
      {"kitaplar", ProofLanguage::Turkish, "ki-tap-lar"},
      {"hyphenation", ProofLanguage::None, "hy-phen-ation"},
  });
  // Four letters never break; five letters only after the second or third.
  EXPECT_TRUE(hyphenate_text("baby", s, ProofLanguage::English).empty());
  // The three words have five letters and a space each, so they start at 0, 6 and 12, and p % 6 is
  // the place inside the word. With two letters kept on both sides only 2 and 3 remain.
  for (auto p : hyphenate_text("table paper water", s, ProofLanguage::English)) {
    const auto in_word = p % 6;
    EXPECT_TRUE(in_word == 2 || in_word == 3) << p;
  }
  // Capitalised words break only when capitals are hyphenated.
  EXPECT_FALSE(hyphenate_text("London", s, ProofLanguage::English).empty());
  HyphenationSettings no_caps = s;
  no_caps.hyphenate_caps = false;
  EXPECT_TRUE(hyphenate_text("London", no_caps, ProofLanguage::English).empty());
  // Positions count characters: a two-byte letter before a word shifts
  // its breaks by one, as a one-byte letter does.
  EXPECT_EQ(hyphenate_text("é hyphenation", s, ProofLanguage::English),
            hyphenate_text("e hyphenation", s, ProofLanguage::English));
  EXPECT_FALSE(hyphenate_text("é hyphenation", s, ProofLanguage::English).empty());
  EXPECT_TRUE(hyphenate_text("", s, ProofLanguage::English).empty());
  EXPECT_TRUE(hyphenate_text("12345 -- !!", s, ProofLanguage::English).empty());
  EXPECT_EQ(hyphenate_english("hyphenation", s), hyphenate_text("hyphenation", s, ProofLanguage::English));
  // The candidates come before the settings: a word in capitals has the
  // breaks of its lower-case form, which hyphenation then leaves out.
  EXPECT_EQ(raw_hyphen_points("hyphenation", ProofLanguage::English), (std::vector<std::uint64_t>{2, 6}));
  EXPECT_EQ(raw_hyphen_points("NATO HYPHENATION", ProofLanguage::English),
            raw_hyphen_points("nato hyphenation", ProofLanguage::English));
  EXPECT_FALSE(raw_hyphen_points("NATO HYPHENATION", ProofLanguage::English).empty());
  EXPECT_TRUE(hyphenate_text("NATO HYPHENATION", s, ProofLanguage::English).empty());
}
