#include "word/formats/document_writing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "word/docx/docx_reader.h"
#include "word/docx/docx_writer.h"
#include "word/docx/encrypted_package.h"
#include "word/docx/flat_opc.h"
#include "word/docx/wordml2003_writer.h"
#include "word/formats/document_reading.h"
#include "word/formats/entry_points.h"
#include "word/formats/file_access.h"
#include "word/json/doc_json_records.h"

namespace tavix {

namespace {

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::expected<std::string, std::string> docx_text(std::expected<std::string, DocxError> written) {
  if (!written) return std::unexpected(written.error().text());
  return std::move(*written);
}

std::expected<std::string, std::string> flat_opc(const word::Document& document) {
  auto parts = write_docx_parts(document, DocxKind::Docx);
  if (!parts) return std::unexpected(parts.error().text());
  std::vector<std::pair<std::string, std::string>> named;
  named.reserve(parts->size());
  for (auto& part : *parts) named.emplace_back(std::move(part.name), std::move(part.data));
  return write_flat_opc_parts(named);
}

}  // namespace

bool is_ooxml_word_extension(std::string_view extension) { return docx_kind_from_extension(extension).has_value(); }

bool is_ooxml_word_path(std::string_view path) {
  const auto ext = file_extension(path);
  return ext && is_ooxml_word_extension(*ext);
}

std::expected<std::string, std::string> encode_document_by_extension(std::string_view name,
                                                                     const word::Document& document,
                                                                     const SaveOptions& options) {
  const auto raw = file_extension(name);
  const std::string ext = raw ? lower_ascii(*raw) : std::string();
  if (ext == "json") return word::document_to_json(document);
  if (ext == "txt" || ext == "text") {
    auto text = export_by_extension(ext, document, options.markup && options.markup_comments);
    if (text) return std::move(*text);
  }
  if (auto kind = docx_kind_from_extension(ext)) return docx_text(write_docx(document, *kind));
  if (ext == "xml") return options.wordml2003 ? docx_text(write_wordml2003(document)) : flat_opc(document);
  if (!ext.empty()) {
    if (auto answer = export_by_extension(ext, document, options.markup)) return std::move(*answer);
  }
  return std::unexpected(std::string(name) + ": can't save as `." + ext + "`");
}

std::expected<std::string, std::string> encode_document(std::string_view name, const word::Document& document,
                                                        std::optional<std::string_view> password,
                                                        const SaveOptions& options) {
  auto bytes = encode_document_by_extension(name, document, options);
  if (!bytes) return bytes;
  if (password && is_ooxml_word_path(name)) {
    auto encrypted = encrypt_package(*bytes, *password);
    if (!encrypted) return std::unexpected(encrypted.error().text());
    return std::move(*encrypted);
  }
  return bytes;
}

std::expected<void, std::string> write_bytes_to_path(const std::string& path, std::string_view bytes) {
  if (auto refused = check_write_access(path)) return std::unexpected(*refused);
  const std::string temp = path + ".pvtmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(path + ": " + std::strerror(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string why = std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return std::unexpected(path + ": " + why);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(temp.c_str());
    return std::unexpected(path + ": " + why);
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(temp.c_str());
    return std::unexpected(path + ": " + why);
  }
  return {};
}

std::expected<void, std::string> save_document_to_path(const std::string& path, const word::Document& document,
                                                       std::optional<std::string_view> password,
                                                       const SaveOptions& options) {
  if (auto refused = check_write_access(path)) return std::unexpected(*refused);
  auto bytes = encode_document(path, document, password, options);
  if (!bytes) return std::unexpected(bytes.error());
  return write_bytes_to_path(path, *bytes);
}

}  // namespace tavix
