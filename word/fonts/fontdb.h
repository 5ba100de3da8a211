#pragma once
// The process's font database: the faces that layout, painting and export
// may use, the catalog of system font files, family and style matching,
// font resolution and glyph outlines.

#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct hb_font_t;

namespace tavix::word::fonts {

using Tag = std::uint32_t;
constexpr Tag make_tag(char a, char b, char c, char d) {
  return (Tag(std::uint8_t(a)) << 24) | (Tag(std::uint8_t(b)) << 16) | (Tag(std::uint8_t(c)) << 8) |
         Tag(std::uint8_t(d));
}

struct Variation {
  Tag tag = 0;
  float value = 0;
  bool operator==(const Variation&) const = default;
};

// The bytes of a font file: either part of the process for its whole life
// (no copy), or one shared buffer for every face built from a file.
class FontData {
 public:
  FontData() = default;
  static FontData borrowed(std::span<const std::uint8_t> bytes);
  static FontData shared(std::vector<std::uint8_t> bytes);
  std::span<const std::uint8_t> bytes() const { return view_; }
  bool compiled_in() const { return owned_ == nullptr; }

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> owned_;
  std::span<const std::uint8_t> view_;
};

struct LocalizedFamilyName {
  std::string language;
  std::string name;
  std::string family;
  bool operator==(const LocalizedFamilyName&) const = default;
};

// The names a face goes by and the instance of its font it is: what a
// face found in the catalogue and a face opened for use both hold.
struct FaceIdentity {
  std::string family;
  std::string style;
  std::string legacy_family;
  std::vector<LocalizedFamilyName> localized;
  std::vector<Variation> variations;
  std::optional<std::string> full_name;

  // Whether `name` is its family, legacy family or full name (ASCII case
  // ignored).
  bool matches_family(std::string_view name) const;
};

struct FaceDescriptor : FaceIdentity {
  std::uint32_t index = 0;
  bool cjk = false;
};

struct CatalogEntry {
  FaceDescriptor face;
  std::filesystem::path path;
};

struct FontBlob {
  std::optional<std::string> name;
  std::vector<std::uint8_t> data;
};

enum class FontFileKind { TrueType, OpenType, Collection, Woff, Woff2 };

// One element of a glyph outline. Points are in font units, y downward.
struct PathElement {
  enum Kind : std::uint8_t { MoveTo = 0, LineTo = 1, QuadTo = 2, CurveTo = 3, ClosePath = 4 };
  Kind kind = MoveTo;
  std::array<double, 6> v{};  // x, y pairs: MoveTo/LineTo 1, QuadTo 2, CurveTo 3
  bool operator==(const PathElement&) const = default;
};
using PathElements = std::vector<PathElement>;
using GlyphPath = std::shared_ptr<const PathElements>;

namespace detail {
struct Shaping;
}

class FontFace;
using FacePtr = std::shared_ptr<FontFace>;

class FontFace : public FaceIdentity {
 public:
  // Normalised variation coordinates (2.14 fixed point), one per axis.
  std::vector<std::int16_t> coords;
  FontData data;
  double units_per_em = 1;
  double ascent = 0;
  double descent = 0;  // positive below the baseline
  double cap_height = 0;
  double x_height = 0;
  std::uint32_t id = 0;
  float weight = 400;
  std::uint32_t index = 0;
  bool italic = false;

  FontFace();
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  bool has_glyph(std::uint32_t code_point) const;
  std::uint32_t glyph_id(std::uint32_t code_point) const;
  double glyph_advance(std::uint32_t glyph) const;
  bool is_cjk() const;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> char_map() const;
  std::vector<std::int16_t> location() const { return coords; }
  // The shaper's font for this face (its instance for a variable face);
  // null when the face's data does not open.
  hb_font_t* shaping_font_ref() const;
  // The coverage bitmap of the Basic Multilingual Plane (built on first use).
  const std::array<std::uint64_t, 1024>& coverage() const;
  // Draws a glyph outline now, without the cache.
  PathElements glyph_outline(std::uint32_t glyph) const;
  // Whether outlines go through the font's own instruction interpreter.
  bool uses_outline_interpreter() const;
  std::string debug_string() const;

 private:
  friend std::optional<FacePtr> make_font_face(FontData, std::uint32_t, std::string, std::string, std::string,
                                               std::vector<Variation>);
  std::shared_ptr<detail::Shaping> shaping_;
  mutable std::once_flag coverage_once_;
  mutable std::unique_ptr<std::array<std::uint64_t, 1024>> coverage_;
  mutable std::once_flag interpreter_once_;
  mutable bool interpreter_ = false;
};

// ---- font files and face description ----
inline constexpr std::uint64_t MAX_FONT_READ_BYTES = 41'943'040;
std::optional<std::vector<std::uint8_t>> read_font_file(const std::filesystem::path& path);
std::optional<FontFileKind> detect_font_kind(std::span<const std::uint8_t> bytes);
std::string user_font_file_name(std::string_view offered, std::span<const std::uint8_t> bytes);
std::string unique_user_font_name(const std::string& name, const std::vector<std::string>& taken);
std::string style_key(std::string_view style);
float style_weight(std::string_view style);
bool style_is_italic(std::string_view style);
std::string legacy_family_name(std::string_view family, std::string_view style);
// Descriptors of every face of a font file held in memory, in face order.
std::vector<FaceDescriptor> describe_font_file(std::span<const std::uint8_t> bytes);
// Descriptors of the face at `index` of a font (or collection) in memory.
std::vector<FaceDescriptor> describe_face(std::span<const std::uint8_t> bytes, std::uint32_t index);
std::optional<FacePtr> make_font_face(FontData data, std::uint32_t index, std::string family, std::string style,
                                      std::string legacy_family, std::vector<Variation> variations);
std::vector<FacePtr> keep_new_faces(const std::vector<FacePtr>& fresh, const std::vector<FacePtr>& present);
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

// ---- system font scan ----
inline constexpr std::uint32_t MAX_CATALOG_COLLECTION_FACES = 256;
inline constexpr std::uint32_t MAX_PROBED_TABLE_BYTES = 1'048'576;
std::vector<std::filesystem::path> system_font_folders();
std::vector<CatalogEntry> catalog_folders(const std::vector<std::filesystem::path>& folders);
// Describes one face of an open file from its name, OS/2 and fvar tables.
std::vector<FaceDescriptor> probe_face(int fd, std::uint32_t offset);
// The catalog's reading of one open font file: its faces' descriptors.
std::vector<FaceDescriptor> catalog_font_file(int fd);

// ---- compiled-in fonts ----
// The font files the program carries, in the order every database lists
// their faces; the bytes are part of the program and live as long as it.
const std::vector<std::span<const std::uint8_t>>& compiled_in_files();
// The family that ends every search; it is compiled in.
inline constexpr std::string_view LAST_RESORT_FAMILY = "Source Sans 3";
// The last answer of a lookup in a database without faces: a face of its
// own (own id) built once from the compiled-in Source Sans 3 Regular.
FacePtr compiled_in_face();

// ---- ordering of fallback candidates ----
struct FallbackOrderContext {
  bool rtl = false;
  std::optional<std::uint32_t> complex_code_point;
};
struct FallbackOrderKey {
  std::uint8_t rtl_rank = 0;
  bool lacks_gsub = false;
  std::uint32_t script_rank = 0;
  bool not_source_sans = true;
  bool italic = false;
  std::int32_t weight_distance = 0;
  auto operator<=>(const FallbackOrderKey&) const = default;
};
bool is_rtl_or_arabic(std::uint32_t c);
bool is_complex_script_char(std::uint32_t c);
std::uint32_t script_family_rank(std::uint32_t c, std::string_view family);
FallbackOrderKey fallback_order_key(const FontFace& face, const FallbackOrderContext& context);
// Inclusive code-point ranges that the faces of a font file map, merged
// and sorted; bounded by the mapping budget, face and range caps.
inline constexpr std::uint64_t MAX_RANGE_MAPPINGS = 4'456'448;
inline constexpr std::size_t MAX_COVERAGE_RANGES = 131'072;
std::vector<std::pair<std::uint32_t, std::uint32_t>> font_file_ranges(std::span<const std::uint8_t> bytes);
inline constexpr std::uint32_t NO_EXCLUDED_FACE = 0xFFFFFFFFu;

// ---- user-added fonts ----
struct UserFont {
  std::string file;
  std::vector<std::pair<std::string, std::string>> added_faces;  // family, style
  std::vector<std::uint32_t> face_ids;
  std::optional<std::filesystem::path> stored_path;
  std::vector<std::string> family_names() const;
};

struct AddedUserFont {
  UserFont font;
  std::optional<std::string> warning;
};

struct UserFontError {
  enum Kind { Empty, TooLarge, NotAFont, WebFont, Unreadable, AlreadyAvailable, TooMany, NotAdded };
  Kind kind = Empty;
  std::uint64_t size = 0;            // TooLarge
  std::string text;                  // WebFont, Unreadable, NotAdded
  std::vector<std::string> families;  // AlreadyAvailable
  std::string message() const;
};

inline constexpr std::uint64_t MAX_FONT_FILE_BYTES = 52'428'800;
inline constexpr std::uint64_t MAX_DECODED_FONT_BYTES = 134'217'728;
inline constexpr std::size_t MAX_USER_FONTS = 1000;
inline constexpr std::size_t MAX_FACES_PER_FILE = 256;

std::expected<std::vector<std::uint8_t>, UserFontError> prepare_font_bytes(std::span<const std::uint8_t> bytes);
std::expected<std::filesystem::path, std::string> store_user_font_file(const std::filesystem::path& folder,
                                                                       const std::string& file,
                                                                       std::span<const std::uint8_t> bytes);

// ---- the database ----
class FontDb {
 public:
  explicit FontDb(std::vector<std::filesystem::path> folders);
  // A database holding the given start-up files instead of the compiled-in ones.
  FontDb(std::vector<std::filesystem::path> folders, const std::vector<std::span<const std::uint8_t>>& startup);

  std::size_t add_fonts(std::vector<FontBlob> blobs);
  std::size_t insert_fonts(std::vector<FontBlob> blobs);
  void bump_generation();
  std::uint64_t generation() const { return generation_.load(); }
  void ensure_catalog();
  std::size_t catalog_system_fonts();
  std::uint32_t catalog_stamp() const { return catalog_stamp_.load(); }
  std::optional<std::filesystem::path> user_font_dir() const;
  static const FontFace& pin_face(const FacePtr& face);
  static std::size_t pinned_slots();

  std::vector<FacePtr> faces() const;
  std::vector<CatalogEntry> catalog() const;

  // family and style matching
  std::optional<FacePtr> find_face(std::string_view family, std::string_view style);
  FacePtr face_for_style(std::string_view family, std::string_view style);
  bool has_family(std::string_view name);
  std::optional<std::string> canonical_family(std::string_view name);
  void load_family(std::string_view name);
  std::optional<FacePtr> preview_face(std::string_view family);
  std::optional<FacePtr> standalone_face(std::string_view family);
  std::vector<std::pair<std::string, std::string>> localized_family_pairs(std::string_view language);
  std::vector<std::string> family_names_for_language(std::string_view language);
  std::vector<std::string> all_family_names();

  // fallback faces
  std::optional<FacePtr> fallback_face_for_char(std::uint32_t c, std::uint32_t excluded);
  std::optional<FacePtr> styled_fallback_for_char(std::uint32_t c, std::uint32_t excluded, bool bold, bool italic);
  std::optional<FacePtr> styled_fallback_for_cluster(std::vector<std::uint32_t> code_points, std::uint32_t excluded,
                                                     bool bold, bool italic);
  std::pair<std::optional<FacePtr>, std::uint64_t> fallback_candidate_for_char(std::uint32_t c,
                                                                                std::uint32_t excluded);
  std::optional<FacePtr> fallback_face_for(const std::vector<std::uint32_t>& sorted_code_points,
                                           std::uint32_t excluded);
  bool load_fallback_fonts(std::uint32_t c);
  // The fallback face for `c` whose font data is at most `max_bytes` long:
  // when the first face in fallback order is larger, the search goes on
  // through the faces and font files that cover `c`.
  std::optional<FacePtr> fallback_face_for_char_within(std::uint32_t c, std::uint64_t max_bytes);

  // user-added fonts
  std::expected<AddedUserFont, UserFontError> add_user_font(std::string_view name, std::span<const std::uint8_t> bytes);
  std::expected<UserFont, UserFontError> register_user_font(std::string_view name, std::vector<std::uint8_t> bytes,
                                                            std::optional<std::filesystem::path> path);
  std::vector<UserFont> list_user_fonts() const;
  std::expected<std::vector<UserFont>, UserFontError> remove_user_font(std::string_view family);
  // Nothing in the program sets the folder; tests and embedders may.
  void set_user_font_dir(std::optional<std::filesystem::path> dir);
  // The file that keeps which characters each catalogued font file covers
  // between runs; none (the default but for `font_database`) keeps it in
  // memory only.
  void set_coverage_cache_file(std::optional<std::filesystem::path> file);

  // outlines
  GlyphPath glyph_path(const FontFace& face, std::uint32_t glyph);
  std::size_t glyph_path_count() const;

 private:
  struct PairHash {
    std::size_t operator()(std::pair<std::uint32_t, std::uint32_t> k) const {
      return std::hash<std::uint64_t>()((std::uint64_t(k.first) << 32) | k.second);
    }
  };
  std::optional<FacePtr> find_exact(std::string_view family, std::string_view style);
  std::optional<FacePtr> find_instance(std::string_view family, std::string_view style);
  std::size_t face_count() const;
  std::optional<FacePtr> fallback_candidate_within(std::uint32_t c, std::uint64_t max_bytes);
  bool load_fallback_fonts_within(std::uint32_t c, std::uint64_t max_bytes);
  bool any_face_covers_within(std::uint32_t c, std::uint64_t max_bytes) const;
  std::optional<FacePtr> styled_variant(const FacePtr& face, const std::vector<std::uint32_t>& code_points,
                                        std::uint32_t excluded, bool bold, bool italic);
  bool any_face_covers(std::uint32_t c) const;

  std::vector<std::filesystem::path> folders_;
  mutable std::shared_mutex faces_mutex_;
  std::vector<FacePtr> faces_;
  mutable std::mutex glyph_paths_mutex_;
  std::unordered_map<std::pair<std::uint32_t, std::uint32_t>, GlyphPath, PairHash> glyph_paths_;
  mutable std::shared_mutex char_fallback_mutex_;
  std::unordered_map<std::uint64_t, std::optional<FacePtr>> char_fallback_cache_;
  std::uint64_t char_fallback_stamp_ = 0;
  struct ClusterKey {
    std::vector<std::uint32_t> code_points;
    std::uint32_t excluded;
    bool bold, italic;
    bool operator==(const ClusterKey&) const = default;
  };
  struct ClusterHash {
    std::size_t operator()(const ClusterKey& k) const;
  };
  mutable std::shared_mutex cluster_fallback_mutex_;
  std::unordered_map<ClusterKey, std::optional<FacePtr>, ClusterHash> cluster_fallback_cache_;
  std::uint64_t cluster_fallback_stamp_ = 0;
  std::uint64_t cluster_total_code_points_ = 0;
  std::mutex fallback_state_mutex_;
  std::unordered_set<std::uint32_t> chars_without_fallback_;
  std::unordered_set<std::string> tried_families_;
  std::mutex fallback_search_lock_;
  struct CoverageEntry {
    std::filesystem::path path;
    std::optional<std::vector<std::pair<std::uint32_t, std::uint32_t>>> ranges;
    bool loaded = false;
    std::optional<std::pair<std::uint64_t, std::int64_t>> file_stamp;  // size, modification time
  };
  std::mutex coverage_index_mutex_;
  std::vector<CoverageEntry> coverage_entries_;
  bool coverage_built_ = false;
  std::uint32_t coverage_stamp_ = 0;
  std::optional<std::filesystem::path> coverage_cache_file_;
  bool coverage_cache_stale_ = false;  // the file differs from the entries
  void save_coverage_cache();
  mutable std::shared_mutex catalog_mutex_;
  std::vector<CatalogEntry> catalog_;
  mutable std::shared_mutex user_fonts_mutex_;
  std::optional<std::filesystem::path> user_font_dir_;
  std::vector<UserFont> user_fonts_;
  std::atomic<std::uint64_t> generation_{0};
  std::mutex family_load_lock_;
  std::once_flag catalog_once_;
  std::atomic<std::uint32_t> catalog_stamp_{0};
};

std::shared_ptr<FontDb> font_database();

// ---- matching helpers ----
float regular_style_score(std::string_view style);
bool language_tags_match(std::string_view requested, std::string_view candidate);
// Family listings: full Unicode lower-case forms compared as bytes.
bool compare_family_names(std::string_view a, std::string_view b);
std::string unicode_lower(std::string_view text);

// ---- font resolution ----
struct ResolvedFont {
  const FontFace* face = nullptr;
  bool synthetic_bold = false;
  bool synthetic_italic = false;
  bool substituted = false;
};
ResolvedFont resolve_font(std::string_view name, bool bold, bool italic);
// The same on a given database, without the process-wide cache.
ResolvedFont resolve_font_in(FontDb& db, std::string_view name, bool bold, bool italic);
std::string_view strip_font_script_suffix(std::string_view name);
bool is_thai_font_name(std::string_view name);
std::pair<double, double> face_line_metrics(const FontFace& face);

inline constexpr std::size_t MAX_GLYPH_PATHS = 50'000;

}  // namespace tavix::word::fonts
