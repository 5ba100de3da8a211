#include "word/formats/document_reading.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "word/docx/docx_reader.h"
#include "word/docx/encrypted_package.h"
#include "word/docx/flat_opc.h"
#include "word/docx/wml2003_reader.h"
#include "word/docbin/docbin.h"

namespace tavix {

namespace {

constexpr std::string_view kPasswordRequired = "this document is protected with a password";
constexpr std::string_view kWrongPassword = "the password is incorrect";

bool starts(std::string_view bytes, std::string_view magic) { return bytes.size() >= magic.size() && bytes.starts_with(magic); }
bool is_zip(std::string_view b) { return starts(b, std::string_view("PK\x03\x04", 4)); }
bool is_ole(std::string_view b) { return starts(b, std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)); }
bool is_rtf(std::string_view b) { return b.size() >= 5 && b.starts_with("{\\rtf"); }

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string with_name(std::string_view name, std::string_view text) {
  return std::string(name) + ": " + std::string(text);
}

void finish(word::Document& doc) { doc.ensure_trailing_paragraph(); }

std::expected<ReadDocument, std::string> plain_text(std::string_view bytes) {
  ReadDocument out;
  std::string_view text = bytes;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  out.document = word::Document::from_plain_text(text);
  finish(out.document);
  return out;
}

// A Word 97-2003 binary document; the password messages stand alone, as
// the callers look for them.
std::expected<ReadDocument, std::string> word_97(std::string_view name, std::string_view bytes,
                                                 std::optional<std::string_view> password) {
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  const bool encrypted = is_encrypted_doc(data);
  auto doc = open_doc(data, password);
  if (!doc) {
    const auto kind = doc.error().kind;
    if (kind == DocbinErrorKind::PasswordRequired || kind == DocbinErrorKind::WrongPassword) {
      return std::unexpected(doc.error().fmt());
    }
    return std::unexpected(with_name(name, doc.error().fmt()));
  }
  ReadDocument out{std::move(*doc), encrypted};
  finish(out.document);
  return out;
}

// A WordprocessingML 2003 file, through the package it stands for.
std::expected<ReadDocument, std::string> word_2003(std::string_view name, std::string_view bytes) {
  if (bytes.size() > kMaxWordXmlBytes) return std::unexpected(with_name(name, "limit exceeded: XML file of " + std::to_string(bytes.size()) + " bytes"));
  auto package = wordml2003_to_package(bytes);
  if (!package) return std::unexpected(with_name(name, package.error().text()));
  auto doc = read_docx_package(*package);
  if (!doc) return std::unexpected(with_name(name, doc.error().text()));
  ReadDocument out{std::move(*doc), false};
  finish(out.document);
  return out;
}

std::expected<ReadDocument, std::string> sniff_and_read(std::string_view name, const std::string& ext,
                                                        std::string_view bytes,
                                                        std::optional<std::string_view> password) {
  if (is_ole(bytes)) {
    if (is_encrypted_package(bytes)) {
      auto doc = open_docx_with_password(bytes, password);
      if (!doc) return std::unexpected(doc.error().text());
      ReadDocument out{std::move(*doc), true};
      finish(out.document);
      return out;
    }
    return word_97(name, bytes, password);
  }
  if (is_zip(bytes)) {
    auto doc = open_docx(bytes);
    if (!doc) return std::unexpected(std::string(name) + ": not a document Pennavelo can open (" + doc.error().text() + ")");
    ReadDocument out{std::move(*doc), false};
    finish(out.document);
    return out;
  }
  if (is_rtf(bytes)) {
    // No RTF reader stands behind this road yet.
    return std::unexpected(std::string(name) + ": unsupported format `." + (ext.empty() ? std::string("rtf") : ext) +
                           "` (not a document or text file)");
  }
  if (sniff_word_xml(bytes.substr(0, 1 << 20)) == WordXmlKind::WordprocessingMl2003) return word_2003(name, bytes);
  if (looks_like_word_xml(bytes)) {
    auto doc = open_word_xml(bytes);
    if (!doc) return std::unexpected(with_name(name, doc.error().text()));
    ReadDocument out{std::move(*doc), false};
    finish(out.document);
    return out;
  }
  static constexpr std::string_view word_exts[] = {"doc", "dot", "rtf", "docx", "docm", "dotx", "dotm"};
  bool word_ext = false;
  for (auto e : word_exts) word_ext = word_ext || ext == e;
  if (word_ext && looks_like_html(bytes)) return std::unexpected(std::string(name) + ": can't open web pages");
  if (looks_like_text(bytes)) return plain_text(bytes);
  if (!ext.empty()) {
    return std::unexpected(std::string(name) + ": unsupported format `." + ext + "` (not a document or text file)");
  }
  return std::unexpected(std::string(name) + ": not a document or text file Pennavelo can open");
}

}  // namespace

std::optional<std::string> file_extension(std::string_view name) {
  const auto slash = name.find_last_of("/\\");
  std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const auto dot = file.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == file.size()) return std::nullopt;
  return std::string(file.substr(dot + 1));
}

bool is_password_required_error(std::string_view text) { return text.find(kPasswordRequired) != std::string_view::npos; }

bool looks_like_word_xml(std::string_view bytes) { return sniff_word_xml(bytes.substr(0, 1 << 20)) != WordXmlKind::Other; }

bool looks_like_html(std::string_view bytes) {
  std::string head = lower_ascii(bytes.substr(0, 4096));
  return head.find("<html") != std::string::npos || head.find("<!doctype html") != std::string::npos;
}

bool looks_like_text(std::string_view bytes) {
  std::string_view head = bytes.substr(0, 65536);
  for (unsigned char c : head) {
    if (c == 0) return false;
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
  }
  return true;
}

std::expected<ReadDocument, std::string> read_document_data(std::string_view name, std::string_view bytes,
                                                            std::optional<std::string_view> password) {
  const auto raw_ext = file_extension(name);
  const std::string ext = raw_ext ? lower_ascii(*raw_ext) : std::string();
  if (ext.empty()) return sniff_and_read(name, ext, bytes, password);
  const bool ooxml = ext == "docx" || ext == "docm" || ext == "dotx" || ext == "dotm";
  if (ooxml || ext == "doc" || ext == "dot") {
    if (is_encrypted_package(bytes)) {
      auto doc = open_docx_with_password(bytes, password);
      if (!doc) return std::unexpected(doc.error().text());
      ReadDocument out{std::move(*doc), true};
      finish(out.document);
      return out;
    }
    const bool expected = ooxml ? is_zip(bytes) : is_ole(bytes);
    if (expected && ooxml) {
      auto doc = open_docx(bytes);
      if (!doc) return std::unexpected(with_name(name, doc.error().text()));
      ReadDocument out{std::move(*doc), false};
      finish(out.document);
      return out;
    }
    return sniff_and_read(name, ext, bytes, password);
  }
  if (ext == "txt" || ext == "text") return plain_text(bytes);
  if (ext == "xml") return sniff_and_read(name, ext, bytes, password);
  return sniff_and_read(name, ext, bytes, password);
}

std::expected<word::Document, std::string> read_document_data_default(std::string_view name,
                                                                      std::string_view bytes) {
  auto read = read_document_data(name, bytes, std::nullopt);
  if (!read) return std::unexpected(read.error());
  return std::move(read->document);
}

std::expected<ReadDocument, std::string> open_document_file(const std::string& path,
                                                            std::optional<std::string_view> password) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::unexpected(path + ": " + std::strerror(errno));
  if (static_cast<uint64_t>(info.st_size) > kMaxDocumentFileBytes) {
    return std::unexpected(path + ": file is larger than 2 GB");
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::unexpected(path + ": " + std::strerror(errno));
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(info.st_size));
  const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return std::unexpected(path + ": read error");
  bytes.resize(got);
  return read_document_data(path, bytes, password);
}

}  // namespace tavix
