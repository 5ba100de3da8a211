/*
 * Runs the page layout commands on a fixture workbook and reads the outcome back from the sheet's
 * print settings. The first fixture covers the commands that each change one aspect, which tend to
 * clamp an odd value or settle on a default. The second covers pageLayout.pageSetup, which takes
 * many settings in one call and answers a value it refuses with an error, leaving the settings as
 * they were. Stored rows and columns count from 0, while the parameters use sheet notation that
 * counts from 1.
 */
#include "sheet/engine/cmd/print/page_layout.h"

#include <gtest/gtest.h>

#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/engine/detail/undo.h"

namespace tavix {
namespace {

// The tab's catalogue has not landed in the registry yet: the records are
// added as extra commands, once per test program.
class PageLayout : public EditFixture {
protected:
  // Runs once before the first test of the suite, whereas the fixture object is built anew for
  // each test; registering in SetUp() would add the same records again and again.
  static void SetUpTestSuite() {
    for (CommandRecord& r : page_layout_field_records()) register_extra_command(std::move(r));
  }
  const PrintSettings& print() { return sheet().print; }
};

TEST_F(PageLayout, OrientationAndPaper) {
  struct Case {
    JsonValue args;
    PageOrientation orientation;
  };
  const Case cases[] = {
      {{{"orientation", "landscape"}}, PageOrientation::Landscape},
      {{{"orientation", "Landscape"}}, PageOrientation::Portrait},
      {JsonValue::object(), PageOrientation::Portrait},
      {{{"orientation", 1}}, PageOrientation::Portrait},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    // Each case starts from landscape, so Portrait afterwards proves that the command wrote its
    // default instead of keeping the old value.
    run("pageLayout.orientation", {{"orientation", "landscape"}});
    run("pageLayout.orientation", c.args);
    EXPECT_EQ(print().orientation, c.orientation);
  }
  // The text is stored with its blanks, unlike in pageLayout.pageSetup, which trims it. A value
  // that is not text gives Letter.
  run("pageLayout.size", {{"paper", " a4 "}});
  EXPECT_EQ(print().paper, " a4 ");
  run("pageLayout.size", {{"paper", 4}});
  EXPECT_EQ(print().paper, "Letter");
}

TEST_F(PageLayout, Margins) {
  using M = std::array<float, 6>;
  struct Case {
    JsonValue args;
    M margins;
  };
  // Index 0 is the left margin and 1 the right; the footer is last, at index 5.
  const M normal{0.7f, 0.7f, 0.75f, 0.75f, 0.3f, 0.3f};
  // Single values are laid over the preset and limited to 0 to 20 inches: wide with left 2 changes
  // the first number alone, -3 becomes 0 and 55 becomes 20. Preset names are case-sensitive and
  // the text "2" is not read as a number.
  const Case cases[] = {
      {{{"preset", "wide"}, {"left", 2}}, M{2, 1, 1, 1, 0.5f, 0.5f}},
      {{{"left", -3}, {"right", 55}}, M{0, 20, 0.75f, 0.75f, 0.3f, 0.3f}},
      {{{"preset", "Wide"}}, normal},
      {{{"preset", "narrow"}}, M{0.25f, 0.25f, 0.75f, 0.75f, 0.3f, 0.3f}},
      {JsonValue::object(), normal},
      {{{"top", "2"}}, normal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    // Puts the margins back first, so that values from the case before cannot pass for the result
    // of this one.
    run("pageLayout.margins", {{"preset", "normal"}});
    run("pageLayout.margins", c.args);
    EXPECT_EQ(print().margins, c.margins);
  }
}

TEST_F(PageLayout, PrintAreaAndTitles) {
  run("pageLayout.printArea", {{"range", "Sheet2!B2:D9"}});
  // The sheet part of the reference is not kept; the stored area is the bare range.
  EXPECT_EQ(print().print_area->to_a1(), "B2:D9");
  // The range is read even when `clear` is set, so a bad one fails the command and the old area
  // survives.
  EXPECT_EQ(error_of("pageLayout.printArea", {{"range", "Q"}, {"clear", true}}),
            "invalid parameters for `range`: not a range: `Q`");
  EXPECT_EQ(print().print_area->to_a1(), "B2:D9");
  run("pageLayout.printArea", {{"clear", true}});
  EXPECT_FALSE(print().print_area);

  run("pageLayout.printTitles", {{"rows", "$1:$3"}, {"cols", "A:B"}});
  // Titles are stored as first and last index, both included: $1:$3 becomes 0 and 2.
  EXPECT_EQ(print().title_rows, (std::pair{0u, 2u}));
  EXPECT_EQ(print().title_cols, (std::pair{0u, 1u}));
  // The command replaces both title settings at once, so leaving out `cols` clears the columns set
  // before. Text that is no row range clears the rows without an error.
  run("pageLayout.printTitles", {{"rows", "1:2"}});
  EXPECT_EQ(print().title_rows, (std::pair{0u, 1u}));
  EXPECT_FALSE(print().title_cols);
  run("pageLayout.printTitles", {{"rows", "nonsense"}});
  EXPECT_FALSE(print().title_rows);
}

TEST_F(PageLayout, ScaleToFit) {
  using Fit = std::optional<std::pair<uint16_t, uint16_t>>;
  struct Case {
    JsonValue args;
    uint16_t scale;
    Fit fit;
  };
  // A scale is cut to a whole number and held between 10 and 400. In a fit, 0 stands for the side
  // that was missing, null or negative, and 40000 is limited to 32767.
  const Case cases[] = {
      {{{"scale", 5}}, 10, std::nullopt},
      {{{"scale", 1000}}, 400, std::nullopt},
      {{{"scale", 79.9}}, 79, std::nullopt},
      {{{"width", 1}}, 80, Fit{{1, 0}}},
      {{{"height", nullptr}}, 80, Fit{{0, 0}}},
      {{{"width", 40000}, {"height", -2}}, 80, Fit{{32767, 0}}},
      {JsonValue::object(), 80, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    // The scale is 80 before each case, so the 80 expected in the fit cases shows that choosing a
    // fit leaves the scale alone.
    run("pageLayout.scaleToFit", {{"scale", 80}});
    run("pageLayout.scaleToFit", c.args);
    EXPECT_EQ(print().scale, c.scale);
    EXPECT_EQ(print().fit_to, c.fit);
  }
}

TEST_F(PageLayout, GridlinesAndHeadings) {
  EXPECT_EQ(run("pageLayout.printGridlines")["on"], true);
  // A text is not taken as true: `on` set to "yes" ends with gridlines off. An explicit true, in
  // contrast, can be repeated without flipping the setting.
  EXPECT_EQ(run("pageLayout.printGridlines", {{"on", "yes"}})["on"], false);
  EXPECT_EQ(run("pageLayout.printHeadings", {{"on", true}})["on"], true);
  EXPECT_EQ(run("pageLayout.printHeadings", {{"on", true}})["on"], true);
  EXPECT_TRUE(print().headings);
  EXPECT_FALSE(print().gridlines);
}

TEST_F(PageLayout, Breaks) {
  using L = std::vector<uint32_t>;
  // A break lies above and to the left of the cell, so C5 gives row 4 and column 2. The second
  // identical call must not add a duplicate.
  run("pageLayout.breaks", {{"cell", "C5"}});
  run("pageLayout.breaks", {{"cell", "C5"}});
  EXPECT_EQ(print().row_breaks, (L{4}));
  EXPECT_EQ(print().col_breaks, (L{2}));
  // A1 has nothing above or to its left, so it adds no break; the lists checked next hold only
  // those of B2 and C5, in ascending order.
  run("pageLayout.breaks", {{"cell", "A1"}});
  run("pageLayout.breaks", {{"cell", "B2"}, {"insert", true}});
  EXPECT_EQ(print().row_breaks, (L{1, 4}));
  run("pageLayout.breaks", {{"cell", "C5"}, {"remove", true}});
  EXPECT_EQ(print().row_breaks, (L{1}));
  EXPECT_EQ(print().col_breaks, (L{1}));
  // `reset` wins over `insert` when both are given.
  run("pageLayout.breaks", {{"reset", true}, {"insert", true}});
  EXPECT_TRUE(print().row_breaks.empty() && print().col_breaks.empty());
  // Without `cell` the break goes to the selected cell: D7 gives row 6.
  select("D7");
  run("pageLayout.breaks");
  EXPECT_EQ(print().row_breaks, (L{6}));
  const Workbook* before = window().workbook.get();
  EXPECT_EQ(error_of("pageLayout.breaks", {{"cell", "Z"}}), "invalid parameters for `cell`: invalid cell reference `Z` for `cell`");
  EXPECT_EQ(window().workbook.get(), before);
}

TEST_F(PageLayout, ChangesAreUndone) {
  run("pageLayout.margins", {{"preset", "wide"}});
  run("edit.undo");
  EXPECT_EQ(print().margins, PrintSettings().margins);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

class PageSetup : public EditFixture {
protected:
  // Takes a sheet index because one test changes a sheet that is not the active one.
  const PrintSettings& print(std::size_t i = 0) { return sheet(i).print; }
};

TEST_F(PageSetup, RefusedValuesChangeNothing) {
  // The last case pairs a bad print area with a valid scale of 50. The comparison with default
  // settings afterwards shows that the scale was not stored before the area was refused.
  expect_invalid_params("pageLayout.pageSetup", {
      {{{"orientation", "Landscape"}}, "orientation must be portrait or landscape, not `Landscape`"},
      {{{"paper", "A6"}}, "unknown paper size `A6`"},
      {{{"left", -0.5}}, "margin `left` must be a non-negative number of inches"},
      {{{"margins", {{"footer", -1}}}}, "margin `footer` must be a non-negative number of inches"},
      {{{"titleRows", 5}}, "`titleRows` must be text like \"1:2\""},
      {{{"titleRows", "x"}}, "`titleRows` is not a row range: `x`"},
      {{{"titleCols", true}}, "`titleCols` must be text like \"A:B\""},
      {{{"printArea", 3}}, "`printArea` must be a range like \"A1:F50\""},
      {{{"printArea", "B2:"}, {"scale", 50}}, "`printArea` is not a range: `B2:`"},
  });
  EXPECT_EQ(print(), PrintSettings());
}

TEST_F(PageSetup, ReadsLikeADialog) {
  // The `margins` object beats the top-level `left`, so 1 wins over 2. A text under `header` is
  // the header itself, while a number under `footer` is the footer margin. Breaks may be numbers
  // or texts: 46 and "91" become 45 and 90, "K" and "$c" become 10 and 2. Duplicates, values that
  // name no row or column, and the first row or column are dropped. The scale 33.5 is rounded to
  // 34, not cut.
  JsonValue r = run("pageLayout.pageSetup", {{"paper", " a-4 "},
                                             {"margins", {{"left", 1}}},
                                             {"left", 2},
                                             {"right", 30},
                                             {"header", "&CPage"},
                                             {"footer", 0.5},
                                             {"titleRows", "Sheet1!$1:$3"},
                                             {"printArea", "Sheet2!A1:B2"},
                                             {"rowBreaks", {46, "91", 1, -3, 46.5, 46}},
                                             {"colBreaks", {"K", "$c", 1, 3, "AAAA"}},
                                             {"scale", 33.5}});
  EXPECT_EQ(print().paper, "a-4");
  EXPECT_EQ(print().margins[0], 1);
  EXPECT_EQ(print().margins[1], 20);
  EXPECT_EQ(print().margins[5], 0.5f);
  EXPECT_EQ(print().header, "&CPage");
  EXPECT_EQ(print().title_rows, (std::pair{0u, 2u}));
  EXPECT_EQ(print().print_area->to_a1(), "A1:B2");
  EXPECT_EQ(print().row_breaks, (std::vector<uint32_t>{45, 90}));
  EXPECT_EQ(print().col_breaks, (std::vector<uint32_t>{2, 10}));
  EXPECT_EQ(print().scale, 34);
  // The result is the record in its stored form.
  EXPECT_EQ(r["paper"], "a-4");
  EXPECT_EQ(r["row_breaks"], JsonValue({45, 90}));
  EXPECT_EQ(r["orientation"], "Portrait");
  EXPECT_EQ(r["print_area"]["start"]["row"], 0);

  // Blank text, null and an empty array each clear their setting; the column breaks are not
  // mentioned and therefore stay.
  run("pageLayout.pageSetup", {{"titleRows", " "}, {"printArea", nullptr}, {"rowBreaks", JsonValue::array()}});
  EXPECT_FALSE(print().title_rows);
  EXPECT_FALSE(print().print_area);
  EXPECT_TRUE(print().row_breaks.empty());
  EXPECT_EQ(print().col_breaks, (std::vector<uint32_t>{2, 10}));
}

TEST_F(PageSetup, Fitting) {
  using Fit = std::optional<std::pair<uint16_t, uint16_t>>;
  // A side not given keeps its value from the present fit, or is 1 when there is no fit. Null
  // means 0, so {2, 1} becomes {2, 0}. `fitToPage` overrides the single sides, and a scale ends
  // the fit.
  run("pageLayout.pageSetup", {{"fitWidth", 2}});
  EXPECT_EQ(print().fit_to, (Fit{{2, 1}}));
  run("pageLayout.pageSetup", {{"fitHeight", nullptr}});
  EXPECT_EQ(print().fit_to, (Fit{{2, 0}}));
  run("pageLayout.pageSetup", {{"fitWidth", 2}, {"fitToPage", true}});
  EXPECT_EQ(print().fit_to, (Fit{{1, 1}}));
  run("pageLayout.pageSetup", {{"fitToPage", false}});
  EXPECT_EQ(print().fit_to, Fit{});
  run("pageLayout.pageSetup", {{"fitHeight", nullptr}});
  EXPECT_EQ(print().fit_to, (Fit{{1, 0}}));
  run("pageLayout.pageSetup", {{"scale", 5}});
  EXPECT_EQ(print().scale, 10);
  EXPECT_EQ(print().fit_to, Fit{});
}

TEST_F(PageSetup, OtherSheetAndLongTexts) {
  run("home.insertSheet", {{"name", "Due"}});
  run("sheet.activate", {{"sheet", 0}});
  JsonValue r = run("pageLayout.pageSetup", {{"sheet", "Due"}, {"orientation", "landscape"}});
  EXPECT_EQ(r["orientation"], "Landscape");
  const std::size_t due = *window().workbook->sheet_index("Due");
  EXPECT_EQ(print(due).orientation, PageOrientation::Landscape);
  EXPECT_EQ(print(0).orientation, PageOrientation::Portrait);
  std::string long_header;
  // Each round adds one character of two UTF-8 bytes. The limit counts characters, not bytes: 255
  // of the 300 remain, which makes 510 bytes.
  for (int i = 0; i < 300; ++i) long_header += "\xc3\xa8";
  run("pageLayout.pageSetup", {{"header", long_header}});
  EXPECT_EQ(print(0).header.size(), 255u * 2);
  // Without parameters: the active sheet's record, nothing changed.
  EXPECT_EQ(run("pageLayout.pageSetup")["header"], print(0).header);
}

}  // namespace
}  // namespace tavix
