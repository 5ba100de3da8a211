// A document holding a picture wrapped Square, a group of two shapes, a
// connector glued to two shapes, a chart with a title and a process
// diagram, built through commands, saved and exported to PDF for the
// LibreOffice check of tools/compare-objects-libreoffice (outside CI:
// TAVIX_OBJECTS_SAMPLE_OUT names the folder to write to).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "word/formats/data_uri.h"
#include "word/engine/params.h"
#include "word/engine/picture_png.h"
#include "word/engine/tests/objects_fixture.h"

namespace tavix::word {
namespace {

using test::ObjectDoc;

// A PNG of one colour, w x h pixels.
std::string solid_png_base64(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  PictureImage img{w, h, {}};
  for (std::uint32_t i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {r, g, b, 255});
  auto png = encode_picture_png(img);
  EXPECT_TRUE(png) << (png ? "" : png.error());
  return png ? formats::encode_base64(*png) : std::string();
}

TEST(ObjectsInterop, WritesTheObjectsSample) {
  const char* out = std::getenv("TAVIX_OBJECTS_SAMPLE_OUT");
  if (!out) GTEST_SKIP() << "TAVIX_OBJECTS_SAMPLE_OUT names the folder for the sample";
  const std::filesystem::path dir(out);
  ObjectDoc d(
      "Primo paragrafo del campione, con un testo abbastanza lungo da girare intorno alla figura che gli sta "
      "accanto, riga dopo riga, finche la figura finisce.\nSecondo paragrafo.\nTerzo paragrafo.");
  // A face both programs have, so that lines and labels stand alike.
  d.ok("design.themeFonts", R"({"heading": "Carlito", "body": "Carlito"})");
  // Each floating object goes in at the end of the first paragraph; placing
  // it may anchor it elsewhere, so the objects are found again by their looks.
  auto at_end = [&] {
    d.caret(ObjectDoc::at(0, d.s.document().paragraph_at(ObjectDoc::at(0, 0))->text.size()));
  };
  auto place = [&](float x, float y) {
    d.ok("arrange.bounds", JsonValue{{"x", x}, {"y", y}, {"page", 0}}.dump());
  };
  auto find_shape = [&](auto&& wanted) {
    for (std::uint32_t b = 0; const Paragraph* para = d.s.document().paragraph_at(ObjectDoc::at(b, 0)); ++b) {
      for (std::size_t off = para->text.find(OBJECT_MARKER); off != std::string::npos;
           off = para->text.find(OBJECT_MARKER, off + 1)) {
        const auto* shape = para->object_at(off)->as<InlineObject::Shape>();
        if (shape && wanted(*shape)) return ObjectDoc::at(b, off);
      }
    }
    ADD_FAILURE() << "a shape of the sample is missing";
    return ObjectDoc::at(0, 0);
  };
  auto filled = [&](const char* hex) {
    return find_shape([want = Rgb::parse_hex(hex)](const InlineObject::Shape& sh) { return sh.fill == want; });
  };

  at_end();
  d.ok("insert.picture", R"({"data": ")" + solid_png_base64(160, 120, 0x20, 0x90, 0xD0) + R"(", "width": 120})");
  d.select(ObjectDoc::at(0, d.s.selection().ordered().second.off - 3));
  d.ok("arrange.wrap", R"({"wrap": "square"})");
  place(72, 110);

  struct Box {
    const char* kind;
    const char* fill;
    float x, y, w, h;
  };
  const Box boxes[] = {{"rectangle", "E03020", 320, 110, 80, 50},
                       {"rectangle", "30A040", 420, 110, 80, 50},
                       {"ellipse", "E0B000", 320, 220, 70, 50},
                       {"ellipse", "8040C0", 460, 250, 70, 50}};
  for (const Box& b : boxes) {
    at_end();
    d.ok("insert.shape", JsonValue{{"kind", b.kind}, {"width", b.w}, {"height", b.h}, {"fill", b.fill},
                                   {"stroke", "000000"}}.dump());
    d.ok("arrange.wrap", R"({"wrap": "inFrontOfText"})");
    place(b.x, b.y);
  }
  at_end();
  d.ok("insert.shape", R"({"kind": "straightConnector", "width": 60, "height": 30, "stroke": "1010A0"})");
  d.ok("arrange.wrap", R"({"wrap": "inFrontOfText"})");
  place(390, 240);
  auto site = [&](const char* hex, int s) {
    JsonValue v = pos_to_json(filled(hex));
    v["site"] = s;
    return v;
  };
  d.select(find_shape([](const InlineObject::Shape& sh) { return sh.kind == ShapeKind::StraightConnector; }));
  d.ok("shape.connect", JsonValue{{"start", site("E0B000", 3)}, {"end", site("8040C0", 1)}}.dump());

  d.select(filled("E03020"));
  d.ok("select.addObject", JsonValue{{"pos", pos_to_json(filled("30A040"))}}.dump());
  d.ok("arrange.group");

  d.caret(ObjectDoc::at(1, 0));
  d.ok("insert.chart",
       R"({"type": "column", "title": "Vendite annuali", "legend": "none", "width": 300, "height": 200,
           "data": {"categories": ["Nord", "Sud"], "series": [{"name": "Anno", "values": [4, 7]}]}})");
  d.caret(ObjectDoc::at(2, 0));
  d.ok("insert.smartArt", R"({"layout": "process", "items": ["Alfa", "Beta", "Gamma"], "width": 360, "height": 120})");
  d.ok("file.saveAs", JsonValue{{"path", (dir / "objects-sample.docx").string()}}.dump());
  d.ok("file.exportPdf", JsonValue{{"path", (dir / "objects-sample.pdf").string()}}.dump());
}

// A picture and two empty text boxes for trying crop and text-box links
// in the program.
TEST(ObjectsInterop, WritesTheCropAndLinkTrialFile) {
  const char* out = std::getenv("TAVIX_OBJECTS_SAMPLE_OUT");
  if (!out) GTEST_SKIP() << "TAVIX_OBJECTS_SAMPLE_OUT names the folder for the file";
  ObjectDoc d("Una figura e due caselle di testo.\nSecondo paragrafo.\nTerzo paragrafo.");
  d.caret(ObjectDoc::at(1, 0));
  d.ok("insert.picture", R"({"data": ")" + solid_png_base64(160, 120, 0x20, 0x90, 0xD0) + R"(", "width": 160})");
  d.caret(ObjectDoc::at(2, 0));
  d.ok("insert.textBox", R"({"width": 150, "height": 40})");
  d.caret(ObjectDoc::at(2, 0));
  d.ok("insert.textBox", R"({"width": 150, "height": 60})");
  d.ok("file.saveAs", JsonValue{{"path", (std::filesystem::path(out) / "objects-trial.docx").string()}}.dump());
}

}  // namespace
}  // namespace tavix::word
