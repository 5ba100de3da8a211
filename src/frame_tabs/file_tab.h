// The File tab's document commands: New, Open, Save, the recent files with
// the entry that opens another file, and the examples menu.
//
// Every choice that replaces the document goes through the file actions
// (Application::request_file_action and the pending action), so unsaved
// changes are offered for saving first. The drawing routines need a current
// ImGui frame; the tables and decisions do not.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "src/esempi/esempi.h"

namespace tavix {

class Application;

// One button of the File tab's "Esporta e stampa" group, in group order.
struct ExportEntry {
  std::string_view label;    // Italian, translated when shown
  std::string_view tooltip;  // Italian, translated when shown
  std::string_view kind;     // the export kind; empty for Print
  bool second_row = false;   // the workbook formats stand under the others
  bool word_only = false;    // shown only for a Word document
};
std::span<const ExportEntry> export_entries();

// A click on an entry: the export of its kind, or Print.
void choose_export_entry(Application& app, const ExportEntry& entry);

// One entry of the examples menu (File ▸ Esempi), in menu order.
using ExampleEntry = examples::ExampleEntry;
std::span<const ExampleEntry> example_entries();

// A choice of the examples menu: with unsaved changes the example waits
// behind the save prompt (replacing any action already waiting); otherwise
// it opens at once.
void choose_example(Application& app, uint8_t kind);

// A click on "🗁  Apri altro file…": with unsaved changes Open waits behind
// the save prompt instead of the dialog showing; otherwise the open dialog
// shows at once.
void choose_open_other(Application& app);

// "Svuota l'elenco": the recent-files list emptied and the settings written.
void clear_recent_files(Application& app);

// --- drawing

// The recent files as entries (a click opens one), then "Svuota l'elenco".
void recent_files_list(Application& app);
// "🕘" and "File recenti" above the list.
void recent_files_section(Application& app);
// "🗁  Apri altro file…" above the list; a click closes the menu it is in.
void open_section(Application& app);
// The recent-files section and the open section, each in an area of its own.
void file_area(Application& app);
// The examples, each a title with its description under it; a choice
// closes the menu.
void draw_examples_menu(Application& app);
// The controls of the File tab's "Documento" group: Nuovo, Apri, Salva,
// the recent files and the examples, as one row (the ribbon captions it).
void draw_file_tab(Application& app);
// The controls of the "Esporta e stampa" group: the document and page as
// Word, the web page and Print on the first row, the workbook formats on
// the second.
void draw_export_group(Application& app);

// The "Fattura elettronica" group: "Crea XML", "Importa ricevute" and
// "📨 PEC", which opens the certified-mail window.
void draw_einvoice_group(Application& app);

}  // namespace tavix
