/*
 * Appends compact JSON, with no spaces or line breaks of its own, to a string the caller owns. A
 * list of scenarios goes out one scenario at a time; the key table of `JsonRecord<Scenario>`
 * drives `CompactMemberWriter`, which passes each member to the field writer for its type, and
 * generic values recurse through `write_json_value_compact`. The first failure stops the work and
 * comes back in `CompactWrite`. Text appended before it stays in `out`, so a caller must drop the
 * string, or cut it back, after an error.
 */
#include "sheet/engine/detail/scenario_json.h"

#include <charconv>
#include <cmath>

#include "common/text/utf8.h"
#include "common/json/json_write.h"

namespace tavix {

namespace {

// Deeper values are refused by the workbook JSON reader, so they are never
// written.
constexpr int kMaxDepth = 128;

// The check comes before the append, so a refused text adds nothing, not even an opening quote.
CompactWrite put_string(std::string& out, std::string_view s) {
  if (!utf8::is_well_formed(s)) return std::unexpected(std::string("text is not valid UTF-8"));
  append_json_string(out, s);
  return {};
}

template <class I>
void put_integer(std::string& out, I v) {
  // The longest 64-bit values, such as -9223372036854775808, take 20 characters, so `to_chars`
  // cannot run out of room and its error code needs no test.
  char buf[24];
  out.append(buf, std::size_t(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
}

// `rest` is false until the first key is written, so a comma precedes each later key but not the
// first. The braces are the caller's job.
void put_key(CompactObject& object, std::string_view key) {
  if (object.rest) object.out += ',';
  object.rest = true;
  append_json_string(object.out, key);
  object.out += ':';
}

// Writes each member of the scenario's key table by its type.
struct CompactMemberWriter {
  CompactObject& object;
  // Starts as success and keeps the first failure; both overloads test it, so later members add
  // nothing after an error.
  CompactWrite result{};

  void operator()(std::string_view key, const std::string& text, JsonPresence = JsonPresence::Required) {
    if (result) write_compact_string_field(object, key, text);
  }
  void operator()(std::string_view key, const std::vector<JsonValue>& values, JsonPresence = JsonPresence::Required) {
    if (result) result = write_compact_value_list_field(object, key, values);
  }
};

}  // namespace

CompactWrite write_json_value_compact(const JsonValue& value, std::string& out, int depth) {
  // Depth 128 is still written and 129 is refused. The test runs for scalars too, so a number
  // inside 129 nested arrays fails when the outermost array starts at depth 0.
  if (depth > kMaxDepth) return std::unexpected(std::string("recursion limit exceeded"));
  switch (value.type()) {
    case JsonValue::value_t::null:
    case JsonValue::value_t::discarded: out += "null"; return {};
    case JsonValue::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return {};
    case JsonValue::value_t::number_integer: put_integer(out, value.get<int64_t>()); return {};
    // Unsigned numbers keep their own case because those above the `int64_t` maximum would turn
    // negative if read as signed.
    case JsonValue::value_t::number_unsigned: put_integer(out, value.get<uint64_t>()); return {};
    case JsonValue::value_t::number_float: append_f64(out, value.get<double>()); return {};
    case JsonValue::value_t::string: return put_string(out, value.get_ref<const std::string&>());
    case JsonValue::value_t::binary: return std::unexpected(std::string("binary data has no JSON form"));
    case JsonValue::value_t::array: {
      out += '[';
      bool first = true;
      for (const JsonValue& e : value) {
        if (!first) out += ',';
        first = false;
        if (auto w = write_json_value_compact(e, out, depth + 1); !w) return w;
      }
      out += ']';
      return {};
    }
    case JsonValue::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [k, e] : value.items()) {
        if (!first) out += ',';
        first = false;
        // Keys pass the same UTF-8 check as string values.
        if (auto w = put_string(out, k); !w) return w;
        out += ':';
        if (auto w = write_json_value_compact(e, out, depth + 1); !w) return w;
      }
      out += '}';
      return {};
    }
  }
  return {};
}

void write_compact_string_field(CompactObject& object, std::string_view key, std::string_view text) {
  put_key(object, key);
  append_json_string(object.out, text);
}

CompactWrite write_compact_value_list_field(CompactObject& object, std::string_view key,
                                            std::span<const JsonValue> values) {
  put_key(object, key);
  object.out += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) object.out += ',';
    // Elements start at depth 1 because the list around them is already one level.
    if (auto w = write_json_value_compact(values[i], object.out, 1); !w) return w;
  }
  object.out += ']';
  return {};
}

CompactWrite write_scenario_json(const Scenario& scenario, std::string& out) {
  out += '{';
  CompactObject object{out};
  CompactMemberWriter writer{object};
  JsonRecord<Scenario>::fields(writer, scenario);
  // The member calls return nothing, so a failure shows only here, before the closing brace is
  // added.
  if (!writer.result) return writer.result;
  out += '}';
  return {};
}

CompactWrite write_scenario_list_json(std::string& out, std::span<const Scenario> scenarios) {
  out += '[';
  for (std::size_t i = 0; i < scenarios.size(); ++i) {
    if (i > 0) out += ',';
    if (auto w = write_scenario_json(scenarios[i], out); !w) return w;
  }
  out += ']';
  return {};
}

}  // namespace tavix
