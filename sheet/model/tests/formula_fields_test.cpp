#include "sheet/model/detail/formula_fields.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix {
namespace {

// Texts on either side of the room kept in place read back byte for byte,
// through every way a record's text is made, copied and replaced.
TEST(ShortText, ReadsBackWhatItWasGivenOnEitherSideOfTheInlineRoom) {
  const std::string cases[] = {
      "",
      "1",
      "A1000000*2+1",
      std::string(ShortText::kInline - 1, 'x'),
      std::string(ShortText::kInline, 'w'),  // exactly the room
      "SUM(A999901:A1000000)",
      std::string(ShortText::kInline + 1, 'y'),
      "IF(AND(A2>0,B2<100),CONCATENATE(\"long text \",A2),\"none of it\")",
      std::string("a\0b", 3),  // a NUL inside stays
      std::string(5000, 'z'),
  };
  for (const std::string& s : cases) {
    SCOPED_TRACE(s.substr(0, 40));
    const ShortText t(s);
    EXPECT_EQ(t.size(), s.size());
    EXPECT_EQ(t.empty(), s.empty());
    EXPECT_EQ(t.view(), s);
    EXPECT_EQ(t.str(), s);
    EXPECT_EQ(t.on_heap(), s.size() > ShortText::kInline);
    EXPECT_EQ(t.c_str()[s.size()], '\0') << "the bytes end with a NUL";
    EXPECT_EQ(std::string(t), s);

    // Made from bytes followed by more that may be read (a text inside a
    // file's bytes), however many follow: the same text, nothing after it.
    for (const std::size_t more : {std::size_t(0), std::size_t(1), ShortText::kInline, std::size_t(64)}) {
      std::string bytes = s + std::string(more, '"');
      const ShortText from_bytes(std::string_view(bytes.data(), s.size()), bytes.size());
      EXPECT_EQ(from_bytes.view(), s) << more << " bytes after it";
      EXPECT_EQ(from_bytes.on_heap(), s.size() > ShortText::kInline);
      EXPECT_EQ(from_bytes.c_str()[s.size()], '\0');
      bytes.assign(bytes.size(), '!');  // the bytes read are a copy
      EXPECT_EQ(from_bytes, t);
    }

    ShortText copy(t);
    EXPECT_EQ(copy, t);
    if (!s.empty()) EXPECT_NE(copy.data(), t.data());
    ShortText moved(std::move(copy));
    EXPECT_EQ(moved.view(), s);
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty

    ShortText assigned("something else, long enough to be on the heap");
    assigned = t;
    EXPECT_EQ(assigned.view(), s);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.view(), s);
    assigned = std::string("short");
    EXPECT_EQ(assigned, "short");
    assigned = s;
    EXPECT_EQ(assigned, s);
    assigned = assigned.view().substr(s.size() / 2);  // from its own bytes
    EXPECT_EQ(assigned.view(), s.substr(s.size() / 2));
    assigned.clear();
    EXPECT_TRUE(assigned.empty());
    EXPECT_EQ(*assigned.c_str(), '\0');
  }
}

TEST(ShortText, ReadsAsTheStringItReplaces) {
  const ShortText t(std::string_view("SUM(A1:A9)+$B$2"));
  const std::string s = t;
  std::string appended = "=";
  appended += t;
  EXPECT_EQ(appended, "=SUM(A1:A9)+$B$2");
  EXPECT_EQ("=" + t, appended);
  EXPECT_EQ(t + "!", s + "!");
  EXPECT_EQ('=' + t, appended);
  EXPECT_EQ(t + t, s + s);
  EXPECT_TRUE(t == s && s == t && t == "SUM(A1:A9)+$B$2" && std::string_view(s) == t);
  EXPECT_TRUE(t != "SUM(A1:A9)" && t < std::string_view("T") && ShortText(std::string_view("A")) < t);
  EXPECT_EQ(t.substr(4, 5), "A1:A9");
  EXPECT_EQ(t.find(':'), 6u);
  EXPECT_EQ(t.rfind('$'), 13u);
  EXPECT_EQ(t.find("B$"), 12u);
  EXPECT_EQ(t.find_first_of("+-"), 10u);
  EXPECT_TRUE(t.starts_with("SUM(") && t.ends_with("$2") && t.contains("A9") && !t.contains('%'));
  EXPECT_EQ(t.front(), 'S');
  EXPECT_EQ(t.back(), '2');
  EXPECT_EQ(t[3], '(');
  EXPECT_EQ(std::string(t.begin(), t.end()), s);
  std::ostringstream out;
  out << t;
  EXPECT_EQ(out.str(), s);
}

TEST(OptionalRange, HoldsARangeOrNoneAsAnOptionalDoes) {
  const RangeRef r = RangeRef::from_corners(1, 2, 3, 4);
  OptionalRange none;
  EXPECT_FALSE(none);
  EXPECT_FALSE(none.has_value());
  EXPECT_EQ(none, std::nullopt);
  EXPECT_EQ(none.get(), std::nullopt);
  EXPECT_THROW((void)none.value(), std::bad_optional_access);

  OptionalRange one = r;
  EXPECT_TRUE(one && one.has_value());
  EXPECT_EQ(*one, r);
  EXPECT_EQ(one->end, r.end);
  EXPECT_EQ(one, std::optional<RangeRef>(r));
  EXPECT_NE(one, none);

  OptionalRange copy = one;
  EXPECT_EQ(copy, one);
  copy = RangeRef::single(CellRef{7, 7});
  EXPECT_EQ(*one, r) << "a copy holds a range of its own";
  OptionalRange moved = std::move(copy);
  EXPECT_EQ(*moved, RangeRef::single(CellRef{7, 7}));
  moved = std::optional<RangeRef>();
  EXPECT_FALSE(moved);
  moved = one;
  const std::optional<RangeRef> back = moved;
  EXPECT_EQ(back, r);
  moved = std::nullopt;
  EXPECT_FALSE(moved);
  EXPECT_EQ(moved.value_or(r), r);
}

// Ranges live in a table out of the records: many at once each read back
// their own, and one given back is taken again, not lost.
TEST(OptionalRange, ManyRangesEachKeepTheirOwn) {
  std::vector<OptionalRange> ranges;
  for (uint32_t i = 0; i < 10000; ++i) ranges.emplace_back(RangeRef::from_corners(i, 1, i + 2, 3));
  for (uint32_t i = 0; i < 10000; i += 2) ranges[i].reset();
  for (uint32_t i = 0; i < 10000; i += 2) ranges[i] = RangeRef::from_corners(i, 5, i, 6);
  for (uint32_t i = 0; i < 10000; ++i) {
    const RangeRef want = i % 2 ? RangeRef::from_corners(i, 1, i + 2, 3) : RangeRef::from_corners(i, 5, i, 6);
    ASSERT_EQ(*ranges[i], want) << i;
  }
  static_assert(sizeof(OptionalRange) == 4);
}

}  // namespace
}  // namespace tavix
