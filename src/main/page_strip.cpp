/*
 * Draws the row of page buttons and turns clicks into changes of the document's page list. Drawing
 * records a click as an optional action and applies it after the last widget, since adding or
 * removing a page changes the list being looped over. Renaming is the exception: it spans several
 * frames, with its state (text, index, focus request) kept in the Application, and it ends inside
 * the loop when the field gives up the keyboard. Edits take a snapshot before they touch the
 * document, and the add, delete and rename paths drop it again if the document refuses.
 */
#include "src/main/page_strip.h"

#include <optional>
#include <string>
#include <utility>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "src/main/look.h"
#include "src/main/translate.h"

namespace tavix {

namespace {

// Opens the rename field by filling page_rename_text; that optional holding a value is what marks
// a rename as in progress. The field itself appears at the next draw, and an index past the last
// page is ignored.
void start_rename(Application& app, std::size_t index) {
  if (index >= app.document.pages.size()) return;
  app.page_rename_index = index;
  app.page_rename_text = app.document.pages[index].name;
  app.rename_focus_request = true;
}

// Run after a page was added or removed: selections and focus made on the page shown before must
// not carry over, so the view starts again at block 0.
void clear_view_state(Application& app) {
  app.sheet_selection.reset();
  app.text_focus.reset();
  app.text_selection.reset();
  app.current_block = 0;
}

}  // namespace

void apply_page_action(Application& app, PageAction action) {
  doc::CompositeDocument& doc = app.document;
  switch (action.kind) {
    case PageActionKind::Show:
      app.switch_page(action.index);
      return;
    case PageActionKind::Rename:
      start_rename(app, action.index);
      return;
    case PageActionKind::Left:
    case PageActionKind::Right: {
      app.snapshot_for_edit();
      const bool left = action.kind == PageActionKind::Left;
      if (left ? action.index == 0 : action.index + 1 >= doc.pages.size()) return;
      doc.swap_pages(action.index, left ? action.index - 1 : action.index + 1);
      return;
    }
    case PageActionKind::Delete: {
      if (action.index >= doc.pages.size()) return;
      // Copied now because the status message needs the name after the page is gone.
      const std::string name = doc.pages[action.index].name;
      // Order matters: the cell being edited is committed first, so the snapshot, and with it an
      // undo of the deletion, includes that text.
      app.commit_cell_edit();
      app.snapshot_for_edit();
      if (auto removed = doc.remove_page(action.index); !removed) {
        app.drop_last_snapshot();
        app.set_status(removed.error());
        return;
      }
      clear_view_state(app);
      app.status_text = format_ui_text("Pagina {} eliminata con le sue cartelle.", {name});
      return;
    }
    case PageActionKind::New: {
      app.commit_cell_edit();
      app.snapshot_for_edit();
      const std::string name = doc::next_free_page_name(doc.pages);
      if (auto added = doc.add_page(name); !added) {
        app.drop_last_snapshot();
        app.set_status(added.error());
        return;
      }
      clear_view_state(app);
      app.sheet_active = false;
      // Relies on add_page having made the new page the active one: active_page is used as its
      // index.
      start_rename(app, doc.active_page);
      app.status_text = format_ui_text("Pagina {name} aggiunta: scrivi il nome e premi Invio.", {name});
      return;
    }
  }
}

// Draw calls this when the field reports Enter or loses the keyboard. The text is moved out and
// the optional reset before anything else, so a second call for the same rename returns at once.
void finish_page_rename(Application& app, bool enter) {
  if (!app.page_rename_text) return;
  const std::string typed = std::move(*app.page_rename_text);
  app.page_rename_text.reset();
  const std::size_t index = app.page_rename_index;
  doc::CompositeDocument& doc = app.document;
  // The hint of a new page ("scrivi il nome e premi Invio") must not outlive
  // the rename: the status line says how it ended, unless an error does.
  bool failed = false;
  if (enter && index < doc.pages.size()) {
    // The name as it would be stored (trimmed); the same name, or one
    // differing only in blanks around it, is no change and no undo step.
    const auto checked = doc::validate_page_name(doc.pages, typed, index);
    // A rejected name enters this branch too, on purpose: rename_page then fails and supplies the
    // error for the status line. With the page called "Conti", typing " Conti " is trimmed to the
    // same name and skips the snapshot.
    if (!checked || *checked != doc.pages[index].name) {
      app.snapshot_for_edit();
      if (auto renamed = doc.rename_page(index, typed); !renamed) {
        app.drop_last_snapshot();
        app.set_status(renamed.error());
        failed = true;
      } else {
        app.status_text = format_ui_text("Pagina rinominata in {}.", {doc.pages[index].name});
        failed = true;  // the rename's own message stays
      }
    }
  }
  // Reached without Enter, or with Enter on an unchanged name.
  if (!failed && index < doc.pages.size()) app.status_text = format_ui_text("Pagina {}.", {doc.pages[index].name});
  // The document's blocks are those of the active page, so the caret is placed only when that page
  // was the one renamed. If the first block holds no text, the caret is left alone.
  if (index == doc.active_page && !doc.blocks.empty()) {
    if (const doc::TextBlock* first = doc.blocks.front().text()) app.pending_cursor = TextRange{first->id, 0, 0};
  }
}

void draw_page_strip(Application& app) {
  std::optional<PageAction> action;
  const UiFonts& fonts = ui_fonts();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, ImGui::GetStyle().ItemSpacing.y));

  if (fonts.small != nullptr) ImGui::PushFont(fonts.small);
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(ui_color(0x6B7380)), "%s", translate_ui_text("Pagine"));
  if (fonts.small != nullptr) ImGui::PopFont();
  ImGui::SameLine(0, 2 + 6);

  const std::size_t count = app.document.pages.size();
  for (std::size_t i = 0; i < count; ++i) {
    ImGui::PushID(static_cast<int>(i));
    if (app.page_rename_text && app.page_rename_index == i) {
      ImGui::SetNextItemWidth(110);
      // The request is consumed once. Asking for focus in every frame would keep pulling the
      // keyboard back, and the field could not be left.
      if (app.rename_focus_request) {
        app.rename_focus_request = false;
        ImGui::SetKeyboardFocusHere();
      }
      const bool enter = ImGui::InputText("##page_rename", &*app.page_rename_text,
                                          ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
      // With EnterReturnsTrue the result is true only for Enter; Escape or a click elsewhere shows
      // up as a deactivation and ends the rename without applying it.
      if (enter || ImGui::IsItemDeactivated()) finish_page_rename(app, enter);
    } else {
      const bool active = i == app.document.active_page;
      const std::string label = "\U0001F5CE " + app.document.pages[i].name;
      if (active) {
        ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x2B579A));
        ImGui::PushStyleColor(ImGuiCol_Button, ui_color(0xFFFFFF));
        ImGui::PushStyleColor(ImGuiCol_Border, ui_color(0xCDCDCD));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
      } else {
        ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x6B7380));
        ImGui::PushStyleColor(ImGuiCol_Button, ui_color(0, 0));
        ImGui::PushStyleColor(ImGuiCol_Border, ui_color(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
      }
      // The active page's name is bold.
      ImFont* font = active && fonts.bold != nullptr ? fonts.bold : ImGui::GetFont();
      // Pushed even when it is the current font, so the PopFont below needs no condition.
      ImGui::PushFont(font);
      const float w = std::max(90.0f, ImGui::CalcTextSize(label.c_str()).x + ImGui::GetStyle().FramePadding.x * 2);
      if (ImGui::Button(label.c_str(), ImVec2(w, 24))) action = PageAction{PageActionKind::Show, i};
      ImGui::PopFont();
      // A button reports its click on release, a double click is seen on the second press. So the
      // first click shows the page, and the second swaps the button for the rename field before
      // its release could count as another click.
      if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
        action = PageAction{PageActionKind::Rename, i};
      ImGui::PopStyleVar();
      // Both branches above push three colours and one style variable; a change to one needs the
      // same in the other.
      ImGui::PopStyleColor(3);
      if (active) {
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        ImGui::GetWindowDrawList()->AddLine(ImVec2(min.x + 8, max.y - 2), ImVec2(max.x - 8, max.y - 2), ui_color(0x2B579A),
                                            2.0f);
      }
      if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("%s",
                          translate_ui_text("Clic: mostra la pagina · Doppio clic: rinomina · Tasto destro: altri comandi"));
      }
      if (ImGui::BeginPopupContextItem("page_menu")) {
        auto entry = [&](const char* text, bool enabled, PageActionKind kind) {
          if (ImGui::MenuItem(translate_ui_text(text), nullptr, false, enabled)) action = PageAction{kind, i};
        };
        entry("Rinomina", true, PageActionKind::Rename);
        // The last remaining page cannot be deleted from the menu.
        entry("Elimina pagina", count > 1, PageActionKind::Delete);
        ImGui::Separator();
        entry("Sposta a sinistra", i > 0, PageActionKind::Left);
        entry("Sposta a destra", i + 1 < count, PageActionKind::Right);
        ImGui::Separator();
        entry("Nuova pagina", true, PageActionKind::New);
        ImGui::EndPopup();
      }
    }
    ImGui::PopID();
    ImGui::SameLine();
  }

  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x2B579A));
  ImGui::PushStyleColor(ImGuiCol_Button, ui_color(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
  if (fonts.icons != nullptr) ImGui::PushFont(fonts.icons);
  // The text after ## is part of the widget's ID and is not shown. New ignores the index, so 0 is
  // just a filler.
  if (ImGui::Button("+##new_page", ImVec2(28, 24))) action = PageAction{PageActionKind::New, 0};
  if (fonts.icons != nullptr) ImGui::PopFont();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(2);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", translate_ui_text("Nuova pagina"));

  ImGui::PopStyleVar();
  if (action) apply_page_action(app, *action);
}

}  // namespace tavix
