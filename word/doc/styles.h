// The style sheet: document-default character and paragraph properties and
// the named styles that paragraphs, runs and tables refer to by id.
//
// Ids are unique within `styles` and compare byte for byte. References to
// ids that no style has are allowed and name no style. `basedOn` chains may
// be broken or cyclic in files: every walk over them is bounded (32 styles,
// stopping at the first repeat).
#pragma once

#include "word/doc/char_props.h"
#include "word/doc/para_props.h"
#include "word/doc/resolved_props.h"
#include "word/doc/table_style.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::word {

enum class StyleKind : std::uint8_t { Paragraph, Character, Table, Numbering };
TAVIX_WORD_ENUM_NAMES(StyleKind, "paragraph", "character", "table", "numbering");

inline constexpr std::size_t STYLE_CHAIN_MAX = 32;

struct Style {
  std::string id;
  std::string name;
  StyleKind kind = StyleKind::Paragraph;
  std::optional<std::string> based_on;
  std::optional<std::string> next;
  std::optional<std::string> linked;
  ParaProps para;
  CharProps chr;
  std::optional<std::uint32_t> priority;
  bool quick = false;
  bool hidden = false;
  bool builtin = false;
  bool locked = false;
  bool default_ = false;
  std::optional<TableStyleParts> table;
  friend bool operator==(const Style&, const Style&) = default;

  static Style builtin_character(std::string_view id, std::string_view name,
                                 std::uint32_t priority, CharProps chr);
  static Style builtin_table(std::string_view id, std::string_view name, TableStyleParts parts);

  // One region of a table style; the whole table's character properties and
  // alignment are the style's own.
  PartFormat part_format(TableRegion r) const;
  void set_part_format(TableRegion r, PartFormat f);
};

struct ResolvedTableStyle {
  ParaProps para;
  CharProps chr;
  TableStyleParts parts;
  PartFormat part_format(TableRegion r) const;
};

// Region mask bits of a cell (bit 0, the whole table, always set).
inline constexpr std::uint32_t region_bit(TableRegion r) {
  switch (r) {
    case TableRegion::Band1Vert: return 1u << 1;
    case TableRegion::Band2Vert: return 1u << 2;
    case TableRegion::Band1Horz: return 1u << 3;
    case TableRegion::Band2Horz: return 1u << 4;
    case TableRegion::FirstCol: return 1u << 5;
    case TableRegion::LastCol: return 1u << 6;
    case TableRegion::FirstRow: return 1u << 7;
    case TableRegion::LastRow: return 1u << 8;
    case TableRegion::NeCell: return 1u << 9;
    case TableRegion::NwCell: return 1u << 10;
    case TableRegion::SeCell: return 1u << 11;
    case TableRegion::SwCell: return 1u << 12;
    default: return 1u;
  }
}
inline constexpr bool region_in_mask(std::uint32_t mask, TableRegion r) {
  return (mask & region_bit(r)) != 0;
}
std::uint32_t table_cell_regions(const TableLook& look, std::uint32_t band_size, std::uint32_t row,
                                 std::uint32_t row_count, std::uint32_t column,
                                 std::uint32_t column_span, std::uint32_t column_count);

struct StyleSheet {
  CharProps default_chr;
  ParaProps default_para;
  bool default_para_present = true;
  std::vector<Style> styles;
  std::optional<std::string> latent_styles;
  friend bool operator==(const StyleSheet&, const StyleSheet&) = default;

  // No styles, every default unset (the readers start from it).
  static StyleSheet empty() { return StyleSheet{}; }
  // The built-in sheet, for documents stored without one.
  static StyleSheet make_default();

  const Style* get(std::string_view id) const;
  Style* get_mut(std::string_view id);
  const Style* find(std::string_view key) const;
  // Root ancestor first, the style itself last; empty when no such style.
  std::vector<const Style*> based_on_chain(std::string_view id) const;
  Style& insert_or_replace(Style style);
  std::string unique_style_id(std::string_view display_name) const;
  std::optional<Style> delete_style(std::string_view id);

  // Effective formatting. The effective_* forms give the merged overlay
  // records; the resolved_* forms resolve them (every field set, clamped).
  std::pair<ParaProps, CharProps> apply_style_chain(std::string_view id, ParaProps p,
                                                    CharProps c) const;
  std::pair<ParaProps, CharProps> style_props(std::string_view id) const;
  CharProps effective_char_props(const std::optional<std::string>& para_style,
                                 const CharProps* base, const CharProps& run) const;
  ParaProps effective_para_props(const ParaProps& para, const ParaProps* base) const;
  ResolvedChar resolved_char_props(const std::optional<std::string>& para_style,
                                   const CharProps* base, const CharProps& run) const;
  ResolvedChar resolved_char_props_wrapper(const std::optional<std::string>& para_style,
                                           const CharProps& run) const {
    return resolved_char_props(para_style, nullptr, run);
  }
  ResolvedPara resolved_para_props(const ParaProps& para, const ParaProps* base) const;
  ResolvedPara resolved_para_props_wrapper(const ParaProps& para) const {
    return resolved_para_props(para, nullptr);
  }
  std::pair<bool, bool> numbering_indent_overrides(std::string_view id) const;

  std::optional<ResolvedTableStyle> resolved_table_style(std::string_view id) const;
  // Adds the built-in gallery styles a read sheet lacks (when none is quick).
  void complete_quick_styles();
};

// Tab merge: overlay stops replace base stops strictly within 0.5 pt.
void merge_tabs(ParaProps& copy_of_overlay, const ParaProps& base);

StyleSheet builtin_style_sheet();

}  // namespace tavix::word
