/*
 * Writes the open document out in another format, or as a web page that prints itself, and reports
 * the outcome in status_text. An export goes from the kind text to an ExportKind row, which fixes
 * the filter, the extension and the writer; then come the size check, the dialog and the switch
 * that runs the writer. Printing shares the size check and the HTML writer, but picks its own
 * folder and file name instead of asking. Both entry points commit the cell edit before they read
 * the document. Errors travel up as std::expected values and become text for the user at the end.
 */
#include "src/app/export_actions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "src/export/docx.h"
#include "word/docx/docx_reader.h"
#include "word/formats/entry_points.h"
#include "src/export/file_names.h"
#include "src/export/html.h"
#include "src/export/pdf.h"
#include "src/licenze/licenze.h"
#include "src/app/app.h"
#include "src/app/settings.h"
#include "src/app/translate.h"
#include "src/app/word_editors.h"
#include "src/app/detail/workbook_files.h"

namespace tavix {

namespace {

// The search resumes at the cut, so a match formed by joining text across it stays: removing
// ".json" from "a.js.jsonon" leaves "a.json". `what` must not be empty, since an empty text is
// found everywhere and the loop would never end.
void remove_all(std::string& s, std::string_view what) {
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

// A folder that only this user can enter: a real folder (not a link), ours,
// with no permission for group or others.
bool private_folder(const char* path) {
  struct stat info {};
  // lstat describes a link itself and not its target, which is what makes the S_ISDIR test below
  // turn a link down.
  if (::lstat(path, &info) != 0) return false;
  // The mask 077 covers the six permission bits of group and others: mode 0700 leaves 0 and
  // passes, 0750 leaves 050 and fails.
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Past this many cells a workbook block is no table a document can hold:
// the navigation keys can make a block show the sheet's last row and
// column, and its 17 billion cells would fill the memory before the file.
constexpr uint64_t kMaxExportedBlockCells = 5'000'000;

// The error of a document that has a block showing more cells than that,
// none when every block can be written.
std::optional<std::string> oversized_block(const doc::CompositeDocument& document) {
  for (const doc::Page& page : document.pages_with_current())
    for (const doc::DocBlock& block : page.blocks) {
      const doc::WorkbookBlock* wb = block.sheet();
      if (wb == nullptr) continue;
      // Each sheet is measured alone, not the sum of the block, and exactly 5,000,000 cells still
      // pass. The product is taken in 64 bits: 1,048,576 rows × 16,384 columns is 17,179,869,184,
      // which would wrap in 32. The first sheet over the limit ends the search and is the one
      // named.
      for (const doc::SheetView& view : wb->sheets)
        if (uint64_t(view.rows) * view.cols > kMaxExportedBlockCells)
          return format_ui_text(
              "la cartella «{t}» mostra {r} × {c} celle, troppe per un documento: riduci le righe e le colonne mostrate.",
              {wb->title, std::to_string(view.rows), std::to_string(view.cols)});
    }
  return std::nullopt;
}

}  // namespace

// Rows are tried from the top and the first match wins. The names and extensions are views of
// string literals, so a returned row stays valid for good.
ExportKind export_kind(std::string_view kind, bool word_document) noexcept {
  using W = ExportKind::Writer;
  // Must stay ahead of the plain "pdf" row, which matches with or without a Word document and
  // would hide this one.
  if (kind == "pdf" && word_document) return {W::WordPdf, "PDF del documento di Word", "pdf"};
  if (kind == "pdf") return {W::DocumentPdf, "PDF del documento", "pdf"};
  if (kind == "docx") return {W::Docx, "Documento di Word", "docx"};
  if (kind == "docx-page") return {W::DocxPage, "Documento di Word", "docx"};
  if (kind == "html") return {W::Html, "Pagina web (si apre con Word)", "html"};
  if (kind == "xlsx") return {W::Workbook, "Cartella di Excel", "xlsx"};
  // From here down to "txt" a kind counts only with word_document set; without it "rtf" falls
  // through to the CSV row at the end.
  if (word_document && kind == "rtf") return {W::Converted, "Documento RTF", "rtf"};
  if (word_document && kind == "odt") return {W::Converted, "Documento OpenDocument", "odt"};
  if (word_document && kind == "fodt") return {W::Converted, "Documento OpenDocument piatto", "fodt"};
  if (word_document && kind == "md") return {W::Converted, "Testo Markdown", "md"};
  if (word_document && kind == "tex") return {W::Converted, "Sorgente LaTeX", "tex"};
  if (word_document && kind == "txt") return {W::Converted, "Testo semplice", "txt"};
  return {W::Workbook, "CSV", "csv"};
}

std::string export_base_name(const std::optional<std::string>& file_path) {
  if (!file_path) return "documento";
  std::string name = std::filesystem::path(*file_path).filename().string();
  // The longer ending goes first: "conti.tvdoc.json" becomes "conti", while removing ".json" first
  // would leave "conti.tvdoc".
  remove_all(name, ".tvdoc.json");
  remove_all(name, ".json");
  return name;
}

std::string export_proposed_name(const std::optional<std::string>& file_path, std::string_view kind,
                                 std::string_view page_name) {
  // export_base_name returns a std::string, an exact match for the other overload, so this call
  // does not come back here.
  return export_proposed_name(export_base_name(file_path), kind, page_name);
}

// Only the page name is made fit for a file name; the base is used as given. Base "Bilancio", kind
// "docx-page" and page "Vendite" give "Bilancio - Vendite.docx", if sanitizing leaves the page
// name alone.
std::string export_proposed_name(std::string name, std::string_view kind, std::string_view page_name) {
  if (kind == "docx-page") name.append(" - ").append(exports::sanitize_file_name(page_name));
  // Passing true lets "rtf" or "odt" find its own extension instead of "csv". For "pdf" the flag
  // makes no difference here, as both rows end in "pdf".
  name.append(".").append(export_kind(kind, true).extension);
  return name;
}

std::string document_file_name(const Application& app) {
  if (app.file_path) return std::filesystem::path(*app.file_path).filename().string();
  return app.source_file_name;
}

word::layout::BalloonLabels interface_balloon_labels() {
  word::layout::BalloonLabels words;
  words.author = translate_ui_text("Autore");
  words.deleted = translate_ui_text("Eliminato");
  words.formatted = translate_ui_text("Formattato");
  words.moved_from = translate_ui_text("Spostato da");
  words.moved_to = translate_ui_text("Spostato a");
  return words;
}

// Looks for the cause after the write has failed, by probing the disk from the folder inwards. The
// order matters: a missing folder would fail the permission test too and get the wrong message.
std::string export_write_failure(const std::string& path, std::string_view detail) {
  const std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path();
  // A bare name such as "a.docx" has an empty parent, which stands for the current folder.
  if (folder.empty()) folder = ".";
  std::error_code ec;
  // The error_code form does not throw; a folder that cannot be examined counts as not there.
  if (!std::filesystem::is_directory(folder, ec))
    return format_ui_text("la cartella {f} non esiste.", {folder.string()});
  if (std::filesystem::is_directory(target, ec)) return std::string(translate_ui_text("è una cartella del disco, non un file."));
  // Creating a file in a folder takes both rights, to write to it and to enter it.
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return format_ui_text("non hai il permesso di scrivere nella cartella {f}.", {folder.string()});
  return format_ui_text("il file non si può scrivere ({e}).", {detail});
}

// Copies the page piece by piece, putting the script before each closing tag. The match is exact
// and case-sensitive, and a page without the tag comes back unchanged.
std::string with_print_script(std::string_view html) {
  static constexpr std::string_view kBodyEnd = "</body>";
  static constexpr std::string_view kScript = "<script>window.onload=()=>window.print()</script>";
  std::string out;
  // Exactly enough for one closing tag; with more of them the string simply grows.
  out.reserve(html.size() + kScript.size());
  std::size_t from = 0;
  for (std::size_t at = html.find(kBodyEnd); at != std::string_view::npos; at = html.find(kBodyEnd, from)) {
    out.append(html.substr(from, at - from)).append(kScript).append(kBodyEnd);
    // Moves past the tag just copied, otherwise the next search would find the same one again.
    from = at + kBodyEnd.size();
  }
  out.append(html.substr(from));
  return out;
}

std::expected<std::string, std::string> print_folder(bool english) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // The null test must come first, as the next one reads the first character. An empty or relative
  // value fails that second test and leads to the fallback.
  if (runtime != nullptr && runtime[0] == '/' && private_folder(runtime)) return std::string(runtime);
  return licenze::private_temp_folder(english);
}

std::expected<std::string, std::string> write_print_page(std::string_view html, bool english) {
  auto folder = print_folder(english);
  if (!folder) return std::unexpected(folder.error());
  return licenze::write_private_file(*folder, kPrintFileName, html, english);
}

std::optional<std::string> choose_export_path_with_dialog(const filedialog::FileFilter& filter,
                                                          std::string_view proposed_name) {
  std::optional<std::string> chosen =
      filedialog::save_file(translate_ui_text("Esporta e stampa"), {filter}, proposed_name);
  if (chosen) *chosen = doc::make_well_formed(*chosen);
  return chosen;
}

void Application::export_document(std::string_view kind) {
  commit_cell_edit();
  // The dialog runs to its end before anything else can change the document.
  const doc::WordBlock* word = exports::lone_word_block(document);
  const ExportKind row = export_kind(kind, word != nullptr);
  // Refused before the dialog asks where to write what cannot be written.
  const bool writes_blocks = row.writer == ExportKind::Writer::Docx || row.writer == ExportKind::Writer::DocxPage ||
                             row.writer == ExportKind::Writer::DocumentPdf ||
                             (row.writer == ExportKind::Writer::Html && word == nullptr);
  // Workbook kinds are not checked, so a sheet too large for a document can still go out as xlsx
  // or CSV.
  if (writes_blocks)
    if (std::optional<std::string> refused = oversized_block(document)) {
      status_text = format_ui_text("Esportazione non riuscita: {e}", {*refused});
      return;
    }
  filedialog::FileFilter filter;
  filter.name = row.filter_name == "CSV" ? std::string(row.filter_name) : std::string(translate_ui_text(row.filter_name));
  filter.extensions = {std::string(row.extension)};
  // The index is held to the last page. The document must have at least one page, since size() - 1
  // wraps around at zero.
  const std::string& page_name = document.pages[std::min(document.active_page, document.pages.size() - 1)].name;
  if (!services_.choose_export_path) return;
  // The dialog starts in the folder of the document's file, as Save As does.
  std::string proposed = export_proposed_name(proposed_file_name(""), kind, page_name);
  if (const std::string folder = document_folder(); !folder.empty())
    proposed = (std::filesystem::path(folder) / proposed).string();
  std::optional<std::string> chosen = services_.choose_export_path(filter, proposed);
  // No value can mean a cancelled or a failed dialog, so the failure is reported here before
  // returning; an empty path just ends the export.
  if (!chosen) tell_if_dialog_failed();
  if (!chosen || chosen->empty()) return;
  // The document's own file is never written over by an export: the file
  // would then hold the exported copy (a Word package of a document with
  // sheets and formulas), and the document itself be lost at the next open.
  if (std::error_code ec; file_path && std::filesystem::equivalent(*chosen, *file_path, ec)) {
    // equivalent compares the files themselves and not their spelling, so a link or another route
    // to the document is caught too. For a name that does not exist yet it sets ec and returns
    // false, and the export goes on.
    status_text = format_ui_text("Esportazione non riuscita: {e}",
                                 {format_ui_text("{path} è il file del documento aperto: scegli un altro nome.", {*chosen})});
    return;
  }
  const exports::PageSetup setup = page_setup;
  // A default std::expected<void> already means success, so every case of the switch has to assign
  // it, or the status line would announce a file nobody wrote.
  std::expected<void, std::string> done;
  // Shared by the writers that return bytes: it turns a disk error into the cause found by
  // export_write_failure. The workbook case does not use it, because write_workbook_file takes the
  // path itself.
  auto write = [&](std::string_view bytes) -> std::expected<void, std::string> {
    auto written = write_file_replacing(*chosen, bytes);
    if (!written) return std::unexpected(export_write_failure(*chosen, written.error()));
    return written;
  };
  switch (row.writer) {
    case ExportKind::Writer::Docx:
    case ExportKind::Writer::DocxPage: {
      // A name of another Word kind (a template, a macro-enabled file) gets
      // a package of that kind: one of the document kind under it is refused
      // by the programs that open it.
      const DocxKind docx_kind = docx_kind_from_extension(file_ending(*chosen)).value_or(DocxKind::Docx);
      exports::DocxResult bytes = row.writer == ExportKind::Writer::Docx
                                      ? exports::write_docx_document(document, setup, !english(), docx_kind)
                                      : exports::write_docx_page(document, setup, !english(), docx_kind);
      if (!bytes) {
        done = std::unexpected(bytes.error().text(english()));
      } else {
        // The size is passed along because a package is binary and may contain zero bytes.
        done = write(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
      }
      break;
    }
    case ExportKind::Writer::Html:
      // A Word document as a web page of its own once the converter writes
      // one; until then the page pictures of the composite export.
      if (word != nullptr && word->document()) {
        // The answer has two layers: the outer one is empty when there is no converter, the inner
        // one holds the bytes or an error. Only an empty outer layer falls through to the
        // composite page; a failed conversion is reported as it is.
        if (ExportAnswer answer = export_by_extension("html", *word->document(), false)) {
          done = *answer ? write(**answer) : std::unexpected(answer->error());
          break;
        }
      }
      done = write(exports::export_html(document, setup, document_file_name(*this), !english()));
      break;
    case ExportKind::Writer::Converted: {
      const std::string_view format = row.filter_name;
      // A Word block whose document() is null gives the same empty answer as a format without a
      // converter, and so the same message.
      ExportAnswer answer = word != nullptr && word->document()
                                ? export_by_extension(row.extension, *word->document(), false)
                                : ExportAnswer();
      if (!answer) {
        done = std::unexpected(format_ui_text("l'esportazione come {f} non è ancora disponibile in questa versione.",
                                              {translate_ui_text(format)}));
      } else {
        done = *answer ? write(**answer) : std::unexpected(answer->error());
      }
      break;
    }
    case ExportKind::Writer::WordPdf: {
      exports::WordPdfOptions options;
      options.file_name = document_file_name(*this);
      options.balloon_labels = interface_balloon_labels();
      // Dereferencing word is sound: export_kind gives WordPdf only when its flag is true, and the
      // flag was word != nullptr.
      auto pdf = exports::write_word_block_pdf(*word, options);
      done = pdf ? write(*pdf) : std::unexpected(pdf.error().text(english()));
      break;
    }
    case ExportKind::Writer::DocumentPdf: {
      exports::WordPdfOptions options;
      options.file_name = document_file_name(*this);
      options.balloon_labels = interface_balloon_labels();
      auto pdf = exports::write_document_pdf(document, setup, !english(), options);
      done = pdf ? write(*pdf) : std::unexpected(pdf.error().text(english()));
      break;
    }
    case ExportKind::Writer::Workbook:
      done = write_workbook_file(*chosen);
      // Written over the workbook file the document is, in its format: the
      // document is saved.
      if (done && is_workbook_file() && file_ending(*chosen) == file_ending(*workbook_file_path)) {
        std::error_code ec;
        if (std::filesystem::equivalent(*chosen, *workbook_file_path, ec)) mark_saved();
      }
      break;
  }
  status_text = done ? format_ui_text("Esportato in {path}", {*chosen})
                     : format_ui_text("Esportazione non riuscita: {e}", {done.error()});
}

// Follows the order of export_document without a dialog: commit, size check, page, file. Each
// failure returns before anything is opened.
void Application::print_document() {
  commit_cell_edit();
  if (std::optional<std::string> refused = oversized_block(document)) {
    status_text = format_ui_text("Stampa non riuscita: {e}", {*refused});
    return;
  }
  const std::string html =
      with_print_script(exports::export_html(document, page_setup, document_file_name(*this), !english()));
  auto path = write_print_page(html, english());
  if (!path) {
    status_text = format_ui_text("Stampa non riuscita: {e}", {path.error()});
    return;
  }
  // The page is left on disk because the program may read it after this call returns.
  if (services_.open_with_default_program) services_.open_with_default_program(*path);
  status_text = std::string(translate_ui_text("Documento aperto nel browser per la stampa."));
}

}  // namespace tavix
