// Small helpers of the chart part tests.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "sheet/xlsx/detail/xml_tree.h"

namespace tavix::test {

// How often `piece` occurs in `text`, overlaps included.
inline std::size_t count(std::string_view text, std::string_view piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// The tree of a part that must parse.
inline SheetXmlElement parse(std::string_view xml) {
  auto tree = parse_sheet_xml_tree(xml);
  EXPECT_TRUE(tree.has_value());
  return tree ? std::move(*tree) : SheetXmlElement{};
}

}  // namespace tavix::test
