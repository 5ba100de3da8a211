// The w14 text effects of a run survive a DOCX read, write and read: each
// effect is read by the document reader, written by the document writer and
// read back the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "word/doc/text_effects.h"
#include "word/docx/docx_reader.h"
#include "word/docx/docx_writer.h"
#include "word/docx/tests/small_docx.h"

namespace tavix {
namespace {

using word::Rgb;

// Gives a reference into the document, so the document has to outlive it. A body that is empty,
// starts with a table or has no runs yields a shared default instead, whose missing text effects
// then fail the caller's ASSERT.
const word::CharProps& first_run_props(const word::Document& doc) {
  static const word::CharProps none;
  if (doc.body.empty() || !doc.body[0]->para() || doc.body[0]->para()->runs.empty()) return none;
  return doc.body[0]->para()->runs[0].props;
}

TEST(DocxTextEffects, EveryEffectSurvivesReadWriteRead) {
  struct Case {
    const char* name;
    std::string rpr;
    std::string written;  // an element the written document holds
    std::function<void(const word::TextEffects&)> check;
  };
  const Case cases[] = {
      {"glow", "<w14:glow w14:rad=\"63500\"><w14:schemeClr w14:val=\"accent2\"/></w14:glow>", "<w14:glow w14:rad=\"63500\">",
       [](const word::TextEffects& fx) {
         ASSERT_TRUE(fx.glow);
         // Lengths in the markup are EMUs, 12700 to a point: 63500 / 12700 = 5.
         EXPECT_FLOAT_EQ(fx.glow->size, 5);
         // The scheme colour is already resolved to plain RGB when it reaches the model.
         EXPECT_EQ(fx.glow->color, (Rgb{0xE9, 0x71, 0x32}));
       }},
      {"shadow",
       "<w14:shadow w14:blurRad=\"38100\" w14:dist=\"25400\" w14:dir=\"-5400000\"><w14:srgbClr w14:val=\"112233\">"
       "<w14:alpha w14:val=\"60000\"/></w14:srgbClr></w14:shadow>",
       "<w14:shadow w14:blurRad=\"38100\" w14:dist=\"25400\" w14:dir=\"16200000\"",
       [](const word::TextEffects& fx) {
         ASSERT_TRUE(fx.shadow);
         // Angles are stored in 60000ths of a degree and brought into one turn: -5400000 is -90
         // degrees, kept as 270 and written back as 16200000.
         EXPECT_FLOAT_EQ(fx.shadow->angle, 270);
         EXPECT_FLOAT_EQ(fx.shadow->blur, 3);
         EXPECT_FLOAT_EQ(fx.shadow->distance, 2);
         EXPECT_FLOAT_EQ(fx.shadow->transparency, 60);
         EXPECT_EQ(fx.shadow->color, (Rgb{0x11, 0x22, 0x33}));
       }},
      {"reflection", "<w14:reflection w14:endPos=\"90000\"/>", "w14:endPos=\"90000\"",
       [](const word::TextEffects& fx) {
         ASSERT_TRUE(fx.reflection);
         // The markup gives just the end position, so the 50 is the reader's default.
         EXPECT_FLOAT_EQ(fx.reflection->transparency, 50);
         EXPECT_FLOAT_EQ(fx.reflection->size, 90);
       }},
      {"outline",
       "<w14:textOutline w14:w=\"19050\"><w14:solidFill><w14:srgbClr w14:val=\"FF0000\"/></w14:solidFill>"
       "</w14:textOutline>",
       "<w14:textOutline w14:w=\"19050\"",
       [](const word::TextEffects& fx) {
         ASSERT_TRUE(fx.outline);
         // 19050 / 12700 = 1.5 points.
         EXPECT_FLOAT_EQ(fx.outline->width, 1.5f);
         EXPECT_EQ(fx.outline->color, (Rgb{0xFF, 0, 0}));
       }},
      {"gradient fill",
       "<w14:textFill><w14:gradFill><w14:gsLst><w14:gs w14:pos=\"100000\"><w14:srgbClr w14:val=\"0000FF\"/></w14:gs>"
       "<w14:gs w14:pos=\"0\"><w14:srgbClr w14:val=\"00FF00\"/></w14:gs></w14:gsLst><w14:lin w14:ang=\"5400000\" "
       "w14:scaled=\"0\"/></w14:gradFill></w14:textFill>",
       "<w14:gradFill>",
       [](const word::TextEffects& fx) {
         ASSERT_TRUE(fx.fill);
         const auto* g = std::get_if<word::TextFill::Gradient>(&fx.fill->v);
         ASSERT_TRUE(g);
         ASSERT_EQ(g->stops.size(), 2u);
         // The markup lists position 100000 before 0, and the stops come out ordered by position,
         // so green is first.
         EXPECT_EQ(g->stops[0].color, (Rgb{0, 0xFF, 0}));
         EXPECT_FLOAT_EQ(g->angle, 90);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = test::docx_with_body("<w:p><w:r><w:rPr>" + c.rpr + "</w:rPr><w:t>Fx</w:t></w:r></w:p>");
    auto first = open_docx(file);
    ASSERT_TRUE(first.has_value()) << first.error().text();
    const word::CharProps& read = first_run_props(*first);
    ASSERT_TRUE(read.text_effects);
    // An ASSERT that fails inside the check ends the lambda and not this loop, so the write and
    // second read below still run.
    c.check(*read.text_effects);

    // The parts are fetched before zipping so that the main document's markup can be searched as
    // plain text. This catches an effect that would read back equal but was written in another
    // form.
    auto parts = write_docx_parts(*first, DocxKind::Docx);
    ASSERT_TRUE(parts.has_value()) << parts.error().text();
    const auto doc_xml =
        std::find_if(parts->begin(), parts->end(), [](const WrittenPart& p) { return p.name == "word/document.xml"; });
    ASSERT_TRUE(doc_xml != parts->end());
    EXPECT_NE(doc_xml->data.find(c.written), std::string::npos) << doc_xml->data;

    auto written = write_docx(*first, DocxKind::Docx);
    ASSERT_TRUE(written.has_value()) << written.error().text();
    auto second = open_docx(*written);
    ASSERT_TRUE(second.has_value()) << second.error().text();
    const word::CharProps& again = first_run_props(*second);
    ASSERT_TRUE(again.text_effects);
    // Compares the whole set of effects exactly, so values lost in converting to file units and
    // back show up even where the check above looks at a few fields.
    EXPECT_EQ(*again.text_effects, *read.text_effects);
  }
}

}  // namespace
}  // namespace tavix
