/*
 * Maps UTF-8 text to lower or upper case through ICU, with the root locale so that the user's
 * language doesn't alter the result, which may differ in length from the input.
 */
#include "word/engine/detail/ribbon_text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tavix::word {

namespace {

icu::UnicodeString from_utf8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

}  // namespace

std::string unicode_lower(std::string_view text) {
  std::string out;
  from_utf8(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

std::string unicode_upper(std::string_view text) {
  std::string out;
  from_utf8(text).toUpper(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

}  // namespace tavix::word
