#include "src/app/doc_files.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include <unistd.h>

#include "sheet/engine/file_access.h"
#include "src/doc/document.h"
#include "src/doc/word_blocks.h"
#include "src/app/settings.h"
#include "src/app/translate.h"
#include "src/app/interface_csv.h"
#include "src/app/word_editors.h"
#include "src/export/docx.h"
#include "word/docx/docx_reader.h"
#include "word/docx/encrypted_package.h"
#include "word/engine/file_encoding.h"
#include "word/formats/formats.h"

namespace tavix {

namespace {

constexpr std::string_view kInvalidPrefix = "File non valido: ";

// The document layer words its refusal in Italian; the interface may be
// English.
std::string translated_invalid(std::string error) {
  if (!error.starts_with(kInvalidPrefix)) return error;
  return std::string(translate_ui_text("File non valido:")) + " " + error.substr(kInvalidPrefix.size());
}

// A CSV or TSV file in the Italian interface, read as typed cells are
// read there; none for the files the engine reads.
std::optional<std::expected<OpenedDocument, std::string>> read_interface_text_file(const std::string& path) {
  std::optional<std::expected<CsvImport, std::string>> read =
      read_interface_csv_file(path, ui_language() != FormulaLang::En);
  if (!read) return std::nullopt;
  if (!*read) return std::unexpected(std::move(read->error()));
  std::expected<doc::CompositeDocument, std::string> doc =
      doc::CompositeDocument::spreadsheet_document(path, std::move((*read)->workbook));
  if (!doc) return std::unexpected(std::string(translate_ui_text(doc.error())));
  return OpenedDocument{std::move(*doc), false, std::move((*read)->warnings)};
}

}  // namespace

std::expected<OpenedDocument, std::string> read_own_document_file(const std::string& path) {
  // The common reasons (missing, not permitted, a folder) in the interface
  // language; the reader's own text for the rare rest.
  if (std::optional<std::string> why = unreadable_file_reason(path)) return std::unexpected(std::move(*why));
  // Read as text: no zeroing pass over a large file before it is read.
  std::expected<std::string, std::string> text = read_file_limited_text(path);
  if (!text) return std::unexpected(std::move(text.error()));
  std::expected<doc::CompositeDocument, std::string> doc = doc::CompositeDocument::from_json(*text);
  if (!doc) return std::unexpected(translated_invalid(std::move(doc.error())));
  return OpenedDocument{std::move(*doc), false};
}

std::expected<OpenedDocument, std::string> read_spreadsheet_file(const std::string& path) {
  // A missing file or a folder is said in the interface language, as for
  // every other reader; what the engine finds in a file, in its words.
  if (std::optional<std::string> why = unreadable_file_reason(path)) return std::unexpected(std::move(*why));
  if (auto italian = read_interface_text_file(path)) return std::move(*italian);
  std::vector<std::string> warnings;
  std::expected<doc::CompositeDocument, std::string> doc = doc::CompositeDocument::open_spreadsheet(path, &warnings);
  // The engine's own texts are shown as they come; the document layer's
  // one refusal has its translation.
  if (!doc) return std::unexpected(std::string(translate_ui_text(doc.error())));
  return OpenedDocument{std::move(*doc), false, std::move(warnings)};
}

namespace {

// The door's refusal in the user's terms: what kind of file it is and why
// it does not open, never the reader's English detail.
OpenFailure word_failure(const ReadError& error) {
  const std::string_view format = error.format ? document_format(*error.format).name : std::string_view("Word");
  switch (error.kind) {
    case ReadErrorKind::PasswordRequired: return {std::string(word_password_request()), OpenAsk::Password};
    case ReadErrorKind::WrongPassword: return {std::string(word_password_wrong()), OpenAsk::WrongPassword};
    case ReadErrorKind::Unsupported:
      return format_ui_text("i documenti {f} non si aprono ancora in questa versione: il documento aperto resta com'è.",
                            {format});
    case ReadErrorKind::NotDocument:
      if (error.format) return format_ui_text("il file non contiene un documento {f}.", {format});
      return std::string(translate_ui_text("il file non è un documento né un testo che Tavix sappia aprire."));
    case ReadErrorKind::TooLarge: return file_error_text(EFBIG);
    case ReadErrorKind::Unreadable: return error.text;
    case ReadErrorKind::Damaged: break;
  }
  return format_ui_text("il documento {f} è danneggiato e non si può aprire.", {format});
}

std::expected<OpenedDocument, OpenFailure> read_word_file(const std::string& path,
                                                          std::optional<std::string_view> password) {
  if (std::optional<std::string> why = unreadable_file_reason(path)) return std::unexpected(std::move(*why));
  std::expected<std::vector<uint8_t>, std::string> bytes = read_file_limited(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // Read once, by the door: the block holds the document read, and the
  // file's own bytes only when they are the DOCX package it was read from.
  std::expected<FormatRead, ReadError> read = read_document(path, view, ReadOptions{password});
  if (!read) {
    // An empty file is not a damaged one: nothing was ever written to it.
    if (bytes->empty() && (read.error().kind == ReadErrorKind::Damaged || read.error().kind == ReadErrorKind::NotDocument)) {
      const std::string_view format =
          read.error().format ? document_format(*read.error().format).name : std::string_view("Word");
      return std::unexpected(format_ui_text("il file è vuoto: non contiene un documento {f}.", {format}));
    }
    return std::unexpected(word_failure(read.error()));
  }
  // Text and Markdown carry no language, and other files may state none:
  // they take the interface's, as a new document does, and are proofed in it.
  if (read->format == FormatId::Text || read->format == FormatId::Markdown || !read->document.styles->default_chr.lang)
    read->document.styles.mut().default_chr.lang =
        locale_tag(interface_locale(ui_language() == FormulaLang::En, system_locale_name()));
  std::shared_ptr<const std::vector<uint8_t>> original;
  if (read->format == FormatId::Docx && !read->encrypted)
    original = std::make_shared<const std::vector<uint8_t>>(std::move(*bytes));
  // Shown page by page, as Word lays it out; a protected file keeps the
  // password that opened it for its saves.
  OpenedDocument opened{doc::word_file_document(std::move(read->document), std::move(original)), true};
  if (read->encrypted && password)
    for (doc::DocBlock& block : opened.document.blocks)
      if (auto* word = std::get_if<doc::WordBlock>(&block.data)) word->password = std::string(*password);
  return opened;
}

}  // namespace

std::expected<OpenedDocument, OpenFailure> read_sheets_as_document_file(const std::string& path) {
  if (std::optional<std::string> why = unreadable_file_reason(path)) return std::unexpected(std::move(*why));
  std::expected<std::vector<uint8_t>, std::string> bytes = read_file_limited(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  std::expected<FormatRead, ReadError> read = document_format(FormatId::SheetTables).read(path, view, ReadOptions{});
  if (!read) return std::unexpected(word_failure(read.error()));
  return OpenedDocument{doc::word_file_document(std::move(read->document), nullptr), true};
}

std::string_view word_password_request() { return translate_ui_text("il documento è protetto da una password."); }

std::string_view word_password_wrong() { return translate_ui_text("la password non è corretta."); }

std::expected<OpenedDocument, OpenFailure> read_word_document_file(const std::string& path) {
  return read_word_file(path, std::nullopt);
}

std::expected<OpenedDocument, OpenFailure> read_word_document_file_with_password(const std::string& path,
                                                                                 const std::string& password) {
  return read_word_file(path, password);
}

namespace {

// Why a file could not be written, in the user's words where the system's
// own words say nothing to them: a folder that may not be written and a full
// disk; any other failure keeps the system's text.
std::string save_failure_reason(const std::string& path, const std::string& error) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  if (::access(folder.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
    return format_ui_text("non hai il permesso di scrivere nella cartella {d}. Il file non è stato cambiato.",
                          {folder.string()});
  if (error.find("No space left") != std::string::npos)
    return format_ui_text("il disco è pieno. Il file non è stato cambiato.", {});
  return error;
}

// A file that holds pictures of the pages (a PDF, a PNG), not a document.
bool is_page_copy_path(const std::string& path) {
  std::string ending = std::filesystem::path(path).extension().string();
  for (char& c : ending) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ending == ".pdf" || ending == ".png";
}

// After the document's file was written (or not): the document counts as
// saved, or the status line says why it is not.
bool after_saving(Application& app, const std::string& path, const std::expected<void, std::string>& written) {
  if (!written) {
    app.status_text = format_ui_text("Salvataggio non riuscito: {e}", {save_failure_reason(path, written.error())});
    return false;
  }
  app.mark_saved();
  word_blocks_saved(app);
  app.remember_recent(path);
  app.status_text = format_ui_text("Salvato in {path}", {path});
  return true;
}

// The saved document's bytes over its file, by a temporary file renamed
// over it; then the document counts as saved.
bool write_saved_file(Application& app, const std::string& path, std::string_view data) {
  return after_saving(app, path, write_file_replacing(path, data));
}

}  // namespace

bool save_document_file(Application& app) {
  app.commit_cell_edit();
  if (!app.file_path) return app.save_as();
  const std::string path = *app.file_path;
  // Written as it is made: a large workbook's text is never held whole.
  return after_saving(app, path, app.document.save_json(path));
}

namespace {

// The block as the Word file `path` names by its ending: for the Word
// endings (and a name without one, a document) the package of the kind the
// ending names, so a template or a macro-enabled file is what its name says
// (the block's own bytes only for its own file while nothing about it
// differs; else written, encrypted with the password the block is saved
// with), else the writer of the format the ending names; the error text
// otherwise.
std::expected<std::string, std::string> word_file_bytes(const doc::WordBlock& block, const std::string& path,
                                                        bool same_file) {
  std::string ending = std::filesystem::path(path).extension().string();
  if (!ending.empty()) ending.erase(0, 1);
  for (char& c : ending) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  const std::optional<DocxKind> kind = ending.empty() ? DocxKind::Docx : docx_kind_from_extension(ending);
  if (kind) {
    std::expected<std::vector<uint8_t>, DocxError> bytes = doc::word_block_docx(block, same_file, *kind);
    if (!bytes) return std::unexpected(bytes.error().text());
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  }
  // A PDF of every page and a picture of the first, as the engine's own
  // Save As writes them.
  if (ending == "pdf" || ending == "png") {
    const std::shared_ptr<const word::Document> document = block.document();
    if (!document) return std::unexpected(format_ui_text("i documenti {f} non si scrivono ancora in questa versione.", {ending}));
    return word::encode_file_for_save(path, *document, std::nullopt, SaveOptions{});
  }
  const DocumentFormat* format = format_for_extension(ending);
  std::optional<std::expected<std::string, std::string>> written;
  if (const std::shared_ptr<const word::Document> document = block.document();
      format != nullptr && format->write != nullptr && document)
    written = format->write(ending, *document, SaveOptions{});
  if (!written)
    return std::unexpected(
        format_ui_text("i documenti {f} non si scrivono ancora in questa versione.", {ending}));
  return std::move(*written);
}

}  // namespace

bool save_word_file(Application& app) {
  const doc::WordBlock* block = exports::lone_word_block(app.document);
  if (block == nullptr || !app.word_file_path) return app.save_as();
  const std::string path = *app.word_file_path;
  std::expected<std::string, std::string> bytes = word_file_bytes(*block, path, true);
  if (!bytes) {
    app.status_text = format_ui_text("Salvataggio non riuscito: {e}", {bytes.error()});
    return false;
  }
  return write_saved_file(app, path, *bytes);
}

bool save_word_file_as(Application& app, const std::string& path) {
  const doc::WordBlock* block = exports::lone_word_block(app.document);
  if (block == nullptr) return false;
  std::expected<std::string, std::string> bytes = word_file_bytes(*block, path, app.word_file_path == path);
  if (!bytes) {
    app.status_text = format_ui_text("Salvataggio non riuscito: {e}", {bytes.error()});
    return false;
  }
  // A PDF or a picture is a copy of the document, not the document: it
  // stays the file it was, with its changes still to save.
  if (is_page_copy_path(path)) {
    const std::expected<void, std::string> written = write_file_replacing(path, *bytes);
    app.status_text = written ? format_ui_text("Salvato in {path}", {path})
                              : format_ui_text("Salvataggio non riuscito: {e}", {save_failure_reason(path, written.error())});
    return written.has_value();
  }
  if (!write_saved_file(app, path, *bytes)) return false;
  app.word_file_path = path;
  app.source_file_name = std::filesystem::path(path).filename().string();
  name_page_after_file(app, path);
  // The blocks' editors name their document after it too.
  for (auto& [id, slot] : app.word_editors)
    if (slot && slot->editor && slot->editor->session)
      slot->editor->session->set_document_name(doc::make_well_formed(std::filesystem::path(path).stem().string()));
  return true;
}

void name_page_after_file(Application& app, const std::string& path) {
  doc::CompositeDocument& document = app.document;
  if (document.active_page >= document.pages.size()) return;
  const std::string stem = doc::make_well_formed(std::filesystem::path(path).stem().string());
  std::expected<std::string, doc::DocError> name = doc::validate_page_name(document.pages, stem, document.active_page);
  if (name) document.pages[document.active_page].name = std::move(*name);
}

}  // namespace tavix
