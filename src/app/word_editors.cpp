#include "src/app/word_editors.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/crypto/crypto.h"
#include "src/app/translate.h"
#include "src/export/docx.h"
#include "src/doc/text_block.h"
#include "src/doc/word_blocks.h"
#include "src/shell/look.h"
#include "word/engine/recovery_worker.h"
#include "word/engine/session.h"
#include "word/render/render.h"

namespace tavix {

namespace {

// The Word block `id` of any page of the document: the active page's blocks
// are in `document.blocks`, the others' in their pages.
const doc::WordBlock* find_word_block(const doc::CompositeDocument& document, uint64_t id) {
  auto in = [id](const std::vector<doc::DocBlock>& blocks) -> const doc::WordBlock* {
    for (const doc::DocBlock& block : blocks)
      if (const auto* word = std::get_if<doc::WordBlock>(&block.data); word != nullptr && word->id == id) return word;
    return nullptr;
  };
  if (const doc::WordBlock* found = in(document.blocks)) return found;
  for (const doc::Page& page : document.pages)
    if (const doc::WordBlock* found = in(page.blocks)) return found;
  return nullptr;
}

doc::WordBlock* find_word_block(doc::CompositeDocument& document, uint64_t id) {
  return const_cast<doc::WordBlock*>(find_word_block(std::as_const(document), id));
}

void run_on(Application& app, uint64_t block, word::ui::Editor& editor, std::string_view id, JsonValue args) {
  word::ui::CommandAnswer answer = editor.run_command(id, std::move(args));
  editor.canvas.focus_request = true;
  note_word_steps(app, block);
  if (!answer) app.status_text = std::move(answer.error());
}

// The newest `count` Word steps of block `id` in `from`, moved onto `to`
// (or, with no `to`, dropped).
template <class From, class To>
void move_word_steps(From& from, To* to, uint64_t id, uint64_t count) {
  for (uint64_t n = 0; n < count; ++n) {
    auto step = std::find_if(from.rbegin(), from.rend(), [&](const HistoryStep& s) { return s.word_block == id; });
    if (step == from.rend()) return;
    if (to != nullptr) to->push_back(std::move(*step));
    from.erase(std::next(step).base());
  }
}

template <class Steps>
uint64_t word_steps_of(const Steps& steps, uint64_t id) {
  return static_cast<uint64_t>(std::count_if(steps.begin(), steps.end(), [&](const HistoryStep& s) { return s.word_block == id; }));
}

// The name of the file the window's document came from, without its
// extension: the Word file opened, else the window's own file, else the
// file read from another kind; none for a new document.
std::optional<std::string> word_block_file_name(const Application& app) {
  const std::optional<std::string>& path =
      app.word_file_path ? app.word_file_path
                         : (app.file_path ? app.file_path
                                          : (app.source_file_name.empty() ? std::nullopt
                                                                          : std::optional(app.source_file_name)));
  if (!path) return std::nullopt;
  std::string stem = doc::make_well_formed(std::filesystem::path(*path).stem().string());
  if (stem.empty()) return std::nullopt;
  return stem;
}

}  // namespace

bool WordBlockEditor::changed() const {
  return editor && editor->session && editor->session->change_counter() != saved_change;
}

const word::Document& WordBlockEditor::document() const { return editor->session->document(); }

uint64_t WordBlockEditor::change_counter() const { return editor->session->change_counter(); }

const std::optional<std::string>& WordBlockEditor::save_password() const {
  return editor->session->save_password();
}

std::unique_ptr<word::ui::Editor> new_word_editor(const word::Document& document, bool page, word::ui::Host host) {
  auto session = std::make_unique<word::Session>(document);
  if (!page) session->set_view_mode(word::ViewMode::Web, false);
  // The session starts on the block's document: nothing to save yet.
  session->mark_saved();
  auto editor = std::make_unique<word::ui::Editor>(std::move(session), std::move(host));
  // A block's canvas takes the focus only when the user clicks into it.
  editor->canvas.focus_request = false;
  // Save, undo and redo are the window's title band's, acting on the block
  // while it has the focus: the editor shows no second set.
  editor->quick_access_toolbar = false;
  return editor;
}

WordBlockEditor* word_block_editor(Application& app, uint64_t id) {
  auto found = app.word_editors.find(id);
  return found == app.word_editors.end() ? nullptr : found->second.get();
}

word::ui::Editor* word_editor(Application& app, uint64_t id) {
  WordBlockEditor* slot = word_block_editor(app, id);
  return slot == nullptr ? nullptr : slot->editor.get();
}

word::ui::Editor* ensure_word_editor(Application& app, const doc::WordBlock& block, const word::ui::Host& host) {
  if (WordBlockEditor* slot = word_block_editor(app, block.id); slot != nullptr && slot->editor) {
    word::ui::Editor* editor = slot->editor.get();
    // A name given in the editor's Options (or the account's person name it
    // took) signs the documents of later runs too; the program's own
    // placeholder is never stored.
    if (const std::string& name = editor->session->user_name(); name != slot->seen_user_name) {
      slot->seen_user_name = name;
      if (name != "Pennavelo User" && !name.empty() && name != app.settings.user_name) {
        app.settings.user_name = name;
        app.write_settings();
      }
    }
    // The window's file actions reach every editor, however it was made.
    if (editor->host.files == nullptr) editor->host.files = host.files;
    // An editor made before the window's services were at hand (a Word page
    // just inserted) takes them with its first frame: without them it could
    // not wake the window, reach the clipboard or show a file dialog.
    if (!editor->host.texts && !editor->host.clipboard && !editor->host.wake &&
        (host.texts || host.clipboard || host.wake))
      editor->host = host;
    return editor;
  }
  const std::shared_ptr<const word::Document> document = block.document();
  if (!document) return nullptr;
  auto slot = std::make_shared<WordBlockEditor>();
  slot->editor = new_word_editor(*document, block.page, host);
  // The block that holds the focus already (a Word file just opened) has
  // the keyboard at once.
  slot->editor->canvas.focus_request = app.active_word_block == block.id && !app.sheet_active;
  word::ui::Editor* editor = slot->editor.get();
  // A protected Word file's editor holds its password, as a session that
  // opened the file would: it then keeps no recovery copy of the document,
  // which would be written in the clear; one that cannot hold it keeps none
  // at all.
  bool keeps_copies = true;
  if (block.password) {
    JsonValue args{{"password", *block.password}};
    keeps_copies = editor->session->execute("file.encrypt", args).has_value();
    // The session keeps its own copy; the argument's goes wiped.
    wipe_text(args["password"].get_ref<std::string&>());
    editor->session->mark_saved();
  }
  slot->saved_change = slot->editor->session->change_counter();
  apply_interface_locale(*editor->session, interface_locale(app, system_locale_name()));
  // Comments and tracked changes are signed with the name the settings
  // give; without one the editor takes the account's person name.
  if (!app.settings.user_name.empty()) editor->session->set_user_name(app.settings.user_name);
  slot->seen_user_name = editor->session->user_name();
  // The block is named after the file it came from, so its recovery copies
  // and its prompts say which document they are.
  if (std::optional<std::string> name = word_block_file_name(app)) editor->session->set_document_name(std::move(name));
  // Copies of unsaved documents: kept while this one is edited; the first
  // editor of a run offers those that an earlier run left behind.
  if (app.word_recovery_folder && keeps_copies) {
    word::connect_recovery(*editor->session, *app.word_recovery_folder);
    if (!std::exchange(app.recovery_offered, true) &&
        !word::copies_of_earlier_runs(editor->session->recovery()->copies).empty())
      (void)editor->run_command("file.recover", JsonValue::object());
  }
  // From now on the block's document is the session's, for the block and
  // every copy of it in the undo records; the window's history starts from
  // the session's as it is now.
  block.attach(slot);
  slot->seen_depth = editor->session->undo_depth();
  slot->seen_redo = editor->session->redo().size();
  app.word_editors[block.id] = std::move(slot);
  return editor;
}

word::ui::Editor* active_word_editor(Application& app) {
  if (app.sheet_active || !app.active_word_block) return nullptr;
  // Only a block of the page shown holds the focus: the ribbon, the status
  // line and undo must not act on a Word document of a page left behind.
  const uint64_t id = *app.active_word_block;
  const bool shown = std::ranges::any_of(app.document.blocks, [id](const doc::DocBlock& block) {
    const auto* word = std::get_if<doc::WordBlock>(&block.data);
    return word != nullptr && word->id == id;
  });
  return shown ? word_editor(app, id) : nullptr;
}

void enter_word_block(Application& app, uint64_t id) {
  app.commit_cell_edit();
  app.active_word_block = id;
  app.sheet_active = false;
  app.text_focus.reset();
  app.editor_selection.reset();
  if (word::ui::Editor* editor = word_editor(app, id)) editor->canvas.focus_request = true;
}

void leave_word_block(Application& app) {
  if (app.active_word_block)
    if (word::ui::Editor* editor = word_editor(app, *app.active_word_block)) {
      editor->canvas.has_focus = false;
      editor->canvas.focus_request = false;
      editor->canvas.menu_open = false;
    }
  app.active_word_block.reset();
  app.word_canvas_focus = false;
}

bool word_block_has_keys(const Application& app) {
  return app.word_canvas_focus && app.active_word_block.has_value() && !app.sheet_active;
}

bool prompt_holds_keys(const Application& app) {
  return app.pending_action.has_value() || app.word_password.has_value() || app.recovery_start_prompt ||
         modal_prompt_open();
}

bool run_word_command(Application& app, std::string_view id, JsonValue args) {
  word::ui::Editor* editor = active_word_editor(app);
  if (editor == nullptr) return false;
  run_on(app, *app.active_word_block, *editor, id, std::move(args));
  return true;
}

bool run_word_command(Application& app, uint64_t block, std::string_view id, JsonValue args) {
  word::ui::Editor* editor = word_editor(app, block);
  if (editor == nullptr) {
    const doc::WordBlock* word = find_word_block(std::as_const(app.document), block);
    if (word == nullptr) return false;
    editor = ensure_word_editor(app, *word);
    if (editor == nullptr) return false;
  }
  run_on(app, block, *editor, id, std::move(args));
  return true;
}

void note_word_steps(Application& app, uint64_t id) {
  WordBlockEditor* slot = word_block_editor(app, id);
  if (slot == nullptr || !slot->editor || !slot->editor->session) return;
  const word::Session& session = *slot->editor->session;
  const uint64_t depth = session.undo_depth();
  const std::size_t redo = session.redo().size();
  const uint64_t seen_depth = std::exchange(slot->seen_depth, depth);
  const std::size_t seen_redo = std::exchange(slot->seen_redo, redo);
  if (depth < seen_depth && redo == seen_redo + (seen_depth - depth)) {
    // The session undid steps (its own Ctrl+Z): they wait on the redo list.
    move_word_steps(app.undo_stack, &app.redo_stack, id, seen_depth - depth);
    return;
  }
  if (depth > seen_depth && redo + (depth - seen_depth) == seen_redo) {
    move_word_steps(app.redo_stack, &app.undo_stack, id, depth - seen_depth);
    return;
  }
  // New steps. Those undone before them are gone from the session, and so
  // is whatever it can no longer redo.
  if (depth < seen_depth) move_word_steps(app.undo_stack, static_cast<std::vector<HistoryStep>*>(nullptr), id, seen_depth - depth);
  const uint64_t kept_redo = word_steps_of(app.redo_stack, id);
  if (kept_redo > redo) move_word_steps(app.redo_stack, static_cast<std::vector<HistoryStep>*>(nullptr), id, kept_redo - redo);
  for (uint64_t n = seen_depth; n < depth; ++n) app.undo_stack.push_back(HistoryStep{{}, id});
  while (app.undo_stack.size() > kMaxUndoSnapshots) app.undo_stack.pop_front();
  if (depth > seen_depth) app.modified = true;
}

namespace {

// The newest step of `steps`, a Word step, handed to its session's `command`
// (edit.undo or edit.redo). A step whose block or session is gone, or that
// the session can no longer take, leaves the list.
template <class Steps>
void hand_word_step(Application& app, Steps& steps, std::string_view command, std::string_view done) {
  const uint64_t id = *steps.back().word_block;
  word::ui::Editor* editor = word_editor(app, id);
  if (editor == nullptr || find_word_block(std::as_const(app.document), id) == nullptr ||
      !editor->command_enabled(command)) {
    steps.pop_back();
    return;
  }
  const std::size_t before = steps.size();
  word::ui::CommandAnswer answer = editor->run_command(command, JsonValue::object());
  note_word_steps(app, id);
  // Never stuck on a step the session did not take.
  if (steps.size() == before && !steps.empty() && steps.back().word_block == id) steps.pop_back();
  app.status_text = answer ? std::string(translate_ui_text(done)) : std::move(answer.error());
}

}  // namespace

void undo_word_step(Application& app) {
  if (app.undo_stack.empty() || !app.undo_stack.back().is_word()) return;
  hand_word_step(app, app.undo_stack, "edit.undo", "Annullato nel documento Word.");
}

void redo_word_step(Application& app) {
  if (app.redo_stack.empty() || !app.redo_stack.back().is_word()) return;
  hand_word_step(app, app.redo_stack, "edit.redo", "Ripristinato nel documento Word.");
}

std::optional<uint64_t> word_block_in_reach(const Application& app) {
  if (!app.undo_stack.empty() && app.undo_stack.back().is_word()) {
    const uint64_t id = *app.undo_stack.back().word_block;
    if (find_word_block(app.document, id) != nullptr) return id;
  }
  if (const doc::WordBlock* alone = exports::lone_word_block(app.document)) return alone->id;
  return std::nullopt;
}

bool find_in_word_block(Application& app, uint64_t id, bool replace) {
  word::ui::Editor* editor = word_editor(app, id);
  if (editor == nullptr) {
    const doc::WordBlock* block = find_word_block(std::as_const(app.document), id);
    if (block == nullptr || (editor = ensure_word_editor(app, *block)) == nullptr) return false;
  }
  enter_word_block(app, id);
  const word::CommandSpec* spec = editor->session->command_for_key(replace ? "Mod+H" : "Mod+F");
  run_on(app, id, *editor, spec != nullptr ? std::string_view(spec->name) : std::string_view(replace ? "edit.findReplace" : "edit.find"),
         JsonValue::object());
  return true;
}

bool word_edits_pending(const Application& app) {
  // The edits of a block deleted since are no longer the document's.
  for (const auto& [id, slot] : app.word_editors)
    if (slot && slot->changed() && find_word_block(app.document, id) != nullptr) return true;
  return false;
}

void word_blocks_saved(Application& app) {
  for (auto& [id, slot] : app.word_editors) {
    // The block of a deleted one was not saved.
    if (!slot || !slot->editor || find_word_block(app.document, id) == nullptr) continue;
    slot->saved_change = slot->editor->session->change_counter();
    slot->editor->session->mark_saved();
    slot->editor->tick_recovery();
  }
}

std::optional<double> tick_word_recovery(Application& app) {
  std::optional<double> wait_ms;
  for (auto& [id, slot] : app.word_editors) {
    if (!slot || !slot->editor) continue;
    slot->editor->tick_recovery();
    if (std::optional<double> w = slot->editor->recovery_wait_ms()) wait_ms = wait_ms ? std::min(*wait_ms, *w) : *w;
  }
  if (!wait_ms) return std::nullopt;
  return *wait_ms / 1000.0;
}

std::optional<doc::WordBlock> word_block_from_docx(Application& app, std::vector<uint8_t> bytes) {
  doc::WordBlock block = doc::word_block_from_docx(std::move(bytes), true);
  if (!block.read) return std::nullopt;
  word::render::register_document_fonts(*block.read);
  app.word_editors.erase(block.id);
  ensure_word_editor(app, block);
  return block;
}

word::Document new_word_page_document(const PageGeometry& page, std::string_view language) {
  word::Document document;
  if (!language.empty()) document.styles.mut().default_chr.lang = std::string(language);
  constexpr float kPointsPerPixel = 0.75f;  // 72 points in 96 pixels
  word::SectionProps& section = document.last_section;
  section.page_w = (page.landscape ? page.height : page.width) * kPointsPerPixel;
  section.page_h = (page.landscape ? page.width : page.height) * kPointsPerPixel;
  section.landscape = page.landscape;
  section.margin_left = page.margin_left * kPointsPerPixel;
  section.margin_right = page.margin_right * kPointsPerPixel;
  section.margin_top = page.margin_top * kPointsPerPixel;
  section.margin_bottom = page.margin_bottom * kPointsPerPixel;
  document.ensure_trailing_paragraph();
  return document;
}

void WordFileRequests::request(word::ui::WindowFileAction action, std::optional<std::string> path) {
  waiting.push_back({action, std::move(path)});
}

void run_word_file_requests(Application& app, WordFileRequests& requests) {
  using word::ui::WindowFileAction;
  std::vector<WordFileRequests::Request> taken = std::exchange(requests.waiting, {});
  // A password given in an editor protects its block before the save: the
  // block keeps the password its saves are written with. The editor that
  // asked is the one with the focus (else the window's one Word file).
  if (std::optional<std::optional<std::string>> protection = std::exchange(requests.protection, std::nullopt)) {
    doc::WordBlock* block = app.active_word_block ? find_word_block(app.document, *app.active_word_block) : nullptr;
    if (block == nullptr)
      if (const doc::WordBlock* lone = exports::lone_word_block(app.document))
        block = find_word_block(app.document, lone->id);
    if (block != nullptr && block->password != *protection) {
      block->password = std::move(*protection);
      // The bytes read carry the password they were read with: the next
      // save writes the package anew, as the password now says.
      block->original.reset();
      app.modified = true;
    }
  }
  for (WordFileRequests::Request& r : taken) {
    switch (r.action) {
      case WindowFileAction::Save: app.save(); break;
      case WindowFileAction::SaveAs:
        // A path the editor chose is used only when it names what is
        // saved: a Word file for one Word file, the own document else.
        if (r.path && (app.is_word_file() || r.path->ends_with(".json")))
          app.save_to(*r.path);
        else
          app.save_word_as();
        break;
      case WindowFileAction::Open:
        app.request_file_action(r.path ? PendingAction::open_path(std::move(*r.path)) : PendingAction{PendingKind::Open});
        break;
      case WindowFileAction::New: app.request_file_action(PendingAction{PendingKind::New, kNewWordDocument}); break;
      case WindowFileAction::Close: app.request_file_action(PendingAction{PendingKind::CloseDocument}); break;
    }
    // A request that replaced the document ends the others: they were
    // made for the document before it.
    if (app.pending_action || app.close_confirmed) break;
  }
}

word::LocaleInfo interface_locale(const Application& app, std::string_view system_locale) {
  return interface_locale(app.english(), system_locale);
}

word::LocaleInfo interface_locale(bool english, std::string_view system_locale) {
  word::LocaleInfo locale;
  locale.language = english ? "en" : "it";
  locale.region = english ? "US" : "IT";
  if (!system_locale.empty()) {
    const word::LocaleInfo system = word::parse_locale(system_locale);
    if (system.language == locale.language && !system.region.empty()) locale.region = system.region;
  }
  return locale;
}

std::string system_locale_name() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
      const std::string_view text(value);
      // "C" and "POSIX" name no language.
      if (text == "C" || text == "POSIX" || text.starts_with("C.")) return {};
      return std::string(text);
    }
  return {};
}

std::string locale_tag(const word::LocaleInfo& locale) {
  return locale.region.empty() ? locale.language : locale.language + "-" + locale.region;
}

void apply_interface_locale(word::Session& session, const word::LocaleInfo& locale) {
  session.set_locale_defaults(locale, locale_tag(locale));
}

}  // namespace tavix
