#include "src/frame_windows/pivot_panel.h"

#include <algorithm>
#include <string_view>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "sheet/engine/pivot_shared.h"
#include "src/app/translate.h"
#include "src/paint/painter.h"
#include "src/doc/workbook_blocks.h"
#include "src/frame_actions/block_actions.h"
#include "src/pivot/suggest.h"
#include "src/ribbon/icons.h"
#include "src/ribbon/widgets.h"
#include "src/shell/dialog_window.h"
#include "src/shell/look.h"
#include "src/ribbon/kit.h"

namespace tavix {

namespace {

using pivot::PivotArea;
using pivot::PivotLayoutField;

constexpr std::string_view kNoTable =
    "Seleziona una cella della tabella con i dati (con le intestazioni nella prima riga).";

std::string tr(std::string_view italian) { return std::string(translate_ui_text(italian)); }

void bold_text(std::string_view text) {
  const UiFonts& fonts = ui_fonts();
  if (fonts.bold != nullptr) ImGui::PushFont(fonts.bold);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  if (fonts.bold != nullptr) ImGui::PopFont();
}

void coloured_wrapped(unsigned colour, std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(colour));
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

std::string joined(const std::vector<std::string>& names, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? std::string(sep) : std::string()) + names[i];
  return out;
}

bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto low = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return low(x) == low(y);
  });
}

bool is_paragraph(const Application& app, std::size_t i) {
  return i < app.document.blocks.size() && app.document.blocks[i].text() != nullptr;
}

}  // namespace

std::expected<pivot::PivotDialog, std::string> pivot_dialog_for(Application& app) {
  if (!app.sheet_selection) return std::unexpected(tr(kNoTable));
  const ActiveSelection sel = *app.sheet_selection;
  for (const std::string& name : pivot::pivot_sheets(app.document)) {
    if (!same_name(name, sel.sheet)) continue;
    if (std::optional<pivot::PivotLayout> layout = pivot::read_pivot_layout(app.document, name))
      return pivot::PivotDialog{std::move(*layout), {}, name};
  }
  std::optional<pivot::PivotLayout> layout =
      pivot::new_pivot_layout(app.document, sel.sheet, sel.row, sel.col, sel.range());
  if (!layout) return std::unexpected(tr(kNoTable));
  pivot::PivotDialog dialog{std::move(*layout), {}, std::nullopt};
  // A source the report cannot be made from (a column with no header) says
  // why as the window opens, not only after Crea.
  const std::expected<PivotSourceData, std::string> source = load_pivot_source_columns(
      app.document.workbook(), dialog.layout.source, app.document.workbook().sheet_index(sel.sheet).value_or(0),
      nullptr);
  if (!source) dialog.error = insert_error_text(source.error(), app.english());
  return dialog;
}

void open_pivot_dialog(Application& app) {
  app.commit_cell_edit();
  std::expected<pivot::PivotDialog, std::string> dialog = pivot_dialog_for(app);
  if (!dialog) {
    app.status_text = dialog.error();
    return;
  }
  app.pivot_dialog = std::move(*dialog);
}

void pivot_field_rows(std::vector<PivotLayoutField>& fields, bool english) {
  for (std::string_view h : {"Campo", "Area", "Riepilogo"}) {
    ImGui::TableNextColumn();
    bold_text(tr(h));
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    PivotLayoutField& f = fields[i];
    const std::string n = std::to_string(i);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(((f.numeric ? "# " : "Aa ") + f.name).c_str());
    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(110);
    if (ImGui::BeginCombo(("##pv_area" + n).c_str(), std::string(pivot::area_label(f.area, english)).c_str())) {
      for (uint8_t a = 0; a <= 4; ++a) {
        const std::string label(pivot::area_label(PivotArea(a), english));
        if (ImGui::Selectable((label + "##area" + std::to_string(a)).c_str(), uint8_t(f.area) == a)) f.area = PivotArea(a);
      }
      ImGui::EndCombo();
    }
    ImGui::TableNextColumn();
    if (f.area == PivotArea::Values) {
      const bool known = std::find(std::begin(pivot::kSummaryKeys), std::end(pivot::kSummaryKeys), f.func) !=
                         std::end(pivot::kSummaryKeys);
      const std::string shown = known ? std::string(pivot::summary_label(f.func, english)) : std::string();
      ImGui::SetNextItemWidth(110);
      if (ImGui::BeginCombo(("##pv_func" + n).c_str(), shown.c_str())) {
        for (std::string_view key : pivot::kSummaryKeys)
          if (ImGui::Selectable(std::string(pivot::summary_label(key, english)).c_str(), f.func == key))
            f.func = std::string(key);
        ImGui::EndCombo();
      }
    } else {
      ImGui::TextUnformatted("");
    }
  }
}

void pivot_panel(pivot::PivotDialog& dialog, bool& apply, bool& cancel, bool english) {
  pivot::PivotLayout& layout = dialog.layout;
  bold_text(tr("Dati"));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(260);
  ImGui::InputText("##pv_source", &layout.source);
  const UiFonts& fonts = ui_fonts();
  if (fonts.small != nullptr) ImGui::PushFont(fonts.small);
  coloured_wrapped(0x666E7A, tr("Per ogni campo scegli dove va: righe e colonne raggruppano, i valori si sommano (o si "
                                "contano, si fa la media…), i filtri restringono i dati."));
  if (fonts.small != nullptr) ImGui::PopFont();
  ImGui::Dummy(ImVec2(0, 4));
  const float rows_height = ImGui::GetFrameHeightWithSpacing() * float(layout.fields.size() + 1) + 8;
  if (ImGui::BeginChild("pv_scroll", ImVec2(0, std::min(300.0f, rows_height)))) {
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(6, 3));
    if (ImGui::BeginTable("pivot_fields", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
      pivot_field_rows(layout.fields, english);
      ImGui::EndTable();
    }
    ImGui::PopStyleVar();
  }
  ImGui::EndChild();
  ImGui::Checkbox(tr("Totali complessivi").c_str(), &layout.grand_totals);
  ImGui::Dummy(ImVec2(0, 4));
  const bool complete = pivot::pivot_is_complete(layout);
  if (complete) {
    ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x1F242B));
    bold_text("→ " + pivot::pivot_summary(layout, english));
    ImGui::PopStyleColor();
  } else {
    coloured_wrapped(0x666E7A, pivot::incomplete_message(english));
  }
  if (!dialog.error.empty()) coloured_wrapped(0xC0392B, "⚠ " + dialog.error);
  ImGui::Separator();
  ImGui::BeginDisabled(!complete);
  ImGui::PushStyleColor(ImGuiCol_Button, ui_color(0x217346));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ui_color(0x1D6F42));
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0xFFFFFF));
  if (fonts.bold != nullptr) ImGui::PushFont(fonts.bold);
  const std::string main = tr(dialog.editing ? "Applica" : "Crea") + "###pv_main";
  if (ImGui::Button(main.c_str(), ImVec2(std::max(100.0f, ImGui::CalcTextSize(main.c_str(), nullptr, true).x + 24), 28)))
    apply = true;
  if (fonts.bold != nullptr) ImGui::PopFont();
  ImGui::PopStyleColor(3);
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (ImGui::Button((tr("Annulla") + "###pv_cancel").c_str(), ImVec2(80, 28))) cancel = true;
}

std::expected<std::string, std::string> insert_pivot_block(Application& app, const pivot::PivotLayout& layout) {
  app.commit_cell_edit();
  app.snapshot_for_edit();
  // The pivot takes its sheet's name: the number skips the names of sheets
  // and of pivots already in the workbook (a file may hold a "Pivot1" on a
  // sheet of another name).
  uint32_t n = 1;
  std::string name;
  for (;; ++n) {
    name = "Pivot" + std::to_string(n);
    if (app.document.check_sheet_name(name, std::nullopt) && !pivot_name_in_use(app.document.workbook().sheets, name)) break;
  }
  // A failure leaves the document as it was and no undo step behind.
  const auto fail = [&](std::string text) -> std::expected<std::string, std::string> {
    app.restore_last_snapshot();
    return std::unexpected(insert_error_text(text, app.english()));
  };
  const std::size_t at = insertion_point(app);
  const std::string title = format_ui_text("Tabella pivot {n}", {std::to_string(n)});
  if (auto added = app.document.add_sheets(at, title, {name}, 4, 3); !added) return fail(added.error().text(app.english()));
  std::vector<doc::DocBlock>& blocks = app.document.blocks;
  if (!is_paragraph(app, at + 1))
    blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(at + 1), doc::DocBlock::paragraph(""));
  if (auto made = pivot::apply_pivot(app.document, name, layout, app.english()); !made) return fail(made.error());
  app.current_block = at;
  app.sheet_selection = ActiveSelection{name, 0, 0, 0, 0};
  app.sheet_active = true;
  app.text_focus.reset();
  app.reload_cell_text();
  app.scroll_to_sheet = name;
  app.new_sheet_name = doc::next_free_sheet_name(app.document);
  app.status_text = format_ui_text("Tabella pivot «{summary}» nel foglio {name}.",
                                   {pivot::pivot_summary(layout, app.english()), name});
  return name;
}

void apply_pivot_dialog(Application& app) {
  if (!app.pivot_dialog) return;
  pivot::PivotDialog& dialog = *app.pivot_dialog;
  if (!dialog.editing) {
    std::expected<std::string, std::string> made = insert_pivot_block(app, dialog.layout);
    if (!made) {
      dialog.error = made.error();
      return;
    }
    app.pivot_dialog.reset();
    return;
  }
  app.commit_cell_edit();
  app.snapshot_for_edit();
  const std::string name = *dialog.editing;
  if (auto applied = pivot::apply_pivot(app.document, name, dialog.layout, app.english()); !applied) {
    app.restore_last_snapshot();
    dialog.error = insert_error_text(applied.error(), app.english());
    return;
  }
  // The report's size sets the view; its charts keep their room.
  fit_block_to_objects(app, name);
  app.status_text = format_ui_text("Tabella pivot «{summary}» nel foglio {name}.",
                                   {pivot::pivot_summary(dialog.layout, app.english()), name});
  app.reload_cell_text();
  app.pivot_dialog.reset();
}

void pivot_window(Application& app) {
  if (!app.pivot_dialog) return;
  bool apply = false, cancel = false, open = true;
  const std::string title = tr("Tabella pivot") + "###pivot_window";
  ImGui::SetNextWindowSize(ImVec2(520, 0), ImGuiCond_Appearing);
  ImGui::SetNextWindowSizeConstraints(ImVec2(470, 0), ImVec2(FLT_MAX, FLT_MAX));
  if (begin_dialog_window(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                                         ImGuiWindowFlags_AlwaysAutoResize))
    pivot_panel(*app.pivot_dialog, apply, cancel, app.english());
  ImGui::End();
  if (!open || cancel) {
    app.pivot_dialog.reset();
    return;
  }
  if (apply) apply_pivot_dialog(app);
}

std::string pivot_suggestion_description(const pivot::PivotLayout& layout, bool english) {
  std::vector<std::string> rows, columns;
  for (const PivotLayoutField& f : layout.fields) {
    if (f.area == PivotArea::Rows) rows.push_back(f.name);
    if (f.area == PivotArea::Columns) columns.push_back(f.name);
  }
  std::string out = std::string(english ? "Rows: " : "Righe: ") + joined(rows, ", ");
  if (!columns.empty()) out += std::string(english ? " · Columns: " : " · Colonne: ") + joined(columns, ", ");
  return out;
}

std::vector<pivot::PivotLayout> pivot_suggestions_for(Application& app) {
  if (!app.sheet_selection) return {};
  return pivot::recommended_pivot_layouts(app.document, app.sheet_selection->sheet, app.sheet_selection->row,
                                          app.sheet_selection->col, app.sheet_selection->range());
}

void draw_pivot_suggestions(Application& app, const std::vector<pivot::PivotLayout>& list) {
  ImGui::Dummy(ImVec2(340, 0));
  if (list.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x666E7A));
    ImGui::TextUnformatted(tr(kNoTable).c_str());
    ImGui::PopStyleColor();
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string id = "pv_suggestion" + std::to_string(i);
    if (ribbon::choice_button(id.c_str(), pivot::pivot_summary(list[i], app.english()),
                              pivot_suggestion_description(list[i], app.english()), interface_fonts())) {
      if (auto made = insert_pivot_block(app, list[i]); !made) app.status_text = made.error();
      ImGui::CloseCurrentPopup();
      break;
    }
  }
}

namespace {

void table_icon(paint::Painter& p, const paint::Rect& box, paint::Rgba c) { ribbon::paint_table_icon(p, box, c); }

// The table with a "?" at its top right: ready-made pivots.
void suggested_table_icon(paint::Painter& p, const paint::Rect& box, paint::Rgba c) {
  ribbon::paint_table_icon(p, box, c);
  paint::FontSpec font;
  font.family = 5;  // Segoe UI, as the document faces fall back
  font.bold = true;
  font.size = 13;
  const paint::TextJob job = paint::single_section_job("?", font, paint::opaque(0x2B579A));
  const paint::TextSize size = p.measure(job);
  p.text({box.right - 2 - size.width, box.top + 2}, job);
}

}  // namespace

void pivot_buttons(Application& app) {
  static std::vector<pivot::PivotLayout> suggestions;  // the open popup's list
  if (ribbon::ribbon_large_button(tr("Tabella pivot"), false,
                                  tr("Riepiloga i dati della tabella selezionata: righe, colonne, somme, conteggi, "
                                     "medie (con la cella in una pivot: cambia i campi)"),
                                  table_icon, interface_fonts())
          .clicked)
    open_pivot_dialog(app);
  ImGui::SameLine();
  const ribbon::ButtonResponse r =
      ribbon::ribbon_large_button(tr("Pivot consigliate ⏷"), false, tr("Tabelle pivot già pronte per i dati selezionati"),
                                  suggested_table_icon, interface_fonts());
  if (r.clicked) {
    ImGui::SetNextWindowPos(ImVec2(r.min.x, r.max.y));
    ImGui::OpenPopup("pivot_suggestions");
    // Asked of the engine once per opening, not in every frame.
    suggestions = pivot_suggestions_for(app);
  }
  if (ImGui::BeginPopup("pivot_suggestions")) {
    draw_pivot_suggestions(app, suggestions);
    ImGui::EndPopup();
  }
}

void pivot_fields_group(Application& app) {
  ribbon::ribbon_group(translate_ui_text("Query e pivot"), [&] {
    if (ribbon::ribbon_large_button(tr("Campi pivot"), false, tr("Cambia i campi della tabella pivot selezionata"),
                                    table_icon, interface_fonts())
            .clicked)
      open_pivot_dialog(app);
  });
}

std::size_t refresh_pivots(Application& app) {
  app.commit_cell_edit();
  app.snapshot_for_edit();
  const std::size_t n = pivot::refresh_all_pivots(app.document, app.english());
  if (n == 0) {
    app.drop_last_snapshot();
    return 0;
  }
  for (const std::string& name : pivot::pivot_sheets(app.document)) fit_block_to_objects(app, name);
  app.reload_cell_text();
  return n;
}

}  // namespace tavix
