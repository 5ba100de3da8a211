// Small OpenDocument packages made in the tests: content.xml (and styles.xml,
// meta.xml, pictures) zipped as a text document.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/package/zip_writer.h"
#include "common/package/zip_reader.h"
#include "word/formats/odt/detail/odt_xml.h"

namespace tavix::formats::odt_test {

// Attribute text with the namespace declarations. odf_document puts it in the root element's start
// tag, so the fragments tests pass in can use prefixes such as text: and style: without declaring
// them.
inline constexpr std::string_view kOdtNs = odt::kOdfNamespaces;

// What goes into a test package. An optional left unset leaves its entry out of the archive, which
// is how a test makes a package without content.xml. The type is set by default, so a package
// without one needs mimetype.reset(). `others` holds name and bytes pairs, for example a picture.
struct OdtParts {
  std::optional<std::string> mimetype = std::string("application/vnd.oasis.opendocument.text");
  std::optional<std::string> content;
  std::optional<std::string> styles;
  std::optional<std::string> meta;
  std::vector<std::pair<std::string, std::string>> others;
};

// The package as bytes, its entries in a fixed order. When the archive cannot be written the
// result is an empty string, so the failure shows up in the test that reads it.
inline std::string zip_parts(const OdtParts& parts) {
  std::vector<ZipWriteEntry> entries;
  // ODF wants the type as the first entry and uncompressed, so that a program can recognise the
  // file from its first bytes. Keep this push ahead of the others.
  if (parts.mimetype) entries.push_back({.name = "mimetype", .bytes = *parts.mimetype, .store = true});
  if (parts.content) entries.push_back({.name = "content.xml", .bytes = *parts.content});
  if (parts.styles) entries.push_back({.name = "styles.xml", .bytes = *parts.styles});
  if (parts.meta) entries.push_back({.name = "meta.xml", .bytes = *parts.meta});
  for (const auto& [name, data] : parts.others) entries.push_back({.name = name, .bytes = data, .store = true});
  auto zip = write_zip_archive(entries, ZipTimestamp{});
  return zip ? *zip : std::string();
}

// An ODF document with root office:`root` holding the elements `parts`
// (name, content) in order.
inline std::string odf_document(std::string_view root,
                                std::initializer_list<std::pair<std::string_view, std::string_view>> parts) {
  const std::string office = "office:" + std::string(root);
  // Nothing is escaped here: `content` goes in as markup, so a test can also hand in broken XML on
  // purpose.
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + office + " " + std::string(kOdtNs) + ">";
  // An element is written even when its content is empty, so styles_xml("") still has its three
  // containers.
  for (const auto& [name, content] : parts)
    s += "<office:" + std::string(name) + ">" + std::string(content) + "</office:" + std::string(name) + ">";
  return s + "</" + office + ">";
}

// content.xml around a body (inside office:text) and automatic styles.
inline std::string content_xml(std::string_view body, std::string_view automatic = {}) {
  const std::string text = "<office:text>" + std::string(body) + "</office:text>";
  return odf_document("document-content", {{"automatic-styles", automatic}, {"body", text}});
}

inline std::string styles_xml(std::string_view styles, std::string_view automatic = {}, std::string_view masters = {}) {
  return odf_document("document-styles", {{"styles", styles}, {"automatic-styles", automatic}, {"master-styles", masters}});
}

// `automatic` goes into content.xml and `styles` is a whole styles.xml, usually from styles_xml.
// With nullopt the package has no styles.xml at all.
inline std::string odt_with_body(std::string_view body, std::string_view automatic = {},
                                 std::optional<std::string> styles = std::nullopt) {
  OdtParts parts;
  parts.content = content_xml(body, automatic);
  parts.styles = std::move(styles);
  return zip_parts(parts);
}

// Lists as LibreOffice keeps them: a roman list with a lettered level, an
// item under it, numbering continued after a paragraph, a list that starts
// again at 7 right after, and one of its own (capital letters from 5).
inline std::string list_numbering_odt() {
  // L1 counts I, II at the first level and a, b at the second. L2 counts in capital letters from
  // 5, so its first label is E.
  const std::string automatic =
      "<text:list-style style:name=\"L1\"><text:list-level-style-number text:level=\"1\" style:num-suffix=\".\" "
      "style:num-format=\"I\"/><text:list-level-style-number text:level=\"2\" style:num-suffix=\".\" "
      "style:num-format=\"a\"/></text:list-style>"
      "<text:list-style style:name=\"L2\"><text:list-level-style-number text:level=\"1\" style:num-suffix=\".\" "
      "style:num-format=\"A\" text:start-value=\"5\"/></text:list-style>";
  const std::string body =
      "<text:list xml:id=\"list1\" text:style-name=\"L1\"><text:list-item><text:p>one</text:p>"
      "<text:list><text:list-item><text:p>sub a</text:p></text:list-item><text:list-item><text:p>sub b</text:p>"
      "</text:list-item></text:list></text:list-item><text:list-item><text:p>two</text:p></text:list-item></text:list>"
      "<text:p>between</text:p>"
      "<text:list text:continue-numbering=\"true\" text:style-name=\"L1\"><text:list-item><text:p>three</text:p>"
      "</text:list-item></text:list>"
      "<text:list text:style-name=\"L1\"><text:list-item text:start-value=\"7\"><text:p>Start new list</text:p>"
      "</text:list-item><text:list-item><text:p>eight</text:p></text:list-item></text:list>"
      "<text:list text:style-name=\"L2\"><text:list-item><text:p>fresh</text:p></text:list-item></text:list>";
  return odt_with_body(body, automatic);
}

// One label for each paragraph of list_numbering_odt, in body order. The empty one belongs to
// "between", which is in no list. "three" gets III. because its list continues after II., and the
// item with start value 7 gives VII. and then VIII.
inline const std::vector<std::string>& list_numbering_labels() {
  static const std::vector<std::string> labels{"I.", "a.", "b.", "II.", "", "III.", "VII.", "VIII.", "E."};
  return labels;
}

// A part of a written package.
inline std::string package_part(const std::string& package, std::string_view name) {
  auto zip = ZipReader::open_view(package);
  if (!zip) return {};
  auto part = zip->read_part(name);
  // An unreadable package, a failed read and an absent part all come out as the empty string, the
  // same as a part with nothing in it.
  return part && *part ? **part : std::string();
}

}  // namespace tavix::formats::odt_test
