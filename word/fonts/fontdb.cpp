// The database record: faces, adding fonts, the catalog trigger, the
// generation, pinned faces and the glyph outline cache.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "word/fonts/detail/coverage_cache.h"
#include "word/fonts/detail/platform.h"
#include "word/fonts/detail/text.h"
#include "word/fonts/fontdb.h"

namespace tavix::word::fonts {

namespace {

// Holds the font faces in use and hands them out as shared pointers. Font bytes become faces
// through describe_font_file and make_font_face, and insert_fonts appends those whose family and
// style are new; the catalog of system files is a separate list that ensure_catalog fills on first
// need. Parsing, folder scans and outline drawing run before the matching lock is taken, so
// readers wait only for short list updates. Pinned faces sit in one process-wide table indexed by
// face id, outlines in a per-database cache keyed by face id and glyph.
std::string trim_name(std::string_view s) {
  auto is_space = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t b = 0, e = s.size();
  while (b < e && is_space(s[b])) ++b;
  while (e > b && is_space(s[e - 1])) --e;
  // Unicode spaces beyond ASCII: no-break space and the ideographic space.
  auto strip = [&](std::string_view pat) {
    bool changed = true;
    // Runs until a round removes nothing, because one cut can expose another: for no-break space,
    // space, no-break space, "A", the first round takes two characters and the second the third.
    while (changed) {
      changed = false;
      if (e - b >= pat.size() && s.substr(b, pat.size()) == pat) b += pat.size(), changed = true;
      if (e - b >= pat.size() && s.substr(e - pat.size(), pat.size()) == pat) e -= pat.size(), changed = true;
      while (b < e && is_space(s[b])) ++b, changed = true;
      while (e > b && is_space(s[e - 1])) --e, changed = true;
    }
  };
  strip("\xC2\xA0");
  strip("\xE3\x80\x80");
  return std::string(s.substr(b, e - b));
}

// Slot i holds the face with id i, or null while that face is not pinned.
struct PinTable {
  std::shared_mutex mutex;
  std::vector<FacePtr> slots;
};
PinTable& pins() {
  static PinTable* table = new PinTable;  // lives until the process ends
  return *table;
}

// The faces borrow the bytes, so the files must outlive them.
std::vector<FacePtr> faces_of_files(const std::vector<std::span<const std::uint8_t>>& files) {
  std::vector<FacePtr> out;
  for (auto bytes : files) {
    for (auto& d : describe_font_file(bytes)) {
      auto face = make_font_face(FontData::borrowed(bytes), d.index, d.family, d.style, d.legacy_family, d.variations);
      if (!face) continue;
      (*face)->localized = std::move(d.localized);
      out.push_back(*face);
    }
  }
  return out;
}

}  // namespace

FontDb::FontDb(std::vector<std::filesystem::path> folders) : FontDb(std::move(folders), compiled_in_files()) {}

FontDb::FontDb(std::vector<std::filesystem::path> folders, const std::vector<std::span<const std::uint8_t>>& startup)
    : folders_(std::move(folders)), faces_(faces_of_files(startup)) {}

// Returns how many faces were added. It leaves the generation alone; add_fonts is the variant that
// moves it.
std::size_t FontDb::insert_fonts(std::vector<FontBlob> blobs) {
  std::vector<FacePtr> kept;
  for (auto& blob : blobs) {
    auto data = FontData::shared(std::move(blob.data));
    std::optional<std::string> name;
    if (blob.name) {
      // A name that is blank after trimming counts as no name at all.
      auto t = detail::first_code_points(trim_name(*blob.name), 128);
      if (!t.empty()) name = std::move(t);
    }
    for (auto& d : describe_font_file(data.bytes())) {
      auto face = make_font_face(data, d.index, d.family, d.style, d.legacy_family, d.variations);
      if (!face) continue;
      auto& f = **face;
      f.localized = std::move(d.localized);
      if (name) {
        // The offered name replaces the face's own only if the face does not already answer to it:
        // "foo" leaves a family "Foo" as it is, while "Bar" renames it.
        bool known = f.matches_family(*name) ||
                     std::any_of(f.localized.begin(), f.localized.end(),
                                 [&](const auto& l) { return equal_ignoring_ascii_case(l.name, *name); });
        if (!known) {
          f.family = *name;
          f.legacy_family = *name;
        }
      }
      kept.push_back(*face);
    }
  }
  std::unique_lock lock(faces_mutex_);
  std::size_t count = 0;
  for (auto& f : kept) {
    // Earlier faces of the same batch are already in faces_, so duplicates within one call are
    // dropped too and the first one wins. One exclusive lock covers check and append, so two
    // callers cannot both add the same pair.
    bool dup = std::any_of(faces_.begin(), faces_.end(), [&](const FacePtr& p) {
      return equal_ignoring_ascii_case(p->family, f->family) && equal_ignoring_ascii_case(p->style, f->style);
    });
    if (dup) continue;
    faces_.push_back(std::move(f));
    ++count;
  }
  return count;
}

std::size_t FontDb::add_fonts(std::vector<FontBlob> blobs) {
  auto n = insert_fonts(std::move(blobs));
  if (n > 0) bump_generation();
  return n;
}

void FontDb::bump_generation() {
  {
    std::unique_lock lock(char_fallback_mutex_);
    // These answers were found without the new faces.
    char_fallback_cache_.clear();
  }
  generation_.fetch_add(1);
}

void FontDb::ensure_catalog() {
  std::call_once(catalog_once_, [this] { catalog_system_fonts(); });
}

std::size_t FontDb::catalog_system_fonts() {
  auto entries = catalog_folders(folders_);
  auto n = entries.size();
  {
    std::unique_lock lock(catalog_mutex_);
    catalog_ = std::move(entries);
  }
  // Moves after the swap, so whoever sees the new stamp also reads the new entries.
  catalog_stamp_.fetch_add(1);
  return n;
}

std::optional<std::filesystem::path> FontDb::user_font_dir() const {
  std::shared_lock lock(user_fonts_mutex_);
  return user_font_dir_;
}

// The face must not be null. Slots are never emptied, so the returned reference stays valid for
// the life of the process.
const FontFace& FontDb::pin_face(const FacePtr& face) {
  auto& t = pins();
  const auto id = face->id;
  {
    std::shared_lock lock(t.mutex);
    if (id < t.slots.size() && t.slots[id]) return *t.slots[id];
  }
  std::unique_lock lock(t.mutex);
  // Grows the table to reach the id: id 7 with three slots gives eight, the gaps null. Only the
  // pointers move, not the faces, so earlier references hold.
  if (t.slots.size() <= id) t.slots.resize(std::size_t(id) + 1);
  // Another thread may have filled the slot between the two locks.
  if (!t.slots[id]) t.slots[id] = face;
  return *t.slots[id];
}

std::size_t FontDb::pinned_slots() {
  auto& t = pins();
  std::shared_lock lock(t.mutex);
  return t.slots.size();
}

std::vector<FacePtr> FontDb::faces() const {
  std::shared_lock lock(faces_mutex_);
  return faces_;
}

std::vector<CatalogEntry> FontDb::catalog() const {
  std::shared_lock lock(catalog_mutex_);
  return catalog_;
}

GlyphPath FontDb::glyph_path(const FontFace& face, std::uint32_t glyph) {
  const std::pair<std::uint32_t, std::uint32_t> key{face.id, glyph};
  {
    std::lock_guard lock(glyph_paths_mutex_);
    auto it = glyph_paths_.find(key);
    if (it != glyph_paths_.end()) return it->second;
  }
  // Drawn without the lock, so two threads may draw the same glyph; the later result replaces the
  // earlier, and both stay valid for their holders.
  auto path = std::make_shared<const PathElements>(face.glyph_outline(glyph));
  std::lock_guard lock(glyph_paths_mutex_);
  // A full cache is emptied whole; paths already handed out live on through their shared pointers.
  if (glyph_paths_.size() >= MAX_GLYPH_PATHS) glyph_paths_.clear();
  glyph_paths_[key] = path;
  return path;
}

std::size_t FontDb::glyph_path_count() const {
  std::lock_guard lock(glyph_paths_mutex_);
  return glyph_paths_.size();
}

std::shared_ptr<FontDb> font_database() {
  static std::shared_ptr<FontDb> db = [] {
    auto made = std::make_shared<FontDb>(system_font_folders());
    made->set_coverage_cache_file(detail::default_coverage_cache_file());
    return made;
  }();
  return db;
}

// ---- compiled-in fonts ----

// Made at build time from compiled_in_fonts.sha256 (see CMakeLists.txt):
// the files one after the other, and each one's start and end offset.
extern "C" {
extern const std::uint8_t tavix_compiled_in_fonts[];
extern const std::uint32_t tavix_compiled_in_font_count;
extern const std::uint32_t tavix_compiled_in_font_bounds[];
}

const std::vector<std::span<const std::uint8_t>>& compiled_in_files() {
  static const auto* files = [] {
    auto* out = new std::vector<std::span<const std::uint8_t>>;  // lives until the process ends
    for (std::uint32_t i = 0; i < tavix_compiled_in_font_count; ++i) {
      // File i uses entries 2i and 2i + 1, so file 1 reads entries 2 and 3.
      const std::uint32_t begin = tavix_compiled_in_font_bounds[2 * i], end = tavix_compiled_in_font_bounds[2 * i + 1];
      out->emplace_back(tavix_compiled_in_fonts + begin, end - begin);
    }
    return out;
  }();
  return *files;
}

FacePtr compiled_in_face() {
  static const FacePtr face = [] {
    const auto& files = compiled_in_files();
    std::optional<FacePtr> made;
    // The first file gets the last-resort name whatever names it carries, so Source Sans 3 Regular
    // has to come first in the build's list.
    if (!files.empty())
      made = make_font_face(FontData::borrowed(files.front()), 0, std::string(LAST_RESORT_FAMILY), "Regular",
                            std::string(LAST_RESORT_FAMILY), {});
    if (!made) {
      // The data is part of the program: only a broken build gets here.
      std::fputs("the compiled-in Source Sans 3 Regular parses\n", stderr);
      std::abort();
    }
    return *made;
  }();
  return face;
}

}  // namespace tavix::word::fonts
