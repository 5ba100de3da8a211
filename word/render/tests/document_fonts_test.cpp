// Fonts a Word file carries reach the font database, their scrambling
// undone, before the document is laid out and drawn.
#include "word/render/render.h"

#include "word/docx/docx_reader.h"
#include "word/docx/docx_writer.h"
#include "common/package/zip_writer.h"
#include "word/fonts/fontdb.h"
#include "word/fonts/tests/font_fixtures.h"
#include "word/layout/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavix::word::render {
namespace {

constexpr std::string_view kNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
// The key's hexadecimal pairs, last first: byte 0 is 0xFF, byte 15 is 0x00.
constexpr std::string_view kGuid = "{00112233-4455-6677-8899-AABBCCDDEEFF}";

std::vector<std::uint8_t> scrambled(std::vector<std::uint8_t> font) {
  for (std::size_t i = 0; i < font.size() && i < 32; ++i) font[i] ^= std::uint8_t(0xFF - 0x11 * (i % 16));
  return font;
}

const fonts::FontFace* face_of(std::string_view family) { return fonts::resolve_font(family, false, false).face; }

// The faces of the glyph runs on the first page of `doc` laid out.
std::vector<std::string> run_families(const Document& doc) {
  layout::LayoutCache cache;
  const auto laid_out = layout::layout_document(doc, cache, {});
  std::vector<std::string> out;
  if (laid_out.pages.empty()) return out;
  for (const auto& item : layout::build_page_display_list(doc, laid_out.pages[0], {}))
    if (const auto* run = item.as<layout::display::GlyphRun>())
      if (run->font) out.push_back(run->font->family);
  return out;
}

// `doc` lays out some text, and every run of it is in `family`
// (`in_family`) or none is.
void expect_runs_in(const Document& doc, const std::string& family, bool in_family) {
  const auto families = run_families(doc);
  ASSERT_FALSE(families.empty());
  for (const auto& f : families) EXPECT_EQ(f == family, in_family) << f;
}

// A .docx written and read back whose font table embeds three fonts:
// one scrambled with its key, one stored plain but given a key (so that
// unscrambling spoils it), and one stored plain without a key.
TEST(DocumentFonts, EmbeddedFontsAreRegisteredBeforeLayout) {
  const std::string keyed = "Tavix Probe Keyed", spoiled = "Tavix Probe Spoiled", plain = "Tavix Probe Plain";
  for (const auto& family : {keyed, spoiled, plain}) ASSERT_FALSE(fonts::font_database()->has_family(family));

  Document doc = Document::from_plain_text("AB BA");
  ASSERT_TRUE(doc.format_range({StoryRef::body(), {0}, 0}, {StoryRef::body(), {0}, 5},
                               [&](CharProps& c) { c.font = keyed; }));
  std::string table = "<w:fonts " + std::string(kNamespaces) + ">";
  table += "<w:font w:name=\"" + keyed + "\"><w:embedRegular r:id=\"rId1\" w:fontKey=\"" + std::string(kGuid) +
           "\"/></w:font>";
  table += "<w:font w:name=\"" + spoiled + "\"><w:embedRegular r:id=\"rId2\" w:fontKey=\"" + std::string(kGuid) +
           "\"/></w:font>";
  table += "<w:font w:name=\"" + plain + "\"><w:embedRegular r:id=\"rId3\"/></w:font></w:fonts>";
  // The package as Word writes one: the font table's relationships lead to
  // the font parts.
  auto parts = write_docx_parts(doc, DocxKind::Docx);
  ASSERT_TRUE(parts) << parts.error().text();
  const std::string font_rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/font";
  std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (int i = 1; i <= 3; ++i)
    rels += "<Relationship Id=\"rId" + std::to_string(i) + "\" Type=\"" + font_rel + "\" Target=\"fonts/font" +
            std::to_string(i) + ".odttf\"/>";
  rels += "</Relationships>";
  const auto text_of = [](const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); };
  const auto insert_before = [](std::string& text, std::string_view where, const std::string& what) {
    const std::size_t at = text.rfind(where);
    ASSERT_NE(at, std::string::npos) << where;
    text.insert(at, what);
  };
  for (WrittenPart& part : *parts) {
    ASSERT_NE(part.name, "word/fontTable.xml");  // written only for a document's own font list
    if (part.name == "[Content_Types].xml")
      insert_before(part.data, "</Types>",
                    "<Default Extension=\"odttf\" "
                    "ContentType=\"application/vnd.openxmlformats-officedocument.obfuscatedFont\"/>"
                    "<Override PartName=\"/word/fontTable.xml\" "
                    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml\"/>");
    if (part.name == "word/_rels/document.xml.rels")
      insert_before(part.data, "</Relationships>",
                    "<Relationship Id=\"rIdFonts\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/fontTable\" Target=\"fontTable.xml\"/>");
  }
  parts->push_back({"word/fontTable.xml", table});
  parts->push_back({"word/_rels/fontTable.xml.rels", rels});
  // Each file's own family differs from the document's name for it: the
  // document's name is the one registered.
  parts->push_back({"word/fonts/font1.odttf",
                    text_of(scrambled(fonts::test::build_font(fonts::test::simple_font("Inner One", "Regular"))))});
  parts->push_back(
      {"word/fonts/font2.odttf", text_of(fonts::test::build_font(fonts::test::simple_font("Inner Two", "Regular")))});
  parts->push_back(
      {"word/fonts/font3.odttf", text_of(fonts::test::build_font(fonts::test::simple_font("Inner Three", "Regular")))});
  std::vector<ZipWriteEntry> entries;
  for (const WrittenPart& part : *parts) entries.push_back({part.name, part.data});
  const auto package = write_zip_archive(entries);
  ASSERT_TRUE(package);
  auto opened = open_docx(*package);
  ASSERT_TRUE(opened) << opened.error().text();
  ASSERT_EQ(opened->embedded_fonts.size(), 3u);
  // Saved again, the file keeps its font table and the fonts it embeds.
  const auto saved = write_docx_for_app(*opened);
  ASSERT_TRUE(saved);
  const auto reopened = open_docx(*saved);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->embedded_fonts, opened->embedded_fonts);

  // Before: the text falls back to another face.
  expect_runs_in(*opened, keyed, false);
  const std::uint64_t generation = fonts::font_database()->generation();

  EXPECT_EQ(register_document_fonts(*opened), 2u);
  EXPECT_GT(fonts::font_database()->generation(), generation);
  ASSERT_NE(face_of(keyed), nullptr);
  EXPECT_EQ(face_of(keyed)->family, keyed);
  EXPECT_EQ(face_of(plain)->family, plain);
  EXPECT_FALSE(fonts::font_database()->has_family(spoiled));
  // The laid-out runs use the document's own font.
  expect_runs_in(*opened, keyed, true);

  // Registering the same document again adds nothing and leaves the
  // database's generation alone.
  const std::uint64_t again = fonts::font_database()->generation();
  EXPECT_EQ(register_document_fonts(*opened), 0u);
  EXPECT_EQ(fonts::font_database()->generation(), again);
  // A document without embedded fonts adds nothing.
  EXPECT_EQ(register_document_fonts(Document::from_plain_text("x")), 0u);
}

}  // namespace
}  // namespace tavix::word::render
