// The converters' two doors, chosen by a file-name extension: a document
// becomes the bytes of a file (export), the bytes of a file become a new
// document (import). The DOCX family, Word 97-2003 files, Word XML packages,
// the JSON form and PDF are handled by the reading and writing dispatch of
// this library (document_reading.h, document_writing.h); every other
// extension comes here. The entries keep no state and add no messages of
// their own: an absent answer means "unsupported", and the caller words it.
//
// Extensions are normalised first (`normalize_extension`): every leading "."
// removed, ASCII letters lower-cased, every other byte kept.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "word/doc/document.h"
#include "word/doc/section_props.h"

namespace tavix {

using ExportAnswer = std::optional<std::expected<std::string, std::string>>;
using ImportAnswer = std::optional<std::expected<word::Document, std::string>>;

std::string normalize_extension(std::string_view extension);

// With `markup`, the document's comments are appended after the content of
// Markdown, HTML and plain-text output.
ExportAnswer export_by_extension(std::string_view extension, const word::Document& document, bool markup);
ExportAnswer write_by_extension(std::string_view extension, const word::Document& document);

// The formats without a page setup of their own (text, Markdown, HTML) give
// the body a copy of `section`.
ImportAnswer import_by_extension_with_section(std::string_view extension, std::string_view bytes,
                                              const word::SectionProps& section);
ImportAnswer import_by_extension(std::string_view extension, std::string_view bytes);

// The clipboard's HTML form of a document: "<meta charset="utf-8">" and the
// blocks' HTML, no page around them.
std::string write_html_clipboard(const word::Document& document);
// Points from a CSS length, as the HTML reader reads them; none when the
// number is unreadable.
std::optional<float> css_length_to_points(std::string_view text);

}  // namespace tavix
