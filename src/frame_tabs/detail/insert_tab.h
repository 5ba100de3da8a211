// The Inserisci tab on sheets: tables, charts (recommended and by family),
// sparklines, pictures, shapes, icons, text boxes, links, symbols, the
// date and time, checkboxes and the text/CSV import. Every button runs one
// command of the spreadsheet engine on the selected cells as one undo step
// of the application; what the engine refuses is shown on the status line
// in the interface language, and the document is left as it was.
//
// The operations need no window; the drawing needs a current ImGui frame
// inside the ribbon. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/app/app.h"
#include "src/app/interface_csv.h"
#include "src/frame_actions/block_actions.h"

namespace tavix {

// The size a new chart is made with, in points.
inline constexpr float kNewChartWidth = 480, kNewChartHeight = 288;

// The "at" of a new chart: two rows below the data, in its first column,
// and further down past any cell that holds something where the chart
// would stand; a single cell stands for the block around it, and an empty
// cell alone gives none (the engine then places the chart beside the
// active cell).
std::optional<CellRef> chart_place(const Application& app);

// The cell of a pivot report that holds the selection's active cell, as
// the sheet-qualified reference a pivot chart is bound by ("'Pivot 1'!B4"),
// or none.
std::optional<std::string> pivot_of_selection(Application& app);
// A chart of `type` and `subtype` over the selected data, 480 x 288, below
// it; on a pivot's sheet a pivot chart of that pivot, beside its report. A
// new chart keeping the engine's default title is titled "Titolo del
// grafico" (translated).
void insert_chart(Application& app, std::string_view type, std::string_view subtype);

// A sparkline of `type` ("line", "column", "winLoss") for the selected
// cells, in the cell right of the selection's first row.
void insert_sparkline(Application& app, std::string_view type);

// A picture file at the selected cell, at most 480 wide (its pixel size read
// from the file's header; left to the engine when unreadable).
void insert_picture_on_sheet(Application& app, const std::string& path);

// A text or CSV file imported into a new sheet as a table, shown as a new
// tab of the workbook block that holds the selected cells; with `choice`
// the fields are read as the text-import window chose.
void import_text_file(Application& app, const std::string& path,
                      const std::optional<TextImportChoice>& choice = std::nullopt, std::string_view bytes = {});


// A link in the selected cell while a sheet has the selection; otherwise the
// address goes into the focused paragraph at its caret (as
// `insert_text_at_cursor`, which says so when no paragraph has the caret).
void insert_link(Application& app, std::string_view target);
// Whether Collegamento puts its link on a cell: the grid holds the keyboard
// and a cell is selected. With the caret in the text it inserts nothing and
// says why; its tooltip says which.
bool link_goes_to_cell(const Application& app);
std::string link_tooltip(const Application& app);

// Text at the cursor: into the entry of the cell being edited, else the
// selected cell's text (through the engine), else the focused paragraph at
// its caret; otherwise "Fai clic nel testo dove vuoi inserire.".
void insert_text_at_cursor(Application& app, std::string_view text);

// The symbols of the symbol menu, shown in three rows of eight.
inline constexpr std::size_t kSymbolsPerRow = 8;
std::span<const std::string_view> symbol_menu_symbols();

// Italian local date and time (CET, CEST from the last Sunday of March to
// the last Sunday of October, changing at 01:00 UTC) of `seconds` since
// 1970 UTC.
struct LocalTime {
  int64_t year = 1970;
  int month = 1, day = 1, hour = 0, minute = 0;
  bool operator==(const LocalTime&) const = default;
};
LocalTime local_time_italy(int64_t seconds);

// A number as Italian text: rounded to two decimals, trailing zeros and a
// bare point dropped, thousands grouped with "." and the decimals after ","
// (1234.5 gives "1.234,5", 2.999 gives "3", -1234567.891 "-1.234.567,89").
std::string italian_number_text(double value);

// The four texts of the date and time menu: 05/03/2026, 5 marzo 2026,
// 05/03/2026 09:07, 09:07.
std::array<std::string, 4> date_time_texts(const LocalTime& t);

// One entry of a chart family's menu: the words `insert.chart` reads and
// the Italian label.
struct ChartVariantEntry {
  std::string_view chart_type;
  std::string_view subtype;
  std::string_view label;
};

// A family tile of the Grafici group: its tooltip and menu title, the
// thumbnail's chart type, and its entries.
struct ChartFamily {
  std::string_view title;
  std::string_view icon_type;
  std::span<const ChartVariantEntry> variants;
};
std::span<const ChartFamily> chart_families();
// The Italian title of a recommended chart: the label its family's menu
// gives the same type and subtype (columns and bars without a subtype are
// the clustered ones), else the engine's own label.
std::string_view chart_suggestion_title(std::string_view type, std::string_view subtype, std::string_view label);
// The recommended charts stand three to a row: the tile at position `i`
// (from 0) ends its row when i is 2, 5, 8, …
bool chart_tile_ends_row(std::size_t i);

// --- drawing, inside an open drop-down; a click acts and closes it

// The title in bold, then one button per entry (at least 220 x 24).
void draw_chart_variant_menu(std::string_view title, std::span<const ChartVariantEntry> entries, Application& app);
// The recommended charts as previewed tiles, three to a row.
void draw_chart_suggestions(Application& app);
// One button per symbol (16-point text, 26 x 26), `kSymbolsPerRow` to a
// row; a click inserts the symbol at the cursor and closes the menu.
void draw_symbol_grid(std::span<const std::string_view> symbols, Application& app);
// The symbol menu: the grid of `symbol_menu_symbols`.
void draw_symbol_menu(Application& app);
// The date texts of `now` (seconds since 1970 UTC; the clock when none).
void draw_date_time_menu(Application& app, std::optional<int64_t> now = std::nullopt);
// A field editing `address` and "Inserisci"; Enter in the field inserts too.
void draw_link_menu(Application& app, std::string& address);

// The groups of the tab, after "Tabelle" and "Illustrazioni": "Grafici",
// "Simboli", "Testo".
void insert_charts_group(Application& app);
void insert_symbols_group(Application& app);
// `choose` replaces the file dialog (tests); none: the desktop's dialog.
void insert_text_group(Application& app, const std::function<std::optional<std::string>()>& choose = {});
// "Documento Word ⏷": the Word document menu (a Word page, flowing Word
// text, a Word file) under the button.
void insert_word_group(Application& app, const std::function<std::optional<std::string>()>& choose = {});

// The picture dialog of "Immagini" on a sheet; none when cancelled.
std::optional<std::string> choose_picture_path();

}  // namespace tavix
