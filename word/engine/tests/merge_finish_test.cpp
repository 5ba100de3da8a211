/*
 * Runs the finish command on a session and checks the merged document. A test writes a letter with
 * fields, loads recipients, may choose a kind, and then finishes; the result reports how many
 * outputs were made. Without a path the merged document replaces the one in the session and can be
 * undone. With a path it is written to a file, and the session keeps its letter and its preview.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "word/engine/tests/mailing_fixture.h"
#include "word/engine/detail/session_state.h"
#include "word/formats/document_reading.h"

namespace tavix::word {
namespace {

using namespace mailing_test;
using test::J;

// A letter "Dear «Name»" with the given extra fields after the name.
void write_letter(Session& s, std::initializer_list<std::string_view> rules = {}) {
  // Text, field and rules land one after another, so the order of the calls is the order in the
  // paragraph. A failed ASSERT leaves only this helper, and the test goes on.
  ASSERT_TRUE(s.insert_text("Dear ", false));
  ok(s, "mailings.insertField", J(R"({"field":"Name"})"));
  for (std::string_view r : rules) ok(s, "mailings.rules", J(r));
}

TEST(MergeFinish, SimpleModeSeparatesOutputsByPageBreaks) {
  Session s;
  write_letter(s);
  load_csv(s, "Name\nAda\nBo\nCy");
  // Preview is switched on first so that the check below can show that finishing switches it off.
  ok(s, "mailings.preview");
  auto r = ok(s, "mailings.finish");
  EXPECT_EQ(r, J(R"({"records":3})"));
  EXPECT_EQ(body_texts(s.document()), (std::vector<std::string>{"Dear Ada\f", "Dear Bo\f", "Dear Cy"}));
  EXPECT_FALSE(s.merge().preview);
  EXPECT_FALSE(s.file_path().has_value());
  // The merge can be undone.
  ASSERT_TRUE(s.undo_step());
  // Undo brings back the single paragraph with its field, not the text of a merged letter.
  EXPECT_EQ(s.document().body.size(), 1u);
  EXPECT_EQ(s.document().body[0]->para()->objects.size(), 1u);
}

TEST(MergeFinish, RangesKindsAndRules) {
  struct Case {
    std::string_view kind;
    std::vector<std::string_view> rules;
    std::string_view args;
    std::size_t records;
    std::vector<std::string> body;
  };
  // Record numbers count from 1. A `from` of 2.9 is cut to 2, and a `to` of -1 runs to the last
  // record, while 0 gives an empty range and one empty paragraph. With NEXT, "AdaBo" uses up two
  // recipients but counts as one output, hence 2 from three names. MERGEREC keeps the number in
  // the whole list, so a merge from 2 shows 2 and 3.
  const Case cases[] = {
      {"letters", {}, R"({"from":2.9,"to":-1})", 2, {"Dear Bo\f", "Dear Cy"}},
      {"letters", {}, R"({"from":3,"to":2})", 0, {""}},
      {"letters", {}, R"({"to":0})", 0, {""}},
      {"directory", {}, R"({})", 3, {"Dear Ada", "Dear Bo", "Dear Cy"}},
      {"normal", {R"({"rule":"SKIPIF","field":"Name","value":"Bo"})"}, R"({})", 2, {"Dear Ada\f", "Dear Cy"}},
      {"letters", {R"({"rule":"SKIPIF","field":"Name","value":""})"}, R"({"to":1})", 1, {"Dear Ada"}},
      {"letters", {R"({"rule":"NEXT"})", R"({"field":"Name"})"}, R"({})", 2, {"Dear AdaBo\f", "Dear Cy"}},
      {"letters", {R"({"rule":"MERGEREC"})"}, R"({"from":2})", 2, {"Dear Bo2\f", "Dear Cy3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::string(c.args));
    Session s;
    ASSERT_TRUE(s.insert_text("Dear ", false));
    ok(s, "mailings.insertField", J(R"({"field":"Name"})"));
    for (std::string_view r : c.rules) {
      // An entry with a "rule" key goes in as a rule, any other as a plain field. Both use the
      // same list so that a second Name can follow NEXT.
      if (J(r).contains("rule")) ok(s, "mailings.rules", J(r));
      else ok(s, "mailings.insertField", J(r));
    }
    load_csv(s, "Name\nAda\nBo\nCy");
    // Choosing the kind comes after writing the letter and keeps its text.
    ok(s, "mailings.start", JsonValue{{"kind", c.kind}});
    EXPECT_EQ(ok(s, "mailings.finish", J(c.args))["records"], c.records);
    EXPECT_EQ(body_texts(s.document()), c.body);
  }
}

TEST(MergeFinish, OutputEndingInATableGetsNoPageBreak) {
  Session s;
  Document doc = Document::from_plain_text("x");
  Table t = Table::new_grid(1, 1, 100);
  doc.body.push_back(Block::shared(std::move(t)));
  s.state().document = std::move(doc);  // loading would add a paragraph after the table
  load_csv(s, "Name\nAda\nBo");
  ok(s, "mailings.finish");
  // The page break sits at the end of a paragraph's text, and a table has none, so the outputs
  // follow each other directly. One empty paragraph closes the document after the last table.
  EXPECT_EQ(body_texts(s.document()), (std::vector<std::string>{"x", "<table>", "x", "<table>", ""}));
}

// The text "Body" and a header part `id` holding a MERGEFIELD Name.
Document document_with_merge_header(std::uint32_t id) {
  // The header part is stored under the given id, but no section points to it yet; a test that
  // wants it in use has to set that itself.
  Document doc = Document::from_plain_text("Body");
  Paragraph header;
  InlineObject::Field f;
  f.instr = "MERGEFIELD Name";
  EXPECT_TRUE(header.insert_object(0, InlineObject(f), CharProps{}));
  doc.parts.insert_or_assign(id, Part{PartKind::header, BlockList{Block::shared(std::move(header))}, {}});
  return doc;
}

TEST(MergeFinish, HeadersWithMergeFieldsMakeSectionsOfTheirOwn) {
  Session s;
  Document doc = document_with_merge_header(1);
  doc.parts.insert_or_assign(2u, Part{PartKind::footer, BlockList{Block::shared(Paragraph::from_text("plain", CharProps{}))}, {}});
  doc.last_section.headers.default_ = 1;
  doc.last_section.footers.default_ = 2;
  // Starts out as continuous so that the NextPage checks below prove the merge changes it;
  // otherwise the second letter could begin on the first one's page.
  doc.last_section.start = SectionStart::Continuous;
  s.load_document(std::move(doc));
  load_csv(s, "Name\nAda\nBo");

  EXPECT_EQ(ok(s, "mailings.finish"), J(R"({"records":2})"));
  const Document& d = s.document();
  // No "\f" here: the section break already starts the new page.
  EXPECT_EQ(body_texts(d), (std::vector<std::string>{"Body", "Body"}));
  ASSERT_TRUE(d.body[0]->para()->section);
  const SectionProps& first = *d.body[0]->para()->section;
  // Ids 1 and 2 are taken, so the filled copies get 3 for Ada and 4 for Bo. The first letter's
  // section sits on its last paragraph, the last letter's is the document's final one.
  EXPECT_EQ(first.headers.default_, 3u);
  EXPECT_EQ(first.footers.default_, 2u);  // no merge field: shared, not copied
  EXPECT_EQ(first.start, SectionStart::NextPage);
  EXPECT_EQ(d.last_section.headers.default_, 4u);
  EXPECT_EQ(d.last_section.start, SectionStart::NextPage);
  // The unfilled header is dropped once both letters have their own copy.
  EXPECT_FALSE(d.parts.contains(1u));
  EXPECT_EQ(d.parts.at(3u).blocks[0]->para()->text, "Ada");
  EXPECT_EQ(d.parts.at(4u).blocks[0]->para()->text, "Bo");

  // A directory merge fills the headers once, with the first output's record.
  Session dir;
  // The newest undo entry of the first session holds the document from before its merge, with the
  // unfilled header still under id 1.
  dir.load_document(s.undo().back()->document);
  load_csv(dir, "Name\nAda\nBo");
  ok(dir, "mailings.start", J(R"({"kind":"directory"})"));
  ok(dir, "mailings.finish", J(R"({"from":2})"));
  EXPECT_EQ(dir.document().parts.at(1u).blocks[0]->para()->text, "Bo");
  // All outputs of a directory share one section, so there is room for only one filled header.
  EXPECT_FALSE(dir.document().body[0]->para()->section);
}

TEST(MergeFinish, RunsOutOfPartIds) {
  Session s;
  // 4294967294 is one below the largest 32-bit number, which leaves hardly any ids above it for
  // filled copies.
  Document doc = document_with_merge_header(4294967294u);
  s.load_document(std::move(doc));
  load_csv(s, "Name\nAda");
  EXPECT_EQ(fails(s, "mailings.finish").display(), "too many headers and footers to merge");
  // The refusal comes before the document is replaced, so the body is unchanged.
  EXPECT_EQ(body_texts(s.document()), std::vector<std::string>{"Body"});
}

TEST(MergeFinish, SavingLeavesTheSessionAlone) {
  Session s;
  write_letter(s);
  load_csv(s, "Name\nAda\nBo");
  ok(s, "mailings.preview");
  const auto path = std::filesystem::temp_directory_path() / "tavix_merge_finish.docx";
  // Clears a leftover of an earlier run, so that the file read below is the one written here.
  std::filesystem::remove(path);
  auto r = ok(s, "mailings.finish", JsonValue{{"path", path.string()}});
  EXPECT_EQ(r, (JsonValue{{"records", 2}, {"path", path.string()}}));
  EXPECT_TRUE(s.merge().preview);
  EXPECT_EQ(s.document().body[0]->para()->objects.size(), 1u);
  auto read = tavix::open_document_file(path.string(), std::nullopt);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(body_texts(read->document).front(), "Dear Ada\f");
  std::filesystem::remove(path);

  // A path that cannot be written makes the command fail, and the letter still has its field
  // afterwards.
  EXPECT_FALSE(s.execute("mailings.finish", J(R"({"path":"/nonexistent/dir/out.docx"})")).has_value());
  EXPECT_EQ(s.document().body[0]->para()->objects.size(), 1u);
}

// The merged letters are a document of their own that keeps the main
// document's privacy settings, and so the names it asks to leave out.
TEST(MergeFinish, TheSavedLettersKeepThePrivacySettings) {
  Session s;
  write_letter(s);
  load_csv(s, "Name\nAda");
  // The names are put straight into the document, so that there is something to leave out on
  // saving.
  s.state().document.core.creator = "Carla Creator";
  s.state().document.core.last_modified_by = "Carla Editor";
  ok(s, "file.privacyOptions", J(R"({"removePersonalInfo":true,"removeDateTime":true})"));
  const auto path = std::filesystem::temp_directory_path() / "tavix_merge_private.docx";
  std::filesystem::remove(path);
  ok(s, "mailings.finish", JsonValue{{"path", path.string()}});
  auto read = tavix::open_document_file(path.string(), std::nullopt);
  // Removed before the assertion, which would end the test and leave the file behind.
  std::filesystem::remove(path);
  ASSERT_TRUE(read) << read.error();
  EXPECT_TRUE(read->document.settings.remove_personal_info);
  EXPECT_TRUE(read->document.settings.remove_date_time);
  EXPECT_EQ(read->document.core.creator, "");
  EXPECT_EQ(read->document.core.last_modified_by, "");
  // The names are dropped from the written letters only; the main document in the session still
  // has them.
  EXPECT_EQ(s.document().core.creator, "Carla Creator");
}

}  // namespace
}  // namespace tavix::word
