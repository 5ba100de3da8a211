// The small shared rules: page numbers of a range, the first paragraph of
// a set of cells, revision ids in use, controls by name, the circle snap,
// list control entries, \t switch pairs and the selected paragraph text.
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/engine/detail/orderings.h"

namespace tavix::word {
namespace {

// The error quotes the whole range text, not just the side that failed. One leading plus is
// allowed and two aren't. A number too large for 64 bits counts as malformed, while one that
// merely exceeds the page count gets the message about a missing page.
TEST(Orderings, PageNumbers) {
  const auto bad = std::unexpected(std::string("`2-x` isn't a page or a range like 2-4"));
  expect_calls<const char*, std::uint64_t, std::expected<std::uint64_t, std::string>>(
      [&](const char* side, std::uint64_t pages) { return parse_page_number(side, "2-x", pages); }, {
      {"+3", 5, 3},
      {"5", 5, 5},
      {"0", 1, std::unexpected(std::string("page 0 doesn't exist; the document has 1 page"))},
      {"6", 5, std::unexpected(std::string("page 6 doesn't exist; the document has 5 pages"))},
      {"-", 5, bad},
      {"+", 5, bad},
      {"", 5, bad},
      {"3a", 5, bad},
      {"++3", 5, bad},
      {"99999999999999999999999", 5, bad},
  });
}

TEST(Orderings, FirstParagraphInCells) {
  // Paths in document order. Those starting with 1 belong to the table and go on with row, column
  // and paragraph in the cell.
  const std::vector<IndexPath> paths{{0}, {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 0, 0}, {1, 1, 0, 1}, {2}};
  // The cells are named in the wrong order on purpose: the paragraph in row 0 comes first in the
  // document and wins.
  EXPECT_EQ(first_paragraph_in_cells(paths, {1}, 1, {{1, 0}, {0, 1}}), (IndexPath{1, 0, 1, 0}));
  EXPECT_EQ(first_paragraph_in_cells(paths, {1}, 1, {{1, 0}}), (IndexPath{1, 1, 0, 0}));
  EXPECT_FALSE(first_paragraph_in_cells(paths, {1}, 1, {{5, 5}}));
  // Block 2 is a paragraph, so no path continues below it.
  EXPECT_FALSE(first_paragraph_in_cells(paths, {2}, 1, {{0, 0}}));
}

TEST(Orderings, RevisionIdsInUse) {
  Document doc = Document::from_plain_text("abc");
  CharProps inserted;
  // The id sits on text inside a table cell, so the search has to go down into tables. It covers
  // just the stories it is given; an empty list finds nothing.
  inserted.ins = 7;
  Paragraph p = Paragraph::from_text("x", inserted);
  Table t = Table::new_grid(1, 1, 50);
  t.rows[0].cells[0].blocks = BlockList{Block::shared(std::move(p))};
  ASSERT_TRUE(doc.insert_block(StoryRef::body(), {1}, Block(std::move(t))));
  const std::vector<StoryRef> body{StoryRef::body()};
  EXPECT_TRUE(revision_id_in_use(doc, body, 7));
  EXPECT_FALSE(revision_id_in_use(doc, body, 8));
  EXPECT_FALSE(revision_id_in_use(doc, {}, 7));
}

TEST(Orderings, ControlByName) {
  ControlRange late, early, other;
  late.control.title = "Name";
  late.start = Pos{StoryRef::body(), {3}, 0};
  early.control.title = "Name";
  early.start = Pos{StoryRef::body(), {1}, 4};
  other.control.tag = "Other";
  other.start = Pos{StoryRef::body(), {0}, 0};
  // The later control is listed first, so the result must come from comparing positions and not
  // from list order. Names are matched with their case.
  const std::vector<ControlRange> controls{late, other, early};
  auto found = control_by_name(controls, "Name");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->start, early.start);
  EXPECT_EQ(control_by_name(controls, "name").error(), "no content control is called name");
}

TEST(Orderings, FormatChangeEntries) {
  const std::vector<Revision> revisions = {
      {RevisionKind::insert, "Anna", "", std::nullopt},
      {RevisionKind::format, "Bruno", "", std::nullopt},
      {RevisionKind::remove, "Carla", "", std::nullopt},
      {RevisionKind::format, "", "", std::nullopt},
  };
  // The index is the place in the full revision list, so the insertion and removal in between
  // still count, and an empty author is kept.
  EXPECT_EQ(format_change_entries(revisions),
            (std::vector<FormatChangeEntry>{{1, "Bruno"}, {3, ""}}));
  EXPECT_TRUE(format_change_entries({}).empty());
}

TEST(Orderings, CircleSnap) {
  // The side is the mean of 100 and 110 and the centre (50, 55) stays, so the corner moves to 50 -
  // 52.5 = -2.5 and 55 - 52.5 = 2.5. A height of 115 is too far from a circle and is left alone.
  EXPECT_EQ(snap_near_circle({0, 0, 100, 110}), (EllipseBox{-2.5, 2.5, 105, 105}));
  EXPECT_EQ(snap_near_circle({0, 0, 100, 115}), (EllipseBox{0, 0, 100, 115}));
}

TEST(Orderings, ListItemEntries) {
  const std::vector<ListItem> items{{"Red", ""}, {"Red", "r"}};
  // An empty value is replaced by the display text.
  EXPECT_EQ(list_item_entries(items),
            JsonValue::parse(R"([{"display": "Red", "value": "Red"}, {"display": "Red", "value": "r"}])"));
}

TEST(Orderings, TocStyleLevels) {
  using Pairs = std::vector<std::pair<std::string, std::uint32_t>>;
  // Levels are held to 1 to 9, so 12 becomes 9 and 0 becomes 1. A last name without a level is
  // dropped.
  const std::vector<std::string> a{"Heading A", "2", "Heading B", "12", "Quote", "0", "Extra"};
  EXPECT_EQ(toc_style_levels(a), (Pairs{{"Heading A", 2}, {"Heading B", 9}, {"Quote", 1}}));
  // Text, a negative number and 256 drop the pair instead of being clamped. A plus sign, leading
  // zeros and an empty name are accepted.
  const std::vector<std::string> b{"Title", "x", "Subtitle", "2", "A", "-1", "B", "256", "C", "+3", "D", "007", "", "4"};
  EXPECT_EQ(toc_style_levels(b), (Pairs{{"Subtitle", 2}, {"C", 3}, {"D", 7}, {"", 4}}));
}

TEST(Orderings, SelectedParagraphText) {
  Document doc = Document::from_plain_text("first line\nsecond line");
  CharProps deleted;
  deleted.del = 1;
  // Marks "second " as deleted. Offsets 0 to 9 of that paragraph then yield "li", since deleted
  // text is left out.
  ASSERT_TRUE(doc.format_range(Pos{StoryRef::body(), {1}, 0}, Pos{StoryRef::body(), {1}, 7},
                               [](CharProps& c) { c.del = 1; }));
  const Pos start{StoryRef::body(), {0}, 6}, end{StoryRef::body(), {1}, 9};
  EXPECT_EQ(selected_paragraph_text(doc, {0}, StoryRef::body(), start, end), "line");
  EXPECT_EQ(selected_paragraph_text(doc, {1}, StoryRef::body(), start, end), "li");
  // A fully deleted selection gives an empty text, unlike a paragraph that doesn't exist, which
  // gives no result.
  EXPECT_EQ(selected_paragraph_text(doc, {1}, StoryRef::body(), Pos{StoryRef::body(), {1}, 0},
                                    Pos{StoryRef::body(), {1}, 7}),
            "");
  EXPECT_FALSE(selected_paragraph_text(doc, {5}, StoryRef::body(), start, end));
}

}  // namespace
}  // namespace tavix::word
