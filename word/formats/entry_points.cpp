#include "word/formats/entry_points.h"

namespace tavix {

std::string normalize_extension(std::string_view extension) {
  while (extension.starts_with('.')) extension.remove_prefix(1);
  std::string out(extension);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// No converter is registered yet: every extension is unsupported.
ExportAnswer write_by_extension(std::string_view, const word::Document&) { return std::nullopt; }

ExportAnswer export_by_extension(std::string_view extension, const word::Document& document, bool) {
  return write_by_extension(extension, document);
}

ImportAnswer import_by_extension(std::string_view, std::string_view) { return std::nullopt; }

ImportAnswer import_by_extension_with_section(std::string_view extension, std::string_view bytes,
                                              const word::SectionProps&) {
  return import_by_extension(extension, bytes);
}

}  // namespace tavix
