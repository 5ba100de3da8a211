// The JSON form of values, references, formulas, cells and the cell store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "common/text/tests/expect_each.h"
#include "sheet/model/json_records_cells.h"
#include "sheet/model/tests/json_texts.h"

namespace tavix {

namespace {

TEST(JsonCells, ValueForms) {
  // An empty value has no "v" key at all, not even a null one.
  EXPECT_EQ(written(Value()), "{\n  \"t\": \"Empty\"\n}");
  EXPECT_EQ(written(Value::number(2.5)), "{\n  \"t\": \"Number\",\n  \"v\": 2.5\n}");
  EXPECT_EQ(written(Value::error(CellError::Div0)), "{\n  \"t\": \"Error\",\n  \"v\": \"Div0\"\n}");
  // The value holds five characters: a, a quote, a backslash, a line feed and b. The middle three
  // must come out as two-character escapes, so no raw line feed ends up inside a string.
  EXPECT_EQ(written(Value::text_from_str("a\"\\\nb")), "{\n  \"t\": \"Text\",\n  \"v\": \"a\\\"\\\\\\nb\"\n}");
  EXPECT_EQ(written(Value::boolean(true)), "{\n  \"t\": \"Bool\",\n  \"v\": true\n}");
  // The list runs along the row, and an empty element still takes its place in it: one row of two
  // columns needs two entries. The whole number 1 is written as 1.0.
  EXPECT_EQ(written(Value::from_array(*Array::from_rows(1, 2, {Value::number(1), Value()}))),
            "{\n  \"t\": \"Array\",\n  \"v\": {\n    \"rows\": 1,\n    \"cols\": 2,\n    \"data\": [\n      {\n"
            "        \"t\": \"Number\",\n        \"v\": 1.0\n      },\n      {\n        \"t\": \"Empty\"\n      }\n"
            "    ]\n  }\n}");
  // A number the reader would refuse is never written.
  EXPECT_EQ(written(Value::number(std::numeric_limits<double>::quiet_NaN())),
            "error: the value of `v` in a Value record is not a finite number");
}

// A value reads from an object with its keys in either order or from the list [kind, value]; an
// unknown key such as "x" is passed over. When "v" comes first its kind is not known yet, so the
// same bad value gives another error text and column than when "t" leads. The cap of 17179869184
// values is 1048576 rows times 16384 columns. In both oversized cases the product is 2^64, which
// wraps to 0 in 64 bits and would then match the empty data list.
TEST(JsonCells, ValueReading) {
  // Each text and the value written again, or the error.
  expect_each(read_back<Value>, {
      {"{\"v\": 3, \"t\": \"Number\"}", "{\n  \"t\": \"Number\",\n  \"v\": 3.0\n}"},
      {"{\"t\": \"Number\", \"v\": 3}", "{\n  \"t\": \"Number\",\n  \"v\": 3.0\n}"},
      {"{\"t\": \"Empty\"}", "{\n  \"t\": \"Empty\"\n}"},
      {"{\"t\": \"Empty\", \"v\": null}", "{\n  \"t\": \"Empty\"\n}"},
      {"[\"Empty\", null]", "{\n  \"t\": \"Empty\"\n}"},
      {"{\"t\": \"Bool\", \"x\": 1, \"v\": true}", "{\n  \"t\": \"Bool\",\n  \"v\": true\n}"},
      {"{\"t\": {\"Bool\": null}, \"v\": false}", "{\n  \"t\": \"Bool\",\n  \"v\": false\n}"},
      {"[\"Text\", \"x\"]", "{\n  \"t\": \"Text\",\n  \"v\": \"x\"\n}"},
      {"{\"t\": \"Error\", \"v\": {\"Div0\": null}}", "{\n  \"t\": \"Error\",\n  \"v\": \"Div0\"\n}"},
      {"{\"v\": {\"NA\": {}}, \"t\": \"Error\"}", "{\n  \"t\": \"Error\",\n  \"v\": \"NA\"\n}"},
      {"{\"v\": \"Ref\", \"t\": \"Error\"}", "{\n  \"t\": \"Error\",\n  \"v\": \"Ref\"\n}"},
      {"{\"v\": {\"rows\": 1, \"cols\": 1, \"data\": [[\"Bool\", true]]}, \"t\": \"Array\"}",
       "{\n  \"t\": \"Array\",\n  \"v\": {\n    \"rows\": 1,\n    \"cols\": 1,\n    \"data\": [\n      {\n"
       "        \"t\": \"Bool\",\n        \"v\": true\n      }\n    ]\n  }\n}"},
      {"{\"t\": \"Error\", \"v\": 1}", "expected value at line 1 column 21"},
      {"{\"v\": 1, \"t\": \"Error\"}", "invalid type: integer `1`, expected string or map at line 1 column 7"},
      {"{\"v\": {}, \"t\": \"Error\"}", "invalid value: map, expected map with a single key at line 1 column 8"},
      {"{\"v\": {\"NA\": null, \"Ref\": null}, \"t\": \"Error\"}",
       "invalid value: map, expected map with a single key at line 1 column 24"},
      {"{\"t\": \"Empty\", \"v\": 0}", "invalid type: integer `0`, expected unit variant Value::Empty at line 1 column 21"},
      {"{\"t\": \"Number\", \"v\": null}", "invalid type: null, expected f64 at line 1 column 25"},
      {"{\"t\": \"Number\"}", "missing field `v` at line 1 column 15"},
      {"{\"v\": 1}", "missing field `t` at line 1 column 8"},
      {"{}", "missing field `t` at line 1 column 2"},
      {"{\"t\": \"Bool\", \"t\": \"Bool\"}", "duplicate field `t` at line 1 column 17"},
      {"{\"v\": 1, \"v\": 2}", "duplicate field `v` at line 1 column 12"},
      {"{\"t\": \"number\"}",
       "unknown variant `number`, expected one of `Empty`, `Number`, `Text`, `Bool`, `Error`, `Array` at line 1 "
       "column 14"},
      {"{\"t\": \"Error\", \"v\": \"DIV0\"}",
       "unknown variant `DIV0`, expected one of `Null`, `Div0`, `Value`, `Ref`, `Name`, `Num`, `NA`, "
       "`GettingData`, `Spill`, `Calc`, `Circ` at line 1 column 26"},
      {"[]", "invalid length 0, expected adjacently tagged enum Value at line 1 column 2"},
      {"[\"Text\"]", "invalid length 1, expected adjacently tagged enum Value at line 1 column 8"},
      {"[\"Text\", \"a\", 1]", "trailing characters at line 1 column 15"},
      {"5", "invalid type: integer `5`, expected adjacently tagged enum Value at line 1 column 1"},
      {"{\"t\": \"Array\", \"v\": {\"rows\": 4294967296, \"cols\": 4294967296, \"data\": []}}",
       "invalid value: an array of 4294967296 rows and 4294967296 columns, expected at most 17179869184 values at "
       "line 1 column 72"},
      {"{\"t\": \"Array\", \"v\": {\"rows\": 9223372036854775808, \"cols\": 2, \"data\": []}}",
       "invalid value: an array of 9223372036854775808 rows and 2 columns, expected at most 17179869184 values at "
       "line 1 column 72"},
      // Every reader of an array takes element (r, c) at r * cols + c: a list
      // that does not fill the rectangle is refused, not read past its end.
      {"{\"t\": \"Array\", \"v\": {\"rows\": 2, \"cols\": 2, \"data\": []}}",
       "invalid length 0, expected 4 values for 2 rows and 2 columns at line 1 column 54"},
      {"{\"t\": \"Array\", \"v\": {\"rows\": 1, \"cols\": 1, \"data\": [{\"t\": \"Empty\"}, {\"t\": \"Empty\"}]}}",
       "invalid length 2, expected 1 values for 1 rows and 1 columns at line 1 column 84"},
  });
}

// Arrays inside arrays: each level opens three containers (the value, the
// array record, its data): 41 levels with the root and the leaf value make
// 125 containers, 42 levels make 128, one past the budget.
TEST(JsonCells, NestedArraysMeetTheDepthBudget) {
  // The two counts stand on either side of the limit, so a change in what counts as a container,
  // or in the limit itself, fails one of them.
  for (int levels : {41, 42}) {
    std::string text = "[";
    // Leaves three containers open per level; the next level goes in as the only element of this
    // one's data, which fits the 1 by 1 size.
    for (int i = 0; i < levels; ++i) text += "{\"t\": \"Array\", \"v\": {\"rows\": 1, \"cols\": 1, \"data\": [";
    text += "{\"t\": \"Empty\"}";
    // Closes the data list, the array record and the value of each level, innermost first. An
    // unbalanced text would fail for another reason than its depth.
    for (int i = 0; i < levels; ++i) text += "]}}";
    text += "]";
    auto v = read_json_document<std::vector<Value>>(text);
    if (levels == 41) {
      ASSERT_TRUE(v) << v.error().text();
      // The second reading takes the writer's own text, so a value accepted at this depth can also
      // be written out and read again without meeting the limit.
      EXPECT_EQ(*write_json_document(*v), *write_json_document(*read_json_document<std::vector<Value>>(*write_json_document(*v))));
    } else {
      ASSERT_FALSE(v);
      // The message alone is compared; where in the text the reader gave up is left open.
      EXPECT_EQ(v.error().message, "recursion limit exceeded");
    }
  }
}

TEST(JsonCells, CellAndFormula) {
  // The corners are row and column pairs counted from 0, so the range covers rows 0 and 1 of
  // columns 0 and 1. They come back in the text as "start" and "end".
  Cell c = Cell::from_formula(Formula::from_text("SUM(A1:A3)", RangeRef::from_corners(0, 0, 1, 1)));
  c.value = Value::number(6);
  c.style = 3;
  auto text = write_json_document(c);
  ASSERT_TRUE(text);
  // The full text is compared to pin the key order (value, formula, style) as well as the layout.
  EXPECT_EQ(*text,
            "{\n  \"value\": {\n    \"t\": \"Number\",\n    \"v\": 6.0\n  },\n  \"formula\": {\n    \"text\": "
            "\"SUM(A1:A3)\",\n    \"array\": {\n      \"start\": {\n        \"row\": 0,\n        \"col\": 0\n      },\n"
            "      \"end\": {\n        \"row\": 1,\n        \"col\": 1\n      }\n    }\n  },\n  \"style\": 3\n}");
  // Equality after reading covers the formula's range and the style too, which a look at the value
  // alone would miss.
  auto back = read_json_document<Cell>(*text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, c);

  // A null formula still has to be followed by a style: the object names the missing key, the list
  // its length. The short formula list [\"A1\"] is reported against Formula's two elements, not
  // against Cell's three.
  expect_read_errors<Cell>({
      {"{\"value\": [\"Empty\", null], \"formula\": null}", "missing field `style` at line 1 column 43"},
      {"[[\"Empty\", null], null]", "invalid length 2, expected struct Cell with 3 elements at line 1 column 23"},
      {"{\"value\": [\"Empty\", null], \"style\": 1, \"formula\": [\"A1\"]}",
       "invalid length 1, expected struct Formula with 2 elements at line 1 column 56"},
  });
  // The list form takes value, formula and style in the order they are written. A null formula
  // reads as no formula, and the style survives on a cell that has no value.
  auto style_only = read_json_document<Cell>("[[\"Empty\", null], null, 4]");
  ASSERT_TRUE(style_only);
  EXPECT_TRUE(style_only->value.is_empty());
  EXPECT_FALSE(style_only->formula);
  EXPECT_EQ(style_only->style, 4u);
}

TEST(JsonCells, CellStoreLayout) {
  CellStore store;
  // An empty store still writes both keys, since the reader refuses a text without "len".
  EXPECT_EQ(*write_json_document(store), "{\n  \"bands\": {},\n  \"len\": 0\n}");
  // A band holds 64 rows and its key is the row divided by 64: row 130 falls in band 2, row 63 in
  // band 0, row 64 in band 1 and row 640 in band 10. The row key inside a band stays the full
  // sheet row, not an offset.
  store.put(130, 2, Cell::from_value(Value::number(1)));  // C131
  store.put(63, 0, Cell::from_value(Value::number(2)));
  // A cell with a style and no value is stored and counted like the others; the length of 4
  // checked below includes it.
  store.put(64, 0, Cell::from_value(Value(), 5));
  store.put(640, 1, Cell::from_value(Value::boolean(false)));
  const std::string text = *write_json_document(store);
  EXPECT_NE(text.find("    \"2\": {\n      \"rows\": {\n        \"130\": {\n          \"2\": {\n            \"value\": "),
            std::string::npos)
      << text;
  // Rows 63 and 64 are neighbours on the sheet but lie on two sides of a band border.
  EXPECT_LT(text.find("\"0\": {\n      \"rows\": {\n        \"63\""), text.find("\"1\": {\n      \"rows\": {\n        \"64\""));
  // Bands in numeric order: 2 before 10.
  EXPECT_LT(text.find("    \"2\": {"), text.find("    \"10\": {"));
  // The closing brace in the pattern pins "len" as the last key of the record.
  EXPECT_NE(text.find("\n  \"len\": 4\n}"), std::string::npos);
  auto back = read_json_document<CellStore>(text);
  ASSERT_TRUE(back) << back.error().text();
  // Comparing texts covers the band and row order again after reading; the invariants are then
  // checked on the store itself.
  EXPECT_EQ(*write_json_document(*back), text);
  EXPECT_TRUE(back->check_invariants());
}

TEST(JsonCells, CellStoreReadingRepairsAndRefuses) {
  // The two cells differ only in their number, so the result shows which of two equal keys was
  // kept.
  const std::string num = "{\"value\": [\"Number\", 1], \"formula\": null, \"style\": 0}";
  const std::string two = "{\"value\": [\"Number\", 2], \"formula\": null, \"style\": 0}";
  struct Case {
    std::string json;
    std::string expect;  // the cells as "row,col=value;" or the error
  };
  // The stored "len" must be there and fit a u64, but its value is not relied on: 9 and
  // 18446744073709551615 are both accepted for a single cell. Keys are stricter: "007" and " 7"
  // are refused although both could be taken for 7. Row 1048576 and column 16384 are each one past
  // the last index, and row 1048576 stays refused even under band 16384, where the division by 64
  // would put it.
  const Case cases[] = {
      {"{\"bands\": {\"0\": {\"rows\": {\"7\": {\"0\": " + num + "}}}}, \"len\": 1}", "7,0=1;"},
      // A row under a foreign band is stored in its own band; len recounted.
      {"{\"bands\": {\"0\": {\"rows\": {\"200\": {\"1\": " + num + "}}}}, \"len\": 9}", "200,1=1;"},
      {"{\"bands\": {\"0\": [{\"7\": {\"0\": " + num + "}}]}, \"len\": 18446744073709551615}", "7,0=1;"},
      // The later of two equal row keys wins, whole.
      {"{\"bands\": {\"0\": {\"rows\": {\"7\": {\"0\": " + num + ", \"1\": " + num + "}, \"7\": {\"2\": " + two +
           "}}}}, \"len\": 2}",
       "7,2=2;"},
      // The later of two equal band keys wins, whole.
      {"{\"bands\": {\"1\": {\"rows\": {\"64\": {\"0\": " + num + "}}}, \"1\": {\"rows\": {\"65\": {\"0\": " + two +
           "}}}}, \"len\": 2}",
       "65,0=2;"},
      {"{\"bands\": {\"0\": {\"rows\": {\"007\": {}}}}, \"len\": 0}", "invalid number at line 1 column 29"},
      {"{\"bands\": {\"0\": {\"rows\": {\" 7\": {}}}}, \"len\": 0}",
       "invalid value: expected key to be a number in quotes at line 1 column 28"},
      {"{\"bands\": {\"16384\": {\"rows\": {\"1048576\": {}}}}, \"len\": 0}",
       "invalid value: integer `1048576`, expected a row index up to 1048575 at line 1 column 39"},
      {"{\"bands\": {\"0\": {\"rows\": {\"0\": {\"16384\": " + num + "}}}}, \"len\": 1}",
       "invalid value: integer `16384`, expected a column index up to 16383 at line 1 column 39"},
      {"{\"bands\": {\"0\": {}}, \"len\": 0}", "missing field `rows` at line 1 column 18"},
      {"{\"bands\": {}}", "missing field `len` at line 1 column 13"},
      {"{\"bands\": {}, \"len\": -1}", "invalid value: integer `-1`, expected u64 at line 1 column 23"},
      {"[{}]", "invalid length 1, expected struct CellStore with 2 elements at line 1 column 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto store = read_json_document<CellStore>(c.json);
    std::string got;
    if (!store) {
      // The full text with line and column is taken here, so these cases also pin the place an
      // error is reported at.
      got = store.error().text();
    } else {
      EXPECT_TRUE(store->check_invariants());
      // The walk covers the whole sheet, so a cell that landed in an unexpected row or column
      // shows up in the result instead of being missed.
      for (auto e : store->iter_range(RangeRef::whole_sheet())) {
        got += std::to_string(e.row) + "," + std::to_string(e.col) + "=" +
               std::to_string(int(e.cell.value.as_number())) + ";";
      }
      // Each cell adds one semicolon, so their number is the count of cells the walk found. The
      // store's length has to match that, whatever "len" said in the text.
      EXPECT_EQ(store->len(), std::size_t(std::count(got.begin(), got.end(), ';')));
    }
    EXPECT_EQ(got, c.expect);
  }
}

}  // namespace

}  // namespace tavix
