/*
 * Exercises paragraph blocks whose UTF-8 text goes with a list of formats, one per character and
 * not per byte. Most cases build a block from a text and a string of marks, run one edit, then
 * turn the formats back into marks to compare. Positions given to the edits are character indexes,
 * and a broken byte counts as a character too. The free functions that reconcile or extend a
 * format list are driven with the same marks.
 */
#include "src/doc/text_block.h"
#include "common/text/tests/expect_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tavix::doc {
namespace {

// Formats written one letter per character: '.' default, 'B' bold,
// 'I' italic, 'U' underline. Tests read and write them this way so a shift
// by one character shows at a glance.
std::vector<CharFmt> fmts(std::string_view marks) {
  std::vector<CharFmt> out;
  // Any other character leaves all three flags off, just as '.' does.
  for (char m : marks) {
    CharFmt f;
    f.bold = m == 'B';
    f.italic = m == 'I';
    f.underline = m == 'U';
    out.push_back(f);
  }
  return out;
}

// Reads back what fmts() writes. '.' needs equality with the whole default format, so a format
// with only a colour gives '?', as does bold with italic. The letters look at three flags only:
// bold with a colour is still 'B'.
std::string marks(const std::vector<CharFmt>& formats) {
  std::string out;
  for (const CharFmt& f : formats) {
    if (f == CharFmt{}) out += '.';
    else if (f.bold && !f.italic && !f.underline) out += 'B';
    else if (f.italic && !f.bold && !f.underline) out += 'I';
    else if (f.underline && !f.bold && !f.italic) out += 'U';
    else out += '?';
  }
  return out;
}

// The marks replace the list paragraph() made, with no check on length, so a test can build a
// block whose list is too short or too long for its text.
TextBlock block(std::string_view text, std::string_view m) {
  TextBlock b = TextBlock::paragraph(text);
  b.formats = fmts(m);
  return b;
}

// "a", "é" (2 bytes), "😀" (4 bytes), "b": four characters, seven bytes.
constexpr std::string_view kMixed = "a\xC3\xA9\xF0\x9F\x98\x80" "b";

TEST(BlockId, ConsecutiveUniqueAcrossThreadsAndKeptByCopies) {
  const TextBlock a;
  const TextBlock b = TextBlock::paragraph("x");
  EXPECT_NE(a.id, 0u);
  // Holds only while no other thread takes an id between the two blocks, so this comes before the
  // threads start.
  EXPECT_EQ(b.id, a.id + 1);
  const TextBlock copy = b;
  EXPECT_EQ(copy.id, b.id);

  constexpr int kThreads = 4, kEach = 2000;
  // Sized before the threads start, so the outer vector never moves; each thread then appends to
  // its own inner vector and needs no lock.
  std::vector<std::vector<uint64_t>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) got[t].push_back(next_block_id());
    });
  }
  for (auto& th : threads) th.join();
  std::set<uint64_t> all;
  for (const auto& v : got) all.insert(v.begin(), v.end());
  // The set drops duplicates, so the count reaches 4 * 2000 = 8000 only if no two threads got the
  // same id.
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
  EXPECT_EQ(all.count(0), 0u);
  EXPECT_GT(*all.begin(), b.id);
}

TEST(TextBlock, ParagraphHasOneDefaultFormatPerCharacterAndDefaultLook) {
  const TextBlock b = TextBlock::paragraph(kMixed);
  EXPECT_EQ(b.text, kMixed);
  EXPECT_EQ(marks(b.formats), "....");
  EXPECT_EQ(b.para_fmt(), ParaFmt{});
  EXPECT_EQ(b.align, ParaAlign::Left);
  EXPECT_EQ(b.kind, ParaStyle::Normal);
  EXPECT_EQ(b.indent, 0);
}

TEST(TextBlock, ReplaceRangeKeepsFormatsAlignedWithCharacters) {
  struct Case {
    const char* name;
    std::string_view text, marks;
    std::size_t start, end;
    std::string_view inserted;
    std::string_view want_text, want_marks;
  };
  // Inserted characters take the format at the start position, the last format when that is the
  // end of the text, and the default in an empty block. With start 2 and end 1 nothing is removed:
  // Q goes in before the emoji and takes its I, so ".BI." becomes ".BII.". Broken input is
  // replaced before it is counted: the two bytes of a cut emoji become two U+FFFD, hence two more
  // formats.
  const Case cases[] = {
      {"append to bold", "ab", "BB", 2, 2, "xyz", "abxyz", "BBBBB"},
      {"into empty", "", "", 0, 0, "\xC3\xA9\xF0\x9F\x98\x80", "\xC3\xA9\xF0\x9F\x98\x80", ".."},
      {"delete multibyte", kMixed, ".BI.", 1, 3, "", "ab", ".."},
      {"replace emoji takes its format", kMixed, ".BI.", 2, 3, "\xC3\xB1", "a\xC3\xA9\xC3\xB1" "b", ".BI."},
      {"widen", kMixed, ".BI.", 1, 2, "xy", "axy\xF0\x9F\x98\x80" "b", ".BBI."},
      {"end past text", kMixed, ".BI.", 3, 99, "Z", "a\xC3\xA9\xF0\x9F\x98\x80Z", ".BI."},
      {"end before start inserts", kMixed, ".BI.", 2, 1, "Q", "a\xC3\xA9Q\xF0\x9F\x98\x80" "b", ".BII."},
      {"at end of mixed takes last", kMixed, ".BIU", 4, 4, "zz", std::string_view("a\xC3\xA9\xF0\x9F\x98\x80" "bzz"), ".BIUUU"},
      {"broken input byte becomes one U+FFFD", "", "", 0, 0, "x\xFFy", "x\xEF\xBF\xBDy", "..."},
      {"cut lead byte becomes U+FFFD", "ab", "BI", 1, 1, "\xF0\x9F", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b", "BIII"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBlock b = block(c.text, c.marks);
    b.replace_range(c.start, c.end, c.inserted);
    EXPECT_EQ(b.text, c.want_text);
    EXPECT_EQ(marks(b.formats), c.want_marks);
    EXPECT_EQ(b.char_count(), b.formats.size());
  }
}

TEST(TextBlock, PushTextCopiesFormatPerCharacter) {
  TextBlock b = block("a", "I");
  CharFmt bold;
  bold.bold = true;
  b.push_text("\xF0\x9F\x98\x80\xC3\xA9", bold);
  EXPECT_EQ(marks(b.formats), "IBB");
  b.push_text("", bold);
  EXPECT_EQ(marks(b.formats), "IBB");
}

TEST(TextBlock, SplitThenAppendRestoresTextAndFormats) {
  struct Case {
    std::size_t at;
    std::string_view head, head_marks, tail, tail_marks;
  };
  // A position past the end, such as 99, acts as the end: the head keeps everything and the tail
  // is empty.
  const Case cases[] = {
      {0, "", "", kMixed, ".BIU"},
      {1, "a", ".", "\xC3\xA9\xF0\x9F\x98\x80" "b", "BIU"},
      {2, "a\xC3\xA9", ".B", "\xF0\x9F\x98\x80" "b", "IU"},
      {3, "a\xC3\xA9\xF0\x9F\x98\x80", ".BI", "b", "U"},
      {4, kMixed, ".BIU", "", ""},
      {99, kMixed, ".BIU", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    TextBlock b = block(kMixed, ".BIU");
    const uint64_t id = b.id;
    TextBlock tail = b.split_off(c.at);
    EXPECT_EQ(b.text, c.head);
    EXPECT_EQ(marks(b.formats), c.head_marks);
    EXPECT_EQ(tail.text, c.tail);
    EXPECT_EQ(marks(tail.formats), c.tail_marks);
    EXPECT_EQ(b.id, id);
    EXPECT_NE(tail.id, id);

    // Moves the tail away, so its text, formats and id are checked before this.
    b.append(std::move(tail));
    EXPECT_EQ(b.text, kMixed);
    EXPECT_EQ(marks(b.formats), ".BIU");
  }
}

TEST(TextBlock, SplitCopiesLookAndKeepsOnlyListAndQuoteKinds) {
  struct Case {
    ParaStyle kind, tail_kind;
  };
  // Title, headings and NoSpacing go back to Normal in the tail, while the head keeps its kind
  // even though the split at 0 leaves it without text.
  const Case cases[] = {
      {ParaStyle::Normal, ParaStyle::Normal},     {ParaStyle::Title, ParaStyle::Normal},
      {ParaStyle::Heading1, ParaStyle::Normal},   {ParaStyle::Heading2, ParaStyle::Normal},
      {ParaStyle::Heading3, ParaStyle::Normal},   {ParaStyle::Quote, ParaStyle::Quote},
      {ParaStyle::Bullet, ParaStyle::Bullet},     {ParaStyle::Numbered, ParaStyle::Numbered},
      {ParaStyle::NoSpacing, ParaStyle::Normal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(para_style_name(c.kind));
    TextBlock b = TextBlock::paragraph("uno due");
    b.kind = c.kind;
    b.set_para_fmt({0x112233FFu, 1.5f, ParaBorder::Box});
    // Left and 0 are the defaults, so Justify and 2 show that the tail copied them.
    b.align = ParaAlign::Justify;
    b.indent = 2;
    const TextBlock tail = b.split_off(0);
    EXPECT_EQ(b.kind, c.kind);
    EXPECT_EQ(tail.kind, c.tail_kind);
    EXPECT_EQ(tail.para_fmt(), b.para_fmt());
    EXPECT_EQ(tail.align, ParaAlign::Justify);
    EXPECT_EQ(tail.indent, 2);
  }
}

TEST(TextBlock, FillFormatsPadsWithLastOrCuts) {
  struct Case {
    std::string_view text, marks, want;
  };
  // The list is measured against characters: two emoji are eight bytes but get two formats. With
  // no format to repeat, the padding is the default.
  const Case cases[] = {
      {"abc", "BIU..", "BIU"},
      {"abc", "I", "III"},
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "", ".."},
      {"", "BI", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marks);
    TextBlock b = block(c.text, c.marks);
    EXPECT_EQ(b.fill_formats(), c.want.size());
    EXPECT_EQ(marks(b.formats), c.want);
  }
}

TEST(TextBlock, BrokenBytesInTheBlockNeverFuseOrShiftFormats) {
  // "\xE2" and "\x82\xAC" each stand alone here, but side by side they are
  // the one character "€": deleting the x between them must not fuse them.
  TextBlock b;
  b.text = "a\xE2x\x82\xAC";
  // Five characters: a, then E2, x, 82 and AC each on its own.
  EXPECT_EQ(b.fill_formats(), 5u);
  b.formats = fmts(".BIUB");
  b.replace_range(2, 3, "");
  EXPECT_EQ(b.text, "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(marks(b.formats), ".BUB");
  EXPECT_EQ(b.char_count(), 4u);

  TextBlock head;
  head.text = "a\xE2";
  head.formats = fmts("BI");
  TextBlock tail;
  tail.text = "\x82\xAC";
  tail.formats = fmts("UB");
  head.append(std::move(tail));
  // Two characters from each side; had the bytes fused at the join, there would be two characters
  // for four formats.
  EXPECT_EQ(head.char_count(), 4u);
  EXPECT_EQ(marks(head.formats), "BIUB");

  TextBlock cut;
  cut.text = "\xF0\x9F" "b";
  cut.fill_formats();
  const TextBlock rest = cut.split_off(1);
  // The cut falls between two bytes of one unfinished emoji. Each counts as a character, so one
  // goes to the head and one, with the b, to the tail.
  EXPECT_EQ(cut.char_count() + rest.char_count(), 3u);
  EXPECT_EQ(cut.formats.size() + rest.formats.size(), 3u);
  EXPECT_EQ(rest.text, "\xEF\xBF\xBD" "b");
}

TEST(CharFormat, TogglesAndValuesChangeExactlyTheSpan) {
  using Ch = CharFmtChange;
  struct Case {
    const char* name;
    std::string_view marks;
    std::size_t start, end;
    Ch change;
    bool already_set;
    std::string_view want;
  };
  // A toggle does not flip character by character: already_set false sets the whole span and true
  // clears it. That is why ".B.." over 0 to 2 becomes "BB.." and not "B...".
  const Case cases[] = {
      {"bold on", "....", 1, 3, Ch::bold(), false, ".BB."},
      {"bold off when all set", "BBBB", 0, 4, Ch::bold(), true, "...."},
      {"mixed span sets all", ".B..", 0, 2, Ch::bold(), false, "BB.."},
      {"italic", "....", 2, 4, Ch::italic(), false, "..II"},
      {"underline end capped", "....", 3, 99, Ch::underline(), false, "...U"},
      {"empty span", "BBBB", 2, 2, Ch::bold(), true, "BBBB"},
      {"start past list", "BBBB", 7, 9, Ch::bold(), true, "BBBB"},
      {"clear", "BIUB", 1, 3, Ch::clear(), false, "B..B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBlock b = block(std::string(c.marks.size(), 'x'), c.marks);
    b.apply_char_format(c.start, c.end, c.change, {c.already_set, 11.0f});
    EXPECT_EQ(marks(b.formats), c.want);
  }

  // The colour covers 1 and 2 and the highlight 2 and 3, so character 2 must hold both: setting
  // one value leaves the others alone.
  TextBlock b = TextBlock::paragraph("abcde");
  b.apply_char_format(1, 3, Ch::color(0xFF0000FFu), {});
  b.apply_char_format(2, 4, Ch::highlight(0x00FF00FFu), {});
  b.apply_char_format(0, 1, Ch::size(20), {});
  b.apply_char_format(4, 5, Ch::font(3), {});
  const std::optional<Colour> red = 0xFF0000FFu, green = 0x00FF00FFu, none;
  const std::optional<Colour> want_color[] = {none, red, red, none, none};
  const std::optional<Colour> want_high[] = {none, none, green, green, none};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(b.formats[i].color, want_color[i]);
    EXPECT_EQ(b.formats[i].highlight, want_high[i]);
    EXPECT_EQ(b.formats[i].size, i == 0 ? std::optional<uint8_t>(20) : std::nullopt);
    EXPECT_EQ(b.formats[i].font, i == 4 ? std::optional<uint8_t>(3) : std::nullopt);
  }
  b.apply_char_format(0, 5, Ch::color(std::nullopt), {});
  EXPECT_TRUE(std::all_of(b.formats.begin(), b.formats.end(), [](const CharFmt& f) { return !f.color; }));
}

TEST(CharFormat, SuperscriptAndSubscriptExcludeEachOther) {
  TextBlock b = TextBlock::paragraph("ab");
  b.apply_char_format(0, 2, CharFmtChange::subscript(), {false, 11.0f});
  EXPECT_TRUE(b.formats[0].sub && !b.formats[0].sup);
  b.apply_char_format(0, 1, CharFmtChange::superscript(), {false, 11.0f});
  EXPECT_TRUE(b.formats[0].sup && !b.formats[0].sub);
  EXPECT_TRUE(b.formats[1].sub && !b.formats[1].sup);
  // Turning superscript off does not bring back the subscript it replaced, so the format is the
  // default again.
  b.apply_char_format(0, 1, CharFmtChange::superscript(), {true, 11.0f});
  EXPECT_EQ(b.formats[0], CharFmt{});
}

TEST(CharFormat, SizeStepsThroughTheStandardList) {
  // Grow or shrink, the size and the size it steps to.
  expect_calls<bool, float, float>(next_font_size, {
      {true, 11, 12},  {true, 72, 72},     {false, 8, 8},   {false, 13, 12}, {true, 24, 28},
      {true, 28, 36},  {false, 60, 48},    {true, 7, 8},    {false, 100, 72}, {true, 200, 72},
      {false, 5, 8},   {true, 11.005f, 12}, {false, 11.995f, 11}, {true, 12.5f, 14},
      {true, 11.995f, 14}, {false, 12.005f, 11}, {true, 71.995f, 72},
  });

  // Each character moves from its own size; one without a size from the default.
  TextBlock b = TextBlock::paragraph("abc");
  b.formats[0].size = 11;
  b.formats[1].size = 24;
  // 16 is the default size here, so the third character, which has none, steps from 16 and gets 18
  // as its own size.
  b.apply_char_format(0, 3, CharFmtChange::step_size(true), {false, 16.0f});
  EXPECT_EQ(b.formats[0].size, std::optional<uint8_t>(12));
  EXPECT_EQ(b.formats[1].size, std::optional<uint8_t>(28));
  EXPECT_EQ(b.formats[2].size, std::optional<uint8_t>(18));
}

TEST(Reconcile, EditedTextKeepsFormatsOfUnchangedCharacters) {
  // No mark letter stands for strike, so this format cannot be mistaken for one of the old ones.
  CharFmt pend;
  pend.strike = true;
  struct Case {
    const char* name;
    std::string_view old_text, new_text, old_marks;
    bool with_pending;
    std::string_view want;  // 'S' marks the pending format
  };
  const Case cases[] = {
      {"unchanged", "ciao", "ciao", "BIU.", false, "BIU."},
      {"delete a", "ciao", "cio", "BIU.", false, "BI."},
      {"insert takes previous", "ab", "aXb", "BI", false, "BBI"},
      {"insert takes pending", "ab", "aXb", "BI", true, "BSI"},
      {"insert at start takes first", "ab", "Xab", "IB", false, "IIB"},
      {"from empty", "", "xy", "", false, ".."},
      {"repeated letters no overlap", "aaa", "aa", "BIU", false, "BI"},
      {"emoji inserted", "\xF0\x9F\x98\x80" "a", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80" "a", "UB", false, "UUB"},
      {"emoji sharing lead bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81", "B", false, "B"},
      {"short format list", "abc", "abcd", "I", false, "IIII"},
      {"broken bytes count as characters", "a\xFF" "b", "a\xFF\xFE" "b", "BIU", false, "BIIU"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<CharFmt> pending;
    if (c.with_pending) pending = pend;
    const std::vector<CharFmt> got = reconcile_formats(c.old_text, c.new_text, fmts(c.old_marks), pending);
    std::string m;
    // The pending format is tested first because marks() would turn it into '?'.
    for (const CharFmt& f : got) m += f == pend ? 'S' : marks({f})[0];
    EXPECT_EQ(m, c.want);
  }
}

TEST(Names, EveryEnumeratorHasAName) {
  EXPECT_EQ(para_style_name(ParaStyle::NoSpacing), "NoSpacing");
  EXPECT_EQ(para_align_name(ParaAlign::Justify), "Justify");
  EXPECT_EQ(para_border_name(ParaBorder::TopBottom), "TopBottom");
}

// The result has end - start formats, and none when start is past end. For "BIU" from 2 to 5 that
// is its own U and two repeats; from 4 to 6, wholly past the list, it is the last format twice.
TEST(ExtendCharFormats, OwnFormatsThenTheLastThenTheDefault) {
  struct Case {
    std::string_view formats;
    std::size_t start, end;
    std::string_view expected;
  } const cases[] = {
      {"BIU", 0, 3, "BIU"}, {"BIU", 1, 2, "I"},    {"BIU", 2, 5, "UUU"}, {"BIU", 4, 6, "UU"},
      {"", 0, 2, ".."},     {"BI", 1, 1, ""},      {"BI", 3, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.formats) + " " + std::to_string(c.start) + ".." + std::to_string(c.end));
    EXPECT_EQ(marks(extend_char_formats(fmts(c.formats), c.start, c.end)), c.expected);
  }
  // A paragraph whose list falls short of its text is padded the same way.
  TextBlock b = block("abcd", "BI");
  EXPECT_EQ(b.fill_formats(), 4u);
  EXPECT_EQ(marks(b.formats), "BIII");
}

}  // namespace
}  // namespace tavix::doc
