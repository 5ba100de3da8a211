// The Hunspell reader, the dictionary model, its lookups, the loader's
// character sets, discovery and the suggestion candidate list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "word/proof/dict/candidates.h"
#include "word/proof/hunspell.h"
#include "word/proof/proof.h"
#include "common/text/tests/expect_each.h"
#include "common/text/tests/expect_results.h"

using namespace tavix::word::proof;
namespace fs = std::filesystem;

namespace {

// Folds both outcomes into one string, so a row that must parse and a row that must fail are
// compared by the same equality. The label list stays empty because these checks look at the error
// text, and the word list defaults to empty for affix-only cases.
std::string parse_error(std::string_view aff, std::string_view dic = "") {
  auto d = HunspellDictionary::parse(aff, dic, {});
  return d ? std::string("(no error)") : d.error();
}

// A failed parse records a non-fatal failure with the reader's message and yields an empty
// dictionary, so the calling test carries on and its later lookups fail too. ASSERT_TRUE can't be
// used here, since it needs a function that returns void.
HunspellDictionary parse_ok(std::string_view aff, std::string_view dic) {
  auto d = HunspellDictionary::parse(aff, dic, {"test"});
  EXPECT_TRUE(d.has_value()) << (d ? "" : d.error());
  return d ? std::move(*d) : HunspellDictionary();
}

// The dictionary of the lookup examples.
HunspellDictionary work_dictionary() {
  // Flag S appends s, D replaces a final y with ied after a letter outside the set aeiou, and U
  // puts un in front. S and U both have Y in their header, so work/SU also gives unworks.
  return parse_ok(
      "SFX S Y 1\nSFX S 0 s .\nSFX D Y 1\nSFX D y ied [^aeiou]y\nPFX U Y 1\nPFX U 0 un .\n",
      "3\nwork/SU\ntry/D\ntidy/D\n");
}

}  // namespace

TEST(HunspellReader, RefusesDamagedAffixFilesWithTheLineAndKeyword) {
  tavix::expect_each([](const char* aff) { return parse_error(aff); }, {
      {"PFX B 0\n", "line 1: short affix rule"},
      {"# c\nPFX BC 0 re .\n", "line 2: flag `BC` is not one character"},
      {"SFX\n", "line 1: flag `` is not one character"},
      {"SFX A Y 1\nSFX A 0 s [^aeiou\n", "line 2: unclosed `[` in condition `[^aeiou`"},
      {"SFX A Y 1\nSFX A 0 s a]\n", "line 2: stray `]` in condition `a]`"},
      {"FLAG long\n", "line 1: FLAG long is not supported (one-character flags only)"},
      {"FLAG num\n", "line 1: FLAG num is not supported (one-character flags only)"},
      {"WORDCHARS 0123456789\nCOMPOUNDFLAG X\n", "line 2: COMPOUNDFLAG is not supported"},
      {"AF 2\n", "line 1: AF is not supported"},
      {"NOSUGGEST\n", "line 1: NOSUGGEST needs one flag character"},
      {"NOSUGGEST !!\n", "line 1: NOSUGGEST needs one flag character"},
      {"FORBIDDENWORD ab\n", "line 1: FORBIDDENWORD needs one flag character"},
      // A byte order mark does not count as a line.
      {"\xEF\xBB\xBF" "ICONV 1\n", "line 1: ICONV is not supported"},
      {"SET UTF-8\r\nTRY abc\r\nKEEPCASE K\r\n", "line 3: KEEPCASE is not supported"},
  });
  // FLAG with a supported value, or none, is accepted.
  for (const char* ok : {"FLAG UTF-8\n", "FLAG\n", "FLAG default\n", "LANG it\nNAME x\n", "# only\n\n"})
    EXPECT_EQ(parse_error(ok), "(no error)") << ok;
}

TEST(HunspellReader, ReadsRulesHeadersAndSuggestionAids) {
  // One text covers several line forms together: headers with and without rules after them, a
  // class with no header (C), a prefix rule with no condition, and TRY given twice.
  auto read = read_hunspell_texts(
      "SFX A Y 2\nSFX A 0 s .\nSFX A y ies [^aeiou]y\nSFX A Y 1\nPFX B 0 re\nSFX C 0 s/BC .\nSFX C 0 0/B .\n"
      "REP 2\nREP f ph\nREP a_b c\nMAP 1\nMAP aàâ\nMAP (ss)(ß)\nTRY first\nTRY esianrtolcdugmphbyfvkwz\n"
      "KEY qwe|asd\nFORBIDDENWORD !\nNOSUGGEST ?\n",
      "");
  ASSERT_TRUE(read.has_value()) << read.error();
  const AffixData& a = read->first;
  // Two rules follow the first A header, the repeated header-shaped line makes a third, and C adds
  // two: 2 + 1 + 2 = 5. The first `SFX A Y 2` line is a header and adds no rule.
  ASSERT_EQ(a.suffixes.size(), 5u);
  EXPECT_TRUE(a.suffixes[0].cross_product);
  EXPECT_EQ(a.suffixes[0].condition, ".");
  EXPECT_EQ(a.suffixes[1].strip, "y");
  EXPECT_EQ(a.suffixes[1].append, "ies");
  // A second header-shaped line of a recorded class is a rule.
  EXPECT_EQ(a.suffixes[2].strip, "Y");
  EXPECT_EQ(a.suffixes[2].append, "1");
  EXPECT_EQ(a.suffixes[3].append, "s");
  EXPECT_EQ(a.suffixes[3].cont_flags, "BC");
  EXPECT_FALSE(a.suffixes[3].cross_product);  // no header for C
  // An append field of 0 means no text, and that holds with continuation flags after it: `0/B`
  // gives an empty append and flags B.
  EXPECT_EQ(a.suffixes[4].append, "");
  EXPECT_EQ(a.suffixes[4].cont_flags, "B");
  ASSERT_EQ(a.prefixes.size(), 1u);
  EXPECT_EQ(a.prefixes[0].append, "re");
  // The prefix line ends after `re`, and the missing condition is filled in as ".", the same value
  // a written dot gives.
  EXPECT_EQ(a.prefixes[0].condition, ".");
  ASSERT_EQ(a.rep.size(), 2u);
  EXPECT_EQ(a.rep[0], std::make_pair(std::string("f"), std::string("ph")));
  // An underscore in a REP line stands for a space, which lets a replacement cover several words.
  // The `REP 2` line is a count and makes no pair.
  EXPECT_EQ(a.rep[1], std::make_pair(std::string("a b"), std::string("c")));
  // Only `aàâ` is kept. The count line and the row with parenthesised groups add nothing to the
  // map.
  ASSERT_EQ(a.map.size(), 1u);
  EXPECT_EQ(a.map[0], (std::vector<char32_t>{U'a', U'à', U'â'}));
  // The later TRY line replaces the earlier one; the two are not joined.
  EXPECT_EQ(a.try_chars, "esianrtolcdugmphbyfvkwz");
  EXPECT_EQ(a.key, "qwe|asd");
  EXPECT_EQ(a.forbidden_flag, U'!');
  EXPECT_EQ(a.nosuggest_flag, U'?');
}

TEST(HunspellReader, ParsesConditions) {
  // An empty pair of brackets is accepted as one set item without members, not refused as a
  // damaged condition.
  auto empty = parse_condition("[]");
  ASSERT_TRUE(empty.has_value());
  ASSERT_EQ(empty->size(), 1u);
  EXPECT_EQ((*empty)[0].kind, ConditionItem::Set);
  EXPECT_TRUE((*empty)[0].members.empty());
  // The `]` right after `^` closes the set instead of becoming a member, so the text reads as
  // three items: a negated empty set, any character, and the letter a.
  auto neg = parse_condition("[^].a");
  ASSERT_TRUE(neg.has_value());
  ASSERT_EQ(neg->size(), 3u);
  EXPECT_TRUE((*neg)[0].negated);
  EXPECT_EQ((*neg)[1].kind, ConditionItem::Any);
  EXPECT_EQ((*neg)[2].character, U'a');
  // A lone dot gives no items at all, while the dot inside the longer condition above gives an Any
  // item.
  EXPECT_TRUE(parse_condition(".")->empty());
  // "." and "^" inside a set are members.
  auto members = parse_condition("[a.^]");
  EXPECT_EQ((*members)[0].members, (std::vector<char32_t>{U'a', U'.', U'^'}));
}

// A number on the first line is taken as the count and dropped, with or without a plus sign; on a
// later line, as with 42, it is an ordinary word. An entry with an escaped slash is left out,
// flags begin at the first unescaped slash, and a word may have 120 bytes but not 121. Repeated
// entries stay separate at this stage.
TEST(HunspellReader, ReadsWordListEntries) {
  struct Case {
    std::string dic;
    std::vector<std::pair<std::string, std::string>> entries;
  } cases[] = {
      {"12\nhello\n", {{"hello", ""}}},
      {"+12\nhello\n", {{"hello", ""}}},
      {"hello\n42\n", {{"hello", ""}, {"42", ""}}},
      {"1\nfoo/AB\nfoo/AB po:noun\n  foo/AB\n", {{"foo", "AB"}, {"foo", "AB"}, {"foo", "AB"}}},
      {"1\na\\b\nand\\/or/X\n\n", {{"a\\b", ""}}},
      {"\xEF\xBB\xBF" "2\r\nx/A/B\r\n", {{"x", "A/B"}}},
      {"1\n" + std::string(121, 'a') + "\n" + std::string(120, 'b') + "\n", {{std::string(120, 'b'), ""}}},
  };
  for (const auto& c : cases) {
    // Puts the word list text into any failure message, which tells the rows apart.
    SCOPED_TRACE(c.dic);
    auto read = read_hunspell_texts("", c.dic);
    ASSERT_TRUE(read.has_value());
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& e : read->second) got.emplace_back(e.word, e.flags);
    EXPECT_EQ(got, c.entries);
  }
}

TEST(HunspellModel, BuildsSortedStemsFlagSetsAndSlots) {
  // The count line says 4 but seven entries follow and all are taken in, so the count is no limit.
  // Merging the three cat lines leaves five stems.
  auto d = parse_ok("SFX A Y 1\nSFX A 0 s/Z .\nFORBIDDENWORD Q\n", "4\nZebra\ncat/A\ncat/B\ncat\napple\nab\nabc\n");
  ASSERT_EQ(d.stem_count(), 5u);
  std::vector<std::string> stems;
  for (std::size_t i = 0; i < d.stem_count(); ++i) stems.emplace_back(d.stem(i));
  // Stems are in byte order, not alphabetical order: capital Z comes before the lowercase letters,
  // and ab comes before its extension abc.
  EXPECT_EQ(stems, (std::vector<std::string>{"Zebra", "ab", "abc", "apple", "cat"}));
  // cat/A, cat/B and cat: one stem with flags A and B (alphabet A, B).
  EXPECT_EQ(d.stem_flags(4), (FlagMask{3, 0}));
  // Five stems need at least 2 × 5 = 10 slots, and the next power of two is 16.
  EXPECT_EQ(d.slot_count(), 16u);
  // Z has no class and no entry uses it; Q is used by nothing.
  EXPECT_TRUE(d.suffixes()[0].cont_mask.empty());
  EXPECT_TRUE(d.forbidden_mask().empty());

  auto empty = parse_ok("", "");
  EXPECT_EQ(empty.stem_count(), 0u);
  // The offset table has one entry more than there are stems, so even an empty dictionary holds a
  // single 0.
  EXPECT_EQ(empty.offsets(), std::vector<std::uint32_t>{0});
  // Two slots is the least size: a dictionary without stems still gets a table that can be probed.
  EXPECT_EQ(empty.slot_count(), 2u);
  EXPECT_FALSE(empty.check("anything"));

  // Slot table sizes: the smallest power of two not below twice the stems.
  for (auto [words, slots] : {std::pair{1, 2}, {3, 8}, {4, 8}, {5, 16}}) {
    std::string dic;
    // The list has no count line; its first line is `w0`, which isn't a number and so is kept as a
    // word.
    for (int i = 0; i < words; ++i) dic += "w" + std::to_string(i) + "\n";
    EXPECT_EQ(parse_ok("", dic).slot_count(), std::size_t(slots)) << words;
  }
}

TEST(HunspellModel, GroupsSuffixesAndCountsCharacters) {
  // Rules are numbered across the classes in file order: 0 to 2 belong to A and 3 to B. Rules 0
  // and 2 are the same on purpose, to show that one group collects both.
  auto d = parse_ok("SFX A Y 3\nSFX A 0 s .\nSFX A y s .\nSFX A 0 s .\nSFX B Y 1\nSFX B 0 és .\n", "x/AB\n");
  // The index is keyed by the appended text, then grouped by what the rule strips. Under "s", the
  // empty strip holds rules 0 and 2, and the strip y holds rule 1.
  const auto& groups = d.suffix_index().at("s");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].strip, "");
  EXPECT_EQ(groups[0].rules, (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(groups[1].strip, "y");
  // The suffix és has two characters but three bytes in UTF-8; the longest suffix is measured in
  // characters.
  EXPECT_EQ(d.max_suffix_chars(), 2u);
}

TEST(HunspellModel, RefusesMoreThan128Flags) {
  std::string dic;
  // Makes 129 flags, U+0100 to U+0180, each written by hand as a two-byte UTF-8 sequence. The word
  // is always w, so what goes over the limit is the number of distinct flags, not of stems.
  for (char32_t c = 0x100; c < 0x100 + 129; ++c) {
    std::string flag;
    flag += char(0xC0 | (c >> 6));
    flag += char(0x80 | (c & 0x3F));
    dic += "w/" + flag + "\n";
  }
  EXPECT_EQ(parse_error("", dic), "129 distinct flags; at most 128 are supported");
  // 128 are fine.
  EXPECT_EQ(parse_error("", dic.substr(0, dic.rfind("w/"))), "(no error)");
}

TEST(HunspellLookup, ChecksAffixedFormsAndCase) {
  const auto d = work_dictionary();
  // An empty mask means that no flag forbids a word.
  const FlagMask none;
  // check_word takes the spelling as it stands, while check also accepts an initial capital or all
  // capitals: Works and WORKS pass only check, and the mixed wORKS passes neither. The form tryied
  // fails because the D rule takes the y away before it adds ied.
  struct Case {
    const char* word;
    bool check_word, check;
  } cases[] = {
      {"work", true, true},     {"works", true, true},    {"unwork", true, true}, {"unworks", true, true},
      {"worked", false, false}, {"tryied", false, false}, {"tried", true, true},   {"tidied", true, true},
      {"Works", false, true},   {"WORKS", false, true},   {"wORKS", false, false}, {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(d.check_word(c.word, none), c.check_word);
    EXPECT_EQ(d.check(c.word, none), c.check);
  }
  EXPECT_FALSE(d.check_word(std::string(117, 'w') + "orks", none));  // 121 bytes
  // The order is part of the expectation: the bare stem, the suffixed form, the prefixed form,
  // then both together.
  EXPECT_EQ(d.expand_stem("work"), (std::vector<std::string>{"work", "works", "unwork", "unworks"}));
  EXPECT_TRUE(d.expand_stem("xyz").empty());
}

TEST(HunspellLookup, ForbiddenContinuationAndScans) {
  auto d = parse_ok("FORBIDDENWORD F\nSFX A Y 1\nSFX A 0 ing/B .\nSFX B Y 1\nSFX B 0 s .\n",
                    "foo/F\nwalk/A\ntry\nworm\nwork\n");
  // The caller's mask does the forbidding. With the dictionary's own mask foo is refused, yet a
  // stem lookup with an empty mask still finds it.
  EXPECT_FALSE(d.check_word("foo", d.forbidden_mask()));
  EXPECT_TRUE(d.lookup_stem("foo", FlagMask{}).has_value());
  // A suffix whose continuation flags name a further class: walk+ing+s.
  EXPECT_TRUE(d.check_word("walkings", d.forbidden_mask()));
  // walk carries only flag A. Flag B comes from the `ing/B` rule, so the s may follow walking but
  // not walk itself.
  EXPECT_FALSE(d.check_word("walks", d.forbidden_mask()));
  // The scan starts at the first stem not below the given text and goes on in sorted order, so
  // work comes before worm although the file lists them the other way round.
  auto scan = d.words_from("wor");
  EXPECT_EQ(scan.read().value_or(""), "work");
  EXPECT_EQ(scan.read().value_or(""), "worm");
  // When the text sorts after the last stem, the scan starts at the end position and has nothing
  // to read.
  EXPECT_EQ(d.words_from("zz").next, d.stem_count());
}

TEST(HunspellLookup, CasePatternAndCapitalize) {
  // Characters without case don't count as capitals, but they do take up the first place: A is
  // Initial, while 1A is AllCapitals because its capital isn't at the start.
  tavix::expect_results<const char*, CasePattern>(
      case_pattern,
      {{"word", CasePattern::NoCapital}, {"123", CasePattern::NoCapital}, {"Word", CasePattern::Initial},
       {"A", CasePattern::Initial}, {"WORD", CasePattern::AllCapitals}, {"1A", CasePattern::AllCapitals},
       {"WoRD", CasePattern::Mixed}, {"Élan", CasePattern::Initial}});
  EXPECT_EQ(capitalize_first("straße"), "Straße");
  // The capital of ß is the two letters SS, so the result can have more letters than the input.
  // Only the first character changes, which leaves the inner ß of straße alone.
  EXPECT_EQ(capitalize_first("ßa"), "SSa");
  EXPECT_EQ(capitalize_first(""), "");
}

TEST(DictionaryLoading, DecodesTheDeclaredCharacterSet) {
  // The word-list text, or why the two texts do not decode.
  const auto decoded = [](const std::string& aff, const std::string& dic) -> std::expected<std::string, std::string> {
    auto r = decode_dictionary_texts(aff, dic);
    if (!r) return std::unexpected(r.error());
    return r->second;
  };
  // The value after SET is matched without regard to case, but the keyword is not: a lowercase
  // `set` is ignored and the text is read as UTF-8. So is a SET line that comes after 8200 bytes
  // of comment. Byte 0x98 has no character in cp1251 and becomes U+FFFD. An unsupported name is
  // refused even when the word list is empty.
  tavix::expect_calls<std::string, std::string, std::expected<std::string, std::string>>(decoded, {
      {"\xEF\xBB\xBFSET UTF-8\n", "caffè\n", "caffè\n"},
      {"SET utf-8\n", "x\n", "x\n"},
      {"set KOI8-R\n", "\xC1\n", std::unexpected(".dic: not UTF-8: invalid byte 0xC1 at offset 0")},
      {"SET ISO8859-15\n", "", std::unexpected("unsupported encoding ISO8859-15")},
      {"SET    \n", "", std::unexpected("unsupported encoding ")},
      {"SET cp1251\n", "\x98\xC0\n", "\xEF\xBF\xBD\xD0\x90\n"},
      {"SET KOI8-R\n# \xFF\n", "\xC1\n", "\xD0\xB0\n"},
      {"SET ISO8859-2\n", "\xB3\xF3\n", "łó\n"},
      {"SET ISO8859-1\n", "caf\xE9\n", "café\n"},
      {"SET UTF-8\n", "ok\n\xFF\n", std::unexpected(".dic: not UTF-8: invalid byte 0xFF at offset 3")},
      {std::string(8200, '#') + "\nSET KOI8-R\n", "\xC1\n",
       std::unexpected(".dic: not UTF-8: invalid byte 0xC1 at offset 0")},
  });
}

namespace {
// Owns a fresh folder for one test and removes it with its contents when the test ends, also when
// a failed ASSERT returns early.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp writes the unique name over the X characters, so the template must be a writable
    // array and not a pointer to a literal.
    char tmpl[] = "/tmp/proof-test-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
  void write(const std::string& name, std::string_view bytes) const {
    // A name may contain a slash, as `xx_XX.dic/inner` does below, so the folders above the file
    // are made first.
    fs::create_directories((path / name).parent_path());
    std::ofstream(path / name, std::ios::binary) << bytes;
  }
};
}  // namespace

TEST(DictionaryLoading, ReportsFileAndReaderErrors) {
  TempDir dir;
  dir.write("x.aff", "SET UTF-8\nCOMPOUNDMIN 1\n");
  dir.write("x.dic", "1\nword/S\n");
  dir.write("ok.aff", "SFX S Y 1\nSFX S 0 s .\n");
  auto refused = load_hunspell_dictionary((dir.path / "x.aff").string(), (dir.path / "x.dic").string());
  ASSERT_FALSE(refused.has_value());
  // An error in the affix text comes through with its line number and no path, while an error in
  // opening or sizing a file starts with the path.
  EXPECT_EQ(refused.error(), "line 2: COMPOUNDMIN is not supported");
  const std::string missing = (dir.path / "missing.dic").string();
  auto gone = load_hunspell_dictionary((dir.path / "ok.aff").string(), missing);
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error(), missing + ": No such file or directory");
  // The word list that was refused with x.aff now loads with ok.aff, where flag S has a rule, so
  // word/S also gives words.
  auto loaded = load_hunspell_dictionary((dir.path / "ok.aff").string(), (dir.path / "x.dic").string());
  ASSERT_TRUE(loaded.has_value());
  EXPECT_TRUE(loaded->check("words"));
  EXPECT_EQ(loaded->source_labels(), std::vector<std::string>{"Hunspell dictionary " + (dir.path / "x.dic").string()});
  // Exactly 64 MiB is read; one byte more is refused before reading.
  dir.write("big.dic", std::string(67108865, 'a'));
  auto big = read_dictionary_file((dir.path / "big.dic").string());
  ASSERT_FALSE(big.has_value());
  EXPECT_EQ(big.error(), (dir.path / "big.dic").string() + ": too large (67108865 bytes)");
}

TEST(DictionaryDiscovery, FolderOrderDecidesBeforeStemOrder) {
  TempDir a, b;
  // The plain language folder comes first although the regional stem was given first, and the
  // underscore becomes a hyphen.
  EXPECT_EQ(extension_folder_names({"it_IT", "it"}), (std::vector<std::string>{"dict-it", "dict-it-IT"}));
  EXPECT_EQ(extension_folder_names({"it"}), (std::vector<std::string>{"dict-it"}));
  EXPECT_TRUE(extension_folder_names({}).empty());
  a.write("it_CH.aff", "");
  a.write("it_CH.dic", "");
  a.write("xx_XX.aff", "");  // no word list: not a pair
  b.write("it_IT.aff", "");
  b.write("it_IT.dic", "");
  b.write("xx_XX.dic/inner", "");  // a folder of the word list's name
  b.write("xx_XX.aff", "");
  const std::vector<std::string> stems = {"it_IT", "it_CH", "it"};
  auto in_b = probe_dictionary_dir(b.path.string(), stems);
  ASSERT_TRUE(in_b.has_value());
  EXPECT_EQ(in_b->aff, (b.path / "it_IT.aff").string());
  // In the first folder xx_XX has no word list, and in the second the word list's name belongs to
  // a folder. Neither makes a pair, because both names must lead to files.
  EXPECT_FALSE(probe_dictionary_dir(a.path.string(), {"xx_XX"}).has_value());
  EXPECT_FALSE(probe_dictionary_dir(b.path.string(), {"xx_XX"}).has_value());
  // A symbolic link to a word list in another folder counts as a file.
  fs::create_symlink(b.path / "it_IT.dic", a.path / "ru_RU.dic");
  a.write("ru_RU.aff", "");
  EXPECT_TRUE(probe_dictionary_dir(a.path.string(), {"ru_RU"}).has_value());

  // The override comes first, then PENNAVELO_DICTIONARIES (one folder even
  // with a colon), then the user's folder.
  set_dictionary_dir(a.path.string());
  ::setenv("PENNAVELO_DICTIONARIES", (b.path.string() + ":" + a.path.string()).c_str(), 1);
  auto dirs = dictionary_search_dirs({"dict-it"});
  // Fatal on purpose, because the lines below index the list and would read past its end if it
  // were shorter.
  ASSERT_GE(dirs.size(), 3u);
  EXPECT_EQ(dirs[0], a.path.string());
  EXPECT_EQ(dirs[1], b.path.string() + ":" + a.path.string());
  EXPECT_EQ(dirs.back(), "/opt/libreoffice/share/extensions/dict-it");
  auto found = find_dictionary_files(stems);
  ASSERT_TRUE(found.has_value());
  // The stems put it_IT first, but the override folder holds only it_CH, and that folder is
  // searched with all stems before the next one is looked at.
  EXPECT_EQ(found->dic, (a.path / "it_CH.dic").string());  // the folder wins over the stem
  ::setenv("PENNAVELO_DICTIONARIES", "", 1);
  // The override outlives the call that sets it, so it is taken back here; otherwise it would also
  // steer later tests in the same process.
  set_dictionary_dir(std::nullopt);
  dirs = dictionary_search_dirs({});
  EXPECT_NE(dirs[0], a.path.string());
  ::unsetenv("PENNAVELO_DICTIONARIES");
  EXPECT_FALSE(find_dictionary_files({}).has_value());
}

TEST(SuggestionCandidates, AcceptsDictionaryWordsOnceWithTheBestPriority) {
  auto dict = std::make_shared<const HunspellDictionary>(
      parse_ok("NOSUGGEST N\n", "new\nYork\nParis\nhidden/N\nword\n"));
  SuggestionCandidates list{"wrod", dict, {}, {}, 0};
  // The misspelled word and the empty string are turned away before they are noted as seen, so the
  // set is still empty afterwards.
  add_candidate(list, "wrod", 0);  // the word itself
  add_candidate(list, "", 0);
  EXPECT_TRUE(list.seen.empty());
  add_candidate(list, "word", 5);
  add_candidate(list, "word", 1);  // seen: nothing changes
  // Each accepted text maps to its priority and the order in which it was accepted. The second
  // call offers the better priority 1 but changes nothing, because a candidate's text is judged
  // only once.
  EXPECT_EQ(list.accepted.at("word"), (std::pair<std::uint32_t, std::uint64_t>{5, 1}));
  add_candidate(list, "new york", 2);
  // Each piece is looked up separately, and york is accepted only as York. The changed spelling
  // costs one priority step, from 2 to 3.
  EXPECT_EQ(list.accepted.at("new York"), (std::pair<std::uint32_t, std::uint64_t>{3, 2}));
  add_candidate(list, "new  york", 0);  // an empty piece
  EXPECT_FALSE(list.accepted.contains("new  York"));
  add_candidate(list, "paris", 4);
  // Found only with a capital, so 4 becomes 5. It is the third text accepted, after word and new
  // York.
  EXPECT_EQ(list.accepted.at("Paris"), (std::pair<std::uint32_t, std::uint64_t>{5, 3}));
  add_candidate(list, "Paris", 5);  // the same text at the same priority: kept
  EXPECT_EQ(list.accepted.at("Paris"), (std::pair<std::uint32_t, std::uint64_t>{5, 3}));
  // In this fresh list paris first stores Paris at 4 + 1 = 5 with order 1. The exact spelling then
  // arrives at 4, which is lower, and takes over with order 2.
  SuggestionCandidates again{"x", dict, {}, {}, 0};
  add_candidate(again, "paris", 4);
  add_candidate(again, "Paris", 4);  // strictly lower: replaces, with its order
  EXPECT_EQ(again.accepted.at("Paris"), (std::pair<std::uint32_t, std::uint64_t>{4, 2}));
  // add_candidate accepts a word that carries the NOSUGGEST flag; the strict variant below refuses
  // it.
  add_candidate(list, "hidden", 0);
  EXPECT_TRUE(list.accepted.contains("hidden"));
  SuggestionCandidates strict{"x", dict, {}, {}, 0};
  add_candidate_strict(strict, "hidden", 0);
  EXPECT_FALSE(strict.accepted.contains("hidden"));
  accept_candidate(strict, "word", 3);
  accept_candidate(strict, "word", 3);
  // The counter advances on each accept_candidate call, even for a text already accepted. The
  // refused hidden did not move it.
  EXPECT_EQ(strict.counter, 2u);
}

TEST(CompoundWords, EveryPartMustBeKnown) {
  auto d = parse_ok("", "guarda\nchuva\nbuku\nrumah\nlo\nobat\n");
  // User words are shared by the whole process, not held in the dictionary, so any left by another
  // test must go before the unknown parts are checked.
  clear_user_words_for_tests();
  // Empty parts are not unknown, which is why a word made only of hyphens passes.
  tavix::expect_results<std::string_view, bool>(
      [&](std::string_view word) { return compound_has_unknown_part(d, word); },
      {{"guarda-chuva", false}, {"guarda-xyzzy", true}, {"--", false}});
  // The Indonesian check allows parts that the word list lacks: the ending Nya and the capitals
  // COVID pass, but the longer run ABCDEFG does not.
  tavix::expect_results<std::string_view, bool>(
      [&](std::string_view word) { return indonesian_compound_has_unknown_part(d, word); },
      {{"buku-buku", false}, {"rumah-Nya", false}, {"obat-COVID", false}, {"rumah-ABCDEFG", true}});
  // The same word was refused above; a custom word makes its part known without any change to the
  // dictionary.
  add_custom_word("xyzzy");
  EXPECT_FALSE(compound_has_unknown_part(d, "guarda-xyzzy"));
  // Must come before the module checks, which expect xyzzy to be unknown again.
  clear_user_words_for_tests();
  // The word checks of the languages take hyphen-joined words through them.
  EXPECT_TRUE(module_check_word(ProofLanguage::Portuguese, d, "guarda-chuva"));
  EXPECT_FALSE(module_check_word(ProofLanguage::Portuguese, d, "guarda-xyzzy"));
  EXPECT_TRUE(module_check_word(ProofLanguage::Indonesian, d, "obat-COVID"));
  EXPECT_FALSE(module_check_word(ProofLanguage::Indonesian, d, "rumah-ABCDEFG"));
}

#include "word/proof/tr/dictionary.h"

TEST(TurkishDictionary, OneSuffixStrippedWithDecimalFlags) {
  const auto d = TurkishDictionary::parse("SET UTF-8\nFLAG num\nSFX 7 Y 2\nSFX 7 0 ler .\nSFX 7 0 lar .\nSFX 3 p bı .\n",
                                          "3\nev/7\nkitap/7,3\nışık\nAnkara\nTürk\nİslam\nbark\n");
  // evlar passes because both rules of flag 7 have the condition "." and vowel harmony is not
  // checked. kitabı comes from flag 3, which takes off p and adds bı.
  for (const char* w : {"ev", "evler", "kitaplar", "evlar", "kitabı"}) EXPECT_TRUE(d.contains(w)) << w;
  EXPECT_FALSE(d.contains("evlerde"));
  EXPECT_FALSE(d.contains(""));
  // An item that isn't a number is skipped and the rest are kept. A leading space spoils a number
  // but a plus sign does not, and 65536 is dropped because it doesn't fit 16 bits.
  EXPECT_EQ(parse_flag_list("7,x,9"), std::vector<std::uint16_t>{7});
  EXPECT_TRUE(parse_flag_list(" 7").empty());
  EXPECT_EQ(parse_flag_list("+12,65535,65536"), (std::vector<std::uint16_t>{12, 65535}));
  EXPECT_EQ(turkish_lowercase("IŞIK"), "ışık");
  EXPECT_EQ(turkish_lowercase("İSTANBUL"), "istanbul");
  clear_user_words_for_tests();
  // What follows either form of apostrophe is not looked up, hyphenated parts are checked one by
  // one with empty ones let through, and outer quotation marks are ignored. A single letter, a
  // word with a digit and bare punctuation pass without being in the list.
  for (const char* w : {"IŞIK", "Ankara'da", "Ankara’da", "Türk-İslam", "ev--bark", "a", "x1y", "...", "«evler»"})
    EXPECT_TRUE(turkish_check_word(d, w)) << w;
  for (const char* w : {"evlerde", "Ankaraa", "Türk-xyz"}) EXPECT_FALSE(turkish_check_word(d, w)) << w;
  // An empty dictionary accepts any word, so a missing word list doesn't mark the whole text as
  // wrong.
  EXPECT_TRUE(turkish_check_word(TurkishDictionary(), "qqqq"));
  // Stray continuation bytes in a word: the suffix walk stops at its start.
  EXPECT_FALSE(d.contains("\x80\x80\x80\x80ler"));
  EXPECT_FALSE(d.contains("\x80\x80"));
  // Neither `12a` nor a lone plus sign is a number, so the first line is kept as a word here and
  // all three lines count.
  const auto first_line = TurkishDictionary::parse("", "12a\n+\nev\n");
  EXPECT_EQ(first_line.word_count(), 3u);
}

TEST(TurkishDictionary, Suggestions) {
  const auto d = TurkishDictionary::parse("SFX 7 Y 1\nSFX 7 0 ler .\n", "ağaç\nİstanbul\nev/7\ngelir\nkitap\n");
  // yanlış is not in this word list: the suggestion comes from a fixed table, without a dictionary
  // check and without taking over the typed capital.
  EXPECT_EQ(turkish_suggest(d, "Yalnış", 6).at(0), "yanlış");
  EXPECT_EQ(turkish_suggest(d, "HERŞEY", 6).at(0), "her şey");
  EXPECT_EQ(turkish_suggest(d, "agac", 6).at(0), "ağaç");
  // Suggestions found through letter variants follow the typed case: all capitals give AĞAÇ, and
  // an initial capital gives Ağaç.
  EXPECT_EQ(turkish_suggest(d, "AGAC", 6).at(0), "AĞAÇ");
  EXPECT_EQ(turkish_suggest(d, "Agac", 6).at(0), "Ağaç");
  // A marked letter typed for a plain one: each letter of a pair stands for the other.
  EXPECT_EQ(turkish_suggest(d, "gelır", 6).at(0), "gelir");
  EXPECT_EQ(turkish_suggest(d, "ağac", 6).at(0), "ağaç");
  // The only difference is the capital, so the listed form İstanbul is offered, with its dotted İ.
  EXPECT_EQ(turkish_suggest(d, "istanbul", 6), std::vector<std::string>{"İstanbul"});
  // Joined particles are split off: evde gives `ev de`, and gelirmi gives `gelir mi`.
  EXPECT_EQ(turkish_suggest(d, "evde", 6).at(0), "ev de");
  EXPECT_EQ(turkish_suggest(d, "gelirmi", 6).at(0), "gelir mi");
  EXPECT_EQ(turkish_suggest(d, "kitpa", 1), std::vector<std::string>{"kitap"});
  EXPECT_TRUE(turkish_suggest(d, "", 6).empty());
  EXPECT_TRUE(turkish_suggest(d, "agac", 0).empty());
  EXPECT_FALSE(turkish_suggest(d, "cicicicicicicici", 3).size() > 3);
  // With no word list every candidate passes, so the split form is followed by the capitalised
  // spelling.
  EXPECT_EQ(turkish_suggest(TurkishDictionary(), "evde", 6), (std::vector<std::string>{"ev de", "Evde"}));
}

// The suggestions come in the order of the steps that found them; a
// spelling found again by a later step keeps its first place and its form
// (a table suggestion is not case-matched, an edit is).
TEST(TurkishDictionary, SuggestionsKeepTheirFirstPlace) {
  const auto d = TurkishDictionary::parse("", "yanlış\nyalnız\nağaç\naga\n");
  // yanlış comes from the table and stays lowercase. Yalnız is one letter away from the typed
  // word, comes from a later step and takes its capital.
  EXPECT_EQ(turkish_suggest(d, "Yalnış", 6), (std::vector<std::string>{"yanlış", "Yalnız"}));
  // The limit cuts the ordered list from its end, so the earliest step's suggestion is the one
  // that stays.
  EXPECT_EQ(turkish_suggest(d, "Yalnış", 1), std::vector<std::string>{"yanlış"});
  // The mark variant ağaç comes before the deletion aga.
  EXPECT_EQ(turkish_suggest(d, "agac", 6), (std::vector<std::string>{"ağaç", "aga"}));
  EXPECT_EQ(turkish_suggest(d, "AGAC", 6), (std::vector<std::string>{"AĞAÇ", "AGA"}));
}
