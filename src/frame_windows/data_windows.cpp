/*
 * Draws, with Dear ImGui, the column filter popup, the sort window, the cell context menu and the
 * data, view and review groups of the ribbon. The functions run while a frame is being drawn: they
 * show state kept in Application or in the popup and dialog structures, and write edits straight
 * back into it. Changes to the sheet leave through Application, largely as a command name with
 * JSON arguments given to run_on_sheet. data_windows drives the filter popup and the sort window:
 * it draws the body first, then acts on the FilterChoice or the request flag that the body left
 * behind.
 */
#include "src/frame_windows/data_windows.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "common/crypto/crypto.h"
#include "sheet/engine/queries.h"
#include "src/app/translate.h"
#include "src/frame_windows/function_wizard.h"
#include "src/frame_windows/pivot_panel.h"
#include "src/ribbon/icons.h"
#include "src/ribbon/kit.h"
#include "src/ribbon/widgets.h"
#include "src/shell/dialog_window.h"
#include "src/shell/look.h"
#include "src/shell/password_field.h"
#include "src/textpage/text_actions.h"

namespace tavix {

namespace {

// Returns an owned string, so it can be joined with other text. When c_str() is taken from the
// result inside a call, the pointer lasts only until that full expression ends and must not be
// kept.
std::string tr(std::string_view italian) { return std::string(translate_ui_text(italian)); }

// Both month tables are indexed by month - 1 in value_list, so they must keep twelve entries in
// calendar order: month 3 reads entry 2, "marzo" or "March".
constexpr std::string_view kMonths[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                                        "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
constexpr std::string_view kMonthsEn[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};

// The conditions of the custom filter, with the labels of the number and
// the text filters.
struct ConditionLabel {
  FilterCondition condition;
  std::string_view label;
  bool numbers;  // offered among the number filters
  bool texts;    // offered among the text filters
};
// The order here is the order of the chooser in the filter popup. Equals and NotEquals carry both
// flags and so appear for numbers and for texts; each of the others belongs to one kind only.
constexpr ConditionLabel kConditions[] = {
    {FilterCondition::Equals, "è uguale a", true, true},
    {FilterCondition::NotEquals, "è diverso da", true, true},
    {FilterCondition::Greater, "è maggiore di", true, false},
    {FilterCondition::GreaterOrEqual, "è maggiore o uguale a", true, false},
    {FilterCondition::Less, "è minore di", true, false},
    {FilterCondition::LessOrEqual, "è minore o uguale a", true, false},
    {FilterCondition::BeginsWith, "inizia con", false, true},
    {FilterCondition::EndsWith, "finisce con", false, true},
    {FilterCondition::Contains, "contiene", false, true},
    {FilterCondition::NotContains, "non contiene", false, true},
};

// Searches the table from the top. A condition without an entry gives an empty view, which leaves
// the chooser's preview blank. The views point at string literals, so they stay valid for the
// whole run.
std::string_view condition_label(FilterCondition c) {
  for (const ConditionLabel& l : kConditions)
    if (l.condition == c) return l.label;
  return {};
}

// A square swatch button of `rgb`; true when clicked.
bool swatch(uint32_t rgb, int id) {
  // All swatches share the label "##swatch", so the pushed id is what tells them apart. Two
  // swatches drawn with the same id in the same scope would clash in ImGui.
  ImGui::PushID(id);
  // Splits 0xRRGGBB into channels from 0 to 1. For 0x1D6F42 the bytes are 29, 111 and 66, giving
  // about 0.11, 0.44 and 0.26; alpha is fixed at 1.
  const ImVec4 c(float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f,
                 1.0f);
  const bool clicked = ImGui::ColorButton("##swatch", c, ImGuiColorEditFlags_NoTooltip, ImVec2(20, 20));
  ImGui::PopID();
  return clicked;
}

// The tick of a group: ticked when every member is; a click ticks or
// unticks them all. A group with some members ticked shows a tinted box.
void group_checkbox(const char* label, std::vector<FilterValue>& values, const std::vector<std::size_t>& members) {
  // Serves as both input and output of the checkbox. A partly ticked group starts as false, so the
  // first click turns it true and ticks every member. all_of is true for an empty list, but
  // value_list passes groups with at least one member.
  bool all = std::all_of(members.begin(), members.end(), [&](std::size_t i) { return values[i].included; });
  const bool some = std::any_of(members.begin(), members.end(), [&](std::size_t i) { return values[i].included; });
  // Fixed before the checkbox is drawn, because a click changes the members. Testing them again
  // afterwards could skip the pop that matches the pushed style colour.
  const bool mixed = !all && some;
  if (mixed) ImGui::PushStyleColor(ImGuiCol_FrameBg, ui_color(0xD3E3FD));
  if (ImGui::Checkbox(label, &all))
    for (std::size_t i : members) values[i].included = all;
  if (mixed) ImGui::PopStyleColor();
}

// Years and months share one list of keys: 2024 stands for the year and 202403 for its March. With
// four-digit years the two kinds cannot meet. A key that is absent means the group is folded.
bool unfolded(const ColumnFilterPopup& p, int32_t key) {
  return std::find(p.unfolded.begin(), p.unfolded.end(), key) != p.unfolded.end();
}

// A small arrow that folds or unfolds a date group.
void fold_arrow(ColumnFilterPopup& p, int32_t key) {
  // Every arrow has the label "##fold", so the key has to make its ImGui id unique among the
  // groups of the list.
  ImGui::PushID(key);
  if (ImGui::ArrowButton("##fold", unfolded(p, key) ? ImGuiDir_Down : ImGuiDir_Right)) {
    const auto it = std::find(p.unfolded.begin(), p.unfolded.end(), key);
    if (it == p.unfolded.end()) {
      p.unfolded.push_back(key);
    } else {
      p.unfolded.erase(it);
    }
  }
  ImGui::PopID();
  // Leaves the cursor on the arrow's line, so that the group checkbox drawn next by value_list
  // sits beside it.
  ImGui::SameLine();
}

void value_checkbox(ColumnFilterPopup& p, std::size_t i, bool english) {
  // The id is the index into p.values, not the text, so two values that read the same after
  // localisation still have separate checkboxes. The index also stays the same while a search
  // shortens the list.
  ImGui::PushID(static_cast<int>(i));
  const std::string label = localize_number_text(p.values[i].text, english);
  ImGui::Checkbox(label.c_str(), &p.values[i].included);
  ImGui::PopID();
}

// The list: dates by year, month and day (while `grouped`); the other
// values one per line.
void value_list(ColumnFilterPopup& p, const std::vector<std::size_t>& shown, bool english, bool grouped) {
  // Each pass takes either one plain value or a whole run of dates of one year. For shown dates of
  // 30/12/2023, 05/01/2024, 09/01/2024 and 01/02/2024, the first pass takes one entry and moves k
  // to 1; the second takes three and moves k to 4.
  std::size_t k = 0;
  while (k < shown.size()) {
    const std::size_t i = shown[k];
    if (!grouped || !p.values[i].date) {
      value_checkbox(p, i, english);
      ++k;
      continue;
    }
    // One year: the run of shown dates of that year (the list is in value
    // order, so a year's dates follow one another).
    const int32_t year = p.values[i].date->year;
    std::vector<std::size_t> members;
    std::size_t end = k;
    // Collects indexes into p.values, not positions in `shown`, since the checkboxes write to
    // p.values. The entry at k always matches its own year, so the run is never empty and the
    // outer loop always moves on.
    while (end < shown.size() && p.values[shown[end]].date && p.values[shown[end]].date->year == year)
      members.push_back(shown[end++]);
    ImGui::PushID(year);
    fold_arrow(p, year);
    // Works on all the shown dates of the year, whether the months below are folded or not, so a
    // click here also changes days that are not drawn.
    group_checkbox(std::to_string(year).c_str(), p.values, members);
    if (unfolded(p, year)) {
      ImGui::Indent(18);
      std::size_t m = 0;
      while (m < members.size()) {
        // Splits the year's run again by the same method: dates of one month follow one another. m
        // moves past the month's days even when the month is folded.
        const int32_t month = p.values[members[m]].date->month;
        std::vector<std::size_t> days;
        while (m < members.size() && p.values[members[m]].date->month == month) days.push_back(members[m++]);
        // Month key for the fold list and the ids: year 2024 and month 3 give 202403.
        const int32_t key = year * 100 + month;
        fold_arrow(p, key);
        // A month outside 1 to 12 is shown as "?" instead of reading past the end of the name
        // table.
        const std::string name(month >= 1 && month <= 12 ? (english ? kMonthsEn : kMonths)[month - 1]
                                                         : std::string_view("?"));
        // Keeps month checkboxes apart by key rather than by name, which matters when two of them
        // would both be labelled "?".
        ImGui::PushID(key);
        group_checkbox(name.c_str(), p.values, days);
        ImGui::PopID();
        if (unfolded(p, key)) {
          ImGui::Indent(18);
          for (std::size_t d : days) value_checkbox(p, d, english);
          ImGui::Unindent(18);
        }
      }
      ImGui::Unindent(18);
    }
    ImGui::PopID();
    k = end;
  }
}

}  // namespace

// Draws the popup's content in the current window and returns the answer of this frame, None while
// there is none. Ticks, search text, condition and the top settings are edited in `p` itself, so
// the caller must keep the popup from frame to frame and hand it over with the answer.
FilterChoice column_filter_popup_content(ColumnFilterPopup& p, bool english) {
  FilterChoice choice;
  // The first answer of a frame stands; later controls cannot replace it. `colour` is the index of
  // the clicked swatch in the fill or font list that matches the answer, and stays 0 for the other
  // answers.
  const auto answer = [&](FilterAnswer a, std::size_t colour = 0) {
    if (choice.answer == FilterAnswer::None) choice = {a, colour};
  };
  const float width = 260;
  if (ImGui::Selectable(tr("A→Z  Ordina dal più piccolo al più grande").c_str())) answer(FilterAnswer::Ascending);
  if (ImGui::Selectable(tr("Z→A  Ordina dal più grande al più piccolo").c_str())) answer(FilterAnswer::Descending);
  ImGui::Separator();
  const std::string clear = format_ui_text("Cancella filtro da «{}»", {p.header});
  if (ImGui::Selectable(clear.c_str())) answer(FilterAnswer::Clear);

  if (!p.fill_colours.empty() || !p.font_colours.empty()) {
    if (ImGui::CollapsingHeader(tr("Filtra per colore").c_str())) {
      const auto row = [&](std::string_view label, const std::vector<FilterColour>& colours, FilterAnswer a) {
        if (colours.empty()) return;
        ImGui::TextUnformatted(tr(label).c_str());
        // Both rows number their swatches from 0, so each row needs its own id scope. label.data()
        // can serve as a C string here because the labels passed in are literals.
        ImGui::PushID(label.data());
        for (std::size_t i = 0; i < colours.size(); ++i) {
          // Eight swatches a line: 0 to 7 share the first line, and number 8 starts the second.
          if (i % 8 != 0) ImGui::SameLine();
          if (swatch(colours[i].rgb, static_cast<int>(i))) answer(a, i);
        }
        ImGui::PopID();
      };
      row("Colore cella", p.fill_colours, FilterAnswer::FillColour);
      row("Colore carattere", p.font_colours, FilterAnswer::FontColour);
    }
  }

  if (ImGui::CollapsingHeader(tr(p.numbers ? "Filtri per numero" : "Filtri per testo").c_str())) {
    ImGui::SetNextItemWidth(150);
    if (ImGui::BeginCombo("##condition", tr(condition_label(p.condition)).c_str())) {
      for (const ConditionLabel& l : kConditions) {
        // Number columns are offered the entries flagged `numbers`, the others those flagged
        // `texts`, so "inizia con" never shows for a number column.
        if (!(p.numbers ? l.numbers : l.texts)) continue;
        if (ImGui::Selectable(tr(l.label).c_str(), l.condition == p.condition)) p.condition = l.condition;
      }
      ImGui::EndCombo();
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(80);
    ImGui::InputText("##condition_value", &p.condition_value);
    ImGui::SameLine();
    if (ImGui::Button(tr("Applica").c_str())) answer(FilterAnswer::Custom);
    if (p.numbers) {
      ImGui::Separator();
      // The cap is applied while the count is still unsigned, so a very large value cannot turn
      // negative in the cast to int. An edit is then held to 1 to 500: typing 0 stores 1, typing
      // 900 stores 500.
      int count = static_cast<int>(std::min<uint32_t>(p.top_count, 500));
      ImGui::SetNextItemWidth(80);
      if (ImGui::InputInt("##top_count", &count)) p.top_count = static_cast<uint32_t>(std::clamp(count, 1, 500));
      ImGui::SameLine();
      ImGui::Checkbox("%", &p.top_percent);
      ImGui::SameLine();
      ImGui::Checkbox(tr("dal fondo").c_str(), &p.top_bottom);
      ImGui::SameLine();
      // Carries no numbers of its own. The count, the percent tick and the bottom tick remain in
      // the popup, which data_windows passes on together with the choice.
      if (ImGui::Button(tr("Primi 10").c_str())) answer(FilterAnswer::Top10);
      if (ImGui::Button(tr("Sopra la media").c_str())) answer(FilterAnswer::AboveAverage);
      ImGui::SameLine();
      if (ImGui::Button(tr("Sotto la media").c_str())) answer(FilterAnswer::BelowAverage);
    }
  }
  ImGui::Separator();

  // The search and the ticked list.
  ImGui::SetNextItemWidth(width);
  ImGui::InputTextWithHint("##search", translate_ui_text("🔍 Cerca"), &p.search);
  // The search text is lower-cased once for the whole list. `shown` then holds indexes into
  // p.values in their original order, which the grouping by year in value_list relies on.
  const std::string lowered = lower_for_search(p.search);
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < p.values.size(); ++i)
    if (filter_value_matches(lowered, p.values, i)) shown.push_back(i);
  ImGui::BeginChild("filter_values", ImVec2(width, 200), true);
  // Ticked when every shown value is. Without a search the blanks count as well, and a column with
  // no blanks entry counts as ticked there. If a search matches nothing, all_of over the empty
  // list is true and the box shows ticked.
  bool all = std::all_of(shown.begin(), shown.end(), [&](std::size_t i) { return p.values[i].included; }) &&
             (!p.search.empty() || p.blanks.value_or(true));
  if (ImGui::Checkbox(translate_ui_text("(Seleziona tutto)"), &all)) {
    // Only the shown values follow the click. Those hidden by the search keep their ticks, and the
    // blanks change only when their own row is visible, that is, without a search.
    for (std::size_t i : shown) p.values[i].included = all;
    if (p.search.empty() && p.blanks) p.blanks = all;
  }
  // Dates are grouped only while the search is empty. Search results come as a flat list, so a
  // match cannot be hidden inside a folded year or month.
  value_list(p, shown, english, p.search.empty());
  // `blanks` without a value means there is no row for blanks at all, which differs from false,
  // where the row is drawn unticked.
  if (p.search.empty() && p.blanks) {
    bool b = *p.blanks;
    if (ImGui::Checkbox(translate_ui_text("(Vuote)"), &b)) p.blanks = b;
  }
  ImGui::EndChild();

  // OK needs something ticked, shown or hidden by the search.
  const bool any = p.blanks.value_or(false) ||
                   std::any_of(p.values.begin(), p.values.end(), [](const FilterValue& v) { return v.included; });
  // `any` is not changed between here and EndDisabled, so the pair always balances. A tick changed
  // in the list above is already counted, since the list is drawn before `any` is worked out.
  if (!any) ImGui::BeginDisabled();
  ImGui::PushStyleColor(ImGuiCol_Button, ui_color(0x1D6F42));
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0xFFFFFF));
  if (ImGui::Button("OK", ImVec2(80, 0))) answer(FilterAnswer::Ok);
  ImGui::PopStyleColor(2);
  if (!any) ImGui::EndDisabled();
  ImGui::SameLine();
  if (ImGui::Button(tr("Annulla").c_str(), ImVec2(80, 0))) answer(FilterAnswer::Cancel);
  return choice;
}

// With headings on and a heading "Price" over the column lettered B, gives "Price (B)". With
// headings off, or an empty heading cell, it gives "Column B" or "Colonna B". The letters keep
// columns with equal headings apart.
std::string column_choice_label(std::string_view header_text, uint32_t col, bool headers, bool english) {
  const std::string letters = column_letters(col);
  if (headers && !header_text.empty()) return std::string(header_text) + " (" + letters + ")";
  return (english ? "Column " : "Colonna ") + letters;
}

std::vector<SortColumn> sort_columns(const Workbook& workbook, const Sheet& sheet, const RangeRef& range, bool header,
                                     bool english) {
  std::vector<SortColumn> out;
  // The end is tested after the push, so the last column is included and the result has at least
  // one entry. The range must run from left to right: with an end before the start, only the cap
  // of 512 stops the loop.
  for (uint32_t c = range.start.col;; ++c) {
    const std::string shown = header ? cell_display_text(workbook, sheet, range.start.row, c) : std::string();
    out.push_back({static_cast<int32_t>(c), column_choice_label(shown, c, header, english)});
    // A whole-row range offers its first columns only: nobody picks from
    // sixteen thousand.
    if (c == range.end.col || out.size() >= 512) break;
  }
  return out;
}

void draw_sort_levels(std::vector<SortLevel>& levels, const std::vector<SortColumn>& columns,
                      const std::vector<std::vector<std::string>>& custom_lists,
                      std::optional<std::size_t>& remove_level, bool english) {
  // Indexed by the numeric value of SortBy, and a chosen position is cast back to SortBy below.
  // The order here must therefore follow the enum, with three values starting at 0.
  constexpr std::string_view kBy[] = {"Valori", "Colore cella", "Colore carattere"};
  // Names a custom list by its first three entries: Mon, Tue, Wed, Thu becomes "Mon, Tue, Wed, …".
  // The ellipsis is added to shorter lists as well.
  const auto list_label = [&](std::size_t l) {
    std::string s;
    for (std::size_t e = 0; e < custom_lists[l].size() && e < 3; ++e) s += (e ? ", " : "") + custom_lists[l][e];
    return s + ", …";
  };
  for (std::size_t i = 0; i < levels.size(); ++i) {
    SortLevel& level = levels[i];
    // Added to each control's hidden id, as in "##sort_col0" and "##sort_col1", so that the same
    // chooser in different rows keeps its own state.
    const std::string n = std::to_string(i);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(tr(i == 0 ? "Ordina per" : "Poi per").c_str());
    // The column.
    ImGui::TableNextColumn();
    // Used when the level's column is not among `columns`, for instance because the range could
    // not be resolved. The max keeps a negative column from becoming a huge number in the unsigned
    // cast.
    std::string name = column_choice_label({}, static_cast<uint32_t>(std::max(level.column, 0)), false, english);
    for (const SortColumn& c : columns)
      if (c.index == level.column) {
        name = c.heading;
        break;
      }
    ImGui::SetNextItemWidth(180);
    if (ImGui::BeginCombo(("##sort_col" + n).c_str(), name.c_str())) {
      for (const SortColumn& c : columns)
        if (ImGui::Selectable(c.heading.c_str(), c.index == level.column)) level.column = c.index;
      ImGui::EndCombo();
    }
    // What is compared.
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120);
    if (ImGui::BeginCombo(("##sort_by" + n).c_str(), tr(kBy[static_cast<std::size_t>(level.by)]).c_str())) {
      for (std::size_t b = 0; b < std::size(kBy); ++b)
        if (ImGui::Selectable(tr(kBy[b]).c_str(), static_cast<std::size_t>(level.by) == b))
          level.by = static_cast<SortBy>(b);
      ImGui::EndCombo();
    }
    // The order.
    ImGui::TableNextColumn();
    // For colours the same `descending` flag takes another meaning: false puts the coloured cells
    // on top, true those without colour.
    const bool colour = level.by != SortBy::Values;
    const std::string_view up = colour ? "Con colore in alto" : "Dal più piccolo (A→Z)";
    const std::string_view down = colour ? "Senza colore in alto" : "Dal più grande (Z→A)";
    std::string order = tr(level.descending ? down : up);
    // A custom list replaces the direction text only when comparing values, and only if its index
    // still exists. Otherwise the label falls back to the direction, which avoids reading past the
    // end of the lists.
    if (!colour && level.custom_list && *level.custom_list < custom_lists.size())
      order = list_label(*level.custom_list);
    ImGui::SetNextItemWidth(140);
    if (ImGui::BeginCombo(("##sort_dir" + n).c_str(), order.c_str())) {
      // Ascending, descending and the custom lists form one choice. Picking a direction drops the
      // list, and picking a list sets `descending` back to false, so only one entry shows as
      // selected.
      if (ImGui::Selectable(tr(up).c_str(), !level.descending && !level.custom_list)) {
        level.descending = false;
        level.custom_list.reset();
      }
      if (ImGui::Selectable(tr(down).c_str(), level.descending && !level.custom_list)) {
        level.descending = true;
        level.custom_list.reset();
      }
      if (!colour) {
        ImGui::Separator();
        for (std::size_t l = 0; l < custom_lists.size(); ++l) {
          // Two lists that begin with the same three entries have equal labels, so the index
          // supplies the separate id.
          ImGui::PushID(static_cast<int>(l));
          if (ImGui::Selectable(list_label(l).c_str(), level.custom_list == l)) {
            level.custom_list = l;
            level.descending = false;
          }
          ImGui::PopID();
        }
      }
      ImGui::EndCombo();
    }
    // The removal, for every level but the first.
    ImGui::TableNextColumn();
    if (i > 0) {
      // Only records the index. Erasing here would change the vector while the loop is walking it,
      // with `level` still referring into it; sort_window_body erases once the table is finished.
      if (ImGui::SmallButton(("✖##sort_remove" + n).c_str())) remove_level = i;
      ribbon::item_tooltip(translate_ui_text("Togli il livello"));
    }
  }
}

// Draws the body and edits the dialog in place. It neither sorts nor closes anything itself: it
// sets `request` or clears `open`, and data_windows acts on them after the window has ended.
// Without a target, only the line naming the range is left out.
void sort_window_body(SortDialog& dialog, const std::optional<std::pair<std::string, RangeRef>>& target,
                      const std::vector<SortColumn>& columns, const std::vector<uint32_t>& range_columns,
                      const std::vector<std::vector<std::string>>& custom_lists, bool english) {
  if (target) {
    const std::string line = format_ui_text("Intervallo: {}!{}", {target->first, target->second.to_a1()});
    ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x6B7380));
    ImGui::TextUnformatted(line.c_str());
    ImGui::PopStyleColor();
  }
  ImGui::Checkbox(translate_ui_text("I dati hanno le intestazioni"), &dialog.header);
  ImGui::Separator();
  // Cleared on every frame, so that an index from an earlier frame cannot remove a second level.
  dialog.remove_level.reset();
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4, 3));
  // BeginTable returns false when the table is not drawn, and EndTable may be called only after a
  // true result. The style variable is popped outside this block, so it balances either way.
  if (ImGui::BeginTable("sort_levels", 4, ImGuiTableFlags_SizingFixedFit)) {
    draw_sort_levels(dialog.levels, columns, custom_lists, dialog.remove_level, english);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  if (dialog.remove_level && *dialog.remove_level < dialog.levels.size())
    dialog.levels.erase(dialog.levels.begin() + static_cast<std::ptrdiff_t>(*dialog.remove_level));
  // Comes after the removal, so next_level_column sees the levels as they now stand, along with
  // the columns of the range.
  if (ImGui::Button(translate_ui_text("+ Aggiungi livello")))
    dialog.levels.push_back(SortLevel{next_level_column(dialog.levels, range_columns), false});
  ImGui::Separator();
  ImGui::PushStyleColor(ImGuiCol_Button, ui_color(0x1D6F42));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ui_color(0x217346));
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0xFFFFFF));
  if (ImGui::Button(translate_ui_text("Ordina"), ImVec2(90, 26))) dialog.request = true;
  ImGui::PopStyleColor(3);
  ImGui::SameLine();
  if (ImGui::Button(translate_ui_text("Annulla"), ImVec2(0, 26))) dialog.open = false;
}

void data_windows(Application& app) {
  // The filter popup: taken out for its turn, put back while unanswered.
  if (std::optional<ColumnFilterPopup> popup = std::move(app.column_filter_popup)) {
    // A moved-from optional still counts as holding a value, so without this reset the application
    // would appear to have a popup open.
    app.column_filter_popup.reset();
    // Kept inside the window, by the size it had in the last frame: a
    // button near the bottom edge opens it above the edge.
    ImVec2 at(popup->x, popup->y);
    if (const ImGuiWindow* last = ImGui::FindWindowByName("filter_popup"); last != nullptr && !popup->first_frame) {
      const ImVec2 view = ImGui::GetMainViewport()->Size;
      // With a view 1280 wide and a popup 260 wide, an x of 1100 becomes 1020. The max comes last,
      // so a popup larger than the view starts at 0 and its top left corner stays visible.
      at.x = std::max(0.0f, std::min(at.x, view.x - last->Size.x));
      at.y = std::max(0.0f, std::min(at.y, view.y - last->Size.y));
    }
    ImGui::SetNextWindowPos(at);
    ImGui::Begin("filter_popup", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse);
    if (popup->first_frame) ImGui::SetWindowFocus();
    FilterChoice choice = column_filter_popup_content(*popup, app.english());
    // The value list is a child window, so it has to count as inside. The other two flags keep the
    // test true while a control is held down or a popup is open.
    const bool inside =
        ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem |
                               ImGuiHoveredFlags_AllowWhenBlockedByPopup);
    // A chooser's open list lies outside the window.
    const bool list_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
    ImGui::End();
    // The first frame is left out because the click that opened the popup may still be reported in
    // it and would close the popup at once.
    const bool clicked_outside = !popup->first_frame && !inside && !list_open &&
                                 (ImGui::IsMouseClicked(ImGuiMouseButton_Left) ||
                                  ImGui::IsMouseClicked(ImGuiMouseButton_Right));
    // An answer given by a control comes before the outside click and Escape, which only turn a
    // None into Cancel.
    if (choice.answer == FilterAnswer::None &&
        (clicked_outside || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))))
      choice.answer = FilterAnswer::Cancel;
    if (choice.answer == FilterAnswer::None) {
      popup->first_frame = false;
      // Unanswered, the popup goes back with its edits for the next frame. Once answered it is not
      // put back here, and that is what closes it.
      app.column_filter_popup = std::move(popup);
    } else {
      app.answer_column_filter(*popup, choice);
    }
  }

  // The sort window.
  if (app.sort_dialog.open) {
    const std::optional<std::pair<std::string, RangeRef>> target = app.sort_target();
    std::vector<SortColumn> columns;
    std::vector<uint32_t> range_columns;
    // Without a target, or when its sheet is not found, both column lists stay empty and the
    // window is still drawn. The level choosers then show plain column letters.
    if (target) {
      if (const Sheet* sheet = app.document.find_sheet(target->first)) {
        columns = sort_columns(app.document.workbook(), *sheet, target->second, app.sort_dialog.header, app.english());
        for (const SortColumn& c : columns) range_columns.push_back(static_cast<uint32_t>(c.index));
      }
    }
    const std::vector<std::vector<std::string>> lists = sort_custom_lists(app.document.workbook());
    // ImGui takes the window's id from the part starting at "###", so the window keeps its
    // position and size when the translated title changes.
    const std::string title = tr("Ordina") + "###sort_window";
    ImGui::SetNextWindowSize(ImVec2(560, 220), ImGuiCond_FirstUseEver);
    bool open = true;
    if (begin_dialog_window(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings))
      sort_window_body(app.sort_dialog, target, columns, range_columns, lists, app.english());
    // Called whatever begin_dialog_window returned, as ImGui requires of End after Begin, even for
    // a collapsed window.
    ImGui::End();
    if (!open) app.sort_dialog.open = false;
    // The flag is cleared before the sort runs, so one click runs it once. The dialog is closed
    // afterwards, whatever the outcome.
    if (app.sort_dialog.request) {
      app.sort_dialog.request = false;
      app.run_sort_dialog();
      app.sort_dialog.open = false;
    }
  }
}

namespace {

// Each entry holds a label, a command and the command's arguments as JSON text. The text is parsed
// only when the entry is chosen, so a new entry must be valid JSON, with "{}" for no arguments.
constexpr QuickFormat kQuickFormats[] = {
    {"Grassetto", "home.bold", "{}"},
    {"Corsivo", "home.italic", "{}"},
    {"Valuta (€)", "home.numberFormat", R"({"code": "#,##0.00 €"})"},
    {"Percentuale", "home.percent", "{}"},
    {"Data", "home.numberFormat", R"({"code": "dd/mm/yyyy"})"},
    {"Testo a capo", "home.wrapText", "{}"},
    {"Unisci e centra", "home.mergeCenter", "{}"},
    {"Tutti i bordi", "home.borders", R"({"preset": "all"})"},
    {"Cancella formati", "edit.clearFormats", "{}"},
};

std::string active_column_letters(const Application& app) {
  return app.sheet_selection ? column_letters(app.sheet_selection->col) : std::string();
}

// Row indexes count from 0 while the command's text counts from 1: a selection of rows 2 to 4
// gives "3:5". Without a selection a default RangeRef is used.
std::string selection_rows(const Application& app) {
  const RangeRef r = app.sheet_selection ? app.sheet_selection->range() : RangeRef{};
  return std::to_string(r.start.row + 1) + ":" + std::to_string(r.end.row + 1);
}

std::string selection_columns(const Application& app) {
  const RangeRef r = app.sheet_selection ? app.sheet_selection->range() : RangeRef{};
  return column_letters(r.start.col) + ":" + column_letters(r.end.col);
}

// The entries of a submenu, one a line: the index of the one chosen this
// frame, the popup then closed; -1 while none is.
int chosen_entry(std::initializer_list<std::string_view> italian) {
  int chosen = -1;
  int i = 0;
  for (std::string_view label : italian) {
    // The loop goes on after a click, so the remaining entries are still drawn in that frame and
    // the list does not flicker.
    if (ImGui::Selectable(tr(label).c_str())) chosen = i;
    ++i;
  }
  if (chosen >= 0) ImGui::CloseCurrentPopup();
  return chosen;
}

}  // namespace

std::span<const QuickFormat> quick_formats() { return kQuickFormats; }

// Must be called inside an open menu or popup, which chosen_entry closes on a choice. The numbers
// tested below are positions in the label list, so reordering the labels means changing the tests
// as well.
void draw_sort_submenu(Application& app) {
  const int chosen = chosen_entry(
      {"A→Z  Dal più piccolo al più grande", "Z→A  Dal più grande al più piccolo", "Ordinamento personalizzato…"});
  if (chosen < 0) return;
  if (chosen == 2) return app.open_custom_sort();
  app.run_on_sheet(chosen == 0 ? "data.sortAscending" : "data.sortDescending",
                   JsonValue{{"column", active_column_letters(app)}});
}

void draw_filter_submenu(Application& app) {
  const int chosen =
      chosen_entry({"Filtra per il valore della cella", "Attiva / togli filtro", "Cancella tutti i filtri"});
  if (chosen < 0) return;
  if (chosen == 0) return app.filter_by_cell_value();
  if (chosen == 1) return app.toggle_filter();
  app.run_on_sheet("data.clearFilter", JsonValue::object());
}

void draw_quick_format_submenu(Application& app) {
  const QuickFormat* chosen = nullptr;
  for (const QuickFormat& q : kQuickFormats)
    if (ImGui::Selectable(tr(q.label).c_str())) chosen = &q;
  if (chosen == nullptr) return;
  ImGui::CloseCurrentPopup();
  // The last argument turns exceptions off: text that is not valid JSON comes back as a discarded
  // value, and the choice then does nothing.
  JsonValue args = JsonValue::parse(chosen->args, nullptr, false);
  if (args.is_discarded()) return;
  app.run_on_sheet(chosen->command, std::move(args));
}

void cell_context_menu(Application& app) {
  // An invisible item that gives the menu a minimum width of 220.
  ImGui::Dummy(ImVec2(220, 0));
  const auto entry = [](std::string_view glyph, std::string_view label) {
    return ribbon::menu_entry(glyph, translate_ui_text(label));
  };
  const grid::CellMenuKind kind = app.cell_menu_kind;
  const bool cells = kind == grid::CellMenuKind::Cells;
  const bool rows = kind == grid::CellMenuKind::Rows;
  const bool columns = kind == grid::CellMenuKind::Columns;
  // Makes an action for later: the row text is worked out when the action runs, not here.
  // `command` is captured as a view, so it must outlive the action, as the literals passed below
  // do.
  const auto on_rows = [&](std::string_view command) {
    return [&app, command] { app.run_on_sheet(command, JsonValue{{"rows", selection_rows(app)}}); };
  };
  const auto on_columns = [&](std::string_view command) {
    return [&app, command] { app.run_on_sheet(command, JsonValue{{"cols", selection_columns(app)}}); };
  };
  // What was chosen runs after the menu is drawn.
  std::function<void()> action;
  if (entry("✂", "Taglia")) action = [&] { clipboard_action(app, ClipboardKind::Cut); };
  if (entry("⎘", "Copia")) action = [&] { clipboard_action(app, ClipboardKind::Copy); };
  if (entry("📋", "Incolla")) action = [&] { clipboard_action(app, ClipboardKind::Paste); };
  ImGui::Separator();
  // The row entries are left out when the menu was opened on columns, and the column entries when
  // it was opened on rows; a menu on cells offers both.
  if (!columns && entry("⊞", "Inserisci righe sopra")) action = on_rows("home.insertRows");
  if (!rows && entry("⊞", "Inserisci colonne a sinistra")) action = on_columns("home.insertColumns");
  if (!columns && entry("⊟", "Elimina righe")) action = on_rows("home.deleteRows");
  if (!rows && entry("⊟", "Elimina colonne")) action = on_columns("home.deleteColumns");
  if (entry("⌫", "Cancella contenuto"))
    action = [&] { app.run_on_sheet("edit.clearContents", JsonValue::object()); };
  ImGui::Separator();
  if (cells) {
    // The sort, filter and format submenus run their command while they are being drawn, rather
    // than through `action`.
    if (ImGui::BeginMenu(translate_ui_text("⇅  Ordina"))) {
      draw_sort_submenu(app);
      ImGui::EndMenu();
    }
    if (ImGui::BeginMenu(translate_ui_text("⧩  Filtro"))) {
      draw_filter_submenu(app);
      ImGui::EndMenu();
    }
  }
  if (ImGui::BeginMenu(translate_ui_text("🎨  Formato celle"))) {
    draw_quick_format_submenu(app);
    ImGui::EndMenu();
  }
  font_colour_submenus(app);
  if (!rows && app.sheet_selection && entry("↔", "Adatta larghezza colonna"))
    action = on_columns("home.autofitColumnWidth");
  if (rows && entry("↕", "Adatta altezza righe")) action = on_rows("home.autofitRowHeight");
  if (rows && entry("◌", "Nascondi righe")) action = on_rows("home.hideRows");
  if (rows && entry("◉", "Scopri righe (selezionale attorno)")) action = on_rows("home.unhideRows");
  if (columns && entry("◌", "Nascondi colonne")) action = on_columns("home.hideColumns");
  if (columns && entry("◉", "Scopri colonne (selezionale attorno)")) action = on_columns("home.unhideColumns");
  if (cells) {
    ImGui::Separator();
    if (entry("ƒx", "Inserisci funzione…")) action = [&] { open_function_wizard(app); };
  }
  // An empty function tests as false, so nothing runs on a frame without a choice.
  if (action) action();
}

// Draws the insert pair or the delete pair. The rows and columns sent are those the selection
// spans, so three selected rows insert or delete three.
void draw_structure_buttons(Application& app, bool insert) {
  const auto button = [&](std::string_view label, std::string_view tooltip) {
    return ribbon::ribbon_button(tr(label), false, translate_ui_text(tooltip));
  };
  if (insert) {
    if (button("⊞ Righe", "Inserisci righe sopra la selezione"))
      app.run_on_sheet("home.insertRows", JsonValue{{"rows", selection_rows(app)}});
    if (button("⊞ Colonne", "Inserisci colonne a sinistra della selezione"))
      app.run_on_sheet("home.insertColumns", JsonValue{{"cols", selection_columns(app)}});
  } else {
    if (button("⊟ Righe", "Elimina le righe della selezione"))
      app.run_on_sheet("home.deleteRows", JsonValue{{"rows", selection_rows(app)}});
    if (button("⊟ Colonne", "Elimina le colonne della selezione"))
      app.run_on_sheet("home.deleteColumns", JsonValue{{"cols", selection_columns(app)}});
  }
}

namespace {

// A small ribbon button that runs `command` on the selection.
void command_button(Application& app, std::string_view label, std::string_view tooltip, std::string_view command,
                    JsonValue args = JsonValue::object()) {
  if (ribbon::ribbon_button(tr(label), false, translate_ui_text(tooltip))) app.run_on_sheet(command, std::move(args));
}

// A ribbon button that opens a popup drawn by `contents` below itself.
void popup_button(std::string_view label, std::string_view tooltip, const char* id,
                  const std::function<void()>& contents) {
  const std::string shown = tr(label) + " \u23F7";
  if (ribbon::ribbon_button(shown, false, translate_ui_text(tooltip))) {
    // Must directly follow the button, since the item rectangle is that of the last item drawn.
    // The position goes to the next window begun, which is the popup below, and places it at the
    // button's lower left corner.
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y));
    ImGui::OpenPopup(id);
  }
  // BeginPopup is true only while the popup is open, and EndPopup may be called only then.
  // `contents` is therefore skipped on every frame in which the popup is closed.
  if (ImGui::BeginPopup(id)) {
    contents();
    ImGui::EndPopup();
  }
}

// A row of buttons, each for a command: the command of the one pressed.
struct CommandButton {
  const char* label;
  std::string_view command;
};
std::optional<std::string_view> button_row(std::initializer_list<CommandButton> buttons) {
  std::optional<std::string_view> chosen;
  for (const CommandButton& b : buttons) {
    // Compares addresses to find the first button, so every later one joins its line.
    if (&b != buttons.begin()) ImGui::SameLine();
    if (ImGui::Button(translate_ui_text(b.label))) chosen = b.command;
  }
  return chosen;
}

}  // namespace

SpellingReport spelling_report(const JsonValue& result) {
  SpellingReport out;
  // A result that is not an object, has no "issues" array, or has an empty one is reported as
  // nothing to correct, as is a first issue that is not an object.
  const JsonValue* issues = result.is_object() && result.contains("issues") ? &result.at("issues") : nullptr;
  if (issues == nullptr || !issues->is_array() || issues->empty() || !issues->front().is_object()) {
    out.text = std::string(translate_ui_text("Controllo ortografia completato: nessuna parola da rivedere."));
    return out;
  }
  const JsonValue& first = issues->front();
  const std::string cell = first.value("cell", std::string());
  const std::string word = first.value("word", std::string());
  std::string suggestions;
  if (auto it = first.find("suggestions"); it != first.end() && it->is_array()) {
    std::size_t n = 0;
    for (const JsonValue& s : *it) {
      // Keeps the first three strings and skips other kinds without counting them: "casa", 5,
      // "cassa", "caso", "cosa" gives "casa, cassa, caso".
      if (!s.is_string() || n == 3) continue;
      suggestions += (n++ == 0 ? "" : ", ") + s.get<std::string>();
    }
  }
  // Counts all the issues, including the one named in the message.
  const std::string count = std::to_string(issues->size());
  out.text = suggestions.empty()
                 ? format_ui_text("«{}» in {}: nessun suggerimento ({} da rivedere).", {word, cell, count})
                 : format_ui_text("«{}» in {}: forse {} ({} da rivedere).", {word, cell, suggestions, count});
  if (!cell.empty()) out.cell = cell;
  return out;
}

void data_tab_groups(Application& app) {
  ribbon::ribbon_group(translate_ui_text("Ordina e filtra"), [&] {
    // Holds the letters of the active column, or an empty text when nothing is selected; the two
    // sort buttons are drawn in both cases.
    const std::string column = active_column_letters(app);
    command_button(app, "A→Z", "Ordina dal più piccolo al più grande", "data.sortAscending",
                   JsonValue{{"column", column}});
    ImGui::SameLine();
    command_button(app, "Z→A", "Ordina dal più grande al più piccolo", "data.sortDescending",
                   JsonValue{{"column", column}});
    ImGui::SameLine();
    if (ribbon::ribbon_button(tr("⇅ Ordina…"), false, translate_ui_text("Ordinamento personalizzato…")))
      app.open_custom_sort();
    ImGui::SameLine();
    if (ribbon::ribbon_button(tr("⧩ Filtro"), false, translate_ui_text("Attiva / togli filtro"))) app.toggle_filter();
    ImGui::SameLine();
    command_button(app, "Cancella", "Cancella tutti i filtri", "data.clearFilter");
    ImGui::SameLine();
    command_button(app, "Riapplica", "Applica di nuovo i filtri ai dati cambiati", "data.reapply");
  });
  pivot_fields_group(app);
  ribbon::ribbon_group(translate_ui_text("Strumenti dati"), [&] {
    command_button(app, "Rimuovi duplicati", "Toglie le righe ripetute dalla tabella", "data.removeDuplicates");
    ImGui::SameLine();
    command_button(app, "Cerchia dati non validi", "Segna le celle fuori dalla convalida", "data.circleInvalid");
    ImGui::SameLine();
    command_button(app, "Raggruppa", "Raggruppa le righe selezionate", "data.group");
    ImGui::SameLine();
    command_button(app, "Separa", "Separa le righe raggruppate", "data.ungroup");
  });
}

void view_show_in_sheets_group(Application& app) {
  ribbon::ribbon_group(translate_ui_text("Mostra nei fogli"), [&] {
    // Large buttons with the sheet-grid icon, selected while the active
    // sheet shows its grid lines, its headings.
    const Sheet* sheet = app.sheet_selection ? app.document.find_sheet(app.sheet_selection->sheet) : nullptr;
    const paint::FontResolver fonts = [](const paint::FontSpec& spec) { return face_for(spec); };
    auto grid_button = [&](std::string_view label, bool selected, std::string_view tooltip, bool headings,
                           std::string_view command) {
      // Captures `headings` by value, because it is a parameter of grid_button and the painter
      // keeps its own copy.
      const ribbon::IconPainter icon = [headings](paint::Painter& p, const paint::Rect& box, paint::Rgba c) {
        ribbon::paint_grid_icon(p, box, c, headings);
      };
      // A click only sends the command. The button's selected look is read from the sheet on each
      // frame, so it follows the sheet's state rather than the click.
      if (ribbon::ribbon_large_button(tr(label), selected, tr(tooltip), icon, fonts).clicked)
        app.run_on_sheet(command, JsonValue::object());
    };
    grid_button("Griglia", sheet != nullptr && sheet->show_gridlines, "Linee della griglia", false, "view.gridlines");
    ImGui::SameLine();
    grid_button("Intestazioni", sheet != nullptr && sheet->show_headings, "Lettere delle colonne e numeri delle righe",
                true, "view.headings");
    ImGui::SameLine();
    popup_button("Blocca riquadri", "Tiene in vista righe e colonne mentre scorri", "freeze_menu", [&] {
      struct Entry {
        std::string_view label, command;
      } constexpr kEntries[] = {{"Blocca riquadri", "view.freezePanes"},
                                {"Blocca riga superiore", "view.freezeTopRow"},
                                {"Blocca prima colonna", "view.freezeFirstColumn"},
                                {"Sblocca riquadri", "view.unfreezePanes"}};
      const Entry* chosen = nullptr;
      for (const Entry& e : kEntries)
        if (ImGui::Selectable(tr(e.label).c_str())) chosen = &e;
      if (chosen == nullptr) return;
      ImGui::CloseCurrentPopup();
      app.run_on_sheet(chosen->command, JsonValue::object());
    });
  });
}

void view_sheet_review_group(Application& app) {
  ribbon::ribbon_group(translate_ui_text("Revisione"), [&] {
    popup_button("Commenti", "Commenti e note della cella selezionata", "comment_menu", [&] {
      ImGui::SetNextItemWidth(240);
      ImGui::InputTextWithHint("##review_text", translate_ui_text("Testo del commento"), &app.review_text);
      const std::optional<std::string_view> chosen = button_row({{"Nuovo commento", "review.newComment"},
                                                                 {"Rispondi", "review.replyComment"},
                                                                 {"Nuova nota", "review.newNote"}});
      ImGui::Separator();
      // These commands take no text, so they are kept apart from `chosen`, which needs some.
      std::optional<std::string_view> plain;
      if (ImGui::Selectable(tr("Commento successivo").c_str())) plain = "review.nextComment";
      if (ImGui::Selectable(tr("Commento precedente").c_str())) plain = "review.previousComment";
      if (ImGui::Selectable(tr("Elimina commento").c_str())) plain = "review.deleteComment";
      if (ImGui::Selectable(tr("Mostra tutte le note").c_str())) plain = "review.showAllNotes";
      // With an empty text the three buttons do nothing and the menu stays open, so the user can
      // type and press again.
      if (chosen && !app.review_text.empty()) {
        ImGui::CloseCurrentPopup();
        // The text is cleared only when the command succeeds, so after a failure it is still there
        // when the menu is opened again.
        if (app.run_on_sheet(*chosen, JsonValue{{"text", app.review_text}})) app.review_text.clear();
      } else if (plain) {
        ImGui::CloseCurrentPopup();
        app.run_on_sheet(*plain, JsonValue::object());
      }
    });
    ImGui::SameLine();
    if (ribbon::ribbon_button(tr("Ortografia"), false, translate_ui_text("Controlla l'ortografia dei testi del foglio (F7)"))) {
      JsonValue result;
      if (app.run_on_sheet("review.spelling", JsonValue::object(), &result)) {
        const SpellingReport report = spelling_report(result);
        // The jump happens only when the report names a cell and its reference can be parsed; the
        // status text is set in either case.
        if (report.cell) {
          if (const std::optional<CellRef> at = parse_cell_ref(*report.cell)) app.go_to_cell(*at, false);
        }
        app.status_text = report.text;
      }
    }
    ImGui::SameLine();
    popup_button("Protezione", "Protegge il foglio o la cartella, con una password facoltativa", "protect_menu", [&] {
      ImGui::SetNextItemWidth(200);
      password_field("##protect_password", translate_ui_text("Password (facoltativa)"), app.protect_password);
      const std::optional<std::string_view> chosen = button_row({{"Proteggi foglio", "review.protectSheet"},
                                                                 {"Togli protezione", "review.unprotectSheet"},
                                                                 {"Proteggi cartella", "review.protectWorkbook"}});
      if (!chosen) return;
      ImGui::CloseCurrentPopup();
      JsonValue args = JsonValue::object();
      // The key is left out when no password was typed, so the command can tell no password from a
      // given one. This copy must be made before the wipe below empties the field.
      if (!app.protect_password.empty()) args["password"] = app.protect_password;
      // The password is not kept once used.
      wipe_text(app.protect_password);
      app.run_on_sheet(*chosen, std::move(args));
    });
    // A password typed and left when the menu closes unused (a click
    // elsewhere, Escape) goes with the menu.
    if (!app.protect_password.empty() && !ImGui::IsPopupOpen("protect_menu")) wipe_text(app.protect_password);
  });
}

}  // namespace tavix
