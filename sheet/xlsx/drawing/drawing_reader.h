// Reading the drawing part of a worksheet into the sheet's pictures,
// charts and shapes, each placed with an anchor in the sheet's own terms
// (cell, offsets and size in pixels). The sheet's column widths and row
// heights must be read first: anchors are converted with them.
//
// What cannot be kept is skipped with a notice (grouped shapes, linked
// pictures, embedded objects, charts without a plot, missing parts); only
// a part too large to read ends the worksheet's read.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/model/sheet.h"
#include "sheet/xlsx/detail/drawingml.h"
#include "sheet/xlsx/detail/read_context.h"
#include "sheet/xlsx/detail/xml_tree.h"

namespace tavix {

// A `from` or `to` marker: cell clamped to the grid, offsets in pixels.
struct DrawingMarker {
  uint32_t col = 0;
  uint32_t row = 0;
  float col_off = 0;
  float row_off = 0;
};

std::expected<void, SpreadsheetFileError> read_drawing_part(XlsxReadContext& context, std::string_view part_name,
                                                            Sheet& sheet);

DrawingMarker read_drawing_marker(const SheetXmlElement& marker);

// EMUs as pixels: clamped to -10,000,000..10,000,000 pixels, and 0 for
// anything not above 0.
float emu_to_pixels(std::optional<int64_t> emu) noexcept;


// The children with each `AlternateContent` replaced by the children of
// its first `Choice` when that holds a `graphicFrame`, else by those of
// its first `Fallback`, else by nothing.
std::vector<const SheetXmlElement*> flatten_alternate_content(const std::vector<SheetXmlElement>& children);

}  // namespace tavix
