// The letters the proofing checks and the typing corrections count by. The
// Unicode properties apply only from U+00AA (capitals from U+00C0), so that
// the signs of Latin-1 below them never count as letters.
#pragma once

namespace tavix::word::proof::text {

// An ASCII letter, or a character from U+00AA up with the Alphabetic
// property.
bool is_letter(char32_t c);
// A-Z, or from U+00C0 up Uppercase.
bool is_capital(char32_t c);
// a-z, or from U+00AA up Lowercase.
bool is_small(char32_t c);

}  // namespace tavix::word::proof::text
