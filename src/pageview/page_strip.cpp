/*
 * Draws a row of page tabs and turns clicks, double clicks and menu choices into page edits.
 * Drawing only records a PageAction; once the row is finished, apply_page_action switches the
 * page, opens the rename field or edits the document behind an undo snapshot. The rename runs
 * across frames: start_rename fills the rename fields of Application, the row then draws a text
 * field in place of that tab, and finish_page_rename closes it. That call is the one edit made
 * while the row is still being drawn. PageStripView carries the last drawn state from frame to
 * frame.
 */
#include "src/pageview/page_strip.h"

#include <algorithm>
#include <cfloat>
#include <optional>
#include <string>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "src/app/word_editors.h"
#include "src/shell/look.h"
#include "src/app/translate.h"

namespace tavix {

namespace {

// Opens the rename field on page `index`, prefilled with its current name; an index past the end
// is ignored. Nothing in the document changes yet, so no snapshot is taken here.
void start_rename(Application& app, std::size_t index) {
  if (index >= app.document.pages.size()) return;
  app.page_rename_index = index;
  app.page_rename_text = app.document.pages[index].name;
  app.rename_focus_request = true;
  // The field takes the keyboard two frames from now (one to ask, one to
  // take it). Those frames must come before the next key, or the first
  // letter typed goes elsewhere: the window loop may be about to sleep.
  app.redraw.request();
}

// Drops the selections and focus that refer to blocks of the page just left or removed. Both
// callers run it only after the document change succeeded, so a refused deletion or addition keeps
// the user's selection.
void clear_view_state(Application& app) {
  // The Word block that had the keys stays on the page left or is gone.
  leave_word_block(app);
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
      // Copied, not referenced: the page is gone by the time the status message needs its name.
      const std::string name = doc.pages[action.index].name;
      // The half-typed cell goes into the document first, so the snapshot already contains it and
      // undoing the deletion brings it back too.
      app.commit_cell_edit();
      app.snapshot_for_edit();
      if (auto removed = doc.remove_page(action.index); !removed) {
        // Nothing was changed, so the snapshot just pushed would be an undo step with no effect.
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
      // The field opens on `active_page`, not on an index of its own, so this relies on add_page
      // having made the new page the active one.
      start_rename(app, doc.active_page);
      app.status_text = format_ui_text("Pagina {name} aggiunta: scrivi il nome e premi Invio.", {name});
      return;
    }
  }
}

// Closes the field first and then decides what becomes of the typed name. Without a pending text
// it does nothing, so a second call for the same rename is harmless. Leaving the field without
// Enter drops the typed name.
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
    // An invalid name also goes in here: rename_page then refuses it and supplies the error text,
    // and the snapshot is dropped again.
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
  // Reached when the rename was abandoned or the name stayed the same. The index is checked again
  // because the page may no longer exist.
  if (!failed && index < doc.pages.size()) app.status_text = format_ui_text("Pagina {}.", {doc.pages[index].name});
  // `blocks` belongs to the active page, so renaming another page leaves the caret alone. So does
  // an active page that is empty or starts with something other than a paragraph.
  if (index == doc.active_page && !doc.blocks.empty()) {
    if (const doc::TextBlock* first = doc.blocks.front().text()) app.pending_cursor = TextRange{first->id, 0, 0};
  }
}

void draw_page_strip(Application& app, PageStripView& view) {
  std::optional<PageAction> action;
  const UiFonts& fonts = ui_fonts();
  const ImGuiStyle& style = ImGui::GetStyle();
  constexpr float kSpacing = 2;
  constexpr float kTabHeight = 24;
  constexpr float kPlusWidth = 28;
  constexpr float kRenameWidth = 110;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kSpacing, style.ItemSpacing.y));

  if (fonts.small != nullptr) ImGui::PushFont(fonts.small);
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(ui_color(0x6B7380)), "%s", translate_ui_text("Pagine"));
  if (fonts.small != nullptr) ImGui::PopFont();
  ImGui::SameLine(0, kSpacing + 6);

  // Count and active page are read once for the whole row. Adding or removing a page inside the
  // loop would make them stale and could index past the end of `pages`, which is why actions wait
  // until the end.
  const std::size_t count = app.document.pages.size();
  const std::size_t active_page = app.document.active_page;
  auto label_of = [&app](std::size_t i) { return "\U0001F5CE " + app.document.pages[i].name; };
  auto font_of = [&](bool active) { return active && fonts.bold != nullptr ? fonts.bold : ImGui::GetFont(); };
  // Measures with the font the tab is drawn in, since a bold name is wider. With a frame padding
  // of 4, a 60 point label gives 68 and is raised to 90, while a 100 point label gives 108. The
  // tab being renamed has a fixed width, so it does not jump while typing.
  auto tab_width = [&](std::size_t i) {
    if (app.page_rename_text && app.page_rename_index == i) return kRenameWidth;
    ImFont* font = font_of(i == active_page);
    const std::string label = label_of(i);
    const float text = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, label.c_str()).x;
    return std::max(90.0f, text + style.FramePadding.x * 2);
  };

  // The tabs get what the label and "+" leave; when they need more, they
  // scroll inside their own area, which then shows a scrollbar under them.
  float tabs_width = 0;
  for (std::size_t i = 0; i < count; ++i) tabs_width += tab_width(i) + (i > 0 ? kSpacing : 0);
  // With 300 points available, the room is 300 - 28 - 2 = 270. Three tabs of 90 need 90 + 92 + 92
  // = 274, so they overflow: the area becomes 270 wide and grows taller by the scrollbar.
  const float room = std::max(kPlusWidth, ImGui::GetContentRegionAvail().x - kPlusWidth - kSpacing);
  const bool overflow = tabs_width > room;
  const float area_width = std::min(room, tabs_width);
  const float area_height = kTabHeight + (overflow ? style.ScrollbarSize : 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::BeginChild("page_tabs", ImVec2(std::max(1.0f, area_width), area_height), false,
                    ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                        ImGuiWindowFlags_NoBackground);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, style.WindowPadding);  // for the popups opened inside

  // The plain wheel scrolls the row sideways, as Shift with the wheel does:
  // the row has nothing to scroll up or down.
  if (overflow && ImGui::IsWindowHovered()) {
    const ImGuiIO& io = ImGui::GetIO();
    const float wheel = io.MouseWheel != 0 ? io.MouseWheel : io.MouseWheelH;
    // A wheel step of 1 upwards moves the row 60 points to the left; ImGui keeps the scroll within
    // its range.
    if (wheel != 0) ImGui::SetScrollX(ImGui::GetScrollX() - wheel * 60.0f);
  }

  for (std::size_t i = 0; i < count; ++i) {
    // The index keeps the ids apart, as every tab uses the same popup name and two labels could be
    // equal.
    ImGui::PushID(static_cast<int>(i));
    if (i > 0) ImGui::SameLine();
    const bool active = i == active_page;
    if (app.page_rename_text && app.page_rename_index == i) {
      ImGui::SetNextItemWidth(kRenameWidth);
      if (app.rename_focus_request) {
        // Cleared as soon as it is used; otherwise the field would take the keyboard back on every
        // frame and could not be left.
        app.rename_focus_request = false;
        ImGui::SetKeyboardFocusHere();
      }
      const bool enter = ImGui::InputText("##page_rename", &*app.page_rename_text,
                                          ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
      // Enter is tested first, and any other way of losing the field, such as Escape or a click
      // elsewhere, arrives with `enter` false. The pending text is gone after this call, so the
      // code below must not dereference it.
      if (enter || ImGui::IsItemDeactivated()) finish_page_rename(app, enter);
    } else {
      const std::string label = label_of(i);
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
      ImGui::PushFont(font_of(active));
      if (ImGui::Button(label.c_str(), ImVec2(tab_width(i), kTabHeight))) action = PageAction{PageActionKind::Show, i};
      ImGui::PopFont();
      // The first click has already shown the page when its button was released; the second press
      // starts the rename, and the field replaces the button from the next frame.
      if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
        action = PageAction{PageActionKind::Rename, i};
      ImGui::PopStyleVar();
      ImGui::PopStyleColor(3);
      if (active) {
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        ImGui::GetWindowDrawList()->AddLine(ImVec2(min.x + 8, max.y - 2), ImVec2(max.x - 8, max.y - 2), ui_color(0x2B579A),
                                            2.0f);
      }
      if (tooltip_due()) {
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
    if (active) {
      view.active_min = ImGui::GetItemRectMin();
      view.active_max = ImGui::GetItemRectMax();
      // A new active page, a page added or removed, or a rename starting:
      // the active tab is brought into view once, then the user scrolls.
      const bool renaming = app.page_rename_text.has_value();
      // The remembered index starts at SIZE_MAX, so the first frame also reveals the active tab.
      // The comparison must come before the three values are updated below.
      if (active_page != view.shown_active || count != view.shown_count || renaming != view.shown_renaming)
        ImGui::ScrollToRect(ImGui::GetCurrentWindow(), ImRect(view.active_min, view.active_max),
                            ImGuiScrollFlags_KeepVisibleEdgeX);
      view.shown_active = active_page;
      view.shown_count = count;
      view.shown_renaming = renaming;
    }
    ImGui::PopID();
  }
  // Pushed inside the child window, so it has to be popped before EndChild; the zero padding
  // pushed outside is popped after it.
  ImGui::PopStyleVar();
  ImGui::EndChild();
  ImGui::PopStyleVar();
  ImGui::SameLine();

  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x2B579A));
  ImGui::PushStyleColor(ImGuiCol_Button, ui_color(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
  if (fonts.icons != nullptr) ImGui::PushFont(fonts.icons);
  if (ImGui::Button("+##new_page", ImVec2(kPlusWidth, kTabHeight))) action = PageAction{PageActionKind::New, 0};
  view.new_min = ImGui::GetItemRectMin();
  view.new_max = ImGui::GetItemRectMax();
  if (fonts.icons != nullptr) ImGui::PopFont();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(2);
  if (tooltip_due()) ImGui::SetTooltip("%s", translate_ui_text("Nuova pagina"));

  ImGui::PopStyleVar();
  // Runs once all styles are popped and the row no longer reads the page list. `count` and
  // `active_page` may be out of date from here on.
  if (action) apply_page_action(app, *action);
}

}  // namespace tavix
