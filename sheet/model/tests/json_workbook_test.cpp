// The whole workbook in the JSON form: the new workbook's text, the root
// and sheet records' rules, and round trips of generated workbooks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "sheet/model/json_records_workbook.h"
#include "sheet/model/json_workbook.h"
#include "sheet/model/tests/json_texts.h"

namespace tavix {

namespace {

std::string write_ok(const Workbook& wb) { return written_ok(write_workbook_json(wb)); }

// The first line of each root member, in order.
std::vector<std::string> root_keys(const std::string& text) {
  std::vector<std::string> keys;
  std::size_t pos = 0;
  // The pattern is a line break, exactly two spaces and a quote. Deeper members have more spaces
  // before the quote and so do not match, and a line break inside a JSON string is escaped and
  // cannot be mistaken for one here.
  while ((pos = text.find("\n  \"", pos)) != std::string::npos) {
    // Steps over the four matched characters to the first letter of the key, which runs up to the
    // next quote; for a line starting with "calc" this yields calc.
    pos += 4;
    keys.push_back(text.substr(pos, text.find('"', pos) - pos));
  }
  return keys;
}

// Looks at chosen pieces of the text and not at the whole, then checks that reading and writing
// again gives the same text and that the members read equal the defaults.
TEST(JsonWorkbook, NewWorkbookText) {
  const std::string text = write_ok(Workbook());
  EXPECT_EQ(text.substr(0, 2), "{\n");
  EXPECT_EQ(text.back(), '}');
  // The order of the keys is part of the check. An unset csv_delimiter or structure_password has
  // no key at all, whereas the unset vba_project is written as null and closes the root object.
  EXPECT_EQ(root_keys(text),
            (std::vector<std::string>{"sheets", "names", "styles", "theme", "date_system", "calc", "active_sheet",
                                      "props", "protected_structure", "custom_lists", "cell_styles", "vba_project"}));
  EXPECT_NE(text.find("\n  \"vba_project\": null\n}"), std::string::npos);
  // Theme colours are plain decimal integers: 16777215 is 0xFFFFFF and 15263976 is 0xE8E8E8.
  EXPECT_NE(text.find("\"colors\": [\n      16777215,\n      0,\n      15263976,\n      927809,"), std::string::npos);
  EXPECT_NE(text.find("\"calc\": {\n    \"mode\": \"Automatic\",\n    \"iterative\": false,\n"
                      "    \"max_iterations\": 100,\n    \"max_change\": 0.001,\n"
                      "    \"precision_as_displayed\": false\n  },"),
            std::string::npos);
  // These sheet members are left out of the object form while they are empty.
  EXPECT_EQ(text.find("cell_pictures"), std::string::npos);
  EXPECT_EQ(text.find("edit_ranges"), std::string::npos);
  EXPECT_NE(text.find("\"default_col_width\": 64.0,\n      \"default_row_height\": 20.0,"), std::string::npos);
  EXPECT_NE(text.find("\"zoom\": 100,"), std::string::npos);
  // view is the last member of a sheet and its value starts in lower case, unlike names such as
  // "Automatic". The closing brackets in the pattern also show that no second sheet follows.
  EXPECT_NE(text.find("\"view\": \"normal\"\n    }\n  ],"), std::string::npos);
  auto back = read_workbook_json(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(write_ok(*back), text);
  EXPECT_EQ(back->sheets.size(), 1u);
  EXPECT_EQ(back->sheets[0]->name, "Sheet1");
  EXPECT_EQ(back->theme, Theme::default_theme());
  EXPECT_EQ(back->calc, CalcSettings{});
  EXPECT_EQ(back->styles->styles(), StyleTable().styles());
  // The arrow reaches through the shared holder, so has_value() asks the optional inside it
  // whether there is a project.
  EXPECT_FALSE(back->vba_project->has_value());
}

// A sheet in the array form, `count` values long.
std::string sheet_array(std::size_t count) {
  // The 35 members of a sheet in the order the array form expects, so a value's place decides
  // which member it fills. count must not exceed 35, as the loop below does not check it. With 34
  // only the last one, the view, is missing; with 33 the second of the two cell references is
  // missing too.
  const char* values[] = {
      "\"S\"", "{\"bands\": {}, \"len\": 0}", "[]", "{}", "{}", "64", "20", "[]", "null", "null", "\"Visible\"",
      "true", "true", "false", "true", "false", "100", "[]", "[]", "[]", "null", "{}", "{}", "[]", "[]", "[]", "[]",
      "[]", "[]", "null", "[]",
      "[\"Portrait\", \"Letter\", [0.7, 0.7, 0.75, 0.75, 0.3, 0.3], null, null, null, 100, null, false, false, "
      "false, false, \"\", \"\", [], []]",
      "{\"row\": 0, \"col\": 0}", "{\"row\": 0, \"col\": 0}", "\"pageLayout\""};
  std::string out = "[";
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += ", ";
    out += values[i];
  }
  return out + "]";
}

TEST(JsonWorkbook, SheetAndRootRules) {
  // The rest of the root object after the sheet, starting with the bracket that closes the sheet
  // list. It mixes the forms on purpose: date_system as an object holding null, calc and props as
  // arrays, and an unknown key that has to be skipped. vba_project is absent, which the reader
  // accepts.
  const std::string tail =
      "], \"names\": [], \"styles\": {\"styles\": []}, \"theme\": {\"name\": \"T\", \"colors\": [0,0,0,0,0,0,0,0,0,0,0,0], "
      "\"major_font\": \"A\", \"minor_font\": \"B\"}, \"date_system\": {\"D1904\": null}, \"calc\": [\"Manual\", true, 5, "
      "1, false], \"active_sheet\": 5, \"props\": [\"\", \"\", \"\", \"\", \"\", \"\"], \"protected_structure\": false, "
      "\"custom_lists\": [[\"a\", \"b\"]], \"cell_styles\": [], \"comment\": \"skipped\"}";
  auto with_sheet = [&](const std::string& sheet) { return "{\"sheets\": [" + sheet + tail; };

  // The view is the one member missing here, and it falls back to Normal.
  auto wb = read_workbook_json(with_sheet(sheet_array(34)));
  ASSERT_TRUE(wb) << wb.error().text();
  EXPECT_EQ(wb->sheets[0]->view, SheetViewMode::Normal);
  EXPECT_EQ(wb->date_system, DateSystem::D1904);
  EXPECT_EQ(wb->calc.mode, CalcMode::Manual);
  EXPECT_EQ(wb->active_sheet, 5u);  // kept; its users check it
  // With all 35 values present, the last one is taken instead of the default.
  wb = read_workbook_json(with_sheet(sheet_array(35)));
  ASSERT_TRUE(wb) << wb.error().text();
  EXPECT_EQ(wb->sheets[0]->view, SheetViewMode::PageLayout);

  struct Case {
    std::string json;
    std::string error;  // the message, without position
  };
  std::string zoom = sheet_array(34);
  // The search text includes the false before the number because the print settings hold a 100 of
  // their own, which follows a null. Its 11 characters are replaced by a zoom of 65536, one more
  // than a u16 can hold.
  zoom.replace(zoom.find("false, 100,"), 11, "false, 65536,");
  // An integer member refuses a number written with a fraction, even a whole one. The reverse is
  // allowed: the sheet's 64 and 20 are integers read into float members.
  std::string zoom_float = sheet_array(34);
  zoom_float.replace(zoom_float.find("false, 100,"), 11, "false, 100.0,");
  // The number in an "invalid length" message need not be the count of elements given: the root
  // array below has nine, and the error says 10. An object lacking several keys is reported for
  // one of them, here theme.
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"{}", "missing field `sheets` at line 1 column 2"},
      {"[]", "invalid length 0, expected struct Workbook with 14 elements at line 1 column 2"},
      {"[[], [], {\"styles\": []}, [\"\", [0,0,0,0,0,0,0,0,0,0,0,0], \"\", \"\"], \"D1900\", [\"Automatic\", false, 1, 1, "
       "false], 0, [\"\",\"\",\"\",\"\",\"\",\"\"], false]",
       "invalid length 10, expected struct Workbook with 14 elements at line 1 column 140"},
      {with_sheet(sheet_array(33)), "invalid length 33, expected struct Sheet with 35 elements"},
      // The lists the object form may leave out must stand in the array form.
      {with_sheet(sheet_array(2)), "invalid length 2, expected struct Sheet with 35 elements"},
      {with_sheet(sheet_array(27)), "invalid length 27, expected struct Sheet with 35 elements"},
      {with_sheet(sheet_array(30)), "invalid length 30, expected struct Sheet with 35 elements"},
      {with_sheet(zoom), "invalid value: integer `65536`, expected u16"},
      {with_sheet(zoom_float), "invalid type: floating point `100.0`, expected u16"},
      {"{\"sheets\": [], \"names\": [], \"styles\": {\"styles\": []}}", "missing field `theme`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto r = read_workbook_json(c.json);
    ASSERT_FALSE(r);
    // Only as many characters as the row gives are compared, so a row may state the position or
    // leave it out. The short texts state it, while those built around a sheet end with the
    // message.
    EXPECT_EQ(r.error().text().substr(0, c.error.size()), c.error);
  }
}

// Array forms everywhere they are allowed, the payload of a value before its
// tag, a compact text without white space.
TEST(JsonWorkbook, CompactArrayForms) {
  // Cells are nested as bands, then rows, then columns, so "1" holding "2" and "3" gives the cells
  // (1, 2) and (1, 3). The first is in array form. The second is an object whose value has "v"
  // before "t", so the reader must keep the payload until the tag tells what it is.
  const std::string text = "{\"sheets\":[[\"S\",{\"bands\":{\"0\":{\"rows\":{\"1\":{\"2\":[[\"Number\",1],null,0],\"3\":{\"value\":{\"v\":\"x\",\"t\":\"Text\"},\"formula\":{\"text\":\"A1\",\"array\":null},\"style\":2}}}}},\"len\":1},[],{\"3\":[12.5,false,0,false,null]},{},64,20,[],null,null,\"Visible\",true,true,false,true,false,100,[],[],[],null,{\"A1\":[\"a\",\"t\",[],false,false,false]},{},[],[],[],[],[],[],null,[],[\"Portrait\",\"Letter\",[0.7,0.7,0.75,0.75,0.3,0.3],null,null,null,100,null,false,false,false,false,\"\",\"\",[],[]],{\"row\":0,\"col\":0},{\"row\":0,\"col\":0}]],\"names\":[],\"styles\":{\"styles\":[]},\"theme\":[\"T\",[0,0,0,0,0,0,0,0,0,0,0,0],\"A\",\"B\"],\"date_system\":\"D1900\",\"calc\":[\"Automatic\",false,100,0.001,false],\"active_sheet\":0,\"props\":[\"\",\"\",\"\",\"\",\"\",\"\"],\"protected_structure\":false,\"custom_lists\":[],\"cell_styles\":[]}";
  auto wb = read_workbook_json(text);
  ASSERT_TRUE(wb) << wb.error().text();
  const Sheet& sheet = *wb->sheets[0];
  // The text claims a len of 1 but holds two cells; the count comes from the cells read and not
  // from that number.
  EXPECT_EQ(sheet.cells.len(), 2u);
  EXPECT_EQ(sheet.cells.get(1, 2)->value.as_number(), 1.0);
  EXPECT_EQ(sheet.cells.get(1, 3)->value.as_text(), "x");
  EXPECT_EQ(sheet.cells.get(1, 3)->formula->text, "A1");
  EXPECT_EQ(sheet.cols.at(3).size, 12.5f);
  // Comments are keyed by the cell's name in the text, and "A1" becomes row 0, column 0.
  EXPECT_EQ(sheet.comments.at(CellRef{0, 0}).text, "t");
  // Cell (1, 3) names style 2 although the table is empty, and the read succeeds all the same.
  EXPECT_EQ(wb->styles->size(), 0u);
  // The first text is compact and uses arrays, which the writer does not reproduce. The comparison
  // therefore starts from the writer's own text.
  const std::string again = write_ok(*wb);
  EXPECT_EQ(write_ok(*read_workbook_json(again)), again);
}

// JSON has no notation for infinity or NaN, so the writer returns an error naming the member and
// its record instead of a text that could not be read again. The cases cover a float member, an
// element of an array, a cell's value and a double in the settings.
TEST(JsonWorkbook, NumbersItsReaderRefusesFailTheSave) {
  Workbook nan;
  nan.sheet_mut(0)->default_col_width = std::numeric_limits<float>::infinity();
  auto text = write_workbook_json(nan);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), "the value of `default_col_width` in a Sheet record is not a finite number");
  Workbook margins;
  // For an array the message names the member that holds it, not the index of the bad element.
  margins.sheet_mut(0)->print.margins[3] = std::numeric_limits<float>::quiet_NaN();
  text = write_workbook_json(margins);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), "the value of `margins` in a PrintSettings record is not a finite number");
  Workbook cell;
  cell.sheet_mut(0)->cells.put(0, 0, Cell::from_value(Value::number(std::numeric_limits<double>::infinity())));
  text = write_workbook_json(cell);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), "the value of `v` in a Value record is not a finite number");
  Workbook calc;
  calc.calc.max_change = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(write_workbook_json(calc).error(), "the value of `max_change` in a CalcSettings record is not a finite number");
}

// A workbook holding every record kind the form carries, with random
// contents: odd texts, edge numbers, lists in odd orders.
Workbook random_workbook(uint32_t seed) {
  // The standard fixes the sequence mt19937 gives for a seed, and taking a remainder avoids the
  // library's distributions, whose results differ between implementations. A pick added or removed
  // in the middle shifts what every later one returns, so a seed then stands for another workbook.
  std::mt19937 rng(seed);
  // Gives 0 to n - 1, and n must not be 0. Where a result is cast to an enum, the bound has to
  // stay within the enumerators, and where it indexes an array, within its length.
  auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
  // The texts cover what a JSON string must escape (quote, backslash, tab, line break, other
  // control characters), UTF-8 sequences of three and four bytes, and the empty text.
  const char* texts[] = {"", "plain", "tab\there", "quote\"back\\slash", "\xE2\x82\xAC \xF0\x9F\x98\x80", "line\nbreak",
                         "\x01\x1B\x7F", "/slash"};
  // Includes negative zero, the smallest subnormal and the largest finite double, which need an
  // exact conversion in both directions. All are finite, as the writer would refuse the workbook
  // otherwise.
  const double numbers[] = {0.0, -0.0, 1.0, 0.1, 1e-7, 1e16, 123456789.123, -5e-324, 1.7976931348623157e308, 3.0};
  auto text = [&] { return std::string(texts[pick(8)]); };
  auto color = [&] {
    switch (pick(3)) {
      case 0: return Color::automatic();
      case 1: return Color::from_rgb(rng());
      // The cast to int comes before the subtraction, since an unsigned 0 - 1000 would wrap
      // around. The second value thus runs from -1000 to 1000.
      default: return Color::from_theme(uint8_t(pick(256)), int16_t(int(pick(2001)) - 1000));
    }
  };
  Workbook wb;
  // A new workbook already has Sheet1; it is removed so that only generated sheets remain.
  wb.sheets.clear();
  // At least one sheet, which also keeps the pick of the active sheet further down from dividing
  // by zero.
  const uint32_t sheet_count = 1 + pick(3);
  for (uint32_t s = 0; s < sheet_count; ++s) {
    Shared<Sheet> sh = Shared<Sheet>::make("Sheet " + std::to_string(s) + texts[pick(8)]);
    Sheet& sheet = sh.make_mut();
    for (int i = 0; i < 60; ++i) {
      // About a third of the rows come from the whole grid and the others from the first 200;
      // columns are chosen likewise and independently. This gives both crowded regions and cells
      // far apart.
      const uint32_t row = pick(3) == 0 ? pick(kRowCount) : pick(200);
      const uint32_t col = pick(3) == 0 ? pick(kColCount) : pick(30);
      Cell cell;
      switch (pick(6)) {
        case 0: cell.value = Value::number(numbers[pick(10)]); break;
        case 1: cell.value = Value::text_from_str(text()); break;
        case 2: cell.value = Value::boolean(pick(2)); break;
        case 3: cell.value = Value::error(CellError(pick(11))); break;
        case 4: cell.value = Value::from_array(*Array::from_rows(1, 2, {Value::number(1), Value::text_from_str(text())})); break;
        // Leaves the value at its default, so a cell may carry just a style, or a formula and a
        // style.
        default: break;
      }
      // Rows count from 0 in the model and from 1 in formula text, hence row + 1.
      if (pick(3) == 0) cell.formula = Shared<Formula>::make(Formula::from_text("SUM(A1:B" + std::to_string(row + 1) + ")"));
      cell.style = pick(4);
      sheet.cells.put(row, col, std::move(cell));
    }
    if (pick(2)) sheet.cell_pictures[CellRef{pick(50), pick(5)}] = std::make_shared<const CellPicture>(CellPicture{{1, 2, 3}, "image/png", text()});
    sheet.cols[pick(100)] = LineInfo{8.43f, true, uint8_t(pick(8)), false, std::nullopt, true};
    sheet.rows[pick(100)] = LineInfo{std::nullopt, false, 1, true, pick(5), false};
    // Multiples of 0.1 are mostly inexact in binary, which tests that the text brings back the
    // same float.
    sheet.default_col_width = 0.1f * float(1 + pick(1000));
    // The first corner lies within 0 to 9 and the second within 10 to 19, so the corners are
    // always in order.
    sheet.merges.push_back(RangeRef::from_corners(pick(10), pick(10), 10 + pick(10), 10 + pick(10)));
    if (pick(2)) sheet.freeze = std::pair<uint32_t, uint32_t>{pick(5), pick(5)};
    if (pick(2)) sheet.tab_color = color();
    sheet.visibility = SheetVisibility(pick(3));
    sheet.show_zeros = pick(2);
    sheet.zoom = uint16_t(10 + pick(391));
    sheet.comments[CellRef{pick(20), pick(20)}] = Comment{text(), text(), {{text(), text()}}, true, false, true, pick(2) ? std::vector<std::string>{"2026-01-01"} : std::vector<std::string>{}};
    sheet.hyperlinks[CellRef{pick(20), pick(20)}] = Hyperlink{"#Sheet1!A1", pick(2) ? std::optional<std::string>(text()) : std::nullopt, bool(pick(2))};
    sheet.images.push_back(Image{pick(100), Anchor{CellRef{1, 1}, 0.5f, 0, 144, 96, AnchorMode(pick(3))}, PictureBytes({9, 8, 7}), "image/png", text()});
    Shape shape{pick(100), ShapeType(pick(9)), Anchor{}, color(), color(), text(), ShapeFormat{}};
    if (pick(2)) shape.format.text_outline = TextOutline{color(), 1.5f};
    if (pick(2)) shape.format.font_size = 11.0f;
    shape.format.align = ShapeTextAlign::Right;
    sheet.shapes.push_back(shape);
    sheet.sparklines.push_back(Sparkline{CellRef{3, 3}, "A1:E1", SparklineKind(pick(3)), color(), bool(pick(2))});
    if (pick(2)) {
      SheetProtection p;
      p.sort = true;
      if (pick(2)) p.password = pick(2) ? PasswordHash::legacy(uint16_t(rng())) : PasswordHash::iterated({"SHA-512", "aGFzaA==", "c2FsdA==", 100000});
      // Two 32-bit draws fill all 64 bits. Such a number can exceed 2^53, beyond which a reader
      // going through double would lose the low digits.
      if (pick(2)) p.password_hash = uint64_t(rng()) << 32 | rng();
      sheet.protection = p;
    }
    if (pick(2)) sheet.edit_ranges.push_back(EditRange{text(), {RangeRef::from_corners(0, 0, 3, 3)}, std::nullopt, pick(2) ? std::optional<std::string>("sd") : std::nullopt});
    const Style st0;
    sheet.cond_formats.push_back(CondFormat{{RangeRef::from_corners(0, 0, 9, 0)},
                                            cf::CellIs{CompareOp(pick(8)), text(), pick(2) ? std::optional<std::string>(text()) : std::nullopt, st0},
                                            1 + pick(5), bool(pick(2))});
    sheet.cond_formats.push_back(CondFormat{{RangeRef::from_corners(0, 1, 9, 1)},
                                            cf::ColorScale{{{CfValueKind::min(), color()}, {CfValueKind::percentile(50), color()},
                                                            {CfValueKind::of_formula("=A1"), color()}}},
                                            2, false});
    // This rule and the next have no ranges, so an empty list must survive the round trip as well.
    sheet.cond_formats.push_back(CondFormat{{}, cf::IconSet{"3Arrows", {CfValueKind::of_number(0.1)}, true, false}, 3, true});
    sheet.cond_formats.push_back(CondFormat{{}, cf::Unique{st0}, 4, false});
    sheet.validations.push_back(Validation{{RangeRef::from_corners(1, 1, 2, 2)}, ValidationKind(pick(8)), CompareOp(pick(8)), text(),
                                           pick(2) ? std::optional<std::string>("9") : std::nullopt, true, false, text(), text(),
                                           true, "", "", ErrorStyle(pick(3)), false});
    Table table;
    table.id = pick(1000);
    table.name = "Table" + std::to_string(s);
    table.range = RangeRef::from_corners(20, 0, 30, 2);
    table.columns = {TableColumn{"A", TotalsFunction(pick(10)), std::nullopt, text(), std::nullopt, std::nullopt},
                     TableColumn{"B", TotalsFunction::None, "Total", std::nullopt, "u", XmlColumnPr{1, "/a", "string", true}}};
    table.style = "TableStyleMedium2";
    // The filters are set for column 1 before column 0, and further down for column 0 after 4, so
    // nothing may depend on their being added in ascending order. Each column gets a different
    // kind of criterion.
    table.filter[1] = filter::Custom{{">", "5"}, pick(2) ? std::optional<filter::Comparison>({"<", "9"}) : std::nullopt, true};
    table.filter[0] = filter::Values{{text(), "x"}, bool(pick(2))};
    if (pick(2)) table.table_type = "xml";
    if (pick(2)) table.connection_id = 3;
    sheet.tables.push_back(table);
    if (pick(2)) {
      AutoFilter af{RangeRef::from_corners(40, 0, 50, 4), {}};
      af.criteria[2] = filter::Top10{true, false, 10};
      af.criteria[3] = filter::FillColor{color()};
      af.criteria[4] = filter::Icon{"3Flags", pick(2) ? std::optional<uint32_t>(1) : std::nullopt};
      af.criteria[0] = filter::AboveAverage{bool(pick(2))};
      sheet.autofilter = af;
    }
    Chart chart;
    chart.id = pick(1000);
    chart.kind = ChartType(pick(25));
    chart.title = text();
    Series series;
    series.values = "Sheet1!$B$2:$B$7";
    series.color = color();
    series.kind = ChartType::Line;
    Trendline tl;
    // 70000 does not fit in 16 bits, so a narrower type anywhere on the way would change it.
    tl.kind = pick(2) ? TrendlineKind::polynomial(3) : TrendlineKind::moving_average(70000);
    tl.intercept = numbers[pick(10)];
    tl.width = 2.25f;
    tl.dash = DashStyle(pick(11));
    series.trendlines.push_back(tl);
    chart.series.push_back(series);
    if (pick(2)) chart.pivot = "Sheet1!PivotTable1";
    sheet.charts.push_back(chart);
    // The optional list is either absent or present but empty, two states the text has to keep
    // apart.
    sheet.slicers.push_back(Slicer{pick(100), "Table0", "A", text(), Anchor{}, pick(2) ? std::optional<std::vector<std::string>>(std::vector<std::string>{}) : std::nullopt, 2});
    PivotTable pivot;
    pivot.rows.push_back(PivotField{"Region", PivotSort(pick(3)), PivotDateGroup(pick(5)), {text()}});
    pivot.values.push_back(PivotValue{"Sales", PivotFunction(pick(11)), "Sum of Sales", PivotShowAs(pick(6)), std::nullopt});
    pivot.filters.push_back(PivotFilter{"Year", std::vector<std::string>{"2026"}});
    pivot.calculated_fields.push_back(PivotCalcField{"Tax", "=Sales*0.1"});
    if (pick(2)) pivot.values_position = 0;
    if (pick(2)) pivot.last_range = RangeRef::from_corners(0, 5, 10, 8);
    sheet.pivots.push_back(pivot);
    sheet.print.margins[2] = 1.25f;
    sheet.print.print_area = RangeRef::from_corners(0, 0, 9, 9);
    sheet.print.title_rows = std::pair<uint32_t, uint32_t>{0, 1};
    sheet.print.fit_to = std::pair<uint16_t, uint16_t>{1, 0};
    sheet.print.row_breaks = {10, 20};
    sheet.print.different_first = pick(2);
    sheet.print.even_footer = text();
    sheet.view_active = CellRef{pick(100), pick(100)};
    sheet.view = SheetViewMode(pick(3));
    wb.sheets.push_back(std::move(sh));
  }
  // An optional holding 0 must come back as 0 and not as absent; the same goes for the pivot's
  // values_position above.
  wb.names.mut().push_back(DefinedName{"Total", pick(2) ? std::optional<uint64_t>(0) : std::nullopt, "Sheet1!$A$1", text(), bool(pick(2))});
  Style st;
  st.font.size = 8.43f;
  st.font.color = color();
  st.num_fmt = shared_str_from(text());
  wb.styles.mut().intern(st);
  wb.theme.name = text();
  wb.date_system = DateSystem(pick(2));
  wb.calc.max_change = numbers[pick(10)];
  wb.active_sheet = pick(sheet_count);
  wb.props.author = text();
  wb.protected_structure = pick(2);
  if (pick(2)) wb.structure_password = PasswordHash::legacy(7);
  wb.custom_lists.mut().push_back({text(), text()});
  wb.cell_styles.mut().emplace_back(text(), st);
  if (pick(2)) wb.vba_project.mut() = std::vector<uint8_t>{0, 255, 1};
  if (pick(2)) wb.csv_delimiter = uint8_t(';');
  return wb;
}

// Runs forty fixed seeds, so a failure can be repeated from the seed in its trace. Members are
// compared first to show where a difference lies, then the two texts as a whole.
TEST(JsonWorkbook, GeneratedWorkbooksRoundTrip) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const Workbook wb = random_workbook(seed);
    const std::string text = write_ok(wb);
    auto back = read_workbook_json(text);
    ASSERT_TRUE(back) << back.error().text();
    // Stops the test on a mismatch, since the loop below uses the same index for both lists.
    ASSERT_EQ(back->sheets.size(), wb.sheets.size());
    for (std::size_t i = 0; i < wb.sheets.size(); ++i) {
      const Sheet& a = *wb.sheets[i];
      const Sheet& b = *back->sheets[i];
      // The reader builds the cell store itself, so its inner consistency is checked apart from
      // its contents, which the next line compares by asking for the cells that differ.
      EXPECT_TRUE(b.cells.check_invariants());
      EXPECT_TRUE(a.cells.changed_cells(b.cells).empty());
      EXPECT_EQ(a.cols, b.cols);
      EXPECT_EQ(a.rows, b.rows);
      EXPECT_EQ(a.comments, b.comments);
      EXPECT_EQ(a.hyperlinks, b.hyperlinks);
      EXPECT_EQ(a.images, b.images);
      EXPECT_EQ(a.shapes, b.shapes);
      EXPECT_EQ(a.sparklines, b.sparklines);
      EXPECT_EQ(a.protection, b.protection);
      EXPECT_EQ(a.edit_ranges, b.edit_ranges);
      EXPECT_EQ(a.print, b.print);
      EXPECT_EQ(a.default_col_width, b.default_col_width);
      EXPECT_EQ(a.cond_formats, b.cond_formats);
      EXPECT_EQ(a.validations, b.validations);
      EXPECT_EQ(a.tables, b.tables);
      EXPECT_EQ(a.autofilter, b.autofilter);
      EXPECT_EQ(a.charts, b.charts);
      EXPECT_EQ(a.slicers, b.slicers);
      EXPECT_EQ(a.pivots, b.pivots);
      // The pictures sit behind shared pointers, and comparing those would compare addresses,
      // which differ after reading. Only the count is checked here.
      EXPECT_EQ(a.cell_pictures.size(), b.cell_pictures.size());
    }
    // The shared holders are dereferenced so that their contents are compared.
    EXPECT_EQ(*back->names, *wb.names);
    EXPECT_EQ(back->styles->styles(), wb.styles->styles());
    EXPECT_EQ(*back->cell_styles, *wb.cell_styles);
    EXPECT_EQ(*back->vba_project, *wb.vba_project);
    EXPECT_EQ(back->csv_delimiter, wb.csv_delimiter);
    EXPECT_EQ(back->structure_password, wb.structure_password);
    // Catches differences in written members not compared above, such as merges, freeze, theme and
    // props.
    EXPECT_EQ(write_ok(*back), text);
  }
}

}  // namespace

}  // namespace tavix
