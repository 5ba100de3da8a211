// The content type a package gives a picture part, by the extension of its
// name: one table for the parts the Word writer names and for those a
// WordprocessingML 2003 file's pictures become.
#pragma once

#include <string_view>

namespace tavix::docx_detail {

// "image/png", "image/jpeg" (jpg, jpe, jpeg), "image/gif", "image/bmp",
// "image/tiff" (tif, tiff), "image/svg+xml", "image/x-emf", "image/x-wmf",
// "image/x-icon", "image/webp"; ASCII case ignored; anything else
// "application/octet-stream".
std::string_view picture_content_type(std::string_view extension);
// The same by a part or file name: the extension after its last dot (a
// name without one has none).
std::string_view picture_content_type_of_name(std::string_view name);

}  // namespace tavix::docx_detail
