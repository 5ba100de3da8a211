// The OpenDocument reader's state, shared by its passes: the style sheet
// (styles of every family by name, list styles), the page information
// (master pages as section properties), the picture loader and the body
// reader. All of it lives for one read.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "word/formats/flow_model.h"
#include "word/formats/odt/detail/odt_xml.h"
#include "word/formats/odt/odt.h"

namespace tavix::formats::odt {

inline constexpr std::size_t kMaxOdtStyles = 100'000;
inline constexpr std::size_t kMaxPageLayouts = 10'000;

// A tri-state flag as the file states it.
inline constexpr std::uint8_t kUnset = 2;

struct OdtStyleSheet;

struct ParagraphSpacing {
  std::optional<float> before, after, left, right, first;
  std::optional<LineSpacing> line;
  // Each unset value taken from `outer`.
  void fill_from(const ParagraphSpacing& outer);
};

struct OdtStyle {
  std::string name;
  std::optional<std::string> parent;
  std::optional<std::string> display_name;
  std::optional<std::string> font;
  std::optional<float> size;
  std::optional<Rgb> color;
  std::optional<Rgb> highlight;
  std::uint8_t bold = kUnset, italic = kUnset, underline = kUnset, strike = kUnset;
  std::uint8_t superscript = kUnset, subscript = kUnset, code = kUnset;
  std::optional<std::string> master_page;
  std::optional<Columns> columns;
  std::uint8_t page_number_tag = kUnset;  // 2 unset, 0 stated but not a number, 1 a number
  std::uint32_t page_number = 0;
  std::optional<Rgb> cell_background;
  std::optional<std::uint8_t> outline_level;
  bool automatic = false;
  bool break_before = false;
  bool border_bottom = false;
  std::uint8_t keep_with_next = kUnset;
  std::uint8_t align = 255;  // 0 left, 1 center, 2 right, 3 justify
  // A frame style's placement (its graphic properties) as the file states
  // it: style:wrap, style:run-through, style:vertical-pos, -rel,
  // style:horizontal-pos, -rel.
  std::optional<std::string> wrap, run_through, vertical_pos, vertical_rel, horizontal_pos, horizontal_rel;
  // Paragraph spacing and indents as the file states them (points):
  // fo:margin-top, -bottom, -left, -right, fo:text-indent, fo:line-height
  // (or style:line-height-at-least).
  ParagraphSpacing spacing;
};

// The place of a frame anchored to a paragraph or a character, from its
// style (and the styles it is based on) and its svg:x and svg:y; what no
// style states is as LibreOffice's "Graphics" style has it (no text beside,
// at the top, centred on the paragraph).
word::Float odt_frame_float(const OdtStyleSheet& sheet, std::optional<std::string_view> style, std::optional<float> x,
                            std::optional<float> y);

struct OdtListStyle {
  std::string name;
  std::array<bool, 10> numbered{};  // levels 1 to 10
  // Number levels with an empty format and no prefix or suffix: no label is
  // shown (LibreOffice's outline list of Word headings).
  std::array<bool, 10> unlabelled{};
  // Number levels: the number form and the first number.
  std::array<word::NumFormat, 10> format{};
  std::array<std::uint32_t, 10> start = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};

struct OdtStyleSheet {
  std::optional<std::string> default_font;
  // The paragraph properties of the default paragraph style.
  ParagraphSpacing default_spacing;
  std::unordered_map<std::string, OdtStyle> styles;
  std::unordered_map<std::string, OdtListStyle> list_styles;
};

// The style pass over one part; `content`: automatic styles of this part are
// marked automatic.
void collect_styles(std::string_view part, bool content, OdtStyleSheet& sheet);
Columns parse_columns(const OdtAttributes& attributes);
bool parse_column_sep(const OdtAttributes& attributes);

struct OdtPageInfo {
  std::optional<SectionProps> first_section;
  std::unordered_map<std::string, SectionProps> by_master;
};

// The page-layout pass over styles.xml and the resolution of its master pages.
OdtPageInfo collect_page_info(std::string_view part);

// Pictures by path inside the package, against one budget of 256 MiB.
using PictureLoader = std::function<PictureBytes(std::string_view path)>;

// Style chains and what they give (the body reader's view of the sheet).
std::vector<std::pair<std::string_view, const OdtStyle*>> style_chain(const OdtStyleSheet& sheet, std::string_view name);
FlowFormat apply_text_style(const OdtStyleSheet& sheet, std::string_view name, FlowFormat format);
std::optional<Rgb> resolve_cell_background(const OdtStyleSheet& sheet, std::string_view name);
std::optional<Columns> section_columns(const OdtStyleSheet& sheet, std::string_view name);

struct ParagraphStyle {
  FlowParagraphKind kind = FlowParagraphKind::Normal;
  std::uint8_t heading_level = 0;
  std::uint8_t align = 255;
  bool page_break_before = false;
  bool keep_with_next = false;
  bool rule = false;
  FlowFormat base;
  // From the nearest style of the chain that states each value; the
  // default paragraph style is not consulted here.
  ParagraphSpacing spacing;
};
ParagraphStyle resolve_paragraph_style(const OdtStyleSheet& sheet, std::string_view name);

// The result of the body pass.
struct OdtBody {
  FlowBlocks blocks;
  std::vector<FlowComment> comments;
  SectionProps final_section;
  std::uint8_t track_changes = 2;
};

// Walks content (the body of office:text) and builds the flow's blocks.
// `flat`: pictures may also come inline as office:binary-data.
OdtBody read_odt_body(std::string_view content, const OdtStyleSheet& sheet, const OdtPageInfo& pages,
                      const PictureLoader& pictures, const SectionProps& first_section, bool flat);

}  // namespace tavix::formats::odt
