#include "src/app/app.h"
#include "src/formula_it/formula_it.h"

#include "src/ricevute/key_store.h"
#include "src/ricevute/received.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <charconv>
#include <filesystem>
#include <utility>

#include "common/crypto/crypto.h"
#include "sheet/calc/stored_results.h"
#include "src/doc/text_block.h"
#include "src/doc/word_blocks.h"
#include "src/esempi/esempi.h"
#include "src/doc/workbook_blocks.h"
#include "src/filedialog/file_dialog.h"
#include "src/app/desktop_open.h"
#include "src/app/doc_files.h"
#include "src/app/detail/workbook_files.h"
#include "src/app/engine_messages.h"
#include "src/app/export_actions.h"
#include "src/app/translate.h"
#include "src/app/word_editors.h"
#include "sheet/core/text.h"
#include "sheet/engine/file_access.h"
#include "sheet/engine/typed_door.h"
#include "sheet/xlsx/open_messages.h"
#include "src/shell/zoom.h"
#include "src/export/docx.h"
#include "word/docx/docx_reader.h"
#include "word/formats/document_reading.h"
#include "word/formats/document_writing.h"
#include "word/formats/formats.h"

namespace tavix {

namespace {

enum class ReaderKind : uint8_t { Own, Word, Spreadsheet, None };

// The one decision of which reader opens a file: the document door's, by
// content first. What the door does not claim goes to the spreadsheet
// reader, which says what it makes of it.
// A path with the CSV or TSV ending, in any letter case.
bool is_delimited_text_path(std::string_view path) {
  const std::size_t dot = path.find_last_of("./");
  if (dot == std::string_view::npos || path[dot] != '.') return false;
  const std::string_view ending = path.substr(dot + 1);
  return equals_ascii_caseless(ending, "csv") || equals_ascii_caseless(ending, "tsv");
}

ReaderKind reader_for(const std::string& path) {
  switch (detect_file_kind_of_path(path)) {
    case FileKind::Composite: return ReaderKind::Own;
    case FileKind::Word: return ReaderKind::Word;
    // JSON text of none of the program's forms: no reader would make sense
    // of it (the Word reader would take it for an empty document).
    case FileKind::ForeignJson: return ReaderKind::None;
    case FileKind::Spreadsheet:
    case FileKind::OpenDocumentText:
    case FileKind::Unknown: break;
  }
  return ReaderKind::Spreadsheet;
}

constexpr std::string_view kNoDialogText =
    "Non riesco a mostrare la finestra per scegliere il file: installa zenity o il portale del desktop.";
constexpr std::string_view kStartText = "Nuovo documento. Gli esempi sono in File ▸ Esempi.";

}  // namespace

std::vector<filedialog::FileFilter> open_dialog_filters() {
  return {
      {std::string(translate_ui_text("Documenti e cartelle")),
       {"json", "docx", "docm", "doc", "xml", "odt", "fodt", "rtf", "htm", "html", "md", "markdown", "tex", "txt",
        "xlsx", "xlsm", "xls", "ods", "csv"}},
      {std::string(translate_ui_text("Documento Tavix")), {"json"}},
      // Word 2003 XML and flat Word documents end in .xml.
      {"Word", {"docx", "docm", "doc", "xml"}},
      {"OpenDocument", {"odt", "fodt"}},
      {"LaTeX", {"tex", "ltx", "latex"}},
      {"Excel", {"xlsx", "xlsm", "xls"}},
  };
}

AppServices AppServices::standard() {
  AppServices s;
  s.load_settings = [] { return tavix::load_settings(); };
  s.save_settings = [](const AppSettings& settings) { tavix::save_settings(settings); };
  s.choose_open_path = [](const std::string& folder) {
    std::optional<std::string> chosen =
        filedialog::open_file(translate_ui_text("Apri"), open_dialog_filters(), {}, folder);
    // The path becomes text: bytes that are no UTF-8 are replaced.
    if (chosen) *chosen = doc::make_well_formed(*chosen);
    return chosen;
  };
  s.choose_save_path = [](std::string_view proposed_name) {
    std::optional<std::string> chosen = filedialog::save_file(
        translate_ui_text("Salva con nome"), {{std::string(translate_ui_text("Documento Tavix")), {"json"}}},
        proposed_name);
    if (chosen) *chosen = doc::make_well_formed(*chosen);
    return chosen;
  };
  s.path_exists = [](const std::string& path) {
    std::error_code ec;
    (void)std::filesystem::status(path, ec);
    return !ec;
  };
  s.read_own_document = read_own_document_file;
  s.read_word_document = read_word_document_file;
  s.read_word_document_with_password = read_word_document_file_with_password;
  s.read_spreadsheet = read_spreadsheet_file;
  s.build_example = [](uint8_t kind) { return examples::build_example(kind); };
  s.open_with_default_program = [](const std::string& target) { tavix::open_with_default_program(target); };
  s.choose_export_path = choose_export_path_with_dialog;
  s.choose_word_save_path = [](const std::vector<filedialog::FileFilter>& filters, std::string_view proposed_name) {
    std::optional<std::string> chosen = filedialog::save_file(translate_ui_text("Salva con nome"), filters, proposed_name);
    if (chosen) *chosen = doc::make_well_formed(*chosen);
    return chosen;
  };
  s.dialog_failed = [] { return filedialog::last_dialog_failed(); };
  s.save_document = save_document_file;
  s.choose_open_paths = [](const filedialog::FileFilter& filter) {
    filedialog::DialogRequest request;
    request.kind = filedialog::DialogKind::OpenMany;
    request.title = std::string(translate_ui_text("Importa ricevute"));
    request.filters = {filter};
    std::vector<std::string> paths = filedialog::run_dialog(request);
    for (std::string& p : paths) p = doc::make_well_formed(p);
    return paths;
  };
  s.read_invoice_files = [](const std::vector<std::string>& paths) { return ricevute::import_received_files(paths); };
  s.load_pec_password = [](std::string_view address) { return ricevute::load_pec_password(address); };
  s.has_pec_password = [](std::string_view address) { return ricevute::has_pec_password(address); };
  s.store_pec_password = [](std::string_view address, std::string_view password) {
    return ricevute::store_pec_password(address, password);
  };
  s.forget_pec_password = [](std::string_view address) { ricevute::forget_pec_password(address); };
  s.read_pec_mailbox = ricevute::pec_job;
  return s;
}

std::string file_error_text(int error_number) {
  switch (error_number) {
    case ENOENT:
    case ENOTDIR: return std::string(translate_ui_text("il file non esiste."));
    case EACCES:
    case EPERM: return std::string(translate_ui_text("non hai il permesso di leggere il file."));
    case EISDIR: return std::string(translate_ui_text("è una cartella del disco, non un file."));
    case EFBIG:
    case EOVERFLOW: return std::string(translate_ui_text("il file è troppo grande."));
    default: break;
  }
  // The system's own description follows the C library's language, which is
  // not the interface's: the number is what the user can look up.
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, error_number);
  return format_ui_text("il file non si può leggere (errore di sistema {}).",
                        {ec == std::errc() ? std::string_view(digits, static_cast<std::size_t>(end - digits)) : "?"});
}

std::optional<std::string> unreadable_file_reason(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return file_error_text(errno);
  struct stat info {};
  const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  ::close(fd);
  if (folder) return file_error_text(EISDIR);
  return std::nullopt;
}

Application Application::create(AppServices services, const std::optional<std::string>& start_path) {
  Application app;
  app.services_ = std::move(services);
  app.word_recovery_folder = app.services_.word_recovery_folder;
  if (app.services_.load_settings) app.settings = app.services_.load_settings();
  app.formula_lang = app.settings.formula_lang;
  set_ui_language(app.formula_lang);
  tavix::set_interface_zoom(app.settings.interface_zoom);
  app.status_text = std::string(translate_ui_text(kStartText));
  app.new_sheet_name = doc::next_free_sheet_name(app.document);
  if (!app.document.blocks.empty()) {
    if (const doc::TextBlock* first = app.document.blocks.front().text()) app.pending_cursor = TextRange{first->id, 0, 0};
  }
  app.mark_saved();
  if (start_path) app.open_path(*start_path);
  return app;
}

void Application::set_language(FormulaLang language) {
  if (language == formula_lang) return;
  // A typed cell text is read in the language it was typed in.
  commit_cell_edit();
  formula_lang = language;
  set_ui_language(language);
  // The texts formulas computed (TESTO, "&", criteria) follow the language.
  document.recalc_all();
  settings.formula_lang = language;
  write_settings();
  if (sheet_selection) reload_cell_text();
  status_text = std::string(translate_ui_text(language == FormulaLang::En ? "Interfaccia e formule in inglese."
                                                                          : "Interfaccia e formule in italiano."));
}

void Application::set_interface_zoom(float zoom) {
  zoom = std::clamp(zoom, 1.0f, 1.5f);
  if (std::fabs(zoom - settings.interface_zoom) < 0.001f) return;
  settings.interface_zoom = zoom;
  tavix::set_interface_zoom(zoom);
  write_settings();
}

void Application::switch_page(std::size_t index) {
  if (index == document.active_page || index >= document.pages.size()) return;
  commit_cell_edit();
  document.switch_page(index);
  sheet_selection.reset();
  text_focus.reset();
  text_selection.reset();
  typing_undo.reset();
  sheet_active = false;
  current_block = 0;
  pending_cursor.reset();
  editor_selection.reset();
  // The page opens at its own top, with the window's ribbon: the Word
  // block that had the keys is on the page left.
  leave_word_block(*this);
  scroll_page_to_top = true;
  status_text = format_ui_text("Pagina {}.", {document.pages[document.active_page].name});
}

// --- edits through the engine

void Application::set_status(const doc::DocError& error) {
  status_text = engine_message_text(error.text(english()), english());
}

bool Application::run_on_named_sheet(std::string_view sheet, std::string_view command, JsonValue args) {
  if (!document.find_sheet(sheet)) return false;
  commit_cell_edit();
  snapshot_for_edit();
  CellRef active{};
  RangeRef range = RangeRef::single(active);
  if (sheet_selection && sheet_selection->sheet == sheet) {
    const ActiveSelection& sel = *sheet_selection;
    active = CellRef{sel.row, sel.col};
    range = sel.range();
  }
  CommandResult result = document.run_sheet_command(sheet, active.row, active.col, range, command, std::move(args));
  if (!result) {
    drop_last_snapshot();
    status_text = engine_message_text(result.error(), english());
    return false;
  }
  modified = true;
  return true;
}

bool Application::run_on_sheet(std::string_view command, JsonValue args, JsonValue* result_out) {
  commit_cell_edit();
  if (!sheet_selection) {
    status_text = std::string(translate_ui_text("Seleziona prima una o più celle di un foglio."));
    return false;
  }
  snapshot_for_edit();
  const ActiveSelection sel = *sheet_selection;
  CommandResult result =
      document.run_sheet_command(sel.sheet, sel.row, sel.col, sel.range(), command, std::move(args));
  if (!result) {
    drop_last_snapshot();
    status_text = engine_message_text(result.error(), english());
    return false;
  }
  // A line left by an earlier command ("Copiato.") says nothing of this
  // one; the engine's messages for the user, in order: the last one stays.
  status_text.clear();
  std::vector<UiRequest> requests = std::move(document.engine.ui_requests);
  document.engine.ui_requests.clear();
  for (UiRequest& r : requests)
    if (r.kind == UiRequest::Kind::Notice && r.text) status_text = std::move(*r.text);
  reload_cell_text();
  if (result_out != nullptr) *result_out = std::move(*result);
  return true;
}

bool Application::paste_text_on_sheet(std::string_view text) {
  auto without_breaks = [](std::string_view t) {
    while (!t.empty() && (t.back() == '\r' || t.back() == '\n')) t.remove_suffix(1);
    return t;
  };
  const bool own_copy = document.engine.clipboard && without_breaks(text) == without_breaks(document.engine.clipboard->text);
  JsonValue args = JsonValue::object();
  args["text"] = own_copy ? std::string(text) : from_interface_pasted_text(text, !english());
  const std::optional<ActiveSelection> before = sheet_selection;
  JsonValue pasted;
  if (!run_on_sheet("edit.paste", std::move(args), &pasted)) return false;
  // The block shows every pasted row and column, as it shows a cell the
  // active cell moves to: nothing pasted hides behind "Mostra tutto".
  if (before && pasted.is_object() && pasted.contains("rows") && pasted.contains("cols") &&
      pasted["rows"].is_number_unsigned() && pasted["cols"].is_number_unsigned()) {
    if (const std::optional<ShownSheet> shown = block_showing(before->sheet)) {
      doc::SheetView& view = document.blocks[shown->block].sheet()->sheets[shown->view];
      const CellRef start = before->range().start;
      const uint64_t rows = std::min<uint64_t>(start.row + pasted["rows"].get<uint64_t>(), uint64_t{kMaxRow} + 1);
      const uint64_t cols = std::min<uint64_t>(start.col + pasted["cols"].get<uint64_t>(), uint64_t{kMaxCol} + 1);
      view.rows = std::max(view.rows, static_cast<uint32_t>(rows));
      view.cols = std::max(view.cols, static_cast<uint32_t>(cols));
    }
  }
  return true;
}

void Application::add_sheet_to_block(std::size_t block) {
  commit_cell_edit();
  snapshot_for_edit();
  const std::string name = doc::next_free_sheet_name(document);
  if (auto added = document.add_sheet_view(block, name); !added) {
    drop_last_snapshot();
    set_status(added.error());
    return;
  }
  sheet_selection = ActiveSelection{name, 0, 0, 0, 0};
  // The new sheet takes the keyboard: what is typed next goes into its A1,
  // not into the paragraph that had the caret.
  sheet_active = true;
  current_block = block;
  reload_cell_text();
  new_sheet_name = doc::next_free_sheet_name(document);
  status_text = english() ? "Sheet " + name + " added. From other sheets reference it with " + name + "!A1."
                          : "Foglio " + name + " aggiunto. Dagli altri fogli citalo con " + name + "!A1.";
}

// --- file actions

void Application::request_file_action(PendingAction action) {
  // An entry still being typed into a cell is a change like any other: it
  // is entered first, so the save prompt asks before it could be lost.
  commit_cell_edit();
  if (modified || word_edits_pending(*this)) {
    pending_action = action;
    return;
  }
  run_file_action(action);
}

void Application::run_file_action(PendingAction action) {
  switch (action.kind) {
    case PendingKind::New:
      if (action.payload == kNewWordDocument) {
        // The Word editor's "Nuovo": one empty Word page, in the
        // interface's language.
        const std::string language = locale_tag(interface_locale(*this, system_locale_name()));
        document = doc::word_file_document(new_word_page_document(page_setup, language), nullptr);
        reset_document_state();
        word_view_visible = true;
        // Its page takes the keys, as a Word file just opened does.
        for (const doc::DocBlock& b : document.blocks)
          if (const auto* word = std::get_if<doc::WordBlock>(&b.data)) {
            enter_word_block(*this, word->id);
            break;
          }
      } else {
        document = doc::CompositeDocument::new_empty();
        reset_document_state();
      }
      file_path.reset();
      status_text = std::string(translate_ui_text("Nuovo documento."));
      return;
    case PendingKind::Example: {
      const uint8_t kind = static_cast<uint8_t>(action.payload);
      std::optional<doc::CompositeDocument> built =
          services_.build_example ? services_.build_example(kind) : std::nullopt;
      if (!built) {
        // Its builder has not landed: the document stays as it is.
        status_text = std::string(translate_ui_text("Questo esempio non è ancora disponibile in questa versione."));
        return;
      }
      document = std::move(*built);
      reset_document_state();
      file_path.reset();
      return;
    }
    case PendingKind::Open:
    case PendingKind::OpenAsDocument: {
      if (!services_.choose_open_path) return;
      if (std::optional<std::string> path = services_.choose_open_path(document_folder())) {
        // A CSV or TSV file shows the text-import window first.
        if (action.kind == PendingKind::Open && is_delimited_text_path(*path) && reader_for(*path) == ReaderKind::Spreadsheet)
          start_text_import(*path, false);
        else if (action.kind == PendingKind::Open)
          open_path(*path);
        else
          open_path_as_document(*path);
      } else {
        tell_if_dialog_failed();
      }
      return;
    }
    case PendingKind::OpenPath:
      open_path(action.path);
      return;
    case PendingKind::OpenRecent:
      if (action.payload < settings.recent.size()) {
        const std::string path = settings.recent[action.payload];
        open_path(path);
      }
      return;
    case PendingKind::Close:
      close_confirmed = true;
      return;
    case PendingKind::CloseDocument:
      document = doc::CompositeDocument::new_empty();
      reset_document_state();
      file_path.reset();
      status_text = std::string(translate_ui_text("Documento chiuso."));
      return;
  }
}

void Application::reset_document_state() {
  // A new document starts at its top, wherever the old one was scrolled
  // (an opened file otherwise showed the empty space below its pages).
  scroll_page_to_top = true;
  follow_active_cell = 0;
  word_view_visible = false;
  source_file_name.clear();
  word_file_path.reset();
  workbook_file_path.reset();
  workbook_loss_accepted = false;
  workbook_loss_question.reset();
  open_notice.reset();
  opened_path.reset();
  sheet_selection.reset();
  // Nothing of the old document stays shown: its cell in the formula bar,
  // its last message in the status line.
  cell_edit.show(std::string());
  status_text.clear();
  current_block = 0;
  undo_stack.clear();
  redo_stack.clear();
  typing_undo.reset();
  text_focus.reset();
  active_word_block.reset();
  word_editors.clear();
  word_canvas_focus = false;
  word_block_texts.clear();
  find_match.reset();
  text_selection.reset();
  page_rename_text.reset();
  sheet_rename.reset();
  title_edit.reset();
  editor_selection.reset();
  selected_figure.reset();
  figure_text_edit.reset();
  // The query editors and outcomes, and the sources' states, were the old
  // document's; running jobs still answer, for sheets by name.
  sql_texts.clear();
  query_status.clear();
  source_status.clear();
  scroll_to_sheet.reset();
  // An import or a refresh still running was for the old document: its
  // answer must not land in a sheet of the same name in this one. Its
  // thread ends on its own; the answer goes nowhere.
  std::erase_if(jobs, [](const BackgroundJob& job) {
    return job.kind.type == JobKind::Type::Import || job.kind.type == JobKind::Type::Refresh;
  });
  mark_saved();
  new_sheet_name = doc::next_free_sheet_name(document);
}

void Application::adopt_opened_document(OpenedDocument opened, const std::string& path, bool own, bool word) {
  document = std::move(opened.document);
  reset_document_state();
  opened_path = path;
  word_view_visible = word && opened.word_pages;
  if (own)
    file_path = path;
  else
    file_path.reset();
  // A DOCX read as it is, a protected Word package with the password that
  // opened it, or the Word document's JSON form (which keeps all the
  // document holds), is saved back to its file. Its block takes the focus
  // when clicked into, as every Word block: a caret blinking from the start
  // would keep the idle window drawing.
  if (word) {
    for (const doc::DocBlock& block : document.blocks)
      if (const auto* word_block = std::get_if<doc::WordBlock>(&block.data)) {
        if (word_block->original || (word_block->password && is_ooxml_word_path(path)) || file_ending(path) == "json")
          word_file_path = path;
        break;
      }
  }
  // A workbook file is saved back to itself in its format, as a Word file is.
  if (!own && !word && is_workbook_file_ending(file_ending(path))) workbook_file_path = path;
  source_file_name = own ? std::string() : std::filesystem::path(path).filename().string();
  // The page strip names the file, not a page of a new document: a Word
  // file's or a spreadsheet's alike.
  if (!own) name_page_after_file(*this, path);
  mark_saved();  // the page named after the file is the file as opened
  remember_recent_file(settings, path, services_.save_settings);
  // Never silently partial: what the reader lost is named.
  std::string said;
  for (const std::string& w : opened.warnings)
    if (is_loss_warning(w)) said += (said.empty() ? "" : "; ") + open_warning_text(w, english());
  status_text = said.empty() ? format_ui_text("Aperto {p}", {path})
                             : format_ui_text("Aperto {p}, ma non tutto: {w}", {path, said});
  if (!said.empty()) open_notice = status_text;
  if (std::optional<std::string> refused = take_document_connection_passwords(document))
    status_text = format_ui_text("Password non salvata nel portachiavi: {}", {*refused});
}

void Application::open_path_as_document(const std::string& path) {
  std::expected<OpenedDocument, OpenFailure> opened = read_sheets_as_document_file(path);
  if (!opened) {
    status_text = format_ui_text("Impossibile aprire {p}: {e}", {path, opened.error().text});
    return;
  }
  adopt_opened_document(std::move(*opened), path, false, true);
}

bool Application::start_text_import(const std::string& path, bool insert) {
  if (std::optional<std::string> why = unreadable_file_reason(path)) {
    status_text = format_ui_text("Impossibile aprire {p}: {e}", {path, *why});
    return false;
  }
  std::expected<std::vector<uint8_t>, std::string> bytes = read_file_limited(path);
  if (!bytes) {
    status_text = format_ui_text("Impossibile aprire {p}: {e}", {path, open_failure_text(bytes.error(), english())});
    return false;
  }
  TextImport dialog;
  dialog.path = path;
  dialog.bytes.assign(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  dialog.insert = insert;
  dialog.choice = default_text_import_choice(path, dialog.bytes, !english());
  text_import = std::move(dialog);
  return true;
}

void Application::open_text_import() {
  if (!text_import) return;
  const TextImport dialog = std::move(*text_import);
  text_import.reset();
  std::expected<CsvImport, SpreadsheetFileError> read = import_chosen_text(dialog.bytes, dialog.choice);
  if (!read) {
    status_text = format_ui_text("Impossibile aprire {p}: {e}",
                                 {dialog.path, open_failure_text(text_import_error_text(read.error()), english())});
    return;
  }
  finish_text_workbook(read->workbook, dialog.path);
  std::expected<doc::CompositeDocument, std::string> built =
      doc::CompositeDocument::spreadsheet_document(dialog.path, std::move(read->workbook));
  if (!built) {
    status_text = format_ui_text("Impossibile aprire {p}: {e}", {dialog.path, std::string(translate_ui_text(built.error()))});
    return;
  }
  adopt_opened_document(OpenedDocument{std::move(*built), false, std::move(read->warnings)}, dialog.path, false, false);
}

void Application::open_path(const std::string& path) {
  const ReaderKind kind = reader_for(path);
  if (kind == ReaderKind::None) {
    status_text = format_ui_text(
        "Impossibile aprire {p}: {e}",
        {path, std::string(translate_ui_text("File non valido:")) + " " +
                   std::string(translate_ui_text(
                       "il file JSON non è un documento Tavix, né un documento Word, né una cartella di lavoro."))});
    return;
  }
  const DocumentReader& reader = kind == ReaderKind::Own    ? services_.read_own_document
                                 : kind == ReaderKind::Word ? services_.read_word_document
                                                            : services_.read_spreadsheet;
  const bool with_password = kind == ReaderKind::Word && word_password && word_password->path == path &&
                             services_.read_word_document_with_password;
  std::expected<OpenedDocument, OpenFailure> opened =
      with_password ? services_.read_word_document_with_password(path, word_password->typed)
      : reader      ? reader(path)
                    : std::unexpected(std::string(translate_ui_text("questa versione non legge ancora questo tipo di file.")));
  // The password typed goes once tried, right or wrong: the prompt asks for
  // it again from an empty field, and no byte of it stays in the field's text.
  const auto ask_password = [this](const std::string& file, bool wrong) {
    if (word_password) wipe_text(word_password->typed);
    word_password = WordPassword{file, "", wrong};
  };
  // A protected Word file asks for its password, again after a wrong one;
  // nothing is opened meanwhile.
  if (!opened && kind == ReaderKind::Word && services_.read_word_document_with_password &&
      opened.error().ask != OpenAsk::Nothing) {
    ask_password(path, opened.error().ask == OpenAsk::WrongPassword);
    return;
  }
  // An own document holding a protected Word block asks for the block's
  // password as the Word file did, again after a wrong one; its blocks open
  // with it, and nothing is opened meanwhile.
  if (opened && kind == ReaderKind::Own && doc::has_locked_word_block(opened->document)) {
    const bool typed = word_password && word_password->path == path;
    if (!typed || !doc::unlock_word_blocks(opened->document, word_password->typed)) {
      ask_password(path, typed);
      return;
    }
  }
  if (word_password) wipe_text(word_password->typed);
  word_password.reset();
  if (opened) {
    adopt_opened_document(std::move(*opened), path, kind == ReaderKind::Own, kind == ReaderKind::Word);
    return;
  }
  if (services_.path_exists && !services_.path_exists(path)) {
    std::erase(settings.recent, path);
    if (services_.save_settings) services_.save_settings(settings);
  }
  // The engine's reasons are English and name the file again.
  const std::string reason = kind == ReaderKind::Own || kind == ReaderKind::Word
                                 ? opened.error().text
                                 : open_failure_text(opened.error().text, english());
  status_text = format_ui_text("Impossibile aprire {p}: {e}", {path, reason});
}

bool Application::save() {
  commit_cell_edit();
  if (is_workbook_file()) return save_workbook_file(*this);
  if (!file_path && word_file_path && exports::lone_word_block(document) != nullptr)
    return save_word_file(*this);
  // A Word file whose document gained other blocks is no longer one Word
  // file: the window says what it will write before asking where, so the
  // file opened is never replaced by something else behind the user's back.
  if (!file_path && word_file_path && !is_word_file())
    status_text = format_ui_text(doc::has_protected_word_block(document)
                                     ? "Il documento non è più solo il file Word {f}: si salva come documento Tavix "
                                       "(.tvdoc.json), con il file Word al suo interno protetto dalla sua password. "
                                       "Scegli dove salvarlo."
                                     : "Il documento non è più solo il file Word {f}: si salva come documento Tavix "
                                       "(.tvdoc.json), con il file Word al suo interno. Scegli dove salvarlo.",
                                 {std::filesystem::path(*word_file_path).filename().string()});
  // Never saved: a document that is one Word file asks for a Word file.
  if (!file_path) return save_word_as();
  return services_.save_document ? services_.save_document(*this) : false;
}

bool Application::is_word_file() const {
  // A Word file read stays one after "Modifica in Tavix" left its pages: its
  // Ctrl+S still writes the Word file, and Save As offers the Word forms.
  return !file_path && (word_view_visible || word_file_path) && exports::lone_word_block(document) != nullptr;
}

bool Application::is_workbook_file() const {
  if (file_path || !workbook_file_path || document.pages.size() != 1) return false;
  // What the workbook file cannot keep makes the document more than that
  // file: a Word block, a figure, a page break, a paragraph of text (the
  // file's title at the top is a label, as the block's own title is).
  for (std::size_t i = 0; i < document.blocks.size(); ++i) {
    const doc::DocBlock& block = document.blocks[i];
    if (block.sheet() != nullptr) continue;
    const doc::TextBlock* text = block.text();
    if (text == nullptr) return false;
    if (!text->text.empty() && !(i == 0 && text->kind == doc::ParaStyle::Title)) return false;
  }
  return true;
}

std::expected<void, std::string> Application::write_workbook_file(const std::string& path) {
  if (services_.export_workbook) return services_.export_workbook(document, path);
  if (auto written = document.export_workbook(path); !written) return std::unexpected(written.error().text(english()));
  return {};
}

bool Application::save_to(const std::string& path) {
  commit_cell_edit();
  if (is_word_file()) return save_word_file_as(*this, path);
  file_path = path;
  return save();
}

std::vector<filedialog::FileFilter> Application::word_save_filters() {
  std::vector<filedialog::FileFilter> filters;
  for (const DocumentFormat& format : document_formats()) {
    // The document JSON form and MathML are a script's and an equation's
    // forms, not a document's file.
    if (format.write == nullptr || format.id == FormatId::Json || format.id == FormatId::MathMl) continue;
    filedialog::FileFilter filter{format.id == FormatId::Text ? std::string(translate_ui_text("Testo semplice"))
                                                              : std::string(format.name),
                                  {}};
    for (std::string_view e : format.extensions) filter.extensions.emplace_back(e);
    if (format.id == FormatId::Docx) {
      filters.insert(filters.begin(), std::move(filter));
    } else {
      filters.push_back(std::move(filter));
    }
  }
  return filters;
}

bool Application::save_word_as() {
  commit_cell_edit();
  if (!is_word_file()) return save_as();
  if (!services_.choose_word_save_path) return false;
  // A template or a macro-enabled file is offered under its own kind: a
  // name changed to .docx by an Enter would drop its macros.
  const std::string own = word_file_path ? std::filesystem::path(*word_file_path).extension().string() : std::string();
  const bool own_kind = own.size() > 1 && docx_kind_from_extension(std::string_view(own).substr(1)).has_value();
  std::optional<std::string> chosen =
      services_.choose_word_save_path(word_save_filters(), proposed_save_path(own_kind ? own : ".docx"));
  if (!chosen || chosen->empty()) {
    if (!chosen) tell_if_dialog_failed();
    return false;
  }
  return save_to(*chosen);
}

bool Application::save_as() {
  commit_cell_edit();
  // One Save As road for a Word file, whichever File menu asked: it stays a
  // Word file (or becomes one of the formats it can be written in).
  if (is_word_file()) return save_word_as();
  if (is_workbook_file() && services_.choose_word_save_path) {
    // The workbook's own format first, in the folder of its file.
    const std::string ending = file_ending(*workbook_file_path);
    const std::string own = workbook_ending_written(ending) ? ending : "xlsx";
    std::optional<std::string> chosen =
        services_.choose_word_save_path(workbook_save_filters(ending), proposed_save_path("." + own));
    if (!chosen || chosen->empty()) {
      if (!chosen) tell_if_dialog_failed();
      return false;
    }
    return save_workbook_file_as(*this, *chosen);
  }
  if (!services_.choose_save_path) return false;
  std::optional<std::string> chosen = services_.choose_save_path(proposed_save_path(".tvdoc.json"));
  if (!chosen || chosen->empty()) {
    // Cancelled, or no dialog could be shown: the document stays as it was.
    if (!chosen) tell_if_dialog_failed();
    return false;
  }
  // The chosen name is used as it is: no ending is added.
  file_path = std::move(*chosen);
  return save();
}

void Application::tell_if_dialog_failed() {
  if (services_.dialog_failed && services_.dialog_failed())
    status_text = std::string(translate_ui_text(kNoDialogText));
}

void Application::remember_recent(std::string_view path) {
  remember_recent_file(settings, path, services_.save_settings);
}

void Application::write_settings() {
  if (services_.save_settings) services_.save_settings(settings);
}

std::string Application::status_line() const {
  if (!sheet_selection) return status_text;
  const WorkbookWindow* window = document.engine.active_window();
  if (window == nullptr || window->calc.kept_results.empty()) return status_text;
  const Workbook& workbook = *window->workbook;
  const std::optional<std::size_t> sheet = workbook.sheet_index(sheet_selection->sheet);
  if (!sheet) return status_text;
  const CellKey at{*sheet, sheet_selection->row, sheet_selection->col};
  if (!window->calc.kept_results.contains(at)) return status_text;
  const CellPtr cell = workbook.sheets[*sheet]->cell_at(at.row, at.col);
  if (!cell || !cell->formula) return status_text;
  const std::vector<std::string> lacking = functions_the_engine_lacks(workbook, *sheet, *cell->formula);
  std::string names;
  for (const std::string& f : lacking) names += (names.empty() ? "" : ", ") + f;
  return format_ui_text(lacking.size() == 1 ? "Risultato salvato nel file: Tavix non ha la funzione {f}. La formula "
                                              "si ricalcola quando cambiano i dati che legge."
                                            : "Risultato salvato nel file: Tavix non ha le funzioni {f}. La formula "
                                              "si ricalcola quando cambiano i dati che legge.",
                        {names});
}

std::string Application::proposed_save_path(std::string_view ending) const {
  // In the folder of the file the document came from, also a spreadsheet
  // or another file read into a new document of its own.
  std::string name = proposed_file_name(ending);
  const std::string folder = document_folder();
  if (folder.empty()) return name;
  return (std::filesystem::path(folder) / name).string();
}

std::string Application::document_folder() const {
  const std::optional<std::string>& file = word_file_path       ? word_file_path
                                           : file_path          ? file_path
                                           : workbook_file_path ? workbook_file_path
                                                                : opened_path;
  if (!file) return {};
  // A file named from the folder the program started in lies there.
  std::error_code ec;
  const std::filesystem::path whole = std::filesystem::absolute(*file, ec);
  return (ec ? std::filesystem::path(*file) : whole).parent_path().string();
}

std::string Application::proposed_file_name(std::string_view ending) const {
  std::string base = "documento";
  if (file_path || !source_file_name.empty()) {
    std::string name = file_path ? std::filesystem::path(*file_path).filename().string() : source_file_name;
    // The own document's double ending, or the source file's one.
    if (name.ends_with(".tvdoc.json")) {
      name.resize(name.size() - 11);
    } else if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
      name.resize(dot);
    }
    if (!name.empty()) base = doc::make_well_formed(name);
  }
  return base + std::string(ending);
}

std::string Application::document_name() const {
  if (file_path) {
    const std::filesystem::path p(*file_path);
    const std::string name = p.filename().string();
    if (!name.empty()) {
      // File names on Linux need not be UTF-8; the title shows replacement
      // characters for bytes that are not.
      return doc::make_well_formed(name);
    }
  }
  // A file read from another kind is named by that file until it is saved.
  if (!source_file_name.empty()) return doc::make_well_formed(source_file_name);
  return std::string(translate_ui_text("Documento senza nome"));
}

}  // namespace tavix
