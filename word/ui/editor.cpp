/*
 * Runs the editor's commands, from an id and its arguments through dialogs and prompts to the
 * session and back to the status line. run_entry is the outer layer: it commits comment boxes, may
 * ask for arguments or about unsaved changes, then calls execute_entry, which calls execute_inner,
 * where the editor's own commands are split from the engine's. A CommandSteps row, looked up by
 * id, hooks into these layers, and a CommandMemo carries notes from one stage to a later one. The
 * session's generation number tells whether the document has been replaced. Helpers for chosen
 * files, fonts and pictures feed their results back in as commands.
 */
#include "word/ui/editor.h"
#include "word/ui/detail/wall_clock.h"
#include "word/ui/detail/command_followups.h"
#include "word/ui/detail/ui_commands.h"
#include "word/ui/detail/autosave.h"
#include "word/ui/detail/status_texts.h"
#include "word/ui/detail/file_paths.h"
#include "word/ui/detail/command_rules.h"
#include "word/ui/file_dialogs/file_filters.h"

#include "word/ui/detail/command_steps.h"
#include "word/ui/access_tree.h"
#include "word/ui/content_controls/controls_view.h"
#include "word/ui/objects/crop_view.h"
#include "word/ui/content_controls/form_fields_view.h"
#include "word/ui/file_dialogs/file_browser.h"
#include "word/ui/previews/font_list.h"
#include "word/ui/ink/ink_canvas.h"
#include "word/ui/colors/more_colors.h"
#include "word/ui/mini_toolbar.h"
#include "word/ui/objects/object_smart_art.h"
#include "word/ui/panes/panes.h"
#include "word/ui/detail/printing.h"
#include "word/ui/detail/prompts.h"
#include "word/ui/canvas/review_balloons.h"
#include "word/ui/ribbon/styles_gallery.h"
#include "word/ui/objects/object_view.h"
#include "word/ui/canvas/ruler.h"
#include "word/ui/canvas/split_view.h"
#include "word/ui/tables/table_pointer.h"
#include "word/ui/tables/table_view.h"
#include "word/ui/objects/text_box_link.h"
#include "word/ui/detail/zotero_link.h"
#include "word/ui/dialogs/dialog_forms.h"

#include "word/ui/file_dialogs/file_browser_view.h"
#include "word/ui/dialogs/fields_dialog.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>

#include "common/text/ascii.h"
#include "word/engine/command.h"
#include "word/engine/form_fields.h"
#include "word/engine/params.h"
#include "word/engine/typed_door.h"
#include "word/ui/objects/crop_view.h"
#include "word/fonts/fontdb.h"
#include "word/formats/document_writing.h"
#include "word/formats/formats.h"
#include "word/engine/text_helpers.h"
#include "word/proof/log.h"
#include "word/ui/canvas/review_view.h"
#include "word/ui/detail/clipboard.h"
#include "word/ui/detail/text_util.h"
#include "word/ui/dialog_lists/orders.h"
#include "word/ui/i18n/texts.h"

namespace tavix::word::ui {

using tavix::word::Pos;
using detail::member;

constexpr std::string_view kFileDialogLog = "pennavelo_ui::file_dialog";
using detail::trim_ascii;

// Wall-clock milliseconds since the system clock's epoch. A clock set before the epoch would give
// a negative count, which is raised to 0 so that time stamps stay non-negative.
double now_ms() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  double ms = std::chrono::duration<double, std::milli>(since).count();
  return ms < 0 ? 0 : ms;
}

// The view and dialog state behind the Editor's reference members. The Editor owns one instance
// through parts_ and binds a reference to each field, so the struct must live as long as the
// Editor and must never be swapped for another one: the references would still point into the old
// one.
struct EditorParts {
  std::optional<FileBrowser> file_browser;
  ZoteroLink zotero;
  PrintState print_state;
  PrintOptions print_options;
  FontListCache font_list;
  FontPreviews font_previews;
  std::map<std::string, FontComboState, std::less<>> font_combos;
  MiniToolbar mini_toolbar;
  std::optional<StylePreview> style_preview;
  std::optional<MoreColorsDialog> more_colors;
  std::optional<SecondView> second_view;
  AccessCache access_cache;
  SmartArtTyping smart_art_typing;
  InkView ink_view;
  CommentBalloons balloons;
  PanesState panes;
  std::optional<ObjectPointerDrag> object_drag;
  CropState crop;
  std::optional<TextBoxLinkSource> link_source;
  ControlsOverlayState controls;
  FormFieldsState form_fields;
  RulerState ruler;
  std::optional<TableBorderDrag> table_border_drag;
  std::optional<TableDrag> table_drag;
};

// parts_ has to be initialised before the references that are bound into it. Members are
// initialised in the order the class declares them, not in the order written here, so parts_ must
// stay declared ahead of them. A new part needs a field in EditorParts, a reference in the class
// and a line in this list.
Editor::Editor(std::unique_ptr<Session> s, Host h)
    : parts_(std::make_unique<EditorParts>()),
      session(std::move(s)),
      file_browser(parts_->file_browser),
      zotero(parts_->zotero),
      print_state(parts_->print_state),
      print_options(parts_->print_options),
      font_list(parts_->font_list),
      font_previews(parts_->font_previews),
      font_combos(parts_->font_combos),
      mini_toolbar(parts_->mini_toolbar),
      style_preview(parts_->style_preview),
      more_colors(parts_->more_colors),
      second_view(parts_->second_view),
      access_cache(parts_->access_cache),
      smart_art_typing(parts_->smart_art_typing),
      ink_view(parts_->ink_view),
      balloons(parts_->balloons),
      panes(parts_->panes),
      object_drag(parts_->object_drag),
      crop(parts_->crop),
      link_source(parts_->link_source),
      controls(parts_->controls),
      form_fields(parts_->form_fields),
      ruler(parts_->ruler),
      table_border_drag(parts_->table_border_drag),
      table_drag(parts_->table_drag),
      host(std::move(h)),
      clock(now_ms) {
  // A null session is replaced by an empty one, because the methods below dereference session
  // without a check.
  if (!session) session = std::make_unique<Session>();
  // This reads host.texts, so it has to wait for the constructor body, when host has been moved
  // into place.
  apply_interface_language();
  // The keypad's Alt codes read their DOS code page from the desktop's locale.
  const std::vector<std::string> locales = locale_candidates();
  // Only the first candidate counts; with no candidates the locale is passed on as unset.
  set_system_locale(locales.empty() ? std::nullopt : std::optional<std::string>(locales.front()));
}

// Defined here, where EditorParts is a complete type: destroying the unique_ptr to it would not
// compile in a place that sees only a forward declaration.
Editor::~Editor() = default;

// Closing leaves a blank document in the session and notes its generation in no_document_since.
// The answer is true only while that generation is still current: if 7 was noted and a file is
// opened as generation 8, the note goes stale and needs no clearing.
bool Editor::no_document_open() const {
  return no_document_since && *no_document_since == session->generation();
}

void Editor::set_status(std::string_view text) { set_status_owned(std::string(text)); }

// The stamp comes from the injected clock when there is one, otherwise from now_ms, and is never
// stored below 0. A new message replaces the old one whole; there is no queue, so the last caller
// within a command wins.
void Editor::set_status_owned(std::string text) {
  double stamp = clock ? clock() : now_ms();
  status = StatusMessage{std::move(text), stamp < 0 ? 0 : stamp};
}

// An explicit language tag wins if language_by_tag knows it. Both "auto" and an unknown tag fall
// through to the host's language, and a host without texts counts as "it".
void Editor::apply_interface_language() {
  if (language != "auto")
    if (const UiLanguage* chosen = language_by_tag(language)) {
      set_current_language(*chosen);
      return;
    }
  set_current_language(language_for_application(host.texts ? host.texts->language() : std::string_view("it")));
}

// The name without its extension, from the first source that applies: file path, document name,
// title property, then the translated "Document1". For "/home/a/Report.docx" it is "Report". Once
// there is a file path the later sources are not consulted, even if the stem is empty. The file
// dialogs append their own extension to this name.
std::string Editor::document_base_name() const {
  if (session->file_path()) {
    std::string stem = std::filesystem::path(*session->file_path()).stem().string();
    return stem.empty() ? std::string(tr("Document1")) : stem;
  }
  if (session->document_name()) return *session->document_name();
  if (!session->document().core.title.empty()) return session->document().core.title;
  return std::string(tr("Document1"));
}

// Unlike document_base_name this keeps the extension, so "/home/a/Report.docx" shows as
// "Report.docx". A path that ends without a file name falls back to the base name.
std::string Editor::document_display_name() const {
  if (session->file_path()) {
    std::string name = std::filesystem::path(*session->file_path()).filename().string();
    if (!name.empty()) return name;
  }
  return document_base_name();
}

// ---------------------------------------------------------------- availability

bool allowed_without_document(std::string_view id) {
  // Nothing shorter than "help." can match the prefix test or any id in the list, so short ids are
  // turned away first.
  if (id.size() < 5) return false;
  if (id.starts_with("help.")) return true;
  // These are whole ids, not prefixes: a new command is refused while no document is open until it
  // is added here. Both command_enabled and execute_inner ask this function, so a button's state
  // and the command's answer agree. The array size is written out and has to change with the list.
  static constexpr std::array<std::string_view, 35> ids = {
      "file.new", "file.open", "file.close", "file.options", "file.setAuthor", "font.add", "font.list",
      "font.remove", "view.marks", "view.ruler", "view.numeral", "view.darkMode", "readAloud.speed",
      "readAloud.skipCitations", "tools.customizeRibbon", "tools.customizeKeyboard", "ui.tab", "ui.dark",
      "ui.theme", "ui.dialog", "ui.keytips", "ui.language", "ui.backstage", "ui.animations", "ui.closeDialog",
      "ui.saveChanges", "ui.fileBrowser", "ui.startScreen", "ui.interfaceSize", "ui.collapseRibbon",
      "ui.openFileDialog", "ui.makeDefaultApp", "ui.caretAnimation", "ui.quickAccessToolbar",
      "tools.customizeKeyboard"};
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The tests run from specific to general. A command the session registers is judged by its own
// available function, and counts as enabled when it has none. The special "ui." ids come next, and
// any other id that starts with "ui." is enabled. An id that is neither registered nor a "ui."
// command is disabled.
bool Editor::command_enabled(std::string_view id) const {
  if (no_document_open() && !allowed_without_document(id)) return false;
  if (const auto* spec = session->commands()->find(id)) return !spec->available || !spec->available(*session);
  // One Zotero operation runs at a time: zotero_operation is set when one starts and cleared by
  // poll_zotero, and in between these commands are disabled.
  if (id.size() >= 10 && id.starts_with("ui.zotero.")) return !zotero_operation;
  if (id == "ui.crop") return crop_command_state(*this);
  // Linking can start only where the engine has shape.link and its own availability test, if there
  // is one, passes.
  if (id == "ui.linkTextBox") {
    if (no_document_open()) return false;
    const auto* link = session->commands()->find("shape.link");
    return link && (!link->available || !link->available(*session));
  }
  return id.size() >= 3 && id.starts_with("ui.");
}

// ---------------------------------------------------------------- paths

namespace {

// A command's arguments, passed on by value from layer to layer: a
// password among them goes with whichever layer holds them last (a layer
// that answers in place of the command, or the engine's).
class WipedOnReturn {
 public:
  // Keeps a reference, so the arguments must be declared before the guard and outlive it. Its
  // destructor runs on each return path, early refusals included, which is why the layers create
  // it as their first statement.
  explicit WipedOnReturn(JsonValue& args) : args_(args) {}
  WipedOnReturn(const WipedOnReturn&) = delete;
  WipedOnReturn& operator=(const WipedOnReturn&) = delete;
  ~WipedOnReturn() { wipe_typed_passwords(args_); }

 private:
  JsonValue& args_;
};

// A path cut into comparable pieces. The parts are views into the caller's string and are valid
// only as long as that string is.
struct SplitPath {
  bool absolute = false;
  std::vector<std::string_view> parts;
};
// Cuts at '/' and drops empty parts, so doubled and trailing slashes vanish: "a//b/./c/" gives a,
// b, c. The text alone is compared; ".." stays an ordinary part and the disk is not consulted.
SplitPath split_path(std::string_view p) {
  SplitPath out;
  out.absolute = !p.empty() && p.front() == '/';
  std::size_t at = 0;
  bool first = true;
  // The bound includes p.size() because a path ending in '/' leaves at exactly on the end; substr
  // is still valid there and yields an empty part, which is skipped. An empty path takes one pass
  // and gives no parts.
  while (at <= p.size()) {
    std::size_t slash = p.find('/', at);
    std::string_view part = p.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at);
    // A "." counts only at the start of a relative path.
    if (!part.empty() && !(part == "." && !(first && !out.absolute))) out.parts.push_back(part);
    // Set by the first non-empty part, whether or not that part was kept, so a later "." is no
    // longer at the start.
    if (!part.empty()) first = false;
    if (slash == std::string_view::npos) break;
    at = slash + 1;
  }
  return out;
}
}  // namespace

// Equal strings are settled without splitting. Otherwise both paths must be absolute or both
// relative, with the same parts: "/a//b" equals "/a/b", but "/a" differs from "a", and "./a"
// differs from "a" since a leading "." is kept. Letter case counts.
bool same_file_path(std::string_view a, std::string_view b) {
  if (a == b) return true;
  SplitPath x = split_path(a), y = split_path(b);
  return x.absolute == y.absolute && x.parts == y.parts;
}

// Returns the candidate unless it names the same file as other under same_file_path. An empty
// candidate gives nothing, and with no other path the candidate is returned as it is.
std::optional<std::string> keep_unless_same_path(std::optional<std::string> candidate,
                                                 const std::optional<std::string>& other) {
  if (!candidate) return std::nullopt;
  if (!other) return candidate;
  if (same_file_path(*candidate, *other)) return std::nullopt;
  return candidate;
}

// ---------------------------------------------------------------- the command entry

bool replaces_document(std::string_view id, const JsonValue& args) {
  // These ids replace the document whatever their arguments are.
  if (id == "file.new" || id == "file.close" || id == "mailings.labels") return true;
  if (id == "file.open") return args.is_object() && args.contains("path");
  if (id == "file.recover") return args.is_object() && args.contains("restore");
  if (id == "mailings.envelopes") return !member(args, "add").is_boolean() || !member(args, "add").get<bool>();
  if (id == "mailings.finish") return !member(args, "path").is_string();
  return false;
}

// Gives the name of the dialog that would collect missing arguments for this command, or nothing
// if it can run as it stands. It is the same lookup run_entry makes before opening one.
std::optional<std::string> dialog_for_command(std::string_view id, const JsonValue& args) {
  return asked_dialog(command_steps(id), args);
}

namespace {

// The file commands of a Word block's editor, as the window's own file
// actions (see `WindowFiles`); none for every other command, or when the
// window gives no file actions.
std::optional<CommandAnswer> window_file_command(Editor& editor, std::string_view id, const JsonValue& args) {
  // An empty result means the command was not taken, and the caller goes on with the session's own
  // handling.
  if (editor.host.files == nullptr) return std::nullopt;
  std::optional<std::string> path;
  if (member(args, "path").is_string()) path = member(args, "path").get<std::string>();
  WindowFileAction action;
  // A save that names a path is treated as Save As, since plain Save has no new destination to
  // give the window.
  if (id == "file.save") action = path ? WindowFileAction::SaveAs : WindowFileAction::Save;
  else if (id == "file.saveAs") action = WindowFileAction::SaveAs;
  else if (id == "file.open") action = WindowFileAction::Open;
  else if (id == "file.new") action = WindowFileAction::New;
  else if (id == "file.close") action = WindowFileAction::Close;
  else return std::nullopt;
  // A save given a password protects the window's file with it, under the
  // rules of the session's own save; the session holds it too, so no
  // recovery copy of the document is written in the clear.
  if (const JsonValue& password = member(args, "password");
      !password.is_null() && (action == WindowFileAction::Save || action == WindowFileAction::SaveAs)) {
    // Words a refusal as the session's own bad-parameter error, shows it in the status line and
    // returns it as the command's error. It leaves before request is called, so a refused save
    // asks nothing of the window.
    auto refuse = [&](std::string text) -> CommandAnswer {
      text = tavix::word::SessionError::bad_params(std::move(text)).display();
      editor.set_status_owned(status_text(text));
      return std::unexpected(std::move(text));
    };
    // A null password means none was given and skips this block. Anything else must be a non-empty
    // string, so an empty one is an error and not a way to remove protection.
    if (!password.is_string() || password.get_ref<const std::string&>().empty())
      return refuse("`password` must be a non-empty string (file.encrypt removes a password)");
    // The format can be checked only when a path is given; a save without one passes this test.
    if (path && !tavix::is_ooxml_word_path(*path))
      return refuse("only Word documents (.docx, .docm, .dotx, .dotm) can be saved with a password");
    // The session takes the password first. If file.encrypt fails, its error is returned and the
    // window's files are neither protected nor asked to save.
    CommandAnswer held = editor.execute_command_inner("file.encrypt", JsonValue{{"password", password}});
    if (!held) return held;
    editor.host.files->protect(password.get<std::string>());
  }
  editor.backstage_open = false;
  // The window is only asked here and its outcome is not awaited, so the answer says "pending" and
  // not that the file was saved.
  editor.host.files->request(action, std::move(path));
  return JsonValue{{"pending", "window"}};
}

}  // namespace

// The full entry with JSON arguments. The null last argument marks a call without a typed body,
// which lets execute_inner offer the command to the editor's own handlers first.
CommandAnswer Editor::run_command(std::string_view id, JsonValue args) { return run_entry(id, std::move(args), nullptr); }

// Takes typed text through the same path as a command without packing it into JSON. The body
// stores the engine's outcome in a local, because run_entry can only return a command answer. If
// the entry answers without running the body, the caller gets a default TypingOutcome.
std::expected<TypingOutcome, std::string> Editor::type_text(const TextInsertArgs& text) {
  std::optional<TypingOutcome> outcome;
  auto body = [&](Session& s) -> CommandResult {
    auto typed = tavix::word::type_text(s, text);
    if (!typed) return std::unexpected(std::move(typed.error()));
    outcome = *typed;
    return JsonValue();
  };
  // The body captures locals by reference, so it may be used only until this function returns;
  // run_entry calls it before that.
  const TypedRun run(body);
  auto answer = run_entry("text.insert", JsonValue(), &run);
  if (!answer) return std::unexpected(std::move(answer.error()));
  return outcome.value_or(TypingOutcome{});
}

namespace {

// A typed door's call as the engine step of the command entry.
template <class Call>
CommandResult door_step(Session& s, const Call& call) {
  auto done = call(s);
  if (!done) return std::unexpected(std::move(done.error()));
  return JsonValue();
}

}  // namespace

// The id from caret_move_id selects the CommandSteps row and the scrolling rule, while the work is
// done by the typed body. The arguments stay empty because the body already holds move and extend.
// The other caret and key methods follow the same pattern.
CommandAnswer Editor::move_caret(CaretMove move, bool extend) {
  auto body = [&](Session& s) { return door_step(s, [&](Session& t) { return tavix::word::move_caret(t, move, extend); }); };
  const TypedRun run(body);
  return run_entry(caret_move_id(move), JsonValue(), &run);
}

CommandAnswer Editor::press_edit_key(EditKey key) {
  auto body = [&](Session& s) { return door_step(s, [&](Session& t) { return tavix::word::press_edit_key(t, key); }); };
  const TypedRun run(body);
  return run_entry(edit_key_id(key), JsonValue(), &run);
}

CommandAnswer Editor::set_caret(const Pos& pos, bool extend) {
  auto body = [&](Session& s) { return door_step(s, [&](Session& t) { return tavix::word::set_caret(t, pos, extend); }); };
  const TypedRun run(body);
  return run_entry("caret.set", JsonValue(), &run);
}

// The anchor is the fixed end of the selection and the focus the end that carries the caret, so
// the order of the two positions matters.
CommandAnswer Editor::select_range(const Pos& anchor, const Pos& focus) {
  auto body = [&](Session& s) {
    return door_step(s, [&](Session& t) { return tavix::word::select_range(t, anchor, focus); });
  };
  const TypedRun run(body);
  return run_entry("select.range", JsonValue(), &run);
}

CommandAnswer Editor::run_entry(std::string_view id, JsonValue args, const TypedRun* typed) {
  // Each layer guards its own copy of the arguments, since any of them may return before handing
  // the arguments on.
  const WipedOnReturn wiped{args};
  // A style the gallery shows on the selection goes before any command.
  end_style_preview(*this);
  const CommandSteps* steps = command_steps(id);
  // The window's document: its file actions, not the session's.
  if (steps && steps->window_file)
    if (auto taken = window_file_command(*this, id, args)) {
      // Pending comments are submitted after the window took the command, and a failure there only
      // shows in the status line. This path returns early, so a window's file command skips the
      // argument dialog and the unsaved-changes prompt below.
      if (auto message = submit_pending_comments(*this)) set_status_owned(std::move(*message));
      return std::move(*taken);
    }
  // Comment boxes are committed before a save, a print or a replacement;
  // the first failure shows once the command itself succeeded.
  const bool replaces = replaces_document(id, args);
  std::optional<std::string> message;
  if ((steps && steps->commits_comments) || replaces) message = submit_pending_comments(*this);
  // The row's own preparation: the recovery page, the system clipboard of
  // a paste, what the follow-up remembers.
  CommandMemo memo;
  // A prepare hook can answer the command itself, and then nothing below runs. If it gives no
  // answer, what it put in memo is there for the later hooks.
  if (steps && steps->prepare)
    if (auto answer = steps->prepare(*this, id, args, memo)) return std::move(*answer);
  // A dialog that collects the arguments first.
  if (auto name = asked_dialog(steps, args); name && command_enabled(id)) {
    dialog = open_dialog(*name, *this);
    return JsonValue{{"pending", *name}};
  }
  // Unsaved changes.
  if (replaces && (session->modified() || message)) {
    // The prompt keeps the command id, its arguments and the current generation, so the command
    // can be taken up again after the user's choice and a change of document in the meantime can
    // be noticed.
    EditorDialog prompt("saveChanges");
    prompt.state =
        form::record_state(SaveChangesPrompt{document_display_name(), std::string(id), "", std::move(args), session->generation()});
    dialog = std::move(prompt);
    return JsonValue{{"pending", "saveChanges"}};
  }
  // Comments and tracked changes are signed with the user's own name.
  adopt_system_user_name(*session);
  CommandAnswer result = execute_entry(id, std::move(args), steps, memo, typed);
  // Set after the command, so that the comment failure is not overwritten by the command's own
  // note. When the command failed, its error stays in view instead.
  if (result && message) set_status_owned(std::move(*message));
  // The follow-up runs after failures as well, and has to look at result itself.
  if (steps && steps->follow_up) steps->follow_up(*this, id, memo, result);
  return result;
}

// Joins the keys of the listing, so an object with keys A and B gives "Macros: A, B". An empty
// object and a value that is not an object both give the "no macros" text.
std::string macro_list_text(const JsonValue& listing) {
  std::string names;
  if (listing.is_object())
    for (auto it = listing.begin(); it != listing.end(); ++it) {
      if (!names.empty()) names += ", ";
      names += it.key();
    }
  if (names.empty()) return std::string(tr("No macros have been recorded."));
  return tr_fill(tr("Macros: {names}"), {{"names", names}});
}

std::vector<FileFilter> document_filters() {
  return {{std::string(tr("Word Document")), {"docx"}},
          {std::string(tr("Word 97-2003 Document")), {"doc"}},
          {std::string(tr("OpenDocument Text")), {"odt"}},
          {std::string(tr("Rich Text Format")), {"rtf"}},
          {std::string(tr("All Files")), {"*"}}};
}

// Built from the table of document formats, so a format that gains a writer appears here without
// further work. Formats named in the switch get a translated name and the others keep the table's
// name.
std::vector<FileFilter> save_type_filters() {
  std::vector<FileFilter> out;
  for (const tavix::DocumentFormat& format : tavix::document_formats()) {
    // The document JSON form and MathML are a script's and an equation's
    // forms, not a document's file.
    if (format.write == nullptr || format.id == tavix::FormatId::Json || format.id == tavix::FormatId::MathMl) continue;
    std::string name(format.name);
    switch (format.id) {
      case tavix::FormatId::Docx: name = tr("Word Document"); break;
      case tavix::FormatId::OpenDocument: name = tr("OpenDocument Text"); break;
      case tavix::FormatId::Rtf: name = tr("Rich Text Format"); break;
      case tavix::FormatId::Html: name = tr("Web Page"); break;
      case tavix::FormatId::WordXml: name = tr("Word XML Document"); break;
      case tavix::FormatId::Text: name = tr("Plain Text"); break;
      default: break;
    }
    FileFilter filter{std::move(name), {}};
    for (std::string_view e : format.extensions) filter.extensions.emplace_back(e);
    // The Word document goes to the front wherever the table lists it, and the rest keep their
    // table order.
    if (format.id == tavix::FormatId::Docx) out.insert(out.begin(), std::move(filter));
    else out.push_back(std::move(filter));
  }
  // PDF and PNG are added by hand because they are export targets here and not entries taken from
  // the loop above.
  out.push_back({"PDF", {"pdf"}});
  out.push_back({std::string(tr("PNG Picture")), {"png"}});
  out.push_back({std::string(tr("All Files")), {"*"}});
  return out;
}

// The shorter entry for callers that have settled the questions already. It makes no comment
// commit, argument dialog or unsaved-changes prompt, and runs neither prepare nor follow_up; the
// instead, answered and aftermath hooks still apply.
CommandAnswer Editor::execute_command(std::string_view id, JsonValue args) {
  const CommandSteps* steps = command_steps(id);
  if (steps && steps->window_file)
    if (auto taken = window_file_command(*this, id, args)) return std::move(*taken);
  CommandMemo memo;
  return execute_entry(id, std::move(args), steps, memo, nullptr);
}

CommandAnswer Editor::execute_entry(std::string_view id, JsonValue args, const CommandSteps* steps,
                                    CommandMemo& memo, const TypedRun* typed) {
  const WipedOnReturn wiped{args};
  // An instead hook that answers replaces the command completely: last_open_failure keeps its
  // value and the answered hook is not called.
  if (steps && steps->instead)
    if (auto answer = steps->instead(*this, args)) return std::move(*answer);
  // Copied before the move below, for rows whose later hooks need the original arguments.
  if (steps && steps->keeps_args) memo.args = args;
  // Cleared before each run, so that a value found afterwards belongs to this command and not to
  // an earlier failed open.
  last_open_failure = OpenFailure::none;
  CommandAnswer result = execute_inner(id, std::move(args), steps, memo, typed);
  if (steps && steps->answered) steps->answered(*this, memo, result);
  return result;
}

// Refuses unless forced when work would be lost, then puts a new blank document in the session and
// marks it as "no document". The answer tells the cases apart: {"quit": true} only passes the wish
// to quit back to the caller, {"closed": false} means nothing was open, and {"closed": true} means
// a document was closed.
CommandAnswer Editor::close_document(const JsonValue& args) {
  bool force = member(args, "force").is_boolean() && member(args, "force").get<bool>();
  if (!force) {
    if (session->modified())
      return std::unexpected(std::string(
          "the document has unsaved changes: save it first, or pass {\"force\": true} to discard them and close"));
    // Boxes left from an earlier document have another generation and do not block closing this
    // one.
    if (comment_boxes.generation == session->generation() &&
        (!comment_boxes.replies.empty() || !comment_boxes.edits.empty()))
      return std::unexpected(
          std::string("a comment is still being edited: finish it first, or pass {\"force\": true} to discard it"));
  }
  // This comes after the refusals, so quitting is held to the same unsaved-changes rule. Nothing
  // has been changed yet at this point.
  if (member(args, "quit").is_boolean() && member(args, "quit").get<bool>()) return JsonValue{{"quit", true}};
  if (no_document_open()) return JsonValue{{"closed", false}};
  // The inner call avoids a second round of prompts, which run_entry would add for file.new.
  CommandAnswer fresh = execute_command_inner("file.new", JsonValue::object());
  if (!fresh) return std::unexpected(fresh.error());
  // Read after file.new has run, so it is the blank document's generation. Noted earlier, it would
  // already be stale and no_document_open would answer false.
  no_document_since = session->generation();
  backstage_open = false;
  return JsonValue{{"closed", true}};
}

// Runs a command from inside another one, with its own memo and with the row's aftermath hook but
// without the hooks of the two outer layers.
CommandAnswer Editor::execute_command_inner(std::string_view id, JsonValue args) {
  CommandMemo memo;
  return execute_inner(id, std::move(args), command_steps(id), memo, nullptr);
}

CommandAnswer Editor::execute_inner(std::string_view id, JsonValue args, const CommandSteps* steps,
                                    CommandMemo& memo, const TypedRun* typed) {
  const WipedOnReturn wiped{args};
  // A remembered picture target or an open recipient dialog belongs to the step just before. Any
  // command whose row does not ask to keep them drops them, so that they can't be applied to a
  // later, unrelated action.
  if (!(steps && steps->keeps_picture_target)) picture_change_target.reset();
  if (!(steps && steps->keeps_recipient_list)) recipient_dialog_open = false;
  // Checked again here, because commands also arrive without command_enabled having been asked
  // first.
  if (no_document_open() && !allowed_without_document(id)) {
    std::string text(tr("No document is open. Create a document or open one first."));
    set_status(text);
    return std::unexpected(text);
  }
  // The editor's own commands: its "ui." commands, AutoSave, the table
  // tools, closing, Zotero's operations.
  if (!typed) {
    if (auto answer = editor_own_command(id, args)) return std::move(*answer);
  }

  // The engine.
  memo.generation = session->generation();
  if (steps && steps->keeps_file_path) memo.file_path = session->file_path();
  CommandAnswer result;
  // Three ways into the engine: the typed body, the form-field handler, or the session by id. The
  // arguments are passed on without being moved, so the guard at the top still has them to wipe.
  auto r = typed                        ? (*typed)(*session)
           : is_form_field_command(id) ? run_form_field_command(*session, id, args)
                                       : session->execute(id, args);
  if (r) {
    result = std::move(*r);
  } else {
    // The kind of failure is kept apart from the error text, because the text alone goes into the
    // answer.
    last_open_failure = r.error().open_failure();
    result = std::unexpected(r.error().display());
  }

  // A replaced document.
  if (session->generation() != memo.generation) {
    // The AutoSave target, some dialogs and a half-drawn table stroke refer to the old document.
    // Left in place, they would act on the new one.
    autosave_target.reset();
    if (dialog && ends_with_document(*dialog)) dialog.reset();
    canvas.table_pen = TablePen::off;
    canvas.table_pen_stroke.clear();
  }
  // The caret shows at once and blinks on from now.
  canvas.caret_blink_epoch = clock ? clock() : now_ms();
  // Scroll to the caret. A whole story selected stays where it is; a caret
  // in an empty story (a header just opened) is no selection of it and is
  // shown.
  if ((!session->selection().collapsed() && session->selection_is_whole_story()) || (steps && steps->keeps_scroll) ||
      canvas.table_drag_active)
    canvas.scroll_to_caret = false;
  else if (!(id.starts_with("ui.") || id.starts_with("view.") || id.starts_with("document.") ||
             id.starts_with("draw.") || id.starts_with("format.state")))
    canvas.scroll_to_caret = true;
  // What the command asked of the editor.
  for (const auto& request : session->take_ui_requests()) handle_ui_request(request);
  // The status note.
  std::string note = session->take_notice();
  if (!note.empty()) set_status_owned(status_text(note));
  // The table eraser ends outside a table; errors show in the status line.
  if (canvas.table_pen == TablePen::erase && session->selection().focus.path.size() < 2) {
    canvas.table_pen = TablePen::off;
    canvas.table_pen_stroke.clear();
  }
  // Comes after the note, so when a command leaves both, the error is the one that stays visible.
  if (!result) set_status_owned(status_text(result.error()));
  // The row's own aftermath: the zoom of an opened file, the AutoSave
  // target, the reading view, the table pen, a PDF's pages.
  if (steps && steps->aftermath) steps->aftermath(*this, id, memo, result);
  return result;
}

// Offers the command to each of the editor's handlers in turn, and the first answer wins. An empty
// result sends the command on to the engine, so a handler must stay empty for ids that are not its
// own.
std::optional<CommandAnswer> Editor::editor_own_command(std::string_view id, const JsonValue& args) {
  if (auto answer = run_ui_command(*this, id, args)) return answer;
  if (auto answer = autosave_command(*this, id, args)) return answer;
  if (auto answer = table_tool_switch(*this, id, args)) return CommandAnswer(std::move(*answer));
  if (id == "file.close") return close_document(args);
  if (ZoteroCommandOutcome z = zotero_command(zotero, id, args, session->change_counter(), host.wake);
      z.kind != ZoteroCommandKind::NotZotero) {
    // Mirrors the running operation's name into zotero_operation, the field command_enabled reads
    // to disable further Zotero commands.
    if (zotero.operation) zotero_operation = std::string(zotero_command_name(*zotero.operation));
    if (z.kind == ZoteroCommandKind::Error) {
      set_status_owned(z.error);
      return CommandAnswer(std::unexpected(std::move(z.error)));
    }
    if (!zotero.status_line.empty()) set_status(tr(zotero.status_line));
    return CommandAnswer(std::move(z.result));
  }
  return std::nullopt;
}

// Meant to be called repeatedly while an operation runs. It returns whether something changed:
// false with no operation, the poll's own answer while one goes on, and true once it has ended.
bool Editor::poll_zotero() {
  if (!zotero.operation) return false;
  const bool changed = zotero_poll(zotero, zotero_document_answerer(zotero, *session));
  if (zotero.operation) return changed;
  // Reached only once the operation has finished; this enables the Zotero commands again. An error
  // then goes to the status line. Without one, the status is cleared only if it is still the
  // waiting text, so a newer message survives.
  zotero_operation.reset();
  if (zotero.last && member(*zotero.last, "error").is_string()) set_status_owned(member(*zotero.last, "error").get<std::string>());
  else if (status && status->text == tr("Waiting for Zotero\xE2\x80\xA6")) status.reset();
  return true;
}

// Carries out what the engine asked of the window. One request may hold several keys: theme,
// toggle and focus are each looked at, and only then "open", which picks a single action. A
// request that is not an object is ignored.
void Editor::handle_ui_request(const JsonValue& request) {
  if (!request.is_object()) return;
  if (member(request, "interfaceTheme").is_string()) {
    std::string value(trim_ascii(member(request, "interfaceTheme").get<std::string>()));
    // Spaces around the value and its letter case don't matter; an unknown value leaves the theme
    // as it was.
    if (ascii::iequal(value, "light")) theme_mode = ThemeMode::light;
    else if (ascii::iequal(value, "dark")) theme_mode = ThemeMode::dark;
    else if (ascii::iequal(value, "system")) theme_mode = ThemeMode::system;
  }
  if (member(request, "toggle").is_string() && member(request, "toggle").get<std::string>() == "interfaceTheme")
    theme_mode = theme_mode == ThemeMode::dark ? ThemeMode::light : ThemeMode::dark;
  // Find: the navigation pane's search box takes the typing.
  if (member(request, "focus").is_string() && member(request, "focus").get<std::string>() == "navSearch") {
    // The pane is switched on before its search box asks for the focus, and the focused ribbon
    // field is cleared so that it does not keep the typing.
    session->set_view_switch(&tavix::word::ViewState::nav_pane, true);
    panes.search_focus = true;
    chrome.focused_field.clear();
  }
  // Split: a second view of the document in the canvas.
  if (member(request, "toggle").is_string() && member(request, "toggle").get<std::string>() == "split")
    toggle_split(*this);
  // Requests without an "open" string are finished here; what follows chooses what to open.
  if (!member(request, "open").is_string()) return;
  std::string open = member(request, "open").get<std::string>();
  if (open == "print") {
    backstage_open = true;
    backstage_page = "print";
  } else if (open == "options") {
    backstage_open = true;
    backstage_page = "options";
    options_fields = JsonValue();  // read again as the page opens
    if (member(request, "pane").is_string()) backstage_pane = member(request, "pane").get<std::string>();
  } else if (open == "newWindow") {
    open_new_window(*this);
  } else if (open == "loadSystemFonts") {
    set_status(tr("All system fonts are already available."));
  } else if (open == "saveAs" || open == "openFile" || open == "insertPicture" || open == "exportPdf" ||
             open == "exportPng" || open == "addFont") {
    // The names in this branch are the ones request_file_dialog tells apart.
    request_file_dialog(open);
  } else {
    // Any other name is taken as a dialog and replaces the one that is open.
    dialog = open_requested_dialog(open, request, *this);
  }
}

// Does nothing unless the session has recovery set up. Without a clock the time is a steady 0, the
// same fallback recovery_wait_ms uses, so both measure against recovery_clock in the same way.
void Editor::tick_recovery() {
  if (!session->recovery()) return;
  const double now = clock ? clock() : 0;
  // Taken before the tick, since restoring may put another document in the session; the comparison
  // afterwards decides whether the AutoSave target still applies.
  const std::uint64_t generation = session->generation();
  tavix::word::RecoveryNews news = tavix::word::recovery_tick(*session, recovery_clock, now);
  if (news.restored) {
    backstage_open = false;
    dialog.reset();
    if (session->generation() != generation) autosave_target.reset();
    canvas.focus_request = true;
    set_status_owned(tr_fill(tr("Recovered {name}. Save it to keep it."), {{"name", *news.restored}}));
  } else if (news.failure) {
    set_status_owned(tr_fill(tr("Document recovery: {error}"), {{"error", *news.failure}}));
  }
}

std::optional<double> Editor::recovery_wait_ms() const {
  return tavix::word::autorecover_wait_ms(*session, recovery_clock, clock ? clock() : 0);
}

void Editor::request_file_dialog(std::string_view open) {
  // The application's own file dialogs; without them a request ends at
  // once without a file.
  if (!host.dialogs) {
    // No file will follow, so the picture chosen for a change is forgotten. Otherwise a later
    // insertion could be taken for that change.
    if (open == "insertPicture") picture_change_target.reset();
    return;
  }
  // The built-in browser counts as an open dialog, so a second request is reported and dropped.
  if (file_browser) {
    proof::log(proof::LogLevel::Debug, kFileDialogLog, "file dialog already open; ignoring " + std::string(open));
    set_status(tr("A file dialog is already open."));
    return;
  }
  // No system dialog could be shown: the built-in browser takes its place.
  auto report_failure = [&] {
    // An empty result from a dialog can mean that the user cancelled or that no dialog appeared.
    // Only last_failed tells them apart, and a cancel ends here without a message.
    if (!host.dialogs->last_failed()) return;
    proof::log(proof::LogLevel::Warning, kFileDialogLog,
               "no system file dialog (" + std::string(open) + "); showing the built-in file browser");
    set_status(tr("The file dialog could not be shown."));
    // The browser has its own purpose names: "saveAs" becomes "save", "insertPicture" becomes
    // "picture", "addFont" becomes "font", and the rest pass unchanged.
    const std::string_view purpose = open == "saveAs" ? "save" : open == "insertPicture" ? "picture"
                                   : open == "addFont" ? "font" : open;
    start_file_browser(*this, purpose, true);
  };
  if (open == "saveAs") {
    auto filters = save_type_filters();
    // Noted before the dialog opens, so that save_as_chosen_path can tell whether the document was
    // replaced while the user was choosing.
    const std::uint64_t generation = session->generation();
    if (auto path = host.dialogs->save_file(tr("Save As"), filters, document_base_name() + ".docx"))
      (void)save_as_chosen_path(*this, generation, *path);
    else report_failure();
  } else if (open == "openFile") {
    auto filters = document_filters();
    if (auto path = host.dialogs->open_file(tr("Open"), filters))
      (void)run_command("file.open", JsonValue{{"path", *path}});
    else report_failure();
  } else if (open == "insertPicture") {
    // The chosen path goes to apply_picture_dialog_result, which decides between changing the
    // remembered picture and inserting a new one.
    std::vector<FileFilter> filters = {
        {std::string(tr("Pictures")), {"png", "jpg", "jpeg", "gif", "bmp", "webp", "emf", "wmf"}}};
    if (auto path = host.dialogs->open_file(tr("Insert Picture"), filters))
      (void)apply_picture_dialog_result(*this, JsonValue{{"path", *path}});
    else {
      picture_change_target.reset();
      report_failure();
    }
  } else if (open == "exportPdf" || open == "exportPng") {
    // Both exports share one branch; this flag picks the filter, the suggested extension and the
    // command. A document named "Report" is offered as "Report.pdf" or "Report.png".
    bool pdf = open == "exportPdf";
    std::vector<FileFilter> filters = {{pdf ? "PDF" : "PNG", {pdf ? "pdf" : "png"}}};
    if (auto path = host.dialogs->save_file(tr("Export"), filters, document_base_name() + (pdf ? ".pdf" : ".png")))
      (void)export_to_chosen_path(*this, pdf ? "file.exportPdf" : "file.exportPng", *path);
    else report_failure();
  } else {
    // Every remaining name ends up here, which from handle_ui_request is only "addFont". Several
    // files may be chosen, and an empty list is handled like an empty path above.
    std::vector<FileFilter> filters = {{std::string(tr("Fonts")), {"ttf", "otf", "ttc", "woff", "woff2"}}};
    auto paths = host.dialogs->open_files(tr("Add Fonts"), filters);
    if (paths.empty()) report_failure();
    else (void)add_fonts_from_paths(*this, paths);
  }
}

CommandAnswer save_as_chosen_path(Editor& editor, std::uint64_t generation, const std::string& path) {
  // The document the dialog was started for has gone (opened over, new,
  // recovered): saving the one there now under that name would be wrong.
  if (generation != editor.session->generation()) {
    std::string refusal(tr("the document for this save has been replaced"));
    editor.set_status(refusal);
    return std::unexpected(std::move(refusal));
  }
  // The destination is settled, so this uses the shorter entry, which opens no argument dialog.
  return editor.execute_command("file.saveAs", JsonValue{{"path", path}});
}

// A single path is run as an ordinary font.add with its own answer and status. Several are added
// one by one, a failure does not stop the rest, and the counts and failed names are gathered into
// one message and one answer.
CommandAnswer add_fonts_from_paths(Editor& editor, std::span<const std::string> paths) {
  if (paths.size() == 1) return editor.run_command("font.add", JsonValue{{"path", paths.front()}});
  constexpr std::size_t kMaxFonts = 2000;
  // At most 2000 files are read in one go: with 2500 paths, skipped is 500 and the loop takes the
  // first 2000.
  const std::size_t skipped = paths.size() > kMaxFonts ? paths.size() - kMaxFonts : 0;
  std::size_t added = 0;
  std::vector<std::string> failed;
  for (const std::string& path : paths.first(paths.size() - skipped)) {
    const CommandAnswer done = editor.run_command("font.add", JsonValue{{"path", path}});
    if (done) {
      ++added;
      continue;
    }
    proof::log(proof::LogLevel::Warning, kFileDialogLog, "couldn't add font " + path + ": " + done.error());
    std::string name = std::filesystem::path(path).filename().string();
    // Shows the bare file name, or the whole path when there is no file name in it.
    failed.push_back(name.empty() ? path : std::move(name));
  }
  std::string message = added == 1 ? std::string(tr("Added 1 font"))
                                   : tr_fill(tr("Added {n} fonts"), {{"n", std::to_string(added)}});
  if (!failed.empty()) {
    std::string names;
    // Names at most three files. With five failures the text lists three and adds "and 2 more",
    // which keeps the status line short.
    for (std::size_t i = 0; i < std::min<std::size_t>(failed.size(), 3); ++i)
      names += (i ? ", " : "") + failed[i];
    if (failed.size() > 3)
      names = tr_fill(tr("{names} and {n} more"), {{"names", names}, {"n", std::to_string(failed.size() - 3)}});
    message = tr_fill(tr("{added}; {count} couldn't be read: {names}"),
                      {{"added", message}, {"count", std::to_string(failed.size())}, {"names", names}});
  }
  if (skipped)
    message = tr_fill(tr("{added}; {n} skipped (limit {max})"),
                      {{"added", message}, {"n", std::to_string(skipped)}, {"max", std::to_string(kMaxFonts)}});
  // Written after the loop, because each font.add may set a status of its own; the summary
  // replaces the last of them.
  editor.set_status_owned(std::move(message));
  JsonValue failed_names = JsonValue::array();
  // Moves the names away, so it has to follow the message that was built from them.
  for (std::string& name : failed) failed_names.push_back(std::move(name));
  return JsonValue{{"added", added}, {"failed", std::move(failed_names)}, {"skipped", skipped}};
}

// Loads a recipient list, or opens a table chooser when the source answers with chooseSheet. The
// original args are stored in that dialog, so the second load repeats the first with a sheet
// added. A failed load is returned unchanged.
CommandAnswer load_recipients_from_file(Editor& editor, const JsonValue& args) {
  CommandAnswer answer = editor.run_command("mailings.recipients", args);
  if (!answer) return answer;
  const JsonValue& choose = member(*answer, "chooseSheet");
  if (choose.is_boolean() && choose.get<bool>()) {
    JsonValue sheets = JsonValue::array();
    const JsonValue& listed = member(*answer, "sheets");
    if (listed.is_array())
      for (const JsonValue& name : listed)
        if (name.is_string()) sheets.push_back(name);
    // The sheet is chosen in the dialog; its OK loads the list again with it.
    editor.dialog = EditorDialog("selectTable", 0, JsonValue{{"sheets", std::move(sheets)}, {"sheet", ""}, {"args", args}});
    return answer;
  }
  const JsonValue& records = member(*answer, "records");
  // A "records" value that is missing or not an unsigned number is shown as 0.
  const std::uint64_t count = records.is_number_unsigned() ? records.get<std::uint64_t>() : 0;
  editor.set_status_owned(tr_fill(tr("Recipients: {count}"), {{"count", std::to_string(count)}}));
  return answer;
}

CommandAnswer export_to_chosen_path(Editor& editor, std::string_view command, const std::string& path) {
  CommandAnswer answer = editor.run_command(command, JsonValue{{"path", path}});
  // Only a success gets this message; after a failure the status keeps the error that run_command
  // left there.
  if (answer) editor.set_status_owned(tr_fill(tr("Exported {path}"), {{"path", path}}));
  return answer;
}

// Applies a zoom to the view. The percentage is clamped to 10 to 500 and stored as a factor: 250
// becomes 2.5, 5 becomes 0.1 and 900 becomes 5. Without a fit the fit name is cleared, so the
// plain percentage holds.
void apply_document_zoom(Session& session, std::uint32_t percent, std::optional<tavix::word::ZoomFit> fit) {
  session.set_zoom(float(std::clamp<std::uint32_t>(percent, 10, 500)) / 100,
                   fit ? std::string(tavix::word::enum_name(*fit)) : std::string());
  session.set_view_switch(&tavix::word::ViewState::multi_page, false);
  // Reads the fit back from the view, so it must come after set_zoom; done earlier it would go by
  // the previous fit.
  session.set_view_switch(&tavix::word::ViewState::single_column,
                          session.view().fit == "onePage" || session.view().fit == "pageWidth");
}

// ---------------------------------------------------------------- follow-ups

void remember_recent_font(std::vector<std::string>& fonts, std::string_view name) {
  std::string trimmed(tavix::word::trim_unicode_space(name));
  if (trimmed.empty() || trimmed.size() > 128) return;
  // The old entry is removed before the insertion, so using a listed font again moves it to the
  // front with its new spelling.
  remove_name_ignoring_case(fonts, tavix::word::fonts::unicode_lower(trimmed));
  fonts.insert(fonts.begin(), std::move(trimmed));
  if (fonts.size() > 10) fonts.resize(10);
}

// The same scheme as the font list with room for 20, but compared exactly and by pair: one symbol
// in two fonts makes two entries.
void remember_recent_symbol(std::vector<std::pair<std::string, std::string>>& symbols, std::string symbol,
                            std::string font) {
  // Has to run before the insertion, which moves symbol and font away.
  std::erase_if(symbols, [&](const auto& one) { return one.first == symbol && one.second == font; });
  symbols.insert(symbols.begin(), {std::move(symbol), std::move(font)});
  if (symbols.size() > 20) symbols.resize(20);
}

// True if at least one of the keys has a value; a key that is explicitly null counts as absent.
bool first_present_argument(std::span<const std::string_view> keys, const JsonValue& args) {
  for (auto key : keys)
    if (!member(args, key).is_null()) return true;
  return false;
}

// Selects an object just inserted, so that the next command acts on it. It relies on the insertion
// leaving a collapsed caret right behind the object, and does nothing when the result has no
// "media" or belongs to a canvas.
void select_inserted_object(Editor& editor, const CommandAnswer& result) {
  if (!result || !result->is_object() || !result->contains("media") || result->contains("canvasMember")) return;
  const auto& selection = editor.session->selection();
  if (!selection.collapsed() || selection.focus.off < 3) return;
  const auto* paragraph = editor.session->document().paragraph_at(selection.focus);
  if (!paragraph) return;
  // An inline object takes up three offsets. With the caret at 10, the object is looked up at 7
  // and the selection becomes 7 to 10.
  const auto* object = paragraph->object_at(selection.focus.off - 3);
  if (!object || static_cast<int>(object->kind()) > 3) return;  // picture, graphic, shape, group
  Pos start = selection.focus;
  start.off -= 3;
  editor.session->set_selection(Selection{start, selection.focus});
}

// Gives the media name only if the selection covers exactly one picture: both ends in the same
// story and paragraph, three offsets apart, with an image at the start. The ends are put in order
// first, so a selection made backwards works too.
std::optional<std::string> selected_picture_media(const Editor& editor) {
  const auto& selection = editor.session->selection();
  auto [start, end] = selection.ordered();
  if (start.story != end.story || start.path != end.path || end.off != start.off + 3) return std::nullopt;
  const auto* paragraph = editor.session->document().paragraph_at(start);
  if (!paragraph) return std::nullopt;
  const auto* object = paragraph->object_at(start.off);
  const auto* image = object ? object->as<tavix::word::InlineObject::Image>() : nullptr;
  if (!image) return std::nullopt;
  return image->media;
}

// Changes the picture the dialog was opened for, but only if that same media is still selected. If
// the selection has moved on, or no target was remembered, the file is inserted as a new picture.
CommandAnswer apply_picture_dialog_result(Editor& editor, JsonValue args) {
  std::optional<std::string> target = std::move(editor.picture_change_target);
  // Moving out of an optional leaves it engaged with an emptied string, so it needs an explicit
  // reset. Doing so before the command also means the target is used once.
  editor.picture_change_target.reset();
  auto selected = selected_picture_media(editor);
  if (target && selected && *target == *selected) return editor.run_command("picture.change", std::move(args));
  return editor.run_command("insert.picture", std::move(args));
}

}  // namespace tavix::word::ui
