// OpenDocument spreadsheets assembled in memory for the tests: a content
// part around the given tables, zipped with libzip beside its mimetype.
#pragma once

#include <string>
#include <string_view>

#include "common/package/tests/zip_fixture.h"

namespace tavix::test {

inline constexpr std::string_view kOdsMimeText = "application/vnd.oasis.opendocument.spreadsheet";

// The pieces are separated by their trailing spaces, but the whole has no leading space, so the
// caller must supply one after the element name. Both office and office2 are bound to the same URI
// and therefore name the same namespace.
inline constexpr std::string_view kOdsNamespaces =
    R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
    R"(xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" )"
    R"(xmlns:office2="urn:oasis:names:tc:opendocument:xmlns:office:1.0")";

// A content part whose spreadsheet holds `tables` (the XML of its tables).
inline std::string ods_content(std::string_view tables) {
  // The tables go in unescaped, which lets tests pass broken markup on purpose.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content " + std::string(kOdsNamespaces) +
         " office:version=\"1.3\"><office:body><office:spreadsheet>" + std::string(tables) +
         "</office:spreadsheet></office:body></office:document-content>";
}

// A table named `name` holding `rows`.
inline std::string ods_table(std::string_view name, std::string_view rows) {
  // The name is not escaped either: a double quote, ampersand or less-than sign in it changes the
  // XML, while single quotes are fine.
  return "<table:table table:name=\"" + std::string(name) + "\">" + std::string(rows) + "</table:table>";
}

// Lists the package root and content.xml, the one content part that ods_package adds.
inline constexpr std::string_view kOdsManifest =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">)"
    R"(<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>)"
    R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
    R"(</manifest:manifest>)";

// An empty manifest leaves the manifest entry out altogether instead of adding an empty one.
inline std::string ods_package(std::string_view content, std::string_view manifest = kOdsManifest,
                               std::string_view mimetype = kOdsMimeText) {
  // The OpenDocument package format wants mimetype as the first entry, so it must stay ahead of
  // the others.
  std::vector<ZipEntry> entries{{"mimetype", std::string(mimetype)}};
  if (!manifest.empty()) entries.push_back({"META-INF/manifest.xml", std::string(manifest)});
  entries.push_back({"content.xml", std::string(content)});
  return make_zip(entries);
}

}  // namespace tavix::test
