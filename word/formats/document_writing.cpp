/*
 * Picks a writer from the target name's extension, encrypts the result where a password applies,
 * and replaces the file on disk. Control runs from save_document_to_path through encode_document
 * to encode_document_by_extension, and the bytes come back the same way before write_bytes_to_path
 * stores them. No state is kept between calls, and an error stops the save before the disk is
 * touched.
 */
#include "word/formats/document_writing.h"

#include "common/files/files.h"
#include "word/docx/docx_writer.h"
#include "word/docx/encrypted_package.h"
#include "word/formats/document_reading.h"
#include "word/formats/file_access.h"
#include "word/formats/formats.h"
#include "common/text/ascii.h"

namespace tavix {

bool is_ooxml_word_extension(std::string_view extension) { return docx_kind_from_extension(extension).has_value(); }

bool is_ooxml_word_path(std::string_view path) {
  const auto ext = file_extension(path);
  return ext && is_ooxml_word_extension(*ext);
}

std::expected<std::string, std::string> encode_document_by_extension(std::string_view name,
                                                                     const word::Document& document,
                                                                     const SaveOptions& options) {
  const auto raw = file_extension(name);
  // Lower-cased once for the lookup, the writer and the message: "Notes.RTF" is looked up as
  // "rtf". A name without an extension is looked up as the empty string.
  const std::string ext = raw ? ascii::lowered(*raw) : std::string();
  if (const DocumentFormat* format = format_for_extension(ext); format != nullptr && format->write != nullptr) {
    // An empty answer means the writer declines this extension and falls through to the error
    // below; a writer's own failure travels inside the answer.
    if (auto answer = format->write(ext, document, options)) return std::move(*answer);
  }
  return std::unexpected(std::string(name) + ": can't save as `." + ext + "`");
}

std::expected<std::string, std::string> encode_document(std::string_view name, const word::Document& document,
                                                        std::optional<std::string_view> password,
                                                        const SaveOptions& options) {
  auto bytes = encode_document_by_extension(name, document, options);
  if (!bytes) return bytes;
  // For other extensions the password is not used and the encoded bytes are returned as they are.
  if (password && is_ooxml_word_path(name)) {
    auto encrypted = encrypt_package(*bytes, *password);
    if (!encrypted) return std::unexpected(encrypted.error().text());
    return std::move(*encrypted);
  }
  return bytes;
}

std::expected<void, std::string> write_bytes_to_path(const std::string& path, std::string_view bytes) {
  if (auto refused = check_write_access(path)) return std::unexpected(*refused);
  return files::replace_file(path, bytes, ".pvtmp");
}

std::expected<void, std::string> save_document_to_path(const std::string& path, const word::Document& document,
                                                       std::optional<std::string_view> password,
                                                       const SaveOptions& options) {
  // Asked before encoding, so a refused path costs no work; write_bytes_to_path asks again because
  // it can be called by itself.
  if (auto refused = check_write_access(path)) return std::unexpected(*refused);
  auto bytes = encode_document(path, document, password, options);
  if (!bytes) return std::unexpected(bytes.error());
  return write_bytes_to_path(path, *bytes);
}

}  // namespace tavix
