/*
 * Turns values into PDF syntax and assembles a whole PDF file in memory. The free functions append
 * or return text for numbers, strings, dash arrays and packed data, and the file class uses some
 * of them to write its objects. Plain objects go straight into an open text buffer, while a stream
 * worth compressing closes that buffer and takes an empty slot in an ordered list of pieces.
 * Packing fills those slots later, so object positions are kept as a piece and an offset within
 * it. Finishing packs what is left, joins the pieces in order and only then works out absolute
 * offsets for the cross-reference table.
 */
#include "common/pdf/pdf_syntax.h"

#include "common/memory/cores.h"
#include "common/text/utf8.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tavix {

namespace {

bool finite(float v) { return std::isfinite(v); }

// The code points of UTF-8 text, a malformed byte as U+FFFD; at most
// `limit` of them.
std::u32string code_points(std::string_view s, size_t limit) {
  std::u32string out;
  for (size_t i = 0; i < s.size() && out.size() < limit;) {
    const utf8::Decoded d = utf8::decode_or_replacement(s, i);
    out.push_back(d.code);
    i += d.length;
  }
  return out;
}

// The limit counts code points, not bytes. One character outside 32 to 126 sends the whole text to
// the hexadecimal form, so control characters never reach the literal one.
std::string text_string(std::string_view utf8_text, size_t limit) {
  const std::u32string chars = code_points(utf8_text, limit);
  const bool plain = std::all_of(chars.begin(), chars.end(), [](char32_t c) { return c >= 32 && c <= 126; });
  std::string out;
  if (plain) {
    out += '(';
    for (char32_t c : chars) append_pdf_literal_byte(out, static_cast<uint8_t>(c));
    out += ')';
    return out;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto unit = [&](uint32_t u) {
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xF];
  };
  out += "<FEFF";
  for (char32_t c : chars) {
    if (c >= 0x10000) {
      // UTF-16 needs a surrogate pair here: U+1F600 gives v = 0xF600, whose upper bits 0x3D make
      // D83D and lower ten bits 0x200 make DE00.
      const uint32_t v = c - 0x10000;
      unit(0xD800 + (v >> 10));
      unit(0xDC00 + (v & 0x3FF));
    } else {
      unit(c);
    }
  }
  out += '>';
  return out;
}

}  // namespace

char* pdf_number(char* p, float v) {
  if (!finite(v)) v = 0;
  // Clamping comes before scaling so that the product fits int64_t. It also bounds the text to a
  // sign, 8 digits, a point and 3 decimals, 13 bytes, within kPdfNumberRoom.
  v = std::clamp(v, -10'000'000.0f, 10'000'000.0f);
  // Working in whole thousandths keeps exponents out of the text: 12.5 becomes 12500, then "12"
  // and ".5". The sign is taken after rounding, so -0.0004 is written "0", not "-0".
  const auto scaled = static_cast<int64_t>(std::round(v * 1000.0f));
  if (scaled < 0) *p++ = '-';
  const uint64_t mag = static_cast<uint64_t>(scaled < 0 ? -scaled : scaled);
  p = std::to_chars(p, p + 12, mag / 1000).ptr;  // at most 8 digits
  const uint64_t frac = mag % 1000;
  if (frac == 0) return p;
  char digits[4] = {'.', static_cast<char>('0' + frac / 100), static_cast<char>('0' + frac / 10 % 10),
                    static_cast<char>('0' + frac % 10)};
  size_t n = 4;
  while (digits[n - 1] == '0') --n;
  std::memcpy(p, digits, n);
  return p + n;
}

void pdf_number(std::string& out, float v) {
  char buf[kPdfNumberRoom];
  out.append(buf, static_cast<size_t>(pdf_number(buf, v) - buf));
}

std::string pdf_number(float v) {
  std::string out;
  pdf_number(out, v);
  return out;
}

void append_pdf_uint(std::string& out, uint64_t v) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

void append_pdf_literal_byte(std::string& out, uint8_t b) {
  if (b == '(' || b == ')' || b == '\\') {
    out += '\\';
    out += static_cast<char>(b);
  } else if (b > 126) {
    // Always three octal digits, so a digit that follows in the text cannot be read as part of the
    // escape: byte 233 becomes \351.
    out += '\\';
    out += static_cast<char>('0' + (b >> 6));
    out += static_cast<char>('0' + ((b >> 3) & 7));
    out += static_cast<char>('0' + (b & 7));
  } else {
    out += static_cast<char>(b);
  }
}

std::string pdf_text_string(std::string_view utf8_text) { return text_string(utf8_text, 1024); }

// Each code point takes at least one byte, so the byte count as limit never cuts.
std::string pdf_text_string_whole(std::string_view utf8_text) { return text_string(utf8_text, utf8_text.size()); }

std::string dash_array_text(std::span<const float> dash) {
  const size_t n = std::min<size_t>(dash.size(), 8);
  bool any_positive = false;
  for (size_t i = 0; i < n; ++i) {
    if (!finite(dash[i])) return {};
    const float len = std::min(std::max(dash[i], 0.0f), 10'000'000.0f);
    // The same rounding as pdf_number: a length of 0.0004 would be written "0", so it does not
    // count as positive.
    if (std::round(len * 1000.0f) > 0) any_positive = true;
  }
  if (!any_positive) return {};
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) out += ' ';
    pdf_number(out, std::max(dash[i], 0.0f));
  }
  return out;
}

std::vector<uint8_t> run_length_encode(std::span<const uint8_t> in) {
  std::vector<uint8_t> out;
  out.reserve(in.size() / 2 + 16);
  const size_t n = in.size();
  size_t i = 0;
  while (i < n) {
    if (i + 1 < n && in[i] == in[i + 1]) {
      size_t run = 2;
      while (run < 128 && i + run < n && in[i + run] == in[i]) ++run;
      // A run of 2 to 128 equal bytes gets a length byte from 255 down to 129, a literal stretch
      // of 1 to 128 bytes gets 0 to 127. That leaves 128 free as the end mark. "AABC" becomes 255
      // A, 1 B C, 128.
      out.push_back(static_cast<uint8_t>(257 - run));
      out.push_back(in[i]);
      i += run;
      continue;
    }
    // A literal stretch stops before three equal bytes, which a run codes
    // more tightly; two equal bytes inside a stretch cost less as literals.
    size_t j = i;
    while (j < n && j - i < 128) {
      if (j + 2 < n && in[j] == in[j + 1] && in[j] == in[j + 2]) break;
      ++j;
    }
    if (j == i) j = i + 1;
    out.push_back(static_cast<uint8_t>(j - i - 1));
    out.insert(out.end(), in.begin() + static_cast<ptrdiff_t>(i), in.begin() + static_cast<ptrdiff_t>(j));
    i = j;
  }
  out.push_back(128);
  return out;
}

std::string pdf_deflate(std::string_view bytes, int level) {
  // uLong has 32 bits on some platforms, where the casts below would cut a longer size.
  if (bytes.size() > 0xFFFF'FFFFull) return {};
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), std::clamp(level, 1, 9)) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

namespace {

// Pending streams are deflated once they hold this much, so a file of
// large pictures does not keep them all unpacked.
constexpr size_t kMaxPendingBytes = 64u << 20;
// Below this much data a thread costs more than it saves.
constexpr size_t kBytesPerThread = 64u << 10;

}  // namespace

PdfFile::PdfFile(std::string_view version) {
  out_ = "%PDF-";
  out_ += version;
  out_ += "\n%\xE2\xE3\xCF\xD3\n";
}

void PdfFile::begin(uint64_t number) {
  if (offsets_.size() <= number) offsets_.resize(number + 1);
  if (next_ <= number) next_ = number + 1;
  // out_ will become the piece at index pieces_.size() when it is closed, so that index is already
  // right.
  offsets_[number] = Place{pieces_.size(), out_.size(), true};
  append_pdf_uint(out_, number);
  out_ += " 0 obj\n";
}

void PdfFile::write_stream(std::string& out, std::string_view dict, std::string_view body, bool deflated) {
  out += "<< ";
  out += dict;
  if (!dict.empty()) out += ' ';
  if (deflated) out += "/Filter /FlateDecode ";
  out += "/Length ";
  // The length covers the body alone, not the line feed written before "endstream".
  append_pdf_uint(out, body.size());
  out += " >>\nstream\n";
  out += body;
  out += "\nendstream\nendobj\n";
}

void PdfFile::stream(uint64_t number, std::string_view dict, std::string_view data, bool compress) {
  if (compress && data.size() > 32) {
    stream_taking(number, dict, std::string(data), compress);
    return;
  }
  begin(number);
  write_stream(out_, dict, data, false);
}

void PdfFile::stream_taking(uint64_t number, std::string_view dict, std::string&& data, bool compress) {
  if (!compress || data.size() <= 32) {
    // Passing false here keeps the two stream methods from calling each other without end.
    stream(number, dict, std::string_view(data), false);
    return;
  }
  // The object gets a piece of its own, filled when it is deflated.
  if (offsets_.size() <= number) offsets_.resize(number + 1);
  if (next_ <= number) next_ = number + 1;
  pieces_.push_back(std::move(out_));
  out_.clear();
  offsets_[number] = Place{pieces_.size(), 0, true};
  pending_bytes_ += data.size();
  // With out_ just pushed, pieces_.size() is the index of the empty piece added on the next line.
  // The size is added to pending_bytes_ above because the data is moved away here.
  pending_.push_back(Pending{pieces_.size(), number, std::string(dict), std::move(data)});
  pieces_.emplace_back();
  if (pending_bytes_ >= kMaxPendingBytes) settle();
}

void PdfFile::settle() {
  if (pending_.empty()) return;
  const auto pack = [this](Pending& p) {
    std::string packed = pdf_deflate(p.data);
    const bool deflated = !packed.empty() && packed.size() < p.data.size();
    std::string& piece = pieces_[p.piece];
    append_pdf_uint(piece, p.number);
    piece += " 0 obj\n";
    write_stream(piece, p.dict, deflated ? std::string_view(packed) : std::string_view(p.data), deflated);
    // Drops the unpacked data as soon as its piece is written, rather than after the whole batch.
    p = Pending{};
  };
  // Every stream fills only its own piece.
  for_each_on_cores(pending_.size(), [&](size_t i) { pack(pending_[i]); },
                    std::max<size_t>(1, pending_bytes_ / kBytesPerThread));
  pending_.clear();
  pending_bytes_ = 0;
}

std::string PdfFile::finish(std::string_view trailer) {
  // Must come first: the starts summed below need the final length of each piece.
  settle();
  pieces_.push_back(std::move(out_));
  out_.clear();
  std::vector<uint64_t> starts(pieces_.size() + 1, 0);
  for (size_t i = 0; i < pieces_.size(); ++i) starts[i + 1] = starts[i] + pieces_[i].size();
  const uint64_t size = std::max<uint64_t>(next_, offsets_.size());
  offsets_.resize(size);
  std::string out;
  out.reserve(starts.back() + 64 + 20 * size);
  for (std::string& piece : pieces_) {
    out += piece;
    // Swapping with a temporary releases the piece's memory, which clear() need not do.
    std::string().swap(piece);
  }
  pieces_.clear();
  const uint64_t xref_offset = out.size();
  out += "xref\n0 ";
  append_pdf_uint(out, size);
  out += "\n0000000000 65535 f \n";
  for (uint64_t n = 1; n < size; ++n) {
    const Place& place = offsets_[n];
    const uint64_t offset = place.written ? starts[place.piece] + place.offset : 0;
    // The file header precedes every object, so 0 can only mean a number that was never written.
    if (offset == 0) {
      out += "0000000000 00001 f \n";
      continue;
    }
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, offset);
    const size_t len = static_cast<size_t>(res.ptr - buf);
    // Table entries have a fixed width of 20 bytes, so the offset is padded to ten digits: 15,
    // where the first object starts after a "1.7" header, becomes 0000000015.
    out.append(len < 10 ? 10 - len : 0, '0');
    out.append(buf, len);
    out += " 00000 n \n";
  }
  out += "trailer\n<< /Size ";
  append_pdf_uint(out, size);
  out += ' ';
  out += trailer;
  out += " >>\nstartxref\n";
  append_pdf_uint(out, xref_offset);
  out += "\n%%EOF\n";
  return out;
}

}  // namespace tavix
