/*
 * Turns bytes of uncertain encoding into UTF-8, either by guessing or from an encoding label.
 * Guessing tries a byte order mark, then the spread of zero bytes for UTF-16, then strict UTF-8,
 * and hands what is left to ICU's detector. With a label, a byte order mark still comes first, and
 * otherwise the label's row in a static table picks the decoder. Some encodings are decoded here
 * and the others by an ICU converter, with windows-1252 as the last resort. A separate check uses
 * the same zero-byte test to tell text from binary data.
 */
#include "word/formats/text_decoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/text/utf16.h"
#include "common/text/utf8.h"
#include "word/doc/code_pages.h"
#include "word/doc/text_filters.h"
#include "common/text/ascii.h"

namespace tavix::formats {

namespace {

// One table row. Labels must be lower case, since find_encoding compares a lowered key. A row with
// a null icu needs its own branch in decode_named: ucnv_open takes a null name as the default
// converter, so the bytes would be decoded by the platform's choice.
struct EncodingLabels {
  std::string_view name;  // canonical WHATWG name
  const char* icu;        // ICU converter; null when decoded here
  std::vector<std::string_view> labels;
};

// The labels of the WHATWG Encoding Standard.
const std::vector<EncodingLabels>& encoding_table() {
  // Labels can lead to another encoding than they say: latin1 and ascii to windows-1252,
  // iso-8859-9 to windows-1254, gb2312 to gbk. The table is built on first use and not changed
  // afterwards, so pointers to its rows and views of its names stay valid until exit.
  static const std::vector<EncodingLabels> table = {
      {"utf-8", nullptr, {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"}},
      {"ibm866", "ibm-866", {"866", "cp866", "csibm866", "ibm866"}},
      {"iso-8859-2", "ISO-8859-2", {"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2", "iso_8859-2:1987", "l2", "latin2"}},
      {"iso-8859-3", "ISO-8859-3", {"csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3", "iso88593", "iso_8859-3", "iso_8859-3:1988", "l3", "latin3"}},
      {"iso-8859-4", "ISO-8859-4", {"csisolatin4", "iso-8859-4", "iso-ir-110", "iso8859-4", "iso88594", "iso_8859-4", "iso_8859-4:1988", "l4", "latin4"}},
      {"iso-8859-5", "ISO-8859-5", {"csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595", "iso_8859-5", "iso_8859-5:1988"}},
      {"iso-8859-6", "ISO-8859-6", {"arabic", "asmo-708", "csiso88596e", "csiso88596i", "csisolatinarabic", "ecma-114", "iso-8859-6", "iso-8859-6-e", "iso-8859-6-i", "iso-ir-127", "iso8859-6", "iso88596", "iso_8859-6", "iso_8859-6:1987"}},
      {"iso-8859-7", "ISO-8859-7", {"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126", "iso8859-7", "iso88597", "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"}},
      {"iso-8859-8", "ISO-8859-8", {"csiso88598e", "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-8859-8-e", "iso-ir-138", "iso8859-8", "iso88598", "iso_8859-8", "iso_8859-8:1988", "visual"}},
      {"iso-8859-8-i", "ISO-8859-8", {"csiso88598i", "iso-8859-8-i", "logical"}},
      {"iso-8859-10", "ISO-8859-10", {"csisolatin6", "iso-8859-10", "iso-ir-157", "iso8859-10", "iso885910", "l6", "latin6"}},
      {"iso-8859-13", "ISO-8859-13", {"iso-8859-13", "iso8859-13", "iso885913"}},
      {"iso-8859-14", "ISO-8859-14", {"iso-8859-14", "iso8859-14", "iso885914"}},
      {"iso-8859-15", "ISO-8859-15", {"csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9"}},
      {"iso-8859-16", "ISO-8859-16", {"iso-8859-16"}},
      {"koi8-r", "KOI8-R", {"cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"}},
      {"koi8-u", "KOI8-U", {"koi8-ru", "koi8-u"}},
      {"macintosh", "macintosh", {"csmacintosh", "mac", "macintosh", "x-mac-roman"}},
      {"windows-874", "windows-874-2000", {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"}},
      {"windows-1250", "windows-1250", {"cp1250", "windows-1250", "x-cp1250"}},
      {"windows-1251", "windows-1251", {"cp1251", "windows-1251", "x-cp1251"}},
      {"windows-1252", nullptr, {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1", "iso-ir-100", "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1", "us-ascii", "windows-1252", "x-cp1252"}},
      {"windows-1253", "windows-1253", {"cp1253", "windows-1253", "x-cp1253"}},
      {"windows-1254", "windows-1254", {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9", "iso_8859-9:1989", "l5", "latin5", "windows-1254", "x-cp1254"}},
      {"windows-1255", "windows-1255", {"cp1255", "windows-1255", "x-cp1255"}},
      {"windows-1256", "windows-1256", {"cp1256", "windows-1256", "x-cp1256"}},
      {"windows-1257", "windows-1257", {"cp1257", "windows-1257", "x-cp1257"}},
      {"windows-1258", "windows-1258", {"cp1258", "windows-1258", "x-cp1258"}},
      {"x-mac-cyrillic", "x-mac-cyrillic", {"x-mac-cyrillic", "x-mac-ukrainian"}},
      {"gbk", "gb18030", {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk", "iso-ir-58", "x-gbk"}},
      {"gb18030", "gb18030", {"gb18030"}},
      {"big5", "Big5-HKSCS", {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
      {"euc-jp", "EUC-JP", {"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"}},
      {"iso-2022-jp", "ISO-2022-JP", {"csiso2022jp", "iso-2022-jp"}},
      {"shift_jis", "windows-31j", {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j", "x-sjis"}},
      {"euc-kr", "windows-949", {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987", "ks_c_5601-1989", "ksc5601", "ksc_5601", "windows-949"}},
      {"replacement", nullptr, {"csiso2022kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-cn-ext", "iso-2022-kr", "replacement"}},
      {"utf-16be", nullptr, {"unicodefffe", "utf-16be"}},
      {"utf-16le", nullptr, {"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16", "utf-16le"}},
      {"x-user-defined", nullptr, {"x-user-defined"}},
  };
  return table;
}

const EncodingLabels* find_encoding(std::string_view label) {
  // Case and outer whitespace are ignored, so " Latin1 " finds the windows-1252 row.
  const std::string key = ascii::lowered(word::trim_whitespace(label));
  for (const EncodingLabels& e : encoding_table()) {
    if (std::find(e.labels.begin(), e.labels.end(), key) != e.labels.end()) return &e;
  }
  return nullptr;
}

std::string decode_cp1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char b : bytes) utf8::append(out, word::decode_cp1252_byte(static_cast<std::uint8_t>(b)));
  return out;
}

// Malformed input and unmapped bytes become U+FFFD (ICU's own substitute
// for a single-byte code page would be U+001A).
void to_replacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t, UConverterCallbackReason reason,
                    UErrorCode* err) {
  // Reset, close and clone come after UCNV_IRREGULAR in ICU's enum. They are notices about the
  // converter with no bytes to replace, so nothing may be written for them.
  if (reason > UCNV_IRREGULAR) return;
  static const UChar kFffd[] = {0xFFFD};
  *err = U_ZERO_ERROR;
  // The error is cleared first, as ICU sets it before calling and would stop the conversion if it
  // stayed set. The 1 is the length in UTF-16 units and the 0 the offset index.
  ucnv_cbToUWriteUChars(args, kFffd, 1, 0, err);
}

std::optional<std::string> decode_with_icu(std::string_view bytes, const char* name) {
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> conv(ucnv_open(name, &err), ucnv_close);
  if (U_FAILURE(err) || !conv) return std::nullopt;
  err = U_ZERO_ERROR;
  ucnv_setToUCallBack(conv.get(), to_replacement, nullptr, nullptr, nullptr, &err);
  if (U_FAILURE(err)) return std::nullopt;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  std::vector<UChar> buffer(16384);
  const char* src = bytes.data();
  const char* limit = bytes.data() + bytes.size();
  bool flushed = false;
  // ICU moves src forward in each round, so an overflow just means another one. For 40000 bytes of
  // a single-byte code page the rounds yield 16384, 16384 and 7232 units. The whole input is in
  // hand, so the flush argument is true from the start.
  while (!flushed) {
    UChar* target = buffer.data();
    // ICU calls return at once when err holds a failure, so the overflow from the last round has
    // to go.
    err = U_ZERO_ERROR;
    ucnv_toUnicode(conv.get(), &target, buffer.data() + buffer.size(), &src, limit, nullptr, true, &err);
    if (err != U_BUFFER_OVERFLOW_ERROR) {
      if (U_FAILURE(err)) return std::nullopt;
      flushed = true;
    }
    // UTF-16 units to UTF-8; a surrogate the converter leaves unpaired at a
    // buffer edge is carried over by keeping the unit.
    const std::size_t n = static_cast<std::size_t>(target - buffer.data());
    utf8::append_utf16(out, [&](std::size_t i) { return buffer[i]; }, n);
  }
  return out;
}

// Picks the decoder by the row's canonical name. If the ICU converter is missing or fails, its
// partial output is given up and the bytes are read as windows-1252, so the caller gets text in
// any case.
std::string decode_named(std::string_view bytes, const EncodingLabels& e) {
  const std::string_view name = e.name;
  if (name == "utf-8") return decode_utf8_lossy(bytes);
  if (name == "utf-16le") return decode_utf16_bytes(bytes, true);
  if (name == "utf-16be") return decode_utf16_bytes(bytes, false);
  if (name == "windows-1252") return decode_cp1252(bytes);
  if (name == "replacement") return bytes.empty() ? std::string() : std::string("\xEF\xBF\xBD");
  if (name == "x-user-defined") {
    std::string out;
    for (char b : bytes) {
      const auto u = static_cast<std::uint8_t>(b);
      // The upper half moves to the private use area: 0x80 becomes U+F780 and 0xFF becomes U+F7FF.
      utf8::append(out, u < 0x80 ? char32_t(u) : char32_t(0xF780 + u - 0x80));
    }
    return out;
  }
  if (auto decoded = decode_with_icu(bytes, e.icu)) return std::move(*decoded);
  return decode_cp1252(bytes);
}

bool is_bad_unit(std::uint32_t v) {
  // Tab, line feed, form feed and carriage return pass, as do 26 and 27; the other values below 32
  // and 127 count as bad. Values from 128 up pass, so text in a legacy code page is not held
  // against a file.
  return v == 0 || (v >= 1 && v <= 8) || v == 11 || (v >= 14 && v <= 25) || (v >= 28 && v <= 31) || v == 127;
}

bool starts(std::string_view bytes, std::string_view prefix) { return bytes.starts_with(prefix); }

}  // namespace

std::optional<std::string_view> encoding_for_label(std::string_view label) {
  if (const EncodingLabels* e = find_encoding(label)) return e->name;
  return std::nullopt;
}

std::string decode_utf8_lossy(std::string_view bytes) {
  // The first loop finds the end of the valid prefix. Wholly valid input is copied in one go;
  // otherwise the second loop resumes at the bad sequence. It advances by d.length there too, so
  // decode must report more than zero for bad input.
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto d = utf8::decode(bytes, i);
    if (!d.valid) break;
    i += d.length;
  }
  if (i == bytes.size()) return std::string(bytes);
  std::string out(bytes.substr(0, i));
  while (i < bytes.size()) {
    const auto d = utf8::decode(bytes, i);
    if (d.valid) out.append(bytes, i, d.length);
    else utf8::append(out, utf8::kReplacement);
    i += d.length;
  }
  return out;
}

Utf16Order guess_utf16_byte_order(std::string_view bytes) {
  const std::size_t w = std::min(bytes.size(), kUtf16SniffBytes);
  std::size_t even = 0, odd = 0;
  for (std::size_t i = 0; i < w; ++i) {
    if (bytes[i] == 0) (i % 2 == 0 ? even : odd) += 1;
  }
  // ASCII in UTF-16 has its zero bytes on one side, at odd offsets when little-endian. That side
  // needs zeros at 20% or more of the bytes, the other under 5%. "Hi" as 48 00 69 00 gives w 4,
  // odd 2, even 0: 20 >= 8 and 0 < 2, so Little. Below two bytes w / 2 is 0 and the answer is
  // Neither.
  if (10 * odd >= 2 * w && 10 * even < w / 2) return Utf16Order::Little;
  if (10 * even >= 2 * w && 10 * odd < w / 2) return Utf16Order::Big;
  return Utf16Order::Neither;
}

std::string decode_utf16_bytes(std::string_view bytes, bool little_endian) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  // An odd last byte is dropped by the division; decode_with_label adds the U+FFFD for it.
  const std::size_t units = bytes.size() / 2;
  const auto unit = [&](std::size_t k) -> std::uint32_t {
    const auto a = static_cast<std::uint8_t>(bytes[2 * k]), b = static_cast<std::uint8_t>(bytes[2 * k + 1]);
    return little_endian ? (std::uint32_t(b) << 8 | a) : (std::uint32_t(a) << 8 | b);
  };
  utf8::append_utf16(out, unit, units);
  return out;
}

std::string decode_legacy_bytes(std::string_view bytes) {
  const EncodingLabels* guess = nullptr;
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UCharsetDetector, void (*)(UCharsetDetector*)> det(ucsdet_open(&err), ucsdet_close);
  if (U_SUCCESS(err) && det) {
    // The detector sees a bounded prefix, while the whole input is decoded with its answer. It
    // keeps a pointer to the bytes and owns match, so both must live until the name is looked up.
    const std::size_t n = std::min(bytes.size(), kCharsetDetectBytes);
    ucsdet_setText(det.get(), bytes.data(), static_cast<int32_t>(n), &err);
    const UCharsetMatch* match = U_SUCCESS(err) ? ucsdet_detect(det.get(), &err) : nullptr;
    if (U_SUCCESS(err) && match) {
      const char* name = ucsdet_getName(match, &err);
      if (U_SUCCESS(err) && name) guess = find_encoding(name);
    }
  }
  // UTF-8 here is not valid UTF-8 (the caller tried it) and UTF-16 failed
  // the zero-byte test: the detector's single-byte answer is the better one.
  if (!guess || guess->name == "utf-8" || guess->name == "utf-16le" || guess->name == "utf-16be" ||
      guess->name == "replacement") {
    // This also catches a detector that could not open, found no match or named an encoding
    // missing from the table.
    return decode_cp1252(bytes);
  }
  return decode_named(bytes, *guess);
}

std::string decode_text_bytes(std::string_view bytes) {
  if (starts(bytes, "\xEF\xBB\xBF")) return decode_utf8_lossy(bytes.substr(3));
  if (starts(bytes, "\xFF\xFE")) return decode_utf16_bytes(bytes.substr(2), true);
  if (starts(bytes, "\xFE\xFF")) return decode_utf16_bytes(bytes.substr(2), false);
  // This test has to precede the UTF-8 one: "Hi" in UTF-16 is also valid UTF-8 with zero
  // characters in between and would come back undecoded. An odd length rules UTF-16 out.
  if (bytes.size() >= 4 && bytes.size() % 2 == 0) {
    const Utf16Order order = guess_utf16_byte_order(bytes);
    if (order != Utf16Order::Neither) return decode_utf16_bytes(bytes, order == Utf16Order::Little);
  }
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto d = utf8::decode(bytes, i);
    if (!d.valid) return decode_legacy_bytes(bytes);
    i += d.length;
  }
  return std::string(bytes);
}

std::optional<std::string> decode_with_label(std::string_view bytes, std::string_view label) {
  const EncodingLabels* e = find_encoding(label);
  if (!e) return std::nullopt;
  // A byte order mark outranks the label, yet an unknown label gives no value even when a mark is
  // present, because the lookup comes first.
  if (starts(bytes, "\xEF\xBB\xBF")) return decode_utf8_lossy(bytes.substr(3));
  if (starts(bytes, "\xFF\xFE")) return decode_utf16_bytes(bytes.substr(2), true);
  if (starts(bytes, "\xFE\xFF")) return decode_utf16_bytes(bytes.substr(2), false);
  std::string out = decode_named(bytes, *e);
  // An odd last byte of UTF-16 is malformed input.
  if ((e->name == "utf-16le" || e->name == "utf-16be") && bytes.size() % 2 == 1) out += "\xEF\xBF\xBD";
  return out;
}

bool looks_like_text(std::string_view bytes) {
  if (bytes.empty()) return true;
  if (starts(bytes, "\xEF\xBB\xBF") || starts(bytes, "\xFF\xFE") || starts(bytes, "\xFE\xFF")) return true;
  if (starts(bytes, "%PDF-")) return false;
  const std::size_t n = std::min(bytes.size(), kTextSniffBytes);
  if (bytes.size() >= 4 && n % 2 == 0) {
    const Utf16Order order = guess_utf16_byte_order(bytes);
    if (order != Utf16Order::Neither) {
      std::size_t bad = 0;
      for (std::size_t k = 0; k < n / 2; ++k) {
        const auto a = static_cast<std::uint8_t>(bytes[2 * k]), b = static_cast<std::uint8_t>(bytes[2 * k + 1]);
        const std::uint32_t u = order == Utf16Order::Little ? (std::uint32_t(b) << 8 | a) : (std::uint32_t(a) << 8 | b);
        bad += is_bad_unit(u);
      }
      // At most one bad unit in a hundred is allowed. n / 2 is the number of units: 1000 bytes are
      // 500 units, of which five may be bad.
      return 100 * bad <= n / 2;
    }
  }
  std::size_t bad = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    // One zero byte is enough to reject what did not pass as UTF-16 above.
    if (b == 0) return false;
    bad += is_bad_unit(b);
  }
  // The same share, now in bytes: 200 bytes may hold two bad ones, and fewer than 100 may hold
  // none.
  return 100 * bad <= n;
}

}  // namespace tavix::formats
