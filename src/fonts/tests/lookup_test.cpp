/*
 * Checks the search for font files on disk, from the list of folders through the choice of a file
 * to the table of loaded faces that ui_font_family draws from. Tests that need files write dummies
 * into folders a and b, searched in that order, whose length and first bytes decide whether they
 * count as fonts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "src/fonts/lookup.h"

namespace tavix::fonts {
namespace {

namespace fs = std::filesystem;

// Two throwaway font folders.
class FontLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("tavix_fonts_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that stopped before TearDown can leave this folder behind, and its files would change
    // what the search finds.
    fs::remove_all(root);
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
  }
  void TearDown() override { fs::remove_all(root); }

  // The default signature starts with a NUL byte, so its length is given; a view of the bare
  // literal would be empty. A size below the signature's length cuts the signature, so the file
  // still has exactly that many bytes.
  void write(const fs::path& p, std::size_t size, std::string_view magic = std::string_view("\0\1\0\0", 4)) {
    std::ofstream out(p, std::ios::binary);
    std::string bytes(size, 'x');
    bytes.replace(0, std::min(magic.size(), size), magic.substr(0, size));
    out << bytes;
  }
  std::vector<std::string> folders() const { return {(root / "a").string(), (root / "b").string()}; }

  fs::path root;
};

TEST_F(FontLookupTest, FoldersLeaveWindowsPathsOutOnLinux) {
  const std::vector<std::string> dirs = font_dirs([](const char* name) -> std::optional<std::string> {
    if (std::string_view(name) == "HOME") return "/home/u";
    return "C:\\Windows";  // WINDIR, LOCALAPPDATA: never searched here
  });
  for (const std::string& d : dirs) EXPECT_EQ(d.front(), '/') << d;
  EXPECT_NE(std::find(dirs.begin(), dirs.end(), "/home/u/Library/Fonts"), dirs.end());
  EXPECT_EQ(dirs.front(), "/usr/share/fonts/truetype/msttcorefonts");
  // Without HOME exactly one folder drops out of the list.
  const std::vector<std::string> no_home = font_dirs([](const char*) { return std::optional<std::string>(); });
  EXPECT_EQ(no_home.size(), dirs.size() - 1);
}

TEST_F(FontLookupTest, FirstAlternativeInEveryFolderBeforeTheSecond) {
  // The two names differ only in case, so this needs a case-sensitive file system. The sizes tell
  // the files apart: 3000 means the first alternative won although its folder comes second.
  write(root / "a" / "Arial.ttf", 2000, "OTTO");
  write(root / "b" / "arial.ttf", 3000);
  const auto found = find_font_file(folders(), "arial.ttf|Arial.ttf");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), 3000u);
  EXPECT_FALSE(find_font_file(folders(), "nothing.ttf|none.ttf"));
}

TEST_F(FontLookupTest, OnlyFontsPassTheTestSymbolFaceIncluded) {
  write(root / "a" / "calibri.ttf", 500);    // too short: read first, refused
  write(root / "b" / "Calibri.ttf", 2000);   // never tried for that face
  write(root / "a" / "Arial.ttf", 2000, "true");
  write(root / "a" / "georgiab.ttf", 2000, "wOFF");  // not a font the toolkit reads
  write(root / "b" / "seguisym.ttf", 100);   // a damaged symbol face stays out
  const FontScan scan = scan_fonts(folders());
  const LoadedFaces loaded = scan.loaded();
  EXPECT_FALSE(loaded[0][0]);
  EXPECT_TRUE(loaded[1][0]);
  EXPECT_FALSE(loaded[3][1]);
  EXPECT_FALSE(scan.symbols);
  // Calibri bold italic then draws with Arial's regular face, slanted.
  EXPECT_EQ(ui_font_family(loaded, 0, true, true), (FaceChoice{1, 0, true}));
}

TEST_F(FontLookupTest, NoFontAtAllStillGivesAChoice) {
  // This folder is never created, so the scan has to get past a path that does not exist.
  const FontScan scan = scan_fonts({(root / "missing").string()});
  EXPECT_EQ(ui_font_family(scan.loaded(), 2, false, true), (FaceChoice{std::nullopt, 0, true}));
  EXPECT_EQ(face_files(5, 0), "segoeui.ttf");
  EXPECT_TRUE(face_files(7, 0).empty());
}

}  // namespace
}  // namespace tavix::fonts
