// The numbers the DOCX writer hands out across one write: equation rows of
// display equation arrays, and the chains of linked text boxes.
#include <gtest/gtest.h>

#include "word/docx/detail/write/write_state.h"
#include "word/docx/detail/wml/omml.h"

namespace tavix {
namespace {

using namespace word;

// Each string becomes a node of its own, so row({"a=b#", "x"}) is a row of two nodes with the mark
// at the end of the first.
MList row(std::initializer_list<std::string> texts) {
  MList r;
  for (const auto& t : texts) r.push_back(MNode(MRun::make(t)));
  return r;
}

MList array_of(std::vector<MList> rows) {
  MNode::EqArr a;
  a.rows = std::move(rows);
  return MList{MNode(std::move(a))};
}

// Reads the number from the last node of a row, which must be a delimiter with one element that
// starts with a run. Every other shape gives "", so a wrong result fails the comparison instead of
// reading through null. The row itself must not be empty, because back() is called first.
std::string number_of(const MList& r) {
  const auto* d = r.back().as<MNode::Delim>();
  if (!d || d->elems.size() != 1 || d->elems[0].empty() || !d->elems[0][0].run()) return "";
  return d->elems[0][0].run()->text;
}

TEST(EquationRowNumbers, BareMarksTakeTheNextNumbersOfTheWrite) {
  std::uint32_t counter = 0;
  auto out = number_equation_rows(array_of({row({"a=b#"}), row({"c=d#"})}), true, counter);
  ASSERT_TRUE(out.has_value());
  // This refers into out, so it must not be used after out is assigned again below.
  const auto& rows = out->front().as<MNode::EqArr>()->rows;
  EXPECT_EQ(number_of(rows[0]), "1");
  EXPECT_EQ(number_of(rows[1]), "2");
  EXPECT_EQ(counter, 2u);
  // The next equation of the same write goes on from there.
  out = number_equation_rows(array_of({row({"e=f#"})}), true, counter);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(number_of(out->front().as<MNode::EqArr>()->rows[0]), "3");
}

TEST(EquationRowNumbers, NumberedUnmarkedAndInlineRows) {
  struct Case {
    const char* name;
    MList math;
    bool display;
    bool numbered;
    // This is kept apart from numbered because a mark with something after it gives no new list
    // and still moves the counter from 0 to 1.
    std::uint32_t counter_after;
  };
  const Case cases[] = {
      {"own number after the mark", array_of({row({"a=b#(7)"})}), true, false, 1},
      {"a node after the mark run", array_of({row({"a=b#", "x"})}), true, false, 1},
      {"no mark", array_of({row({"a=b"})}), true, false, 0},
      {"inline equation", array_of({row({"a=b#"})}), false, false, 0},
      {"more than the array", [] { MList m = array_of({row({"a#"})}); m.push_back(MNode(MRun::make("x"))); return m; }(),
       true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t counter = 0;
    EXPECT_EQ(number_equation_rows(c.math, c.display, counter).has_value(), c.numbered);
    EXPECT_EQ(counter, c.counter_after);
  }
  // At the largest 32-bit value the counter stays where it is instead of wrapping to 0, and the
  // row gets that same value.
  std::uint32_t full = 4294967295u;
  auto out = number_equation_rows(array_of({row({"a#"})}), true, full);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(full, 4294967295u);
  EXPECT_EQ(number_of(out->front().as<MNode::EqArr>()->rows[0]), "4294967295");
}

TEST(TextBoxChainNumbers, ChainsAreNumberedInListOrder) {
  using Map = docx_write::TextBoxChainMap;
  // Each box id maps to its chain, counted from 1, and its place in the chain, counted from 0: 9
  // is third in the first list, so {1, 2}.
  EXPECT_EQ(docx_write::number_text_box_chains({{7, 3, 9}, {12, 5}}),
            (Map{{7, {1, 0}}, {3, {1, 1}}, {9, {1, 2}}, {12, {2, 0}}, {5, {2, 1}}}));
  // An empty chain still uses up number 1.
  EXPECT_EQ(docx_write::number_text_box_chains({{}, {4, 8}}), (Map{{4, {2, 0}}, {8, {2, 1}}}));
  // An id in two chains keeps its later slot, so 8 moves to {2, 0}.
  EXPECT_EQ(docx_write::number_text_box_chains({{4, 8}, {8, 6}}), (Map{{4, {1, 0}}, {8, {2, 0}}, {6, {2, 1}}}));
  // Within one chain the later place wins too: 4 ends at 2, not 0.
  EXPECT_EQ(docx_write::number_text_box_chains({{4, 8, 4}}), (Map{{4, {1, 2}}, {8, {1, 1}}}));
  EXPECT_TRUE(docx_write::number_text_box_chains({}).empty());
  std::vector<std::uint32_t> long_chain(256);
  for (std::uint32_t i = 0; i < 256; ++i) long_chain[i] = 1000 + i;
  const Map numbered = docx_write::number_text_box_chains({long_chain});
  ASSERT_EQ(numbered.size(), 256u);
  EXPECT_EQ(numbered.at(1255), (docx_write::TextBoxChainSlot{1, 255}));
}

}  // namespace
}  // namespace tavix
