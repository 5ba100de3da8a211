/*
 * Finds the content type of a picture by a linear search of a small extension table, falling back
 * to a generic binary type, so a lookup has no failure case. The lookup by name cuts out the
 * extension and delegates to the lookup by extension.
 */
#include "word/docx/detail/package/picture_types.h"

#include "word/docx/detail/unicode.h"

namespace tavix::docx_detail {

namespace {

struct PictureType {
  std::string_view extension, content_type;
};
constexpr PictureType kPictureTypes[] = {
    {"png", "image/png"},     {"jpg", "image/jpeg"},    {"jpe", "image/jpeg"},   {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},     {"bmp", "image/bmp"},     {"tif", "image/tiff"},   {"tiff", "image/tiff"},
    {"svg", "image/svg+xml"}, {"emf", "image/x-emf"},   {"wmf", "image/x-wmf"},  {"ico", "image/x-icon"},
    {"webp", "image/webp"}};

}  // namespace

std::string_view picture_content_type(std::string_view extension) {
  for (const PictureType& t : kPictureTypes)
    if (equals_ignore_ascii_case(t.extension, extension)) return t.content_type;
  return "application/octet-stream";
}

std::string_view picture_content_type_of_name(std::string_view name) {
  // A trailing dot, as in "image.", leaves an empty extension, which matches no row.
  const std::size_t dot = name.rfind('.');
  return picture_content_type(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
}

}  // namespace tavix::docx_detail
