// The accessibility tree of the pages: its nodes, their order, the cap on
// their number, table ancestors, positions and the reuse of a built tree.
#include <gtest/gtest.h>

#include "word/ui/access_tree.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/harness.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word::ui {
namespace {

// Lays the pages one below the other with gaps of 10, as a canvas would. A box holds left, top,
// right and bottom, so each page's bottom is y plus its height.
std::vector<Box> access_pages(const DocumentLayout& layout) {
  std::vector<Box> out;
  float y = 0;
  for (const auto& page : layout.pages) {
    out.push_back({0, y, page.width, y + page.height});  // one pixel a point
    y += page.height + 10;
  }
  return out;
}

// Keeps the order in which tree.nodes is walked, so a test that compares the result also checks
// that order.
std::vector<std::string> run_texts(const AccessTree& tree) {
  std::vector<std::string> out;
  for (const auto& [id, node] : tree.nodes)
    if (node.role == AccessRole::text_run) out.push_back(node.value);
  return out;
}

TEST(AccessTree, ParagraphsAndRunsInReadingOrder) {
  Session s(Document::from_plain_text("one two\nthree\nfour"));
  auto layout = s.layout();
  const auto pages = access_pages(*layout);
  const Pos at = Pos::body_start_of_block(1, 2);
  const AccessTree tree = build_access_tree(s, *layout, 7, pages, 0, pages.size(), at, at);
  // Each of the three lines gives a paragraph node and one text run below it. Only the paragraphs
  // are in top_level; a run is reached through its parent's children.
  EXPECT_EQ(tree.nodes.size(), 6u);  // three paragraphs, a run each
  ASSERT_EQ(tree.top_level.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const AccessNode* p = tree.find(tree.top_level[i]);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->role, AccessRole::paragraph);
    ASSERT_EQ(p->children.size(), 1u);
  }
  EXPECT_EQ(run_texts(tree), (std::vector<std::string>{"one two", "three", "four"}));
  const AccessNode* first = tree.find(tree.find(tree.top_level[0])->children[0]);
  // Word starts are character offsets in the run: in "one two" the second word begins at 4. The
  // start at 0 is not listed. The lengths have one entry for each of the 7 characters.
  EXPECT_EQ(first->word_starts, (std::vector<std::uint8_t>{4}));
  EXPECT_EQ(first->character_lengths.size(), 7u);
  ASSERT_TRUE(first->bounds);
  EXPECT_GT(first->bounds->width(), 0.f);
  // The caret maps to the second paragraph's run, third character.
  ASSERT_TRUE(tree.selection);
  EXPECT_EQ(tree.selection->focus_node, tree.find(tree.top_level[1])->children[0]);
  EXPECT_EQ(tree.selection->focus_index, 2u);
  // The same content keeps its ids.
  const AccessTree again = build_access_tree(s, *layout, 7, pages, 0, pages.size(), at, at);
  EXPECT_EQ(again.top_level, tree.top_level);
  // A caret in another story gives no selection.
  Pos other = at;
  // Only the story changes; the block and offset would still fit the body. The lookup must
  // therefore compare stories and not just paths.
  other.story = StoryRef::of_part(99);
  EXPECT_FALSE(build_access_tree(s, *layout, 7, pages, 0, pages.size(), other, other).selection);
}

TEST(AccessTree, AtMostSixThousandNodes) {
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "p" + std::to_string(i) + "\n";
  Session s(Document::from_plain_text(text));
  auto layout = s.layout();
  const auto pages = access_pages(*layout);
  const Pos at = Pos::body_start_of_block(0, 0);
  // 4000 paragraphs with a run each would need 8000 nodes, more than the cap. That exactly half of
  // the kept nodes are top level shows that no paragraph was kept without its run.
  const AccessTree tree = build_access_tree(s, *layout, 1, pages, 0, pages.size(), at, at);
  EXPECT_EQ(tree.nodes.size(), kMaxAccessNodes);
  EXPECT_EQ(tree.top_level.size(), kMaxAccessNodes / 2);
  AccessTree small;
  small.root = 1;
  // The second argument is the new node's id and the third its parent, where nullopt means the top
  // level. A refused node leaves the tree as it was, and an accepted one is appended to its
  // parent's children.
  EXPECT_TRUE(add_access_node(small, 5, std::nullopt, AccessNode{}));
  EXPECT_FALSE(add_access_node(small, 5, std::nullopt, AccessNode{}));  // the id is taken
  EXPECT_FALSE(add_access_node(small, 6, 99, AccessNode{}));            // no such parent
  EXPECT_TRUE(add_access_node(small, 6, 5, AccessNode{}));
  EXPECT_EQ(small.find(5)->children, (std::vector<std::uint64_t>{6}));
}

TEST(AccessTree, TableAncestorsByPathLength) {
  Session s(Document::from_plain_text("x"));
  AccessTree tree;
  tree.root = 3;
  // A path is a block index, followed by row, cell and block for a table around the paragraph.
  // Lengths 2 and 3 stop inside a table and name no paragraph. None of these calls may add a node,
  // since the count at the end is still 3.
  expect_results<IndexPath, bool>(
      [&](const auto& path) { return ensure_table_ancestors(tree, s.document(), path).has_value(); },
      {{{}, true}, {{0}, true}, {{0, 1}, false}, {{0, 1, 2}, false}, {IndexPath(50, 0), false}});
  // Outside a table the answer is the root's own id, so a caller can use the result as the parent
  // in both situations.
  EXPECT_EQ(ensure_table_ancestors(tree, s.document(), {0}), 3u);
  // A paragraph in a cell: table, row and cell made once, nested.
  const auto cell = ensure_table_ancestors(tree, s.document(), {0, 1, 2, 0});
  ASSERT_TRUE(cell);
  EXPECT_EQ(ensure_table_ancestors(tree, s.document(), {0, 1, 2, 1}), cell);
  ASSERT_EQ(tree.top_level.size(), 1u);
  const AccessNode* table = tree.find(tree.top_level[0]);
  EXPECT_EQ(table->role, AccessRole::table);
  const AccessNode* row = tree.find(table->children.at(0));
  EXPECT_EQ(row->role, AccessRole::row);
  EXPECT_EQ(row->row_index, 1u);
  EXPECT_EQ(tree.find(*cell)->column_index, 2u);
  EXPECT_EQ(tree.nodes.size(), 3u);
}

TEST(AccessTree, BuiltOnlyWhileActiveAndReusedWhileNothingChanges) {
  Session s(Document::from_plain_text("one\ntwo"));
  auto layout = s.layout();
  const auto pages = access_pages(*layout);
  AccessCache cache;
  const Box clip{0, 0, 800, 600};
  EXPECT_EQ(update_document_accessibility(cache, s, false, 1, pages, clip), nullptr);
  EXPECT_FALSE(cache.key);
  const AccessTree* tree = update_document_accessibility(cache, s, true, 1, pages, clip);
  ASSERT_NE(tree, nullptr);
  const auto first_ids = tree->top_level;
  const auto* key = &*cache.key;
  // The same pointer comes back when neither the session, the number, the pages nor the clip has
  // changed, so a caller may compare it to see that the tree is still in place.
  EXPECT_EQ(update_document_accessibility(cache, s, true, 1, pages, clip), tree);
  EXPECT_EQ(&*cache.key, key);
  EXPECT_EQ(tree->top_level, first_ids);
  EXPECT_EQ(access_page_range(pages, clip), (std::pair<std::size_t, std::size_t>{0, std::min<std::size_t>(pages.size(), 2)}));
  // The range is a first page and one past the last. A clip entirely above the pages gives the
  // empty range {0, 0}.
  EXPECT_EQ(access_page_range(pages, Box{0, -500, 10, -400}), (std::pair<std::size_t, std::size_t>{0, 0}));
  // Turning the layer off empties the cache as well, so the pointer returned earlier no longer
  // leads to any content.
  EXPECT_EQ(update_document_accessibility(cache, s, false, 1, pages, clip), nullptr);
  EXPECT_TRUE(cache.tree.nodes.empty());
}

// The window's accessibility layer as the canvas sees it: whether it is
// active, and what each frame published.
struct RecordingAccessibility : Accessibility {
  bool on = false;
  struct Published {
    std::uint64_t generation = 0;
    std::vector<std::string> runs;
    std::optional<AccessSelection> selection;
    std::string title;
    bool focused = false;
  };
  std::vector<Published> published;
  bool active() const override { return on; }
  // Copies the texts, the selection and the title out, because the tree and the title are only
  // lent for the call and the canvas may rebuild or drop the tree before the test looks.
  void publish(const AccessTree& tree, std::uint64_t generation, std::string_view title, bool focused) override {
    published.push_back({generation, run_texts(tree), tree.selection, std::string(title), focused});
  }
};

struct CanvasAccessFixture : test::EditorFixture, test::CanvasFrames {
  RecordingAccessibility access;
  void SetUp() override {
    make("Prima riga");
    editor->host.accessibility = &access;
    cache = std::make_unique<PageTextureCache>(&textures);
  }
  // Paints one frame into a throwaway painter, since these tests look at what was published and
  // not at the drawing. The editor, its access cache and the texture cache live on between frames.
  void frame(std::vector<KeyEvent> keys = {}) {
    test::RecordingPainter painter;
    CanvasFrame f;
    f.keys = std::move(keys);
    show_canvas(*editor, painter, *cache, next_frame(f, {0, 0, 1000, 700}));
  }
};

TEST_F(CanvasAccessFixture, TheCanvasPublishesItsTreeOnlyWhileTheLayerIsActive) {
  frame();
  EXPECT_TRUE(access.published.empty()) << "nothing is built while the layer is inactive";
  EXPECT_FALSE(editor->access_cache.key);

  access.on = true;
  frame();
  // The second frame publishes again although nothing changed; the equal generation below is what
  // tells a listener that the tree is the same.
  frame();
  ASSERT_EQ(access.published.size(), 2u);
  EXPECT_EQ(access.published[0].runs, (std::vector<std::string>{"Prima riga"}));
  EXPECT_EQ(access.published[0].generation, access.published[1].generation) << "not rebuilt while unchanged";
  EXPECT_TRUE(access.published[1].focused);
  EXPECT_FALSE(access.published[1].title.empty());
  ASSERT_TRUE(access.published[1].selection);

  // A key moves the caret: a new tree with the caret at the line's start.
  EXPECT_GT(access.published[1].selection->focus_index, 0u);
  frame({KeyPress{Key::Home}});
  ASSERT_EQ(access.published.size(), 3u);
  EXPECT_NE(access.published[2].generation, access.published[1].generation);
  ASSERT_TRUE(access.published[2].selection);
  EXPECT_EQ(access.published[2].selection->focus_index, 0u);

  access.on = false;
  frame();
  EXPECT_EQ(access.published.size(), 3u);
  EXPECT_FALSE(editor->access_cache.key) << "the tree is let go";
}

}  // namespace
}  // namespace tavix::word::ui
