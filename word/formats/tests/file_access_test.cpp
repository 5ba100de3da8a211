// File access for engine commands: reading with and without a limit, the
// head of a file, and renaming that never replaces another file.
#include "word/formats/file_access.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tavix {
namespace {

namespace fs = std::filesystem;

class FileAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tavix-file-access-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir;
};

TEST_F(FileAccess, ReadingWholeLimitedAndHead) {
  const std::string font = write("font.ttf", std::string(100, 'x'));
  EXPECT_EQ(read_file_bytes(font).value(), std::string(100, 'x'));
  EXPECT_EQ(read_file_limited(font, 100, "font file").value().size(), 100u) << "exactly the limit is read";
  const std::string big = write("big.ttf", std::string(2 * 1048576 + 1, 'y'));
  EXPECT_EQ(read_file_limited(big, 2 * 1048576, "font file").error(), big + ": the font file is larger than 2 MB");
  EXPECT_EQ(read_file_limited(dir.string(), 10, "sources file").error(), dir.string() + ": not a file");
  EXPECT_EQ(read_file_head(font, 8).value(), std::string(8, 'x'));
  EXPECT_EQ(read_file_head(font, 1000).value(), std::string(100, 'x')) << "a shorter file comes whole";
  const std::string missing = (dir / "nessuno.xml").string();
  EXPECT_EQ(read_file_bytes(missing).error(), missing + ": No such file or directory");
  EXPECT_EQ(read_file_head(missing, 4).error(), missing + ": No such file or directory");
}

TEST_F(FileAccess, RenamingNeverReplacesAnotherFile) {
  const std::string a = write("a.docx", "uno");
  const std::string b = write("b.docx", "due");
  auto refused = rename_document_file(a, b);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("Could not rename document: ")) << refused.error();
  EXPECT_EQ(read(a), "uno");
  EXPECT_EQ(read(b), "due");
  const std::string c = (dir / "c.docx").string();
  ASSERT_TRUE(rename_document_file(a, c).has_value());
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(read(c), "uno");
  // Only the letter case changes: on this (case-sensitive) file system the
  // link succeeds and the old name goes.
  const std::string upper = (dir / "C.docx").string();
  ASSERT_TRUE(rename_document_file(c, upper).has_value());
  EXPECT_EQ(read(upper), "uno");
  EXPECT_FALSE(fs::exists(c));
}

TEST_F(FileAccess, CaseOnlyRenames) {
  const std::string a = write("Nota.docx", "x");
  EXPECT_TRUE(is_case_only_rename(a, (dir / "NOTA.docx").string()));
  EXPECT_TRUE(is_case_only_rename(a, (dir / "nota.DOCX").string()));
  EXPECT_FALSE(is_case_only_rename(a, a)) << "the same name";
  EXPECT_FALSE(is_case_only_rename(a, (dir / "Altra.docx").string()));
  EXPECT_FALSE(is_case_only_rename(a, (dir / "sub" / "nota.docx").string())) << "another folder";
  write("nota.docx", "y");
  EXPECT_FALSE(is_case_only_rename(a, (dir / "nota.docx").string())) << "the new name is another file";
  const std::string accented = write("Perché.docx", "z");
  EXPECT_TRUE(is_case_only_rename(accented, (dir / "PERCHÉ.docx").string()));
}

}  // namespace
}  // namespace tavix
