/*
 * Describes, for each command id, what the interface does around the engine's work. Small
 * callbacks fill in arguments, take the command's place, amend its answer, or act on the editor
 * once the answer is known; a CommandMemo carries what an early step noted to a later one.
 * make_rows gathers them with the argument dialogs into one row per command, sorted by id.
 * command_steps looks a row up, and asked_dialog then tells from that row and the arguments
 * whether a dialog must open first.
 */
#include "word/ui/detail/command_steps.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <span>

#include "common/text/ascii.h"
#include "word/engine/params.h"
#include "word/ui/detail/clipboard.h"
#include "word/ui/dialogs/dialog_forms.h"
#include "word/ui/detail/printing.h"
#include "word/ui/detail/prompts.h"
#include "word/ui/canvas/review_view.h"
#include "word/ui/detail/text_util.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"
#include "word/ui/detail/command_followups.h"
#include "word/ui/detail/autosave.h"
#include "word/ui/detail/status_texts.h"
#include "word/ui/file_dialogs/file_filters.h"

namespace tavix::word::ui {

using detail::member;

// The memo may hold a copy of the arguments of file.open or file.encrypt, whose rows set
// keeps_args, and those can include a password. Wiping in the destructor covers early returns and
// failures too.
CommandMemo::~CommandMemo() { wipe_typed_passwords(args); }

namespace {

// Anything that isn't an object counts as empty: null and an array such as [1] do, just like {}.
bool empty_args(const JsonValue& args) { return !args.is_object() || args.empty(); }

// --- before the command

// The recovery page opens on the Backstage.
std::optional<CommandAnswer> open_recovery_page(Editor& editor, std::string_view, JsonValue& args, CommandMemo&) {
  // Only a call without arguments turns to the Backstage; one with arguments leaves the editor as
  // it is. Both return nullopt, so this step gives no answer of its own.
  if (empty_args(args)) {
    editor.backstage_open = true;
    editor.backstage_page = "recover";
  }
  return std::nullopt;
}

// WordArt from the ribbon starts with its placeholder in the interface's
// language, selected so that typing replaces it.
std::optional<CommandAnswer> word_art_placeholder(Editor&, std::string_view, JsonValue& args, CommandMemo&) {
  // A text that was passed stays, even an empty one; only a missing or non-string text gets the
  // placeholder.
  if (!member(args, "text").is_string()) {
    // A string key can only be set in an object, so arguments of another kind are replaced first.
    if (!args.is_object()) args = JsonValue::object();
    args["text"] = std::string(tr("Your text here"));
  }
  return std::nullopt;
}

// The system clipboard's text, HTML and RTF go with a paste.
std::optional<CommandAnswer> clipboard_into_paste(Editor& editor, std::string_view id, JsonValue& args, CommandMemo&) {
  // Unlike the other prepare steps here, this one can end with an answer: whatever
  // fill_paste_arguments returns is passed on.
  return fill_paste_arguments(editor, id, args);
}

// The font is only noted here; remember_font adds it to the recent fonts once the command has
// succeeded.
std::optional<CommandAnswer> font_to_remember(Editor&, std::string_view id, JsonValue& args, CommandMemo& memo) {
  // The two commands name the font in different places: format.set in props.font, format.font in
  // name. A format.set whose props hold no font leaves memo.font unset, so nothing is remembered.
  if (id == "format.set" && member(args, "props").is_object() && member(member(args, "props"), "font").is_string())
    memo.font = member(member(args, "props"), "font").get<std::string>();
  else if (id == "format.font" && member(args, "name").is_string())
    memo.font = member(args, "name").get<std::string>();
  return std::nullopt;
}

// Counterpart of remember_symbol, which needs both character and font after the command.
std::optional<CommandAnswer> symbol_to_remember(Editor&, std::string_view, JsonValue& args, CommandMemo& memo) {
  // An empty character is not noted. A symbol without a font of its own is kept with an empty font
  // name, so that the pair is complete.
  if (member(args, "char").is_string() && !member(args, "char").get<std::string>().empty())
    memo.symbol.emplace(member(args, "char").get<std::string>(),
                        member(args, "font").is_string() ? member(args, "font").get<std::string>() : std::string());
  return std::nullopt;
}

std::optional<CommandAnswer> comments_pane_before(Editor& editor, std::string_view, JsonValue&, CommandMemo& memo) {
  // Has to be read before the command, since the view may have changed by the time
  // open_comment_box hands this value on.
  memo.comments_pane = editor.session->view().comments_pane;
  return std::nullopt;
}

// --- in the command's place, and its answer

bool legacy_word_path(std::string_view path) {
  // The extension is compared whole and in any case: "a/Report.DOC" counts as old, "Report.docx"
  // doesn't. A file named just ".doc" has no extension by the filesystem rules, so it doesn't
  // count either.
  std::string ext = std::filesystem::path(std::string(path)).extension().string();
  // Drops the leading dot. The test is needed because substr(1) throws on an empty string.
  if (!ext.empty()) ext = ext.substr(1);
  return ascii::iequal(ext, "doc") || ascii::iequal(ext, "dot");
}

// A ".doc" file is not saved over in its old format: Save As instead.
std::optional<CommandAnswer> save_legacy_as(Editor& editor, const JsonValue& args) {
  Session& session = *editor.session;
  // Nullopt leaves the save to the normal command: when the caller names a path, when no document
  // is open, when the document has no file yet, or when its file isn't in the old format. The path
  // is dereferenced only after it is known to exist.
  if (member(args, "path").is_string() || editor.no_document_open() || !session.file_path() ||
      !legacy_word_path(*session.file_path()))
    return std::nullopt;
  // Without a dialog service there is no way to ask for a new name, so the answer is "not saved"
  // and the old file stays unwritten.
  if (!editor.host.dialogs) return JsonValue{{"saved", false}};
  std::string proposed = editor.document_base_name() + ".docx";
  auto filters = save_type_filters();
  auto path = editor.host.dialogs->save_file(tr("Save As"), filters, proposed);
  // Cancelling and a dialog that failed both give no path. Only the failure sets a status text,
  // while both answer saved: false as a value, not as an error.
  if (!path) {
    if (editor.host.dialogs->last_failed()) editor.set_status(tr("The file dialog could not be shown."));
    return JsonValue{{"saved", false}};
  }
  // The answer of file.saveAs becomes the answer of file.save.
  return editor.execute_command_inner("file.saveAs", JsonValue{{"path", *path}});
}

// A password is taken only as it was typed twice the same.
std::optional<CommandAnswer> refuse_unconfirmed_password(Editor& editor, const JsonValue& args) {
  const JsonValue& confirm = member(args, "confirm");
  // The check applies only when a confirm text was sent, so a caller that passes just a password
  // isn't held up. The values must be equal exactly: "abc" with "Abc" goes on to the refusal
  // below.
  if (!confirm.is_string() || confirm == member(args, "password")) return std::nullopt;
  // No password, confirmed by an empty box: protection removed.
  if (member(args, "password").is_null() && confirm.get_ref<const std::string&>().empty()) return std::nullopt;
  std::string text(tr("The passwords don't match."));
  editor.set_status(text);
  // The same text serves as the command's error and as the status.
  return CommandAnswer(std::unexpected(std::move(text)));
}

// The window's Word file is protected as its editor's document now is.
void protect_window_file(Editor& editor, const CommandMemo& memo, CommandAnswer& result) {
  // After a failed command the document's protection hasn't changed, so the file's must not
  // either. A host without window files has nothing to protect.
  if (!result || editor.host.files == nullptr) return;
  std::optional<std::string> password;
  // The answer says whether the document is now encrypted, but the password itself comes from the
  // kept arguments. With "encrypted" false the password stays unset, and protect is told so.
  if (member(*result, "encrypted") == true && member(memo.args, "password").is_string())
    password = member(memo.args, "password").get<std::string>();
  editor.host.files->protect(std::move(password));
}

// A file that needs a password asks for it.
void ask_open_password(Editor& editor, const CommandMemo& memo, CommandAnswer& result) {
  // Runs only for an open that failed for want of a password; a success or another failure keeps
  // its result.
  if (result || editor.last_open_failure != OpenFailure::password_required) return;
  const JsonValue& open_args = memo.args;
  std::string path = member(open_args, "path").is_string() ? member(open_args, "path").get<std::string>() : "";
  std::string name = std::filesystem::path(path).filename().string();
  // A path that ends in a separator, such as "docs/", has an empty file name; the prompt then
  // shows the whole path.
  if (name.empty()) name = path;
  EditorDialog prompt("password");
  // The prompt carries all the arguments of the failed open, not just the path, which is why the
  // file.open row keeps them.
  prompt.state = form::record_state(PasswordPrompt{name, "", open_args});
  editor.dialog = std::move(prompt);
  // Replaces the error with a value, so later steps see a success although no document was opened.
  result = JsonValue{{"pending", "password"}};
}

// --- after the engine

// An opened document shows at the zoom it was saved with; the AutoSave
// target follows the file saved to.
void opened_at_saved_zoom(Editor& editor, std::string_view, const CommandMemo& memo, const CommandAnswer& result) {
  // Success alone doesn't prove that a document was opened, as ask_open_password also answers with
  // a value. The changed generation does, and without that test the document already on screen
  // would have its zoom reset. A document with no saved zoom leaves the current one.
  if (result && editor.session->generation() != memo.generation)
    if (const auto& zoom = editor.session->document().settings.zoom)
      apply_document_zoom(*editor.session, zoom->percent, zoom->fit);
}

void autosave_follows(Editor& editor, std::string_view id, const CommandMemo& memo, const CommandAnswer& result) {
  // The result is passed on unchecked, so keep_autosave_target also hears of failures. The
  // file.rename row sets keeps_file_path for the path handed over here.
  keep_autosave_target(editor, id, result, memo.file_path);
}

void reading_view_anchor(Editor& editor, std::string_view, const CommandMemo&, const CommandAnswer&) {
  // The result isn't looked at, so the anchor is dropped even if view.readMode failed.
  editor.canvas.scroll_anchor.reset();
}

// Only raises a flag on the canvas; no layout is done here.
void reading_view_changed(Editor& editor, std::string_view, const CommandMemo&, const CommandAnswer&) {
  editor.canvas.reading_view_changed = true;
}

void table_pen_off(Editor& editor, std::string_view, const CommandMemo&, const CommandAnswer&) {
  editor.canvas.table_pen = TablePen::off;
  // Clearing the stroke along with the pen keeps the points of an unfinished line from staying on
  // the canvas after its table is deleted.
  editor.canvas.table_pen_stroke.clear();
}

// What a PDF holds once written.
void pdf_pages_status(Editor& editor, std::string_view id, const CommandMemo&, const CommandAnswer& result) {
  // Both the path and the page count are needed for the text; an answer that lacks either leaves
  // the status as it was.
  if (!result || !member(*result, "path").is_string() || !member(*result, "pages").is_number()) return;
  const std::uint64_t pages = member(*result, "pages").get<std::uint64_t>();
  const std::string path = member(*result, "path").get<std::string>();
  // file.exportPdf and file.printPdf share this step, and the id picks the wording.
  editor.set_status_owned(id == "file.exportPdf" ? exported_pages_text(pages, path) : printed_pages_text(pages, path));
}

// --- last

void remember_font(Editor& editor, std::string_view, const CommandMemo& memo, CommandAnswer& result) {
  // Waiting for success keeps a font that the command refused out of the recent list.
  if (result && memo.font) remember_recent_font(editor.recent_fonts, *memo.font);
}

void remember_symbol(Editor& editor, std::string_view, const CommandMemo& memo, CommandAnswer& result) {
  // The symbol is remembered with its font, as symbol_to_remember noted them, and only after a
  // successful insert.
  if (result && memo.symbol) remember_recent_symbol(editor.recent_symbols, memo.symbol->first, memo.symbol->second);
}

// A new comment opens its box.
void open_comment_box(Editor& editor, std::string_view, const CommandMemo& memo, CommandAnswer& result) {
  // The result goes on unchecked, together with the state of the comments pane from before the
  // command.
  open_new_comment(editor, result, memo.comments_pane);
}

// Copied content goes onto the system clipboard.
void copy_to_clipboard(Editor& editor, std::string_view, const CommandMemo&, CommandAnswer& result) {
  // Serves both edit.copy and edit.cut; after a failure the system clipboard keeps what it had.
  if (result) place_copy_on_clipboard(editor, *result);
}

// A just-inserted picture or icon is selected.
void select_inserted(Editor& editor, std::string_view, const CommandMemo&, CommandAnswer& result) {
  select_inserted_object(editor, result);
}

void explain_paste(Editor& editor, std::string_view id, const CommandMemo&, CommandAnswer& result) {
  // Takes the result out, passes it on even when the paste succeeded, and puts back whatever is
  // returned as the command's answer.
  result = explain_paste_failure(editor, id, std::move(result));
}

void open_accessibility_pane(Editor& editor, std::string_view, const CommandMemo&, CommandAnswer& result) {
  // Sets the switch to true and doesn't toggle it, so repeating the command leaves the pane open.
  if (result) editor.session->set_view_switch(&tavix::word::ViewState::accessibility_pane, true);
}

// The Reviewing Pane button: the list it answers fills the reviewing pane,
// which the button opens, or closes when that pane is open.
void toggle_reviewing_pane(Editor& editor, std::string_view, const CommandMemo&, CommandAnswer& result) {
  if (!result) return;
  Session& session = *editor.session;
  // Either pane counts as open. With only the comments pane showing, open is true and both
  // switches end up off; with neither showing, only track_changes_pane is turned on.
  const bool open = session.view().comments_pane || session.view().track_changes_pane;
  session.set_view_switch(&tavix::word::ViewState::track_changes_pane, !open);
  if (open) session.set_view_switch(&tavix::word::ViewState::comments_pane, false);
}

// What Match Fields and Check for Errors found is shown in their dialog.
void mail_merge_dialog(Editor& editor, std::string_view id, const CommandMemo&, CommandAnswer& result) {
  // When there is nothing to show, the editor's present dialog stays in place.
  if (result)
    if (auto found = mail_merge_result_dialog(id, *result)) editor.dialog = std::move(*found);
}

// A macro defined or deleted: the list as it is now. (View › Macros and
// Alt+F8, without arguments, open the Macros dialog.)
void macro_list_status(Editor& editor, std::string_view, const CommandMemo&, CommandAnswer& result) {
  // An answer with "ran" comes from running a macro, not from changing the list, so the status
  // isn't overwritten with the list then.
  if (result && !(result->is_object() && result->contains("ran"))) editor.set_status_owned(macro_list_text(*result));
}

// The commits argument is true for saving and opening and false for file.new and file.close.
CommandSteps window_file(std::string_view id, bool commits) {
  CommandSteps row{id};
  row.window_file = true;
  row.commits_comments = commits;
  return row;
}

// --- the dialogs that collect a command's arguments

// IF unless the rule names SKIPIF (in any case); none for another rule.
std::optional<std::string> rule_dialog(const JsonValue& args) {
  // Once a field is given, nothing is left to ask. Otherwise {} leads to "ruleIf", {"rule":
  // "skipif"} to "ruleSkipIf", and {"rule": "NEXT"} to no dialog.
  if (!member(args, "field").is_null()) return std::nullopt;
  if (!member(args, "rule").is_string()) return "ruleIf";
  const std::string& rule = member(args, "rule").get_ref<const std::string&>();
  if (ascii::iequal(rule, "SKIPIF")) return "ruleSkipIf";
  if (ascii::iequal(rule, "IF")) return "ruleIf";
  return std::nullopt;
}

// One line of the dialog table. Unused places in keys stay empty, and asked_dialog takes the first
// empty one as the end of the list, so the keys must be filled from the front without gaps.
struct AskedDialog {
  std::string_view id, dialog;
  AsksDialog when;
  std::array<std::string_view, 4> keys = {};
};

using enum AsksDialog;
// With keys_missing, one of the listed keys is enough to skip the dialog: insert.chart with just a
// type goes ahead. key_absent looks at the first key only. The order of lines is free, as
// make_rows sorts later, but an id should appear once, since a second line would overwrite the
// first.
constexpr AskedDialog kAskedDialogs[] = {
    {"para.tabs", "tabs", no_arguments},
    {"para.borders", "borders", no_arguments},
    {"design.pageBorders", "pageBorders", no_arguments},
    {"chart.type", "changeChartType", keys_missing, {"type"}},
    {"chart.editData", "chartData", keys_missing, {"data", "categories", "series"}},
    {"insert.chart", "insertChart", keys_missing, {"type", "data"}},
    {"insert.smartArt", "insertSmartArt", keys_missing, {"layout", "items"}},
    {"insert.field", "field", keys_missing, {"instr"}},
    {"fields.setCode", "editFieldCode", keys_missing, {"code"}},
    {"insert.symbol", "symbol", keys_missing, {"char"}},
    {"insert.dateTime", "dateTime", keys_missing, {"format"}},
    {"insert.bookmark", "bookmark", keys_missing, {"name"}},
    {"insert.deleteBookmark", "bookmark", keys_missing, {"name"}},
    {"insert.crossReference", "crossReference", keys_missing, {"target"}},
    {"file.rename", "renameDocument", keys_missing, {"name"}},
    {"file.encrypt", "encryptPassword", key_absent, {"password"}},
    {"file.protect", "restrictEditing", no_arguments},
    {"review.restrict", "restrictEditing", no_arguments},
    {"review.wordCount", "wordCount", no_arguments},
    {"review.language", "language", no_arguments},
    {"review.trackingOptions", "trackChangesOptions", no_arguments},
    {"review.compare", "compare", keys_missing, {"path", "text"}},
    {"review.combine", "combine", keys_missing, {"path", "text"}},
    {"layout.columns", "columns", no_arguments},
    {"design.watermark", "watermark", no_arguments},
    {"references.toc", "toc", no_arguments},
    {"list.define", "defineList", key_absent, {"levels"}},
    {"format.enclose", "enclose", key_absent, {"shape"}},
    {"picture.size", "pictureSize", no_arguments},
    {"table.properties", "tableProperties", no_arguments},
    {"table.cellMargins", "tableCellMargins", no_arguments},
    {"table.sort", "tableSort", no_arguments},
    {"table.split", "splitCells", no_arguments},
    {"table.fromText", "textToTable", no_arguments},
    {"table.formula", "tableFormula", keys_missing, {"formula"}},
    {"tools.autocorrect", "autoCorrect", no_arguments},
    {"tools.macros", "macros", no_arguments},
    {"tools.templates", "templates", always},
    {"styles.organizer", "organizer", keys_missing, {"path"}},
    {"developer.properties", "controlProperties", no_arguments},
    {"references.caption", "caption", no_arguments},
    {"references.citation", "createSource", keys_missing, {"tag", "source"}},
    {"references.index", "index", no_arguments},
    {"references.markEntry", "markEntry", keys_missing, {"entry"}},
    {"references.noteOptions", "noteOptions", no_arguments},
    {"references.sources", "sourceManager", no_arguments},
    {"mailings.envelopes", "envelopes", no_arguments},
    {"mailings.labels", "labels", no_arguments},
    {"mailings.recipients", "recipientList", keys_missing, {"csv", "path", "data", "rows"}},
    {"mailings.editRecipients", "recipientList", keys_missing, {"rows"}},
    {"mailings.findRecipient", "findRecipient", keys_missing, {"text"}},
    {"mailings.insertField", "insertMergeField", keys_missing, {"field"}},
};

// For commands that set commits_comments but, unlike those built by window_file, leave window_file
// unset.
CommandSteps commits_comments(std::string_view id) {
  CommandSteps row{id};
  row.commits_comments = true;
  return row;
}

std::vector<CommandSteps> make_rows() {
  std::vector<CommandSteps> rows;
  // The returned reference points into the vector and holds only until the next add, which may
  // move the rows. Finish setting up one row before adding another.
  auto add = [&](CommandSteps row) -> CommandSteps& { return rows.emplace_back(row); };
  for (std::string_view id : {"ui.print", "ui.printSubmit", "file.saveTemplate", "file.print", "file.share",
                              "file.exportPng"})
    add(commits_comments(id));
  add(commits_comments("file.printPdf")).aftermath = pdf_pages_status;
  add(commits_comments("file.exportPdf")).aftermath = pdf_pages_status;
  {
    CommandSteps& save = add(window_file("file.save", true));
    // save_legacy_as steps in only for documents in the old format; other saves run as usual.
    save.instead = save_legacy_as;
    save.aftermath = autosave_follows;
  }
  add(window_file("file.saveAs", true)).aftermath = autosave_follows;
  {
    CommandSteps& open = add(window_file("file.open", true));
    // ask_open_password needs the arguments again after the open has failed.
    open.keeps_args = true;
    open.answered = ask_open_password;
    open.aftermath = opened_at_saved_zoom;
  }
  {
    CommandSteps& encrypt = add(CommandSteps{"file.encrypt"});
    // protect_window_file reads the password from the kept arguments, after
    // refuse_unconfirmed_password has let it through. The row gains its dialog further down.
    encrypt.keeps_args = true;
    encrypt.instead = refuse_unconfirmed_password;
    encrypt.answered = protect_window_file;
  }
  add(window_file("file.new", false));
  add(window_file("file.close", false));
  {
    CommandSteps& rename = add(CommandSteps{"file.rename"});
    rename.keeps_file_path = true;
    rename.aftermath = autosave_follows;
  }
  add(CommandSteps{"file.recover"}).prepare = open_recovery_page;
  add(CommandSteps{"insert.wordArt"}).prepare = word_art_placeholder;
  for (std::string_view id : {"edit.paste", "edit.pasteText", "edit.pasteMerge", "edit.pasteSpecial"}) {
    CommandSteps& paste = add(CommandSteps{id});
    paste.prepare = clipboard_into_paste;
    paste.follow_up = explain_paste;
  }
  for (std::string_view id : {"format.set", "format.font"}) {
    CommandSteps& font = add(CommandSteps{id});
    // These two steps work as a pair through memo.font; either one alone would have no effect on
    // the recent fonts.
    font.prepare = font_to_remember;
    font.follow_up = remember_font;
  }
  {
    CommandSteps& symbol = add(CommandSteps{"insert.symbol"});
    symbol.prepare = symbol_to_remember;
    symbol.follow_up = remember_symbol;
  }
  {
    CommandSteps& comment = add(CommandSteps{"review.newComment"});
    comment.prepare = comments_pane_before;
    comment.follow_up = open_comment_box;
  }
  add(CommandSteps{"edit.copy"}).follow_up = copy_to_clipboard;
  add(CommandSteps{"edit.cut"}).follow_up = copy_to_clipboard;
  add(CommandSteps{"insert.icon"}).follow_up = select_inserted;
  {
    CommandSteps& picture = add(CommandSteps{"insert.picture"});
    picture.follow_up = select_inserted;
    picture.keeps_picture_target = true;
  }
  add(CommandSteps{"picture.change"}).keeps_picture_target = true;
  add(CommandSteps{"ui.changePicture"}).keeps_picture_target = true;
  add(CommandSteps{"mailings.recipients"}).keeps_recipient_list = true;
  add(CommandSteps{"ui.openRecipientList"}).keeps_recipient_list = true;
  add(CommandSteps{"mailings.matchFields"}).follow_up = mail_merge_dialog;
  add(CommandSteps{"mailings.checkErrors"}).follow_up = mail_merge_dialog;
  add(CommandSteps{"file.accessibility"}).follow_up = open_accessibility_pane;
  add(CommandSteps{"review.changes"}).follow_up = toggle_reviewing_pane;
  add(CommandSteps{"tools.macros"}).follow_up = macro_list_status;
  add(CommandSteps{"view.readMode"}).aftermath = reading_view_anchor;
  for (std::string_view id : {"view.readTextSize", "view.readColumnWidth", "view.readLineSpacing"})
    add(CommandSteps{id}).aftermath = reading_view_changed;
  add(CommandSteps{"table.deleteTable"}).aftermath = table_pen_off;
  add(CommandSteps{"select.all"}).keeps_scroll = true;
  // A command with steps of its own gains its dialog; another gets a row.
  auto row_of = [&](std::string_view id) -> CommandSteps& {
    // A linear search, because the rows aren't sorted yet. Reusing a row matters: insert.symbol
    // already has its remembering steps and gains the "symbol" dialog, while para.tabs gets a new
    // row. Two rows with one id would hide the steps of one of them from command_steps.
    for (CommandSteps& row : rows)
      if (row.id == id) return row;
    return add(CommandSteps{id});
  };
  for (const AskedDialog& asked : kAskedDialogs) {
    CommandSteps& row = row_of(asked.id);
    row.dialog = asked.dialog;
    row.asks = asked.when;
    row.asks_keys = asked.keys;
  }
  // Here the choice of dialog depends on an argument's value, which a table line can't express, so
  // a function decides.
  row_of("mailings.rules").asks_of = rule_dialog;
  // Must come after the last add, as the binary search in command_steps relies on this order.
  std::sort(rows.begin(), rows.end(), [](const CommandSteps& a, const CommandSteps& b) { return a.id < b.id; });
  return rows;
}

}  // namespace

const CommandSteps* command_steps(std::string_view id) {
  // Built on the first call and never changed afterwards, so the pointers handed out stay valid
  // while the program runs.
  static const std::vector<CommandSteps> rows = make_rows();
  auto it = std::lower_bound(rows.begin(), rows.end(), id,
                             [](const CommandSteps& row, std::string_view key) { return row.id < key; });
  // lower_bound gives the first id that isn't smaller, which needn't be the one asked for:
  // "file.sav" lands on "file.save". Hence the comparison; an id without a row gives null.
  return it != rows.end() && it->id == id ? &*it : nullptr;
}

// Accepts the null that command_steps returns for a command without a row, and then asks nothing.
std::optional<std::string> asked_dialog(const CommandSteps* steps, const JsonValue& args) {
  if (!steps) return std::nullopt;
  // A row with its own function is decided by it alone; asks and asks_keys aren't looked at.
  if (steps->asks_of) return steps->asks_of(args);
  bool asks = false;
  switch (steps->asks) {
    case AsksDialog::never: break;
    case AsksDialog::no_arguments: asks = empty_args(args); break;
    case AsksDialog::keys_missing: {
      const auto& keys = steps->asks_keys;
      // Cuts the key array at its first empty place. For insert.chart that leaves "type" and
      // "data"; mailings.recipients fills all four places, so the search reaches the end and the
      // whole array is used.
      const auto given = std::find(keys.begin(), keys.end(), std::string_view());
      asks = !first_present_argument(std::span(keys.begin(), given), args);
      break;
    }
    // Presence counts, not the value: file.encrypt with {"password": null} doesn't ask, which lets
    // a call remove the protection without the dialog.
    case AsksDialog::key_absent: asks = !args.is_object() || !args.contains(steps->asks_keys[0]); break;
    case AsksDialog::always: asks = true; break;
  }
  return asks ? std::optional<std::string>(steps->dialog) : std::nullopt;
}

}  // namespace tavix::word::ui
