// The editing primitives: text, deletion, splitting, blocks, objects,
// copies and pastes, formatting; undo snapshots through copy-on-write.
#include <gtest/gtest.h>

#include "word/doc/tests/doc_builders.h"

namespace tavix::word {
namespace {

using namespace testing;

// Lists the top-level blocks of the body, with a fixed word in place of a table. Text inside cells
// does not show up here and has to be read by its path.
std::vector<std::string> body_texts(const Document& d) {
  std::vector<std::string> out;
  for (const SharedBlock& b : d.body) out.push_back(b->is_para() ? b->para()->text : std::string("<table>"));
  return out;
}

using Texts = std::vector<std::string>;

TEST(InsertText, AdvancesAndRejectsBadOffsets) {
  // Offsets count bytes. The euro sign takes three bytes in UTF-8, so this text is five bytes long
  // and its character boundaries are 0, 1, 2 and 5.
  Document d = doc_of({SP("ab\xE2\x82\xAC")});
  const Document snapshot = d;
  auto r = d.insert_text(at({0}, 2), "xy", CharProps{});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, at({0}, 4));
  EXPECT_EQ(text_at(d, StoryRef::body(), {0}), "abxy\xE2\x82\xAC");
  EXPECT_EQ(text_at(snapshot, StoryRef::body(), {0}), "ab\xE2\x82\xAC");
  // A changed paragraph must carry a different revision from the one in the snapshot, so that the
  // two states can be told apart without comparing text.
  EXPECT_NE(d.body[0]->para()->rev, snapshot.body[0]->para()->rev);

  const Document before = d;
  // The text is now "abxy" plus the euro sign in bytes 4 to 6, so offset 5 falls inside a
  // character. Offset 99 lies past the end and gives the same kind of error.
  EXPECT_EQ(d.insert_text(at({0}, 5), "q", CharProps{}).error(), EditError::bad_offset(5));
  EXPECT_EQ(d.insert_text(at({0}, 99), "q", CharProps{}).error(), EditError::bad_offset(99));
  EXPECT_EQ(d.insert_text(at({3}, 0), "q", CharProps{}).error(), EditError::no_paragraph({3}));
  EXPECT_EQ(d.insert_text({StoryRef::of_part(2), {0}, 0}, "q", CharProps{}).error(),
            EditError::no_story(StoryRef::of_part(2)));
  EXPECT_EQ(d.body[0], before.body[0]);  // the failures copied nothing
  // Object markers in typed text are dropped: the position moves by what was stored.
  EXPECT_EQ(d.insert_text(at({0}, 0), "a\xEF\xBF\xBC", CharProps{})->off, 1u);
  EXPECT_DOC_OK(d);
}

TEST(DeleteRange, OneParagraphAndEqualPositions) {
  Document d = doc_of({SP("abcdefg")});
  // Equal positions come back as they are, before any lookup.
  EXPECT_EQ(d.delete_range(at({0}, 3), at({0}, 3)).value(), at({0}, 3));
  EXPECT_EQ(d.delete_range(at({9}, 3), at({9}, 3)).value(), at({9}, 3));  // not even resolved
  // The ends may come in either order. Bytes 2 to 5, "cde", go, and the result is the earlier
  // position, not the one passed first.
  EXPECT_EQ(d.delete_range(at({0}, 5), at({0}, 2)).value(), at({0}, 2));
  EXPECT_EQ(text_at(d, StoryRef::body(), {0}), "abfg");
  EXPECT_DOC_OK(d);
}

TEST(DeleteRange, ErrorsChangeNothing) {
  Document d = doc_of({SP("a\xE2\x82\xAC"), SP("b")});
  // The header part exists, so an error for a range that reaches into it must come from crossing
  // stories and not from a missing story.
  d.parts[1] = Part{PartKind::header, {SP("h")}, {}};
  const Document before = d;
  struct Case {
    Pos a, b;
    std::string text;
  } cases[] = {
      {at({0}, 0), {StoryRef::of_part(1), {0}, 0}, "range spans stories"},
      {at({0}, 0), {StoryRef::of_part(1), {0}, 0}, "range spans stories"},
      {at({0}, 0), at({5}, 0), "no paragraph at 5"},
      {at({0}, 2), at({1}, 0), "offset 2 is not a character boundary in the paragraph"},
      {at({0}, 0), at({1}, 7), "offset 7 is not a character boundary in the paragraph"},
  };
  // Offset 2 in the first paragraph lies inside the euro sign, and offset 7 lies past the end of
  // "b". Both ends have to be checked before anything is cut, or a bad second end would leave the
  // first paragraph already shortened.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = d.delete_range(c.a, c.b);
    ASSERT_FALSE(r);
    EXPECT_EQ(edit_error_text(r.error()), c.text);
    EXPECT_EQ(d.body[0], before.body[0]);
    EXPECT_EQ(d.body[1], before.body[1]);
  }
}

// The cut keeps "head" from block 1 and "tail" from block 4 and joins them, while "two" and the
// table between them go. The merged paragraph takes its style from the start and its section mark
// from the end, since the text after the cut still closes that section.
TEST(DeleteRange, AcrossParagraphsAndATableKeepsStartPropsAndEndSection) {
  Paragraph first = P("head-of-one");
  first.props.mut().style = "Heading1";
  Paragraph last = P("four-tail");
  last.props.mut().style = "Quote";
  last.section = SectionProps{};
  last.section.mut().page_w = 500;
  Document d = doc_of({SP("zero"), Block::shared(first), SP("two"), ST({{{"cell"}}}), Block::shared(last), SP("five")});
  // Holds the document as it was, to show that joining and removing blocks does not reach through
  // to an earlier copy.
  const Document snapshot = d;
  auto r = d.delete_range(at({1}, 4), at({4}, 5));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, at({1}, 4));
  EXPECT_EQ(body_texts(d), (Texts{"zero", "headtail", "five"}));
  const Paragraph& merged = *d.body[1]->para();
  EXPECT_EQ(merged.props->style, "Heading1");
  ASSERT_TRUE(merged.section);
  EXPECT_EQ(merged.section->page_w, 500);
  EXPECT_EQ(body_texts(snapshot), (Texts{"zero", "head-of-one", "two", "<table>", "four-tail", "five"}));
  EXPECT_DOC_OK(d);
}

// Two section marks vanish in the cut, and "ccc" has no mark of its own, so the text left over
// belongs to the document's last section. Header slots that section has not set are filled from
// the removed marks: first from b (12), even from b (13). The 11 from a comes too late for a slot
// already filled. The footer 5 was set before and stays.
TEST(DeleteRange, RemovedSectionMarksLendTheirHeaders) {
  Paragraph a = P("aaa");
  a.section = SectionProps{};
  a.section.mut().headers.first = 11;
  Paragraph b = P("bbb");
  b.section = SectionProps{};
  b.section.mut().headers.first = 12;
  b.section.mut().headers.even = 13;
  Document d = doc_of({Block::shared(a), Block::shared(b), SP("ccc")});
  d.last_section.footers.default_ = 5;
  ASSERT_TRUE(d.delete_range(at({0}, 1), at({2}, 1)));
  EXPECT_EQ(body_texts(d), (Texts{"acc"}));
  EXPECT_FALSE(d.body[0]->para()->section);
  // The later removed mark is applied first, so its first-page header wins.
  EXPECT_EQ(d.last_section.headers.first, 12u);
  EXPECT_EQ(d.last_section.headers.even, 13u);
  EXPECT_EQ(d.last_section.footers.default_, 5u);
}

// A path into a table reads block, row, cell, block within the cell, so {3, 0, 1, 0} is the first
// paragraph of the second cell. The range ends inside the table, so nothing is joined: "two" stays
// as an empty paragraph, the first cell is emptied, "bcd" loses its first byte, and "e" after the
// end is untouched.
TEST(DeleteRange, IntoATableCellEmptiesButKeepsTheTable) {
  Document d = doc_of({SP("zero"), SP("one-x"), SP("two"), ST({{{"a"}, {"bcd", "e"}}}), SP("four")});
  auto r = d.delete_range(at({1}, 3), at({3, 0, 1, 0}, 1));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, at({1}, 3));
  EXPECT_EQ(body_texts(d), (Texts{"zero", "one", "", "<table>", "four"}));
  EXPECT_EQ(text_at(d, StoryRef::body(), {3, 0, 0, 0}), "");
  EXPECT_EQ(text_at(d, StoryRef::body(), {3, 0, 1, 0}), "cd");
  EXPECT_EQ(text_at(d, StoryRef::body(), {3, 0, 1, 1}), "e");
  EXPECT_DOC_OK(d);
}

// Here the range starts at the very beginning of the table and ends outside it, so the table is
// covered completely and goes away. The position returned can't point into the removed cell; it
// moves to the paragraph at {2}, which is what remains of "four" and still carries its section
// mark.
TEST(DeleteRange, FromTableStartRemovesTheTableAndJoins) {
  Paragraph four = P("four");
  four.section = SectionProps{};
  four.section.mut().page_w = 321;
  Document d = doc_of({SP("zero"), SP("one"), ST({{{"a"}, {"b"}}, {{"c"}, {"d"}}}), SP("three"), Block::shared(four),
                       SP("five")});
  auto r = d.delete_range(at({2, 0, 0, 0}, 0), at({4}, 4));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, at({2}, 0));
  EXPECT_EQ(body_texts(d), (Texts{"zero", "one", "", "five"}));
  ASSERT_TRUE(d.body[2]->para()->section);
  EXPECT_EQ(d.body[2]->para()->section->page_w, 321);
  EXPECT_DOC_OK(d);
}

// Start and end lie in different cells, which can't be merged without breaking the grid. In
// reading order "def" is cut to "d", "ghi" is emptied and "jkl" is cut to "l". "abc" comes before
// the start and stays.
TEST(DeleteRange, BetweenCellsOfOneTableOnlyEmpties) {
  Document d = doc_of({ST({{{"abc"}, {"def"}}, {{"ghi"}, {"jkl"}}}), SP("")});
  auto r = d.delete_range(at({0, 0, 1, 0}, 1), at({0, 1, 1, 0}, 2));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, at({0, 0, 1, 0}, 1));
  // Cells are separated by a tab and rows by a line break, so the tab right after the first break
  // shows the emptied cell. The last break leads to the empty paragraph after the table.
  EXPECT_EQ(d.story_text(StoryRef::body()), "abc\td\n\tl\n");
  EXPECT_DOC_OK(d);
}

// An object stands in the text as a three-byte marker. After both inserts the start marker fills
// bytes 1 to 3, "bcd" 4 to 6, the end marker 7 to 9, then "e" at 10 and "f" at 11.
TEST(DeleteRange, ControlMarkersWhosePartnerIsOutsideSurvive) {
  ContentControl cc;
  cc.tag = "t";
  InlineObject start(InlineObject::ControlStart{Boxed<ContentControl>::make(cc)});
  Document d = doc_of({SP("abcdef")});
  ASSERT_TRUE(d.insert_object(at({0}, 1), start, CharProps{}));           // a S bcdef
  ASSERT_TRUE(d.insert_object(at({0}, 7), InlineObject::ControlEnd{}, CharProps{}));  // a S bcd E ef
  // A range holding only the end marker: the text goes, the marker stays.
  ASSERT_TRUE(d.delete_range(at({0}, 6), at({0}, 11)));
  // The literal is split because b, c and f are hex digits and would otherwise be read as part of
  // the \xBC escape.
  EXPECT_EQ(text_at(d, StoryRef::body(), {0}), "a\xEF\xBF\xBC" "bc\xEF\xBF\xBC" "f");
  EXPECT_EQ(d.body[0]->para()->objects.size(), 2u);
  // A range holding the whole control removes both markers.
  ASSERT_TRUE(d.delete_range(at({0}, 0), at({0}, 9)));
  EXPECT_EQ(text_at(d, StoryRef::body(), {0}), "f");
  EXPECT_TRUE(d.body[0]->para()->objects.empty());
  EXPECT_DOC_OK(d);
}

TEST(SplitParagraph, EndsAndSectionMark) {
  Paragraph p = P("abcd");
  p.section = SectionProps{};
  Document d = doc_of({Block::shared(p), SP("z")});
  // Splitting at the end is allowed and makes an empty second paragraph. The section mark moves to
  // that second half, because a mark closes its section and must stay behind the text it covers.
  EXPECT_EQ(d.split_paragraph(at({0}, 4)).value(), at({1}, 0));
  EXPECT_EQ(body_texts(d), (Texts{"abcd", "", "z"}));
  EXPECT_FALSE(d.body[0]->para()->section);
  EXPECT_TRUE(d.body[1]->para()->section);
  // Splitting at offset 0 leaves the empty paragraph in front. The position returned is the start
  // of the second half, whichever end was split.
  EXPECT_EQ(d.split_paragraph(at({0}, 0)).value(), at({1}, 0));
  EXPECT_EQ(body_texts(d), (Texts{"", "abcd", "", "z"}));
  EXPECT_EQ(d.split_paragraph(at({1}, 2)).value(), at({2}, 0));
  EXPECT_EQ(body_texts(d), (Texts{"", "ab", "cd", "", "z"}));

  Document e = doc_of({SP("\xE2\x82\xAC")});
  const Document before = e;
  // Offset 1 lies inside the three bytes of the euro sign, so the split is refused and the block
  // stays as it was.
  EXPECT_EQ(e.split_paragraph(at({0}, 1)).error(), EditError::bad_offset(1));
  EXPECT_EQ(e.body[0], before.body[0]);
  EXPECT_DOC_OK(d);
}

TEST(Blocks, InsertRemoveAndRefill) {
  Document d = doc_of({SP("a"), ST({{{"x"}}})});
  // The table was the last block, so this adds an empty paragraph at index 2.
  d.ensure_trailing_paragraph();
  // Index 3 equals the number of blocks, so the block is appended. With four blocks in place,
  // index 5 is beyond that and gives an error.
  ASSERT_TRUE(d.insert_block(StoryRef::body(), {3}, Block(P("end"))));
  EXPECT_EQ(d.insert_block(StoryRef::body(), {5}, Block(P("no"))).error(), EditError::no_paragraph({5}));
  EXPECT_EQ(body_texts(d), (Texts{"a", "<table>", "", "end"}));

  // Removing the only block of a cell leaves an empty paragraph there.
  auto removed = d.remove_block(StoryRef::body(), {1, 0, 0, 0});
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->para()->text, "x");
  EXPECT_EQ(text_at(d, StoryRef::body(), {1, 0, 0, 0}), "");
  EXPECT_EQ(d.remove_block(StoryRef::body(), {9}).error(), EditError::no_paragraph({9}));

  // Removing the paragraphs after a table refills the body.
  ASSERT_TRUE(d.remove_block(StoryRef::body(), {3}));
  // The later paragraph went first, so index 2 still names the same block. Now the table would
  // come last, and a fresh empty paragraph is put behind it, so the list looks as it did before
  // this call.
  ASSERT_TRUE(d.remove_block(StoryRef::body(), {2}));
  EXPECT_EQ(body_texts(d), (Texts{"a", "<table>", ""}));

  // A shared block comes back as a copy and stays with its other holder.
  const Document snapshot = d;
  auto copy = d.remove_block(StoryRef::body(), {0});
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->para()->text, "a");
  EXPECT_EQ(text_at(snapshot, StoryRef::body(), {0}), "a");

  // An empty list of blocks does not leave an empty body: one empty paragraph takes its place, so
  // a position in the story still has something to point at.
  EXPECT_TRUE(d.set_story_blocks(StoryRef::body(), {}));
  EXPECT_EQ(body_texts(d), (Texts{""}));
  auto err = d.set_story_blocks(StoryRef::of_part(3), {});
  ASSERT_FALSE(err);
  EXPECT_EQ(edit_error_text(err.error()), "no story Part(3)");
  EXPECT_DOC_OK(d);
}

TEST(InsertObject, AtTheEnd) {
  Document d = doc_of({SP("abc")});
  // The position moves from 3 to 6, the width of the marker in bytes, so typing on continues
  // behind the object.
  EXPECT_EQ(d.insert_object(at({0}, 3), InlineObject::BookmarkStart{"b"}, CharProps{}).value(), at({0}, 6));
  EXPECT_EQ(d.insert_object(at({0}, 99), InlineObject::BookmarkStart{"c"}, CharProps{}).error(),
            EditError::bad_offset(99));
  EXPECT_EQ(d.body[0]->para()->objects.size(), 1u);
  EXPECT_DOC_OK(d);
}

TEST(CopyRange, SameListCutsEndsAndKeepsTables) {
  Paragraph last = P("three");
  last.section = SectionProps{};
  Document d = doc_of({SP("zero"), SP("one"), ST({{{"t"}}}), Block::shared(last)});
  // The ends are given in reverse. "one" is cut at its front and "three" at its back, and the
  // table between them is copied as a table. The last piece has no section mark because the range
  // stops before the end of its paragraph.
  const Fragment f = d.copy_range(at({3}, 2), at({1}, 1));
  ASSERT_EQ(f.blocks.size(), 3u);
  EXPECT_EQ(f.blocks[0].para()->text, "ne");
  EXPECT_TRUE(f.blocks[1].is_table());
  EXPECT_EQ(f.blocks[2].para()->text, "th");
  EXPECT_FALSE(f.blocks[2].para()->section);
  // With the range reaching from start to end of the paragraph, the section mark comes along.
  const Fragment whole = d.copy_range(at({3}, 0), at({3}, 5));
  ASSERT_EQ(whole.blocks.size(), 1u);
  EXPECT_TRUE(whole.blocks[0].para()->section);

  // The range ends inside a cell, so the text of the cell is copied as a plain paragraph and not
  // as part of a table.
  const Fragment into_cell = d.copy_range(at({1}, 1), at({2, 0, 0, 0}, 1));
  ASSERT_EQ(into_cell.blocks.size(), 2u);
  EXPECT_EQ(into_cell.blocks[1].para()->text, "t");
  // A range across two stories gives an empty fragment; copying has no error to return.
  EXPECT_TRUE(d.copy_range(at({0}, 0), {StoryRef::of_part(1), {0}, 0}).blocks.empty());
}

TEST(CopyRange, DropsControlStartWhoseEndIsOutside) {
  ContentControl cc;
  Document d = doc_of({SP("abcdef")});
  ASSERT_TRUE(d.insert_object(at({0}, 1), InlineObject::ControlStart{Boxed<ContentControl>::make(cc)}, CharProps{}));
  ASSERT_TRUE(d.insert_object(at({0}, 6), InlineObject::ControlEnd{}, CharProps{}));
  // The start marker fills bytes 1 to 3 and the end marker begins at 6. The range up to 5 holds
  // "a", the start marker and "b", so the start would be pasted without its end and is left out of
  // the copy, together with its object.
  const Fragment f = d.copy_range(at({0}, 0), at({0}, 5));
  ASSERT_EQ(f.blocks.size(), 1u);
  EXPECT_EQ(f.blocks[0].para()->text, "ab");
  EXPECT_TRUE(f.blocks[0].para()->objects.empty());
}

TEST(InsertFragment, Shapes) {
  struct Case {
    const char* name;
    std::vector<Block> blocks;
    Texts want;
    Pos result;
  };
  Paragraph x = P("X");
  x.props.mut().style = "Xs";
  // The target "abcd" is cut at offset 2 in each case. Paragraphs at the edges of the fragment
  // melt into "ab" and "cd", while a table stands on its own between them. The position returned
  // is the end of what was pasted: 2 + 2 = 4 for "XY", behind "Y" when that was joined to "cd",
  // and the start of "cd" after a table.
  std::vector<Case> cases;
  cases.push_back({"one paragraph", {Block(P("XY"))}, {"abXYcd"}, at({0}, 4)});
  cases.push_back({"two paragraphs", {Block(x), Block(P("Y"))}, {"abX", "Ycd"}, at({1}, 1)});
  cases.push_back({"a table", {Block(T({{{"t"}}}))}, {"ab", "<table>", "cd"}, at({2}, 0)});
  cases.push_back({"paragraph table paragraph", {Block(P("X")), Block(T({{{"t"}}})), Block(P("Y"))},
                   {"abX", "<table>", "Ycd"}, at({2}, 1)});
  cases.push_back({"ends with a table", {Block(P("X")), Block(T({{{"t"}}}))}, {"abX", "<table>", "cd"}, at({2}, 0)});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Paragraph target = P("abcd");
    target.section = SectionProps{};
    Document d = doc_of({Block::shared(target)});
    // The target block is shared with this copy during the paste, and its text must still read
    // "abcd" afterwards.
    const Document snapshot = d;
    auto r = d.insert_fragment(at({0}, 2), Fragment{c.blocks, {}});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, c.result);
    EXPECT_EQ(body_texts(d), c.want);
    EXPECT_TRUE(d.body.back()->para()->section);  // the target's section mark ends up last
    EXPECT_EQ(body_texts(snapshot), (Texts{"abcd"}));
    EXPECT_DOC_OK(d);
  }
  // The first paragraph lends its properties to a target without any.
  Document d = doc_of({SP("abcd")});
  ASSERT_TRUE(d.insert_fragment(at({0}, 2), Fragment{{Block(x), Block(P("Y"))}, {}}));
  EXPECT_EQ(d.body[0]->para()->props->style, "Xs");

  Document e = doc_of({SP("abcd")});
  // An empty fragment returns the position as given without looking it up, so even the missing
  // paragraph 7 is no error. With text to insert the same position fails.
  EXPECT_EQ(e.insert_fragment(at({7}, 2), Fragment{}).value(), at({7}, 2));
  EXPECT_EQ(e.insert_fragment(at({7}, 2), Fragment::from_text("q")).error(), EditError::no_paragraph({7}));
}

TEST(InsertFragment, CopyThenPasteRoundTrip) {
  Document d = doc_of({SP("alpha"), ST({{{"c1"}, {"c2"}}}), SP("omega")});
  d.ensure_trailing_paragraph();
  const Fragment f = d.copy_range(at({0}, 0), at({2}, 5));
  // A new document already holds an empty paragraph at {0}, so the paste has a target. Since the
  // copied range ends at the end of "omega", the two stories must read the same afterwards.
  Document e;
  ASSERT_TRUE(e.insert_fragment(at({0}, 0), f));
  EXPECT_EQ(e.story_text(StoryRef::body()), d.story_text(StoryRef::body()));
  EXPECT_DOC_OK(e);
}

TEST(InsertFragment, TextBoxesAreCopiedPerPaste) {
  Document src;
  src.parts[7] = Part{PartKind::textBox, {SP("inside")}, {}};
  InlineObject::Shape shape;
  shape.story = 7;
  ASSERT_TRUE(src.insert_object(at({0}, 0), shape, CharProps{}));
  // The range covers just the three bytes of the marker. The copy also takes the text box story
  // along in the fragment's parts, without which the paste could not rebuild it.
  const Fragment f = src.copy_range(at({0}, 0), at({0}, 3));
  ASSERT_TRUE(f.parts.contains(7));

  Document d;
  ASSERT_TRUE(d.insert_fragment(at({0}, 0), f));
  // The same fragment goes in twice. Each paste needs a story of its own under a new id, or typing
  // in one text box would change the other as well.
  ASSERT_TRUE(d.insert_fragment(at({0}, 0), f));
  ASSERT_EQ(d.parts.size(), 2u);
  const auto& objs = d.body[0]->para()->objects;
  ASSERT_EQ(objs.size(), 2u);
  const auto s0 = objs[0].as<InlineObject::Shape>()->story;
  const auto s1 = objs[1].as<InlineObject::Shape>()->story;
  EXPECT_NE(s0, s1);
  EXPECT_EQ(text_at(d, StoryRef::of_part(*s0), {0}), "inside");

  // A shape whose story exists nowhere keeps no text box.
  InlineObject::Shape lost;
  lost.story = 99;
  Paragraph p;
  ASSERT_TRUE(p.insert_object(0, lost, CharProps{}));
  Document e;
  // The fragment holds no part 99 and neither does the target, so the reference is cleared and
  // does not dangle.
  ASSERT_TRUE(e.insert_fragment(at({0}, 0), Fragment{{Block(p)}, {}}));
  EXPECT_FALSE(e.body[0]->para()->objects[0].as<InlineObject::Shape>()->story);
}

TEST(Format, RangeAndMarkRule) {
  Document d = doc_of({SP("abc"), SP("def")});
  const CharChange bold = [](CharProps& c) { c.bold = true; };
  // Covers just "b", so the paragraph mark keeps its format. The next range takes in both
  // paragraphs from start to end, and then the marks follow the text.
  ASSERT_TRUE(d.format_range(at({0}, 1), at({0}, 2), bold));
  EXPECT_FALSE(d.body[0]->para()->mark->bold);
  ASSERT_TRUE(d.format_range(at({0}, 0), at({1}, 3), bold));
  EXPECT_EQ(d.body[0]->para()->mark->bold, true);
  EXPECT_EQ(d.body[1]->para()->mark->bold, true);

  // A link on a whole paragraph never stays on the mark.
  d.body[0] = SP("abc");
  Block::make_private(d.body[0]).para()->mark.mut().style = "Hyperlink";
  d.body[1] = SP("def");
  Block::make_private(d.body[1]).para()->mark.mut().style = "Other";
  const CharChange link = [](CharProps& c) {
    c.link = "https://example.invalid/";
    c.style = "Hyperlink";
  };
  ASSERT_TRUE(d.format_range(at({0}, 0), at({1}, 3), link));
  // The mark loses the link and the "Hyperlink" style that goes with it, while "Other" on the
  // second mark has nothing to do with the link and is kept.
  EXPECT_FALSE(d.body[0]->para()->mark->link);
  EXPECT_FALSE(d.body[0]->para()->mark->style);
  EXPECT_EQ(d.body[1]->para()->mark->style, "Other");

  // Offset 5 lies past the end of "abc" and is reported as such, though the ends are given in
  // reverse.
  EXPECT_EQ(d.format_range(at({0}, 5), at({0}, 1), bold).error(), EditError::bad_offset(5));
  EXPECT_DOC_OK(d);
}

TEST(Format, Paragraphs) {
  Document d = doc_of({SP("a"), SP("b"), SP("c")});
  const ParaChange center = [](ParaProps& p) { p.style = "Centered"; };
  // Changing paragraph properties must raise the revision too, although the text stays the same.
  const std::uint64_t rev = d.body[1]->para()->rev;
  ASSERT_TRUE(d.format_paragraphs(at({0}, 0), at({2}, 0), center));  // ends at the start of [2]: not selected
  EXPECT_EQ(d.body[0]->para()->props->style, "Centered");
  EXPECT_EQ(d.body[1]->para()->props->style, "Centered");
  EXPECT_FALSE(d.body[2]->para()->props->style);
  EXPECT_GT(d.body[1]->para()->rev, rev);
  // With both ends equal there is no range to end at the start of [2], so the paragraph holding
  // the position counts as selected.
  EXPECT_EQ(d.selected_paragraphs(at({2}, 0), at({2}, 0)), std::vector<IndexPath>{{2}});
  // Offset 3 lies past the end of "b", yet the paragraph is still found: here an offset out of
  // range is not an error.
  EXPECT_EQ(d.selected_paragraphs(at({1}, 3), at({2}, 0)), std::vector<IndexPath>{{1}});
}

TEST(Snapshots, ShareUnchangedBlocks) {
  Document d = doc_of({SP("a"), SP("b"), ST({{{"x"}, {"y"}}}), SP("c")});
  std::vector<Document> undo;
  for (int i = 0; i < 5; ++i) {
    // Taken before the insertion, so snapshot i holds i plus signs: none in the first, four in the
    // last, and five in the document itself.
    undo.push_back(d);
    ASSERT_TRUE(d.insert_text(at({1}, 0), "+", CharProps{}));
  }
  EXPECT_EQ(text_at(undo[0], StoryRef::body(), {1}), "b");
  EXPECT_EQ(text_at(undo[4], StoryRef::body(), {1}), "++++b");
  EXPECT_EQ(text_at(d, StoryRef::body(), {1}), "+++++b");
  for (const Document& u : undo) {
    // Blocks 0 and 2 were not edited and must still match in each snapshot, the table included.
    EXPECT_EQ(u.body[0], d.body[0]);
    EXPECT_EQ(u.body[2], d.body[2]);
  }
  // Restoring a snapshot gives back exactly the earlier document.
  d = undo[2];
  EXPECT_EQ(body_text(d), "a\n++b\nx\ty\nc");
}

}  // namespace
}  // namespace tavix::word
