// One-pass selections the DOCX reader and writer share over lists they
// already hold, and the two lookups over a drawing element's children that
// decide where a missing "wp:effectExtent" goes. None of them fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/doc/numbering.h"
#include "word/doc/styles.h"
#include "word/doc/table.h"
#include "word/docx/package.h"
#include "word/docx/xml_tree.h"

namespace tavix {

// The kind of every style flagged as its kind's default, in order (a kind
// may come more than once).
std::vector<word::StyleKind> explicit_default_style_kinds(std::span<const word::Style> styles);
// The rows that have at least one cell.
std::vector<const word::Row*> rows_with_cells(const word::RowList& rows);
// The targets of the relationships that are not external (package
// relationships, or the ones an embedded object keeps).
template <typename Relationships>
std::vector<std::string> internal_targets(const Relationships& relationships) {
  std::vector<std::string> out;
  for (const auto& r : relationships)
    if (!r.external) out.push_back(r.target);
  return out;
}
// Each offset moved back by the UTF-8 length of `c`; offsets smaller than
// that length are left out.
std::vector<std::size_t> offsets_after_char(std::span<const std::size_t> offsets, char32_t c);
// The values paired with `key`, in the container's order.
template <typename PairSet>
std::vector<std::uint64_t> pair_values_for_key(const PairSet& pairs, std::uint64_t key) {
  std::vector<std::uint64_t> out;
  for (const auto& [k, v] : pairs)
    if (k == key) out.push_back(v);
  return out;
}
std::vector<std::string> element_child_names(std::span<const XmlNode> nodes);
// A level that says nothing: the decimal level without its level text and
// without indents, where a list definition gives no level of its own.
word::Level blank_list_level();
// A blank level for each number of first..last.
std::vector<word::Level> default_list_levels(std::uint32_t first, std::uint32_t last);

// The index (counting every node) of the first element named "wp:extent".
std::optional<std::size_t> extent_child_position(std::span<const XmlNode> children);
bool has_effect_extent_child(std::span<const XmlNode> children);

}  // namespace tavix
