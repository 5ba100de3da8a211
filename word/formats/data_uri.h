// Pictures inside text formats: MIME types of picture format words,
// "data:" addresses (RFC 2397) with base64 (RFC 4648) read leniently, and
// percent-decoding. Pure functions; failures are absent results.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::formats {

// "image/png", "image/jpeg" ("jpg", "jpeg"), "image/gif", "image/bmp",
// "image/svg+xml", "image/x-icon", "image/webp"; exact case, anything else
// "application/octet-stream".
std::string_view mime_type_for_extension(std::string_view word);

// The bytes of a "data:" address: base64 when the header ends ";base64",
// else percent-decoded. None when it is not one.
std::optional<std::vector<std::uint8_t>> decode_data_uri(std::string_view text);
// Standard and URL-safe symbols, white space skipped, the first "=" ends the
// input; any other byte gives none.
std::optional<std::vector<std::uint8_t>> decode_base64_payload(std::string_view text);
// Every base64 "data" argument of the word engine: standard and URL-safe
// symbols mixed freely; tab, line feed, carriage return, space and "="
// skipped wherever they stand; any other byte (form feed included) gives
// none. Leftover bits at the end are dropped.
std::optional<std::vector<std::uint8_t>> decode_base64_lenient(std::string_view text);
std::string encode_base64(const std::uint8_t* data, std::size_t size);
inline std::string encode_base64(const std::vector<std::uint8_t>& bytes) { return encode_base64(bytes.data(), bytes.size()); }
// "%XX" escapes replaced by their bytes; everything else copied.
std::string percent_decode(std::string_view text);

}  // namespace tavix::formats
