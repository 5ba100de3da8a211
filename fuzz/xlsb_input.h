// Shared by the XLSB targets: record streams cut from one input and packed
// into a valid package, so that the fuzzer works on the records themselves.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/package/tests/zip_fixture.h"

namespace tavix::fuzz {

inline constexpr std::string_view kPartSeparator = "\n--part--\n";

// `s` cut at each separator into exactly `parts` pieces (the last ones empty
// when there are fewer separators, the last one holding the rest).
inline std::vector<std::string> cut_parts(std::string_view s, std::size_t parts) {
  std::vector<std::string> out;
  while (out.size() + 1 < parts) {
    const std::size_t at = s.find(kPartSeparator);
    if (at == std::string_view::npos) break;
    out.emplace_back(s.substr(0, at));
    s.remove_prefix(at + kPartSeparator.size());
  }
  out.emplace_back(s);
  out.resize(parts);
  return out;
}

// A package of the workbook, shared-strings and two worksheet record
// streams, in that order.
inline std::string xlsb_package_of(const std::vector<std::string>& parts) {
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const std::string types =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Override PartName=\"/xl/workbook.bin\" ContentType=\"application/vnd.ms-excel.sheet.binary.macroEnabled.main\"/>"
      "<Override PartName=\"/xl/sharedStrings.bin\" ContentType=\"application/vnd.ms-excel.sharedStrings\"/>"
      "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-excel.worksheet\"/></Types>";
  const std::string rels_open = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  const std::string root = rels_open + "<Relationship Id=\"rId1\" Type=\"" + rel +
                           "officeDocument\" Target=\"xl/workbook.bin\"/></Relationships>";
  const std::string book = rels_open + "<Relationship Id=\"rId1\" Type=\"" + rel +
                           "worksheet\" Target=\"worksheets/sheet1.bin\"/><Relationship Id=\"rId2\" Type=\"" + rel +
                           "worksheet\" Target=\"worksheets/sheet2.bin\"/><Relationship Id=\"rId3\" Type=\"" + rel +
                           "sharedStrings\" Target=\"sharedStrings.bin\"/></Relationships>";
  return test::make_zip({{"[Content_Types].xml", types},
                         {"_rels/.rels", root},
                         {"xl/_rels/workbook.bin.rels", book},
                         {"xl/workbook.bin", parts.at(0)},
                         {"xl/sharedStrings.bin", parts.at(1)},
                         {"xl/worksheets/sheet1.bin", parts.at(2)},
                         {"xl/worksheets/sheet2.bin", parts.at(3)}});
}

}  // namespace tavix::fuzz
