/*
 * Checks how runs of text are cut where the writing direction changes. `split_runs_by_direction`
 * takes the text, its runs, the paragraph's direction and whether a right-to-left language is
 * already given, and returns segments as byte ranges. A segment either shares the properties of
 * its run or owns a copy that carries the right-to-left mark and, where needed, a language.
 * `expect_segments` compares both the ranges and this choice.
 */
#include "word/docx/detail/wml/run_direction.h"
#include "word/doc/text_boundaries.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

using word::CharProps;
using Runs = std::vector<word::Run>;

// `len` counts UTF-8 bytes, not characters, so the lengths of a test's runs must add up to the
// byte size of its text unless it means to break that.
word::Run run_of(std::uint64_t len, CharProps props = {}) {
  word::Run r;
  r.len = len;
  r.props = props;
  return r;
}

// `copied` says that the segment owns changed properties instead of pointing to those of its run.
struct Piece {
  std::uint64_t start, end;
  bool copied;
  std::optional<bool> rtl;
  std::optional<std::string> lang_bidi;
};

void expect_segments(const std::vector<RunSegment>& got, const std::vector<Piece>& want) {
  // Stops this helper on a mismatch, so the loop never indexes past the end of `got`; the calling
  // test goes on.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].start, want[i].start);
    EXPECT_EQ(got[i].end, want[i].end);
    EXPECT_EQ(got[i].owned.has_value(), want[i].copied);
    EXPECT_EQ(got[i].props().rtl, want[i].rtl);
    EXPECT_EQ(got[i].props().lang_bidi, want[i].lang_bidi);
  }
}

const std::string kHebrew = "\u05E9\u05DC\u05D5\u05DD";  // 8 bytes
const std::string kArabic = "\u0645\u0631\u062D\u0628\u0627";  // 10 bytes

TEST(RunDirection, LatinTextIsNeverAnalysed) {
  const word::StyleSheet styles;
  const Runs runs{run_of(5)};
  const auto segs = split_runs_by_direction("hello", runs, true, false, styles);
  expect_segments(segs, {{0, 5, false, std::nullopt, std::nullopt}});
  // The segment points to the run's own properties, so the runs must outlive the segments.
  EXPECT_EQ(segs[0].shared, &*runs[0].props);
}

TEST(RunDirection, HebrewAfterLatinGetsMarkAndLanguage) {
  const word::StyleSheet styles;
  // `abc ` is 4 bytes and the Hebrew word 8, so the cut falls at 4 and the end at 12. The space
  // stays with the Latin text, as the paragraph runs left to right.
  const std::string text = "abc " + kHebrew;
  struct Case {
    std::optional<std::string> lang;
    std::optional<std::string> expected;
  };
  // A right-to-left language on the run is kept as spelled, even `AR_EG` beside Hebrew letters.
  // With none, or with one like `en-US`, the letters decide.
  for (const Case& c : {Case{std::nullopt, "he-IL"}, Case{"AR_EG", "AR_EG"}, Case{"en-US", "he-IL"}, Case{"ckb-IQ", "ckb-IQ"}}) {
    SCOPED_TRACE(c.lang.value_or("none"));
    CharProps props;
    props.lang = c.lang;
    const Runs runs{run_of(text.size(), props)};
    expect_segments(split_runs_by_direction(text, runs, false, false, styles),
                    {{0, 4, false, std::nullopt, std::nullopt}, {4, 12, true, true, c.expected}});
  }
}

TEST(RunDirection, FixedDirectionRunsAndBadRangesStayWhole) {
  const word::StyleSheet styles;
  const std::string text = kArabic + " abc";
  // A direction already set on the run, either way, wins over the text: the 14 bytes stay in one
  // piece although they mix Arabic and Latin.
  for (bool rtl : {true, false}) {
    CharProps props;
    props.rtl = rtl;
    const Runs runs{run_of(text.size(), props)};
    expect_segments(split_runs_by_direction(text, runs, true, false, styles), {{0, 14, false, rtl, std::nullopt}});
  }
  // The first run ends inside a two-byte letter and the second reaches byte 101 of a 14-byte text.
  // Both keep their stated ranges and shared properties.
  const Runs bad{run_of(1), run_of(100)};  // into a character, then past the text
  expect_segments(split_runs_by_direction(text, bad, false, false, styles),
                  {{0, 1, false, std::nullopt, std::nullopt}, {1, 101, false, std::nullopt, std::nullopt}});
}

TEST(RunDirection, LanguageAlreadyGivenByStyles) {
  word::StyleSheet styles;
  word::Style base;
  base.id = "Base";
  base.kind = word::StyleKind::Character;
  base.chr.lang_bidi = "ar-SA";
  word::Style derived;
  derived.id = "Derived";
  derived.kind = word::StyleKind::Character;
  // `Derived` sets no language itself, so it must be found through `based_on`. The segment then
  // gets the direction mark but no language of its own.
  derived.based_on = "Base";
  styles.styles = {base, derived};
  CharProps props;
  props.style = "Derived";
  const Runs runs{run_of(kHebrew.size(), props)};
  expect_segments(split_runs_by_direction(kHebrew, runs, false, false, styles), {{0, 8, true, true, std::nullopt}});
  // This run has no style; the `true` passed below has the same effect as the inherited language
  // above.
  const Runs plain{run_of(kHebrew.size())};
  expect_segments(split_runs_by_direction(kHebrew, plain, false, true, styles), {{0, 8, true, true, std::nullopt}});
}

TEST(RunDirection, FallbackLanguageDigitsAndOtherScripts) {
  const word::StyleSheet styles;
  const std::string text = kArabic + "!";
  // The `!` has a run to itself and no letter that could tell a language, yet it is marked and
  // tagged like the Arabic before it.
  const Runs runs{run_of(kArabic.size()), run_of(1)};
  expect_segments(split_runs_by_direction(text, runs, true, false, styles),
                  {{0, 10, true, true, "ar-SA"}, {10, 11, true, true, "ar-SA"}});

  // The space at byte 10 goes with the Arabic, so the cut is at 11. Digits read left to right even
  // in a right-to-left paragraph and stay unmarked.
  const std::string digits = kArabic + " 123";
  const Runs one{run_of(digits.size())};
  expect_segments(split_runs_by_direction(digits, one, true, false, styles),
                  {{0, 11, true, true, "ar-SA"}, {11, 14, false, std::nullopt, std::nullopt}});

  // Two letters of 2 bytes each, so the segment is 3 to 7. They are right-to-left, but no language
  // is known for their script, so the mark comes alone.
  const std::string nko = "\u07CA\u07CB";
  const Runs nko_runs{run_of(3), run_of(nko.size())};
  expect_segments(split_runs_by_direction("ab " + nko, nko_runs, false, false, styles),
                  {{0, 3, false, std::nullopt, std::nullopt}, {3, 7, true, true, std::nullopt}});
  // The Latin letter in front is passed over; the first right-to-left letter decides.
  EXPECT_EQ(rtl_language_tag("x\u0710"), "syr-SY");
  EXPECT_EQ(rtl_language_tag("\u0780"), "dv-MV");
  EXPECT_FALSE(rtl_language_tag("\u07CA"));
  // A letter beyond U+FFFF, four bytes in UTF-8, must be recognised too.
  EXPECT_TRUE(word::contains_rtl("\U00010900"));
  EXPECT_FALSE(word::contains_rtl(""));
}

TEST(RunDirection, TrackedChangesGetTheSameMarks) {
  const word::StyleSheet styles;
  CharProps props;
  // The old properties of a tracked formatting change get the same marks as the new ones;
  // otherwise the added direction would look like part of the tracked change.
  props.fmt_change = word::Boxed<word::PropChange<CharProps>>::make();
  // The empty run keeps a segment of its own, 8 to 8, so it is not lost from the output, and its
  // properties stay shared.
  const Runs runs{run_of(kHebrew.size(), props), run_of(0)};
  const auto segs = split_runs_by_direction(kHebrew, runs, false, false, styles);
  ASSERT_EQ(segs.size(), 2u);
  ASSERT_TRUE(segs[0].owned && segs[0].owned->fmt_change);
  EXPECT_EQ(segs[0].owned->fmt_change->old.rtl, true);
  EXPECT_EQ(segs[0].owned->fmt_change->old.lang_bidi, "he-IL");
  EXPECT_EQ(segs[1].start, 8u);
  EXPECT_EQ(segs[1].end, 8u);
  EXPECT_FALSE(segs[1].owned);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// Levels are those before the line rules: a tab between right-to-left
// letters stays right-to-left in a left-to-right paragraph.
TEST(RunDirection, TabsKeepTheirResolvedLevel) {
  const word::StyleSheet styles;
  // 8 + 1 + 8 = 17 bytes in one segment. If the tab fell back to the paragraph's level, as the
  // bidirectional line rules have it, there would be three.
  const std::string text = kHebrew + "\t" + kHebrew;
  const Runs runs{run_of(text.size())};
  expect_segments(split_runs_by_direction(text, runs, false, false, styles), {{0, text.size(), true, true, "he-IL"}});
}

}  // namespace
}  // namespace tavix
