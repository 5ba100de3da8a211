// Headers and footers of printed pages: the codes of a header or footer
// text expanded with the values of one page, and the three sections drawn
// at the left margin, the centre and the right margin.
//
// The date and time the codes print are read once per document from the
// local clock (injectable through ScopedClock): a UTC date would print
// yesterday's date just after midnight in Italy.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "sheet/model/workbook.h"
#include "sheet/pdf/pdf_writer.h"

namespace tavix {

struct SheetPrintPlan;

struct HeaderFooterContext {
  std::string_view sheet_name;
  std::string_view file_name;
  std::string_view path;
  std::string_view date;
  std::string_view time;
  uint64_t page = 1;   // from 1, over the whole document
  uint64_t pages = 1;  // all pages of all plans
};

struct PrintedSection {
  std::string text;
  std::optional<uint16_t> size;  // points, 1..409
  bool bold = false;
  bool italic = false;
  friend bool operator==(const PrintedSection&, const PrintedSection&) = default;
};

// Left, centre and right.
using PrintedSections = std::array<PrintedSection, 3>;

// The date ("m/d/yyyy") and time ("h:mm AM/PM") texts of the local clock,
// in the workbook's date system.
std::pair<std::string, std::string> print_date_time_texts(const Workbook& workbook);

// The three sections of a header or footer text for one page. Only the
// first 10,000 characters are read; unknown codes are dropped.
PrintedSections expand_header_footer(std::string_view text, const HeaderFooterContext& context);

// Draws the page's header and footer, chosen by the first-page and odd/even
// settings of the plan.
void draw_header_footer(PdfPage& page, const SheetPrintPlan& plan, const HeaderFooterContext& context,
                        bool first_page_of_plan);

}  // namespace tavix
