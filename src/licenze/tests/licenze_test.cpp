#include "src/licenze/licenze.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "src/licenze/tests/scoped_tmpdir.h"
#include "common/text/tests/expect_results.h"

namespace tavix::licenze {
namespace {

namespace fs = std::filesystem;

const std::string kRule(72, '=');

// A small notices text laid out as the build's: title, introductions, two
// components, then a standard licence text after its rule.
std::string small_notices() {
  return "Notices\n" + kRule + "\n\nIntro.\n\nComponenti / Components: 2\n" + kRule +
         "\nalpha 1.0\nLicenza / License: MIT\nSorgente / Source: https://a\nAutori / Authors: A\n\nMIT text of alpha\n" +
         kRule +
         "\nbeta 2.1-3\nLicenza / License: Zlib\nSorgente / Source: https://b\nAutori / Authors: B\n\nzlib text\n" +
         " ========  an indented rule stays inside\n" + kRule + "\n/usr/share/common-licenses/Apache-2.0\n\nApache\n";
}

TEST(FindNotice, ASectionRunsFromItsHeadingToTheNextRule) {
  const std::string notices = small_notices();
  const auto notice = [&](std::string_view name, std::string_view version) {
    return find_notice_in(notices, name, version);
  };
  expect_calls<std::string_view, std::string_view, std::string>(notice, {
      {"alpha", "1.0",
       "alpha 1.0\nLicenza / License: MIT\nSorgente / Source: https://a\nAutori / Authors: A\n\nMIT text of alpha"},
      // The last component ends at the rule of the first standard text.
      {"beta", "2.1-3",
       "beta 2.1-3\nLicenza / License: Zlib\nSorgente / Source: https://b\nAutori / Authors: B\n\nzlib text\n"
       " ========  an indented rule stays inside"},
      {"alpha", "1.1", ""},  // the version is part of the heading
      {"alph", "1.0", ""},
      {"gamma", "1.0", ""},
  });
  // Without a rule after it, a section runs to the end of the text.
  EXPECT_EQ(find_notice_in("x\nz 1\nLicenza / License: A\n\ntext", "z", "1"), "z 1\nLicenza / License: A\n\ntext");
}

TEST(SplitComponentLine, FieldsAtTheTabs) {
  expect_results<std::string_view, std::optional<Component>>(split_component_line, {
      {"icu\t72.1-3\tMIT\thttps://icu.unicode.org/", Component{"icu", "72.1-3", "MIT\thttps://icu.unicode.org/"}},
      {"a\t1\tMIT", Component{"a", "1", "MIT"}},
      {"a\t1", Component{"a", "1", "1"}},  // one tab: the rest repeats the version
      {"a\t", std::nullopt},
      {"", std::nullopt},
      {"no tab at all", std::nullopt},
      {"a\t\tMIT", Component{"a", "", "MIT"}},
  });
  EXPECT_EQ(component_licence(Component{"icu", "72", "MIT OR Apache-2.0\thttps://x"}), "MIT OR Apache-2.0");
}

// The texts of the build: every listed component has its section, which
// begins with its name, a space and its version and holds no rule line; the
// count of the introduction is the list's length.
TEST(BuildNotices, EveryListedComponentHasItsSection) {
  const std::vector<Component>& list = components();
  ASSERT_GE(list.size(), 2u);
  // Dear ImGui comes first where the window is built, and only there.
#if defined(TAVIX_NOTICES_WITH_WINDOW)
  EXPECT_EQ(list.front().name, "Dear ImGui");
#else
  for (const Component& c : list) EXPECT_NE(c.name, "Dear ImGui");
#endif
  const std::string_view notices = notices_text();
  EXPECT_TRUE(notices.starts_with("Tavix"));
  EXPECT_NE(notices.find("\nComponenti / Components: " + std::to_string(list.size()) + "\n"), std::string_view::npos);
  for (const Component& c : list) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.version.empty());
    EXPECT_FALSE(component_licence(c).empty());
    const std::string_view notice = find_notice(c.name, c.version);
    ASSERT_FALSE(notice.empty());
    EXPECT_TRUE(notice.starts_with(c.name + " " + c.version + "\n"));
    EXPECT_EQ(notice.find("\n========"), std::string_view::npos);
  }
}

// The font families compiled into the program are components too: each
// under the SIL Open Font License 1.1, its notice the copyright line of its
// authors and the licence's full text.
TEST(BuildNotices, TheCompiledInFontFamiliesAreListedWithTheirLicence) {
  const struct {
    const char* name;
    const char* version;
    const char* copyright;
  } fonts[] = {
      {"Inter", "4.001", "Copyright (c) 2016-2018 The Inter Project Authors"},
      {"JetBrains Mono", "2.242", "Copyright 2020 The JetBrains Mono Project Authors"},
      {"Source Sans 3", "3.052", "Copyright 2010-2024 Adobe"},
      {"Source Serif 4", "4.005", "Copyright 2014 - 2023 Adobe"},
  };
  const std::vector<Component>& list = components();
  for (const auto& font : fonts) {
    SCOPED_TRACE(font.name);
    const auto found = std::ranges::find(list, std::string(font.name), &Component::name);
    ASSERT_NE(found, list.end());
    EXPECT_EQ(found->version, font.version);
    EXPECT_EQ(component_licence(*found), "OFL-1.1");
    const std::string_view notice = find_notice(font.name, font.version);
    EXPECT_NE(notice.find("\nLicenza / License: OFL-1.1\n"), std::string_view::npos);
    EXPECT_NE(notice.find(font.copyright), std::string_view::npos);
    EXPECT_NE(notice.find("licensed under the SIL Open Font License, Version 1.1"), std::string_view::npos);
    EXPECT_NE(notice.find("SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007"), std::string_view::npos);
    // The licence's last clause: the whole text, not its start.
    EXPECT_NE(notice.find("OTHER DEALINGS IN THE FONT SOFTWARE."), std::string_view::npos);
  }
}

// A folder of its own under a temporary TMPDIR for each test.
class Viewer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmpdir_.path().empty());
    base_ = tmpdir_.path();
    folder_ = base_ + "/tavix-" + std::to_string(::geteuid());
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  test::ScopedTmpdir tmpdir_{"licenze_test_"};
  std::string base_;
  std::string folder_;
};

TEST_F(Viewer, WritesIntoAPrivateFolderAndReplacesAnEarlierFile) {
  std::vector<std::string> opened;
  auto open = [&](const std::string& p) { opened.push_back(p); };
  const std::string path = folder_ + "/Tavix-EULA-it.txt";
  EXPECT_EQ(open_text_in_viewer("Tavix-EULA-it.txt", "prima versione, più lunga", false, open), "Aperto " + path);
  EXPECT_EQ(open_text_in_viewer("Tavix-EULA-it.txt", "seconda", true, open), "Opened " + path);
  EXPECT_EQ(read(path), "seconda");
  EXPECT_EQ(opened, (std::vector<std::string>{path, path}));
  struct stat info {};
  ASSERT_EQ(::stat(folder_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0077, 0u);
}

// The shared temporary folder's old hazard: a link planted under the fixed
// name. It is removed, never followed: the file it points to stays as it was.
TEST_F(Viewer, APlantedLinkIsNeverFollowed) {
  ASSERT_EQ(::mkdir(folder_.c_str(), 0700), 0);
  const std::string victim = base_ + "/victim.txt";
  std::ofstream(victim) << "do not touch";
  ASSERT_EQ(::symlink(victim.c_str(), (folder_ + "/THIRD-PARTY-NOTICES.txt").c_str()), 0);
  const std::string message = open_text_in_viewer("THIRD-PARTY-NOTICES.txt", "notices", false, nullptr);
  EXPECT_EQ(message, "Aperto " + folder_ + "/THIRD-PARTY-NOTICES.txt");
  EXPECT_EQ(read(victim), "do not touch");
  EXPECT_EQ(read(folder_ + "/THIRD-PARTY-NOTICES.txt"), "notices");
  EXPECT_FALSE(fs::is_symlink(folder_ + "/THIRD-PARTY-NOTICES.txt"));
}

TEST_F(Viewer, AFolderThatIsNotPrivateOrNotAFolderIsRefused) {
  struct Case {
    const char* name;
    std::function<void(const std::string& folder, const std::string& base)> prepare;
    std::string reason;
  };
  const Case cases[] = {
      {"a link in the folder's place",
       [](const std::string& folder, const std::string& base) {
         fs::create_directory(base + "/elsewhere");
         fs::create_directory_symlink(base + "/elsewhere", folder);
       },
       "la cartella non è privata"},
      {"a file in the folder's place",
       [](const std::string& folder, const std::string&) { std::ofstream(folder) << "x"; },
       "la cartella non è privata"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(folder_, ec);
    c.prepare(folder_, base_);
    bool opened = false;
    const std::string message = open_text_in_viewer("a.txt", "x", false, [&](const std::string&) { opened = true; });
    EXPECT_EQ(message, "Impossibile aprire " + folder_ + "/a.txt: " + c.reason);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(fs::exists(base_ + "/elsewhere/a.txt"));
  }
  fs::remove_all(folder_);
  EXPECT_EQ(private_temp_folder(false), folder_);
}

TEST_F(Viewer, OurFolderLeftOpenToOthersIsClosedAgain) {
  ASSERT_EQ(::mkdir(folder_.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
  EXPECT_EQ(open_text_in_viewer("a.txt", "x", false, nullptr), "Aperto " + folder_ + "/a.txt");
  struct stat info {};
  ASSERT_EQ(::stat(folder_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(Viewer, OnlyPlainFileNames) {
  for (const char* name : {"", ".", "..", "../escape.txt", "a/b.txt"}) {
    SCOPED_TRACE(name);
    const std::string message = open_text_in_viewer(name, "x", true, nullptr);
    EXPECT_TRUE(message.starts_with("Cannot open ")) << message;
    EXPECT_TRUE(message.ends_with(": invalid file name")) << message;
  }
  EXPECT_FALSE(fs::exists(base_ + "/escape.txt"));
}

TEST(SmallTexts, IsoDateFromDayMonthYear) {
  expect_results<std::string_view, std::optional<std::string>>(iso_date_from_text, {
      {"5/3/2026", "2026-03-05"},
      {"31/02/2026", "2026-02-31"},  // no calendar check
      {"  05/12/1999 ", "1999-12-05"},
      {"5/3/26", std::nullopt},
      {"2026-03-05", std::nullopt},
      {"5/3/2026/1", std::nullopt},
      {"123/3/2026", std::nullopt},
      {"5/3a/2026", std::nullopt},
      {"//2026", std::nullopt},
      {"５/3/2026", std::nullopt},  // a full-width digit is not an ASCII digit
  });
}

// The search text was not lower-cased, so "ROS" found nothing in
// "Rosso". Both sides are folded now.
TEST(SmallTexts, FilterItemMatchesFoldsBothSides) {
  // The search, the item's id and label, and whether they match.
  expect_calls<std::string_view, std::string_view, std::string_view, bool>(filter_item_matches, {
      {"", "", "", true},
      {"", "1", "Rosso", true},
      {"ros", "1", "Rosso", true},
      {"ROS", "1", "Rosso", true},
      {"ros", "ROSA", "x", true},  // the id is searched first
      {"verde", "1", "Rosso", false},
      {"città", "2", "CITTÀ DI MILANO", true},
  });
}

TEST(SmallTexts, PreviewSummaryAndClock) {
  EXPECT_EQ(preview_summary_text(12, 3, false, false), "12 righe · 3 colonne");
  EXPECT_EQ(preview_summary_text(20000, 1, true, false), "20000 righe (le prime) · 1 colonne");
  EXPECT_EQ(preview_summary_text(12, 3, false, true), "12 rows · 3 columns");
  EXPECT_EQ(preview_summary_text(20, 4, true, true), "20 rows (the first) · 4 columns");

  const char* old = std::getenv("TZ");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("TZ", "Europe/Rome", 1);
  ::tzset();
  EXPECT_EQ(clock_text(0), "01:00");                  // midnight UTC in Rome, winter
  EXPECT_EQ(clock_text(1751328000 + 9 * 60), "02:09");  // 1 July 2025 00:09 UTC, summer time
  if (saved)
    ::setenv("TZ", saved->c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace tavix::licenze
