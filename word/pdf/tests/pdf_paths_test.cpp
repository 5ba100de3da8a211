// The export's less travelled roads: shape effects, a face that cannot be
// embedded, an instance of a variable font, a right-to-left watermark and
// comment balloons.
#include "word/pdf/pdf_export.h"
#include "word/pdf/tests/pdf_tools.h"

#include "word/fonts/fontdb.h"
#include "word/fonts/tests/font_fixtures.h"
#include "word/layout/pages.h"
#include "word/pdf/detail/writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tavix::word::pdf {
namespace {

using tests::have;
using tests::run;
using tests::write_temp;

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The operators one display item paints.
std::string painted(const layout::DisplayItem& item) {
  const Document doc;
  const layout::DocumentLayout laid_out;
  const PdfExportOptions options;
  const std::set<std::uint32_t> excluded;
  detail::ExportContext ctx(doc, laid_out, options, excluded);
  std::string out;
  std::vector<detail::LinkArea> links;
  detail::PagePainter painter(ctx, out, links);
  painter.paint_item(item);
  return out;
}

std::string painted(const layout::display::Shape& shape) { return painted(layout::DisplayItem(shape)); }

// The closed rectangle path (x, y, w, h) as the painter writes it.
std::string rect_ops(double x, double y, double w, double h) {
  std::ostringstream s;
  s << x << ' ' << y << " m\n" << x + w << ' ' << y << " l\n" << x + w << ' ' << y + h << " l\n" << x << ' ' << y + h
    << " l\nh\n";
  return s.str();
}

// The x of every path start, in order.
std::vector<double> move_xs(const std::string& ops) {
  std::vector<double> out;
  std::istringstream lines(ops);
  for (std::string line; std::getline(lines, line);)
    if (line.ends_with(" m")) out.push_back(std::stod(line));
  return out;
}

layout::display::Shape red_box() {
  layout::display::Shape s;
  s.rect = {10, 20, 100, 50};
  s.fill = Rgb{255, 0, 0};
  s.stroke = Rgb{0, 0, 255};
  s.stroke_width = 2;
  return s;
}

TEST(PdfShapeEffects, ShadowGlowAndSoftEdges) {
  // A shadow without blur: one layer, the box grown by half the outline
  // and moved by the shadow's offset (10 along 90 degrees: straight down),
  // at the shadow's opacity, under the plain fill and outline.
  layout::display::Shape shadowed = red_box();
  shadowed.effects.shadow = Shadow{Rgb{0, 0, 0}, 50, 0, 10, 90, false};
  const std::string shadow = painted(shadowed);
  const std::size_t layer = shadow.find(rect_ops(9, 29, 102, 52));
  ASSERT_NE(layer, std::string::npos) << shadow;
  EXPECT_EQ(count(shadow, "/GA128 gs"), 1u) << shadow;  // half of 255
  const std::size_t plain = shadow.find(rect_ops(10, 20, 100, 50));
  ASSERT_NE(plain, std::string::npos) << shadow;
  EXPECT_LT(layer, plain);
  EXPECT_NE(shadow.find("/GA255 gs", layer), std::string::npos);  // the shape itself opaque
  EXPECT_EQ(count(shadow, " m\n"), 2u) << shadow;

  // A glow of 6 points: 3 to 12 layers spread over the 6 points beyond the
  // box (and half the outline), outermost and faintest first, in the glow's
  // colour, then the shape.
  layout::display::Shape glowing = red_box();
  glowing.effects.glow = Glow{Rgb{0, 255, 0}, 6, 0};
  const std::string glow = painted(glowing);
  const std::vector<double> lefts = move_xs(glow);
  std::vector<int> alphas;
  std::istringstream lines(glow);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("/GA")) alphas.push_back(std::stoi(line.substr(3)));
  ASSERT_GE(lefts.size(), 4u) << glow;
  ASSERT_LE(lefts.size(), 13u) << glow;
  EXPECT_EQ(lefts.back(), 10);  // the shape itself
  for (std::size_t i = 0; i + 1 < lefts.size(); ++i) {
    EXPECT_GE(lefts[i], 10 - 1 - 6) << i;
    EXPECT_LT(lefts[i], 10 - 1) << i;
    if (i > 0) EXPECT_GT(lefts[i], lefts[i - 1]) << i;
  }
  for (std::size_t i = 1; i < alphas.size(); ++i) EXPECT_GT(alphas[i], alphas[i - 1]) << glow;
  EXPECT_EQ(count(glow, "0 1 0 rg"), lefts.size() - 1);

  // Soft edges of 8: layers from the box's edge inwards over 8 points,
  // outermost and faintest first, in the fill colour; neither the plain
  // fill nor the outline is drawn.
  layout::display::Shape soft = red_box();
  soft.effects.soft_edge = 8;
  const std::string edges = painted(soft);
  const std::vector<double> insets = move_xs(edges);
  ASSERT_GE(insets.size(), 3u) << edges;
  ASSERT_LE(insets.size(), 12u) << edges;
  for (std::size_t i = 0; i < insets.size(); ++i) {
    EXPECT_GE(insets[i], 10) << i;
    EXPECT_LE(insets[i], 18) << i;
    if (i > 0) EXPECT_GT(insets[i], insets[i - 1]) << i;
  }
  EXPECT_EQ(count(edges, "1 0 0 rg"), insets.size());
  EXPECT_EQ(edges.find("RG"), std::string::npos) << edges;  // no outline colour
  EXPECT_EQ(edges.find("\nS\n"), std::string::npos);
  EXPECT_EQ(edges.find("\nB\n"), std::string::npos);
  EXPECT_EQ(edges.find(rect_ops(10, 20, 100, 50)), std::string::npos);
  // The radius is at most half the shorter side: 40 on a box 50 high is 25.
  soft.effects.soft_edge = 40;
  const std::vector<double> capped = move_xs(painted(soft));
  ASSERT_FALSE(capped.empty());
  EXPECT_LE(capped.back(), 10 + 25);
  EXPECT_GT(capped.back(), 10 + 8);

  // Outline only: a glow is a wider stroke (2 x 6 + 2), not a fill.
  layout::display::Shape outline = red_box();
  outline.fill.reset();
  outline.effects.glow = Glow{Rgb{0, 255, 0}, 6, 0};
  const std::string ring = painted(outline);
  std::vector<double> widths;
  std::istringstream ring_lines(ring);
  for (std::string line; std::getline(ring_lines, line);)
    if (line.find(" w 0 J 0 j ") != std::string::npos) widths.push_back(std::stod(line));
  ASSERT_GE(widths.size(), 4u) << ring;
  EXPECT_EQ(widths.back(), 2);  // the outline itself
  for (std::size_t i = 0; i + 1 < widths.size(); ++i) {
    EXPECT_GT(widths[i], 2) << i;
    EXPECT_LE(widths[i], 2 * 6 + 2) << i;
    if (i > 0) EXPECT_LT(widths[i], widths[i - 1]) << i;
  }
  EXPECT_EQ(count(ring, rect_ops(10, 20, 100, 50) + "S\n"), widths.size()) << ring;
  EXPECT_EQ(ring.find("rg\n"), std::string::npos) << ring;

  // Effects on a shape with neither fill nor outline draw nothing.
  outline.stroke.reset();
  outline.effects.shadow = Shadow{};
  EXPECT_EQ(painted(outline), "");
}

class PdfText : public tests::PdfToolTest {
 protected:
  void SetUp() override { require({"qpdf", "pdftotext", "pdffonts"}); }
  // The PDF written to a file that qpdf finds clean.
  std::string checked(const std::string& name, const PdfResult& pdf) {
    std::string out;
    return checked_by_qpdf(name, pdf, out);
  }
};

// With markup shown, a comment's text stands in a balloon beside the page;
// without, it is not printed.
TEST_F(PdfText, CommentBalloonsWithMarkup) {
  Document doc = Document::from_plain_text("Il corpo del documento.");
  const auto part = doc.add_part_id(PartKind::comment, BlockList{Block::shared(Paragraph::from_text("Nota in margine", {}))});
  Comment c;
  c.author = "Anna";
  c.part = part;
  doc.comments[1] = c;
  ASSERT_TRUE(Block::make_private(doc.body[0]).para()->insert_object(0, InlineObject(InlineObject::CommentStart{1}), {}));
  struct Case {
    bool markup;
    bool balloon;
  };
  for (const Case& k : {Case{true, true}, Case{false, false}}) {
    PdfExportOptions options;
    options.markup = k.markup;
    const std::string path = checked(k.markup ? "balloons.pdf" : "no-balloons.pdf", export_document_pdf(doc, options));
    const std::string text = run("pdftotext " + path + " -").second;
    EXPECT_NE(text.find("Il corpo del documento."), std::string::npos) << text;
    EXPECT_EQ(text.find("Nota in margine") != std::string::npos, k.balloon) << k.markup << "\n" << text;
  }
}

// The caller gives the words of the balloons in its own language and the
// file name FILENAME fields show.
TEST_F(PdfText, BalloonWordsAndFileNameComeFromTheCaller) {
  Document doc = Document::from_plain_text("Il corpo del documento.");
  {
    Paragraph& p = *Block::make_private(doc.body[0]).para();
    InlineObject::Field f;
    f.instr = " FILENAME ";
    ASSERT_TRUE(p.insert_object(p.text.size(), InlineObject(f), {}));
  }
  const auto part = doc.add_part_id(PartKind::comment, BlockList{Block::shared(Paragraph::from_text("Nota", {}))});
  Comment c;
  c.part = part;  // no author: the balloon names none
  doc.comments[1] = c;
  ASSERT_TRUE(Block::make_private(doc.body[0]).para()->insert_object(0, InlineObject(InlineObject::CommentStart{1}), {}));
  struct Case {
    std::string author_word, file_name;
  };
  for (const Case& k : {Case{"Autore", "relazione.docx"}, Case{"Author", "report.docx"}}) {
    SCOPED_TRACE(k.author_word);
    PdfExportOptions options;
    options.markup = true;
    options.balloon_labels.author = k.author_word;
    options.file_name = k.file_name;
    const std::string path = checked("balloon-words.pdf", export_document_pdf(doc, options));
    const std::string text = run("pdftotext " + path + " -").second;
    EXPECT_NE(text.find(k.author_word), std::string::npos) << text;
    EXPECT_NE(text.find(k.file_name), std::string::npos) << text;
  }
}

std::string hex_glyph(const fonts::FontFace& face, char32_t c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", face.glyph_id(c));
  return buf;
}

// A right-to-left watermark is shaped right to left: its glyphs go out in
// visual order (the last letter leftmost, first), each glyph carrying its
// own letter, so extraction gives the words back; in a mixed text each run
// keeps its own direction.
TEST_F(PdfText, RightToLeftWatermark) {
  const fonts::FontFace* face = fonts::resolve_font("DejaVu Sans", false, false).face;
  ASSERT_NE(face, nullptr);
  ASSERT_NE(face->glyph_id(U'\u05E9'), 0u) << "DejaVu Sans without Hebrew";
  const std::string shalom = "\u05E9\u05DC\u05D5\u05DD";
  const std::u32string letters = U"\u05E9\u05DC\u05D5\u05DD";
  std::string visual;  // the glyphs right to left
  for (auto it = letters.rbegin(); it != letters.rend(); ++it) visual += hex_glyph(*face, *it);
  std::string latin;
  for (char32_t c : std::u32string(U"Bozza ")) latin += hex_glyph(*face, c);
  struct Case {
    std::string text;
    std::string glyphs;  // in the content stream, in this order
    std::vector<std::string> words;
  };
  const std::vector<Case> cases = {
      {shalom, "[<" + visual + ">] TJ", {shalom}},
      {"Bozza " + shalom, latin + visual, {"Bozza", shalom}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Document doc = Document::from_plain_text("Corpo");
    doc.settings.watermark = Watermark{c.text, "DejaVu Sans", {200, 0, 0}, false, false};
    PdfExportOptions options;
    options.compress = false;
    const auto pdf = export_document_pdf(doc, options);
    ASSERT_TRUE(pdf);
    EXPECT_NE(pdf->find(c.glyphs), std::string::npos) << c.glyphs;
    // One letter a glyph in the font's text map.
    for (char32_t letter : letters) {
      char entry[24];
      std::snprintf(entry, sizeof entry, "<%s> <%04X>", hex_glyph(*face, letter).c_str(), unsigned(letter));
      EXPECT_NE(pdf->find(entry), std::string::npos) << entry;
    }
    const std::string path = checked("rtl-watermark.pdf", pdf);
    const std::string text = run("pdftotext -raw " + path + " -").second;
    for (const std::string& word : c.words) EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
  }
}

// A run whose glyphs jump far along the line (past an inline picture, a
// wide tab) starts a new text position at each jump: each of its hex
// strings is closed before its array ends, so readers see every glyph.
TEST_F(PdfText, ARunThatJumpsClosesEachHexString) {
  const fonts::FontFace* face = fonts::resolve_font("DejaVu Sans", false, false).face;
  ASSERT_NE(face, nullptr);
  layout::GlyphRun run;
  run.font = face;
  run.size = 12;
  const std::u32string letters = U"abcdef";
  const float xs[] = {10, 17, 200, 207, 400, 407};  // two jumps of about 190 points
  for (std::size_t i = 0; i < letters.size(); ++i) run.glyphs.push_back({face->glyph_id(letters[i]), xs[i], 50});
  run.text = "abcdef";
  for (std::uint64_t i = 0; i < 6; ++i) run.text_ranges.push_back({i, i + 1});
  const std::string out = painted(layout::DisplayItem(run));
  EXPECT_EQ(count(out, "Tm [<"), 3u) << out;
  EXPECT_EQ(count(out, ">] TJ\n"), 3u) << out;
  EXPECT_EQ(count(out, "] TJ\n"), 3u) << out;
  for (char32_t c : letters) EXPECT_NE(out.find(hex_glyph(*face, c)), std::string::npos) << char(c) << "\n" << out;
}

// A glyph placed off its pen position (a small gap after letter spacing, a
// kerning pair drawn closer) moves by the TJ array's number, in thousandths
// of the text size and of the opposite sign: a number n moves the next
// glyph left by n/1000 of the size. The run starts at its first glyph's
// place (the text matrix).
TEST_F(PdfText, GlyphsOffTheirPenPositionLandWhereLayoutPutThem) {
  const fonts::FontFace* face = fonts::resolve_font("DejaVu Sans", false, false).face;
  ASSERT_NE(face, nullptr);
  struct Case {
    float gap;      // points between the pen after 'a' and where 'b' stands
    double number;  // in the TJ array between the two glyphs
  };
  for (const Case k : {Case{3, -250}, Case{-1.2f, 100}, Case{12, -1000}}) {
    SCOPED_TRACE(k.gap);
    layout::GlyphRun run;
    run.font = face;
    run.size = 12;
    // The advance as the font's widths give it: whole thousandths of an em.
    const double advance =
        std::round(face->glyph_advance(face->glyph_id(U'a')) * 1000 / face->units_per_em) * 12 / 1000;
    run.glyphs.push_back({face->glyph_id(U'a'), 10, 50});
    run.glyphs.push_back({face->glyph_id(U'b'), float(10 + advance + k.gap), 50});
    run.text = "ab";
    run.text_ranges = {{0, 1}, {1, 2}};
    const std::string out = painted(layout::DisplayItem(run));
    const std::string a = hex_glyph(*face, U'a'), b = hex_glyph(*face, U'b');
    const std::size_t from = out.find("[<" + a + ">");
    ASSERT_NE(from, std::string::npos) << out;
    const std::size_t number_at = from + 3 + a.size(), to = out.find("<" + b + ">]", number_at);
    ASSERT_NE(to, std::string::npos) << out;
    EXPECT_NEAR(std::stod(out.substr(number_at, to - number_at)), k.number, 0.05) << out;
    EXPECT_NE(out.find(" 10 50 Tm [<"), std::string::npos) << out;
  }
}

// Text in one font over a document.
Document in_font(const std::string& text, const std::string& family, bool bold) {
  Document doc = Document::from_plain_text(text);
  EXPECT_TRUE(doc.format_range({StoryRef::body(), {0}, 0}, {StoryRef::body(), {0}, text.size()}, [&](CharProps& c) {
    c.font = family;
    c.bold = bold;
  }));
  return doc;
}

// A glyph that stands for several characters (a ligature: "tt", "ffi")
// gives every one of them to text extraction: its ToUnicode entry holds
// the whole sequence, so the text read back is the document's.
TEST_F(PdfText, LigaturesKeepEveryLetterTheyDraw) {
  const std::string text = "scritto affine office fluffy attività";
  std::size_t fonts_tried = 0;
  for (const char* family : {"Carlito", "Caladea", "DejaVu Sans", "DejaVu Serif"}) {
    SCOPED_TRACE(family);
    if (fonts::resolve_font(family, false, false).substituted) continue;
    ++fonts_tried;
    PdfExportOptions options;
    options.compress = false;
    const auto pdf = export_document_pdf(in_font(text, family, false), options);
    std::string name = std::string("ligatures-") + family + ".pdf";
    std::replace(name.begin(), name.end(), ' ', '-');
    const std::string path = checked(name, pdf);
    if (path.empty()) continue;
    EXPECT_EQ(run("pdftotext " + path + " -").second.substr(0, text.size()), text);
    if (std::string_view(family) == "Carlito") {
      // Carlito draws "tt" and "ffi" as one glyph each: their entries map
      // one glyph to two or three characters.
      EXPECT_NE(pdf->find("> <00740074>"), std::string::npos);
      EXPECT_NE(pdf->find("> <006600660069>"), std::string::npos);
    }
  }
  if (fonts_tried == 0) GTEST_SKIP() << "none of the fonts is installed (tools/setup installs Carlito)";
}

// A document in Calibri and Cambria, the faces of most Word documents, is
// laid out and embedded in their metric twins Carlito and Caladea.
TEST_F(PdfText, CalibriAndCambriaComeOutAsCarlitoAndCaladea) {
  if (fonts::resolve_font("Carlito", false, false).substituted || fonts::resolve_font("Caladea", false, false).substituted)
    GTEST_SKIP() << "Carlito or Caladea is not installed (tools/setup installs them)";
  EXPECT_EQ(fonts::resolve_font("Calibri", false, false).face->family, "Carlito");
  EXPECT_EQ(fonts::resolve_font("Cambria", true, false).face->family, "Caladea");
  Document doc = Document::from_plain_text("Testo in Calibri\nTesto in Cambria");
  ASSERT_TRUE(doc.format_range({StoryRef::body(), {0}, 0}, {StoryRef::body(), {0}, 16},
                               [](CharProps& c) { c.font = "Calibri"; }));
  ASSERT_TRUE(doc.format_range({StoryRef::body(), {1}, 0}, {StoryRef::body(), {1}, 16}, [](CharProps& c) {
    c.font = "Cambria";
    c.bold = true;
  }));
  const std::string path = checked("calibri-cambria.pdf", export_document_pdf(doc, PdfExportOptions{}));
  ASSERT_FALSE(path.empty());
  const std::string fonts = run("pdffonts " + path).second;
  EXPECT_NE(fonts.find("+Carlito-Regular "), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("+Caladea-Bold "), std::string::npos) << fonts;
  EXPECT_EQ(fonts.find("Liberation"), std::string::npos) << fonts;
  EXPECT_EQ(run("pdftotext " + path + " -").second.substr(0, 33), "Testo in Calibri\nTesto in Cambria");
}

// The fonts of one run: a face is made a font once, an excluded face never,
// a face without font data is passed over without a message, the first
// refusal's message is the run's; a glyph maps back to the lowest
// character the face's character map gives it.
TEST(PdfFonts, FacesOfOneRun) {
  auto f = fonts::test::simple_font("Tavix Map Probe", "Regular");
  f.cmap = {{' ', 2}, {'B', 1}, {0x391, 1}, {'A', 1}};
  const std::vector<std::uint8_t> bytes = fonts::test::build_font(f);
  auto made = fonts::make_font_face(fonts::FontData::shared(bytes), 0, "Tavix Map Probe", "Regular", "", {});
  ASSERT_TRUE(made);
  fonts::FontFace& face = **made;
  face.id = 901;
  const auto face_of = [&](std::uint32_t id, std::vector<fonts::Variation> variations) {
    auto other = std::make_unique<fonts::FontFace>();
    other->id = id;
    other->data = fonts::FontData::shared(bytes);
    other->variations = std::move(variations);
    return other;
  };
  const auto wide = face_of(902, std::vector<fonts::Variation>(257));
  const auto unreal = face_of(903, {{0x77676874, std::nanf("")}});
  const auto excluded_face = face_of(904, {});
  fonts::FontFace empty;
  empty.id = 905;
  const Document doc;
  const layout::DocumentLayout laid_out;
  const PdfExportOptions options;
  const std::set<std::uint32_t> excluded{904};
  detail::ExportContext ctx(doc, laid_out, options, excluded);
  detail::PdfFont* font = ctx.font_for_face(face);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(ctx.font_for_face(face), font);
  EXPECT_EQ(ctx.font_for_face(*excluded_face), nullptr);
  EXPECT_FALSE(ctx.fonts.contains(904));
  EXPECT_EQ(ctx.font_for_face(empty), nullptr);
  EXPECT_EQ(ctx.font_error, "");
  EXPECT_EQ(ctx.font_for_face(*wide), nullptr);
  EXPECT_EQ(ctx.font_error, "font variation coordinates must be finite and number at most 256");
  EXPECT_EQ(ctx.font_for_face(*unreal), nullptr);
  EXPECT_EQ(ctx.font_error, "font variation coordinates must be finite and number at most 256");
  EXPECT_EQ(ctx.fonts.size(), 4u);  // 901, 902, 903, 905
  const auto& map = ctx.char_map_for_face(face);
  EXPECT_EQ(map.at(1), U'A');
  EXPECT_EQ(map.at(2), U' ');
  EXPECT_EQ(&ctx.char_map_for_face(face), &map);
}

// A named instance of a variable font is embedded as that instance: the
// subset carries no variation table any more.
TEST_F(PdfText, VariableFontInstanceIsEmbeddedAsThatInstance) {
  auto f = fonts::test::simple_font("Tavix Var Probe", "Regular");
  f.names.push_back({256, "Heavy"});
  f.names.push_back({257, "Thin"});
  f.extra.push_back({"fvar", fonts::test::fvar_table({{256, 800}, {257, 200}})});
  const std::vector<std::uint8_t> bytes = fonts::test::build_font(f);
  ASSERT_NE(std::string(bytes.begin(), bytes.end()).find("fvar"), std::string::npos);
  ASSERT_EQ(fonts::font_database()->add_fonts({{std::nullopt, bytes}}), 2u);
  const fonts::FontFace* heavy = fonts::resolve_font("Tavix Var Probe", true, false).face;
  ASSERT_NE(heavy, nullptr);
  EXPECT_EQ(heavy->style, "Heavy");
  ASSERT_EQ(heavy->variations.size(), 1u);
  EXPECT_EQ(heavy->variations[0].value, 800);
  PdfExportOptions options;
  options.compress = false;
  const auto pdf = export_document_pdf(in_font("ABBA", "Tavix Var Probe", true), options);
  ASSERT_TRUE(pdf) << pdf.error().display();
  const std::string path = checked("variable.pdf", pdf);
  const std::string fonts_listed = run("pdffonts " + path).second;
  EXPECT_NE(fonts_listed.find("+TavixVarProbe-Heavy"), std::string::npos) << fonts_listed;
  EXPECT_NE(fonts_listed.find("yes yes yes"), std::string::npos) << fonts_listed;
  EXPECT_EQ(pdf->find("fvar"), std::string::npos);
}

// A face the PDF cannot embed (its "post" table cut short, which the
// subsetter refuses) sends the export round again with that face drawn as
// filled outlines; the rest of the page keeps its embedded text.
TEST_F(PdfText, AFaceThatCannotBeEmbeddedIsDrawnAsOutlines) {
  std::vector<std::uint8_t> bytes =
      fonts::test::build_font(fonts::test::simple_font("Tavix Unembeddable Probe", "Regular"));
  const std::size_t tables = std::size_t(bytes[4] << 8 | bytes[5]);
  bool cut = false;
  for (std::size_t t = 0; t < tables; ++t) {
    std::uint8_t* rec = bytes.data() + 12 + 16 * t;
    if (std::string(reinterpret_cast<const char*>(rec), 4) != "post") continue;
    rec[12] = rec[13] = rec[14] = 0, rec[15] = 2;  // its length
    cut = true;
  }
  ASSERT_TRUE(cut);
  ASSERT_EQ(fonts::font_database()->add_fonts({{std::nullopt, bytes}}), 1u);
  Document doc = in_font("ABBA", "Tavix Unembeddable Probe", false);
  doc.body.push_back(Block::shared(Paragraph::from_text("Testo normale", {})));
  PdfExportOptions options;
  options.compress = false;
  const auto pdf = export_document_pdf(doc, options);
  ASSERT_TRUE(pdf) << pdf.error().display();
  const std::string path = checked("unembeddable.pdf", pdf);
  const std::string fonts_listed = run("pdffonts " + path).second;
  EXPECT_EQ(fonts_listed.find("TavixUnembeddable"), std::string::npos) << fonts_listed;
  EXPECT_NE(fonts_listed.find("yes yes yes"), std::string::npos) << fonts_listed;  // the other paragraph's font
  const std::string text = run("pdftotext " + path + " -").second;
  EXPECT_NE(text.find("Testo normale"), std::string::npos) << text;
  EXPECT_EQ(text.find("ABBA"), std::string::npos) << text;
  // The four glyphs (squares in this font) as one filled path of four
  // closed outlines, in the text's colour.
  const std::size_t fill = pdf->find("0 0 0 rg\n");
  ASSERT_NE(fill, std::string::npos);
  const std::size_t end = pdf->find("\nf\n", fill);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(count(pdf->substr(fill, end - fill), " m\n"), 4u) << pdf->substr(fill, end - fill);
}

}  // namespace
}  // namespace tavix::word::pdf
