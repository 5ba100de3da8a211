/*
 * Checks the PDF writer from its smallest text helpers up to complete files. Helper and operator
 * tests compare exact text, so a change in spacing, rounding or operator order fails here. The
 * document tests add pages, draw on them and then hand the document over to be written, searching
 * the bytes for objects and running the shared structural checks on several of the files. The last
 * tests cover the page and document limits, past which drawing is dropped but the file must stay
 * well formed.
 */
#include "sheet/pdf/pdf_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/text/tests/expect_each.h"
#include "common/text/tests/expect_results.h"
#include "sheet/pdf/tests/pdf_check.h"

namespace tavix {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr PdfRgb kBlack{0, 0, 0};

// The search resumes one character after each match, so overlapping matches count too.
size_t count(std::string_view hay, std::string_view needle) {
  size_t n = 0;
  for (size_t p = hay.find(needle); p != std::string_view::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

TEST(PdfWriter, Numbers) {
  // Numbers keep at most three decimals without trailing zeros, and a value that rounds to zero
  // loses its minus sign. Magnitudes stop at 10,000,000, and NaN or infinity becomes 0, since PDF
  // has no spelling for either.
  expect_results<float, std::string_view>([](float v) { return pdf_number(v); }, {
      {12, "12"},       {0.5f, "0.5"},         {0.1234f, "0.123"},       {72.0004f, "72"},
      {-3.25f, "-3.25"}, {-0.0f, "0"},          {-0.0001f, "0"},          {kNaN, "0"},
      {kInf, "0"},      {2e9f, "10000000"},     {-2e9f, "-10000000"},     {0.0005f, "0.001"},
      {-0.0005f, "-0.001"}, {1.1f, "1.1"},     {128.0f / 255.0f, "0.502"},
  });
}

TEST(PdfWriter, Strings) {
  // The appending form the page operators use gives the same text.
  const auto appended = [](std::string_view text) {
    // The leading character shows that the function appends: if it replaced the text, cutting off
    // one character would lose the opening bracket.
    std::string out = "x";
    pdf_literal_string(out, text);
    return out.substr(1);
  };
  using Form = std::function<std::string(std::string_view)>;
  // The function has two overloads, so its bare name could not be turned into a Form; the lambda
  // picks the one that returns a string.
  const Form whole = [](std::string_view text) { return pdf_literal_string(text); };
  for (const Form& form : {whole, Form(appended)}) {
    // Characters above ASCII become three-digit octal WinAnsi codes: ü is 0xFC, written \374.
    // Three digits are needed because the euro sign, \200, is followed here by a plain 5, which
    // must not be read as part of the code. What WinAnsi lacks becomes a question mark, and a tab
    // becomes a space.
    expect_each(form, {
        {"a(b)\\c", "(a\\(b\\)\\\\c)"},
        {"Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac" "5", "(Gr\\374\\337e \\2005)"},
        {"\xe4\xb8\xad", "(?)"},
        {"a\tb", "(a b)"},
        {"\xe2\x80\x99\xe2\x84\xa2", "(\\222\\231)"},
        {"\x7f\x01", "(?" "?)"},
        {"\xc3", "(?)"},  // a cut sequence
        {"", "()"},
    });
  }
  // Plain ASCII stays a literal string; one character beyond it switches the whole text to
  // hexadecimal UTF-16 with a byte order mark. The emoji U+1F600 lies above U+FFFF and so takes
  // the surrogate pair D83D DE00.
  expect_each(pdf_text_string, {
      {"Bilancio 2024", "(Bilancio 2024)"},
      {"Citt\xc3\xa0", "<FEFF004300690074007400E0>"},
      {"a)", "(a\\))"},
      {"\xf0\x9f\x98\x80", "<FEFFD83DDE00>"},
      {"", "()"},
  });
  EXPECT_EQ(pdf_text_string(std::string(2000, 'x')), "(" + std::string(1024, 'x') + ")");
  std::string long_accented;
  for (int i = 0; i < 2000; ++i) long_accented += "\xc3\xa0";
  // The cap counts characters, not input bytes: "<FEFF" is 5 characters, each of the 1024 kept
  // letters takes 4 hex digits, and ">" closes the string.
  EXPECT_EQ(pdf_text_string(long_accented).size(), 5 + 4 * 1024 + 1);
}

TEST(PdfWriter, DashText) {
  struct Case {
    std::vector<float> dash;
    std::string_view text;
  };
  // A negative length becomes 0, but NaN among the first eight voids the pattern, and so does a
  // pattern whose lengths all round to zero, since PDF does not allow a dash array of zeros. An
  // empty result means a solid line. Entries past the eighth are not looked at, so a NaN there
  // does no harm.
  const Case cases[] = {
      {{3, kNaN}, ""},
      {{0, 0}, ""},
      {{3, -1}, "3 0"},
      {{}, ""},
      {{0.0001f}, ""},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "1 2 3 4 5 6 7 8"},
      {{1, 2, 3, 4, 5, 6, 7, 8, kNaN}, "1 2 3 4 5 6 7 8"},
      {{2e9f, 0}, "10000000 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dash_array_text(c.dash), c.text);
  }
}

TEST(PdfWriter, RunLengthEncoding) {
  struct Case {
    std::vector<uint8_t> in, out;
  };
  // A length byte n below 128 copies the next n + 1 bytes, one above 128 repeats the next byte 257
  // - n times, and 128 ends the data. A run of 200 splits into 128 + 72, giving 257 - 128 = 129
  // and 257 - 72 = 185. The 130 literals split into 128 + 2, giving 127 and 1.
  std::vector<uint8_t> run200(200, 7);
  std::vector<uint8_t> literal130;
  for (int i = 0; i < 130; ++i) literal130.push_back(static_cast<uint8_t>(i));
  std::vector<uint8_t> literal130_out{127};
  literal130_out.insert(literal130_out.end(), literal130.begin(), literal130.begin() + 128);
  literal130_out.insert(literal130_out.end(), {1, 128, 129, 128});
  const Case cases[] = {
      {{}, {128}},
      {{5}, {0, 5, 128}},
      {{5, 5}, {255, 5, 128}},
      {{1, 2, 3}, {2, 1, 2, 3, 128}},
      // Two equal bytes inside a literal stay literal; three start a run.
      {{1, 2, 2, 3}, {3, 1, 2, 2, 3, 128}},
      {{1, 2, 2, 2}, {0, 1, 254, 2, 128}},
      {run200, {129, 7, 185, 7, 128}},
      {literal130, literal130_out},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(run_length_encode(cases[i].in), cases[i].out);
  }
}

// The page's content after one operation on a 100-point-high page.
std::string one_op(void (*op)(PdfPage&)) {
  PdfDocument doc;
  PdfPage& page = add_page(doc, 200, 100);
  op(page);
  return page.content;
}

TEST(PdfWriter, OperatorText) {
  struct Case {
    std::string_view name;
    void (*op)(PdfPage&);
    std::string_view content;
  };
  // Callers measure y down from the top, PDF up from the bottom: a box at y 20 and 40 high on this
  // 100-point page gets the lower edge 100 - 20 - 40 = 40. A fill without height is dropped, while
  // a stroke without height still draws a line. A clip with bad sizes becomes an empty area
  // instead of being dropped, which would leave later drawing unclipped. The circle is four Bézier
  // curves whose control points lie 0.5523 * 10 = 5.523 from the axis points.
  const Case cases[] = {
      {"fill", [](PdfPage& p) { fill_rect(p, {255, 128, 0}, 10, 20, 30, 40); }, "1 0.502 0 rg\n10 40 30 40 re f\n"},
      {"fill h 0", [](PdfPage& p) { fill_rect(p, kBlack, 10, 20, 30, 0); }, ""},
      {"fill nan", [](PdfPage& p) { fill_rect(p, kBlack, kNaN, 20, 30, 5); }, ""},
      {"stroke h 0", [](PdfPage& p) { stroke_rect(p, kBlack, 10, 20, 30, 0, 0.5f); },
       "0 0 0 RG\n0.5 w [] 0 d\n10 80 30 0 re S\n"},
      {"stroke bad width", [](PdfPage& p) { stroke_rect(p, kBlack, 1, 2, 3, 4, -1); },
       "0 0 0 RG\n0 w [] 0 d\n1 94 3 4 re S\n"},
      {"line", [](PdfPage& p) { draw_line(p, {0, 0, 255}, 0, 0, 10, 10, 1); },
       "0 0 1 RG\n1 w [] 0 d\n0 100 m 10 90 l S\n"},
      {"dashed", [](PdfPage& p) {
         const float dash[] = {3, -1};
         draw_dashed_line(p, kBlack, 0, 0, 10, 0, 1, dash);
       }, "0 0 0 RG\n1 w [3 0] 0 d\n0 100 m 10 100 l S\n"},
      {"polyline", [](PdfPage& p) {
         const std::pair<float, float> pts[] = {{0, 0}, {10, 10}};
         draw_polyline(p, pts, kBlack, 2, {});
       }, "0 0 0 RG\n2 w [] 0 d 1 j\n0 100 m 10 90 l  S\n"},
      {"polyline one point", [](PdfPage& p) {
         const std::pair<float, float> pts[] = {{0, 0}};
         draw_polyline(p, pts, kBlack, 2, {});
       }, ""},
      {"triangle", [](PdfPage& p) {
         const std::pair<float, float> pts[] = {{10, 80}, {30, 80}, {20, 95}};
         draw_polygon(p, pts, PdfRgb{255, 0, 0}, std::nullopt);
       }, "1 0 0 rg\n10 20 m 30 20 l 20 5 l h f\n"},
      {"polygon both", [](PdfPage& p) {
         const std::pair<float, float> pts[] = {{0, 0}, {1, 1}};
         draw_polygon(p, pts, PdfRgb{}, PdfStroke{{255, 255, 255}, 1});
       }, "0 0 0 rg\n1 1 1 RG\n1 w [] 0 d 1 j\n0 100 m 1 99 l h B\n"},
      {"polygon neither", [](PdfPage& p) {
         const std::pair<float, float> pts[] = {{0, 0}, {1, 1}};
         draw_polygon(p, pts, std::nullopt, std::nullopt);
       }, ""},
      {"circle", [](PdfPage& p) { draw_circle(p, 50, 50, 10, std::nullopt, PdfStroke{kBlack, 1}); },
       "0 0 0 RG\n1 w [] 0 d\n60 50 m 60 55.523 55.523 60 50 60 c 44.477 60 40 55.523 40 50 c "
       "40 44.477 44.477 40 50 40 c 55.523 40 60 44.477 60 50 c h S\n"},
      {"circle radius 0", [](PdfPage& p) { draw_circle(p, 50, 50, 0, PdfRgb{}, std::nullopt); }, ""},
      {"text", [](PdfPage& p) { draw_text(p, 1, kBlack, "Hi", 10, 20, 11); },
       "BT\n0 0 0 rg\n/F2 11 Tf\n1 0 0 1 10 80 Tm\n(Hi) Tj\nET\n"},
      {"text rotated", [](PdfPage& p) {
         // The size is cut to 10000. A positive angle turns clockwise on the page: at a quarter
         // turn the matrix starts 0 -1, so the text runs downwards.
         draw_text_rotated(p, 0, kBlack, "x", 0, 0, 20000, static_cast<float>(M_PI / 2));
       }, "BT\n0 0 0 rg\n/F1 10000 Tf\n0 -1 1 0 0 100 Tm\n(x) Tj\nET\n"},
      {"text empty", [](PdfPage& p) { draw_text(p, 0, kBlack, "", 0, 0, 10); }, ""},
      {"text size 0", [](PdfPage& p) { draw_text(p, 0, kBlack, "x", 0, 0, 0); }, ""},
      {"clip", [](PdfPage& p) { clip_rect(p, 1, 2, -3, kNaN); }, "1 98 0 0 re W n\n"},
      {"far", [](PdfPage& p) { fill_rect(p, kBlack, -1e12f, 0, 1e12f, 1); }, "0 0 0 rg\n-10000000 99 10000000 1 re f\n"},
      {"restore fresh", [](PdfPage& p) { restore_state(p); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(one_op(c.op), c.content);
  }
}

TEST(PdfWriter, EmptyDocumentIsOneLetterPage) {
  PdfDocument doc;
  // A PDF needs at least one page, so the writer supplies one when the document has none.
  const std::string pdf = write_sheet_pdf(std::move(doc));
  EXPECT_TRUE(pdf.starts_with("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"));
  EXPECT_NE(pdf.find("/MediaBox [0 0 612 792]"), std::string::npos);
  EXPECT_NE(pdf.find("/Font << >>"), std::string::npos);
  EXPECT_EQ(pdf.find("/Type /Font "), std::string::npos);
  EXPECT_NE(pdf.find("/Producer (Tabellium PDF) /Creator (Tabellium) >>"), std::string::npos);
  pdf_check::expect_sound_pdf(pdf);
}

TEST(PdfWriter, PageSizesAreClamped) {
  struct Case {
    float w, h;
    std::string_view box;
  };
  // Finite sides are kept within 3 to 14400 points. NaN and infinity take the Letter side instead,
  // so an infinite height gives 792, not the maximum.
  const Case cases[] = {
      {kNaN, 20000, "[0 0 612 14400]"},
      {1, kInf, "[0 0 3 792]"},
      {595.28f, 841.89f, "[0 0 595.28 841.89]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    PdfDocument doc;
    add_page(doc, c.w, c.h);
    EXPECT_NE(write_sheet_pdf(std::move(doc)).find(c.box), std::string::npos);
  }
}

TEST(PdfWriter, UnmatchedSaveStatesAreClosed) {
  PdfDocument doc;
  PdfPage& page = add_page(doc, 612, 792);
  save_state(page);
  save_state(page);
  save_state(page);
  EXPECT_EQ(page.depth, 3u);
  const std::string pdf = write_sheet_pdf(std::move(doc));
  // The writer appends one Q for each state still open at the end of the page, here three.
  EXPECT_NE(pdf.find("stream\nq\nq\nq\nQ\nQ\nQ\nendstream"), std::string::npos);
}

TEST(PdfWriter, DocumentWithTextFontsAndInfo) {
  PdfDocument doc;
  doc.title = "Citt\xc3\xa0";
  doc.author = "Anna";
  doc.creator = "Tavix";
  // This reference is used again after the second add_page, so adding a page must not move the
  // earlier ones in memory.
  PdfPage& first = add_page(doc, 612, 792);
  PdfPage& second = add_page(doc, 792, 612);
  // Font 5 is Times bold, 4 * 1 + 1, and appears in the file under the one-based name /F6.
  draw_text(second, 5, kBlack, "Totale", 72, 72, 10);
  // Drawing goes back to an earlier page after a later one exists.
  draw_text(first, 0, kBlack, "Ricavi (euro)", 72, 72, 10);
  const std::string pdf = write_sheet_pdf(std::move(doc));
  // Font objects are numbered by font index, not by first use: Times-Bold was drawn first but
  // comes after Helvetica.
  EXPECT_NE(pdf.find("4 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"),
            std::string::npos);
  EXPECT_NE(pdf.find("5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold /Encoding /WinAnsiEncoding >>"),
            std::string::npos);
  // Both pages list both fonts; page objects follow their content streams.
  EXPECT_EQ(count(pdf, "/Font << /F1 4 0 R /F6 5 0 R >>"), 2u);
  // Fonts take objects 4 and 5, so the contents are 6 and 8 and the pages 7 and 9. /Size is 10
  // because object 0 counts as well.
  EXPECT_NE(pdf.find("/Kids [7 0 R 9 0 R] /Count 2"), std::string::npos);
  EXPECT_NE(pdf.find("/Creator (Tavix) /Title <FEFF004300690074007400E0> /Author (Anna) >>"), std::string::npos);
  EXPECT_NE(pdf.find("/Size 10 "), std::string::npos);
  pdf_check::expect_sound_pdf(pdf);
  if (auto text = pdf_check::pdftotext(pdf)) {
    EXPECT_NE(text->find("Ricavi (euro)"), std::string::npos);
    EXPECT_NE(text->find("Totale"), std::string::npos);
    // The text drawn last stands on the first page, so output follows page order, not drawing
    // order.
    EXPECT_LT(text->find("Ricavi"), text->find("Totale"));
  }
}

TEST(PdfWriter, Pictures) {
  std::vector<uint8_t> opaque(4 * 6, 255);
  std::vector<uint8_t> clear = opaque;
  clear[7] = 0;  // the second pixel's alpha
  PdfDocument doc;
  PdfPage& page = add_page(doc, 200, 100);
  draw_image(page, opaque, 3, 2, 10, 10, 30, 20);
  draw_image(page, clear, 3, 2, 10, 40, 30, 20);
  // Refused pictures: no pixels, too few bytes, an empty box.
  draw_image(page, opaque, 0, 2, 0, 0, 1, 1);
  // 4 x 2 pixels need 32 bytes and only 24 are there.
  draw_image(page, opaque, 4, 2, 0, 0, 1, 1);
  draw_image(page, opaque, 3, 2, 0, 0, 0, 1);
  draw_image(page, opaque, 100'000, 1'000, 0, 0, 1, 1);
  ASSERT_EQ(page.images.size(), 2u);
  EXPECT_FALSE(page.images[0].alpha.has_value());
  ASSERT_TRUE(page.images[1].alpha.has_value());
  // The matrix scales a unit square to 30 x 20 and places its lower left corner: 100 - 10 - 20 =
  // 70 for the first picture and 100 - 40 - 20 = 40 for the second.
  EXPECT_EQ(page.content, "q 30 0 0 20 10 70 cm /Im1 Do Q\nq 30 0 0 20 10 40 cm /Im2 Do Q\n");
  // The opaque picture has 3 * 2 * 3 = 18 colour bytes of 255, a single run: 257 - 18 = 239 (EF),
  // the byte FF and the end mark 80, hence /Length 3.
  const std::string pdf = write_sheet_pdf(std::move(doc));
  // Image 4, image 5 with its soft mask 6, content 7, page 8.
  EXPECT_NE(pdf.find("4 0 obj\n<< /Type /XObject /Subtype /Image /Width 3 /Height 2 /ColorSpace /DeviceRGB "
                     "/BitsPerComponent 8 /Filter /RunLengthDecode /Length 3 >>\nstream\n\xef\xff\x80\nendstream"),
            std::string::npos);
  EXPECT_NE(pdf.find("5 0 obj\n<< /Type /XObject /Subtype /Image /Width 3 /Height 2 /ColorSpace /DeviceRGB "
                     "/BitsPerComponent 8 /SMask 6 0 R /Filter"),
            std::string::npos);
  EXPECT_NE(pdf.find("6 0 obj\n<< /Type /XObject /Subtype /Image /Width 3 /Height 2 /ColorSpace /DeviceGray"),
            std::string::npos);
  EXPECT_NE(pdf.find("/XObject << /Im1 4 0 R /Im2 5 0 R >> >> /Contents 7 0 R >>"), std::string::npos);
  pdf_check::expect_sound_pdf(pdf);
}

TEST(PdfWriter, PageContentLimitDropsDrawingButKeepsBalance) {
  PdfDocument doc;
  PdfPage& page = add_page(doc, 612, 792);
  page.content.assign(kPdfPageContentLimit + 1, ' ');
  const size_t before = page.content.size();
  fill_rect(page, kBlack, 0, 0, 10, 10);
  draw_text(page, 0, kBlack, "x", 0, 0, 10);
  EXPECT_EQ(page.content.size(), before);
  // Dropped text must not mark its font as used, or the file would list a font that nothing draws
  // with.
  EXPECT_FALSE(page.fonts_used[0]);
  // Saves and restores are still written past the limit, because losing one half of a pair would
  // unbalance the graphics state.
  save_state(page);
  restore_state(page);
  EXPECT_EQ(page.content.substr(before), "q\nQ\n");
}

TEST(PdfWriter, DocumentBudgetDropsDrawingOnEveryPage) {
  PdfDocument doc;
  doc.budget->limit = 1000;
  PdfPage& a = add_page(doc, 612, 792);
  for (int i = 0; i < 100; ++i) fill_rect(a, kBlack, 0, 0, 10, 10);
  const size_t a_size = a.content.size();
  // The operation that crosses the budget is written whole, so the size ends a little above 1000,
  // and the fills after it are dropped.
  EXPECT_LT(a_size, 1100u);
  EXPECT_GT(a_size, 1000u);
  // A fresh page of the same document takes nothing more.
  PdfPage& b = add_page(doc, 612, 792);
  fill_rect(b, kBlack, 0, 0, 10, 10);
  std::vector<uint8_t> px(4, 255);
  draw_image(b, px, 1, 1, 0, 0, 1, 1);
  EXPECT_TRUE(b.content.empty());
  EXPECT_TRUE(b.images.empty());
  // An open state on a page that takes no more drawing must still be closed for the file to pass
  // the checks below.
  save_state(b);
  const std::string pdf = write_sheet_pdf(std::move(doc));
  pdf_check::expect_sound_pdf(pdf);
}

}  // namespace
}  // namespace tavix
