#include "word/formats/entry_points.h"

#include "word/formats/comments/comments_section.h"
#include "word/formats/flow_convert.h"
#include "word/formats/html/html_reader.h"
#include "word/formats/html/html_writer.h"
#include "word/formats/latex/latex_reader.h"
#include "word/formats/latex/latex_writer.h"
#include "word/formats/markdown/markdown_reader.h"
#include "word/formats/markdown/markdown_writer.h"
#include "word/formats/mathml/mathml_document.h"
#include "word/formats/odt/odt.h"
#include "word/formats/plain_text.h"
#include "word/formats/rtf/rtf_reader.h"
#include "word/formats/rtf/rtf_writer.h"
#include "word/formats/text_decoding.h"

namespace tavix {

std::string normalize_extension(std::string_view extension) {
  while (extension.starts_with('.')) extension.remove_prefix(1);
  std::string out(extension);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

namespace {

bool is_text_extension(std::string_view ext) { return ext == "txt" || ext == "text"; }
bool is_markdown_extension(std::string_view ext) { return ext == "md" || ext == "markdown"; }
bool is_html_extension(std::string_view ext) { return ext == "htm" || ext == "html" || ext == "xhtml"; }
bool is_odt_extension(std::string_view ext) { return ext == "odt" || ext == "fodt"; }
bool is_latex_extension(std::string_view ext) { return ext == "tex" || ext == "ltx" || ext == "latex"; }

// The document's language tag (its default character language), else "en".
std::string document_language(const word::Document& document) {
  const auto& lang = document.styles->default_chr.lang;
  return lang && !lang->empty() ? *lang : std::string("en");
}

word::Document finished(word::Document document) {
  document.ensure_trailing_paragraph();
  return document;
}

}  // namespace

ExportAnswer write_by_extension(std::string_view extension, const word::Document& document) {
  const std::string ext = normalize_extension(extension);
  if (is_text_extension(ext)) return formats::document_to_plain_text(document);
  if (is_markdown_extension(ext)) return formats::write_markdown(document);
  if (ext == "rtf") return formats::write_rtf(document);
  if (is_html_extension(ext)) {
    return formats::write_html(formats::flow_from_document(document, false), document_language(document));
  }
  if (ext == "odt") return formats::write_odt(document);
  if (ext == "fodt") return formats::write_flat_odt(document);
  if (is_latex_extension(ext)) return formats::write_latex(document);
  if (ext == "mml") return formats::write_mathml_document(document);
  return std::nullopt;
}

ExportAnswer export_by_extension(std::string_view extension, const word::Document& document, bool markup) {
  ExportAnswer written = write_by_extension(extension, document);
  if (!markup || !written || !*written) return written;
  return formats::append_comments_section(std::move(**written), normalize_extension(extension), document);
}

ImportAnswer import_by_extension(std::string_view extension, std::string_view bytes) {
  const std::string ext = normalize_extension(extension);
  if (is_text_extension(ext)) return finished(formats::document_from_text_bytes(bytes));
  if (ext == "rtf") {
    auto document = formats::read_rtf(bytes);
    if (!document) return std::unexpected(std::move(document.error()));
    return finished(std::move(*document));
  }
  if (is_markdown_extension(ext)) return finished(formats::read_markdown(formats::decode_text_bytes(bytes)));
  if (is_html_extension(ext)) {
    return finished(formats::document_from_flow_default(formats::read_html_flow(formats::decode_html_bytes(bytes))));
  }
  if (is_odt_extension(ext)) {
    auto doc = formats::read_odt(bytes);
    if (!doc) return std::unexpected(std::move(doc.error()));
    return finished(std::move(*doc));
  }
  if (is_latex_extension(ext)) {
    auto doc = formats::read_latex(bytes);
    if (!doc) return std::unexpected(std::move(doc.error()));
    return finished(std::move(*doc));
  }
  if (ext == "mml") {
    auto doc = formats::read_mathml_document(bytes);
    if (!doc) return std::unexpected(std::move(doc.error()));
    return finished(std::move(*doc));
  }
  return std::nullopt;
}

ImportAnswer import_by_extension_with_section(std::string_view extension, std::string_view bytes,
                                              const word::SectionProps& section) {
  const std::string ext = normalize_extension(extension);
  if (is_text_extension(ext)) return finished(formats::document_from_text_bytes_with_section(bytes, section));
  if (is_markdown_extension(ext)) {
    return finished(formats::read_markdown_with_section(formats::decode_text_bytes(bytes), section));
  }
  if (is_html_extension(ext)) return finished(formats::read_html(formats::decode_html_bytes(bytes), {}, section));
  return import_by_extension(ext, bytes);
}

std::string write_html_clipboard(const word::Document& document) { return formats::write_html_fragment(document); }

std::optional<float> css_length_to_points(std::string_view text) { return formats::parse_css_length(text); }

}  // namespace tavix
