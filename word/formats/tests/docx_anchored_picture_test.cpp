// A picture anchored to a paragraph of a Word file as LibreOffice writes it,
// read and laid out: it stands on the side the file puts it and the
// paragraph's text wraps on the other.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/image/png_encode.h"
#include "word/docx/docx_reader.h"
#include "word/docx/package.h"
#include "word/layout/pages.h"

namespace tavix {
namespace {

std::string png_bytes() {
  const std::vector<std::uint8_t> pixels(40 * 30 * 3, 0x80);
  const auto png = encode_png(pixels, 40, 30, false);
  return {png.begin(), png.end()};
}

// A Word file of one page holding "Prima." and then "Fine delle
// immagini." with a 144 x 108 point picture anchored to it: the drawing run
// before the text, or after it (`after`), placed across by `position_h`
// and wrapped by `wrap`, as LibreOffice writes it.
std::string lo_docx(const std::string& position_h, const std::string& wrap, bool after) {
  const std::string ns =
      " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
      " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
      " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
      " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
      " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";
  const std::string drawing =
      "<w:r><w:rPr></w:rPr><w:drawing><wp:anchor behindDoc=\"0\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" "
      "simplePos=\"0\" locked=\"0\" layoutInCell=\"0\" allowOverlap=\"1\" relativeHeight=\"2\">"
      "<wp:simplePos x=\"0\" y=\"0\"/>" +
      position_h +
      "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>635</wp:posOffset></wp:positionV>"
      "<wp:extent cx=\"1828800\" cy=\"1371600\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>" +
      wrap +
      "<wp:docPr id=\"1\" name=\"Immagine1\" descr=\"\"></wp:docPr><wp:cNvGraphicFramePr>"
      "<a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr><a:graphic><a:graphicData "
      "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr>"
      "<pic:cNvPr id=\"1\" name=\"Immagine1\" descr=\"\"></pic:cNvPr><pic:cNvPicPr><a:picLocks noChangeAspect=\"1\" "
      "noChangeArrowheads=\"1\"/></pic:cNvPicPr></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rId2\"></a:blip>"
      "<a:srcRect/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr bwMode=\"auto\"><a:xfrm>"
      "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"1371600\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
      "</a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
  const std::string text = "<w:r><w:rPr></w:rPr><w:t>Fine delle immagini.</w:t></w:r>";
  const std::string body =
      "<w:p><w:r><w:t>Prima.</w:t></w:r></w:p><w:p><w:pPr><w:pStyle w:val=\"Normal\"/><w:rPr></w:rPr></w:pPr>" +
      (after ? text + drawing : drawing + text) +
      "</w:p><w:sectPr><w:type w:val=\"nextPage\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:left=\"1134\" "
      "w:right=\"1134\" w:gutter=\"0\" w:header=\"0\" w:top=\"1134\" w:footer=\"0\" w:bottom=\"1134\"/>"
      "</w:sectPr>";
  const std::string types =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"png\" "
      "ContentType=\"image/png\"/><Override PartName=\"/word/document.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
  return *write_package(
      {{"[Content_Types].xml", types},
       {"_rels/.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>"},
       {"word/_rels/document.xml.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"media/image1.png\"/></Relationships>"},
       {"word/media/image1.png", png_bytes()},
       {"word/document.xml", "<w:document" + ns + "><w:body>" + body + "</w:body></w:document>"}});
}

// The picture stands right of "Fine delle immagini." and the text keeps
// the column's left edge, whichever way the file places the picture on
// the right: aligned right in the column or the margin, at an offset, or
// against its anchor character that follows the text (where the text is
// left of it, as LibreOffice shows it).
TEST(DocxAnchoredPicture, APicturePlacedRightStandsRightOfTheText) {
  struct Case {
    const char* name;
    std::string h, wrap;
    bool after;
    std::optional<float> at_text_end;  // the picture's left edge is the text's end
  };
  const std::string square = "<wp:wrapSquare wrapText=\"bothSides\"/>";
  const std::vector<Case> cases = {
      {"aligned right in the column",
       "<wp:positionH relativeFrom=\"column\"><wp:align>right</wp:align></wp:positionH>", square, false, {}},
      {"aligned right in the margin, largest side",
       "<wp:positionH relativeFrom=\"margin\"><wp:align>right</wp:align></wp:positionH>",
       "<wp:wrapSquare wrapText=\"largest\"/>", false, {}},
      {"at an offset, text on the left",
       "<wp:positionH relativeFrom=\"column\"><wp:posOffset>4292600</wp:posOffset></wp:positionH>",
       "<wp:wrapSquare wrapText=\"left\"/>", false, {}},
      {"at its character after the text",
       "<wp:positionH relativeFrom=\"character\"><wp:posOffset>0</wp:posOffset></wp:positionH>", square, true, 0.0f},
      {"12 points past its character, tight",
       "<wp:positionH relativeFrom=\"character\"><wp:posOffset>152400</wp:posOffset></wp:positionH>",
       "<wp:wrapTight wrapText=\"bothSides\"><wp:wrapPolygon edited=\"0\"><wp:start x=\"0\" y=\"0\"/>"
       "<wp:lineTo x=\"0\" y=\"21600\"/><wp:lineTo x=\"21600\" y=\"21600\"/><wp:lineTo x=\"21600\" y=\"0\"/>"
       "<wp:lineTo x=\"0\" y=\"0\"/></wp:wrapPolygon></wp:wrapTight>",
       true, 12.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto doc = open_docx(lo_docx(c.h, c.wrap, c.after));
    ASSERT_TRUE(doc.has_value());
    word::layout::LayoutCache cache;
    const auto l = word::layout::layout_document(*doc, cache, {});
    ASSERT_EQ(l.pages.size(), 1u);
    const word::layout::ImageItem* picture = nullptr;
    const word::layout::LinesItem* text = nullptr;
    for (const auto& b : l.pages[0].items) {
      if (const auto* i = b.as<word::layout::ImageItem>()) picture = i;
      if (const auto* t = b.as<word::layout::LinesItem>(); t && t->path == word::IndexPath{1}) text = t;
    }
    ASSERT_TRUE(picture && text);
    ASSERT_EQ(text->l1 - text->l0, 1u);
    const word::layout::Line& line = text->para->lines[text->l0];
    ASSERT_FALSE(line.xs.empty());
    const float text_left = text->x + line.xs.front(), text_right = text->x + line.xs.back();
    EXPECT_NEAR(text_left, l.pages[0].body.x, 0.01f);
    EXPECT_GE(picture->rect.x, text_right - 0.01f);
    EXPECT_LT(picture->rect.y, text->y + line.height);
    if (c.at_text_end) {
      EXPECT_NEAR(picture->rect.x, text_right + *c.at_text_end, 0.05f);
    }
  }
}

}  // namespace
}  // namespace tavix
