/*
 * Converts a Theme to and from the DrawingML theme part. Both directions go through kSlots, which
 * ties each colour element to its place in Theme::colors, so a change to that table affects
 * reading and writing alike. Reading starts from the default theme and replaces only the values it
 * can make sense of, so a partial or damaged part still gives a complete theme. Writing always
 * produces a full document, with a fixed format scheme that holds nothing from the Theme and is
 * not looked at on reading.
 */
#include "sheet/xlsx/detail/theme_part.h"

#include <array>
#include <charconv>
#include <optional>
#include <string_view>

#include "common/package/xml_text.h"
#include "common/text/hex.h"

namespace tavix {
namespace {

struct Slot {
  std::string_view element;
  // Position in Theme::colors, which is not the file's order: each dark and light pair is swapped,
  // so dk1 comes first in the file but is colour 1, while lt1 is colour 0.
  size_t index;
};

// The file's order of the colour scheme.
constexpr std::array<Slot, 12> kSlots{{{"dk1", 1},
                                       {"lt1", 0},
                                       {"dk2", 3},
                                       {"lt2", 2},
                                       {"accent1", 4},
                                       {"accent2", 5},
                                       {"accent3", 6},
                                       {"accent4", 7},
                                       {"accent5", 8},
                                       {"accent6", 9},
                                       {"hlink", 10},
                                       {"folHlink", 11}}};

std::string_view trimmed(std::string_view s) { return trim_xml_space(s); }

// Parses a whole attribute as hex and keeps the low 24 bits, so an eight-digit "FF4472C4" loses
// its leading byte and gives 0x4472C4. Missing, empty, partly hex ("12G") or overflowing text
// gives nothing.
std::optional<uint32_t> read_hex(std::optional<std::string_view> raw) {
  if (!raw) return std::nullopt;
  std::string_view s = trimmed(*raw);
  // from_chars does not accept a leading plus sign, so it is removed first.
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint32_t v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v & 0xFFFFFF;
}

void read_slot(const SheetXmlElement& slot, uint32_t& colour) {
  // An srgbClr with a val settles the slot even when that val cannot be parsed: the colour then
  // stays as it was and sysClr is not tried.
  if (const SheetXmlElement* srgb = slot.child("srgbClr"); srgb && srgb->attr_text("val")) {
    if (const auto v = read_hex(srgb->attr_text("val"))) colour = *v;
    return;
  }
  if (const SheetXmlElement* sys = slot.child("sysClr")) {
    if (const auto v = read_hex(sys->attr_text("lastClr"))) {
      colour = *v;
      return;
    }
    // Without a usable lastClr, only these two system colour names are known; any other leaves the
    // default colour in place.
    const auto val = sys->attr_text("val");
    if (val == "window") colour = 0xFFFFFF;
    else if (val == "windowText") colour = 0x000000;
  }
}

// Leaves `out` alone when the font, its latin child or a non-empty typeface is missing, so the
// default face survives.
void read_typeface(const SheetXmlElement& scheme, std::string_view font, std::string& out) {
  const SheetXmlElement* f = scheme.child(font);
  const SheetXmlElement* latin = f ? f->child("latin") : nullptr;
  if (!latin) return;
  if (const auto face = latin->attr_text("typeface"); face && !face->empty()) out = std::string(*face);
}

}  // namespace

std::string write_theme_part(const Theme& theme) {
  std::string name;
  // Escaped once here because the same text goes into three name attributes: the theme's, the
  // colour scheme's and the font scheme's.
  append_escaped_xml_attr(name, theme.name.empty() ? std::string_view("Corallo") : std::string_view(theme.name));
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  out += "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"" + name +
         "\"><a:themeElements><a:clrScheme name=\"" + name + "\">";
  for (const Slot& slot : kSlots) {
    out += "<a:";
    out += slot.element;
    out += "><a:srgbClr val=\"";
    ascii::append_hex(out, theme.colors[slot.index], 6);
    out += "\"/></a:";
    out += slot.element;
    out += '>';
  }
  out += "</a:clrScheme><a:fontScheme name=\"" + name + "\">";
  // The pairs hold pointers into `theme`, so the font names are not copied.
  for (const auto& [element, face] : {std::pair<std::string_view, const std::string*>{"majorFont", &theme.major_font},
                                      std::pair<std::string_view, const std::string*>{"minorFont", &theme.minor_font}}) {
    out += "<a:";
    out += element;
    out += "><a:latin typeface=\"";
    append_escaped_xml_attr(out, *face);
    out += "\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:";
    out += element;
    out += '>';
  }
  out += "</a:fontScheme>";
  // phClr is DrawingML's placeholder for the colour of whatever object uses the style, so the
  // fixed format scheme carries no colour of its own.
  constexpr std::string_view kSolid = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
  out += "<a:fmtScheme name=\"Corallo\"><a:fillStyleLst>";
  // The schema asks for at least three entries in each of the four style lists, hence the repeated
  // identical fills and effects.
  for (int i = 0; i < 3; ++i) out += kSolid;
  out += "</a:fillStyleLst><a:lnStyleLst>";
  // Line widths are in EMU, 12,700 to the point: 0.5, 1 and 1.5 points.
  for (std::string_view width : {"6350", "12700", "19050"}) {
    out += "<a:ln w=\"";
    out += width;
    out += "\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\">";
    out += kSolid;
    out += "<a:prstDash val=\"solid\"/></a:ln>";
  }
  out += "</a:lnStyleLst><a:effectStyleLst>";
  for (int i = 0; i < 3; ++i) out += "<a:effectStyle><a:effectLst/></a:effectStyle>";
  out += "</a:effectStyleLst><a:bgFillStyleLst>";
  for (int i = 0; i < 3; ++i) out += kSolid;
  out += "</a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>";
  return out;
}

Theme read_theme_part(const SheetXmlElement& root) {
  Theme theme = Theme::default_theme();
  if (const auto name = root.attr_text("name")) theme.name = std::string(*name);
  const SheetXmlElement* elements = root.child("themeElements");
  // The name read above is kept even when the colours and fonts all stay at their defaults.
  if (!elements) return theme;
  if (const SheetXmlElement* scheme = elements->child("clrScheme")) {
    for (const Slot& slot : kSlots) {
      if (const SheetXmlElement* e = scheme->child(slot.element)) read_slot(*e, theme.colors[slot.index]);
    }
  }
  if (const SheetXmlElement* fonts = elements->child("fontScheme")) {
    read_typeface(*fonts, "majorFont", theme.major_font);
    read_typeface(*fonts, "minorFont", theme.minor_font);
  }
  return theme;
}

}  // namespace tavix
