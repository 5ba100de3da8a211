// The pieces of the PDF file format that every PDF writer of the program
// shares: numbers, strings, dash arrays, run-length and deflate coding, and
// the object table, cross-reference section and trailer of a file built in
// memory in one piece.
//
// Nothing here fails: values that cannot be written are written as 0, and
// a stream that deflate cannot shrink is written as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// Numbers with at most three decimals, clamped to +-10,000,000; not finite
// is 0.
std::string pdf_number(float v);
// The same appended to `out`, and written at `p`, which has room for
// kPdfNumberRoom bytes (returns the end).
void pdf_number(std::string& out, float v);
inline constexpr size_t kPdfNumberRoom = 16;
char* pdf_number(char* p, float v);
void append_pdf_uint(std::string& out, uint64_t v);
// One byte inside "(...)": "(", ")" and "\" escaped, bytes above 126 as
// three octal digits.
void append_pdf_literal_byte(std::string& out, uint8_t b);
// An information-dictionary string: literal when all printable ASCII, else
// UTF-16BE hexadecimal with a byte-order mark; cut to 1024 characters.
// Bytes that start no well-formed UTF-8 character count as U+FFFD.
std::string pdf_text_string(std::string_view utf8_text);
// The same without the cut, for structure and outline texts.
std::string pdf_text_string_whole(std::string_view utf8_text);
// The operands of a dash array: up to 8 lengths; empty (solid) when a length
// is not finite or none is above 0.
std::string dash_array_text(std::span<const float> dash);
std::vector<uint8_t> run_length_encode(std::span<const uint8_t> in);
// zlib-wrapped deflate of the bytes (the FlateDecode filter's coding); empty
// when it cannot be made.
std::string pdf_deflate(std::string_view bytes, int level = 6);

// A PDF file built in memory: objects numbered from 1 by `reserve`, written
// in any order with `begin`/`end`, then `finish` appends the cross-reference
// section and the trailer. An object that was reserved but never written is
// listed as free.
//
// Compressed streams are deflated later, several at a time on the cores the
// process may use: the file keeps their place and writes them where they
// were given, so the bytes are the same whatever the number of threads.
class PdfFile {
 public:
  explicit PdfFile(std::string_view version = "1.7");
  uint64_t reserve() { return next_++; }
  uint64_t next_number() const { return next_; }
  // Starts object `number`; the caller writes its body into out().
  void begin(uint64_t number);
  void end() { out_ += "\nendobj\n"; }
  // A whole stream object: `dict` holds the entries besides /Length and
  // /Filter; with `compress` the data is deflated when that makes it
  // smaller.
  void stream(uint64_t number, std::string_view dict, std::string_view data, bool compress);
  // The same, keeping the caller's data rather than a copy of it.
  void stream_taking(uint64_t number, std::string_view dict, std::string&& data, bool compress);
  // The text written since the last stream given for compression.
  std::string& out() { return out_; }
  // Appends the cross-reference section and the trailer (`trailer` holds the
  // entries besides /Size) and returns the file.
  std::string finish(std::string_view trailer);

 private:
  struct Pending {
    size_t piece = 0;  // where the object goes among `pieces_`
    uint64_t number = 0;
    std::string dict, data;
  };
  // Where an object starts: a piece and an offset inside it.
  struct Place {
    size_t piece = 0;
    size_t offset = 0;
    bool written = false;
  };
  void settle();
  void write_stream(std::string& out, std::string_view dict, std::string_view body, bool deflated);

  std::string out_;                 // the piece being written
  std::vector<std::string> pieces_;  // the pieces before it
  std::vector<Pending> pending_;
  size_t pending_bytes_ = 0;
  std::vector<Place> offsets_{Place{}};
  uint64_t next_ = 1;
};

}  // namespace tavix
