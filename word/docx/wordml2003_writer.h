// WordprocessingML 2003 output: the parts a DOCX write made (main
// document, styles, numbering, notes, comments, headers, footers, media)
// folded into one XML file with the w:wordDocument root. The document
// model is never walked here: the caller writes the DOCX parts first and
// hands them over with the document's core properties.
//
//   parts -> Package -> parse main/styles/numbering/notes/comments
//         -> o:DocumentProperties, w:fonts, w:lists, w:styles, w:docPr,
//            w:body/wx:sect (element conversion, pictures as w:binData)
//
// What the 2003 vocabulary cannot hold is left out with its content and
// without a message (equations, text boxes, smart tags, charts...). The
// only failure is a main document part that is not well-formed. Bounds:
// 256 levels of nesting, 50,000 inserted notes, comments, headers and
// footers, 4096 distinct pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "word/doc/document.h"
#include "word/docx/docx_error.h"
#include "word/docx/package.h"
#include "word/docx/xml_tree.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix {

inline constexpr std::size_t kWordMl2003MaxDepth = 256;
inline constexpr std::size_t kWordMl2003MaxIncluded = 50'000;
inline constexpr std::size_t kWordMl2003MaxPictures = 4096;

// The DOCX writer's part list of a document (written as a plain .docx).
using DocxPartList = std::vector<std::pair<std::string, std::string>>;
using DocxPartsWriter = std::function<std::expected<DocxPartList, DocxError>(const word::Document&)>;

// The document's file: its DOCX parts, then the conversion; the DOCX
// writer's error is returned unchanged.
std::expected<std::string, DocxError> write_wordml2003(const word::Document& doc, const DocxPartsWriter& write_parts);
// The same with this library's DOCX writer (a plain .docx part list).
std::expected<std::string, DocxError> write_wordml2003(const word::Document& doc);
// The file for a DOCX part list (as the DOCX writer returns it).
std::expected<std::string, DocxError> write_wordml2003_parts(
    std::span<const std::pair<std::string, std::string>> parts, const word::CoreProps& props);
std::expected<std::string, DocxError> write_wordml2003_package(const Package& package,
                                                               const word::CoreProps& props);

using XmlNodes = std::vector<XmlNode>;

// The state of one conversion. Annotation numbers are shared by the start
// and end marks of one bookmark, comment or revision; kinds never collide.
struct Wordml2003Context {
  const Package* package = nullptr;
  std::vector<Relationship> document_relationships;
  std::unordered_map<std::string, XmlElement> footnotes, endnotes, comments;
  std::vector<Relationship> footnote_relationships, endnote_relationships, comment_relationships;
  std::optional<XmlElement> styles, numbering;
  std::unordered_map<std::string, std::string> media;  // part name -> picture name
  std::vector<XmlElement> pending_pictures;            // w:binData not yet placed
  std::unordered_map<std::string, int64_t> annotation_numbers;  // kind char + source id
  int64_t next_annotation = 0;
  int64_t next_picture = 1025;
  bool including = false;
  std::size_t included = 0;
};

XmlNodes convert_children(Wordml2003Context& ctx, const XmlElement& element, const std::vector<Relationship>& rels,
                          std::string_view parent, std::size_t depth);
XmlNodes convert_element(Wordml2003Context& ctx, const XmlElement& element, const std::vector<Relationship>& rels,
                         std::string_view parent, std::size_t depth);
std::string convert_name(std::string_view name);
XmlAttrs convert_attributes(const XmlElement& element);
int64_t annotation_number(Wordml2003Context& ctx, char kind, std::string_view id);

// Pictures: the picture name of a media part, its w:binData queued once.
std::optional<std::string> bin_data_for_part(Wordml2003Context& ctx, std::string_view part);
XmlNodes convert_drawing(Wordml2003Context& ctx, const XmlElement& drawing, const std::vector<Relationship>& rels);
// Two decimals, trailing zeros and point dropped: 12.5 -> "12.5", 3 -> "3".
std::string format_points(double value);

}  // namespace tavix
