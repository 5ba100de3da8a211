/*
 * Checks that linked text boxes are gathered into one chain with a position for each box, and that
 * offsetting a path moves its control points as well as its end points.
 */
#include <gtest/gtest.h>

#include "word/layout/display.h"
#include "word/layout/text_boxes.h"

namespace tavix::word::layout {
namespace {

TEST(TextBoxChainIndex, ChainsAndPositions) {
  Document none;
  TextBoxChainIndex empty;
  empty.ensure_built(none);
  EXPECT_TRUE(empty.built);
  EXPECT_TRUE(empty.chains.empty());
  EXPECT_TRUE(empty.positions.empty());

  Document doc;
  std::uint32_t ids[3];
  for (auto& id : ids) {
    auto made = doc.add_part(PartKind::textBox, {});
    ASSERT_TRUE(made);
    id = *made;
  }
  // ids[0] -> ids[1] -> ids[2]
  doc.parts[ids[0]].body.next = ids[1];
  doc.parts[ids[1]].body.next = ids[2];
  TextBoxChainIndex index;
  index.ensure_built(doc);
  ASSERT_EQ(index.chains.size(), 1u);
  EXPECT_EQ(index.chains[0], (std::vector<std::uint32_t>{ids[0], ids[1], ids[2]}));
  // The pair is the chain's index and the box's place in it, both from 0, so the third box of the
  // only chain has 0 and 2.
  EXPECT_EQ(index.positions.at(ids[2]), (std::pair<std::uint64_t, std::uint64_t>{0, 2}));
  // Built once: later changes of the links change nothing.
  doc.parts[ids[1]].body.next.reset();
  index.ensure_built(doc);
  EXPECT_EQ(index.chains[0].size(), 3u);
}

TEST(OffsetPathCommands, MovesEveryPoint) {
  EXPECT_TRUE(offset_path_commands({}, 1, 2).empty());
  using E = fonts::PathElement;
  const GeoPath path{{E::MoveTo, {1, 2}}, {E::CurveTo, {3, 4, 5, 6, 7, 8}}, {E::QuadTo, {1, 1, 2, 2}}, {E::ClosePath, {}}};
  const GeoPath moved{
      {E::MoveTo, {11, 22}}, {E::CurveTo, {13, 24, 15, 26, 17, 28}}, {E::QuadTo, {11, 21, 12, 22}}, {E::ClosePath, {}}};
  // Each x gains 10 and each y gains 20: the control point 3, 4 becomes 13, 24.
  EXPECT_EQ(offset_path_commands(path, 10, 20), moved);
}

}  // namespace
}  // namespace tavix::word::layout
