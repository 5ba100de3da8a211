// Font resolution: a requested name and bold and italic flags to a face,
// through substitute lists.

#include <algorithm>
#include <array>

#include "word/fonts/detail/platform.h"
#include "word/fonts/fontdb.h"
#include "common/text/ascii.h"

namespace tavix::word::fonts {

namespace {

using List = std::vector<std::string_view>;

// In these family lists order is preference, since pick takes the first installed entry; the Thai
// lists also weigh glyph support.
const List SERIF = {"Caladea", "Times New Roman", "Liberation Serif", "Georgia", "Noto Serif", "DejaVu Serif",
                    "Source Serif 4"};
const List SANS = {"Carlito", "Helvetica Neue", "Arial", "Liberation Sans", "Noto Sans", "DejaVu Sans",
                   "Source Sans 3"};
const List MONO = {"Courier New", "Liberation Mono", "Menlo", "Consolas", "DejaVu Sans Mono", "JetBrains Mono"};
const List SYMBOL = {"Apple Symbols",     "Segoe UI Symbol",     "DejaVu Sans",
                     "Noto Sans Symbols", "Noto Sans Symbols 2", "Source Sans 3"};
const List TIMES = {"Liberation Serif", "Times", "Tinos", "Source Serif 4"};
const List ARIAL = {"Liberation Sans", "Helvetica", "Helvetica Neue", "Arimo", "Source Sans 3"};
// The ARIAL list with Arial itself put in front.
const List ARIAL_UNICODE = {"Arial", "Liberation Sans", "Helvetica", "Helvetica Neue", "Arimo", "Source Sans 3"};
const List PALATINO = {"Palatino Linotype", "Palatino",         "Book Antiqua", "TeX Gyre Pagella", "P052",
                       "URW Palladio L",    "Palladio",         "Caladea",      "Times New Roman",  "Liberation Serif",
                       "Georgia",           "Noto Serif",       "DejaVu Serif", "Source Serif 4"};
const List ARABIC_SANS = {"Vazirmatn",        "Sahel",           "Shabnam",     "Samim", "Noto Sans Arabic",
                          "Noto Naskh Arabic", "DejaVu Sans",    "Source Sans 3"};
const List ARABIC_NASKH = {"Noto Naskh Arabic", "XB Zar",           "XB Niloofar", "Amiri",
                           "Vazirmatn",         "Noto Sans Arabic", "DejaVu Sans", "Source Serif 4"};
const List HEBREW = {"Noto Sans Hebrew", "Segoe UI", "Arial", "Tahoma", "DejaVu Sans", "Source Sans 3"};
const List THAI_SANS = {"Noto Sans Thai", "Laksaman", "Garuda", "Waree", "Tlwg Typo", "Loma", "Umpush",
                        "Noto Serif Thai"};
const List THAI_SERIF = {"Noto Serif Thai", "Norasi", "Kinnari", "Noto Sans Thai", "Laksaman", "Garuda", "Waree"};

// Entries in the *_NAMES lists must be lower case, because they are compared whole with a name
// that has already been lowered.
const List THAI_SERIF_NAMES = {"norasi",      "kinnari",     "angsanaupc",  "jasmineupc",
                               "angsana new", "eucrosiaupc", "dilleniaupc", "kodchiangupc"};
const List THAI_NAMES = {"cordia new",     "cordiaupc",   "angsana new",    "angsanaupc",
                         "browallia new",  "browalliaupc", "leelawadee",    "leelawadee ui",
                         "leelawadee ui semilight",        "th sarabun new", "th sarabunpsk",
                         "th sarabun psk", "th sarabun",  "thonburi",       "ayuthaya",
                         "sathu",          "krungthep",   "silom",          "sukhumvit set",
                         "norasi",         "kinnari",     "garuda",         "laksaman",
                         "loma",           "purisa",      "sawasdee",       "umpush",
                         "waree",          "tlwg typo",   "tlwg typist",    "tlwg mono"};
const List ARABIC_NASKH_NAMES = {
    "b nazanin", "b lotus",  "b zar",     "b mitra",   "b badr",     "b yagut",          "b roya",
    "b compset", "b nazanin bold",        "b lotus bold",            "nazanin",          "lotus",
    "zar",       "mitra",    "badr",      "yagut",     "roya",       "ir nazanin",       "ir lotus",
    "ir zar",    "ir mitra", "ir badr",   "irnazanin", "irlotus",    "irzar",            "irmitra",
    "irbadr",    "traditional arabic",    "simplified arabic",       "arabic typesetting", "sakkal majalla",
    "adobe arabic",          "andalus",   "times new roman (arabic)"};
const List ARABIC_SANS_NAMES = {"b yekan",  "b titr",      "b homa",       "b koodak",   "b traffic",  "b jadid",
                                "b elham",  "b kamran",    "b davat",      "b ferdosi",  "yekan",      "titr",
                                "homa",     "koodak",      "traffic",      "ir titr",    "ir homa",    "irtitr",
                                "irhoma",   "iransans",    "iransansweb",  "iran sans",  "iranyekan",  "iran yekan",
                                "iranyekanweb", "dana",    "estedad",      "dubai",      "aldhabi",
                                "urdu typesetting",        "arabic transparent"};

bool one_of(std::string_view s, const List& l) { return std::find(l.begin(), l.end(), s) != l.end(); }
bool contains(std::string_view s, std::string_view w) { return s.find(w) != std::string_view::npos; }

std::string lower_ascii(std::string_view s) { return ascii::lowered(s); }

// Expects a lower-case name and returns a reference to one of the lists above, never a copy,
// because pick recognises the Thai lists by address. The tests run from script-specific names to
// broad substrings and the first hit wins, so moving one can change the substitute.
const List& classify(const std::string& L) {
  // Must come before THAI_NAMES: "angsana new", "angsanaupc", "norasi" and "kinnari" are in both
  // lists and would otherwise get the sans list.
  if (one_of(L, THAI_SERIF_NAMES) || (contains(L, "thai") && contains(L, "serif"))) return THAI_SERIF;
  if (one_of(L, THAI_NAMES)) return THAI_SANS;
  if (L.size() >= 3 && (L.ends_with("upc") || L.starts_with("th "))) return THAI_SANS;
  if (contains(L, "thai")) return THAI_SANS;
  if (L == "david" || L == "miriam" || L == "noto sans hebrew" || L == "arial hebrew" || L == "calibri hebrew" ||
      contains(L, "hebrew"))
    return HEBREW;
  if (one_of(L, ARABIC_NASKH_NAMES)) return ARABIC_NASKH;
  if (one_of(L, ARABIC_SANS_NAMES)) return ARABIC_SANS;
  // The prefix test catches names with a weight or edition appended, such as "iransans bold",
  // which the exact list misses.
  if (L.starts_with("iransans") || L.starts_with("iranyekan")) return ARABIC_SANS;
  if (L == "arial" || L == "helvetica" || L == "arial nova") return ARIAL;
  if (L == "times" || L == "times new roman") return TIMES;
  if (one_of(L, {"courier", "courier new", "consolas", "cascadia code", "cascadia mono", "lucida console"})) return MONO;
  if (one_of(L, {"symbol", "wingdings", "wingdings 2", "wingdings 3", "webdings", "segoe ui symbol"})) return SYMBOL;
  if (L == "arial unicode ms") return ARIAL_UNICODE;
  if (L == "palatino" || L == "palatino linotype" || L == "book antiqua") return PALATINO;
  if (one_of(L, {"garamond", "sitka", "sitka text", "cambria", "cambria math", "georgia", "century",
                 "century schoolbook", "constantia", "aptos serif", "bookman old style", "baskerville old face"}))
    return SERIF;
  // Tested before serif, so a name holding both "serif" and "mono" gets a fixed-width substitute.
  if (contains(L, "mono") || contains(L, "code")) return MONO;
  // "sans serif" contains "serif" too, so names with "sans" are excluded here and fall through to
  // SANS.
  if (contains(L, "serif") && !contains(L, "sans")) return SERIF;
  return SANS;
}

// Returns the family to use from a preference list, or LAST_RESORT_FAMILY when none of it is
// installed. For most lists being installed is enough; the Thai lists also look at which glyphs
// the regular face has.
std::string pick(FontDb& db, const List& list) {
  // Compares addresses, not contents, so passing a copy of a Thai list would skip the glyph
  // checks.
  const bool thai = &list == &THAI_SANS || &list == &THAI_SERIF;
  if (!thai) {
    for (auto f : list)
      if (db.has_family(f)) return std::string(f);
    return std::string(LAST_RESORT_FAMILY);
  }
  std::vector<std::string_view> cands;
  for (auto f : list)
    if (db.has_family(f)) cands.push_back(f);
  if (cands.empty()) return std::string(LAST_RESORT_FAMILY);
  std::vector<std::pair<std::string_view, FacePtr>> qualified;
  for (auto c : cands) {
    auto face = db.face_for_style(c, "Regular");
    // A face that does not report the candidate's family says nothing about that family's glyphs,
    // so it is left out of the checks below.
    if (face->matches_family(c)) qualified.emplace_back(c, face);
  }
  // First choice is a family with a Thai letter (U+0E19) plus Latin letters and digits, so mixed
  // text can stay in one font. Next comes one with the Thai letter alone, and last the first
  // installed candidate, whatever it covers.
  for (auto& [c, f] : qualified)
    if (f->has_glyph(0x0E19) && f->has_glyph('A') && f->has_glyph('z') && f->has_glyph('0') && f->has_glyph('9'))
      return std::string(c);
  for (auto& [c, f] : qualified)
    if (f->has_glyph(0x0E19)) return std::string(c);
  return std::string(cands.front());
}

struct ResolveKey {
  std::string name;
  bool bold, italic;
  bool operator==(const ResolveKey&) const = default;
};
struct KeyHash {
  std::size_t operator()(const ResolveKey& k) const {
    // Bold flips bit 1 and italic bit 2, so the four styles of one name hash differently.
    return std::hash<std::string>()(k.name) ^ (std::size_t(k.bold) << 1) ^ (std::size_t(k.italic) << 2);
  }
};
// The mutex guards both other fields. All entries in map belong to the one database generation
// recorded beside it.
struct ResolveCache {
  std::mutex mutex;
  std::uint64_t generation = 0;
  std::unordered_map<ResolveKey, ResolvedFont, KeyHash> map;
};
ResolveCache& resolve_cache() {
  // Allocated once and never destroyed, so a call during static destruction still finds a live
  // cache.
  static ResolveCache* c = new ResolveCache;
  return *c;
}

}  // namespace

// Removes at most one script suffix, ignoring case: "Arial CE " becomes "Arial". With no suffix
// the name comes back as given, trailing spaces included. The result is a view into the argument
// and must not outlive it.
std::string_view strip_font_script_suffix(std::string_view name) {
  std::string_view t = ascii::trim_end(name);
  auto L = lower_ascii(t);
  for (std::string_view s : {" cyr", " ce", " greek", " tur", " baltic", " (arabic)", " (hebrew)", " (vietnamese)"}) {
    // The strict size test keeps a name that consists of nothing but a suffix from becoming empty.
    // The cut is made in t, so lowering must keep the byte count.
    if (L.size() > s.size() && L.ends_with(s)) {
      return ascii::trim_end(t.substr(0, t.size() - s.size()));
    }
  }
  return name;
}

// True for just the names that classify sends to a Thai list. The tests are repeated here, so a
// change to one must be made in the other.
bool is_thai_font_name(std::string_view name) {
  auto L = lower_ascii(name);
  return one_of(L, THAI_NAMES) || (L.size() >= 3 && (L.ends_with("upc") || L.starts_with("th "))) ||
         contains(L, "thai") || one_of(L, THAI_SERIF_NAMES);
}

// Tries the name as given, then without its script suffix, and then a substitute list. The full
// name goes first so that an installed family whose real name ends in such a suffix is still used.
ResolvedFont resolve_font_in(FontDb& db, std::string_view name, bool bold, bool italic) {
  const std::string_view trimmed = ascii::trim(name);
  std::string base = equal_ignoring_ascii_case(trimmed, "symbol (pcl6)") ? std::string("Symbol")
                                                                        : std::string(strip_font_script_suffix(name));
  ResolvedFont r;
  std::string family;
  if (db.has_family(name)) {
    family = std::string(name);
  } else if (base != name && db.has_family(base)) {
    // A match on the stripped name counts as the requested font, so substituted stays false.
    family = base;
  } else {
    r.substituted = true;
    family = pick(db, classify(lower_ascii(base)));
  }
  const char* style = bold ? (italic ? "Bold Italic" : "Bold") : (italic ? "Italic" : "Regular");
  auto face = db.face_for_style(family, style);
  // Emboldening is asked for only when the chosen face is lighter than 600: a bold request that
  // lands on weight 500 sets the flag, one that lands on 600 does not.
  r.synthetic_bold = bold && 600 > face->weight;
  r.synthetic_italic = italic && !face->italic;
  // The result holds a plain pointer and is cached beyond the life of the local handle, so the
  // face has to be pinned.
  r.face = &FontDb::pin_face(face);
  return r;
}

// Cached front of resolve_font_in over the shared database. The key is the exact name with both
// flags, so spellings that differ in case or spaces take separate entries.
ResolvedFont resolve_font(std::string_view name, bool bold, bool italic) {
  auto db = font_database();
  // Read before resolving, so the result is tied to the generation it started from and the check
  // before storing can detect a change.
  const auto g = db->generation();
  auto& cache = resolve_cache();
  {
    std::lock_guard lock(cache.mutex);
    if (cache.generation != g) {
      cache.map.clear();
      cache.generation = g;
    } else if (name.size() <= 256 && !cache.map.empty()) {
      auto it = cache.map.find(ResolveKey{std::string(name), bold, italic});
      if (it != cache.map.end()) return it->second;
    }
  }
  auto r = resolve_font_in(*db, name, bold, italic);
  std::lock_guard lock(cache.mutex);
  // Names over 256 bytes are resolved on every call and never stored, which bounds the memory a
  // key can take.
  if (name.size() <= 256 && cache.generation == g) {
    // At 4096 entries the whole map is dropped, with no tracking of which were used last; later
    // calls fill it again.
    if (cache.map.size() >= 4096) cache.map.clear();
    cache.map[ResolveKey{std::string(name), bold, italic}] = r;
  }
  return r;
}

// Returns ascent and descent in font units, with descent as a positive distance. The hhea values
// are preferred, then the OS/2 Windows values, then the face's own fields. Results are kept by
// face id without eviction, so an id must not be reused for another face.
std::pair<double, double> face_line_metrics(const FontFace& face) {
  static std::mutex* mutex = new std::mutex;
  static auto* cache = new std::unordered_map<std::uint32_t, std::pair<double, double>>;
  {
    std::lock_guard lock(*mutex);
    if (auto it = cache->find(face.id); it != cache->end()) return it->second;
  }
  // The floor of 1 keeps the fallback line height above zero even when the face reports no ascent.
  std::pair<double, double> result{std::max(face.ascent, 1.0), std::abs(face.descent)};
  if (auto* font = face.shaping_font_ref()) {
    hb_face_t* f = hb_font_get_face(font);
    // Calls use only if the table has at least need bytes, so the callbacks can index without
    // checks of their own. The pointer is valid only during the callback, as the blob is released
    // right after. A missing table has length 0 and returns false.
    auto read = [&](Tag tag, unsigned need, auto&& use) {
      hb_blob_t* b = hb_face_reference_table(f, tag);
      unsigned len = 0;
      const char* d = hb_blob_get_data(b, &len);
      bool ok = len >= need;
      if (ok) use(reinterpret_cast<const std::uint8_t*>(d));
      hb_blob_destroy(b);
      return ok;
    };
    auto s16 = [](const std::uint8_t* p) { return double(std::int16_t((p[0] << 8) | p[1])); };
    auto u16 = [](const std::uint8_t* p) { return double(std::uint16_t((p[0] << 8) | p[1])); };
    double A = 0, D = 0, WA = 0, WD = 0;
    bool hhea = read(make_tag('h', 'h', 'e', 'a'), 36, [&](const std::uint8_t* p) {
      double gap = s16(p + 8);
      // A positive line gap is folded into the ascent and a negative one ignored: ascent 1900,
      // descent -500 and gap 67 give 1967 and 500.
      A = s16(p + 4) + (gap > 0 ? gap : 0);
      D = std::abs(s16(p + 6));
    });
    // The last field read starts at byte 76 and takes two bytes, hence 78. Shorter tables leave WA
    // and WD at 0 and os2 false.
    bool os2 = read(make_tag('O', 'S', '/', '2'), 78, [&](const std::uint8_t* p) {
      WA = u16(p + 74);
      WD = u16(p + 76);
    });
    // Heights above two ems are taken as implausible and passed over: at 1000 units per em, 1500 +
    // 500 is accepted and 1501 + 500 moves on to the next source.
    const double em2 = 2 * face.units_per_em;
    if (hhea && A > 0 && em2 >= A + D)
      result = {A, D};
    else if (os2 && WA > 0 && em2 >= WA + WD)
      result = {WA, WD};
  }
  // The tables were read without the lock. Threads racing on one face compute the same pair, so it
  // does not matter which store comes last.
  std::lock_guard lock(*mutex);
  (*cache)[face.id] = result;
  return result;
}

}  // namespace tavix::word::fonts
