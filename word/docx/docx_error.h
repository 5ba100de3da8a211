// The error of the Word package code: a kind and, for most kinds, a
// detail. What the user sees is `text()`.
#pragma once

#include <cstdint>
#include <string>

namespace tavix {

enum class DocxErrorKind : uint8_t {
  InvalidZip,
  MissingPart,
  MalformedXml,
  LimitExceeded,
  NotWordDocument,
  NotWordXml,
  PasswordRequired,
  WrongPassword,
  Encrypted,
};

struct DocxError {
  DocxErrorKind kind = DocxErrorKind::MalformedXml;
  std::string detail;

  static DocxError invalid_zip(std::string d) { return {DocxErrorKind::InvalidZip, std::move(d)}; }
  static DocxError missing_part(std::string d) { return {DocxErrorKind::MissingPart, std::move(d)}; }
  static DocxError malformed_xml(std::string d) { return {DocxErrorKind::MalformedXml, std::move(d)}; }
  static DocxError limit_exceeded(std::string d) { return {DocxErrorKind::LimitExceeded, std::move(d)}; }
  static DocxError not_word_document(std::string d) { return {DocxErrorKind::NotWordDocument, std::move(d)}; }
  static DocxError encrypted(std::string d) { return {DocxErrorKind::Encrypted, std::move(d)}; }

  // The display text: "malformed XML: no root element" and the like.
  std::string text() const;

  bool operator==(const DocxError&) const = default;
};

}  // namespace tavix
