/*
 * Exercises file replacement and size-limited reading against real files in one folder per
 * process. Each test writes its own file name there with replace_file, then checks the disk
 * through a plain stream, a stat call or the readers being tested. The folder appears at the first
 * call of temp_folder and goes at the end of the run, so the tests depend on no order among
 * themselves.
 */
#include "common/files/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tavix::files {
namespace {

// One folder for the run, removed when the test program ends.
struct TempFolder {
  // The process id keeps two runs at the same time out of each other's folder.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("common-files-" + std::to_string(::getpid()));
  ~TempFolder() {
    // With an error code remove_all reports a failed removal instead of throwing; an exception
    // leaving a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

std::string temp_folder() {
  // Built at the first call and destroyed at normal program exit, which is when the folder is
  // removed.
  static TempFolder folder;
  // Does nothing when the folder is already there, so every call may repeat it.
  std::filesystem::create_directories(folder.dir);
  return folder.dir.string();
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Files, ReplacingKeepsTheOldPermissionsAndLeavesNoTemporaryFile) {
  const std::string target = temp_folder() + "/kept.txt";
  ASSERT_TRUE(replace_file(target, std::string_view("first")));
  ::chmod(target.c_str(), 0640);
  ASSERT_TRUE(replace_file(target, std::string_view("second"), ".pvtmp"));
  EXPECT_EQ(contents(target), "second");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_FALSE(std::filesystem::exists(target + ".pvtmp"));
  // The parent folders do not exist, so nothing can be written; the error must open with the full
  // path asked for.
  const auto failed = replace_file(temp_folder() + "/no/such/folder/x", std::string_view("x"));
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with(temp_folder() + "/no/such/folder/x: ")) << failed.error();
}

// Bytes written as they are made: the pieces joined replace the file; when
// the content fails, the old file stays whole with no temporary file left,
// and the content's text is the error.
TEST(Files, ReplacingWithWrittenPiecesKeepsTheOldFileWhenTheContentFails) {
  const std::string target = temp_folder() + "/pieces.txt";
  ASSERT_TRUE(replace_file(target, std::string_view("old")));
  const auto made = replace_file_written(target, [](const FilePieceSink& put) -> std::expected<void, std::string> {
    // The empty piece must be accepted like the others: a false from put here would turn into
    // "refused".
    for (std::string_view piece : {"one ", "two ", "", "three"})
      if (!put(piece)) return std::unexpected("refused");
    return {};
  });
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(contents(target), "one two three");
  const auto failed = replace_file_written(target, [](const FilePieceSink& put) -> std::expected<void, std::string> {
    // A piece is handed over before the failure, so the old content has to survive a replacement
    // already begun.
    put("half of it");
    return std::unexpected("the value is not a finite number");
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "the value is not a finite number");
  EXPECT_EQ(contents(target), "one two three");
  EXPECT_FALSE(std::filesystem::exists(target + ".sctmp"));
}

TEST(Files, ReadingStopsAtTheLimitAndRefusesFolders) {
  const std::string target = temp_folder() + "/limit.bin";
  ASSERT_TRUE(replace_file(target, std::string_view("12345")));
  // Five bytes pass a limit of 5, and the same file is too large for a limit of 4.
  auto exact = read_whole_file(target, 5);
  ASSERT_TRUE(exact);
  EXPECT_EQ(*exact, "12345");
  auto over = read_whole_file_bytes(target, 4);
  ASSERT_FALSE(over);
  EXPECT_TRUE(over.error().too_large);
  // A folder is refused for what it is, so too_large must stay false.
  auto folder = read_whole_file(temp_folder(), 100);
  ASSERT_FALSE(folder);
  EXPECT_FALSE(folder.error().too_large);
  EXPECT_TRUE(folder.error().text.starts_with(temp_folder() + ": ")) << folder.error().text;
}

// A large file is read in slices side by side: every byte lands where it
// belongs, whatever the slice it fell in, and the limit still holds.
TEST(Files, ALargeFileReadsWholeInSlices) {
  const std::string target = temp_folder() + "/large.bin";
  // 9 MiB and 12,345 bytes, 9,449,529 in all: slices of a whole MiB would leave an uneven last
  // one.
  std::string bytes((std::size_t(9) << 20) + 12345, '\0');
  // A xorshift generator with a fixed start: the bytes are the same in every run but vary along
  // the file, so a slice put at the wrong offset shows. The start must not be zero, or every byte
  // would be zero.
  uint32_t x = 2463534242u;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = char(x);
  }
  ASSERT_TRUE(replace_file(target, std::string_view(bytes)));
  auto text = read_whole_file(target, bytes.size());
  ASSERT_TRUE(text);
  // Compared inside EXPECT_TRUE so that a failure does not print megabytes of bytes.
  EXPECT_TRUE(*text == bytes);
  auto raw = read_whole_file_bytes(target, bytes.size() + 1);
  ASSERT_TRUE(raw);
  EXPECT_TRUE(std::string(raw->begin(), raw->end()) == bytes);
  auto over = read_whole_file(target, bytes.size() - 1);
  ASSERT_FALSE(over);
  EXPECT_TRUE(over.error().too_large);
}

}  // namespace
}  // namespace tavix::files
