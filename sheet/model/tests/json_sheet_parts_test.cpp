// The JSON form of the records a sheet holds beside its cells: each record
// group's presence rules, variants and error texts.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

#include "common/text/tests/expect_each.h"
#include "common/text/tests/expect_results.h"
#include "sheet/model/json_records_workbook.h"
#include "sheet/model/tests/json_texts.h"

namespace tavix {

namespace {

// Gives the message without the line and column that the error's full text adds, so the
// expectations below do not shift when a sample gets longer. A text that reads well gives "ok".
template <class T>
std::string error_of(std::string_view json) {
  auto r = read_json_document<T>(json);
  return r ? std::string("ok") : r.error().message;
}

// The whole text on one line, for short expectations.
std::string flat(std::string text) {
  // Drops each line feed and the spaces that indent the next line, but keeps spaces inside a line:
  // an object written over three lines becomes {"t": "Empty"}, with the space after the colon. A
  // line feed inside a string value is not touched, because the writer has escaped it.
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == '\n') {
      space = true;
      continue;
    }
    if (space && c == ' ') continue;
    // Ends the skipping at the first character that is not indentation; without this, later spaces
    // in the same line would be lost too.
    space = false;
    out += c;
  }
  return out;
}

TEST(JsonSheetParts, Tables) {
  // The list is left open so that each use can close it or add to it. Twelve of the fifteen
  // elements are enough, because the last three may be absent; the column inside likewise gives
  // four of its six.
  const std::string twelve =
      "[1, \"T\", {\"start\": {\"row\": 0, \"col\": 0}, \"end\": {\"row\": 3, \"col\": 1}}, true, false, "
      "[[\"A\", \"None\", null, null]], \"TableStyleMedium2\", true, false, false, false, true";
  auto table = read_json_document<Table>(twelve + "]");
  ASSERT_TRUE(table) << table.error().text();
  EXPECT_TRUE(table->filter.empty());
  EXPECT_FALSE(table->table_type);
  EXPECT_FALSE(table->columns[0].unique_name);
  // With eleven elements the first required one is missing. The message counts what was given
  // against all fifteen, not against the twelve that are needed.
  EXPECT_EQ(error_of<Table>(one_short(twelve)), "invalid length 11, expected struct Table with 15 elements");
  EXPECT_EQ(error_of<TableColumn>("[\"A\", \"None\", null]"), "invalid length 3, expected struct TableColumn with 6 elements");

  struct Case {
    const char* json;
    const char* expect;  // rewritten on one line, or the error message
  };
  // A criterion is a pair of column number and condition. In the object form of Custom a missing
  // "b" reads as null and is written out as null, while the list form must give all three
  // elements. Icon may be read from a list but is written as an object. AboveAverage carries its
  // bool directly, so its bare name is refused, as is a bare "Values".
  const Case criteria[] = {
      {"[2, {\"Values\": {\"values\": [\"East\"], \"blanks\": true}}]",
       "[2,{\"Values\": {\"values\": [\"East\"],\"blanks\": true}}]"},
      {"[0, {\"Custom\": {\"a\": [\">\", \"5\"], \"and\": false}}]",
       "[0,{\"Custom\": {\"a\": [\">\",\"5\"],\"b\": null,\"and\": false}}]"},
      {"[0, {\"AboveAverage\": false}]", "[0,{\"AboveAverage\": false}]"},
      {"[1, {\"FontColor\": {\"Rgb\": 5}}]", "[1,{\"FontColor\": {\"Rgb\": 5}}]"},
      {"[1, {\"Icon\": [\"3Arrows\", null]}]", "[1,{\"Icon\": {\"set\": \"3Arrows\",\"id\": null}}]"},
      {"[0, \"Values\"]", "invalid type: unit variant, expected struct variant"},
      {"[0, \"AboveAverage\"]", "invalid type: unit variant, expected newtype variant"},
      {"[0, {\"Custom\": [[\"=\", \"1\"], null]}]",
       "invalid length 2, expected struct variant FilterCriterion::Custom with 3 elements"},
      {"[4294967296, {\"AboveAverage\": true}]", "invalid value: integer `4294967296`, expected u32"},
      {"[0, {\"values\": {}}]",
       "unknown variant `values`, expected one of `Values`, `Custom`, `Top10`, `AboveAverage`, `FillColor`, "
       "`FontColor`, `Icon`"},
  };
  for (const Case& c : criteria) {
    SCOPED_TRACE(c.json);
    // Each criterion is read inside a whole filter, since its pair form belongs to the filter's
    // list.
    const std::string filter = std::string("{\"range\": {\"start\": {\"row\": 0, \"col\": 0}, \"end\": {\"row\": 9, "
                                           "\"col\": 4}}, \"criteria\": [") + c.json + "]}";
    auto f = read_json_document<AutoFilter>(filter);
    if (!f) {
      // A refused criterion is compared by its message and has no written form to look at.
      EXPECT_EQ(f.error().message, c.expect);
      continue;
    }
    const std::string text = flat(*write_json_document(*f));
    // 13 is the length of the searched text, from the opening quote to the bracket, so the rest
    // starts right at the criterion.
    const std::string inner = text.substr(text.find("\"criteria\": [") + 13);
    // Cuts the closing bracket and brace, the last two characters of the flattened filter.
    EXPECT_EQ(inner.substr(0, inner.size() - 2), c.expect);
  }
  // A filter without criteria has to say so with an empty list; leaving the key out is an error.
  EXPECT_EQ(error_of<AutoFilter>("{\"range\": {\"start\": {\"row\": 0, \"col\": 0}, \"end\": {\"row\": 0, \"col\": 0}}}"),
            "missing field `criteria`");
  // A slicer's selection: absent and empty stay apart.
  const std::string slicer = "[1, \"T\", \"A\", \"A\", [{\"row\": 0, \"col\": 0}, 0, 0, 100, 80], ";
  // The anchor in this sample has five elements and no mode, which may be left out at the end of
  // its list.
  EXPECT_NE(read_back<Slicer>(slicer + "null, 1]").find("\"selected\": null"), std::string::npos);
  EXPECT_NE(read_back<Slicer>(slicer + "[], 1]").find("\"selected\": []"), std::string::npos);
  // The last element is required even though the selection before it may be null.
  EXPECT_EQ(error_of<Slicer>(slicer + "null]"), "invalid length 6, expected struct Slicer with 7 elements");
}

TEST(JsonSheetParts, ConditionalFormatsAndValidations) {
  // A rule's style is a full record, so the default style is written once and spliced into the
  // samples that need one.
  const std::string style = *write_json_document(Style());
  const std::string cell_is = "{\"CellIs\": {\"op\": \"Greater\", \"a\": \"10\", \"style\": " + style + "}}";
  auto rule = read_json_document<CfRule>(cell_is);
  ASSERT_TRUE(rule) << rule.error().text();
  // "b" was absent in the text read and is written as an explicit null.
  EXPECT_NE(flat(*write_json_document(*rule)).find("\"a\": \"10\",\"b\": null,"), std::string::npos);
  // Every condition kind here carries data, so a bare name is refused. A colour stop is a pair,
  // which makes a third element trailing text, and 256 is one past what the u8 deviation holds.
  expect_results<std::string, std::string>(error_of<CfRule>, {
      {"\"Blanks\"", "invalid type: unit variant, expected struct variant"},
      // The kinds are listed in their stored order: the six style-only kinds
      // stand before Top10.
      {"{\"blanks\": {}}",
       "unknown variant `blanks`, expected one of `CellIs`, `Expression`, `ContainsText`, `NotContainsText`, "
       "`BeginsWith`, `EndsWith`, `Blanks`, `NoBlanks`, `Errors`, `NoErrors`, `Duplicate`, `Unique`, `Top10`, "
       "`AboveAverage`, `TimePeriod`, `ColorScale`, `DataBar`, `IconSet`"},
      {"{\"CellIs\": {\"op\": \"less\", \"a\": \"1\", \"style\": " + style + "}}",
       "unknown variant `less`, expected one of `Between`, `NotBetween`, `Equal`, `NotEqual`, `Greater`, `Less`, "
       "`GreaterOrEqual`, `LessOrEqual`"},
      {"{\"ColorScale\": {\"stops\": [[\"Min\", \"Auto\", 1]]}}", "trailing characters"},
      {"{\"ColorScale\": {\"stops\": [[\"Number\", \"Auto\"]]}}", "invalid type: unit variant, expected newtype variant"},
      {"{\"Top10\": {\"bottom\": true, \"percent\": false, \"rank\": -1, \"style\": " + style + "}}",
       "invalid value: integer `-1`, expected u32"},
      {"{\"AboveAverage\": {\"below\": true, \"equal\": false, \"std_dev\": 256, \"style\": " + style + "}}",
       "invalid value: integer `256`, expected u8"},
  });
  // A kind without data may be read as a map to null, but is written back as its bare name:
  // {"Min": null} becomes "Min". The number 5 is written as 5.0.
  auto scale = read_json_document<CfRule>("{\"ColorScale\": {\"stops\": [[{\"Min\": null}, \"Auto\"], [{\"Number\": 5}, {\"Rgb\": 1}]]}}");
  ASSERT_TRUE(scale);
  EXPECT_NE(flat(*write_json_document(*scale)).find("[\"Min\",\"Auto\"],[{\"Number\": 5.0},{\"Rgb\": 1}]"),
            std::string::npos);
  // A kind that has only a style still writes it out in full, which is the form the reader asks
  // for.
  EXPECT_NE(flat(*write_json_document(CfRule(cf::Blanks{}))).find("{\"Blanks\": {\"style\": {\"font\""), std::string::npos);

  // All fourteen elements are given, and unlike the tables above none may be left off: thirteen
  // are refused. The null is the second formula, read as absent.
  const std::string v14 =
      "[[], \"Whole\", \"Between\", \"1\", null, true, false, \"\", \"\", false, \"\", \"\", \"Stop\", true]";
  auto v = read_json_document<Validation>(v14);
  ASSERT_TRUE(v) << v.error().text();
  EXPECT_FALSE(v->f2);
  EXPECT_EQ(error_of<Validation>(one_short(v14)),
            "invalid length 13, expected struct Validation with 14 elements");
  // Keys of the object form are required too; a validation without its kind is not given a default
  // one.
  EXPECT_EQ(error_of<Validation>("{\"ranges\": [], \"f1\": \"\"}"), "missing field `kind`");
}

TEST(JsonSheetParts, ChartsAndPivots) {
  // Holds thirteen elements and stays open, so that the fourteenth, the pivot, can be added or
  // left out.
  const std::string chart13 =
      "[1, \"Line\", [{\"row\": 0, \"col\": 0}, 0, 0, 480, 288], null, [], \"Bottom\", false, true, 2, null, null, "
      "null, false";
  // The array form needs all fourteen stored elements, `pivot` too; the
  // members kept from other files are not counted.
  auto chart = read_json_document<Chart>(chart13 + ", null]");
  ASSERT_TRUE(chart) << chart.error().text();
  EXPECT_FALSE(chart->pivot);
  EXPECT_EQ(error_of<Chart>(chart13 + "]"), "invalid length 13, expected struct Chart with 14 elements");
  // Dropping one more element changes the count in the message but not the number expected.
  EXPECT_EQ(error_of<Chart>(one_short(chart13)), "invalid length 12, expected struct Chart with 14 elements");
  // The plot fill, axis text and tick marks a file sets are kept and left
  // out of the text when absent, so older files read as before.
  EXPECT_EQ(flat(*write_json_document(*chart)).find("plot_fill"), std::string::npos);
  EXPECT_EQ(flat(*write_json_document(*chart)).find("title_placeholder"), std::string::npos);
  // The copy sets members that the list form cannot carry, so only the object form can bring them
  // back. Comparing whole charts fails if one of them is lost, including the tick marks, where an
  // explicit false has to survive.
  Chart styled = *chart;
  styled.title_placeholder = true;
  styled.plot_fill = Color::from_rgb(0xF2F2F2);
  styled.axis_text_size = 10.5f;
  styled.axis_text_color = Color::from_rgb(0x202020);
  styled.tick_marks = false;
  const auto text = write_json_document(styled);
  ASSERT_TRUE(text);
  EXPECT_EQ(read_json_document<Chart>(*text), styled);
  // The sample gives five of nine elements; the object form in the next check reports the missing
  // values by name instead.
  EXPECT_EQ(error_of<Series>("[null, null, \"A1\", null, null]"), "invalid length 5, expected struct Series with 9 elements");
  EXPECT_EQ(error_of<Series>("{\"name\": null}"), "missing field `values`");
  // Each kind written back on one line, or the error message.
  const auto kind_back = [](std::string_view json) {
    auto k = read_json_document<TrendlineKind>(json);
    return k ? flat(*write_json_document(*k)) : k.error().message;
  };
  // Linear and Exponential carry no data: the bare name and a map to null both read, and the bare
  // name is what gets written. Polynomial carries a u8, so 256 is one too many, while
  // MovingAverage takes 70000 and so is wider than 16 bits.
  expect_each(kind_back, {
      {"{\"Polynomial\": 3}", "{\"Polynomial\": 3}"},
      {"{\"Linear\": null}", "\"Linear\""},
      {"\"Exponential\"", "\"Exponential\""},
      {"{\"Linear\": 1}", "invalid type: integer `1`, expected unit"},
      {"\"Polynomial\"", "invalid type: unit variant, expected newtype variant"},
      {"{\"Polynomial\": 256}", "invalid value: integer `256`, expected u8"},
      {"{\"MovingAverage\": 70000}", "{\"MovingAverage\": 70000}"},
      {"0", "expected value"},
  });
  // Only the first 23 characters are compared, up to the comma after the name, so the list of
  // chart types that follows may grow without breaking this test.
  EXPECT_EQ(error_of<ChartType>("\"pie\"").substr(0, 23), "unknown variant `pie`, ");

  // A pivot table has a default for each member, so an empty object equals a newly made one, its
  // name included.
  auto pivot = read_json_document<PivotTable>("{}");
  ASSERT_TRUE(pivot);
  EXPECT_EQ(*pivot, PivotTable{});
  EXPECT_EQ(pivot->name, "PivotTable1");
  // The list form may stop early: after id, name and source the rest is filled from the defaults,
  // as the style shows.
  auto three = read_json_document<PivotTable>("[7, \"P\", \"Sheet1!A1:B9\"]");
  ASSERT_TRUE(three);
  EXPECT_EQ(three->id, 7u);
  EXPECT_EQ(three->style, "PivotStyleLight16");
  // Nineteen elements are the full list. It reads when closed here, and a twentieth is refused as
  // trailing text.
  const std::string nineteen =
      "[0, \"P\", \"\", {\"row\": 0, \"col\": 0}, [], [], [], [], \"Compact\", true, true, true, true, \"S\", "
      "true, null, [], false, null";
  EXPECT_EQ(error_of<PivotTable>(nineteen + "]"), "ok");
  EXPECT_EQ(error_of<PivotTable>(nineteen + ", 5]"), "trailing characters");
  // An empty list is a complete field, sorted ascending by default.
  auto field = read_json_document<PivotField>("[]");
  ASSERT_TRUE(field);
  EXPECT_EQ(field->sort, PivotSort::Asc);
  EXPECT_EQ(error_of<PivotField>("{\"sort\": \"asc\"}"), "unknown variant `asc`, expected one of `Asc`, `Desc`, `None`");
  // The defaults stand in for a missing key only; a null where a list belongs is still an error.
  EXPECT_EQ(error_of<PivotTable>("{\"rows\": null}"), "invalid type: null, expected a sequence");
  auto positions = read_json_document<PivotTable>("{\"values_position\": 0}");
  ASSERT_TRUE(positions);
  // Position 0 has to stay apart from no position, so the comparison is with an optional that
  // holds 0.
  EXPECT_EQ(positions->values_position, std::optional<uint32_t>(0));
}

// A map keyed by cell is written in cell order, each key the cell's A1
// text; a value its writer refuses ends the writing there.
TEST(JsonSheetParts, CellKeyedMapsStopAtTheFirstFailure) {
  // The order goes by row first and column second: (0, 0), (0, 27), (1, 1). Column 27 is AB, since
  // 26 is AA.
  const std::map<CellRef, double> values{{CellRef{1, 1}, 1.5}, {CellRef{0, 0}, 2.5}, {CellRef{0, 27}, 4.25}};
  JsonWriter ok;
  EXPECT_TRUE(write_cell_keyed_map(ok, values));
  EXPECT_EQ(flat(std::string(ok.text())), "{\"A1\": 2.5,\"AB1\": 4.25,\"B2\": 1.5}");
  std::map<CellRef, double> bad = values;
  // D1 sorts after A1 and before AB1 and B2, so the refused value stands in the middle of the map,
  // and infinity has no JSON form.
  bad[CellRef{0, 3}] = std::numeric_limits<double>::infinity();
  JsonWriter w;
  EXPECT_FALSE(write_cell_keyed_map(w, bad));
  EXPECT_TRUE(w.failed());
  // The key goes out before its value is refused, so "D1" is in the text while the later "B2"
  // never gets there.
  EXPECT_NE(w.text().find("\"D1\""), std::string_view::npos);
  EXPECT_EQ(w.text().find("\"B2\""), std::string_view::npos);
}

TEST(JsonSheetParts, ProtectionCommentsAndDrawings) {
  SheetProtection p;
  const std::string text = flat(*write_json_document(p));
  // 18 is the length of the opening brace, the quoted key, the colon and the space, so this pins
  // the first key without its value.
  EXPECT_EQ(text.substr(0, 18), "{\"select_locked\": ");
  // The message names 2 although the list is empty: the first two elements may be left off, and
  // the third is the first one missed.
  EXPECT_EQ(error_of<SheetProtection>("[]"), "invalid length 2, expected struct SheetProtection with 13 elements");
  EXPECT_EQ(error_of<SheetProtection>("{\"password\": \"Legacy\"}"), "invalid type: unit variant, expected newtype variant");
  // The legacy password is held in 16 bits, so 65536 is one past its range.
  EXPECT_EQ(error_of<SheetProtection>("{\"password\": {\"Legacy\": 65536}}"), "invalid value: integer `65536`, expected u16");
  EXPECT_EQ(error_of<EditRange>("[\"T\", []]"), "invalid length 2, expected struct EditRange with 4 elements");
  // A null password is written, but the fourth member is left out while absent. The list form
  // still has to give all four, as the check before shows.
  EXPECT_EQ(flat(read_back<EditRange>("[\"Budget\", [], null, null]")), "{\"title\": \"Budget\",\"ranges\": [],\"password\": null}");
  using Comments = std::map<CellRef, Comment>;
  auto comments = read_json_document<Comments>(
      "{\"B7\": [\"b\", \"plain\", [], false, false, false], \"$B$7\": [\"a\", \"dollar\", [], false, false, false], "
      "\"$C$4\": [\"c\", \"x\", [[\"r\", \"reply\"]], true, false, false, [\"d1\", \"d2\"]]}");
  ASSERT_TRUE(comments) << comments.error().text();
  // "B7" and "$B$7" name the same cell, row 6 and column 1. The comment under the plain key is the
  // one kept, although the other comes later in the text.
  EXPECT_EQ(comments->at(CellRef{6, 1}).text, "plain");
  const std::string written = flat(*write_json_document(*comments));
  // C4 is in row 3 and B7 in row 6, so C4 comes first; sorting the key texts would put B7 first.
  // The dollar signs are gone when written.
  EXPECT_LT(written.find("\"C4\""), written.find("\"B7\""));
  EXPECT_EQ(error_of<Comments>("{\"Total\": []}"), "invalid cell reference `Total`");
  // A reply is a pair, and one element is too few. The comment itself may leave off its seventh
  // element, as the first two samples do.
  EXPECT_EQ(error_of<Comments>("{\"A1\": [\"a\", \"t\", [[\"x\"]], false, false, false]}"),
            "invalid length 1, expected a tuple of size 2");
  // Two of three elements are enough: the last may be left off and then reads as not external.
  auto link = read_json_document<Hyperlink>("[\"#Sheet2!A1\", null]");
  ASSERT_TRUE(link);
  EXPECT_FALSE(link->external);
  EXPECT_EQ(error_of<Hyperlink>("[\"#Sheet2!A1\"]"), "invalid length 1, expected struct Hyperlink with 3 elements");
  Anchor a{CellRef{0, 0}, 0, 0, 144, 96, AnchorMode::MoveAndSize};
  EXPECT_EQ(flat(*write_json_document(a)),
            "{\"cell\": {\"row\": 0,\"col\": 0},\"dx\": 0.0,\"dy\": 0.0,\"width\": 144.0,\"height\": 96.0,\"mode\": \"MoveAndSize\"}");
  // The nearest float to 0.1 is not exact, and widened to a double it would show extra digits. The
  // writer has to give the short decimal for the float's own width.
  a.width = 0.1f;
  EXPECT_NE(flat(*write_json_document(a)).find("\"width\": 0.1,"), std::string::npos);
  EXPECT_EQ(error_of<Anchor>("[{\"row\": 0, \"col\": 0}, 0, 0, 1, 1, \"absolute\"]").substr(0, 28), "unknown variant `absolute`, ");
  EXPECT_EQ(error_of<Image>("[1, [{\"row\": 0, \"col\": 0}, 0, 0, 1, 1], \"*\", \"image/png\", \"\"]"), "invalid base64");
  // The space and the line feed inside the base64 text are skipped, leaving "AQI=", which holds
  // two bytes.
  auto image = read_json_document<Image>("[1, [{\"row\": 0, \"col\": 0}, 0, 0, 1, 1], \"AQ I=\\n\", \"image/png\", \"\"]");
  ASSERT_TRUE(image) << image.error().text();
  EXPECT_EQ(image->data.size(), 2u);
  // A shape's format may be empty in either form, and both must equal the default format.
  for (const char* format : {"[]", "{}"}) {
    auto shape = read_json_document<Shape>(std::string("[1, \"Rectangle\", [{\"row\": 0, \"col\": 0}, 0, 0, 1, 1], \"Auto\", \"Auto\", \"\", ") + format + "]");
    ASSERT_TRUE(shape) << shape.error().text();
    EXPECT_EQ(shape->format, ShapeFormat{});
  }
  // The outline is a pair of colour and width, and it reads without the format's other keys.
  auto outline = read_json_document<ShapeFormat>("{\"text_outline\": [{\"Rgb\": 0}, 1.5]}");
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->text_outline->width, 1.5f);
  // The freeze position needs both its numbers; one alone is refused, not completed with zero.
  EXPECT_EQ(error_of<Sheet>("{\"freeze\": [1]}"), "invalid length 1, expected a tuple of size 2");
}

}  // namespace

}  // namespace tavix
