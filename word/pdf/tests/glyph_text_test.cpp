// Text attached to glyphs and their writing order, the cases that matter:
// usable clusters, ligatures, marks, glyphs without text, right-to-left.
#include "word/pdf/detail/glyph_text.h"

#include <gtest/gtest.h>

#include <map>

namespace tavix::word::pdf::detail {
namespace {

using Ranges = std::vector<ByteRange>;
using Order = std::vector<std::size_t>;

// Glyph ids are the code points they show, unless listed as unmapped.
GlyphText attach(std::vector<std::pair<std::uint32_t, float>> glyphs, std::string_view text, Ranges clusters,
                 std::vector<std::uint32_t> unmapped = {}) {
  std::vector<layout::PlacedGlyph> placed;
  for (const auto& [id, x] : glyphs) placed.push_back({id, x, 0});
  return glyph_text_ranges(placed, text, clusters, [unmapped](std::uint32_t id) -> std::optional<char32_t> {
    for (std::uint32_t u : unmapped)
      if (u == id) return std::nullopt;
    return char32_t(id);
  });
}

TEST(GlyphText, Ranges) {
  struct Case {
    const char* name;
    GlyphText got;
    std::string text;
    Ranges ranges;
  } cases[] = {
      {"sound clusters are kept", attach({{'a', 0}, {'b', 5}}, "ab", {{0, 1}, {1, 2}}), "ab", {{0, 1}, {1, 2}}},
      {"an empty cluster is not sound", attach({{'a', 0}, {'b', 5}}, "ab", {{0, 0}, {1, 2}}), "ab", {{0, 1}, {1, 2}}},
      {"no text: made from the map, a space for an unmapped glyph",
       attach({{'f', 0}, {'i', 5}, {7, 9}}, "", {}, {7}), "fi ", {{0, 1}, {1, 2}, {2, 3}}},
      {"a ligature as the only glyph takes all", attach({{0xFB03, 0}}, "ffi", {}, {0xFB03}), "ffi", {{0, 3}}},
      {"a ligature takes up to the next glyph's character",
       attach({{'o', 0}, {900, 5}, {'c', 9}, {'e', 14}}, "office", {}, {900}), "office",
       {{0, 1}, {1, 4}, {4, 5}, {5, 6}}},
      {"marks share their base's range", attach({{'a', 0}, {800, 4}, {'b', 6}, {801, 9}}, "ab", {}, {800, 801}), "ab",
       {{0, 1}, {0, 1}, {1, 2}, {1, 2}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.text, c.text) << c.name;
    EXPECT_EQ(c.got.ranges, c.ranges) << c.name;
  }
}

TEST(GlyphText, Order) {
  // Increasing x keeps layout order, even for right-to-left text.
  EXPECT_EQ(attach({{0x5D0, 0}, {0x5D1, 5}}, "\u05D0\u05D1", {{0, 2}, {2, 4}}).order, (Order{0, 1}));
  // A right-to-left word arriving with decreasing x: leftmost first.
  GlyphText rtl = attach({{0x5D0, 10}, {0x5D1, 5}, {0x5D2, 0}}, "\u05D0\u05D1\u05D2", {{0, 2}, {2, 4}, {4, 6}});
  EXPECT_EQ(rtl.order, (Order{2, 1, 0}));
  EXPECT_EQ(rtl.ranges, (Ranges{{0, 2}, {2, 4}, {4, 6}}));
  // A right-to-left cluster of a base and a mark sharing one range: refined
  // to one character each, the later character's glyph first.
  GlyphText cluster = attach({{0x5D1, 10}, {0x5BC, 10}, {0x5D0, 0}}, "\u05D1\u05BC\u05D0", {{0, 4}, {0, 4}, {4, 6}});
  EXPECT_EQ(cluster.order, (Order{2, 1, 0}));
  EXPECT_EQ(cluster.ranges, (Ranges{{0, 2}, {2, 4}, {4, 6}}));
  // Groups with equal keys keep their layout order.
  EXPECT_EQ(attach({{'b', 5}, {'a', 0}, {'c', 0}}, "bac", {{0, 1}, {1, 2}, {2, 3}}).order, (Order{1, 2, 0}));
}

}  // namespace
}  // namespace tavix::word::pdf::detail
