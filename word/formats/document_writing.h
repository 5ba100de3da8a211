// A document turned into the bytes of a file whose format follows the target
// name's extension, encrypted when a password goes with an OOXML Word file,
// and written through the file-access policy by a safe replacement (a
// temporary file in the target's folder renamed over the old one, so that a
// failed save leaves the old file whole). Every failure is one English text.
//
// Road of a save: access check -> encode_document (encode_document_by_extension,
// then encryption) -> write_bytes_to_path.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "word/doc/document.h"

namespace tavix {

struct SaveOptions {
  bool markup = false;           // exports show the review markup
  bool markup_comments = false;  // and the comments; counts only with `markup`
  bool wordml2003 = false;       // a ".xml" target is WordprocessingML 2003, not Flat OPC
};

std::expected<void, std::string> save_document_to_path(const std::string& path, const word::Document& document,
                                                       std::optional<std::string_view> password,
                                                       const SaveOptions& options);
std::expected<std::string, std::string> encode_document(std::string_view name, const word::Document& document,
                                                        std::optional<std::string_view> password,
                                                        const SaveOptions& options);
// "{name}: can't save as `.{ext}`" when no writer takes the extension.
std::expected<std::string, std::string> encode_document_by_extension(std::string_view name,
                                                                     const word::Document& document,
                                                                     const SaveOptions& options);
std::expected<void, std::string> write_bytes_to_path(const std::string& path, std::string_view bytes);

// "docx", "docm", "dotx", "dotm" in any ASCII letter case.
bool is_ooxml_word_path(std::string_view path);
bool is_ooxml_word_extension(std::string_view extension);

}  // namespace tavix
