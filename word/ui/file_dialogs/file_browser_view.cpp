/*
 * Runs the built-in file browser from opening to result. Starting it stores a browser in the
 * editor with an action name; each frame then draws that state and applies the frame's input to it
 * in the same pass. Choosing either enters a folder, leaves a notice or a question for the next
 * frame, or finishes. Finishing destroys the browser before its action runs, so no reference into
 * it may be used afterwards.
 */
#include "word/ui/file_dialogs/file_browser_view.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "word/ui/i18n/texts.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/editor.h"
#include "word/ui/detail/command_followups.h"
#include "word/ui/file_dialogs/file_browser.h"

namespace tavix::word::ui {

namespace fs = std::filesystem;

namespace {

constexpr float kWidth = 640, kHeight = 480, kRow = 22;

// Null when the folder couldn't be read, as the listing then holds the error text.
const std::vector<FolderEntry>* entries_of(const FileBrowser& b) {
  const auto* listing = std::get_if<FolderListing>(&b.listing);
  return listing ? &listing->entries : nullptr;
}

// Listing a folder leaves the highlight and scroll position alone, so they are reset here; the old
// row numbers mean nothing in the new entries.
void enter_folder(FileBrowser& b, const fs::path& folder) {
  file_browser_list_folder(b, folder);
  b.highlighted = 0;
  b.first_row = 0;
}

// Return, Open or a double-chosen row: a folder is entered, a file chosen.
void choose(Editor& editor) {
  FileBrowser& b = *editor.file_browser;
  const auto* entries = entries_of(b);
  const bool save = b.request.kind == FileRequest::Kind::save;
  // A name in the box takes precedence over the highlighted row. The row counts only when the box
  // is empty.
  if (!b.file_name.empty()) {
    fs::path typed(b.file_name);
    // Relative names belong to the folder on show, not to the process's current one. Typing ".."
    // in "/home/a" gives "/home/a/..", a folder, which is entered.
    if (typed.is_relative()) typed = b.folder / typed;
    std::error_code ec;
    if (fs::is_directory(typed, ec)) {
      // Saving gets its suggested name back and opening an empty box; otherwise the folder's name
      // would be looked up again inside that folder at the next Return.
      b.file_name = save ? b.request.name : std::string();
      enter_folder(b, typed);
      return;
    }
    // Only opening needs an existing file, since a save may name a new one.
    if (!save && !fs::exists(typed, ec)) {
      b.notice = tr_fill(tr("There is no file named {name} here."), {{"name", b.file_name}});
      return;
    }
    // Exports are saves too, but keep the default purpose and so skip the question: their format
    // is fixed by the action.
    if (save && b.request.purpose == "save") {
      // The chosen kind decides the format; a name that says another asks.
      auto target = save_target(typed, b.filters, b.selected_filter);
      if (auto* question = std::get_if<FileBrowser::TypeQuestion>(&target)) {
        b.type_question = std::move(*question);
        return;
      }
      typed = std::get<fs::path>(target);
    }
    finish_file_browser(editor, typed);
    return;
  }
  // Covers an unreadable folder as well as an empty one, where row 0 doesn't exist.
  if (!entries || b.highlighted >= entries->size()) return;
  const FolderEntry& entry = (*entries)[b.highlighted];
  if (entry.is_folder) enter_folder(b, entry.path);
  else finish_file_browser(editor, entry.path);
}

}  // namespace

// Tries the candidates in order and returns the first that is usable. Only the document's folder
// is checked to exist; a home folder that can't be read shows up as the listing's error text.
fs::path file_browser_start_folder(const Editor& editor) {
  std::error_code ec;
  if (editor.session->file_path()) {
    const fs::path folder = fs::path(*editor.session->file_path()).parent_path();
    if (!folder.empty() && fs::is_directory(folder, ec)) return folder;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr) home = std::getenv("USERPROFILE");
  if (home != nullptr && *home != '\0') return home;
  fs::path current = fs::current_path(ec);
  if (!ec && !current.empty()) return current;
  return "/";
}

void start_file_browser(Editor& editor, std::string_view purpose, bool no_system_dialog) {
  // Keeps the request already in progress, with its action and typed name, from being overwritten.
  if (editor.file_browser) return;
  FileRequest request;
  std::string action;
  if (purpose == "save" || purpose == "exportPdf" || purpose == "exportPng") {
    request.kind = FileRequest::Kind::save;
    if (purpose == "save") request.purpose = "save";
    // The document's base name gets the ending of the format: "report" exported as PDF is
    // suggested as "report.pdf", and that ending then becomes the export's first filter.
    const std::string_view ext = purpose == "exportPdf" ? ".pdf" : purpose == "exportPng" ? ".png" : ".docx";
    request.name = editor.document_base_name() + std::string(ext);
    action = purpose == "save" ? "saveAs" : std::string(purpose);
  } else if (purpose == "picture") {
    request.purpose = "picture";
    action = "insertPicture";
  } else if (purpose == "font") {
    request.kind = FileRequest::Kind::open_many;
    request.purpose = "font";
    action = "addFont";
  } else if (purpose == "recipients") {
    request.purpose = "recipients";
    action = "loadRecipients";
  } else {
    action = "openFile";
  }
  editor.file_browser = file_browser_new(std::move(request), std::move(action), file_browser_start_folder(editor),
                                         no_system_dialog);
  // Taken as the browser opens, so that saving later can tell whether the document was replaced in
  // between.
  editor.file_browser->generation = editor.session->generation();
}

void finish_file_browser(Editor& editor, const std::optional<fs::path>& path) {
  if (!editor.file_browser) return;
  // Both values are copied out because the reset destroys the browser. Resetting before the action
  // also lets that action start a browser of its own, which would be ignored while one is open.
  const std::string action = editor.file_browser->action;
  const std::uint64_t generation = editor.file_browser->generation;
  editor.file_browser.reset();
  editor.chrome.focused_field.clear();
  if (!path) {
    // A cancelled picture choice must also drop the picture it was going to change.
    if (action == "insertPicture") editor.picture_change_target.reset();
    return;
  }
  const JsonValue args{{"path", path->string()}};
  // Only Save As is given the generation. The action names must match those set when the browser
  // was started; an unknown one opens the path as a document.
  if (action == "saveAs") (void)save_as_chosen_path(editor, generation, path->string());
  else if (action == "insertPicture") (void)apply_picture_dialog_result(editor, args);
  else if (action == "exportPdf") (void)export_to_chosen_path(editor, "file.exportPdf", path->string());
  else if (action == "exportPng") (void)export_to_chosen_path(editor, "file.exportPng", path->string());
  else if (action == "addFont") (void)add_fonts_from_paths(editor, std::vector<std::string>{path->string()});
  else if (action == "loadRecipients") (void)load_recipients_from_file(editor, args);
  else (void)editor.run_command("file.open", args);
}

void draw_file_browser(Ui& ui, Editor& editor, const Rect& screen) {
  if (!editor.file_browser) return;
  FileBrowser& b = *editor.file_browser;
  const bool save = b.request.kind == FileRequest::Kind::save;
  const Rect panel = dialog_panel(ui, screen, kWidth, kHeight, tr(save ? "Save As" : "Open"));
  if (b.no_system_dialog)
    ui.painter.text({panel.min.x + 200, panel.min.y + 12}, tr("The system file dialog isn't available."),
                    ui.palette.text_disabled);

  // The folder bar.
  ui.origin = ui.cursor = {panel.min.x + 16, panel.min.y + 40};
  ui.row_height = 0;
  // The button comes first in the condition so that it is drawn even where there is no way up. The
  // parent of "/" is "/" itself, which the last test catches.
  if (dialog_button(ui, "fb:up", tr("Up one level"), false) && b.folder.has_parent_path() &&
      b.folder.parent_path() != b.folder)
    enter_folder(b, b.folder.parent_path());
  if (dialog_button(ui, "fb:home", tr("Home folder"), false)) {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') enter_folder(b, home);
  }
  // A long folder path is cut off at the panel's margin instead of running over it.
  ui.painter.push_clip({{ui.cursor.x + 8, panel.min.y + 40}, {panel.max.x - 16, panel.min.y + 66}});
  ui.painter.text({ui.cursor.x + 8, panel.min.y + 45}, b.folder_text, ui.palette.text);
  ui.painter.pop_clip();

  // The listing.
  const Rect list{{panel.min.x + 16, panel.min.y + 76}, {panel.max.x - 16, panel.max.y - 96}};
  ui.painter.stroke_rect(list, ui.palette.popup_border, 1, 3);
  // In a panel 480 high the list is 308 high; less 8 for padding that is 300, and at 22 a row 13
  // whole rows fit. At least one row is kept, as the scrolling below counts on it.
  const auto rows = std::size_t(std::max(1.f, (list.max.y - list.min.y - 8) / kRow));
  // Fetched after the folder bar, whose buttons may have replaced the listing in this frame.
  const std::vector<FolderEntry>* entries = entries_of(b);
  const std::size_t count = entries ? entries->size() : 0;
  if (count > 0) {
    if (ui.input.arrow_down > 0) b.highlighted = std::min(count - 1, b.highlighted + std::size_t(ui.input.arrow_down));
    // The row number is unsigned, so no more than its own value is taken off; row 2 moved up by 5
    // stops at 0.
    if (ui.input.arrow_up > 0) b.highlighted -= std::min(b.highlighted, std::size_t(ui.input.arrow_up));
    if (ui.input.wheel != 0 && contains(list, ui.input.pointer)) {
      // Signed arithmetic lets the step go below zero before it is clamped. The upper end puts the
      // last entry on the bottom row, or is 0 when everything fits.
      const long step = long(-ui.input.wheel * 3);
      b.first_row = std::size_t(std::clamp<long>(long(b.first_row) + step, 0, long(count > rows ? count - rows : 0)));
    }
    // Keeps the highlighted row in view: with 13 rows from row 0, moving to row 13 makes row 1 the
    // first.
    if (b.highlighted < b.first_row) b.first_row = b.highlighted;
    if (b.highlighted >= b.first_row + rows) b.first_row = b.highlighted + 1 - rows;
  }
  std::optional<std::string> message;
  if (const auto* error = std::get_if<std::string>(&b.listing))
    message = tr_fill(tr("This folder can't be read: {error}"), {{"error", *error}});
  else if (count == 0) message = std::string(tr("No items to show."));
  ui.painter.push_clip(list);
  if (message) ui.painter.text({list.min.x + 8, list.min.y + 8}, *message, ui.palette.text_disabled);
  bool chosen = false;
  for (std::size_t i = b.first_row; i < count && i < b.first_row + rows; ++i) {
    const FolderEntry& entry = (*entries)[i];
    const float y = list.min.y + 4 + float(i - b.first_row) * kRow;
    const Rect row{{list.min.x + 2, y}, {list.max.x - 2, y + kRow}};
    Response r = ui.sense("fb:row:" + entry.name, row);
    if (i == b.highlighted) ui.painter.fill_rect(row, ui.palette.checked_fill, 2);
    else if (r.hovered) ui.painter.fill_rect(row, ui.palette.hover_fill, 2);
    ui.painter.text({row.min.x + 6, y + 3}, entry.is_folder ? "▸" : " ", ui.palette.text_disabled);
    ui.painter.text({row.min.x + 22, y + 3}, entry.name, ui.palette.text);
    if (r.clicked) {
      // A second click on the highlighted row opens it.
      chosen = i == b.highlighted;
      b.highlighted = i;
      // When saving, clicking a file offers its name for reuse. Folders leave the box alone, so
      // the name being typed isn't lost.
      if (!entry.is_folder && save) b.file_name = entry.name;
    }
  }
  ui.painter.pop_clip();
  float below = list.max.y + 6;
  if (const auto* listing = std::get_if<FolderListing>(&b.listing); listing && listing->truncated) {
    ui.painter.text({list.min.x, below}, tr_fill(tr("Showing the first {count} items."), {{"count", std::to_string(count)}}),
                    ui.palette.text_disabled);
  }
  if (b.notice) ui.painter.text({list.min.x + 300, below}, *b.notice, ui.palette.text_disabled);

  // The file name and the filter.
  below += 22;
  const std::string_view label = tr("File name:");
  ui.painter.text({list.min.x, below + 4}, label, ui.palette.text);
  const float box_x = list.min.x + ui.painter.text_size(label).x + 10;
  const Rect box{{box_x, below}, {list.max.x - 180, below + 24}};
  ui.painter.fill_rect(box, ui.palette.popup_fill, 3);
  ui.painter.stroke_rect(box, ui.palette.accent, 1.5f, 3);
  // The name box always has the keys, with the editing keys of every field.
  FieldCaret& caret = b.name_caret;
  if (edit_field_keys(caret, ui.input, b.file_name, ui.clipboard)) {
    // Pasted line breaks and other control characters are dropped. The cast matters where char is
    // signed: bytes of multi-byte UTF-8 characters would be negative there and be erased as well.
    std::erase_if(b.file_name, [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; });
    // Both messages are about the name as it was before this edit.
    b.notice.reset();
    b.type_question.reset();
  }
  draw_field_text(ui, box, {box.min.x + 5, box.min.y + 5}, b.file_name, caret, true);
  ui.cursor = {list.max.x - 170, below};
  const std::string filter_name =
      b.selected_filter < b.filters.size() ? b.filters[b.selected_filter].name : std::string();
  if (dialog_button(ui, "fb:filter", tr(filter_name), false) && b.filters.size() > 1) {
    // Steps through the filters and wraps to the first. The folder is read again because the
    // filter is applied while listing, not while drawing.
    b.selected_filter = (b.selected_filter + 1) % b.filters.size();
    enter_folder(b, b.folder);
  }

  if (b.type_question) {
    // Which kind the name is saved as: the one its ending says or the one
    // chosen; Escape goes back to the name.
    const FileBrowser::TypeQuestion q = *b.type_question;
    ui.painter.text({list.min.x, panel.max.y - 66},
                    tr_fill(tr("The name ends as a {named} file, but the chosen type is {chosen}. Which one?"),
                            {{"named", q.named}, {"chosen", q.chosen}}),
                    ui.palette.text);
    ui.cursor = {list.min.x, panel.max.y - 40};
    const bool named = dialog_button(ui, "fb:as-named", tr_fill(tr("Save as {type}"), {{"type", q.named}}), false);
    const bool chosen_kind = dialog_button(ui, "fb:as-chosen", tr_fill(tr("Save as {type}"), {{"type", q.chosen}}), true);
    if (named) finish_file_browser(editor, q.as_named);
    else if (chosen_kind || ui.input.enter) finish_file_browser(editor, q.as_chosen);
    else if (ui.input.escape) b.type_question.reset();
    // While the question stands, Return and Escape answer it; going on would let the same key
    // press also choose or cancel.
    return;
  }
  ui.cursor = {panel.max.x - 16 - 2 * 92, panel.max.y - 40};
  const bool ok = dialog_button(ui, "fb:ok", tr(save ? "Save" : "Open"), true);
  const bool cancel = dialog_button(ui, "fb:cancel", tr("Cancel"), false) || ui.input.escape;
  // Cancel is tested first, so it wins when both happen in one frame. Either call may destroy the
  // browser, so `b` isn't read after this.
  if (cancel) finish_file_browser(editor, std::nullopt);
  else if (ok || chosen || ui.input.enter) choose(editor);
}

}  // namespace tavix::word::ui
