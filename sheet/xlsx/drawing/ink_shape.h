// Ink strokes in a drawing part. A drawing part has no ink element of its
// own, so a stroke (a Shape of kind Ink: points in its text, width in its
// fill, colour in its line) is saved as a custom-geometry shape of one fixed
// form: an open polyline scaled to the anchor, no fill, a flat-capped
// mitred outline, and 45 % opacity for broad strokes.
//
// The recogniser accepts only what the writer can produce: one attribute
// or child more and the shape is an ordinary one, so that another
// program's freeform shape is never taken for a stroke.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sheet/model/objects.h"
#include "sheet/xlsx/detail/xml_tree.h"

namespace tavix {

// Pixels (or any length in pixels times a factor) as EMUs: rounded with
// halves away from zero, NaN as 0, saturated at the 64-bit limits.
int64_t round_to_emu(double pixels) noexcept;

// The `xdr:sp` element of an ink stroke, or none when the shape is no
// stroke this form can hold: not of kind Ink, a fill that is not a width,
// a width above 40, an empty or oversized box, fewer than 2 or more than
// 20,000 points, a point list piece that does not read, or a line colour
// without red, green and blue.
std::optional<std::string> write_ink_shape_xml(const Shape& shape, const Theme& theme, uint32_t id);

// The stroke an `sp` element holds, placed at `anchor` (as the drawing
// reader computed it), or none when the element is not exactly the form
// above.
std::optional<Shape> read_ink_shape_xml(const SheetXmlElement& sp, const Anchor& anchor);

}  // namespace tavix
