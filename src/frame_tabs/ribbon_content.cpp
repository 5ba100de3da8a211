#include "src/frame_tabs/ribbon_content.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include <imgui.h>

#include "src/pageview/figure_view.h"
#include "src/frame_windows/function_wizard.h"
#include "src/frame_tabs/detail/insert_tab.h"
#include "src/frame_windows/pivot_panel.h"
#include "src/pageview/slicer_button.h"
#include "src/pageview/query_blocks.h"
#include "src/pageview/cell_controls.h"
#include "src/pageview/validation_dialog.h"
#include "src/pageview/insert_blocks.h"
#include "src/pageview/page_strip.h"
#include "src/frame_tabs/file_tab.h"
#include "src/frame_actions/block_actions.h"
#include "src/shell/look.h"
#include "src/textpage/text_actions.h"
#include "src/app/translate.h"
#include "src/pageview/cell_menus.h"
#include "src/frame_windows/data_windows.h"
#include "src/frame_windows/whatif_windows.h"
#include "src/ribbon/font_group.h"
#include "src/ribbon/icons.h"
#include "src/ribbon/kit.h"
#include "src/frame_windows/new_workbook.h"
#include "src/ribbon/tab_strip.h"
#include "src/ribbon/widgets.h"
#include "src/app/word_editors.h"
#include "src/export/docx.h"
#include "src/paint/draw_list_painter.h"
#include "word/engine/text_helpers.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/ink/ink_view.h"
#include "word/ui/interface_font.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/panes/restrict_pane.h"
#include "word/ui/mini_toolbar.h"
#include "word/ui/widgets.h"
#include "word/ui/canvas/menus.h"
#include "word/ui/ribbon/ribbon_view.h"
#include "word/ui/editor_views.h"

namespace tavix {

namespace {

using ribbon::Tab;

bool spreadsheet_context(const Application& app) { return app.sheet_active && app.sheet_selection.has_value(); }

// The workbook block that is the current object, if any.
doc::WorkbookBlock* current_sheet_block(Application& app) {
  if (app.current_block >= app.document.blocks.size()) return nullptr;
  return app.document.blocks[app.current_block].sheet();
}

std::string tr(std::string_view italian) { return std::string(translate_ui_text(italian)); }

// A large button with its label and tooltip translated.
bool large(std::string_view label, bool selected, std::string_view tooltip, const ribbon::IconPainter& icon,
           bool translate_label = true) {
  const std::string l = translate_label ? tr(label) : std::string(label);
  return ribbon::ribbon_large_button(l, selected, tr(tooltip), icon, interface_fonts()).clicked;
}

void group(std::string_view caption, const std::function<void()>& contents) {
  ribbon::ribbon_group(translate_ui_text(caption), contents);
}

void hint_label(std::string_view italian) {
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x666E7A));
  const std::string t = tr(italian);
  ImGui::TextUnformatted(t.c_str());
  ImGui::PopStyleColor();
}

// The character format the font group shows: the active cell's font with a
// sheet active, else the focused paragraph's selection, else the defaults.
ribbon::CharFormatView current_format_view(const Application& app) {
  ribbon::CharFormatView v;
  if (spreadsheet_context(app)) {
    const ActiveSelection& sel = *app.sheet_selection;
    if (const Sheet* sheet = app.document.find_sheet(sel.sheet)) {
      const Font& f = app.document.workbook().styles->get(sheet->style_id_at(sel.row, sel.col)).font;
      v.font = static_cast<uint8_t>(fonts::font_family_index(f.name).value_or(0));
      v.size = f.size;
      v.bold = f.bold;
      v.italic = f.italic;
      v.underline = f.underline != Underline::None;
      v.strikethrough = f.strike;
      v.superscript = f.vert == FontVert::Superscript;
      v.subscript = f.vert == FontVert::Subscript;
    }
    return v;
  }
  if (const std::optional<doc::CharFmt> f = current_char_format(app)) {
    v.font = f->font.value_or(0);
    if (f->size) v.size = *f->size;
    v.bold = f->bold;
    v.italic = f->italic;
    v.underline = f->underline;
    v.strikethrough = f->strike;
    v.superscript = f->sup;
    v.subscript = f->sub;
  }
  return v;
}

// A small button that opens the text menu `draw` below itself.
void text_menu_button(Application& app, std::string_view symbol, std::string_view tooltip, const char* id,
                      void (*draw)(Application&)) {
  if (ribbon::ribbon_button(symbol, false, translate_ui_text(tooltip))) {
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y));
    ImGui::OpenPopup(id);
  }
  if (ImGui::BeginPopup(id)) {
    draw(app);
    ImGui::EndPopup();
  }
}

// The "Aa" menu: the four case changes of the selected text.
void case_menu(Application& app) { text_menu_button(app, "Aa", "Maiuscole/minuscole", "case_menu", draw_case_menu); }

// The two rows of the font group; the actions are applied after drawing,
// in the order of the controls.
void font_group(Application& app) {
  const UiFonts& fonts = ui_fonts();
  const ribbon::CharFormatView view = current_format_view(app);
  ribbon::FontRowsContext ctx;
  ctx.english = app.english();
  ctx.sheet_active = app.sheet_active;
  ctx.translate = [](std::string_view s) { return translate_ui_text(s); };
  ctx.families = ribbon::listed_families(fonts::loaded_faces());
  const DocumentFaces& faces = document_faces();
  for (std::size_t f = 0; f < fonts::kFamilyCount; ++f) ctx.family_faces[f] = faces[f][0];
  ctx.bold = fonts.bold;
  ctx.italic = face_for(paint::FontSpec{paint::kUiFamily, false, true});
  std::vector<ribbon::FontAction> actions;
  ribbon::FontChoice chooser;
  ImGui::BeginGroup();
  ribbon::font_row(view, ctx, actions, &chooser);
  ribbon::style_row(view, ctx, actions);
  if (!app.sheet_active) {
    ImGui::SameLine();
    case_menu(app);
  }
  ImGui::EndGroup();
  app.font_chooser_rect = {chooser.min.x, chooser.min.y, chooser.max.x, chooser.max.y};
  for (const ribbon::FontAction& a : actions) apply_font_action(app, a);
}

struct SmallButton {
  std::string_view label, tooltip;
};

// --- the groups

void clipboard_group(Application& app) {
  group("Appunti", [&] {
    constexpr SmallButton kButtons[] = {{"✂", "Taglia"}, {"⎘", "Copia"}, {"📋", "Incolla"}};
    constexpr ClipboardKind kKinds[] = {ClipboardKind::Cut, ClipboardKind::Copy, ClipboardKind::Paste};
    // One row: the group keeps its controls above its caption.
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
      if (i > 0) ImGui::SameLine();
      if (ribbon::ribbon_button(kButtons[i].label, false, translate_ui_text(kButtons[i].tooltip)))
        clipboard_action(app, kKinds[i]);
    }
    ImGui::SameLine();
    const bool holding = app.format_painter || app.text_format_painter.has_value();
    if (ribbon::ribbon_button("\U0001F58C", holding,
                              translate_ui_text("Copia formato: poi seleziona le celle o il testo a cui darlo")))
      format_painter_action(app);
  });
}

void character_group(Application& app) {
  group("Carattere", [&] { font_group(app); });
}

// The four alignment buttons, 0 left to 3 justified.
void alignment_buttons(Application& app) {
  constexpr SmallButton kButtons[] = {{"⇤", "Allinea a sinistra (Ctrl+L)"},
                                      {"↔", "Centra (Ctrl+E)"},
                                      {"⇥", "Allinea a destra (Ctrl+R)"},
                                      {"☰", "Giustifica (Ctrl+J)"}};
  for (std::size_t i = 0; i < std::size(kButtons); ++i) {
    if (i > 0) ImGui::SameLine();
    if (ribbon::ribbon_button(kButtons[i].label, false, translate_ui_text(kButtons[i].tooltip)))
      ribbon_align_action(app, static_cast<uint8_t>(i));
  }
}

void paragraph_group(Application& app) {
  group("Paragrafo", [&] {
    alignment_buttons(app);
    // The text paragraphs' sort, line-spacing and border menus: at the end
    // of the two rows.
    ImGui::SameLine();
    text_menu_button(app, "↕", "Interlinea", "line_spacing_menu", draw_line_spacing_menu);
    if (ribbon::ribbon_button("•≡", false, translate_ui_text("Elenco puntato"))) app.toggle_bullet_list();
    ImGui::SameLine();
    if (ribbon::ribbon_button("1.≡", false, translate_ui_text("Elenco numerato"))) app.toggle_numbered_list();
    ImGui::SameLine();
    if (ribbon::ribbon_button("⇠", false, translate_ui_text("Riduci rientro"))) app.decrease_indent();
    ImGui::SameLine();
    if (ribbon::ribbon_button("⇢", false, translate_ui_text("Aumenta rientro"))) app.increase_indent();
    ImGui::SameLine();
    text_menu_button(app, "A↓Z", "Ordina", "paragraph_sort_menu", draw_paragraph_sort_menu);
    ImGui::SameLine();
    text_menu_button(app, "▣", "Bordi", "paragraph_border_menu", draw_paragraph_border_menu);
    ImGui::SameLine();
    if (ribbon::ribbon_button("\u00B6", app.show_formatting_marks,
                              translate_ui_text("Mostra o nasconde i segni di formattazione")))
      toggle_formatting_marks(app);
  });
}

void cell_alignment_group(Application& app) {
  group("Allineamento", [&] {
    alignment_buttons(app);
    cell_menu_button(app, "⟲", "Orientamento del testo", CellMenu::TextOrientation);
    ImGui::SameLine();
    cell_menu_button(app, "⊞ Unisci", "Unisci celle", CellMenu::Merge);
  });
}

// A small button that runs one engine command on the selected cells.
void cell_command_button(Application& app, std::string_view label, std::string_view tooltip,
                         std::string_view command) {
  if (ribbon::ribbon_button(label, false, translate_ui_text(tooltip))) app.run_on_sheet(command, JsonValue::object());
}

void cell_numbers_group(Application& app) {
  group("Numeri", [&] {
    cell_menu_button(app, "€", "Formato valuta e contabilità", CellMenu::Currency);
    ImGui::SameLine();
    cell_command_button(app, "%", "Stile percentuale", "home.percent");
    ImGui::SameLine();
    cell_command_button(app, "000", "Separatore delle migliaia", "home.comma");
    cell_command_button(app, "←.0", "Aumenta decimali", "home.increaseDecimal");
    ImGui::SameLine();
    cell_command_button(app, ".00→", "Diminuisci decimali", "home.decreaseDecimal");
  });
}

void conditional_format_button(Application& app) {
  cell_menu_button(app, "▥ Formattazione condizionale", "Barre, scale di colori e regole sulle celle selezionate",
                   CellMenu::ConditionalFormat);
}

void cell_borders_and_styles_group(Application& app) {
  group("Bordi e stili", [&] {
    cell_menu_button(app, "▣ Bordi", "Bordi delle celle selezionate", CellMenu::Borders);
    cell_menu_button(app, "▦ Stili cella", "Stili delle celle", CellMenu::CellStyles);
    conditional_format_button(app);
  });
}

// "▤ Formato": the sizes and visibility of the selected rows and columns.
void cell_size_button(Application& app) {
  if (ribbon::ribbon_button(tr("\u25A4 Formato") + " \u23F7", false,
                            tr("Altezza righe, larghezza colonne, nascondi e scopri, rinomina foglio"))) {
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y));
    ImGui::OpenPopup("cell_size_menu");
    load_cell_size_inputs(app);
  }
  if (ImGui::BeginPopup("cell_size_menu")) {
    draw_cell_size_menu(app);
    ImGui::EndPopup();
  }
}

void home_styles_group(Application& app) {
  group("Stili", [&] {
    cell_menu_button(app, "▦ Stili cella", "Stili delle celle", CellMenu::CellStyles);
    ImGui::SameLine();
    conditional_format_button(app);
    cell_size_button(app);
  });
}

void cell_cells_group(Application& app) {
  group("Celle", [&] { cell_size_button(app); });
}

// "Σ Somma ⏷": the AutoSum menu below the button, in the popup `popup`.
void autosum_button(Application& app, const char* popup) {
  const std::string sum = tr("Σ Somma") + " ⏷";
  if (ribbon::ribbon_button(sum, false, tr("Somma automatica: sotto o accanto ai numeri selezionati"))) {
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y));
    ImGui::OpenPopup(popup);
  }
  if (ImGui::BeginPopup(popup)) {
    home_autosum_menu(app);
    ImGui::EndPopup();
  }
}

// "Σ Somma", "⬇ Riempi", "⌫ Cancella" and "🔍": the same in Home and
// Tabella.
void editing_group(Application& app) {
  group("Modifica", [&] {
    autosum_button(app, "home_autosum");
    ImGui::SameLine();
    cell_menu_button(app, "⬇ Riempi", "Riempi le celle selezionate", CellMenu::Fill);
    cell_menu_button(app, "⌫ Cancella", "Cancella contenuto o formati", CellMenu::Clear);
    ImGui::SameLine();
    if (ribbon::ribbon_button("\U0001F50D", false, tr("Trova e seleziona"))) {
      ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y));
      ImGui::OpenPopup("find_menu");
    }
    if (ImGui::BeginPopup("find_menu")) {
      draw_find_menu(app);
      ImGui::EndPopup();
    }
  });
}


void file_document_group(Application& app) {
  group("Documento", [&] { draw_file_tab(app); });
}

void file_export_group(Application& app) {
  group("Esporta e stampa", [&] { draw_export_group(app); });
}

void file_einvoice_group(Application& app) {
  group("Fattura elettronica", [&] { draw_einvoice_group(app); });
}

// Dati ▸ "Recupera dati": a new external source, the selected sheet's
// source read again or changed, and every query and source rerun.
void data_sources_group(Application& app) {
  group("Recupera dati", [&] {
    if (large("Fonte esterna", app.source_open,
#ifdef _WIN32
              "Importa in un foglio nuovo una tabella o una query di SQL Server, MySQL, Oracle, Access, SQLite o di "
              "un'altra fonte ODBC",
#else
              // Access and the ODBC sources need Windows' drivers.
              "Importa in un foglio nuovo una tabella o una query di SQL Server, MySQL, Oracle o SQLite",
#endif
              [](paint::Painter& pt, const paint::Rect& box, paint::Rgba c) { ribbon::paint_table_icon(pt, box, c); }))
      open_new_source_dialog(app);
    ImGui::SameLine();
    ImGui::BeginGroup();
    const std::string sheet = app.sheet_selection ? app.sheet_selection->sheet : std::string();
    if (ribbon::ribbon_button(tr("Aggiorna fonte"), false, translate_ui_text("Rilegge i dati dalla fonte")))
      refresh_sheet_source(app, sheet, std::nullopt);
    if (ribbon::ribbon_button(tr("Proprietà fonte"), false, translate_ui_text("Cambia fonte, tabella o query")))
      open_source_settings(app, sheet, std::nullopt);
    ImGui::EndGroup();
    ImGui::SameLine();
    if (ribbon::ribbon_tile_button("⟳", tr("Aggiorna tutto"), paint::opaque(0x217346),
                                   tr("Riesegue tutte le query SQL e rilegge tutte le fonti esterne"), interface_fonts())
            .clicked)
      refresh_everything(app);
  });
}

void insert_tables_group(Application& app) {
  group("Tabelle", [&] {
    new_workbook_button(app);
    ImGui::SameLine();
    pivot_buttons(app);
    ImGui::SameLine();
    if (large("Query SQL", false,
              "Inserisce un foglio con una query SQL sui fogli del documento: ogni foglio è una tabella",
              [](paint::Painter& pt, const paint::Rect& box, paint::Rgba c) { ribbon::paint_table_icon(pt, box, c); }))
      insert_query_block(app);
    ImGui::SameLine();
    cell_menu_button(app, "▤ Tabella", "Formatta le celle selezionate come tabella, con i filtri nelle intestazioni",
                     CellMenu::TableStyles);
    ImGui::SameLine();
    slicer_button(app);
  });
}

// A large button that opens the popup `popup` below itself.
void drop_down_button(std::string_view label, std::string_view tooltip, const ribbon::IconPainter& icon,
                      const char* popup) {
  const ribbon::ButtonResponse r = ribbon::ribbon_large_button(tr(label), false, tr(tooltip), icon, interface_fonts());
  if (!r.clicked) return;
  ImGui::SetNextWindowPos(ImVec2(r.min.x, r.max.y));
  ImGui::OpenPopup(popup);
}

// Pictures, shapes and icons go into the text as figure blocks, or onto the
// sheet at the selected cell while a sheet has the focus.
void insert_illustrations_group(Application& app) {
  group("Illustrazioni", [&] {
    if (large("Immagini", false,
              "Inserisce un'immagine (PNG, JPEG, GIF, BMP) nel punto del cursore: nel testo o nella cella selezionata "
              "del foglio",
              [](paint::Painter& pt, const paint::Rect& box, paint::Rgba c) { ribbon::paint_picture_icon(pt, box, c); })) {
      if (!app.sheet_active) {
        insert_picture_in_text(app);
      } else if (!app.sheet_selection) {
        insert_object_at_selection(app, "insert.picture", JsonValue::object());
      } else if (const std::optional<std::string> path = choose_picture_path()) {
        insert_picture_on_sheet(app, *path);
      } else {
        app.tell_if_dialog_failed();
      }
    }
    ImGui::SameLine();
    drop_down_button("Forme", "Rettangoli, ovali, frecce, linee e caselle di testo, nel testo o sopra le celle",
                     [](paint::Painter& pt, const paint::Rect& box, paint::Rgba) { ribbon::paint_shapes_icon(pt, box); },
                     "shape_picker");
    ImGui::SameLine();
    drop_down_button("Icone", "Simboli e pittogrammi da mettere nel testo o nel foglio",
                     [](paint::Painter& pt, const paint::Rect& box, paint::Rgba) { ribbon::paint_tiles_icon(pt, box); },
                     "icon_picker");
    if (ImGui::BeginPopup("shape_picker")) {
      draw_shape_picker(app);
      ImGui::EndPopup();
    }
    if (ImGui::BeginPopup("icon_picker")) {
      draw_icon_picker(app);
      ImGui::EndPopup();
    }
  });
}

// Inserisci ▸ "Pagine": a new page after the last one, and a page break at
// the cursor.
void insert_pages_group(Application& app) {
  group("Pagine", [&] {
    if (ribbon::symbol_text_button("\U0001F5CB", tr("Nuova pagina"), tr("Aggiunge una pagina al documento")))
      apply_page_action(app, PageAction{PageActionKind::New, app.document.pages.size()});
    if (ribbon::symbol_text_button("\u2913", tr("Interruzione di pagina"),
                                   tr("Il testo che segue il cursore va su una nuova pagina stampata")))
      insert_block(app, doc::DocBlock{doc::PageBreak{}});
  });
}

// Layout ▸ "Dimensioni": the popup with the page's width and height and,
// below them, the standard paper sizes.
void layout_size_group(Application& app) {
  group("Dimensioni", [&] {
    const std::optional<PaperSize> paper = current_paper_size(app.page_setup);
    const std::string shown = (paper ? std::string(paper->name) : tr("Personalizzato")) + " \u23F7";
    if (ribbon::symbol_text_button("\u2B1A", shown, tr("Dimensioni della carta e della pagina"))) {
      ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y));
      ImGui::OpenPopup("page_size_popup");
    }
    if (ImGui::BeginPopup("page_size_popup")) {
      if (ImGui::BeginTable("page_size_fields", 2, ImGuiTableFlags_SizingFixedFit)) {
        draw_page_size_fields(app.page_setup, app.english());
        ImGui::EndTable();
      }
      // A smaller page cuts the margins in the same frame.
      bound_margins(app.page_setup);
      ImGui::Separator();
      draw_paper_size_menu(app.page_setup, app.english());
      ImGui::EndPopup();
    }
  });
}

// Layout ▸ "Paragrafo": indents, line spacing and borders of the paragraph
// holding the cursor.
void layout_paragraph_group(Application& app) {
  group("Paragrafo", [&] {
    if (ribbon::ribbon_button("\u21E0", false, translate_ui_text("Riduci rientro"))) app.decrease_indent();
    ImGui::SameLine();
    if (ribbon::ribbon_button("\u21E2", false, translate_ui_text("Aumenta rientro"))) app.increase_indent();
    text_menu_button(app, "\u2195", "Interlinea", "layout_spacing_menu", draw_line_spacing_menu);
    ImGui::SameLine();
    text_menu_button(app, "\u25A3", "Bordi", "layout_border_menu", draw_paragraph_border_menu);
  });
}

// Dati ▸ "Convalida": the window "Convalida dati" of the workbook's
// validation rules, its quick entries for a list and for dates, and the
// removal of the rules (and of the cells' controls).
void data_validation_group(Application& app) {
  group("Convalida", [&] {
    // The window lights the button of its kind: a list or dates their quick
    // entries, any other kind the window's own.
    const auto open_kind = [&](ValidationKind kind) { return app.validation_dialog && app.validation_dialog->kind == kind; };
    const bool open_other = app.validation_dialog && !open_kind(ValidationKind::List) && !open_kind(ValidationKind::Date);
    if (ribbon::ribbon_button(ribbon::symbol_text("\u2714", tr("Convalida dati…")), open_other,
                              tr("Quali valori accettano le celle selezionate, il messaggio che mostrano e l'avviso "
                                 "per un valore non valido")))
      open_validation_dialog(app);
    ImGui::SameLine();
    if (ribbon::ribbon_button(ribbon::symbol_text("\u25BE", tr("Elenco di valori…")), open_kind(ValidationKind::List),
                              tr("Le celle accettano solo le voci di un elenco, scelte da un menu a discesa")))
      open_validation_dialog(app, ValidationKind::List);
    if (ribbon::ribbon_button(ribbon::symbol_text("\U0001F4C5", tr("Date…")), open_kind(ValidationKind::Date),
                              tr("Le celle accettano solo date, per esempio tra due date")))
      open_validation_dialog(app, ValidationKind::Date);
    ImGui::SameLine();
    if (ribbon::ribbon_button(tr("Rimuovi convalida"), false,
                              tr("Toglie le regole di convalida e i controlli dalle celle selezionate")))
      remove_selected_validations(app);
  });
}

// Tabella ▸ "Controlli": the window that turns the selected cells into a
// drop-down list, a date picker or a spinner, and the removal of the
// controls over the selected cells.
void table_controls_group(Application& app) {
  group("Controlli", [&] {
    struct Kind {
      std::string_view symbol, label, tooltip;
      ControlDialogKind kind;
    };
    constexpr Kind kKinds[] = {
        {"\u25BE", "Elenco", "Elenco a discesa: le voci vengono da celle del foglio", ControlDialogKind::List},
        {"\U0001F4C5", "Data", "Selettore di data: un calendario nella cella", ControlDialogKind::Date},
        {"\u21D5", "Contatore", "Contatore: un numero che si cambia con ▲▼ nella cella", ControlDialogKind::Spin},
    };
    for (std::size_t i = 0; i < std::size(kKinds); ++i) {
      const Kind& k = kKinds[i];
      if (i == 1) ImGui::SameLine();
      const bool open = app.control_dialog && app.control_dialog->kind == k.kind;
      if (ribbon::ribbon_button(ribbon::symbol_text(k.symbol, tr(k.label)), open, tr(k.tooltip)))
        open_control_dialog(app, k.kind);
    }
    ImGui::SameLine();
    if (ribbon::symbol_text_button("\u2716", tr("Rimuovi"), tr("Toglie i controlli dalle celle selezionate")))
      remove_selected_cell_controls(app);
  });
}

// Formule ▸ "Calcolo e controllo": recalculation and the formulas shown in
// the cells instead of their results.
void formulas_calculation_group(Application& app) {
  group("Calcolo e controllo", [&] {
    if (ribbon::symbol_text_button("\u27F3", tr("Calcola ora"), tr("Ricalcola tutte le formule della cartella (F9)")))
      app.run_on_sheet("formulas.calculateNow", JsonValue::object());
    const Sheet* sheet = app.sheet_selection ? app.document.find_sheet(app.sheet_selection->sheet) : nullptr;
    const bool showing = sheet != nullptr && sheet->show_formulas;
    if (ribbon::ribbon_button(ribbon::symbol_text("\u0192", tr("Mostra formule")), showing,
                              tr("Mostra nelle celle le formule invece dei risultati")))
      app.run_on_sheet("formulas.showFormulas", JsonValue::object());
  });
}

// "?": the keyboard shortcuts and the About window, and its tabs of the
// program's components and legal notes.
void help_groups(Application& app) {
  group("Aiuto", [&] {
    if (ribbon::symbol_text_button("\u2328", tr("Scorciatoie da tastiera"), tr("Tutti i tasti del programma (F1)")))
      app.shortcuts_open = true;
    if (ribbon::ribbon_button(tr("Informazioni su Tavix"), app.about_open, tr("Versione, contratto e componenti")))
      app.about_open = true;
  });
  // The product's own name, not translated.
  ribbon::ribbon_group("Tavix", [&] {
    const auto about_tab = [&](std::string_view label, std::string_view tooltip, AboutTab tab) {
      if (ribbon::ribbon_button(tr(label), false, tr(tooltip))) {
        app.about.tab = tab;
        app.about_open = true;
      }
    };
    about_tab("Componenti open source", "I componenti open source contenuti nel programma e le loro licenze",
              AboutTab::Components);
    about_tab("Note legali", "Le note legali del programma", AboutTab::Legal);
  });
}

void layout_page_setup_group(Application& app) {
  group("Imposta pagina", [&] {
    if (large("Imposta pagina\u2026", app.page_setup_edit.has_value(), "Margini, orientamento e dimensioni della carta",
              [](paint::Painter& pt, const paint::Rect& box, paint::Rgba c) {
                ribbon::paint_page_icon(pt, box, c, false, 0.3f);
              }))
      open_page_setup(app);
  });
}

void layout_page_group(Application& app) {
  group("Pagina", [&] {
    struct Preset {
      std::string_view label, tooltip;
      float margin;
    };
    constexpr Preset kPresets[] = {
        {"Stretti", "Margini stretti", 48}, {"Normali", "Margini normali", 72}, {"Larghi", "Margini larghi", 110}};
    for (const Preset& p : kPresets) {
      const float fraction = p.margin / 110.0f;
      if (large(p.label, preset_marked(app.page_setup, p.margin), p.tooltip,
                [fraction](paint::Painter& pt, const paint::Rect& box, paint::Rgba c) {
                  ribbon::paint_page_icon(pt, box, c, false, fraction);
                }))
        set_page_margins(app, p.margin);
      ImGui::SameLine();
    }
    if (large("Verticale", !app.page_setup.landscape, "Pagina verticale",
              [](paint::Painter& pt, const paint::Rect& box, paint::Rgba c) {
                ribbon::paint_page_icon(pt, box, c, false, 0.55f);
              }))
      app.page_setup.landscape = false;
    ImGui::SameLine();
    if (large("Orizzontale", app.page_setup.landscape, "Pagina orizzontale",
              [](paint::Painter& pt, const paint::Rect& box, paint::Rgba c) {
                ribbon::paint_page_icon(pt, box, c, true, 0.55f);
              }))
      app.page_setup.landscape = true;
  });
}

void layout_arrangement_group(Application& app) {
  group("Disposizione del foglio", [&] {
    struct Option {
      std::string_view label, tooltip;
      doc::BlockWrap wrap;
    };
    constexpr Option kOptions[] = {
        {"In linea", "Il foglio occupa la riga; il testo sta sopra e sotto", doc::BlockWrap::Inline},
        {"Testo a destra", "Foglio a sinistra, testo a destra", doc::BlockWrap::TextRight},
        {"Testo a sinistra", "Testo a sinistra, foglio a destra", doc::BlockWrap::TextLeft},
    };
    const doc::WorkbookBlock* block = current_sheet_block(app);
    for (std::size_t i = 0; i < std::size(kOptions); ++i) {
      const Option& o = kOptions[i];
      if (i > 0) ImGui::SameLine();
      const int variant = static_cast<int>(i);
      const bool clicked =
          large(o.label, block != nullptr && block->wrap == o.wrap,
                block != nullptr ? o.tooltip : "Clic in un foglio per scegliere come sta nel testo",
                [variant](paint::Painter& pt, const paint::Rect& box, paint::Rgba c) {
                  ribbon::paint_wrap_icon(pt, box, c, variant);
                });
      if (clicked && current_sheet_block(app) != nullptr) {
        app.commit_cell_edit();
        app.snapshot_for_edit();
        current_sheet_block(app)->wrap = o.wrap;
        const std::size_t next = app.current_block + 1;
        const bool text_follows = next < app.document.blocks.size() && app.document.blocks[next].text() != nullptr;
        if (o.wrap != doc::BlockWrap::Inline && !text_follows)
          app.document.blocks.insert(app.document.blocks.begin() + static_cast<std::ptrdiff_t>(next),
                                     doc::DocBlock::paragraph(""));
      }
    }
  });
}

void view_zoom_group(Application& app) {
  group("Zoom della pagina", [&] {
    if (large("Larghezza pagina", false, "La pagina riempie la finestra",
              [](paint::Painter& pt, const paint::Rect& box, paint::Rgba c) {
                ribbon::paint_page_width_icon(pt, box, c);
              }))
      fit_page_width_zoom(app);
  });
}

// "Diru vi Divo": the opened Word document as Word lays it out, or the
// editable view; disabled while no Word document is open.
void view_word_document_group(Application& app) {
  group("Documento Word", [&] {
    const bool open = exports::lone_word_block(app.document) != nullptr;
    ImGui::BeginDisabled(!open);
    const bool clicked =
        large("Diru vi Divo", open && app.word_view_visible,
              open ? "Le pagine come le impagina Word, disegnate da Pennavelo (sola lettura)"
                   : "Per i documenti Word (.docx, .doc) aperti con File ▸ Apri",
              [](paint::Painter& pt, const paint::Rect& box, paint::Rgba c) {
                ribbon::paint_page_icon(pt, box, c, false, 0.5f);
              });
    ImGui::EndDisabled();
    if (clicked && open) {
      app.commit_cell_edit();
      app.word_view_visible = !app.word_view_visible;
      // The editor lays the document out once; the pages view shows that
      // layout, so its pages are counted from it.
      if (app.word_view_visible) {
        std::size_t pages = 0;
        if (word::ui::Editor* editor = ensure_word_editor(app, *exports::lone_word_block(app.document));
            editor != nullptr && editor->session != nullptr)
          if (const auto layout = editor->session->layout()) pages = layout->pages.size();
        app.status_text = format_ui_text("Vista «Diru vi Divo»: {} pagine.", {std::to_string(pages)});
      }
    }
  });
}

// "100%", "125%", "150%": the size of menus and buttons, kept in the
// settings. A size within 0.01 of the button's shows it as selected.
void view_interface_size_group(Application& app) {
  group("Dimensione interfaccia", [&] {
    struct Size {
      std::string_view label;
      float zoom, letter;
    };
    constexpr Size kSizes[] = {{"100%", 1.0f, 11}, {"125%", 1.25f, 15}, {"150%", 1.5f, 19}};
    for (std::size_t i = 0; i < std::size(kSizes); ++i) {
      const Size& size = kSizes[i];
      if (i > 0) ImGui::SameLine();
      const float letter = size.letter;
      if (large(size.label, interface_size_selected(app.settings.interface_zoom, size.zoom),
                "Ingrandisce menu e pulsanti",
                [letter](paint::Painter& pt, const paint::Rect& box, paint::Rgba c) {
                  ribbon::paint_letter_icon(pt, box, c, letter);
                },
                false))
        app.set_interface_zoom(size.zoom);
    }
  });
}

void view_window_group(Application& app) {
  group("Finestra", [&] {
    if (large("Barra della formula", app.show_formula_bar, "Mostra o nasconde la barra della formula",
              [](paint::Painter& pt, const paint::Rect& box, paint::Rgba c) {
                ribbon::paint_formula_box_icon(pt, box, c);
              }))
      app.show_formula_bar = !app.show_formula_bar;
  });
}

void options_language_group(Application& app) {
  group("Lingua", [&] {
    if (large("Italiano", !app.english(),
              "Etichette, menu e formule in italiano: SOMMA, SE, CERCA.VERT… con ; e la virgola decimale",
              [](paint::Painter& pt, const paint::Rect& box, paint::Rgba) { ribbon::paint_flag_icon(pt, box, 0); },
              false))
      app.set_language(FormulaLang::It);
    ImGui::SameLine();
    if (large("English", app.english(),
              "Etichette, menu e formule in inglese: SUM, IF, VLOOKUP… con , e il punto decimale",
              [](paint::Painter& pt, const paint::Rect& box, paint::Rgba) { ribbon::paint_flag_icon(pt, box, 1); },
              false))
      app.set_language(FormulaLang::En);
  });
}

constexpr std::string_view kPickACell = "Fai clic su una cella di un foglio per usare questi comandi.";

// The tabs whose commands act on cells: without a cell to act on, the hint
// stands in their place. Whether the hint was shown.
bool cell_hint_instead(const Application& app) {
  if (spreadsheet_context(app)) return false;
  hint_label(kPickACell);
  return true;
}

}  // namespace

std::vector<std::string_view> shown_ribbon_groups(const Application& app, uint8_t tab) {
  switch (static_cast<Tab>(tab)) {
    case Tab::File: return {"Documento", "Esporta e stampa", "Fattura elettronica"};
    case Tab::Home: return {"Appunti", "Carattere", "Paragrafo", "Stili", "Inserisci", "Elimina", "Modifica"};
    case Tab::Table:
      if (!spreadsheet_context(app)) return {};
      return {"Carattere", "Allineamento", "Numeri", "Bordi e stili", "Celle", "Modifica", "Controlli"};
    case Tab::Formulas: return {"Funzione", "Libreria di funzioni", "Calcolo e controllo"};
    case Tab::Insert: return {"Pagine", "Tabelle", "Word", "Illustrazioni", "Grafici", "Simboli", "Testo"};
    case Tab::Layout: return {"Pagina", "Dimensioni", "Imposta pagina", "Disposizione del foglio", "Paragrafo"};
    case Tab::Data:
      if (!spreadsheet_context(app)) return {"Recupera dati"};
      return {"Recupera dati", "Ordina e filtra", "Query e pivot", "Strumenti dati", "Analisi di simulazione",
              "Convalida"};
    case Tab::View:
      if (spreadsheet_context(app))
        return {"Documento Word", "Zoom della pagina", "Dimensione interfaccia", "Mostra nei fogli", "Finestra",
                "Revisione"};
      return {"Documento Word", "Zoom della pagina", "Dimensione interfaccia", "Finestra"};
    case Tab::Options: return {"Lingua"};
    case Tab::Help: return {"Aiuto", "Tavix"};
  }
  return {};
}

bool interface_size_selected(float zoom, float size) { return std::fabs(zoom - size) <= 0.01f; }

void set_page_margins(Application& app, float margin) { apply_margin_preset(app.page_setup, margin); }

void ribbon_target_indicator(bool sheet_active, const std::optional<ActiveSelection>& selection) {
  const bool cells = sheet_active && selection.has_value();
  const std::string lead = tr("I comandi agiscono su");
  const std::string target = tr(cells ? "\u25A6 Celle" : "\u00B6 Testo");
  const ImGuiStyle& style = ImGui::GetStyle();
  const float w = ImGui::CalcTextSize(lead.c_str()).x + style.ItemSpacing.x + ImGui::CalcTextSize(target.c_str()).x;
  const float right = ImGui::GetWindowContentRegionMax().x;
  ImGui::SameLine(std::max(ImGui::GetCursorPosX() + style.ItemSpacing.x, right - w));
  ImGui::AlignTextToFramePadding();
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x666E7A));
  ImGui::TextUnformatted(lead.c_str());
  ImGui::PopStyleColor();
  ImGui::SameLine();
  ImGui::PushStyleColor(ImGuiCol_Text, cells ? ui_color(0x217346) : ui_color(0x2B579A));
  ImGui::TextUnformatted(target.c_str());
  ImGui::PopStyleColor();
}

void ribbon_tab_content(Application& app) {
  switch (static_cast<Tab>(app.ribbon_tab)) {
    case Tab::File:
      file_document_group(app);
      file_export_group(app);
      file_einvoice_group(app);
      break;
    case Tab::Home:
      clipboard_group(app);
      character_group(app);
      paragraph_group(app);
      home_styles_group(app);
      group("Inserisci", [&] { draw_structure_buttons(app, true); });
      group("Elimina", [&] { draw_structure_buttons(app, false); });
      editing_group(app);
      break;
    case Tab::Insert:
      insert_pages_group(app);
      insert_tables_group(app);
      group("Word", [&] { insert_word_group(app); });
      insert_illustrations_group(app);
      group("Grafici", [&] { insert_charts_group(app); });
      group("Simboli", [&] { insert_symbols_group(app); });
      group("Testo", [&] { insert_text_group(app); });
      break;
    case Tab::Layout:
      layout_page_group(app);
      layout_size_group(app);
      layout_page_setup_group(app);
      layout_arrangement_group(app);
      layout_paragraph_group(app);
      break;
    case Tab::Table:
      if (cell_hint_instead(app)) break;
      character_group(app);
      cell_alignment_group(app);
      cell_numbers_group(app);
      cell_borders_and_styles_group(app);
      cell_cells_group(app);
      editing_group(app);
      table_controls_group(app);
      break;
    case Tab::Formulas:
      group("Funzione", [&] { function_group(app); });
      group("Libreria di funzioni", [&] { function_library_group(app); });
      formulas_calculation_group(app);
      break;
    case Tab::Data:
      data_sources_group(app);
      if (cell_hint_instead(app)) break;
      data_tab_groups(app);
      whatif_group(app);
      data_validation_group(app);
      break;
    case Tab::View:
      view_word_document_group(app);
      view_zoom_group(app);
      view_interface_size_group(app);
      if (spreadsheet_context(app)) view_show_in_sheets_group(app);
      view_window_group(app);
      if (spreadsheet_context(app)) view_sheet_review_group(app);
      break;
    case Tab::Options: options_language_group(app); break;
    case Tab::Help: help_groups(app); break;
  }
}

void ribbon_groups_area(Application& app) {
  // The row's height: the tallest any tab has measured, kept in the
  // toolkit's state (a child area cannot size itself to its contents). One
  // height for every tab, so that the page below does not jump when the
  // tab changes.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID("ribbon_row_height");
  const float row = storage->GetFloat(key, ribbon::kGroupMinHeight + 4);
  // The sideways bar's room, too, is the same on every tab: it is there
  // while any tab's groups, as wide as they were last drawn, are wider than
  // the area is now.
  const ImGuiID width_key = key + 0x100;
  const float area_width = ImGui::GetContentRegionAvail().x;
  bool any_wider = false;
  for (std::size_t tab = 0; tab < ribbon::kTabCount; ++tab)
    any_wider = any_wider || storage->GetFloat(width_key + static_cast<ImGuiID>(tab), 0) > area_width;
  const float bar = any_wider ? ImGui::GetStyle().ScrollbarSize : 0.0f;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::BeginChild("ribbon_groups", ImVec2(0, row + bar), false,
                    ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoBackground);
  ImGui::PopStyleVar();  // the popups of the groups keep the usual padding
  ImGui::BeginGroup();
  ribbon::draw_ribbon_content_row([&] { ribbon_tab_content(app); }, app.ribbon_tab);
  ImGui::EndGroup();
  const ImVec2 groups = ImGui::GetItemRectSize();
  storage->SetFloat(key, std::max(row, std::ceil(groups.y)));
  storage->SetFloat(width_key + static_cast<ImGuiID>(app.ribbon_tab), std::ceil(groups.x));
  ImGui::EndChild();
}

namespace {

// A letter, digit or function key pressed this frame with Ctrl or Alt held,
// as the keyboard dialog writes a shortcut ("Ctrl+Shift+K"); empty when
// there is none. The window's key codes are GLFW's: letters and digits are
// their ASCII codes, F1 to F12 run from 290.
std::string pressed_chord(const ImGuiIO& io) {
  if (!io.KeyCtrl && !io.KeyAlt) return {};
  std::string key;
  auto went_down = [&](int code) { return code < IM_ARRAYSIZE(io.KeysDown) && ImGui::IsKeyPressed(code, false); };
  for (int c = 'A'; c <= 'Z' && key.empty(); ++c)
    if (went_down(c)) key = std::string(1, char(c));
  for (int c = '0'; c <= '9' && key.empty(); ++c)
    if (went_down(c)) key = std::string(1, char(c));
  for (int f = 0; f < 12 && key.empty(); ++f)
    if (went_down(290 + f)) key = "F" + std::to_string(f + 1);
  if (key.empty()) return {};
  std::string chord;
  if (io.KeyCtrl) chord += "Ctrl+";
  if (io.KeyAlt) chord += "Alt+";
  if (io.KeyShift) chord += "Shift+";
  return chord + key;
}

word::ui::UiInput word_chrome_input(word::ui::UiMemory& memory) {
  ImGuiIO& io = ImGui::GetIO();
  word::ui::UiInput in;
  in.pointer = io.MousePos;
  in.pointer_known = ImGui::IsMousePosValid(&io.MousePos);
  in.primary_down = io.MouseDown[0];
  in.primary_pressed = io.MouseClicked[0];
  in.primary_released = io.MouseReleased[0];
  in.secondary_released = io.MouseReleased[1];
  in.time = ImGui::GetTime();
  in.frame = std::uint64_t(ImGui::GetFrameCount());
  auto pressed = [](ImGuiKey key) {
    const int index = ImGui::GetKeyIndex(key);
    return index >= 0 && ImGui::IsKeyPressed(index, false);
  };
  in.escape = pressed(ImGuiKey_Escape);
  in.enter = pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter);
  in.backspace = pressed(ImGuiKey_Backspace);
  in.tab = pressed(ImGuiKey_Tab);
  in.shift = io.KeyShift;
  in.wheel = io.MouseWheel;
  if (!io.KeyCtrl && !io.KeyShift && !io.KeyAlt) {
    in.arrow_up = pressed(ImGuiKey_UpArrow) ? 1 : 0;
    in.arrow_down = pressed(ImGuiKey_DownArrow) ? 1 : 0;
    in.home = pressed(ImGuiKey_Home);
    in.end = pressed(ImGuiKey_End);
    in.del = pressed(ImGuiKey_Delete);
  }
  // Alt pressed and let go with no other key between: key tips on or off.
  bool other = io.KeyCtrl || io.KeyShift || !io.InputQueueCharacters.empty() || io.MouseDown[0] || io.MouseDown[1];
  if (!other)
    for (int k = 0; k < IM_ARRAYSIZE(io.KeysDown); ++k) other = other || (io.KeysDown[k] && io.KeysDownDuration[k] == 0.f);
  if (io.KeyAlt && !memory.alt_alone && ImGui::GetIO().KeyMods == ImGuiKeyModFlags_Alt) memory.alt_alone = true;
  else if (other) memory.alt_alone = false;
  if (!io.KeyAlt && memory.alt_alone) {
    in.alt_tapped = true;
    memory.alt_alone = false;
  }
  for (ImWchar c : io.InputQueueCharacters)
    if (c >= 0x20 && c != 0x7F) word::append_utf8(in.typed, char32_t(c));
  in.chord = pressed_chord(io);
  return in;
}

// A window the toolkit sees over `r`, so the pointer over one of the
// editor's menus or dialogs reaches nothing beneath it.
void block_pointer(const char* id, const word::ui::Rect& r) {
  ImGui::SetNextWindowPos(r.min);
  ImGui::SetNextWindowSize(ImVec2(r.max.x - r.min.x, r.max.y - r.min.y));
  ImGui::Begin(id, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove);
  ImGui::End();
}

// The editor's ribbon in the ribbon strip while its Word block holds the
// focus; its menus, hints and dialog above everything else of the window.
void draw_word_ribbon(word::ui::Editor& editor, bool prompt_waits) {
  word::ui::UiMemory& memory = editor.chrome;
  // A dialog, pane or File page that closed takes its field's hold on the
  // keyboard with it (the Print page's range kept every typed letter).
  const bool surface = editor.dialog || editor.file_browser || editor.backstage_open || editor.more_colors ||
                       editor.restrict_editing_pane;
  if (std::exchange(memory.fields_surface_open, surface) && !surface) memory.focused_field.clear();
  // Under a window's prompt the chrome sees no pointer and no key: its
  // tooltips, key tips and fields stay as they are, and what is typed is
  // the prompt's.
  word::ui::UiInput input;
  if (prompt_waits) {
    input.time = ImGui::GetTime();
    input.frame = std::uint64_t(ImGui::GetFrameCount());
  } else {
    input = word_chrome_input(memory);
  }
  // Letters typed into the editor's fields bring the interface faces they
  // need, as the page's do (the window builds its fonts again for them).
  if (word::ui::chrome_has_keys(editor)) {
    (void)word::ui::add_interface_fallbacks_for(input.typed);
    memory.keys_taken = input.frame;
  }
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.f);
  // Focus mode and full screen show no ribbon; the editor's menus, panes
  // and dialogs are still drawn.
  const bool immersive = (editor.session->view().focus_mode || editor.session->view().full_screen) && !editor.backstage_open;
  paint::DrawListPainter measure_text(ImGui::GetForegroundDrawList());
  const float height = immersive ? 0 : word::ui::editor_ribbon_height(editor, measure_text);
  ImGui::Dummy(ImVec2(width, height));
  if (memory.last_menu) block_pointer("##word-menu", *memory.last_menu);
  if (editor.mini_toolbar.last_rect) block_pointer("##word-mini", *editor.mini_toolbar.last_rect);
  if (editor.session->view().read_mode && editor.canvas.canvas_rect) {
    const word::ui::Box& c = *editor.canvas.canvas_rect;
    block_pointer("##word-read-bar", {{c.x1 - 260, c.y1 - 38}, {c.x1 - 10, c.y1 - 6}});
  }
  if (editor.canvas.canvas_rect) {
    const word::ui::Box& c = *editor.canvas.canvas_rect;
    paint::DrawListPainter measure(ImGui::GetForegroundDrawList());
    if (auto bar = word::ui::ink_replay_bar_rect(editor, measure, {{c.x0, c.y0}, {c.x1, c.y1}}))
      block_pointer("##word-ink-replay", *bar);
  }
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const word::ui::Rect screen{vp->Pos, {vp->Pos.x + vp->Size.x, vp->Pos.y + vp->Size.y}};
  if (editor.dialog || editor.file_browser || editor.backstage_open || editor.more_colors)
    block_pointer("##word-dialog", {{screen.min.x, at.y + height}, screen.max});
  // An Escape that finds key tips, a dialog or prompt, or a menu open is
  // theirs: the page behind and the block see none of it.
  if (input.escape && (memory.keytip_phase != 0 || editor.dialog || editor.file_browser || editor.more_colors ||
                       !memory.open_menu.empty() || editor.canvas.menu_open))
    memory.escape_taken = input.frame;
  paint::DrawListPainter painter(ImGui::GetForegroundDrawList());
  word::ui::Ui ui(painter, input, memory);
  ui.clipboard = editor.host.clipboard;
  ui.occluder = memory.last_menu;
  if (!immersive) word::ui::draw_editor_ribbon(ui, editor, {at, {at.x + width, at.y + height}});
  if (editor.backstage_open) word::ui::draw_backstage(ui, editor, {{screen.min.x, at.y + height}, screen.max});
  // The mini toolbar beside a selection, over the canvas it belongs to.
  if (editor.canvas.canvas_rect) {
    const word::ui::Box& c = *editor.canvas.canvas_rect;
    const word::ui::Rect canvas{{c.x0, c.y0}, {c.x1, c.y1}};
    word::ui::ToolbarPress press;
    press.pressed = input.primary_pressed;
    if (input.pointer_known) press.at = input.pointer;
    press.on_background = !(memory.last_menu && word::ui::contains(*memory.last_menu, input.pointer)) &&
                          !(editor.mini_toolbar.last_rect && word::ui::contains(*editor.mini_toolbar.last_rect, input.pointer)) &&
                          !editor.dialog;
    word::ui::update_mini_toolbar_dismissal(editor, press, canvas);
    // Never over a prompt.
    if (prompt_waits)
      editor.mini_toolbar.last_rect.reset();
    else
      word::ui::show_mini_toolbar(ui, editor, canvas);
    if (editor.session->view().read_mode) word::ui::read_mode_page_bar(ui, editor, canvas);
    word::ui::show_ink_replay_bar(ui, editor, canvas);
  }
  word::ui::draw_canvas_context_menu(ui, editor);
  // The panes beside the canvas, in the columns the canvas left them.
  word::ui::draw_editor_panes(ui, editor);
  if (editor.dialog || editor.file_browser) word::ui::draw_dialog(ui, editor, screen);
  if (editor.more_colors) word::ui::draw_more_colors(ui, editor, screen);
  ui.end_frame();
  memory.last_menu = ui.menu_rect;
  // Letters typed for key tips or into a dialog's field go nowhere else
  // (a prompt's letters are the prompt's, drawn after this).
  if (!prompt_waits && (memory.keytip_phase != 0 || editor.dialog || editor.more_colors || !memory.focused_field.empty() ||
      editor.panes.search_focus))
    ImGui::GetIO().InputQueueCharacters.resize(0);
  // A preview waiting for the next frame's budget, or a list laid out
  // again at its new size, asks for that frame.
  if (editor.font_previews.wants_frame) {
    editor.font_previews.wants_frame = false;
    if (editor.host.wake) editor.host.wake();
  }
}

}  // namespace

void draw_ribbon(Application& app, word::ui::Editor* word) {
  if (word != nullptr) {
    draw_word_ribbon(*word, prompt_holds_keys(app));
    return;
  }
  const UiFonts& fonts = ui_fonts();
  ribbon::TabStripStyle style;
  style.regular = fonts.body;
  ImFont* segoe_bold = document_faces()[5][1];
  style.bold = segoe_bold != nullptr ? segoe_bold : fonts.bold;
  style.translate = [](std::string_view s) { return translate_ui_text(s); };
  style.spreadsheet_hint = translate_ui_text("Comandi dei fogli di calcolo: si applicano alle celle selezionate");
  if (app.ribbon_tab >= ribbon::kTabCount) app.ribbon_tab = kHomeTab;
  ribbon::draw_ribbon_tabs(style, spreadsheet_context(app), app.ribbon_tab);
  ribbon_target_indicator(app.sheet_active, app.sheet_selection);
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, ImGui::GetCursorScreenPos().y + 4));
  ribbon_groups_area(app);
}

}  // namespace tavix
