// Object boxes under a page point: the plain search and the one for the
// objects the pointer may pick, over hand-made page items.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "word/engine/params.h"
#include "word/ui/objects/object_boxes.h"
#include "word/ui/tests/fakes.h"

namespace tavix::word::ui {
namespace {

// A 40 x 20 pixel PNG.
constexpr std::string_view kPng =
    "iVBORw0KGgoAAAANSUhEUgAAACgAAAAUCAIAAABwJOjsAAAAJElEQVR4nGOQqzgxIIhh1OJRi0ctHrV41OJRi0ctHrV45FgMANKERf3299BBAAAAAElFTkSuQmCC";

layout::ObjectItem box(const Pos& at, float x, float y, float w, float h, float angle = 0) {
  layout::ObjectItem item;
  item.text_box = std::uint32_t(at.path.front() + 100);  // each box carries a text box unless a test takes it away
  item.path = at.path;
  item.story = at.story;
  item.off = at.off;
  item.rect = {x, y, w, h};
  item.spin = Rotation::make(false, false, angle);
  item.wrap = WrapKind::Square;
  return item;
}

struct ObjectBoxes : test::EditorFixture {
  Pos picture, second, in_cell;
  void SetUp() override {
    make("");
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", "riga"}}));
      ASSERT_TRUE(session().execute("text.newParagraph", JsonValue::object()));
    }
    picture = insert_picture_at(Pos{StoryRef::body(), {0}, 0});
    second = insert_picture_at(Pos{StoryRef::body(), {1}, 0});
    ASSERT_TRUE(session().execute("caret.set", JsonValue{{"pos", pos_to_json(Pos{StoryRef::body(), {2}, 0})}}));
    ASSERT_TRUE(session().execute("insert.table", JsonValue{{"rows", 1}, {"cols", 1}}));
    ASSERT_TRUE(path_enclosing_cell(session().selection().focus.path));
    in_cell = session().selection().focus;
    ASSERT_TRUE(session().execute("insert.picture", JsonValue{{"data", std::string(kPng)}}));
    ASSERT_EQ(in_cell.path.size(), 4u);
  }
  Pos insert_picture_at(const Pos& at) {
    EXPECT_TRUE(session().execute("caret.set", JsonValue{{"pos", pos_to_json(at)}}));
    EXPECT_TRUE(session().execute("insert.picture", JsonValue{{"data", std::string(kPng)}}));
    return at;
  }
  std::optional<ObjectBoxHit> pick(const layout::LayoutPage& page, float x, float y, float tolerance = 0) {
    return story_object_at(page, 0, 0, StoryRef::body(), *editor, tolerance, x, y);
  }
};

TEST_F(ObjectBoxes, ThePlainSearchFindsTheBoxOnTopWithItsEdgesInside) {
  layout::LayoutPage page;
  page.items.emplace_back(box(picture, 10, 10, 100, 50));
  page.items.emplace_back(box(second, 60, 30, 100, 50));  // later: painted over the first
  layout::ObjectItem plain = box(picture, 0, 150, 200, 100);
  plain.text_box.reset();
  page.items.emplace_back(plain);
  struct Case {
    float x, y;
    std::optional<std::uint64_t> off_path;  // the first path index of the box found
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {20, 20, 0},    // the first box alone
      {80, 40, 1},    // both: the later one
      {110, 60, 1},   // the first box's bottom-right corner lies under the second
      {160, 80, 1},   // the second box's bottom-right corner, inclusive
      {10, 10, 0},    // the first box's top-left corner
      {161, 80, {}},  // just outside
      {nan, 20, {}},
      {20, nan, {}},
      {100, 200, {}},  // only the third box: it carries no text box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    const auto hit = text_box_at(page, 3, 3, c.x, c.y);
    ASSERT_EQ(hit.has_value(), c.off_path.has_value());
    if (hit) {
      EXPECT_EQ(hit->item.path.front(), *c.off_path);
      EXPECT_EQ(hit->page, 3u);
    }
  }
  // Another page than the point's finds nothing.
  EXPECT_FALSE(text_box_at(page, 2, 3, 20, 20));
}

TEST_F(ObjectBoxes, TheListsAreSearchedBodyHeaderFooterEachFromItsEnd) {
  layout::LayoutPage page;
  page.footer_items.emplace_back(box(second, 0, 0, 50, 50));
  layout::ObjectItem header = box(second, 0, 0, 50, 50);
  header.off = 7;
  page.header_items.emplace_back(header);
  page.items.emplace_back(box(picture, 0, 0, 50, 50));
  page.items.emplace_back(box(second, 200, 200, 10, 10));
  auto hit = text_box_at(page, 0, 0, 5, 5);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->item.path.front(), 0u);  // the body's box, though the header's and footer's cover it too
  page.items.clear();
  hit = text_box_at(page, 0, 0, 5, 5);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->item.off, 7u);  // the header before the footer
}

TEST_F(ObjectBoxes, ThePickingSearchTakesTheToleranceAndUndoesTheRotation) {
  layout::LayoutPage page;
  // 100 wide, 20 high about its centre (100, 100), turned a quarter: on the
  // page it stands 20 wide and 100 high.
  page.items.emplace_back(box(picture, 50, 90, 100, 20, 90));
  EXPECT_TRUE(pick(page, 100, 60));    // on the turned outline
  EXPECT_FALSE(pick(page, 60, 100));   // inside the unturned rectangle only
  EXPECT_TRUE(pick(page, 100, 149.5f));
  EXPECT_FALSE(pick(page, 100, 152.5f));
  EXPECT_TRUE(pick(page, 100, 152.5f, 3));  // within 3 points of the box
  EXPECT_FALSE(pick(page, 100, 153.5f, 3));
  EXPECT_FALSE(pick(page, 100, 100, std::numeric_limits<float>::infinity()));
  const auto hit = pick(page, 100, 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->position(), picture);
  EXPECT_FLOAT_EQ(hit->item.spin.angle, 90);
}

TEST_F(ObjectBoxes, ThePickingSearchKeepsToItsStoryAndToPickableObjects) {
  struct Case {
    const char* what;
    layout::ObjectItem item;
    bool found;
  };
  layout::ObjectItem in_header = box(picture, 0, 0, 50, 50);
  in_header.story = StoryRef::of_part(4242);
  layout::ObjectItem no_object = box(Pos{StoryRef::body(), {0}, 1}, 0, 0, 50, 50);  // the picture is at offset 0
  const Case cases[] = {
      {"a picture in the body", box(picture, 0, 0, 50, 50), true},
      {"a picture in a table cell", box(in_cell, 0, 0, 50, 50), false},
      {"another story", in_header, false},
      {"no object behind the box", no_object, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layout::LayoutPage page;
    page.items.emplace_back(c.item);
    EXPECT_EQ(pick(page, 10, 10).has_value(), c.found);
    // The plain search takes the box of any story that carries a text box.
    EXPECT_TRUE(text_box_at(page, 0, 0, 10, 10));
    page.items.front().as<layout::ObjectItem>()->text_box.reset();
    EXPECT_FALSE(text_box_at(page, 0, 0, 10, 10));
  }
  // The page searched must be the point's page.
  layout::LayoutPage page;
  page.items.emplace_back(box(picture, 0, 0, 50, 50));
  EXPECT_FALSE(story_object_at(page, 1, 0, StoryRef::body(), *editor, 0, 10, 10));
}

TEST_F(ObjectBoxes, APictureWithItsTextBoxlessShapeAndGroupKindsIsPickable) {
  ObjectBoxHit hit{box(picture, 0, 0, 10, 10), 0};
  EXPECT_TRUE(accepts_object_box(*editor, hit));
  // A text box is the text's, not the picking search's.
  ASSERT_TRUE(session().execute("caret.set", JsonValue{{"pos", pos_to_json(Pos{StoryRef::body(), {3}, 0})}}));
  ASSERT_TRUE(session().execute("insert.textBox", JsonValue{{"text", "dentro"}}));
  const auto text_box = session().selected_text_box();
  ASSERT_TRUE(text_box);
  EXPECT_FALSE(accepts_object_box(*editor, ObjectBoxHit{box(text_box->first, 0, 0, 10, 10), 0}));
  ASSERT_TRUE(session().execute("caret.set", JsonValue{{"pos", pos_to_json(Pos{StoryRef::body(), {3}, 0})}}));
  ASSERT_TRUE(session().execute("insert.shape", JsonValue{{"kind", "rectangle"}, {"width", 20}, {"height", 20}}));
  const auto shape = session().selected_object();
  ASSERT_TRUE(shape);
  EXPECT_TRUE(accepts_object_box(*editor, ObjectBoxHit{box(shape->pos, 0, 0, 10, 10), 0}));
}

}  // namespace
}  // namespace tavix::word::ui
