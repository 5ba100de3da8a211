/*
 * Edits the active page's block list from the caret, the current block or a block's handle menu.
 * The insert paths commit pending cell text and push the undo snapshot first, then ask for a
 * position, because finding that position may already split a paragraph. Results reach the rest of
 * the program through shared Application state: the current block, a pending cursor, the sheet
 * selection and the status text. The menu functions collect a click and pass it to the same
 * operations, so these also work without a window.
 */
#include "src/frame/insert_blocks.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include <imgui.h>

#include "sheet/core/text.h"
#include "src/doc/workbook_blocks.h"
#include "src/frame/cell_controls.h"
#include "src/frame/figure_view.h"
#include "src/app/translate.h"

namespace tavix {

namespace {

// The position of paragraph `id` on the active page.
std::optional<std::size_t> paragraph_index(const Application& app, uint64_t id) {
  // Linear search by id rather than a stored position, since inserts and moves shift positions. A
  // focused id whose paragraph is gone gives nullopt, which callers must handle.
  const std::vector<doc::DocBlock>& blocks = app.document.blocks;
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (const doc::TextBlock* t = blocks[i].text(); t != nullptr && t->id == id) return i;
  return std::nullopt;
}

bool is_paragraph(const Application& app, std::size_t i) {
  return i < app.document.blocks.size() && app.document.blocks[i].text() != nullptr;
}

// The cursor at the start of the paragraph at `i`.
void cursor_to_start(Application& app, std::size_t i) {
  // `i` must be a valid position; a block without text leaves the pending cursor as it was.
  if (const doc::TextBlock* t = app.document.blocks[i].text()) app.pending_cursor = TextRange{t->id, 0, 0};
}

// The menu entry's label, translated.
bool menu_entry(std::string_view italian) {
  // ImGui wants a null-terminated string, which a string_view doesn't promise, hence the copy.
  const std::string label(translate_ui_text(italian));
  return ImGui::MenuItem(label.c_str());
}

}  // namespace

// Not a pure query: it can split the focused paragraph, so take the snapshot before calling it and
// call it once per insert.
std::size_t insertion_point(Application& app) {
  std::vector<doc::DocBlock>& blocks = app.document.blocks;
  if (!app.sheet_active && app.text_focus) {
    if (std::optional<std::size_t> i = paragraph_index(app, *app.text_focus)) {
      // Only the selection's end counts, and selected text is kept: with 2 to 5 selected in a
      // 9-character paragraph, the split falls at 5.
      const std::size_t end = app.paragraph_selection(*app.text_focus).second;
      doc::TextBlock& para = *blocks[*i].text();
      const std::size_t n = para.char_count();
      if (end == 0 && n > 0) return *i;
      if (end < n) {
        // The tail is taken out before the insert, which may reallocate the vector and leave
        // `para` dangling; after it only the index is used.
        doc::TextBlock tail = para.split_off(end);
        blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(*i + 1), doc::DocBlock{std::move(tail)});
      }
      return *i + 1;
    }
  }
  // Also reached when the focused paragraph is no longer on the page. With no blocks, min(0 + 1,
  // 0) gives 0.
  return std::min(app.current_block + 1, blocks.size());
}

std::size_t insert_block(Application& app, doc::DocBlock block) {
  app.commit_cell_edit();
  app.snapshot_for_edit();
  std::vector<doc::DocBlock>& blocks = app.document.blocks;
  const std::size_t i = insertion_point(app);
  // Read before the move below empties `block`.
  const bool inserted_paragraph = block.text() != nullptr;
  blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(i), std::move(block));
  // A position past the end also counts as no paragraph, so a block inserted last gets one after
  // it. When a split has just put the tail there, nothing is added.
  if (!is_paragraph(app, i + 1)) {
    blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(i + 1), doc::DocBlock::paragraph(""));
    cursor_to_start(app, inserted_paragraph ? i : i + 1);
  } else if (inserted_paragraph) {
    cursor_to_start(app, i);
  }
  app.current_block = i;
  return i;
}

bool insert_workbook_block(Application& app) {
  app.commit_cell_edit();
  const std::string name(trim_unicode(app.new_sheet_name));
  // Checked ahead of the snapshot, so a refused name adds no undo step.
  if (auto ok = app.document.check_sheet_name(name, std::nullopt); !ok) {
    app.set_status(ok.error());
    return false;
  }
  app.snapshot_for_edit();
  const std::size_t i = insertion_point(app);
  std::string title(trim_unicode(app.new_block_title));
  if (title.empty()) title = doc::next_free_workbook_title(app.document);
  const uint32_t rows = std::max<uint32_t>(app.new_sheet_rows, 1);
  // Zero rows or columns in the form become 1, and columns stop at the shown maximum.
  const uint32_t cols = std::clamp<uint32_t>(app.new_sheet_cols, 1, kMaxShownColumns);
  if (auto added = app.document.add_sheets(i, title, {name}, rows, cols); !added) {
    // The snapshot stays: it restores whatever the refused insert left.
    app.set_status(added.error());
    return false;
  }
  std::vector<doc::DocBlock>& blocks = app.document.blocks;
  if (!is_paragraph(app, i + 1))
    blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(i + 1), doc::DocBlock::paragraph(""));
  app.current_block = i;
  app.sheet_selection = ActiveSelection{name, 0, 0, 0, 0};
  app.sheet_active = true;
  app.reload_cell_text();
  app.cell_text_changed = false;
  app.status_text = format_ui_text(
      "Cartella inserita con il foglio {name}. Con + sotto la griglia aggiungi altri fogli; nelle formule usa "
      "{name}!A1.",
      {name, name});
  // Computed after the insert, so the names suggested next take the new sheet and block into
  // account.
  app.new_sheet_name = doc::next_free_sheet_name(app.document);
  app.new_block_title = doc::next_free_workbook_title(app.document);
  return true;
}

void insert_text(Application& app, std::string_view text) {
  if (app.sheet_active && app.sheet_selection) {
    // An edit already under way is extended at its end; otherwise the text replaces the cell's
    // content, as typing over a selected cell does.
    if (app.cell_text_changed) {
      app.cell_text += text;
    } else {
      app.cell_text = std::string(text);
      app.cell_editing = true;
      app.sheet_active = true;
      app.cell_text_changed = true;
    }
    app.focus_cell_editor = true;
    return;
  }
  if (app.text_focus) {
    const std::optional<std::size_t> i = paragraph_index(app, *app.text_focus);
    // A stale focus ends here, before the snapshot, with the document untouched.
    if (!i) return;
    const auto [start, end] = app.paragraph_selection(*app.text_focus);
    app.snapshot_for_edit();
    doc::TextBlock& para = *app.document.blocks[*i].text();
    para.replace_range(start, end, text);
    // The count of what landed: text made well-formed may count otherwise.
    const std::size_t k = doc::TextBlock::paragraph(doc::make_well_formed(text)).char_count();
    // The caret lands behind the new text: replacing 2 to 5 with "ciao" gives k = 4 and a caret at
    // 6.
    app.pending_cursor = TextRange{para.id, start + k, start + k};
    return;
  }
  app.status_text = std::string(translate_ui_text("Fai clic nel testo dove vuoi inserire."));
}

void apply_handle_answer(Application& app, std::size_t index, HandleAnswer answer) {
  std::vector<doc::DocBlock>& blocks = app.document.blocks;
  if (index >= blocks.size()) return;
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
    // The block before the removed one becomes current; removing the first keeps 0.
    app.current_block = index > 0 ? index - 1 : 0;
    return;
  }
  // The enum's values double as offsets: Up on block 0 gives target -1, which the range check
  // below rejects.
  const auto step = static_cast<std::ptrdiff_t>(answer);
  const std::ptrdiff_t target = static_cast<std::ptrdiff_t>(index) + step;
  // A move past either end changes nothing: no undo step that would only
  // mark the document changed.
  if (target < 0 || target >= static_cast<std::ptrdiff_t>(blocks.size())) return;
  app.snapshot_for_edit();
  std::swap(blocks[index], blocks[static_cast<std::size_t>(target)]);
  app.current_block = static_cast<std::size_t>(target);
}

bool block_handle_menu(Application& app, std::size_t index) {
  // The index keeps each block's button and popup ids apart; the popup must be opened and begun
  // under the same id.
  ImGui::PushID(static_cast<int>(index));
  ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0x8C, 0x93, 0x9D, 0xFF));
  if (ImGui::SmallButton("\u22EE")) ImGui::OpenPopup("block_handle");
  ImGui::PopStyleColor(2);
  // The choice waits until the popup and id are closed, so ImGui's stacks are balanced before the
  // blocks change.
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

std::string date_text(const grid::CivilDate& date) {
  auto two = [](uint32_t v) {
    std::string s = std::to_string(v);
    return v < 10 ? "0" + s : s;
  };
  // Day 5, month 3, year 2024 gives "05/03/2024".
  return two(date.day) + "/" + two(date.month) + "/" + std::to_string(date.year);
}

void insert_workbook_with_free_name(Application& app) {
  // Overwrites any name typed in the form; a refusal shows only in the status line.
  app.new_sheet_name = doc::next_free_sheet_name(app.document);
  insert_workbook_block(app);
}

doc::DocBlock company_letterhead() {
  doc::DocBlock block = doc::DocBlock::paragraph("Varazarivud Urodi V.u.r.");
  // The formats exist once the paragraph has its text, so they are changed in place afterwards.
  for (doc::CharFmt& f : block.text()->formats) {
    f.bold = true;
    f.size = 16;
    f.color = 0x1F4E79;
  }
  return block;
}

void draw_page_insert_menu(Application& app) {
  if (menu_entry("▦ Cartella di Excel")) {
    insert_workbook_with_free_name(app);
    ImGui::CloseCurrentPopup();
  }
  if (menu_entry("🖼 Immagine…")) {
    insert_picture_in_text(app);
    ImGui::CloseCurrentPopup();
  }
  if (menu_entry("⤓ Interruzione di pagina")) {
    insert_block(app, doc::DocBlock{doc::PageBreak{}});
    ImGui::CloseCurrentPopup();
  }
}

void draw_paragraph_insert_menu(Application& app) {
  if (menu_entry("▦ Cartella di Excel")) {
    insert_workbook_with_free_name(app);
    ImGui::CloseCurrentPopup();
  }
  if (menu_entry("⤓ Interruzione di pagina")) {
    insert_block(app, doc::DocBlock{doc::PageBreak{}});
    ImGui::CloseCurrentPopup();
  }
  if (menu_entry("📅 Data di oggi")) {
    // The date is read at the click; while a sheet has the keyboard it goes into the cell's edit
    // text.
    insert_text(app, date_text(local_now().date));
    ImGui::CloseCurrentPopup();
  }
}

}  // namespace tavix
