// The file family's small commands (close, privacy, templates, overtype,
// fonts without a source), the document queries and the safe replacement
// of saved files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/json/base64.h"
#include "common/package/zip_reader.h"
#include "word/engine/detail/file_commands.h"
#include "word/engine/detail/safe_write.h"
#include "word/engine/detail/templates.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/test_json.h"
#include "word/formats/entry_points.h"

namespace tavix::word {
namespace {

using test::J;

// The process id keeps test runs that overlap apart. Within one run each test must pass its own
// name, because an existing directory of that name is emptied first. The caller removes the
// directory at the end.
std::filesystem::path scratch_dir(std::string_view name) {
  auto dir = std::filesystem::temp_directory_path() / ("tavix-engine-" + std::to_string(::getpid()) + "-" + std::string(name));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Binary mode keeps the bytes as they are. A file that can't be opened reads as an empty string,
// so it shows up as a failed comparison and not as an exception.
std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The build has to define TAVIX_DOCX_FIXTURES as the directory of the sample files.
const std::filesystem::path kWriterFeatures = std::filesystem::path(TAVIX_DOCX_FIXTURES) / "writer-features.docx";

// Works from the view's length, so bytes of value zero inside a file are encoded like the rest.
std::string b64(std::string_view bytes) {
  return bytes_to_base64(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(FileCommands, CloseQueuesTheHostRequest) {
  Session s;
  auto r = s.execute("file.close", JsonValue::object());
  ASSERT_TRUE(r);
  ASSERT_EQ(s.ui_requests().size(), 1u);
  EXPECT_EQ(s.ui_requests()[0], J(R"({"close":true})"));
  // The command closes nothing itself: it leaves a request for the host and answers with the
  // current selection.
  EXPECT_EQ(*r, s.selection_value());
}

TEST(FileCommands, PrivacyFlags) {
  Session s;
  auto set = s.execute("file.privacyOptions", J(R"({"removeDateTime":true})"));
  ASSERT_TRUE(set);
  // The flag that wasn't given is reported as well, still at false.
  EXPECT_EQ(*set, J(R"({"removePersonalInfo":false,"removeDateTime":true})"));
  EXPECT_EQ(s.undo().size(), 1u);  // it modifies the document's settings
  auto read_back = s.execute("file.privacy", JsonValue::object());
  ASSERT_TRUE(read_back);
  EXPECT_EQ(*read_back, *set);
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  EXPECT_FALSE(s.document().settings.remove_date_time);
}

// Every road out of the session of a document that asks for names and
// dates to be removed: a saved copy in each family of formats and the
// clipboard's rich forms. The open document keeps its names.
TEST(FileCommands, PrivacyHoldsOnTheRoadsOutOfTheSession) {
  Session s;
  ASSERT_TRUE(s.execute("file.open", JsonValue{{"path", kWriterFeatures.string()}}));
  // Checks the premise: if the sample file had no such author, every leak check below would pass
  // without proving a thing.
  ASSERT_NE(s.document().comments.begin()->second.author.find("Carla"), std::string::npos);
  ASSERT_TRUE(s.execute("file.privacyOptions", J(R"({"removePersonalInfo":true,"removeDateTime":true})")));
  const auto dir = scratch_dir("privacy-roads");
  // A plain search isn't enough for formats that are zip packages, as names inside compressed
  // entries don't show in the raw bytes. So each entry that can be read is unpacked and searched
  // too; other formats fail to open as a zip and are searched as they are.
  const auto leaks = [](const std::string& bytes) {
    std::string all = bytes;
    if (auto zip = ZipReader::open_view(bytes))
      for (std::uint64_t i = 0; i < zip->entry_count(); ++i)
        if (auto entry = zip->read_entry(i, 1 << 24, 0)) all += *entry;
    return all.find("Carla") != std::string::npos || all.find("2024-01-0") != std::string::npos;
  };
  // All copies are written from the same open session. Removal has to happen on the way out,
  // because the author is looked for in the open document again at the end.
  for (const char* name : {"a.docx", "a.dotx", "a.xml", "a.odt", "a.fodt", "a.rtf", "a.html", "a.md", "a.txt", "a.tex",
                           "a.pdf"}) {
    SCOPED_TRACE(name);
    const auto path = dir / name;
    ASSERT_TRUE(s.execute("file.saveAs", JsonValue{{"path", path.string()}, {"markup", true}}));
    EXPECT_FALSE(leaks(read(path)));
  }
  // The whole body is selected, so that the clipboard carries everything the names could hang on
  // to.
  s.state().selection = Selection{s.document().story_start(StoryRef::body()), s.document().story_end(StoryRef::body())};
  const auto copied = s.execute("edit.copy", JsonValue::object());
  ASSERT_TRUE(copied && s.state().internal_clipboard);
  EXPECT_FALSE(leaks(copied->value("html", std::string())));
  // The fragment kept for pasting inside the program is written out as RTF here, to search that
  // rich form as well.
  const auto rtf = write_by_extension("rtf", Document::from_fragment(*s.state().internal_clipboard));
  // The outer check is for a failed write, the inner one for no result; only after both may the
  // bytes be read.
  ASSERT_TRUE(rtf && *rtf);
  EXPECT_FALSE(leaks(**rtf));
  EXPECT_NE(s.document().comments.begin()->second.author.find("Carla"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(FileCommands, NewFromTemplates) {
  struct Case {
    std::string_view name;
    std::size_t paragraphs;
    std::string_view first;
  };
  // Template names are case-sensitive: "Letter" is unknown and gives the same single empty
  // paragraph as "blank", without an error.
  const Case cases[] = {{"letter", 15, "Your Name"}, {"report", 11, "Report Title"},
                        {"resume", 9, "Alex Moreno"}, {"Letter", 1, ""}, {"blank", 1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    Session s;
    // A path left from an earlier document, so that the check below can see it being cleared.
    // Otherwise a later save could go over the old file.
    s.state().file_path = "/tmp/old.docx";
    ASSERT_TRUE(s.execute("file.new", JsonValue{{"template", c.name}}));
    EXPECT_EQ(s.document().body.size(), c.paragraphs);
    EXPECT_EQ(s.document().paragraph_at_path(StoryRef::body(), {0})->text, c.first);
    EXPECT_FALSE(s.file_path().has_value());
    // Starting a new document leaves nothing to undo, so there is no way back to the old one
    // through the history.
    EXPECT_TRUE(s.undo().empty());
    // 612 points are 8.5 inches, the width of US Letter paper.
    EXPECT_EQ(s.document().last_section.page_w, 612.0f);
  }
  // The résumé's skills entry has the right tab stop and no date run.
  const Document resume = build_resume_template();
  // Index 8 is the last of the nine paragraphs counted above.
  const Paragraph* skills = resume.paragraph_at_path(StoryRef::body(), {8});
  ASSERT_NE(skills, nullptr);
  EXPECT_EQ(skills->text.find('\t'), std::string::npos);
  ASSERT_TRUE(skills->props->tabs.has_value());
  EXPECT_EQ(skills->props->tabs->at(0).align, TabAlign::Right);
  // Letters built on different days differ only in the date line.
  const Document a = build_letter_template("June 1, 2030"), b = build_letter_template("June 2, 2030");
  for (std::uint32_t i = 0; i < a.body.size(); ++i) {
    const bool same = a.paragraph_at_path(StoryRef::body(), {i})->text == b.paragraph_at_path(StoryRef::body(), {i})->text;
    // Paragraph 3 holds the date. The comparison works both ways: that paragraph must differ and
    // the others must not.
    EXPECT_EQ(same, i != 3) << i;
  }
  // The sample's header and footer are parts its section shows.
  const Document sample = build_sample_document();
  ASSERT_TRUE(sample.last_section.headers.default_.has_value());
  ASSERT_TRUE(sample.last_section.footers.default_.has_value());
  // The lookup throws if the section names a part the document doesn't have, so it also checks the
  // link itself.
  EXPECT_EQ(sample.parts.get().at(*sample.last_section.headers.default_).kind, PartKind::header);
  EXPECT_EQ(sample.core.title, "The Open Studio Handbook");
  EXPECT_TRUE(check_document(sample) == std::nullopt);
}

TEST(FileCommands, OvertypeToggles) {
  Session s;
  // Overtype starts off, and a call without a value flips it.
  EXPECT_EQ(*s.execute("text.overtype", JsonValue::object()), J(R"({"value":true})"));
  EXPECT_EQ(*s.execute("text.overtype", J(R"({"value":"no"})")), J(R"({"value":false})"));
  // It is already false here and stays so: a boolean value is set, not flipped.
  EXPECT_EQ(*s.execute("text.overtype", J(R"({"value":false})")), J(R"({"value":false})"));
  // Overtype is a state of the session and not of the document, hence no undo step.
  EXPECT_TRUE(s.undo().empty());
}

TEST(FontCommands, RequestsWithoutSource) {
  Session s;
  EXPECT_EQ(*s.execute("font.add", JsonValue::object()), J(R"({"pending":true})"));
  EXPECT_EQ(*s.execute("font.loadSystem", JsonValue::object()), J(R"({"pending":true})"));
  EXPECT_EQ(*s.execute("font.loadSystem", JsonValue::object()), J(R"({"pending":true})"));
  // The two identical requests for system fonts are both queued; they are not merged into one.
  ASSERT_EQ(s.ui_requests().size(), 3u);
  EXPECT_EQ(s.ui_requests()[0], J(R"({"open":"addFont"})"));
  EXPECT_EQ(s.ui_requests()[2], J(R"({"open":"loadSystemFonts"})"));
  // Empty data is not the same as no data: without the parameter the host is asked for a file,
  // with an empty one the command fails.
  auto empty = s.execute("font.add", J(R"({"data":""})"));
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().display(), "the font file is empty");
  auto list = s.execute("font.list", JsonValue::object());
  ASSERT_TRUE(list);
  EXPECT_TRUE((*list)["fonts"].is_array());
  EXPECT_FALSE(list->contains("families"));
}

TEST(DocumentCommands, TextAndSetText) {
  Session s;
  s.load_document(Document::from_plain_text("A\nB"));
  // The header gives the commands a second story, to show that they keep the stories apart.
  const std::uint32_t header = s.state().document.add_part_id(PartKind::header, Document::from_plain_text("head").body);
  EXPECT_EQ(*s.execute("document.text", JsonValue::object()), J(R"({"text":"A\nB"})"));
  EXPECT_EQ(*s.execute("document.text", JsonValue{{"story", {{"part", header}}}}), J(R"({"text":"head"})"));
  // The id belongs to no part. Reading such a story gives empty text, not an error.
  EXPECT_EQ(*s.execute("document.text", JsonValue{{"story", {{"part", header + 7}}}}), J(R"({"text":""})"));
  // Moves the caret away from the start, so that its return to the start after the text is
  // replaced can be seen.
  ASSERT_TRUE(s.execute("caret.docEnd", JsonValue::object()));
  ASSERT_TRUE(s.execute("document.setText", J(R"({"text":"one\ntwo\nthree"})")));
  EXPECT_EQ(*s.execute("document.text", JsonValue::object()), J(R"({"text":"one\ntwo\nthree"})"));
  EXPECT_EQ(s.selection(), Selection::collapsed_at(Pos{StoryRef::body(), {0}, 0}));
  // Only the body is replaced; the header text has to survive.
  EXPECT_EQ(*s.execute("document.text", JsonValue{{"story", {{"part", header}}}}), J(R"({"text":"head"})"));
  auto sel = s.execute("document.selection", JsonValue::object());
  ASSERT_TRUE(sel);
  EXPECT_EQ((*sel)["text"], "");
  EXPECT_TRUE((*sel)["format"].is_object());
}

TEST(DocumentCommands, TextDropsOneFinalLineFeed) {
  // Paragraphs joined by line feeds; the text has no line feed after the
  // last paragraph, so an empty last paragraph is a final line feed.
  struct Case {
    std::string body;
    std::uint64_t paragraphs;
  };
  const Case cases[] = {{"A\nB", 2}, {"A\n", 2}, {"A\n\n", 3}, {"", 1}, {"\n", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Session s;
    s.load_document(Document::from_plain_text(c.body));
    // The count makes sure that loading really produced the empty last paragraphs. "A\n\n" is "A"
    // and two empty ones, and must read back with both line feeds.
    ASSERT_EQ(s.document().body_paragraph_count(), c.paragraphs);
    EXPECT_EQ((*s.execute("document.text", JsonValue::object()))["text"], c.body);
  }
}

TEST(DocumentCommands, InspectListsBlocksRunsAndTables) {
  Session s;
  s.load_document(Document::from_plain_text("plain\nstyled text"));
  JsonValue range = JsonValue::object();
  // Offsets 5 to 8 of "styled text" are "d t", a stretch across two words that begins and ends
  // inside them.
  range["anchor"] = pos_to_json(Pos{StoryRef::body(), {1}, 5});
  range["focus"] = pos_to_json(Pos{StoryRef::body(), {1}, 8});
  ASSERT_TRUE(s.execute("select.range", range));
  ASSERT_TRUE(s.execute("format.bold", JsonValue::object()));
  auto v = s.execute("document.inspect", JsonValue::object());
  ASSERT_TRUE(v);
  const JsonValue& blocks = (*v)["blocks"];
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0]["type"], "paragraph");
  EXPECT_EQ(blocks[0]["style"], "Normal");
  EXPECT_EQ(blocks[0]["text"], "plain");
  // A paragraph with nothing but default formatting leaves these keys out altogether; callers must
  // not expect empty ones.
  EXPECT_FALSE(blocks[0].contains("runs"));
  EXPECT_FALSE(blocks[0].contains("props"));
  // Only the stretch that differs is listed, so the unformatted text before and after the bold
  // part gives no runs.
  ASSERT_EQ(blocks[1]["runs"].size(), 1u);
  EXPECT_EQ(blocks[1]["runs"][0]["start"], 5);
  EXPECT_EQ(blocks[1]["runs"][0]["end"], 8);
  EXPECT_EQ((*v)["selection"]["text"], "d t");
  EXPECT_EQ((*v)["canUndo"], true);
  EXPECT_EQ((*v)["pages"], 1);
  EXPECT_EQ((*v)["sections"].size(), 1u);
  EXPECT_EQ((*v)["properties"].size(), 10u);
  auto no_text = s.execute("document.inspect", J(R"({"text":false})"));
  ASSERT_TRUE(no_text);
  // The option drops the text of the blocks only; the selection's text stays.
  EXPECT_FALSE((*no_text)["blocks"][0].contains("text"));
  EXPECT_EQ((*no_text)["selection"]["text"], "d t");
  // A cell with two paragraphs and a nested table shows "a\nb".
  Table outer = Table::new_grid(1, 1, 200);
  Cell& cell = outer.rows[0].cells[0];
  // A new grid cell comes with content of its own, which would otherwise show up in the expected
  // text.
  cell.blocks.clear();
  cell.blocks.push_back(Block::shared(Paragraph::from_text("a", CharProps{})));
  cell.blocks.push_back(Block::shared(Table::new_grid(1, 1, 100)));
  cell.blocks.push_back(Block::shared(Paragraph::from_text("b", CharProps{})));
  // The nested table is passed over, and the paragraphs around it are joined by one line feed as
  // if it weren't there.
  EXPECT_EQ(file_cmd::table_text(outer), J(R"([["a\nb"]])"));
}

TEST(DocumentCommands, FormattedRunsStopAtFifty) {
  Paragraph p = Paragraph::from_text("", CharProps{});
  CharProps b;
  b.bold = true;
  // Each round adds 5 plain and 3 bold bytes, so bold run i covers 8i + 5 to 8i + 8, the first
  // being 5 to 8. That makes 60 formatted runs, ten more than the list may hold.
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(p.insert_text(p.text.size(), "xxxxx", CharProps{}));
    ASSERT_TRUE(p.insert_text(p.text.size(), "yyy", b));
  }
  const JsonValue runs = file_cmd::formatted_runs(p);
  ASSERT_EQ(runs.size(), 50u);
  EXPECT_EQ(runs[0]["start"], 5);
  EXPECT_EQ(runs[0]["end"], 8);
}

TEST(DocumentCommands, ParagraphAndLayout) {
  Session s;
  s.load_document(Document::from_plain_text("first\nsecond"));
  // Without a path the command answers for the paragraph with the caret, which is the first one
  // after loading.
  auto first = s.execute("document.paragraph", JsonValue::object());
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)["paragraph"]["text"], "first");
  // The resolved form: every key of the paragraph's effective formatting,
  // the drop-cap font and the frame only when the paragraph has them.
  const JsonValue& resolved = (*first)["resolved"];
  ASSERT_TRUE(resolved.is_object());
  // The exact count catches a key added or lost without notice; a deliberate change to the
  // resolved form has to update it.
  EXPECT_EQ(resolved.size(), 35u);
  for (std::string_view key : {"style", "align", "indentFirst", "beforeAuto", "afterAuto", "lineSpacing",
                               "widowControl", "outlineLevel", "numbering", "tabs", "shading", "borders",
                               "autoSpaceDe", "autoSpaceDn", "snapToGrid", "indentChars"}) {
    EXPECT_TRUE(resolved.contains(key)) << key;
  }
  EXPECT_FALSE(resolved.contains("dropCapFont"));
  EXPECT_FALSE(resolved.contains("frame"));
  EXPECT_EQ(resolved["style"], "Normal");
  EXPECT_EQ(resolved["widowControl"], true);
  EXPECT_EQ(resolved["kinsoku"], true);
  // The key is present with a null value: the resolved form says that there is no level and
  // doesn't leave it out.
  EXPECT_TRUE(resolved["outlineLevel"].is_null());
  EXPECT_EQ(resolved["indentChars"], J("[0, 0, 0]"));
  auto second = s.execute("document.paragraph", J(R"({"path":[1]})"));
  ASSERT_TRUE(second);
  EXPECT_EQ((*second)["paragraph"]["text"], "second");
  auto bad = s.execute("document.paragraph", J(R"({"path":"x"})"));
  ASSERT_FALSE(bad);
  // A path of the wrong type is refused as a bad parameter; it doesn't fall back to the caret's
  // paragraph.
  EXPECT_EQ(bad.error().kind(), SessionError::Kind::bad_params);
  auto layout = s.execute("document.layout", JsonValue::object());
  ASSERT_TRUE(layout);
  ASSERT_EQ((*layout)["pages"].size(), 1u);
  EXPECT_EQ((*layout)["pages"][0]["lines"], 2);
  EXPECT_TRUE((*layout)["pages"][0]["header"].is_null());
  // Pages are counted from 0 here, whereas the page count of document.inspect is 1 for a document
  // of one page.
  EXPECT_EQ((*layout)["caret"]["page"], 0);
  EXPECT_GE((*layout)["caret"]["h"].get<double>(), 4.0);
}

TEST(SafeWrite, ReplacesKeepingModeAndLeavesNoTemporary) {
  const auto dir = scratch_dir("safe");
  const auto target = dir / "doc.txt";
  { std::ofstream(target) << "old"; }
  ::chmod(target.c_str(), 0640);
  ASSERT_TRUE(safe_write_file(target.string(), "new bytes"));
  EXPECT_EQ(read(target), "new bytes");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mode has to be carried over on purpose: a newly created file that takes the old one's
  // place would otherwise get default permissions.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) entries += e.exists();
  // Only the target may remain in the directory, so no temporary file was left next to it.
  EXPECT_EQ(entries, 1u);
  // None of these ends in a usable file name: nothing at all, the root and a parent reference.
  // They are refused with one and the same message.
  for (std::string bad : {std::string(""), std::string("/"), (dir / "..").string()}) {
    SCOPED_TRACE(bad);
    auto r = safe_write_file(bad, "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, "save destination needs a file name");
  }
  std::filesystem::remove_all(dir);
}

TEST(SafeWrite, FailedRenameLeavesNoTemporary) {
  const auto dir = scratch_dir("rename");
  const auto target = dir / "taken";
  // A directory with something in it can't be replaced by renaming a file over it, so the save
  // fails at its last step, when the new bytes are already written.
  std::filesystem::create_directories(target / "inside");
  auto r = safe_write_file(target.string(), "bytes");
  ASSERT_FALSE(r);
  EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) entries += e.exists();
  // The listing doesn't descend, so only "taken" counts, and a second entry would be a leftover
  // temporary file.
  EXPECT_EQ(entries, 1u);
  std::filesystem::remove_all(dir);
}

TEST(SafeWrite, FailedSaveLeavesTheOldFileWhole) {
  // Root may write to a read-only directory, so the save would succeed and the test would fail for
  // no reason.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  const auto dir = scratch_dir("locked");
  const auto target = dir / "doc.txt";
  { std::ofstream(target) << "old"; }
  ::chmod(dir.c_str(), 0500);
  // The directory allows no new entries during this call. Its mode is put back straight after,
  // before an assertion can end the test, because a locked directory couldn't be cleared.
  auto r = safe_write_file(target.string(), "new");
  ::chmod(dir.c_str(), 0700);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().text.find("so the existing file was left unchanged."), std::string::npos);
  EXPECT_EQ(read(target), "old");
  std::filesystem::remove_all(dir);
}

TEST(SafeWrite, SaveThroughTheSessionUsesIt) {
  const auto dir = scratch_dir("save");
  Session s;
  s.load_document(Document::from_plain_text("hello"));
  const std::string path = (dir / "out.txt").string();
  auto r = s.execute("file.saveAs", JsonValue{{"path", path}});
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_NE(read(path).find("hello"), std::string::npos);
  // Missing directories on the way to the file are not created; the save fails.
  auto missing = s.execute("file.saveAs", JsonValue{{"path", (dir / "no" / "out.txt").string()}});
  ASSERT_FALSE(missing);
  // Searching backwards from position 0 is a test for "starts with": the message opens with the
  // path and leaves the system's reason open.
  EXPECT_EQ(missing.error().display().rfind((dir / "no" / "out.txt").string() + ": ", 0), 0u);
  std::filesystem::remove_all(dir);
}

TEST(FileCommands, OpenTakesTheDocumentBytesAsData) {
  const std::string docx = read(kWriterFeatures);
  struct Case {
    std::string name, path, data;
    std::string error;      // empty: opens
    std::string text;       // the start of the opened body
  };
  const std::string pdf = "%PDF-1.7\n" + std::string(200, 'x');
  // Ninety-nine letters and one control byte make exactly a hundred bytes. So little binary
  // content must still count as text, even under an unknown extension.
  std::string bel(99, 'a');
  bel.insert(50, "\x07");
  // The paths don't exist: with `data` given they only supply the name and the extension. Line
  // breaks inside the base64 are ignored and the closing "=" signs are optional, so the three
  // spellings of "one\ntwo" open alike, while a foreign character is an error.
  const Case cases[] = {
      {"text", "/nowhere/note.txt", b64("one\ntwo"), "", "one\ntwo"},
      {"text broken over lines", "/nowhere/note.txt", "b25l\nCnR3\r\nbw==", "", "one\ntwo"},
      {"unpadded", "/nowhere/note.txt", "b25lCnR3bw", "", "one\ntwo"},
      {"empty", "/nowhere/blank.docx", "", "", ""},
      {"docx by its name", "/nowhere/w.docx", b64(docx), "", ""},
      {"a stray BEL in a hundred bytes", "/nowhere/odd.zzz", b64(bel), "", bel.substr(0, 50)},
      {"bad base64", "/nowhere/x.txt", "a*b", "bad parameters: bad base64", ""},
      {"a PDF under an unknown name", "/nowhere/x.zzz", b64(pdf), 
       "/nowhere/x.zzz: unsupported format `.zzz` (not a document or text file)", ""},
      {"a PDF without an extension", "/nowhere/x", b64(pdf),
       "/nowhere/x: not a document or text file Pennavelo can open", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.load_document(Document::from_plain_text("kept"));
    // A document and a path are in place beforehand, so the failing cases can show that both are
    // left alone.
    s.state().file_path = "/somewhere/kept.docx";
    auto r = s.execute("file.open", JsonValue{{"path", c.path}, {"data", c.data}});
    if (!c.error.empty()) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().display(), c.error);
      EXPECT_EQ(s.document().story_text(StoryRef::body()), "kept");
      EXPECT_EQ(s.file_path(), "/somewhere/kept.docx");
      continue;
    }
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ((*r)["path"], c.path);
    EXPECT_EQ((*r)["encrypted"], false);
    EXPECT_EQ(s.file_path(), c.path);
    const std::string body = s.document().story_text(StoryRef::body());
    // Only the beginning is compared. Cases with an empty `text` pass here whatever they opened,
    // which is why the checks below also look at the body as a whole.
    EXPECT_EQ(body.substr(0, c.text.size()), c.text);
    if (c.data.empty()) {
      EXPECT_EQ(body, "");
    } else {
      EXPECT_NE(body, "kept");
    }
  }
}

// A failed open says why by its kind, beside the reader's text: the
// editor asks for a password on the kind alone.
TEST(FileCommands, AFailedOpenCarriesItsKind) {
  const auto dir = scratch_dir("kinds");
  const std::string locked = (dir / "locked.docx").string();
  {
    // The protected file is made by a session of its own, so the sessions that try to open it
    // start without knowing its password.
    Session writer;
    writer.load_document(Document::from_plain_text("segreto"));
    ASSERT_TRUE(writer.execute("file.save", JsonValue{{"path", locked}, {"password", "chiave"}}));
  }
  { std::ofstream(dir / "cut.docx", std::ios::binary) << std::string("PK\x03\x04", 4) << "broken"; }
  { std::ofstream(dir / "odd.bin", std::ios::binary) << std::string("\x01\x02\x00", 3); }
  struct Case {
    std::string path;
    std::optional<std::string> password;
    OpenFailure why;
    std::string text;  // the reader's, unchanged; empty: not checked
  } cases[] = {
      {locked, std::nullopt, OpenFailure::password_required, "this document is protected with a password"},
      {locked, "sbagliata", OpenFailure::wrong_password, "the password is incorrect"},
      {(dir / "cut.docx").string(), std::nullopt, OpenFailure::damaged, ""},
      {(dir / "odd.bin").string(), std::nullopt, OpenFailure::unsupported,
       (dir / "odd.bin").string() + ": unsupported format `.bin` (not a document or text file)"},
      {(dir / "missing.docx").string(), std::nullopt, OpenFailure::unreadable, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Session s;
    JsonValue args{{"path", c.path}};
    // The parameter is left out, not sent empty, when the case has none: a missing password and a
    // wrong one must be reported as different kinds.
    if (c.password) args["password"] = *c.password;
    auto r = s.execute("file.open", args);
    ASSERT_FALSE(r);
    // The general kind is the same for all of these; only the open failure tells them apart.
    EXPECT_EQ(r.error().kind(), SessionError::Kind::failed);
    EXPECT_EQ(r.error().open_failure(), c.why) << r.error().display();
    if (!c.text.empty()) {
      EXPECT_EQ(r.error().display(), c.text);
    }
  }
  Session s;
  // The right password opens the same file, which shows that the two failures above came from the
  // password and not from a damaged file.
  auto opened = s.execute("file.open", JsonValue{{"path", locked}, {"password", "chiave"}});
  ASSERT_TRUE(opened) << opened.error().display();
  EXPECT_EQ((*opened)["encrypted"], true);
  // Other failures carry no kind.
  auto bad = s.execute("file.open", JsonValue{{"path", "x.txt"}, {"data", "a*b"}});
  ASSERT_FALSE(bad);
  // Bad base64 is a parameter error found before there is a file to read, so it has no open
  // failure.
  EXPECT_EQ(bad.error().open_failure(), OpenFailure::none);
  std::filesystem::remove_all(dir);
}

// Blank documents, documents read from plain text or Markdown and files
// that state no language take the language the session gives new
// documents; a document with its own settings does not.
TEST(FileCommands, BlankAndTextDocumentsTakeTheDefaultLanguage) {
  const std::string docx = read(kWriterFeatures);
  const auto dir = scratch_dir("language");
  { std::ofstream(dir / "empty.docx", std::ios::binary); }
  struct Case {
    JsonValue args;
    bool takes_it;
  } cases[] = {
      {JsonValue{{"path", "/nowhere/notes.TXT"}, {"data", b64("uno\ndue")}}, true},
      {JsonValue{{"path", "/nowhere/notes.text"}, {"data", b64("uno")}}, true},
      {JsonValue{{"path", "/nowhere/notes.md"}, {"data", b64("# Titolo")}}, true},
      {JsonValue{{"path", "/nowhere/notes.Markdown"}, {"data", b64("uno")}}, true},
      {JsonValue{{"path", "/nowhere/blank.docx"}, {"data", ""}}, true},
      {JsonValue{{"path", (dir / "empty.docx").string()}}, true},
      {JsonValue{{"path", "/nowhere/notes.docx"}, {"data", b64(docx)}}, false},
      // An RTF that states no language takes the session's; one that does keeps its own.
      {JsonValue{{"path", "/nowhere/notes.rtf"}, {"data", b64("{\\rtf1\\ansi Ciao}")}}, true},
      {JsonValue{{"path", "/nowhere/lettera.rtf"}, {"data", b64("{\\rtf1\\ansi\\deflang1040 Ciao}")}}, false},
  };
  // Extensions are matched without regard to case, as "TXT" and "Markdown" show. An empty file
  // under a document's name counts as a blank document, whether it comes as data or from disk.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    Session s;
    // Has to be set before the file is opened, as that is when a document takes its language.
    s.state().default_language = "de-CH";
    auto r = s.execute("file.open", c.args);
    ASSERT_TRUE(r) << r.error().display();
    const auto& lang = s.document().styles->default_chr.lang;
    if (c.takes_it) {
      EXPECT_EQ(lang, std::optional<std::string>("de-CH"));
    } else {
      // This also passes when the document states no language at all; the rule is only that the
      // session's language isn't imposed.
      EXPECT_NE(lang, std::optional<std::string>("de-CH"));
    }
  }
  // file.new gives a blank document the same language.
  Session s;
  s.state().default_language = "de-CH";
  ASSERT_TRUE(s.execute("file.new", JsonValue::object()));
  EXPECT_EQ(s.document().styles->default_chr.lang, std::optional<std::string>("de-CH"));
  std::filesystem::remove_all(dir);
}

TEST(FileCommands, DamagedFileLeavesTheOpenDocumentAlone) {
  const auto dir = scratch_dir("damaged");
  const std::string bytes = read(kWriterFeatures);
  // Makes sure the sample was found and is large enough for half of it to be a real fragment.
  ASSERT_GT(bytes.size(), 1000u);
  // A zip package keeps its directory at the end, so cutting off the second half leaves entries
  // that can't be looked up.
  const std::string truncated = (dir / "cut.docx").string();
  { std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2); }
  Session s;
  s.load_document(Document::from_plain_text("kept"));
  // Gives the history a step, so that the comparison after the failed open has something that
  // could be lost.
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"!"})")));
  s.state().file_path = "/somewhere/kept.docx";
  const std::string before = s.document().story_text(StoryRef::body());
  // A copy: comparing it with the later history shows changed contents as well as a changed
  // length.
  const auto undo = s.undo();
  auto r = s.execute("file.open", JsonValue{{"path", truncated}});
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().display().empty());
  EXPECT_EQ(s.document().story_text(StoryRef::body()), before);
  EXPECT_EQ(s.undo(), undo);
  EXPECT_EQ(s.file_path(), "/somewhere/kept.docx");
  std::filesystem::remove_all(dir);
}

TEST(FileCommands, RenameNeverReplacesAnotherFile) {
  const auto dir = scratch_dir("rename-doc");
  { std::ofstream(dir / "a.txt") << "mine"; }
  { std::ofstream(dir / "b.txt") << "someone else's"; }
  Session s;
  s.state().file_path = (dir / "a.txt").string();
  // The name comes without an extension and the file keeps its own, so the target is b.txt, which
  // exists. Both files and the session's path must come out unchanged.
  auto r = s.execute("file.rename", J(R"({"name":"b"})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display().rfind("Could not rename document: ", 0), 0u);
  EXPECT_EQ(read(dir / "a.txt"), "mine");
  EXPECT_EQ(read(dir / "b.txt"), "someone else's");
  EXPECT_EQ(s.file_path(), (dir / "a.txt").string());
  // Spaces around the name are dropped and ".txt" is added again. The target is free this time, so
  // the file moves and the session's path follows it.
  ASSERT_TRUE(s.execute("file.rename", J(R"({"name":" c "})")));
  EXPECT_EQ(s.file_path(), (dir / "c.txt").string());
  EXPECT_EQ(read(dir / "c.txt"), "mine");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavix::word
