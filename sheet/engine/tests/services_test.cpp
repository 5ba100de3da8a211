// Engine services for other command families: style transformations
// intern their copies, geometry, name matching and cell reads follow their
// orders and bounds.
#include "sheet/engine/detail/services.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/engine/tests/expect_each.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/formula/rewrite.h"

namespace tavix {
namespace {

// Exercises the helpers that restyle, describe, match and read parts of a workbook, mostly through
// tables of inputs and expected results. The style helpers take a table and a style id and return
// the id of an interned style, so many checks compare ids and the table size to show that equal
// styles share one record. The description helpers build JSON that is compared whole. The
// remaining tests cover object positions, text and name matching, cell reads, formula rewriting
// and the edges of outline groups, with rows and columns counted from zero.
TEST(StyleServices, IndentStep) {
  struct Case {
    HAlign align;
    uint8_t indent;
    int step;
    uint8_t want_indent;
    HAlign want_align;
  };
  // The indent stays within 0 to 250, and the sum must not be formed in eight bits: 240 + 100 is
  // 340, which would wrap to 84 instead of stopping at 250. Stepping up turns Center, General and
  // Fill into Left, even when the indent is already at 250, while Right and Distributed keep their
  // alignment. Stepping down leaves the alignment as it was.
  const Case cases[] = {
      {HAlign::Center, 0, +1, 1, HAlign::Left},
      {HAlign::General, 0, +1, 1, HAlign::Left},
      {HAlign::Right, 0, +1, 1, HAlign::Right},
      {HAlign::Left, 3, +1, 4, HAlign::Left},
      {HAlign::Center, 0, -1, 0, HAlign::Center},
      {HAlign::Center, 250, +1, 250, HAlign::Left},
      {HAlign::Distributed, 0, +2, 2, HAlign::Distributed},
      {HAlign::Justify, 1, -1, 0, HAlign::Justify},
      {HAlign::Fill, 240, +100, 250, HAlign::Left},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.align) * 1000 + c.indent * 10 + c.step);
    StyleTable styles;
    Style s;
    s.align.h = c.align;
    s.align.indent = c.indent;
    const StyleId id = styles.intern(s);
    const Style& got = styles.get(style_with_indent_step(styles, id, c.step));
    EXPECT_EQ(got.align.indent, c.want_indent);
    EXPECT_EQ(got.align.h, c.want_align);
  }
}

TEST(StyleServices, TransformationsInternAndChangeOneProperty) {
  StyleTable styles;
  Style base;
  base.font.italic = true;
  const StyleId id = styles.intern(base);
  const StyleId bold = style_with_bold(styles, id);
  // The size is taken after the first bold copy exists, so the two calls below must find that
  // record rather than add another. Making an already bold style bold returns its own id.
  const std::size_t size = styles.size();
  EXPECT_EQ(style_with_bold(styles, id), bold);
  EXPECT_EQ(style_with_bold(styles, bold), bold);
  EXPECT_EQ(styles.size(), size);
  EXPECT_TRUE(styles.get(bold).font.bold);
  EXPECT_TRUE(styles.get(bold).font.italic);

  // The link look sets colour and underline only; the italic of the base style has to survive.
  const Style& link = styles.get(style_with_hyperlink_look(styles, id));
  EXPECT_EQ(link.font.color, Color::from_theme(10));
  EXPECT_EQ(link.font.underline, Underline::Single);
  EXPECT_TRUE(link.font.italic);

  const StyleId box = checkbox_style(styles, id);
  EXPECT_EQ(styles.get(box).num_fmt, std::string_view("checkbox"));
  EXPECT_EQ(styles.get(box).align.h, HAlign::Center);
  EXPECT_EQ(checkbox_style(styles, id), box);
  // An id beyond the table reads the first style.
  const StyleId far = checkbox_style(styles, 9999);
  // Style `id` is italic and the first style is not, so the missing italic shows which one the
  // copy started from.
  EXPECT_FALSE(styles.get(far).font.italic);
  EXPECT_EQ(styles.get(far).num_fmt, std::string_view("checkbox"));

  const StyleId filled = style_with_fill_color(styles, id, Color::from_rgb(0xFF0000));
  EXPECT_EQ(styles.get(filled).fill.pattern, FillPattern::Solid);
  // The base style has no fill, so clearing the colour gives a style equal to the base, and
  // interning it leads back to the original id. This holds only if the pattern and both colours
  // are all reset.
  EXPECT_EQ(style_with_fill_color(styles, filled, std::nullopt), id);

  const StyleId wrapped = style_with_flag(
      styles, id, [](Style& s, bool on) { s.align.wrap = on; }, true);
  EXPECT_TRUE(styles.get(wrapped).align.wrap);
  // Switching the flag off again restores a style equal to the base, so the original id comes back
  // here too.
  EXPECT_EQ(style_with_flag(
                styles, wrapped, [](Style& s, bool on) { s.align.wrap = on; }, false),
            id);
}

// A cell style as a named style would carry it: fill, font colour and
// borders of its own, and the number format it names.
Style named_style(uint32_t font_rgb, uint32_t fill_rgb, std::string_view num_fmt) {
  Style s;
  s.font.color = Color::from_rgb(font_rgb);
  s.fill = Fill{FillPattern::Solid, Color::from_rgb(fill_rgb), Color{}};
  s.borders.bottom = {BorderLineStyle::Double, Color::from_rgb(0xFF8001)};
  s.num_fmt = SharedStr(num_fmt);
  return s;
}

TEST(StyleServices, CellStyle) {
  // The cell: bold red Arial, centred, unlocked, two decimals.
  Style cell;
  cell.font.name = "Arial";
  cell.font.bold = true;
  cell.font.color = Color::from_rgb(0xFF0000);
  cell.align.h = HAlign::Center;
  cell.protection.locked = false;
  cell.num_fmt = SharedStr("0.00");
  Style percent;
  percent.num_fmt = SharedStr("0%");
  const Style good = named_style(0x006100, 0xC6EFCE, "General");
  const Style own_format = named_style(0x9C0006, 0xFFC7CE, "#,##0");

  struct Case {
    const char* name;
    const Style& named;
    // When set, only the number format is taken from the named style, and General counts as a
    // format like the others. When clear, the whole style is taken, but a General format leaves
    // the cell's own format in place.
    bool number_format_only;
    std::string_view want_format;
    bool keeps_the_rest;  // everything but the number format is the cell's
  };
  const Case cases[] = {
      {"Good keeps the cell's format", good, false, "0.00", false},
      {"a named format replaces it", own_format, false, "#,##0", false},
      {"Percent changes only the format", percent, true, "0%", true},
      {"format-only General is still applied", good, true, "General", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StyleTable styles;
    const StyleId id = styles.intern(cell);
    const StyleId got_id = style_with_cell_style(styles, id, c.named, c.number_format_only);
    const Style& got = styles.get(got_id);
    EXPECT_EQ(got.num_fmt, c.want_format);
    // The expected style starts from whichever side supplies everything but the number format,
    // then gets the expected format. For Good that is the named style with 0.00 put back, so the
    // cell's bold, Arial, centring and unlocked state are all gone.
    Style want = c.keeps_the_rest ? cell : c.named;
    want.num_fmt = SharedStr(c.want_format);
    EXPECT_EQ(got, want);
    // Applying it again finds the interned copy.
    const std::size_t size = styles.size();
    // The styled result is now the input. Good still yields 0.00, because the format kept the
    // first time is again the cell's own.
    EXPECT_EQ(style_with_cell_style(styles, got_id, c.named, c.number_format_only), got_id);
    EXPECT_EQ(styles.size(), size);
  }

  // The named style may live in the same table that grows while applying it.
  StyleTable styles;
  const StyleId named_id = styles.intern(good);
  const StyleId cell_id = styles.intern(cell);
  // The named style is passed as a reference into the table that receives the new record, so it
  // must still be read correctly if adding that record moves the storage.
  const StyleId applied = style_with_cell_style(styles, cell_id, styles.get(named_id), false);
  EXPECT_EQ(styles.get(applied).fill, good.fill);
  EXPECT_EQ(styles.get(applied).num_fmt, std::string_view("0.00"));
  // The lookup index must still agree with the records after the table has grown.
  EXPECT_TRUE(styles.check_index().has_value());
}

TEST(StyleServices, FormatChanges) {
  Style base;
  base.font.italic = true;
  base.font.color = Color::from_rgb(0x00FF00);
  base.num_fmt = SharedStr("0.00");
  Style themed = base;
  themed.font.color = Color::from_theme(4);

  struct Case {
    const char* changes;
    const Style& from;
    void (*want)(Style&);  // the change expected on `from`; null: an error
    const char* error;
  };
  // Keys that are absent keep the value of the starting style, at the top level and inside nested
  // objects. The unknown key numFmt is ignored, since the field is spelled num_fmt. An array in
  // place of an object gives the fields by position and must be complete, so one element for the
  // six of Alignment is an error. The number 16711680 is 0xFF0000.
  const Case cases[] = {
      {R"({"font": {"bold": true}})", base, [](Style& s) { s.font.bold = true; }, ""},
      {R"({})", base, [](Style&) {}, ""},
      {R"({"numFmt": "0%"})", base, [](Style&) {}, ""},
      {R"({"num_fmt": "0%", "protection": {"locked": false}})", base,
       [](Style& s) {
         s.num_fmt = SharedStr("0%");
         s.protection.locked = false;
       },
       ""},
      {R"({"align": ["Center", "Top", true, false, 0, 0]})", base,
       [](Style& s) { s.align = Alignment{HAlign::Center, VAlign::Top, true, false, 0, 0}; }, ""},
      {R"({"font": {"color": {"Rgb": 16711680}}})", base, [](Style& s) { s.font.color = Color::from_rgb(0xFF0000); },
       ""},
      {R"({"font": {"color": "Auto"}, "fill": {"pattern": "Solid", "fg": {"Theme": [5, -250]}}})", themed,
       [](Style& s) {
         s.font.color = Color{};
         s.fill.pattern = FillPattern::Solid;
         s.fill.fg = Color::from_theme(5, -250);
       },
       ""},
      // Over a theme colour an RGB colour replaces it whole: merged key by
      // key the two would make one object with two keys, which is no colour.
      {R"({"font": {"color": {"Rgb": 16711680}}})", themed, [](Style& s) { s.font.color = Color::from_rgb(0xFF0000); },
       ""},
      {R"({"font": {"size": null}})", base, nullptr, "invalid type: null, expected f32"},
      {R"({"font": {"underline": "Wavy"}})", base, nullptr,
       "unknown variant `Wavy`, expected one of `None`, `Single`, `Double`, `SingleAccounting`, "
       "`DoubleAccounting`"},
      {R"({"align": ["Center"]})", base, nullptr, "invalid length 1, expected struct Alignment with 6 elements"},
      {R"([1])", base, nullptr, "invalid length 1, expected struct Style with 6 elements"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changes);
    StyleTable styles;
    const StyleId id = styles.intern(c.from);
    // Taken before the call, so that both a failed change and an empty one can be shown to leave
    // the table at the same size.
    const std::size_t size = styles.size();
    const auto got = style_with_format_changes(styles, id, JsonValue::parse(c.changes));
    if (!c.want) {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error(), c.error);
      EXPECT_EQ(styles.size(), size);
      continue;
    }
    ASSERT_TRUE(got.has_value()) << got.error();
    // The expected style is built by applying the listed edit to a copy of the start, so comparing
    // whole styles also catches a change to a field the JSON never mentioned.
    Style want = c.from;
    c.want(want);
    EXPECT_EQ(styles.get(*got), want);
    // No change at all keeps the id and adds no record.
    if (want == c.from) {
      EXPECT_EQ(*got, id);
      EXPECT_EQ(styles.size(), size);
    }
  }
}

TEST(DescriptionServices, Charts) {
  Chart chart;
  chart.id = 7;
  chart.kind = ChartType::ScatterLines;
  // Row 1 and column 4 counted from zero give the E2 expected below.
  chart.anchor.cell = CellRef{1, 4};
  chart.title = "Sales";
  Series first;
  Trendline poly{TrendlineKind::polynomial(2)};
  poly.name = "fit";
  poly.forward = 1.5;
  poly.intercept = 0;
  poly.display_equation = true;
  poly.color = Color::from_theme(4, -250);
  poly.width = 0.1f;
  poly.dash = DashStyle::LgDashDot;
  first.trendlines = {poly, Trendline{TrendlineKind::of(TrendlineType::Power)}};
  Series second;
  Trendline average{TrendlineKind::moving_average(3)};
  // A number that is not finite is written as null.
  average.backward = std::numeric_limits<double>::infinity();
  average.color = Color::from_rgb(0xFF0000);
  average.width = std::numeric_limits<float>::quiet_NaN();
  second.trendlines = {average};
  // The middle series has no trendlines. The three series therefore give one flat list of three
  // texts, two from the first and one from the last, with no gap for the empty one.
  chart.series = {first, Series{}, second};
  // A chart with only an id shows the defaults: ColumnClustered, anchored at A1, with a null title
  // rather than an empty one.
  Chart bare;
  bare.id = 8;
  const std::vector<Chart> charts{chart, bare};
  // The trendlines by their kind texts, the parameter of a polynomial or a
  // moving average in parentheses; the rest of a trendline is not shown.
  EXPECT_EQ(chart_descriptions(charts), JsonValue::parse(R"j([
      {"id":7,"kind":"ScatterLines","title":"Sales","at":"E2","series":3,
       "trendlines":["Polynomial(2)","Power","MovingAverage(3)"]},
      {"id":8,"kind":"ColumnClustered","title":null,"at":"A1","series":0,"trendlines":[]}])j"));
  EXPECT_EQ(chart_descriptions(std::vector<Chart>{}), JsonValue::array());
}

TEST(GeometryServices, EndAnchorCountsANegativeSizeAsZero) {
  Sheet sheet("S");
  // A width of -5 must not pull the end to the left of the start; the object ends where it begins,
  // in cell (1, 1) at offset 0.
  const Anchor a{.cell = CellRef{1, 1}, .dx = 0, .dy = 0, .width = -5, .height = 0};
  const Anchor b{.cell = CellRef{1, 1}, .dx = 3, .dy = 2, .width = 0, .height = 0};
  const std::vector<Anchor> anchors{a, b};
  const std::vector<EndAnchor> got = object_end_anchor(sheet, anchors);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (EndAnchor{1, 1, 0, 0}));
  EXPECT_EQ(got[1], (EndAnchor{1, 1, 3, 2}));

  const std::vector<std::pair<uint32_t, Anchor>> objects{{7, a}, {8, b}};
  // The predicate gets the id and the anchor and decides which objects are reported; here it lets
  // only object 8 through.
  const auto positions = object_positions(objects, sheet, [](uint32_t id, const Anchor&) { return id == 8; });
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0].id, 8u);
  // A position is the offset of the anchor's column or row plus the offset inside the cell, here 3
  // across and 2 down.
  EXPECT_DOUBLE_EQ(positions[0].x, sheet.column_offset(1) + 3);
  EXPECT_DOUBLE_EQ(positions[0].y, sheet.row_offset(1) + 2);
}

TEST(TextServices, ApostrophesLabelsAndFirstCharacters) {
  struct Case {
    std::string in, want;
  };
  // Each pair of apostrophes becomes one, read from the left, and an apostrophe without a partner
  // stays. Three therefore give two: one from the pair and one left over.
  for (const Case& c :
       {Case{"''''", "''"}, Case{"'", "'"}, Case{"O''Brien", "O'Brien"}, Case{"'''", "''"}, Case{"", ""}}) {
    EXPECT_EQ(unescape_apostrophes(c.in), c.want) << c.in;
  }
  const std::vector<JsonValue> values{JsonValue(), "x", 3, true, 2.5};
  EXPECT_EQ(pivot_item_labels(values), (std::vector<std::string>{"(blank)", "x", "3", "true", "2.5"}));
  // The empty text and the number 5 are skipped rather than reported. The first character is a
  // whole code point, so é counts as one although it takes two bytes in UTF-8. A value that is not
  // an array gives an empty list.
  EXPECT_EQ(first_characters(JsonValue::parse(R"(["", ";", 5, "ab", "\u00e9t"])")),
            (std::vector<char32_t>{U';', U'a', U'\u00e9'}));
  EXPECT_TRUE(first_characters(JsonValue("ab")).empty());
}

TEST(TextServices, NameMatching) {
  const std::vector<std::string> names{"Sales", "Region", "sales"};
  const std::vector<std::string> texts{"  SALES ", "region", "\u00c9t\u00e9", "Missing", "\u00a0Region\u2003"};
  using Pos = std::vector<std::optional<std::size_t>>;
  // Blanks around the text are trimmed, including the no-break space and the em space, and ASCII
  // case is ignored. SALES fits both entry 0 and entry 2, and the first one wins.
  EXPECT_EQ(match_trimmed_names(texts, names), (Pos{0, 1, std::nullopt, std::nullopt, 1}));
  // The same texts without trimming: only region is still found, because the padded ones no longer
  // equal a name.
  EXPECT_EQ(positions_in_list(texts, names), (Pos{std::nullopt, 1, std::nullopt, std::nullopt, std::nullopt}));
  const std::vector<std::string> fields{"sales", "\u00e9t\u00e9", "Other"};
  const std::vector<std::string> headers{"SALES", "Sales", "\u00c9t\u00e9"};
  const auto matched = match_names_caseless(fields, headers);
  // Two headers fit the field sales, yet it is reported once and in the field's own spelling. The
  // accented pair differs in the case of É, which is not folded, so it does not match.
  ASSERT_EQ(matched.size(), 1u);
  EXPECT_EQ(matched[0], (std::pair<std::size_t, std::string>{0, "sales"}));
}

TEST(TextServices, CaseTiebreak) {
  struct Case {
    std::string a, b;
    std::strong_ordering want;
  };
  // Lower case sorts before upper case at the first letter that differs only by case, and é and É
  // count as such a pair. Texts that differ in another way, such as 1 and 2 or a and ab, come out
  // equal, so this comparison cannot order them by itself.
  const Case cases[] = {
      {"apple", "Apple", std::strong_ordering::less},   {"Apple", "apple", std::strong_ordering::greater},
      {"ab", "aB", std::strong_ordering::less},         {"aB", "ab", std::strong_ordering::greater},
      {"a", "ab", std::strong_ordering::equal},         {"same", "same", std::strong_ordering::equal},
      {"\u00e9", "\u00c9", std::strong_ordering::less}, {"1", "2", std::strong_ordering::equal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_TRUE(case_tiebreak_compare(c.a, c.b) == c.want);
  }
}

TEST(CellServices, CommentsCondFormatsAndColumns) {
  Workbook wb;
  wb.sheets.push_back(Shared<Sheet>::make("Hidden"));
  // A new workbook already has one sheet, so the added one is at index 1. Its threaded comment
  // must not be listed, because the sheet is hidden.
  wb.sheets[1].make_mut().visibility = SheetVisibility::Hidden;
  wb.sheets[1].make_mut().comments[CellRef{0, 0}] = Comment{.author = "A", .text = "t", .threaded = true};
  EXPECT_TRUE(threaded_comment_cells(wb).empty());
  Sheet& s = wb.sheets[0].make_mut();
  s.comments[CellRef{5, 1}] = Comment{.author = "A", .text = "t", .threaded = true};
  s.comments[CellRef{2, 3}] = Comment{.author = "A", .text = "note", .threaded = false};
  s.comments[CellRef{1, 9}] = Comment{.author = "A", .text = "t", .threaded = true};
  // The plain note at (2, 3) is left out, and the rest come in row order: (1, 9) before (5, 1),
  // although they were added the other way round.
  const auto cells = threaded_comment_cells(wb);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].second, (CellRef{1, 9}));
  EXPECT_EQ(cells[1].second, (CellRef{5, 1}));

  // The comment at (2, 3) lies on the far corner of this range, so the test fails if the end row
  // or column is left out. Comments taken out are also removed from the sheet's map, which drops
  // from three to two.
  const std::vector<RangeRef> ranges{RangeRef::from_corners(0, 0, 2, 3)};
  auto removed = extract_comments_in_ranges(s.comments, ranges);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].first, (CellRef{2, 3}));
  EXPECT_EQ(s.comments.size(), 2u);

  std::vector<CondFormat> formats(3);
  formats[0].ranges = {RangeRef::from_corners(0, 0, 4, 4)};
  // Only the second range holds (4, 4), so looking at the first range of a format is not enough.
  // The third format starts one cell further on and must not be hit.
  formats[1].ranges = {RangeRef::from_corners(9, 9, 9, 9), RangeRef::from_corners(4, 4, 8, 8)};
  formats[2].ranges = {RangeRef::from_corners(5, 5, 8, 8)};
  const auto hits = cond_formats_containing(formats, CellRef{4, 4});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].first, 0u);
  EXPECT_EQ(hits[1].first, 1u);

  s.set_cell(0, 0, Cell::from_value(Value::number(1)));
  s.set_cell(1, 0, Cell::from_value(Value::text_from_str("2")));
  s.set_cell(2, 0, Cell::from_value(Value::boolean(true)));
  s.set_cell(3, 0, Cell::from_value(Value::error(CellError::Div0)));
  s.set_cell(5, 0, Cell::from_value(Value::number(-4)));
  // Only true numbers are collected. The text 2, the boolean, the error and the blank row 4 are
  // all passed over.
  EXPECT_EQ(column_numbers(s, 0, 0, 9), (std::vector<double>{1, -4}));
  // A first row after the last row gives an empty list.
  EXPECT_TRUE(column_numbers(s, 0, 5, 4).empty());
  s.set_cell(1, 2, Cell::from_value(Value::number(7)));
  // With true the line is a row: row 1, columns 0 to 2, since the end 3 is not included. Unlike
  // the read above, each position is kept, so the blank cell holds its place between the text and
  // the 7.
  const auto row = group_line_values(s, CellRef{0, 0}, true, 1, 0, 3);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_TRUE(row[0].is_text());
  EXPECT_TRUE(row[1].is_empty());
  EXPECT_EQ(row[2].as_number(), 7);
  // With false the line is a column: rows 4 and 5 of column 0, the first of them blank.
  const auto col = group_line_values(s, CellRef{0, 0}, false, 0, 4, 6);
  ASSERT_EQ(col.size(), 2u);
  EXPECT_EQ(col[1].as_number(), -4);
}

TEST(DescriptionServices, TablesNamesEditRangesAndPrecedents) {
  Table t;
  t.name = "Sales";
  t.range = RangeRef::from_corners(0, 0, 4, 1);
  t.totals_row = true;
  t.columns = {TableColumn{.name = "Region"}, TableColumn{.name = "Total"}};
  Table plain = t;
  plain.name = "Plain";
  plain.style = "TableStyleMedium2";
  plain.totals_row = false;
  plain.columns.clear();
  const std::vector<Table> tables{t, plain};
  EXPECT_EQ(table_descriptions(tables), JsonValue::parse(R"j([
      {"columns":["Region","Total"],"name":"Sales","range":"A1:B5","style":"","totals":true},
      {"columns":[],"name":"Plain","range":"A1:B5","style":"TableStyleMedium2","totals":false}])j"));

  // The stored formula has no leading equals sign, and the description adds it. A name without a
  // scope shows null, while a sheet scope is shown as its index.
  const std::vector<DefinedName> names{DefinedName{.name = "Rate", .scope = std::nullopt, .formula = "Sheet1!$A$1"},
                                       DefinedName{.name = "Local", .scope = 2, .formula = "1+1"}};
  EXPECT_EQ(defined_name_descriptions(names), JsonValue::parse(R"j([
      {"name":"Rate","refersTo":"=Sheet1!$A$1","scope":null},
      {"name":"Local","refersTo":"=1+1","scope":2}])j"));

  EditRange open_range{.title = "Open",
                       .ranges = {RangeRef::from_corners(0, 0, 1, 1), RangeRef::from_corners(3, 3, 3, 3)}};
  EditRange locked{.title = "Locked", .ranges = {RangeRef::from_corners(5, 0, 5, 0)}};
  locked.password = PasswordHash::legacy(0x1234);
  EditRange other = locked;
  other.title = "Other";
  const std::vector<EditRange> edit{open_range, locked, other};
  WorkbookWindow window;
  // Unlocking is recorded by sheet and title together. Other was unlocked on Sheet2 only, so the
  // range of that title on Sheet1 stays locked.
  window.unlocked_ranges = {{"Sheet1", "Locked"}, {"Sheet2", "Other"}};
  EXPECT_EQ(allow_edit_range_descriptions("Sheet1", edit, window), JsonValue::parse(R"j([
      {"password":false,"range":"A1:B2,D4","title":"Open","unlocked":true},
      {"password":true,"range":"A6","title":"Locked","unlocked":true},
      {"password":true,"range":"A6","title":"Other","unlocked":false}])j"));
  // A range without a password counts as unlocked even when the window has recorded nothing.
  EXPECT_EQ(allow_edit_range_descriptions("Sheet1", std::span<const EditRange>(edit).first(1),
                                          WorkbookWindow{})[0]["unlocked"],
            true);

  Workbook wb;
  // The second number is a sheet index. The new workbook has no sheet 7, so that range is still
  // listed but with a null sheet.
  const std::vector<SheetRange> precedents{{RangeRef::from_corners(0, 0, 2, 0), 0}, {RangeRef::single({1, 1}), 7}};
  EXPECT_EQ(precedent_range_descriptions(precedents, wb), JsonValue::parse(R"j([
      {"range":"A1:A3","sheet":"Sheet1"},{"range":"B2","sheet":null}])j"));
}

TEST(FormulaServices, QualifyOnlyUnqualifiedReferences) {
  const auto qualified = [](std::string_view in) -> std::string {
    auto tree = parse_formula(in);
    // A formula that fails to parse gives this text, which then shows up as a mismatch in the
    // table.
    if (!tree.has_value()) return "not a formula";
    const auto qualify = [](FormulaExpr& node) { qualify_unqualified_reference("My Data", node); };
    return formula_to_text(rewrite_references(std::move(*tree), qualify));
  };
  // A range takes the prefix once, in front of its first corner, and the blank in the sheet name
  // calls for quotes. References that already name a sheet, text that merely looks like a
  // reference, and the name Rate stay as they are.
  expect_each(qualified, {
      {"A1+B2:C3", "'My Data'!A1+'My Data'!B2:C3"},
      {"Other!A1+A2", "Other!A1+'My Data'!A2"},
      {"SUM(1,2)&\"A1\"", "SUM(1,2)&\"A1\""},
      {"Rate*2", "Rate*2"},
  });
}

TEST(OutlineServices, GroupPredicatesAtTheEdges) {
  // Both ends of a group are inclusive. Sharing lines is not enough: group 3 to 8 has six lines in
  // common with 2 to 8 and is still refused, because it starts after the lower bound.
  EXPECT_TRUE(group_overlaps_bounds({2, 8}, 2, 8));
  EXPECT_FALSE(group_overlaps_bounds({3, 8}, 2, 8));
  EXPECT_TRUE(line_after_group_in_bounds({2, 8}, 9, 9));
  EXPECT_FALSE(line_after_group_in_bounds({2, 8}, 10, 12));
  // The line after a group is its end plus one, 9 for a group ending at 8. At the largest index
  // that sum would wrap to 0, so the line stays at UINT32_MAX and must not be found at 0.
  EXPECT_TRUE(line_after_group_in_bounds({0, UINT32_MAX}, UINT32_MAX, UINT32_MAX));
  EXPECT_FALSE(line_after_group_in_bounds({0, UINT32_MAX}, 0, 0));
}

}  // namespace
}  // namespace tavix
