/*
 * Carries out what the insert menus and a block's handle menu ask for: text goes into the cell
 * edit or the focused paragraph, while workbooks, Word blocks and page breaks enter the page as
 * new blocks. The menus are drawn each frame and act on the application in the frame of the click.
 * New Word blocks and Word files end on the same path: the block's id is kept, the block is handed
 * to insert_block, and the focus moves to it by that id. Changes made directly to the document
 * here take an undo snapshot first, and requests that can do nothing return before it.
 */
#include "src/pageview/insert_blocks.h"

#include "src/frame_actions/block_actions.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include <imgui.h>

#include "sheet/core/text.h"
#include "src/doc/workbook_blocks.h"
#include "src/pageview/cell_controls.h"
#include "src/pageview/figure_view.h"
#include "src/app/translate.h"
#include "src/app/word_editors.h"
#include "src/doc/word_blocks.h"
#include "src/filedialog/file_dialog.h"
#include "src/ribbon/kit.h"
#include "src/shell/look.h"
#include "sheet/engine/file_access.h"

namespace tavix {

namespace {

// The menu entry's label, translated.
bool insert_menu_item(std::string_view italian) {
  const std::string label(translate_ui_text(italian));
  return ImGui::MenuItem(label.c_str());
}

// A menu entry that, chosen, inserts with `insert` and closes the menu.
template <class Insert>
void insert_entry(std::string_view italian, Insert insert) {
  // `insert` runs within this call, so the callers' lambdas can capture `app` by reference.
  if (!insert_menu_item(italian)) return;
  insert();
  ImGui::CloseCurrentPopup();
}

}  // namespace

void insert_text(Application& app, std::string_view text) {
  // The grid comes first: with an active sheet and a selection the text goes to the cell edit,
  // even if a paragraph also has the focus.
  if (app.sheet_active && app.sheet_selection) {
    app.cell_edit.type(text);
    return;
  }
  if (app.text_focus) {
    const std::optional<std::size_t> i = paragraph_index(app, *app.text_focus);
    // A focus whose paragraph is no longer found ends here, before a snapshot would leave an undo
    // step without a change.
    if (!i) return;
    const auto [start, end] = app.paragraph_selection(*app.text_focus);
    app.snapshot_for_edit();
    doc::TextBlock& para = *app.document.blocks[*i].text();
    para.replace_range(start, end, text);
    // The count of what landed: text made well-formed may count otherwise.
    const std::size_t k = doc::TextBlock::paragraph(doc::make_well_formed(text)).char_count();
    // The caret lands after the inserted text with nothing selected. Replacing characters 3 to 5
    // with "abc" gives k = 3 and a caret at 6, whatever the length of the replaced range.
    app.pending_cursor = TextRange{para.id, start + k, start + k};
    return;
  }
  app.status_text = std::string(translate_ui_text("Fai clic nel testo dove vuoi inserire."));
}

void apply_handle_answer(Application& app, std::size_t index, HandleAnswer answer) {
  std::vector<doc::DocBlock>& blocks = app.document.blocks;
  if (index >= blocks.size()) return;
  // An open cell edit is committed while its block is still in its place, and ahead of the
  // snapshots below.
  app.commit_cell_edit();
  // The title being edited is keyed by position: it would follow another block.
  app.title_edit.reset();
  if (answer == HandleAnswer::Delete) {
    app.snapshot_for_edit();
    if (const doc::WorkbookBlock* wb = blocks[index].sheet(); wb != nullptr && app.sheet_selection) {
      for (const doc::SheetView& v : wb->sheets)
        if (v.name == app.sheet_selection->sheet) app.sheet_selection.reset();
    }
    app.document.remove_block(index);
    // The block before the deleted one becomes current: deleting block 3 leaves 2, deleting block
    // 0 leaves 0.
    app.current_block = index > 0 ? index - 1 : 0;
    return;
  }
  // The answer's numeric value is the step itself, so the values of Up and Down must stay offsets
  // to a neighbour. The sum is signed because a step of -1 from block 0 must give -1 and fail the
  // range check, where an unsigned index would wrap.
  const auto step = static_cast<std::ptrdiff_t>(answer);
  const std::ptrdiff_t target = static_cast<std::ptrdiff_t>(index) + step;
  // A move past either end changes nothing: no undo step that would only
  // mark the document changed.
  if (target < 0 || target >= static_cast<std::ptrdiff_t>(blocks.size())) return;
  app.snapshot_for_edit();
  std::swap(blocks[index], blocks[static_cast<std::size_t>(target)]);
  // The current block follows the moved one to its new position.
  app.current_block = static_cast<std::size_t>(target);
}

bool block_handle_menu(Application& app, std::size_t index) {
  // Each block's button and popup share fixed labels; the index in the id stack keeps them apart.
  ImGui::PushID(static_cast<int>(index));
  ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0x8C, 0x93, 0x9D, 0xFF));
  if (ImGui::SmallButton("\u22EE")) ImGui::OpenPopup("block_handle");
  ImGui::PopStyleColor(2);
  // The choice is only noted while the popup is drawn and applied after PopID, so ImGui's stacks
  // are balanced before blocks move or disappear. The result tells that an entry was chosen, not
  // that something changed: Up on the first block also returns true. After true, a caller must
  // look its block up again.
  std::optional<HandleAnswer> answer;
  if (ImGui::BeginPopup("block_handle")) {
    const std::string up = "\u23F6  " + std::string(translate_ui_text("Sposta su"));
    const std::string down = "\u23F7  " + std::string(translate_ui_text("Sposta giù"));
    const std::string del = "\u2716  " + std::string(translate_ui_text("Elimina"));
    if (ImGui::MenuItem(up.c_str())) answer = HandleAnswer::Up;
    if (ImGui::MenuItem(down.c_str())) answer = HandleAnswer::Down;
    if (ImGui::MenuItem(del.c_str())) answer = HandleAnswer::Delete;
    ImGui::EndPopup();
  }
  ImGui::PopID();
  if (answer) apply_handle_answer(app, index, *answer);
  return answer.has_value();
}

// Day and month are padded to two digits, the year is written as it is: day 5, month 3, year 2024
// gives "05/03/2024".
std::string date_text(const grid::CivilDate& date) {
  auto two = [](uint32_t v) {
    std::string s = std::to_string(v);
    return v < 10 ? "0" + s : s;
  };
  return two(date.day) + "/" + two(date.month) + "/" + std::to_string(date.year);
}

void insert_workbook_with_free_name(Application& app) {
  // The free name is stored first because insert_workbook_block receives only the application.
  app.new_sheet_name = doc::next_free_sheet_name(app.document);
  insert_workbook_block(app);
}

namespace {

// The Word block just inserted holds the focus.
void focus_inserted_word_block(Application& app, uint64_t id) {
  // A caret still waiting to be placed in a paragraph is dropped before the Word block is entered.
  app.pending_cursor.reset();
  enter_word_block(app, id);
  app.modified = true;
}

void word_submenu(Application& app) {
  const std::string label(translate_ui_text("Documento Word"));
  if (ImGui::BeginMenu(label.c_str())) {
    draw_insert_word_menu(app);
    ImGui::EndMenu();
  }
}

}  // namespace

void insert_new_word_block(Application& app, bool page) {
  doc::WordBlock block = doc::word_block_of(new_word_page_document(app.page_setup, locale_tag(interface_locale(app, system_locale_name()))), page);
  // The id is read and the editor set up before the block is moved into the document; after the
  // move `block` must not be used.
  const uint64_t id = block.id;
  ensure_word_editor(app, block);
  insert_block(app, doc::DocBlock{std::move(block)});
  focus_inserted_word_block(app, id);
}

bool insert_word_file(Application& app, const std::string& path) {
  std::expected<std::vector<uint8_t>, std::string> bytes = read_file_limited(path);
  std::optional<doc::WordBlock> block;
  // A failed read leaves `block` empty, just as a refused conversion does, so the single check
  // below covers both and nothing is inserted.
  if (bytes) block = word_block_from_docx(app, std::move(*bytes));
  if (!block) {
    app.status_text = std::string(translate_ui_text("Il file non è un documento Word (.docx) valido."));
    return false;
  }
  const uint64_t id = block->id;
  insert_block(app, doc::DocBlock{std::move(*block)});
  focus_inserted_word_block(app, id);
  return true;
}

void draw_insert_word_menu(Application& app, const std::function<std::optional<std::string>()>& choose) {
  // An invisible item that keeps the menu at least 300 wide.
  ImGui::Dummy(ImVec2(300, 0));
  if (ribbon::choice_button("word_page", translate_ui_text("Pagina Word"),
                            translate_ui_text("Impaginato come Word: pagine, margini, intestazioni"), interface_fonts())) {
    insert_new_word_block(app, true);
    // ImGui closes the parent menus along with a submenu, so a choice made inside word_submenu
    // closes the whole insert menu.
    ImGui::CloseCurrentPopup();
  }
  if (ribbon::choice_button("word_text", translate_ui_text("Testo Word"),
                            translate_ui_text("Testo di Word che scorre senza pagine, fra paragrafi e fogli"),
                            interface_fonts())) {
    insert_new_word_block(app, false);
    ImGui::CloseCurrentPopup();
  }
  if (ribbon::choice_button("word_file", translate_ui_text("Da file Word…"),
                            translate_ui_text("Un .docx esistente, identico all'originale e modificabile"),
                            interface_fonts())) {
    ImGui::CloseCurrentPopup();
    // A non-empty `choose` supplies the path in place of the file dialog.
    const std::optional<std::string> path =
        choose ? choose()
               : filedialog::open_file(translate_ui_text("Da file Word…"), {{"Word", {"docx", "docm"}}});
    // No path can mean a cancelled dialog or one that failed, so the application is asked to
    // report a failure.
    if (path)
      insert_word_file(app, *path);
    else
      app.tell_if_dialog_failed();
  }
}

void draw_page_insert_menu(Application& app) {
  insert_entry("▦ Cartella di Excel", [&] { insert_workbook_with_free_name(app); });
  insert_entry("🖼 Immagine…", [&] { insert_picture_in_text(app); });
  insert_entry("⤓ Interruzione di pagina", [&] { insert_block(app, doc::DocBlock{doc::PageBreak{}}); });
  word_submenu(app);
}

void draw_paragraph_insert_menu(Application& app) {
  insert_entry("▦ Cartella di Excel", [&] { insert_workbook_with_free_name(app); });
  insert_entry("⤓ Interruzione di pagina", [&] { insert_block(app, doc::DocBlock{doc::PageBreak{}}); });
  // The day is read when the entry is chosen and goes in as plain text, so it does not change
  // later. Through insert_text it can also land in a cell.
  insert_entry("📅 Data di oggi", [&] { insert_text(app, date_text(local_now().date)); });
  word_submenu(app);
}

}  // namespace tavix
