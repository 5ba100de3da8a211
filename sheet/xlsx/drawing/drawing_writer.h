// The drawing part of a worksheet: one two-cell anchor per picture, chart
// and shape, computed from the sheet's row heights and column widths, with
// the DrawingML of the object inside. The package writer names the parts
// and makes the relationships; this writer only needs their ids.
//
// Objects are numbered by their place in the list, whatever their kind:
// item i gets the drawing-object id i + 2 and the name number i + 1
// ("Picture 1", "Chart 2", "Shape 3"); the model's own ids are not used.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "sheet/model/objects.h"
#include "sheet/model/sheet.h"

namespace tavix {

// One object of the drawing, with the relationship id of its media or
// chart part (empty for a shape).
struct DrawingItem {
  std::variant<const Image*, const Chart*, const Shape*> object;
  std::string rel_id;
};

// Pixels as EMUs: negative sizes count as 0, halves round away from zero,
// NaN gives 0 and the result saturates at the 64-bit limit.
int64_t to_emu(double pixels) noexcept;

// The complete drawing part. Never fails.
std::string write_drawing_part(const Sheet& sheet, const Theme& theme, std::span<const DrawingItem> items);

// The anchor's start with its from and to markers, and its end tag.
std::pair<std::string, std::string> write_drawing_anchor(const Sheet& sheet, const Anchor& anchor);

// "<{tag}><a:off x="0" y="0"/><a:ext cx=".." cy=".."/></{tag}>" of the
// anchor's size; tag "xdr:xfrm" or "a:xfrm".
std::string format_xfrm(std::string_view tag, const Anchor& anchor);

// The file extension of a picture: from its media type, else from its
// first bytes, else "png".
std::string_view picture_extension(std::string_view mime, std::span<const uint8_t> data);

// The content type of a media file extension ("image/png" for any
// extension it does not know).
std::string_view media_content_type(std::string_view extension);

}  // namespace tavix
