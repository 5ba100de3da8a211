// The text-import window: what File ▸ Apri of a CSV or TSV file and
// Inserisci ▸ Da testo/CSV show before they read the file.
#include "src/frame_tabs/text_import_window.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>

#include "sheet/xlsx/open_messages.h"
#include "src/app/interface_csv.h"
#include "src/app/translate.h"
#include "src/frame_actions/block_actions.h"
#include "src/frame_tabs/detail/insert_tab.h"
#include "src/grid/draw.h"
#include "src/shell/look.h"

namespace tavix {

namespace {

// The preview reads at most this much of the file, cut at a line end, so a
// large file costs nothing while the user changes the choice.
constexpr std::size_t kPreviewBytes = 64 * 1024;

struct Separator {
  const char* label;  // Italian, translated when shown
  uint8_t delimiter;
};
// A position in this array is the index the separator combo works with, and a delimiter of 0
// stands for the automatic choice. Keep "Automatico" first: text_import_window starts its search
// at index 0, so a delimiter that is not listed here shows as that entry.
constexpr std::array<Separator, 5> kSeparators{{
    {"Automatico", 0}, {"Punto e virgola (;)", ';'}, {"Virgola (,)", ','}, {"Tabulazione", '\t'}, {"Spazio", ' '},
}};
constexpr std::array<const char*, 2> kNumberForms{{
    "Italiano: 1.234,56 e date giorno/mese (02/03/2027)",
    "Inglese: 1,234.56 e date mese/giorno (3/2/2027)",
}};
// The order has to follow the numeric values of TextEncoding, because the window casts the enum to
// the combo's index and back.
constexpr std::array<const char*, 3> kEncodings{{"Automatica", "UTF-8", "Windows-1252 (Latin-1)"}};

// The search for a line end runs backwards from offset 65536: if the nearest one is at 65500, the
// preview gets 65501 bytes, the line end included. With no line end in that stretch the text is
// cut at exactly 65536 bytes, even inside a line.
std::string_view preview_part(std::string_view bytes) {
  if (bytes.size() <= kPreviewBytes) return bytes;
  const std::size_t end = bytes.rfind('\n', kPreviewBytes);
  return bytes.substr(0, end == std::string_view::npos ? kPreviewBytes : end + 1);
}

// One combo over Italian labels; true when the choice changed.
template <std::size_t N>
bool choice_combo(const char* id, const char* label, const std::array<const char*, N>& labels, int& index) {
  ImGui::TextUnformatted(translate_ui_text(label));
  ImGui::SameLine(150);
  ImGui::SetNextItemWidth(360);
  bool changed = false;
  if (ImGui::BeginCombo(id, translate_ui_text(labels[static_cast<std::size_t>(index)]))) {
    for (std::size_t i = 0; i < N; ++i) {
      if (ImGui::Selectable(translate_ui_text(labels[i]), static_cast<int>(i) == index)) {
        // Compared before index is overwritten, so picking the entry that is already chosen
        // reports no change.
        changed = static_cast<int>(i) != index;
        index = static_cast<int>(i);
      }
    }
    ImGui::EndCombo();
  }
  return changed;
}

}  // namespace

// Reads the cut text into a temporary workbook and copies the cells out as strings, so the result
// does not depend on that workbook. A failed read fills only error and leaves rows and warnings
// empty.
TextImportPreview text_import_preview(std::string_view bytes, const TextImportChoice& choice, bool italian_ui,
                                      uint32_t rows, uint32_t cols) {
  TextImportPreview out;
  std::expected<CsvImport, SpreadsheetFileError> read = import_chosen_text(preview_part(bytes), choice);
  if (!read) {
    out.error = text_import_error_text(read.error());
    return out;
  }
  // Taken before the check for an empty sheet, so that a text giving no cells still shows its
  // warnings.
  out.warnings = read->warnings;
  const Workbook& book = read->workbook;
  const Sheet& sheet = *book.sheets[0];
  const std::optional<RangeRef> used = sheet.used_range();
  if (!used) return out;
  // The used range ends on an inclusive index, so rows and cols must be at least 1. With rows = 8
  // the last index is at most 7, and a sheet used down to index 2 gives 3 lines. Counting starts
  // at 0 even when the first rows are empty.
  const uint32_t last_row = std::min(used->end.row, rows - 1);
  const uint32_t last_col = std::min(used->end.col, cols - 1);
  for (uint32_t r = 0; r <= last_row; ++r) {
    std::vector<std::string>& line = out.rows.emplace_back();
    for (uint32_t c = 0; c <= last_col; ++c) {
      const Style& style = book.styles->get(sheet.style_id_at(r, c));
      line.push_back(grid::interface_cell_text(book, sheet, r, c, style, italian_ui));
    }
  }
  return out;
}

void confirm_text_import(Application& app) {
  if (!app.text_import) return;
  if (!app.text_import->insert) {
    app.open_text_import();
    return;
  }
  // The choice and the bytes are moved out and the dialog's state is cleared before the import
  // runs; text_import_window takes the cleared state as its sign to close the popup.
  const Application::TextImport taken = std::move(*app.text_import);
  app.text_import.reset();
  // No workbook selected: the import gets a workbook block of its own at
  // the caret, which shows only the imported sheet.
  std::optional<std::string> placeholder;
  if (!app.sheet_selection) {
    if (!insert_workbook_block(app) || !app.sheet_selection) return;
    placeholder = app.sheet_selection->sheet;
  }
  const std::string status_before = app.status_text;
  import_text_file(app, taken.path, taken.choice, taken.bytes);
  // The placeholder sheet is removed only when the import has moved the selection to another
  // sheet; otherwise it stays. The import's message is kept aside and written back, so that it is
  // what the status bar shows after the removal.
  if (placeholder && app.sheet_selection && app.sheet_selection->sheet != *placeholder) {
    const std::string said = app.status_text;
    if (app.document.remove_sheet_view(*placeholder)) app.status_text = said;
  }
}

void text_import_window(Application& app) {
  if (!app.text_import) return;
  Application::TextImport& dialog = *app.text_import;
  if (!begin_centred_prompt("text_import")) return;
  prompt_title_and_text(translate_ui_text("Importa testo"),
                        format_ui_text("Come leggere {p}: separatore, numeri e date, codifica.", {dialog.path}).c_str(),
                        560);
  TextImportChoice& choice = dialog.choice;
  int separator = 0;
  for (std::size_t i = 0; i < kSeparators.size(); ++i)
    if (kSeparators[i].delimiter == choice.delimiter) separator = static_cast<int>(i);
  std::array<const char*, kSeparators.size()> separator_labels{};
  for (std::size_t i = 0; i < kSeparators.size(); ++i) separator_labels[i] = kSeparators[i].label;
  if (choice_combo("##text_import_separator", "Separatore", separator_labels, separator))
    choice.delimiter = kSeparators[static_cast<std::size_t>(separator)].delimiter;
  int numbers = choice.italian ? 0 : 1;
  if (choice_combo("##text_import_numbers", "Numeri e date", kNumberForms, numbers)) choice.italian = numbers == 0;
  int encoding = static_cast<int>(choice.encoding);
  if (choice_combo("##text_import_encoding", "Codifica", kEncodings, encoding))
    choice.encoding = static_cast<TextEncoding>(encoding);

  ImGui::Spacing();
  ImGui::TextUnformatted(translate_ui_text("Anteprima"));
  // Read again only when the choice or the file changes, not every frame.
  static std::string seen_path;
  static TextImportChoice seen_choice;
  static TextImportPreview preview;
  // The statics outlive the dialog, so a reopened window reads again even for the same path and
  // choice: its bytes may differ from the ones last previewed.
  if (ImGui::IsWindowAppearing() || seen_path != dialog.path || !(seen_choice == choice)) {
    preview = text_import_preview(dialog.bytes, choice, !app.english());
    seen_path = dialog.path;
    seen_choice = choice;
  }
  if (!preview.error.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0xB0, 0x20, 0x20, 0xFF));
    ImGui::TextWrapped("%s", preview.error.c_str());
    ImGui::PopStyleColor();
  } else if (!preview.rows.empty()) {
    // The preview gives its rows the same number of cells, so the first row's size serves for the
    // whole table.
    const int columns = static_cast<int>(preview.rows.front().size());
    const ImGuiTableFlags flags = ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollX |
                                  ImGuiTableFlags_SizingFixedFit;
    if (ImGui::BeginTable("text_import_preview", columns, flags, ImVec2(560, 190))) {
      for (const std::vector<std::string>& row : preview.rows) {
        ImGui::TableNextRow();
        for (const std::string& cell : row) {
          ImGui::TableNextColumn();
          ImGui::TextUnformatted(cell.c_str());
        }
      }
      ImGui::EndTable();
    }
  }
  // A file with lines in another encoding is never read silently.
  for (const std::string& warning : preview.warnings) ImGui::TextWrapped("%s", warning.c_str());

  ImGui::Spacing();
  const bool go = ImGui::Button(translate_ui_text(dialog.insert ? "Importa" : "Apri"));
  ImGui::SameLine();
  const bool cancel = ImGui::Button(translate_ui_text("Annulla")) || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
  if (go) {
    confirm_text_import(app);
  } else if (cancel) {
    app.text_import.reset();
  }
  // Either button may have cleared app.text_import above, and then dialog and choice refer to an
  // object that is gone: do not use them from here on. EndPopup still has to run, since the popup
  // was begun.
  if (!app.text_import) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

}  // namespace tavix
