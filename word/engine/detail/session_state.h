// The engine's private part of a session: state that only commands change,
// held by `Session` behind a pointer so that the editor and the program can
// write none of it. Engine code reaches it through `Session::state()`; the
// editor and the program read what they show through the session's const
// readers and change what they own through its named operations.
//
// Including this header also gives the engine's detail records the session's
// commands work with (find, paste, fields, objects, canvases, proofing,
// revisions, reading aloud).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/detail/canvas.h"
#include "word/engine/detail/fields.h"
#include "word/engine/detail/find.h"
#include "word/engine/detail/objects.h"
#include "word/engine/detail/paste.h"
#include "word/engine/detail/proofing_issues.h"
#include "word/engine/detail/read_aloud.h"
#include "word/engine/detail/revisions.h"
#include "word/engine/detail/tools_state.h"
#include "word/engine/session.h"

namespace tavix::word {

// The key to `Session::state()`: complete here only, so only code that
// includes this private header reaches the private state.
struct EngineAccess {};

// The repeat slot: the newest modifying command and its arguments. Text
// typed through the typed door keeps its record, written out as
// `text.insert`'s JSON only when the slot is read.
class RepeatSlot {
 public:
  RepeatSlot& operator=(MacroStep step) {
    step_ = std::move(step);
    text_.reset();
    return *this;
  }
  void keep_text(const TextInsertArgs& text) {
    text_ = text;
    step_.reset();
  }
  explicit operator bool() const { return step_ || text_; }
  const std::optional<MacroStep>& step() const {
    if (text_) {
      step_ = MacroStep{"text.insert", text_insert_json(*text_)};
      text_.reset();
    }
    return step_;
  }
  const MacroStep& operator*() const { return *step(); }
  const MacroStep* operator->() const { return &*step(); }

 private:
  mutable std::optional<MacroStep> step_;
  mutable std::optional<TextInsertArgs> text_;
};

struct SessionState {
  // What commands change and the editor and the program read, through the
  // session's readers of the same names; what the editor owns it changes
  // through the session's named operations.

  // Core editing state
  Document document;
  Selection selection;
  std::shared_ptr<const CommandTable> commands;
  std::vector<UndoHandle> undo;
  std::vector<UndoHandle> redo;
  std::uint64_t trimmed_steps = 0;
  bool typing_run = false;
  // Whether the running command continues typing made in this place (the
  // newest step was a typing run as it began): AutoCorrect then acts on the
  // word before the caret, which was just typed; never on a word that was
  // there already.
  bool after_typing = false;
  // Set by a handler of a modifying command that only answered (a library
  // listed, nothing changed): the command then leaves no undo step, and the
  // document is not marked modified. Cleared by `execute` before each call.
  bool changed_nothing = false;
  // Read and cleared by `execute`; the editor sets it through the session's
  // join_next_undo_step and keep_next_undo_step_apart, engine handlers that
  // run another command set it themselves.
  bool merge_next = false;
  std::uint64_t change_counter = 1;
  std::uint64_t generation = 1;
  bool modified = false;
  std::string notice;
  std::optional<CharProps> typing_format;
  std::optional<BlockSelection> block_selection;
  bool column_mode = false;
  std::optional<float> goal_x;
  std::uint64_t pointer_page = 0;
  std::optional<Pos> equation_edit;  // the equation object's position while it is edited
  std::optional<TypingWord> typing_word;
  std::vector<Pos> go_back_list;
  std::uint64_t go_back_cursor = 0;
  std::optional<std::uint32_t> pending_move;  // the deletion revision of a tracked cut
  std::optional<AutoCorrectUndo> autocorrect_undo;

  // View and layout
  ViewState view;
  LayoutCache layout_cache;
  std::optional<std::pair<std::shared_ptr<const DocumentLayout>, LayoutKey>> cached_layout;
  // Session::change_kinds() of the document cached_layout was made from.
  mutable std::optional<std::pair<std::weak_ptr<const DocumentLayout>, ChangeKinds>> change_kinds_memo;
  mutable ChangeKindsMemo change_kinds_blocks;

  // People and document defaults
  std::string user_initials_option;
  std::string citation_style = "APA";
  // The language language-dependent commands fall back to when the text
  // names none; settled whenever a document is loaded
  // (`Session::settle_default_language`).
  std::optional<std::string> default_language;
  std::optional<std::string> file_path;
  // Whether prints and PDF copies show the markup by default (file.printMarkup).
  bool print_markup = false;
  std::optional<std::string> save_password;  // later saves of Word files encrypt with it
  // Sets, changes or removes that password; the one it replaces is wiped
  // first, so that no freed buffer keeps it.
  void replace_save_password(std::optional<std::string> password);
  // The link to the program's recovery worker, when it has one.
  std::optional<RecoveryLink> recovery;

  // Tool states read so far
  AutoCorrectState autocorrect;
  EditorOptions options;
  std::optional<MacroRecording> macro_recording;
  RepeatSlot repeat_slot;
  std::vector<JsonValue> ui_requests;
  std::map<std::string, Fragment> autotext;  // AutoText and Quick Parts; the Spike lives here
  DispatchHooks hooks;

  // AutoCorrect lists and editor options
  LocaleInfo locale_defaults = default_locale();     // the locale while the region is automatic
  std::optional<std::string> custom_dictionary;      // the user's custom dictionary file

  // Keyboard and ribbon customisation
  KeyboardCustomization keyboard;
  RibbonLayout ribbon;

  // Tools: macros and building blocks
  std::map<std::string, std::vector<MacroStep>> macros;  // by name, byte order

  // Tables
  std::optional<CellRectSelection> cell_rect;  // the rectangular cell selection
  // After an extension widened to whole cells or rows: (the selection made,
  // the selection asked for); the next extension starts from the second.
  std::optional<std::pair<Selection, Selection>> cell_extension;

  // Insert, equations, drawing and ink, content controls
  MathPos equation_caret;             // the caret inside the equation at `equation_edit`
  bool equation_latex_input = false;  // typed equation input is LaTeX, not the linear format
  bool equation_normal_text = false;  // typed equation input is normal text

  // Headers, footers, inserted pictures, shapes and text boxes, file properties
  // The page on which a caret inside a header or footer story is shown.
  std::uint64_t header_page = 0;
  // Header and footer parts that insert.createHeader/createFooter made, in
  // creation order; never shortened (an empty one is left out of saves).
  std::vector<std::uint32_t> created_header_parts;

  // Drawing and ink, the table pen and eraser
  // (word/engine/ink*.cpp, cmd/ink*.cpp, cmd/table_draw.cpp). The pens, the
  // mode and Ink to Shape are `view.draw`; hiding ink is `view.hide_ink`.
  InkState ink;

  // Review: tracked changes, comments, protection, restrict editing, reading aloud
  bool word_count_text_boxes = true;  // the word count's remembered `includeTextBoxes`
  bool detect_language = false;       // review.language's `detect` preference

  // Find and replace (word/engine/cmd/find.cpp)
  FindState find;

  // Clipboard, paste and the format painter
  std::optional<Fragment> internal_clipboard;  // the newest copy
  ClipboardState clipboard;
  FormatPainter format_painter;
  std::optional<PendingMoveNote> pending_move_note;  // what `pending_move` moved

  // Tools: the version history, oldest first, at most kMaxVersions
  std::vector<DocumentVersion> versions;

  // Objects: selected besides the selected object, no duplicates
  std::vector<Pos> added_objects;
  // Media made by a pixel command -> the media it was first made from; an
  // entry once stored is never overwritten.
  std::unordered_map<std::string, std::string> picture_originals;
  std::unordered_map<std::string, PictureLook> picture_looks;  // by the media they made

  // Reading aloud
  SpeechControl speech = SpeechControl::make();

  // People and the file: the author of revisions, comments and saves
  // (file.properties, the options), the AutoSave switch (file.autosave) and
  // the name of a document without a file (file.rename, the recovery).
  std::string user_name = "Pennavelo User";
  bool autosave = true;
  std::optional<std::string> document_name;

  // The mail merge: recipient list, filter, preview (word/engine/recipients*.cpp, cmd/mailings*.cpp)
  MergeState merge;
  // How tracked changes and comments are shown (review.trackingOptions)
  MarkupOptions markup;
};

}  // namespace tavix::word
