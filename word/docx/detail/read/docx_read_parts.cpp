// The document-wide parts: font table, theme and colour mapping, styles,
// numbering, settings, notes, comments and the core properties.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "word/docx/detail/xml/selections.h"
#include "word/docx/detail/xml/child_lists.h"
#include "word/doc/table_style.h"
#include "word/docx/detail/wml/bibliography.h"
#include "word/docx/detail/wml/border_xml.h"
#include "word/docx/detail/package/app_properties.h"
#include "word/docx/detail/package/custom_properties.h"
#include "word/docx/detail/package/relationship_types.h"
#include "word/docx/detail/read/docx_read_context.h"
#include "word/docx/detail/wml/docx_shared.h"
#include "word/docx/detail/xml/element_queries.h"
#include "word/docx/detail/wml/omml.h"
#include "word/docx/detail/write/glossary_check.h"
#include "word/docx/detail/write/settings_merge.h"
#include "word/docx/detail/wml/table_props_xml.h"
#include "word/docx/detail/xml/xml_values.h"
#include "common/text/decimal.h"
#include "common/text/ascii.h"

namespace tavix::docx_read {

namespace {

// Counts each w:style element met, including those later skipped for lacking an id, so it bounds
// the work done and not only the number of styles kept.
inline constexpr std::size_t kMaxStyles = 10'000;
// Applied separately to the abstract definitions and to the nums, against the number held so far.
// A definition that replaces one with the same id takes up no extra room.
inline constexpr std::size_t kMaxNumberingDefs = 10'000;
// Size in bytes of the serialized w:latentStyles element. A larger one is left out while the rest
// of the sheet is still read.
inline constexpr std::size_t kMaxLatentStyles = 1'048'576;

// Visits direct children only, in document order. The callback cannot end the walk, which is why
// loops that need a break are written out by hand.
template <class Fn>
void for_children(const XmlElement& e, std::string_view name, Fn fn) {
  for (const auto& n : e.children) {
    const XmlElement* c = n.element();
    if (c && c->name == name) fn(*c);
  }
}

// Out-of-range numbers are clamped and not rejected: "-3" gives 0, and "12" with a max of 8 gives
// 8. Only missing or unparsable text gives nullopt, so callers can tell an absent value from a
// zero.
std::optional<uint32_t> uint_val(std::optional<std::string_view> v, uint32_t max = UINT32_MAX) {
  if (!v) return std::nullopt;
  auto n = parse_xml_int(*v);
  if (!n) return std::nullopt;
  return static_cast<uint32_t>(std::clamp<int64_t>(*n, 0, max));
}

void read_font_table(DocxReadContext& ctx) {
  const Relationship* rel = first_rel_of_type(ctx.main_rels, relationship_type_uri("fontTable"));
  // An external target lies outside the package, so there is no part to keep or read.
  if (!rel || rel->external) return;
  // The table and the font files it reaches travel with the document: the
  // embedded fonts are read from them.
  keep_part_tree(ctx, rel->target);
  auto tree = ctx.package.read_xml_part(rel->target);
  // The result has two levels: the outer one is empty when there is no tree at all, the inner one
  // holds an error when reading failed. Here both leave the settings as they were.
  if (!tree || !*tree) return;
  ctx.document.settings.roman_fonts = read_roman_fonts(**tree);
}

// Results go to two places: the document settings, and ctx.elements for the element readers that
// run later. Every early return leaves the theme colours and fonts in both untouched.
void read_theme(DocxReadContext& ctx) {
  const Relationship* rel = first_rel_of_type(ctx.main_rels, relationship_type_uri("theme"));
  if (!rel) return;
  auto tree = ctx.package.read_xml_part(rel->target);
  if (!tree || !*tree) return;
  const XmlElement& root = **tree;
  auto& settings = ctx.document.settings;
  if (auto name = root.attr("name"); name && !name->empty()) settings.theme_name = std::string(*name);
  const XmlElement* elements = root.child("a:themeElements");
  if (!elements) return;
  if (const XmlElement* scheme = elements->child("a:clrScheme")) {
    // The position in this list is the index in theme_colors. read_color_map lists its names in
    // the same order, so the two lists have to change together.
    static constexpr std::string_view slots[] = {"a:dk1",     "a:lt1",     "a:dk2",     "a:lt2",
                                                 "a:accent1", "a:accent2", "a:accent3", "a:accent4",
                                                 "a:accent5", "a:accent6", "a:hlink",   "a:folHlink"};
    // Starting from the current colours lets a slot that is missing or unreadable keep the colour
    // it had. The resize guarantees that colors[i] exists for all twelve.
    std::vector<word::Rgb> colors = settings.theme_colors;
    colors.resize(12, word::Rgb{});
    for (std::size_t i = 0; i < 12; ++i) {
      const XmlElement* slot = scheme->child(slots[i]);
      if (!slot) continue;
      std::optional<word::Rgb> rgb;
      if (const XmlElement* s = slot->child("a:srgbClr")) rgb = word::Rgb::parse_hex(s->attr("val").value_or(""));
      // Also reached when a:srgbClr is present but does not parse. A system colour is stored by
      // name, and lastClr holds the hex value it last had, so that is what gets parsed.
      if (!rgb) {
        if (const XmlElement* s = slot->child("a:sysClr")) rgb = word::Rgb::parse_hex(s->attr("lastClr").value_or(""));
      }
      if (rgb) colors[i] = *rgb;
    }
    settings.theme_colors = colors;
  }
  if (const XmlElement* fonts = elements->child("a:fontScheme")) {
    // A missing font element, script element or typeface all come back as an empty string, so
    // callers need a single test.
    auto face = [&](std::string_view which, std::string_view script) -> std::string {
      const XmlElement* f = fonts->child(which);
      const XmlElement* s = f ? f->child(script) : nullptr;
      return s ? std::string(s->attr("typeface").value_or("")) : std::string();
    };
    if (auto v = face("a:majorFont", "a:latin"); !v.empty()) settings.major_font = v;
    if (auto v = face("a:minorFont", "a:latin"); !v.empty()) settings.minor_font = v;
    // Unlike the Latin faces above, these are assigned even when empty, so a theme without a
    // complex-script face clears the earlier value.
    ctx.elements.theme_fonts.major_cs = face("a:majorFont", "a:cs");
    ctx.elements.theme_fonts.minor_cs = face("a:minorFont", "a:cs");
  }
  // Copied from the settings and not from the theme, so a theme that names no Latin face still
  // passes on the face already in the settings. This has to follow the assignments above.
  ctx.elements.theme_fonts.major_latin = settings.major_font;
  ctx.elements.theme_fonts.minor_latin = settings.minor_font;
  ctx.elements.theme_colors = settings.theme_colors;
}

// The mapping sits in the settings part, which is opened here for this one element. If the part or
// the element is missing, ctx.elements.color_map keeps its value.
void read_color_map(DocxReadContext& ctx) {
  const Relationship* rel = first_rel_of_type(ctx.main_rels, relationship_type_uri("settings"));
  if (!rel) return;
  auto tree = ctx.package.read_xml_part(rel->target);
  if (!tree || !*tree) return;
  const XmlElement* map = (*tree)->child("w:clrSchemeMapping");
  if (!map) return;
  // Text goes with dark and background with light, so t1 lines up with dark1 and bg1 with light1
  // in the list below. That pairing is what makes the identity table the plain mapping.
  static constexpr std::string_view attrs[] = {"w:t1",      "w:bg1",     "w:t2",      "w:bg2",
                                               "w:accent1", "w:accent2", "w:accent3", "w:accent4",
                                               "w:accent5", "w:accent6", "w:hyperlink", "w:followedHyperlink"};
  static constexpr std::string_view names[] = {"dark1",   "light1",  "dark2",   "light2",
                                               "accent1", "accent2", "accent3", "accent4",
                                               "accent5", "accent6", "hyperlink", "followedHyperlink"};
  std::array<uint8_t, 12> table{};
  // Each slot starts out mapped to itself, so an absent attribute or an unknown name changes
  // nothing. With w:t1="light1" and w:bg1="dark1", table[0] becomes 1 and table[1] becomes 0,
  // which swaps text and background.
  for (uint8_t i = 0; i < 12; ++i) table[i] = i;
  for (std::size_t i = 0; i < 12; ++i) {
    auto v = map->attr(attrs[i]);
    if (!v) continue;
    for (uint8_t j = 0; j < 12; ++j) {
      if (*v == names[j]) table[i] = j;
    }
  }
  ctx.elements.color_map = table;
}

// Turns the lower-case names that files store for built-in styles into the spelling the model
// uses. The comparison is exact and case-sensitive, and a name that matches nothing is returned
// unchanged.
std::string model_style_name(std::string_view stored) {
  static constexpr std::pair<std::string_view, std::string_view> table[] = {
      {"caption", "Caption"},
      {"header", "Header"},
      {"footer", "Footer"},
      {"footnote text", "Footnote Text"},
      {"footnote reference", "Footnote Reference"},
      {"endnote text", "Endnote Text"},
      {"endnote reference", "Endnote Reference"},
      {"annotation text", "Annotation Text"},
      {"annotation reference", "Annotation Reference"},
      {"annotation subject", "Annotation Subject"},
      {"table of figures", "Table of Figures"},
      {"normal indent", "Normal Indent"},
      {"line number", "Line Number"},
      {"page number", "Page Number"},
      {"index heading", "Index Heading"},
      {"envelope address", "Envelope Address"},
      {"envelope return", "Envelope Return"},
      {"toa heading", "TOA Heading"},
      {"table of authorities", "Table of Authorities"},
  };
  for (const auto& [from, to] : table) {
    if (stored == from) return std::string(to);
  }
  auto digit_form = [&](std::string_view prefix, std::string_view display) -> std::optional<std::string> {
    // Takes exactly one digit after the prefix. "heading 3" has 8 + 1 characters and becomes
    // "Heading 3", while "heading 10" is one too long and passes through as it is.
    if (stored.size() == prefix.size() + 1 && stored.starts_with(prefix) && stored.back() >= '0' && stored.back() <= '9') {
      return std::string(display) + stored.back();
    }
    return std::nullopt;
  };
  if (auto v = digit_form("heading ", "Heading ")) return *v;
  if (auto v = digit_form("toc ", "TOC ")) return *v;
  if (auto v = digit_form("index ", "Index ")) return *v;
  return std::string(stored);
}

// An absent attribute counts as false, and so does any text other than "1" or "true".
bool true_attr(const XmlElement& e, std::string_view name) {
  auto v = e.attr(name);
  return v && (*v == "1" || *v == "true");
}

}  // namespace

// The theme and colour mapping end up in ctx.elements, which shading_of passes on while table
// styles are read, so this has to run before read_styles.
void read_font_table_theme_colors(DocxReadContext& ctx) {
  read_font_table(ctx);
  read_theme(ctx);
  read_color_map(ctx);
}

namespace {

// Counts w:tblStylePr elements of any type, including those whose type is not recognised.
constexpr std::size_t kMaxTableStyleRegions = 64;

// Accepts a null parent, so callers can pass the result of a child lookup straight in.
std::optional<word::Rgb> shading_of(DocxReadContext& ctx, const XmlElement* parent) {
  const XmlElement* shd = parent ? parent->child("w:shd") : nullptr;
  return shd ? read_shading(ctx.elements, *shd) : std::nullopt;
}

// nullopt means the element is absent, which differs from an element that is there but sets no
// border. Callers use this to decide whether to replace earlier borders. A null parent is
// accepted.
std::optional<word::Borders> borders_of(const XmlElement* parent, std::string_view name) {
  const XmlElement* e = parent ? parent->child(name) : nullptr;
  if (!e) return std::nullopt;
  return read_borders(*e);
}

// The whole table's borders, fill, cell margins and row band size, then
// its conditional regions; none of it set gives the style no table parts.
void read_table_style_parts(DocxReadContext& ctx, const XmlElement& s, word::Style& style) {
  // Gathered in a local and compared with a default value at the end, so style.table is set only
  // when something was found.
  word::TableStyleParts parts;
  if (const XmlElement* tbl = s.child("w:tblPr")) {
    parts.borders = borders_of(tbl, "w:tblBorders");
    parts.fill = shading_of(ctx, tbl);
    if (const XmlElement* mar = tbl->child("w:tblCellMar")) {
      const MarginSides m = read_margins(*mar);
      // Once w:tblCellMar is present, a side it leaves out becomes 0. Without the element
      // cell_margins stays unset, so "no margins given" and "zero margins" remain distinct.
      parts.cell_margins = std::array<float, 4>{m[0].value_or(0), m[1].value_or(0), m[2].value_or(0), m[3].value_or(0)};
    }
    if (auto v = tbl->child_val("w:tblStyleRowBandSize")) {
      // Zero, negative and unparsable sizes leave band_size at its default; anything above 1000
      // becomes 1000.
      if (auto n = parse_xml_int(*v); n && *n > 0) parts.band_size = static_cast<uint32_t>(std::min<int64_t>(*n, 1000));
    }
  }
  std::size_t seen = 0;
  for (const XmlNode& node : s.children) {
    const XmlElement* region = node.element();
    if (!region || region->name != "w:tblStylePr") continue;
    if (++seen > kMaxTableStyleRegions) break;
    const std::optional<word::TableRegion> which = word::table_region_parse(region->attr("w:type").value_or(""));
    if (!which) continue;
    const XmlElement* ppr = region->child("w:pPr");
    const XmlElement* rpr = region->child("w:rPr");
    const XmlElement* tcpr = region->child("w:tcPr");
    word::ParaProps para = ppr ? read_para_props(ctx, *ppr).first : word::ParaProps{};
    word::CharProps chr = rpr ? read_char_props(ctx, *rpr) : word::CharProps{};
    const std::optional<word::Rgb> fill = shading_of(ctx, tcpr);
    std::optional<word::CellVAlign> v_align;
    if (auto v = tcpr ? tcpr->child_val("w:vAlign") : std::nullopt) {
      // Any value other than "center" or "bottom" is read as top. Without the element v_align
      // stays unset.
      v_align = *v == "center" ? word::CellVAlign::Center : *v == "bottom" ? word::CellVAlign::Bottom : word::CellVAlign::Top;
    }
    // Every region but the whole table keeps its own PartFormat. Of its paragraph properties only
    // the alignment is carried over, while the character properties are kept entire.
    if (*which != word::TableRegion::WholeTable) {
      word::PartFormat format;
      format.chr = std::move(chr);
      format.fill = fill;
      format.borders = borders_of(tcpr, "w:tcBorders");
      if (ppr) format.align = para.align;
      format.v_align = v_align;
      parts.set_part_format(*which, std::move(format));
      continue;
    }
    // The whole-table region describes the style itself, so its text properties are laid over
    // those of the style. read_styles fills style.para and style.chr before calling here; in the
    // opposite order its assignments would wipe these out.
    style.para.apply(para);
    style.chr.apply(chr);
    // Fill from this region's cell properties, and borders from its table properties, replace what
    // the style's own w:tblPr gave above.
    if (fill) parts.fill = fill;
    if (auto borders = borders_of(region->child("w:tblPr"), "w:tblBorders")) parts.borders = std::move(borders);
    // Vertical alignment is the one whole-table property kept as a region format; the others went
    // into the style or directly into parts.
    if (v_align) {
      word::PartFormat format;
      format.v_align = v_align;
      parts.regions[word::TableRegion::WholeTable] = std::move(format);
    }
  }
  if (parts != word::TableStyleParts{}) style.table = std::move(parts);
}

}  // namespace

// Works in passes: first the id that stands for Normal, then the document defaults, then each
// style, and last what needs the complete sheet. The new sheet replaces ctx.document.styles only
// at the end. No path here returns an error; unusable entries are skipped.
std::expected<void, DocxError> read_styles(DocxReadContext& ctx, const XmlElement& root) {
  bool has_normal = false;
  for_children(root, "w:style", [&](const XmlElement& s) {
    if (s.attr("w:styleId").value_or("") == "Normal") has_normal = true;
  });
  // Without a style whose id is "Normal", the first default paragraph style takes that id. A
  // default paragraph style with id "Standard" is then stored as "Normal". The entry has to be in
  // style_ids before the loop below maps ids, or references and style would end up under different
  // names.
  if (!has_normal) {
    for (const auto& n : root.children) {
      const XmlElement* s = n.element();
      if (!s || s->name != "w:style") continue;
      if (s->attr("w:type").value_or("") != "paragraph" || !true_attr(*s, "w:default")) continue;
      if (auto id = s->attr("w:styleId")) ctx.elements.style_ids[std::string(*id)] = "Normal";
      break;
    }
  }
  word::StyleSheet sheet = word::StyleSheet::empty();
  if (const XmlElement* defaults = root.child("w:docDefaults")) {
    // Records only that w:pPrDefault exists. An empty one still counts as present, even though it
    // sets no property.
    sheet.default_para_present = defaults->child("w:pPrDefault") != nullptr;
    if (const XmlElement* r = defaults->child("w:rPrDefault")) {
      if (const XmlElement* rpr = r->child("w:rPr")) sheet.default_chr = read_char_props(ctx, *rpr);
    }
    if (const XmlElement* p = defaults->child("w:pPrDefault")) {
      if (const XmlElement* ppr = p->child("w:pPr")) sheet.default_para = read_para_props(ctx, *ppr).first;
    }
  } else {
    sheet.default_para_present = false;
  }
  // When the defaults name no size, 10 points is used, which is the value the format itself falls
  // back to.
  if (!sheet.default_chr.size) sheet.default_chr.size = 10.0f;
  if (const XmlElement* latent = root.child("w:latentStyles")) {
    // Latent styles are not modelled; the element is kept as XML text.
    std::string xml = latent->to_xml();
    if (xml.size() <= kMaxLatentStyles) sheet.latent_styles = std::move(xml);
  }
  std::size_t seen = 0;
  for (const auto& n : root.children) {
    const XmlElement* s = n.element();
    if (!s || s->name != "w:style") continue;
    if (++seen > kMaxStyles) break;
    auto raw_id = s->attr("w:styleId");
    // A style without an id cannot be referred to, so it is dropped. It has already been counted
    // against the limit.
    if (!raw_id || raw_id->empty()) continue;
    word::Style style;
    style.id = map_style_id(ctx, *raw_id);
    // A missing type means a paragraph style, and an unknown type ends up as one too.
    auto type = s->attr("w:type").value_or("paragraph");
    style.kind = type == "table"       ? word::StyleKind::Table
                 : type == "character" ? word::StyleKind::Character
                 : type == "numbering" ? word::StyleKind::Numbering
                                       : word::StyleKind::Paragraph;
    if (auto v = s->child_val("w:name")) {
      style.name = model_style_name(*v);
    } else {
      style.name = style.id;
    }
    if (auto v = s->child_val("w:basedOn"); v && !v->empty()) {
      std::string b = map_style_id(ctx, *v);
      // Compared after mapping, so a style that names itself, under either the stored or the
      // mapped id, gets no base. A self-reference would send a walk up the basedOn chain in
      // circles.
      if (b != style.id) style.based_on = std::move(b);
    }
    if (auto v = s->child_val("w:next"); v && !v->empty()) style.next = map_style_id(ctx, *v);
    if (auto v = s->child_val("w:link"); v && !v->empty()) style.linked = map_style_id(ctx, *v);
    if (auto v = s->child_val("w:uiPriority")) {
      // A negative priority becomes 0 and one too large becomes UINT32_MAX; unparsable text leaves
      // the priority unset or at its default.
      if (auto p = parse_xml_int(*v)) style.priority = static_cast<uint32_t>(std::clamp<int64_t>(*p, 0, UINT32_MAX));
    }
    if (const XmlElement* q = s->child("w:qFormat")) style.quick = q->on_off();
    // w:semiHidden wins when it is on. If it is absent or switched off, w:hidden decides.
    if (const XmlElement* h = s->child("w:semiHidden"); h && h->on_off()) {
      style.hidden = true;
    } else if (const XmlElement* h2 = s->child("w:hidden")) {
      style.hidden = h2->on_off();
    }
    // Custom styles are the ones marked in the file, so a style without the attribute counts as
    // built in.
    style.builtin = !true_attr(*s, "w:customStyle");
    if (const XmlElement* l = s->child("w:locked")) style.locked = l->on_off();
    // Indexed by the numeric value of style.kind, so the order has to stay that of the StyleKind
    // enumerators.
    static constexpr std::string_view canonical[] = {"Normal", "DefaultParagraphFont", "TableNormal", "NoList"};
    // Set only where the default is not the usual style of its kind. "Normal" marked as default
    // gives false; a table style "Grid" marked as default gives true. The id is the mapped one, so
    // a paragraph style renamed to "Normal" above gives false as well.
    style.default_ = true_attr(*s, "w:default") && style.id != canonical[static_cast<int>(style.kind)];
    if (const XmlElement* ppr = s->child("w:pPr")) style.para = read_para_props(ctx, *ppr).first;
    if (const XmlElement* rpr = s->child("w:rPr")) style.chr = read_char_props(ctx, *rpr);
    // Has to come after the two assignments above, because the whole-table region is applied on
    // top of them.
    if (style.kind == word::StyleKind::Table) read_table_style_parts(ctx, *s, style);
    sheet.insert_or_replace(std::move(style));
  }
  // Runs once every style is in the sheet, since a style may be based on one that comes later in
  // the file. The results are collected first and written back by index, so entry i has to belong
  // to styles[i].
  const std::vector<std::optional<word::NumRef>> numbering = inherit_style_numbering(sheet.styles, sheet);
  for (std::size_t i = 0; i < numbering.size(); ++i) sheet.styles[i].para.numbering = numbering[i];
  // A single style marked with w:qFormat is enough to leave the file's own choice alone; the
  // completion is for sheets that mark none.
  if (std::none_of(sheet.styles.begin(), sheet.styles.end(), [](const word::Style& s) { return s.quick; })) {
    sheet.complete_quick_styles();
  }
  ctx.document.styles = std::move(sheet);
  return {};
}

namespace {

// Exactly eight hex digits in either case. The cast to unsigned char is needed because isxdigit is
// undefined for negative char values.
bool is_hex_id(std::string_view v) {
  return v.size() == 8 && std::all_of(v.begin(), v.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Upper-cases the id so that the same number written in different case compares equal: "1a2b3c4d"
// becomes "1A2B3C4D". Anything that is not eight hex digits is dropped.
std::optional<std::string> hex_id(std::optional<std::string_view> v) {
  if (!v || !is_hex_id(*v)) return std::nullopt;
  std::string out(*v);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Begins with a blank level and overwrites only what the element states, so absent or unrecognised
// values keep the blank level's setting. Used both for the levels of a definition and for the
// overrides of a num.
word::Level read_level(DocxReadContext& ctx, const XmlElement& lvl) {
  word::Level l = blank_list_level();
  if (auto v = uint_val(lvl.child_val("w:start"))) l.start = *v;
  if (auto v = lvl.child_val("w:numFmt")) l.format = word::num_format_from_name(*v);
  if (auto v = lvl.child_val("w:lvlText")) l.text = first_chars(*v, 64);
  if (auto v = lvl.child_val("w:lvlJc")) {
    if (*v == "center") l.align = word::Align::Center;
    if (*v == "right" || *v == "end") l.align = word::Align::Right;
  }
  if (auto v = lvl.child_val("w:suff")) {
    if (*v == "space") l.suffix = word::LevelSuffix::Space;
    if (*v == "nothing") l.suffix = word::LevelSuffix::Nothing;
  }
  if (auto v = lvl.child_val("w:lvlRestart")) {
    if (auto n = parse_xml_int(*v)) {
      // 0 turns restarting off, and 1 to 9 names the level after which numbering restarts. Other
      // numbers are ignored, which also keeps the value within a uint8_t.
      if (*n == 0) {
        l.restart = false;
      } else if (*n > 0 && *n <= 9) {
        l.restart_after = static_cast<uint8_t>(*n);
      }
    }
  }
  if (const XmlElement* lg = lvl.child("w:isLgl")) l.legal = lg->on_off();
  if (auto v = lvl.child_val("w:pStyle"); v && !v->empty()) l.style = map_style_id(ctx, *v);
  if (const XmlElement* ppr = lvl.child("w:pPr")) {
    // The paragraph properties are read in full, but only the two indents are used from them.
    auto props = read_para_props(ctx, *ppr).first;
    if (props.indent_left) l.indent = *props.indent_left;
    // The model stores the hanging distance, the opposite sign of a first-line indent: a
    // first-line indent of -18 becomes a hanging of 18.
    if (props.indent_first) l.hanging = -*props.indent_first;
    // The label's own tab stop is the one of kind "num".
    if (const XmlElement* tabs = ppr->child("w:tabs")) {
      for (const XmlNode& n : tabs->children) {
        const XmlElement* tab = n.element();
        if (!tab || tab->name != "w:tab" || tab->attr("w:val") != "num") continue;
        // A bare number is in twentieths, so "720" gives 36. The result is then limited to the
        // range -1584 to 1584.
        const auto pos = parse_xml_float(tab->attr("w:pos").value_or(""), 20.0f);
        if (pos && std::isfinite(*pos)) l.tab = std::clamp(*pos, -1584.0f, 1584.0f);
        // Only the first "num" tab is considered, even if its position could not be read.
        break;
      }
    }
  }
  if (const XmlElement* rpr = lvl.child("w:rPr")) l.chr = read_char_props(ctx, *rpr);
  return l;
}

}  // namespace

// Reads definitions and nums in one pass, then resolves links to list styles. That last step looks
// styles up in ctx.document.styles, so read_styles has to have run. Later entries with an id
// already used replace the earlier ones.
std::expected<void, DocxError> read_numbering(DocxReadContext& ctx, const XmlElement& root) {
  word::Numbering numbering;
  // (definition, numbering style) of each definition that takes its levels
  // from a list style.
  std::vector<std::pair<std::uint32_t, std::string>> style_links;
  for (const auto& n : root.children) {
    const XmlElement* e = n.element();
    if (!e) continue;
    if (e->name == "w:abstractNum" && numbering.abstracts.size() < kMaxNumberingDefs) {
      auto id = uint_val(e->attr("w:abstractNumId"));
      if (!id) continue;
      word::AbstractNum a;
      a.id = *id;
      if (auto v = e->child_val("w:name")) a.name = first_chars(*v, 256);
      a.nsid = hex_id(e->child_val("w:nsid"));
      a.tmpl = hex_id(e->child_val("w:tmpl"));
      // "multilevel" is what a definition without a type is written as.
      if (auto v = e->child_val("w:multiLevelType"); v && (*v == "hybridMultilevel" || *v == "singleLevel"))
        a.multi_level_type = std::string(*v);
      // Starts with defaults for levels 0 to 8, so a definition that lists only some levels still
      // has them all and the index below stays in range.
      a.levels = default_list_levels(0, 8);
      for_children(*e, "w:lvl", [&](const XmlElement& lvl) {
        // A missing w:ilvl counts as level 0; a level of 9 or more is skipped.
        const std::uint32_t ilvl = uint_val(lvl.attr("w:ilvl")).value_or(0);
        if (ilvl < 9) a.levels[ilvl] = read_level(ctx, lvl);
      });
      // Only noted here, because the num and definition behind the style may come later in the
      // part. The id is kept and not a pointer, since erasing and appending moves the entries
      // about.
      if (auto v = e->child_val("w:numStyleLink")) style_links.emplace_back(a.id, std::string(*v));
      // Erasing before appending makes the last definition with an id win and keeps ids unique,
      // which the lookups by id below depend on.
      std::erase_if(numbering.abstracts, [&](const word::AbstractNum& x) { return x.id == a.id; });
      numbering.abstracts.push_back(std::move(a));
    } else if (e->name == "w:num" && numbering.nums.size() < kMaxNumberingDefs) {
      auto id = uint_val(e->attr("w:numId"));
      auto abs = uint_val(e->child_val("w:abstractNumId"));
      // A num needs both its own id and the definition it points to; with either missing it is
      // dropped. Whether that definition exists is not checked here.
      if (!id || !abs) continue;
      word::Num num;
      num.id = *id;
      num.abstract_id = *abs;
      std::size_t overrides = 0;
      for_children(*e, "w:lvlOverride", [&](const XmlElement& o) {
        // Looks at nine overrides at most, one for each possible level. The callback cannot stop
        // for_children, so the remaining ones are merely ignored.
        if (++overrides > 9) return;
        // Here a level above 8 is clamped and not skipped, so "12" is taken as 8.
        const auto ilvl = static_cast<uint8_t>(uint_val(o.attr("w:ilvl"), 8).value_or(0));
        const XmlElement* lvl = o.child("w:lvl");
        // An explicit w:startOverride takes precedence over the w:start inside a replacement
        // level. A replacement level with neither adds no start override.
        if (auto start = uint_val(o.child_val("w:startOverride"))) {
          num.start_overrides.emplace_back(ilvl, *start);
        } else if (auto level_start = lvl ? uint_val(lvl->child_val("w:start")) : std::nullopt) {
          num.start_overrides.emplace_back(ilvl, *level_start);
        }
        if (lvl) num.level_overrides.emplace_back(ilvl, read_level(ctx, *lvl));
      });
      std::erase_if(numbering.nums, [&](const word::Num& x) { return x.id == num.id; });
      numbering.nums.push_back(std::move(num));
    }
  }
  // A definition linked to a list style takes the levels of the definition
  // behind the style's list.
  for (const auto& [id, style_name] : style_links) {
    const word::Style* style = ctx.document.styles->get(map_style_id(ctx, style_name));
    // This includes numbering the style inherited from its base, since read_styles stored the
    // resolved value.
    if (!style || !style->para.numbering) continue;
    const auto num = std::find_if(numbering.nums.begin(), numbering.nums.end(),
                                  [&](const word::Num& n) { return n.id == style->para.numbering->num; });
    // A style whose list leads back to this same definition has nothing to copy.
    if (num == numbering.nums.end() || num->abstract_id == id) continue;
    const auto from = std::find_if(numbering.abstracts.begin(), numbering.abstracts.end(),
                                   [&](const word::AbstractNum& a) { return a.id == num->abstract_id; });
    const auto to = std::find_if(numbering.abstracts.begin(), numbering.abstracts.end(),
                                 [&](const word::AbstractNum& a) { return a.id == id; });
    // Only the levels are copied; id, name and the other fields stay. If definition 5 links to a
    // style whose list is num 2, and num 2 uses definition 3, then definition 5 gets the levels of
    // definition 3.
    if (from != numbering.abstracts.end() && to != numbering.abstracts.end()) to->levels = from->levels;
  }
  ctx.document.numbering = std::move(numbering);
  return {};
}

namespace {

constexpr std::string_view kCompatUri = "http://schemas.microsoft.com/office/word";
// A longer template target is dropped and not shortened, since part of a path would name something
// else.
constexpr std::size_t kMaxTemplateName = 32'768;
// Limit in bytes for each protection attribute; a longer one is skipped on its own.
constexpr std::size_t kMaxProtectValue = 1024;

// A length setting (twentieths of a point without a unit), in points.
std::optional<float> setting_length(const XmlElement& e) {
  // Missing text does not parse, so it gives nullopt just as bad or non-finite numbers do. "720"
  // gives 36 points.
  auto v = parse_xml_float(e.attr("w:val").value_or(""), 20.0f);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return *v;
}

void read_zoom(const XmlElement& e, word::Settings& s) {
  word::Zoom z;
  z.percent = 100;
  if (auto p = e.attr("w:percent")) {
    std::string_view t = *p;
    while (t.ends_with('%')) t.remove_suffix(1);
    // With any percent signs stripped, "150%" and "150" both give 150. "800%" is clamped to 500,
    // and text that is not a number keeps 100.
    if (auto n = parse_xml_int(t)) z.percent = static_cast<uint32_t>(std::clamp<int64_t>(*n, 10, 500));
  }
  const std::string_view fit = e.attr("w:val").value_or("");
  // The file's names differ from the model's: "bestFit" means page width and "fullPage" means one
  // page. Any other value gives no fit.
  z.fit = fit == "fullPage"  ? std::optional(word::ZoomFit::onePage)
          : fit == "bestFit" ? std::optional(word::ZoomFit::pageWidth)
          : fit == "textFit" ? std::optional(word::ZoomFit::textWidth)
                             : std::nullopt;
  // 100 percent without a fit is the default view and is stored as no zoom, which also clears a
  // zoom set earlier.
  if (z.percent == 100 && !z.fit) s.zoom.reset();
  else s.zoom = z;
}

void read_compat(const XmlElement& e, word::Settings& s) {
  const XmlElement* allow = e.child("w:allowSpaceOfSameStyleInTable");
  // Assigned even when the element is absent, so a w:compat without it resets the flag to false.
  s.allow_space_of_same_style_in_table = allow && allow->on_off();
  bool sum = false, mode_seen = false;
  for (const XmlNode& n : e.children) {
    const XmlElement* c = n.element();
    if (!c) continue;
    if (c->name == "w:doNotUseHTMLParagraphAutoSpacing" && c->on_off()) sum = true;
    if (c->name != "w:compatSetting" || mode_seen || c->attr("w:name").value_or("") != "compatibilityMode") continue;
    const std::optional<std::string_view> uri = c->attr("w:uri");
    // An entry without a uri is accepted. One with another uri is passed over without setting
    // mode_seen, so a matching entry further on can still be used.
    if (uri && *uri != kCompatUri) continue;
    // Set before the value is parsed, so the first matching entry decides even if its number is
    // unreadable; compat_mode then keeps its value.
    mode_seen = true;
    if (auto v = parse_xml_int(c->attr("w:val").value_or("")))
      s.compat_mode = static_cast<uint32_t>(std::clamp<int64_t>(*v, 11, 99));
  }
  s.sum_paragraph_spacing = sum;
}

void read_protection(const XmlElement& e, word::Settings& s) {
  const std::optional<std::string_view> enforcement = e.attr("w:enforcement");
  // Protection that is described but not enforced leaves the settings untouched.
  if (!enforcement || *enforcement == "false" || *enforcement == "off" || *enforcement == "0") return;
  std::optional<std::string> restriction;
  if (auto edit = e.attr("w:edit")) {
    if (*edit == "forms" || *edit == "trackedChanges" || *edit == "readOnly" || *edit == "comments")
      restriction = std::string(*edit);
  }
  const std::optional<std::string_view> formatting = e.attr("w:formatting");
  const bool protect_formatting = formatting && *formatting != "0" && *formatting != "off" && *formatting != "false";
  if (!restriction && !protect_formatting) return;
  // "none" stands for protection that covers formatting only, with no editing restriction of its
  // own.
  s.protection = restriction.value_or("none");
  s.protect_formatting = protect_formatting;
  static constexpr std::string_view kHashAttributes[] = {
      "w:algorithmName", "w:hashValue", "w:saltValue", "w:spinCount", "w:cryptProviderType", "w:cryptAlgorithmClass",
      "w:cryptAlgorithmType", "w:cryptAlgorithmSid", "w:cryptSpinCount", "w:cryptProvider", "w:algIdExt",
      "w:algIdExtSource", "w:cryptProviderTypeExt", "w:cryptProviderTypeExtSource", "w:hash", "w:salt"};
  // Cleared so that a second w:documentProtection element does not add its attributes to those of
  // the first.
  s.protect_hash.clear();
  for (std::string_view name : kHashAttributes) {
    // Name and value are copied as written, in the order of the list, without being interpreted.
    // Both the newer and the older attribute names are in the list, so either form survives.
    if (auto v = e.attr(name); v && !v->empty() && v->size() <= kMaxProtectValue)
      s.protect_hash.emplace_back(std::string(name), std::string(*v));
  }
}

// The settings that are one switch each; a "doNot" element sets its flag
// off when on.
struct SettingSwitch {
  std::string_view element;
  // A pointer to member lets a single branch in read_settings set whichever flag the table names.
  bool word::Settings::*flag;
  bool negated;
};

// The result points into a static table, so it stays valid after the call. nullptr means the
// element is not a plain switch.
const SettingSwitch* setting_switch(std::string_view element) {
  static constexpr SettingSwitch kSwitches[] = {
      {"w:linkStyles", &word::Settings::link_styles, false},
      {"w:mirrorMargins", &word::Settings::mirror_margins, false},
      {"w:trackRevisions", &word::Settings::track_changes, false},
      {"w:doNotTrackMoves", &word::Settings::track_moves, true},
      {"w:autoHyphenation", &word::Settings::auto_hyphenation, false},
      {"w:doNotHyphenateCaps", &word::Settings::hyphenate_caps, true},
      {"w:evenAndOddHeaders", &word::Settings::even_odd_headers, false},
      {"w:removeDateAndTime", &word::Settings::remove_date_time, false},
      {"w:removePersonalInformation", &word::Settings::remove_personal_info, false},
  };
  for (const SettingSwitch& sw : kSwitches)
    if (sw.element == element) return &sw;
  return nullptr;
}

}  // namespace

std::expected<void, DocxError> read_settings(DocxReadContext& ctx, const XmlElement& root) {
  auto& s = ctx.document.settings;
  // The part as read goes to the writer when it holds settings the model
  // does not represent, so that a save can merge the model's into it.
  const Relationship* part = first_rel_of_type(ctx.main_rels, relationship_type_uri("settings"));
  // Declared outside the block because w:attachedTemplate below resolves its r:id against the
  // relationships of the settings part, not those of the main part.
  Rels rels;
  if (part) {
    if (PartBytes bytes = ctx.package.find_part(part->target)) {
      const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
      if (settings_needs_keeping(text)) {
        // Stores a copy of the part's bytes, independent of the tree passed in as root.
        ctx.document.passthrough["pennavelo:settings.orig"] =
            std::make_shared<const std::vector<uint8_t>>(bytes->begin(), bytes->end());
      }
    }
    rels = ctx.package.relationships(part->target);
  }
  for (const XmlNode& node : root.children) {
    const XmlElement* e = node.element();
    if (!e) continue;
    const std::string_view n = e->name;
    if (n == "w:zoom") {
      read_zoom(*e, s);
    } else if (n == "w:compat") {
      read_compat(*e, s);
    } else if (n == "m:mathPr") {
      s.math = read_math_props(*e);
    } else if (n == "w:footnotePr" || n == "w:endnotePr") {
      const bool foot = n == "w:footnotePr";
      if (auto fmt = e->child("w:numFmt") ? e->child("w:numFmt")->attr("w:val") : std::nullopt)
        (foot ? s.footnote_format : s.endnote_format) = word::num_format_from_name(*fmt);
      (foot ? s.footnote_pr : s.endnote_pr) = read_note_props(*e, false);
    } else if (const SettingSwitch* sw = setting_switch(n)) {
      // On differs from negated exactly when the flag should be true. w:trackRevisions on gives
      // true != false, so track_changes is true; w:doNotTrackMoves on gives true != true, so
      // track_moves is false.
      s.*sw->flag = e->on_off() != sw->negated;
    } else if (n == "w:defaultTabStop") {
      // Zero, negative or unreadable lengths keep the current tab distance. "720" is 36 points and
      // passes the clamp as it is.
      if (auto v = setting_length(*e); v && *v > 0) s.default_tab = std::clamp(*v, 1.0f, 1584.0f);
    } else if (n == "w:hyphenationZone") {
      // Zero is a valid zone, unlike the tab and grid distances, so only negative values are
      // turned away.
      if (auto v = setting_length(*e); v && *v >= 0) s.hyphenation_zone = std::min(*v, 1584.0f);
    } else if (n == "w:drawingGridHorizontalSpacing") {
      if (auto v = setting_length(*e); v && *v > 0) s.grid_h = std::clamp(*v, 0.5f, 1584.0f);
    } else if (n == "w:drawingGridVerticalSpacing") {
      if (auto v = setting_length(*e); v && *v > 0) s.grid_v = std::clamp(*v, 0.5f, 1584.0f);
    } else if (n == "w:consecutiveHyphenLimit") {
      if (auto v = parse_xml_int(e->attr("w:val").value_or("")))
        s.consecutive_hyphen_limit = static_cast<uint32_t>(std::clamp<int64_t>(*v, 0, 32767));
    } else if (n == "w:attachedTemplate") {
      // Cleared first, so an id that leads nowhere, or a target that is empty or too long, leaves
      // no template instead of an earlier one.
      s.attached_template.reset();
      const std::optional<std::string_view> id = e->attr("r:id");
      const Relationship* rel = id ? rel_by_id(rels, *id) : nullptr;
      if (rel) {
        const std::string_view target = trim(rel->target);
        if (!target.empty() && target.size() <= kMaxTemplateName) s.attached_template = std::string(target);
      }
    } else if (n == "w:documentProtection") {
      read_protection(*e, s);
    }
  }
  return {};
}

// Ordinary notes each become a document part, and ctx.footnotes or ctx.endnotes maps the file's id
// to that part. Separator notes go to the document's separator slots instead. A part that is
// absent is no error; one that cannot be read is.
std::expected<void, DocxError> read_notes(DocxReadContext& ctx, std::string_view part, word::NoteKind kind) {
  auto tree = ctx.package.read_xml_part(part);
  if (!tree) return {};
  if (!*tree) return std::unexpected((*tree).error());
  Rels rels = ctx.package.relationships(part);
  bool foot = kind == word::NoteKind::Footnote;
  std::string_view element = foot ? "w:footnote" : "w:endnote";
  auto& separators = foot ? ctx.document.footnote_separators : ctx.document.endnote_separators;
  auto& map = foot ? ctx.footnotes : ctx.endnotes;
  for (const auto& n : (*tree)->children) {
    const XmlElement* note = n.element();
    if (!note || note->name != element) continue;
    auto type = note->attr("w:type").value_or("normal");
    if (type == "normal") {
      auto id = parse_xml_int(note->attr("w:id").value_or(""));
      if (!id) continue;
      if (ctx.document.parts.size() > kMaxStoryParts - 1) break;
      // The part is allocated with no content before the note is read, because ctx.note_part has
      // to carry its id while read_blocks runs. The content is filled in afterwards.
      uint32_t part_id = ctx.document.add_part_id(foot ? word::PartKind::footnote : word::PartKind::endnote, {});
      // 0 means no part id could be given, so reading the remaining notes is pointless.
      if (part_id == 0) break;
      ctx.note_kind = kind;
      ctx.note_part = part_id;
      StoryState st;
      word::BlockList blocks;
      read_blocks(ctx, st, *note, rels, blocks, 0);
      // Writes out what st still holds when the story ends. It has to come after read_blocks with
      // the same state and before the blocks are moved away.
      flush_pending_marks(st, blocks);
      // Both fields are reset right away, so content read afterwards is not taken for part of this
      // note.
      ctx.note_kind.reset();
      ctx.note_part = 0;
      if (!blocks.empty()) ctx.document.parts[part_id].blocks = std::move(blocks);
      map[*id] = part_id;
    } else if (type == "separator" || type == "continuationSeparator" || type == "continuationNotice") {
      if (!separators) separators = word::NoteSeparators{};
      word::BlockList& slot = type == "separator"               ? separators->separator
                              : type == "continuationSeparator" ? separators->continuation_separator
                                                                : separators->continuation_notice;
      // The first separator of each type wins. The test is reliable because an empty note is
      // stored as one empty paragraph below, so a filled slot is never empty.
      if (!slot.empty()) continue;
      ctx.separator = true;
      StoryState st;
      word::BlockList blocks;
      read_blocks(ctx, st, *note, rels, blocks, 0);
      flush_pending_marks(st, blocks);
      ctx.separator = false;
      if (blocks.empty()) blocks.push_back(word::Block::shared(word::Paragraph::make()));
      slot = std::move(blocks);
    }
  }
  return {};
}

namespace {

// Compares only what follows the last colon, so any namespace prefix matches: "w16cid:paraId" is
// found as "paraId". The returned view points into the element and must not outlive it.
std::optional<std::string_view> attr_by_local(const XmlElement& e, std::string_view local) {
  for (const auto& [name, value] : e.attributes) {
    auto colon = name.rfind(':');
    std::string_view l = colon == std::string::npos ? std::string_view(name) : std::string_view(name).substr(colon + 1);
    if (l == local) return std::string_view(value);
  }
  return std::nullopt;
}

// Changes only a to z and does not depend on the locale, so both sides of the durable id lookup
// are treated alike.
std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

// Reads the comments first, then adds detail from up to three extension parts. by_para links a
// paragraph id to its comment for the first two; the second fills by_durable, which the third
// needs, so their order matters. Only an unreadable comments part is an error.
std::expected<void, DocxError> read_comments(DocxReadContext& ctx, std::string_view part) {
  auto tree = ctx.package.read_xml_part(part);
  if (!tree) return {};
  if (!*tree) return std::unexpected((*tree).error());
  Rels rels = ctx.package.relationships(part);
  std::map<uint32_t, word::Comment> comments;
  std::unordered_map<std::string, uint32_t> by_para;
  std::unordered_map<std::string, uint32_t> by_durable;
  uint32_t counter = 0;
  for (const auto& n : (*tree)->children) {
    const XmlElement* c = n.element();
    if (!c || c->name != "w:comment") continue;
    if (ctx.document.parts.size() >= kMaxStoryParts) break;
    std::string key(c->attr("w:id").value_or(""));
    // Compared as raw text, so the first comment with a given w:id wins and later ones are
    // ignored.
    if (ctx.comment_ids.contains(key)) continue;
    std::optional<uint32_t> id = ascii::parse_unsigned<uint32_t>(key);
    // An id that is not a number, or whose number is taken, gets the next free one from counter.
    // If "abc" comes first it gets 0, and a following "0" then gets 1. ctx.comment_ids records
    // both, so ids in the file still lead to the right comment.
    if (!id || comments.contains(*id)) {
      while (comments.contains(counter) && counter < UINT32_MAX) ++counter;
      if (comments.contains(counter)) break;
      id = counter;
    }
    StoryState st;
    word::BlockList blocks;
    read_blocks(ctx, st, *c, rels, blocks, 0);
    flush_pending_marks(st, blocks);
    uint32_t part_id = ctx.document.add_part_id(word::PartKind::comment, std::move(blocks));
    if (part_id == 0) break;
    const XmlElement* last_p = nullptr;
    for (const auto& m : c->children) {
      // The extension parts refer to a comment by the id of its last paragraph, so the loop runs
      // on to the last direct w:p child.
      if (const XmlElement* e = m.element(); e && e->name == "w:p") last_p = e;
    }
    if (last_p) {
      if (auto para_id = last_p->attr("w14:paraId")) by_para[std::string(*para_id)] = *id;
    }
    word::Comment comment;
    comment.author = std::string(c->attr("w:author").value_or(""));
    comment.initials = std::string(c->attr("w:initials").value_or(""));
    comment.date = std::string(c->attr("w:date").value_or(""));
    comment.part = part_id;
    comments.emplace(*id, std::move(comment));
    ctx.comment_ids.emplace(std::move(key), *id);
  }
  // A missing and an unreadable extension part look the same to the callers, since these parts
  // only add to comments already read. The tree is moved out, so the caller owns it.
  auto extension = [&](std::string_view type) -> std::optional<XmlElement> {
    const Relationship* rel = first_rel_of_type(ctx.main_rels, type);
    if (!rel) return std::nullopt;
    auto t = ctx.package.read_xml_part(rel->target);
    if (!t || !*t) return std::nullopt;
    return std::move(**t);
  };
  if (auto ext = extension(docx_detail::extension_relationship_type("commentsExtended"))) {
    for (const auto& n : ext->children) {
      const XmlElement* e = n.element();
      if (!e || e->local_name() != "commentEx") continue;
      auto it = by_para.find(std::string(e->attr("w15:paraId").value_or("")));
      if (it == by_para.end()) continue;
      // The entry is certain to exist: every id in by_para belongs to a comment added in the loop
      // above, so the index operator never creates one here.
      word::Comment& c = comments[it->second];
      c.parent.reset();
      if (auto parent = e->attr("w15:paraIdParent")) {
        auto p = by_para.find(std::string(*parent));
        // A comment named as its own parent, or a parent that is not known, leaves the comment at
        // the top level.
        if (p != by_para.end() && p->second != it->second) c.parent = p->second;
      }
      auto done = e->attr("w15:done").value_or("");
      c.resolved = done == "true" || done == "1";
    }
  }
  if (auto ids = extension(docx_detail::extension_relationship_type("commentsIds"))) {
    for (const auto& n : ids->children) {
      const XmlElement* e = n.element();
      if (!e || e->local_name() != "commentId") continue;
      auto it = by_para.find(std::string(attr_by_local(*e, "paraId").value_or("")));
      if (it == by_para.end()) continue;
      std::string_view d = attr_by_local(*e, "durableId").value_or("");
      // The test comes first because front() below needs text that is not empty, which
      // parse_durable_id has to guarantee.
      if (!parse_durable_id(d)) continue;
      if (d.front() == '+') d.remove_prefix(1);
      std::string upper = upper_ascii(d);
      comments[it->second].durable_id = upper;
      by_durable[upper] = it->second;
    }
  }
  if (auto ext = extension(docx_detail::extension_relationship_type("commentsExtensible"))) {
    for (const auto& n : ext->children) {
      const XmlElement* e = n.element();
      if (!e || e->local_name() != "commentExtensible") continue;
      auto it = by_durable.find(upper_ascii(attr_by_local(*e, "durableId").value_or("")));
      if (it == by_durable.end()) continue;
      auto date = attr_by_local(*e, "dateUtc");
      // The date is kept as text and not parsed. At most 40 characters are accepted, limited to
      // letters, digits and the four signs listed; otherwise date_utc is left alone.
      if (!date || date->size() > 40) continue;
      bool ok = std::all_of(date->begin(), date->end(), [](char ch) {
        return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == ':' ||
               ch == '-' || ch == '.' || ch == '+';
      });
      if (ok) comments[it->second].date_utc = std::string(*date);
    }
  }
  ctx.document.comments = std::move(comments);
  return {};
}

namespace {

// The first relationship of a type, external or not.
const Relationship* first_any_of_type(const Rels& rels, std::string_view type) {
  for (const auto& r : rels) {
    if (rel_type_matches(r.rel_type, type)) return &r;
  }
  return nullptr;
}

// Copies the text, so the result does not depend on the lifetime of the argument. The bytes are
// shared and const.
word::MediaBytes shared_bytes(std::string_view text) {
  return std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
}

// Related VBA parts are written as lines with tab-separated fields, so a field holding one of
// these characters would break the record apart.
bool has_line_breaks(std::string_view s) { return s.find_first_of("\t\n\r") != std::string_view::npos; }

}  // namespace

void read_bibliography(DocxReadContext& ctx, const Rels& package_rels) {
  // The custom XML parts: those of the package's and the main part's
  // relationships, then the usual item names, 64 at most.
  constexpr std::size_t kMaxCustomParts = 64;
  std::vector<std::string> names;
  auto collect = [&](const std::string& name) {
    // Keeps the order in which names are first met, which decides whose bibliography style is
    // used, and drops repeats so that no part is read twice.
    if (names.size() < kMaxCustomParts && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  // The cast gives both pointers the same type, which the braced list needs in order to be
  // deduced.
  for (const Rels* rels : {&package_rels, static_cast<const Rels*>(&ctx.main_rels)}) {
    for (const Relationship& r : *rels) {
      // Only the end of the type is compared, so the namespace in front of it does not matter.
      if (!r.external && r.rel_type.ends_with("/customXml")) collect(r.target);
    }
  }
  for (int i = 1; i <= 16 && names.size() < kMaxCustomParts; ++i) {
    const std::string name = "customXml/item" + std::to_string(i) + ".xml";
    if (ctx.package.find_part(name)) collect(name);
  }
  // One state serves all parts, so read_bibliography_sources can carry information from one to the
  // next.
  BibliographyReadState state;
  for (const std::string& name : names) {
    auto& sources = ctx.document.sources;
    if (sources.size() >= kMaxBibliographySources) break;
    auto tree = ctx.package.read_xml_part(name);
    if (!tree) continue;
    if (!*tree) {
      // A bad part costs only its own sources: it is reported and the next one is tried.
      ctx.warn("docx: ignoring unreadable customXml bibliography: " + (*tree).error().text());
      continue;
    }
    // Custom XML parts can hold any kind of data, so those that are not source lists are passed
    // over without a warning.
    if ((*tree)->local_name() != "Sources") continue;
    std::vector<std::string> warnings;
    BibliographyRead read =
        read_bibliography_sources(**tree, state, kMaxBibliographySources - sources.size(), &warnings);
    for (auto& w : warnings) ctx.warn(std::move(w));
    // The first part that brings a style decides; a style already in the settings is kept.
    if (!ctx.document.settings.bib_style) ctx.document.settings.bib_style = std::move(read.style);
    for (auto& source : read.sources) sources.push_back(std::move(source));
  }
}

void read_core_props(DocxReadContext& ctx, const Rels& package_rels) {
  // The usual name, used when the package has no relationship for the core properties.
  std::string part = "docProps/core.xml";
  if (const Relationship* rel = first_any_of_type(package_rels, relationship_type_uri("core-properties")))
    part = rel->target;
  if (auto tree = ctx.package.read_xml_part(part); tree && *tree) {
    auto& core = ctx.document.core;
    for (const auto& n : (*tree)->children) {
      const XmlElement* e = n.element();
      if (!e) continue;
      std::string text(trim(e->text()));
      const std::string& name = e->name;
      if (name == "dc:title") core.title = text;
      if (name == "dc:subject") core.subject = text;
      if (name == "dc:creator") core.creator = text;
      if (name == "cp:keywords") core.keywords = text;
      if (name == "dc:description") core.description = text;
      if (name == "cp:category") core.category = text;
      if (name == "cp:lastModifiedBy") core.last_modified_by = text;
      if (name == "dcterms:created") core.created = text;
      if (name == "dcterms:modified") core.modified = text;
      // A revision that is present but not a number becomes 0, and a negative one is clamped to 0
      // as well. Without the element the field is not touched.
      if (name == "cp:revision") {
        auto r = parse_xml_int(text);
        core.revision = r ? static_cast<uint32_t>(std::clamp<int64_t>(*r, 0, UINT32_MAX)) : 0;
      }
    }
  }
  if (const Relationship* rel = first_any_of_type(package_rels, relationship_type_uri("extended-properties"))) {
    if (auto tree = ctx.package.read_xml_part(rel->target); tree && *tree) {
      std::string lines;
      for (const auto& n : (*tree)->children) {
        const XmlElement* e = n.element();
        if (!e || !docx_detail::is_kept_app_property(e->local_name())) continue;
        std::string text = e->text();
        // Each property is stored as name, tab, text and newline, so a value containing either
        // separator cannot be represented and is skipped, as are values longer than 2048 bytes.
        if (text.size() > 2048 || text.find_first_of("\t\n") != std::string::npos) continue;
        lines += std::string(e->local_name()) + "\t" + text + "\n";
      }
      if (!lines.empty()) ctx.document.passthrough["pennavelo:app.kept"] = shared_bytes(lines);
    }
  }
  if (const Relationship* rel = first_any_of_type(package_rels, relationship_type_uri("custom-properties"))) {
    if (auto tree = ctx.package.read_xml_part(rel->target); tree && *tree) {
      ctx.document.custom_props = read_custom_properties(**tree);
    }
  }
}

// Reads the building blocks with the same block reader as the main text, while the context's id
// tables are set aside. Problems are reported as warnings and never stop the document from
// loading. Without a glossary relationship nothing is changed.
void read_glossary(DocxReadContext& ctx) {
  const Relationship* rel = nullptr;
  for (const auto& r : ctx.main_rels) {
    if (!r.external && rel_type_matches(r.rel_type, "glossaryDocument")) {
      rel = &r;
      break;
    }
  }
  if (!rel) return;
  std::vector<word::BuildingBlock> list;
  const std::string part = rel->target;
  // A relationship that leads back to the main part would have the document read as its own
  // glossary. Case is ignored in the comparison.
  if (!ascii::iequal(part, ctx.main_part)) {
    const ContentTypes types = read_content_types(ctx.package);
    auto type = types.lookup(part);
    auto tree = ctx.package.read_xml_part(part);
    if (tree && !*tree) {
      ctx.warn("docx: ignoring unreadable glossary " + part + ": " + (*tree).error().text());
    } else if (tree && (*tree)->name == "w:glossaryDocument" &&
               (!type || *type == "application/vnd.openxmlformats-officedocument.wordprocessingml.document.glossary+xml")) {
      Rels rels = ctx.package.relationships(part);
      // The glossary's ids never meet the main document's.
      auto comment_ids = std::move(ctx.comment_ids);
      auto ended = std::move(ctx.ended_comments);
      auto bookmarks = std::move(ctx.bookmarks);
      auto permissions = std::move(ctx.permissions);
      auto footnotes = std::move(ctx.footnotes);
      auto endnotes = std::move(ctx.endnotes);
      auto move_from = std::move(ctx.move_from);
      auto move_to = std::move(ctx.move_to);
      // A moved-from container is valid but its contents are unspecified, so each one is cleared
      // before use. Whatever is set aside here must be put back after the loop; no return may be
      // added in between, and a new id table in the context has to join all three lists.
      ctx.comment_ids.clear();
      ctx.ended_comments.clear();
      ctx.bookmarks.clear();
      ctx.permissions.clear();
      ctx.footnotes.clear();
      ctx.endnotes.clear();
      ctx.move_from = {};
      ctx.move_to = {};
      if (const XmlElement* parts = (*tree)->child("w:docParts")) {
        for (const auto& n : parts->children) {
          const XmlElement* dp = n.element();
          if (!dp || dp->name != "w:docPart") continue;
          if (list.size() >= 10'000) {
            ctx.warn("docx: glossary has more than 10000 entries; the rest are dropped");
            break;
          }
          const XmlElement* pr = dp->child("w:docPartPr");
          // Follows a path of child elements from w:docPartPr and gives an empty string if any
          // step is missing. {"w:category", "w:name"} is the category's name, whereas {"w:name"}
          // is that of the entry.
          auto val = [&](std::initializer_list<std::string_view> path) -> std::string {
            const XmlElement* e = pr;
            for (auto step : path) e = e ? e->child(step) : nullptr;
            return e ? first_chars(e->attr("w:val").value_or(""), 1024) : std::string();
          };
          word::BuildingBlock bb;
          bb.name = val({"w:name"});
          const XmlElement* body = dp->child("w:docPartBody");
          // Entries with no body or no name are dropped before any blocks are read.
          if (!body || bb.name.empty()) continue;
          StoryState st;
          read_blocks(ctx, st, *body, rels, bb.blocks, 0);
          flush_pending_marks(st, bb.blocks);
          if (bb.blocks.empty()) continue;
          bb.gallery = val({"w:category", "w:gallery"});
          bb.category = val({"w:category", "w:name"});
          bb.description = val({"w:description"});
          bb.guid = val({"w:guid"});
          bb.style = val({"w:style"});
          static constexpr std::string_view kBlockTypes[] = {"none",    "normal",  "autoExp", "toolbar",
                                                             "speller", "formFld", "bbPlcHdr"};
          static constexpr std::string_view kBlockBehaviors[] = {"content", "p", "pg"};
          // Passes null when the entry has no properties or no such list; the array names the
          // values that are accepted.
          bb.types = allowed_values_of(pr ? pr->child("w:types") : nullptr, "w:type", kBlockTypes);
          bb.behaviors = allowed_values_of(pr ? pr->child("w:behaviors") : nullptr, "w:behavior", kBlockBehaviors);
          list.push_back(std::move(bb));
        }
      }
      ctx.comment_ids = std::move(comment_ids);
      ctx.ended_comments = std::move(ended);
      ctx.bookmarks = std::move(bookmarks);
      ctx.permissions = std::move(permissions);
      ctx.footnotes = std::move(footnotes);
      ctx.endnotes = std::move(endnotes);
      ctx.move_from = std::move(move_from);
      ctx.move_to = std::move(move_to);
    }
  }
  // Reached even when the part was skipped or unreadable, in which case the list is empty. It has
  // to be in place before the fingerprint below, which is taken from the document.
  ctx.document.glossary = std::move(list);
  // The writer re-emits the kept part while the entries are as read.
  record_glossary_fingerprint(ctx.document);
}

// Carries the macro project through as bytes, together with up to 64 parts it refers to. For each
// related part a line with relationship type, name and content type is recorded.
void read_vba_project(DocxReadContext& ctx) {
  const Relationship* rel = first_rel_of_type(ctx.main_rels, relationship_type_uri("vbaProject"));
  if (!rel) return;
  PartBytes project = ctx.package.find_part(rel->target);
  if (!project || project->empty()) return;
  auto& kept = ctx.document.passthrough;
  // Stored under this fixed name whatever the part was called in the package.
  kept["word/vbaProject.bin"] = shared_bytes(*project);
  std::optional<ContentTypes> types;
  std::string lines;
  std::size_t carried = 0;
  for (const auto& r : ctx.package.relationships(rel->target)) {
    if (r.external) continue;
    std::string name = r.target;
    // Only the case of the folder is made uniform: "Word/vbaData.xml" becomes "word/vbaData.xml".
    // The test on starts_with below then works with a plain comparison.
    if (ascii::lowered(name.substr(0, 5)) == "word/") name.replace(0, 5, "word/");
    // Content types are read on the first internal relationship, so a project without related
    // parts does not need them.
    if (!types) types = read_content_types(ctx.package);
    std::string type(types->lookup(name).value_or("application/octet-stream"));
    const std::string lname = ascii::lowered(name);
    // Left out are parts outside the folder, relationship parts, the project itself, a part that
    // would take the project's fixed name, and any whose fields would not fit on one tab-separated
    // line.
    if (!name.starts_with("word/") || name == "word/" || lname.ends_with(".rels") || lname == ascii::lowered(rel->target) ||
        lname == "word/vbaproject.bin" || has_line_breaks(r.rel_type) || has_line_breaks(name) || has_line_breaks(type)) {
      ctx.warn("docx: not carrying VBA-related part " + name);
      continue;
    }
    PartBytes bytes = ctx.package.find_part(name);
    if (!bytes) {
      ctx.warn("docx: VBA-related part " + name + " is missing; keeping the project without it");
      continue;
    }
    // Tested only once a part is known to be usable, so skipped and missing ones do not count
    // towards the 64.
    if (carried == 64) {
      ctx.warn("docx: more than 64 VBA-related parts; the rest are dropped");
      break;
    }
    ++carried;
    lines += r.rel_type + "\t" + name + "\t" + type + "\n";
    // try_emplace leaves an entry already kept under this name as it is.
    kept.try_emplace(name, shared_bytes(*bytes));
  }
  if (!lines.empty()) kept["pennavelo:vbaProject.related"] = shared_bytes(lines);
}

}  // namespace tavix::docx_read
