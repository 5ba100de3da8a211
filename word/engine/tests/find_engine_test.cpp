/*
 * Checks find and replace in three layers: turning Find what text into a regular expression,
 * running that expression over a byte window of one text, and mapping matches to document
 * positions. The pattern tests compare the output of build_search_pattern directly. The search
 * tests make a small document with doc_of, wrap the query with state_of and pass both to
 * find_in_story, then read the matches back as text through found_texts or as positions through
 * ranges. Replacements are tested by expanding templates alone, and again through find_in_story
 * with its fourth argument set to true. Each test builds its own data, so their order doesn't
 * matter.
 */
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/doc/table.h"
#include "word/engine/detail/find.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {
namespace {

// Clearing the body first drops whatever a default Document holds, so the first string sits at
// path 0, the second at path 1. Tests that expect positions such as "0:1-1:1" rely on this.
Document doc_of(std::initializer_list<std::string_view> paragraphs) {
  Document doc;
  doc.body.clear();
  for (std::string_view p : paragraphs) doc.body.push_back(Block::shared(Paragraph::from_text(p, CharProps{})));
  return doc;
}

// Copies both views into the state, so a test may pass temporaries. `with` matters just to the
// tests that read a replacement.
FindState state_of(std::string_view text, const FindOptions& o = {}, std::string_view with = "") {
  FindState s;
  s.text = std::string(text);
  s.options = o;
  s.replace_with = std::string(with);
  return s;
}

// "path:off-path:off" per match, paths as "0/1".
std::vector<std::string> ranges(const std::vector<FindMatch>& ms) {
  std::vector<std::string> out;
  for (const FindMatch& m : ms) {
    out.push_back(index_path_text(m.start.path) + ":" + std::to_string(m.start.off) + "-" +
                  index_path_text(m.end.path) + ":" + std::to_string(m.end.off));
  }
  return out;
}

// A failed search records a test failure before the empty list is returned, so a test that expects
// no matches can't pass because of an error.
std::vector<std::string> found_texts(const Document& doc, std::string_view what, const FindOptions& o = {}) {
  auto ms = find_in_story(doc, StoryRef::body(), state_of(what, o), false, "");
  EXPECT_TRUE(ms) << (ms ? "" : ms.error().display());
  std::vector<std::string> out;
  if (!ms) return out;
  for (const FindMatch& m : *ms) {
    // A match over several paragraphs can't be cut out of one text; the placeholder still keeps
    // its place and the match count.
    if (m.start.path != m.end.path) {
      out.push_back("<span>");
      continue;
    }
    const Paragraph* p = doc.paragraph_at(m.start);
    // Offsets count bytes of the paragraph's UTF-8 text. The subtraction gives a length because
    // both ends are known to share a paragraph here.
    out.push_back(p->text.substr(m.start.off, m.end.off - m.start.off));
  }
  return out;
}

// An empty result means the pattern was built, so a case that expects a message fails if its text
// is accepted.
std::string error_of(std::string_view what, const FindOptions& o) {
  auto p = build_search_pattern(what, o);
  return p ? std::string() : p.error();
}

FindOptions wild() {
  FindOptions o;
  o.wildcards = true;
  return o;
}

// The pattern a Find what text gives under `o` and whether it reaches past
// a paragraph's end; the pattern must ignore case or not as said.
auto translation(FindOptions o, bool case_insensitive) {
  // Captures by value: the returned function outlives the parameters of translation.
  return [o, case_insensitive](const std::string& text) -> std::pair<std::string, bool> {
    auto p = build_search_pattern(text, o);
    if (!p) {
      ADD_FAILURE() << text << ": " << p.error();
      return {};
    }
    EXPECT_EQ(p->case_insensitive, case_insensitive) << text;
    return {p->pattern, p->spans_paragraphs};
  };
}

// Each malformed text must give its own message. An unclosed brace reads the same with or without
// digits after it, and a class holding just ! counts as empty. A back-reference is refused even
// when a group stands before it, as in (a)\1.
TEST(FindPattern, WildcardErrors) {
  expect_results<std::string, std::string>([&](const std::string& text) { return error_of(text, wild()); }, {
      {"[c-a]", "[c-a] is not in ascending order"},
      {"a{2,1}", "{2,1} is not a valid count"},
      {"a{1001}", "counts go up to 1000"},
      {"a{}", "{} is not a valid count"},
      {"a{x}", "{x} is not a valid count"},
      {"a{+}", "{+} is not a valid count"},
      {"a{2", "a { needs a closing }"},
      {"a{", "a { needs a closing }"},
      {"[abc", "a [ needs a closing ]"},
      {"[]", "[ ] needs at least one character"},
      {"[!]", "[ ] needs at least one character"},
      {"(a)\\1", "back-references (\\1) work in Replace with, not in Find what"},
      {"\\0", "back-references (\\1) work in Replace with, not in Find what"},
  });
}

// The pair is the pattern and whether it spans paragraphs. ? and * turn into a class without \r
// and \x{1D}, so they stop at paragraph and section marks; crossing one takes ^p, ^b or a code
// such as ^013, which sets the second value. In counts, ; works like a comma and a missing lower
// bound becomes 0, so {,3} gives {0,3}.
TEST(FindPattern, WildcardTranslations) {
  // A wildcard search always matches case.
  expect_results<std::string, std::pair<std::string, bool>>(translation(wild(), false), {
      {"lo@t", {"lo+t", false}},
      {"a{2}", {"a{2}", false}},
      {"a{ +2 ;}", {"a{2,}", false}},
      {"a{,3}", {"a{0,3}", false}},
      {"a{1;3}", {"a{1,3}", false}},
      {"?", {"[^\\r\\x{1D}]", false}},
      {"*", {"[^\\r\\x{1D}]*?", false}},
      {"[!a-c]", {"[^\\r\\x{1D}a-c]", false}},
      {"[\\-x]", {"[\\-x]", false}},
      {"a^p", {"a\\r", true}},
      {"^b", {"\\x{1D}", true}},
      {"^013", {"\\r", true}},
      {"^t^#", {"\\t[0-9]", false}},
      {"^", {"\\^", false}},
      {"a^", {"a\\^", false}},
      {"^^", {"\\^", false}},
      {"\\", {"\\\\", false}},
      {"^q", {"\\^q", false}},
      {"\\*", {"\\*", false}},
      {"a.b", {"a\\.b", false}},
  });
}

// A plain search reads every caret escape as a wildcard one does; a caret
// that starts none, or ends the text, is the character itself.
TEST(FindPattern, PlainSearchesReadCaretEscapesAsWildcardOnesDo) {
  // Pattern and span flag must be equal in both modes. The case flag differs, true for plain and
  // false for wildcards, and is checked inside translation.
  for (const std::string text : {"a^p", "^b", "^013", "^t^#", "^", "a^", "^^", "^q"}) {
    EXPECT_EQ(translation(FindOptions{}, true)(text), translation(wild(), false)(text)) << text;
  }
}

// Ignoring punctuation drops the query's own hyphen and allows punctuation between the letters
// that remain, so co-op is searched as c, o, o, p. The word options wrap the text in a
// non-capturing group, which ties \b to the text as a whole and adds no group number.
TEST(FindPattern, PlainModeAndWordWrapping) {
  FindOptions punct;
  punct.ignore_punct = true;
  auto p = build_search_pattern("co-op", punct);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->pattern, "c\\p{P}*o\\p{P}*o\\p{P}*p");
  EXPECT_TRUE(p->case_insensitive);

  FindOptions whole;
  whole.whole_word = true;
  whole.match_case = true;
  p = build_search_pattern("a+b", whole);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->pattern, "\\b(?:a\\+b)\\b");
  EXPECT_FALSE(p->case_insensitive);

  FindOptions prefix;
  prefix.match_prefix = true;
  EXPECT_EQ(build_search_pattern("x", prefix)->pattern, "\\b(?:x)");
  // match_prefix is still set, so this builds with both options and gives the same wrapping as
  // whole_word.
  prefix.match_suffix = true;
  EXPECT_EQ(build_search_pattern("x", prefix)->pattern, "\\b(?:x)\\b");
  FindOptions suffix;
  suffix.match_suffix = true;
  EXPECT_EQ(build_search_pattern("x", suffix)->pattern, "(?:x)\\b");

  FindOptions literal;
  literal.literal = true;
  p = build_search_pattern("^p", literal);
  EXPECT_EQ(p->pattern, "\\^p");
  EXPECT_FALSE(p->spans_paragraphs);
  // Literal mode wins over the options added here: no \b is put around the text, and case matters
  // although match_case is off.
  literal.wildcards = true;
  literal.whole_word = true;
  p = build_search_pattern("a", literal);
  EXPECT_EQ(p->pattern, "a");
  EXPECT_FALSE(p->case_insensitive);
}

TEST(FindPattern, LengthLimitInEveryMode) {
  // The longer text has one character more than the limit, and that character takes two bytes in
  // UTF-8.
  const std::string at_limit(1024, 'a'), past = std::string(1024, 'a') + "\u00e8";
  // modes[0] keeps the defaults, which is the plain search.
  FindOptions modes[4];
  modes[1].wildcards = true;
  modes[2].regex = true;
  modes[3].literal = true;
  for (const FindOptions& o : modes) {
    EXPECT_TRUE(build_search_pattern(at_limit, o));
    EXPECT_EQ(error_of(past, o), "the Find what text is longer than 1024 characters");
  }
}

// The result is the character and how many input characters the code used up. Without u at most
// four digits are read, so 12345 gives 1234 and leaves the 5, and 13x leaves the x. After u the
// number is decimal Unicode: 8212 is 0x2014, while 55296 is 0xD800, a surrogate and so no
// character.
TEST(FindPattern, CharacterCodes) {
  expect_results<std::u32string, std::optional<std::pair<char32_t, std::size_t>>>(
      [&](const std::u32string& chars) { return parse_char_code(chars, 0); }, {
      {U"0169", std::pair<char32_t, std::size_t>{0xA9, 4}},
      {U"u8212", std::pair<char32_t, std::size_t>{0x2014, 5}},
      {U"12345", std::pair<char32_t, std::size_t>{1234, 4}},
      {U"10", std::nullopt},
      {U"11", std::pair<char32_t, std::size_t>{0x0A, 2}},
      {U"13x", std::pair<char32_t, std::size_t>{0x0D, 2}},
      {U"30", std::pair<char32_t, std::size_t>{0x2011, 2}},
      {U"31", std::pair<char32_t, std::size_t>{0xAD, 2}},
      {U"9", std::pair<char32_t, std::size_t>{0x09, 1}},
      {U"0130", std::nullopt},
      {U"u55296", std::nullopt},
      {U"u", std::nullopt},
      {U"x", std::nullopt},
  });
}

TEST(FindReplaceTemplate, Expansion) {
  struct Case {
    std::string with;
    bool wildcards, regex;
    std::string want;
  };
  // Indexed by group number: 1 and 3 took part in the match, 2 did not. Group 3 ends in the
  // section mark character to show how it is written out.
  const std::vector<std::optional<std::string>> groups{std::nullopt, "ab", std::nullopt, "c\x1d"};
  // In the third case \3 gives c with its section mark turned into \r, \1 gives ab, and \2
  // (unmatched) and \9 (out of range) give nothing. In the fourth \0 is a plain 0, and a lone
  // backslash at the end stays, as does a caret that starts no known escape. With regex set the
  // template is copied unchanged, ^& included.
  const Case cases[] = {
      {"^&^&", false, false, "xx"},
      {"\\1", false, false, "\\1"},
      {"\\3\\1\\2\\9", true, false, "c\rab"},
      {"\\0\\\\\\", true, false, "0\\\\"},
      {"^p^t^l^m^n^s^-^~^+^=^%^v^^", false, false,
       "\r\t\n\x0c\x0e\u00a0\u00ad\u2011\u2014\u2013\u00a7\u00b6^"},
      {"^0169^u8212^q^", false, false, "\u00a9\u2014^q^"},
      {"[^c]", false, false, "[a\rb\rc]"},
      {"^&\\1", false, true, "^&\\1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.with);
    FindOptions o;
    o.wildcards = c.wildcards;
    o.regex = c.regex;
    // "x" is the matched text that ^& inserts; the last argument is what ^c inserts, where \r\n
    // and \n each become a single \r.
    EXPECT_EQ(expand_replacement(parse_replace_template(c.with, o), "x", groups, "a\r\nb\nc"), c.want);
  }
}

TEST(FindSearch, WildcardMatches) {
  const Document doc = doc_of({"lot loot lt", "The cat sat", "abc d\u00e9f"});
  // @ asks for at least one o, so lt is not found.
  EXPECT_EQ(found_texts(doc, "lo@t", wild()), (std::vector<std::string>{"lot", "loot"}));
  EXPECT_EQ(found_texts(doc, "<(*)>", wild()),
            (std::vector<std::string>{"lot", "loot", "lt", "The", "cat", "sat", "abc", "d\u00e9f"}));
  // Wildcards are case-sensitive whatever the options say.
  EXPECT_EQ(found_texts(doc, "the", wild()), std::vector<std::string>{});
  // ? stands for exactly one character; it doesn't make the class before it optional, as it would
  // in a regular expression.
  EXPECT_EQ(found_texts(doc, "[a-c]?t", wild()), (std::vector<std::string>{"cat"}));
  EXPECT_EQ(found_texts(doc, "<?a", wild()), (std::vector<std::string>{"ca", "sa"}));
  EXPECT_EQ(found_texts(doc, "o{2}", wild()), (std::vector<std::string>{"oo"}));
}

// The one mark in this document follows an a, which the class excludes, so the first search is
// empty. The second takes a, the mark and b, ending after the first character of paragraph 1.
TEST(FindSearch, NegatedClassNeverMatchesMarks) {
  const Document doc = doc_of({"a", "b"});
  EXPECT_EQ(ranges(*find_in_story(doc, StoryRef::body(), state_of("[!a-c]^p", wild()), false, "")),
            std::vector<std::string>{});
  EXPECT_EQ(ranges(*find_in_story(doc, StoryRef::body(), state_of("?^p?", wild()), false, "")),
            (std::vector<std::string>{"0:0-1:1"}));
}

TEST(FindSearch, ParagraphMarks) {
  const Document doc = doc_of({"xa", "bc", "a"});
  // a^p b: ends at offset 1 of the second paragraph.
  auto ms = find_in_story(doc, StoryRef::body(), state_of("a^pb"), false, "");
  ASSERT_TRUE(ms);
  EXPECT_EQ(ranges(*ms), (std::vector<std::string>{"0:1-1:1"}));
  // ^p after the last paragraph matches nothing; a lone mark match ends
  // at the start of the next paragraph.
  EXPECT_EQ(ranges(*find_in_story(doc, StoryRef::body(), state_of("^p"), false, "")),
            (std::vector<std::string>{"0:2-1:0", "1:2-2:0"}));
  FindOptions re;
  re.regex = true;
  // The same text as a^pb above, but a regular expression is not matched across the paragraph end,
  // even with \r written out.
  EXPECT_TRUE(find_in_story(doc, StoryRef::body(), state_of("a\\rb", re), false, "")->empty());
}

TEST(FindSearch, MarksStopAtTablesAndCells) {
  Document doc = doc_of({"a", "b"});
  Table t = Table::new_grid(1, 2, 200);
  t.rows[0].cells[0].blocks = BlockList{Block::shared(Paragraph::from_text("c", CharProps{})),
                                        Block::shared(Paragraph::from_text("d", CharProps{}))};
  t.rows[0].cells[1].blocks = BlockList{Block::shared(Paragraph::from_text("e", CharProps{}))};
  // The table goes between a and b, so neither has a paragraph as its next sibling. In the
  // expected path 1/0/0/0 the numbers are body block, row, cell and block within the cell.
  doc.body.insert(doc.body.begin() + 1, Block::shared(std::move(t)));
  // a | table(c, d | e) | b: only c^p d are siblings.
  EXPECT_EQ(ranges(*find_in_story(doc, StoryRef::body(), state_of("^p"), false, "")),
            (std::vector<std::string>{"1/0/0/0:1-1/0/0/1:0"}));
  // Cell text is searched even where no mark joins it to a neighbour.
  EXPECT_EQ(found_texts(doc, "e"), (std::vector<std::string>{"e"}));
}

TEST(FindSearch, SectionMarksAndReplacement) {
  Document doc = doc_of({"ab", "cd"});
  // Section properties on the first paragraph turn its end into a section mark, which ^b matches
  // and ^p doesn't.
  Block::make_mut(doc.body[0]).para()->section = SectionProps{};
  EXPECT_TRUE(find_in_story(doc, StoryRef::body(), state_of("b^pc"), false, "")->empty());
  auto ms = find_in_story(doc, StoryRef::body(), state_of("b^bc", {}, "[^&]"), true, "");
  ASSERT_TRUE(ms);
  ASSERT_EQ(ms->size(), 1u);
  // ^& writes the matched section mark back as \r, an ordinary paragraph end.
  EXPECT_EQ(ms->front().replacement, "[b\rc]");
}

// Skipped characters belong to the match, so the text found includes the blank, tab, hyphen or
// dot. A query of punctuation alone has nothing left to look for and finds nothing, even in "!!".
TEST(FindSearch, IgnoreSpaceAndPunctuation) {
  const Document doc = doc_of({"a b", "a\tb", "ab", "coop co-op co.op", "!!"});
  FindOptions sp;
  sp.ignore_space = true;
  EXPECT_EQ(found_texts(doc, "ab", sp), (std::vector<std::string>{"a b", "a\tb", "ab"}));
  FindOptions pu;
  pu.ignore_punct = true;
  EXPECT_EQ(found_texts(doc, "co-op", pu), (std::vector<std::string>{"coop", "co-op", "co.op"}));
  EXPECT_EQ(found_texts(doc, "!", pu), std::vector<std::string>{});
}

TEST(FindSearch, TrackedDeletionSplitsSegments) {
  Document doc = doc_of({"abc"});
  // Marks just the b as deleted. It can't be found itself, and the a and c on either side are
  // searched as separate segments, so "ac" doesn't match.
  ASSERT_TRUE(Block::make_mut(doc.body[0]).para()->format_range(1, 2, [](CharProps& c) { c.del = 0; }));
  EXPECT_EQ(found_texts(doc, "ac"), std::vector<std::string>{});
  EXPECT_EQ(found_texts(doc, "a"), (std::vector<std::string>{"a"}));
  EXPECT_EQ(found_texts(doc, "b"), std::vector<std::string>{});
  FindOptions re;
  re.regex = true;
  // Assertions see past the segment: "c" is not at a word start.
  EXPECT_EQ(found_texts(doc, "\\bc", re), std::vector<std::string>{});
  EXPECT_EQ(found_texts(doc, "c$", re), (std::vector<std::string>{"c"}));
}

TEST(FindSearch, RegularExpressions) {
  const Document doc = doc_of({"Caff\u00e8 e t\u00e8 alle 10:30", "aXbXc"});
  FindOptions re;
  re.regex = true;
  EXPECT_EQ(found_texts(doc, "\\p{L}+", re),
            (std::vector<std::string>{"Caff\u00e8", "e", "t\u00e8", "alle", "aXbXc"}));
  // The lazy quantifier stops at the first X, giving aX and not aXbX.
  EXPECT_EQ(found_texts(doc, "a.*?X", re), (std::vector<std::string>{"aX"}));
  EXPECT_EQ(found_texts(doc, "\\b{start}t\\p{L}\\b{end}", re), (std::vector<std::string>{"t\u00e8"}));
  EXPECT_EQ(found_texts(doc, "^C", re), (std::vector<std::string>{"C"}));
  EXPECT_EQ(found_texts(doc, "x*", re), (std::vector<std::string>{"X", "X"}));  // empty matches skipped
  // Stays set for the searches below as well, so their patterns have to match the case of the
  // text.
  re.match_case = true;
  EXPECT_EQ(found_texts(doc, "x", re), std::vector<std::string>{});

  // The unclosed group comes back as a bad_params error from the search. Just the start of the
  // message is compared, which leaves the rest free to change.
  auto bad = find_in_story(doc, StoryRef::body(), state_of("(a", re), false, "");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), SessionError::Kind::bad_params);
  EXPECT_TRUE(bad.error().message().starts_with("bad pattern: ")) << bad.error().message();

  // Groups in Replace with stay literal in regular-expression mode.
  auto ms = find_in_story(doc, StoryRef::body(), state_of("(a)(X)", re, "\\2\\1"), true, "");
  ASSERT_TRUE(ms);
  EXPECT_EQ(ms->front().replacement, "\\2\\1");
}

// Each group takes one capitalised word, bounded by < and >. The first match is "Rossi Mario",
// where \2 \1 gives "Mario Rossi"; the comma and blank after it lie outside both matches and are
// in neither replacement.
TEST(FindSearch, WildcardGroupsSwap) {
  const Document doc = doc_of({"Rossi Mario, Bianchi Anna"});
  auto ms = find_in_story(doc, StoryRef::body(), state_of("(<[A-Z][a-z]@>) (<[A-Z][a-z]@>)", wild(), "\\2 \\1"),
                          true, "");
  ASSERT_TRUE(ms);
  ASSERT_EQ(ms->size(), 2u);
  EXPECT_EQ((*ms)[0].replacement, "Mario Rossi");
  EXPECT_EQ((*ms)[1].replacement, "Anna Bianchi");
}

TEST(FindSearch, EmptyTextAndMatchLimit) {
  const Document doc = doc_of({"abc"});
  EXPECT_TRUE(find_in_story(doc, StoryRef::body(), state_of(""), false, "")->empty());
  // There are more a's than the limit allows. The search then stops and still succeeds, with a
  // list of exactly kFindMatchLimit matches.
  const Document big = Document::from_plain_text(std::string(100'050, 'a'));
  auto ms = find_in_story(big, StoryRef::body(), state_of("a"), false, "");
  ASSERT_TRUE(ms);
  EXPECT_EQ(ms->size(), kFindMatchLimit);
}

// With no c in the text, a backtracking matcher would try every way to split 40 a's between the
// nested groups, a number that grows exponentially. The search has to give up with an error
// instead of hanging.
TEST(FindSearch, RunawayBacktrackingIsBounded) {
  const std::string text = std::string(40, 'a') + "b";
  SearchPattern p{"(a+)+(a+)+c", false, false};
  auto r = search_text_window(p, text, 0, text.size());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "bad pattern: the search takes too long; simplify the Find what text");
}

TEST(FindSearch, WindowSeesPastItsBounds) {
  struct Case {
    const char* what;
    std::string pattern, text;
    std::size_t from, to;
    std::vector<std::pair<std::size_t, std::size_t>> matches;  // start, end
  };
  // In the first case the cat at 3 follows an n outside the window, so \b fails there, while the
  // one at 7 to 10 passes. In the third the emoji takes 4 bytes and the è 2, which puts the b's at
  // 4 and 7; the window may end at 10 though the text has 8 bytes. In the last, 1 and 4 each cut
  // an è, leaving just the a.
  const Case cases[] = {
      {"a word boundary outside the window", "\\bcat\\b", "concat cat catalog", 3, 10, {{7, 10}}},
      {"the window's start is not the text's", "^cat", "concat cat catalog", 3, 10, {}},
      // Offsets are bytes of the UTF-8 text, also after characters beyond U+FFFF.
      {"offsets after a character beyond U+FFFF", "b", "\U0001F600b\u00e8b", 0, 10, {{4, 5}, {7, 8}}},
      // A window edge inside a character keeps the character out of the window.
      {"an edge inside a character", ".", "\u00e8a\u00e8", 1, 4, {{2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = search_text_window(SearchPattern{c.pattern, false, false}, c.text, c.from, c.to);
    ASSERT_TRUE(r);
    std::vector<std::pair<std::size_t, std::size_t>> got;
    for (const RawMatch& m : *r) got.emplace_back(m.start, m.end);
    EXPECT_EQ(got, c.matches);
  }
}

}  // namespace
}  // namespace tavix::word
