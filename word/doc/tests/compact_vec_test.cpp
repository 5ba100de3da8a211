/*
 * Tests the compact containers, Boxed and Block by what a caller can see. RunList and ThinVec go
 * through a shared random driver that holds them equal to a std::vector, and further tests look at
 * where the elements live, how large the objects are and whether copies are independent.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "word/doc/block.h"
#include "word/doc/compact_vec.h"
#include "word/doc/para.h"
#include "word/doc/tests/char_props_fixtures.h"

namespace tavix::word {
namespace {

using fixtures::bold;

// Drives a list and a std::vector through the same random operations and
// checks after each that they hold the same elements. `make(i)` gives the
// i-th test value.
template <class List, class T, class Make>
void check_against_vector(Make make, unsigned seed) {
  // The generator's output is fixed by the standard and reduced with %, so a seed gives the same
  // steps on every platform, and the traced step number is enough to find a failure.
  std::mt19937 rng(seed);
  List list;
  std::vector<T> model;
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    const unsigned op = rng() % 12;
    const std::size_t n = model.size();
    // Runs from 0 to n inclusive, so it may be the end for inserts; `at % n` makes it an element
    // index, with at 5 of n 5 giving 0.
    const std::size_t at = n ? rng() % (n + 1) : 0;
    const T v = make(step);
    switch (op) {
      case 0: case 1: list.push_back(v); model.push_back(v); break;
      case 2: list.insert(list.begin() + at, v); model.insert(model.begin() + at, v); break;
      case 3:
        if (n) { list.erase(list.begin() + at % n); model.erase(model.begin() + at % n); }
        break;
      case 4:
        if (n) { list.pop_back(); model.pop_back(); }
        break;
      case 5: {
        const std::size_t k = rng() % 4;
        list.resize(k, v);
        model.resize(k, v);
        break;
      }
      case 6: {
        const std::vector<T> more{v, make(step + 1)};
        list.insert(list.begin() + at, more.begin(), more.end());
        model.insert(model.begin() + at, more.begin(), more.end());
        break;
      }
      case 7:
        if (n) {  // an element of the list itself as the argument
          // When this push has to grow the storage, its argument lies in the old buffer and must
          // be copied before that is released.
          list.push_back(list[at % n]);
          model.push_back(model[at % n]);
        }
        break;
      case 8: list.shrink_to_fit(); break;
      case 9: {
        List copy = list;
        list = std::move(copy);
        break;
      }
      case 10:
        if (n > 1) {
          list.erase(list.begin() + 1, list.end());
          model.erase(model.begin() + 1, model.end());
        }
        break;
      case 11:
        // One in eight of one operation in twelve: about 31 clears in 3000 steps.
        if (rng() % 8 == 0) { list.clear(); model.clear(); }
        break;
    }
    // A failed assertion ends this function, since every later step would start from differing
    // contents.
    ASSERT_EQ(list.size(), model.size());
    ASSERT_GE(list.capacity(), list.size());
    ASSERT_TRUE(std::equal(list.begin(), list.end(), model.begin(), model.end()));
    ASSERT_TRUE(list == List(model));
  }
}

TEST(CompactVec, RunListBehavesLikeAVector) {
  const CharProps b = bold();
  check_against_vector<RunList, word::Run>([&](int i) { return word::Run{static_cast<std::uint64_t>(i), i % 3 ? Cow<CharProps>() : Cow<CharProps>(b)}; }, 1);
  // The factor puts i in both 32-bit halves of the length, 2 giving 0x200000002, so a length cut
  // to 32 bits would show.
  check_against_vector<RunList, word::Run>([&](int i) { return word::Run{static_cast<std::uint64_t>(i) * 0x100000001ull, Cow<CharProps>(b)}; }, 2);
}

TEST(CompactVec, ThinVecBehavesLikeAVector) {
  // Strings larger than the small-string buffer show a lost or doubled
  // element to the address checker.
  check_against_vector<ThinVec<std::string>, std::string>([](int i) { return std::string(40, char('a' + i % 26)); }, 3);
}

TEST(CompactVec, OneRunStaysInPlaceAndMoreGoToTheHeap) {
  RunList runs;
  EXPECT_TRUE(runs.empty());
  runs.push_back(word::Run{5, bold()});
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(static_cast<const void*>(runs.data()), static_cast<const void*>(&runs));  // held in place
  EXPECT_EQ(runs[0].len, 5u);
  EXPECT_TRUE(runs[0].props->bold);
  runs.push_back(word::Run{7, {}});
  EXPECT_NE(static_cast<const void*>(runs.data()), static_cast<const void*>(&runs));
  EXPECT_EQ(runs[0].len, 5u);
  EXPECT_TRUE(runs[0].props->bold);
  // Removing the first run means the second must move down, and shrinking brings it back from the
  // heap into the object.
  runs.erase(runs.begin());
  runs.shrink_to_fit();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].len, 7u);
  EXPECT_EQ(static_cast<const void*>(runs.data()), static_cast<const void*>(&runs));
  const std::vector<word::Run> as_vector = runs;
  EXPECT_EQ(as_vector.size(), 1u);
  static_assert(sizeof(RunList) == 16 && sizeof(ThinVec<word::Run>) == 8);
}

TEST(CompactVec, BoxedCopiesDeepAndCostsOnePointer) {
  static_assert(sizeof(Boxed<Table>) == sizeof(void*));
  Boxed<std::string> a = Boxed<std::string>::make("text");
  Boxed<std::string> b = a;
  *b += " changed";
  EXPECT_EQ(*a, "text");
  EXPECT_EQ(*b, "text changed");
  EXPECT_FALSE(a == b);
  b = a;
  EXPECT_TRUE(a == b);
  // Empty equals empty but never a box with a value, so comparing must not dereference an empty
  // one.
  Boxed<std::string> empty;
  EXPECT_FALSE(empty == a);
  EXPECT_TRUE(empty == Boxed<std::string>());
}

TEST(CompactVec, BlocksCopyAndMoveTheirParagraphOrTable) {
  Block para(Paragraph::from_text("hello", bold()));
  Table t = Table::new_grid(2, 2, 100);
  Block table(std::move(t));
  ASSERT_TRUE(para.is_para());
  ASSERT_TRUE(table.is_table());
  Block copy = table;
  ASSERT_TRUE(copy.is_table());
  EXPECT_NE(copy.table(), table.table());  // a deep copy of the table
  EXPECT_EQ(copy.table()->rows.size(), 2u);
  // Assigning across kinds must release the old table and take on the paragraph; the move
  // assignment below goes the other way.
  copy = para;
  ASSERT_TRUE(copy.is_para());
  EXPECT_EQ(copy.para()->text, "hello");
  Block moved = std::move(copy);
  EXPECT_EQ(moved.para()->text, "hello");
  moved = std::move(table);
  ASSERT_TRUE(moved.is_table());
  EXPECT_EQ(moved.table()->rows[1].cells.size(), 2u);
  // Handles come from the block pool and go back to it.
  std::vector<SharedBlock> many;
  for (int i = 0; i < 2000; ++i) many.push_back(Block::shared(Paragraph::from_text(std::to_string(i), {})));
  // The first 1000 handles go back, so the next 1000 may reuse their storage; block "1000", now in
  // front, must keep its text.
  many.erase(many.begin(), many.begin() + 1000);
  for (int i = 0; i < 1000; ++i) many.push_back(Block::shared(Paragraph::from_text("x", {})));
  EXPECT_EQ(many[0]->para()->text, "1000");
  EXPECT_EQ(many.back()->para()->text, "x");
}

}  // namespace
}  // namespace tavix::word
