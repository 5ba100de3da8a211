// Packages for the tests of kept parts: a workbook part with its sheets, the
// content types the test gives, and whatever parts and relationships a test
// adds, zipped with libzip.
#pragma once

#include "common/package/tests/zip_fixture.h"

#include <string>
#include <utility>
#include <vector>

namespace tavix::test {

inline constexpr const char* kKeptMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* kKeptRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kKeptPkgRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";

// One Relationship element; `type` is a short transitional type or a URI.
inline std::string rel(const std::string& id, const std::string& type, const std::string& target,
                       bool external = false) {
  const std::string uri = type.find(':') == std::string::npos ? std::string(kKeptRelNs) + "/" + type : type;
  return "<Relationship Id=\"" + id + "\" Type=\"" + uri + "\" Target=\"" + target + "\"" +
         (external ? " TargetMode=\"External\"" : "") + "/>";
}

inline std::string rels_part(const std::string& relationships) {
  return std::string("<?xml version=\"1.0\"?><Relationships xmlns=\"") + kKeptPkgRelNs + "\">" + relationships +
         "</Relationships>";
}

inline std::string content_types(const std::string& extra = "") {
  return "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"bin\" ContentType=\"application/vnd.openxmlformats-officedocument.oleObject\"/>"
         "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"
         "<Default Extension=\"png\" ContentType=\"image/png\"/>" +
         extra + "</Types>";
}

struct KeptFixture {
  struct SheetPart {
    std::string name;
    std::string xml;            // the whole worksheet part
    std::string relationships;  // its Relationship elements
  };
  std::vector<SheetPart> sheets;
  std::string types = content_types();
  bool with_types = true;
  std::string package_rels;    // beyond officeDocument
  std::string workbook_rels;   // beyond the worksheets
  std::string before_sheets;   // children of workbook before `sheets`
  std::string extra_sheets;    // `sheet` entries after the worksheets' own
  std::string after_sheets;
  std::vector<ZipEntry> entries;

  std::string build() const {
    std::vector<ZipEntry> out;
    if (with_types) out.push_back({"[Content_Types].xml", types});
    out.push_back({"_rels/.rels", rels_part(rel("rId1", "officeDocument", "xl/workbook.xml") + package_rels)});
    std::string book = std::string("<workbook xmlns=\"") + kKeptMainNs + "\" xmlns:r=\"" + kKeptRelNs + "\">" +
                       before_sheets + "<sheets>";
    std::string rels;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      book += "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + n + "\" r:id=\"rIdW" + n + "\"/>";
      rels += rel("rIdW" + n, "worksheet", "worksheets/sheet" + n + ".xml");
      out.push_back({"xl/worksheets/sheet" + n + ".xml", sheets[i].xml});
      if (!sheets[i].relationships.empty())
        out.push_back({"xl/worksheets/_rels/sheet" + n + ".xml.rels", rels_part(sheets[i].relationships)});
    }
    book += extra_sheets + "</sheets>" + after_sheets + "</workbook>";
    out.push_back({"xl/workbook.xml", book});
    out.push_back({"xl/_rels/workbook.xml.rels", rels_part(rels + workbook_rels)});
    for (const ZipEntry& e : entries) out.push_back(e);
    return make_zip(out);
  }
};

// A worksheet part with `after` following an empty sheetData; `root_extra`
// goes into the root's start tag.
inline std::string kept_sheet_xml(const std::string& after, const std::string& root_extra = "") {
  return std::string("<worksheet xmlns=\"") + kKeptMainNs + "\" xmlns:r=\"" + kKeptRelNs + "\"" + root_extra +
         "><sheetData/>" + after + "</worksheet>";
}

}  // namespace tavix::test
