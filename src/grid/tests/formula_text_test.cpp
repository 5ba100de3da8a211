/*
 * Checks the text side of formula editing: finding the references in a formula, colouring them,
 * writing a picked reference into the text and swapping decimal separators. The spans found in a
 * text feed the colour assignment, and the coloured text job must agree with both. The cases are
 * plain strings and ranges, with no window or document involved.
 */
#include <gtest/gtest.h>

#include "src/grid/formula_text.h"
#include "common/text/tests/expect_results.h"

namespace tavix::grid {
namespace {

TEST(FormulaTextTest, ReferenceSpansAndTheirColours) {
  const std::string text = "=A1+Foglio2!B2:C3";
  const std::vector<ReferenceSpan> spans = formula_reference_spans(text);
  ASSERT_EQ(spans.size(), 2u);
  // Start and end are offsets into the whole formula, end exclusive: A1 is 1 to 3 and the second
  // reference 4 to 17, sheet name included.
  EXPECT_EQ(text.substr(spans[0].start, spans[0].end - spans[0].start), "A1");
  EXPECT_EQ(text.substr(spans[1].start, spans[1].end - spans[1].start), "Foglio2!B2:C3");
  EXPECT_EQ(spans[1].sheet, "Foglio2");
  // Rows and columns count from zero, so B2:C3 has the corners (1, 1) and (2, 2).
  EXPECT_EQ(spans[1].range, RangeRef::from_corners(1, 1, 2, 2));
  EXPECT_EQ(reference_colours(spans), (std::vector<uint32_t>{0x1F6FD0, 0x2E8B57}));

  const paint::TextJob job = formula_text_job(text, {}, paint::opaque(0x1F242B));
  ASSERT_EQ(job.sections.size(), 4u);  // "=", "A1", "+", "Foglio2!B2:C3"
  EXPECT_EQ(job.sections[0].colour, paint::opaque(0x1F242B));
  EXPECT_EQ(job.sections[1].colour, paint::opaque(0x1F6FD0));
  EXPECT_EQ(job.sections[2].colour, paint::opaque(0x1F242B));
  EXPECT_EQ(job.sections[3].colour, paint::opaque(0x2E8B57));
  EXPECT_EQ(job.sections[3].end, text.size());
  EXPECT_EQ(formula_text_job("A1+B2", {}, paint::opaque(0x1F242B)).sections.size(), 1u);  // not a formula
}

TEST(FormulaTextTest, SpansSkipStringsFunctionsAndSurviveBrokenText) {
  // The texts of the references found in each formula, in order.
  const auto references = [](std::string_view text) {
    std::vector<std::string_view> refs;
    for (const ReferenceSpan& span : formula_reference_spans(text))
      refs.push_back(text.substr(span.start, span.end - span.start));
    return refs;
  };
  // LOG10 has the shape of a cell but is a function name, and an unclosed quote hides what follows
  // it without losing the A1 before it.
  expect_results<std::string_view, std::vector<std::string_view>>(references, {
      {"=SOMMA(A1;B2:B9)", {"A1", "B2:B9"}},
      {"=\"A1\"&C5", {"C5"}},
      {"='Vendite 2024'!C4*2", {"'Vendite 2024'!C4"}},
      {"=LOG10(D1)", {"D1"}},
      {"=SUM(A1,\"open", {"A1"}},
      {"=A:C", {"A:C"}},
      {"A1", {}},
      {"=", {}},
  });
}

TEST(FormulaTextTest, RepeatedReferencesShareAColourAndThePaletteWraps) {
  std::vector<ReferenceSpan> spans;
  // Offsets stay zero because only sheet and range tell references apart here. These are A1 to A8,
  // one more than the seven colours.
  for (uint32_t r = 0; r < 8; ++r) spans.push_back({std::nullopt, 0, 0, RangeRef::single({r, 0})});
  spans.push_back({std::nullopt, 0, 0, RangeRef::single({0, 0})});
  spans.push_back({"Sheet2", 0, 0, RangeRef::single({0, 0})});
  const std::vector<uint32_t> c = reference_colours(spans);
  EXPECT_EQ(c[7], 0x1F6FD0u);  // the eighth distinct reference
  EXPECT_EQ(c[8], c[0]);       // A1 again
  // The repeated A1 used up no colour, so this is the ninth distinct reference and gets the second
  // colour.
  EXPECT_EQ(c[9], 0x2E8B57u);  // Sheet2!A1 is another reference
}

TEST(FormulaTextTest, PickedReferencesAreWrittenSoTheyParse) {
  const auto f = [&](const auto& sheet, const auto& selection_sheet, const auto& range) {
    return reference_text(sheet, selection_sheet, range);
  };
  // The sheet name is left out only when it matches the selection's sheet; with no selection sheet
  // it is written. A name containing a space needs quotes.
  expect_calls<std::string_view, std::optional<std::string_view>, RangeRef, std::string_view>(f, {
      {"Foglio1", "Foglio1", RangeRef::single({2, 1}), "B3"},
      {"Foglio1", "Foglio1", RangeRef::from_corners(3, 3, 5, 4), "D4:E6"},
      {"Dati", "Foglio1", RangeRef::single({3, 2}), "Dati!C4"},
      {"Vendite 2024", "Foglio1", RangeRef::single({3, 2}), "'Vendite 2024'!C4"},
      {"Dati", std::nullopt, RangeRef::single({0, 0}), "Dati!A1"},
  });
  // Pointing keeps the cut: each new position replaces the reference written before.
  std::string edit = "=A1+";
  // The cut is 4, just after the plus. Each insertion replaces everything from there on, so
  // "=A1+B3" becomes "=A1+C4".
  const std::size_t cut = edit.size();
  insert_reference_text(edit, cut, "B3");
  insert_reference_text(edit, cut, "C4");
  EXPECT_EQ(edit, "=A1+C4");
  // A cut past the end, 99 in a text of 6 characters, appends.
  insert_reference_text(edit, 99, "X");
  EXPECT_EQ(edit, "=A1+C4X");
  // The quoted form reads back as one reference of that sheet.
  const std::vector<ReferenceSpan> spans = formula_reference_spans("=A1+'Vendite 2024'!C4");
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[1].sheet, "Vendite 2024");
}

// Both separators must change in one pass: replacing points first and commas next would give
// "1.234.5".
TEST(FormulaTextTest, SwapDecimalSeparators) { EXPECT_EQ(swap_decimal_separators("1.234,5"), "1,234.5"); }

}  // namespace
}  // namespace tavix::grid
