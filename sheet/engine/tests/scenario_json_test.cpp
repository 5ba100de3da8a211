// The compact scenario list: exact characters, separators, escaping, empty
// members, and values the reader would refuse.
#include "sheet/engine/detail/scenario_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavix {
namespace {

// Checks the JSON text written for scenario lists, both character by character and by parsing it
// back. The helper writes into an empty string and returns it, so a failed write is reported there
// and the caller still compares whatever text was produced. Single values also go straight to the
// compact value writer. Values it refuses are placed inside a list to show that the same error
// comes out of the list writer.
std::string list_text(const std::vector<Scenario>& list) {
  std::string out;
  auto w = write_scenario_list_json(out, list);
  EXPECT_TRUE(w.has_value()) << (w ? "" : w.error());
  return out;
}

TEST(ScenarioListJson, ExactText) {
  const Scenario best{"Best", "Data", "B2:B3", {1, 2}, ""};
  const Scenario worst{"Wo\"rst\\", "Data", "$B$2", {}, "low\ncase"};
  struct Case {
    std::vector<Scenario> list;
    std::string_view expected;
  };
  const Case cases[] = {
      {{}, "[]"},
      {{best}, R"([{"name":"Best","sheet":"Data","changing":"B2:B3","values":[1,2],"comment":""}])"},
      {{best, worst},
       R"([{"name":"Best","sheet":"Data","changing":"B2:B3","values":[1,2],"comment":""},)"
       R"({"name":"Wo\"rst\\","sheet":"Data","changing":"$B$2","values":[],"comment":"low\ncase"}])"},
      {{Scenario{"", "", "", {}, ""}}, R"([{"name":"","sheet":"","changing":"","values":[],"comment":""}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(list_text(c.list), c.expected);
  }
}

TEST(ScenarioListJson, ValueForms) {
  JsonValue nested = JsonValue::object();
  // Key b is set before a, yet the expected text has a first: keys come out sorted, not in the
  // order they were set.
  nested["b"] = JsonValue::array({true, nullptr});
  nested["a"] = "x\x1b";
  struct Case {
    JsonValue value;
    std::string_view expected;
  };
  // A double stays recognisable as one, so 1.0 keeps its point while the integer -3 has none. NaN
  // has no JSON form and becomes null. The control character 0x1b is escaped, but é stays as plain
  // UTF-8.
  const Case cases[] = {
      {JsonValue(1.0), "1.0"},
      {JsonValue(0.000001), "1e-6"},
      {JsonValue(1e16), "1e+16"},
      {JsonValue(-3), "-3"},
      {JsonValue(uint64_t{18446744073709551615u}), "18446744073709551615"},
      {JsonValue(std::numeric_limits<double>::quiet_NaN()), "null"},
      {JsonValue("é"), "\"é\""},
      {JsonValue(nullptr), "null"},
      {nested, R"({"a":"x\u001b","b":[true,null]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::string out;
    ASSERT_TRUE(write_json_value_compact(c.value, out).has_value());
    EXPECT_EQ(out, c.expected);
  }
}

TEST(ScenarioListJson, TextReadsBackAsJson) {
  const std::vector<Scenario> list{{"A", "S 1", "B2", {"t", 2.5, false, JsonValue::array({1})}, "c"},
                                   {"B", "S 1", "B3", {}, ""}};
  const JsonValue parsed = JsonValue::parse(list_text(list));
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[0]["values"], JsonValue::array({"t", 2.5, false, JsonValue::array({1})}));
  EXPECT_EQ(parsed[1]["comment"], "");
}

TEST(ScenarioListJson, RefusedValueStopsTheList) {
  JsonValue deep = JsonValue::array();
  // Each pass wraps the previous value in a one-element array, so the result is 201 arrays deep.
  for (int i = 0; i < 200; ++i) deep = JsonValue::array({std::move(deep)});
  struct Case {
    JsonValue value;
    std::string_view error;
  };
  const Case cases[] = {
      {JsonValue(std::string("\xff")), "text is not valid UTF-8"},
      {deep, "recursion limit exceeded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // The refused value sits in the second scenario, so the error has to surface after a valid
    // entry.
    const std::vector<Scenario> list{{"ok", "S", "A1", {1}, ""}, {"bad", "S", "A1", {c.value}, ""}};
    std::string out;
    auto w = write_scenario_list_json(out, list);
    ASSERT_FALSE(w.has_value());
    EXPECT_EQ(w.error(), c.error);
  }
}

}  // namespace
}  // namespace tavix
