// The application object: the one object that lives for the whole run. It
// owns the open composite document, the window's history (each step with
// the engine that made it), the one cell edit, the status line, the
// settings and the states of the chrome.
//
// Everything here is the application's state and the operations on it that
// need no window, so they run and are tested without a display. The window
// shell drives it through the per-frame update (frame.h), which reads input,
// draws and hands user choices to these operations.
//
// Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "src/pivot/layout.h"
#include "src/doc/document.h"
#include "src/export/page_setup.h"
#include "src/filedialog/file_dialog.h"
#include "src/grid/cell_edit.h"
#include "src/grid/cond_formats.h"
#include "src/grid/control_popup.h"
#include "src/grid/state.h"
#include "src/app/background_jobs.h"
#include "src/app/data_dialogs.h"
#include "src/app/find.h"
#include "src/app/interface_csv.h"
#include "src/shell/redraw.h"
#include "src/app/settings.h"
#include "src/app/source_jobs.h"
#include "src/app/pec_reading.h"
#include "src/app/whatif_forms.h"
#include "src/wizard/wizard.h"
#include "word/docx/docx_error.h"

namespace tavix {

struct WordBlockEditor;  // src/app/word_editors.h

// A file action that throws the current document away; parked behind the
// save prompt while the document has unsaved changes.
// OpenAsDocument: a workbook file chosen to open as a document, its sheets
// as tables in a Word block.
// OpenPath: a file already chosen (in a Word editor's File tab). New with
// payload kNewWordDocument: a new document holding one empty Word page (the
// Word editor's "Nuovo").
// Close quits the program; CloseDocument closes the document and leaves the
// window on a new empty one (the Word editor's File ▸ Chiudi).
enum class PendingKind : uint8_t { New, Example, Open, OpenRecent, Close, OpenAsDocument, OpenPath, CloseDocument };

inline constexpr uint64_t kNewWordDocument = 1;

struct PendingAction {
  PendingKind kind = PendingKind::New;
  uint64_t payload = 0;  // the example kind, or the index into the recent files
  std::string path;      // OpenPath's file

  static PendingAction example(uint8_t kind) { return {PendingKind::Example, kind, {}}; }
  static PendingAction open_recent(uint64_t index) { return {PendingKind::OpenRecent, index, {}}; }
  static PendingAction open_path(std::string path) { return {PendingKind::OpenPath, 0, std::move(path)}; }
  bool operator==(const PendingAction&) const = default;
};

// The selected cells of a workbook block: the grid's record, one type for
// the grid and the application.
using ActiveSelection = grid::GridSelection;

// The window that sets up an in-cell control: the kind, the cells that get
// it, and the fields of each kind.
enum class ControlDialogKind : uint8_t { List = 0, Date = 1, Spin = 2 };

struct CellControlDialog {
  ControlDialogKind kind = ControlDialogKind::List;
  std::string sheet;
  RangeRef range;
  std::string items_range;  // a reference as typed, with or without a sheet
  bool use_ids = false;
  std::string ids_range;
  bool with_time = false;
  double min = 0;
  double max = 10;
  double step = 1;
};

// The window "Convalida dati" of Dati ▸ Convalida: the rule the selected
// cells get, its fields as the user typed them (bounds in the interface's
// own form: dates day first and the decimal comma in Italian).
struct ValidationDialog {
  std::string sheet;
  RangeRef range;
  ValidationKind kind = ValidationKind::Any;
  CompareOp op = CompareOp::Between;
  std::string value1;       // the first bound, the list's entries or cells, the custom formula
  std::string value2;       // the second bound of "tra" and "non tra"
  bool ignore_blank = true;
  bool dropdown = true;     // a list offers its entries in the cell
  bool show_input = true;
  std::string input_title;
  std::string input_message;
  bool show_error = true;
  ErrorStyle error_style = ErrorStyle::Stop;
  std::string error_title;
  std::string error_message;
  std::string refusal;      // why OK left the window open, shown in it
  friend bool operator==(const ValidationDialog&, const ValidationDialog&) = default;
};

// One step of the window's history, and the engine that made it. Each
// engine keeps one history: the page's steps (its blocks, its cells) are
// snapshots of the document kept here, and the document's spreadsheet
// engine keeps no steps of its own beside them; a Word block's steps stay
// in its session, and the window's step only names the block, so that undo
// and redo are handed to that session in the order the user made them.
struct HistoryStep {
  doc::DocSnapshot page;                // the page's step; empty for a Word step
  std::optional<uint64_t> word_block;   // the Word block whose session made it
  bool is_word() const noexcept { return word_block.has_value(); }
};

// Consecutive typing in one paragraph merges into one undo step.
struct TypingMarker {
  uint64_t block = 0;
  double time = 0;
};

// A caret or selection in a paragraph, in characters.
struct TextRange {
  uint64_t block = 0;
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const TextRange&) const = default;
};

// Page geometry in pixels (96 per inch): printing, exports, new Word blocks
// and the width of the central area. A4 portrait with one-inch margins; the
// exports lay the document on this same page.
using PageGeometry = exports::PageSetup;

// The window's outer top-left corner and that corner plus the inner size.
struct WindowCorners {
  float x = 0;
  float y = 0;
  float right = 0;
  float bottom = 0;
  bool operator==(const WindowCorners&) const = default;
};

// The About window's tabs, in their order.
enum class AboutTab : uint8_t { Contract, Components, Legal };

// What the About window keeps between frames and openings.
struct AboutState {
  AboutTab tab = AboutTab::Contract;
  std::string component_search;
  // The unfolded entry, an index into the full component list; it stays
  // while a search hides it.
  std::optional<std::size_t> expanded_component;
  // Its notice, looked up once when it unfolds, not every frame.
  std::string_view expanded_notice;
  // How much shorter than its usual size the window must be to fit between
  // the ribbon and the window's bottom (0 when it fits).
  float shortfall = 0;
};

// The document a file reader built, with what the application needs to know
// about where it came from.
struct OpenedDocument {
  doc::CompositeDocument document;
  bool word_pages = false;  // show the file's pages as Word lays them out
  // What the reader could not keep (a damaged part, cells dropped), in the
  // reader's words: the opening says so instead of a bare "Aperto".
  std::vector<std::string> warnings;
};

// Why a reader opened nothing: a text made in the interface language,
// shown as it comes inside "Impossibile aprire {p}: {e}", and whether a
// password would open the file.
enum class OpenAsk : uint8_t { Nothing, Password, WrongPassword };
struct OpenFailure {
  std::string text;
  OpenAsk ask = OpenAsk::Nothing;
  OpenFailure(std::string why, OpenAsk asking = OpenAsk::Nothing) : text(std::move(why)), ask(asking) {}
};

using DocumentReader = std::function<std::expected<OpenedDocument, OpenFailure>(const std::string& path)>;

// Why a file cannot be read, from the system's error number, in the
// interface language: the common cases (a missing file, no permission, a
// folder, a file too large) have texts of their own, the others name the
// number.
std::string file_error_text(int error_number);

// The reason `path` cannot be opened for reading, in the interface language:
// missing, not permitted, a folder rather than a file; none when it opens.
std::optional<std::string> unreadable_file_reason(const std::string& path);

// The filters of the open dialog, the first one selected: documents and
// workbooks of every kind read, the own documents, Word, Excel.
std::vector<filedialog::FileFilter> open_dialog_filters();

// What the application reaches outside itself. The defaults are the real
// services; tests put in their own.
struct AppServices {
  std::function<AppSettings()> load_settings;
  std::function<void(const AppSettings&)> save_settings;
  // The open-file dialog; none when the user cancels it.
  // The Open dialog, opening in the given folder (empty: the dialog's own).
  std::function<std::optional<std::string>(const std::string& folder)> choose_open_path;
  // The save dialog for the own document, with the name it proposes; none
  // when the user cancels it.
  std::function<std::optional<std::string>(std::string_view proposed_name)> choose_save_path;
  // A file's metadata can be read: the file still exists.
  std::function<bool(const std::string& path)> path_exists;
  // The three readers a path is sent to by its ending.
  DocumentReader read_own_document;
  DocumentReader read_word_document;
  DocumentReader read_spreadsheet;
  // A protected Word file read with the password typed for it.
  std::function<std::expected<OpenedDocument, OpenFailure>(const std::string& path, const std::string& password)>
      read_word_document_with_password;
  // The built-in example documents by kind (0 and 10 up: the welcome document).
  std::function<std::optional<doc::CompositeDocument>(uint8_t kind)> build_example;
  // Saves the document as Ctrl+S does; false when it was not saved (failure
  // or a cancelled dialog), with the reason already in the status line.
  std::function<bool(class Application&)> save_document;
  // Hands a file path or a web or mail address to the desktop's default
  // program; its failures are not reported.
  std::function<void(const std::string& target)> open_with_default_program;
  // The save dialog of an export, with the kind's one filter and the name
  // it proposes; none when the user cancels it.
  std::function<std::optional<std::string>(const filedialog::FileFilter& filter, std::string_view proposed_name)>
      choose_export_path;
  // The Save As dialog of a document that is one Word file, with the
  // formats it can be written in (Word first, selected) and the name it
  // proposes; none when the user cancels it.
  std::function<std::optional<std::string>(const std::vector<filedialog::FileFilter>& filters,
                                           std::string_view proposed_name)>
      choose_word_save_path;
  // Whether the last file dialog could not be shown at all (neither the
  // desktop portal nor zenity answered), as opposed to being cancelled.
  std::function<bool()> dialog_failed;
  // Has the spreadsheet engine write the document's workbook to the path,
  // in the format of the path's ending; the error text otherwise. When
  // empty, the document's own export does it.
  std::function<std::expected<void, std::string>(const doc::CompositeDocument& document, const std::string& path)>
      export_workbook;

  // The open dialog for several files with one filter; empty when the user
  // cancels it.
  std::function<std::vector<std::string>(const filedialog::FileFilter& filter)> choose_open_paths;
  // Reads the chosen invoice files (plain, signed and zipped).
  std::function<ricevute::ReceivedImport(const std::vector<std::string>& paths)> read_invoice_files;
  // The certified-mail password in the system key store, by mailbox address.
  std::function<std::optional<std::string>(std::string_view address)> load_pec_password;
  std::function<bool(std::string_view address)> has_pec_password;
  std::function<std::expected<void, std::string>(std::string_view address, std::string_view password)>
      store_pec_password;
  std::function<void(std::string_view address)> forget_pec_password;
  // The mailbox reading, run on its own thread (PecReading).
  PecReader read_pec_mailbox;
  // The folder where the Word editors keep recovery copies of unsaved
  // documents; without it (tests, a home-less run) none are kept.
  std::optional<std::filesystem::path> word_recovery_folder;

  static AppServices standard();
};

inline constexpr std::size_t kMaxUndoSnapshots = 200;
// The most columns the application makes a workbook block show.
inline constexpr uint32_t kMaxShownColumns = 26;
// Frames in which the view may still scroll toward a moved active cell:
// a cell in a row shown for the first time is laid out a frame later.
inline constexpr uint8_t kFollowFrames = 4;

class Application {
 public:
  // --- document and editing state
  doc::CompositeDocument document = doc::CompositeDocument::new_empty();
  std::deque<HistoryStep> undo_stack;  // newest last, at most kMaxUndoSnapshots
  std::vector<HistoryStep> redo_stack;  // newest last
  std::optional<TypingMarker> typing_undo;
  bool modified = false;
  // The document as it was last saved or opened (it shares the blocks and
  // the workbook, so it costs no copy): an undo or redo back to it makes
  // the document unmodified again. None for a document never in that state.
  std::optional<doc::DocSnapshot> saved_state;
  std::optional<std::string> file_path;
  // The file the document was read from, whatever its kind; none for a new
  // document or an example.
  std::optional<std::string> opened_path;
  // The name of the file the document was read from when it is not an own
  // document (a Word file opened); FILENAME fields show it while the
  // document has no path of its own. Empty for a new document.
  std::string source_file_name;
  // The DOCX file the document was read from (a Word file opened): Ctrl+S
  // writes the document back to it as DOCX while the document is still
  // that file's Word block alone. None for every other document.
  std::optional<std::string> word_file_path;
  // The workbook file (XLSX, XLSM, ODS, CSV) the document was read from:
  // Ctrl+S writes the workbook back to it in its format while the document
  // is still that workbook alone (`is_workbook_file`). None otherwise.
  std::optional<std::string> workbook_file_path;
  // The user agreed, once for this document, that its workbook file keeps
  // less than the workbook (CSV: the active sheet's values); while the
  // question waits, the file it is about.
  bool workbook_loss_accepted = false;
  std::optional<std::string> workbook_loss_question;
  // What an opened file lost (a damaged part, a feature not read), shown in
  // a window that stays until the user closes it: the status line's copy
  // gives way to the next action.
  std::optional<std::string> open_notice;
  std::size_t current_block = 0;
  std::optional<uint64_t> text_focus;
  std::optional<TextRange> pending_cursor;
  std::optional<TextRange> text_selection;
  // The focused paragraph editor's live selection: `start` is the anchor and
  // `end` the caret, so `end` may lie before `start`. Kept by the editor.
  std::optional<TextRange> editor_selection;
  // The format the next typed characters of a paragraph take, chosen with a
  // collapsed caret; a caret that moves to another paragraph drops it.
  std::optional<std::pair<uint64_t, doc::CharFmt>> typing_format;
  // The text format painter: a copied character format waiting for a selection.
  std::optional<doc::CharFmt> text_format_painter;
  bool show_formatting_marks = false;
  // The selected figure block (its id) and a shape figure's text being
  // edited (figure id, working text).
  std::optional<uint64_t> selected_figure;
  std::optional<std::pair<uint64_t, std::string>> figure_text_edit;
  std::optional<ActiveSelection> sheet_selection;
  // The object selected over a sheet (at most one; selecting a figure block
  // clears it), and a text box's text being edited (sheet, shape id, text).
  std::optional<grid::ObjectSelection> selected_object;
  std::optional<std::tuple<std::string, uint32_t, std::string>> shape_text_edit;
  // A sheet picture's texture (0: none yet, the placeholder is drawn); set
  // by the window, which owns the textures.
  std::function<uintptr_t(const Image&)> sheet_picture_texture;
  bool sheet_active = false;
  // The one cell edit, the grid's record (src/grid/cell_edit.h): the text
  // the formula bar and the in-cell editor share and the edit's state.
  // `commit_cell_edit` enters what it gives into the active cell.
  grid::CellEdit cell_edit;
  bool focus_formula_bar = false;
  // The active cell moved by the keyboard or by Go To: for this many more
  // frames the grid scrolls the page until the cell is drawn in view.
  uint8_t follow_active_cell = 0;
  // The rows one screen of the grid shows, measured by the grid each frame
  // (PageUp and PageDown move by it).
  uint32_t grid_page_rows = 20;
  // Where the grid drew the active cell in the last frame (screen
  // coordinates, unclipped); none when no block drew it.
  std::optional<paint::Rect> active_cell_rect;
  // The document was replaced: the page view goes back to its top.
  bool scroll_page_to_top = false;
  std::string new_sheet_name;
  uint32_t new_sheet_rows = 6;
  uint32_t new_sheet_cols = 4;
  std::string new_block_title;
  PageGeometry page_setup;
  float zoom = 1.0f;
  uint32_t frame_count = 0;
  // Outer position and that position plus the inner size, recorded each
  // frame while the window is not maximised.
  std::optional<WindowCorners> window_placement;
  std::string window_title;  // the title last sent to the window
  std::optional<PendingAction> pending_action;
  bool close_confirmed = false;
  // The grid's drag picks a range for the formula being typed.
  bool reference_drag = false;
  grid::GridDrag grid_drag;  // the one drag in progress over the grids
  // Armed for cells by "Copia formato": the next selection made on a grid
  // receives the picked format; Escape disarms it.
  bool format_painter = false;
  // The conditional-format statistics of each workbook block, kept between
  // frames only as a cache.
  grid::CfCaches grid_cf_caches;

  // The page whose name is being edited in the page strip, and the text
  // typed so far (none while no rename is in progress).
  std::size_t page_rename_index = 0;
  std::optional<std::string> page_rename_text;
  // The rename field takes the keyboard on the next frame (the page strip's
  // and the sheet tabs' alike).
  bool rename_focus_request = false;
  // The sheet being renamed in its tab, and the text typed so far.
  std::optional<grid::SheetRename> sheet_rename;
  // A range dragged onto cells that hold something, waiting for the user
  // to say whether they are replaced.
  std::optional<grid::DragMove> move_to_confirm;
  // The workbook block (its index on the active page) whose title is being
  // edited in its header, and the text typed so far; at most one at a time.
  std::optional<std::pair<std::size_t, std::string>> title_edit;
  // The title field takes the keyboard on the next frame.
  bool title_focus_request = false;
  // The popup of a list or date cell, while it is open.
  std::optional<grid::ControlPopup> cell_control_popup;
  // The window that sets up an in-cell control, while it is open.
  std::optional<CellControlDialog> control_dialog;
  // The window of Dati ▸ Convalida, while it is open.
  std::optional<ValidationDialog> validation_dialog;
  // The popup of a column's filter button, while it is open.
  std::optional<ColumnFilterPopup> column_filter_popup;
  // The sort window.
  SortDialog sort_dialog;
  // The pivot window, while it is open.
  std::optional<pivot::PivotDialog> pivot_dialog;
  // A context menu of the active grid opens in this frame, and the kind of
  // the menu that is open.
  std::optional<grid::CellMenuRequest> cell_menu_request;
  grid::CellMenuKind cell_menu_kind = grid::CellMenuKind::Cells;
  // The text typed for a new comment or note, and the protection password
  // being typed (emptied once used).
  std::string review_text;
  std::string protect_password;

  // --- application services
  AppSettings settings;
  FormulaLang formula_lang = FormulaLang::It;
  std::string status_text;
  // What the status line shows: why the active cell shows a result its file
  // stored (a formula calling a function Tavix lacks) while it is on such a
  // cell, else status_text.
  std::string status_line() const;
  // The Word block whose editor receives commands and keys (it holds the
  // focus); the live editor of every Word block made so far, by block id,
  // for the life of the document (src/app/word_editors.h); whether the
  // active block's canvas held the keyboard in the last frame.
  std::optional<uint64_t> active_word_block;
  std::unordered_map<uint64_t, std::shared_ptr<WordBlockEditor>> word_editors;
  // Where the Word editors keep recovery copies (from the services), and
  // whether the recovery page was offered in this run.
  std::optional<std::filesystem::path> word_recovery_folder;
  bool recovery_offered = false;
  // Whether the start of the run looked for copies left by an earlier run,
  // and whether the window asking to recover them (no Word block to show
  // the page in) is open.
  bool recovery_start_checked = false;
  bool recovery_start_prompt = false;
  bool word_canvas_focus = false;
  // The text each Word block shows until the layout gives it pages, by
  // block id: the body's lines, or the reader's error, read again only for
  // another version of the block's document.
  struct WordBlockText {
    uint64_t version = 0;
    std::expected<std::vector<std::string>, DocxError> lines;
  };
  std::unordered_map<uint64_t, WordBlockText> word_block_texts;
  bool word_view_visible = false;  // the read-only pages of an opened Word file
  // A protected Word file waiting for its password: its path, the typed
  // text and whether the last password given was wrong. Opening the path
  // again while it is set sends the typed password.
  struct WordPassword {
    std::string path;
    std::string typed;
    bool wrong = false;
    bool empty = false;  // the last answer was an empty field
  };
  std::optional<WordPassword> word_password;
  // The window "Importa testo" that File ▸ Apri of a CSV or TSV file and
  // Inserisci ▸ Da testo/CSV show before reading: the separator, the way
  // numbers and dates are written and the encoding, with a preview.
  struct TextImport {
    std::string path;
    std::string bytes;    // the file as read
    bool insert = false;  // a new sheet of the selected workbook, else a document of its own
    TextImportChoice choice;
  };
  std::optional<TextImport> text_import;
  // Reads `path` into the window; false (the reason in the status line)
  // when it cannot be read.
  bool start_text_import(const std::string& path, bool insert);
  // The window's "Apri" for a file opened with File ▸ Apri: the file with
  // the choice made, as a document of its own.
  void open_text_import();
  // The running data-source jobs, in start order, and the handle their
  // threads wake the window with (connected by the window shell).
  std::vector<BackgroundJob> jobs;
  RedrawHandle redraw;
  // What the data-source jobs' results change: the data-source window and
  // the status of each data-source sheet.
  SourceWindowState source_window;
  SourceStatusMap source_status;
  // The certified-mail reading and its window: the running reading (none
  // when none runs), the window's typed password and choices, and the
  // progress or outcome line the window shows.
  std::optional<PecReading> pec_job;
  bool pec_open = false;
  std::string pec_password;
  bool pec_remember = false;
  std::string pec_status;
  bool source_open = false;  // the data-source window shows
  std::optional<std::string> last_imported_sheet;
  // The SQL query blocks: the text each query sheet's editor shows, the
  // outcome of its last run (ok, line), and a one-shot request that the
  // view scroll to the block showing a sheet.
  std::map<std::string, std::string, std::less<>> sql_texts;
  std::map<std::string, SourceNote, std::less<>> query_status;
  std::optional<std::string> scroll_to_sheet;

  // --- chrome
  bool show_formula_bar = true;
  bool about_open = false;
  FindPanel find;
  std::optional<FindMatch> find_match;  // the current occurrence of the find window
  bool shortcuts_open = false;
  AboutState about;
  float ribbon_height = 0;
  // The ribbon's current tab (the tab strip's ids: 0 File, 1 Home, ...).
  uint8_t ribbon_tab = 1;
  // The font chooser's rectangle on screen in the last frame that drew it:
  // left, top, right, bottom.
  std::array<float, 4> font_chooser_rect{};
  // The width of the central area, stored by the paged view each frame; the
  // page-width zoom reads it.
  float available_width = 0;
  float row_height_input = 20;
  float col_width_input = 64;
  // What was typed into the find menu's go-to box, kept for the next time.
  std::string goto_text;
  // The name box's text while it is edited (a reference to go to).
  std::string name_box_edit;
  // The page setup window's working copy, while the window is open.
  std::optional<PageGeometry> page_setup_edit;
  // The function wizard: its state, whether its window shows, the cell its
  // formula goes into, and the result shown for the formula it last
  // computed (recomputed only when the formula changes).
  wizard::FunctionWizard wizard;
  bool wizard_open = false;
  std::optional<ActiveSelection> wizard_target;
  std::optional<std::string> wizard_result_formula;
  std::string wizard_result;
  // The Data tab's what-if windows.
  WhatIfWindows whatif;

  // Builds the object: settings, interface language, an empty document, the
  // start text; then opens `start_path` when one is given. Never fails.
  static Application create(AppServices services, const std::optional<std::string>& start_path);

  bool english() const noexcept { return formula_lang == FormulaLang::En; }
  // `italian` or `english` by the interface language.
  std::string_view pick(std::string_view italian, std::string_view english) const noexcept {
    return this->english() ? english : italian;
  }
  // The error in the interface language; one that passes on an engine text
  // holds the same English in both languages, said here through the
  // engine's message table.
  void set_status(const doc::DocError& error);
  // After a file dialog gave no path: when it could not be shown at all,
  // says so in the status line (the user would otherwise see nothing).
  void tell_if_dialog_failed();

  // --- the window's history (app_undo.cpp)
  // A page step: the document as it was before an edit of the page.
  void push_undo(doc::DocSnapshot snapshot);
  // The document as an undo record, sharing the unchanged blocks with the
  // newest page step.
  doc::DocSnapshot document_snapshot() const;
  // Whether the document is the one `saved_state` holds: the same blocks of
  // every page and the very workbook saved (a changed workbook is a copy).
  bool matches_saved_state() const;
  // The document as it is now becomes the saved one, unmodified.
  void mark_saved();
  // Snapshot of the document, pushed; the typing merge starts over.
  void snapshot_for_edit();
  // Pops the snapshot pushed for an edit that then failed.
  void drop_last_snapshot();
  // An edit of several steps failed part way: the document goes back to the
  // snapshot pushed last, which leaves the stack.
  void restore_last_snapshot();
  // The newest step, undone or redone by the engine that made it: a page
  // step restores its snapshot, a Word step is handed to its block's
  // session (word_editors.h).
  void undo();
  void redo();
  void check_sheet_selection();

  // --- the active cell and the cell editor
  void commit_cell_edit();
  std::string load_cell_text(std::string_view sheet, uint32_t row, uint32_t col) const;
  void reload_cell_text();
  void begin_cell_edit(std::optional<std::string> text);
  void move_active_cell(int64_t row_delta, int64_t col_delta, bool extend);
  // Tab moves the active cell right (Shift+Tab left), Enter down (Shift+Enter
  // up); Enter after a run of Tabs along a row goes to the next row in the
  // column the run began in, so a table is typed in row by row.
  void move_after_entry(bool tab, bool backwards);
  struct TabRun {
    std::string sheet;
    uint32_t row = 0;
    uint32_t start_col = 0;
    uint32_t col = 0;  // where the last Tab left the active cell
  };
  std::optional<TabRun> tab_run;
  // Go To and the navigation keys: the active cell becomes `target` on the
  // selection's sheet (the anchor too unless extending). The first block
  // showing the sheet shows rows and columns down to it, beyond the
  // columns the arrow keys add, so every cell of a sheet can be reached;
  // the view follows.
  void go_to_cell(CellRef target, bool extend);
  bool formula_pointing() const;

  // The language switch: interface texts and formula function names. A new
  // language is stored in the settings at once; the same one does nothing.
  void set_language(FormulaLang language);
  // The interface size (1, 1.25 or 1.5; View ▸ "Dimensione interfaccia"):
  // the window draws menus and buttons that much larger from the next
  // frame. Stored in the settings at once; the same size does nothing.
  void set_interface_zoom(float zoom);

  // Makes page `index` active (no undo step): the typed cell text is
  // committed, the selections and the caret state reset, the page named in
  // the status line.
  void switch_page(std::size_t index);

  // --- edits through the engine
  // Runs an engine command on the named sheet as one undoable edit: the
  // pending cell text is committed, a snapshot pushed, the command run with
  // the sheet's selection (A1 when the selection is elsewhere). A failure
  // pops the snapshot again and shows its text. A sheet the workbook does
  // not have does nothing. True when the command ran and succeeded.
  bool run_on_named_sheet(std::string_view sheet, std::string_view command, JsonValue args);
  // Runs an engine command on the selected cells as one undoable edit:
  // commits the typed text, needs a selection ("Seleziona prima una o più
  // celle di un foglio."), runs on the range between anchor and active cell,
  // drops the snapshot again on failure, shows the engine's messages and
  // reloads the cell text. True when the command ran; its result goes to
  // `result` when one is given.
  bool run_on_sheet(std::string_view command, JsonValue args, JsonValue* result = nullptr);
  // Pastes the system clipboard's text on the selected cells. Cells another
  // program copied are read as typed ones are in the interface language
  // (day-first dates and decimal commas in Italian); the text of the
  // document's own copy goes to the engine as it is, which pastes its cells.
  bool paste_text_on_sheet(std::string_view text);
  // --- filtering and sorting (data_actions.cpp)
  // Opens the filter popup of sheet column `column` at the screen point
  // (x, y), listing the column's values; nothing when the column lies
  // outside the sheet's AutoFilter.
  void open_column_filter(std::string_view sheet, uint32_t column, float x, float y);
  // Carries out the popup's answer as one undo step; the status line says
  // how many rows the filter hides.
  void answer_column_filter(const ColumnFilterPopup& popup, const FilterChoice& choice);
  // Filters the active cell's column to the active cell's value, turning
  // the filter on first when the cell lies outside it.
  void filter_by_cell_value();
  // Turns the filter of the table around the active cell on or off.
  void toggle_filter();
  // Opens the sort window with one ascending level on the active cell's
  // column; a selection of several cells is its range.
  void open_custom_sort();
  // The sheet and range the sort window sorts: its own range, else the
  // current region around the active cell; none without a selection.
  std::optional<std::pair<std::string, RangeRef>> sort_target() const;
  // Runs the window's sort on the selection's sheet; "Ordinato." on success.
  bool run_sort_dialog();

  // A new sheet with the next free name, shown after the active view of the
  // workbook block at `block`, becomes the selection at A1.
  void add_sheet_to_block(std::size_t block);

  // --- the paragraph holding the text caret (text_actions.cpp). Each
  // operation pushes one undo step before it changes the paragraph; without
  // a focused paragraph it changes nothing and says "Fai clic in un
  // paragrafo.".
  // The index on the active page of the paragraph `text_focus` names.
  std::optional<std::size_t> focused_paragraph() const;
  // The selection of paragraph `id`, smaller end first, limited to its
  // length: the live editor selection while it has the focus, else the
  // remembered one, else the end of the text.
  std::pair<std::size_t, std::size_t> paragraph_selection(uint64_t id) const;
  void set_line_spacing(float factor);
  void set_no_spacing_style();
  void set_paragraph_border(uint8_t kind);
  void set_paragraph_style(doc::ParaStyle style);
  void toggle_bullet_list();
  void toggle_numbered_list();
  void set_paragraph_alignment(doc::ParaAlign align);
  void increase_indent();
  void decrease_indent();
  // Letter case of the selection (the whole paragraph when none): 0 upper,
  // 1 lower, 2 capitals at word starts, 3 sentence case.
  void change_case(uint8_t mode);
  // Sorts the run of same-style, non-blank paragraphs around the caret.
  void sort_paragraphs(bool descending);
  // "Elimina paragrafo" of the paragraph context menu.
  void delete_paragraph(std::size_t block_index);

  // --- file actions
  void request_file_action(PendingAction action);
  void run_file_action(PendingAction action);
  void reset_document_state();
  void open_path(const std::string& path);
  // A spreadsheet file (XLSX, ODS, XLS) opened as a document: its sheets
  // become tables of one Word block, shown and edited as a Word file is. A
  // file that does not read says why in the status line and changes
  // nothing.
  void open_path_as_document(const std::string& path);
  // Saves as Ctrl+S does; false when the document was not saved. A
  // document that has no file yet asks for one first (save_as).
  bool save();
  // Asks for a file name with the save dialog, then saves there; a
  // cancelled dialog changes nothing. False when nothing was saved.
  bool save_as();
  // The Word editor's Save As: a document that is one Word file
  // (`is_word_file`) asks for a Word file name and becomes that file; any
  // other document is saved as `save_as` saves it.
  bool save_word_as();
  // The proposed name of a Save As in the folder of the document's file
  // (the Word file, else the own document), so that the dialog opens
  // there; the name alone when the document has no file yet.
  std::string proposed_save_path(std::string_view ending) const;
  // The folder of the document's file (its Word file, its own file or the
  // file it was read from); empty for a document from no file.
  std::string document_folder() const;
  // The formats the Save As of a Word file offers, Word first.
  static std::vector<filedialog::FileFilter> word_save_filters();
  // Saves under `path` already chosen: a document that is one Word file in
  // the Word format the ending names (it then is that file: title, page
  // name, next Ctrl+S), any other as the own document.
  bool save_to(const std::string& path);
  // Whether the window's document is one Word file: a Word file opened (its
  // pages shown or not) or a new Word document shown as pages, not yet saved
  // as an own document, its one block a Word block.
  bool is_word_file() const;
  // Whether the window's document is one workbook file opened: read from
  // `workbook_file_path`, not saved as an own document since, and still that
  // file's workbook alone (one page of its workbook blocks and plain
  // paragraphs holding nothing but the file's name).
  bool is_workbook_file() const;
  // The workbook written to `path` in the format its ending names, as File
  // ▸ Excel and File ▸ CSV write it; the error text otherwise.
  std::expected<void, std::string> write_workbook_file(const std::string& path);
  // The answer to the question whether the workbook file may keep less:
  // yes saves (and is not asked again for this document), no leaves it.
  void answer_workbook_loss(bool save);
  // Export by kind ("pdf", "docx", "docx-page", "html", "xlsx", any other
  // CSV) and Print (export_actions.cpp); the outcome goes to the status line.
  void export_document(std::string_view kind);
  void print_document();
  // The e-invoice actions (invoice_actions.cpp): "Crea XML" writes the
  // invoice of the sheets DatiFattura and Righe as FatturaPA XML; "Importa
  // ricevute" reads received invoice files into the register; the mailbox
  // reading's result goes through apply_invoice_import too.
  void create_einvoice();
  void import_received_invoices();
  void apply_invoice_import(const ricevute::ReceivedImport& result);
  // The certified-mail reading: started from the mailbox window; polled
  // each frame, whether the window is open or not. True while one runs.
  void start_pec_reading();
  bool poll_pec_job();
  // Whether the key store holds a password for the mailbox address of the
  // settings (none for an empty address), and its removal.
  bool pec_password_stored() const;
  void forget_stored_pec_password();
  // Writes the settings file now (failures are not reported).
  void write_settings();
  // The path goes first in the recent files, and the settings are saved.
  void remember_recent(std::string_view path);
  // Writes `text` to `file_name` in this user's private temporary folder,
  // opens it with the desktop's default program and puts the outcome in the
  // status line.
  void open_in_viewer(std::string_view file_name, std::string_view text);
  // Hands a web or mail address to the desktop's default program.
  void open_address(const std::string& address);
  // The file name of `file_path`, or the translated "Documento senza nome".
  // The name a save or export dialog proposes: the file's own name (the
  // open document's, else the file it was read from) without its ending,
  // followed by `ending`; "documento" for a new document.
  std::string proposed_file_name(std::string_view ending) const;
  std::string document_name() const;

  // The first workbook block of the active page that shows `sheet`, and the
  // position of that view in the block.
  struct ShownSheet {
    std::size_t block = 0;
    std::size_t view = 0;
  };
  std::optional<ShownSheet> block_showing(std::string_view sheet) const;

 private:
  // A document a reader made from `path` becomes the open one: `own` for
  // the own file (saved back to `path`), `word` for a Word block shown
  // alone.
  void adopt_opened_document(OpenedDocument opened, const std::string& path, bool own, bool word);
  AppServices services_;
};

}  // namespace tavix
