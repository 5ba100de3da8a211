/*
 * Covers reading a worksheet's comments from up to three kinds of package part: classic notes,
 * threaded comments, and the VML drawing that says which notes stay visible. Most tests build a
 * small package, list its parts as relationships and call read_worksheet_comments, then inspect
 * the sheet's comments and the notices. Threaded comments replace a note on the same cell, and the
 * drawing can mark a note only once that note exists. The remaining tests deal with damaged,
 * missing and oversized parts, and with the depth limit of the walk through the drawing.
 */
#include "sheet/xlsx/detail/notes_reader.h"
#include "sheet/xlsx/tests/worksheet_element_fixture.h"
#include "sheet/xlsx/detail/vml_notes.h"

namespace tavix {
namespace {

using test::cell;
using test::parse_xml;
using test::WorksheetFixture;

// An author's name followed by a colon is removed from the start of the text, together with a line
// break after it: A1 loses "Ann:" and "Bo:no line" becomes "no line". "Annex" has no colon and
// stays whole. In A3 the authorId 5 is out of range, so there is no name to remove and "Ann: x" is
// kept. The comment whose ref isn't a cell is dropped.
constexpr std::string_view kNotes = R"(<comments><authors><author>Ann</author><author></author><author>Bo</author></authors>
  <commentList>
    <comment ref="A1" authorId="0"><text><r><t>Ann:</t></r><r><t xml:space="preserve">
check this_x000D_</t></r></text></comment>
    <comment ref="A2" authorId="0"><text><t>Annex</t></text></comment>
    <comment ref="A3" authorId="5"><text><t>Ann: x</t></text></comment>
    <comment ref="A4" authorId="2"><text><t>Bo:no line</t></text></comment>
    <comment ref="A5" authorId="1"/>
    <comment ref="nowhere" authorId="0"><text><t>lost</t></text></comment>
    <comment ref="B2" authorId="0"><text><t>replaced by the threaded one</t></text></comment>
  </commentList></comments>)";

// Replies are tied to their comment by parentId, not by sharing its cell. The reply on C3 names a
// parent that doesn't exist and is dropped, and C4 has neither a person nor a date.
constexpr std::string_view kThreaded = R"(<ThreadedComments>
  <threadedComment ref="B2" dT="2024-03-15T08:30:00.00" personId="{P1}" id="{C1}" done="1"><text>Top</text></threadedComment>
  <threadedComment ref="B2" personId="{P2}" id="{R1}" parentId="{C1}"><text>first</text></threadedComment>
  <threadedComment ref="B2" dT="2024-03-16T09:00:00.00" personId="{P9}" id="{R2}" parentId="{C1}"><text>second</text></threadedComment>
  <threadedComment ref="C3" id="{R3}" parentId="{NONE}"><text>orphan</text></threadedComment>
  <threadedComment ref="C4" id="{C4}"><text> as written_x000D_ </text></threadedComment>
</ThreadedComments>)";

// Rows and columns count from 0, so " +1 " and 0 mean A2; that shape also sits inside a group,
// which the walk has to enter. Row 9, column 9 points at J10, which has no comment, and must not
// create one. A3's shape lacks the Visible element, and A4's is a check box.
constexpr std::string_view kVml = R"(<xml xmlns:v="urn:schemas-microsoft-com:vml" xmlns:x="urn:schemas-microsoft-com:office:excel">
  <v:shape><x:ClientData ObjectType="Note"><x:Visible/><x:Row>0</x:Row><x:Column>0</x:Column></x:ClientData></v:shape>
  <v:group><v:shape><x:ClientData ObjectType="Note"><x:Visible/><x:Row> +1 </x:Row><x:Column>0</x:Column></x:ClientData></v:shape></v:group>
  <v:shape><x:ClientData ObjectType="Note"><x:Row>2</x:Row><x:Column>0</x:Column></x:ClientData></v:shape>
  <v:shape><x:ClientData ObjectType="Checkbox"><x:Visible/><x:Row>3</x:Row><x:Column>0</x:Column></x:ClientData></v:shape>
  <v:shape><x:ClientData ObjectType="Note"><x:Visible/><x:Row>1</x:Row><x:Column>1</x:Column></x:ClientData></v:shape>
  <v:shape><x:ClientData ObjectType="Note"><x:Visible/><x:Row>9</x:Row><x:Column>9</x:Column></x:ClientData></v:shape>
</xml>)";

WorksheetFixture sheet_with_comments() {
  WorksheetFixture f({{"xl/comments1.xml", std::string(kNotes)},
                      {"xl/threadedComments/threadedComment1.xml", std::string(kThreaded)},
                      {"xl/drawings/vmlDrawing1.vml", std::string(kVml)}});
  // The drawing is deliberately listed ahead of the comments: the order of relationships must not
  // matter, although visibility has to be applied after the notes are read.
  f.relationships = {{"rId1", "vmlDrawing", "xl/drawings/vmlDrawing1.vml", false},
                     {"rId2", "comments", "xl/comments1.xml", false},
                     {"rId3", "threadedComment", "xl/threadedComments/threadedComment1.xml", false}};
  // The person {P9} used by a reply is left out, so that reply keeps its text but has an empty
  // author.
  f.context.persons = {{"{P1}", "Carla"}, {"{P2}", "Dino"}};
  return f;
}

TEST(NotesReader, NotesThreadedCommentsAndVisibility) {
  WorksheetFixture f = sheet_with_comments();
  ASSERT_TRUE(read_worksheet_comments(f.context, f.sheet, f.relationships));
  EXPECT_TRUE(f.context.notices.empty());
  const auto& c = f.sheet.comments;
  // The seven are the notes A1 to A5 and the threaded comments on B2 and C4.
  ASSERT_EQ(c.size(), 7u);

  struct Case {
    const char* cell;
    std::string author;
    std::string text;
    bool visible;
  };
  // The escape _x000D_ in A1's note is decoded to a carriage return, whereas the same characters
  // in a threaded comment stay as written.
  const Case notes[] = {
      {"A1", "Ann", "check this\r", true},
      {"A2", "Ann", "Annex", true},
      {"A3", "", "Ann: x", false},
      {"A4", "Bo", "no line", false},  // a check box shape never marks a note
      {"A5", "", "", false},
  };
  for (const Case& n : notes) {
    SCOPED_TRACE(n.cell);
    const Comment& note = c.at(cell(n.cell));
    EXPECT_EQ(note.author, n.author);
    EXPECT_EQ(note.text, n.text);
    EXPECT_EQ(note.visible, n.visible);
    EXPECT_FALSE(note.threaded);
  }

  const Comment& top = c.at(cell("B2"));
  EXPECT_TRUE(top.threaded);
  EXPECT_TRUE(top.resolved);
  EXPECT_FALSE(top.visible);  // threaded comments keep their own setting
  EXPECT_EQ(top.author, "Carla");
  EXPECT_EQ(top.text, "Top");
  EXPECT_EQ(top.replies, (std::vector<std::pair<std::string, std::string>>{{"Dino", "first"}, {"", "second"}}));
  // The comment's own date comes first, then one per reply; an empty string holds the place of a
  // missing date so that the positions still match. When there is no date at all, as for C4, the
  // list is empty.
  EXPECT_EQ(top.dates, (std::vector<std::string>{"2024-03-15T08:30:00.00", "", "2024-03-16T09:00:00.00"}));

  EXPECT_FALSE(c.contains(cell("C3")));
  const Comment& plain = c.at(cell("C4"));
  EXPECT_EQ(plain.text, " as written_x000D_ ");
  EXPECT_TRUE(plain.dates.empty());
  EXPECT_FALSE(plain.resolved);
}

TEST(NotesReader, MissingAndDamagedParts) {
  WorksheetFixture f({{"xl/comments1.xml", "<comments><commentList"},
                      {"xl/drawings/vmlDrawing1.vml", "<xml><v:shape"}});
  f.relationships = {{"rId1", "comments", "xl/comments1.xml", false},
                     {"rId2", "comments", "xl/comments9.xml", false},
                     {"rId3", "threadedComment", "xl/threaded9.xml", false},
                     {"rId4", "vmlDrawing", "xl/drawings/vmlDrawing1.vml", false},
                     {"rId5", "vmlDrawing", "xl/drawings/none.vml", false}};
  ASSERT_TRUE(read_worksheet_comments(f.context, f.sheet, f.relationships));
  EXPECT_TRUE(f.sheet.comments.empty());
  // Damaged or missing comment parts are each reported and skipped, and the read still succeeds.
  // Neither drawing adds a notice, since no comment was read that it could mark.
  ASSERT_EQ(f.context.notices.size(), 3u);
  EXPECT_TRUE(f.context.notices[0].starts_with("skipped xl/comments1.xml: ")) << f.context.notices[0];
  EXPECT_EQ(f.context.notices[1], "missing part xl/comments9.xml");
  EXPECT_EQ(f.context.notices[2], "missing part xl/threaded9.xml");
}

// A package of the part `name` and a small filler, whose part declares
// 600 MiB expanded: more than the reader may inflate.
std::string oversized_zip(const char* name, std::string_view content) {
  std::string zip = test::make_zip({{name, std::string(content)}, {"x", "x"}});
  // 600u << 20 is 629,145,600 bytes. Just the declared size of entry 0 is changed, so the test
  // needs no large data.
  test::patch_declared_size(zip, 0, 600u << 20);
  return zip;
}

TEST(NotesReader, OversizedNotesPartFailsTheWorksheet) {
  auto package = ZipPackage::open(oversized_zip("c.xml", kNotes));
  ASSERT_TRUE(package);
  XlsxReadContext context(std::move(*package));
  Sheet sheet("S");
  auto done = read_worksheet_comments(context, sheet, {{"rId1", "comments", "c.xml", false}});
  // Exceeding the size limit is an error for the whole call, unlike a missing or damaged part,
  // which becomes a notice.
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().kind, SpreadsheetFileErrorKind::TooLarge);
}

TEST(NotesReader, VisibilityWalkIsBoundedInDepth) {
  auto nested = [](int depth) {
    std::string xml = "<xml>";
    for (int i = 0; i < depth; ++i) xml += "<g>";
    xml += R"(<shape><ClientData ObjectType="Note"><Visible/><Row>0</Row><Column>0</Column></ClientData></shape>)";
    for (int i = 0; i < depth; ++i) xml += "</g>";
    return xml + "</xml>";
  };
  // At 250 wrappers the elements xml, shape, ClientData and Visible bring the depth to 254, still
  // within the limit of 256.
  for (const auto& [depth, visible] : {std::pair{10, true}, std::pair{250, true}}) {
    Sheet sheet("S");
    // The comment has to be there beforehand, because the walk marks existing notes and adds none.
    sheet.comments[CellRef{0, 0}] = Comment{};
    mark_visible_notes(parse_xml(nested(depth)), sheet, 0);
    EXPECT_EQ(sheet.comments.at(CellRef{0, 0}).visible, visible) << depth;
  }
  // The tree of a drawing is at most 256 deep; a walk started deeper stops.
  Sheet sheet("S");
  sheet.comments[CellRef{0, 0}] = Comment{};
  // The last argument is the depth at which the walk starts. The tree itself is shallow, so it is
  // the 257 alone that stops the walk before the note is marked.
  mark_visible_notes(parse_xml(nested(0)), sheet, 257);
  EXPECT_FALSE(sheet.comments.at(CellRef{0, 0}).visible);
}

TEST(NotesReader, NoCommentsMeansNoVisibilityRead) {
  // A VML drawing is only read when there is a note to mark: a package
  // whose drawing would be too large gives no error.
  auto package = ZipPackage::open(oversized_zip("d.vml", kVml));
  ASSERT_TRUE(package);
  XlsxReadContext context(std::move(*package));
  Sheet sheet("S");
  EXPECT_TRUE(read_worksheet_comments(context, sheet, {{"rId1", "vmlDrawing", "d.vml", false}}));
  // Zero expanded bytes shows that the drawing was never inflated, not merely that its error was
  // swallowed.
  EXPECT_EQ(context.package.expanded_bytes(), 0u);
  EXPECT_TRUE(context.notices.empty());
}

}  // namespace
}  // namespace tavix
