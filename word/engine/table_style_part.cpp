/*
 * Applies a JSON description of one table style part to the format held for a region, and supplies
 * the colour and border readers it needs. Control runs from apply_style_part, which copies the
 * region's format, through read_part, which changes the copy key by key; the copy is stored only
 * after the whole part was accepted, so a bad value leaves the style as it was. A missing key
 * keeps the present value, while null on a key tested with has_key clears it. Failures travel up
 * as plain text and become a bad_params error at the top.
 */
#include "word/engine/detail/table_style_part.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "common/text/ascii.h"
#include "word/engine/params.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

constexpr std::size_t kMaxFontChars = 256;
// Limit on an array given as `borders`: entries from the 65th on are passed over without an error.
constexpr std::size_t kMaxEdgeLists = 64;

bool has_key(const JsonValue& object, std::string_view key) { return object.is_object() && object.contains(key); }

std::string in_backticks(std::string_view text) { return "`" + std::string(text) + "`"; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is defined only for unsigned char values and EOF, so the casts are needed for
           // bytes of non-ASCII text where char is signed.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<BorderStyle> border_style_named(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, BorderStyle>, 9> kStyles{{
      {"none", BorderStyle::None},     {"single", BorderStyle::Single},   {"double", BorderStyle::Double},
      {"dotted", BorderStyle::Dotted}, {"dashed", BorderStyle::Dashed},   {"dotDash", BorderStyle::DotDash},
      {"thick", BorderStyle::Thick},   {"triple", BorderStyle::Triple},   {"wave", BorderStyle::Wave},
  }};
  for (const auto& [n, style] : kStyles) {
    if (equal_ignoring_ascii_case(n, name)) return style;
  }
  return std::nullopt;
}

// An explicit "no line", which is written into a side. It differs from clearing the part's borders
// altogether, which leaves the part with no Borders value.
const Border kNoLine{BorderStyle::None, 0, std::nullopt, 0};

// An absent width gives 0.5 pt; others are pulled into 0.25 to 6 pt, so 10 pt becomes 6 and 0.1 pt
// becomes 0.25.
float border_width(const JsonValue& object, std::string_view key) {
  return std::clamp(arg_points(object, key).value_or(0.5f), 0.25f, 6.0f);
}

// The edges an Edges object names, as indexes into Borders::sides().
std::optional<std::vector<int>> named_edges(std::string_view name) {
  // "none" picks all six slots just as "all" does; apply_border_edges then blanks the line it
  // writes there. These names are matched with exact case, unlike border style names.
  if (name == "all" || name == "none") return std::vector<int>{0, 1, 2, 3, 4, 5};
  if (name == "outside" || name == "box") return std::vector<int>{0, 1, 2, 3};
  if (name == "inside") return std::vector<int>{4, 5};
  if (name == "top") return std::vector<int>{0};
  if (name == "left") return std::vector<int>{1};
  if (name == "bottom") return std::vector<int>{2};
  if (name == "right") return std::vector<int>{3};
  if (name == "insideH") return std::vector<int>{4};
  if (name == "insideV") return std::vector<int>{5};
  return std::nullopt;
}

// The result has three states: an error, a value holding nothing (null, clear the alignment) and a
// value holding an alignment. "start" and "end" are fixed to left and right here, with no regard
// to text direction.
std::expected<std::optional<Align>, std::string> read_align(const JsonValue& v) {
  if (v.is_null()) return std::nullopt;
  if (!v.is_string()) return std::unexpected("`align` is a name or null");
  const std::string& s = v.get_ref<const std::string&>();
  if (s == "left" || s == "start") return Align::Left;
  if (s == "center") return Align::Center;
  if (s == "right" || s == "end") return Align::Right;
  if (s == "justify" || s == "both") return Align::Justify;
  return std::unexpected("unknown alignment " + in_backticks(s));
}

std::expected<std::optional<CellVAlign>, std::string> read_v_align(const JsonValue& v) {
  if (v.is_null()) return std::nullopt;
  if (!v.is_string()) return std::unexpected("`vAlign` is a name or null");
  const std::string& s = v.get_ref<const std::string&>();
  if (s == "top") return CellVAlign::Top;
  if (s == "center" || s == "middle") return CellVAlign::Center;
  if (s == "bottom") return CellVAlign::Bottom;
  return std::unexpected("unknown vertical alignment " + in_backticks(s));
}

// One name sets both the vertical and the horizontal alignment from the kCellAlignments table, and
// null clears both. An unknown name changes neither.
std::expected<void, std::string> read_cell_align(const JsonValue& v, PartFormat& f) {
  if (v.is_null()) {
    f.v_align.reset();
    f.align.reset();
    return {};
  }
  if (!v.is_string()) return std::unexpected("`cellAlign` is a name or null");
  const std::string& s = v.get_ref<const std::string&>();
  for (const CellAlignment& c : kCellAlignments) {
    if (ascii::iequal(c.name, s)) {
      f.v_align = c.vertical;
      f.align = c.horizontal;
      return {};
    }
  }
  return std::unexpected("unknown cell alignment " + in_backticks(s));
}

std::expected<void, std::string> read_underline(const JsonValue& v, CharProps& chr) {
  if (v.is_null()) {
    chr.underline.reset();
  } else if (v.is_boolean()) {
    // false stores an explicit None, whereas null above removes the setting, so the two must stay
    // apart.
    chr.underline = v.get<bool>() ? Underline::Single : Underline::None;
  } else if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    auto style = enum_from_name<Underline>(s);
    if (!style) return std::unexpected("unknown underline " + in_backticks(s));
    chr.underline = *style;
  } else {
    return std::unexpected("`underline` is a bool or a style name");
  }
  return {};
}

std::expected<void, std::string> read_font(const JsonValue& v, CharProps& chr) {
  if (v.is_null()) {
    chr.font.reset();
    return {};
  }
  if (!v.is_string()) return std::unexpected("`font` is a name or null");
  const std::string_view name = trim_unicode_space(v.get_ref<const std::string&>());
  // A name of nothing but white space counts as null. A name over the limit is cut by utf8_prefix
  // rather than refused.
  if (name.empty()) chr.font.reset();
  else chr.font = std::string(utf8_prefix(name, kMaxFontChars));
  return {};
}

// null drops the part's borders, true draws all six sides from `borderColor` and `borderWidth`,
// and false writes kNoLine to all six. An object or an array of objects edits the borders already
// there. `borders` is assigned only at the end of each branch, so an error leaves it alone.
std::expected<void, std::string> read_borders(const JsonValue& part, std::optional<Borders>& borders) {
  const JsonValue& v = arg(part, "borders");
  if (v.is_null()) {
    borders.reset();
    return {};
  }
  if (v.is_boolean()) {
    Borders all;
    Border line = kNoLine;
    if (v.get<bool>()) {
      auto color = read_color_key(part, "borderColor");
      if (!color) return std::unexpected(color.error());
      line = Border{BorderStyle::Single, border_width(part, "borderWidth"), *color, 0};
    }
    for (auto* side : all.sides()) *side = line;
    borders = all;
    return {};
  }
  // Starting from the present borders keeps the sides that no entry names. Entries apply in order
  // and later ones win: "all" single followed by "insideV" with style "none" leaves a grid without
  // inner vertical lines.
  Borders edges = borders.value_or(Borders{});
  if (v.is_array()) {
    std::size_t n = 0;
    for (const JsonValue& element : v) {
      if (n++ == kMaxEdgeLists) break;
      if (auto r = apply_border_edges(element, edges); !r) return r;
    }
  } else if (auto r = apply_border_edges(v, edges); !r) {
    return r;
  }
  borders = edges;
  return {};
}

std::expected<void, std::string> read_part(const JsonValue& part, PartFormat& f) {
  if (has_key(part, "fill")) {
    auto fill = read_color_key(part, "fill");
    if (!fill) return std::unexpected(fill.error());
    f.fill = *fill;
  }
  if (has_key(part, "color")) {
    auto color = read_color_key(part, "color");
    if (!color) return std::unexpected(color.error());
    if (*color) f.chr.color = Color::of(**color);
    else f.chr.color.reset();
  }
  if (auto bold = arg_bool(part, "bold")) f.chr.bold = f.chr.bold_cs = *bold;
  if (auto italic = arg_bool(part, "italic")) f.chr.italic = f.chr.italic_cs = *italic;
  if (has_key(part, "underline")) {
    if (auto r = read_underline(arg(part, "underline"), f.chr); !r) return r;
  }
  // Sizes are limited, not refused: 0.5 pt becomes 1 and 2000 pt becomes 1638. Both size fields
  // get the same value, as with bold and italic above.
  if (auto size = arg_points(part, "size")) f.chr.size = f.chr.size_cs = std::clamp(*size, 1.0f, 1638.0f);
  if (has_key(part, "font")) {
    if (auto r = read_font(arg(part, "font"), f.chr); !r) return r;
  }
  if (has_key(part, "align")) {
    auto align = read_align(arg(part, "align"));
    if (!align) return std::unexpected(align.error());
    f.align = *align;
  }
  if (has_key(part, "vAlign")) {
    auto v_align = read_v_align(arg(part, "vAlign"));
    if (!v_align) return std::unexpected(v_align.error());
    f.v_align = *v_align;
  }
  // Read after `align` and `vAlign`, so when a part carries all three, `cellAlign` decides both
  // directions.
  if (has_key(part, "cellAlign")) {
    if (auto r = read_cell_align(arg(part, "cellAlign"), f); !r) return r;
  }
  if (has_key(part, "borders")) {
    if (auto r = read_borders(part, f.borders); !r) return r;
  }
  return {};
}

}  // namespace

// Callers must check twice: first for an error, then whether the optional holds a colour. An empty
// one means the key was null, which clears a fill or leaves a border without a colour of its own.
std::expected<std::optional<Rgb>, std::string> read_color_key(const JsonValue& object, std::string_view key) {
  const JsonValue& v = arg(object, key);
  if (v.is_null()) return std::nullopt;
  if (!v.is_string()) return std::unexpected(in_backticks(key) + R"( is "RRGGBB" or null)");
  const std::string& text = v.get_ref<const std::string&>();
  auto rgb = Rgb::parse_hex(text);
  if (!rgb) return std::unexpected(in_backticks(key) + ": bad colour " + in_backticks(text));
  return rgb;
}

// Builds one line and writes it to each side that `edges` names, leaving the other sides as they
// are. A missing style means single and missing edges mean all. The sides are written after the
// last check, so a failure leaves `borders` unchanged.
std::expected<void, std::string> apply_border_edges(const JsonValue& edges, Borders& borders) {
  if (!edges.is_object()) {
    return std::unexpected(R"(`borders` is true, false, null or {"edges", "style", "width", "color"})");
  }
  BorderStyle style = BorderStyle::Single;
  const JsonValue& style_value = arg(edges, "style");
  if (style_value.is_string()) {
    auto named = border_style_named(style_value.get_ref<const std::string&>());
    if (!named) return std::unexpected("unknown border style " + in_backticks(style_value.get_ref<const std::string&>()));
    style = *named;
  } else if (!style_value.is_null()) {
    return std::unexpected("border `style` is a name");
  }
  Border line = kNoLine;
  // With style "none" the colour and width are not read at all, so a malformed colour is no error
  // in that case.
  if (style != BorderStyle::None) {
    auto color = read_color_key(edges, "color");
    if (!color) return std::unexpected(color.error());
    line = Border{style, border_width(edges, "width"), *color, 0};
  }
  std::string_view which = "all";
  const JsonValue& edges_value = arg(edges, "edges");
  if (edges_value.is_string()) which = edges_value.get_ref<const std::string&>();
  else if (!edges_value.is_null()) return std::unexpected("border `edges` is a name");
  auto slots = named_edges(which);
  if (!slots) return std::unexpected("unknown border edges " + in_backticks(which));
  // The edge name "none" overrides whatever style was given, and since its slots are all six, it
  // blanks the whole set.
  if (which == "none") line = kNoLine;
  auto sides = borders.sides();
  for (int i : *slots) *sides[static_cast<std::size_t>(i)] = line;
  return {};
}

std::expected<void, SessionError> apply_style_part(TableStyleParts& parts, TableRegion region, const JsonValue& part) {
  if (!part.is_object()) return std::unexpected(SessionError::bad_params("a part is an object"));
  PartFormat format = parts.part_format(region);
  if (auto r = read_part(part, format); !r) return std::unexpected(SessionError::bad_params(r.error()));
  parts.set_part_format(region, std::move(format));
  return {};
}

}  // namespace tavix::word
