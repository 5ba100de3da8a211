// Cell styles, colours, the theme and the workbook's style table.
//
// A cell's formatting is one Style record. The workbook keeps each distinct
// style once in its StyleTable; cells, rows and columns hold only a 32-bit
// StyleId, the style's position in the table. Id 0 is the default style.
//
// Colours are fixed RGB values or references into the workbook's Theme,
// optionally lightened or darkened by a tint in thousandths.
//
// StyleTable invariants (checked by StyleTable::check_index):
//  - a table made by the default constructor or with_default is never empty;
//  - styles are only appended, never removed or reordered, so an id once
//    handed out stays valid;
//  - the index is either empty (a table just read from its stored form,
//    not yet indexed) or holds exactly the distinct styles of the list, each
//    mapped to the position of its last occurrence. intern() rebuilds an
//    empty index before it looks anything up.
//
// Equality of styles: every field by value, texts by their bytes (two format
// codes in different shared blocks are equal), colours by variant and
// payload. The font size compares by its bits after canonicalising: -0 is 0
// and every NaN is one NaN, so a NaN size still interns as one style and the
// hash index stays consistent (plain float equality would make a NaN style
// unequal to itself and append a copy on every intern).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/memory/shared.h"
#include "common/json/enum_names.h"

namespace tavix {

// Position of a style in the workbook's StyleTable; 0 is the default style.
using StyleId = uint32_t;
inline constexpr StyleId kDefaultStyleId = 0;

// ---------------------------------------------------------------------------
// Shared immutable text (number-format codes).

// A reference-counted, immutable text. Copying shares the block; equality
// compares the bytes. A default-constructed SharedStr reads as "".
class SharedStr {
public:
  SharedStr() noexcept = default;
  explicit SharedStr(std::string_view s) : block_(Shared<Block>::make(std::string(s))) {}

  std::string_view view() const noexcept { return block_ ? std::string_view(block_->text) : std::string_view{}; }
  const char* data() const noexcept { return view().data(); }
  std::size_t size() const noexcept { return view().size(); }
  // True when both refer to the same block (not merely equal text).
  bool same_block(const SharedStr& o) const noexcept { return block_ == o.block_; }

  friend bool operator==(const SharedStr& a, const SharedStr& b) noexcept {
    return a.block_ == b.block_ || a.view() == b.view();
  }
  friend bool operator==(const SharedStr& a, std::string_view b) noexcept { return a.view() == b; }

private:
  struct Block : Counted {
    explicit Block(std::string t) : text(std::move(t)) {}
    std::string text;
  };
  Shared<Block> block_;
};

// A new shared text holding a copy of the bytes.
SharedStr shared_str_from(std::string_view bytes);
// A new shared text holding "General".
SharedStr default_format_code();

// ---------------------------------------------------------------------------
// Colours and the theme.

struct Rgb8 {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

struct Theme;

enum class ColorKind : uint8_t { Auto = 0, Rgb = 1, Theme = 2 };
template <> struct EnumNames<ColorKind> {
  static constexpr std::array<std::string_view, 3> names{"Auto", "Rgb", "Theme"};
};

// Auto: no explicit colour (the consumer's default applies).
// Rgb: 0xRRGGBB in `rgb`; bits 24..31 are kept but ignored when resolved.
// Theme: entry `theme_index` of the theme's colour table, tinted by
// `tint` thousandths (-1000 black .. 0 unchanged .. 1000 white).
struct Color {
  ColorKind kind = ColorKind::Auto;
  uint8_t theme_index = 0;
  int16_t tint = 0;
  uint32_t rgb = 0;

  static constexpr Color automatic() noexcept { return Color{}; }
  static constexpr Color from_rgb(uint32_t v) noexcept { Color c; c.kind = ColorKind::Rgb; c.rgb = v; return c; }
  static constexpr Color from_theme(uint8_t index, int16_t tint_thousandths = 0) noexcept {
    Color c; c.kind = ColorKind::Theme; c.theme_index = index; c.tint = tint_thousandths; return c;
  }

  bool is_auto() const noexcept { return kind == ColorKind::Auto; }

  // None for Auto; otherwise the resolved R, G, B.
  std::optional<Rgb8> to_rgb(const Theme& theme) const;
  // None for Auto; otherwise "#RRGGBB" with upper-case digits.
  std::optional<std::string> to_hex(const Theme& theme) const;

  // By variant and payload only: Auto equals Auto whatever the unused
  // fields hold; Rgb compares all 32 bits; Theme compares index and tint.
  friend bool operator==(const Color& a, const Color& b) noexcept;
};

// Theme colour indexes: light 1, dark 1, light 2, dark 2, accents 1..6,
// hyperlink, followed hyperlink.
inline constexpr std::size_t kThemeColorCount = 12;

struct Theme {
  std::string name;
  std::array<uint32_t, kThemeColorCount> colors{};
  std::string major_font;
  std::string minor_font;

  // "Corallo", Calibri for both fonts, and the default colour table. Also
  // the theme of a new workbook.
  static Theme default_theme();

  friend bool operator==(const Theme&, const Theme&) = default;
};

// Lightens (t > 0) or darkens (t < 0) a colour in HSL space; t in -1..1.
Rgb8 apply_tint(Rgb8 c, double t) noexcept;

// Reads "#RRGGBB", "RRGGBB", "AARRGGBB" (alpha dropped), with surrounding
// white space and any number of leading '#'. None when it does not fit.
std::optional<uint32_t> parse_rgb_hex(std::string_view text) noexcept;

// "#RRGGBB" of the low 24 bits, upper-case digits.
std::string rgb_to_hex(uint32_t rgb);

// ---------------------------------------------------------------------------
// The parts of a style.

enum class Underline : uint8_t { None, Single, Double, SingleAccounting, DoubleAccounting };
template <> struct EnumNames<Underline> {
  static constexpr std::array<std::string_view, 5> names{"None", "Single", "Double", "SingleAccounting",
                                                         "DoubleAccounting"};
};

enum class FontVert : uint8_t { Baseline, Superscript, Subscript };
template <> struct EnumNames<FontVert> {
  static constexpr std::array<std::string_view, 3> names{"Baseline", "Superscript", "Subscript"};
};

struct Font {
  std::string name = "Calibri";
  float size = 11.0f;  // points
  bool bold = false;
  bool italic = false;
  Underline underline = Underline::None;
  bool strike = false;
  Color color;
  FontVert vert = FontVert::Baseline;

  // Size compared by canonical bits (see the header comment).
  friend bool operator==(const Font& a, const Font& b) noexcept;
};

// The bits a font size is compared and hashed by: -0 becomes 0 and every
// NaN one quiet NaN.
uint32_t canonical_size_bits(float size) noexcept;

enum class FillPattern : uint8_t {
  None, Solid, Gray50, Gray75, Gray25, Gray125, Gray0625, DarkHorizontal, DarkVertical, DarkDown,
  DarkUp, DarkGrid, DarkTrellis, LightHorizontal, LightVertical, LightDown, LightUp, LightGrid,
  LightTrellis
};
template <> struct EnumNames<FillPattern> {
  static constexpr std::array<std::string_view, 19> names{
      "None", "Solid", "Gray50", "Gray75", "Gray25", "Gray125", "Gray0625", "DarkHorizontal",
      "DarkVertical", "DarkDown", "DarkUp", "DarkGrid", "DarkTrellis", "LightHorizontal",
      "LightVertical", "LightDown", "LightUp", "LightGrid", "LightTrellis"};
};

struct Fill {
  FillPattern pattern = FillPattern::None;
  Color fg;  // pattern colour; the colour of a Solid fill
  Color bg;  // background of a patterned fill
  friend bool operator==(const Fill&, const Fill&) = default;
};

enum class BorderLineStyle : uint8_t {
  None, Thin, Medium, Thick, Dashed, Dotted, Double, Hair, MediumDashed, DashDot, MediumDashDot,
  DashDotDot, MediumDashDotDot, SlantDashDot
};
template <> struct EnumNames<BorderLineStyle> {
  static constexpr std::array<std::string_view, 14> names{
      "None", "Thin", "Medium", "Thick", "Dashed", "Dotted", "Double", "Hair", "MediumDashed",
      "DashDot", "MediumDashDot", "DashDotDot", "MediumDashDotDot", "SlantDashDot"};
};

struct BorderLine {
  BorderLineStyle style = BorderLineStyle::None;
  Color color;
  friend bool operator==(const BorderLine&, const BorderLine&) = default;
};

struct Borders {
  BorderLine left;
  BorderLine right;
  BorderLine top;
  BorderLine bottom;
  BorderLine diag_down;  // top-left to bottom-right
  BorderLine diag_up;    // bottom-left to top-right
  friend bool operator==(const Borders&, const Borders&) = default;
};

enum class HAlign : uint8_t { General, Left, Center, Right, Fill, Justify, CenterAcross, Distributed };
template <> struct EnumNames<HAlign> {
  static constexpr std::array<std::string_view, 8> names{"General", "Left", "Center", "Right",
                                                         "Fill", "Justify", "CenterAcross", "Distributed"};
};

enum class VAlign : uint8_t { Top, Center, Bottom, Justify, Distributed };
template <> struct EnumNames<VAlign> {
  static constexpr std::array<std::string_view, 5> names{"Top", "Center", "Bottom", "Justify", "Distributed"};
};

struct Alignment {
  HAlign h = HAlign::General;
  VAlign v = VAlign::Bottom;
  bool wrap = false;
  bool shrink = false;   // shrink to fit
  uint8_t indent = 0;    // indent levels
  int16_t rotation = 0;  // degrees
  friend bool operator==(const Alignment&, const Alignment&) = default;
};

struct Protection {
  bool locked = true;
  bool hidden = false;
  friend bool operator==(const Protection&, const Protection&) = default;
};

// A default-constructed Style is the default style: Calibri 11, no fill, no
// borders, general/bottom alignment, "General", locked and not hidden.
struct Style {
  Font font;
  Fill fill;
  Borders borders;
  Alignment align;
  SharedStr num_fmt = default_format_code();
  Protection protection;

  friend bool operator==(const Style&, const Style&) = default;
};

struct StyleHash {
  std::size_t operator()(const Style& s) const noexcept;
};

// Hashes that agree with the equality of each part of a style, for the
// tables that number fonts, fills and borders once each (XLSX styles).
struct FontHash {
  std::size_t operator()(const Font& f) const noexcept;
};
struct FillHash {
  std::size_t operator()(const Fill& f) const noexcept;
};
struct BordersHash {
  std::size_t operator()(const Borders& b) const noexcept;
};

// ---------------------------------------------------------------------------
// The style table.

// Counted so that the workbook can hold it behind Shared<> and undo
// snapshots share it until a style is added.
class StyleTable : public Counted {
public:
  // A table whose only style, id 0, is the default style.
  StyleTable();
  // A table whose only style, id 0, is `first` (the XLSX reader builds it
  // from the file's first font).
  static StyleTable with_default(Style first);
  // A table as read from its stored form: the list only, not yet indexed.
  // The list may be empty or hold one style twice.
  static StyleTable from_styles(std::vector<Style> styles);

  // The style at `id`; style 0 when `id` is out of range; on an empty
  // table a built-in default style (built once, kept for the run).
  const Style& get(StyleId id) const noexcept;

  // The id of an equal style already in the table; otherwise `style` is
  // appended and its new id returned.
  StyleId intern(Style style);

  // Replaces the index with one built from the list, the later of two equal
  // styles winning.
  void rebuild_index();

  const std::vector<Style>& styles() const noexcept { return styles_; }
  std::size_t size() const noexcept { return styles_.size(); }
  bool index_built() const noexcept { return !index_.empty() || styles_.empty(); }

  // Checks the invariants of the header comment; the first fault found, as
  // a message, when one is broken. Used by tests after each change.
  std::expected<void, std::string> check_index() const;

private:
  struct PrivateTag {};
  explicit StyleTable(PrivateTag) {}

  std::vector<Style> styles_;
  std::unordered_map<Style, StyleId, StyleHash> index_;
};

}  // namespace tavix
