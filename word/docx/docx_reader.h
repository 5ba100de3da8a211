// The doors into the DOCX reader: a DOCX, DOCM, DOTX or DOTM file (also a
// password-encrypted one), a Flat OPC file, or an OPC package already
// opened into a part map, read into a new word-processing document.
//
// The reader fails only on the main document part (missing, malformed, or
// a root other than w:document) and on the container itself; every other
// part is optional, and one that cannot be read is skipped with a warning
// ("docx: ignoring unreadable styles: ..."). Every repetition is bounded,
// so hostile files cost bounded time and memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/docx/docx_error.h"
#include "word/docx/package.h"

namespace tavix {

enum class DocxKind : uint8_t { Docx = 0, Docm = 1, Dotx = 2, Dotm = 3 };

// "docx", "docm", "dotx", "dotm" in any ASCII case; the dot is not part of
// the extension.
std::optional<DocxKind> docx_kind_from_extension(std::string_view extension);

// What a read reports besides the document: the warnings it logged, each
// beginning with "docx: ".
struct DocxReadLog {
  std::vector<std::string> warnings;
};

// How a read may use the machine; the document read is the same whatever
// it says.
struct DocxReadOptions {
  // Threads for the main part's body: 0 the usable cores the machine's
  // load leaves idle, 1 one pass.
  std::size_t threads = 0;
};

inline constexpr uint64_t kMaxWordXmlBytes = uint64_t(1) << 30;

std::expected<word::Document, DocxError> open_docx(std::string_view bytes, DocxReadLog* log = nullptr,
                                                   const DocxReadOptions& options = {});
std::expected<word::Document, DocxError> open_docx_with_password(std::string_view bytes,
                                                                 std::optional<std::string_view> password,
                                                                 DocxReadLog* log = nullptr,
                                                                 const DocxReadOptions& options = {});
// A Flat OPC file (the whole package as one XML document).
std::expected<word::Document, DocxError> open_word_xml(std::string_view bytes, DocxReadLog* log = nullptr);
// The main reading flow over a part map; the package is only read.
std::expected<word::Document, DocxError> read_docx_package(const Package& package, DocxReadLog* log = nullptr,
                                                           const DocxReadOptions& options = {});

}  // namespace tavix
