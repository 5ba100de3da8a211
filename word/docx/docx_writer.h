// The DOCX writer: a word-processing document written as an Office Open
// XML package (.docx, .docm, .dotx, .dotm).
//
// A write first builds the ordered list of package parts (the main
// document with its stories, then headers and footers, notes, comments,
// styles, numbering, settings, theme, media, the parts kept from the
// opened file, the macro project, the document properties), with the
// relationship parts and "[Content_Types].xml" in front, and then packs
// that list into one ZIP archive: entries in list order, pictures stored
// and everything else deflated at level 6, every entry dated 1980-01-01
// with the permissions 0644, so two writes of one document give the same
// bytes. The document is only read.
//
// Nothing in a write fails on content: what cannot be written is left out.
// The only error is the archive writer's.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "word/doc/document.h"
#include "word/docx/docx_error.h"
#include "word/docx/docx_reader.h"

namespace tavix {

struct WrittenPart {
  std::string name;  // without a leading "/"
  std::string data;
};

// The main content type of "word/document.xml" for a kind.
std::string_view docx_main_content_type(DocxKind kind);

// The ordered part list (the Flat OPC and Word 2003 writers take it).
// `warnings`, when given, receives what was left out and why ("docx: ...").
std::expected<std::vector<WrittenPart>, DocxError> write_docx_parts(const word::Document& document, DocxKind kind,
                                                                    std::vector<std::string>* warnings = nullptr);
// The archive bytes.
std::expected<std::string, DocxError> write_docx(const word::Document& document, DocxKind kind,
                                                 std::vector<std::string>* warnings = nullptr);
// A copy the program keeps for itself (a recovery copy), to be read back as
// the document was: every name and date it holds stays, whatever its
// settings ask of the files it is saved to, and the settings part still
// asks it. A plain document.
std::expected<std::string, DocxError> write_docx_whole(const word::Document& document);
// The application's export of a page: always a plain document.
std::expected<std::string, DocxError> write_docx_for_app(const word::Document& document);

}  // namespace tavix
