// Bytes into text without ever failing, and the test whether bytes are text
// at all. The result is always valid UTF-8: malformed input becomes U+FFFD.
//
// `decode_text_bytes` guesses: a byte-order mark, then UTF-16 by the zero
// bytes of the first 512 bytes, then UTF-8, and last a character-set
// detector over the first 1 MiB (Windows-1252 through the document model's
// own table). `decode_with_label` uses the encoding a label names (labels of
// the WHATWG Encoding Standard), a byte-order mark taking precedence.
// `looks_like_text` samples the first 64 KiB.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavix::formats {

enum class Utf16Order { Little, Big, Neither };

inline constexpr std::size_t kUtf16SniffBytes = 512;
inline constexpr std::size_t kTextSniffBytes = 65536;
inline constexpr std::size_t kCharsetDetectBytes = 1048576;

std::string decode_text_bytes(std::string_view bytes);
std::optional<std::string> decode_with_label(std::string_view bytes, std::string_view label);
bool looks_like_text(std::string_view bytes);
Utf16Order guess_utf16_byte_order(std::string_view bytes);
std::string decode_utf16_bytes(std::string_view bytes, bool little_endian);
std::string decode_legacy_bytes(std::string_view bytes);

// The canonical WHATWG name of the encoding a label names ("utf-8",
// "windows-1252", "shift_jis", ...): the label trimmed and compared without
// ASCII case; none for a label that names nothing.
std::optional<std::string_view> encoding_for_label(std::string_view label);

// UTF-8 as it is when valid, else with every malformed byte as U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

}  // namespace tavix::formats
