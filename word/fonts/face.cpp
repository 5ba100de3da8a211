// Faces: building them from font bytes, describing font files, and the
// per-face queries (coverage, glyph ids, advances, outlines).

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include <hb-ot.h>

#include "word/fonts/detail/platform.h"
#include "word/fonts/detail/text.h"
#include FT_OUTLINE_H
#include FT_MULTIPLE_MASTERS_H
#include "word/fonts/fontdb.h"
#include "common/text/ascii.h"

namespace tavix::word::fonts {

namespace detail {

// The library is made on a thread's first call and closed when the thread ends. Closing it also
// destroys the faces opened from it, so an FtFace must stay on its thread and be released before
// then. If the library cannot be set up the result is null, which open_ft checks.
FT_Library thread_freetype() {
  struct Lib {
    FT_Library lib = nullptr;
    Lib() { FT_Init_FreeType(&lib); }
    ~Lib() {
      if (lib) FT_Done_FreeType(lib);
    }
  };
  thread_local Lib lib;
  return lib.lib;
}

FtFace open_ft(std::span<const std::uint8_t> bytes, std::uint32_t index) {
  FT_Library lib = thread_freetype();
  // FreeType reads the bits above the low 16 of a face index as a named-instance number, so
  // 0x10000 would pick an instance of face 0 instead of failing.
  if (!lib || bytes.empty() || index > 0xFFFF) return nullptr;
  FT_Face f = nullptr;
  // FreeType keeps a pointer to the bytes and does not copy them, so they must stay alive as long
  // as the returned face.
  if (FT_New_Memory_Face(lib, bytes.data(), FT_Long(bytes.size()), FT_Long(index), &f) != 0) return nullptr;
  return FtFace(f);
}

unsigned table_length(hb_face_t* face, std::uint32_t tag) {
  // An absent table comes back as the empty blob, whose length is 0. The reference must be
  // released in either case.
  hb_blob_t* b = hb_face_reference_table(face, tag);
  unsigned n = hb_blob_get_length(b);
  hb_blob_destroy(b);
  return n;
}

}  // namespace detail

namespace {

// Atomic, so that faces built on different threads at once still get different ids.
std::atomic<std::uint32_t> next_face_id{1};

// The casts through uint8_t matter where char is signed: a byte such as 0x80 would otherwise widen
// to a negative number and spoil the high bits.
std::uint16_t be16(const char* p) { return std::uint16_t((std::uint8_t(p[0]) << 8) | std::uint8_t(p[1])); }
std::uint32_t be32(const char* p) { return (std::uint32_t(be16(p)) << 16) | be16(p + 2); }

// Keeps a reference to one font table for as long as it lives; `data` is valid only that long. An
// absent table has length 0, so the length must be checked before any offset is read. Copying is
// barred because each copy would release the same reference.
struct Table {
  hb_blob_t* blob;
  const char* data = nullptr;
  unsigned length = 0;
  Table(hb_face_t* face, Tag tag) : blob(hb_face_reference_table(face, tag)) {
    data = hb_blob_get_data(blob, &length);
  }
  ~Table() { hb_blob_destroy(blob); }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
};

std::string lower_ascii(std::string_view s) { return ascii::lowered(s); }

std::string name_text(hb_face_t* face, hb_ot_name_id_t id, hb_language_t lang) {
  // The first call only measures. The length it returns leaves out the terminator, hence the extra
  // byte; the second call takes the buffer size in `size` and puts the length written back there,
  // again without the terminator.
  unsigned len = hb_ot_name_get_utf8(face, id, lang, nullptr, nullptr);
  if (len == 0) return {};
  std::string out(len + 1, '\0');
  unsigned size = len + 1;
  hb_ot_name_get_utf8(face, id, lang, &size, out.data());
  out.resize(size);
  return out;
}

std::string language_of(hb_language_t lang) {
  const char* s = lang ? hb_language_to_string(lang) : nullptr;
  return s ? lower_ascii(s) : std::string();
}

// Tries the ids in order, and for each prefers "en-us", then "en", then the first entry listed.
// The id outranks the language: with {16, 1}, a name 16 present only in German wins over an
// English name 1. An id whose chosen text is empty gives way to the next id.
std::optional<std::string> first_name(hb_face_t* face, std::initializer_list<hb_ot_name_id_t> ids) {
  unsigned count = 0;
  const hb_ot_name_entry_t* entries = hb_ot_name_list_names(face, &count);
  for (auto id : ids) {
    const hb_ot_name_entry_t* chosen = nullptr;
    for (const char* want : {"en-us", "en"}) {
      for (unsigned i = 0; i < count && !chosen; ++i)
        if (entries[i].name_id == id && language_of(entries[i].language) == want) chosen = &entries[i];
      if (chosen) break;
    }
    for (unsigned i = 0; i < count && !chosen; ++i)
      if (entries[i].name_id == id) chosen = &entries[i];
    if (!chosen) continue;
    auto text = name_text(face, id, chosen->language);
    if (!text.empty()) return text;
  }
  return std::nullopt;
}

bool has_name_id(hb_face_t* face, hb_ot_name_id_t id) {
  unsigned count = 0;
  const hb_ot_name_entry_t* entries = hb_ot_name_list_names(face, &count);
  for (unsigned i = 0; i < count; ++i)
    if (entries[i].name_id == id) return true;
  return false;
}

// Cuts to the first `n` code points, then trims white space.
std::string cut_and_trim(const std::string& s, std::size_t n) {
  // The cut comes first, so leading white space counts towards `n`: with n = 3, "  abc" is cut to
  // "  a" and ends as "a".
  std::string cut = detail::first_code_points(s, n);
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!cut.empty() && is_space(cut.back())) cut.pop_back();
  std::size_t b = 0;
  while (b < cut.size() && is_space(cut[b])) ++b;
  return cut.substr(b);
}

bool cjk_of(hb_face_t* face) {
  {
    Table os2(face, make_tag('O', 'S', '/', '2'));
    // The first code page field of OS/2 takes four bytes at offset 78 and exists from version 1,
    // hence the length of 82. Bits 17 to 21 stand for the Japanese, Chinese and Korean code pages.
    // A field of zero says nothing, so the glyph test below decides instead.
    if (os2.length >= 82 && be16(os2.data) >= 1) {
      std::uint32_t pages = be32(os2.data + 78);
      if (pages != 0) return (pages & (0x1Fu << 17)) != 0;
    }
  }
  hb_font_t* font = hb_font_create(face);
  bool all = true;
  // All three of these common ideographs must be mapped; a font with only one or two of them does
  // not count.
  for (hb_codepoint_t c : {0x4E2Du, 0x56FDu, 0x65E5u}) {
    hb_codepoint_t g = 0;
    if (!hb_font_get_nominal_glyph(font, c, &g)) all = false;
  }
  hb_font_destroy(font);
  return all;
}

// Gives one descriptor per usable named instance of a variable font, or a single descriptor when
// there is none. A face without a family name gives an empty list.
std::vector<FaceDescriptor> describe_hb(hb_face_t* face, std::uint32_t index) {
  // Name 16 is the typographic family and name 1 the older family name, which often has the style
  // folded in; 17 and 2 are the matching style names.
  auto family = first_name(face, {16, 1});
  if (!family) return {};
  std::string style = first_name(face, {17, 2}).value_or("Regular");
  auto legacy = first_name(face, {1});

  std::vector<LocalizedFamilyName> localized;
  struct Pass {
    hb_ot_name_id_t id;
    std::string english;
  };
  // Each pass pairs a name id with the English name its translations stand for. Without a name 16
  // the family was itself read from name 1, so the second pass uses it directly.
  std::vector<Pass> passes{{16, *family}};
  if (!has_name_id(face, 16))
    passes.push_back({1, *family});
  else if (legacy)
    passes.push_back({1, *legacy});
  unsigned count = 0;
  const hb_ot_name_entry_t* entries = hb_ot_name_list_names(face, &count);
  bool full = false;
  for (const auto& pass : passes) {
    for (unsigned i = 0; i < count && !full; ++i) {
      if (entries[i].name_id != pass.id) continue;
      auto lang = language_of(entries[i].language);
      if (lang.empty() || lang == "en" || lang.starts_with("en-")) continue;
      auto text = cut_and_trim(name_text(face, pass.id, entries[i].language), 128);
      if (text.empty() || equal_ignoring_ascii_case(text, pass.english)) continue;
      bool dup = std::any_of(localized.begin(), localized.end(),
                             [&](const auto& l) { return l.language == lang && l.name == text; });
      if (dup) continue;
      // At most 64 translated names are kept per face. `full` also stops the inner loop of the
      // remaining pass, as the break leaves only the current one.
      if (localized.size() >= 64) {
        full = true;
        break;
      }
      localized.push_back({lang, text, pass.english});
    }
  }
  bool cjk = cjk_of(face);

  std::vector<FaceDescriptor> out;
  unsigned instances = hb_ot_var_get_named_instance_count(face);
  unsigned axis_count = hb_ot_var_get_axis_count(face);
  std::vector<hb_ot_var_axis_info_t> axes(axis_count);
  // `axis_count` goes in as the room in `axes` and comes back as the number filled in.
  if (axis_count) hb_ot_var_get_axis_infos(face, 0, &axis_count, axes.data());
  for (unsigned k = 0; k < instances && k < 4096; ++k) {
    auto sub = hb_ot_var_named_instance_get_subfamily_name_id(face, k);
    if (sub == HB_OT_NAME_ID_INVALID) continue;
    auto name = first_name(face, {sub});
    if (!name) continue;
    // Instances whose style names differ only in ASCII case count as one, and the first is kept.
    if (std::any_of(out.begin(), out.end(), [&](const auto& d) { return equal_ignoring_ascii_case(d.style, *name); }))
      continue;
    FaceDescriptor d;
    d.family = *family;
    d.style = *name;
    d.legacy_family = legacy_family_name(*family, *name);
    // Only translations of the typographic family go to an instance. Those of a differing name 1
    // belong to that older family and are left out.
    for (const auto& l : localized)
      if (equal_ignoring_ascii_case(l.family, *family)) d.localized.push_back(l);
    unsigned n = axis_count;
    std::vector<float> coords(n);
    hb_ot_var_named_instance_get_design_coords(face, k, &n, coords.data());
    // Coordinates match axes by position alone, so the loop stops at the shorter of the two.
    for (unsigned a = 0; a < n && a < axis_count; ++a) d.variations.push_back({axes[a].tag, coords[a]});
    d.index = index;
    d.cjk = cjk;
    out.push_back(std::move(d));
  }
  // Reached with an empty list when there are no instances or none had a usable name; the face is
  // then described as a plain one.
  if (!out.empty()) return out;
  FaceDescriptor d;
  d.family = *family;
  d.style = style;
  // With family "Foo" and name 1 "Foo Light", "Foo Light" is kept. When name 1 is missing or only
  // repeats the family, the older name is derived from family and style.
  d.legacy_family = legacy && !equal_ignoring_ascii_case(*legacy, *family) ? *legacy : legacy_family_name(*family, style);
  d.localized = std::move(localized);
  d.full_name = first_name(face, {4});
  d.index = index;
  d.cjk = cjk;
  out.push_back(std::move(d));
  return out;
}

// "Foo Sans Black " gives "black"; an empty or all-blank string gives an empty one. The uint8_t
// casts keep isspace from receiving a negative value.
std::string last_word_lower(const std::string& s) {
  std::size_t end = s.size();
  while (end > 0 && std::isspace(std::uint8_t(s[end - 1]))) --end;
  std::size_t b = end;
  while (b > 0 && !std::isspace(std::uint8_t(s[b - 1]))) --b;
  return lower_ascii(s.substr(b, end - b));
}

}  // namespace

// Only the view is stored: the caller must keep the bytes alive for as long as this object, or a
// face made from it, is in use.
FontData FontData::borrowed(std::span<const std::uint8_t> bytes) {
  FontData d;
  d.view_ = bytes;
  return d;
}

FontData FontData::shared(std::vector<std::uint8_t> bytes) {
  FontData d;
  d.owned_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  // The view is taken after the move, from the vector that `owned_` now holds, and stays valid
  // while that vector is held.
  d.view_ = std::span<const std::uint8_t>(d.owned_->data(), d.owned_->size());
  return d;
}

std::vector<FaceDescriptor> describe_face(std::span<const std::uint8_t> bytes, std::uint32_t index) {
  detail::HbBlob blob(bytes);
  // Index 0 is let through even when no faces are counted; the table check below then decides.
  if (index >= hb_face_count(blob.p) && !(index == 0 && hb_face_count(blob.p) == 0)) return {};
  detail::HbFace face(blob.p, index);
  // hb_face_create does not return null for bad data but an empty face, so having no tables at all
  // is the sign of failure.
  if (hb_face_get_table_tags(face.p, 0, nullptr, nullptr) == 0) return {};
  return describe_hb(face.p, index);
}

std::vector<FaceDescriptor> describe_font_file(std::span<const std::uint8_t> bytes) {
  auto kind = detect_font_kind(bytes);
  std::uint32_t count = 0;
  if (kind == FontFileKind::Collection) {
    detail::HbBlob blob(bytes);
    count = hb_face_count(blob.p);
    // A header that claims more faces than its offsets fit in is damaged:
    // only the offsets present are tried.
    if (bytes.size() >= 12) count = std::min<std::uint64_t>(count, (bytes.size() - 12) / 4);
  } else if (kind == FontFileKind::TrueType || kind == FontFileKind::OpenType) {
    count = 1;
  }
  std::vector<FaceDescriptor> out;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Opened only as a test and closed at once: a face is listed only if FreeType can open it too.
    // A face that fails is skipped without renumbering, so each descriptor keeps its index within
    // the file.
    if (!detail::open_ft(bytes, i)) continue;
    auto d = describe_face(bytes, i);
    for (auto& x : d) out.push_back(std::move(x));
  }
  return out;
}

// Builds a face from font bytes, giving nothing when FreeType cannot open them or HarfBuzz finds
// no tables. Family, style and older family are taken as passed in; only the full name is read
// from the font.
std::optional<FacePtr> make_font_face(FontData data, std::uint32_t index, std::string family, std::string style,
                                      std::string legacy_family, std::vector<Variation> variations) {
  auto bytes = data.bytes();
  // Used here as a check and for the units per em, then closed on return. The outline methods open
  // their own, which keeps FreeType objects on the calling thread.
  auto ft = detail::open_ft(bytes, index);
  if (!ft) return std::nullopt;
  auto shaping = std::make_shared<detail::Shaping>();
  {
    // The HarfBuzz face takes its own reference to the blob, so the wrapper can go at the end of
    // this block. The font bytes are not copied, however, and stay alive through `data`, which
    // moves into the face below.
    detail::HbBlob blob(bytes);
    shaping->face = hb_face_create(blob.p, index);
  }
  if (hb_face_get_table_tags(shaping->face, 0, nullptr, nullptr) == 0) return std::nullopt;
  unsigned upem_raw = hb_face_get_upem(shaping->face);
  double upem = ft->units_per_EM ? double(ft->units_per_EM) : 1.0;
  (void)upem_raw;
  shaping->font = hb_font_create(shaping->face);
  // With the scale equal to the units per em, advances and extents come back in font units.
  hb_font_set_scale(shaping->font, int(upem), int(upem));
  std::vector<std::int16_t> coords;
  if (!variations.empty()) {
    std::vector<hb_variation_t> v;
    for (const auto& x : variations) v.push_back({x.tag, x.value});
    hb_font_set_variations(shaping->font, v.data(), unsigned(v.size()));
    unsigned n = 0;
    const int* c = hb_font_get_var_coords_normalized(shaping->font, &n);
    // Normalized coordinates have 14 fraction bits, so 16384 is 1.0 and the clamp holds them to -1
    // to 1, which fits 16 bits.
    for (unsigned i = 0; i < n; ++i) coords.push_back(std::int16_t(std::clamp(c[i], -16384, 16384)));
  }
  hb_font_extents_t ext{};
  // Read after the variations are set, so that the extents are those of the chosen instance.
  hb_font_get_h_extents(shaping->font, &ext);
  double cap = 0, xh = 0;
  bool has_cap = false, has_xh = false;

  float weight_class = 400;
  enum { Normal, Italic, Oblique } slant = Normal;
  {
    Table os2(shaping->face, make_tag('O', 'S', '/', '2'));
    Table head(shaping->face, make_tag('h', 'e', 'a', 'd'));
    // The x-height at offset 86 and the capital height at 88 exist from OS/2 version 2, and the
    // second ends at byte 90. Both are signed.
    if (os2.length >= 90 && be16(os2.data) >= 2) {
      xh = std::int16_t(be16(os2.data + 86));
      cap = std::int16_t(be16(os2.data + 88));
      has_xh = has_cap = true;
    }
    // Weight class and selection bits are present in every version, so a shorter table is enough
    // here. Bit 0 means italic and bit 9 oblique.
    if (os2.length >= 78) {
      weight_class = be16(os2.data + 4);
      auto sel = be16(os2.data + 62);
      slant = (sel & 1) ? Italic : (sel & 0x200) ? Oblique : Normal;
    } else if (head.length >= 54) {
      // Without a usable OS/2 table the head table's style bits are all there is: bit 0 for bold,
      // bit 1 for italic.
      auto mac = be16(head.data + 44);
      weight_class = (mac & 1) ? 700 : 400;
      slant = (mac & 2) ? Italic : Normal;
    }
  }
  float weight = weight_class;
  // A varied face takes its weight from the wght axis, or from its style name when that axis is
  // not given, since the table describes the default instance. For other faces a weight class
  // below 600 is overruled by the last word of the older family: "Foo Black" with class 400
  // becomes 900.
  if (!variations.empty()) {
    auto w = std::find_if(variations.begin(), variations.end(),
                          [](const auto& x) { return x.tag == make_tag('w', 'g', 'h', 't'); });
    weight = w != variations.end() ? w->value : style_weight(style);
  } else if (weight_class < 600) {
    auto word = last_word_lower(legacy_family);
    if (word == "black" || word == "heavy")
      weight = 900;
    else if (word == "extrabold" || word == "ultrabold")
      weight = 800;
  }
  // The ital axis decides first, then slnt, then the table bits or the style name. A slant of -12
  // counts as italic, but not if ital is given as 0.
  bool italic = false;
  auto ital = std::find_if(variations.begin(), variations.end(),
                           [](const auto& x) { return x.tag == make_tag('i', 't', 'a', 'l'); });
  auto slnt = std::find_if(variations.begin(), variations.end(),
                           [](const auto& x) { return x.tag == make_tag('s', 'l', 'n', 't'); });
  if (ital != variations.end())
    italic = ital->value >= 0.5f;
  else if (slnt != variations.end())
    italic = std::fabs(slnt->value) > 0.1f;
  else
    italic = slant == Normal ? style_is_italic(style) : true;

  auto face = std::make_shared<FontFace>();
  // Name 4 describes the default instance, so a varied face gets no full name. This must run
  // before `variations` and `shaping` are moved away below.
  if (variations.empty()) face->full_name = first_name(shaping->face, {4});
  face->id = next_face_id.fetch_add(1);
  face->coords = std::move(coords);
  face->family = std::move(family);
  face->style = std::move(style);
  face->legacy_family = std::move(legacy_family);
  face->variations = std::move(variations);
  face->data = std::move(data);
  face->units_per_em = upem;
  face->ascent = ext.ascender;
  // HarfBuzz gives the descender as negative below the baseline; the field holds the distance, so
  // -200 is stored as 200.
  face->descent = -double(ext.descender);
  // A missing or non-positive height is estimated from the ascent: an ascent of 1000 gives
  // capitals of 720 and an x-height of 500.
  face->cap_height = has_cap && cap > 0 ? cap : 0.72 * face->ascent;
  face->x_height = has_xh && xh > 0 ? xh : 0.5 * face->ascent;
  face->weight = weight;
  face->index = index;
  face->italic = italic;
  face->shaping_ = std::move(shaping);
  return face;
}

// Returns the fresh faces whose family and style match no present face, ignoring ASCII case, in
// their given order. Fresh faces are not compared with one another.
std::vector<FacePtr> keep_new_faces(const std::vector<FacePtr>& fresh, const std::vector<FacePtr>& present) {
  std::vector<FacePtr> out;
  for (const auto& f : fresh) {
    bool dup = std::any_of(present.begin(), present.end(), [&](const FacePtr& p) {
      return equal_ignoring_ascii_case(p->family, f->family) && equal_ignoring_ascii_case(p->style, f->style);
    });
    if (!dup) out.push_back(f);
  }
  return out;
}

FontFace::FontFace() = default;
FontFace::~FontFace() = default;

hb_font_t* FontFace::shaping_font_ref() const { return shaping_ ? shaping_->font : nullptr; }

// One bit for each code point below 0x10000, as 1024 words of 64 bits. The first caller builds it
// and others wait in call_once; later calls only read. Without shaping data it stays all zero.
const std::array<std::uint64_t, 1024>& FontFace::coverage() const {
  std::call_once(coverage_once_, [this] {
    auto bits = std::make_unique<std::array<std::uint64_t, 1024>>();
    bits->fill(0);
    if (shaping_) {
      hb_set_t* set = hb_set_create();
      hb_face_collect_unicodes(shaping_->face, set);
      hb_codepoint_t first = HB_SET_VALUE_INVALID, last = HB_SET_VALUE_INVALID;
      while (hb_set_next_range(set, &first, &last) && first < 0x10000) {
        // U+0041 is 65, so it sets bit 1 of word 1. A range that runs past 0xFFFF is clipped
        // there.
        for (hb_codepoint_t c = first; c <= std::min<hb_codepoint_t>(last, 0xFFFF); ++c)
          (*bits)[c / 64] |= std::uint64_t(1) << (c % 64);
      }
      hb_set_destroy(set);
    }
    // Stored only once complete. If the allocation above throws, call_once does not count the run
    // as done and the next call tries again.
    coverage_ = std::move(bits);
  });
  return *coverage_;
}

bool FontFace::has_glyph(std::uint32_t cp) const {
  // Code points above the bitmap's reach are looked up in the font on each call.
  if (cp < 0x10000) return ((coverage()[cp / 64] >> (cp % 64)) & 1) != 0;
  return glyph_id(cp) != 0;
}

// Returns 0 when the font has no mapping; glyph 0 is the missing-glyph shape.
std::uint32_t FontFace::glyph_id(std::uint32_t cp) const {
  if (!shaping_) return 0;
  hb_codepoint_t g = 0;
  return hb_font_get_nominal_glyph(shaping_->font, cp, &g) ? g : 0;
}

double FontFace::glyph_advance(std::uint32_t glyph) const {
  // An unknown glyph gets half an em, 500 at 1000 units per em, so that text still advances.
  if (!shaping_ || glyph >= hb_face_get_glyph_count(shaping_->face)) return units_per_em * 0.5;
  return double(hb_font_get_glyph_h_advance(shaping_->font, glyph));
}

bool FaceIdentity::matches_family(std::string_view name) const {
  return equal_ignoring_ascii_case(family, name) || equal_ignoring_ascii_case(legacy_family, name) ||
         (full_name && equal_ignoring_ascii_case(*full_name, name));
}

bool FontFace::is_cjk() const { return shaping_ && cjk_of(shaping_->face); }

// Lists pairs of code point and glyph in ascending order of code point over the whole Unicode
// range, unlike coverage(). Surrogates are skipped because they are not characters.
std::vector<std::pair<std::uint32_t, std::uint32_t>> FontFace::char_map() const {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  if (!shaping_) return out;
  hb_set_t* set = hb_set_create();
  hb_face_collect_unicodes(shaping_->face, set);
  hb_codepoint_t c = HB_SET_VALUE_INVALID;
  while (hb_set_next(set, &c)) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) continue;
    hb_codepoint_t g = 0;
    if (hb_font_get_nominal_glyph(shaping_->font, c, &g)) out.emplace_back(c, g);
  }
  hb_set_destroy(set);
  return out;
}

std::string FontFace::debug_string() const { return "FontFace(" + family + " " + style + ")"; }

// ---- outlines ----

namespace {

// Receives the outline through FreeType's callbacks. FreeType reports no end of contour, so `open`
// records that one has begun: pen_move closes the previous contour and glyph_outline the last.
struct Pen {
  PathElements* out;
  double scale;
  bool open = false;
  void add(PathElement::Kind k, std::initializer_list<double> v) {
    PathElement e;
    e.kind = k;
    std::size_t i = 0;
    for (double x : v) e.v[i++] = x;
    out->push_back(e);
  }
  // The sign of y flips in single precision, as the outline engine hands
  // its points over.
  double X(FT_Pos x) const { return double(float(double(x) * scale)); }
  // Font outlines have y growing upward and these paths have it downward, so a point at 700
  // becomes -700.
  double Y(FT_Pos y) const { return double(-float(double(y) * scale)); }
};

int pen_move(const FT_Vector* to, void* user) {
  auto* p = static_cast<Pen*>(user);
  if (p->open) p->add(PathElement::ClosePath, {});
  p->add(PathElement::MoveTo, {p->X(to->x), p->Y(to->y)});
  p->open = true;
  // Zero tells FreeType to carry on; any other value from a callback would stop the decomposition.
  return 0;
}
int pen_line(const FT_Vector* to, void* user) {
  auto* p = static_cast<Pen*>(user);
  p->add(PathElement::LineTo, {p->X(to->x), p->Y(to->y)});
  return 0;
}
int pen_conic(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto* p = static_cast<Pen*>(user);
  p->add(PathElement::QuadTo, {p->X(c->x), p->Y(c->y), p->X(to->x), p->Y(to->y)});
  return 0;
}
int pen_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* p = static_cast<Pen*>(user);
  p->add(PathElement::CurveTo, {p->X(c1->x), p->Y(c1->y), p->X(c2->x), p->Y(c2->y), p->X(to->x), p->Y(to->y)});
  return 0;
}

}  // namespace

// True for fonts FreeType lists as tricky, whose glyphs take their right shape only when their own
// instructions run. The answer is kept, as finding it means opening the font.
bool FontFace::uses_outline_interpreter() const {
  std::call_once(interpreter_once_, [this] {
    auto ft = detail::open_ft(data.bytes(), index);
    interpreter_ = ft && FT_IS_TRICKY(ft.get());
  });
  return interpreter_;
}

// Gives the outline in font units with y downward. The result is empty on failure and also for a
// glyph without contours, such as a space, so callers cannot tell the two apart.
PathElements FontFace::glyph_outline(std::uint32_t glyph) const {
  PathElements out;
  auto ft = detail::open_ft(data.bytes(), index);
  if (!ft || glyph >= FT_UInt(ft->num_glyphs)) return out;
  bool hinted = uses_outline_interpreter();
  FT_Int32 flags = FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT;
  double scale = 1;
  if (hinted) {
    // One pixel per font unit makes the hinted result easy to scale back: at 1000 units per em, a
    // point at 700 arrives as 44800 in 1/64 pixels, and 44800 / 64 is 700.
    FT_UInt px = FT_UInt(std::max(1.0, units_per_em));
    if (FT_Set_Pixel_Sizes(ft.get(), px, px) != 0) {
      hinted = false;
    } else {
      flags |= FT_LOAD_TARGET_MONO;
      scale = 1.0 / 64.0;
    }
  }
  // Also taken when setting the size failed above. Points then arrive in plain font units and need
  // no scaling.
  if (!hinted) {
    flags |= FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING;
    scale = 1;
  }
  if (!coords.empty()) {
    std::vector<FT_Fixed> c;
    // From 14 to 16 fraction bits: 16384 times 4 is 65536, which is 1.0 to FreeType. The
    // coordinates must be set before the glyph is loaded to affect its shape.
    for (auto v : coords) c.push_back(FT_Fixed(v) * 4);
    FT_Set_Var_Blend_Coordinates(ft.get(), FT_UInt(c.size()), c.data());
  }
  if (FT_Load_Glyph(ft.get(), glyph, flags) != 0) return out;
  if (ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return out;
  FT_Outline_Funcs funcs{pen_move, pen_line, pen_conic, pen_cubic, 0, 0};
  Pen pen{&out, scale};
  // An outline that fails halfway is dropped whole rather than returned in part.
  if (FT_Outline_Decompose(&ft->glyph->outline, &funcs, &pen) != 0) return PathElements{};
  if (pen.open) pen.add(PathElement::ClosePath, {});
  return out;
}

}  // namespace tavix::word::fonts
