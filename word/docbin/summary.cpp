// The summary-information property set of the compound file: title,
// subject, author, keywords, comments, last author, revision and the two
// times, into the document's core properties.
#include <algorithm>

#include "common/crypto/compound_file.h"
#include "common/text/utf8.h"
#include "word/doc/code_pages.h"
#include "word/docbin/detail/docbin_internal.h"

namespace tavix::docbin {

namespace {

// Keeps the low 16 bits of c, enough for the characters of the single-byte Windows code pages it
// is used with.
void append_utf8(std::string& out, char32_t c) {
  const std::uint16_t u = static_cast<std::uint16_t>(c);
  out += utf16_to_string(std::span<const std::uint16_t>(&u, 1));
}

// Takes a count of 100-nanosecond steps since 1601 and drops the fraction of a second. Times
// before 1970, zero included, give an empty string, so the arithmetic below stays non-negative.
std::string iso_time(std::uint64_t filetime) {
  if (filetime < 116'444'736'000'000'000ull) return {};
  std::int64_t secs = static_cast<std::int64_t>((filetime - 116'444'736'000'000'000ull) / 10'000'000ull);
  std::int64_t days = secs / 86400;
  const int rem = static_cast<int>(secs % 86400);
  // Civil date from days since 1970-01-01.
  days += 719468;
  // Works in 400-year eras of 146097 days with years that start in March, which puts the leap day
  // last. Day 0 becomes 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, hence day 1 of month
  // 1. January and February belong to the next civil year, so 1969 becomes 1970.
  const std::int64_t era = days / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  auto pad = [](std::int64_t v, std::size_t width) {
    std::string t = std::to_string(v);
    return std::string(t.size() < width ? width - t.size() : 0, '0') + t;
  };
  return pad(y, 4) + "-" + pad(m, 2) + "-" + pad(d, 2) + "T" + pad(rem / 3600, 2) + ":" + pad(rem / 60 % 60, 2) + ":" +
         pad(rem % 60, 2) + "Z";
}

}  // namespace

// Returns nothing when the stream or its header is unusable. Once the property set is accepted, a
// missing or malformed property just leaves its own field empty, or zero for the revision.
std::optional<word::CoreProps> read_summary_information(const CompoundFile& file) {
  auto raw = read_stream(file, std::string_view("\x05SummaryInformation"));
  if (!raw || !*raw || (*raw)->size() > 0x200000) return std::nullopt;
  const std::vector<std::uint8_t>& s = **raw;
  const Bytes b(s.data(), s.size());
  static constexpr std::uint8_t fmtid[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                             0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
  // 48 bytes cover the 28-byte header and the first set's 16-byte id and 4-byte offset, which are
  // read next.
  if (b.size() < 48 || u16(b, 0) != 0xFFFE || u16(b, 2) > 1 || u32(b, 24) == 0) return std::nullopt;
  if (!std::equal(fmtid, fmtid + 16, b.begin() + 28)) return std::nullopt;
  // Offsets and sizes are widened to 64 bits so that the sums in these checks cannot wrap.
  const std::uint64_t set = u32(b, 44);
  if (set < 48 || set % 4 != 0 || set + 4 > b.size()) return std::nullopt;
  const std::uint64_t size = u32(b, set);
  if (size < 8 || set + size > b.size()) return std::nullopt;
  const std::uint64_t n = u32(b, set + 4);
  // The directory of 8-byte id and offset pairs must fit in the set, because value() reads its
  // entries without further checks.
  if (n > 4096 || 8 * n + 8 > size) return std::nullopt;
  const Bytes ps = b.subspan(set, size);
  // Returns the bytes of the first entry with this id, type word included, or an empty range. No
  // length is trusted here: the value ends at the next higher offset in the directory, which need
  // not be sorted. With offsets 48, 80 and 64, the value at 48 ends at 64.
  auto value = [&](std::uint32_t id) -> Bytes {
    for (std::uint64_t i = 0; i < n; ++i) {
      if (u32(ps, 8 + 8 * i) != id) continue;
      const std::uint64_t off = u32(ps, 12 + 8 * i);
      if (off % 4 != 0 || off < 8 * n + 8 || off >= size) return {};
      std::uint64_t end = size;
      for (std::uint64_t k = 0; k < n; ++k) {
        const std::uint64_t o = u32(ps, 12 + 8 * k);
        if (o > off && o < end) end = o;
      }
      if (end - off < 8) return {};
      return ps.subspan(off, end - off);
    }
    return {};
  };
  // Must be settled before text() is first called. Reading it unsigned lets 65001 through, which a
  // signed 16-bit number cannot hold.
  unsigned code_page = 1252;
  if (Bytes cp = value(1); cp.size() >= 6 && (u32(cp, 0) == 2 || u32(cp, 0) == 3)) code_page = u16(cp, 4);
  auto text = [&](std::uint32_t id) -> std::string {
    Bytes v = value(id);
    if (v.size() < 8) return {};
    const std::uint32_t type = u32(v, 0);
    if (type != 30 && type != 31) return {};
    const std::uint64_t count = u32(v, 4);
    // Type 31 counts 2-byte units and type 30 counts bytes, so a count of 6 means 12 or 6 bytes.
    const std::uint64_t bytes = type == 31 ? 2 * count : count;
    if (bytes > 0x10000 || 8 + bytes > v.size()) return {};
    const Bytes t = v.subspan(8, bytes);
    std::string out;
    if (code_page == 1200 || type == 31) {
      // Code page 1200 puts UTF-16 into a byte-counted string, so an odd length is possible and is
      // refused.
      if (bytes % 2 != 0) return {};
      std::vector<std::uint16_t> units;
      for (std::size_t i = 0; i + 1 < t.size(); i += 2) {
        const std::uint16_t u = u16(t, i);
        if (u == 0) break;
        units.push_back(u);
      }
      return utf16_to_string(units);
    }
    std::size_t len = 0;
    while (len < t.size() && t[len] != 0) ++len;
    if (code_page == 65001) {
      // What is not well-formed UTF-8 reads as U+FFFD.
      out += utf8::replace_invalid(std::string_view(reinterpret_cast<const char*>(t.data()), len));
      return out;
    }
    // Text in a code page outside this list reads as empty.
    if (code_page != 874 && (code_page < 1250 || code_page > 1258)) return {};
    for (std::size_t i = 0; i < len; ++i) append_utf8(out, word::decode_codepage_byte(static_cast<std::uint16_t>(code_page), t[i]));
    return out;
  };
  // Type 64 holds the time as two 32-bit halves, low half first.
  auto time = [&](std::uint32_t id) -> std::string {
    Bytes v = value(id);
    if (v.size() < 12 || u32(v, 0) != 64) return {};
    return iso_time(std::uint64_t(u32(v, 4)) | (std::uint64_t(u32(v, 8)) << 32));
  };
  word::CoreProps core;
  core.title = text(2);
  core.subject = text(3);
  core.creator = text(4);
  core.keywords = text(5);
  core.description = text(6);
  core.last_modified_by = text(8);
  // The revision is stored as text. An optional plus sign and digits are accepted; anything else,
  // or a number beyond 32 bits, gives 0.
  const std::string rev = text(9);
  std::string_view r = rev;
  if (r.starts_with('+')) r.remove_prefix(1);
  std::uint64_t number = 0;
  bool ok = !r.empty();
  for (char c : r) {
    // Checked before multiplying, so number stays far below the 64-bit limit. A value pushed over
    // the 32-bit limit by its last digit, such as 4294967296, is caught after the loop.
    if (c < '0' || c > '9' || number > 0xFFFFFFFFull) {
      ok = false;
      break;
    }
    number = number * 10 + std::uint64_t(c - '0');
  }
  core.revision = ok && number <= 0xFFFFFFFFull ? static_cast<std::uint32_t>(number) : 0;
  core.created = time(12);
  core.modified = time(13);
  return core;
}

}  // namespace tavix::docbin
