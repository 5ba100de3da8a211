/*
 * Checks print headers and footers from the coded text to the line drawn in the PDF. A text with
 * codes is expanded for one page into left, centre and right sections, and the drawing test looks
 * for the result among the page's text operators. Other tests turn field names into codes, split a
 * text into sections and join it again, then run the command that uses such texts to change the
 * sheet's print settings. Within a command test the calls build on each other, so their order
 * matters.
 */
#include "sheet/engine/cmd/print/header_footer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "common/time/clock.h"
#include "common/time/tests/scoped_time_zone.h"
#include "sheet/engine/cmd/print/header_footer_texts.h"
#include "sheet/engine/cmd/print/print_plan.h"
#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/engine/tests/expect_each.h"

namespace tavix {
namespace {

// Date and time are fixed texts here, so the expansion tests do not depend on the clock.
HeaderFooterContext page_of(uint64_t page, uint64_t pages) {
  HeaderFooterContext c;
  c.sheet_name = "Vendite";
  c.file_name = "conti.xlsx";
  c.path = "/home/anna/conti.xlsx";
  c.date = "12/17/2026";
  c.time = "9:05 AM";
  c.page = page;
  c.pages = pages;
  return c;
}

TEST(HeaderFooter, Codes) {
  struct Case {
    std::string_view text;
    uint64_t page, pages;
    std::string_view left, centre, right;
  };
  // Text before any section code goes to the centre. An offset is added to the page without a
  // lower limit: &P-2 on page 1 gives -1. At most six digits are read, so &P+1234567 is 1 + 123456
  // = 123457 followed by a plain 7. A font size takes three digits, which leaves the 4 of &1234.
  // An unknown code drops the whole character after the ampersand, here one of two bytes, and an
  // unclosed font name swallows the rest.
  const Case cases[] = {
      {"&LPage &P of &N&RPrinted &D", 2, 5, "Page 2 of 5", "", "Printed 12/17/2026"},
      {"&P+10", 3, 9, "", "13", ""},
      {"&P-2", 1, 9, "", "-1", ""},
      {"&P+", 4, 9, "", "4+", ""},
      {"&P+1234567", 1, 9, "", "1234577", ""},
      {"&A &F &Z &T", 1, 1, "", "Vendite conti.xlsx /home/anna/conti.xlsx 9:05 AM", ""},
      {"a&&b&", 1, 1, "", "a&b", ""},
      {"&Gx&Q&Kff0000y", 1, 1, "", "xy", ""},
      {"&lL&cC&rR", 1, 1, "L", "C", "R"},
      {"&1234", 1, 1, "", "4", ""},
      {"&\xc3\xa9x", 1, 1, "", "x", ""},
      {"&\"Arial", 1, 1, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PrintedSections s = expand_header_footer(c.text, page_of(c.page, c.pages));
    EXPECT_EQ(s[0].text, c.left);
    EXPECT_EQ(s[1].text, c.centre);
    EXPECT_EQ(s[2].text, c.right);
  }
}

TEST(HeaderFooter, FontCodes) {
  const HeaderFooterContext ctx = page_of(1, 1);
  PrintedSections s = expand_header_footer("&\"Arial,Bold Italic\"Title", ctx);
  EXPECT_TRUE(s[1].bold);
  EXPECT_TRUE(s[1].italic);
  EXPECT_EQ(s[1].text, "Title");
  // The code is a switch and a section has one style, so the second &B turns bold off for the text
  // already read.
  s = expand_header_footer("&BTitle&B", ctx);
  EXPECT_FALSE(s[1].bold);
  s = expand_header_footer("&14Big", ctx);
  EXPECT_EQ(s[1].size, 14);
  // The size is capped at 409, but all three digits are still consumed and only the x is printed.
  s = expand_header_footer("&999x", ctx);
  EXPECT_EQ(s[1].size, 409);
  EXPECT_EQ(s[1].text, "x");
  s = expand_header_footer("&1234", ctx);
  EXPECT_EQ(s[1].size, 123);
}

TEST(HeaderFooter, OnlyTheFirstTenThousandCharactersAreRead) {
  std::string text(9'999, 'a');
  // The ampersand is character 10,000, the last one read. Its P is cut off, so it is dropped like
  // any lone ampersand at the end.
  text += "&Pzzz";
  EXPECT_EQ(expand_header_footer(text, page_of(7, 9))[1].text, std::string(9'999, 'a'));
}

// 2026-12-17 23:30 UTC: already the 18th in Rome.
int64_t late_evening_utc() { return 1'797'550'200'000; }

TEST(HeaderFooter, DateIsTheLocalDay) {
  // Rome is one hour ahead of UTC in December, so 23:30 becomes 12:30 AM of the next day.
  test::ScopedTimeZone zone("Europe/Rome");
  ScopedClock clock(late_evening_utc);
  Workbook wb;
  const auto [date, time] = print_date_time_texts(wb);
  EXPECT_EQ(date, "12/18/2026");
  EXPECT_EQ(time, "12:30 AM");
  // The 1904 system numbers days from another start; the printed day must stay the same.
  wb.date_system = DateSystem::D1904;
  EXPECT_EQ(print_date_time_texts(wb).first, "12/18/2026");
}

TEST(HeaderFooter, DrawnPlacement) {
  SheetPrintPlan plan;
  plan.page_width_pt = 612;
  plan.page_height_pt = 792;
  plan.left_pt = 50;
  plan.right_pt = 50;
  plan.header_pt = 21.6f;
  plan.footer_pt = 21.6f;
  plan.settings_copy.footer = "&Ra\nb\nc";
  plan.settings_copy.header = "&L   ";  // blank: nothing drawn
  PdfDocument doc;
  PdfPage& page = add_page(doc, 612, 792);
  draw_header_footer(page, plan, page_of(1, 1), true);
  // The last footer line sits lowest: baseline at 792 - 21.6 - 2.2.
  EXPECT_NE(page.content.find("Tm\n(c) Tj"), std::string::npos);
  // Right-aligned text starts at the right margin less its own width. PDF measures y from the
  // bottom of the page, so the same baseline appears here as 21.6 + 2.2.
  const std::string expected_c = "1 0 0 1 " + pdf_number(612 - 50 - text_width(0, "c", 10)) + " " +
                                 pdf_number(21.6f + 2.2f) + " Tm\n(c) Tj";
  EXPECT_NE(page.content.find(expected_c), std::string::npos) << page.content;
  EXPECT_EQ(page.content.find("(   )"), std::string::npos);

  // First-page and even-page texts.
  plan.settings_copy.different_first = true;
  plan.settings_copy.first_footer = "first";
  plan.settings_copy.different_odd_even = true;
  plan.settings_copy.even_footer = "even";
  struct Case {
    uint64_t page;
    bool first;
    std::string_view shown;
  };
  // The first-page text is chosen by the flag passed in and not by the page number, and it wins
  // over the even-page text: page 2 with the flag set shows first. Page 3 falls back to the
  // ordinary footer.
  for (const Case& c : {Case{1, true, "(first)"}, Case{2, false, "(even)"}, Case{3, false, "(c)"},
                        Case{2, true, "(first)"}}) {
    PdfDocument d;
    PdfPage& p = add_page(d, 612, 792);
    draw_header_footer(p, plan, page_of(c.page, 5), c.first);
    EXPECT_NE(p.content.find(c.shown), std::string::npos) << c.page;
  }
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

TEST(HeaderFooterTexts, FieldNames) {
  // Names are matched with their exact case, so &[page] stays as it is. A lone ampersand at the
  // end is doubled to print as itself, and a doubled one hides the bracket after it from
  // conversion.
  expect_each(convert_header_field_names, {
      {"Page &[Page] of &[Pages]", "Page &P of &N"},
      {"&[page]", "&[page]"},
      {"Total &", "Total &&"},
      {"&&[Page]", "&&[Page]"},
      {"&[Date] &[Time] &[Path] &[File] &[Tab] &[Picture]", "&D &T &Z &F &A &G"},
      {"&P+1", "&P+1"},
  });
}

TEST(HeaderFooterTexts, SplitAndJoin) {
  struct Case {
    std::string_view in;
    HeaderFooterSections sections;
    std::string_view joined;
  };
  // Repeated sections are merged in reading order, so the A and C of the third case become AC.
  // Joining writes upper-case codes in the order left, centre, right. A trailing ampersand is
  // dropped, since it would pair up with the code of the next section.
  const Case cases[] = {
      {"&LLeft&CMid&RRight", {"Left", "Mid", "Right"}, "&LLeft&CMid&RRight"},
      {"Total &P", {"", "Total &P", ""}, "&CTotal &P"},
      {"&cA&lB&CC", {"B", "AC", ""}, "&LB&CAC"},
      {"&L&\"Arial,Bold\"x&", {"&\"Arial,Bold\"x", "", ""}, "&L&\"Arial,Bold\"x"},
      {"&L&\"Arial", {"&\"Arial", "", ""}, "&L&\"Arial"},
      {"", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(split_header_sections(c.in), c.sections);
    EXPECT_EQ(join_header_sections(c.sections), c.joined);
  }
}

class HeaderFooterCommand : public EditFixture {
protected:
  static void SetUpTestSuite() { register_extra_command(header_footer_record()); }
  const PrintSettings& print() { return sheet().print; }
};

TEST_F(HeaderFooterCommand, OneSection) {
  run("pageLayout.headerFooter", {{"header", "&C&P"}});
  // Only the named section is replaced; the centre set by the first call survives.
  JsonValue r = run("pageLayout.headerFooter", {{"part", "header"}, {"section", "right"}, {"text", "&[Date]"}});
  EXPECT_EQ(print().header, "&C&P&R&D");
  EXPECT_EQ(r["header"], "&C&P&R&D");
  // An empty text removes the section together with its code. Without a part, the header is meant.
  run("pageLayout.headerFooter", {{"section", "centre"}, {"page", "all"}, {"text", ""}});
  EXPECT_EQ(print().header, "&R&D");
  // Without a section, the text goes to the centre.
  run("pageLayout.headerFooter", {{"part", "footer"}, {"page", "first"}, {"text", "Page &[Page]"}});
  EXPECT_EQ(print().first_footer, "&CPage &P");
  // Only `text`: nothing changes.
  r = run("pageLayout.headerFooter", {{"text", "x"}});
  EXPECT_EQ(r["header"], "&R&D");
  // Whole texts are cut to 255 characters and taken as codes.
  run("pageLayout.headerFooter", {{"footer", std::string(300, 'x')}, {"evenHeader", "&[Page]"},
                                  {"differentFirst", "true"}, {"differentOddEven", true}});
  EXPECT_EQ(print().footer, std::string(255, 'x'));
  EXPECT_EQ(print().even_header, "&[Page]");
  // The flag was sent as the string "true", which is not a boolean and is ignored.
  EXPECT_FALSE(print().different_first);
  EXPECT_TRUE(print().different_odd_even);
  // The limit also holds for a text put together from sections, codes included.
  run("pageLayout.headerFooter", {{"part", "footer"}, {"section", "left"}, {"text", std::string(300, 'y')}});
  EXPECT_EQ(print().footer.size(), 255u);
}

TEST_F(HeaderFooterCommand, RefusedValues) {
  expect_invalid_params("pageLayout.headerFooter", {
      {{{"part", "Header"}}, "`part` must be header or footer, not `Header`"},
      {{{"section", "middle"}}, "`section` must be left, center or right, not `middle`"},
      {{{"part", "footer"}, {"page", "last"}}, "`page` must be odd, even or first, not `last`"},
  });
}

}  // namespace
}  // namespace tavix
