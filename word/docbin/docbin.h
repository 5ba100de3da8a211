// The Word 97-2003 binary document reader: the bytes of a .doc file (a
// compound file with the WordDocument, table and Data streams) and an
// optional password in, a word-processing document out.
//
// Only the structures the text cannot do without (the streams, the file
// information block, the piece table, the style sheet, the bin tables and
// the encryption header) end a read with an error; anything else that is
// missing or damaged gives less: fewer styles, less formatting, a story
// without a table. Every count read from the file is capped before anything
// is allocated, and all stories together produce at most min(2 x the
// WordDocument stream's length, 64 Mi) characters. Nothing partial is ever
// returned: a read either gives the whole document or an error.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"

namespace tavix {

enum class DocbinErrorKind : std::uint8_t {
  NotCompoundFile,
  NotWordDocument,
  PasswordRequired,
  WrongPassword,
  Encrypted,
  LimitExceeded,
  Malformed,
};

struct DocbinError {
  DocbinErrorKind kind = DocbinErrorKind::Malformed;
  std::string text;

  static DocbinError not_compound(std::string t) { return {DocbinErrorKind::NotCompoundFile, std::move(t)}; }
  static DocbinError not_word(std::string t) { return {DocbinErrorKind::NotWordDocument, std::move(t)}; }
  static DocbinError limit(std::string t) { return {DocbinErrorKind::LimitExceeded, std::move(t)}; }
  static DocbinError malformed(std::string t) { return {DocbinErrorKind::Malformed, std::move(t)}; }
  static DocbinError encrypted(std::string t) { return {DocbinErrorKind::Encrypted, std::move(t)}; }
  static DocbinError password_required() { return {DocbinErrorKind::PasswordRequired, {}}; }
  static DocbinError wrong_password() { return {DocbinErrorKind::WrongPassword, {}}; }

  // "malformed document: empty Clx", "the password is incorrect", ...
  std::string fmt() const;
  bool operator==(const DocbinError&) const = default;
};

// The password is optional; an empty text counts as a password.
std::expected<word::Document, DocbinError> open_doc(std::span<const std::uint8_t> bytes,
                                                    std::optional<std::string_view> password);
// The same, with the warnings of the read (pictures dropped or stored in a
// form that cannot be drawn, each kind the first ten times) appended to
// `warnings` when it is given.
std::expected<word::Document, DocbinError> open_doc(std::span<const std::uint8_t> bytes,
                                                    std::optional<std::string_view> password,
                                                    std::vector<std::string>* warnings);
std::expected<word::Document, DocbinError> open_doc_without_password(std::span<const std::uint8_t> bytes);
// True when the bytes are a compound file whose WordDocument stream says it
// is protected with a password; every failure gives false.
bool is_encrypted_doc(std::span<const std::uint8_t> bytes);

}  // namespace tavix
