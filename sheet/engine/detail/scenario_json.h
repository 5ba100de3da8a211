// The what-if scenario list as the one-line JSON text the workbook keeps in
// its hidden name "_sc_scenarios".
//
// Unlike the indented workbook file, this text has no white space at all:
//
//   [{"name":"Best","sheet":"Data","changing":"B2:B3","values":[1,2],"comment":""}]
//
// Every member is always written, an empty text as "". Strings are escaped
// as in the workbook file; numbers as there too (a float keeps ".0"). A value
// that the reader would refuse (a text that is not UTF-8, nesting deeper
// than the reader's limit) fails the write; the caller then keeps "[]".
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/engine/json.h"
#include "common/json/json_codec.h"

namespace tavix {

struct Scenario {
  std::string name;
  std::string sheet;     // the name of the sheet the scenario belongs to
  std::string changing;  // the changing cells as the scenario commands stored them
  std::vector<JsonValue> values;
  std::string comment;
  friend bool operator==(const Scenario&, const Scenario&) = default;
};

template <>
struct JsonRecord<Scenario> {
  static constexpr std::string_view name = "Scenario";
  template <class V, class R>
  static void fields(V& v, R& r) {
    v("name", r.name);
    v("sheet", r.sheet);
    v("changing", r.changing);
    v("values", r.values);
    v("comment", r.comment, JsonPresence::Defaulted);
  }
};

using CompactWrite = std::expected<void, std::string>;

// An object being written compactly: the buffer and whether a member has
// been written (the next one then starts with ",").
struct CompactObject {
  std::string& out;
  bool rest = false;
};

// The value in compact JSON. `depth` counts the arrays and objects the
// value is written inside, for the nesting bound of the workbook reader.
CompactWrite write_json_value_compact(const JsonValue& value, std::string& out, int depth = 0);

// `"key":"text"`, after "," when a member came before.
void write_compact_string_field(CompactObject& object, std::string_view key, std::string_view text);
// `"key":[v,...]`; fails as the value writer does.
CompactWrite write_compact_value_list_field(CompactObject& object, std::string_view key,
                                            std::span<const JsonValue> values);

// One scenario object, its members in record order.
CompactWrite write_scenario_json(const Scenario& scenario, std::string& out);
// "[", the scenarios separated by ",", "]"; stops at the first failure.
CompactWrite write_scenario_list_json(std::string& out, std::span<const Scenario> scenarios);

}  // namespace tavix
