/*
 * Resolves colours to RGB and gives styles the equality and hashes by which the style table finds
 * an equal style already stored. A colour passes from its kind, through the theme and the tint, to
 * three bytes and then to hex text. The hashes share one Hasher, which must feed on nothing that
 * equality ignores: equal styles with different hashes would miss each other in the index, and
 * intern would append copies. The table pairs a list, where position is the id, with an index from
 * style to id that from_styles leaves empty until intern or rebuild_index fills it.
 */
#include "sheet/model/style.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>

#include "common/colour/hsl.h"
#include "common/text/hex.h"
#include "sheet/core/text.h"

namespace tavix {

SharedStr shared_str_from(std::string_view bytes) { return SharedStr(bytes); }

// Two separately built default styles hold different blocks, so their codes compare equal by
// bytes, not by block.
SharedStr default_format_code() { return SharedStr("General"); }

// ---------------------------------------------------------------------------
// Colours

bool operator==(const Color& a, const Color& b) noexcept {
  // Colours of different kinds differ even when they resolve alike: Rgb 0xFFFFFF is not equal to
  // theme entry 0 of the default theme.
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case ColorKind::Auto: return true;
    case ColorKind::Rgb: return a.rgb == b.rgb;
    case ColorKind::Theme: return a.theme_index == b.theme_index && a.tint == b.tint;
  }
  return false;  // a kind outside the enumeration (damaged data) equals nothing
}

Theme Theme::default_theme() {
  Theme t;
  t.name = "Corallo";
  t.colors = {0xFFFFFF, 0x000000, 0xE8E8E8, 0x0E2841, 0x156082, 0xE97132,
              0x196B24, 0x0F9ED5, 0xA02B93, 0x4EA72E, 0x467886, 0x96607D};
  t.major_font = "Calibri";
  t.minor_font = "Calibri";
  return t;
}

namespace {

// The masks discard bits 24..31: 0xFF156082 gives 0x15, 0x60, 0x82.
Rgb8 split_rgb(uint32_t v) noexcept {
  return Rgb8{static_cast<uint8_t>((v >> 16) & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
              static_cast<uint8_t>(v & 0xFF)};
}

// Nearest integer with halves away from zero, clamped to a byte.
uint8_t to_byte(double unit) noexcept {
  // The range tests come before the cast because converting an out-of-range double to uint8_t is
  // undefined. 0.5 gives 127.5, which rounds to 128.
  const double v = std::round(unit * 255.0);
  if (!(v > 0.0)) return 0;  // also catches NaN
  if (v >= 255.0) return 255;
  return static_cast<uint8_t>(v);
}

}  // namespace

Rgb8 apply_tint(Rgb8 c, double t) noexcept {
  // Returns untinted colours exactly, without a trip through HSL that could round a channel.
  if (t == 0.0) return c;
  colour::Hsl hsl = colour::hsl_of({c.r / 255.0, c.g / 255.0, c.b / 255.0});
  const double l = hsl.l;
  // Only lightness moves, towards 0 or towards 1 by the fraction t: from 0.4, t = -0.25 gives 0.3
  // and t = 0.25 gives 0.55. The clamp matters because a stored tint can exceed 1000 thousandths
  // either way.
  hsl.l = std::clamp(t < 0.0 ? l * (1.0 + t) : l * (1.0 - t) + t, 0.0, 1.0);
  const colour::RgbUnits u = colour::rgb_of(hsl);
  return Rgb8{to_byte(u.r), to_byte(u.g), to_byte(u.b)};
}

std::optional<Rgb8> Color::to_rgb(const Theme& theme) const {
  switch (kind) {
    case ColorKind::Auto: return std::nullopt;
    case ColorKind::Rgb: return split_rgb(rgb);
    case ColorKind::Theme: {
      // An index past the table resolves to black, which the tint still lightens.
      const uint32_t base = theme_index < kThemeColorCount ? theme.colors[theme_index] : 0;
      return apply_tint(split_rgb(base), tint / 1000.0);
    }
  }
  // A kind outside the enumeration yields no colour, like Auto.
  return std::nullopt;
}

std::string rgb_to_hex(uint32_t v) {
  std::string out = "#";
  ascii::append_hex(out, v, 6);
  return out;
}

std::optional<std::string> Color::to_hex(const Theme& theme) const {
  const auto c = to_rgb(theme);
  if (!c) return std::nullopt;
  return rgb_to_hex((uint32_t{c->r} << 16) | (uint32_t{c->g} << 8) | c->b);
}

std::optional<uint32_t> parse_rgb_hex(std::string_view text) noexcept {
  std::string_view s = trim_unicode(text);
  while (!s.empty() && s.front() == '#') s.remove_prefix(1);
  if (s.size() == 8) {
    // Dropping two bytes must not cut a multi-byte character in half.
    if ((static_cast<unsigned char>(s[2]) & 0xC0) == 0x80) return std::nullopt;
    s.remove_prefix(2);
  } else if (s.size() != 6) {
    return std::nullopt;
  }
  // The length test has already counted the sign and guarantees six bytes here, so front() is
  // valid. "+12345" reads as 0x012345; a second '+' fails as a non-digit.
  if (s.front() == '+') s.remove_prefix(1);  // "+12345": a sign and five digits
  uint32_t v = 0;
  for (char ch : s) {
    const int d = ascii::hex_value(ch);
    if (d < 0) return std::nullopt;
    // At most six digits arrive, so the value stays within 24 bits.
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  return v;
}

// ---------------------------------------------------------------------------
// Fonts and styles

uint32_t canonical_size_bits(float size) noexcept {
  if (std::isnan(size)) return std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN());
  if (size == 0.0f) return 0;  // -0 and +0
  return std::bit_cast<uint32_t>(size);
}

// Written out by hand for the sake of the size, so a new Font field must be added here and, if it
// is to affect the hash, in Hasher::font.
bool operator==(const Font& a, const Font& b) noexcept {
  return a.name == b.name && canonical_size_bits(a.size) == canonical_size_bits(b.size) &&
         a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
         a.strike == b.strike && a.color == b.color && a.vert == b.vert;
}

namespace {

struct Hasher {
  std::size_t h = 0xcbf29ce484222325ull;
  // The running value enters each step, so the order of calls is part of the hash and must be the
  // same for every object of a type.
  void mix(std::size_t v) noexcept {
    // boost-style combine with a 64-bit golden-ratio constant
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  }
  void text(std::string_view s) noexcept { mix(std::hash<std::string_view>{}(s)); }
  void color(const Color& c) noexcept {
    mix(static_cast<std::size_t>(c.kind));
    switch (c.kind) {
      case ColorKind::Auto: break;  // payload ignored, as in equality
      case ColorKind::Rgb: mix(c.rgb); break;
      // The tint goes through uint16_t so that a negative one cannot sign-extend over the index:
      // index 4 with tint -250 packs as 0x4FF06.
      case ColorKind::Theme: mix((std::size_t{c.theme_index} << 16) | static_cast<uint16_t>(c.tint)); break;
    }
  }
  void line(const BorderLine& l) noexcept {
    mix(static_cast<std::size_t>(l.style));
    color(l.color);
  }
  void font(const Font& f) noexcept {
    text(f.name);
    mix(canonical_size_bits(f.size));
    // Underline needs three bits (values 0 to 4), filling bits 3..5 clear of vert at bit 8. Bold
    // with a double underline packs as 1 + 16 = 17.
    mix((std::size_t{f.bold} << 0) | (std::size_t{f.italic} << 1) | (std::size_t{f.strike} << 2) |
        (static_cast<std::size_t>(f.underline) << 3) | (static_cast<std::size_t>(f.vert) << 8));
    color(f.color);
  }
  void fill(const Fill& f) noexcept {
    mix(static_cast<std::size_t>(f.pattern));
    color(f.fg);
    color(f.bg);
  }
  void borders(const Borders& b) noexcept {
    for (const BorderLine* l : {&b.left, &b.right, &b.top, &b.bottom, &b.diag_down, &b.diag_up}) line(*l);
  }
};

}  // namespace

std::size_t StyleHash::operator()(const Style& s) const noexcept {
  Hasher x;
  x.font(s.font);
  x.fill(s.fill);
  x.borders(s.borders);
  const Alignment& a = s.align;
  // Each field has its own bits; the shift by 32 relies on a 64-bit size_t. Rotation is cast like
  // the tint, so -45 occupies only bits 32..47, as 0xFFD3.
  x.mix(static_cast<std::size_t>(a.h) | (static_cast<std::size_t>(a.v) << 8) |
        (std::size_t{a.wrap} << 16) | (std::size_t{a.shrink} << 17) | (std::size_t{a.indent} << 24) |
        (std::size_t{static_cast<uint16_t>(a.rotation)} << 32));
  // Hashes the bytes, not the block, since equal codes may live in different blocks.
  x.text(s.num_fmt.view());
  x.mix(std::size_t{s.protection.locked} | (std::size_t{s.protection.hidden} << 1));
  return x.h;
}

std::size_t FontHash::operator()(const Font& f) const noexcept {
  Hasher x;
  x.font(f);
  return x.h;
}

std::size_t FillHash::operator()(const Fill& f) const noexcept {
  Hasher x;
  x.fill(f);
  return x.h;
}

std::size_t BordersHash::operator()(const Borders& b) const noexcept {
  Hasher x;
  x.borders(b);
  return x.h;
}

// ---------------------------------------------------------------------------
// The style table

StyleTable::StyleTable() : StyleTable(with_default(Style{})) {}

StyleTable StyleTable::with_default(Style first) {
  StyleTable t = from_styles({});
  // List and index are both empty here, so intern appends the style as id 0.
  t.intern(std::move(first));
  return t;
}

StyleTable StyleTable::from_styles(std::vector<Style> styles) {
  // Build through a private path: the public default constructor would
  // already hold the default style.
  StyleTable t{PrivateTag{}};
  // Repeated styles stay in place, as dropping one would shift the ids after it.
  t.styles_ = std::move(styles);
  return t;
}

// The reference points into the list, so a later intern that grows the list can invalidate it.
const Style& StyleTable::get(StyleId id) const noexcept {
  // Built on the first call whatever the table holds; the initialisation of
  // a function-local static is guarded, so concurrent first calls build it
  // once.
  static const Style builtin;
  if (id < styles_.size()) return styles_[id];
  if (!styles_.empty()) return styles_[0];
  return builtin;
}

void StyleTable::rebuild_index() {
  std::unordered_map<Style, StyleId, StyleHash> fresh;
  fresh.reserve(styles_.size());
  for (std::size_t i = 0; i < styles_.size(); ++i) {
    // Ascending order makes the last occurrence win: the list A, B, A indexes A as 2 and B as 1.
    fresh.insert_or_assign(styles_[i], static_cast<StyleId>(i));
  }
  index_ = std::move(fresh);
}

StyleId StyleTable::intern(Style style) {
  // Without this, a lookup in a table just read would miss and append a style the list already
  // holds.
  if (index_.empty() && !styles_.empty()) rebuild_index();
  if (auto it = index_.find(style); it != index_.end()) return it->second;
  const auto id = static_cast<StyleId>(styles_.size());
  // The index takes its copy first; after the move below, style no longer holds the value to hash.
  index_.emplace(style, id);
  styles_.push_back(std::move(style));
  return id;
}

std::expected<void, std::string> StyleTable::check_index() const {
  if (index_.empty()) return {};  // not yet indexed: intern builds it first
  if (styles_.size() > std::numeric_limits<StyleId>::max()) {
    return std::unexpected("the table holds more styles than a style id can name");
  }
  std::unordered_map<Style, StyleId, StyleHash> expected;
  for (std::size_t i = 0; i < styles_.size(); ++i) {
    expected.insert_or_assign(styles_[i], static_cast<StyleId>(i));
  }
  // With equal sizes, and each index entry found below in the expected map with the same id, the
  // two maps must be identical.
  if (expected.size() != index_.size()) {
    return std::unexpected("the index holds " + std::to_string(index_.size()) + " styles, the list " +
                           std::to_string(expected.size()) + " distinct ones");
  }
  for (const auto& [style, id] : index_) {
    // Must precede the list access below, which is unchecked.
    if (id >= styles_.size()) return std::unexpected("index entry points past the list: " + std::to_string(id));
    if (!(styles_[id] == style)) {
      return std::unexpected("index entry " + std::to_string(id) + " names a different style");
    }
    // Catches an id that names an equal but earlier style: in A, B, A, an entry of 0 for A passes
    // the comparison above but 2 is wanted.
    const auto want = expected.find(style);
    if (want == expected.end() || want->second != id) {
      return std::unexpected("index entry " + std::to_string(id) + " is not the last occurrence");
    }
  }
  return {};
}

}  // namespace tavix
