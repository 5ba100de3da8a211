/*
 * Turns header and footer texts with "&" codes into styled sections and draws them on a PDF page.
 * draw_header_footer picks the texts that apply to the page, expand_header_footer fills in the
 * values from the context and splits the result in three, and draw_sections places each section
 * line by line. The date and time come from print_date_time_texts as finished strings. The context
 * holds only views, so the strings behind it must live until the page is drawn.
 */
#include "sheet/engine/cmd/print/header_footer.h"

#include <algorithm>
#include <cmath>

#include "common/text/ascii.h"
#include "sheet/calc/context.h"
#include "sheet/core/text.h"
#include "common/text/utf8.h"
#include "common/text/white_space.h"
#include "sheet/engine/cmd/print/print_plan.h"
#include "sheet/engine/queries.h"
#include "sheet/numfmt/render.h"
#include "sheet/pdf/std_fonts.h"

namespace tavix {

namespace {

constexpr size_t kMaxCodeChars = 10'000;


// Only `hay` is lowered, so `needle` must be given in lower case.
bool contains_ascii_ci(std::string_view hay, std::string_view needle) {
  if (needle.size() > hay.size()) return false;
  for (size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    bool match = true;
    for (size_t j = 0; j < needle.size() && match; ++j) match = ascii::lower(hay[i + j]) == needle[j];
    if (match) return true;
  }
  return false;
}

}  // namespace

std::pair<std::string, std::string> print_date_time_texts(const Workbook& workbook) {
  double t = current_serial_now();
  const bool date1904 = workbook.date_system == DateSystem::D1904;
  // The same day has a serial 1462 lower in the 1904 system: 45000 becomes 43538. The formatter is
  // told the system as well, so both must change together.
  if (date1904) t -= 1462;
  const Shared<ParsedFormat> date_format = parsed_number_format("m/d/yyyy");
  const Shared<ParsedFormat> time_format = parsed_number_format("h:mm AM/PM");
  // The date uses the whole day and the time the full serial: 45000.75 gives the date of day 45000
  // and 6:00 PM.
  return {format_value(Value::number(std::floor(t)), *date_format, date1904).text,
          format_value(Value::number(t), *time_format, date1904).text};
}

// Reads the text once from left to right, with `current` pointing at the section being filled.
// Returning to a section appends to it, so "&La&Cb&Lc" gives "ac" on the left. Size and style
// belong to a whole section, so the last setting wins for all of its text.
PrintedSections expand_header_footer(std::string_view text, const HeaderFooterContext& context) {
  text = utf8::first_chars(text, kMaxCodeChars);
  PrintedSections sections;
  // Text before any section code belongs to the centre.
  PrintedSection* current = &sections[1];
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '&') {
      current->text += c;
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) break;  // a final "&" is dropped
    const char code = text[i + 1];
    i += 2;
    switch (ascii::lower(code)) {
      case 'l': current = &sections[0]; break;
      case 'c': current = &sections[1]; break;
      case 'r': current = &sections[2]; break;
      case '&': current->text += '&'; break;
      case 'a': current->text += context.sheet_name; break;
      case 'f': current->text += context.file_name; break;
      case 'z': current->text += context.path; break;
      case 'd': current->text += context.date; break;
      case 't': current->text += context.time; break;
      case 'n': current->text += std::to_string(context.pages); break;
      // An offset may follow the page code: on page 3, "&P+2" prints 5 and "&P-5" prints -2, which
      // is why the number is signed. At most six digits are read, and a sign without a digit after
      // it stays ordinary text.
      case 'p': {
        int64_t page = static_cast<int64_t>(context.page);
        if (i + 1 < text.size() && (text[i] == '+' || text[i] == '-') && is_ascii_digit(text[i + 1])) {
          const bool minus = text[i] == '-';
          size_t j = i + 1;
          int64_t n = 0;
          while (j < text.size() && j - (i + 1) < 6 && is_ascii_digit(text[j])) n = n * 10 + (text[j++] - '0');
          page = minus ? page - n : page + n;
          i = j;
        }
        current->text += std::to_string(page);
        break;
      }
      case 'b': current->bold = !current->bold; break;
      case 'i': current->italic = !current->italic; break;
      // A quoted font description only turns styles on, whereas the b and i codes toggle them. The
      // font family is ignored. Without a closing quote the rest of the text is taken as the
      // description and nothing more is printed.
      case '"': {
        const size_t close = text.find('"', i);
        const std::string_view desc = text.substr(i, close == std::string_view::npos ? std::string_view::npos : close - i);
        if (contains_ascii_ci(desc, "bold")) current->bold = true;
        if (contains_ascii_ci(desc, "italic") || contains_ascii_ci(desc, "oblique")) current->italic = true;
        i = close == std::string_view::npos ? text.size() : close + 1;
        break;
      }
      case 'k': i = std::min(text.size(), i + 6); break;
      default:
        if (is_ascii_digit(code)) {
          int size = code - '0';
          // The size takes up to three digits: "&12Total" sets 12, while "&1234" sets 123 and
          // prints "4". The result is held to 1..409, so "&0" becomes 1.
          for (int n = 1; n < 3 && i < text.size() && is_ascii_digit(text[i]); ++n) size = size * 10 + (text[i++] - '0');
          current->size = static_cast<uint16_t>(std::clamp(size, 1, 409));
        } else if (static_cast<unsigned char>(code) >= 0x80) {
          // The dropped character is a whole UTF-8 sequence, not one byte.
          i = i - 1 + utf8::decode(text, i - 1).length;
        }
        break;
    }
  }
  return sections;
}

namespace {

void draw_sections(PdfPage& page, const SheetPrintPlan& plan, const PrintedSections& sections, bool header) {
  for (size_t s = 0; s < 3; ++s) {
    const PrintedSection& section = sections[s];
    if (ascii::trim(section.text).empty()) continue;
    // Without a size code the text is 10 points. Drawing stops at 72, though the parsed size may
    // be larger.
    const float size = std::clamp<float>(section.size.value_or(10), 1, 72);
    // Gives 0 for plain, 1 for bold, 2 for italic and 3 for both, so it depends on the order of
    // the StdFont values.
    const StdFont font = static_cast<StdFont>(2 * (section.italic ? 1 : 0) + (section.bold ? 1 : 0));
    std::vector<std::string_view> lines;
    std::string_view rest = section.text;
    // Lines after the twentieth are dropped. A final newline yields an empty last line, which
    // still takes up height in a footer.
    while (lines.size() < 20) {
      const size_t nl = rest.find('\n');
      lines.push_back(rest.substr(0, nl));
      if (nl == std::string_view::npos) break;
      rest.remove_prefix(nl + 1);
    }
    const size_t n = lines.size();
    for (size_t i = 0; i < n; ++i) {
      const float wi = text_width(font, lines[i], size);
      float x = plan.left_pt;
      if (s == 1) x = (plan.page_width_pt - wi) / 2;
      if (s == 2) x = plan.page_width_pt - plan.right_pt - wi;
      // Header lines run down from the top distance, while footer lines are stacked upwards so the
      // last one keeps its place. At size 10, two header lines sit 8 and 20 points below
      // header_pt; the last footer line sits 2.2 points above the footer distance and the first 12
      // points higher.
      const float y = header ? plan.header_pt + 0.8f * size + static_cast<float>(i) * 1.2f * size
                             : plan.page_height_pt - plan.footer_pt - 0.22f * size -
                                   static_cast<float>(n - 1 - i) * 1.2f * size;
      draw_text(page, font, PdfRgb{}, lines[i], x, y, size);
    }
  }
}

}  // namespace

void draw_header_footer(PdfPage& page, const SheetPrintPlan& plan, const HeaderFooterContext& context,
                        bool first_page_of_plan) {
  const PrintSettings& ps = plan.settings_copy;
  const std::string* header = &ps.header;
  const std::string* footer = &ps.footer;
  // The first-page texts win over the even ones. "First" is counted per plan but odd and even by
  // the page number in the context, so a plan starting on page 4 may still use its first-page
  // texts.
  if (first_page_of_plan && ps.different_first) {
    header = &ps.first_header;
    footer = &ps.first_footer;
  } else if (ps.different_odd_even && context.page % 2 == 0) {
    header = &ps.even_header;
    footer = &ps.even_footer;
  }
  // An empty text draws nothing; there is no falling back to the ordinary header.
  if (!header->empty()) draw_sections(page, plan, expand_header_footer(*header, context), true);
  if (!footer->empty()) draw_sections(page, plan, expand_header_footer(*footer, context), false);
}

}  // namespace tavix
