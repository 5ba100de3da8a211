// The streaming writer of the workbook JSON form.
//
// Everything goes straight into one byte buffer, member by member, with no
// tree of JSON values in between. The layout is fixed, because saved files
// are compared byte for byte:
//  - a container opens with "{" or "["; each member or element starts on a
//    line of its own, indented two spaces per open container, after ",\n"
//    (or "\n" for the first); the closing bracket stands on its own line at
//    the container's indentation; an empty container is "{}" or "[]";
//  - a member is its key as a JSON string, ": " and its value; nested
//    containers open on the key's line;
//  - nothing follows the root's closing brace.
// Numbers: integers in decimal; 64-bit floats in the shortest digits that
// read back, plain for exponents -5..15 (an integral value with ".0"),
// else "d.ddde+N"; 32-bit floats likewise with 32-bit shortest digits and
// plain exponents -6..12. Strings: `\"`, `\\`, `\b \t \n \f \r`, other bytes
// below 0x20 as `\u00xx` (lower-case hex), every other byte as it is.
//
// A writer fails only on a value its reader would refuse (a required number
// that is not finite): the first failure is kept with the record and key it
// happened in, and the caller discards the unfinished text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

class JsonWriter {
public:
  JsonWriter() { out_.reserve(128); }

  // --- containers; every member or element goes through key()/element()
  void begin_object() {
    out_ += '{';
    open_.push_back(false);
  }
  void end_object() { close('}'); }
  void begin_array() {
    out_ += '[';
    open_.push_back(false);
  }
  void end_array() { close(']'); }
  // Separator, indentation, "\"key\": ".
  void key(std::string_view k);
  // Separator and indentation before an array element.
  void element() { separate(); }

  // --- scalars, written where they stand
  void null() { out_ += "null"; }
  void boolean(bool b) { out_ += b ? "true" : "false"; }
  void unsigned_int(uint64_t v);
  void signed_int(int64_t v);
  // Not finite: null (callers decide whether that is allowed).
  void f64(double v);
  void f32(float v);
  void string(std::string_view s);
  // Standard base64 with "=" padding, as a string.
  void bytes(std::span<const uint8_t> b);

  // --- failure
  // The record and key whose value is being written, for the message of a
  // failure; record writers set it before each member.
  void set_context(std::string_view record, std::string_view key) noexcept {
    record_ = record;
    key_ = key;
  }
  // Fails with "the value of `key` in a Record is not a finite number" for
  // the current context.
  void fail_not_finite();
  void fail(std::string message) {
    if (!failed_) {
      failed_ = true;
      error_ = std::move(message);
    }
  }
  bool failed() const noexcept { return failed_; }
  const std::string& error() const noexcept { return error_; }

  const std::string& text() const noexcept { return out_; }
  std::string take() { return std::move(out_); }

private:
  void separate() {
    if (open_.empty()) return;
    out_ += open_.back() ? ",\n" : "\n";
    open_.back() = true;
    out_.append(2 * open_.size(), ' ');
  }
  void close(char bracket) {
    const bool had = open_.back();
    open_.pop_back();
    if (had) {
      out_ += '\n';
      out_.append(2 * open_.size(), ' ');
    }
    out_ += bracket;
  }

  std::string out_;
  std::vector<bool> open_;  // per open container: has it a member yet
  std::string_view record_;
  std::string_view key_;
  bool failed_ = false;
  std::string error_;
};

// The pieces of the writer, for other users of the same forms.
void append_json_string(std::string& out, std::string_view s);
void append_f64(std::string& out, double v);
void append_f32(std::string& out, float v);
// The shortest digits of a double in plain notation (no exponent), an
// integral value with ".0": how error texts show a found float.
std::string plain_shortest_f64(double v);

}  // namespace tavix
