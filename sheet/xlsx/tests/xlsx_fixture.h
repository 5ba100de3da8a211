// Small XLSX packages for the reader tests, built with libzip from readable
// XML strings: a workbook part listing the sheets, its relationships, and
// whatever parts a test adds.
#pragma once

#include "common/package/tests/zip_fixture.h"

#include <string>
#include <utility>
#include <vector>

namespace tavix::test {

inline constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A worksheet part holding `rows` inside `sheetData`, then `after`.
inline std::string sheet_xml(const std::string& rows, const std::string& after = "") {
  return std::string("<worksheet xmlns=\"") + kMainNs + "\" xmlns:r=\"" + kRelNs + "\"><sheetData>" + rows +
         "</sheetData>" + after + "</worksheet>";
}

struct XlsxFixture {
  // Sheet name and the whole worksheet part.
  std::vector<std::pair<std::string, std::string>> sheets;
  // Children of `workbook` written before `sheets` (workbookPr, bookViews...)
  // and after it (definedNames, calcPr...).
  std::string before_sheets;
  std::string after_sheets;
  std::string styles;  // the whole styles part; none when empty
  std::vector<std::string> shared_strings;
  std::string shared_strings_part;  // written as is when set
  std::string theme;
  // Further workbook relationships (whole Relationship elements) and entries.
  std::string workbook_rels;
  std::vector<ZipEntry> entries;
  // Further `sheet` elements, written after the worksheets.
  std::string extra_sheet_elements;
  std::string package_rels;

  std::string build() const {
    std::vector<ZipEntry> out;
    out.push_back({"[Content_Types].xml",
                   "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"});
    out.push_back({"_rels/.rels",
                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"" +
                       std::string(kRelNs) + "/officeDocument\" Target=\"xl/workbook.xml\"/>" + package_rels +
                       "</Relationships>"});
    std::string book = std::string("<workbook xmlns=\"") + kMainNs + "\" xmlns:r=\"" + kRelNs + "\">" + before_sheets +
                       "<sheets>";
    std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (size_t i = 0; i < sheets.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      book += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
      rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRelNs + "/worksheet\" Target=\"worksheets/sheet" + n +
              ".xml\"/>";
      out.push_back({"xl/worksheets/sheet" + n + ".xml", sheets[i].second});
    }
    book += extra_sheet_elements + "</sheets>" + after_sheets + "</workbook>";
    if (!styles.empty()) {
      rels += std::string("<Relationship Id=\"rIdS\" Type=\"") + kRelNs + "/styles\" Target=\"styles.xml\"/>";
      out.push_back({"xl/styles.xml", styles});
    }
    if (!shared_strings.empty() || !shared_strings_part.empty()) {
      rels += std::string("<Relationship Id=\"rIdSS\" Type=\"") + kRelNs +
              "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
      std::string part = shared_strings_part;
      if (part.empty()) {
        part = std::string("<sst xmlns=\"") + kMainNs + "\">";
        for (const std::string& s : shared_strings) part += "<si><t xml:space=\"preserve\">" + s + "</t></si>";
        part += "</sst>";
      }
      out.push_back({"xl/sharedStrings.xml", part});
    }
    if (!theme.empty()) {
      rels += std::string("<Relationship Id=\"rIdT\" Type=\"") + kRelNs + "/theme\" Target=\"theme/theme1.xml\"/>";
      out.push_back({"xl/theme/theme1.xml", theme});
    }
    rels += workbook_rels + "</Relationships>";
    out.push_back({"xl/workbook.xml", book});
    out.push_back({"xl/_rels/workbook.xml.rels", rels});
    for (const ZipEntry& e : entries) out.push_back(e);
    return make_zip(out);
  }
};

// A package with one sheet "S" holding `rows`.
inline std::string one_sheet_xlsx(const std::string& rows, std::vector<std::string> shared = {}) {
  XlsxFixture f;
  f.sheets = {{"S", sheet_xml(rows)}};
  f.shared_strings = std::move(shared);
  return f.build();
}

}  // namespace tavix::test
