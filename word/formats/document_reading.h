// A document file, or a buffer of bytes with the name it came from, read
// into the word-processing model: the extension and the first bytes choose
// the reader, the password goes to the readers that decrypt, and every
// failure is one English text naming the file.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "word/doc/document.h"

namespace tavix {

struct ReadDocument {
  word::Document document;
  bool encrypted = false;  // opened from an encrypted package with the password
};

inline constexpr uint64_t kMaxDocumentFileBytes = uint64_t(1) << 31;

std::expected<ReadDocument, std::string> open_document_file(const std::string& path,
                                                            std::optional<std::string_view> password);
std::expected<ReadDocument, std::string> read_document_data(std::string_view name, std::string_view bytes,
                                                            std::optional<std::string_view> password);
std::expected<word::Document, std::string> read_document_data_default(std::string_view name,
                                                                      std::string_view bytes);
bool is_password_required_error(std::string_view text);
bool looks_like_word_xml(std::string_view bytes);
bool looks_like_html(std::string_view bytes);
// The text after the last "." of the file name (after the last "/" or
// "\"); none when there is no dot or the name ends with one.
std::optional<std::string> file_extension(std::string_view name);

}  // namespace tavix
