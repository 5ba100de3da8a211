// A document that asks for personal information, or dates and times, to be
// removed on saving keeps them out of every file it is written to, whatever
// the format: no author or editor name in the properties, comments and
// tracked changes by "Author", no comment or change dates. The open document
// keeps them.
#include <gtest/gtest.h>

#include "common/package/zip_reader.h"
#include "word/formats/document_reading.h"
#include "word/formats/tests/notes_support.h"
#include "word/doc/block.h"
#include "word/formats/document_writing.h"

namespace tavix::formats {
namespace {

constexpr std::string_view kName = "Mario Rossi";
constexpr std::string_view kInitials = "MRZ";
constexpr std::string_view kDate = "2026-05-04";

word::Document reviewed_document(bool remove_personal_info, bool remove_date_time) {
  word::Document d;
  d.core.title = "Relazione";
  d.core.creator = std::string(kName);
  d.core.last_modified_by = std::string(kName);
  d.settings.remove_personal_info = remove_personal_info;
  d.settings.remove_date_time = remove_date_time;
  d.revisions.push_back(word::Revision{word::RevisionKind::insert, std::string(kName), std::string(kDate) + "T10:11:12Z",
                                       std::nullopt});

  word::Paragraph p;
  p.text = "Testo aggiunto";
  word::CharProps inserted;
  inserted.ins = 0;
  p.runs.push_back(word::Run{p.text.size(), inserted});
  d.body.clear();
  d.body.push_back(word::Block::shared(std::move(p)));

  word::Comment c;
  c.author = std::string(kName);
  c.initials = std::string(kInitials);
  c.date = std::string(kDate) + "T09:00:00Z";
  c.part = d.add_part_id(word::PartKind::comment,
                         word::BlockList{word::Block::shared(word::Paragraph::from_text("Da rivedere", {}))});
  d.comments[7] = c;
  word::Paragraph* body = word::Block::make_private(d.body[0]).para();
  EXPECT_TRUE(body->insert_object(5, word::InlineObject(word::InlineObject::CommentEnd{7}), {}));
  EXPECT_TRUE(body->insert_object(0, word::InlineObject(word::InlineObject::CommentStart{7}), {}));
  return d;
}

// Every part of a package one after the other, or the file itself.
std::string every_part(const std::string& bytes) {
  auto zip = ZipReader::open_view(bytes);
  if (!zip) return bytes;
  std::string all;
  for (uint64_t i = 0; i < zip->entry_count(); ++i) {
    auto entry = zip->read_entry(i, 1 << 24, 0);
    if (entry) all += *entry + "\n";
  }
  return all;
}

struct Target {
  const char* name;
  bool wordml2003;
  bool carries_names;   // the file names the creator, a comment's or a change's author when allowed
  bool carries_dates;   // and their dates
};

constexpr Target kTargets[] = {
    {"a.docx", false, true, true}, {"a.xml", false, true, true}, {"a.xml", true, true, true},
    {"a.odt", false, true, true},  {"a.fodt", false, true, true}, {"a.rtf", false, true, false},
    {"a.html", false, true, false}, {"a.md", false, true, false}, {"a.txt", false, true, false},
    {"a.tex", false, true, false}, {"a.json", false, true, true},
};

std::string written(const Target& t, const word::Document& d) {
  SaveOptions options;
  options.wordml2003 = t.wordml2003;
  options.markup = true;
  options.markup_comments = true;
  auto bytes = encode_document_by_extension(t.name, d, options);
  EXPECT_TRUE(bytes) << bytes.error();
  return bytes ? every_part(*bytes) : std::string();
}

TEST(Privacy, EveryWriterLeavesOutWhatTheDocumentAsksToRemove) {
  const word::Document kept = reviewed_document(false, false);
  const word::Document removed = reviewed_document(true, true);
  for (const Target& t : kTargets) {
    SCOPED_TRACE(std::string(t.name) + (t.wordml2003 ? " (WordprocessingML 2003)" : ""));
    const std::string with = written(t, kept);
    ASSERT_FALSE(with.empty());
    if (t.carries_names) EXPECT_NE(with.find(kName), std::string::npos) << "the case shows nothing otherwise";
    if (t.carries_dates) EXPECT_NE(with.find(kDate), std::string::npos) << "the case shows nothing otherwise";

    const std::string without = written(t, removed);
    ASSERT_FALSE(without.empty());
    EXPECT_EQ(without.find(kName), std::string::npos);
    EXPECT_EQ(without.find("Mario"), std::string::npos);
    EXPECT_EQ(without.find(kInitials), std::string::npos);
    EXPECT_EQ(without.find(kDate), std::string::npos);
    EXPECT_NE(without.find("Testo"), std::string::npos);
  }
  // The document itself keeps its names and dates.
  EXPECT_EQ(removed.comments.find(7)->second.author, kName);
  EXPECT_EQ(removed.revisions[0].author, kName);
  EXPECT_EQ(removed.core.creator, kName);
}

TEST(Privacy, DatesGoWithoutNamesAndNamesWithoutDates) {
  for (const Target& t : kTargets) {
    SCOPED_TRACE(std::string(t.name) + (t.wordml2003 ? " (WordprocessingML 2003)" : ""));
    const std::string no_dates = written(t, reviewed_document(false, true));
    EXPECT_EQ(no_dates.find(kDate), std::string::npos);
    if (t.carries_names) EXPECT_NE(no_dates.find(kName), std::string::npos);
    const std::string no_names = written(t, reviewed_document(true, false));
    EXPECT_EQ(no_names.find(kName), std::string::npos);
    if (t.carries_dates) EXPECT_NE(no_names.find(kDate), std::string::npos);
  }
}

// A Word package whose settings ask for both removals and whose every place
// that can name a person or date a review does (tools/make-privacy-fixture):
// the properties, comments with a reply and their extension parts, the
// people part, insertions, deletions, moves, property changes of runs,
// paragraphs, sections, tables, rows and cells, an inserted cell and row, a
// numbering change, a header, a footnote, the glossary, a content
// control's run properties kept as read and an attached template's path.
word::Document personal_everywhere() {
  const std::string bytes =
      read_fixture_file(std::filesystem::path(TAVIX_DOCX_FIXTURES) / "personal-everywhere.docx");
  auto read = read_document("personal-everywhere.docx", bytes);
  EXPECT_TRUE(read.has_value()) << (read ? std::string() : read.error().text);
  return read ? std::move(read->document) : word::Document{};
}

// Every name begins "Carla", the initials are CBQ and CRQ, the address is
// at example.org and every review date falls in March 2025.
constexpr std::string_view kPersonalMarks[] = {"Carla", "CBQ", "CRQ", "example.org", "2025-03-"};

// The bytes around the first place a mark stands, to tell where it leaked.
std::string around(const std::string& all, std::size_t at) {
  const std::size_t from = at < 160 ? 0 : at - 160;
  return all.substr(from, 320);
}

constexpr Target kRoads[] = {
    {"a.docx", false, true, true}, {"a.docm", false, true, true}, {"a.dotx", false, true, true},
    {"a.dotm", false, true, true}, {"a.xml", false, true, true},  {"a.xml", true, true, true},
    {"a.odt", false, true, true},  {"a.fodt", false, true, true}, {"a.rtf", false, true, false},
    {"a.html", false, true, false}, {"a.htm", false, true, false}, {"a.md", false, true, false},
    {"a.tex", false, true, false}, {"a.txt", false, true, false}, {"a.json", false, true, true},
};

TEST(Privacy, APackageNamingPeopleEverywhereLeavesThemOutOfEveryFormat) {
  const word::Document d = personal_everywhere();
  ASSERT_TRUE(d.settings.remove_personal_info);
  ASSERT_TRUE(d.settings.remove_date_time);
  for (const Target& t : kRoads) {
    SCOPED_TRACE(std::string(t.name) + (t.wordml2003 ? " (WordprocessingML 2003)" : ""));
    const std::string all = written(t, d);
    ASSERT_NE(all.find("inserito"), std::string::npos);
    for (std::string_view mark : kPersonalMarks) {
      const std::size_t at = all.find(mark);
      EXPECT_EQ(at, std::string::npos) << mark << " in …" << (at == std::string::npos ? "" : around(all, at)) << "…";
    }
  }
  // The open document keeps them.
  EXPECT_EQ(d.core.creator, "Carla Creator");
  EXPECT_EQ(d.comments.begin()->second.author, "Carla Commenter");
}

TEST(Privacy, APackageNamingPeopleEverywhereKeepsThemWhenAllowed) {
  word::Document d = personal_everywhere();
  d.settings.remove_personal_info = false;
  d.settings.remove_date_time = false;
  const std::string all = written(kRoads[0], d);
  for (std::string_view kept : {"Carla Creator", "Carla Editor", "Carla Company SRL", "Carla Manager", "CBQ",
                                "Carla Replier", "carla@example.org", "Carla Move", "Carla Numbers", "Carla Table",
                                "Carla RowFormat", "Carla CellFormat", "Carla Section", "Carla Header", "Carla Note",
                                "Carla InComment", "Carla Glossary", "\"Carla Mark\"", "\"Carla Para\"", "\"Carla Ins\"", "\"Carla Del\"",
                                "\"Carla Format\"", "Carla Control", "Carla ControlEnd", "2025-03-19T09:00:00Z", "2025-03-09T10:00:00Z"})
    EXPECT_NE(all.find(kept), std::string::npos) << kept;
  // Custom properties and the attached template are the document's own
  // data, whatever the settings.
  const std::string removed = written(kRoads[0], personal_everywhere());
  EXPECT_NE(removed.find("Kept Reviewer"), std::string::npos);
  EXPECT_NE(removed.find("kept-user"), std::string::npos);
}

// OpenDocument dates every tracked change: without the document's own dates
// a fixed time stands in, not the time of saving.
TEST(Privacy, OpenDocumentChangesTakeAFixedTimeWithoutTheirDates) {
  for (const char* name : {"a.odt", "a.fodt"}) {
    SCOPED_TRACE(name);
    const std::string all = written(Target{name, false, true, true}, personal_everywhere());
    EXPECT_NE(all.find("<dc:date>1970-01-01T00:00:00</dc:date>"), std::string::npos);
    EXPECT_EQ(all.find("<dc:date>20"), std::string::npos);
  }
}

// The model's own form stores what a Word package of the document would:
// read back, it writes the very package the document writes.
TEST(Privacy, TheModelFormReadBackWritesTheSamePackage) {
  const word::Document d = personal_everywhere();
  const auto json = encode_document_by_extension("a.json", d, SaveOptions{});
  ASSERT_TRUE(json) << json.error();
  auto back = read_document("a.json", *json);
  ASSERT_TRUE(back.has_value()) << back.error().text;
  const word::Document& read = back->document;
  EXPECT_TRUE(read.settings.remove_personal_info);
  EXPECT_TRUE(read.settings.remove_date_time);
  ASSERT_FALSE(read.comments.empty());
  for (const auto& [id, comment] : read.comments) {
    EXPECT_EQ(comment.author, "Author");
    EXPECT_EQ(comment.initials, "A");
    EXPECT_EQ(comment.date, "");
  }
  for (const word::Revision& revision : read.revisions) EXPECT_EQ(revision.author, "Author");
  EXPECT_EQ(read.core.title, d.core.title);
  EXPECT_EQ(read.core.created, d.core.created);
  for (const char* name : {"a.docx", "a.odt", "a.rtf"}) {
    SCOPED_TRACE(name);
    const auto from_document = encode_document_by_extension(name, d, SaveOptions{});
    const auto from_form = encode_document_by_extension(name, read, SaveOptions{});
    ASSERT_TRUE(from_document && from_form);
    EXPECT_EQ(every_part(*from_form), every_part(*from_document));
  }
  // The open document keeps its people; the form is written anew each save.
  EXPECT_EQ(d.comments.begin()->second.author, "Carla Commenter");
  EXPECT_EQ(d.core.last_modified_by, "Carla Editor");
}

}  // namespace
}  // namespace tavix::formats
