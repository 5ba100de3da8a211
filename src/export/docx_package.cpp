// The parts around the body and the ZIP container of the Word package.

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/export/docx.h"
#include "common/package/relationships.h"
#include "common/package/xml_text.h"
#include "common/package/zip_writer.h"
#include "src/export/number_text.h"
#include "src/doc/word_blocks.h"
#include "word/docx/docx_writer.h"

namespace tavix::exports {

namespace {

// Builds a Word package by writing the fixed XML parts as strings, setting the body between a head
// and a tail, and zipping it all in a fixed order. The public writers choose the pages,
// `build_docx_package` writes their body, and `docx_package_of_body` assembles the archive. Pages
// that hold one Word block and nothing else leave this path early, and the Word writer produces
// their bytes instead. The parts refer to one another by name and id, so a chart's or picture's
// file name and its position in the body's lists must give the same text in the content types, the
// relationships, the body and the ZIP entries.
constexpr std::string_view kNsW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// The document part is stored as three pieces, head, body and tail, so the
// body (tens of megabytes for a large sheet) is never copied into a second
// string.
std::string document_head() {
  // The namespaces declared here serve the whole body, so a fragment may use `wps:` or `pic:`
  // freely. The chart prefixes `c:` and `cx:` are not among them, and `chart_graphic_xml`
  // therefore declares those on its own element. `w:body` stays open for `document_tail` to close.
  std::string out;
  out.append(kXmlPartHeader);
  out.append(R"(<w:document xmlns:w=")").append(kNsW);
  out.append(R"(" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
             R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
             R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
             R"( xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture")"
             R"( xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")"
             R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"><w:body>)");
  return out;
}

}  // namespace

// The width left for text between the side margins, in twips (1/1440 inch). The factor 15 takes
// the setup's lengths as 1/96 inch: a width of 794 with margins of 96 gives 11910 - 1440 - 1440 =
// 9030. Each length is rounded by itself, as in `document_tail`, so the result agrees with the
// page size and margins written there. Margins wider than the page give 1, never zero or less.
int64_t text_column_twips(const PageSetup& setup) {
  const double w = setup.landscape ? setup.height : setup.width;
  return std::max<int64_t>(round_saturated(w * 15) - round_saturated(double{setup.margin_left} * 15) -
                               round_saturated(double{setup.margin_right} * 15),
                           1);
}

namespace {

std::string document_tail(const PageSetup& setup) {
  // The setup keeps its sizes as for an upright page, so landscape swaps them here. Word expects
  // both the swapped sizes and the `orient` mark below; the mark alone does not turn the page.
  const double w = setup.landscape ? setup.height : setup.width;
  const double h = setup.landscape ? setup.width : setup.height;
  std::string out;
  out.append(R"(<w:sectPr><w:pgSz w:w=")");
  append_int(out, round_saturated(w * 15));
  out.append(R"(" w:h=")");
  append_int(out, round_saturated(h * 15));
  out.append(setup.landscape ? R"(" w:orient="landscape"/>)" : R"("/>)");
  const std::array<std::pair<std::string_view, float>, 4> margins{{{"top", setup.margin_top},
                                                                    {"right", setup.margin_right},
                                                                    {"bottom", setup.margin_bottom},
                                                                    {"left", setup.margin_left}}};
  out.append("<w:pgMar");
  for (const auto& [name, value] : margins) {
    out.append(" w:").append(name).append("=\"");
    append_int(out, round_saturated(double{value} * 15));
    out.append("\"");
  }
  // The section properties must be the last child of `w:body`, which is why they stand in the
  // tail, after whatever the body wrote. The two end tags match the elements that `document_head`
  // left open.
  out.append(R"( w:header="708" w:footer="708" w:gutter="0"/></w:sectPr></w:body></w:document>)");
  return out;
}

// The content type of a picture stored with the file ending `ext`.
std::string image_content_type(std::string_view ext) { return "image/" + std::string(ext); }

// `text` put in `part` just before the first `before`, which the writer of
// the part always writes.
std::string inserted_before(std::string part, std::string_view before, std::string_view text) {
  // `before` must occur in `part`: otherwise `find` gives `npos` and `insert` throws
  // `std::out_of_range`. Both callers pass a marker that does not depend on the document having
  // charts or pictures.
  part.insert(part.find(before), text);
  return part;
}

std::string content_types_part(const std::vector<DocxChart>& charts, DocxKind kind) {
  // All four endings are declared whether or not the body has such pictures. They also form the
  // type's name, so it is "jpeg", giving image/jpeg, and a media file must use the same spelling
  // to be matched.
  static constexpr std::array<std::string_view, 4> kExtensions{"png", "jpeg", "gif", "bmp"};
  const DefaultContentTypes defaults{{"rels", "application/vnd.openxmlformats-package.relationships+xml"},
                                     {"xml", "application/xml"}};
  // These names are the ZIP entry names of `docx_package_of_body` with a slash in front. A part
  // added or renamed there needs the same change here, or it falls back to the plain XML default.
  ContentTypeOverrides overrides{
      {"/word/document.xml", std::string(docx_main_content_type(kind))},
      {"/word/styles.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"},
      {"/word/numbering.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"},
      {"/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"},
  };
  for (const DocxChart& chart : charts)
    overrides.emplace_back("/word/charts/" + chart.file_name,
                           chart.extension ? package_names::kChartExContentType : package_names::kChartContentType);
  // The pictures' endings follow the package's own defaults, before the
  // overrides.
  return inserted_before(write_content_types_xml(defaults, overrides), "<Override",
                         docx_image_content_types(kExtensions));
}

std::string package_relationships_part() {
  // A reader starts from this list: it finds the main document through the `officeDocument`
  // relationship, not by a fixed path.
  RelationshipList rels;
  add_relationship(rels, "officeDocument", "word/document.xml");
  add_relationship(rels, "core-properties", "docProps/core.xml");
  return write_relationships_xml(rels);
}

// "rIdImg{n}" for the n-th name, n counting from `first` + 1.
void add_image_relationships(RelationshipList& rels, std::span<const std::string> file_names, uint32_t first) {
  // Counted in 64 bits so that a `first` near the 32-bit limit does not wrap round to ids already
  // used. With `first` 3 the first name becomes rIdImg4.
  uint64_t n = first;
  for (const std::string& name : file_names) {
    ++n;
    std::string id = "rIdImg";
    append_int(id, static_cast<int64_t>(n));
    rels.push_back({std::move(id), relationship_type_uri("image"), "media/" + name});
  }
}

std::string document_relationships_part(const std::vector<DocxMedia>& media, const std::vector<DocxChart>& charts) {
  RelationshipList rels;
  add_relationship(rels, "styles", "styles.xml");
  add_relationship(rels, "numbering", "numbering.xml");
  // A chart's id comes from its place in the list, counted from 1, and must equal the `n` given to
  // `chart_graphic_xml` for it. Reordering the charts after the body is written would make the
  // body show the wrong ones.
  for (std::size_t i = 0; i < charts.size(); ++i) {
    std::string type = charts[i].extension ? std::string(package_names::kChartExRelationship)
                                           : relationship_type_uri("chart");
    // The target is relative to the folder of word/document.xml, so it has no "word/" in front,
    // unlike the ZIP entry's name.
    rels.push_back({"rIdChart" + std::to_string(i + 1), std::move(type), "charts/" + charts[i].file_name});
  }
  // The ids start from 0 + 1, so the first picture is rIdImg1. That is the count `add_docx_chart`
  // keeps in `fallback_media`, taken as the list's size plus one before the picture is added.
  std::vector<std::string> names;
  names.reserve(media.size());
  for (const DocxMedia& m : media) names.push_back(m.file_name);
  // The pictures' relationships close the list.
  return inserted_before(write_relationships_xml(rels), "</Relationships>", docx_image_relationships(names, 0));
}

std::string core_part() {
  // No creation or change time is written: a clock value here would make equal documents give
  // different bytes.
  std::string out(kXmlPartHeader);
  out.append(
      R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties")"
      R"( xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/")"
      R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><dc:creator>Tavix</dc:creator></cp:coreProperties>)");
  return out;
}

// Spacing is in twentieths of a point, sizes in half-points and `level` counts from 0, so "32" is
// 16 points and heading 1 has level "0". The arguments go into the XML unescaped, so they must
// hold no markup characters. `keepNext` keeps a heading on the page of the paragraph after it.
std::string heading_style(std::string_view id, std::string_view name, std::string_view before,
                          std::string_view after, std::string_view level, std::string_view colour,
                          std::string_view size) {
  std::string out;
  out.append(R"(<w:style w:type="paragraph" w:styleId=")").append(id).append(R"("><w:name w:val=")").append(name);
  out.append(R"("/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before=")");
  out.append(before).append(R"(" w:after=")").append(after).append(R"("/><w:outlineLvl w:val=")").append(level);
  out.append(R"("/></w:pPr><w:rPr><w:b/><w:color w:val=")").append(colour).append(R"("/><w:sz w:val=")").append(size);
  out.append(R"("/><w:szCs w:val=")").append(size).append(R"("/></w:rPr></w:style>)");
  return out;
}

std::string styles_part() {
  std::string out(kXmlPartHeader);
  out.append(R"(<w:styles xmlns:w=")").append(kNsW).append("\">\n");
  // The defaults apply to every paragraph and run that sets nothing else: 11 point text, 8 points
  // after a paragraph and lines of 259/240, about 1.08 times single. The `styleId` values are what
  // paragraphs refer to, while the names are what Word recognises as its built-in styles.
  out.append(
      R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri" w:eastAsia="Calibri"/><w:sz w:val="22"/><w:szCs w:val="22"/><w:lang w:val="it-IT"/></w:rPr></w:rPrDefault>)"
      "\n"
      R"(<w:pPrDefault><w:pPr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
      "\n"
      R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>)"
      "\n"
      R"(<w:style w:type="paragraph" w:styleId="Title"><w:name w:val="Title"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:qFormat/><w:pPr><w:spacing w:after="200"/></w:pPr><w:rPr><w:color w:val="171E2E"/><w:sz w:val="52"/><w:szCs w:val="52"/></w:rPr></w:style>)"
      "\n");
  out.append(heading_style("Heading1", "heading 1", "280", "120", "0", "2F5496", "32")).append("\n");
  out.append(heading_style("Heading2", "heading 2", "200", "80", "1", "2F5496", "26")).append("\n");
  out.append(heading_style("Heading3", "heading 3", "160", "80", "2", "1F3763", "24")).append("\n");
  // No Spacing is not based on Normal, but the document defaults above still reach it, so it has
  // to set its own zero space after and its single line height of 240.
  out.append(
      R"(<w:style w:type="paragraph" w:styleId="Quote"><w:name w:val="Quote"/><w:basedOn w:val="Normal"/><w:qFormat/><w:pPr><w:pBdr><w:left w:val="single" w:sz="18" w:space="8" w:color="BFC5CC"/></w:pBdr><w:ind w:left="284"/></w:pPr><w:rPr><w:i/><w:color w:val="595959"/></w:rPr></w:style>)"
      "\n"
      R"(<w:style w:type="paragraph" w:styleId="NoSpacing"><w:name w:val="No Spacing"/><w:qFormat/><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr></w:style>)"
      "\n"
      R"(<w:style w:type="paragraph" w:styleId="ListParagraph"><w:name w:val="List Paragraph"/><w:basedOn w:val="Normal"/><w:qFormat/><w:pPr><w:spacing w:after="60"/><w:ind w:left="720"/><w:contextualSpacing/></w:pPr></w:style>)"
      "\n"
      R"(<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/><w:tblPr><w:tblCellMar><w:left w:w="108" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>)"
      "\n"
      "</w:styles>");
  return out;
}

// Writes the nine levels a Word list can have, cycling through three looks: level index 4 takes
// entry 4 % 3 = 1, a "o" bullet or a lower-case letter.
void append_levels(std::string& out, bool bullets) {
  struct Level {
    std::string_view format;
    std::string_view text;
    std::string_view font;
  };
  // The first and third signs are private-use characters that show as bullets only in the font
  // beside them, so text and font must be changed together.
  static constexpr std::array<Level, 3> kBullet{{{"bullet", "\uF0B7", "Symbol"},
                                                 {"bullet", "o", "Courier New"},
                                                 {"bullet", "\uF0A7", "Wingdings"}}};
  static constexpr std::array<std::string_view, 3> kNumber{"decimal", "lowerLetter", "lowerRoman"};
  for (int i = 0; i < 9; ++i) {
    out.append(R"(<w:lvl w:ilvl=")");
    append_int(out, i);
    out.append(R"("><w:start w:val="1"/><w:numFmt w:val=")");
    if (bullets) {
      out.append(kBullet[i % 3].format).append(R"("/><w:lvlText w:val=")").append(kBullet[i % 3].text);
    } else {
      // The placeholder names the level's own counter, counted from 1: index 1 writes "%2.", which
      // Word shows as "a." without the number of the level above.
      out.append(kNumber[i % 3]).append(R"("/><w:lvlText w:val="%)");
      append_int(out, i + 1);
      out.append(".");
    }
    out.append(R"("/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left=")");
    // In twips: index 0 starts half an inch in, at 720, and index 2 at 720 + 1418 = 2138. The
    // hanging indent puts the marker 360 to the left of the text.
    append_int(out, 720 + 709 * i);
    out.append(R"(" w:hanging="360"/></w:pPr>)");
    if (bullets) {
      const std::string_view font = kBullet[i % 3].font;
      out.append(R"(<w:rPr><w:rFonts w:ascii=")").append(font).append(R"(" w:hAnsi=")").append(font);
      out.append(R"(" w:hint="default"/></w:rPr>)");
    }
    out.append("</w:lvl>");
  }
}

// Number id 1 is the bullet list shared by all bullets; ids from 2 up are the numbered lists, one
// each. The format requires both abstract definitions to come before the first `w:num`.
std::string numbering_part(uint32_t numbered_lists) {
  std::string out(kXmlPartHeader);
  out.append(R"(<w:numbering xmlns:w=")").append(kNsW).append(R"(">)");
  out.append(R"(<w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="hybridMultilevel"/>)");
  append_levels(out, true);
  out.append(R"(</w:abstractNum><w:abstractNum w:abstractNumId="1"><w:multiLevelType w:val="hybridMultilevel"/>)");
  append_levels(out, false);
  out.append(R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)");
  // Every numbered list gets its own id with a restart at 1, since lists sharing an id would count
  // on from each other. Three lists give ids 2, 3 and 4, and none gives no pass. The 64-bit
  // counter keeps the limit from wrapping at the largest 32-bit count.
  for (uint64_t k = 2; k <= uint64_t{numbered_lists} + 1; ++k) {
    out.append(R"(<w:num w:numId=")");
    append_int(out, static_cast<int64_t>(k));
    out.append(
        R"("><w:abstractNumId w:val="1"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="1"/></w:lvlOverride></w:num>)");
  }
  out.append("</w:numbering>");
  return out;
}

}  // namespace

// Gives bare elements without the enclosing list, so they can be put into a relationships part
// that already exists. `first` is the number of the last picture id in use there, which keeps the
// new ids distinct.
std::string docx_image_relationships(std::span<const std::string> file_names, uint32_t first) {
  RelationshipList rels;
  add_image_relationships(rels, file_names, first);
  std::string out;
  for (const PackageRelationship& rel : rels) append_relationship_element(out, rel);
  return out;
}

std::string docx_image_content_types(std::span<const std::string_view> extensions) {
  std::string out;
  for (std::string_view ext : extensions) append_default_content_type(out, ext, image_content_type(ext));
  return out;
}

namespace {

// One page's blocks seen by `lone_word_block`: false when the page writes
// something besides one Word block (or a second one).
bool only_word_block(const std::vector<doc::DocBlock>& blocks, const doc::WordBlock*& found) {
  for (const doc::DocBlock& block : blocks) {
    // An empty paragraph does not count as content unless it is shaded or bordered, because then
    // it would show on the page.
    if (const doc::TextBlock* text = block.text();
        text && text->text.empty() && !text->shade && text->border == doc::ParaBorder::None) {
      continue;
    }
    // `found` carries over from page to page, so a second Word block is refused even when it
    // stands on another page. It may still be set when the result is false, and the callers then
    // return null without using it.
    const auto* word = std::get_if<doc::WordBlock>(&block.data);
    if (!word || found) return false;
    found = word;
  }
  return true;
}

}  // namespace

const doc::WordBlock* lone_word_block(std::span<const doc::Page> pages) {
  const doc::WordBlock* found = nullptr;
  for (const doc::Page& page : pages)
    if (!only_word_block(page.blocks, found)) return nullptr;
  // Still null when the pages hold nothing but plain empty paragraphs, so such a document takes
  // the ordinary route.
  return found;
}

const doc::WordBlock* lone_word_block(const doc::CompositeDocument& document) {
  // The active page's blocks are the document's current ones; nothing is
  // copied, so a window may ask every frame.
  const doc::WordBlock* found = nullptr;
  for (std::size_t i = 0; i < document.pages.size(); ++i) {
    // The active page's entry in `pages` may lag behind the edits in `document.blocks`, so that
    // entry is not consulted.
    const std::vector<doc::DocBlock>& blocks = i == document.active_page ? document.blocks : document.pages[i].blocks;
    if (!only_word_block(blocks, found)) return nullptr;
  }
  return found;
}

DocxResult build_docx_package(const doc::CompositeDocument& document, const PageSetup& page_setup,
                              std::span<const doc::Page> pages, bool italian, DocxKind kind) {
  // Asked first to avoid writing a body that would be thrown away. The empty one passed here is
  // not looked at, because `docx_package_of_body` repeats the same test on the same pages.
  if (lone_word_block(pages)) return docx_package_of_body(page_setup, pages, DocxBody{}, kind);
  return docx_package_of_body(page_setup, pages, write_docx_body(document, pages, italian), kind);
}

DocxResult docx_package_of_body(const PageSetup& page_setup, std::span<const doc::Page> pages,
                                std::expected<DocxBody, doc::DocError> body, DocxKind kind) {
  // A Word document alone is written by the Word writer: the file its
  // block was read from, whole, while it is unchanged; bytes that never
  // opened as one are refused, not passed on, except a protected package,
  // which opens only with its password and is passed on as it is.
  if (const doc::WordBlock* word = lone_word_block(pages)) {
    // A block with neither a document nor a recorded error is not refused here; it goes on to the
    // writer, whose own error is reported below.
    if (!word->document() && word->unreadable && word->unreadable->kind != DocxErrorKind::PasswordRequired &&
        word->unreadable->kind != DocxErrorKind::Encrypted) {
      return std::unexpected(doc::DocError{"il documento Word incorporato è danneggiato: " + word->unreadable->text(),
                                           "the embedded Word document is damaged: " + word->unreadable->text()});
    }
    std::expected<std::vector<uint8_t>, DocxError> bytes = doc::word_block_docx(*word, true, kind);
    if (!bytes)
      return std::unexpected(doc::DocError{"il documento Word non si può scrivere: " + bytes.error().text(),
                                           "the Word document cannot be written: " + bytes.error().text()});
    return std::move(*bytes);
  }
  // Checked only after the lone Word block, so a failed body does not stop a document that needs
  // none.
  if (!body) return std::unexpected(body.error());
  // These strings are made before the entries and live until the archive is written. The order
  // here, then the document, charts and pictures, is the order in the ZIP, and it must stay fixed
  // for equal input to give equal bytes.
  const std::array<std::pair<const char*, std::string>, 6> parts{{
      {"[Content_Types].xml", content_types_part(body->charts, kind)},
      {"_rels/.rels", package_relationships_part()},
      {"word/_rels/document.xml.rels", document_relationships_part(body->media, body->charts)},
      {"docProps/core.xml", core_part()},
      {"word/styles.xml", styles_part()},
      {"word/numbering.xml", numbering_part(body->numbered_lists)},
  }};
  const std::string head = document_head();
  const std::string tail = document_tail(page_setup);
  // Views only: `head`, `tail` and the body's XML must stay alive and unchanged until
  // `write_zip_archive` returns.
  const std::array<std::string_view, 3> document_pieces{head, body->xml, tail};
  std::vector<ZipWriteEntry> entries;
  entries.reserve(parts.size() + 1 + body->charts.size() + body->media.size());
  for (const auto& [name, text] : parts) entries.push_back({name, text});
  entries.push_back({"word/document.xml", {}, nullptr, document_pieces});
  std::vector<std::string> chart_names;
  chart_names.reserve(body->charts.size());
  // The names are all in place before the first entry is made from them and outlive the writing,
  // so an entry can point into them without a growing vector moving the strings.
  for (const DocxChart& c : body->charts) chart_names.push_back("word/charts/" + c.file_name);
  for (std::size_t i = 0; i < body->charts.size(); ++i) entries.push_back({chart_names[i], body->charts[i].xml});
  std::vector<std::string> media_names;
  media_names.reserve(body->media.size());
  for (const DocxMedia& m : body->media) media_names.push_back("word/media/" + m.file_name);
  for (std::size_t i = 0; i < body->media.size(); ++i) {
    const DocxMedia& m = body->media[i];
    entries.push_back({media_names[i], {reinterpret_cast<const char*>(m.bytes.data()), m.bytes.size()}});
  }
  // Dated 1980-01-01 00:00:00 (the earliest ZIP date), so equal parts give
  // equal bytes.
  auto archive = write_zip_archive(entries, ZipTimestamp{});
  // The archive's error has a single text, so it serves for both languages.
  if (!archive) return std::unexpected(doc::DocError{archive.error().detail, archive.error().detail});
  return std::vector<uint8_t>(archive->begin(), archive->end());
}

DocxResult write_docx_document(const doc::CompositeDocument& document, const PageSetup& page_setup, bool italian,
                               DocxKind kind) {
  const std::vector<doc::Page> pages = document.pages_with_current();
  return build_docx_package(document, page_setup, pages, italian, kind);
}

DocxResult write_docx_page(const doc::CompositeDocument& document, const PageSetup& page_setup, bool italian,
                           DocxKind kind) {
  const std::vector<doc::Page> pages = document.pages_with_current();
  // An active page past the end becomes the last one: with 3 pages and `active_page` 5, `at` is 2.
  // The list must hold at least one page for this to work.
  const std::size_t at = std::min(document.active_page, pages.size() - 1);
  // Only this page is tested for a lone Word block, so a page holding just that is written as the
  // Word document itself, whatever the other pages contain.
  return build_docx_package(document, page_setup, std::span<const doc::Page>(pages).subspan(at, 1), italian, kind);
}

}  // namespace tavix::exports
