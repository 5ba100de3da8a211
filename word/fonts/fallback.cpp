// The fallback search: a face for characters that a run's face lacks, the
// order in which candidates are tried, and on-demand loading of system
// fonts that cover a character.

#include <algorithm>
#include <cmath>
#include <limits>

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "word/fonts/detail/coverage_cache.h"
#include "word/fonts/detail/platform.h"
#include "word/fonts/fontdb.h"

namespace tavix::word::fonts {

namespace {

using Names = std::vector<std::string_view>;

// Finds a face for characters that a run's own face lacks, first among the loaded faces and then
// by loading system fonts. A character's or cluster's direction and script give a context, each
// loaded face gets a sort key from it, and the first face in key order with the needed glyphs
// wins. When none has them, named families are loaded one by one, then catalogue files whose
// recorded code point ranges contain the character, and the search over loaded faces runs again.
// Results are cached under the number of loaded faces, so adding a face makes both result caches
// stale. Each group of shared state has its own mutex, and the slow single-character paths also
// take fallback_search_lock_ so that they run one at a time.
const Names RTL_FALLBACK_FAMILIES = {"Noto Naskh Arabic", "Noto Sans Arabic", "Noto Sans Hebrew", "Vazirmatn",
                                     "Segoe UI",          "Arial",            "Tahoma",           "DejaVu Sans"};

// This list only sets the order in which families are loaded. Once loaded, a face is ranked by
// fallback_order_key, which does not look here.
const Names GENERAL_FALLBACK_FAMILIES = {
    "Helvetica Neue",   "Arial",           "Segoe UI",          "Noto Sans",
    "DejaVu Sans",      "PingFang SC",     "Hiragino Sans",     "Hiragino Kaku Gothic ProN",
    "Apple SD Gothic Neo", "Heiti SC",     "STHeiti",           "Microsoft YaHei",
    "Yu Gothic",        "Malgun Gothic",   "Noto Sans CJK SC",  "Noto Sans CJK JP",
    "Arial Unicode MS", "Apple Symbols",   "Segoe UI Symbol",   "Noto Sans Symbols",
    "Noto Sans Symbols2", "Noto Emoji",    "Segoe UI Emoji",    "Apple Color Emoji",
    "Noto Color Emoji"};

// The position in a list is the rank that script_family_rank returns, so reordering names changes
// which face wins as well as which family is loaded first. The lists are static, so the returned
// reference stays valid.
const Names& script_families(UScriptCode script) {
  static const Names none;
  static const Names bengali = {"Nirmala UI",        "Vrinda",             "Kohinoor Bangla",
                                "Noto Sans Bengali", "Noto Serif Bengali", "Lohit Bengali"};
  static const Names devanagari = {"Nirmala UI",           "Mangal",
                                   "Kohinoor Devanagari",  "Noto Sans Devanagari",
                                   "Noto Serif Devanagari", "Lohit Devanagari"};
  static const Names nirmala = {"Nirmala UI"};
  static const Names khmer = {"Leelawadee UI", "Khmer UI",        "Noto Sans Khmer", "Noto Serif Khmer",
                              "Khmer OS",      "Khmer Sangam MN", "Khmer MN"};
  static const Names lao = {"Leelawadee UI", "Lao UI", "Noto Sans Lao", "Noto Serif Lao", "Lao Sangam MN"};
  static const Names myanmar = {"Myanmar Text",       "Noto Sans Myanmar",  "Padauk",    "Pyidaungsu",
                                "Noto Serif Myanmar", "Myanmar Sangam MN", "Myanmar MN"};
  static const Names thai = {"Leelawadee UI", "Leelawadee", "Tahoma", "Thonburi", "Noto Sans Thai", "Noto Serif Thai"};
  switch (script) {
    case USCRIPT_BENGALI: return bengali;
    case USCRIPT_DEVANAGARI: return devanagari;
    case USCRIPT_GUJARATI:
    case USCRIPT_GURMUKHI:
    case USCRIPT_KANNADA:
    case USCRIPT_MALAYALAM:
    case USCRIPT_ORIYA:
    case USCRIPT_TAMIL:
    case USCRIPT_TELUGU: return nirmala;
    case USCRIPT_KHMER: return khmer;
    case USCRIPT_LAO: return lao;
    case USCRIPT_MYANMAR: return myanmar;
    case USCRIPT_THAI: return thai;
    default: return none;
  }
}

// A failed lookup becomes USCRIPT_UNKNOWN, which has no family list and is not a complex script,
// so callers need no error path.
UScriptCode script_of(std::uint32_t c) {
  UErrorCode err = U_ZERO_ERROR;
  auto s = uscript_getScript(UChar32(c), &err);
  return U_FAILURE(err) ? USCRIPT_UNKNOWN : s;
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (auto& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
  return out;
}

// Needs sorted ranges that do not overlap, as normalise leaves them. The search finds the first
// range ending at or after `c`, and then only its start has to be checked. With {0x41-0x5A,
// 0x61-0x7A} and c = 0x60 it lands on the second range, whose start 0x61 is above 0x60, so the
// answer is false.
bool in_ranges(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges, std::uint32_t c) {
  auto it = std::lower_bound(ranges.begin(), ranges.end(), c, [](const auto& r, std::uint32_t v) { return r.second < v; });
  return it != ranges.end() && it->first <= c;
}

// Sorts the inclusive ranges and joins those that overlap or touch: {10-20, 15-18, 21-30} becomes
// {10-30}.
void normalise(std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges) {
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  for (const auto& r : ranges) {
    // The sum is done in 64 bits because an end of 0xFFFFFFFF plus one would wrap to 0 in 32 bits.
    // The max below keeps the longer end when a range lies wholly inside the previous one.
    if (!out.empty() && std::uint64_t(r.first) <= std::uint64_t(out.back().second) + 1)
      out.back().second = std::max(out.back().second, r.second);
    else
      out.push_back(r);
  }
  ranges = std::move(out);
}

}  // namespace

bool is_rtl_or_arabic(std::uint32_t c) {
  auto d = u_charDirection(UChar32(c));
  if (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC) return true;
  // The blocks are listed as well because Arabic digits such as U+0660 and vowel marks such as
  // U+064B have other direction classes, yet should come from the same kind of face as the letters
  // around them.
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// For these scripts the order key also looks at the face's GSUB table and script rank. Hebrew is
// right-to-left but not listed, so it is ordered by the right-to-left families alone.
bool is_complex_script_char(std::uint32_t c) {
  switch (script_of(c)) {
    case USCRIPT_ARABIC: case USCRIPT_BALINESE: case USCRIPT_BENGALI: case USCRIPT_DEVANAGARI:
    case USCRIPT_GUJARATI: case USCRIPT_GURMUKHI: case USCRIPT_JAVANESE: case USCRIPT_KANNADA:
    case USCRIPT_KHMER: case USCRIPT_LAO: case USCRIPT_MALAYALAM: case USCRIPT_MYANMAR:
    case USCRIPT_ORIYA: case USCRIPT_SINHALA: case USCRIPT_SYRIAC: case USCRIPT_LANNA:
    case USCRIPT_TAMIL: case USCRIPT_TELUGU: case USCRIPT_THAI: case USCRIPT_TIBETAN:
      return true;
    default:
      return false;
  }
}

// Lower is better. A listed family gets its index, an unlisted family whose name contains the
// script's name gets n, and the rest get n + 1. Bengali lists six families, so "Vrinda" gives 1,
// an unlisted "My Bengali" gives 6 and "Arial" gives 7. A script without a list has n = 0, so a
// name match gives 0 and anything else 1.
std::uint32_t script_family_rank(std::uint32_t c, std::string_view family) {
  auto script = script_of(c);
  const auto& list = script_families(script);
  const auto n = std::uint32_t(list.size());
  for (std::uint32_t i = 0; i < n; ++i)
    if (equal_ignoring_ascii_case(family, list[i])) return i;
  if (!is_complex_script_char(c)) return n + 1;
  std::string needle = lower_ascii(u_getPropertyValueName(UCHAR_SCRIPT, script, U_LONG_PROPERTY_NAME));
  // ICU joins the words of a script name with underscores, as in "Tai_Tham", while family names
  // use spaces.
  std::replace(needle.begin(), needle.end(), '_', ' ');
  return lower_ascii(family).find(needle) != std::string::npos ? n : n + 1;
}

// Builds the key by which first_in_fallback_order sorts faces in ascending order. The
// right-to-left and script parts are filled in only when the context asks for them. Otherwise they
// keep their defaults for every face and do not affect the order.
FallbackOrderKey fallback_order_key(const FontFace& face, const FallbackOrderContext& context) {
  FallbackOrderKey key;
  if (context.rtl) {
    // One past the last index of the eight listed families, so an unlisted face ranks behind all
    // of them. It has to grow if the list does.
    key.rtl_rank = 8;
    for (std::size_t i = 0; i < RTL_FALLBACK_FAMILIES.size(); ++i)
      if (equal_ignoring_ascii_case(face.family, RTL_FALLBACK_FAMILIES[i])) {
        key.rtl_rank = std::uint8_t(i);
        break;
      }
  }
  if (context.complex_code_point) {
    auto bytes = face.data.bytes();
    detail::HbBlob blob(bytes);
    // An index beyond the file's faces leaves gsub at 0, so such a face counts as lacking the
    // table. The max lets index 0 through even when the face count is 0.
    bool opens = !bytes.empty() && face.index < std::max(1u, hb_face_count(blob.p));
    unsigned gsub = 0;
    if (opens) {
      detail::HbFace f(blob.p, face.index);
      gsub = detail::table_length(f.p, make_tag('G', 'S', 'U', 'B'));
    }
    key.lacks_gsub = gsub < 10;
    key.script_rank = script_family_rank(*context.complex_code_point, face.family);
  }
  key.not_source_sans = !equal_ignoring_ascii_case(face.family, "Source Sans 3");
  key.italic = face.italic;
  float d = std::fabs(face.weight - 400.0f);
  // Distance from regular weight: 700 gives 300 and 350 gives 50. NaN becomes 0 and huge values
  // are capped, because converting a float outside the integer's range is undefined.
  key.weight_distance = std::isnan(d) ? 0 : d >= 2147483647.0f ? 2147483647 : std::int32_t(d);
  return key;
}

// Collects the code points mapped by any face of the file as sorted, separate ranges, the form
// in_ranges needs. Kinds other than TrueType, OpenType and Collection have a face count of 0 and
// give an empty list. At most 256 faces of a collection are read.
std::vector<std::pair<std::uint32_t, std::uint32_t>> font_file_ranges(std::span<const std::uint8_t> bytes) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
  auto kind = detect_font_kind(bytes);
  detail::HbBlob blob(bytes);
  unsigned faces = kind == FontFileKind::Collection ? std::min(hb_face_count(blob.p), 256u)
                   : (kind == FontFileKind::TrueType || kind == FontFileKind::OpenType) ? 1u
                                                                                        : 0u;
  // Counts code points over all faces together, not per face, so a large collection cannot make
  // the scan run without limit.
  std::uint64_t budget = MAX_RANGE_MAPPINGS;
  bool stop = false;
  for (unsigned i = 0; i < faces && !stop && budget > 0; ++i) {
    // A face that open_ft does not open adds nothing, so the index does not promise characters
    // from it.
    if (!detail::open_ft(bytes, i)) continue;
    detail::HbFace face(blob.p, i);
    hb_set_t* set = hb_set_create();
    hb_face_collect_unicodes(face.p, set);
    // Starting from HB_SET_VALUE_INVALID makes hb_set_next_range begin with the lowest range of
    // the set.
    hb_codepoint_t first = HB_SET_VALUE_INVALID, last = HB_SET_VALUE_INVALID;
    while (!stop && budget > 0 && hb_set_next_range(set, &first, &last)) {
      std::uint64_t len = std::uint64_t(last) - first + 1;
      if (len > budget) {
        // Cuts the range to what is left of the budget: with first = 0x20 and 5 left, last becomes
        // 0x24. The budget is then 0 and both loops end.
        last = hb_codepoint_t(first + budget - 1);
        len = budget;
      }
      budget -= len;
      // Extends the previous range where possible. The check on its start matters when the next
      // face begins again at low code points: without it, a range lying far below would pass as
      // touching and be lost.
      if (!ranges.empty() && std::uint64_t(first) <= std::uint64_t(ranges.back().second) + 1 &&
          first >= ranges.back().first) {
        ranges.back().second = std::max(ranges.back().second, last);
        continue;
      }
      // Ranges from several faces often overlap, so joining them may make room. The scan stops
      // only when the joined list is still full.
      if (ranges.size() >= MAX_COVERAGE_RANGES) {
        normalise(ranges);
        if (ranges.size() >= MAX_COVERAGE_RANGES) {
          stop = true;
          break;
        }
      }
      ranges.emplace_back(first, last);
    }
    hb_set_destroy(set);
  }
  normalise(ranges);
  return ranges;
}

// Packs the excluded id and both style bits into one number, so excluded = 5 with bold set gives
// 22. The code points are mixed in order, so equal clusters must list them in the same order,
// which styled_fallback_for_cluster ensures by sorting.
std::size_t FontDb::ClusterHash::operator()(const ClusterKey& k) const {
  std::size_t h = std::hash<std::uint64_t>()((std::uint64_t(k.excluded) << 2) | (k.bold ? 2 : 0) | (k.italic ? 1 : 0));
  for (auto c : k.code_points) h = h * 1000003u ^ std::hash<std::uint32_t>()(c);
  return h;
}

namespace {

// The first face but `excluded` that `covers` accepts, the faces taken in
// fallback order (stable: equal keys keep the database's order).
template <class Covers>
const FacePtr* first_in_fallback_order(const std::vector<FacePtr>& faces, const FallbackOrderContext& ctx,
                                       std::uint32_t excluded, Covers&& covers) {
  // The pointers refer to elements of `faces`, and so does the result. Callers hold faces_mutex_
  // and copy the FacePtr before letting it go.
  std::vector<std::pair<FallbackOrderKey, const FacePtr*>> cands;
  for (const auto& f : faces)
    if (f->id != excluded) cands.emplace_back(fallback_order_key(*f, ctx), &f);
  // Compares the keys alone. Comparing whole pairs would break ties by address and lose the
  // database order.
  std::stable_sort(cands.begin(), cands.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [key, f] : cands)
    if (covers(**f)) return f;
  return nullptr;
}

}  // namespace

// The number also serves as the stamp of both fallback caches. It takes faces_mutex_ itself, so it
// must not be called with that lock held.
std::size_t FontDb::face_count() const {
  std::shared_lock lock(faces_mutex_);
  return faces_.size();
}

bool FontDb::any_face_covers(std::uint32_t c) const { return any_face_covers_within(c, UINT64_MAX); }

// The limit applies to the size of the face's whole data, not to the glyph. UINT64_MAX means no
// limit.
bool FontDb::any_face_covers_within(std::uint32_t c, std::uint64_t max_bytes) const {
  std::shared_lock lock(faces_mutex_);
  return std::any_of(faces_.begin(), faces_.end(),
                     [&](const FacePtr& f) { return f->data.bytes().size() <= max_bytes && f->has_glyph(c); });
}

namespace {

FallbackOrderContext char_order_context(std::uint32_t c) {
  FallbackOrderContext ctx;
  ctx.rtl = is_rtl_or_arabic(c);
  if (is_complex_script_char(c)) ctx.complex_code_point = c;
  return ctx;
}

}  // namespace

// Returns the face count read under the same lock as the search, so the caller knows exactly which
// set of faces the answer, or the miss, belongs to.
std::pair<std::optional<FacePtr>, std::uint64_t> FontDb::fallback_candidate_for_char(std::uint32_t c,
                                                                                      std::uint32_t excluded) {
  const FallbackOrderContext ctx = char_order_context(c);
  std::shared_lock lock(faces_mutex_);
  if (const FacePtr* f = first_in_fallback_order(faces_, ctx, excluded, [&](const FontFace& face) { return face.has_glyph(c); }))
    return {*f, faces_.size()};
  return {std::nullopt, faces_.size()};
}

std::optional<FacePtr> FontDb::fallback_candidate_within(std::uint32_t c, std::uint64_t max_bytes) {
  const FallbackOrderContext ctx = char_order_context(c);
  std::shared_lock lock(faces_mutex_);
  if (const FacePtr* f = first_in_fallback_order(faces_, ctx, NO_EXCLUDED_FACE, [&](const FontFace& face) {
        return face.data.bytes().size() <= max_bytes && face.has_glyph(c);
      }))
    return *f;
  return std::nullopt;
}

// The ordinary search comes first, before fallback_search_lock_ is taken, because it takes that
// same lock when it misses. If it finds nothing at all, a search with a size limit cannot find
// more, so the empty result is returned as it is.
std::optional<FacePtr> FontDb::fallback_face_for_char_within(std::uint32_t c, std::uint64_t max_bytes) {
  std::optional<FacePtr> first = fallback_face_for_char(c, NO_EXCLUDED_FACE);
  if (!first || !*first || (*first)->data.bytes().size() <= max_bytes) return first;
  // The first face is too large: another loaded face may do, else the font
  // files that cover the character are loaded until one that fits does.
  std::lock_guard slow(fallback_search_lock_);
  if (auto f = fallback_candidate_within(c, max_bytes)) return f;
  if (!load_fallback_fonts_within(c, max_bytes)) return std::nullopt;
  return fallback_candidate_within(c, max_bytes);
}

// One face must have every code point. A single right-to-left character makes the whole cluster
// right-to-left, and the first complex character in the list stands for the cluster's script,
// which is the lowest one when the list comes sorted from styled_fallback_for_cluster.
std::optional<FacePtr> FontDb::fallback_face_for(const std::vector<std::uint32_t>& cps, std::uint32_t excluded) {
  FallbackOrderContext ctx;
  for (auto c : cps) {
    if (is_rtl_or_arabic(c)) ctx.rtl = true;
    if (!ctx.complex_code_point && is_complex_script_char(c)) ctx.complex_code_point = c;
  }
  std::shared_lock lock(faces_mutex_);
  if (const FacePtr* f = first_in_fallback_order(faces_, ctx, excluded, [&](const FontFace& face) {
        return std::all_of(cps.begin(), cps.end(), [&](std::uint32_t c) { return face.has_glyph(c); });
      }))
    return *f;
  return std::nullopt;
}

// Swaps the face for its bold or italic sibling only when that sibling has the same family, is not
// the excluded face and has all the code points. Otherwise the unstyled face is kept, so asking
// for a style never loses coverage.
std::optional<FacePtr> FontDb::styled_variant(const FacePtr& face, const std::vector<std::uint32_t>& cps,
                                              std::uint32_t excluded, bool bold, bool italic) {
  if (!bold && !italic) return face;
  const char* style = bold && italic ? "Bold Italic" : bold ? "Bold" : "Italic";
  auto v = face_for_style(face->family, style);
  if (equal_ignoring_ascii_case(v->family, face->family) && v->id != excluded &&
      std::all_of(cps.begin(), cps.end(), [&](std::uint32_t c) { return v->has_glyph(c); }))
    return v;
  return face;
}

std::optional<FacePtr> FontDb::fallback_face_for_char(std::uint32_t c, std::uint32_t excluded) {
  return styled_fallback_for_char(c, excluded, false, false);
}

std::optional<FacePtr> FontDb::styled_fallback_for_char(std::uint32_t c, std::uint32_t excluded, bool bold,
                                                        bool italic) {
  // The character fills the high 32 bits and the excluded id the low 32, so no two pairs share a
  // key. Style is left out because the cache holds the face before styling, and styled_variant
  // runs on hits and misses alike.
  const std::uint64_t key = (std::uint64_t(c) << 32) | excluded;
  std::optional<FacePtr> result;
  bool hit = false;
  {
    auto count = face_count();
    std::shared_lock lock(char_fallback_mutex_);
    // Entries count only while the number of faces is the one they were found with. A newly loaded
    // face may rank higher or cover a character that had none.
    if (count == char_fallback_stamp_) {
      if (auto it = char_fallback_cache_.find(key); it != char_fallback_cache_.end()) {
        result = it->second;
        hit = true;
      }
    }
  }
  if (!hit) {
    std::uint64_t seen = 0;
    bool done = false;
    // This character prefers Times New Roman to the usual order. The first attempt looks among the
    // loaded faces, the second after loading the family. If neither gives a usable face, the
    // general search follows.
    if (c == 0x25CF) {
      for (int attempt = 0; attempt < 2 && !done; ++attempt) {
        if (attempt == 1) load_family("Times New Roman");
        auto f = find_face("Times New Roman", "Regular");
        if (f && (*f)->id != excluded && (*f)->has_glyph(c)) {
          result = f;
          seen = face_count();
          done = true;
        }
      }
    }
    if (!done) {
      auto [f, n] = fallback_candidate_for_char(c, excluded);
      result = f;
      seen = n;
      if (!f) {
        std::lock_guard slow(fallback_search_lock_);
        // Searched again under the lock, because another thread may have loaded a suitable font
        // while this one waited. Fonts are loaded only if that also fails.
        std::tie(result, seen) = fallback_candidate_for_char(c, excluded);
        if (!result && load_fallback_fonts(c)) std::tie(result, seen) = fallback_candidate_for_char(c, excluded);
      }
    }
    // Stored only if no face was added since the search, as the answer might otherwise be out of
    // date already. Misses are stored too, which saves repeating a search that found nothing.
    if (face_count() == seen) {
      std::unique_lock lock(char_fallback_mutex_);
      // A new stamp makes all entries invalid. The size check empties the map at 20,000 entries
      // rather than choosing which to drop.
      if (seen != char_fallback_stamp_ || char_fallback_cache_.size() > 19'999) {
        char_fallback_cache_.clear();
        char_fallback_stamp_ = seen;
      }
      char_fallback_cache_[key] = result;
    }
  }
  if (!result) return std::nullopt;
  return styled_variant(*result, {c}, excluded, bold, italic);
}

std::optional<FacePtr> FontDb::styled_fallback_for_cluster(std::vector<std::uint32_t> cps, std::uint32_t excluded,
                                                           bool bold, bool italic) {
  if (cps.empty()) return std::nullopt;
  // Sorting and removing duplicates lets clusters with the same characters in another order or
  // number share one cache entry. `cps` is a copy, so the caller's list is untouched.
  std::sort(cps.begin(), cps.end());
  cps.erase(std::unique(cps.begin(), cps.end()), cps.end());
  // Unlike the single-character cache, this one holds the face after styling, so bold and italic
  // are part of the key.
  ClusterKey key{cps, excluded, bold, italic};
  {
    auto count = face_count();
    std::shared_lock lock(cluster_fallback_mutex_);
    if (count == cluster_fallback_stamp_ && !cluster_fallback_cache_.empty())
      if (auto it = cluster_fallback_cache_.find(key); it != cluster_fallback_cache_.end()) return it->second;
  }
  auto result = fallback_face_for(cps, excluded);
  if (!result) {
    for (auto c : cps) {
      bool covered = false;
      {
        std::shared_lock lock(faces_mutex_);
        covered = std::any_of(faces_.begin(), faces_.end(),
                              [&](const FacePtr& f) { return f->id != excluded && f->has_glyph(c); });
      }
      // Some usable face already has this character, so loading more for it is not the way
      // forward. Only characters that no face but the excluded one covers cause loading, and after
      // each load the whole cluster is tried again.
      if (covered) continue;
      if (load_fallback_fonts(c)) {
        result = fallback_face_for(cps, excluded);
        if (result) break;
      }
    }
  }
  if (result) result = styled_variant(*result, cps, excluded, bold, italic);
  auto count = face_count();
  std::unique_lock lock(cluster_fallback_mutex_);
  // Bounded both by entries, 4096, and by code points over all keys, since a few very long
  // clusters could take as much memory as many short ones.
  if (count != cluster_fallback_stamp_ || cluster_fallback_cache_.size() > 4095 ||
      cluster_total_code_points_ + cps.size() > 1'048'576) {
    cluster_fallback_cache_.clear();
    cluster_fallback_stamp_ = count;
    cluster_total_code_points_ = 0;
  }
  cluster_total_code_points_ += cps.size();
  cluster_fallback_cache_[std::move(key)] = result;
  return result;
}

bool FontDb::load_fallback_fonts(std::uint32_t c) { return load_fallback_fonts_within(c, UINT64_MAX); }

// Loads the fallback families, then the font files, that may cover `c`, one
// at a time, until a face of at most `max_bytes` covers it. False, and `c`
// is remembered as having nothing more to load, when none does.
bool FontDb::load_fallback_fonts_within(std::uint32_t c, std::uint64_t max_bytes) {
  // Control characters and white space return before the catalogue is touched, so they never cause
  // font files to be read.
  if (c < 32 || c == 0x20 || (c >= 0x7F && c <= 0x9F) || u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE))
    return false;
  {
    std::lock_guard lock(fallback_state_mutex_);
    if (chars_without_fallback_.contains(c)) return false;
  }
  ensure_catalog();
  // Names are copied so that catalog_mutex_ is free again before load_family runs.
  std::vector<std::string> names;
  {
    std::shared_lock lock(catalog_mutex_);
    for (const auto& e : catalog_) names.push_back(e.face.family);
  }
  // Script families come first, then the right-to-left ones, then the general list. A name may
  // occur twice, as "Arial" does for Arabic text. The checks for loaded and tried families below
  // skip the second one.
  std::vector<std::string_view> tried;
  for (auto n : script_families(script_of(c))) tried.push_back(n);
  if (is_rtl_or_arabic(c))
    for (auto n : RTL_FALLBACK_FAMILIES) tried.push_back(n);
  for (auto n : GENERAL_FALLBACK_FAMILIES) tried.push_back(n);
  for (auto name : tried) {
    {
      std::shared_lock lock(faces_mutex_);
      if (std::any_of(faces_.begin(), faces_.end(), [&](const FacePtr& f) { return f->matches_family(name); }))
        continue;
    }
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return equal_ignoring_ascii_case(n, name); }))
      continue;
    {
      std::lock_guard lock(fallback_state_mutex_);
      // Each family is loaded here at most once, whichever character asked for it. Names absent
      // from the catalogue were skipped above and are not marked as tried.
      if (!tried_families_.insert(std::string(name)).second) continue;
    }
    load_family(name);
    if (any_face_covers_within(c, max_bytes)) return true;
  }
  {
    // Held through the whole file search, including reading and inserting fonts, so two threads do
    // not scan the same files. The faces and catalogue locks are taken inside it, and
    // fallback_state_mutex_ only after it is released.
    std::lock_guard lock(coverage_index_mutex_);
    const auto stamp = catalog_stamp();
    if (!coverage_built_ || coverage_stamp_ != stamp) {
      std::vector<std::filesystem::path> paths;
      {
        std::shared_lock lock2(catalog_mutex_);
        for (const auto& e : catalog_) paths.push_back(e.path);
      }
      // Several catalogue entries can share a path, as the faces of a collection do, and each file
      // needs only one index entry.
      std::sort(paths.begin(), paths.end());
      paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
      std::vector<CoverageEntry> fresh;
      // What an earlier run learnt, for each file still the same.
      std::optional<detail::CoverageRecords> kept;
      if (coverage_cache_file_) kept = detail::read_coverage_cache(*coverage_cache_file_);
      std::size_t kept_used = 0;
      for (auto& p : paths) {
        // An entry already known for this path moves over whole, with its ranges and its loaded
        // flag, so a catalogue change does not cause files to be scanned or inserted again.
        auto old = std::find_if(coverage_entries_.begin(), coverage_entries_.end(),
                                [&](const CoverageEntry& e) { return e.path == p; });
        if (old != coverage_entries_.end()) {
          fresh.push_back(std::move(*old));
          continue;
        }
        CoverageEntry e{std::move(p), std::nullopt, false, std::nullopt};
        if (coverage_cache_file_)
          if (const auto now = detail::file_stamp(e.path)) {
            e.file_stamp = {now->size, now->mtime};
            // Ranges from the cache file are used only when size and modification time both match.
            // Otherwise they stay empty and the file is scanned when the search reaches it.
            if (kept)
              if (auto it = kept->find(e.path); it != kept->end() && it->second.stamp == *now) {
                e.ranges = std::move(it->second.ranges);
                ++kept_used;
              }
          }
        fresh.push_back(std::move(e));
      }
      coverage_entries_ = std::move(fresh);
      coverage_built_ = true;
      coverage_stamp_ = stamp;
      // A damaged file, or one with records for files gone or changed, is
      // written again once this search knows more.
      coverage_cache_stale_ = coverage_cache_file_ && (!kept || kept_used != kept->size());
    }
    bool learnt = false;
    const auto found = [&] {
      if (learnt || coverage_cache_stale_) save_coverage_cache();
      return true;
    };
    // The index fills as it is used: a file is read for its ranges only when the search gets to
    // it, and the loop ends at the first file that helps. Later searches skip files whose known
    // ranges lack the character without opening them.
    for (auto& e : coverage_entries_) {
      if (e.loaded) continue;
      std::optional<std::vector<std::uint8_t>> bytes;
      if (e.ranges) {
        if (!in_ranges(*e.ranges, c)) continue;
        // Set before reading, so a file that cannot be read or gives no faces is not tried again
        // for each further character.
        e.loaded = true;
        bytes = read_font_file(e.path);
        if (!bytes) continue;
      } else {
        bytes = read_font_file(e.path);
        learnt = true;
        if (!bytes) {
          // An empty list, unlike no list, means the file has been examined and covers nothing.
          e.ranges.emplace();
          continue;
        }
        e.ranges = font_file_ranges(*bytes);
        // The file stays unloaded but keeps its ranges, so a later character inside them can still
        // load it.
        if (!in_ranges(*e.ranges, c)) continue;
        e.loaded = true;
      }
      std::vector<FontBlob> blobs;
      blobs.push_back({std::nullopt, std::move(*bytes)});
      if (insert_fonts(std::move(blobs)) == 0) continue;
      // The ranges only say that the file should cover the character. The inserted faces are asked
      // again, with the size limit, and the search goes on if none qualifies.
      if (any_face_covers_within(c, max_bytes)) return found();
    }
    if (learnt || coverage_cache_stale_) save_coverage_cache();
  }
  std::lock_guard lock(fallback_state_mutex_);
  // Emptying the set at 65,536 entries bounds its memory. Forgotten characters are merely searched
  // for again.
  if (chars_without_fallback_.size() >= 65'536) chars_without_fallback_.clear();
  chars_without_fallback_.insert(c);
  return false;
}

// Called with the coverage index locked.
void FontDb::save_coverage_cache() {
  if (!coverage_cache_file_) return;
  detail::CoverageRecords records;
  for (const auto& e : coverage_entries_)
    if (e.ranges && e.file_stamp)
      records.emplace(e.path, detail::CoverageRecord{{e.file_stamp->first, e.file_stamp->second}, *e.ranges});
  detail::write_coverage_cache(*coverage_cache_file_, records);
  coverage_cache_stale_ = false;
}

// Passing no file turns the cache off: the next rebuild reads no records and save_coverage_cache
// returns at once.
void FontDb::set_coverage_cache_file(std::optional<std::filesystem::path> file) {
  std::lock_guard lock(coverage_index_mutex_);
  coverage_cache_file_ = std::move(file);
  coverage_built_ = false;  // read it with the next search
}

}  // namespace tavix::word::fonts
