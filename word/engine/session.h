// The word-processing editing engine: one `Session` per open document, and
// the one door through which every command reaches it.
//
// `Session::execute(id, args)` runs a command in this order:
//   take merge-next -> lookup -> availability -> protection pre-check ->
//   (tracked-changes protection turns tracking on) -> macro recording ->
//   repeat slot -> end equation editing -> rollback copy -> undo step
//   (typing joins one "Typing" step) -> pending tracked move -> block-
//   selection run step -> handler -> editable-regions post-check ->
//   (failure: roll back | success: formatting revisions, change counter,
//   upkeep) -> revalidate -> typing run and go-back list -> outline upkeep
//   -> object selection -> typing-word hint -> result.
//
// Failure. A command that fails leaves the document, the selection, both
// undo lists, the typing run, the trimmed-step count and the block
// selection exactly as they were before it (the rollback copy of step 9
// shares every unchanged block, so it costs a handle per top-level block);
// only the notice text, the macro recording and the repeat slot keep what
// the earlier steps wrote. No exception leaves a handler on purpose; the
// dispatcher catches none.
//
// Nesting. A handler may run another command through `execute`: the inner
// call goes through every step with its own checks, rollback copy and undo
// step. The merge-next flag is consumed by the outer call; a handler that
// wants its inner command to join its own undo step sets `merge_next` just
// before the inner call.
//
// Arguments. Each handler reads its JSON arguments once, at the border,
// into a typed record (word/engine/params.h) and works on that record only;
// the results are JSON values built by the same few helpers.
//
// Owners. What commands change is the engine's: it lives in the private
// state (`state()`, word/engine/detail/session_state.h), which handlers
// change inside `execute`. The editor and the program read it through the
// const readers below, and change what they own (the selection they place
// themselves, view switches, zoom, the AutoSave switch, the user's name,
// the saved mark, ...) only through the named operations under `execute`,
// each of which says who calls it.
#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "word/doc/math_eq_field.h"
#include "word/doc/document.h"
#include "word/doc/math_edit.h"
#include "word/doc/smart_art.h"
#include "word/engine/autocorrect.h"
#include "word/engine/command.h"
#include "word/engine/command_args.h"
#include "word/engine/drawing_objects.h"
#include "word/engine/editor_options.h"
#include "word/engine/find_state.h"
#include "word/engine/ink.h"
#include "word/engine/keyboard.h"
#include "word/engine/mailings_state.h"
#include "word/engine/markup.h"
#include "word/engine/recovery.h"
#include "word/engine/ribbon.h"
#include "word/engine/tables.h"
#include "word/engine/view_state.h"
#include "word/geom/paper.h"
#include "word/json/doc_json_value.h"
#include "word/layout/pages.h"

namespace tavix::word {

using layout::DocumentLayout;
using layout::LayoutCache;
using layout::LayoutFocus;
using layout::LayoutOptions;
using layout::OutlineView;

// The engine's own records, complete in its detail/ headers only.
struct SessionState;
// The key to `Session::state()`, defined in the engine's private header
// (word/engine/detail/session_state.h) and nowhere else.
struct EngineAccess;
struct CanvasRef;
struct FieldRef;
struct PositionedIssue;
struct SpeechControl;

// Anchor and focus; the focus is the caret.
struct Selection {
  Pos anchor;
  Pos focus;

  static Selection collapsed_at(const Pos& pos) { return {pos, pos}; }
  bool collapsed() const { return anchor == focus; }
  // (start, end) in document order.
  std::pair<Pos, Pos> ordered() const { return Pos::ordered(anchor, focus); }
  friend bool operator==(const Selection&, const Selection&) = default;
};

// A rectangular (column) selection: valid only while the session's anchor
// and focus are still the ones it was made for.
struct BlockSelection {
  Selection made_for;
  std::vector<std::pair<Pos, Pos>> ranges;  // one per row
  bool whole_cells = false;
  float anchor_x = 0;  // page x of the edge that belongs to the anchor
  float focus_x = 0;   // page x of the edge that belongs to the focus
  friend bool operator==(const BlockSelection&, const BlockSelection&) = default;
};

// One undo or redo step. Its document shares every block it did not change
// with the current document and with the neighbouring steps.
struct UndoSnapshot {
  std::string label;
  Document document;
  Selection selection;
  std::optional<CharProps> typing_format;
  std::optional<BlockSelection> block_selection;
};
using UndoHandle = std::shared_ptr<UndoSnapshot>;

// A command id with its arguments: the unit of macros and of the repeat slot.
struct MacroStep {
  std::string id;
  JsonValue args;
  friend bool operator==(const MacroStep&, const MacroStep&) = default;
};

struct MacroRecording {
  std::string name;
  std::vector<MacroStep> steps;
};

// One entry of the version history of File › Info: a labelled copy of the
// document, kept for the session only and never written into the file.
struct DocumentVersion {
  std::string label;
  std::string date;  // UTC, "2026-01-05T09:03:07Z"
  Document document;
};

// The word being typed at the caret (a layout hint).
struct TypingWord {
  Pos paragraph;  // the caret's story and path; `off` the caret offset
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const TypingWord&, const TypingWord&) = default;
};

// The hooks that later families (protection, editable regions, formatting
// revisions) fill. Until then each passes through; the dispatcher calls them
// at their steps whatever they hold. A new session sets the outline upkeep
// to `refresh_outline`; the block-selection step is `run_command_step`.
struct ProtectionVerdict {
  bool restricted = false;  // only the editable regions may change
};
struct DispatchHooks {
  std::function<std::expected<ProtectionVerdict, SessionError>(Session&, std::string_view, const CommandArgs&)>
      protection_precheck;
  std::function<bool(const Document& before, const Document& after, std::string_view user)>
      editable_regions_postcheck;
  std::function<void(Session&, std::string_view, const Document& before)> record_format_revisions;
  std::function<void(Session&, const Selection& before)> outline_upkeep;
  std::function<bool(Session&)> reroute_connectors;
};

// The key of the session's cached layout.
struct LayoutKey {
  std::uint64_t change_counter = 0;
  std::uint8_t kind = 0;
  float width = 0;
  float height = 0;
  std::optional<float> reading_line_spacing;
  bool hide_markup = false, hide_deletions = false, hide_moves = false, balloons = false, proofing = false;
  std::uint8_t numeral = 0;
  std::optional<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> typing_word;
};

// What a look that is no edit gives back when it ends: the document and
// everything a command moves besides it (the styles gallery's preview).
struct PreviewMark {
  Document document;
  Selection selection;
  std::optional<CharProps> typing_format;
  bool modified = false;
  std::uint64_t change_counter = 0;
  std::size_t undo_steps = 0;
  std::vector<UndoHandle> redo;
};

// A page colour and background picture held apart from the document.
struct PageBackground {
  std::optional<Rgb> colour;
  std::optional<PagePicture> picture;
};

class Session {
public:
  // What commands change, for the editor and the program to read; each
  // reader answers the private state's field of the same name, described
  // there (word/engine/detail/session_state.h). The engine changes them
  // through `state()`, commands inside `execute`.
  const Document& document() const;
  const Selection& selection() const;
  const std::shared_ptr<const CommandTable>& commands() const;
  const std::vector<UndoHandle>& undo() const;
  const std::vector<UndoHandle>& redo() const;
  std::uint64_t trimmed_steps() const;
  bool typing_run() const;
  std::uint64_t change_counter() const;
  std::uint64_t generation() const;
  bool modified() const;
  const std::optional<std::string>& save_password() const;
  const std::string& notice() const;
  const std::optional<CharProps>& typing_format() const;
  const std::optional<BlockSelection>& block_selection() const;
  bool column_mode() const;
  std::uint64_t pointer_page() const;
  const std::optional<Pos>& equation_edit() const;
  const std::vector<Pos>& go_back_list() const;
  const std::optional<std::uint32_t>& pending_move() const;
  const std::optional<AutoCorrectUndo>& autocorrect_undo() const;
  const ViewState& view() const;
  const std::string& citation_style() const;
  const std::optional<std::string>& default_language() const;
  const std::optional<std::string>& file_path() const;
  const std::optional<RecoveryLink>& recovery() const;
  const AutoCorrectState& autocorrect() const;
  const EditorOptions& options() const;
  const std::optional<MacroRecording>& macro_recording() const;
  const std::optional<MacroStep>& repeat_slot() const;
  const std::vector<JsonValue>& ui_requests() const;
  const std::map<std::string, Fragment>& autotext() const;
  const KeyboardCustomization& keyboard() const;
  const RibbonLayout& ribbon() const;
  const std::map<std::string, std::vector<MacroStep>>& macros() const;
  const std::optional<CellRectSelection>& cell_rect() const;
  const std::optional<std::pair<Selection, Selection>>& cell_extension() const;
  const MathPos& equation_caret() const;
  bool equation_latex_input() const;
  std::uint64_t header_page() const;
  const std::vector<std::uint32_t>& created_header_parts() const;
  const InkState& ink() const;
  bool detect_language() const;

  // Settles the language that language-dependent commands fall back to:
  // the document's, else the region option's, else the system's. Run
  // whenever a document is loaded.
  void settle_default_language();

  explicit Session(Document doc = Document());
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  // The engine's private state (word/engine/detail/session_state.h): what
  // only commands change. Engine code only, and the compiler holds to it:
  // the call needs the key that only the engine's private header defines,
  // so code that does not include it (the editor, the program) cannot call
  // it. The editor reads what it shows through the readers below.
  template <class Key = EngineAccess>
    requires std::same_as<Key, EngineAccess>
  SessionState& state() {
    static_assert(sizeof(Key) > 0, "the engine's private state is reached from the engine's code only");
    return *state_;
  }
  template <class Key = EngineAccess>
    requires std::same_as<Key, EngineAccess>
  const SessionState& state() const {
    static_assert(sizeof(Key) > 0, "the engine's private state is reached from the engine's code only");
    return *state_;
  }

  // What the editor reads of the private state.
  // The find state: Find what, Replace with, the options and the last
  // search's matches (the Find dialog, the navigation pane, the pages'
  // highlight).
  const FindState& find_state() const;
  // Whether the Clipboard pane is open (the pane, the ribbon's button).
  bool clipboard_pane_visible() const;
  // Whether the format painter holds a format to paint (the pointer, the
  // Escape key).
  bool format_painter_held() const;
  // The newest copy the session made itself, for the editor's system
  // clipboard offer.
  const std::optional<Fragment>& internal_clipboard() const;
  // The reading-aloud player (the page painting marks the sentence read);
  // complete in word/engine/speech_player.h.
  const SpeechControl& speech() const;
  // The version history of File › Info, oldest first.
  const std::vector<DocumentVersion>& versions() const;
  // The mail merge: the recipient list, its filter and the preview (the
  // mailings dialogs and ribbon); the mailings commands change it.
  const MergeState& merge() const;
  // How tracked changes and comments are shown (the page painting, the
  // balloons); `view.show_markup` shows them at all. review.trackingOptions
  // changes it.
  const MarkupOptions& markup() const;
  // The author of revisions, comments and saves (the comment balloons, the
  // options page, the tracking dialogs).
  const std::string& user_name() const;
  // The AutoSave switch (the ribbon's and the options page's switch).
  bool autosave() const;
  // The name of a document that has no file yet (the window's title).
  const std::optional<std::string>& document_name() const;

  // The door (see the top of this file).
  std::expected<JsonValue, SessionError> execute(std::string_view id, const JsonValue& args);
  // The same door for JSON arguments and for the typed door's calls
  // (word/engine/typed_door.h), which bring their handler's body.
  std::expected<JsonValue, SessionError> dispatch(std::string_view id, const CommandArgs& args);
  // The next command joins the undo step of the one before it, so that a
  // gesture made of several commands undoes at once. Called by the editor:
  // the keyboard (a typed run, a dead key), the ink eraser, the ruler's
  // drags, the SmartArt text pane, form-field typing and the references
  // dialogs.
  void join_next_undo_step();
  // The next command gets an undo step of its own again. Called by the
  // editor's form-field typing and references dialogs when their gesture
  // ends.
  void keep_next_undo_step_apart();
  // The character format the next typed text takes. Called by the editor's
  // keyboard, giving back the format a dead key or a backspace kept.
  void set_typing_format(CharProps props);
  // The navigation pane's search: sets Find what, turns highlight-all on
  // (off for an empty text) and lists the body's matches in the find state.
  // Called by the editor's navigation pane when its search text changes.
  void search_from_navigation_pane(std::string text);
  // Closes the Clipboard pane. Called by the editor's pane close button.
  void close_clipboard_pane();
  // Drops the format the format painter holds. Called by the editor's
  // Escape key.
  void drop_format_painter();
  // The last message for the user, emptied. Called by the editor after a
  // command, to show the message once.
  std::string take_notice();
  // The requests queued for the editor, emptied. Called by the editor
  // after a command, to act on each once.
  std::vector<JsonValue> take_ui_requests();
  // Drops the requests queued after the first `count`. Called by the
  // editor's dialogs and options page when they run a query command only to
  // read it, being already what its request would open.
  void keep_first_ui_requests(std::size_t count);
  // The newest "Typing" undo step becomes the one further typing joins.
  // Called by the editor's keyboard after it typed a dead key's text.
  void continue_typing_run();
  // Further typing gets an undo step of its own, as after a caret move.
  // Called by the benchmarks that keep each typed command as its own step.
  void end_typing_run();
  // Starts a look that is no edit: answers what `end_preview` puts back,
  // and moves the change count `counter_offset` ahead into a range of its
  // own, so that nothing laid out for the look is taken for the document's.
  // Called by the editor's styles gallery before it applies a hovered style.
  PreviewMark begin_preview(std::uint64_t counter_offset);
  // Puts back the document, selection, typing format, modified flag and
  // change count of `mark`, cuts the undo list back to its length and gives
  // back its redo list. Called by the editor's styles gallery when the
  // hover ends or the style did not apply.
  void end_preview(PreviewMark mark);
  // Forgets the caret's remembered horizontal position. Called by the
  // editor when it moves the selection itself (the navigation pane, the
  // split view).
  void forget_goal_x();
  // The page on which layout queries start looking for the caret, as a page
  // move leaves it. Called by the benchmarks that place the caret on a page
  // of a long document themselves before they time typing there.
  void set_pointer_page(std::uint64_t page);
  // The selection the editor makes itself, where no command places it.
  // Called by the editor's navigation pane (a result, a heading's drag), the
  // spelling and synonym menus, the dead keys, the pointer on an equation or
  // a header, the comment balloons, the context menu's click, an inserted
  // picture and the split view's swap.
  void set_selection(const Selection& sel);
  // One switch of the view, as `&ViewState::nav_pane`. Called by the
  // editor's pane close buttons, the navigation search's focus request, the
  // accessibility check and a new comment's pane, and by the document zoom
  // (multiple pages, one column).
  void set_view_switch(bool ViewState::*field, bool on);
  // The zoom factor and the fit mode asked for by name (empty for none).
  // Called by the editor's document zoom and by the program's Word blocks,
  // which fit the view to the block's width.
  void set_zoom(float zoom, std::string fit);
  // How wide the web layout lays the text out, in points. Called by the
  // program's Word blocks, whose flow fills the block's width.
  void set_web_layout_width(float width);
  // The reading layout's page, in points. Called by the editor's canvas when
  // its size or the reading text size changes.
  void set_reading_page_size(float width, float height);
  // Swaps the document's page colour and background picture with
  // `background` and drops the laid-out pages; the change count stays.
  // Called by the editor's printing, which prints without the background
  // unless asked to and then swaps it back.
  void swap_page_background(PageBackground& background);
  // The overtype option. Called by the editor's keyboard, which inserts a
  // dead key's text whatever the option says.
  void set_overtype(bool on);
  // The author of revisions, comments and saves. Called by the editor when
  // it takes the user's name from the system account.
  void set_user_name(std::string name);
  // The AutoSave switch. Called by the editor, which answers file.autosave
  // itself.
  void set_autosave(bool on);
  // The name of a document that has no file of its own. Called by the
  // program, which names a Word block after the file that holds it.
  void set_document_name(std::optional<std::string> name);
  // The document has no unsaved changes. Called by the program when a Word
  // block starts on its block's document and when the block is saved.
  void mark_saved();
  // The locale that applies while the region option is automatic, and the
  // language that new documents and language-dependent commands fall back
  // to. Called by the program with the interface's locale.
  void set_locale_defaults(LocaleInfo locale, std::optional<std::string> language);

  // Lifecycle
  void load_document(Document doc);
  Document new_document() const;
  void revalidate();
  void stamp_for_save();
  std::string user_initials() const;
  std::optional<Pos> go_back();

  // Undo and redo
  static constexpr std::size_t kMaxUndo = 500;
  void push_undo(std::string_view label);
  void push_undo_state(std::string_view label, Document doc, Selection sel);
  bool undo_step();
  bool redo_step();
  std::uint64_t undo_steps_within_protection(std::uint64_t n);
  void clear_history();
  std::uint64_t undo_depth() const;

  // Layout
  std::shared_ptr<const DocumentLayout> layout();
  // A layout with the default view settings (Print Layout, no formatting
  // marks or field codes) and a cache of its own, for export and printing:
  // what the window shows never changes a PDF. With `markup`, tracked
  // deletions keep their place (to be struck through) and the comments are
  // laid out beside the pages when the markup options show them; without
  // it, deletions take no room.
  std::shared_ptr<const DocumentLayout> layout_uncached(bool markup) const;
  std::shared_ptr<const DocumentLayout> layout_uncached_default() const { return layout_uncached(false); }
  void invalidate_layout();
  LayoutOptions layout_options() const;
  // change_kinds(document()), remembered while the document's layout stands.
  ChangeKinds change_kinds() const;

  // Selection queries
  JsonValue selection_value() const;
  CharProps caret_format() const;
  CharProps caret_char_props() const;
  std::string selection_text() const;
  std::vector<IndexPath> selected_paragraphs() const;
  bool selection_is_whole_story() const;
  const BlockSelection* rect_selection() const;

  // Editing primitives (the dispatcher rolls back when one fails)
  std::expected<void, SessionError> insert_text(std::string_view text, bool typing);
  std::expected<Pos, SessionError> break_paragraph(const Pos& pos, bool end_list_on_empty);
  std::expected<Pos, SessionError> delete_selection();
  std::expected<Pos, SessionError> mark_range_deleted(const Pos& start, const Pos& end, std::uint32_t revision);
  std::expected<bool, SessionError> join_next_paragraph(StoryRef story, const IndexPath& path);
  std::expected<bool, SessionError> remove_empty_paragraph(StoryRef story, const IndexPath& path);
  bool has_next_paragraph(StoryRef story, const IndexPath& path) const;
  std::uint32_t revision_id(RevisionKind kind);
  SessionError fail_with_notice(std::string message);

  // Caret helpers shared by the caret, selection and typing families
  void set_focus(const Pos& pos, bool extend);

  // AutoCorrect and the editor options
  // Corrects the word before the caret: after a typed word-ending character,
  // or at a paragraph end; only document edit errors are returned.
  std::expected<void, SessionError> autocorrect_word(bool at_paragraph_end);
  // The region option's locale, else `locale_defaults`.
  LocaleInfo locale() const;
  // The units option, else the locale's.
  MeasureUnits units() const;
  // Rewrites the custom dictionary file (when there is one) from the
  // custom word list and the file's words, leaving out `removed`.
  void add_dictionary_words(const std::vector<std::string>& removed);

  // Keyboard shortcuts (word/engine/keyboard.h): the command a chord runs
  // (null for none or for a text that is no chord), and the normal chords
  // that run a command, built-in ones first.
  const CommandSpec* command_for_key(std::string_view chord) const;
  std::vector<std::string> keys_for_command(std::string_view id) const;

  // Find and replace (word/engine/detail/find.h, word/engine/cmd/find.cpp)
  void set_find_options(const JsonValue& args);
  std::expected<std::vector<FindMatch>, SessionError> find_matches(StoryRef story, bool replacement) const;
  CommandResult find_step(bool next);
  // The body's matches to paint while highlight-all is on, searched again
  // only after the document or the find options changed.
  const std::vector<FindMatch>& find_highlights();

  // Paragraphs, lists and sorting (word/engine/detail/paragraphs.h, detail/lists.h)
  // The paragraphs a command works on, as index paths in one story: the
  // rows of a column block inside table cells, else the ordered
  // selection's paragraphs without one the selection only touches at
  // offset 0 of its end.
  std::vector<IndexPath> selected_paragraph_paths() const;
  // Applies `change` to the direct properties of every selected paragraph
  // of the focus's story with a fresh change stamp; a path that does not
  // resolve fails. Answers the selection report.
  CommandResult for_each_selected_paragraph(const std::function<void(ParaProps&)>& change);
  // The effective properties of the caret paragraph (the last covered
  // paragraph when the selection ends at offset 0 of the next).
  ResolvedPara caret_para_props() const;
  CommandResult move_paragraphs(bool up);
  CommandResult promote_paragraphs(bool promote);
  CommandResult sort_paragraphs(bool descending);
  // The heading style of `level` (0 counts as 1, above 9 as 9), or no
  // style; the direct outline level goes and the stamp is renewed.
  std::expected<void, SessionError> set_paragraph_heading(StoryRef story, const IndexPath& path, bool heading,
                                                          std::uint32_t level);
  // The run of para.bullets, para.numbering and para.multilevel.
  CommandResult apply_list_kind(const JsonValue& args, ListTemplate default_kind);
  // The nine effective levels of a list; none when there is no such list.
  std::optional<std::vector<Level>> list_levels(std::uint32_t num) const;

  // Page layout, sections, views, the outline and the column selection
  // (word/engine/sections.cpp, view_state.cpp, outline.cpp, column_select.cpp).
  // A section is named by the index of its last top-level block (its key).
  std::uint32_t caret_section_index() const;
  SectionProps caret_section_props() const;
  std::vector<std::uint32_t> selected_section_keys() const;
  bool has_main_text_selection() const;
  // The caret section's properties in their JSON form.
  JsonValue section_report() const;
  // Switches the view mode and drops the cached layout: {"mode", "readMode"}.
  JsonValue set_view_mode(ViewMode mode, bool read_mode);
  // (first, last) top-level body blocks of the selection; none outside the body.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> selected_body_range() const;
  // The collapsed headings the outline commands work on; folds an active
  // show level into them.
  std::set<std::uint64_t> outline_collapsed_set();
  // Hidden headings under the collapsed headings of the selection, as
  // (block, level) pairs, for promoting and demoting with them.
  std::vector<std::pair<std::uint32_t, std::uint8_t>> hidden_headings_in_selection() const;
  CommandResult set_outline_level(bool heading, std::uint8_t level);
  CommandResult show_outline_level(std::uint8_t level);
  // In outline view, moves the selected blocks with their hidden content;
  // none when the ordinary paragraph move applies.
  std::optional<CommandResult> move_outline_group(bool up);
  // After every command: re-anchors collapsed headings and keeps the caret
  // out of hidden paragraphs.
  void refresh_outline(const Selection& before);
  // The column selection: makes, reports, copies and deletes the block, and
  // runs every command through the block-selection step.
  void set_block(const Pos& anchor, const Pos& focus, float anchor_x, float focus_x);
  std::string text_between(const Pos& a, const Pos& b) const;
  CommandResult copy_block(const std::vector<std::pair<Pos, Pos>>& rows);
  std::expected<void, SessionError> delete_block(const std::vector<std::pair<Pos, Pos>>& rows);
  JsonValue block_report() const;
  CommandResult run_command_step(std::string_view id, const CommandSpec& spec, const CommandArgs& args);

  // Tables (word/engine/cmd/tables*.cpp)
  // Steps 5 and 6 of the block-selection step: an extending caret command
  // widened across table cells, and Backspace on whole rows or columns;
  // none when the step does not apply.
  std::optional<CommandResult> run_table_selection_step(std::string_view id, const CommandSpec& spec,
                                                        const CommandArgs& args);

  // Objects (word/engine/objects.h, objects*.cpp, cmd/objects*.cpp and the object families)
  // The drawing objects the selection covers, in document order, at most
  // `limit`; a caret counts the object just before it, else the one after.
  std::vector<ObjectRecord> objects_in_selection(std::size_t limit) const;
  std::optional<ObjectRecord> primary_selected_object() const;
  // The object whose one marker is exactly what the selection covers.
  std::optional<ObjectRecord> selected_object() const;
  // The selected object, then the still valid added objects.
  std::vector<Pos> selected_objects() const;
  // The body's drawing objects in reading order (table cells included).
  std::vector<ObjectRecord> selection_pane_objects() const;
  // The selected text box, or the one whose text holds the focus:
  // (position of its shape, its text-box part).
  std::optional<std::pair<Pos, std::uint32_t>> selected_text_box() const;
  std::optional<std::pair<float, float>> media_natural_size(std::string_view media) const;
  // A picture's natural size less its crop.
  std::optional<std::pair<float, float>> picture_original_size(const InlineObject& obj) const;
  // The object edit: finds the primary object again, changes it in its
  // paragraph, renews the paragraph's revision and answers {"object"}.
  CommandResult edit_primary_object(const std::function<void(InlineObject&)>& change);
  // The same for the object at `pos`.
  CommandResult edit_object_at(const Pos& pos, const std::function<void(InlineObject&)>& change);
  // Turns the primary object's alignments into offsets from its anchor, as
  // laid out, so that changing its offsets does not make it jump.
  std::expected<void, SessionError> pin_object_alignment();

  // SmartArt and charts
  // (word/engine/smart_art.cpp, charts.cpp, cmd/smart_art.cpp, cmd/charts.cpp).
  // The record of the first selected object when it is a graphic holding
  // one, else empty; for the editor's frame button and Text Pane.
  SharedBox<SmartArtSpec> selected_smart_art() const;

  // WordArt, connectors, groups and drawing canvases (word/engine/canvas.cpp,
  // groups.cpp, connectors.cpp, word_art.cpp and their cmd/ families).
  // The position of the selected drawing canvas, else not available.
  std::expected<Pos, SessionError> selected_canvas() const;
  // The canvas at `pos` in its paragraph: the edit error, "object vanished",
  // or not available when the object there is no canvas.
  std::expected<CanvasRef, SessionError> canvas_at(const Pos& pos);
  // Offers a new picture, shape or text box to the selected canvas: none
  // when no canvas is selected (the caller inserts into the text), else the
  // new member's index or why it was refused.
  std::expected<std::optional<std::size_t>, SessionError> insert_into_selected_canvas(InlineObject obj);
  // Moves the object at `pos` so that its top-left shows at (x, y) of page
  // `page` (its own page when none), re-anchoring it in the paragraph there
  // and floating it; `w` x `h` is its size. Answers its new position.
  std::expected<Pos, SessionError> place_object_on_page(const Pos& pos, std::optional<std::uint64_t> page, float x,
                                                        float y, float w, float h);

  // Insert, equations, drawing and ink, content controls

  // Headers, footers, inserted pictures, shapes and text boxes, file properties
  // (word/engine/headers.cpp, cmd/insert_headers.cpp, cmd/insert_objects.cpp,
  // cmd/file_properties.cpp.)
  // The header (or footer) part of the caret's section for the variant of
  // the caret's page; made, with one "Header"/"Footer" paragraph, when missing.
  std::uint32_t header_part_for_caret(bool header);
  // The existing header (or footer) part that a page shows, if any;
  // "no page {}" for a page past the last.
  std::expected<std::optional<std::uint32_t>, SessionError> page_header_part(std::uint64_t page, bool header);
  // The created parts that are still empty, in creation order.
  std::vector<std::uint32_t> empty_created_header_parts() const;
  // For saving: a copy of the document without the empty created parts, or
  // none when there is nothing to leave out.
  std::optional<Document> document_without_empty_headers() const;

  // Drawing and ink, the table pen and eraser

  // Content controls and forms

  // References: notes, captions, fields, citations, indexes
  // (word/engine/fields*.cpp, word/engine/references*.cpp, cmd/fields.cpp).
  // Every simple and complex field of a story, by start position.
  std::vector<FieldRef> story_fields(StoryRef story) const;
  // The fields the selection designates: those starting inside it, else
  // the one at or just before the caret, else the innermost complex field
  // around it.
  std::vector<FieldRef> selected_fields() const;
  std::expected<void, SessionError> clear_selected_field_codes();
  // The field update of F9: SEQ numbering, the simple fields of the caret's
  // story (every story with `all`), then the generated references.
  std::expected<void, SessionError> update_fields(bool all);
  // Citations, generated lists and the table of contents of the body.
  std::expected<void, SessionError> update_generated_references();
  CommandResult set_selected_fields_locked(bool locked);
  // The text a simple field shows, as the page that holds it shows it.
  std::string simple_field_display_text(const FieldRef& field);
  CommandResult goto_adjacent_field(bool next);

  // Citations, the bibliography, tables of figures and authorities, indexes
  // (word/engine/citations*.cpp, bibliography*.cpp, indexes*.cpp,
  // cross_ref*.cpp, cmd/citations*.cpp, cmd/indexes*.cpp).
  // The language bibliographies and indexes collate in: the document's
  // default language, else the session's.
  std::optional<std::string> citation_language() const;
  // Every CITATION field of the body shows its source in the current style.
  std::expected<void, SessionError> refresh_citations();
  // Rewrites the entries of every bibliography, table of figures, table of
  // authorities and index of the body.
  std::expected<void, SessionError> regenerate_lists();
  // The display texts of the cross-reference targets of a kind, as
  // `insert.crossReference` with {"to": kind} lists them.
  std::vector<std::string> cross_reference_target_texts(std::string_view kind) const;

  // Mailings and the Zotero link

  // Review: tracked changes, comments, protection, reading aloud
  // (word/engine/comments.cpp, cmd/review*.cpp, cmd/restrict.cpp).
  // The body's comment start markers in reading order as (id, path, offset)
  // (the end marker for a comment that has no start), then every other
  // comment of the map, in id order, without a place.
  struct CommentAnchor {
    std::uint32_t id = 0;
    std::optional<std::pair<IndexPath, std::uint64_t>> at;
  };
  std::vector<CommentAnchor> comment_anchors() const;
  // The innermost comment open at the caret, within the caret's paragraph.
  std::optional<std::uint32_t> open_comment_at_caret() const;
  // The open comment, else the first comment marker of the caret's paragraph.
  std::optional<std::uint32_t> comment_at_caret() const;
  std::expected<std::uint32_t, SessionError> next_comment_id() const;
  // Moves the caret to the next (+1) or previous (-1) anchored comment,
  // wrapping round; answers the selection.
  JsonValue go_to_comment(int direction);

  // Proofing, compare and combine, the document inspector
  // (word/engine/proofing_issues.cpp, cmd/review_proofing.cpp, cmd/review_compare.cpp, inspector.cpp).
  // The spelling and grammar issues of the paragraph at (story, path), in
  // the proofing library's order; none when the path names no paragraph.
  std::vector<PositionedIssue> paragraph_issues(StoryRef story, const IndexPath& path) const;
  // The first issue of the position's paragraph whose range holds the
  // offset, both ends included.
  std::optional<PositionedIssue> issue_at(const Pos& pos) const;
  // {"start", "end", "text", "kind", "message", "suggestions", "lang"}.
  JsonValue issue_value(const PositionedIssue& issue) const;
  // The issue's text in its paragraph; "" when its range does not fit.
  std::string issue_text(const PositionedIssue& issue) const;

private:
  std::unique_ptr<SessionState> state_;
};

// "2026-01-05T09:03:07Z" of the current UTC time.
std::string now_utc_iso8601();

// The enclosed characters that `format.enclose` would change: the object
// selected alone, else the one before the caret, else the one after it.
std::optional<EnclosedChars> enclosed_chars_at_selection(const Session& s);

// Whether the caret stands in the body's table of contents (its paragraph
// form, else a complex TOC field), at the top level.
bool caret_in_toc(const Session& s);

}  // namespace tavix::word
