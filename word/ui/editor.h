// The editor of one Word document in the window: the engine session that
// owns the document, the canvas that shows it, the one dialog or prompt that
// may be open, the editor's chrome settings, and the bookkeeping the
// command entry needs between commands. The application holds one `Editor`
// per Word block and drives it only through `run_command` and the canvas.
//
// Every command of the view goes through one door, in three layers. The
// steps a command has of its own are one row of the table in
// word/ui/detail/command_steps.h, looked up once by the command's id; a
// command without a row takes the common steps only.
//   run_command: the window's file actions (row: window_file) -> comment
//   boxes committed (row: commits_comments, or a command that replaces the
//   document) -> the row's preparation (the recovery page, the date's
//   pattern, the clipboard of a paste, what the follow-up remembers) ->
//   dialog choice (a command that needs a dialog to collect its arguments
//   opens it and answers {"pending": name}) -> unsaved changes (the Save
//   Changes prompt, {"pending": "saveChanges"}) -> execute_command -> the
//   row's follow-up (recent fonts and symbols, a new comment's box, the
//   clipboard of a copy, a just-inserted picture selected, a failed paste
//   explained, a dialog for the result).
//   execute_command: the row's own answer (a ".doc" save becomes Save As)
//   -> execute_command_inner -> the row's answer to the result (an "open"
//   that needs a password becomes the password prompt).
//   execute_command_inner: no-document guard -> the editor's own commands
//   ("ui.", AutoSave, the table tools, "file.close", Zotero) -> the engine
//   (`Session::execute`) -> aftermath (replaced document, caret blink,
//   scroll to the caret, the session's UI requests, its status note, errors
//   in the status line, then the row's: the zoom of an opened file, the
//   AutoSave target, the reading view, the table pen, a PDF's pages).
// Typing, the editing keys, caret moves and range selections take the same
// three layers through `type_text`, `press_edit_key`, `move_caret`,
// `set_caret` and `select_range`: their
// engine step is the typed door (word/engine/typed_door.h), no JSON is
// built, and typing answers what it did (`TypingOutcome`).
//
// The document belongs to the session; the editor never holds it. A
// document replaced by "file.new", "file.open" or "file.close" raises the
// session's generation; everything the editor stamped with an older
// generation (the Save Changes prompt, the AutoSave target) is dropped.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/engine/command_args.h"
#include "word/engine/recovery_worker.h"
#include "word/engine/session.h"
#include "word/engine/typed_door.h"
#include "word/ui/detail/command_answer.h"
#include "word/ui/canvas/canvas.h"
#include "word/ui/dialogs/dialog.h"
#include "word/ui/host.h"
#include "word/ui/canvas/keyboard.h"
#include "word/ui/widgets.h"

namespace tavix::word::ui {

using tavix::word::Session;
struct CommandSteps;
struct CommandMemo;
// The views' states the editor holds (complete in their own headers; the
// editor keeps them in `EditorParts`, word/ui/editor.cpp).
struct AccessCache;
struct CommentBalloons;
struct ControlsOverlayState;
struct CropState;
struct EditorParts;
struct FileBrowser;
struct FontComboState;
struct FontListCache;
struct FontPreviews;
struct FormFieldsState;
struct InkView;
struct MiniToolbar;
struct MoreColorsDialog;
struct ObjectPointerDrag;
struct PanesState;
struct PrintOptions;
struct PrintState;
struct RulerState;
struct SecondView;
struct SmartArtTyping;
struct StylePreview;
struct TableBorderDrag;
struct TableDrag;
struct TextBoxLinkSource;
struct ZoteroLink;


enum class ThemeMode : std::uint8_t { light = 0, dark = 1, system = 2 };
enum class AnimationsMode : std::uint8_t { system = 0, on = 1, off = 2 };

struct StatusMessage {
  std::string text;
  double stamp_ms = 0;  // wall clock, ms since 1970
};

// The comment reply and edit boxes open in the balloons, for one document.
struct CommentBoxes {
  std::map<std::uint32_t, std::string> replies;
  std::map<std::uint32_t, std::string> edits;
  std::uint64_t generation = 0;
};

struct InterfaceSize {
  bool explicit_size = false;
  std::uint16_t percent = 0;
};

class Editor {
  // The views' states, owned here; the members below that name them are
  // references into it, so the views' headers stay out of this one.
  std::unique_ptr<EditorParts> parts_;

 public:
  // Takes the session built for the document and the window's side.
  explicit Editor(std::unique_ptr<Session> session, Host host = {});
  ~Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // Document and engine.
  std::unique_ptr<Session> session;
  // The no-document state holds while this equals the session's generation.
  std::optional<std::uint64_t> no_document_since;

  // Dialogs and pending work.
  std::optional<EditorDialog> dialog;
  // Why the last engine command failed to open a file: execute_command_inner
  // sets it from the engine's error, execute_command asks for the password on
  // it.
  OpenFailure last_open_failure = OpenFailure::none;
  std::optional<std::string> picture_change_target;
  // The built-in file browser while it is open.
  std::optional<FileBrowser>& file_browser;
  bool recipient_dialog_open = false;
  CommentBoxes comment_boxes;
  std::vector<std::string> recent_fonts;  // most recent first, at most 10
  // The symbols inserted (text, font), most recent first, at most 20; the
  // symbol dialog opens on the first.
  std::vector<std::pair<std::string, std::string>> recent_symbols;
  std::vector<std::string> caption_labels;  // the user's own caption labels, in the order added
  std::optional<std::string> zotero_operation;  // the name of the Zotero operation under way
  ZoteroLink& zotero;
  // Restrict editing: whether its pane shows ("restrictEditing" opens it, not a dialog).
  bool restrict_editing_pane = false;
  // The pane's choices and password fields while it is open.
  JsonValue restrict_pane;

  // Status line and AutoSave.
  std::optional<StatusMessage> status;
  // Why a dialog's OK did nothing ("The dialog's values are not complete."):
  // it says so while that dialog stays open, and goes from the status line
  // when the dialog closes (`settle_dialog_refusal`).
  std::string dialog_refusal;
  bool autosave = true;
  std::optional<std::string> autosave_target;
  // Printing: the printer settings and the search or job under way.
  PrintState& print_state;
  PrintOptions& print_options;
  // AutoRecover's clock for the session's recovery link.
  tavix::word::AutoRecoverClock recovery_clock;

  // Chrome.
  std::string ribbon_tab = "Home";
  bool backstage_open = false;
  std::string backstage_page = "info";
  std::string backstage_pane = "general";
  // The Info page's property fields, and the document they were read from.
  JsonValue info_fields;
  std::uint64_t info_generation = 0;
  // What Inspect Document found, and the change it was asked at; the label
  // typed for the next version.
  JsonValue info_inspection;
  std::uint64_t info_inspection_counter = 0;
  JsonValue info_version_label = "";
  // The Options page's settings as edited, read from file.options.
  JsonValue options_fields;
  ThemeMode theme_mode = ThemeMode::system;
  AnimationsMode animations_mode = AnimationsMode::system;
  bool ribbon_collapsed = false;
  bool quick_access_toolbar = true;
  bool keytips = true;
  bool caret_animation = true;
  // The passage read aloud is marked on the pages; a link follows a
  // Ctrl+click (off: a plain click).
  bool read_aloud_highlight = true;
  bool ctrl_click_follows_links = true;
  bool alignment_guides = true;
  bool start_screen = true;
  InterfaceSize interface_size;
  std::string language = "auto";

  // What the editor's ribbon, menus and dialogs remember between frames.
  UiMemory chrome;
  // The font pickers: the family list, the previews they uploaded and the
  // state of each font box; the mini toolbar beside a selection.
  FontListCache& font_list;
  FontPreviews& font_previews;
  std::map<std::string, FontComboState, std::less<>>& font_combos;
  MiniToolbar& mini_toolbar;
  // The styles gallery: the first tile shown and the style previewed.
  std::size_t gallery_first = 0;
  std::optional<StylePreview>& style_preview;
  std::uint64_t style_previews = 0;  // how many were shown
  // The colour menus: the More Colors dialog, the colours two buttons
  // remember, the colours chosen in the dialog (most recent first) and the
  // colours picked for controls that keep a value.
  std::optional<MoreColorsDialog>& more_colors;
  std::string color_slot_1 = "C00000";
  std::string color_slot_2 = "FFF2CC";
  std::vector<std::string> recent_colors;
  std::map<std::string, std::string, std::less<>> picked_colors;

  // The canvas and the keyboard.
  Canvas canvas;
  // The other view of a split canvas (View › Split, New Window).
  std::optional<SecondView>& second_view;
  // The accessibility tree of the pages in view, kept while the window's
  // accessibility layer is active.
  AccessCache& access_cache;
  KeyboardState keys;
  SmartArtTyping& smart_art_typing;  // where typing into a selected SmartArt graphic goes
  InkView& ink_view;                 // ink and the table pen drawn on the canvas
  CommentBalloons& balloons;         // the balloon open for editing and its boxes
  PanesState& panes;                 // the panes beside the canvas: where they are and what they hold
  std::optional<ObjectPointerDrag>& object_drag;  // a drag of an object under way
  // Cropping a picture on the page: the picture the crop mode is on for,
  // the crop mark being dragged and the picture the overlay shows.
  CropState& crop;
  // The text box armed by "Create Link", linked to the next box clicked.
  std::optional<TextBoxLinkSource>& link_source;
  // The content-control overlay: its click targets and the open drop-down.
  ControlsOverlayState& controls;
  // Legacy form fields: the drop-down list open and the text input typed into.
  FormFieldsState& form_fields;
  // The rulers' drags and tab kind; a table line being dragged.
  RulerState& ruler;
  std::optional<TableBorderDrag>& table_border_drag;
  // A table click: a cell, row or column selection drag, or the move handle held.
  std::optional<TableDrag>& table_drag;

  // The window's side; any member may be missing.
  Host host;
  // The wall clock in ms since 1970 (tests pin it).
  std::function<double()> clock;

  bool no_document_open() const;
  void set_status(std::string_view text);
  void set_status_owned(std::string text);
  // Each frame: what the recovery worker answered (a copy opened, a copy
  // that couldn't be read) goes to the status line, and AutoRecover keeps
  // or drops the copy of the document. Nothing without a recovery link.
  void tick_recovery();
  // How long after the last `tick_recovery` its next step is due, in ms:
  // none while AutoRecover has nothing to copy or drop.
  std::optional<double> recovery_wait_ms() const;

  // Whether a command may run now: the engine's availability for its
  // commands, the editor's rules for its own "ui." commands.
  bool command_enabled(std::string_view id) const;

  CommandAnswer run_command(std::string_view id, JsonValue args = JsonValue::object());
  // The typed door (word/engine/typed_door.h) through the same steps as
  // run_command: typed text (and what it did), a caret move, the caret
  // placed at a position, a range selected; Backspace, Delete and Enter.
  std::expected<tavix::word::TypingOutcome, std::string> type_text(const tavix::word::TextInsertArgs& text);
  CommandAnswer press_edit_key(tavix::word::EditKey key);
  CommandAnswer move_caret(tavix::word::CaretMove move, bool extend);
  CommandAnswer set_caret(const tavix::word::Pos& pos, bool extend = false);
  CommandAnswer select_range(const tavix::word::Pos& anchor, const tavix::word::Pos& focus);
  CommandAnswer execute_command(std::string_view id, JsonValue args);
  CommandAnswer execute_command_inner(std::string_view id, JsonValue args);
  // Once a frame: answers the calls Zotero made on the document meanwhile
  // and takes in the end of a Zotero operation. True when something changed.
  bool poll_zotero();

  // One of the file dialogs ("saveAs", "openFile", "insertPicture",
  // "exportPdf", "exportPng", "addFont") through the window's own dialogs,
  // then the command it was for; without them it ends at once, no file.
  void request_file_dialog(std::string_view kind);

  // The interface language the window shows, made the thread's current one.
  void apply_interface_language();
  // The file stem, the document name, the title, or "Document1".
  std::string document_base_name() const;
  // The file name with its extension, else the base name.
  std::string document_display_name() const;

 private:
  // The command entry's three layers (see the top of this file), with the
  // command's row of steps (word/ui/detail/command_steps.h) and, for the
  // typed door, the engine call that takes the place of `Session::execute`.
  CommandAnswer run_entry(std::string_view id, JsonValue args, const tavix::word::TypedRun* typed);
  CommandAnswer execute_entry(std::string_view id, JsonValue args, const CommandSteps* steps, CommandMemo& memo,
                              const tavix::word::TypedRun* typed);
  CommandAnswer execute_inner(std::string_view id, JsonValue args, const CommandSteps* steps, CommandMemo& memo,
                              const tavix::word::TypedRun* typed);
  std::optional<CommandAnswer> editor_own_command(std::string_view id, const JsonValue& args);
  void handle_ui_request(const JsonValue& request);
  CommandAnswer close_document(const JsonValue& args);
};

}  // namespace tavix::word::ui
