// Base64 of the standard alphabet (A-Z a-z 0-9 + /) with "=" padding.
//
// Used for picture bytes in the workbook's stored form and for the salts and
// digests of protection password hashes. The reader is lenient in the ways
// stored files need and strict about everything else: white space (tab, line
// feed, form feed, carriage return, space) and "=" are skipped wherever they
// stand, bits after the last whole byte are dropped, and any other character
// outside the alphabet ("-" and "_" of the URL alphabet included) makes the
// whole result absent.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

std::string bytes_to_base64(std::span<const uint8_t> bytes);
std::optional<std::vector<uint8_t>> bytes_from_base64(std::string_view text);

}  // namespace tavix
