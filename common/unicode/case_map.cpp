/*
 * Maps case through ICU's UTF-16 routines and hands back UTF-8, either for one character without
 * its neighbours or for a whole text in context.
 */
#include "common/unicode/case_map.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <cstdint>

#include "common/text/utf8.h"

namespace tavix {

void append_full_case(std::string& out, char32_t c, bool upper) {
  if (c < 0x80) {
    const char b = static_cast<char>(c);
    out.push_back(upper ? (b >= 'a' && b <= 'z' ? char(b - 'a' + 'A') : b)
                        : (b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b));
    return;
  }
  UChar src[2];
  int32_t n = 0;
  // Two units hold any code up to U+10FFFF; U+10400 becomes D801 DC00.
  U16_APPEND_UNSAFE(src, n, static_cast<UChar32>(c));
  UChar dst[16];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t len =
      upper ? u_strToUpper(dst, 16, src, n, "", &status) : u_strToLower(dst, 16, src, n, "", &status);
  // Exactly 16 units only warns about the absent terminator, so that result is still used.
  if (U_FAILURE(status) || len > 16) {
    utf8::append(out, c);
    return;
  }
  for (int32_t i = 0; i < len;) {
    UChar32 m;
    U16_NEXT(dst, i, len, m);
    utf8::append(out, static_cast<char32_t>(m));
  }
}

std::string locale_lower(std::string_view text) {
  // ICU counts lengths in int32_t, so the text must be shorter than 2 GiB.
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toLower();
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace tavix
