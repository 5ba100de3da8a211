#include "src/app/doc_files.h"

#include <string_view>
#include <utility>

#include "sheet/engine/file_access.h"
#include "src/doc/document.h"
#include "src/doc/word_blocks.h"
#include "src/app/settings.h"
#include "src/app/translate.h"
#include "word/docx/docx_writer.h"
#include "word/docx/encrypted_package.h"
#include "word/formats/document_reading.h"

namespace tavix {

namespace {

constexpr std::string_view kInvalidPrefix = "File non valido: ";

// The document layer words its refusal in Italian; the interface may be
// English.
std::string translated_invalid(std::string error) {
  if (!error.starts_with(kInvalidPrefix)) return error;
  return std::string(translate_ui_text("File non valido:")) + " " + error.substr(kInvalidPrefix.size());
}

}  // namespace

std::expected<OpenedDocument, std::string> read_own_document_file(const std::string& path) {
  // The common reasons (missing, not permitted, a folder) in the interface
  // language; the reader's own text for the rare rest.
  if (std::optional<std::string> why = unreadable_file_reason(path)) return std::unexpected(std::move(*why));
  std::expected<std::vector<uint8_t>, std::string> bytes = read_file_limited(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  std::expected<doc::CompositeDocument, std::string> doc = doc::CompositeDocument::from_json(text);
  if (!doc) return std::unexpected(translated_invalid(std::move(doc.error())));
  return OpenedDocument{std::move(*doc), false};
}

std::expected<OpenedDocument, std::string> read_spreadsheet_file(const std::string& path) {
  // A missing file or a folder is said in the interface language, as for
  // every other reader; what the engine finds in a file, in its words.
  if (std::optional<std::string> why = unreadable_file_reason(path)) return std::unexpected(std::move(*why));
  std::expected<doc::CompositeDocument, std::string> doc = doc::CompositeDocument::open_spreadsheet(path);
  // The engine's own texts are shown as they come; the document layer's
  // one refusal has its translation.
  if (!doc) return std::unexpected(std::string(translate_ui_text(doc.error())));
  return OpenedDocument{std::move(*doc), false};
}

namespace {

std::expected<OpenedDocument, std::string> read_word_file(const std::string& path,
                                                          std::optional<std::string_view> password) {
  if (std::optional<std::string> why = unreadable_file_reason(path)) return std::unexpected(std::move(*why));
  std::expected<std::vector<uint8_t>, std::string> bytes = read_file_limited(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // A Word block holds its document as a package: a Word 97-2003 file or a
  // Word 2003 XML file is read into the model and written as one.
  std::string ending = path.substr(path.size() >= 4 ? path.size() - 4 : 0);
  for (char& c : ending) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if ((ending == ".doc" || ending == ".xml") && !view.starts_with("PK")) {
    // The reader would take any other bytes as plain text.
    const bool word_bytes = view.starts_with("\xD0\xCF\x11\xE0") || view.starts_with("{\\rtf") ||
                            looks_like_word_xml(view);
    if (!word_bytes)
      return std::unexpected(std::string(translate_ui_text("il file non è un documento di Word 97-2003 né un documento XML di Word.")));
    std::expected<ReadDocument, std::string> read = read_document_data(path, view, password);
    if (!read) {
      // The reader's password messages stand alone.
      if (is_password_required_error(read.error())) return std::unexpected(std::string(word_password_request()));
      if (read.error() == "the password is incorrect") return std::unexpected(std::string(word_password_wrong()));
      return std::unexpected(format_ui_text("Il file non è un documento di Word valido: {e}", {read.error()}));
    }
    std::expected<std::string, DocxError> package = write_docx_for_app(read->document);
    if (!package) return std::unexpected(format_ui_text("Il file non è un documento di Word valido: {e}", {package.error().text()}));
    bytes->assign(package->begin(), package->end());
  } else if (is_encrypted_package(view)) {
    // A password-protected package asks for its password as a .doc does;
    // the block holds the package it protects.
    std::expected<SecretBytes, DocxError> plain = decrypt_package(view, password);
    if (!plain) {
      if (plain.error().kind == DocxErrorKind::PasswordRequired) return std::unexpected(std::string(word_password_request()));
      if (plain.error().kind == DocxErrorKind::WrongPassword) return std::unexpected(std::string(word_password_wrong()));
      return std::unexpected(format_ui_text("Il file non è un documento di Word valido (.docx): {e}", {plain.error().text()}));
    }
    bytes->assign(plain->begin(), plain->end());
  }
  std::expected<doc::CompositeDocument, DocxError> doc = doc::word_file_document(std::move(*bytes));
  if (!doc) {
    if (doc.error().kind == DocxErrorKind::PasswordRequired)
      return std::unexpected(std::string(translate_ui_text("il documento è protetto da una password, che questa versione non chiede ancora.")));
    return std::unexpected(format_ui_text("Il file non è un documento di Word valido (.docx): {e}", {doc.error().text()}));
  }
  // Shown page by page, as Word lays it out.
  return OpenedDocument{std::move(*doc), true};
}

}  // namespace

std::string_view word_password_request() { return translate_ui_text("il documento è protetto da una password."); }

std::string_view word_password_wrong() { return translate_ui_text("la password non è corretta."); }

std::expected<OpenedDocument, std::string> read_word_document_file(const std::string& path) {
  return read_word_file(path, std::nullopt);
}

std::expected<OpenedDocument, std::string> read_word_document_file_with_password(const std::string& path,
                                                                                 const std::string& password) {
  return read_word_file(path, password);
}

bool save_document_file(Application& app) {
  app.commit_cell_edit();
  if (!app.file_path) return app.save_as();
  const std::string path = *app.file_path;
  std::expected<std::string, std::string> text = app.document.to_json();
  if (!text) {
    app.status_text = format_ui_text("Salvataggio non riuscito: {e}", {text.error()});
    return false;
  }
  if (auto written = write_file_replacing(path, std::string_view(*text)); !written) {
    app.status_text = format_ui_text("Salvataggio non riuscito: {e}", {written.error()});
    return false;
  }
  app.modified = false;
  add_recent_file(app.settings, path);
  app.write_settings();
  app.status_text = format_ui_text("Salvato in {path}", {path});
  return true;
}

}  // namespace tavix
