// The indented JSON text of the workbook file, written field by field, and
// the writers of the cell values inside it.
//
// Layout: each member of an object or array on its own line, indented one
// level (two spaces) deeper than the line that opened it; ": " after a key;
// "," between members; a closer on its own line at its opener's
// indentation; an object or array without members as {} or []. Numbers in
// the shortest form that reads back to the same value (a whole number keeps
// ".0"), a number that is not finite as null; texts escaped as JSON needs.
//
// Writing fails only on a text that is not UTF-8 (it could not be read
// back); the failure names the problem and the text written so far must
// then be thrown away.
//
//   JsonOut out(text);
//   out.open_object();
//   out.key("value");  write_value_json(v, out);
//   out.close_object();
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/value.h"

namespace tavix {

using JsonWrite = std::expected<void, std::string>;

class JsonOut {
public:
  explicit JsonOut(std::string& text) : out_(text) {}

  void open_object() { open('{'); }
  void open_array() { open('['); }
  void close_object() { close('}'); }
  void close_array() { close(']'); }
  // Before a member of the open object: the separator, a line break, the
  // indentation, the key and ": ".
  JsonWrite key(std::string_view name);
  // Before an element of the open array: the separator, a line break and the
  // indentation.
  void element();

  JsonWrite string(std::string_view text);
  void number(double value);
  void integer(uint64_t value);
  void boolean(bool value);
  void null();

  // Objects and arrays open around the point of writing.
  std::size_t depth() const noexcept { return open_.size(); }

private:
  void open(char c);
  void close(char c);
  void next_line();

  std::string& out_;
  std::vector<bool> open_;  // per open object or array: has a member yet
};

// A cell error as its stored name in quotes ("Null", "Div0", ...): kind 0 is
// the string "Null", never the literal null.
JsonWrite write_cell_error(CellError error, JsonOut& out);

// An array value as {"rows": n, "cols": n, "data": [values]}, the values in
// their stored order in the value form below.
JsonWrite write_array_json(const Array& array, JsonOut& out);

// A value as {"t": kind, "v": payload}; "Empty" without "v".
JsonWrite write_value_json(const Value& value, JsonOut& out);

}  // namespace tavix
