/*
 * Checks how print and export settings become pages and files, first through the parsing helpers
 * and then through whole session commands. The helpers turn typed text into zero-based page
 * indexes, a copy count and an optional paper, or into the exact message the user sees. The
 * command tests run a Session, write a PDF or PNG into a temporary folder and judge the file's
 * bytes, its size or the answer's fields. Several of them change the view state directly and then
 * compare output, since window settings must not leak into a file while the markup choice must.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <unistd.h>

#include "word/engine/detail/print.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/formats/document_reading.h"

namespace tavix::word {
namespace {

namespace fs = std::filesystem;

// Typed page numbers count from one and the chosen indexes from zero, so page 5 comes back as 4.
TEST(PageRanges, ChosenPagesOrMessage) {
  struct Case {
    std::string text;
    std::uint64_t pages;
    std::vector<std::uint64_t> chosen;
    // An empty error marks a row that must succeed; in a failing row `chosen` is not compared.
    std::string error;
  };
  // The result is sorted and free of duplicates whatever the typing order: "5, 1-3, 2" gives 4,
  // then 0 to 2, then 1 again, and ends as 0, 1, 2, 4. An open range runs to the document's first
  // or last page, so "9-" of ten pages is 8 and 9. The last row is 502 characters long and its
  // second item is far too big for a number, yet the length message wins: the length is checked
  // before the items are read.
  const Case cases[] = {
      {"1-3, 5", 10, {0, 1, 2, 4}, ""},
      {"5, 1-3, 2", 10, {0, 1, 2, 4}, ""},
      {"2-4;7", 10, {1, 2, 3, 6}, ""},
      {"1 - 3", 10, {0, 1, 2}, ""},
      {"1 3", 20, {12}, ""},  // no separator: page 13
      {"+2", 10, {1}, ""},
      {"-2", 10, {0, 1}, ""},
      {"9-", 10, {8, 9}, ""},
      {"3-1", 10, {}, "`3-1` runs backwards"},
      {"0", 10, {}, "page 0 doesn't exist; the document has 10 pages"},
      {"2", 1, {}, "page 2 doesn't exist; the document has 1 page"},
      {" , ; ", 10, {}, "type the pages to print, like 1-3, 5"},
      {"-", 10, {}, "`-` isn't a page or a range like 2-4"},
      {"1-2-3", 10, {}, "`1-2-3` isn't a page or a range like 2-4"},
      {"a", 10, {}, "`a` isn't a page or a range like 2-4"},
      {"99999999999999999999999", 10, {}, "`99999999999999999999999` isn't a page or a range like 2-4"},
      {"1", 0, {}, "the document has no pages"},
      {std::string(501, '1').replace(0, 1, "1,"), 10, {}, "the page range is too long"},
  };
  for (const Case& c : cases) {
    // The trace is cut to 40 characters because one row is over 500 long.
    SCOPED_TRACE(c.text.substr(0, 40));
    auto got = parse_page_ranges(c.text, c.pages);
    if (c.error.empty()) {
      ASSERT_TRUE(got) << got.error();
      EXPECT_EQ(*got, c.chosen);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error(), c.error);
    }
  }
  // 500 characters are accepted, 501 (valid or not) refused; characters, not bytes.
  std::string five_hundred(498, ' ');
  // Two characters plus 498 blanks make exactly 500. Blanks after the comma add no page and no
  // error, so the 501st blank below is refused for the length alone.
  five_hundred = "1," + five_hundred;
  EXPECT_TRUE(parse_page_ranges(five_hundred, 10));
  EXPECT_FALSE(parse_page_ranges(five_hundred + " ", 10));
  std::string accented = "1,";
  for (int i = 0; i < 249; ++i) accented += "\u00a0";  // two bytes, one character each
  EXPECT_TRUE(parse_page_ranges(accented, 10));
}

// The three numbers passed after the arguments are the page count and the zero-based first and
// last page of the selection; "current" uses the first of these two.
TEST(PrintSelection, RangesParityCopiesAndCollation) {
  struct Case {
    JsonValue args;
    std::vector<std::uint64_t> order;
    std::uint32_t copies;
    std::string error;
  };
  // `order` already holds the copies: pages 1-2 twice are 0, 1, 0, 1 when collated and 0, 0, 1, 1
  // when not. Parity goes by the printed number, so the even pages of 1-4 are 2 and 4, at indexes
  // 1 and 3, and it filters after the range is read, which is how page 1 with "even" leaves
  // nothing and fails. A fractional copy count loses its fraction, then anything below one becomes
  // one: 2.9 gives 2, 0.5 gives 1. A count given as text also means one copy.
  const Case cases[] = {
      {JsonValue::object(), {0, 1, 2, 3, 4}, 1, ""},
      {{{"range", "current"}}, {2}, 1, ""},
      {{{"range", "selection"}}, {2, 3}, 1, ""},
      {{{"pages", "1-4"}, {"parity", "even"}}, {1, 3}, 1, ""},
      {{{"pages", "1-4"}, {"parity", "odd"}}, {0, 2}, 1, ""},
      {{{"pages", "1-2"}, {"copies", 2}}, {0, 1, 0, 1}, 2, ""},
      {{{"pages", "1-2"}, {"copies", 2}, {"collate", false}}, {0, 0, 1, 1}, 2, ""},
      {{{"pages", "1"}, {"copies", 0}}, {0}, 1, ""},
      {{{"pages", "1"}, {"copies", -3}}, {0}, 1, ""},
      {{{"pages", "1"}, {"copies", "2"}}, {0}, 1, ""},
      {{{"pages", "1"}, {"copies", 0.5}}, {0}, 1, ""},
      {{{"pages", "1"}, {"copies", 2.9}}, {0, 0}, 2, ""},
      {{{"pages", "   "}}, {0, 1, 2, 3, 4}, 1, ""},  // blank pages: all
      {{{"range", "Custom"}}, {}, 1, "bad parameters: unknown range `Custom`; use all, current, selection or custom"},
      {{{"parity", "pari"}}, {}, 1, "bad parameters: unknown parity `pari`; use all, odd or even"},
      {{{"pages", "1"}, {"parity", "even"}}, {}, 1, "bad parameters: no pages to print with these settings"},
      {{{"pages", "9"}}, {}, 1, "bad parameters: page 9 doesn't exist; the document has 5 pages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    auto got = resolve_print_pages(c.args, 5, 2, 3);
    if (c.error.empty()) {
      ASSERT_TRUE(got) << got.error().display();
      EXPECT_EQ(got->order, c.order);
      EXPECT_EQ(got->copies, c.copies);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().display(), c.error);
    }
  }
  // 1000 copies are 999; the job is bounded at 5000 printed pages.
  auto many = resolve_print_pages({{"pages", "1"}, {"copies", 1000}}, 5, 0, 0);
  ASSERT_TRUE(many);
  EXPECT_EQ(many->copies, 999u);
  // Copies are clamped to 999 first, so the bound is met by pages: 5 x 999
  // printed pages fit, 6 x 999 do not.
  EXPECT_TRUE(resolve_print_pages({{"pages", "1-5"}, {"copies", 2500}}, 10, 0, 0));
  // 5 x 999 is 4995, just under the bound, while 6 x 999 is 5994.
  auto over = resolve_print_pages({{"pages", "1-6"}, {"copies", 999}}, 10, 0, 0);
  ASSERT_FALSE(over);
  EXPECT_NE(over.error().display().find("6 pages × 999 copies is more than the 5000 pages"), std::string::npos);
  // A selection whose end lies before its start prints its first page.
  auto back = resolve_print_pages({{"range", "selection"}}, 5, 3, 1);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->order, (std::vector<std::uint64_t>{3}));
}

// The result has two layers: the outer one fails on a bad argument, the inner one is empty when no
// paper was chosen. That is why success and content are asserted separately.
TEST(PrintPaper, NamesNoneAndErrors) {
  auto a4 = parse_paper_option({{"paper", "  a4 "}});
  ASSERT_TRUE(a4);
  ASSERT_TRUE(*a4);
  EXPECT_EQ((*a4)->name, "A4");
  // A missing key, null, a blank name and the words "none" and "document" in any case mean the
  // same thing: success with no paper.
  for (const JsonValue& none : {JsonValue{{"paper", "DOCUMENT"}}, JsonValue{{"paper", nullptr}}, JsonValue::object(),
                                JsonValue{{"paper", "None"}}, JsonValue{{"paper", " "}}}) {
    auto got = parse_paper_option(none);
    ASSERT_TRUE(got);
    EXPECT_FALSE(*got);
  }
  auto number = parse_paper_option({{"paper", 4}});
  ASSERT_FALSE(number);
  EXPECT_EQ(number.error().display(), "bad parameters: paper must be a paper size name or none");
  auto unknown = parse_paper_option({{"paper", "A9"}});
  ASSERT_FALSE(unknown);
  EXPECT_NE(unknown.error().display().find("unknown paper `A9`; use none or one of Letter, Legal"), std::string::npos);
  // The extension is added when it is absent and recognised in capitals too, so the name is not
  // doubled into OUT.PDF.pdf.
  EXPECT_EQ(pdf_path("out"), "out.pdf");
  EXPECT_EQ(pdf_path("OUT.PDF"), "OUT.PDF");
}

// Gives a test its own folder, named by process id so that test processes running side by side
// don't overwrite each other's files.
struct PrintFixture : ::testing::Test {
  fs::path folder;
  void SetUp() override {
    folder = fs::temp_directory_path() / ("tavix-print-" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  // Runs after a fatal assertion in the test body as well, so a failed test leaves no files for
  // the next one.
  void TearDown() override { fs::remove_all(folder); }
};

TEST_F(PrintFixture, PrintsTheChosenPagesOfTheLongDocument) {
  std::ifstream in(std::string(TAVIX_DOCX_FIXTURES) + "/long-300-pages.docx", std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  Session s;
  auto opened = s.execute("file.open", JsonValue{{"path", std::string(TAVIX_DOCX_FIXTURES) + "/long-300-pages.docx"}});
  ASSERT_TRUE(opened) << opened.error().display();
  const fs::path out = folder / "pages";
  // The path has no extension, so the file must appear with .pdf added and the answer must report
  // that final path. "2-4,7" makes three pages and one more, hence 4.
  auto printed = s.execute("file.printPdf", JsonValue{{"path", out.string()}, {"pages", "2-4,7"}});
  ASSERT_TRUE(printed) << printed.error().display();
  EXPECT_EQ((*printed)["path"], out.string() + ".pdf");
  EXPECT_EQ((*printed)["pages"], 4);
  EXPECT_EQ((*printed)["chosen"], 4);
  ASSERT_TRUE(fs::exists(out.string() + ".pdf"));
  EXPECT_EQ(fs::file_size(out.string() + ".pdf"), (*printed)["bytes"].get<std::uint64_t>());
  // The structural checks need the external qpdf tool; where the shell doesn't find it they are
  // skipped and the test still passes.
  if (std::system("command -v qpdf >/dev/null 2>&1") == 0) {
    const std::string pdf = out.string() + ".pdf";
    EXPECT_EQ(std::system(("qpdf --check '" + pdf + "' >/dev/null 2>&1").c_str()), 0);
    const std::string count = (folder / "count.txt").string();
    // std::system returns a status and not the output, so the page count goes through a file in
    // the test's folder.
    ASSERT_EQ(std::system(("qpdf --show-npages '" + pdf + "' > '" + count + "'").c_str()), 0);
    std::ifstream n(count);
    int pages = 0;
    n >> pages;
    EXPECT_EQ(pages, 4);
  }
  // Bad input writes nothing.
  const fs::path bad = folder / "bad.pdf";
  // The first range is good and page 700 is not: one bad item refuses the whole request before the
  // output file is created.
  auto refused = s.execute("file.printPdf", JsonValue{{"path", bad.string()}, {"pages", "2-4,700"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), SessionError::Kind::bad_params);
  EXPECT_FALSE(fs::exists(bad));
  auto no_path = s.execute("file.printPdf", JsonValue{{"pages", "1"}});
  ASSERT_FALSE(no_path);
  EXPECT_EQ(no_path.error().display(), "bad parameters: `path` (string) is required");
}

TEST(PrintCommands, MarkupFlagAndHostRequests) {
  Session s;
  auto on = s.execute("file.printMarkup", JsonValue::object());
  ASSERT_TRUE(on);
  EXPECT_EQ((*on)["value"], true);
  auto off = s.execute("file.printMarkup", JsonValue{{"value", false}});
  ASSERT_TRUE(off);
  EXPECT_EQ((*off)["value"], false);
  // Emptied so that the count of one below can come from the export command alone.
  s.state().ui_requests.clear();
  // Without a path the export command writes nothing and leaves a request for the host to open its
  // dialog. file.printPdf differs: there a missing path is an error.
  auto exported = s.execute("file.exportPdf", JsonValue::object());
  ASSERT_TRUE(exported);
  EXPECT_EQ((*exported)["exported"], false);
  ASSERT_EQ(s.ui_requests().size(), 1u);
  EXPECT_EQ(s.ui_requests()[0]["open"], "exportPdf");
  ASSERT_TRUE(s.execute("file.print", JsonValue::object()));
  // The list was not emptied after the export, so the print request is the last entry, not the
  // first.
  EXPECT_EQ(s.ui_requests().back()["open"], "print");
}

// Spelling and grammar marks are drawn on screen only: a printed or
// exported PDF with the marks on is the same file as with them off, and
// the view keeps its marks.
TEST(PrintCommands, NoProofingMarkReachesThePdf) {
  const fs::path dir = fs::temp_directory_path() / ("tavix-print-proof-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Uses a fresh session per file, so the two documents differ in the proofing flag and in nothing
  // else. Returns the file's bytes with the dates blanked.
  auto pdf_of = [&](bool proofing, const char* command, const char* name) {
    Session s;
    // Invented and misspelt words give the proofing marks something to draw; with correct text the
    // comparison would pass without proving anything.
    EXPECT_TRUE(s.execute("text.insert", JsonValue{{"text", "Qwrtzk plxmbv gnarflt zzyqv, the teh recieve."}}));
    s.state().view.proofing = proofing;
    const fs::path path = dir / name;
    auto done = s.execute(command, JsonValue{{"path", path.string()}});
    EXPECT_TRUE(done) << (done ? "" : done.error().display());
    EXPECT_EQ(s.view().proofing, proofing);
    std::ifstream in(path, std::ios::binary);
    std::string pdf(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
    // The two files are made a moment apart: their creation dates may differ
    // by a second, and nothing else may.
    pdf = std::regex_replace(pdf, std::regex("D:[0-9]{14}"), "D:00000000000000");
    // The date appears in a second form between metadata tags; everything up to the next tag is
    // dropped.
    return std::regex_replace(pdf, std::regex("CreateDate>[^<]*<"), "CreateDate><");
  };
  for (const char* command : {"file.exportPdf", "file.printPdf"}) {
    SCOPED_TRACE(command);
    const std::string plain = pdf_of(false, command, "plain.pdf");
    // Two unreadable files would both come back empty and compare equal, so the first must have
    // content.
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(pdf_of(true, command, "marked.pdf"), plain);
  }
  fs::remove_all(dir);
}

// A file that can't be opened yields an empty string and no error; a caller comparing two files
// has to check that one isn't empty.
std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One copy is printed with the document's structure tags; several copies
// repeat the pages and are printed without them.
TEST_F(PrintFixture, ASingleCopyIsTagged) {
  Session s;
  ASSERT_TRUE(s.execute("text.insert", JsonValue{{"text", "Una pagina."}}));
  for (const int copies : {1, 2}) {
    SCOPED_TRACE(copies);
    const fs::path path = folder / ("copies" + std::to_string(copies) + ".pdf");
    auto done = s.execute("file.printPdf", JsonValue{{"path", path.string()}, {"copies", copies}});
    ASSERT_TRUE(done) << done.error().display();
    const std::string pdf = file_bytes(path);
    // Comparing presence with `copies == 1` tests both directions: the key must be there for one
    // copy and absent for two. The search runs over raw bytes, so it relies on these keys being
    // written uncompressed.
    EXPECT_EQ(pdf.find("/StructTreeRoot") != std::string::npos, copies == 1);
    EXPECT_EQ(pdf.find("/MarkInfo") != std::string::npos, copies == 1);
  }
}

// What the window shows (its view, marks, field codes, spelling) never
// changes an exported or printed PDF.
TEST_F(PrintFixture, ExportsAndPrintsIgnoreTheViewSettings) {
  struct Case {
    std::string name;
    void (*view)(Session&);
  };
  const Case cases[] = {
      {"web", [](Session& s) { s.state().view.mode = ViewMode::Web; }},
      {"reading", [](Session& s) { s.state().view.read_mode = true; }},
      {"outline", [](Session& s) { s.state().view.mode = ViewMode::Outline; }},
      {"marks", [](Session& s) { s.state().view.marks = true; }},
      {"field codes", [](Session& s) { s.state().view.field_codes = true; }},
  };
  // A fixed creation date lets the files be compared byte for byte without blanking dates. The
  // text ends in "Page " so that the number lands at the caret, and that number is the field the
  // "field codes" case needs to show a difference.
  const auto prepare = [](Session& s) {
    s.state().document.core.created = "2026-12-30T10:00:00Z";  // the PDF's creation date
    ASSERT_TRUE(s.insert_text("Heading one\rSome body text with a few words in it.\rPage ", false));
    ASSERT_TRUE(s.execute("insert.pageNumber", JsonValue{{"position", "current"}}));
  };
  for (std::string_view command : {"file.exportPdf", "file.printPdf"}) {
    Session plain;
    prepare(plain);
    const fs::path want = folder / "plain.pdf";
    ASSERT_TRUE(plain.execute(command, JsonValue{{"path", want.string()}}));
    const std::string expected = file_bytes(want);
    ASSERT_FALSE(expected.empty());
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(command) + " from " + c.name);
      Session s;
      prepare(s);
      c.view(s);
      // The view was changed behind the commands' back, so the old layout is dropped by hand. The
      // next call builds the window's layout in the changed view before the export runs; an export
      // that reused it would produce different bytes.
      s.invalidate_layout();
      (void)s.layout();
      const fs::path got = folder / "viewed.pdf";
      ASSERT_TRUE(s.execute(command, JsonValue{{"path", got.string()}}));
      EXPECT_EQ(file_bytes(got), expected);
    }
  }
}

// A tracked deletion on a printed or exported page: with markup it keeps
// its place to be struck through, as the window shows it; without, the
// text closes up as if it were gone.
TEST_F(PrintFixture, ATrackedDeletionTakesNoRoomWithoutMarkup) {
  const auto at = [](std::uint64_t off) { return Pos{StoryRef::body(), IndexPath{0}, off}; };
  Session s;
  ASSERT_TRUE(s.execute("text.insert", JsonValue{{"text", "keep gone new"}}));
  ASSERT_TRUE(s.execute("review.trackChanges", JsonValue{{"value", true}}));
  // In "keep gone new" offsets 5 to 10 cover "gone " with its blank, which leaves "keep new". The
  // n of "new" is at 10 here and at 5 in the plain document.
  s.set_selection(Selection{at(5), at(10)});
  ASSERT_TRUE(s.execute("text.delete", JsonValue::object()));
  // With tracking on, the deleted text stays in the paragraph and is flagged, so offsets after it
  // don't move.
  ASSERT_TRUE(s.document().paragraph_at(at(0))->char_props_at(6).del);
  Session plain;
  ASSERT_TRUE(plain.execute("text.insert", JsonValue{{"text", "keep new"}}));
  // Reads a caret's x from a layout made for the given markup choice. A missing box is recorded as
  // a failure and gives -1, as a lambda that returns a value can't use ASSERT.
  const auto x = [&](const Session& session, bool markup, std::uint64_t off) {
    const auto box = session.layout_uncached(markup)->caret_box(at(off), 0);
    EXPECT_TRUE(box);
    return box ? box->x : -1.0f;
  };
  EXPECT_NEAR(x(s, false, 10), x(plain, false, 5), 0.01f);
  // With markup, "gone " keeps its width and pushes "new" to the right by more than 10 units.
  EXPECT_GT(x(s, true, 10), x(plain, false, 5) + 10);
  for (const bool markup : {false, true}) {
    const fs::path pdf = folder / (markup ? "marked.pdf" : "plain.pdf");
    auto r = s.execute("file.exportPdf", JsonValue{{"path", pdf.string()}, {"markup", markup}});
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ((*r)["markup"], markup);
  }
}

// Export and printing lay the comments out beside the pages when asked for
// markup and the markup options show comments; the window's layout never.
TEST_F(PrintFixture, ExportsWithMarkupLayTheCommentsBesideThePages) {
  Session s;
  ASSERT_TRUE(s.execute("text.insert", JsonValue{{"text", "Some text to comment on."}}));
  ASSERT_TRUE(s.execute("select.all", JsonValue::object()));
  ASSERT_TRUE(s.execute("review.newComment", JsonValue{{"text", "check this"}}));
  // Both the markup argument and the comments option are needed for a side area; the default and
  // the window's layouts have none even though the comment exists.
  EXPECT_GT(s.layout_uncached(true)->pages.at(0).markup_width, 0.0f);
  EXPECT_EQ(s.layout_uncached(false)->pages.at(0).markup_width, 0.0f);
  EXPECT_EQ(s.layout_uncached_default()->pages.at(0).markup_width, 0.0f);
  EXPECT_EQ(s.layout()->pages.at(0).markup_width, 0.0f);
  // The PNG of a page is the printed page: wider with the comments, and the
  // same whatever view the window shows.
  const fs::path png = folder / "page.png";
  // Reads the picture's width from the command's answer; at the same scale, a wider picture means
  // a wider page.
  const auto width = [&](bool markup) {
    auto r = s.execute("file.exportPng", JsonValue{{"path", png.string()}, {"scale", 1}, {"markup", markup}});
    EXPECT_TRUE(r) << (r ? "" : r.error().display());
    return r ? (*r)["width"].get<std::uint32_t>() : 0u;
  };
  const std::uint32_t plain = width(false), marked = width(true);
  EXPECT_GT(marked, plain);
  s.state().view.mode = ViewMode::Web;
  s.invalidate_layout();
  EXPECT_EQ(width(false), plain);
  // Comments hidden in the markup options: nothing beside the pages.
  s.state().markup.comments = false;
  // The hidden comments win over the markup argument. This layout is built anew on the call, so it
  // needs no invalidation after the option changes.
  EXPECT_EQ(s.layout_uncached(true)->pages.at(0).markup_width, 0.0f);
  EXPECT_EQ(width(true), plain);
}

}  // namespace
}  // namespace tavix::word
