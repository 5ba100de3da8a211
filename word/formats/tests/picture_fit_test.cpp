// Pictures read from the converters' formats fit the text column: RTF and
// ODT by the page setup the file gives, HTML and Markdown by the page setup
// they are read into; a paste fits them the same way.
#include <gtest/gtest.h>

#include <cmath>

#include "common/crypto/crypto.h"
#include "word/formats/entry_points.h"
#include "word/formats/formats.h"
#include "word/formats/picture_fit.h"
#include "word/formats/tests/odt_fixture.h"

namespace tavix::formats {
namespace {

// The header of a 600 x 300 pixel PNG: 450 x 225 points.
std::string wide_png() {
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x02\x58\0\0\x01\x2c\x08\x06\0\0\0", 29);
  png += std::string(16, '\0');
  return png;
}

std::string hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string data_address() {
  const std::string png = wide_png();
  return "data:image/png;base64," +
         base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
}

// The one in-line picture of the body's first paragraph that holds one.
const word::InlineObject::Image* first_picture(const word::Document& d) {
  for (const word::SharedBlock& b : d.body) {
    const word::Paragraph* p = b->para();
    if (!p) continue;
    for (const word::InlineObject& o : p->objects)
      if (const auto* image = o.as<word::InlineObject::Image>()) return image;
  }
  return nullptr;
}

// A letter page whose margins of 150 pt leave a text column of 312 pt.
word::SectionProps narrow_column() {
  word::SectionProps s;
  s.page_w = 612;
  s.margin_left = s.margin_right = 150;
  return s;
}

TEST(PictureFit, ConvertersPicturesFitTheTextColumn) {
  const std::string rtf = "{\\rtf1\\ansi\\paperw12240\\paperh15840\\margl3000\\margr3000 {\\pict\\pngblip " +
                          hex(wide_png()) + "}\\par}";
  const std::string odt_styles = odt_test::styles_xml(
      "", "<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"612pt\" "
          "fo:page-height=\"792pt\" fo:margin-left=\"150pt\" fo:margin-right=\"150pt\"/></style:page-layout>",
      "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/>");
  odt_test::OdtParts parts;
  parts.content = odt_test::content_xml(
      "<text:p><draw:frame svg:width=\"450pt\" svg:height=\"225pt\"><draw:image xlink:href=\"Pictures/a.png\"/>"
      "</draw:frame></text:p>");
  parts.styles = odt_styles;
  parts.others = {{"Pictures/a.png", wide_png()}};
  const std::string odt = odt_test::zip_parts(parts);
  const std::string html = "<p><img src=\"" + data_address() + "\" alt=\"a\"></p>";
  const std::string md = "![a](" + data_address() + ")\n";
  struct Case {
    const char* name;
    std::string bytes;
    bool own_page;  // the file sets its page up; else it is read into the narrow one
  } cases[] = {{"a.rtf", rtf, true}, {"a.odt", odt, true}, {"a.html", html, false}, {"a.md", md, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string_view ext = std::string_view(c.name).substr(2);
    ImportAnswer read = c.own_page ? import_by_extension(ext, c.bytes)
                                   : import_by_extension_with_section(ext, c.bytes, narrow_column());
    ASSERT_TRUE(read && *read) << (read ? read->error() : "unsupported");
    EXPECT_FLOAT_EQ(narrowest_text_width(**read), 312);
    const word::InlineObject::Image* image = first_picture(**read);
    ASSERT_NE(image, nullptr);
    EXPECT_FLOAT_EQ(image->w, 312);
    EXPECT_NEAR(image->h, 156, 0.01);
    if (c.own_page) {
      // Through the door as well, which reads every converter's format.
      auto door = read_document(c.name, c.bytes);
      ASSERT_TRUE(door) << door.error().text;
      ASSERT_NE(first_picture(door->document), nullptr);
      EXPECT_FLOAT_EQ(first_picture(door->document)->w, 312);
    }
  }
}

TEST(PictureFit, OnlyWideInlinePicturesChange) {
  word::Document d = word::Document::from_plain_text("x");
  word::Paragraph& p = *word::Block::make_mut(d.body[0]).para();
  word::InlineObject::Image wide, narrow, floating, flat;
  wide.w = 624, wide.h = 0.5f;  // the height keeps at least 1 pt
  narrow.w = 100, narrow.h = 50;
  floating.w = 900, floating.h = 900;
  floating.float_.wrap = word::WrapKind::Square;
  flat.w = INFINITY, flat.h = 10;
  for (const auto& image : {wide, narrow, floating, flat}) ASSERT_TRUE(p.insert_object(p.text.size(), image, {}));
  const std::uint64_t rev = p.rev;
  fit_inline_pictures_to_text_width(d);
  const word::Paragraph& after = *d.body[0]->para();
  ASSERT_EQ(after.objects.size(), 4u);
  EXPECT_FLOAT_EQ(after.objects[0].as<word::InlineObject::Image>()->w, 468);
  EXPECT_FLOAT_EQ(after.objects[0].as<word::InlineObject::Image>()->h, 1);
  EXPECT_FLOAT_EQ(after.objects[1].as<word::InlineObject::Image>()->w, 100);
  EXPECT_FLOAT_EQ(after.objects[2].as<word::InlineObject::Image>()->w, 900);
  EXPECT_TRUE(std::isinf(after.objects[3].as<word::InlineObject::Image>()->w));
  EXPECT_NE(after.rev, rev);
  // Nothing left to fit: the paragraph keeps its revision.
  const std::uint64_t fitted = after.rev;
  fit_inline_pictures_to_text_width(d);
  EXPECT_EQ(d.body[0]->para()->rev, fitted);
}

}  // namespace
}  // namespace tavix::formats
