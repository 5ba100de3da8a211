// Small readers shared by the worksheet element handlers: range lists,
// colours, lists taken from repeated children, and the reading of a part
// that a worksheet relationship points to.
#pragma once

#include "sheet/core/ref.h"
#include "sheet/model/style.h"
#include "sheet/xlsx/detail/read_context.h"
#include "sheet/xlsx/detail/styles_reader.h"
#include "sheet/xlsx/detail/xml_tree.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::sheet_elements {

// The ranges of a white-space-separated list ("A1:B2 C3"); pieces that do
// not parse are skipped. One pass over the text.
std::vector<RangeRef> parse_range_list(std::string_view text);

// The cell, or the range, an element's `ref` attribute names; none when it
// has none or the reference does not parse.
std::optional<CellRef> ref_cell(const SheetXmlElement& element);
std::optional<RangeRef> ref_range(const SheetXmlElement& element);

// The first `ext` child of an element's `extLst` whose `uri` is that one
// (letter case aside); null when there is none.
const SheetXmlElement* extension_with_uri(const SheetXmlElement& element, std::string_view uri);

// Colour elements read as the styles part reads them.
using ::tavix::read_color;

// For each child with that name, a copy of its text.
std::vector<std::string> child_texts(const SheetXmlElement& element, std::string_view name);

// For each child with that name, its first attribute of that name (children
// without it give nothing).
std::vector<std::string> child_attr_values(const SheetXmlElement& element, std::string_view child_name,
                                           std::string_view attr);

// Flag accessors with the two defaults the handlers need.
inline bool flag_true(const SheetXmlElement& e, std::string_view name) { return e.attr_flag(name) == true; }
inline bool flag_false(const SheetXmlElement& e, std::string_view name) { return e.attr_flag(name) == false; }

// Turns a part's bytes into its element tree; a reader that skips what it
// never looks at can parse faster than the whole tree.
using PartTreeParser = std::expected<SheetXmlElement, SpreadsheetFileError> (*)(std::string&& bytes);

// A part reached through a worksheet relationship. A missing part pushes
// "missing part {}", a part that cannot be read or parsed "skipped {}: {}",
// and both give none; only TooLarge comes back as an error. `parse` is the
// whole-tree parser when not given.
std::expected<std::optional<SheetXmlElement>, SpreadsheetFileError> read_related_part_tree(
    XlsxReadContext& context, std::string_view part_name, PartTreeParser parse = nullptr);

}  // namespace tavix::sheet_elements
