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

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

namespace json_write_detail {
// ",\n" and enough spaces for 128 levels of indentation: a separator and
// its indentation are one append.
inline constexpr std::size_t kIndentRoom = 256;
inline constexpr auto kSeparators = [] {
  std::array<char, 2 + kIndentRoom> a{};
  a[0] = ',';
  a[1] = '\n';
  for (std::size_t i = 2; i < a.size(); ++i) a[i] = ' ';
  return a;
}();
}  // namespace json_write_detail

class JsonWriter {
public:
  JsonWriter() { grow_to(128); }
  // A writer that hands its text to `sink` in pieces of about `piece`
  // bytes as it goes (and the rest on `finish`), holding no more than one
  // piece: a large document is written to its file without its whole text
  // in memory. The pieces joined are the text the writer would hold. A
  // sink that returns false fails the writer.
  explicit JsonWriter(std::function<bool(std::string_view)> sink, std::size_t piece = std::size_t(4) << 20)
      : sink_(std::move(sink)) {
    grow_to(std::max<std::size_t>(piece, 128));
  }
  // Room for about `bytes` of text up front: a large workbook then grows
  // its buffer without copying it again and again. A writer with a sink
  // keeps its piece.
  void reserve(std::size_t bytes) {
    if (!sink_ && bytes > out_.size()) grow_to(bytes);
  }
  // A writer with a sink: hands over the text not handed over yet; false
  // when the writer has failed.
  bool finish() {
    hand_over();
    return !failed_;
  }

  // --- containers; every member or element goes through key()/element()
  void begin_object() {
    put('{');
    open_.push_back(false);
  }
  void end_object() { close('}'); }
  void begin_array() {
    put('[');
    open_.push_back(false);
  }
  void end_array() { close(']'); }
  // Separator, indentation, "\"key\": ".
  void key(std::string_view k);
  // Separator and indentation before an array element.
  void element() { separate(); }

  // --- scalars, written where they stand
  void null() { put("null", 4); }
  void boolean(bool b) { b ? put("true", 4) : put("false", 5); }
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
  // Fails with "the value of `key` in a Record record is not a finite
  // number" for the current context.
  void fail_not_finite();
  void fail(std::string message) {
    if (!failed_) {
      failed_ = true;
      error_ = std::move(message);
    }
  }
  bool failed() const noexcept { return failed_; }
  const std::string& error() const noexcept { return error_; }

  // The text written (with a sink, what has not been handed over yet).
  std::string_view text() const noexcept { return {out_.data(), len_}; }
  std::string take() {
    out_.resize(len_);
    len_ = 0;
    return std::move(out_);
  }

private:
  // The buffer's bytes past `len_` are room, not text: writes go straight
  // into it, and it grows (doubling) only when the room runs out.
  char* room(std::size_t n) {
    if (n > out_.size() - len_) make_room(n);
    char* p = out_.data() + len_;
    len_ += n;
    return p;
  }
  // A writer with a sink hands its text over first; the buffer grows only
  // for a single write larger than it.
  void make_room(std::size_t n) {
    if (sink_) {
      hand_over();
      if (n <= out_.size()) return;
    }
    grow_to(std::max(out_.size() * 2, len_ + n));
  }
  void hand_over();
  void put(char c) { *room(1) = c; }
  void put(const char* s, std::size_t n) {
    if (n) std::memcpy(room(n), s, n);
  }
  // ",\n" (or "\n" for the first item) and the indentation, in one copy.
  void separate() {
    if (open_.empty()) return;
    const bool later = open_.back();
    open_.back() = true;
    newline_indent(2 * open_.size(), later);
  }
  void newline_indent(std::size_t indent, bool comma) {
    if (indent <= json_write_detail::kIndentRoom) {
      put(json_write_detail::kSeparators.data() + (comma ? 0 : 1), indent + (comma ? 2 : 1));
      return;
    }
    if (comma) put(',');
    put('\n');
    std::memset(room(indent), ' ', indent);
  }
  void close(char bracket) {
    const bool had = open_.back();
    open_.pop_back();
    if (had) newline_indent(2 * open_.size(), false);
    put(bracket);
  }
  void put_string(std::string_view s);
  // The room is left as it is, not zeroed: every byte of it is written
  // before `take` makes it text, and zeroing a large buffer first would
  // touch every page of it twice.
  void grow_to(std::size_t size) {
    out_.resize_and_overwrite(size, [](char*, std::size_t n) { return n; });
    advise_large(out_.data(), out_.size());
  }
  // Asks for huge pages on a large buffer: a 200 MB text otherwise costs
  // some 50,000 page faults, which dominate its writing.
  static void advise_large(char* data, std::size_t size) noexcept;

  std::function<bool(std::string_view)> sink_;
  std::string out_;
  std::size_t len_ = 0;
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
