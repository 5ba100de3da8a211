// OpenDocument text, both ways, through the flow model: the packaged form
// (.odt, a ZIP of content.xml, styles.xml, meta.xml and pictures) and the
// flat form (.fodt, one XML document holding the same parts, pictures as
// base64). Both are held whole in memory; nothing touches the disk.
//
// Reading: the package is opened and checked (a text document, content.xml
// present), styles.xml and content.xml give the style sheet and the page
// layouts, meta.xml the properties, and one forward walk of content.xml
// builds the flow, which becomes a `Document`. Only three things end a read
// with an error ("ODT: not a valid package (...)", "ODT: not a text
// document (...)", "ODT: content.xml is missing"; for the flat form also
// "ODT: not a Flat ODT document" and a file past 256 MiB); everything else
// is read through: malformed XML ends its part's walk with what was read.
//
// Limits checked before anything is inflated or decoded: 256 MiB a part,
// 256 MiB of pictures a file, 128 attributes an element, 512 levels of
// elements, 64 lists, 8 tables, 32,767 rows, 63 cells a row.
//
// Writing: the flow of the document as an ODF 1.3 package (mimetype first
// and stored, then the manifest, content.xml, styles.xml, meta.xml and the
// pictures) or as one flat document; the only failure is the archive's.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "word/doc/document.h"
#include "word/formats/flow_model.h"
#include "word/formats/odt/detail/odt_xml.h"

namespace tavix::formats {

using word::Columns;

inline constexpr std::uint64_t kOdtPartLimit = 256ull << 20;  // 268,435,456
// The media type of a text document: the packaged form's stored first
// entry, the flat form's office:mimetype.
inline constexpr std::string_view kOdtTextMediaType = "application/vnd.oasis.opendocument.text";

struct OdtImport {
  FlowDocument flow;
  SectionProps final_section;
  std::uint8_t track_changes = 2;  // 0 off, 1 on, 2 not stated
  std::optional<std::string> default_font;
  // The default paragraph style's spacing: fo:margin-top, fo:margin-bottom
  // and fo:line-height; what it leaves unstated is nothing and single.
  float default_space_before = 0;
  float default_space_after = 0;
  word::LineSpacing default_line_spacing{word::LineRule::Multiple, 1.0f};
};

// The packaged form.
std::expected<OdtImport, std::string> flow_from_odt(std::string_view bytes);
// The flat form.
std::expected<OdtImport, std::string> flow_from_flat_odt(std::string_view bytes);
// Either form, told by the content: XML text is the flat form.
std::expected<word::Document, std::string> read_odt(std::string_view bytes);
// True for XML text whose root is office:document (the flat form).
bool looks_like_flat_odt(std::string_view bytes);

std::expected<std::string, std::string> write_odt(const word::Document& document);
std::expected<std::string, std::string> write_flat_odt(const word::Document& document);

// '"' & ' < > as entities, TAB and LF kept, other controls below U+0020 and
// U+007F..U+009F dropped.
std::string escape_odt_text(std::string_view text);
// Two decimals, trailing zeros and point removed, "pt": 12 -> "12pt".
std::string format_odt_points(float points);

// A length with a unit of pt, in, cm, mm, pc, px (or none) in points.
std::optional<float> parse_odt_length(std::string_view text);

// Every "_20_" replaced by one space, scanning left to right.
std::string odf_style_display_name(std::string_view name);
// A present fo:font-family value as it is, else the first "style:font-name".
std::optional<std::string_view> font_family_or_style_font(std::optional<std::string_view> font_family,
                                                          const odt::OdtAttributes& attributes);
// The columns read, unless none were read or they equal those in force.
std::optional<Columns> changed_section_columns(const std::optional<Columns>& read, const Columns& current);

}  // namespace tavix::formats
