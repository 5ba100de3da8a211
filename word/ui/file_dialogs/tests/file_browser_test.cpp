/*
 * Checks the browser's state and listings against real folders on disk, without drawing a window.
 * Each listing test fills a temporary folder where it needs one, opens a browser on it and
 * compares the entries. Some then change the filters by hand and list again, as the window does
 * when the filter changes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "word/ui/file_dialogs/file_browser.h"

namespace tavix::word::ui {
namespace {

namespace fs = std::filesystem;

// A folder that lives as long as the test. The process number and the object's address keep apart
// folders of tests running at the same time.
struct TempFolder {
  fs::path path;
  TempFolder() {
    path = fs::temp_directory_path() / ("tavix-browser-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(path);
  }
  ~TempFolder() {
    // The error is taken as a value and ignored, because a destructor that throws would end the
    // test program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  void file(const std::string& name) { std::ofstream(path / name) << "x"; }
  void folder(const std::string& name) { fs::create_directories(path / name); }
};

// Throws when the listing holds an error text, so an unreadable folder fails the test instead of
// looking empty.
std::vector<std::string> names(const FileBrowser& b) {
  std::vector<std::string> out;
  for (const auto& e : std::get<FolderListing>(b.listing).entries) out.push_back(e.name);
  return out;
}

TEST(FileBrowserFilters, ByRequest) {
  struct Case {
    FileRequest request;
    std::vector<std::string> filters;
    std::string file_name;
  };
  // The saves have an empty purpose, as only "save" gets the document kinds. "anything" shows that
  // an unknown purpose falls back to documents.
  const Case cases[] = {
      {{FileRequest::Kind::save, "", "report.docx"}, {"*.docx", "All files"}, "report.docx"},
      {{FileRequest::Kind::save, "", "README"}, {"All files"}, "README"},
      {{FileRequest::Kind::open, "font", ""}, {"Fonts"}, ""},
      {{FileRequest::Kind::open_many, "recipients", ""}, {"Recipient lists", "All files"}, ""},
      {{FileRequest::Kind::open, "picture", ""}, {"Pictures"}, ""},
      {{FileRequest::Kind::open, "sources", ""}, {"Word sources", "All files"}, ""},
      {{FileRequest::Kind::open, "document", ""}, {"Documents", "Word document", "All files"}, ""},
      {{FileRequest::Kind::open, "anything", ""}, {"Documents", "Word document", "All files"}, ""},
  };
  TempFolder t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.purpose + c.request.name);
    FileBrowser b = file_browser_new(c.request, "open", t.path, false);
    std::vector<std::string> got;
    for (const auto& f : b.filters) got.push_back(f.name);
    EXPECT_EQ(got, c.filters);
    EXPECT_EQ(b.file_name, c.file_name);
    EXPECT_EQ(b.selected_filter, 0u);
  }
}

TEST(FileBrowserListing, FiltersHidesAndSorts) {
  TempFolder t;
  t.file("b.png");
  t.folder("A");
  // The capital ending checks that filters ignore case.
  t.file("a.PNG");
  t.file("Photo.JPG");
  t.file(".bashrc");
  t.folder(".git");
  t.file("notes.txt");
  t.file("noext");
  FileBrowser b = file_browser_new({FileRequest::Kind::open, "picture", ""}, "insertPicture", t.path, false);
  // Folders first, then names by their bytes: capitals before small letters.
  EXPECT_EQ(names(b), (std::vector<std::string>{"A", "Photo.JPG", "a.PNG", "b.png"}));
  EXPECT_FALSE(std::get<FolderListing>(b.listing).truncated);
  // Only "*" lists files without an extension.
  b.filters = {{"All files", {"*"}}};
  file_browser_list_folder(b, t.path);
  // The folder A and five files; the two names starting with a dot stay hidden even from the
  // catch-all filter.
  EXPECT_EQ(names(b).size(), 6u);
  // A filter index past the list shows folders only.
  b.selected_filter = 7;
  file_browser_list_folder(b, t.path);
  EXPECT_EQ(names(b), (std::vector<std::string>{"A"}));
}

TEST(FileBrowserListing, SymbolicLinksFollowTheirTargets) {
  TempFolder t;
  t.folder("real");
  // One link leads to a folder and the other to nothing. The first must sort among the folders,
  // the second be kept as a file by its own ending.
  fs::create_directory_symlink(t.path / "real", t.path / "link");
  fs::create_symlink(t.path / "missing", t.path / "dangling.docx");
  // A default request opens documents, so the dangling link's ending has to be one of theirs.
  FileBrowser b = file_browser_new({}, "open", t.path, false);
  const auto& entries = std::get<FolderListing>(b.listing).entries;
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0].is_folder);
  EXPECT_TRUE(entries[1].is_folder);
  EXPECT_EQ(entries[2].name, "dangling.docx");
  EXPECT_FALSE(entries[2].is_folder);
}

TEST(FileBrowserListing, UnreadableFolderGivesItsError) {
  // The listing holds the system's message, whose wording varies, so the test asks only that there
  // is some.
  FileBrowser b = file_browser_new({}, "open", "/no/such/folder/here", true);
  ASSERT_TRUE(std::holds_alternative<std::string>(b.listing));
  EXPECT_FALSE(std::get<std::string>(b.listing).empty());
  EXPECT_TRUE(b.no_system_dialog);
}

TEST(FileBrowserListing, ListsAtMostFiveThousand) {
  TempFolder t;
  // Three more than the limit, all of them matching, so the cut comes from the number listed and
  // not the number read.
  for (int i = 0; i < 5003; ++i) t.file("f" + std::to_string(i) + ".docx");
  FileBrowser b = file_browser_new({}, "open", t.path, false);
  EXPECT_EQ(std::get<FolderListing>(b.listing).entries.size(), kMaxEntriesListed);
  EXPECT_TRUE(std::get<FolderListing>(b.listing).truncated);
}

}  // namespace
}  // namespace tavix::word::ui
