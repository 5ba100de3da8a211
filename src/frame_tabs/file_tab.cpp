/*
 * Draws the document, export and electronic-invoice buttons of the ribbon and turns a click into a
 * call on the Application. Labels and hints stand in Italian in the code and are translated as
 * they are drawn, so a change of language needs no rebuilt table. Menu buttons hand a draw
 * function to group_menu_button, which runs it while the popup is open. The export and invoice
 * groups keep the click in a local variable and act on it once the ImGui group is closed; the New,
 * Open and Save buttons act where they are drawn.
 */
#include "src/frame_tabs/file_tab.h"

#include <filesystem>
#include <string>

#include <imgui.h>

#include "src/app/app.h"
#include "src/export/docx.h"
#include "src/shell/look.h"
#include "src/ribbon/kit.h"
#include "src/app/translate.h"

namespace tavix {

namespace {


// Table order is drawing order. The two optional flags are second_row and word_only, in that
// order. draw_export_group breaks the row each time second_row changes, so entries of one row have
// to stay next to each other.
constexpr ExportEntry kExports[] = {
    {"Word", "Tutto il documento come documento di Word (.docx)", "docx"},
    {"Word, questa pagina", "Solo la pagina attiva come documento di Word (.docx)", "docx-page"},
    {"Pagina web", "Il documento come pagina web (.html), che si apre anche con Word", "html"},
    {"RTF", "Il documento di Word come documento RTF (.rtf)", "rtf", false, true},
    {"Documento ODT", "Il documento di Word come documento OpenDocument (.odt)", "odt", false, true},
    {"ODT piatto", "Il documento di Word come documento OpenDocument piatto, in un solo file XML (.fodt)", "fodt", false, true},
    {"Markdown", "Il documento di Word come testo Markdown (.md)", "md", false, true},
    {"LaTeX", "Il documento di Word come sorgente LaTeX (.tex)", "tex", false, true},
    {"Testo", "Il documento di Word come testo semplice (.txt)", "txt", false, true},
    {"Stampa", "Stampa il documento dal browser (Ctrl+P)", ""},
    {"Excel", "I fogli del documento come cartella di Excel (.xlsx)", "xlsx", true},
    {"PDF", "Il documento in PDF, pagina per pagina", "pdf", true},
    {"CSV", "I dati dei fogli come testo CSV (.csv)", "csv", true},
};

constexpr std::string_view kWordPdfTooltip = "Il documento di Word in PDF, pagina per pagina come lo impagina Word";

// ImGui reads the result as a C string, so the translated text must end in a zero byte and outlive
// the call it is passed to.
const char* translated(std::string_view italian) { return translate_ui_text(italian).data(); }

// The last part of the path: "/dati/Conti.xlsx" is listed as "Conti.xlsx". A path ending in a
// separator has no last part and is shown whole.
std::string shown_name(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return doc::make_well_formed(name.empty() ? path : name);
}

// A ribbon button of the group; true when clicked.
bool group_button(std::string_view italian, std::string_view hint) {
  const bool clicked = ImGui::Button(translated(italian), ImVec2(0, 26));
  // The hint goes through "%s" because SetTooltip takes a format; a percent sign in a translation
  // would otherwise be read as a conversion.
  if (!hint.empty() && ImGui::IsItemHovered() && tooltip_due()) ImGui::SetTooltip("%s", translated(hint));
  return clicked;
}

}  // namespace

std::span<const ExampleEntry> example_entries() { return examples::example_entries(); }

std::span<const ExportEntry> export_entries() { return kExports; }

void choose_export_entry(Application& app, const ExportEntry& entry) {
  // An empty kind is the mark of Print; any other kind is passed on as the table spells it.
  if (entry.kind.empty()) {
    app.print_document();
  } else {
    app.export_document(entry.kind);
  }
}

void choose_example(Application& app, uint8_t kind) { app.request_file_action(PendingAction::example(kind)); }

void choose_open_other(Application& app) { app.request_file_action(PendingAction{PendingKind::Open}); }

void clear_recent_files(Application& app) {
  app.settings.recent.clear();
  app.write_settings();
}

void recent_files_list(Application& app) {
  // A click only records the choice: opening rewrites the list being drawn.
  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < app.settings.recent.size(); ++i) {
    const std::string& path = app.settings.recent[i];
    // Two recent files can share a name in different folders, and Selectable makes its ID from the
    // label. The index keeps them apart, and the tooltip shows which folder is meant.
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::Selectable(shown_name(path).c_str())) chosen = i;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", doc::make_well_formed(path).c_str());
    ImGui::PopID();
  }
  ImGui::Separator();
  const bool clear = ImGui::Selectable(translated("Svuota l'elenco"));
  if (chosen) {
    // The choice is handed over as a position in the recent list, not as a path, so the list must
    // not be reordered between the loop and this call.
    app.request_file_action(PendingAction::open_recent(*chosen));
    ImGui::CloseCurrentPopup();
  } else if (clear) {
    clear_recent_files(app);
  }
}

void recent_files_section(Application& app) {
  const UiFonts& fonts = ui_fonts();
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x2B579A));
  at_font_size(18, [] { ImGui::TextUnformatted("\U0001F558"); });
  ImGui::PopStyleColor();
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x1F242B));
  // Without a bold font the heading keeps the current one; the pop below tests the same condition,
  // or the font stack would be left unbalanced.
  if (fonts.bold != nullptr) ImGui::PushFont(fonts.bold);
  at_font_size(16, [] { ImGui::TextUnformatted(translated("File recenti")); });
  if (fonts.bold != nullptr) ImGui::PopFont();
  ImGui::PopStyleColor();
  recent_files_list(app);
}

void open_section(Application& app) {
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x2B579A));
  const bool clicked = ImGui::Button(translated("🗁  Apri altro file…"));
  ImGui::PopStyleColor();
  if (clicked) {
    ImGui::CloseCurrentPopup();
    choose_open_other(app);
  }
  recent_files_list(app);
}

void file_area(Application& app) {
  ImGui::BeginGroup();
  recent_files_section(app);
  ImGui::EndGroup();
  ImGui::SameLine(0, 24);
  ImGui::BeginGroup();
  // Both halves draw recent_files_list in one window, with the same indices and the same "Svuota
  // l'elenco" label. This ID level keeps the second set of entries from clashing with the first.
  ImGui::PushID("open");
  open_section(app);
  ImGui::PopID();
  ImGui::EndGroup();
}

void draw_examples_menu(Application& app) {
  ImGui::Dummy(ImVec2(380, 0));  // the menu's least width
  for (const ExampleEntry& e : example_entries()) {
    // The ID comes from the kind, not from the translated title, so it is the same in every
    // language: kind 3 gives "example3".
    const std::string id = "example" + std::to_string(static_cast<int>(e.kind));
    if (ribbon::choice_button(id.c_str(), translate_ui_text(e.title), translate_ui_text(e.description),
                              interface_fonts())) {
      ImGui::CloseCurrentPopup();
      choose_example(app, e.kind);
    }
  }
}

namespace {

// A ribbon button of the group that opens the popup `id`, whose content
// `draw` draws while it is open.
void group_menu_button(std::string_view italian, std::string_view hint, const char* id, Application& app,
                       void (*draw)(Application&)) {
  // OpenPopup and BeginPopup have to run at the same ID level to mean the same popup. EndPopup
  // belongs inside the condition, since it may be called only after BeginPopup returned true.
  if (group_button(italian, hint)) ImGui::OpenPopup(id);
  if (ImGui::BeginPopup(id)) {
    draw(app);
    ImGui::EndPopup();
  }
}

}  // namespace

void draw_file_tab(Application& app) {
  ImGui::BeginGroup();
  if (group_button("Nuovo", "Nuovo documento (Ctrl+N)")) app.request_file_action(PendingAction{PendingKind::New});
  ImGui::SameLine();
  if (group_button("Apri", "Apri un documento, un file di Word o di Excel (Ctrl+O)"))
    app.request_file_action(PendingAction{PendingKind::Open});
  ImGui::SameLine();
  if (group_button("Apri come documento", "Una cartella di Excel o di Calc aperta come documento: i fogli come tabelle"))
    app.request_file_action(PendingAction{PendingKind::OpenAsDocument});
  ImGui::SameLine();
  group_menu_button("Recenti ⏷", "File recenti", "file_area", app, file_area);
  ImGui::SameLine();
  if (group_button("Salva", "Salva (Ctrl+S)")) {
    // The cell entry still being typed is committed first, so that the saved document contains it.
    app.commit_cell_edit();
    app.save();
  }
  ImGui::SameLine();
  if (group_button("Salva con nome", "Salva con nome")) {
    app.commit_cell_edit();
    app.save_as();
  }
  ImGui::SameLine();
  group_menu_button("Esempi ⏷", "Documenti di esempio pronti da provare", "examples", app, draw_examples_menu);
  ImGui::EndGroup();
}

void draw_export_group(Application& app) {
  // A click is run after the group is drawn: the dialog blocks the frame.
  const ExportEntry* chosen = nullptr;
  ImGui::BeginGroup();
  bool first_of_row = true, second_row = false;
  // One test decides both which entries appear and which tooltip PDF gets.
  const bool word_document = exports::lone_word_block(app.document) != nullptr;
  for (const ExportEntry& e : kExports) {
    if (e.word_only && !word_document) continue;
    // ImGui starts a new line unless SameLine is called. Without a Word document, Word, the page,
    // the web page and Print share a line; Excel then flips second_row, skips SameLine and opens
    // the next one.
    if (e.second_row != second_row) {
      second_row = e.second_row;
      first_of_row = true;
    }
    if (!first_of_row) ImGui::SameLine();
    first_of_row = false;
    // A Word document's PDF is its pages, not its (absent) sheets.
    const bool word_pdf = e.kind == "pdf" && word_document;
    if (group_button(e.label, word_pdf ? kWordPdfTooltip : e.tooltip)) chosen = &e;
  }
  ImGui::EndGroup();
  if (chosen != nullptr) choose_export_entry(app, *chosen);
}

void draw_einvoice_group(Application& app) {
  // As above, the dialogs run after the group is drawn.
  enum class Chosen { None, Create, Import } chosen = Chosen::None;
  ImGui::BeginGroup();
  if (group_button("Crea XML", "Crea il file XML FatturaPA della fattura nei fogli DatiFattura e Righe"))
    chosen = Chosen::Create;
  ImGui::SameLine();
  if (group_button("Importa ricevute", "Importa le fatture ricevute da file XML, P7M o ZIP nella pagina «Fatture ricevute»"))
    chosen = Chosen::Import;
  ImGui::SameLine();
  // This sets a flag and blocks nothing, so it need not wait for the end of the group as the other
  // two do.
  if (group_button("📨 PEC", "Scarica le fatture ricevute dalla casella PEC")) app.pec_open = true;
  ImGui::EndGroup();
  if (chosen == Chosen::Create) app.create_einvoice();
  if (chosen == Chosen::Import) app.import_received_invoices();
}

}  // namespace tavix
