#include "word/fonts/text_runs.h"

#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"

namespace tavix::word::fonts {
namespace {

using Runs = std::vector<std::pair<std::size_t, std::size_t>>;

TEST(TextRuns, DirectionRuns) {
  const std::string heb = "\xD7\xA9\xD7\x9C\xD7\x9D";  // three Hebrew letters, 6 bytes
  expect_results<std::string, std::vector<DirectionRun>>(split_direction_runs, {
      {"abc " + heb + " def", {{0, 4, false}, {4, 11, true}, {11, 14, false}}},
      {heb + " 123", {{0, 10, true}}},
      {"12,3 (4)", {{0, 8, false}}},
      {"", {{0, 0, false}}},
      {"  " + heb, {{0, 8, true}}},
  });
}

TEST(TextRuns, ScriptRuns) {
  expect_results<std::string, Runs>(split_script_runs, {
      {"Hello, world 123!", {{0, 17}}},
      {"", {{0, 0}}},
      // Latin, then Han with Hiragana in the same run
      {"ab\xE4\xB8\xAD\xE3\x81\x82", {{0, 2}, {2, 8}}},
      // Greek, a space, Latin: the space stays with the Greek run
      {"\xCE\xB1\xCE\xB2 ab", {{0, 5}, {5, 7}}},
      // a leading combining mark and punctuation join the first real script
      {"\xCC\x81.\xCE\xB1", {{0, 5}}},
  });
}

TEST(TextRuns, StrongRtlAndFeature) {
  expect_results<std::uint32_t, bool>(is_strong_rtl, {
      {0x05D0, true},
      {0x0627, true},
      {0x0661, false},
      {0x200F, true},
      {'a', false},
  });
  auto f = shaping_feature(0x6B65726E, 1);
  EXPECT_EQ(f.start, 0u);
  EXPECT_EQ(f.end, 4294967295u);
  EXPECT_EQ(f.value, 1u);
}

TEST(TextRuns, InvalidUtf8CoversWholeText) {
  std::string bad = "a\xFF\xFE\xD7";
  auto d = split_direction_runs(bad);
  EXPECT_EQ(d.back().end, bad.size());
  auto s = split_script_runs(bad);
  EXPECT_EQ(s.front().first, 0u);
  EXPECT_EQ(s.back().second, bad.size());
}

}  // namespace
}  // namespace tavix::word::fonts
