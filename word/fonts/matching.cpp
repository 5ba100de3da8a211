// Family and style matching: exact and forgiving lookups, variation
// instances, on-demand family loading and the family listings.

#include <algorithm>
#include <charconv>
#include <cmath>

#include <hb-ot.h>

#include "word/fonts/detail/platform.h"
#include "common/text/ascii.h"
#include "word/fonts/fontdb.h"

namespace tavix::word::fonts {

namespace {

// Answers lookups by family and style from the loaded faces first and turns to the system catalog
// only when those do not suffice. face_for_style drives the path: it searches, loads the family's
// files through load_family, retries under the canonical name and ends at a last-resort face. A
// style with braces asks for a variation instance, which is built from a plain face and kept among
// the loaded ones. Code that reads the catalog calls ensure_catalog before locking catalog_mutex_,
// because the scan takes that lock exclusively and would otherwise deadlock.
bool has_axes(const FontFace& face) {
  detail::HbBlob blob(face.data.bytes());
  detail::HbFace f(blob.p, face.index);
  // An fvar table shorter than 16 bytes counts as having no axes, whatever HarfBuzz would report.
  return detail::table_length(f.p, make_tag('f', 'v', 'a', 'r')) >= 16 && hb_ot_var_get_axis_count(f.p) > 0;
}

// Yields at least one element, empty for an empty tag, so callers may read the first without a
// check. "zh_TW" gives "zh" and "tw".
std::vector<std::string> split_subtags(std::string_view tag) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : tag) {
    if (c == '-' || c == '_') {
      out.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.push_back(c >= 'A' && c <= 'Z' ? char(c + 32) : c);
    }
  }
  out.push_back(std::move(cur));
  return out;
}

}  // namespace

std::optional<FacePtr> FontDb::find_exact(std::string_view family, std::string_view style) {
  std::shared_lock lock(faces_mutex_);
  // These point into faces_, so they are valid only while the lock is held; the returns copy the
  // shared pointer.
  std::vector<const FacePtr*> cands;
  for (const auto& f : faces_)
    if (f->family == family) cands.push_back(&f);
  // Legacy names count only when no family matches, and full names only when neither does.
  if (cands.empty())
    for (const auto& f : faces_)
      if (f->legacy_family == family) cands.push_back(&f);
  if (!cands.empty()) {
    auto key = style_key(style);
    for (auto* c : cands)
      if (style_key((*c)->style) == key) return *c;
    float w = style_weight(style);
    bool it = style_is_italic(style);
    const FacePtr* best = nullptr;
    float best_score = 0;
    for (auto* c : cands) {
      // The lowest score wins. For an upright 700, an upright 400 scores 300 and an italic 700
      // scores 1000, so slant outweighs weight; on a tie the earlier face stays.
      float score = std::fabs((*c)->weight - w) + ((*c)->italic != it ? 1000.0f : 0.0f);
      if (!best || score < best_score) best = c, best_score = score;
    }
    return *best;
  }
  for (const auto& f : faces_)
    if (f->full_name && *f->full_name == family) return f;
  return std::nullopt;
}

// Expects a style with a brace, as find_face ensures. "Regular{wght:650,wdth:90}" takes the
// "Regular" face and sets two axes on it.
std::optional<FacePtr> FontDb::find_instance(std::string_view family, std::string_view style) {
  {
    std::shared_lock lock(faces_mutex_);
    for (const auto& f : faces_)
      if (f->matches_family(family) && f->style == style) return f;
  }
  auto brace = style.find('{');
  auto base = find_exact(family, ascii::trim(style.substr(0, brace)));
  if (!base) return std::nullopt;
  const auto& b = **base;
  // A font without axes cannot vary, so its plain face is the answer and the settings are not even
  // parsed.
  if (!has_axes(b)) return base;
  auto settings = style.substr(brace + 1);
  while (!settings.empty() && settings.back() == '}') settings.remove_suffix(1);
  // Starting from the base face's own variations keeps the axes that the style does not mention.
  auto vars = b.variations;
  std::size_t pos = 0;
  while (true) {
    auto comma = settings.find(',', pos);
    auto setting = settings.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    auto colon = setting.find(':');
    // One malformed setting fails the whole lookup; empty braces and a trailing comma end here
    // too.
    if (colon == std::string_view::npos) return std::nullopt;
    auto tag = ascii::trim(setting.substr(0, colon));
    auto value = ascii::trim(setting.substr(colon + 1));
    if (tag.size() != 4) return std::nullopt;
    float v = 0;
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // The number must fill the whole value, so "650x" is refused.
    if (ec != std::errc() || ptr != value.data() + value.size() || value.empty()) return std::nullopt;
    Tag t = make_tag(tag[0], tag[1], tag[2], tag[3]);
    auto it = std::find_if(vars.begin(), vars.end(), [&](const Variation& x) { return x.tag == t; });
    if (it != vars.end())
      it->value = v;
    else
      vars.push_back({t, v});
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  auto face = make_font_face(b.data, b.index, b.family, std::string(style), b.legacy_family, std::move(vars));
  if (!face) return std::nullopt;
  (*face)->localized = b.localized;
  std::unique_lock lock(faces_mutex_);
  faces_.push_back(*face);
  return *face;
}

std::optional<FacePtr> FontDb::find_face(std::string_view family, std::string_view style) {
  if (style.find('{') != std::string_view::npos) return find_instance(family, style);
  return find_exact(family, style);
}

// Always returns a face, trying ever looser answers in turn.
FacePtr FontDb::face_for_style(std::string_view family, std::string_view style) {
  if (auto f = find_face(family, style)) return *f;
  load_family(family);
  if (auto f = find_face(family, style)) return *f;
  // The caller may have used a localized name. If the canonical name differs only in ASCII case, a
  // second round is skipped.
  if (auto name = canonical_family(family); name && !equal_ignoring_ascii_case(*name, family)) {
    if (auto f = find_face(*name, style)) return *f;
    load_family(*name);
    if (auto f = find_face(*name, style)) return *f;
  }
  if (auto f = find_face(LAST_RESORT_FAMILY, style)) return *f;
  if (auto f = find_face(LAST_RESORT_FAMILY, "Regular")) return *f;
  {
    std::shared_lock lock(faces_mutex_);
    if (!faces_.empty()) return faces_.front();
  }
  return compiled_in_face();
}

bool FontDb::has_family(std::string_view name) {
  {
    std::shared_lock lock(faces_mutex_);
    for (const auto& f : faces_)
      if (f->matches_family(name)) return true;
  }
  ensure_catalog();
  {
    std::shared_lock lock(catalog_mutex_);
    for (const auto& e : catalog_)
      if (e.face.matches_family(name)) return true;
  }
  return canonical_family(name).has_value();
}

// Maps a localized family name to the family it belongs to. The comparison is exact, case
// included, and loaded faces come before the catalog.
std::optional<std::string> FontDb::canonical_family(std::string_view name) {
  {
    std::shared_lock lock(faces_mutex_);
    for (const auto& f : faces_)
      for (const auto& l : f->localized)
        if (l.name == name) return l.family;
  }
  ensure_catalog();
  std::shared_lock lock(catalog_mutex_);
  for (const auto& e : catalog_)
    for (const auto& l : e.face.localized)
      if (l.name == name) return l.family;
  return std::nullopt;
}

void FontDb::load_family(std::string_view name) {
  // Held for the whole load, so a second caller for the same family waits, then finds the faces
  // present and returns without reading the files again.
  std::lock_guard load(family_load_lock_);
  {
    std::shared_lock lock(faces_mutex_);
    for (const auto& f : faces_)
      if (f->matches_family(name)) return;
  }
  ensure_catalog();
  std::vector<std::filesystem::path> files;
  {
    std::shared_lock lock(catalog_mutex_);
    std::vector<std::string> set;
    for (const auto& e : catalog_)
      if (e.face.matches_family(name)) set.push_back(e.face.family);
    for (const auto& e : catalog_)
      if (std::find(set.begin(), set.end(), e.face.family) != set.end()) files.push_back(e.path);
  }
  std::sort(files.begin(), files.end());
  // A collection lists its path once per face, but it should be read once.
  files.erase(std::unique(files.begin(), files.end()), files.end());
  std::vector<FontBlob> blobs;
  for (const auto& p : files)
    if (auto bytes = read_font_file(p)) blobs.push_back({std::nullopt, std::move(*bytes)});
  // Uses insert_fonts, so loading on demand does not move the generation.
  if (!blobs.empty()) insert_fonts(std::move(blobs));
}

// Loads nothing into the database: if no loaded face fits, standalone_face builds one that the
// caller alone holds.
std::optional<FacePtr> FontDb::preview_face(std::string_view family) {
  if (auto f = find_face(family, "Regular")) return f;
  auto name = canonical_family(family);
  bool differs = name && !equal_ignoring_ascii_case(*name, family);
  if (differs)
    if (auto f = find_face(*name, "Regular")) return f;
  if (auto f = standalone_face(family)) return f;
  if (differs) return standalone_face(*name);
  return std::nullopt;
}

std::optional<FacePtr> FontDb::standalone_face(std::string_view family) {
  ensure_catalog();
  std::filesystem::path path;
  std::string fam, sty;
  {
    std::shared_lock lock(catalog_mutex_);
    std::vector<const CatalogEntry*> cands;
    for (const auto& e : catalog_)
      if (e.face.family == family) cands.push_back(&e);
    if (cands.empty())
      for (const auto& e : catalog_)
        if (e.face.legacy_family == family) cands.push_back(&e);
    if (cands.empty()) return std::nullopt;
    const CatalogEntry* best = nullptr;
    float best_score = 0;
    for (auto* c : cands) {
      float s = regular_style_score(c->face.style);
      if (!best || s < best_score) best = c, best_score = s;
    }
    // Copied out because the entry may go away once the lock is released; the file is then read
    // without holding up the catalog.
    path = best->path;
    fam = best->face.family;
    sty = best->face.style;
  }
  auto bytes = read_font_file(path);
  if (!bytes) return std::nullopt;
  auto data = FontData::shared(std::move(*bytes));
  for (auto& d : describe_font_file(data.bytes())) {
    // The file may hold several faces, so the chosen one is found again by its names.
    if (!equal_ignoring_ascii_case(d.family, fam) || !equal_ignoring_ascii_case(d.style, sty)) continue;
    auto f = make_font_face(data, d.index, d.family, d.style, d.legacy_family, d.variations);
    if (f) (*f)->localized = std::move(d.localized);
    return f;
  }
  return std::nullopt;
}

float regular_style_score(std::string_view style) {
  auto key = style_key(style);
  // Below any other score, since the rest are zero or more: a plain regular style beats even
  // another style of weight 400.
  if (key == "book" || key == "roman" || key == "normal" || key == "regular") return -1;
  return std::fabs(style_weight(style) - 400) + (style_is_italic(style) ? 1000.0f : 0.0f);
}

// Outside Chinese the primary subtag decides, so "en-US" matches "en-GB".
bool language_tags_match(std::string_view requested, std::string_view candidate) {
  auto r = split_subtags(requested), c = split_subtags(candidate);
  if (r[0].empty() || r[0] != c[0]) return false;
  if (r[0] == "zh") {
    auto holds = [](const std::vector<std::string>& tags, std::initializer_list<std::string_view> marks) {
      for (std::size_t i = 1; i < tags.size(); ++i)
        for (auto m : marks)
          if (tags[i] == m) return true;
      return false;
    };
    // Chinese is split by script: "zh-TW" matches "zh-Hant" but not "zh-CN". A request with none
    // of these marks counts as simplified, while a candidate needs a mark to match at all.
    if (holds(r, {"tw", "hk", "mo", "hant"})) return holds(c, {"tw", "hk", "mo", "hant"});
    return holds(c, {"cn", "sg", "hans"});
  }
  return true;
}

std::vector<std::pair<std::string, std::string>> FontDb::localized_family_pairs(std::string_view language) {
  std::vector<std::pair<std::string, std::string>> out;
  auto take = [&](const std::vector<LocalizedFamilyName>& names) {
    for (const auto& l : names) {
      if (!language_tags_match(language, l.language)) continue;
      // The first localized name for a family wins, so loaded faces take precedence over the
      // catalog.
      if (std::any_of(out.begin(), out.end(), [&](const auto& p) { return equal_ignoring_ascii_case(p.first, l.family); }))
        continue;
      out.emplace_back(l.family, l.name);
    }
  };
  {
    std::shared_lock lock(faces_mutex_);
    for (const auto& f : faces_) take(f->localized);
  }
  ensure_catalog();
  std::shared_lock lock(catalog_mutex_);
  for (const auto& e : catalog_) take(e.face.localized);
  return out;
}

namespace {
void sort_and_dedup(std::vector<std::string>& names) {
  // Names that differ only in ASCII case end up side by side, which the check against the last
  // kept name relies on. The stable order keeps the spelling that was listed first.
  std::stable_sort(names.begin(), names.end(), compare_family_names);
  std::vector<std::string> kept;
  kept.reserve(names.size());
  for (auto& n : names)
    if (kept.empty() || !equal_ignoring_ascii_case(kept.back(), n)) kept.push_back(std::move(n));
  names = std::move(kept);
}
}  // namespace

std::vector<std::string> FontDb::all_family_names() {
  std::vector<std::string> names;
  {
    // Loaded faces go in first, so their spelling survives the removal of duplicates.
    std::shared_lock lock(faces_mutex_);
    for (const auto& f : faces_) {
      names.push_back(f->family);
      names.push_back(f->legacy_family);
    }
  }
  ensure_catalog();
  {
    std::shared_lock lock(catalog_mutex_);
    for (const auto& e : catalog_) {
      names.push_back(e.face.family);
      names.push_back(e.face.legacy_family);
    }
  }
  sort_and_dedup(names);
  return names;
}

std::vector<std::string> FontDb::family_names_for_language(std::string_view language) {
  std::unordered_map<std::string, std::string> map;
  for (auto& [fam, loc] : localized_family_pairs(language)) map.emplace(unicode_lower(fam), loc);
  auto names = all_family_names();
  for (auto& n : names)
    if (auto it = map.find(unicode_lower(n)); it != map.end()) n = it->second;
  // Sorted again because localized names fall in other places, and two families may now share one
  // name.
  sort_and_dedup(names);
  return names;
}

}  // namespace tavix::word::fonts
