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

// A fresh, empty folder under the temporary one, named for this process.
fs::path fresh_folder(const std::string& prefix) {
  // The process id keeps test programs running side by side out of each other's folders. Within
  // one process the same prefix gives the same path each time, so a folder left by an earlier test
  // must be cleared before this one is made.
  const fs::path p = fs::temp_directory_path() / (prefix + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// Each test works in its own folder, made before it and removed after it, so file names can repeat
// between tests. Paths go out as strings, the form the calls under test are given.
class FileAccess : public ::testing::Test {
 protected:
  void SetUp() override { dir = fresh_folder("tavix-file-access-"); }
  void TearDown() override { fs::remove_all(dir); }
  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir / name;
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
    // and the file is closed before the path is handed out. Binary mode keeps the byte count
    // exact.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  static std::string read(const std::string& path) {
    // The buffer iterators copy raw bytes without skipping white space. A file that can't be
    // opened gives an empty string, not a failure.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir;
};

TEST_F(FileAccess, ReadingWholeLimitedAndHead) {
  const std::string font = write("font.ttf", std::string(100, 'x'));
  EXPECT_EQ(read_file_bytes(font).value(), std::string(100, 'x'));
  EXPECT_EQ(read_file_limited(font, 100, "font file").value().size(), 100u) << "exactly the limit is read";
  // One byte past the limit: 2 * 1048576 + 1 = 2097153. The message gives the limit in whole
  // megabytes, 2097152 / 1048576 = 2, and puts the caller's words for the file in the middle.
  const std::string big = write("big.ttf", std::string(2 * 1048576 + 1, 'y'));
  EXPECT_EQ(read_file_limited(big, 2 * 1048576, "font file").error(), big + ": the font file is larger than 2 MB");
  // A folder exists but has no bytes to read, so it gets an error of its own that mentions neither
  // the limit nor the kind of file.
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
  // The target exists, so the rename must fail and leave both files with their own text. A plain
  // POSIX rename would replace b without an error.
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
  // NOTA.docx isn't on disk here, so the answer has to come from comparing the two names.
  EXPECT_TRUE(is_case_only_rename(a, (dir / "NOTA.docx").string()));
  EXPECT_TRUE(is_case_only_rename(a, (dir / "nota.DOCX").string()));
  EXPECT_FALSE(is_case_only_rename(a, a)) << "the same name";
  EXPECT_FALSE(is_case_only_rename(a, (dir / "Altra.docx").string()));
  EXPECT_FALSE(is_case_only_rename(a, (dir / "sub" / "nota.docx").string())) << "another folder";
  // On a case-sensitive file system this makes a second file beside Nota.docx. The names still
  // differ only in case, but the target is now a document of its own, so the answer turns to
  // false.
  write("nota.docx", "y");
  EXPECT_FALSE(is_case_only_rename(a, (dir / "nota.docx").string())) << "the new name is another file";
  const std::string accented = write("Perché.docx", "z");
  // Case has to be folded beyond ASCII: é and É are different two-byte sequences in UTF-8.
  EXPECT_TRUE(is_case_only_rename(accented, (dir / "PERCHÉ.docx").string()));
}

// A tree of real folders, files and links: root/{docs, docs2, out}, a link
// inside docs to a folder outside the root, a dangling link, and a link to
// a file inside.
class AccessGrant : public ::testing::Test {
 protected:
  void SetUp() override {
    top = fresh_folder("tavix-access-grant-");
    fs::create_directories(top / "root" / "docs" / "deep");
    // The name starts with that of its neighbour docs, so a check that only compared the
    // beginnings of path strings would let docs2 through.
    fs::create_directories(top / "root" / "docs2");
    fs::create_directories(top / "root" / "out");
    fs::create_directories(top / "outside");
    std::ofstream(top / "root" / "docs" / "a.txt") << "a";
    std::ofstream(top / "root" / "docs2" / "b.txt") << "b";
    std::ofstream(top / "outside" / "secret.txt") << "s";
    fs::create_directory_symlink(top / "outside", top / "root" / "docs" / "away");
    // The target gone.txt is never created; a symbolic link can be made without one.
    fs::create_symlink(top / "root" / "docs" / "gone.txt", top / "root" / "docs" / "dangling");
    fs::create_symlink(top / "root" / "docs" / "a.txt", top / "root" / "docs" / "alias.txt");
  }
  void TearDown() override { fs::remove_all(top); }
  std::string at(const std::string& rel) const { return (top / rel).string(); }
  fs::path top;
};

TEST_F(AccessGrant, PathsAreResolvedAndContainedWhole) {
  const std::string docs = at("root/docs");
  // The first root is for reading and the second for writing. They are granted apart, so a file
  // readable under docs can't be written there.
  const AutomationGrant grant = automation_grant({docs, at("root/out")});
  struct Case {
    std::string path;
    bool writes;
    std::string refusal;  // empty: allowed
  };
  // The refusals end with the path as the caller gave it, with its dots and links unresolved,
  // while the decision is made on where the path leads.
  const std::string outside_read = "automation path rejected: outside the read root " + docs + ": ";
  const std::string outside_write = "automation path rejected: outside the write root " + at("root/out") + ": ";
  // A missing tail is allowed, since a file to be created doesn't exist yet, but ".." below a
  // missing folder is refused: there is no real folder to step up from.
  const Case cases[] = {
      {at("root/docs/a.txt"), false, ""},
      {at("root/docs/./deep/../a.txt"), false, ""},
      {at("root/docs/new/missing/file.txt"), false, ""},
      {at("root/docs/alias.txt"), false, ""},
      {at("root/docs"), false, ""},
      {at("root/docs2/b.txt"), false, outside_read + at("root/docs2/b.txt")},
      {at("root/docs/../docs2/b.txt"), false, outside_read + at("root/docs/../docs2/b.txt")},
      {at("root/docs/away/secret.txt"), false, outside_read + at("root/docs/away/secret.txt")},
      {at("root/docs/dangling"), false, "automation path rejected: a link that leads nowhere: " + at("root/docs/dangling")},
      {at("root/docs/missing/../../outside/secret.txt"), false,
       "automation path rejected: parent traversal below a folder that doesn't exist: " +
           at("root/docs/missing/../../outside/secret.txt")},
      {"", false, "automation path rejected: path is empty"},
      {at("root/out/new/file.docx"), true, ""},
      {at("root/out/../x.docx"), true, outside_write + at("root/out/../x.docx")},
      {at("root/docs/a.txt"), true, outside_write + at("root/docs/a.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.writes ? " (write)" : " (read)"));
    const std::optional<std::string> got = check_automation_path(grant, c.path, c.writes);
    if (c.refusal.empty()) {
      EXPECT_EQ(got, std::nullopt);
    } else {
      EXPECT_EQ(got, c.refusal);
    }
  }
  // A missing authority is refused before the path is looked at, even an
  // empty one.
  const AutomationGrant read_only = automation_grant({docs, std::nullopt});
  EXPECT_EQ(check_automation_path(read_only, "", true),
            "automation filesystem access is not granted: write authority is absent: ");
  EXPECT_EQ(check_automation_path(read_only, at("root/docs/a.txt"), true),
            "automation filesystem access is not granted: write authority is absent: " + at("root/docs/a.txt"));
  EXPECT_EQ(check_automation_path(automation_grant({std::nullopt, docs}), at("root/docs/a.txt"), false),
            "automation filesystem access is not granted: read authority is absent: " + at("root/docs/a.txt"));
  // A root reached through a link is the folder the link leads to.
  const AutomationGrant linked = automation_grant({at("root/docs/away"), std::nullopt});
  // The link away leads to top/outside, so a path that names that folder directly, without the
  // link, falls inside the root.
  EXPECT_EQ(check_automation_path(linked, at("outside/secret.txt"), false), std::nullopt);
}

TEST_F(AccessGrant, TheThreadsGrantConfinesTheFileAccess) {
  const std::string secret = at("outside/secret.txt");
  EXPECT_EQ(check_read_access(""), std::nullopt) << "no grant: everything is allowed";
  EXPECT_EQ(check_write_access(secret), std::nullopt);
  {
    // The grant holds for this thread until the object goes out of scope, and the plain read
    // functions obey it without being passed anything.
    ThreadFileAccess confined(FileAccessGrant{at("root/docs"), std::nullopt});
    EXPECT_EQ(read_file_bytes(at("root/docs/a.txt")).value(), "a");
    const auto refused = read_file_bytes(secret);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "automation path rejected: outside the read root " + at("root/docs") + ": " + secret);
    EXPECT_EQ(check_write_access(at("root/docs/new.txt")),
              "automation filesystem access is not granted: write authority is absent: " + at("root/docs/new.txt"));
    {
      // Grants nest: an empty one lifts the limits for the inner scope only, and its end must
      // bring back the outer grant, not leave the thread free.
      ThreadFileAccess free(std::nullopt);
      EXPECT_EQ(check_read_access(secret), std::nullopt) << "a thread set free is not confined";
    }
    EXPECT_NE(check_read_access(secret), std::nullopt) << "the earlier grant comes back";
  }
  EXPECT_EQ(check_read_access(secret), std::nullopt);
}

}  // namespace
}  // namespace tavix
