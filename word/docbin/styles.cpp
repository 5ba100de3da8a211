// The style sheet and the font table of the table stream, and their
// conversion into the model's style sheet: each style resolved along its
// based-on chain (at most 16 deep, cycles cut), with the ids the stories
// give their paragraphs.
#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "common/text/utf16.h"
#include "common/text/utf8.h"
#include "word/doc/code_pages.h"
#include "word/docbin/detail/docbin_internal.h"
#include "common/text/ascii.h"

namespace tavix::docbin {

namespace {

// The range must already be known to fit. The one call here checks that 2 * n bytes lie inside the
// entry first.
std::vector<std::uint16_t> units_at(Bytes b, std::size_t at, std::size_t n) {
  std::vector<std::uint16_t> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = u16(b, at + 2 * i);
  return out;
}

}  // namespace

std::string utf16_to_string(std::span<const std::uint16_t> units) {
  std::string out;
  utf8::append_utf16(out, [&](std::size_t i) { return units[i]; }, units.size());
  return out;
}

// Fails only when the range lies outside the table stream; a header too short to use or a zero
// count gives an empty list. Positions in the result are the style numbers that base refers to, so
// unreadable slots are kept as default entries instead of being dropped.
std::expected<std::vector<RawStyle>, DocbinError> read_stsh(Bytes table, std::uint32_t fc, std::uint32_t lcb) {
  if (!fits(fc, lcb, table.size())) return std::unexpected(DocbinError::malformed("STSH outside the Table stream"));
  std::vector<RawStyle> out;
  Bytes s = table.subspan(fc, lcb);
  if (lcb < 4) return out;
  const std::size_t cb_stshi = u16(s, 0);
  // Besides rejecting a short header, this keeps pos at or below s.size(), so the subtraction at
  // the top of the loop cannot wrap.
  if (cb_stshi < 4 || lcb < cb_stshi + 2) return out;
  const std::size_t cstd = u16(s, 2);
  if (cstd == 0) return out;
  // Size of the fixed part of each entry. Whatever is not 18 is read with the 10-byte layout.
  const std::size_t base_size = u16(s, 4) == 18 ? 18 : 10;
  std::size_t pos = 2 + cb_stshi;
  // A base is a 12-bit number, so an entry past 4095 could not be referred to by another style.
  const std::size_t count = std::min<std::size_t>(cstd, 4096);
  for (std::size_t i = 0; i < count; ++i) {
    if (s.size() - pos < 2) break;
    const std::size_t cb = u16(s, pos);
    // A length that runs past the sheet is cut to what is left. With cb = 100 and 60 bytes
    // remaining the slice is 60 bytes, and the next pass finds nothing and stops.
    const std::size_t slice_len = std::min(cb + 2, s.size() - pos);
    Bytes std_ = s.subspan(pos, slice_len);
    pos += slice_len;
    RawStyle r;
    const std::size_t g = cb < 2 ? 0 : cb - 2;
    // An empty or cut-off slot still takes its place in the list; skipping it would shift the
    // styles after it and break their base numbers.
    if (cb == 0 || std_.size() < std::min(g, base_size) + 2) {
      out.push_back(std::move(r));
      continue;
    }
    // Offsets below count from the byte after cbStd.
    auto at = [&](std::size_t off) { return 2 + off; };
    unsigned stk = g >= 3 && at(2) < std_.size() ? std_[at(2)] & 0x0F : 1;
    r.stk = static_cast<std::uint8_t>(stk <= 1 ? 1 : stk);
    // The word at offset 2 holds the kind in its low 4 bits and the base in the upper 12. For
    // example 0x0052 is kind 2 based on style 5. 4095 stands for no base.
    r.base = g >= 4 ? static_cast<std::uint16_t>(u16(std_, at(2)) >> 4) : 4095;
    unsigned cupx = g >= 6 && at(4) < std_.size() ? std_[at(4)] & 0x0F : 0;
    if (cupx > 2) cupx = 3;
    const std::size_t name_at = 2 + base_size;
    // With no room for the name length, the entry keeps its kind and base but stays nameless, and
    // build_style_sheet passes over nameless entries.
    if (name_at + 2 > std_.size()) {
      out.push_back(std::move(r));
      continue;
    }
    const std::size_t n = std::min<std::size_t>(u16(std_, name_at), 256);
    if (name_at + 2 + 2 * n <= std_.size()) r.name = utf16_to_string(units_at(std_, name_at + 2, n));
    // Skips the 2-byte entry length, the fixed part, the 2-byte name length, the name and its
    // 2-byte terminator. For a 10-byte fixed part and a 6-unit name that is 6 + 10 + 12 = 28.
    std::size_t upx = 6 + base_size + 2 * n;
    std::vector<std::string> upxs;
    if (cupx > 0 && upx + 2 <= std_.size()) {
      for (unsigned k = 0; k < cupx; ++k) {
        if (upx + 2 > std_.size()) break;
        const std::size_t size = u16(std_, upx);
        if (size > 0 && upx + 2 + size <= std_.size()) {
          upxs.emplace_back(reinterpret_cast<const char*>(std_.data() + upx + 2), size);
        } else {
          // An empty placeholder keeps the later blocks at their index, since the block's position
          // decides below what it means.
          upxs.emplace_back();
        }
        // Blocks are padded to an even length: one of 5 bytes advances by 2 + 5 + 1 = 8.
        upx += 2 + size + (size & 1);
      }
    }
    // A paragraph style has its paragraph modifiers first, behind a 2-byte prefix that is dropped,
    // and its character modifiers second. A character style has just the latter. Other kinds keep
    // neither.
    if (r.stk == 1 && !upxs.empty()) {
      if (upxs[0].size() > 2) r.papx = upxs[0].substr(2);
      if (upxs.size() > 1) r.chpx = upxs[1];
    } else if (r.stk == 2 && !upxs.empty()) {
      r.chpx = upxs[0];
    }
    out.push_back(std::move(r));
  }
  return out;
}

// An entry with no readable name still adds an empty string, so a font's position in the result is
// its position in the table. A range that does not fit gives an empty list, not an error.
std::vector<std::string> read_font_table(Bytes table, std::uint32_t fc, std::uint32_t lcb) {
  std::vector<std::string> out;
  if (!fits(fc, lcb, table.size()) || lcb < 2) return out;
  Bytes s = table.subspan(fc, lcb);
  std::size_t count, extra, pos;
  bool wide;
  // A first word of 0xFFFF marks the wide form: the count moves to the second word and entry
  // lengths are 16-bit counts of 2-byte units. Otherwise the first word is the count itself and
  // lengths are single bytes.
  if (u16(s, 0) != 0xFFFF) {
    count = u16(s, 0);
    extra = lcb < 4 ? 0 : u16(s, 2);
    pos = 4;
    wide = false;
  } else {
    if (lcb < 4) return out;
    count = u16(s, 2);
    extra = lcb < 6 ? 0 : u16(s, 4);
    pos = 6;
    wide = true;
  }
  count = std::min<std::size_t>(count, 1024);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t head = wide ? 2 : 1;
    if (pos + head > s.size()) break;
    // A wide length of 30 means 60 bytes; a narrow length of 60 means the same 60 bytes.
    const std::size_t len = wide ? 2 * std::size_t(u16(s, pos)) : s[pos];
    const std::size_t start = pos + head;
    const std::size_t end = std::min(start + len, s.size());
    Bytes data = s.subspan(start, end - start);
    std::string name;
    // The name follows 39 fixed bytes. A shorter entry leaves it empty.
    if (data.size() > 39) {
      Bytes rest = data.subspan(39);
      std::vector<std::uint16_t> units;
      for (std::size_t k = 0; k + 1 < rest.size() && units.size() < 64; k += 2) {
        const std::uint16_t u = u16(rest, k);
        if (u == 0) break;
        units.push_back(u);
      }
      name = utf16_to_string(units);
      // The test for empty is needed because all_of is true on an empty range. A name made up of
      // control characters is read again byte by byte as Windows-1252, up to a zero or 64 bytes.
      const bool only_controls = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
      });
      if (only_controls) {
        name.clear();
        for (std::size_t k = 0; k < rest.size() && k < 64 && rest[k] != 0; ++k) utf8::append(name, word::decode_cp1252_byte(rest[k]));
      }
    }
    out.push_back(std::move(name));
    pos = end + extra;
  }
  return out;
}

namespace {

// Gives code points, so that trimming and capitalising never split a surrogate pair. Ill-formed
// UTF-8 becomes U+FFFD in ICU's conversion.
std::u32string decode(std::string_view s) {
  std::u32string out;
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  for (int32_t i = 0; i < u.length();) {
    const UChar32 c = u.char32At(i);
    out += static_cast<char32_t>(c);
    i += U16_LENGTH(c);
  }
  return out;
}

std::string encode(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) utf8::append(out, c);
  return out;
}

// Trims by the Unicode White_Space property, which also covers the no-break space.
std::u32string trimmed(std::string_view name) {
  std::u32string t = decode(name);
  auto space = [](char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; };
  while (!t.empty() && space(t.front())) t.erase(t.begin());
  while (!t.empty() && space(t.back())) t.pop_back();
  return t;
}

std::string lower_ascii(std::string s) { return ascii::lowered(s); }

// Returns a string because full case mapping can lengthen a character: U+00DF becomes "SS".
std::string upper_full(char32_t c) {
  icu::UnicodeString u(static_cast<UChar32>(c));
  u.toUpper();
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace

// Ids and based-on links both come from this function, so they match as text. Known names compare
// without regard to ASCII case and get a fixed spelling; the rest have the first letter of each
// word raised, as "list bullet" to "List Bullet".
std::string canonical_style_id(std::string_view name) {
  const std::u32string t = trimmed(name);
  const std::string l = lower_ascii(encode(t));
  if (l == "title") return "Title";
  if (l == "normal") return "Normal";
  if (l == "subtitle") return "Subtitle";
  if (l == "default paragraph font") return "Default Paragraph Font";
  static constexpr std::string_view capitalised[] = {"quote",           "body text",          "body text 2",
                                                     "body text 3",     "body text indent",   "body text indent 2",
                                                     "body text indent 3"};
  for (auto c : capitalised) {
    if (l == c) {
      std::string out(c);
      out[0] = static_cast<char>(out[0] - 'a' + 'A');
      return out;
    }
  }
  std::string out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Only the start and the character after a plain space are raised; the rest stays as written,
    // so "e-mail LINK" becomes "E-mail LINK".
    if (i == 0 || t[i - 1] == U' ') {
      out += upper_full(t[i]);
    } else {
      utf8::append(out, t[i]);
    }
  }
  return out;
}

// Returns 1 to 9, or 0 for a name that is not a heading. "heading 3" and "Heading +3" give 3;
// "heading 12" and "heading 1 char" give 0.
unsigned heading_level(std::string_view name) {
  const std::string l = lower_ascii(encode(trimmed(name)));
  if (!l.starts_with("heading ") || l.size() <= 8) return 0;
  std::string_view rest = std::string_view(l).substr(8);
  if (rest.starts_with('+')) rest.remove_prefix(1);
  if (rest.empty()) return 0;
  unsigned value = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + unsigned(c - '0');
    // Stopping here keeps a long run of digits from overflowing value.
    if (value > 255) return 0;
  }
  return value >= 1 && value <= 9 ? value : 0;
}

word::StyleSheet build_style_sheet(const std::vector<RawStyle>& raw, const std::vector<std::string>& fonts) {
  word::StyleSheet sheet = word::StyleSheet::empty();
  if (!fonts.empty()) sheet.default_chr.font = fonts[0];
  sheet.default_chr.size = 10.0f;
  // A nameless base is refused because it gets no entry in the sheet, which would leave the
  // based-on id pointing at nothing.
  auto usable_base = [&](std::size_t self, std::size_t b) {
    return b != 4095 && b != self && b < raw.size() && !raw[b].name.empty();
  };
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const RawStyle& s = raw[i];
    if (s.name.empty()) continue;
    word::Style style;
    style.kind = s.stk == 2   ? word::StyleKind::Character
                 : s.stk == 3 ? word::StyleKind::Table
                 : s.stk == 4 ? word::StyleKind::Numbering
                              : word::StyleKind::Paragraph;
    if (usable_base(i, s.base)) style.based_on = canonical_style_id(raw[s.base].name);
    std::vector<std::size_t> chain{i};
    // The style itself counts toward the 16. If A is based on B and B on A, the chain for A is A,
    // B and ends there.
    while (chain.size() < 16) {
      const std::size_t cur = chain.back();
      const std::size_t b = raw[cur].base;
      if (!usable_base(cur, b) || std::find(chain.begin(), chain.end(), b) != chain.end()) break;
      chain.push_back(b);
    }
    // Root first, so that each more derived style overrides what it inherits and the style's own
    // modifiers come last.
    std::reverse(chain.begin(), chain.end());
    word::CharProps chr;
    word::ParaProps para;
    for (std::size_t k : chain) {
      // The result so far is passed in as the starting point, which is how inherited properties
      // carry down the chain.
      chr = char_props_from_chpx(as_bytes(raw[k].chpx), chr, fonts);
      walk_sprms(as_bytes(raw[k].papx), [&](const Sprm& sp) {
        if (sp.sgc() == 1) apply_para_sprm(para, sp);
      });
    }
    const unsigned level = heading_level(s.name);
    // An outline level set by the modifiers wins. Otherwise the name supplies it, counted from
    // zero: "heading 1" gives 0.
    if (style.kind == word::StyleKind::Paragraph && !para.outline_level && level > 0) {
      para.outline_level = static_cast<std::uint8_t>(level - 1);
    }
    style.id = canonical_style_id(s.name);
    const std::string l = lower_ascii(encode(trimmed(s.name)));
    // The display name can differ from the id: "heading +2" keeps the id "Heading +2" but is named
    // "Heading 2", and "body text" has the id "Body text" and the name "Body Text".
    if (level > 0) {
      style.name = "Heading " + std::to_string(level);
    } else if (l == "body text") {
      style.name = "Body Text";
    } else {
      style.name = style.id;
    }
    style.para = std::move(para);
    style.chr = std::move(chr);
    sheet.styles.push_back(std::move(style));
  }
  return sheet;
}

}  // namespace tavix::docbin
