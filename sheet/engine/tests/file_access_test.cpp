/*
 * Checks file reading and replacing, path text, base64 and image sizes against real files and
 * small hand-built inputs. The disk tests share a fixture that makes a fresh temporary folder for
 * each test and removes it afterwards. Its plain stream helpers set up and inspect files without
 * going through the code being tested, so a fault in reading cannot mask one in writing. Failures
 * come back as values whose text is compared, usually the path followed by the reason. The write
 * tests also look at the `.sctmp` name beside the target, which must be gone after success and
 * failure alike.
 */
#include "sheet/engine/file_access.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;

class FileAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable string. `dir_` is assigned only
    // after it succeeds; otherwise TearDown gets an empty path and not the unfilled template.
    std::string t = (fs::temp_directory_path() / "tavix_file_access_XXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir_ = t;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string at(std::string_view name) const { return (dir_ / name).string(); }

  // A file that cannot be opened also reads as empty text, so an empty result does not prove that
  // the file exists.
  static std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The temporary stream closes at the end of the statement, so the bytes are written out before
  // the caller goes on.
  static void put(const std::string& p, std::string_view s) { std::ofstream(p, std::ios::binary) << s; }
  static std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

  fs::path dir_;
};

TEST_F(FileAccess, ReadsRegularFilesOnly) {
  put(at("a.csv"), "a,b\r\n1,2\r\n");
  const auto ok = read_file_limited(at("a.csv"));
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, bytes("a,b\r\n1,2\r\n"));
  put(at("empty"), "");
  // An empty file is a successful read of no bytes, not an error.
  EXPECT_EQ(read_file_limited(at("empty")), std::vector<uint8_t>{});

  EXPECT_EQ(read_file_limited(at("missing")).error(), at("missing") + ": No such file or directory");
  EXPECT_EQ(read_file_limited(dir_.string()).error(), dir_.string() + ": Is a directory");
  // A pipe would block a reader forever or feed it without end.
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  EXPECT_EQ(read_file_limited(at("pipe")).error(), at("pipe") + ": not a regular file");
  EXPECT_EQ(read_file_limited("/dev/zero").error(), "/dev/zero: not a regular file");
}

TEST_F(FileAccess, TextReadsGiveTheSameBytes) {
  // The length is given because the text holds a NUL, which would otherwise end it after `x`. The
  // 0xFF byte is not valid UTF-8 and must come through as it is.
  const std::string content("x\0y\xFF\r\n", 6);
  put(at("b.bin"), content);
  EXPECT_EQ(read_file_limited_text(at("b.bin")), content);
  // Larger than any first guess of a buffer, and exactly a power of two.
  const std::string large(1 << 17, 'q');
  put(at("large.txt"), large);
  EXPECT_EQ(read_file_limited_text(at("large.txt")), large);
  EXPECT_EQ(read_file_limited_text(at("missing")).error(), at("missing") + ": No such file or directory");
  EXPECT_EQ(read_file_limited_text("/dev/zero").error(), "/dev/zero: not a regular file");
}

TEST_F(FileAccess, ReadsWhatAFileHoldsWhenItsMetadataLags) {
  // /proc files report a size of 0 and still hold bytes: the read goes on
  // past the reported size, up to the end of the file.
  const auto status = read_file_limited_text("/proc/self/status");
  ASSERT_TRUE(status.has_value()) << status.error();
  // The contents differ from process to process, so only a field name is looked for.
  EXPECT_NE(status->find("Name:"), std::string::npos);
}

TEST_F(FileAccess, RefusesFilesOver2GiBWithoutReading) {
  // Sparse: the size is there, the disk blocks are not.
  const std::string big = at("big.xlsx");
  {
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // One byte over the limit. The cast comes first so that the addition is done in off_t.
    ASSERT_EQ(::ftruncate(fd, off_t(kMaxReadFileBytes) + 1), 0);
    ::close(fd);
  }
  EXPECT_EQ(read_file_limited(big).error(), "files larger than 2 GB aren't supported");
}

TEST_F(FileAccess, WriteReplacesWholeAndLeavesNoTemporaryFile) {
  const std::string target = at("out.json");
  ASSERT_TRUE(write_file_replacing(target, bytes("first")).has_value());
  EXPECT_EQ(slurp(target), "first");
  // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
  // 022, for example, a new file is expected to have 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0666 & ~mask));

  ::chmod(target.c_str(), 0640);
  // A leftover under the temporary name must neither block the next write nor mix into its bytes.
  put(target + ".sctmp", "stale leftover");
  ASSERT_TRUE(write_file_replacing(target, bytes("second")).has_value());
  EXPECT_EQ(slurp(target), "second");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));  // the old file's permissions
  EXPECT_FALSE(fs::exists(target + ".sctmp"));

  const std::string nowhere = at("no/such/folder/x.json");
  const auto failed = write_file_replacing(nowhere, bytes("x"));
  ASSERT_FALSE(failed.has_value());
  // The message names the target the caller asked for, not the temporary file.
  EXPECT_TRUE(failed.error().starts_with(nowhere + ": ")) << failed.error();
  EXPECT_FALSE(fs::exists(nowhere + ".sctmp"));
}

TEST_F(FileAccess, WriteNeverFollowsAPlantedLink) {
  const std::string victim = at("victim.txt");
  put(victim, "keep me");
  const std::string target = at("book.json");
  // Opening the temporary name for plain writing would follow this link and overwrite the victim.
  // The target must also end up as a file of its own, not as the link renamed into place.
  fs::create_symlink(victim, target + ".sctmp");
  ASSERT_TRUE(write_file_replacing(target, bytes("new")).has_value());
  EXPECT_EQ(slurp(victim), "keep me");
  EXPECT_EQ(slurp(target), "new");
  EXPECT_FALSE(fs::is_symlink(target));
}

TEST_F(FileAccess, FailedRenameKeepsTheOldTarget) {
  // A folder in the target's place cannot be renamed over.
  const std::string target = at("taken");
  // A file cannot be renamed over a directory, so the write gets as far as its last step and then
  // has to remove its temporary file.
  fs::create_directory(target);
  const auto r = write_file_replacing(target, bytes("x"));
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with(target + ": ")) << r.error();
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_FALSE(fs::exists(target + ".sctmp"));
}

TEST(FileAccessPaths, AbsolutePathText) {
  const std::string cwd = fs::current_path().string();
  const auto f = [&](const auto& in) { return absolute_path_text(in); };
  // Doubled slashes and `.` are removed, but `..` stays: if `/a` is a symbolic link, `/a/../b`
  // need not be `/b`. Empty text and invalid UTF-8 give no path.
  expect_results<std::string, std::optional<std::string>>(f, {
      {"", std::nullopt},
      {"/a//b/./c", "/a/b/c"},
      {"/a/../b", "/a/../b"},
      {"/", "/"},
      {"x.xlsx", cwd + "/x.xlsx"},
      {"./d/../x.csv", cwd + "/d/../x.csv"},
      {"/bad\xFF", std::nullopt},
  });
}

TEST(FileAccessBase64, LenientDecodingAndEncoding) {
  const auto text = [](std::optional<std::vector<uint8_t>> b) -> std::optional<std::string> {
    if (!b) return std::nullopt;
    return std::string(b->begin(), b->end());
  };
  // A data URL's head is skipped up to its comma; missing padding and line breaks are tolerated.
  EXPECT_EQ(text(base64_decode_lenient("data:image/png;base64,ZGF0YQ==")), "data");
  EXPECT_EQ(text(base64_decode_lenient("ZGF0YQ")), "data");
  EXPECT_EQ(text(base64_decode_lenient("ZGF0\nYQ==\r\n")), "data");
  EXPECT_EQ(text(base64_decode_lenient("dat,ZGF0YQ")), std::nullopt);    // comma at position 3
  EXPECT_EQ(text(base64_decode_lenient("data,ZGF0YQ")), std::nullopt);   // comma at position 4
  EXPECT_EQ(base64_encode(std::vector<uint8_t>{'d', 'a', 't', 'a'}), "ZGF0YQ==");
}

TEST(FileAccessImages, PixelSizeFromHeaders) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                              0,    0,   1,   0x2C, 0, 0, 0, 0xC8};
  // Width and height are the last eight bytes, high byte first: 0x012C is 300 and 0xC8 is 200. One
  // byte fewer cuts the height short, and no size is given.
  EXPECT_EQ(image_pixel_size(png), (std::pair<uint32_t, uint32_t>{300, 200}));
  png.pop_back();
  EXPECT_EQ(image_pixel_size(png), std::nullopt);  // 23 bytes

  // A Huffman table segment (C4) is skipped; a progressive frame (C2) counts.
  const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC2, 0x00,
                                     0x11, 0x08, 0x00, 0x40, 0x00, 0x80, 0x03, 0x00, 0x00, 0x00};
  // The frame stores height before width, 0x0040 = 64 and then 0x0080 = 128, while the result has
  // width first.
  EXPECT_EQ(image_pixel_size(jpeg), (std::pair<uint32_t, uint32_t>{128, 64}));
  // After this segment no further marker follows, so the search must end without a size.
  const std::vector<uint8_t> no_frame = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(image_pixel_size(no_frame), std::nullopt);
  EXPECT_EQ(image_pixel_size(std::vector<uint8_t>{'G', 'I', 'F', '8'}), std::nullopt);
}

}  // namespace
}  // namespace tavix
