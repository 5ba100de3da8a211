// Text basics: the helpers every text file shares, taking texts apart
// (LEFT, RIGHT, MID, LEN), changing letters (LOWER, UPPER, PROPER), TRIM,
// CLEAN, EXACT, the single-character functions and the identities.
//
// Case mapping is ICU's full mapping with the root locale: one character
// may become several (UPPER("ß") = "SS") and LOWER gives the final sigma at
// the end of a word. ASCII-only texts take a byte loop of their own, which
// gives the same result.
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cmath>
#include <string>

#include "sheet/core/char_codes.h"
#include "sheet/core/conventions.h"
#include "common/text/utf8.h"
#include "common/unicode/case_map.h"
#include "sheet/functions/detail/text_impl.h"
#include "sheet/functions/detail/text_pieces.h"

namespace tavix::text {

namespace {

// Windows-1252 codes 128..159 (the WHATWG index); the five codes the code
// page leaves unassigned stand for the C1 controls of the same number.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool is_ascii(std::string_view s) noexcept {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The full case mapping of a whole text by ICU (root locale, so no
// language's special rules).
std::string map_case(std::string_view s, bool upper) {
  std::string out;
  out.reserve(s.size());
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  const icu::StringPiece piece(s.data(), static_cast<int32_t>(s.size()));
  if (upper) {
    icu::CaseMap::utf8ToUpper("", 0, piece, sink, nullptr, status);
  } else {
    icu::CaseMap::utf8ToLower("", 0, piece, sink, nullptr, status);
  }
  // ICU copies ill-formed bytes unchanged and fails only on memory; keep
  // the text rather than lose it.
  if (U_FAILURE(status)) return std::string(s);
  return out;
}

// A letter for PROPER: ASCII letters, and from U+00AA on the characters
// with the Alphabetic property; U+0080..U+00A9 never.
bool is_proper_letter(char32_t c) noexcept {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (c < 0xAA || c >= kInvalidByteBase) return false;
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

// LEFT and RIGHT read num_chars the same way.
FnResult<size_t> num_chars_arg(Args args, size_t i) {
  TAVIX_TRY(x, arg_number_or(args, i, 1.0));
  return capped_count(x, 0.0, 1'000'000'000);
}

}  // namespace

// ---- Shared helpers ----------------------------------------------------------

Value text_result(std::string&& s) {
  if (s.size() > kMaxTextChars && utf8::count(s) > kMaxTextChars) {
    return Value::error(CellError::Value);
  }
  return Value::text(std::move(s));
}

Value text_result_copy(std::string_view s) {
  if (s.size() > kMaxTextChars && utf8::count(s) > kMaxTextChars) {
    return Value::error(CellError::Value);
  }
  return Value::text_from_str(s);
}

std::string& scratch_text() {
  thread_local std::string scratch;
  // A huge result once must not pin its buffer for the thread's life.
  if (scratch.capacity() > (size_t(1) << 20)) std::string().swap(scratch);
  scratch.clear();
  return scratch;
}

FnResult<std::string_view> text_arg(Args args, size_t i, std::string& storage) {
  if (i >= args.size()) return std::unexpected(CellError::Value);
  const Value& v = args[i].value;
  if (v.is_text()) return v.as_text();
  auto t = formula_plain_text(v);
  if (!t) return std::unexpected(t.error());
  storage = std::move(*t);
  return std::string_view(storage);
}

size_t byte_offset_of_char(std::string_view s, size_t n) noexcept {
  size_t pos = 0;
  while (n > 0 && pos < s.size()) {
    pos += static_cast<unsigned char>(s[pos]) < 0x80 ? 1 : utf8::decode(s, pos).length;
    --n;
  }
  return pos;
}

std::u32string decode_chars(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) out.push_back(next_code(s, i));
  return out;
}

void append_chars(std::string& out, std::u32string_view chars) {
  for (char32_t c : chars) {
    if (c >= kInvalidByteBase) {
      out.push_back(static_cast<char>(c - kInvalidByteBase));
    } else {
      utf8::append(out, c);
    }
  }
}

FnResult<size_t> capped_count(double x, double min, size_t cap) noexcept {
  if (std::isnan(x) || x < min) return std::unexpected(CellError::Value);
  if (x > 1e9) return cap;
  return static_cast<size_t>(std::trunc(x));
}

// ---- Taking texts apart ----------------------------------------------------------

Value fn_left(Args args, EvalContext&) {
  std::string storage;
  TAVIX_TRY(s, text_arg(args, 0, storage));
  TAVIX_TRY(n, num_chars_arg(args, 1));
  return text_result_copy(s.substr(0, byte_offset_of_char(s, n)));
}

Value fn_right(Args args, EvalContext&) {
  std::string storage;
  TAVIX_TRY(s, text_arg(args, 0, storage));
  TAVIX_TRY(n, num_chars_arg(args, 1));
  const size_t length = utf8::count(s);
  if (n >= length) return text_result_copy(s);
  return text_result_copy(s.substr(byte_offset_of_char(s, length - n)));
}

Value fn_mid(Args args, EvalContext&) {
  std::string storage;
  TAVIX_TRY(s, text_arg(args, 0, storage));
  TAVIX_TRY(start, arg_number(args, 1));
  TAVIX_TRY(start_index, capped_count(start, 1.0, 1'000'000'000));
  TAVIX_TRY(x, arg_number(args, 2));
  TAVIX_TRY(n, capped_count(x, 0.0, 1'000'000'000));
  const size_t from = byte_offset_of_char(s, start_index - 1);
  const std::string_view rest = s.substr(from);
  return text_result_copy(rest.substr(0, byte_offset_of_char(rest, n)));
}

Value fn_len(Args args, EvalContext&) {
  std::string storage;
  TAVIX_TRY(s, text_arg(args, 0, storage));
  return finish_result(static_cast<double>(utf8::count(s)));
}

// ---- Letters ------------------------------------------------------------------------

namespace {

// LOWER or UPPER (`upper`): an ASCII text through the scratch buffer, any
// other by the full case mapping.
Value changed_case(Args args, bool upper) {
  std::string storage;
  TAVIX_TRY(s, text_arg(args, 0, storage));
  if (is_ascii(s)) {
    std::string& out = scratch_text();
    out.append(s);
    const char first = upper ? 'a' : 'A';
    const char last = upper ? 'z' : 'Z';
    for (char& c : out) c = (c >= first && c <= last) ? char(c ^ 0x20) : c;
    return text_result_copy(out);
  }
  return text_result(map_case(s, upper));
}

}  // namespace

Value fn_lower(Args args, EvalContext&) { return changed_case(args, false); }

Value fn_upper(Args args, EvalContext&) { return changed_case(args, true); }

Value fn_proper(Args args, EvalContext&) {
  std::string storage;
  TAVIX_TRY(s, text_arg(args, 0, storage));
  std::string out;
  out.reserve(s.size());
  bool after_letter = false;
  for (size_t i = 0; i < s.size();) {
    const utf8::Decoded d = utf8::decode(s, i);
    const char32_t c = d.valid ? d.code : kInvalidByteBase + d.code;
    if (is_proper_letter(c)) {
      append_full_case(out, c, !after_letter);
      after_letter = true;
    } else {
      out.append(s.substr(i, d.length));
      after_letter = false;
    }
    i += d.length;
  }
  return text_result(std::move(out));
}

Value fn_trim(Args args, EvalContext&) {
  std::string storage;
  TAVIX_TRY(s, text_arg(args, 0, storage));
  std::string out;
  out.reserve(s.size());
  // Only U+0020 separates: tabs, line breaks and no-break spaces stay.
  size_t pos = 0;
  while (pos < s.size()) {
    const size_t space = s.find(' ', pos);
    const size_t end = space == std::string_view::npos ? s.size() : space;
    if (end > pos) {
      if (!out.empty()) out.push_back(' ');
      out.append(s.substr(pos, end - pos));
    }
    pos = end + 1;
  }
  return text_result(std::move(out));
}

Value fn_clean(Args args, EvalContext&) {
  std::string storage;
  TAVIX_TRY(s, text_arg(args, 0, storage));
  return text_result(remove_control_characters(s));
}

Value fn_exact(Args args, EvalContext&) {
  std::string a_storage, b_storage;
  TAVIX_TRY(a, text_arg(args, 0, a_storage));
  TAVIX_TRY(b, text_arg(args, 1, b_storage));
  return Value::boolean(a == b);
}

// ---- Single characters ----------------------------------------------------------------

namespace {

// The one-character text of code point c.
Value character_text(char32_t c) {
  std::string out;
  utf8::append(out, c);
  return text_result(std::move(out));
}

// The first character of argument 0's text; #VALUE! for an empty text.
FnResult<utf8::Decoded> first_character(Args args) {
  std::string storage;
  TAVIX_TRY(s, text_arg(args, 0, storage));
  if (s.empty()) return std::unexpected(CellError::Value);
  return utf8::decode(s, 0);
}

}  // namespace

Value fn_char(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  const double k = std::trunc(x);
  if (!(k >= 1 && k <= 255)) return Value::error(CellError::Value);
  const unsigned code = static_cast<unsigned>(k);
  const char32_t c = (code >= 128 && code <= 159) ? kWindows1252High[code - 128] : code;
  return character_text(c);
}

Value fn_code(Args args, EvalContext&) {
  TAVIX_TRY(d, first_character(args));
  if (!d.valid) return finish_result(63.0);
  const char32_t c = d.code;
  if (c <= 0x7F || (c >= 0xA0 && c <= 0xFF)) return finish_result(static_cast<double>(c));
  for (unsigned i = 0; i < 32; ++i) {
    if (kWindows1252High[i] == c) return finish_result(static_cast<double>(128 + i));
  }
  return finish_result(63.0);  // "?": no Windows-1252 code
}

Value fn_unichar(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  const double k = std::trunc(x);
  if (!(k >= 1 && k <= 0x10FFFF)) return Value::error(CellError::Value);
  const char32_t c = static_cast<char32_t>(k);
  if (c >= 0xD800 && c <= 0xDFFF) return Value::error(CellError::NA);
  return character_text(c);
}

Value fn_unicode(Args args, EvalContext&) {
  TAVIX_TRY(d, first_character(args));
  // A byte that starts no character has no code point: it reads as the
  // replacement character, as a decoder would show it.
  return finish_result(static_cast<double>(d.valid ? d.code : utf8::kReplacement));
}

Value fn_t(Args args, EvalContext&) {
  if (args.empty()) return Value::error(CellError::Value);
  const Value& v = args[0].value;
  if (v.is_text() || v.is_error()) return finish_result(v);
  return Value::text(std::string());
}

Value fn_same_text(Args args, EvalContext&) {
  TAVIX_TRY(s, arg_text(args, 0));
  return text_result(std::move(s));
}

}  // namespace tavix::text
