// The pieces of the binary reader, shared by its source files: the file
// information block and the fixed tables, the piece table, the property
// modifiers, the style sheet and fonts, the cipher, the stories and tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <array>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "word/doc/document.h"
#include "word/doc/numbering.h"
#include "word/doc/section_props.h"
#include "word/doc/table.h"
#include "word/docbin/docbin.h"

namespace tavix::docbin {

using Bytes = std::span<const std::uint8_t>;

inline std::uint16_t u16(Bytes b, std::size_t at) {
  return at + 2 <= b.size() ? static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)) : 0;
}
inline std::uint32_t u32(Bytes b, std::size_t at) {
  return at + 4 <= b.size() ? static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
                                  (static_cast<std::uint32_t>(b[at + 2]) << 16) |
                                  (static_cast<std::uint32_t>(b[at + 3]) << 24)
                            : 0;
}
inline std::int16_t s16(Bytes b, std::size_t at) { return static_cast<std::int16_t>(u16(b, at)); }
inline std::int32_t s32(Bytes b, std::size_t at) { return static_cast<std::int32_t>(u32(b, at)); }
// fc + lcb lies within a buffer of `size` bytes (no overflow).
inline bool fits(std::uint64_t fc, std::uint64_t lcb, std::size_t size) { return fc + lcb <= size; }
// Upper-case hexadecimal digits, no leading zeros ("0" for 0).
std::string hex(unsigned value);
std::string hex4(unsigned value);

// ---- file information block and fixed tables ----

inline constexpr std::uint64_t kMaxStream = 0x40000000;

struct Fib {
  std::vector<std::uint32_t> fc_lcb;
  std::uint32_t ccp_text = 0, ccp_ftn = 0, ccp_hdd = 0, ccp_atn = 0, ccp_edn = 0, ccp_txbx = 0, ccp_hdr_txbx = 0;
  bool table_1 = false;
  // Pair i, when the list holds both of its values.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> pair(std::size_t i) const {
    if (2 * i + 1 >= fc_lcb.size()) return std::nullopt;
    return std::pair{fc_lcb[2 * i], fc_lcb[2 * i + 1]};
  }
};

std::expected<Fib, DocbinError> parse_fib(Bytes word);
std::optional<std::vector<std::uint32_t>> read_plc_cps(Bytes table, std::uint32_t fc, std::uint32_t lcb,
                                                       std::uint32_t size);

struct BinTable {
  std::vector<std::uint32_t> fcs;
  std::vector<std::uint32_t> pns;
};
std::expected<BinTable, DocbinError> read_bin_table(Bytes table, std::uint32_t fc, std::uint32_t lcb);

std::vector<std::pair<std::uint32_t, std::uint32_t>> read_header_ranges(Bytes table, const Fib& fib);

struct NoteRange {
  std::uint32_t ref_cp = 0, start = 0, end = 0;
};
std::vector<NoteRange> read_note_ranges(Bytes table, const Fib& fib, std::size_t ref_pair, std::size_t text_pair);

struct BookmarkMark {
  std::uint32_t cp = 0;
  bool is_end = false;
  std::string name;
};
std::vector<BookmarkMark> read_bookmarks(Bytes table, const Fib& fib);

// ---- piece table ----

// The one modifier a piece descriptor carries: with bit 0 set, the index
// of one of the piece table's property lists; with it clear, a single
// character modifier (its short index and one operand byte). A modifier
// whose low byte is 0 carries nothing.
struct Prm {
  std::uint16_t value = 0;
  bool names_list() const { return (value & 1) != 0; }
  std::size_t igrpprl() const { return value >> 1; }
  unsigned isprm() const { return (value >> 1) & 0x7F; }
  std::uint8_t operand() const { return static_cast<std::uint8_t>(value >> 8); }
  bool empty() const { return !names_list() && (value & 0xFF) == 0; }
};

struct Piece {
  std::uint32_t fc = 0;
  bool compressed = false;
  Prm prm;
};

struct PieceTable {
  std::vector<std::uint32_t> cps;
  std::vector<Piece> pieces;
  std::vector<std::string> prcs;
};

struct PieceChar {
  bool gap = false;
  char32_t ch = 0;
  std::uint32_t cps = 1;
  std::optional<std::uint32_t> next;  // for a gap
};

std::expected<PieceTable, DocbinError> read_piece_table(Bytes table, std::uint32_t fc, std::uint32_t lcb);
PieceChar piece_char_at(const PieceTable& pt, Bytes word, std::uint32_t cp);
std::uint32_t piece_fc_of(const PieceTable& pt, std::uint32_t cp);

// ---- property modifiers ----

struct Sprm {
  std::uint16_t opcode = 0;
  Bytes operand;
  unsigned sgc() const { return (opcode >> 10) & 7; }
};

// Calls `f` with each modifier of the list, in order, until one does not fit.
template <class F>
void walk_sprms(Bytes b, F&& f);
std::optional<std::size_t> sprm_operand_size(std::uint16_t opcode, Bytes rest);

void apply_char_sprm(word::CharProps& target, const Sprm& sprm, const word::CharProps& base,
                     const std::vector<std::string>& fonts);
void apply_para_sprm(word::ParaProps& target, const Sprm& sprm);
std::optional<std::uint16_t> prm0_opcode(unsigned isprm);
// A copy of `base` with every character modifier of the list applied in
// order (`base` also serves the toggles).
word::CharProps char_props_from_chpx(Bytes grpprl, const word::CharProps& base,
                                     const std::vector<std::string>& fonts);
// The piece's modifier applied to the character properties of its text,
// after the run's own: a named property list's character modifiers, or the
// single modifier. An index past the lists or an unknown modifier does
// nothing.
void apply_piece_prm(word::CharProps& target, Prm prm, const std::vector<std::string>& prcs,
                     const std::vector<std::string>& fonts);
word::Rgb ico_color(unsigned ico);  // 1..16

template <class F>
void walk_sprms(Bytes b, F&& f) {
  std::size_t p = 0;
  while (p + 2 <= b.size()) {
    const std::uint16_t op = u16(b, p);
    Bytes rest = b.subspan(p + 2);
    auto size = sprm_operand_size(op, rest);
    if (!size || *size > rest.size()) return;
    f(Sprm{op, rest.first(*size)});
    p += 2 + *size;
  }
}

// ---- style sheet and fonts ----

struct RawStyle {
  std::string name;
  std::uint8_t stk = 0;
  std::uint16_t base = 0;
  std::string papx;
  std::string chpx;
};

std::expected<std::vector<RawStyle>, DocbinError> read_stsh(Bytes table, std::uint32_t fc, std::uint32_t lcb);
std::vector<std::string> read_font_table(Bytes table, std::uint32_t fc, std::uint32_t lcb);
std::string utf16_to_string(std::span<const std::uint16_t> units);
word::StyleSheet build_style_sheet(const std::vector<RawStyle>& styles, const std::vector<std::string>& fonts);
std::string canonical_style_id(std::string_view name);
unsigned heading_level(std::string_view name);

inline Bytes as_bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// ---- cipher ----

// RC4: the permutation and its two indices. The state wipes itself.
struct Rc4State {
  std::array<std::uint8_t, 256> s{};
  std::uint8_t i = 0, j = 0;
  Rc4State() = default;
  Rc4State(const Rc4State&) = default;
  Rc4State& operator=(const Rc4State&) = default;
  ~Rc4State();
};
// The key schedule over a non-empty key.
Rc4State rc4_init(Bytes key);
// XORs the key stream into `data`, advancing the state.
void rc4_apply(Rc4State& state, std::span<std::uint8_t> data);
// SHA-1 of the parts one after another.
std::array<std::uint8_t, 20> sha1_of(std::span<const Bytes> parts);

struct DocCipher {
  bool xor_ = false;
  std::array<std::uint8_t, 16> key{};  // XOR
  std::vector<std::uint8_t> base;       // RC4
  std::uint32_t key_bytes = 16;
  std::uint32_t clear_prefix = 0;
  bool cryptoapi = false;
};

std::expected<DocCipher, DocbinError> open_cipher(std::uint16_t flags, std::int32_t lkey, Bytes table,
                                                  std::u16string_view password);
void decrypt_stream(const DocCipher& cipher, std::vector<std::uint8_t>& stream, std::size_t start);
std::array<std::uint8_t, 16> md5(Bytes data);
std::uint32_t xor_password_verifier(Bytes candidate);
std::array<std::uint8_t, 16> xor_array(Bytes candidate);

// ---- summary information ----

}  // namespace tavix::docbin
namespace tavix {
struct CompoundFile;
}
namespace tavix::docbin {
std::optional<word::CoreProps> read_summary_information(const CompoundFile& file);

// ---- lists ----

// One level definition as stored: the level's two property lists, its
// number text in UTF-16 units and its fixed fields; `size` is its length in
// the stream.
struct RawLvl {
  std::string papx, chpx;
  std::vector<std::uint16_t> number_text;
  std::uint32_t start = 0;
  std::uint8_t nfc = 0, jc = 0, flags = 0, follow = 0;
  std::array<std::uint8_t, 9> placeholders{};
  std::uint64_t size = 0;
};
std::optional<RawLvl> read_lvl(Bytes table, std::uint64_t offset);
word::Level convert_level(const RawLvl& raw, unsigned ilvl, const std::vector<std::string>& fonts);
// The levels of one list: each converted with its position as the level.
std::vector<word::Level> build_levels(const std::vector<RawLvl>& raw, const std::vector<std::string>& fonts);

word::Numbering read_numbering(Bytes table, const Fib& fib, const std::vector<std::string>& fonts);

// ---- sections ----

struct SectionRecord {
  word::SectionProps props;
  std::uint32_t end_cp = 0;
};
// The sections in file order, at most 1024.
std::vector<SectionRecord> read_sections(Bytes word, Bytes table, const Fib& fib);


// ---- OfficeArt drawings ----

inline constexpr std::size_t kArtRecordBudget = 200'000;

struct ArtRecord {
  Bytes body;
  std::uint16_t instance = 0;
  std::uint16_t rec_type = 0;
};

enum class TriState : std::uint8_t { Unset, False, True };

struct ArtRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct ShapeRecord {
  std::string description;
  std::optional<std::uint32_t> pib;
  std::optional<std::uint32_t> line_width;
  std::optional<std::uint32_t> posh, posrelh, posv, posrelv;
  std::array<std::optional<std::uint32_t>, 4> wrap_dist;  // left, top, right, bottom
  std::array<float, 4> crop{};                              // left, top, right, bottom
  std::optional<word::Rgb> fill_color, line_color;
  float rotation = 0;
  TriState filled = TriState::Unset, stroked = TriState::Unset;
  std::optional<ArtRect> child_anchor;
  std::optional<ArtRect> group_rect;
  std::uint32_t spid = 0;
  std::uint32_t flags = 0;
  std::uint16_t spt = 0;
  bool has_client_textbox = false;
};

struct ShapeNode {
  bool group = false;
  ShapeRecord shape;
  std::vector<ShapeNode> children;
};

using DrawingMap = std::unordered_map<std::uint32_t, ShapeNode>;

struct OfficeArtContent {
  std::vector<Bytes> blip_store;
  DrawingMap main_drawings;
  DrawingMap header_drawings;
};

// Each takes the count of records still allowed and lowers it.
std::vector<ArtRecord> read_art_records(Bytes body, std::size_t& budget);
ShapeRecord read_shape(Bytes body, std::size_t& budget);
std::optional<ShapeNode> read_shape_group(Bytes body, unsigned depth, std::size_t& budget);
OfficeArtContent read_officeart_content(Bytes bytes);
std::string read_utf16z(Bytes bytes, std::size_t max_units);

// ---- pictures and the media budget ----

struct DecodedBlip {
  std::vector<std::uint8_t> bytes;
  std::string ext;
  bool cannot_draw = false;
};

struct InlinePicture {
  std::string media;
  std::string alt;
  std::array<float, 4> crop{};  // left, top, right, bottom
  float w = 0, h = 0;
};

// The picture state of one read: the caches that resolve a BLIP index or a
// picture offset once, the pictures stored so far with their byte budget,
// and the counters that keep each kind of warning to the first ten.
struct MediaContext {
  std::unordered_map<std::uint32_t, std::optional<InlinePicture>> inline_cache;
  std::unordered_map<std::uint32_t, std::optional<std::string>> blip_cache;
  word::MediaMap media_map;
  std::uint64_t used_bytes = 0;
  std::uint64_t budget_bytes = 0x10000000;
  std::uint64_t dropped_count = 0;
  std::uint64_t placeholder_count = 0;
  std::uint64_t drawn_objects = 0;  // anchored objects made, group children included
  std::vector<std::string>* warnings = nullptr;  // none: warnings are off

  std::uint64_t remaining() const { return used_bytes >= budget_bytes ? 0 : budget_bytes - used_bytes; }
  // Logs the dropped-picture warning (the first ten) and counts the drop.
  void picture_dropped(std::uint32_t cp);
};

inline constexpr std::size_t kMaxPictures = 5000;
// Anchored objects a document may make, counting every group child: many
// anchors may name one large group.
inline constexpr std::uint64_t kMaxDrawnObjects = 200'000;

std::optional<std::string> picture_for_blip_index(MediaContext& ctx, std::uint32_t pib,
                                                  const std::vector<Bytes>& store, Bytes delay);
std::optional<DecodedBlip> fetch_blip(Bytes fbse, Bytes delay, std::uint64_t remaining);
std::optional<DecodedBlip> decode_blip(const ArtRecord& record, std::uint64_t remaining);
std::optional<std::string> store_media(MediaContext& ctx, std::vector<std::uint8_t> bytes, std::string_view ext,
                                       bool cannot_draw);
std::optional<InlinePicture> read_inline_picture(MediaContext& ctx, Bytes data, std::uint32_t offset);
std::optional<std::pair<DecodedBlip, ShapeRecord>> read_inline_shape_picture(Bytes bytes, Bytes data,
                                                                             std::uint64_t remaining);
std::optional<std::size_t> find_image_signature(Bytes bytes);
std::string image_format_of(Bytes bytes);
// The offset of the pixels in the BMP file made from a DIB, or none.
std::optional<std::uint32_t> dib_pixel_offset(Bytes dib);
word::InlineObject image_of(const InlinePicture& picture);

// ---- anchored objects and text boxes ----

struct TextBoxRange {
  std::int32_t lid = 0;
  std::uint32_t start = 0, end = 0;
};

struct AnchoredObject {
  std::uint32_t cp = 0;
  word::InlineObject object;
};

struct DrawingSources {
  const std::vector<Bytes>* blip_store = nullptr;
  Bytes word;
  const std::unordered_map<std::int32_t, std::uint32_t>* text_box_parts = nullptr;
};

std::vector<TextBoxRange> read_text_box_ranges(Bytes table, std::optional<std::pair<std::uint32_t, std::uint32_t>> pair);
std::vector<AnchoredObject> read_anchored_objects(Bytes table, std::optional<std::pair<std::uint32_t, std::uint32_t>> pair,
                                                  std::uint32_t cp_base, const DrawingMap& drawings,
                                                  const DrawingSources& sources, MediaContext& media);
std::optional<word::InlineObject> build_shape_object(const ShapeRecord& record, const word::Float& anchor, float w,
                                                     float h, const DrawingSources& sources, MediaContext& media);

// ---- stories and tables ----

struct TableRowInfo {
  bool in_table = false, row_end = false, cell_mark = false;
  std::uint32_t depth = 0;
  std::vector<float> boundaries;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> merges;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> vmerges;
  std::vector<std::pair<std::uint8_t, std::optional<word::Rgb>>> shadings;
  std::vector<std::pair<std::uint8_t, float>> widths;
  std::vector<std::pair<std::uint8_t, float>> width_pcts;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> valigns;
  std::optional<float> height;
  std::uint8_t height_rule = 1;
  bool header = false, cant_split = false;
  std::optional<std::uint8_t> align;
  std::optional<float> indent;
  std::optional<word::Borders> borders;
};
TableRowInfo read_table_row_info(Bytes grpprl);

struct StoryParagraph {
  word::Paragraph paragraph;
  TableRowInfo row;
  std::uint32_t end_cp = 0;
};

struct NoteMark {
  std::uint32_t ref_cp = 0;
  bool endnote = false;
  std::uint32_t part = 0;
};

struct StoryContext {
  Bytes word;
  Bytes data;
  const PieceTable* pieces = nullptr;
  const BinTable* chpx = nullptr;
  const BinTable* papx = nullptr;
  const std::vector<std::string>* fonts = nullptr;
  const std::vector<RawStyle>* styles = nullptr;
  std::vector<NoteMark> notes;
  std::vector<BookmarkMark> bookmarks;
  std::vector<std::uint32_t> section_ends;
  std::vector<AnchoredObject> drawn;
  std::uint64_t* budget = nullptr;
  MediaContext* media = nullptr;
};

std::vector<StoryParagraph> read_story(const StoryContext& ctx, std::uint32_t start, std::uint32_t end);
word::BlockList build_tables(std::vector<StoryParagraph> paragraphs);

// FKP lookups.
Bytes chpx_at(const BinTable& bt, Bytes word, std::uint32_t fc);
std::pair<std::uint16_t, Bytes> papx_at(const BinTable& bt, Bytes word, std::uint32_t fc);

}  // namespace tavix::docbin
