/*
 * Strips namespace prefixes so that "m:math" and "math" compare as equal names.
 */
#include "word/formats/html/html_math.h"

namespace tavix::formats {

std::string_view local_name(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace tavix::formats
