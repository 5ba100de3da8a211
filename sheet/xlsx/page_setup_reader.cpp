/*
 * Copies the page setup elements of a worksheet into `sheet.print`, one reader per element.
 * Numbers are clamped to a range, page breaks outside the sheet are dropped, and unknown paper
 * codes leave the paper as it was. The readers do not depend on each other, but fit-to-page also
 * depends on `sheetPr`, which may come earlier or later in the XML; read_page_setup settles that
 * through the shared WorksheetWalk.
 */
#include "sheet/xlsx/detail/page_setup_reader.h"

#include "sheet/xlsx/detail/sheet_element_helpers.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace tavix {

using sheet_elements::flag_false;
using sheet_elements::flag_true;

namespace {

// Looked up by paperSize code; a code not listed here matches nothing and changes nothing.
constexpr std::array<std::pair<uint32_t, std::string_view>, 14> kPaperSizes{{
    {1, "Letter"}, {3, "Tabloid"}, {4, "Ledger"}, {5, "Legal"}, {6, "Statement"}, {7, "Executive"}, {8, "A3"},
    {9, "A4"}, {11, "A5"}, {12, "B4"}, {13, "B5"}, {20, "Envelope #10"}, {27, "Envelope DL"}, {34, "Envelope B5"},
}};

constexpr size_t kMaxHeaderFooterChars = 255;

// The first `count` Unicode scalar values of UTF-8 text (continuation bytes
// never start a character).
std::string first_characters(std::string_view text, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // Cuts only where a new character starts, so no multi-byte character is split: for "aé" and a
    // count of 1, the lead byte of "é" is reached with seen at 1 and "a" is returned.
    if (seen == count) return std::string(text.substr(0, i));
    ++seen;
  }
  return std::string(text);
}

std::vector<uint32_t> break_ids(const SheetXmlElement& element, uint32_t last) {
  std::vector<uint32_t> out;
  for (const SheetXmlElement& c : element.children) {
    if (c.name != "brk") continue;
    // A break with a missing id, id 0 or an id past `last` is dropped; the others keep their
    // order, duplicates included.
    if (auto id = c.attr_u32("id"); id && *id >= 1 && *id <= last) out.push_back(*id);
  }
  return out;
}

}  // namespace

void read_print_options(Sheet& sheet, const SheetXmlElement& element) {
  sheet.print.gridlines = flag_true(element, "gridLines");
  sheet.print.headings = flag_true(element, "headings");
  sheet.print.center_h = flag_true(element, "horizontalCentered");
  sheet.print.center_v = flag_true(element, "verticalCentered");
}

void read_page_margins(Sheet& sheet, const SheetXmlElement& element) {
  static constexpr std::array<std::string_view, 6> kNames{"left", "right", "top", "bottom", "header", "footer"};
  for (size_t i = 0; i < kNames.size(); ++i) {
    // The position in kNames is also the slot in `margins`, so the two orders must agree. A
    // missing attribute leaves its slot untouched; 60 becomes 50.
    if (auto v = element.attr_f64(kNames[i])) sheet.print.margins[i] = static_cast<float>(std::clamp(*v, 0.0, 50.0));
  }
}

void read_page_setup(Sheet& sheet, const SheetXmlElement& element, WorksheetWalk& walk) {
  // Only "landscape" has an effect; other values keep the orientation already set.
  if (element.attr_text("orientation") == "landscape") sheet.print.orientation = PageOrientation::Landscape;
  if (auto code = element.attr_u32("paperSize")) {
    for (const auto& [number, name] : kPaperSizes) {
      if (number == *code) sheet.print.paper = std::string(name);
    }
  }
  if (auto scale = element.attr_u32("scale")) {
    sheet.print.scale = static_cast<uint16_t>(std::clamp<uint32_t>(*scale, 10, 400));
  }
  // A missing count means 1 page. The cap comes before the narrowing to 16 bits, where 70000 would
  // otherwise wrap to 4464.
  const auto fit = std::pair{static_cast<uint16_t>(std::min<uint32_t>(element.attr_u32("fitToWidth").value_or(1), 32767)),
                             static_cast<uint16_t>(std::min<uint32_t>(element.attr_u32("fitToHeight").value_or(1), 32767))};
  // Three cases: a known true applies the fit now, a known false discards it, and no `sheetPr`
  // value yet parks it in the walk.
  if (walk.fit_to_page || walk.first_sheet_pr_fit == true) {
    sheet.print.fit_to = fit;
  } else if (!walk.first_sheet_pr_fit) {
    // A `sheetPr` written after this element still decides.
    walk.pending_fit_to = fit;
  }
}

void read_header_footer(Sheet& sheet, const SheetXmlElement& element) {
  // A missing child gives an empty string, so text from an earlier read is overwritten.
  auto text_of = [&](std::string_view name) {
    const SheetXmlElement* c = element.child(name);
    return c ? first_characters(c->text, kMaxHeaderFooterChars) : std::string();
  };
  sheet.print.header = text_of("oddHeader");
  sheet.print.footer = text_of("oddFooter");
  sheet.print.first_header = text_of("firstHeader");
  sheet.print.first_footer = text_of("firstFooter");
  sheet.print.even_header = text_of("evenHeader");
  sheet.print.even_footer = text_of("evenFooter");
  sheet.print.different_first = flag_true(element, "differentFirst");
  sheet.print.different_odd_even = flag_true(element, "differentOddEven");
  // These two are on unless the attribute reads as false, while the two above are off unless it
  // reads as true.
  sheet.print.hf_scale_with_doc = !flag_false(element, "scaleWithDoc");
  sheet.print.hf_align_with_margins = !flag_false(element, "alignWithMargins");
}

void read_row_breaks(Sheet& sheet, const SheetXmlElement& element) {
  sheet.print.row_breaks = break_ids(element, kMaxRow);
}

void read_col_breaks(Sheet& sheet, const SheetXmlElement& element) {
  sheet.print.col_breaks = break_ids(element, kMaxCol);
}

}  // namespace tavix
