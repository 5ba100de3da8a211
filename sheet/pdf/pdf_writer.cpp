/*
 * Collects drawing as PDF operators in each page's content and then turns the pages into one file.
 * add_page comes first and ties the page to the document's budget; the drawing functions check
 * their geometry and the room left, then append, flipping y because PDF measures from the bottom
 * edge. Text and pictures also leave a mark on the page (fonts_used, images), from which
 * write_sheet_pdf builds the resources that the operators name. write_sheet_pdf comes last: it
 * fixes every object number before writing, since the page tree refers to pages that follow it,
 * and it empties the document.
 */
#include "sheet/pdf/pdf_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/text/utf8.h"

namespace tavix {

namespace {

void append_uint(std::string& out, uint64_t v) { append_pdf_uint(out, v); }

// Whether the page may take another drawing operation: neither its own
// content nor the document's total has passed its limit.
bool room_for_drawing(const PdfPage& page) {
  // The test looks at what is already written, so the operation that crosses a limit still goes in
  // whole and only later ones are dropped. Content and budget only grow, so a page that has run
  // out of room stays that way.
  if (page.content.size() > kPdfPageContentLimit) return false;
  // A page without a budget, not made by add_page, answers only to its own limit.
  return page.budget == nullptr || page.budget->used <= page.budget->limit;
}

// One drawing operation written straight into the page's content (no
// string of its own: a page takes hundreds of thousands of them), counted
// in the document's budget when it is complete. Check room_for_drawing
// before opening one.
class PageOp {
public:
  explicit PageOp(PdfPage& page) : page_(page), start_(page.content.size()) {}
  // The growth since construction is what gets charged: content going from 100 to 160 bytes adds
  // 60. Everything appended in the object's lifetime counts, so two of them must not overlap on
  // one page.
  ~PageOp() {
    if (page_.budget != nullptr) page_.budget->used += page_.content.size() - start_;
  }
  PageOp(const PageOp&) = delete;
  PageOp& operator=(const PageOp&) = delete;
  std::string& out() { return page_.content; }

private:
  PdfPage& page_;
  std::size_t start_;
};

bool finite(float v) { return std::isfinite(v); }
// NaN, infinite and negative widths become 0, which PDF draws as the thinnest line the device can
// make.
float line_width_or_zero(float w) { return finite(w) && w > 0 ? w : 0.0f; }

// The text of c / 255 for every channel value c, made once: colours are set
// before nearly every operator.
struct ChannelTexts {
  // The texts have no terminator; size holds each length. Every number must fit the 8 characters
  // of its slot.
  std::array<std::array<char, 8>, 256> text{};
  std::array<uint8_t, 256> size{};
  ChannelTexts() {
    for (int c = 0; c < 256; ++c) {
      char* end = pdf_number(text[c].data(), static_cast<float>(c) / 255.0f);
      size[c] = static_cast<uint8_t>(end - text[c].data());
    }
  }
};

void append_color(std::string& out, PdfRgb c, bool stroke) {
  // Built on the first call and shared by all later ones.
  static const ChannelTexts kTexts;
  // Room for three texts of at most 8 characters, each with a space, and the operator: 3 * 9 + 2 =
  // 29.
  char buf[40];
  char* p = buf;
  for (const uint8_t v : {c.r, c.g, c.b}) {
    std::memcpy(p, kTexts.text[v].data(), kTexts.size[v]);
    p += kTexts.size[v];
    *p++ = ' ';
  }
  // PDF keeps two current colours: RG sets the one for strokes, rg the one for fills and text.
  std::memcpy(p, stroke ? "RG" : "rg", 2);
  out.append(buf, static_cast<size_t>(p + 2 - buf));
}

// Appends numbers separated by single spaces.
template <class... T>
void append_numbers(std::string& out, T... values) {
  // Each value's share of the buffer has to hold its separating space too.
  char buf[kPdfNumberRoom * sizeof...(T)];
  char* p = buf;
  // The fold runs left to right, so only the first value goes without a space before it.
  bool first = true;
  ((first ? void() : void(*p++ = ' '), first = false, p = pdf_number(p, values)), ...);
  out.append(buf, static_cast<size_t>(p - buf));
}

void append_path(std::string& out, const PdfPage& page, std::span<const std::pair<float, float>> points, bool closed) {
  bool first = true;
  for (const auto& [x, y] : points) {
    append_numbers(out, x, page.height - y);
    // The first point moves the pen and each later one draws a line to it. Every operator is
    // followed by a space, so the caller can add the closing or painting operator directly.
    out += first ? " m " : " l ";
    first = false;
  }
  if (closed) out += 'h';
}

// Checked before anything is written, so one bad point drops the whole shape instead of leaving
// half a path in the content.
bool points_finite(std::span<const std::pair<float, float>> points) {
  return std::all_of(points.begin(), points.end(), [](const auto& p) { return finite(p.first) && finite(p.second); });
}

void append_fill_or_stroke(std::string& out, bool fill, bool stroke) {
  // With neither flag set this would stroke, so callers turn away shapes that have no fill and no
  // stroke.
  out += fill && stroke ? " B" : (fill ? " f" : " S");
}

// The fill colour for what follows, on a line of its own.
void append_fill_state(std::string& out, PdfRgb color) {
  append_color(out, color, false);
  out += '\n';
}

// The stroke colour, line width and dash for what follows; `round_join`
// also asks for round line joins.
void append_stroke_state(std::string& out, PdfRgb color, float line_width, std::span<const float> dash,
                         bool round_join) {
  append_color(out, color, true);
  out += '\n';
  pdf_number(out, line_width_or_zero(line_width));
  out += " w [";
  // The dash is written even when there is none, because one set by an earlier operation would
  // otherwise stay in force.
  out += dash_array_text(dash);
  out += round_join ? "] 0 d 1 j\n" : "] 0 d\n";
}

// Character of the text to write: a byte that starts no well-formed
// character counts as the replacement character, which WinAnsi lacks.
template <class F>
void for_each_char(std::string_view text, F&& f) {
  for (size_t pos = 0; pos < text.size();) {
    const utf8::Decoded d = utf8::decode(text, pos);
    // The callback stops the walk by returning false.
    if (!f(d.valid ? d.code : utf8::kReplacement)) return;
    pos += d.length;
  }
}

}  // namespace

uint8_t winansi_byte(char32_t cp) noexcept {
  // In these two ranges the WinAnsi byte equals the code point: U+00E9 is 0xE9.
  if ((cp >= 32 && cp <= 126) || (cp >= 160 && cp <= 255)) return static_cast<uint8_t>(cp);
  if (cp == '\t') return ' ';
  // Code page 1252's characters at 0x80-0x9F.
  static constexpr std::pair<char16_t, uint8_t> kHigh[] = {
      {0x0152, 0x8C}, {0x0153, 0x9C}, {0x0160, 0x8A}, {0x0161, 0x9A}, {0x0178, 0x9F}, {0x017D, 0x8E},
      {0x017E, 0x9E}, {0x0192, 0x83}, {0x02C6, 0x88}, {0x02DC, 0x98}, {0x2013, 0x96}, {0x2014, 0x97},
      {0x2018, 0x91}, {0x2019, 0x92}, {0x201A, 0x82}, {0x201C, 0x93}, {0x201D, 0x94}, {0x201E, 0x84},
      {0x2020, 0x86}, {0x2021, 0x87}, {0x2022, 0x95}, {0x2026, 0x85}, {0x2030, 0x89}, {0x2039, 0x8B},
      {0x203A, 0x9B}, {0x20AC, 0x80}, {0x2122, 0x99},
  };
  // Characters here have a byte unlike their code: U+20AC becomes 0x80.
  for (const auto& [code, byte] : kHigh)
    if (code == cp) return byte;
  // Line breaks, other control characters and the replacement character for malformed UTF-8 end up
  // here.
  return '?';
}

void pdf_literal_string(std::string& out, std::string_view utf8_text) {
  out += '(';
  for_each_char(utf8_text, [&](char32_t cp) {
    // Converted to WinAnsi first and escaped afterwards, so the escaping sees the final byte.
    append_pdf_literal_byte(out, winansi_byte(cp));
    return true;
  });
  out += ')';
}

std::string pdf_literal_string(std::string_view utf8_text) {
  std::string out;
  pdf_literal_string(out, utf8_text);
  return out;
}

PdfPage& add_page(PdfDocument& doc, float width, float height) {
  // Pages of one sheet are much alike: room for as much as the largest one
  // so far took saves growing each page's content step by step. Only up to
  // a modest size, so pages after a huge one do not each hold a huge block.
  constexpr std::size_t kMostReserved = 1u << 20;
  // A page is still empty when it is handed out, so its size is only taken when the next one is
  // added. After a 200,000-byte page the next reserves 200,000; after a 5 MB page it reserves 1
  // MiB.
  if (!doc.pages.empty()) doc.largest_content = std::max(doc.largest_content, doc.pages.back().content.size());
  const std::size_t expected = std::min(doc.largest_content, kMostReserved);
  PdfPage& page = doc.pages.emplace_back();
  page.content.reserve(expected);
  // The finite test is needed because std::clamp passes NaN through unchanged.
  page.width = finite(width) ? std::clamp(width, 3.0f, 14'400.0f) : 612.0f;
  page.height = finite(height) ? std::clamp(height, 3.0f, 14'400.0f) : 792.0f;
  // The budget lives on the heap, so this pointer survives a move of the document, but not the
  // document's end.
  page.budget = doc.budget.get();
  return page;
}

void fill_rect(PdfPage& page, PdfRgb color, float x, float y, float w, float h) {
  if (!finite(x) || !finite(y) || !finite(w) || !finite(h) || !(w > 0) || !(h > 0)) return;
  if (!room_for_drawing(page)) return;
  PageOp writing(page);
  std::string& op = writing.out();
  // State operators go before the path: PDF does not allow them between building a path and
  // painting it. The other shapes follow the same order.
  append_fill_state(op, color);
  // The re operator takes the lower-left corner. On a page 792 high, a box at y = 100 with h = 50
  // starts at 792 - 150 = 642.
  append_numbers(op, x, page.height - (y + h), w, h);
  op += " re f\n";
}

void stroke_rect(PdfPage& page, PdfRgb color, float x, float y, float w, float h, float line_width) {
  // Unlike fill_rect, sides of zero or less are let through.
  if (!finite(x) || !finite(y) || !finite(w) || !finite(h)) return;
  if (!room_for_drawing(page)) return;
  PageOp writing(page);
  std::string& op = writing.out();
  append_stroke_state(op, color, line_width, {}, false);
  append_numbers(op, x, page.height - (y + h), w, h);
  op += " re S\n";
}

void draw_dashed_line(PdfPage& page, PdfRgb color, float x1, float y1, float x2, float y2, float line_width,
                      std::span<const float> dash) {
  if (!finite(x1) || !finite(y1) || !finite(x2) || !finite(y2)) return;
  if (!room_for_drawing(page)) return;
  PageOp writing(page);
  std::string& op = writing.out();
  append_stroke_state(op, color, line_width, dash, false);
  append_numbers(op, x1, page.height - y1);
  op += " m ";
  append_numbers(op, x2, page.height - y2);
  op += " l S\n";
}

void draw_line(PdfPage& page, PdfRgb color, float x1, float y1, float x2, float y2, float line_width) {
  draw_dashed_line(page, color, x1, y1, x2, y2, line_width, {});
}

void draw_polyline(PdfPage& page, std::span<const std::pair<float, float>> points, PdfRgb color, float line_width,
                   std::span<const float> dash) {
  if (points.size() < 2 || !points_finite(points)) return;
  if (!room_for_drawing(page)) return;
  PageOp writing(page);
  std::string& op = writing.out();
  append_stroke_state(op, color, line_width, dash, true);
  append_path(op, page, points, false);
  op += " S\n";
}

void draw_polygon(PdfPage& page, std::span<const std::pair<float, float>> points, std::optional<PdfRgb> fill,
                  std::optional<PdfStroke> stroke) {
  // Two points are enough, as the path is closed back to the first.
  if (points.size() < 2 || (!fill && !stroke) || !points_finite(points)) return;
  if (!room_for_drawing(page)) return;
  PageOp writing(page);
  std::string& op = writing.out();
  if (fill) append_fill_state(op, *fill);
  if (stroke) append_stroke_state(op, stroke->color, stroke->width, {}, true);
  append_path(op, page, points, true);
  append_fill_or_stroke(op, fill.has_value(), stroke.has_value());
  op += '\n';
}

void draw_circle(PdfPage& page, float cx, float cy, float radius, std::optional<PdfRgb> fill,
                 std::optional<PdfStroke> stroke) {
  if (!finite(cx) || !finite(cy) || !finite(radius) || !(radius > 0) || (!fill && !stroke)) return;
  if (!room_for_drawing(page)) return;
  PageOp writing(page);
  std::string& op = writing.out();
  if (fill) append_fill_state(op, *fill);
  if (stroke) append_stroke_state(op, stroke->color, stroke->width, {}, false);
  const float r = radius;
  // The distance of the control points that makes one cubic curve follow a quarter circle closely:
  // for radius 10 it is about 5.52.
  const float k = 0.5522848f * r;
  const float y = page.height - cy;
  // Starts at the rightmost point and goes by the top, left and bottom back to it, one curve per
  // quarter.
  append_numbers(op, cx + r, y);
  op += " m ";
  append_numbers(op, cx + r, y + k, cx + k, y + r, cx, y + r);
  op += " c ";
  append_numbers(op, cx - k, y + r, cx - r, y + k, cx - r, y);
  op += " c ";
  append_numbers(op, cx - r, y - k, cx - k, y - r, cx, y - r);
  op += " c ";
  append_numbers(op, cx + k, y - r, cx + r, y - k, cx + r, y);
  op += " c h";
  append_fill_or_stroke(op, fill.has_value(), stroke.has_value());
  op += '\n';
}

void draw_text_rotated(PdfPage& page, StdFont font, PdfRgb color, std::string_view text, float x, float y, float size,
                       float angle) {
  if (text.empty() || !finite(x) || !finite(y) || !finite(size) || !(size > 0)) return;
  if (!room_for_drawing(page)) return;
  // The number indexes fonts_used and names the resource, so one past the end becomes the last
  // font.
  if (font >= kStdFontCount) font = kStdFontCount - 1;
  // A broken angle still prints the text, unrotated.
  if (!finite(angle)) angle = 0;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  PageOp writing(page);
  std::string& op = writing.out();
  op += "BT\n";
  append_color(op, color, false);
  op += "\n/F";
  // Font 0 is /F1. write_sheet_pdf adds the same 1 when it lists the fonts, and the two must
  // agree.
  append_uint(op, font + 1u);
  op += ' ';
  pdf_number(op, std::min(size, 10'000.0f));
  op += " Tf\n";
  // The matrix for a clockwise turn about the start of the baseline: at a quarter turn c = 0 and s
  // = 1, so the text runs along (0, -1), down the page.
  append_numbers(op, c, -s, s, c, x, page.height - y);
  op += " Tm\n";
  pdf_literal_string(op, text);
  op += " Tj\nET\n";
  // Without this mark write_sheet_pdf would make no object for the font, and the name above could
  // lead nowhere.
  page.fonts_used[font] = true;
}

void draw_text(PdfPage& page, StdFont font, PdfRgb color, std::string_view text, float x, float y, float size) {
  draw_text_rotated(page, font, color, text, x, y, size, 0);
}

void draw_image(PdfPage& page, std::span<const uint8_t> rgba, uint32_t width_px, uint32_t height_px, float x, float y,
                float w, float h) {
  if (width_px == 0 || height_px == 0) return;
  // Multiplied in 64 bits, since two 32-bit sides can overflow 32. The check below needs the true
  // count before the loop reads 4 bytes a pixel.
  const uint64_t pixels = uint64_t{width_px} * height_px;
  if (pixels > 40'000'000 || rgba.size() < 4 * pixels) return;
  if (!finite(w) || !finite(h) || !(w > 0) || !(h > 0) || !finite(x) || !finite(y)) return;
  if (!room_for_drawing(page)) return;
  PdfImage image;
  image.width = width_px;
  image.height = height_px;
  image.rgb.resize(3 * pixels);
  std::vector<uint8_t> alpha(pixels);
  bool opaque = true;
  // PDF keeps colour and transparency in separate images, so the RGBA samples are split into two
  // arrays.
  for (uint64_t i = 0; i < pixels; ++i) {
    image.rgb[3 * i] = rgba[4 * i];
    image.rgb[3 * i + 1] = rgba[4 * i + 1];
    image.rgb[3 * i + 2] = rgba[4 * i + 2];
    alpha[i] = rgba[4 * i + 3];
    opaque = opaque && alpha[i] == 255;
  }
  // A fully opaque picture gets no alpha, which saves it a mask object in the file.
  if (!opaque) image.alpha = std::move(alpha);
  // Charged at the size held in memory: 100 x 100 pixels cost 30,000 bytes when opaque and 40,000
  // with alpha.
  const uint64_t bytes = pixels * (opaque ? 3 : 4);
  page.images.push_back(std::move(image));
  if (page.budget != nullptr) page.budget->used += bytes;
  std::string op = "q ";
  // PDF draws an image into the unit square; this matrix stretches it to w by h with its
  // lower-left corner in place. The q and Q around it keep the matrix from affecting later
  // drawing.
  append_numbers(op, w, 0.0f, 0.0f, h, x, page.height - (y + h));
  op += " cm /Im";
  // Taken after the push, so the first picture is /Im1.
  append_uint(op, page.images.size());
  op += " Do Q\n";
  // The picture is already counted; its operator must follow it even when
  // the picture itself used up the budget.
  page.content += op;
}

void clip_rect(PdfPage& page, float x, float y, float w, float h) {
  // A width or height of NaN or below zero becomes 0, an empty clip that hides what follows.
  const auto nonneg = [](float v) { return std::isnan(v) ? 0.0f : std::max(v, 0.0f); };
  w = nonneg(w);
  h = nonneg(h);
  if (!room_for_drawing(page)) return;
  PageOp writing(page);
  std::string& op = writing.out();
  append_numbers(op, x, page.height - (y + h), w, h);
  // W narrows the current clip and n ends the path without painting it. A clip can never be
  // widened again, only undone by restore_state, so call save_state first.
  op += " re W n\n";
}

void save_state(PdfPage& page) {
  // Written without asking for room, so that every later Q has its q.
  page.content += "q\n";
  if (page.depth < std::numeric_limits<uint32_t>::max()) ++page.depth;
}

void restore_state(PdfPage& page) {
  // A restore without a save is ignored, as PDF forbids a Q that has no q.
  if (page.depth == 0) return;
  page.content += "Q\n";
  --page.depth;
}

std::string write_sheet_pdf(PdfDocument&& doc) {
  // A document without pages still gets one blank page.
  if (doc.pages.empty()) add_page(doc, 612, 792);
  // States left open are closed here, before any content length is taken.
  for (PdfPage& page : doc.pages)
    for (; page.depth > 0; --page.depth) page.content += "Q\n";

  std::array<uint64_t, kStdFontCount> font_object{};
  // Numbers 1 to 3 are the catalog, the page tree and the document information. Fonts in use come
  // next, one object each however many pages share it; 0 marks an unused font.
  uint64_t next = 4;
  for (int f = 0; f < kStdFontCount; ++f)
    for (const PdfPage& page : doc.pages)
      if (page.fonts_used[f]) {
        font_object[f] = next++;
        break;
      }
  // One list serves every page, so a page may name fonts that only others use.
  std::string font_entries;
  for (int f = 0; f < kStdFontCount; ++f) {
    if (font_object[f] == 0) continue;
    font_entries += "/F";
    append_uint(font_entries, f + 1u);
    font_entries += ' ';
    append_uint(font_entries, font_object[f]);
    font_entries += " 0 R ";
  }

  PdfFile file;
  std::string& out = file.out();
  // An estimate to save regrowing the output; a wrong guess costs only time or memory.
  size_t reserve = 4096;
  for (const PdfPage& page : doc.pages) {
    reserve += page.content.size() + 512;
    for (const PdfImage& image : page.images) reserve += image.rgb.size() / 2 + image.width + 256;
  }
  out.reserve(reserve);
  const auto begin_object = [&](uint64_t number) { file.begin(number); };
  const auto end_object = [&] { file.end(); };

  // Numbers of each page's objects, known before the page tree is written.
  struct PageNumbers {
    uint64_t first_image, content;
  };
  std::vector<PageNumbers> numbers;
  numbers.reserve(doc.pages.size());
  for (const PdfPage& page : doc.pages) {
    // If next is 5 and the page has one picture with alpha, the picture is 5, its mask 6, the
    // content 7 and the page 8. The writing loop below must count in the same way.
    const uint64_t first_image = next;
    for (const PdfImage& image : page.images) next += image.alpha ? 2 : 1;
    numbers.push_back({first_image, next});
    next += 2;
  }

  begin_object(1);
  out += "<< /Type /Catalog /Pages 2 0 R >>";
  end_object();
  begin_object(2);
  out += "<< /Type /Pages /Kids [";
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) out += ' ';
    // The page object follows its content, hence the 1.
    append_uint(out, numbers[i].content + 1);
    out += " 0 R";
  }
  out += "] /Count ";
  append_uint(out, doc.pages.size());
  out += " >>";
  end_object();
  begin_object(3);
  out += "<< /Producer ";
  out += pdf_text_string("Tabellium PDF");
  out += " /Creator ";
  // An empty creator falls back to a fixed name, while an empty title or author leaves its entry
  // out.
  out += pdf_text_string(doc.creator.empty() ? std::string_view("Tabellium") : std::string_view(doc.creator));
  if (!doc.title.empty()) out += " /Title " + pdf_text_string(doc.title);
  if (!doc.author.empty()) out += " /Author " + pdf_text_string(doc.author);
  out += " >>";
  end_object();
  for (int f = 0; f < kStdFontCount; ++f) {
    if (font_object[f] == 0) continue;
    begin_object(font_object[f]);
    out += "<< /Type /Font /Subtype /Type1 /BaseFont /";
    out += std_font_base_name(static_cast<StdFont>(f));
    // Must match winansi_byte, which chose the bytes in the text strings.
    out += " /Encoding /WinAnsiEncoding >>";
    end_object();
  }

  for (size_t p = 0; p < doc.pages.size(); ++p) {
    PdfPage& page = doc.pages[p];
    std::string xobjects;
    uint64_t number = numbers[p].first_image;
    for (size_t i = 0; i < page.images.size(); ++i) {
      PdfImage& image = page.images[i];
      const uint64_t image_number = number;
      const uint64_t mask_number = image.alpha ? number + 1 : 0;
      number += image.alpha ? 2 : 1;
      // One image object: its samples run-length encoded, with the soft
      // mask object named when there is one.
      const auto image_object = [&](uint64_t object_number, std::vector<uint8_t> samples, std::string_view colours,
                                    uint64_t mask) {
        // The samples arrive by move, so a picture's raw pixels last only until its object is
        // written.
        const std::vector<uint8_t> encoded = run_length_encode(samples);
        samples = {};
        begin_object(object_number);
        out += "<< /Type /XObject /Subtype /Image /Width ";
        append_uint(out, image.width);
        out += " /Height ";
        append_uint(out, image.height);
        out += " /ColorSpace ";
        out += colours;
        out += " /BitsPerComponent 8";
        if (mask != 0) {
          out += " /SMask ";
          append_uint(out, mask);
          out += " 0 R";
        }
        out += " /Filter /RunLengthDecode /Length ";
        // The length covers the encoded bytes alone, not the line break before endstream.
        append_uint(out, encoded.size());
        out += " >>\nstream\n";
        out.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
        out += "\nendstream";
        end_object();
      };
      image_object(image_number, std::move(image.rgb), "/DeviceRGB", mask_number);
      image.rgb = {};
      if (mask_number != 0) {
        image_object(mask_number, std::move(*image.alpha), "/DeviceGray", 0);
        image.alpha.reset();
      }
      // Names follow the order of page.images, which draw_image relied on when it wrote them.
      xobjects += "/Im";
      append_uint(xobjects, i + 1);
      xobjects += ' ';
      append_uint(xobjects, image_number);
      xobjects += " 0 R ";
    }
    const uint64_t content_number = numbers[p].content;
    begin_object(content_number);
    out += "<< /Length ";
    append_uint(out, page.content.size());
    out += " >>\nstream\n";
    out += page.content;
    // No line break is added, as each operation already ends its content with one.
    out += "endstream";
    end_object();
    page.content = {};
    begin_object(content_number + 1);
    out += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    append_numbers(out, page.width, page.height);
    // The box starts at the bottom left, the origin for which the drawing functions flipped y.
    out += "] /Resources << /ProcSet [/PDF /Text /ImageB /ImageC] /Font << ";
    out += font_entries;
    out += ">>";
    if (!xobjects.empty()) {
      out += " /XObject << ";
      out += xobjects;
      out += ">>";
    }
    out += " >> /Contents ";
    append_uint(out, content_number);
    out += " 0 R >>";
    end_object();
  }

  std::string result = file.finish("/Root 1 0 R /Info 3 0 R");
  // References from add_page are invalid from here on.
  doc.pages.clear();
  return result;
}

}  // namespace tavix
