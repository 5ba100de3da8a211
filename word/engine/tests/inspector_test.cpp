// The hidden-text finder, block text and marking, and the document
// inspector's report and removals.
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/engine/detail/hidden_text.h"
#include "word/engine/detail/inspector.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

JsonValue inspect_J(std::string_view text) { return JsonValue::parse(text); }

// Hides the bytes from a up to, but not including, b. A failed ASSERT leaves just this helper, so
// the calling test carries on with the paragraph unhidden.
void inspect_hide(Paragraph& p, std::uint64_t a, std::uint64_t b) {
  ASSERT_TRUE(p.format_range(a, b, [](CharProps& c) { c.hidden = true; }));
}

Paragraph inspect_para(std::string_view text) { return Paragraph::from_text(text, {}); }

// A paragraph whose text and mark are hidden.
Paragraph inspect_hidden_para(std::string_view text) {
  Paragraph p = inspect_para(text);
  // With no text there is no range to format, and the hidden mark alone makes the paragraph
  // hidden.
  if (!text.empty()) inspect_hide(p, 0, text.size());
  p.mark.mut().hidden = true;
  return p;
}

Document inspect_doc(std::vector<Block> blocks) {
  Document doc;
  // Dropping whatever a new document starts with makes the given blocks the whole body, so the
  // block indexes in the expected results match the order of the list.
  doc.body.clear();
  for (Block& b : blocks) doc.body.push_back(Block::into_shared(std::move(b)));
  return doc;
}

Table inspect_table(std::string_view text) {
  Table t = Table::new_grid(1, 1, 400);
  // Assigning replaces the cell's original content, so blocks[0] is the text paragraph and a
  // nested table pushed later becomes blocks[1].
  t.rows[0].cells[0].blocks = {Block::shared(inspect_para(text))};
  return t;
}

// The paragraph mark stays visible in each case, so no item counts as whole. Stretches that touch
// are joined even when their other formatting differs, and a visible gap splits them.
TEST(HiddenText, RangesOfAParagraph) {
  struct Case {
    const char* name;
    // Called inside the loop, after the trace is set, so a failed check while building the
    // paragraph is reported with its case name.
    std::function<Paragraph()> make;
    std::vector<std::tuple<std::uint64_t, std::uint64_t, bool>> items;
  };
  const Case cases[] = {
      {"runs hidden, mark not: one item over the text",
       [] {
         Paragraph p = inspect_para("secret");
         inspect_hide(p, 0, 6);
         return p;
       },
       {{0, 6, false}}},
      {"two adjacent hidden runs give one item",
       [] {
         Paragraph p = inspect_para("abcdef");
         inspect_hide(p, 1, 3);
         // Overlaps the first range and adds bold, which leaves neighbouring hidden runs with
         // different properties. The finder must still report one item from 1 to 5.
         EXPECT_TRUE(p.format_range(2, 5, [](CharProps& c) {
           c.hidden = true;
           c.bold = true;
         }));
         return p;
       },
       {{1, 5, false}}},
      {"two hidden runs apart give two",
       [] {
         Paragraph p = inspect_para("abcdef");
         inspect_hide(p, 0, 1);
         inspect_hide(p, 4, 6);
         return p;
       },
       {{0, 1, false}, {4, 6, false}}},
      {"a hidden stretch of bookmark markers only gives nothing",
       [] {
         Paragraph p = inspect_para("ab");
         // The end goes in first and the start then pushes it right, both at offset 1. The text
         // becomes "a", start, end, "b", with the two markers on bytes 1 to 7.
         EXPECT_TRUE(p.insert_object(1, InlineObject::BookmarkEnd{"m"}, {}));
         EXPECT_TRUE(p.insert_object(1, InlineObject::BookmarkStart{"m"}, {}));
         inspect_hide(p, 1, 7);
         return p;
       },
       {}},
      {"a hidden stretch with a note reference counts",
       [] {
         Paragraph p = inspect_para("ab");
         // Same layout as the bookmark case with a different object. A note reference is content
         // of its own, so its three bytes are reported although there is no text around it.
         EXPECT_TRUE(p.insert_object(1, InlineObject::NoteRef{NoteKind::Footnote, 9, ""}, {}));
         inspect_hide(p, 1, 4);
         return p;
       },
       {{1, 4, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = inspect_doc({Block(c.make()), Block(inspect_para("after"))});
    std::vector<std::tuple<std::uint64_t, std::uint64_t, bool>> got;
    for (const auto& item : hidden_text_ranges(doc)) got.emplace_back(item.start, item.end, item.whole);
    EXPECT_EQ(got, c.items);
  }
}

// With text and mark both hidden, the item covers the whole paragraph. An empty one counts too,
// since its mark can go, except when it is the last block or ends a section. With text, both of
// those are still reported.
TEST(HiddenText, WholeParagraphs) {
  struct Case {
    const char* name;
    std::vector<Block> blocks;
    std::vector<std::tuple<std::uint32_t, std::uint64_t, bool>> items;  // block, end, whole
  };
  Paragraph with_section = inspect_hidden_para("sect");
  // Section properties on a paragraph make it the end of a section, so its mark holds more than a
  // line break.
  with_section.section = SectionProps{};
  Paragraph empty_with_section = inspect_hidden_para("");
  empty_with_section.section = SectionProps{};
  std::vector<Case> cases;
  cases.push_back({"an empty hidden paragraph between visible ones",
                   {Block(inspect_para("a")), Block(inspect_hidden_para("")), Block(inspect_para("b"))},
                   {{1, 0, true}}});
  cases.push_back({"the same as the last block gives nothing",
                   {Block(inspect_para("a")), Block(inspect_hidden_para(""))},
                   {}});
  cases.push_back({"a hidden last paragraph with text", {Block(inspect_para("a")), Block(inspect_hidden_para("zz"))},
                   {{1, 2, true}}});
  cases.push_back({"a section end with text",
                   {Block(with_section), Block(inspect_para("b"))},
                   {{0, 4, true}}});
  cases.push_back({"an empty section end gives nothing",
                   {Block(empty_with_section), Block(inspect_para("b"))},
                   {}});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = inspect_doc(std::move(c.blocks));
    std::vector<std::tuple<std::uint32_t, std::uint64_t, bool>> got;
    // The blocks sit directly in the body, so the last step of the path is the block's index.
    for (const auto& item : hidden_text_ranges(doc)) got.emplace_back(item.path.back(), item.end, item.whole);
    EXPECT_EQ(got, c.items);
  }
}

TEST(HiddenText, BlockTextAndMarkingStopAtTheDepthLimit) {
  // 17 levels of tables, each cell holding its level's text and the next table.
  Table inner = inspect_table("17");
  // Built from the inside out: each round wraps the table so far in a new cell, behind that
  // level's number. Level 1 ends up outermost at depth 0, which puts level 17 at depth 16.
  for (int level = 16; level >= 1; --level) {
    Table t = inspect_table(std::to_string(level));
    t.rows[0].cells[0].blocks.push_back(Block::shared(std::move(inner)));
    inner = std::move(t);
  }
  const Block top(std::move(inner));
  std::string want;
  // Blocks in a cell are joined by tabs, so the text reads 1, tab, 2 and so on up to 16.
  for (int level = 1; level <= 16; ++level) want += (level > 1 ? "\t" : "") + std::to_string(level);
  want += "\t";  // the table at depth 16 gives no text
  EXPECT_EQ(block_text(top, 0), want);
  const Block marked = mark_block(top, [](CharProps& c) { c.del = 1; }, 0);
  const Block* b = &marked;
  for (int level = 1; level <= 17; ++level) {
    const Paragraph* p = b->table()->rows[0].cells[0].blocks[0]->para();
    ASSERT_TRUE(p);
    // Level 17 lies past the limit. It must come through still in place but without the deletion
    // mark.
    EXPECT_EQ(p->runs[0].props->del.has_value(), level <= 16) << level;
    // The innermost cell has no second block, so the walk stops before reading one.
    if (level < 17) b = b->table()->rows[0].cells[0].blocks[1].get();
  }
}

TEST(HiddenText, Rows) {
  // The é takes two bytes, so "aé" is bytes 0 to 3 and offset 2 falls inside the character. A
  // range that ends there gives empty text, not half a character. Reversed and empty ranges do the
  // same, as does a part number the document doesn't have.
  Document doc = inspect_doc({Block(inspect_para("aé b"))});
  const std::uint32_t note = doc.add_part_id(PartKind::footnote, {Block::shared(inspect_para("note"))});
  expect_calls<const char*, HiddenTextItem, JsonValue>(
      [&](const char*, const HiddenTextItem& item) { return hidden_text_row(item, doc); }, {
      {"body", {StoryRef::body(), {0}, 0, 3, false}, inspect_J(R"({"story": "body", "text": "aé"})")},
      {"footnote", {StoryRef::of_part(note), {0}, 1, 3, false},
       JsonValue{{"story", "footnote"}, {"text", "ot"}, {"part", note}}},
      {"unknown part", {StoryRef::of_part(77), {0}, 0, 1, false},
       inspect_J(R"({"story": "unknown", "text": "", "part": 77})")},
      {"ends inside a character", {StoryRef::body(), {0}, 0, 2, false}, inspect_J(R"({"story": "body", "text": ""})")},
      {"starts after it ends", {StoryRef::body(), {0}, 3, 1, false}, inspect_J(R"({"story": "body", "text": ""})")},
      {"empty", {StoryRef::body(), {0}, 1, 1, false}, inspect_J(R"({"story": "body", "text": ""})")},
  });
}

TEST(Inspector, ReportWithoutRemoval) {
  Paragraph p = inspect_para("visible secret");
  inspect_hide(p, 8, 14);
  // The value 0 is still a set insertion mark, as the field is optional, so this stretch counts as
  // one revision.
  ASSERT_TRUE(p.format_range(0, 7, [](CharProps& c) { c.ins = 0; }));
  Document doc = inspect_doc({Block(std::move(p)), Block(inspect_para("end"))});
  doc.core.creator = "Ann";
  doc.core.title = "T";
  // No section refers to these two parts, yet the report counts both under "headers".
  doc.add_part_id(PartKind::header, {Block::shared(inspect_para("h"))});
  doc.add_part_id(PartKind::footer, {Block::shared(inspect_para("f"))});
  Session s(std::move(doc));
  ASSERT_TRUE(s.execute("review.newComment", inspect_J(R"({"text": "note"})")));
  // A copy taken after the comment is added, so the last check isolates what the inspection itself
  // did to the body.
  const Document before = s.document();
  auto r = s.execute("file.inspect", JsonValue::object());
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(*r, inspect_J(R"({
    "found": {"comments": 1, "revisions": 1, "properties": true, "hiddenText": true, "hiddenCount": 1,
              "hidden": [{"story": "body", "text": "secret"}], "truncated": false, "unsupported": [],
              "headers": 2},
    "removed": [], "residual": [], "removedNotes": []})")) << r->dump();
  EXPECT_EQ(s.document().story_text(StoryRef::body()), before.story_text(StoryRef::body()));
}

// A note goes with its last reference. The first footnote is referred to from hidden text alone,
// so its part is removed and its text reported. The second also has a visible reference in block
// 0, so it outlives the removal of the hidden one.
TEST(Inspector, RemovesHiddenTextAndItsNotes) {
  // Block 0: a hidden stretch with a footnote reference; block 1 a hidden
  // paragraph between two tables; block 3 a whole hidden paragraph; the
  // last block hidden too.
  Paragraph first = inspect_para("keep gone");
  ASSERT_TRUE(first.insert_object(9, InlineObject::NoteRef{NoteKind::Footnote, 0, ""}, {}));
  Document doc;
  // The object marker and the trailing space are there to be stripped: the report gives "Lone
  // note", with both inner spaces kept.
  const std::uint32_t lone = doc.add_part_id(PartKind::footnote, {Block::shared(inspect_para("Lone \uFFFC note "))});
  const std::uint32_t shared_note = doc.add_part_id(PartKind::footnote, {Block::shared(inspect_para("Shared"))});
  // Swaps in the real part number while this is still the paragraph's one object. The next
  // insertion at offset 0 adds another in front of it.
  first.objects[0] = InlineObject::NoteRef{NoteKind::Footnote, lone, ""};
  ASSERT_TRUE(first.insert_object(0, InlineObject::NoteRef{NoteKind::Footnote, shared_note, ""}, {}));
  // The paragraph is now marker, "keep gone", marker, 15 bytes in all. Skipping 3 for the first
  // marker and 4 for "keep" hides bytes 7 to 15.
  inspect_hide(first, 3 + 4, first.text.size());  // " gone" and the lone reference
  Paragraph shared_ref = inspect_para("x");
  ASSERT_TRUE(shared_ref.insert_object(1, InlineObject::NoteRef{NoteKind::Footnote, shared_note, ""}, {}));
  inspect_hide(shared_ref, 1, 4);
  doc.body.clear();
  doc.body.push_back(Block::shared(std::move(first)));
  doc.body.push_back(Block::shared(inspect_table("t1")));
  doc.body.push_back(Block::shared(inspect_hidden_para("between")));
  doc.body.push_back(Block::shared(inspect_table("t2")));
  doc.body.push_back(Block::shared(inspect_hidden_para("whole")));
  doc.body.push_back(Block::shared(inspect_para("plain")));
  doc.body.push_back(Block::shared(std::move(shared_ref)));
  doc.body.push_back(Block::shared(inspect_hidden_para("last")));
  Session s(std::move(doc));
  auto r = s.execute("file.inspect", inspect_J(R"({"remove": ["hidden", "nothing", 3]})"));
  ASSERT_TRUE(r) << r.error().display();
  // The unknown word is echoed with the real one, while the number is skipped without an error.
  EXPECT_EQ((*r)["removed"], inspect_J(R"(["hidden", "nothing"])"));
  EXPECT_EQ((*r)["residual"], JsonValue::array());
  EXPECT_EQ((*r)["removedNotes"], (JsonValue{JsonValue{{"kind", "footnote"}, {"part", lone}, {"text", "Lone  note"}}}));
  EXPECT_FALSE(s.document().parts.contains(lone));
  EXPECT_TRUE(s.document().parts.contains(shared_note));
  const auto& body = s.document().body;
  // Of the eight blocks just "whole" disappears. The hidden paragraph between the tables and the
  // last one are emptied but stay as blocks.
  ASSERT_EQ(body.size(), 7u);  // the whole paragraph went with its mark
  EXPECT_EQ(body[0]->para()->text, "\uFFFCkeep");
  EXPECT_EQ(body[2]->para()->text, "");  // kept between the tables
  EXPECT_EQ(body[4]->para()->text, "plain");
  EXPECT_EQ(body[5]->para()->text, "x");
  EXPECT_EQ(body[6]->para()->text, "");  // the last block stays
  // One undo step brings it all back.
  ASSERT_TRUE(s.undo_step());
  // The whole removal is a single undo step, so the block and the footnote part return together.
  EXPECT_EQ(s.document().body.size(), 8u);
  EXPECT_TRUE(s.document().parts.contains(lone));
}

TEST(Inspector, ManyHiddenStretchesAreCut) {
  std::string text;
  for (int i = 0; i < 1200; ++i) text += "ab ";
  Paragraph p = inspect_para(text);
  // Each group of three bytes hides "ab" and leaves its space visible, so the 1200 stretches can't
  // join into one.
  for (std::uint64_t i = 0; i < 1200; ++i) inspect_hide(p, i * 3, i * 3 + 2);
  Session s(inspect_doc({Block(std::move(p)), Block(inspect_para("end"))}));
  auto r = s.execute("file.inspect", JsonValue::object());
  ASSERT_TRUE(r);
  // The count covers all 1200 stretches while the list stops at 1000, and the truncated flag marks
  // the difference.
  EXPECT_EQ((*r)["found"]["hiddenCount"], 1200);
  EXPECT_EQ((*r)["found"]["hidden"].size(), 1000u);
  EXPECT_EQ((*r)["found"]["truncated"], true);
}

TEST(Inspector, TableStylesThatHideAreOnlyReported) {
  Document doc;
  Style style = Style::builtin_table("HideHead", "Hide Head", TableStyleParts{});
  // The style hides the text, and the run in the cell carries no hidden flag of its own. Clearing
  // it would mean changing the style, so the finding is reported and the cell left as it is.
  style.table->header_chr.hidden = true;
  doc.styles.mut().insert_or_replace(style);
  Table t = inspect_table("cell");
  t.props.style = "HideHead";
  doc.body.clear();
  doc.body.push_back(Block::shared(std::move(t)));
  doc.body.push_back(Block::shared(inspect_para("")));
  Session s(std::move(doc));
  auto r = s.execute("file.inspect", inspect_J(R"({"remove": ["hidden"]})"));
  ASSERT_TRUE(r) << r.error().display();
  const JsonValue finding = inspect_J(R"({"story": "body", "object": "table", "style": "HideHead",
      "reason": "text hidden by a table style isn't inspected or removed"})");
  EXPECT_EQ((*r)["found"]["unsupported"], JsonValue{finding});
  // The finding appears again as residual although removal was requested, which tells the caller
  // that hidden text remains.
  EXPECT_EQ((*r)["residual"], JsonValue{finding});
  EXPECT_EQ(s.document().body[0]->table()->rows[0].cells[0].blocks[0]->para()->text, "cell");
}

TEST(Inspector, OtherRemovalsRunTheirCommands) {
  Document doc = Document::from_plain_text("Some text here.");
  doc.core = CoreProps{.title = "Kept", .subject = "s", .creator = "Ann", .keywords = "k", .description = "d",
                       .category = "c", .last_modified_by = "Bob", .created = "2020", .modified = "2021",
                       .revision = 4};
  Session s(std::move(doc));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.execute("review.newComment", inspect_J(R"({"text": "c"})")));
  ASSERT_TRUE(s.execute("review.trackChanges", inspect_J(R"({"value": true})")));
  // Typed with tracking on, so it is recorded as the document's one insertion.
  ASSERT_TRUE(s.execute("text.insert", inspect_J(R"({"text": "new "})")));
  auto r = s.execute("file.inspect", inspect_J(R"({"remove": ["comments", "revisions", "properties"]})"));
  ASSERT_TRUE(r) << r.error().display();
  // The counts describe the document before the removals, even though the reply comes after them.
  EXPECT_EQ((*r)["found"]["comments"], 3);
  EXPECT_EQ((*r)["found"]["revisions"], 1);
  EXPECT_TRUE(s.document().comments.empty());
  // The title survives, and each of the other properties goes back to its default.
  EXPECT_EQ(s.document().core, CoreProps{.title = "Kept"});
  for (const IndexPath& path : s.document().paragraph_paths(StoryRef::body())) {
    for (const word::Run& run : s.document().paragraph_at_path(StoryRef::body(), path)->runs) {
      // Accepting or rejecting would both clear the mark, so this checks that no run is still
      // tracked, not what became of the text.
      EXPECT_FALSE(run.props->ins);
    }
  }
}

TEST(Inspector, RemovingHeadersTakesOffTheHeaderAndFooterOfThePages) {
  Session s(Document::from_plain_text("Body text."));
  ASSERT_TRUE(s.execute("insert.createHeader", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.insert", inspect_J(R"({"text": "head"})")));
  // Leaving the header matters: the next command has to start from the body. The same command also
  // closes the footer further down.
  ASSERT_TRUE(s.execute("insert.closeHeader", JsonValue::object()));
  ASSERT_TRUE(s.execute("insert.createFooter", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.insert", inspect_J(R"({"text": "foot"})")));
  ASSERT_TRUE(s.execute("insert.closeHeader", JsonValue::object()));
  auto before = s.execute("file.inspect", JsonValue::object());
  ASSERT_TRUE(before);
  EXPECT_GE((*before)["found"]["headers"].get<int>(), 2);
  auto r = s.execute("file.inspect", inspect_J(R"({"remove": ["headers"]})"));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ((*r)["removed"], inspect_J(R"(["headers"])"));
  auto layout = s.layout();
  ASSERT_FALSE(layout->pages.empty());
  // The layout is fetched after the removal. An unset part number means the page shows no header
  // or footer.
  EXPECT_FALSE(layout->pages[0].header_part);
  EXPECT_FALSE(layout->pages[0].footer_part);
  EXPECT_EQ(s.document().story_text(StoryRef::body()), "Body text.");
}

}  // namespace
}  // namespace tavix::word
