// Font subsets: HarfBuzz's subsetter keeps the glyphs the pages drew (glyph
// ids unchanged, so the content streams name glyphs by their own ids), and
// the subset goes into the file as a CID-keyed font with Identity-H
// encoding, a /W array of the drawn glyphs and a ToUnicode map.
#include "word/pdf/detail/fonts.h"

#include "common/text/hex.h"
#include "common/text/utf8.h"

#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

namespace tavix::word::pdf::detail {

namespace {

// Each holder releases one HarfBuzz reference at scope exit, so the early returns in subset_font
// need no cleanup. HarfBuzz's destroy calls accept null. A holder must not be copied, or the same
// reference would be released twice.
struct Blob {
  hb_blob_t* p = nullptr;
  ~Blob() { hb_blob_destroy(p); }
};
struct Face {
  hb_face_t* p = nullptr;
  ~Face() { hb_face_destroy(p); }
};
struct Input {
  hb_subset_input_t* p = nullptr;
  ~Input() { hb_subset_input_destroy(p); }
};

// The PostScript-safe name of the face: letters and digits of its family
// and style, "Font" when none is left.
std::string base_name(const fonts::FontFace& face) {
  std::string out;
  for (const std::string* s : {&face.family, &face.style}) {
    // The hyphen goes in before the style is filtered: "Noto Sans" with "Bold" gives
    // "NotoSans-Bold", while a style with no usable character leaves a trailing hyphen that is
    // removed below.
    if (s == &face.style && !s->empty()) out += '-';
    for (const char c : *s)
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
  }
  if (out.empty() || out == "-") out = "Font";
  if (out.back() == '-') out.pop_back();
  return out.substr(0, 100);
}

// Six capital letters from the face and the font's glyph set, as subset
// names take; the same in every run (the face's number in the process is
// not: faces are numbered as they are first loaded).
std::string subset_tag(const PdfFont& font) {
  const fonts::FontFace& face = *font.face;
  std::uint64_t h = 1469598103934665603ull;
  // Xor followed by multiply makes the result depend on the order of the values, so reordering the
  // mix calls changes the tag of every font.
  const auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  for (const std::string* s : {&face.family, &face.style})
    for (const char c : *s) mix(static_cast<unsigned char>(c));
  mix(face.index);
  mix(face.data.bytes().size());
  for (const auto& v : face.variations) mix(std::uint64_t(v.tag) << 32 | std::bit_cast<std::uint32_t>(v.value));
  // The glyph ids count here, not their widths. Recording another glyph changes the tag, so the
  // name is settled once all drawn glyphs are in.
  for (const auto& [g, w] : font.widths) mix(g);
  std::string tag;
  // Base-26 digits, lowest first: h = 27 would give "BBAAAA".
  for (int i = 0; i < 6; ++i, h /= 26) tag += char('A' + h % 26);
  return tag;
}

void append_utf16_hex(std::string& out, std::string_view text) {
  const auto unit = [&](std::uint32_t u) { ascii::append_hex(out, u, 4); };
  for (std::size_t i = 0; i < text.size();) {
    // A byte that starts no character stands for itself.
    const utf8::Decoded d = utf8::decode(text, i);
    const char32_t cp = d.code;
    i += d.length;
    // Characters above U+FFFF become a surrogate pair: U+1F600 leaves 0xF600 after the
    // subtraction, whose top bits give D83D and low ten bits DE00.
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp > 0xFFFF ? 0xFFFD : cp);
    }
  }
}

std::string to_unicode_cmap(const PdfFont& font) {
  std::string s =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\n"
      "endcodespacerange\n";
  // Codes are two bytes wide in this map, so glyph ids above FFFF cannot be listed. The pointers
  // refer to strings inside font.text, which must not change while the map is built.
  std::vector<std::pair<std::uint32_t, const std::string*>> entries;
  for (const auto& [g, t] : font.text)
    if (!t.empty() && g <= 0xFFFF) entries.push_back({g, &t});
  std::sort(entries.begin(), entries.end());
  // A bfchar block may hold at most 100 entries and states its count up front, so 250 entries
  // become blocks of 100, 100 and 50.
  for (std::size_t i = 0; i < entries.size(); i += 100) {
    const std::size_t n = std::min<std::size_t>(100, entries.size() - i);
    append_pdf_uint(s, n);
    s += " beginbfchar\n";
    for (std::size_t k = i; k < i + n; ++k) {
      s += '<';
      ascii::append_hex(s, entries[k].first, 4);
      s += "> <";
      append_utf16_hex(s, *entries[k].second);
      s += ">\n";
    }
    s += "endbfchar\n";
  }
  s += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return s;
}

}  // namespace

// Returns the advance in thousandths of an em and records the glyph. The entry in widths is also
// what puts the glyph into the subset, the /W array and the subset tag, so a drawn glyph has to
// pass through here before the font is written.
std::int32_t PdfFont::first_width(std::uint32_t glyph) {
  std::int32_t w = 0;
  if (const auto it = widths.find(glyph); it != widths.end()) {
    w = it->second;
  } else {
    // An advance of 1229 at 2048 units per em gives 600. The lower bound of 1 keeps a zero em size
    // from dividing by zero, and a non-finite result counts as width 0.
    const double adv = face->glyph_advance(glyph) * 1000.0 / std::max(units_per_em, 1.0);
    w = std::isfinite(adv) ? std::int32_t(std::clamp(std::lround(adv), -100000l, 100000l)) : 0;
    widths.emplace(glyph, w);
  }
  if (glyph <= 0xFFFF) {
    // Gaps opened by growing the table hold kNoWidth, which keeps a glyph not yet measured apart
    // from one whose width is 0.
    if (width_by_glyph.size() <= glyph) width_by_glyph.resize(std::size_t(glyph) + 1, kNoWidth);
    width_by_glyph[glyph] = w;
  }
  return w;
}

std::expected<FontProgram, FontEmbedFailure> subset_font(const PdfFont& font) {
  const fonts::FontFace& ff = *font.face;
  const auto bytes = ff.data.bytes();
  // This test has to stay ahead of the blob, whose length is cast to unsigned.
  if (bytes.size() > MAX_EMBED_BYTES)
    return std::unexpected(FontEmbedFailure{"font exceeds the 536870912-byte embedding limit", ff.id});
  // In read-only mode HarfBuzz uses the bytes in place, so the face's data must outlive these
  // handles.
  Blob blob{hb_blob_create(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()),
                           HB_MEMORY_MODE_READONLY, nullptr, nullptr)};
  // HarfBuzz returns a face object even for unreadable data, so a glyph count of zero is the sign
  // of failure, not a null pointer.
  Face face{hb_face_create(blob.p, ff.index)};
  if (hb_face_get_glyph_count(face.p) == 0)
    return std::unexpected(FontEmbedFailure{"font could not be read for embedding", ff.id});
  Input input{hb_subset_input_create_or_fail()};
  if (!input.p) return std::unexpected(FontEmbedFailure{"font data could not be allocated", ff.id});
  // An instance of a variable font is embedded as that instance.
  for (const fonts::Variation& v : ff.variations)
    if (!hb_subset_input_pin_axis_location(input.p, face.p, hb_tag_t(v.tag), v.value))
      return std::unexpected(FontEmbedFailure{"the font instance could not be made", ff.id});
  hb_set_t* glyphs = hb_subset_input_glyph_set(input.p);
  // Glyph 0 is .notdef, kept even if no page drew it.
  hb_set_add(glyphs, 0);
  for (const auto& [g, w] : font.widths) hb_set_add(glyphs, g);
  // Keeping glyph ids is essential: the content streams, /W and the ToUnicode map all use the
  // original numbers.
  hb_subset_input_set_flags(input.p, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING |
                                         HB_SUBSET_FLAGS_DESUBROUTINIZE);
  // Layout tables are of no use to a PDF reader.
  hb_set_t* drop = hb_subset_input_set(input.p, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const char* tag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "DSIG", "kern", "morx", "kerx", "STAT"})
    hb_set_add(drop, HB_TAG(tag[0], tag[1], tag[2], tag[3]));
  Face subset{hb_subset_or_fail(face.p, input.p)};
  if (!subset.p) return std::unexpected(FontEmbedFailure{"the font subset could not be made", ff.id});
  Blob program{hb_face_reference_blob(subset.p)};
  unsigned length = 0;
  // The bytes belong to the blob, so they are copied into the result before the holders release
  // it.
  const char* data = hb_blob_get_data(program.p, &length);
  if (!data || length == 0) return std::unexpected(FontEmbedFailure{"the font subset could not be made", ff.id});
  // A missing table comes back as an empty blob, so the length tells CFF outlines from TrueType
  // ones.
  Blob cff{hb_face_reference_table(subset.p, HB_TAG('C', 'F', 'F', ' '))};
  return FontProgram{std::string(data, length), hb_blob_get_length(cff.p) > 0};
}

void write_font(PdfFile& file, const PdfFont& font, FontProgram&& program, bool compress) {
  const fonts::FontFace& ff = *font.face;
  const bool is_cff = program.cff;
  const std::string name = subset_tag(font) + "+" + base_name(ff);
  const double em = std::max(ff.units_per_em, 1.0);
  const auto units = [&](double v) { return float(std::isfinite(v) ? v * 1000.0 / em : 0.0); };
  // The objects refer to one another by number, so the numbers are reserved before anything is
  // written.
  const std::uint64_t cid = file.reserve(), desc = file.reserve(), prog = file.reserve(), tou = file.reserve();

  file.stream_taking(prog, is_cff ? "/Subtype /OpenType" : "", std::move(program.bytes), compress);
  file.stream_taking(tou, "", to_unicode_cmap(font), compress);

  file.begin(desc);
  // This reference is used for all three dictionaries below, so file.out() must keep naming the
  // same string across begin and end.
  std::string& o = file.out();
  o += "<< /Type /FontDescriptor /FontName /" + name + " /Flags ";
  // 4 marks the font as symbolic; 68 adds the italic bit, 64.
  o += ff.italic ? "68" : "4";
  o += " /FontBBox [";
  pdf_number(o, -0.5f * 1000);
  o += ' ';
  // The descent is negated here and below, so it is taken as a distance below the baseline.
  pdf_number(o, -units(ff.descent));
  o += " 2000 ";
  pdf_number(o, units(ff.ascent));
  o += "] /ItalicAngle ";
  o += ff.italic ? "-12" : "0";
  o += " /Ascent ";
  pdf_number(o, units(ff.ascent));
  o += " /Descent ";
  pdf_number(o, -units(ff.descent));
  o += " /CapHeight ";
  pdf_number(o, units(ff.cap_height > 0 ? ff.cap_height : ff.ascent));
  o += " /StemV 80 ";
  // The key, the stream's /Subtype and the CIDFont type all follow is_cff and must change
  // together.
  o += is_cff ? "/FontFile3 " : "/FontFile2 ";
  append_pdf_uint(o, prog);
  o += " 0 R >>";
  file.end();

  file.begin(cid);
  o += "<< /Type /Font /Subtype /";
  o += is_cff ? "CIDFontType0" : "CIDFontType2";
  o += " /BaseFont /" + name;
  o += " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ";
  append_pdf_uint(o, desc);
  // Glyphs missing from /W would get width 0, so /W has to cover each drawn glyph.
  o += " 0 R /DW 0 /W [";
  // Runs of consecutive glyph ids share one entry.
  for (auto it = font.widths.begin(); it != font.widths.end();) {
    const std::uint32_t first = it->first;
    o += '\n';
    append_pdf_uint(o, first);
    o += " [";
    // Widths 500, 600 and 250 for glyphs 3, 4 and 9 come out as "3 [500 600]" and "9 [250]".
    std::uint32_t expect = first;
    bool lead = true;
    while (it != font.widths.end() && it->first == expect) {
      if (!lead) o += ' ';
      lead = false;
      o += std::to_string(it->second);
      ++it;
      ++expect;
    }
    o += ']';
  }
  o += "]";
  // Identity holds because the subset kept its glyph ids.
  if (!is_cff) o += " /CIDToGIDMap /Identity";
  o += " >>";
  file.end();

  // This number comes from the caller's font, unlike the four reserved above, so other objects can
  // refer to the font before it is written.
  file.begin(font.object);
  o += "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [";
  append_pdf_uint(o, cid);
  o += " 0 R] /ToUnicode ";
  append_pdf_uint(o, tou);
  o += " 0 R >>";
  file.end();
}

}  // namespace tavix::word::pdf::detail
