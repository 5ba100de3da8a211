// The pull reader of the workbook JSON form.
//
// One pass over the bytes of the whole file, no tree: the record readers
// (json_codec.h) ask for the next token they expect and fill the model
// straight from it. The reader is strict about syntax (RFC 8259: white space
// is space, tab, line feed and carriage return only; no comments, no BOM, no
// trailing comma) and reports the first fault as one message with its line
// and byte column, which the open command shows to the user unchanged.
//
// Depth: every array or object entered through `begin_object` or
// `begin_array` takes one level of a budget of 128; entering one with a
// single level left fails with "recursion limit exceeded", so at most 127
// containers nest. The containers open at a time live on an explicit stack
// here, and `skip_value` walks a skipped value (the value of a key outside a
// record's table) iteratively and without budget: no depth of the input
// ever reaches the C++ stack. The record readers recurse along the model's
// records only, which the budget bounds.
//
// Positions: lines count from 1, separated by line feeds only; the column
// counts bytes from the line's start. A syntax error points at the
// offending byte; an error at the end of the input just past the last byte
// of the last line (column 0 for an empty input). An error about a value
// points at the last byte taken: the value's last byte, the opening bracket
// of a container, the closing brace or bracket of a record.
//
// After the first error every call fails at once and the error stays as it
// was first reported.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

struct JsonReadError {
  std::string message;
  uint64_t line = 1;
  uint64_t column = 0;

  // The message followed by " at line L column C".
  std::string text() const;
};

// What the next value is, from its first byte.
enum class JsonToken : uint8_t { Null, Bool, Number, String, Array, Object, End, Invalid };

// A JSON number as read: a non-negative integer that fits 64 bits, a
// negative one that fits 64 signed bits, or any other number as the nearest
// double (an integer beyond 64 bits included, and -0).
struct JsonNumber {
  enum class Form : uint8_t { Unsigned, Negative, Float };
  Form form = Form::Unsigned;
  uint64_t u = 0;
  int64_t i = 0;
  double f = 0;

  double as_double() const noexcept {
    return form == Form::Unsigned ? double(u) : form == Form::Negative ? double(i) : f;
  }
};

class JsonReader {
public:
  static constexpr int kDepthBudget = 128;

  explicit JsonReader(std::string_view input) noexcept : in_(input) {}
  // A reader whose containers may nest `depth_budget - 1` deep.
  JsonReader(std::string_view input, int depth_budget) noexcept : in_(input), remaining_(depth_budget) {}

  bool failed() const noexcept { return failed_; }
  const JsonReadError& error() const noexcept { return error_; }

  // Skips white space and tells what the next byte starts.
  JsonToken peek() noexcept {
    // Nearly every value starts right where the reader stands (a separator
    // and its white space already taken).
    if (pos_ < in_.size()) [[likely]] {
      const char c = in_[pos_];
      if (!is_ws(c)) return kTokenOf[static_cast<unsigned char>(c)];
    }
    return peek_past_ws();
  }

  // --- containers
  // Takes "{" (the caller peeked Object) and one level of the budget.
  bool begin_object();
  // The next member's key, its ":" taken; false at the closing brace (taken,
  // level given back) or on an error. The key stays valid until the next
  // call that reads a string.
  bool next_key(std::string_view& key);
  // Takes "[" (the caller peeked Array) and one level of the budget.
  bool begin_array();
  // True when another element follows (its separator taken); false at the
  // closing bracket (taken, level given back) or on an error.
  bool next_element() {
    // The steps of nearly every array, in line: the first element, a comma
    // with at most one byte of white space after it, the closing bracket.
    // Anything else, white space before them included, is read by
    // next_element_rest from the same place.
    if (!failed_ && !stack_.empty() && pos_ + 2 < in_.size()) [[likely]] {
      Frame& f = stack_.back();
      const char* const d = in_.data() + pos_;
      if (d[0] == ']') {
        leave();
        return false;
      }
      if (!f.has_items) {
        if (!is_ws(d[0])) {
          f.has_items = true;
          return true;
        }
      } else if (d[0] == ',') {
        const std::size_t skip = is_ws(d[1]) ? 2 : 1;
        const char c = d[skip];
        if (!is_ws(c) && c != ']') {
          pos_ += skip;
          return true;
        }
      }
    }
    return next_element_rest();
  }
  // The end of an array that must end here (a record's array form, a pair):
  // "]" is taken, anything else is "trailing characters" ("trailing comma"
  // when only a comma comes before the bracket).
  bool end_array_exact();
  // A member of the object just opened whose key is a numeric map key: the
  // key must be the decimal text of a u32. False at "}" or on an error.
  bool next_numeric_key(uint32_t& key);
  // The one member of an enumeration's object form, "{" already taken: the
  // variant's name (a string, else "expected value") and its ":".
  bool variant_key(std::string_view& key);
  // After the variant's data: the "}" that must follow ("expected value"
  // for a second member).
  bool end_variant();

  // --- scalars (the caller peeked the matching token)
  bool read_null();
  bool read_bool(bool& out);
  bool read_number(JsonNumber& out);
  // The string's contents, unescaped; valid until the next string read.
  bool read_string(std::string_view& out);
  // Skips one whole value of any kind and depth, checking its syntax only.
  bool skip_value();
  // Reads or skips the next value and fails with "invalid type: F,
  // expected <expected>", F describing what was found. Always false.
  bool fail_invalid_type(std::string_view expected);
  // The description of the next value for an error text ("null", "boolean
  // `true`", "integer `5`", "floating point `2.0`", "string \"x\"",
  // "sequence", "map"), the value taken (a container's bracket only); empty
  // after a syntax error.
  std::string describe_next();

  // --- errors; each returns false
  // At the next unread byte (its column), or at the end of the input.
  bool fail_syntax(std::string_view message);
  // Past the separator of the next entry of the open object, at its key's
  // opening quote; false at the closing brace (the object is left) or on
  // an error.
  bool at_next_key();
  // At the last byte taken.
  bool fail_value(std::string_view message);
  // At a given byte.
  bool fail_at(std::size_t offset, std::string_view message);

  // Offset of the next unread byte; offset of the last byte of the last key.
  std::size_t offset() const noexcept { return pos_; }
  std::size_t key_end() const noexcept { return key_end_; }
  // Moves to an offset inside the input (to read a value held back earlier);
  // the container stack must be as it was there.
  void seek(std::size_t offset) noexcept { pos_ = offset; }
  std::string_view input() const noexcept { return in_; }
  // True when only white space is left.
  bool at_end() noexcept { return peek() == JsonToken::End; }

private:
  // The token each first byte starts.
  static constexpr std::array<JsonToken, 256> kTokenOf = [] {
    std::array<JsonToken, 256> t{};
    t.fill(JsonToken::Invalid);
    t['n'] = JsonToken::Null;
    t['t'] = t['f'] = JsonToken::Bool;
    t['"'] = JsonToken::String;
    t['['] = JsonToken::Array;
    t['{'] = JsonToken::Object;
    t['-'] = JsonToken::Number;
    for (int c = '0'; c <= '9'; ++c) t[std::size_t(c)] = JsonToken::Number;
    return t;
  }();
  JsonToken peek_past_ws() noexcept;
  struct Frame {
    bool object;
    bool has_items;
  };
  // Space, tab, line feed or carriage return.
  static bool is_ws(char c) noexcept {
    constexpr uint64_t kWs = uint64_t(1) << ' ' | uint64_t(1) << '\t' | uint64_t(1) << '\n' | uint64_t(1) << '\r';
    const auto u = static_cast<unsigned char>(c);
    return u <= ' ' && (kWs >> u & 1) != 0;
  }
  bool next_element_rest();
  static std::size_t skip_ws_from(const char* data, std::size_t p, std::size_t n) noexcept;
  void skip_ws() noexcept {
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') break;
      ++pos_;
    }
  }
  bool enter(bool object);
  // Steps past the closing bracket of the innermost object or array.
  void leave() noexcept {
    ++pos_;
    stack_.pop_back();
    ++remaining_;
  }
  // Reads the `:` after a key; the object then has an item.
  bool end_key();
  bool parse_string_body(std::string_view& out);
  bool parse_literal(std::string_view word);
  bool parse_number(JsonNumber& out);
  bool eof_error(bool object) { return fail_syntax(object ? "EOF while parsing an object" : "EOF while parsing a list"); }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::size_t key_end_ = 0;
  int remaining_ = kDepthBudget;
  std::vector<Frame> stack_;
  std::string scratch_;
  bool failed_ = false;
  JsonReadError error_;
};

// The text of a found number in error messages: integers in decimal, floats
// in the shortest decimal that reads back, without exponent, an integral one
// with ".0" ("floating point `2.0`").
std::string describe_json_number(const JsonNumber& n);

// A found text in error messages: between double quotes, a double quote and
// a backslash after a backslash, tab, line feed and carriage return as \t,
// \n, \r, and other control and non-printing characters as \u{hex} in
// lower-case hex ("string \"a\u{1}b\"" is `string ` plus this).
void append_described_string(std::string& out, std::string_view s);

}  // namespace tavix
