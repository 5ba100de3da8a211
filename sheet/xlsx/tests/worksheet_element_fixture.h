// A worksheet under construction with a reading context over a small
// in-memory package, for the tests of the worksheet element readers.
#pragma once

#include "common/package/tests/zip_fixture.h"
#include "sheet/xlsx/detail/worksheet_elements.h"
#include "sheet/xlsx/detail/xml_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tavix::test {

inline SheetXmlElement parse_xml(std::string_view text) {
  auto tree = parse_sheet_xml_tree(text);
  if (!tree) throw std::runtime_error("test XML does not parse: " + tree.error().detail);
  return std::move(*tree);
}

inline ZipPackage package_of(std::vector<ZipEntry> entries) {
  // libzip writes nothing for an archive without entries.
  entries.push_back({"placeholder.txt", "x"});
  auto pkg = ZipPackage::open(make_zip(entries));
  if (!pkg) throw std::runtime_error("test package does not open");
  return std::move(*pkg);
}

struct WorksheetFixture {
  explicit WorksheetFixture(std::vector<ZipEntry> parts = {}) : context(package_of(std::move(parts))) {}

  // Walks the children of a worksheet root in order, as the worksheet
  // reader does, and returns the first error.
  std::expected<void, SpreadsheetFileError> walk(std::string_view worksheet_xml) {
    const SheetXmlElement root = parse_xml(worksheet_xml);
    for (const SheetXmlElement& child : root.children) {
      auto done = read_worksheet_element(context, sheet, relationships, child, state);
      if (!done) return done;
    }
    return {};
  }

  // The same, for the children given without their root.
  void read(std::string_view children) {
    auto done = walk("<worksheet>" + std::string(children) + "</worksheet>");
    ASSERT_TRUE(done.has_value()) << done.error().detail;
  }

  XlsxReadContext context;
  Sheet sheet{"S"};
  std::vector<RelationshipRecord> relationships;
  WorksheetWalk state;
};

inline RangeRef range(std::string_view a1) { return *parse_range_ref(a1); }
inline CellRef cell(std::string_view a1) { return *parse_cell_ref(a1); }

}  // namespace tavix::test
