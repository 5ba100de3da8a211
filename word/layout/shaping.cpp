// Font choice per character, style runs, and run shaping with HarfBuzz.
//
// A run of equal character properties is cut into segments of one face,
// one small-capitals flag, one complex-script flag and one direction; each
// segment is shaped once and cut into one cluster per grapheme cluster.
// Style runs are interned per paragraph so that all clusters of one font
// choice share an entry.

#include "common/text/ascii.h"
#include "word/layout/detail/shaping.h"
#include "word/layout/detail/text.h"
#include "word/doc/symbol_fonts.h"
#include "word/doc/text_boundaries.h"
#include "word/fonts/fontdb.h"
#include "word/fonts/text_runs.h"

#include <hb.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <limits>
#include <cmath>
#include <cstring>
#include <memory>

namespace tavix::word::layout::detail {

namespace {

using fonts::FontDb;

// Turns text of one set of character properties into positioned glyphs and clusters, appended to a
// ShapingState. shape_run_fonts picks a face per character, gathers equal choices into segments,
// interns a style for each segment and shapes it. shape_atomic_text sends a text through it and
// merges the outcome into one cluster, and shape_aligned_pieces aligns several such texts in a
// common width. Clusters hold index ranges into the shared glyph list and indices into the shared
// styles, so glyphs may be shifted in place but not reordered. Text offsets are UTF-8 bytes
// throughout.
const FontFace* last_resort_face() {
  static const FontFace* face = [] {
    auto f = fonts::compiled_in_face();
    return f ? &FontDb::pin_face(f) : nullptr;
  }();
  return face;
}

bool ascii_ieq(std::string_view a, std::string_view b) { return ascii::iequal(a, b); }

// Folds one value into a running hash. The order of the values counts, so a key has to be built in
// the same sequence on each call.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xFF51AFD7ED558CCDull;
}
// The closing 0xFF marks the end of the string, so its bytes do not run on into the next field.
std::uint64_t mix_bytes(std::uint64_t h, std::string_view s) {
  for (unsigned char c : s) h = (h ^ c) * 0x100000001B3ull;
  return mix(h, 0xFF);
}
// The bit above the 24 color bits keeps a present black (0x1000000) apart from an absent color
// (0).
std::uint64_t mix_rgb(std::uint64_t h, const std::optional<Rgb>& c) {
  return c ? mix(h, 0x1000000u | (std::uint64_t(c->r) << 16) | (std::uint64_t(c->g) << 8) | c->b) : mix(h, 0);
}
// Copies the exact bits, so 0.0 and -0.0 give different values.
std::uint32_t float_bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

bool has_char(const FontFace* face, char32_t c) { return face && face->has_glyph(std::uint32_t(c)); }

// Characters that may stay on a face without a glyph for them: the face choice in shape_run_fonts
// starts no fallback search for white space. All controls up to 0x20 count too.
bool is_white(char32_t c) {
  return c <= 0x20 || c == 0x1680 || c == 0x3000 || c == 0x85 || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F;
}

// Below U+0300 the answer comes without ICU. The controls counted here are excluded again by
// shape_run_fonts before it calls this, so from that range just the soft hyphen joins the
// preceding segment there. Above it, nonspacing marks and boundary neutrals such as the zero-width
// joiner count.
bool is_combining(char32_t c) {
  if (c < 0x300) return c == 0xAD || c < 0x20 || (c >= 0x7F && c <= 0x9F);  // the format and control characters
  const auto cls = u_charDirection(UChar32(c));
  return cls == U_DIR_NON_SPACING_MARK || cls == U_BOUNDARY_NEUTRAL;
}

// Below 0xAA the lower-case letters are a to z, so the ICU lookup is spared there.
bool is_lower(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 0xAA && u_hasBinaryProperty(UChar32(c), UCHAR_LOWERCASE));
}

// The full upper-case form of one character.
void append_upper(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(c >= 'a' && c <= 'z' ? char(c - 32) : char(c));
    return;
  }
  char32_t upper[8];
  const std::int32_t m = upper_mapping(c, upper);
  if (m < 0) {
    append_utf8(out, c);
    return;
  }
  // Full case mapping can turn one character into several, as ß into SS. shape_run_fonts allows
  // for this when it maps offsets back to the source.
  for (std::int32_t i = 0; i < m; ++i) append_utf8(out, upper[i]);
}

struct SymbolInfo {
  std::string font;
  const FontFace* face = nullptr;
  // False when the resolver substituted another face; the face's own symbol codes are then not
  // tried.
  bool installed = false;
};

// Finds the character to draw for a code of a symbol font. An installed face is asked for the code
// itself, then for its private-use twin, so 0x41 may become 0xF041. Otherwise the code goes
// through the font's character table, and a code without an entry stays as it is.
char32_t map_symbol_char(const SymbolInfo& info, char32_t c) {
  if (info.installed) {
    if (has_char(info.face, c)) return c;
    if (c >= 0x20 && c <= 0xFF && has_char(info.face, c + 0xF000)) return c + 0xF000;
  }
  auto u = symbol_font_char(info.font, c);
  if (!u) return c;
  const char32_t alt = *u == 0x25FC ? 0x25A0 : *u == 0x26AB ? 0x25CF : *u == 0x2B9A ? 0x27A2 : 0;
  if (alt == 0) return *u;
  auto db = fonts::font_database();
  const std::uint32_t id = info.face ? info.face->id : fonts::NO_EXCLUDED_FACE;
  if (has_char(info.face, *u) || db->fallback_face_for_char(std::uint32_t(*u), id)) return *u;
  if (has_char(info.face, alt) || db->fallback_face_for_char(std::uint32_t(alt), id)) return alt;
  return *u;
}

struct CharChoice {
  std::size_t at = 0, len = 0;
  char32_t c = 0;  // after symbol mapping
  char32_t d = 0;  // after digit substitution
  const FontFace* face = nullptr;  // none: the face of the segment's properties
  bool lower = false, cs = false, rtl = false;
};

}  // namespace

// Replaces a font listed as roman by Cambria when it is not installed, either under its full name
// or without its script suffix. Thai and symbol fonts keep their names, because shape_run_fonts
// recognizes them by name and treats them separately.
std::string map_run_font_name(const std::vector<std::string>& roman_fonts, std::string_view name) {
  const bool listed =
      std::any_of(roman_fonts.begin(), roman_fonts.end(), [&](const std::string& r) { return ascii_ieq(r, name); });
  if (!listed) return std::string(name);
  if (fonts::is_thai_font_name(name) || is_symbol_font(name)) return std::string(name);
  auto db = fonts::font_database();
  if (db->has_family(name) || db->has_family(fonts::strip_font_script_suffix(name))) return std::string(name);
  return "Cambria";
}

// Mode 1 gives Arabic-Indic digits, mode 2 gives them in right-to-left context, and other cases
// give ASCII digits. So '3' becomes U+0663 in mode 1, and U+0663 becomes '3' in mode 0. Characters
// that are no digits of these two sets pass through.
char32_t substitute_digit(char32_t c, bool context_rtl, std::uint8_t numeral_mode) {
  const bool hindi = numeral_mode == 1 || (numeral_mode == 2 && context_rtl);
  if (hindi && c >= '0' && c <= '9') return c - '0' + 0x660;
  if (!hindi && c >= 0x660 && c <= 0x669) return c - 0x660 + '0';
  return c;
}

namespace {

const std::vector<std::string>& roman_fonts_of(const ShapingState& state) {
  // Static, because the function returns a reference that must outlive the call when there are no
  // settings.
  static const std::vector<std::string> none;
  return state.settings ? state.settings->roman_fonts : none;
}

fonts::ResolvedFont resolve(const ShapingState& state, const ResolvedChar& rc, bool bold, bool italic,
                            std::string_view font) {
  auto r = fonts::resolve_font(map_run_font_name(roman_fonts_of(state), font), bold, italic);
  if (!r.face) {
    r.face = last_resort_face();
    // Marks the last resort as a substitute, so that the symbol and Thai handling does not take it
    // for the requested font. The face can still be null if there is no compiled-in face either.
    r.substituted = true;
  }
  (void)rc;
  return r;
}

}  // namespace

// Returns the index of the style entry for these properties, adding one if none matches. A given
// face overrides the font of the properties; a null face means the one they resolve to. The lookup
// compares the face finally used, so both ways of asking can share an entry.
std::uint32_t intern_run_font(ShapingState& state, const SharedChar& props, const FontFace* face, bool small_caps) {
  const ResolvedChar& rc = *props;
  fonts::ResolvedFont primary;
  const FontFace* used = face;
  if (!used) {
    primary = resolve(state, rc, rc.bold, rc.italic, rc.font);
    used = primary.face;
  }
  // The hash covers part of the properties; position and vertical alignment, for example, are left
  // out. Equal hashes therefore prove nothing, and the loop below compares the full properties
  // before it reuses an entry.
  std::uint64_t h = mix(0, used ? used->id : 0xFFFFFFFFu);
  h = mix(h, small_caps);
  h = mix_bytes(h, rc.font);
  h = mix(h, float_bits(rc.size));
  h = mix(h, (rc.bold ? 1 : 0) | (rc.italic ? 2 : 0) | (rc.strike ? 4 : 0) | (rc.double_strike ? 8 : 0) |
                 (rc.hidden ? 16 : 0));
  h = mix_rgb(h, rc.color.is_auto ? std::nullopt : std::optional<Rgb>(rc.color.rgb));
  h = mix_rgb(h, rc.highlight);
  h = mix_rgb(h, rc.shading);
  h = mix_rgb(h, rc.underline_color);
  h = rc.link ? mix_bytes(mix(h, 1), *rc.link) : mix(h, 0);
  h = mix(mix(h, rc.ins ? 1 + std::uint64_t(*rc.ins) : 0), rc.del ? 1 + std::uint64_t(*rc.del) : 0);
  auto& candidates = state.style_index[h];
  // Newest entries come first, and the search gives up after 64. Beyond that a duplicate entry may
  // be added, which costs sharing but still yields a style with the right properties.
  int tried = 0;
  for (auto it = candidates.rbegin(); it != candidates.rend() && tried < 64; ++it, ++tried) {
    if (it->small_caps != small_caps || it->index >= state.styles.size()) continue;
    const auto& s = state.styles[it->index];
    if (s.face != used) continue;
    if (s.rc == props || *s.rc == rc) return it->index;
  }
  StyleRun run;
  // The reductions multiply: size 10 as superscript gives 6.5, and with small capitals on top 5.2.
  // Ascent and descent follow this reduced size.
  float size = rc.size;
  if (rc.vert_align != VertAlign::Baseline) size *= 0.65f;
  if (small_caps) size *= 0.8f;
  run.size = size;
  if (used) {
    auto [a, d] = fonts::face_line_metrics(*used);
    const double upem = std::max(used->units_per_em, 1.0);
    run.ascent = float(a * size / upem);
    run.descent = float(d * size / upem);
  }
  // The shift is taken from the full size, not the reduced one: at size 10 a superscript rises by
  // 3.3 and a subscript sinks by 1.4, each added to the explicit position.
  run.shift = rc.position + (rc.vert_align == VertAlign::Superscript   ? 0.33f * rc.size
                             : rc.vert_align == VertAlign::Subscript ? -0.14f * rc.size
                                                                       : 0.0f);
  // A face passed in comes without the resolver's verdict on synthetic styles, so it is derived
  // here. Bold wanted on a face of weight 400 is synthesized, on one of weight 600 it is not.
  if (face) {
    run.synth_bold = rc.bold && face->weight < 600;
    run.synth_italic = rc.italic && !face->italic;
  } else {
    run.synth_bold = primary.synthetic_bold;
    run.synth_italic = primary.synthetic_italic;
  }
  run.rc = props;
  run.face = used;
  const auto index = std::uint32_t(std::min<std::size_t>(state.styles.size(), 4'294'967'295u));
  state.styles.push_back(std::move(run));
  candidates.push_back({index, small_caps});
  return index;
}

// Shapes text in one given direction. Each record's cluster is a byte offset into this text,
// advances and offsets are in font units, and records come back in ascending cluster order for
// either direction, which the cluster loop in shape_run_fonts depends on.
std::vector<GlyphRecord> shape_text_directed(const FontFace& face, std::string_view text,
                                             const std::vector<Feature>& features, bool rtl) {
  std::vector<GlyphRecord> out;
  if (text.empty()) return out;
  hb_font_t* font = face.shaping_font_ref();
  if (!font) {
    // A face the shaper cannot read: one glyph per character from its map.
    for (std::size_t i = 0; i < text.size();) {
      auto d = decode(text, i);
      const auto g = face.glyph_id(std::uint32_t(d.c));
      out.push_back({i, g, std::int32_t(face.glyph_advance(g)), 0, 0});
      i += d.len;
    }
    return out;
  }
  // One buffer per thread, freed when the thread ends (page workers come and go).
  struct BufferFree {
    void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
  };
  thread_local const std::unique_ptr<hb_buffer_t, BufferFree> owned(hb_buffer_create());
  hb_buffer_t* buffer = owned.get();
  std::vector<hb_feature_t> hb_features;
  for (const auto& f : features) hb_features.push_back({f.tag, f.value, f.start, f.end});
  // A HarfBuzz buffer is shaped with a single script, so text of mixed scripts goes through it
  // piece by piece.
  for (auto [s, e] : fonts::split_script_runs(text)) {
    if (e <= s) continue;
    hb_buffer_clear_contents(buffer);
    // The whole text is passed with the piece marked inside it. HarfBuzz thus sees the neighboring
    // characters as context, and its cluster values are offsets into the whole text rather than
    // the piece.
    hb_buffer_add_utf8(buffer, text.data(), int(text.size()), unsigned(s), int(e - s));
    // Clearing the buffer also reset its direction, so it is set again for each piece. It has to
    // come before the guess, which fills in just what is still unset; otherwise the script would
    // decide the direction.
    hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, hb_features.data(), unsigned(hb_features.size()));
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
    const std::size_t first = out.size();
    for (unsigned k = 0; k < n; ++k)
      out.push_back({info[k].cluster, info[k].codepoint, pos[k].x_advance, pos[k].x_offset, pos[k].y_offset});
    // HarfBuzz returns right-to-left glyphs in visual order, with descending clusters. Sorting
    // restores text order, and its stability keeps the glyphs of one cluster, such as a base and
    // its marks, in the order their offsets were computed for. Earlier pieces before `first` are
    // left alone.
    if (rtl)
      std::stable_sort(out.begin() + std::ptrdiff_t(first), out.end(),
                       [](const GlyphRecord& a, const GlyphRecord& b) { return a.cluster < b.cluster; });
  }
  return out;
}

namespace {

// Shapes left to right, or by directional runs when strong right-to-left
// characters are present.
std::vector<GlyphRecord> shape_text(const FontFace& face, std::string_view text, const std::vector<Feature>& features) {
  bool any_rtl = false;
  for (std::size_t i = 0; i < text.size() && !any_rtl;) {
    auto d = decode(text, i);
    any_rtl = fonts::is_strong_rtl(std::uint32_t(d.c));
    i += d.len;
  }
  if (!any_rtl) return shape_text_directed(face, text, features, false);
  std::vector<GlyphRecord> out;
  for (const auto& run : fonts::split_direction_runs(text)) {
    if (run.end <= run.start || run.end > text.size()) continue;
    auto part = shape_text_directed(face, text.substr(run.start, run.end - run.start), features, run.rtl);
    // The part was shaped from a substring, so its offsets are moved back: cluster 2 of a run
    // starting at 5 becomes 7.
    for (auto& r : part) r.cluster += run.start;
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

// Hangul is left out here and in the use of the CJK face, so a missing Hangul character goes to
// the search per character instead.
bool is_missing_cjk_char(const FontFace* face, char32_t c) {
  return is_east_asian(c) && !is_hangul(c) && !has_char(face, c) && !is_white(c) && c >= 0x20 && c != 0xAD &&
         !(c >= 0x7F && c <= 0x9F);
}

}  // namespace

// Works in three stages: resolve the faces the run may need, choose a face per character and
// gather segments, then shape the segments in text order. `base` is the offset of the text in the
// paragraph and is added to the cluster bounds. Without levels the direction is found from the
// characters while shaping.
void shape_run_fonts(ShapingState& state, std::string_view text, std::uint64_t base, const SharedChar& props,
                     LevelSource level_source, const std::vector<std::uint8_t>* given) {
  if (text.empty()) return;
  const ResolvedChar& rc = *props;
  const bool have_levels = level_source == LevelSource::State ? !state.levels.empty()
                           : level_source == LevelSource::Given ? given && !given->empty()
                                                          : false;
  // Levels of the state are indexed by paragraph offset, given ones by offset in this text. An
  // index past their end counts as level 0, left to right.
  auto level_at = [&](std::size_t i) -> std::uint8_t {
    if (level_source == LevelSource::State) {
      const auto at = base + i;
      return at < state.levels.size() ? state.levels[at] : 0;
    }
    if (level_source == LevelSource::Given && given) return i < given->size() ? (*given)[i] : 0;
    return 0;
  };

  // Faces of the run, resolved once.
  SharedChar cs_props;
  // The complex-script variant is built at the first character that needs it. A null cs_props
  // afterwards means that the run has none.
  for (std::size_t i = 0; i < text.size();) {
    auto d = decode(text, i);
    if (rc.uses_complex_script(d.c)) {
      cs_props = std::make_shared<const ResolvedChar>(rc.complex_script_variant());
      break;
    }
    i += d.len;
  }
  const auto primary = resolve(state, rc, rc.bold, rc.italic, rc.font);
  std::optional<SymbolInfo> symbol;
  if (is_symbol_font(rc.font)) symbol = SymbolInfo{rc.font, primary.face, !primary.substituted};
  const FontFace* cs_face = nullptr;
  if (cs_props) cs_face = resolve(state, *cs_props, cs_props->bold, cs_props->italic, cs_props->font).face;
  const FontFace* ea_face = nullptr;
  if (rc.font_ea && !ascii_ieq(*rc.font_ea, rc.font)) {
    bool any = false;
    for (std::size_t i = 0; i < text.size() && !any;) {
      auto d = decode(text, i);
      any = is_east_asian(d.c) || is_hangul(d.c);
      i += d.len;
    }
    if (any) {
      // A substitute for the East Asian font is ignored, which leaves such characters to the
      // primary face and the fallback search.
      auto r = fonts::resolve_font(*rc.font_ea, rc.bold, rc.italic);
      if (!r.substituted) ea_face = r.face;
    }
  }
  auto db = fonts::font_database();
  const FontFace* cjk_face = nullptr;
  {
    // The missing characters are gathered first so that one face can be sought for all of them
    // together, instead of letting the face change from character to character.
    std::vector<std::uint32_t> missing;
    for (std::size_t i = 0; i < text.size();) {
      auto d = decode(text, i);
      if (d.c >= 0x2E80 && is_missing_cjk_char(primary.face, d.c)) missing.push_back(std::uint32_t(d.c));
      i += d.len;
    }
    if (!missing.empty()) {
      std::sort(missing.begin(), missing.end());
      missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
      if (auto f = db->fallback_face_for(missing, primary.face ? primary.face->id : fonts::NO_EXCLUDED_FACE))
        cjk_face = &FontDb::pin_face(*f);
    }
  }

  // A Thai family that is not installed: one face found for the run's
  // Latin and Thai characters.
  const FontFace* thai_face = nullptr;
  // When the complex-script font resolved to another face, Thai characters already have a face of
  // their own and the common search is skipped.
  const bool other_cs_face = cs_face && primary.face && cs_face->id != primary.face->id;
  if (primary.substituted && !other_cs_face && fonts::is_thai_font_name(rc.font)) {
    std::vector<std::uint32_t> wanted;
    bool lacking = false;
    for (std::size_t i = 0; i < text.size();) {
      auto d = decode(text, i);
      i += d.len;
      const char32_t c = d.c;
      if (!((c >= 0x21 && c <= 0x24F) || (c >= 0xE00 && c <= 0xE7F)) || (c >= 0x7F && c <= 0x9F) || c == 0xA0 ||
          c == 0xAD)
        continue;
      // Characters the primary face does have are gathered too: the face found is to serve Latin
      // and Thai together, so it is sought for both. The search itself runs when at least one of
      // them is lacking.
      wanted.push_back(std::uint32_t(c));
      lacking = lacking || !has_char(primary.face, c);
    }
    if (lacking) {
      std::sort(wanted.begin(), wanted.end());
      wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
      if (auto f = db->styled_fallback_for_cluster(wanted, primary.face ? primary.face->id : fonts::NO_EXCLUDED_FACE,
                                                   rc.bold, rc.italic))
        thai_face = &FontDb::pin_face(*f);
    }
  }

  // Choice per character, gathered into segments.
  struct Segment {
    std::size_t start = 0, end = 0;
    // Null stands for the face that the segment's own properties resolve to, the complex-script
    // ones if cs is set.
    const FontFace* face = nullptr;
    bool lower = false, cs = false, rtl = false;
  };
  std::vector<Segment> segments;
  // All capitals win over small capitals: the text is then capitalized at full size, without
  // reduced segments.
  const bool lower_caps = rc.small_caps && !rc.caps;
  for (std::size_t i = 0; i < text.size();) {
    auto dec = decode(text, i);
    char32_t c = dec.c;
    if (symbol) c = map_symbol_char(*symbol, c);
    const bool rtl = have_levels && (level_at(i) & 1);
    const char32_t d = substitute_digit(c, rtl, state.numeral_mode);
    Segment* open = segments.empty() ? nullptr : &segments.back();
    const FontFace* face = nullptr;
    bool cs = false;
    bool decided = false;
    // A combining character takes the face of the segment before it, even if that face lacks it.
    // On another face it would be shaped apart from its base and could not be positioned on it.
    if (open && c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && is_combining(c)) {
      face = open->face;
      cs = open->cs;
      decided = true;
    }
    if (!decided) {
      const FontFace* base_face = primary.face;
      // Tested after digit substitution, so a digit is judged by the form that is drawn.
      if (cs_props && rc.uses_complex_script(d)) {
        base_face = cs_face ? cs_face : primary.face;
        cs = true;
      } else if (ea_face && (is_east_asian(c) || is_hangul(c)) && has_char(ea_face, c)) {
        face = ea_face;
        decided = true;
      }
      if (!decided && thai_face && c >= 0x20 && c != 0xAD && !(c >= 0x7F && c <= 0x9F) && has_char(thai_face, d)) {
        face = thai_face;
        decided = true;
      }
      if (!decided) {
        // White space, controls and the soft hyphen stay on the base face even without a glyph, so
        // they cause no fallback search.
        if (has_char(base_face, d) || is_white(c) || (c >= 0x7F && c <= 0x9F) || c == 0xAD) {
          face = nullptr;
        } else {
          // The face in use just before is tried ahead of any new fallback. Runs of characters
          // missing from the base face thus tend to stay in one segment, which lets them be shaped
          // together.
          const FontFace* open_face = open ? (open->face ? open->face : (open->cs && cs_face ? cs_face : primary.face))
                                           : nullptr;
          if (open_face && has_char(open_face, d)) {
            face = open->face;
          } else if (cjk_face && is_east_asian(c) && !is_hangul(c)) {
            face = cjk_face;
            cs = false;
          } else {
            const bool bold = cs ? rc.bold_cs : rc.bold, italic = cs ? rc.italic_cs : rc.italic;
            // The base face is excluded, since it was just found to lack the character. If nothing
            // is found the face stays null, and the base face draws its missing glyph.
            auto f = db->styled_fallback_for_char(std::uint32_t(d), base_face ? base_face->id : fonts::NO_EXCLUDED_FACE,
                                                  bold, italic);
            face = f ? &FontDb::pin_face(*f) : nullptr;
          }
        }
      }
    }
    const bool lower = lower_caps && is_lower(c);
    // A segment grows while all four choices agree; a change in any of them starts a new one,
    // because style, capitals and direction are fixed per segment.
    if (open && open->face == face && open->lower == lower && open->cs == cs && open->rtl == rtl) {
      open->end = i + dec.len;
    } else {
      segments.push_back({i, i + dec.len, face, lower, cs, rtl});
    }
    i += dec.len;
  }

  for (const auto& seg : segments) {
    const SharedChar& sp = seg.cs && cs_props ? cs_props : props;
    const std::uint32_t style = intern_run_font(state, sp, seg.face, seg.lower);
    // This reference is used until the next call of intern_run_font, which may append to the
    // styles.
    const StyleRun& run = state.styles[style];
    const FontFace* face = run.face;
    const std::string_view source = text.substr(seg.start, seg.end - seg.start);
    // Symbol fonts are exempt, since changing the case of a code would select another symbol.
    const bool capitals = (sp->caps || seg.lower) && !symbol;

    // A copy when characters change: capitals, digits or symbol mapping.
    bool copy = capitals || symbol.has_value();
    if (!copy && (state.numeral_mode != 0 || have_levels)) {
      for (std::size_t i = 0; i < source.size() && !copy;) {
        auto d = decode(source, i);
        const bool rtl = have_levels && (level_at(seg.start + i) & 1);
        copy = substitute_digit(d.c, rtl, state.numeral_mode) != d.c;
        i += d.len;
      }
    }
    std::string shaped;
    std::vector<std::pair<std::size_t, std::size_t>> map;  // (copy offset, source offset), then lengths
    if (copy) {
      for (std::size_t i = 0; i < source.size();) {
        auto d = decode(source, i);
        char32_t c = d.c;
        if (symbol) c = map_symbol_char(*symbol, c);
        const bool rtl = have_levels && (level_at(seg.start + i) & 1);
        c = substitute_digit(c, rtl, state.numeral_mode);
        map.push_back({shaped.size(), i});
        if (capitals)
          append_upper(shaped, c);
        else
          append_utf8(shaped, c);
        i += d.len;
      }
      // The end entry pairs both lengths. The loops below stop short of it with m + 1, as it
      // begins no character.
      map.push_back({shaped.size(), source.size()});
    }
    const std::string_view input = copy ? std::string_view(shaped) : source;

    std::vector<Feature> features;
    // Kerning is on by default in HarfBuzz, so it is switched off unless a threshold is set and
    // reached: with a threshold of 14, size 12 is not kerned and size 14 is.
    if (!(sp->kern > 0 && sp->size >= sp->kern))
      features.push_back(fonts::shaping_feature(HB_TAG('k', 'e', 'r', 'n'), 0));
    // Without a ligature setting nothing is passed, and the shaper's defaults apply. With one, all
    // four kinds are set explicitly, on or off.
    if (sp->ligatures) {
      features.push_back(fonts::shaping_feature(HB_TAG('l', 'i', 'g', 'a'), sp->ligatures->standard ? 1u : 0u));
      features.push_back(fonts::shaping_feature(HB_TAG('c', 'l', 'i', 'g'), sp->ligatures->contextual ? 1u : 0u));
      features.push_back(fonts::shaping_feature(HB_TAG('h', 'l', 'i', 'g'), sp->ligatures->historical ? 1u : 0u));
      features.push_back(fonts::shaping_feature(HB_TAG('d', 'l', 'i', 'g'), sp->ligatures->discretional ? 1u : 0u));
    }
    std::vector<GlyphRecord> records;
    // With levels, the segment already has a single direction. Without them, shape_text splits it
    // by the direction of its characters.
    if (face) records = have_levels ? shape_text_directed(*face, input, features, seg.rtl) : shape_text(*face, input, features);
    // `s` turns font units into the run's size and `h` stretches widths only. At size 10 and 1000
    // units per em, an advance of 500 is 5 wide, and 7.5 at a scale of 150.
    const float s = face ? float(run.size / std::max(face->units_per_em, 1.0)) : 0.0f;
    const float h = sp->scale / 100.0f;

    std::vector<std::size_t> starts;
    // 0xCC is the lead byte of U+0300 in UTF-8, so no byte reaching it means no character at or
    // above it.
    if (std::all_of(input.begin(), input.end(), [](char b) { return std::uint8_t(b) < 0xCC && b != '\r'; })) {
      // Below U+0300 and without a carriage return, every character is a
      // grapheme cluster of its own: no combining marks, joiners or Hangul.
      for (std::size_t i = 0; i < input.size(); i += decode(input, i).len) starts.push_back(i);
    } else {
      starts = cluster_boundaries(input);
    }
    // Boundaries inside the expansion of one source character are dropped. For ß shaped as SS, the
    // copy has boundaries at 0 and 1 but the map has 0 alone, so both letters form one cluster.
    if (copy) {
      std::vector<std::size_t> kept;
      std::size_t m = 0;
      for (auto b : starts) {
        while (m + 1 < map.size() && map[m].first < b) ++m;
        if (m + 1 < map.size() && map[m].first == b) kept.push_back(b);
      }
      starts = std::move(kept);
    }
    // Takes a copy offset to the source offset of the first character starting at or after it, or
    // to the source's end. For "aß" copied as "ASS", offset 1 gives 1 and offset 3 gives 3, the
    // source's length in bytes.
    auto to_source = [&](std::size_t b) -> std::size_t {
      if (!copy) return b;
      for (std::size_t m = 0; m + 1 < map.size(); ++m)
        if (map[m].first >= b) return map[m].second;
      return source.size();
    };
    const std::size_t first_new = state.clusters.size();
    std::size_t r = 0;
    for (std::size_t k = 0; k < starts.size(); ++k) {
      const std::size_t cs = starts[k];
      const std::size_t ce = k + 1 < starts.size() ? starts[k + 1] : input.size();
      Cluster cl;
      cl.style = style;
      cl.g0 = std::uint32_t(state.glyphs.size());
      float pen = 0;
      // Records and cluster starts both ascend, so one pass hands out the glyphs. A ligature's
      // glyph goes to the cluster it starts in, and the clusters it swallowed get an empty glyph
      // range.
      while (r < records.size() && records[r].cluster < ce) {
        const auto& g = records[r++];
        // The pen is added to the offset, so a glyph's dx counts from the left of its own cluster.
        // The horizontal scale leaves the vertical offset alone.
        state.glyphs.push_back({g.gid, float(g.x_offset) * s * h + pen, float(g.y_offset) * s});
        pen += float(g.x_advance) * s * h;
      }
      cl.g1 = std::uint32_t(state.glyphs.size());
      const char32_t first = decode(input, cs).c;
      const std::size_t a = to_source(cs), b = to_source(ce);
      const char32_t source_first = decode(source, std::min(a, source.size() - 1)).c;
      // A soft hyphen takes no width in the line, whatever advance its glyph has, but its cluster
      // remains to mark the place.
      if (source_first == 0xAD) {
        cl.kind = ClusterKind::Marker;
        cl.adv = 0;
      } else {
        // A no-break space is not listed and so counts as text, not as a space.
        cl.kind = first == 0x20 || first == 0x3000 ? ClusterKind::Space : ClusterKind::Text;
        // Character spacing is added to clusters without glyphs too; the ligature step below
        // recognizes swallowed clusters by exactly this advance.
        cl.adv = pen + sp->spacing;
      }
      cl.start = base + seg.start + std::min(a, b);
      cl.end = base + seg.start + std::max(a, b);
      cl.dot = cl.end - cl.start == 1 && (source[std::min(a, b)] == '.' || source[std::min(a, b)] == ',');
      state.clusters.push_back(cl);
    }

    // Clusters swallowed by a ligature share its advance.
    if (level_source == LevelSource::State) {
      // Needed for text whose clusters stay separate. shape_atomic_text passes its own levels or
      // none and merges the clusters afterwards, so it skips this.
      for (std::size_t i = first_new; i < state.clusters.size();) {
        auto& head = state.clusters[i];
        if (head.kind != ClusterKind::Text || head.g1 == head.g0) {
          ++i;
          continue;
        }
        std::size_t j = i + 1;
        while (j < state.clusters.size() && state.clusters[j].kind == ClusterKind::Text &&
               state.clusters[j].g0 == state.clusters[j].g1 && state.clusters[j].adv == sp->spacing)
          ++j;
        const std::size_t n = j - i - 1;
        if (n > 0) {
          // The total width is kept: a ligature of advance 10 with spacing 1 over two characters
          // has advances 11 and 1, and each becomes 6.
          const float a = (float(n) * sp->spacing + head.adv) / float(n + 1);
          if (std::isfinite(a)) {
            for (std::size_t k = i; k < j; ++k) state.clusters[k].adv = a;
            // In right-to-left text the first character lies at the right end. The ligature glyph
            // is therefore moved left over the clusters it covers, by 6 in the same example.
            if (seg.rtl)
              for (auto g = head.g0; g < head.g1; ++g) state.glyphs[g].dx -= a * float(n);
          }
        }
        i = j;
      }
    }
  }
}

// Shapes a text that stands for the paragraph range from start to end as a single cluster, such
// that no line can break inside it. The clusters made on the way are removed again, while their
// glyphs stay in the state and are arranged in visual order.
void shape_atomic_text(ShapingState& state, std::string_view text, std::uint64_t start, std::uint64_t end,
                       const SharedChar& props) {
  // The paragraph's level at this place is the default direction; the first strong character of
  // the text overrides it.
  bool rtl = start < state.levels.size() && (state.levels[start] & 1);
  for (std::size_t i = 0; i < text.size();) {
    auto d = decode(text, i);
    const auto dir = u_charDirection(UChar32(d.c));
    if (dir == U_RIGHT_TO_LEFT || dir == U_RIGHT_TO_LEFT_ARABIC) {
      rtl = true;
      break;
    }
    if (dir == U_LEFT_TO_RIGHT) {
      rtl = false;
      break;
    }
    i += d.len;
  }
  const auto levels = bidi_levels(text, rtl);
  const std::size_t n = state.clusters.size();
  shape_run_fonts(state, text, start, props, levels.empty() ? LevelSource::None : LevelSource::Given, &levels);
  std::vector<Cluster> made(state.clusters.begin() + std::ptrdiff_t(n), state.clusters.end());
  state.clusters.resize(n);
  // Text that yields no clusters still leaves a zero-width marker with a valid style, so its
  // paragraph range stays covered. It gets no entry in `shown`.
  if (made.empty()) {
    Cluster m;
    m.kind = ClusterKind::Marker;
    m.start = start;
    m.end = end;
    m.style = intern_run_font(state, props, nullptr, false);
    m.g0 = m.g1 = std::uint32_t(state.glyphs.size());
    state.clusters.push_back(m);
    return;
  }
  // The clusters' starts are `start` + their offset in `text`.
  std::vector<std::uint64_t> order(made.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (!levels.empty()) {
    std::vector<std::uint8_t> lv;
    for (const auto& c : made) {
      // The clusters were made with `start` as their base, so subtracting it gives the index into
      // the levels of this text.
      const auto off = c.start - start;
      lv.push_back(off < levels.size() ? levels[off] : std::uint8_t(rtl ? 1 : 0));
    }
    order = reorder_line_levels(lv);
  }
  float pen = 0;
  // Moves the glyphs into visual order by their offsets alone; the list keeps text order, so the
  // glyph ranges remain contiguous. The final pen is the width of the merged cluster.
  for (auto idx : order) {
    for (auto g = made[idx].g0; g < made[idx].g1; ++g) state.glyphs[g].dx += pen;
    pen += made[idx].adv;
  }
  AtomicText shown;
  shown.text = std::string(text);
  // The index that the merged cluster receives at the end; no other cluster may be appended in
  // between.
  shown.cluster = state.clusters.size();
  for (const auto& c : made) {
    const std::uint64_t a = c.start >= start ? c.start - start : 0, b = c.end >= start ? c.end - start : 0;
    if (c.g0 == c.g1) {
      // A cluster without glyphs widens the source range of the glyphs before it. For an fi
      // ligature the glyph's range goes from 0..1 to 0..2, and all glyphs sharing that start are
      // widened alike.
      if (!shown.sources.empty()) {
        const auto s0 = shown.sources.back().first;
        for (auto& src : shown.sources)
          if (src.first == s0) src.second = b;
      }
      continue;
    }
    for (auto g = c.g0; g < c.g1; ++g) shown.sources.push_back({a, b});
  }
  state.shown.push_back(std::move(shown));
  Cluster one;
  one.kind = ClusterKind::Text;
  one.start = start;
  one.end = end;
  one.adv = pen;
  one.style = made.front().style;
  one.g0 = made.front().g0;
  one.g1 = made.back().g1;
  state.clusters.push_back(one);
}

// Shapes the pieces from a common origin, aligns them in one width and joins them into one
// cluster, whose index it returns. The width is that of the widest piece, but at least min_width,
// and `dy` is added to the glyphs of all pieces.
std::size_t shape_aligned_pieces(ShapingState& state, const std::vector<std::string>& pieces, std::uint64_t start,
                                 std::uint64_t end, const SharedChar& props, float min_width, float dy,
                                 std::uint8_t alignment) {
  const std::size_t c0 = state.clusters.size(), s0 = state.shown.size();
  for (const auto& piece : pieces) shape_atomic_text(state, piece, start, end, props);
  std::vector<Cluster> made(state.clusters.begin() + std::ptrdiff_t(c0), state.clusters.end());
  std::vector<AtomicText> texts(std::make_move_iterator(state.shown.begin() + std::ptrdiff_t(s0)),
                                std::make_move_iterator(state.shown.end()));
  state.clusters.resize(c0);
  state.shown.resize(s0);
  // A NaN or negative minimum counts as 0, and NaN advances are passed over, so the width stays
  // usable.
  float w = std::isnan(min_width) ? 0.0f : std::max(min_width, 0.0f);
  for (const auto& c : made)
    if (c.kind == ClusterKind::Text && !std::isnan(c.adv)) w = std::max(w, c.adv);
  AtomicText joined;
  for (const auto& t : texts) {
    if (t.cluster >= c0 && t.cluster - c0 < made.size()) {
      const Cluster& c = made[t.cluster - c0];
      // In a width of 10, a piece 4 wide moves by 0 for alignment 0, by 3 for 1 and by 6 for other
      // values.
      const float dx = alignment == 0 ? 0.0f : alignment == 1 ? (w - c.adv) * 0.5f : w - c.adv;
      for (auto g = c.g0; g < c.g1 && g < state.glyphs.size(); ++g) {
        state.glyphs[g].dx += dx;
        state.glyphs[g].dy += dy;
      }
    }
    // Source ranges move by the text joined so far: after a piece of 2 bytes, the range 0..1 of
    // the next becomes 2..3.
    const std::uint64_t shift = joined.text.size();
    for (const auto& [a, b] : t.sources) joined.sources.push_back({a + shift, b + shift});
    joined.text += t.text;
  }
  std::uint32_t g0 = std::numeric_limits<std::uint32_t>::max(), g1 = 0;
  std::optional<std::uint32_t> style;
  for (const auto& c : made) {
    g0 = std::min(g0, c.g0);
    g1 = std::max(g1, c.g1);
    if (!style && c.kind == ClusterKind::Text) style = c.style;
  }
  // Without pieces the bounds still hold their starting values, so an empty range at the end of
  // the glyphs replaces them.
  if (made.empty() || g1 < g0) g0 = g1 = std::uint32_t(state.glyphs.size());
  Cluster one;
  one.kind = ClusterKind::Text;
  one.start = start;
  one.end = end;
  one.adv = w;
  // The first piece with text lends its style; if there is none, one is interned from the
  // properties so that the index is valid.
  one.style = style ? *style : intern_run_font(state, props, nullptr, false);
  one.g0 = g0;
  one.g1 = g1;
  const std::size_t index = state.clusters.size();
  if (!joined.text.empty()) {
    joined.cluster = index;
    state.shown.push_back(std::move(joined));
  }
  state.clusters.push_back(one);
  return index;
}

// Returns the hyphen's glyph and scaled advance for a style. The cache is keyed by style index
// alone, so it must not be shared between different style lists. A style without a face gives
// glyph 0 with no width, and that result is cached as well.
HyphenGlyph hyphen_glyph(const std::vector<StyleRun>& styles, std::uint32_t style, std::vector<HyphenGlyph>& cache) {
  for (const auto& h : cache)
    if (h.style == style) return h;
  HyphenGlyph out{style, 0, 0};
  if (style < styles.size() && styles[style].face) {
    const auto& run = styles[style];
    auto records = shape_text_directed(*run.face, "-", {}, false);
    if (!records.empty()) {
      out.gid = records.front().gid;
      const float scale = run.rc ? run.rc->scale / 100.0f : 1.0f;
      out.adv = float(records.front().x_advance) * float(run.size / std::max(run.face->units_per_em, 1.0)) * scale;
    }
  }
  cache.push_back(out);
  return out;
}

}  // namespace tavix::word::layout::detail
