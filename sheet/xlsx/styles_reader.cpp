/*
 * Turns a workbook's styles part into complete `Style` values, and its feature property bags into
 * checkbox flags. The order is fixed by what refers to what: the palette comes first because
 * colours may index it, then number formats, fonts, fills and borders, then the cell formats that
 * point into those lists, and after them the named and differential styles. The checkbox flags are
 * an input of that pass, so they have to be read before it. References and values that cannot be
 * used fall back to defaults instead of failing the read. A last step interns the cell formats and
 * gives a style id for each file index.
 */
#include "sheet/xlsx/detail/styles_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "common/text/decimal.h"
#include "sheet/core/input.h"
#include "sheet/core/text.h"
#include "sheet/xlsx/detail/style_names.h"

namespace tavix {
namespace {

std::string_view trim(std::string_view s) { return trim_xml_space(s); }

std::optional<double> attr_float(const SheetXmlElement& e, std::string_view name) {
  const auto raw = e.attr_text(name);
  if (!raw) return std::nullopt;
  return parse_plain_number(trim(*raw));
}

// A null parent gives an empty list, so callers can pass the result of `child` unchecked. File
// order is kept, because other elements refer to these by position. The pointers are good only
// while the tree stays alive and unchanged.
std::vector<const SheetXmlElement*> children_named(const SheetXmlElement* parent, std::string_view name) {
  std::vector<const SheetXmlElement*> out;
  if (!parent) return out;
  for (const SheetXmlElement& c : parent->children)
    if (c.name == name) out.push_back(&c);
  return out;
}

// A bag index: trimmed, optional "+", decimal digits, an unsigned 32-bit value.
std::optional<uint32_t> read_bag_index(std::string_view text) { return ascii::parse_unsigned<uint32_t>(trim(text)); }

std::optional<uint32_t> bag_id_for_key(const SheetXmlElement& bag, std::string_view key) {
  for (const SheetXmlElement& c : bag.children) {
    if (c.name != "bagId") continue;
    const auto k = c.attr_text("k");
    if (!k || *k != key) continue;
    // The first entry with the key decides: if its text is not a number the result is empty, and
    // later entries with the same key are not tried.
    return read_bag_index(c.text);
  }
  return std::nullopt;
}

bool has_type(const SheetXmlElement& bag, std::string_view type) {
  const auto t = bag.attr_text("type");
  return t && *t == type;
}

// Follows a chain of indexes through the bags: the mapped id leads to an XFComplement, that one's
// `XFControls` entry to an XFControls bag, and its `CellControl` entry to a Checkbox. Each index
// is checked against the list before it is used, and a break at any step means no checkbox. The
// chain has a fixed length, so bags that point at each other cannot cause a loop.
bool mapped_bag_is_checkbox(const SheetXmlElement& bag_id, const std::vector<const SheetXmlElement*>& bags) {
  const auto first = read_bag_index(bag_id.text);
  if (!first || *first >= bags.size() || !has_type(*bags[*first], "XFComplement")) return false;
  const auto controls = bag_id_for_key(*bags[*first], "XFControls");
  if (!controls || *controls >= bags.size() || !has_type(*bags[*controls], "XFControls")) return false;
  const auto control = bag_id_for_key(*bags[*controls], "CellControl");
  return control && *control < bags.size() && has_type(*bags[*control], "Checkbox");
}

// The position is the format id, so entries must not be moved or removed: "0%" is id 9 and "@" is
// id 49. The blanks keep the ids after them in place.
constexpr std::array<std::string_view, 50> kBuiltinFormats{
    "General",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    R"("$"#,##0_);\("$"#,##0\))",
    R"("$"#,##0_);[Red]\("$"#,##0\))",
    R"("$"#,##0.00_);\("$"#,##0.00\))",
    R"("$"#,##0.00_);[Red]\("$"#,##0.00\))",
    "0%",
    "0.00%",
    "0.00E+00",
    "# ?/?",
    "# ?" "?/?" "?",  // split so that no trigraph is seen
    "m/d/yyyy",
    "d-mmm-yy",
    "d-mmm",
    "mmm-yy",
    "h:mm AM/PM",
    "h:mm:ss AM/PM",
    "h:mm",
    "h:mm:ss",
    "m/d/yyyy h:mm",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "",  // 23-36: none
    "#,##0 ;(#,##0)",
    "#,##0 ;[Red](#,##0)",
    "#,##0.00;(#,##0.00)",
    "#,##0.00;[Red](#,##0.00)",
    R"(_(* #,##0_);_(* \(#,##0\);_(* "-"_);_(@_))",
    R"(_("$"* #,##0_);_("$"* \(#,##0\);_("$"* "-"_);_(@_))",
    R"(_(* #,##0.00_);_(* \(#,##0.00\);_(* "-"??_);_(@_))",
    R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))",
    "mm:ss",
    "[h]:mm:ss",
    "mmss.0",
    "##0.0E+0",
    "@",
};

constexpr std::string_view kCheckboxExtension = "{C7286773-470A-42A8-94C5-96B5CB345126}";

// The parts are copied in, so the result no longer depends on the lists. The references count as
// they stand; the `xf` element's apply flags are not looked at.
Style read_xf(const SheetXmlElement& xf, const std::vector<Font>& fonts, const std::vector<Fill>& fills,
              const std::vector<Borders>& borders, const CustomNumberFormats& custom, const CheckboxFlags& flags) {
  Style s;
  const auto font_id = xf.attr_u32("fontId");
  // A missing or out-of-range font id falls back to the file's first font, whereas a bad fill or
  // border id leaves the style's own default.
  if (font_id && *font_id < fonts.size()) s.font = fonts[*font_id];
  else if (!fonts.empty()) s.font = fonts.front();
  if (const auto id = xf.attr_u32("fillId"); id && *id < fills.size()) s.fill = fills[*id];
  if (const auto id = xf.attr_u32("borderId"); id && *id < borders.size()) s.borders = borders[*id];
  s.num_fmt = number_format_code(xf.attr_u32("numFmtId").value_or(0), custom);
  // Must follow the line above, because the checkbox format replaces whatever number format the
  // cell format has.
  if (xf_is_checkbox(xf, flags)) s.num_fmt = shared_str_from("checkbox");
  if (const SheetXmlElement* a = xf.child("alignment")) s.align = read_alignment(*a);
  if (const SheetXmlElement* p = xf.child("protection")) {
    // A `protection` element without `locked` still means locked, and one without `hidden` means
    // not hidden.
    s.protection.locked = p->attr_flag("locked").value_or(true);
    s.protection.hidden = p->attr_flag("hidden").value_or(false);
  }
  return s;
}

}  // namespace

// Built on the first call and kept for the life of the program, so the reference stays good.
// Indexes 0 to 7 and 8 to 15 hold the same eight colours. There are 64 entries, so with this
// palette `read_color` makes index 64 and up automatic.
const std::vector<uint32_t>& default_indexed_palette() {
  static const std::vector<uint32_t> palette{
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,  //
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,  //
      0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,  //
      0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,  //
      0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,  //
      0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,  //
      0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,  //
      0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
  return palette;
}

std::optional<std::string_view> builtin_number_format(uint32_t id) {
  // Ids 23 to 36, blank in the table, and ids from 50 up both count as unknown.
  if (id >= kBuiltinFormats.size() || kBuiltinFormats[id].empty()) return std::nullopt;
  return kBuiltinFormats[id];
}

SharedStr number_format_code(uint32_t id, const CustomNumberFormats& custom) {
  // The file's own code comes first, so a file can redefine a built-in id: 14 is "m/d/yyyy" unless
  // the file gives it another code. An id known to neither, such as an undefined 30, gets the
  // default code.
  if (const auto it = custom.find(id); it != custom.end()) return shared_str_from(it->second);
  if (id == 0) return default_format_code();
  if (const auto code = builtin_number_format(id)) return shared_str_from(*code);
  return default_format_code();
}

CheckboxFlags read_checkbox_complements(const SheetXmlElement& root) {
  // A bag's position among the root's `bag` children is the index by which other bags refer to it,
  // so the whole list is collected before any lookup.
  const std::vector<const SheetXmlElement*> bags = children_named(&root, "bag");
  const SheetXmlElement* complements = nullptr;
  for (const SheetXmlElement* bag : bags) {
    if (has_type(*bag, "XFComplements")) {
      complements = bag;
      break;
    }
  }
  CheckboxFlags flags;
  if (!complements) return flags;
  const SheetXmlElement* mapped = nullptr;
  for (const SheetXmlElement& c : complements->children) {
    const auto k = c.attr_text("k");
    if (c.name == "a" && k && *k == "MappedFeaturePropertyBags") {
      mapped = &c;
      break;
    }
  }
  if (!mapped) return flags;
  constexpr size_t kMaxFlags = 100'000;
  for (const SheetXmlElement& id : mapped->children) {
    if (id.name != "bagId") continue;
    // Entries past the limit get no flag, and `xf_is_checkbox` treats an index beyond the list as
    // no checkbox.
    if (flags.size() == kMaxFlags) break;
    // False results are stored too: `xfComplement` refers to these entries by position, and
    // leaving one out would shift those after it.
    flags.push_back(mapped_bag_is_checkbox(id, bags));
  }
  return flags;
}

bool xf_is_checkbox(const SheetXmlElement& xf, const CheckboxFlags& flags) {
  const SheetXmlElement* ext_list = xf.child("extLst");
  if (!ext_list) return false;
  for (const SheetXmlElement& ext : ext_list->children) {
    if (ext.name != "ext") continue;
    const auto uri = ext.attr_text("uri");
    if (!uri || !equals_ascii_caseless(*uri, kCheckboxExtension)) continue;
    const SheetXmlElement* complement = ext.child("xfComplement");
    // An entry without the complement, or with an index that is not flagged, does not end the
    // search; a later one can still match.
    if (!complement) continue;
    const auto i = complement->attr_u32("i");
    if (i && *i < flags.size() && flags[*i]) return true;
  }
  return false;
}

// The sources are tried in a fixed order: a true `auto`, then `rgb`, `theme` and `indexed`. An
// `rgb` that does not parse gives the automatic colour at once, even if a usable `theme` stands
// beside it.
Color read_color(const SheetXmlElement& e, const std::vector<uint32_t>& palette) {
  if (e.attr_flag("auto").value_or(false)) return Color::automatic();
  if (const auto rgb = e.attr_text("rgb")) {
    const auto v = parse_rgb_hex(*rgb);
    return v ? Color::from_rgb(*v) : Color::automatic();
  }
  if (const auto index = e.attr_u32("theme")) {
    // A theme has twelve colours, numbered 0 to 11.
    if (*index > 11) return Color::automatic();
    double tint = attr_float(e, "tint").value_or(0.0);
    // The tint is kept in whole thousandths: -0.249977 becomes -250. The clamp also makes sure
    // that the value fits the 16-bit cast below.
    double thousandths = std::round(tint * 1000);
    thousandths = std::clamp(thousandths, -1000.0, 1000.0);
    return Color::from_theme(uint8_t(*index), int16_t(thousandths));
  }
  if (const auto index = e.attr_u32("indexed")) {
    return *index < palette.size() ? Color::from_rgb(palette[*index]) : Color::automatic();
  }
  return Color::automatic();
}

Font read_font(const SheetXmlElement& e, const std::vector<uint32_t>& palette) {
  Font f;
  // Fonts of the styles part give their name in `name`, rich-text runs in `rFont`; both forms are
  // read here.
  const SheetXmlElement* name = e.child("name");
  if (!name) name = e.child("rFont");
  if (name) {
    if (const auto v = name->attr_text("val")) f.name = std::string(*v);
  }
  if (const SheetXmlElement* sz = e.child("sz")) {
    if (const auto v = attr_float(*sz, "val")) f.size = float(std::clamp(*v, 1.0, 409.0));
  }
  // The element alone switches the effect on: `b` without a `val` means bold. The same goes for
  // italic and strike.
  if (const SheetXmlElement* b = e.child("b")) f.bold = b->attr_flag("val").value_or(true);
  if (const SheetXmlElement* i = e.child("i")) f.italic = i->attr_flag("val").value_or(true);
  if (const SheetXmlElement* s = e.child("strike")) f.strike = s->attr_flag("val").value_or(true);
  if (const SheetXmlElement* u = e.child("u")) {
    const auto v = u->attr_text("val");
    // An underline with no `val`, or with a word not listed here, counts as single.
    f.underline = !v                          ? Underline::Single
                  : *v == "none"              ? Underline::None
                  : *v == "double"            ? Underline::Double
                  : *v == "singleAccounting"  ? Underline::SingleAccounting
                  : *v == "doubleAccounting"  ? Underline::DoubleAccounting
                                              : Underline::Single;
  }
  if (const SheetXmlElement* va = e.child("vertAlign")) {
    const auto v = va->attr_text("val");
    // `v` is an optional, and an empty one equals neither word, so a missing `val` gives the
    // baseline.
    f.vert = v == "superscript" ? FontVert::Superscript : v == "subscript" ? FontVert::Subscript : FontVert::Baseline;
  }
  if (const SheetXmlElement* c = e.child("color")) {
    f.color = read_color(*c, palette);
    // The writer's form of an automatic font colour.
    if (f.color.kind == ColorKind::Theme && f.color.theme_index == 1 && f.color.tint == 0) f.color = Color::automatic();
  }
  return f;
}

Fill read_fill(const SheetXmlElement& e, const std::vector<uint32_t>& palette, bool differential) {
  if (const SheetXmlElement* pf = e.child("patternFill")) {
    const SheetXmlElement* fg_el = pf->child("fgColor");
    const SheetXmlElement* bg_el = pf->child("bgColor");
    const Color fg = fg_el ? read_color(*fg_el, palette) : Color::automatic();
    const Color bg = bg_el ? read_color(*bg_el, palette) : Color::automatic();
    const auto type = pf->attr_text("patternType");
    // Differential fills keep a solid colour in `bgColor`, while ordinary fills keep it in
    // `fgColor`. The background is therefore preferred here and stored as the foreground, and a
    // missing pattern type counts as solid: a lone red `bgColor` becomes a solid red fill.
    if (differential && (!type || *type == "solid")) {
      const Color c = bg.is_auto() ? fg : bg;
      // With neither a type nor a colour there is nothing to paint; a type of "solid" still gives
      // a solid fill in the automatic colour.
      if (!type && c.is_auto()) return Fill{};
      return Fill{FillPattern::Solid, c, Color::automatic()};
    }
    const auto pattern = style_names::value_of<FillPattern>(style_names::kFillPatternNames, type);
    // Without a known pattern the colours are dropped as well.
    if (!pattern) return Fill{};
    return Fill{*pattern, fg, bg};
  }
  // A gradient is reduced to a solid fill in the colour of its first stop, and to no fill if that
  // stop has no colour.
  if (const SheetXmlElement* gradient = e.child("gradientFill")) {
    const SheetXmlElement* stop = gradient->child("stop");
    const SheetXmlElement* color = stop ? stop->child("color") : nullptr;
    if (color) return Fill{FillPattern::Solid, read_color(*color, palette), Color::automatic()};
  }
  return Fill{};
}

BorderLine read_border_line(const SheetXmlElement& e, const std::vector<uint32_t>& palette) {
  const auto style = style_names::value_of<BorderLineStyle>(style_names::kLineStyleNames, e.attr_text("style"));
  // A side without a known line style is no line, even if it has a colour.
  if (!style) return BorderLine{};
  const SheetXmlElement* c = e.child("color");
  return BorderLine{*style, c ? read_color(*c, palette) : Color::automatic()};
}

Borders read_border(const SheetXmlElement& e, const std::vector<uint32_t>& palette) {
  auto line = [&](std::string_view name, std::string_view alternative) {
    const SheetXmlElement* c = e.child(name);
    if (!c && !alternative.empty()) c = e.child(alternative);
    return c ? read_border_line(*c, palette) : BorderLine{};
  };
  Borders b;
  // Some files name these sides `start` and `end`; those names are used only when `left` or
  // `right` is absent.
  b.left = line("left", "start");
  b.right = line("right", "end");
  b.top = line("top", "");
  b.bottom = line("bottom", "");
  // The file holds one diagonal line and two flags for its direction. With both flags set, the two
  // diagonals share one style and colour; with neither, the line is dropped.
  const BorderLine diagonal = line("diagonal", "");
  if (e.attr_flag("diagonalDown").value_or(false)) b.diag_down = diagonal;
  if (e.attr_flag("diagonalUp").value_or(false)) b.diag_up = diagonal;
  return b;
}

Alignment read_alignment(const SheetXmlElement& e) {
  Alignment a;
  a.h = style_names::value_of<HAlign>(style_names::kHorizontalNames, e.attr_text("horizontal")).value_or(HAlign::General);
  a.v = style_names::value_of<VAlign>(style_names::kVerticalNames, e.attr_text("vertical")).value_or(VAlign::Bottom);
  if (const auto r = e.attr_u32("textRotation")) {
    // Values up to 90 turn the text upwards and are kept; 91 to 180 stand for downward angles, so
    // 135 becomes -45; 255 means stacked letters. Other values leave the default rotation.
    if (*r <= 90) a.rotation = int16_t(*r);
    else if (*r <= 180) a.rotation = int16_t(90 - int32_t(*r));
    else if (*r == 255) a.rotation = 255;
  }
  a.wrap = e.attr_flag("wrapText").value_or(false);
  a.shrink = e.attr_flag("shrinkToFit").value_or(false);
  // The limit also keeps the 8-bit cast from wrapping, which would turn an indent of 256 into 0.
  a.indent = uint8_t(std::min<uint32_t>(e.attr_u32("indent").value_or(0), 250));
  return a;
}

Style read_dxf(const SheetXmlElement& e, const std::vector<uint32_t>& palette, const CustomNumberFormats& custom) {
  Style s;
  if (const SheetXmlElement* f = e.child("font")) {
    // Only the colour and the effects are taken over; a name or size given in a differential font
    // is ignored.
    const Font read = read_font(*f, palette);
    s.font.color = read.color;
    s.font.bold = read.bold;
    s.font.italic = read.italic;
    s.font.strike = read.strike;
    s.font.vert = read.vert;
    s.font.underline = read.underline;
  }
  if (const SheetXmlElement* nf = e.child("numFmt")) {
    // A code written in the element wins, and the id is looked up only when there is none.
    if (const auto code = nf->attr_text("formatCode")) s.num_fmt = shared_str_from(*code);
    else if (const auto id = nf->attr_u32("numFmtId")) s.num_fmt = number_format_code(*id, custom);
  }
  if (const SheetXmlElement* f = e.child("fill")) s.fill = read_fill(*f, palette, true);
  if (const SheetXmlElement* b = e.child("border")) s.borders = read_border(*b, palette);
  if (const SheetXmlElement* a = e.child("alignment")) s.align = read_alignment(*a);
  if (const SheetXmlElement* p = e.child("protection")) {
    s.protection.locked = p->attr_flag("locked").value_or(true);
    s.protection.hidden = p->attr_flag("hidden").value_or(false);
  }
  return s;
}

StylesPartContents read_styles_part(const SheetXmlElement& root, const CheckboxFlags& checkbox_flags) {
  StylesPartContents out;
  out.palette = default_indexed_palette();
  if (const SheetXmlElement* colors = root.child("colors")) {
    if (const SheetXmlElement* indexed = colors->child("indexedColors")) {
      std::vector<uint32_t> custom;
      for (const SheetXmlElement* c : children_named(indexed, "rgbColor")) {
        // Read against the default palette, because the custom one is still being built.
        const Color color = read_color(*c, default_indexed_palette());
        // An entry that is not an RGB colour becomes black instead of being skipped, so that the
        // entries after it keep their indexes.
        custom.push_back(color.kind == ColorKind::Rgb ? color.rgb : 0);
      }
      // A custom list replaces the default palette as a whole. If it has 10 colours, index 10 and
      // up come out as automatic and do not fall back to the default colours.
      if (!custom.empty()) out.palette = std::move(custom);
    }
  }
  for (const SheetXmlElement* nf : children_named(root.child("numFmts"), "numFmt")) {
    const auto id = nf->attr_u32("numFmtId");
    const auto code = nf->attr_text("formatCode");
    // A later definition of the same id replaces an earlier one.
    if (id && code) out.custom_formats[*id] = std::string(*code);
  }
  std::vector<Font> fonts;
  for (const SheetXmlElement* f : children_named(root.child("fonts"), "font")) fonts.push_back(read_font(*f, out.palette));
  std::vector<Fill> fills;
  for (const SheetXmlElement* f : children_named(root.child("fills"), "fill"))
    fills.push_back(read_fill(*f, out.palette, false));
  std::vector<Borders> borders;
  for (const SheetXmlElement* b : children_named(root.child("borders"), "border"))
    borders.push_back(read_border(*b, out.palette));
  for (const SheetXmlElement* xf : children_named(root.child("cellXfs"), "xf"))
    out.cell_formats.push_back(read_xf(*xf, fonts, fills, borders, out.custom_formats, checkbox_flags));
  std::vector<Style> style_formats;
  // Given no checkbox flags, so a style format never becomes a checkbox.
  for (const SheetXmlElement* xf : children_named(root.child("cellStyleXfs"), "xf"))
    style_formats.push_back(read_xf(*xf, fonts, fills, borders, out.custom_formats, {}));
  // The normal font is looked for in three steps: the first cell style with built-in id 0, then
  // the first other one named "Normal", then the file's first font. A style counts only if its
  // `xfId` points to an existing style format.
  std::optional<Font> named_normal;
  for (const SheetXmlElement* cs : children_named(root.child("cellStyles"), "cellStyle")) {
    const auto name = cs->attr_text("name");
    const auto xf_id = cs->attr_u32("xfId");
    if (xf_id && *xf_id < style_formats.size()) {
      if (cs->attr_u32("builtinId") == std::optional<uint32_t>(0)) {
        if (!out.normal_font) out.normal_font = style_formats[*xf_id].font;
      } else if (name == "Normal" && !named_normal) {
        named_normal = style_formats[*xf_id].font;
      }
    }
    // "Normal" is kept out of the named styles by its name alone, so a style with built-in id 0
    // and another name is still listed.
    if (!name || *name == "Normal" || !xf_id || *xf_id >= style_formats.size()) continue;
    out.named_styles.emplace_back(std::string(*name), style_formats[*xf_id]);
  }
  if (!out.normal_font) out.normal_font = std::move(named_normal);
  if (!out.normal_font && !fonts.empty()) out.normal_font = fonts.front();
  // Kept in file order, because conditional formats refer to differential styles by position.
  for (const SheetXmlElement* d : children_named(root.child("dxfs"), "dxf"))
    out.dxfs.push_back(read_dxf(*d, out.palette, out.custom_formats));
  return out;
}

std::vector<StyleId> file_style_ids(const std::vector<Style>& cell_formats, StyleTable& styles) {
  std::vector<StyleId> ids;
  ids.reserve(cell_formats.size());
  // The result has one id for each cell format, so a file's style number can index it directly.
  // The first format always maps to style id 0 and is not interned, so its own content does not
  // reach the table from here.
  for (size_t i = 0; i < cell_formats.size(); ++i) ids.push_back(i == 0 ? StyleId{0} : styles.intern(cell_formats[i]));
  return ids;
}

}  // namespace tavix
