// The live editors of the Word blocks: one `word::ui::Editor` per Word block
// that has been clicked into (or that came from a Word file opened or
// inserted), its session over the block's document. The block has one
// document: once its editor is made, the block reads the session's through
// its link (`doc::WordBlock::attach`), so saves, exports, the print page and
// the text view see every edit at once, with nothing to copy back. A block
// whose session never changed its document saves its original bytes, byte
// for byte.
//
// The rest of the window reaches a Word block's editor through two doors:
//   active_word_editor(app)      the editor of the Word block that holds the
//                                focus (the ribbon shows its commands), or
//                                null while none does;
//   run_word_command(app, ...)   runs one engine or editor command on the
//                                active Word block (or a given one).
//
// Main thread only; nothing here needs a window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/app/app.h"
#include "word/ui/editor.h"

namespace tavix {

// One Word block's editor: the session whose document the block reads.
struct WordBlockEditor final : doc::WordSessionDocument {
  std::unique_ptr<word::ui::Editor> editor;
  // The session's change counter when the window's document was last saved
  // with its document (or when the editor was made).
  uint64_t saved_change = 0;

  // The session's history as the window's history last saw it: its undo
  // depth (trimmed steps counted) and its redo steps.
  uint64_t seen_depth = 0;
  std::size_t seen_redo = 0;

  // The name the session signed with when the window last looked: a name
  // the user gives in the editor's Options goes into the settings.
  std::string seen_user_name;

  // Whether the session changed the document since the window last saved it.
  bool changed() const;

  const word::Document& document() const override;
  uint64_t change_counter() const override;
  const std::optional<std::string>& save_password() const override;
};

// An editor over `document`: a new session holding a copy of it. A block
// that flows as text (`page` false) is shown in the engine's web layout,
// continuous text without page frames.
std::unique_ptr<word::ui::Editor> new_word_editor(const word::Document& document, bool page,
                                                  word::ui::Host host = {});

// The editor of block `id`, or null when it has none yet.
word::ui::Editor* word_editor(Application& app, uint64_t id);
WordBlockEditor* word_block_editor(Application& app, uint64_t id);

// The editor of `block`, made (and kept in `app.word_editors`) the first
// time; null when the block's bytes did not open. A new editor gets `host`.
word::ui::Editor* ensure_word_editor(Application& app, const doc::WordBlock& block, const word::ui::Host& host = {});

// The editor of the Word block holding the focus (`app.active_word_block`,
// while the keyboard is not on a sheet), or null.
word::ui::Editor* active_word_editor(Application& app);

// Makes block `id` the active Word block: the pending cell text is
// committed, the keyboard leaves the sheet and the paragraphs, and the
// block's canvas takes the focus on its next frame.
void enter_word_block(Application& app, uint64_t id);
// The Word block gives the focus back (Escape, a click outside it).
void leave_word_block(Application& app);
// Whether the keys belong to a Word block's canvas: a block is active and
// its canvas held the focus in the last frame.
bool word_block_has_keys(const Application& app);
// Whether one of the window's prompts waits for its answer (save changes, a
// password, the recovered copies) or any modal prompt is open: while so,
// the prompt alone takes the keyboard; no key reaches a document, a cell,
// the ribbon or the mini toolbar, and nothing is drawn over it.
bool prompt_holds_keys(const Application& app);

// Runs command `id` on the active Word block's editor through its command
// entry, and asks its canvas to take the focus back. A failure's text goes
// to the status line. False (the arguments dropped) when no Word block is
// active, or the keyboard is on a sheet.
bool run_word_command(Application& app, std::string_view id, JsonValue args = JsonValue::object());
// The same on block `block`, whether active or not (an editor is made for
// it when it has none). False when the page holds no such Word block.
bool run_word_command(Application& app, uint64_t block, std::string_view id, JsonValue args = JsonValue::object());

// The window's history and the Word blocks' sessions. Each session keeps
// its own steps; the window's list holds a Word step for each, in the order
// the user made them among the page's steps:
//   note_word_steps(app, id)   brings what block `id`'s session did since it
//                              last looked (new steps, its own undo and redo)
//                              into the window's list; called after every
//                              command and every frame of the block;
//   undo_word_step / redo_word_step
//                              hand the newest step of the window's undo or
//                              redo list, a Word step, to its block's session;
//   word_block_in_reach(app)   the Word block the window's undo, redo and find
//                              go to while no block has the focus: the block
//                              of the newest step when a Word block made it,
//                              else the one Word block that is the whole
//                              document; none otherwise.
void note_word_steps(Application& app, uint64_t id);
void undo_word_step(Application& app);
void redo_word_step(Application& app);
std::optional<uint64_t> word_block_in_reach(const Application& app);
// Find (or, `replace`, Find and Replace) in Word block `id`: the block takes
// the focus, and its editor opens what its own Ctrl+F (Ctrl+H) opens. False
// when the block has no editor.
bool find_in_word_block(Application& app, uint64_t id, bool replace);

// Whether any Word block of the document (any page) has a session holding
// edits the window's document has not been saved with.
bool word_edits_pending(const Application& app);

// After the document was saved (its Word blocks read their sessions'
// documents): those sessions count as saved, so their recovery copies go.
void word_blocks_saved(Application& app);
// One AutoRecover turn for every Word block's editor, drawn or not (a block
// scrolled away or without the focus still gets its copy on time). Answers
// the seconds until the next turn is due, none while no editor has a copy
// to keep or drop, so an idle window sleeps until then and no longer.
std::optional<double> tick_word_recovery(Application& app);

// The window's side of the Word editors' file commands (Save, Save As,
// Open, New, Close in the editor's File tab): each request waits here
// during the frame, and `run_word_file_requests` carries it out after the
// drawing through the application's own file actions, so the editor's
// Save is Ctrl+S, its Save As names the window's document anew, and its
// Open, New and Close go behind the save prompt.
class WordFileRequests final : public word::ui::WindowFiles {
 public:
  struct Request {
    word::ui::WindowFileAction action;
    std::optional<std::string> path;
  };
  void request(word::ui::WindowFileAction action, std::optional<std::string> path) override;
  void protect(std::optional<std::string> password) override { protection = std::move(password); }
  std::optional<std::string> location() const override { return kept_in; }
  std::vector<Request> waiting;
  // The password the window's Word file is to be written with from now on
  // (an inner none: as a plain package), while not yet taken.
  std::optional<std::optional<std::string>> protection;
  // The window document's file (its Word file, else its own), set each frame.
  std::optional<std::string> kept_in;
};

// Carries out the waiting requests in their order. Inside a document with
// more than one Word file's block (Word blocks among other blocks) Save and
// Save As save the composite document, as the window's own Save does.
void run_word_file_requests(Application& app, WordFileRequests& requests);

// A Word block read from a .docx file's bytes (the bytes kept unchanged),
// with its editor made, shown as pages; none when the bytes are no Word
// package.
std::optional<doc::WordBlock> word_block_from_docx(Application& app, std::vector<uint8_t> bytes);

// A new empty Word document laid out on the application's page setup
// (pixels at 96 per inch turned into points; swapped in landscape), its
// default language `language` (a tag such as "it-IT"; empty leaves none).
word::Document new_word_page_document(const PageGeometry& page, std::string_view language = {});

// The locale the Word sessions take while their region option is
// automatic: the interface language, with the system locale's territory
// when the system speaks that language, else the language's own country
// (Italian: Italy; English: the United States). `system_locale` is a POSIX
// locale name ("it_IT.UTF-8", "en_GB"), empty when unknown.
word::LocaleInfo interface_locale(const Application& app, std::string_view system_locale);
word::LocaleInfo interface_locale(bool english, std::string_view system_locale);
// The system locale the window runs under (LC_ALL, else LC_MESSAGES, else
// LANG), empty when none is set.
std::string system_locale_name();
// Gives a Word session the window's locale: its automatic region's locale
// and the language of the documents its File ▸ New makes.
void apply_interface_locale(word::Session& session, const word::LocaleInfo& locale);
// The language tag of a locale ("it-IT").
std::string locale_tag(const word::LocaleInfo& locale);

}  // namespace tavix
