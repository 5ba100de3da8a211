/*
 * Adapts the text-like formats' readers and writers to one pair of function signatures and calls
 * them through the converter that an extension selects. An export looks up the converter, hands it
 * the normalised extension and may append a comments section. An import passes bytes and an
 * optional page setup to the converter, then fits pictures and completes the body. Absence of a
 * converter is kept apart from a failed conversion at each step: the outer optional tells the
 * first, the inner expected the second.
 */
#include "word/formats/entry_points.h"

#include "word/formats/comments/comments_section.h"
#include "word/formats/detail/converters.h"
#include "word/formats/flow_convert.h"
#include "word/formats/html/html_reader.h"
#include "word/formats/html/html_writer.h"
#include "word/formats/latex/latex_reader.h"
#include "word/formats/latex/latex_writer.h"
#include "word/formats/markdown/markdown_reader.h"
#include "word/formats/markdown/markdown_writer.h"
#include "word/formats/mathml/mathml_document.h"
#include "word/formats/odt/odt.h"
#include "word/formats/picture_fit.h"
#include "word/formats/plain_text.h"
#include "word/formats/rtf/rtf_reader.h"
#include "word/formats/rtf/rtf_writer.h"
#include "word/formats/formats.h"
#include "word/formats/text_decoding.h"
#include "common/text/ascii.h"

namespace tavix {

// "..FODT" becomes "fodt"; a dot further in stays, so ".tar.gz" becomes "tar.gz".
std::string normalize_extension(std::string_view extension) {
  while (extension.starts_with('.')) extension.remove_prefix(1);
  return ascii::lowered(extension);
}

namespace formats {

namespace {

using Imported = std::expected<word::Document, std::string>;
using Exported = std::expected<std::string, std::string>;

// The document's language tag (its default character language), else "en".
std::string document_language(const word::Document& document) {
  // A tag that is present but empty counts as missing, so the HTML writer gets "en" instead of an
  // empty language.
  const auto& lang = document.styles->default_chr.lang;
  return lang && !lang->empty() ? *lang : std::string("en");
}

Imported import_odt(std::string_view bytes, const word::SectionProps*) { return read_odt(bytes); }
// The comparison is exact, so it relies on write_by_extension passing the normalised extension;
// "FODT" unnormalised would be written in the other ODT form.
Exported export_odt(std::string_view extension, const word::Document& document) {
  return extension == "fodt" ? write_flat_odt(document) : write_odt(document);
}

Imported import_rtf(std::string_view bytes, const word::SectionProps*) { return read_rtf(bytes); }
Exported export_rtf(std::string_view, const word::Document& document) { return write_rtf(document); }

Imported import_html(std::string_view bytes, const word::SectionProps* section) {
  if (section != nullptr) return read_html(decode_html_bytes(bytes), {}, *section);
  // Without a page setup of the caller's (clipboard HTML pasted in the
  // editor comes this way): the paste reading.
  return read_html_paste(decode_html_bytes(bytes));
}
Exported export_html(std::string_view, const word::Document& document) {
  // With `false` the flow leaves out deleted text, notes and comment marks; comments reach the
  // HTML through export_by_extension when markup is wanted.
  return write_html(flow_from_document(document, false), document_language(document));
}

Imported import_markdown(std::string_view bytes, const word::SectionProps* section) {
  if (section != nullptr) return read_markdown_with_section(decode_text_bytes(bytes), *section);
  return read_markdown(decode_text_bytes(bytes));
}
Exported export_markdown(std::string_view, const word::Document& document) { return write_markdown(document); }

Imported import_latex(std::string_view bytes, const word::SectionProps*) { return read_latex(bytes); }
Exported export_latex(std::string_view, const word::Document& document) { return write_latex(document); }

Imported import_mathml(std::string_view bytes, const word::SectionProps*) { return read_mathml_document(bytes); }
Exported export_mathml(std::string_view, const word::Document& document) { return write_mathml_document(document); }

Imported import_text(std::string_view bytes, const word::SectionProps* section) {
  if (section != nullptr) return document_from_text_bytes_with_section(bytes, *section);
  return document_from_text_bytes(bytes);
}
Exported export_text(std::string_view, const word::Document& document) { return document_to_plain_text(document); }

}  // namespace

// In each pair the reader comes first and the writer second. All share the same two signatures,
// which is why readers that take no page setup still have an unused section parameter.
const FormatConverter kOdtConverter{import_odt, export_odt};
const FormatConverter kRtfConverter{import_rtf, export_rtf};
const FormatConverter kHtmlConverter{import_html, export_html};
const FormatConverter kMarkdownConverter{import_markdown, export_markdown};
const FormatConverter kLatexConverter{import_latex, export_latex};
const FormatConverter kMathMlConverter{import_mathml, export_mathml};
const FormatConverter kTextConverter{import_text, export_text};

}  // namespace formats

namespace {

// The converter of the format the extension names; none for the formats
// this library reads and writes itself, and for every other extension.
const FormatConverter* converter_for(std::string_view extension) {
  // Null stands for two cases, an unknown extension and a known format without a converter;
  // callers turn both into an absent answer.
  const DocumentFormat* format = format_for_extension(extension);
  return format != nullptr ? format->converter : nullptr;
}

// A converter sizes a picture by its pixels or the size the file gives; on
// the page it is never wider than the text.
ImportAnswer imported(std::expected<word::Document, std::string> document) {
  // The error is returned inside a present answer, so the caller can tell a file that failed to
  // read from an unsupported extension.
  if (!document) return std::unexpected(std::move(document.error()));
  fit_inline_pictures_to_text_width(*document);
  document->ensure_trailing_paragraph();
  return std::move(*document);
}

}  // namespace

ExportAnswer write_by_extension(std::string_view extension, const word::Document& document) {
  const FormatConverter* converter = converter_for(extension);
  if (converter == nullptr) return std::nullopt;
  // The extension is normalised here because the export functions compare it as plain text.
  return converter->export_document(normalize_extension(extension), document);
}

ExportAnswer export_by_extension(std::string_view extension, const word::Document& document, bool markup) {
  ExportAnswer written = write_by_extension(extension, document);
  // Two layers are tested in order, first that a converter existed, then that it succeeded. Only
  // then may `**written` below be taken; unsupported and failed results go back unchanged.
  if (!markup || !written || !*written) return written;
  return formats::append_comments_section(std::move(**written), normalize_extension(extension), document);
}

ImportAnswer import_by_extension(std::string_view extension, std::string_view bytes) {
  const FormatConverter* converter = converter_for(extension);
  if (converter == nullptr) return std::nullopt;
  // A null section tells the reader that the caller has no page setup: HTML then takes the paste
  // reading, and text and Markdown use their readers without a section.
  return imported(converter->import_bytes(bytes, nullptr));
}

ImportAnswer import_by_extension_with_section(std::string_view extension, std::string_view bytes,
                                              const word::SectionProps& section) {
  const FormatConverter* converter = converter_for(extension);
  if (converter == nullptr) return std::nullopt;
  // The section is lent by pointer for the length of this call; the ODT, RTF, LaTeX and MathML
  // converters ignore it.
  return imported(converter->import_bytes(bytes, &section));
}

std::string write_html_clipboard(const word::Document& document) { return formats::write_html_fragment(document); }

std::optional<float> css_length_to_points(std::string_view text) { return formats::parse_css_length(text); }

}  // namespace tavix
