/*
 * Builds small fonts and font collections byte by byte, so tests control every metric, name and
 * mapped character. tables_of turns a description into tables keyed by tag, and place writes one
 * font's directory and data into the output. build_font does this once, while build_collection
 * does it for each face behind a shared header, passing the running data position along. Numbers
 * are big-endian, table offsets count from the start of the output, and directory checksums are
 * left zero. A scratch folder type gives tests a place on disk that vanishes with the object.
 */
#include "word/fonts/tests/font_fixtures.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>

namespace tavix::word::fonts::test {

namespace {

using Bytes = std::vector<std::uint8_t>;
// Keeps the low 16 bits, so negative values cast to unsigned come out as two's complement.
void u16(Bytes& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v >> 8));
  b.push_back(std::uint8_t(v));
}
void u32(Bytes& b, std::uint32_t v) {
  u16(b, v >> 16);
  u16(b, v & 0xFFFF);
}
void zeros(Bytes& b, std::size_t n) { b.insert(b.end(), n, 0); }

// Decodes UTF-8 and writes UTF-16, the form that the Windows name records below need. The input is
// taken to be well formed.
Bytes utf16be(const std::string& s) {
  Bytes out;
  for (std::size_t i = 0; i < s.size();) {
    std::uint32_t c = std::uint8_t(s[i]);
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (len > 1) {
      // Strips the length marker from the lead byte: for three bytes the mask is 0xFF >> 4 = 0x0F,
      // so 0xE6 leaves 6.
      c &= (0xFF >> (len + 1));
      for (int k = 1; k < len && i + std::size_t(k) < s.size(); ++k) c = (c << 6) | (std::uint8_t(s[i + std::size_t(k)]) & 0x3F);
    }
    i += std::size_t(len);
    if (c >= 0x10000) {
      // Code points above 16 bits become a surrogate pair: U+1F600 leaves 0xF600, which gives D83D
      // and DE00.
      c -= 0x10000;
      u16(out, 0xD800 + (c >> 10));
      u16(out, 0xDC00 + (c & 0x3FF));
    } else {
      u16(out, c);
    }
  }
  return out;
}

// The map keeps tags in byte order, capitals before small letters, which is the order the font
// directory needs.
std::map<std::string, Bytes> tables_of(const FixtureFont& f) {
  std::map<std::string, Bytes> t;
  Bytes head;
  u32(head, 0x00010000);
  u32(head, 0x00010000);
  u32(head, 0);
  u32(head, 0x5F0F3CF5);
  u16(head, 0x000B);
  u16(head, f.upem);
  zeros(head, 16);
  u16(head, 0);
  u16(head, 0);
  u16(head, 600);
  u16(head, 700);
  u16(head, f.mac_style);
  u16(head, 8);
  u16(head, 2);
  u16(head, 1);  // long loca
  u16(head, 0);
  t["head"] = head;

  Bytes hhea;
  u32(hhea, 0x00010000);
  u16(hhea, std::uint16_t(f.ascender));
  u16(hhea, std::uint16_t(f.descender));
  u16(hhea, std::uint16_t(f.line_gap));
  u16(hhea, f.advance);
  zeros(hhea, 6);
  u16(hhea, 1);
  u16(hhea, 0);
  zeros(hhea, 10);
  u16(hhea, 0);
  // Every glyph has a full advance and bearing pair, so hmtx must hold exactly this many.
  u16(hhea, f.glyphs);
  t["hhea"] = hhea;

  Bytes maxp;
  u32(maxp, 0x00010000);
  u16(maxp, f.glyphs);
  u16(maxp, 8);
  u16(maxp, 1);
  zeros(maxp, 4);
  u16(maxp, 2);
  zeros(maxp, 16);
  t["maxp"] = maxp;

  Bytes hmtx;
  for (int g = 0; g < f.glyphs; ++g) {
    // The advance grows by one with each glyph, which lets a test tell glyphs apart by width: from
    // 500, glyph 2 gets 502.
    u16(hmtx, f.advance + std::uint32_t(g));
    u16(hmtx, g == 1 ? 100 : 0);  // the square's left side bearing is its x minimum
  }
  t["hmtx"] = hmtx;

  // Without outlines, probe_face finds no drawable table and reports no face, unless an extra
  // table supplies one.
  if (f.outlines) {
    Bytes glyf, loca;
    u32(loca, 0);
    // Only glyph 1 has a shape. loca needs one entry more than there are glyphs, and an empty
    // glyph repeats the previous offset: three glyphs give 0, 0, 34, 34.
    for (int g = 0; g < f.glyphs; ++g) {
      if (g == 1) {
        u16(glyf, 1);
        u16(glyf, 100);
        u16(glyf, 0);
        u16(glyf, 500);
        u16(glyf, 700);
        u16(glyf, 3);  // end point of the contour
        u16(glyf, 0);  // no instructions
        // The flag marks an on-curve point with no short forms, so each delta below takes two
        // bytes.
        for (int k = 0; k < 4; ++k) glyf.push_back(0x01);
        // x deltas, then y deltas: (100,0) (100,700) (500,700) (500,0)
        for (int dx : {100, 0, 400, 0}) u16(glyf, std::uint16_t(dx));
        for (int dy : {0, 700, 0, -700}) u16(glyf, std::uint16_t(dy));
      }
      u32(loca, std::uint32_t(glyf.size()));
    }
    t["glyf"] = glyf;
    t["loca"] = loca;
  }

  if (f.os2_version) {
    Bytes os2;
    u16(os2, *f.os2_version);
    u16(os2, 500);
    u16(os2, f.weight_class);
    u16(os2, 5);
    // These 54 zero bytes lead from byte 8 to byte 62, where the selection flags belong.
    zeros(os2, 2 + 16 + 4 + 2 + 10 + 16 + 4);
    u16(os2, f.fs_selection);
    u16(os2, 0x20);
    u16(os2, 0xFFFF);
    u16(os2, std::uint16_t(f.ascender));
    u16(os2, std::uint16_t(f.descender));
    u16(os2, std::uint16_t(f.line_gap));
    u16(os2, f.win_ascent);
    u16(os2, f.win_descent);
    // The length must suit the version: 78 bytes for version 0, 86 for 1 and 96 from 2 on.
    if (*f.os2_version >= 1) {
      u32(os2, f.code_pages);
      u32(os2, 0);
    }
    if (*f.os2_version >= 2) {
      u16(os2, std::uint16_t(f.x_height));
      u16(os2, std::uint16_t(f.cap_height));
      zeros(os2, 6);
    }
    t["OS/2"] = os2;
  }

  Bytes cmap;
  u16(cmap, 0);
  u16(cmap, 1);
  u16(cmap, 3);
  u16(cmap, 10);
  u32(cmap, 12);
  auto pairs = f.cmap;
  // Format 12 groups must ascend by character, whatever order the test listed them in.
  std::sort(pairs.begin(), pairs.end());
  u16(cmap, 12);
  u16(cmap, 0);
  // The subtable has 16 bytes of header and 12 for each group, so two characters make 40. Each
  // group covers a single character, with equal start and end.
  u32(cmap, 16 + 12 * std::uint32_t(pairs.size()));
  u32(cmap, 0);
  u32(cmap, std::uint32_t(pairs.size()));
  for (auto [cp, g] : pairs) {
    u32(cmap, cp);
    u32(cmap, cp);
    u32(cmap, g);
  }
  t["cmap"] = cmap;

  auto names = f.names;
  // Name records must be sorted. Platform and encoding are the same for all of them, so language
  // and name id decide.
  std::stable_sort(names.begin(), names.end(),
                   [](const NameRecord& a, const NameRecord& b) { return std::pair(a.lcid, a.id) < std::pair(b.lcid, b.id); });
  Bytes strings, name;
  u16(name, 0);
  u16(name, std::uint16_t(names.size()));
  // String offsets count from here: three names put the strings at 6 + 36 = 42.
  u16(name, std::uint16_t(6 + 12 * names.size()));
  for (const auto& n : names) {
    auto s = utf16be(n.text);
    u16(name, 3);
    u16(name, 1);
    u16(name, n.lcid);
    u16(name, n.id);
    u16(name, std::uint16_t(s.size()));
    u16(name, std::uint16_t(strings.size()));
    strings.insert(strings.end(), s.begin(), s.end());
  }
  name.insert(name.end(), strings.begin(), strings.end());
  // Padding only lengthens the table. It counts in the directory's length, so a test can push the
  // name table past the size that probe_face accepts.
  if (f.name_pad && name.size() < *f.name_pad) name.resize(*f.name_pad, 0);
  t["name"] = name;

  Bytes post;
  u32(post, 0x00030000);
  zeros(post, 28);
  t["post"] = post;
  // Comes last, so an extra table replaces a generated one with the same tag.
  for (const auto& [tag, bytes] : f.extra) t[tag] = bytes;
  return t;
}

// Lays out one font's directory at `dir_at` with its tables from `data_at`.
void place(Bytes& out, std::size_t dir_at, std::uint32_t& data_at, const std::map<std::string, Bytes>& tables) {
  Bytes dir;
  u32(dir, 0x00010000);
  u16(dir, std::uint32_t(tables.size()));
  zeros(dir, 6);
  for (const auto& [tag, bytes] : tables) {
    for (char c : tag) dir.push_back(std::uint8_t(c));
    u32(dir, 0);
    u32(dir, data_at);
    u32(dir, std::uint32_t(bytes.size()));
    // In a collection, data lies beyond all the directories, so growing the output also leaves
    // zeroed room for the directories still to be placed.
    if (out.size() < data_at) out.resize(data_at, 0);
    out.resize(std::max<std::size_t>(out.size(), data_at + bytes.size()), 0);
    std::copy(bytes.begin(), bytes.end(), out.begin() + std::ptrdiff_t(data_at));
    // The position is shared with the caller, so the next font's tables follow on, aligned to four
    // bytes.
    data_at += (std::uint32_t(bytes.size()) + 3) & ~3u;
  }
  if (out.size() < dir_at + dir.size()) out.resize(dir_at + dir.size(), 0);
  std::copy(dir.begin(), dir.end(), out.begin() + std::ptrdiff_t(dir_at));
}

}  // namespace

FixtureFont simple_font(const std::string& family, const std::string& style) {
  FixtureFont f;
  f.names = {{1, family}, {2, style}, {4, family + " " + style}};
  return f;
}

// Describes one weight axis from 100 to 900 with default 400. Each instance pairs a name id with a
// weight in 16.16 fixed point, so 650 is stored as 650 * 65536 = 42598400.
std::vector<std::uint8_t> fvar_table(const std::vector<std::pair<std::uint16_t, float>>& instances) {
  Bytes t;
  u16(t, 1);
  u16(t, 0);
  u16(t, 16);
  u16(t, 2);
  u16(t, 1);   // axes
  u16(t, 20);  // axis size
  u16(t, std::uint32_t(instances.size()));
  u16(t, 8);  // instance size
  for (char c : std::string("wght")) t.push_back(std::uint8_t(c));
  u32(t, 100u << 16);
  u32(t, 400u << 16);
  u32(t, 900u << 16);
  u16(t, 0);
  u16(t, 256);
  for (auto [name, weight] : instances) {
    u16(t, name);
    u16(t, 0);
    u32(t, std::uint32_t(weight * 65536.0f));
  }
  return t;
}

std::vector<std::uint8_t> build_font(const FixtureFont& f) {
  auto tables = tables_of(f);
  Bytes out;
  std::uint32_t data_at = std::uint32_t(12 + 16 * tables.size());
  place(out, 0, data_at, tables);
  // Adds the padding after the last table, which place counts but doesn't write.
  out.resize(data_at, 0);
  return out;
}

// The claimed count may differ from the real one, to imitate a false header. Extra entries repeat
// the last face, so at least one face is needed whenever the count isn't zero. With a lower count,
// the remaining faces are written but not listed.
std::vector<std::uint8_t> build_collection(const std::vector<FixtureFont>& faces, std::optional<std::uint32_t> claimed) {
  const std::uint32_t n = claimed.value_or(std::uint32_t(faces.size()));
  Bytes out;
  for (char c : std::string("ttcf")) out.push_back(std::uint8_t(c));
  u32(out, 0x00010000);
  u32(out, n);
  std::vector<std::map<std::string, Bytes>> all;
  std::size_t dirs = 0;
  for (const auto& f : faces) {
    all.push_back(tables_of(f));
    dirs += 12 + 16 * all.back().size();
  }
  // Sized by the claimed count, because that many offsets are written before the first directory.
  std::size_t header = 12 + 4 * std::size_t(n);
  std::vector<std::uint32_t> dir_at;
  std::size_t at = header;
  for (const auto& t : all) {
    dir_at.push_back(std::uint32_t(at));
    at += 12 + 16 * t.size();
  }
  for (std::uint32_t i = 0; i < n; ++i) u32(out, dir_at[std::min<std::size_t>(i, dir_at.size() - 1)]);
  std::uint32_t data_at = std::uint32_t(header + dirs);
  for (std::size_t i = 0; i < all.size(); ++i) place(out, dir_at[i], data_at, all[i]);
  out.resize(data_at, 0);
  return out;
}

// Clears anything left under the same name, so a test starts with an empty folder.
ScratchFolder::ScratchFolder(const std::string& prefix, const std::string& name)
    : path(std::filesystem::temp_directory_path() / (prefix + name + "_" + std::to_string(::getpid()))) {
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
}

ScratchFolder::~ScratchFolder() { std::filesystem::remove_all(path); }

void ScratchFolder::write(const std::string& rel, const std::vector<std::uint8_t>& bytes) const {
  auto p = path / rel;
  std::filesystem::create_directories(p.parent_path());
  // The temporary stream closes within this statement, so the file is complete when the call
  // returns.
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace tavix::word::fonts::test
