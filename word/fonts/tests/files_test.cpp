/*
 * Checks the helpers that deal with one font file at a time: telling its kind from the first
 * bytes, reading weight and slant out of a style name, building family and file names, and reading
 * it under a size limit. Most tests are tables of inputs with expected results. Only the size
 * limit test touches the disk, in a folder that it makes and removes.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "word/fonts/fontdb.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word::fonts {
namespace {

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(FontFiles, DetectKind) {
  // Four bytes are needed and case counts, so "OTT" and "ttcF" are unknown. The signature that
  // starts with a zero byte is given its length, as a plain literal would end at that byte.
  expect_results<std::string, std::optional<FontFileKind>>(
      [](const std::string& head) { return detect_font_kind(bytes(head)); }, {
      {"OTT", std::nullopt},
      {"OTTO", FontFileKind::OpenType},
      {"true", FontFileKind::TrueType},
      {"typ1", FontFileKind::TrueType},
      {std::string("\0\1\0\0", 4), FontFileKind::TrueType},
      {"ttcf....", FontFileKind::Collection},
      {"ttcF", std::nullopt},
      {"wOFF", FontFileKind::Woff},
      {"wOF2", FontFileKind::Woff2},
  });
}

TEST(FontFiles, StyleWords) {
  struct Case {
    std::string style;
    float weight;
    bool italic;
  };
  // Spaces, hyphens and underscores between words don't matter, and a style without a weight word
  // is 400. "It" means italic only when it is the whole style, so "Bold It" stays upright.
  const Case cases[] = {
      {"SemiBold", 600, false},   {"Semi Bold", 600, false},  {"Extra Light", 200, false},
      {"Extra-Light", 200, false}, {"UltraBlack", 900, false}, {"Book", 400, false},
      {"Bold Italic", 700, true},  {"Oblique", 400, true},     {"It", 400, true},
      {"Bold_Italic", 700, true},  {"Bold It", 700, false},    {"Thin", 100, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    EXPECT_EQ(style_weight(c.style), c.weight);
    EXPECT_EQ(style_is_italic(c.style), c.italic);
  }
  EXPECT_EQ(style_key("Bold Italic"), "bolditalic");
  EXPECT_EQ(style_key("bold-italic"), style_key("BoldItalic"));
  // Lowering reaches beyond ASCII. The literals are split because b would be taken as another hex
  // digit.
  EXPECT_EQ(style_key("\xC3\x9C" "ber"), "\xC3\xBC" "ber");
}

TEST(FontFiles, LegacyFamilyName) {
  // Regular, Bold and Italic drop out of the name, while words such as Condensed and Light join
  // the family. Repeated spaces shrink to one, and a trailing part in braces is cut.
  EXPECT_EQ(legacy_family_name("Fam", "Condensed Bold Italic"), "Fam Condensed");
  EXPECT_EQ(legacy_family_name("Fam", "Regular"), "Fam");
  EXPECT_EQ(legacy_family_name("Fam", "Semi  Condensed"), "Fam Semi Condensed");
  EXPECT_EQ(legacy_family_name("Fam", "Light{wght:300}"), "Fam Light");
}

TEST(FontFiles, UserFontFileNames) {
  auto otf = bytes("OTTO....");
  auto ttc = bytes("ttcf....");
  auto none = bytes("");
  // The ending follows the bytes, not the given name, with .ttf when the kind is unknown. Folders
  // are stripped for both kinds of slash, an empty stem becomes "font", a leading hyphen gets
  // "font" before it, and the stem is cut at 64 characters.
  expect_calls<std::string, std::vector<std::uint8_t>, std::string>(user_font_file_name, {
      {"C:\\fonts\\My Font.TTF", otf, "My Font.otf"},
      {"/a/b/c!d.ttf", none, "c_d.ttf"},
      {".ttf", ttc, "font.ttc"},
      {"-x.ttf", none, "font-x.ttf"},
      {std::string(100, 'a') + ".ttf", none, std::string(64, 'a') + ".ttf"},
      {"\xE6\x97\xA5\xE6\x9C\xAC.otf", none, "\xE6\x97\xA5\xE6\x9C\xAC.ttf"},
  });
  // Taken names are compared without case. Numbering starts at 2 and climbs until a name is free.
  EXPECT_EQ(unique_user_font_name("A.ttf", {"a.TTF"}), "A-2.ttf");
  EXPECT_EQ(unique_user_font_name("A.ttf", {"a.TTF", "A-2.ttf"}), "A-3.ttf");
  EXPECT_EQ(unique_user_font_name("B.ttf", {"a.TTF"}), "B.ttf");
}

TEST(FontFiles, ReadLimit) {
  auto dir = std::filesystem::temp_directory_path() / ("tavix_fonts_read_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto make = [&](const char* name, std::uint64_t size) {
    auto p = dir / name;
    int fd = ::open(p.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    EXPECT_GE(fd, 0);
    // Growing an empty file this way fills it with zeros without writing them, so large sizes are
    // quick to make.
    EXPECT_EQ(::ftruncate(fd, off_t(size)), 0);
    ::close(fd);
    return p;
  };
  auto exact = read_font_file(make("exact.ttf", MAX_FONT_READ_BYTES));
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->size(), MAX_FONT_READ_BYTES);
  // The limit itself is allowed, and one byte more is refused.
  EXPECT_FALSE(read_font_file(make("over.ttf", MAX_FONT_READ_BYTES + 1)));
  EXPECT_FALSE(read_font_file(dir / "missing.ttf"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavix::word::fonts
