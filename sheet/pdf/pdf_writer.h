// A small PDF 1.7 writer for printed sheets. It knows nothing of workbooks:
// the sheet layout creates a PdfDocument, appends pages, draws on them in
// page coordinates (points from the top-left corner, y growing downward)
// and hands the document to write_sheet_pdf, which returns the whole file.
//
// Text uses the twelve standard fonts (std_fonts.h) with the WinAnsi
// encoding, never embedded; pictures become run-length-encoded images with
// an optional soft mask; everything else is vector drawing. Content streams
// are not compressed and the file is built in memory in one piece.
//
// The writer never fails. An operation with unusable geometry appends
// nothing; values that cannot be written are written as 0; page sizes are
// clamped. Two budgets bound memory: once a page's content passes 64 MiB,
// or the document's content and pictures together pass its budget, further
// drawing is dropped; save and restore operators still go in, so every
// stream stays balanced.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/pdf/pdf_syntax.h"
#include "sheet/pdf/std_fonts.h"

namespace tavix {

struct PdfRgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const PdfRgb&, const PdfRgb&) = default;
};

struct PdfStroke {
  PdfRgb color;
  float width = 1;
};

struct PdfImage {
  std::vector<uint8_t> rgb;                   // 3 bytes a pixel, rows top to bottom
  std::optional<std::vector<uint8_t>> alpha;  // 1 byte a pixel; none when fully opaque
  uint32_t width = 0, height = 0;
};

// Bytes of page content beyond which a page takes no more drawing.
inline constexpr size_t kPdfPageContentLimit = 64u << 20;
// Default bytes of content and pictures of a whole document beyond which no
// page takes more drawing: 2,000 pages of 64 MiB would otherwise be allowed.
inline constexpr uint64_t kPdfDocumentBudget = 512ull << 20;

// Bytes drawn so far in one document, shared by its pages.
struct PdfBudget {
  uint64_t limit = kPdfDocumentBudget;
  uint64_t used = 0;
};

struct PdfPage {
  std::string content;
  std::vector<PdfImage> images;  // the n-th (from 1) is the resource /Im<n>
  std::array<bool, kStdFontCount> fonts_used{};
  float width = 612, height = 792;
  uint32_t depth = 0;  // save_state calls not yet matched by restore_state
  PdfBudget* budget = nullptr;  // the document's, set by add_page
};

struct PdfDocument {
  // A deque, so a page handed out by add_page stays put while pages are
  // added: the layout may go back to an earlier page.
  std::deque<PdfPage> pages;
  std::string title, author, creator;
  std::size_t largest_content = 0;  // bytes of the largest page content so far
  std::unique_ptr<PdfBudget> budget = std::make_unique<PdfBudget>();
};

// Appends an empty page and returns it. A width that is not finite becomes
// 612, a height 792; finite sizes are clamped to 3..14,400.
PdfPage& add_page(PdfDocument& doc, float width, float height);

// The complete file. Consumes the document; never fails.
std::string write_sheet_pdf(PdfDocument&& doc);

void fill_rect(PdfPage& page, PdfRgb color, float x, float y, float w, float h);
void stroke_rect(PdfPage& page, PdfRgb color, float x, float y, float w, float h, float line_width);
void draw_line(PdfPage& page, PdfRgb color, float x1, float y1, float x2, float y2, float line_width);
void draw_dashed_line(PdfPage& page, PdfRgb color, float x1, float y1, float x2, float y2, float line_width,
                      std::span<const float> dash);
void draw_polyline(PdfPage& page, std::span<const std::pair<float, float>> points, PdfRgb color, float line_width,
                   std::span<const float> dash);
void draw_polygon(PdfPage& page, std::span<const std::pair<float, float>> points, std::optional<PdfRgb> fill,
                  std::optional<PdfStroke> stroke);
void draw_circle(PdfPage& page, float cx, float cy, float radius, std::optional<PdfRgb> fill,
                 std::optional<PdfStroke> stroke);
// (x, y) is the start of the baseline; the text is UTF-8.
void draw_text(PdfPage& page, StdFont font, PdfRgb color, std::string_view text, float x, float y, float size);
// A positive angle (radians) turns the text clockwise on the page.
void draw_text_rotated(PdfPage& page, StdFont font, PdfRgb color, std::string_view text, float x, float y, float size,
                       float angle);
// Stretches width_px × height_px RGBA pixels over the box (x, y, w, h).
void draw_image(PdfPage& page, std::span<const uint8_t> rgba, uint32_t width_px, uint32_t height_px, float x, float y,
                float w, float h);
void clip_rect(PdfPage& page, float x, float y, float w, float h);
void save_state(PdfPage& page);
void restore_state(PdfPage& page);

// Pieces of the file format, exposed for the tests and the layout (the
// generic ones come from common/pdf).
// "(...)" with every character in WinAnsi, "(", ")" and "\" escaped and
// bytes above 126 as three octal digits.
std::string pdf_literal_string(std::string_view utf8_text);
// The same appended to `out`.
void pdf_literal_string(std::string& out, std::string_view utf8_text);
// The WinAnsi byte of a character; '?' for one WinAnsi lacks.
uint8_t winansi_byte(char32_t cp) noexcept;

}  // namespace tavix
