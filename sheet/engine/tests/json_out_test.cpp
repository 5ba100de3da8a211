// The indented JSON of the workbook file: cell errors, values and arrays
// written field by field in the file's layout.
#include "common/text/tests/expect_named_calls.h"
#include "sheet/engine/detail/json_out.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tavix {
namespace {

// Compares, down to spaces and line breaks, the text that JsonOut and the write functions append
// to a string owned by the test. The helper wraps one value in an object under the key "value", so
// its payload sits two levels deep, and depth must be back at 0 after the close. The other tests
// hand a writer a fresh JsonOut with no enclosing object, so that output begins at column zero.
std::string written(const Value& v) {
  std::string text;
  JsonOut out(text);
  out.open_object();
  // EXPECT, not ASSERT: a fatal gtest assertion returns without a value, which does not compile in
  // a function returning a string.
  EXPECT_TRUE(out.key("value"));
  EXPECT_TRUE(write_value_json(v, out));
  out.close_object();
  EXPECT_EQ(out.depth(), 0u);
  return text;
}

TEST(JsonOut, CellErrorsByTheirStoredNames) {
  const std::pair<CellError, const char*> cases[] = {
      {CellError::Null, "\"Null\""},          {CellError::Div0, "\"Div0\""},   {CellError::Value, "\"Value\""},
      {CellError::Ref, "\"Ref\""},            {CellError::Name, "\"Name\""},   {CellError::Num, "\"Num\""},
      {CellError::NA, "\"NA\""},              {CellError::GettingData, "\"GettingData\""},
      {CellError::Spill, "\"Spill\""},        {CellError::Calc, "\"Calc\""},   {CellError::Circ, "\"Circ\""},
  };
  for (const auto& [error, expect] : cases) {
    std::string text;
    // A new string and writer for each error, since the writer appends and the comparison covers
    // the whole text.
    JsonOut out(text);
    ASSERT_TRUE(write_cell_error(error, out));
    EXPECT_EQ(text, expect);  // kind 0 is a string, never the literal null
  }
}

TEST(JsonOut, ValuesInTheFileLayout) {
  const auto f = [&](const auto& value) { return written(value); };
  // Empty has only "t", while a number that is not finite keeps "t" as Number and puts null in
  // "v", as JSON has no infinity. The quote and line feed are escaped, but the three bytes of the
  // euro sign pass through unchanged.
  expect_named_calls<Value, const char*>(f, {
      {"empty: no payload", Value(), "{\n  \"value\": {\n    \"t\": \"Empty\"\n  }\n}"},
      {"whole number keeps .0", Value::number(5), "{\n  \"value\": {\n    \"t\": \"Number\",\n    \"v\": 5.0\n  }\n}"},
      {"shortest form", Value::number(0.1), "{\n  \"value\": {\n    \"t\": \"Number\",\n    \"v\": 0.1\n  }\n}"},
      {"not finite is null", Value::number(std::numeric_limits<double>::infinity()),
       "{\n  \"value\": {\n    \"t\": \"Number\",\n    \"v\": null\n  }\n}"},
      {"text escaped", Value::text_from_str("a\"b\n\xE2\x82\xAC"),
       "{\n  \"value\": {\n    \"t\": \"Text\",\n    \"v\": \"a\\\"b\\n\xE2\x82\xAC\"\n  }\n}"},
      {"boolean", Value::boolean(false), "{\n  \"value\": {\n    \"t\": \"Bool\",\n    \"v\": false\n  }\n}"},
      {"error", Value::error(CellError::Null), "{\n  \"value\": {\n    \"t\": \"Error\",\n    \"v\": \"Null\"\n  }\n}"},
  });
}

TEST(JsonOut, ArraysWriteRowsColsThenData) {
  // One row of two cells; the result is tested before it is dereferenced below.
  auto array = Array::from_rows(1, 2, {Value::number(1), Value::error(CellError::Div0)});
  ASSERT_TRUE(array);
  std::string text;
  JsonOut out(text);
  ASSERT_TRUE(write_array_json(*array, out));
  EXPECT_EQ(text,
            "{\n"
            "  \"rows\": 1,\n"
            "  \"cols\": 2,\n"
            "  \"data\": [\n"
            "    {\n"
            "      \"t\": \"Number\",\n"
            "      \"v\": 1.0\n"
            "    },\n"
            "    {\n"
            "      \"t\": \"Error\",\n"
            "      \"v\": \"Div0\"\n"
            "    }\n"
            "  ]\n"
            "}");
  // Inside a value, one level deeper; an array without data writes [].
  Array none;
  // Only a fragment is searched for: "rows" now has six spaces before it, against two when the
  // array is the outermost object.
  EXPECT_NE(written(Value::from_array(Array(*array))).find("\"t\": \"Array\",\n    \"v\": {\n      \"rows\": 1,"),
            std::string::npos);
  std::string empty_text;
  JsonOut empty_out(empty_text);
  // A default Array has 0 rows and 0 columns, and its empty brackets stay together on one line.
  ASSERT_TRUE(write_array_json(none, empty_out));
  EXPECT_EQ(empty_text, "{\n  \"rows\": 0,\n  \"cols\": 0,\n  \"data\": []\n}");
}

TEST(JsonOut, TextThatIsNotUtf8FailsInsteadOfWritingGarbage) {
  std::string text;
  JsonOut out(text);
  // The byte 0xFF never occurs in UTF-8, so the valid "a" before it does not save the text. The
  // failure comes back in the result, and error() is read only once the result is known to be a
  // failure.
  const auto got = write_value_json(Value::text_from_str("a\xFF"), out);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "text is not valid UTF-8");
}

}  // namespace
}  // namespace tavix
