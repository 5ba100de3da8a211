/*
 * Runs SQL queries whose results fill sheets, and draws the rows where a query is edited or an
 * external source's state is read. A run hands the text to sql::query_sheets and keeps a success
 * or error line in app.query_status, which the query row shows below its editor. The text being
 * edited lives in app.sql_texts, keyed by sheet name like the status lines. run_query takes no
 * undo snapshot itself, so its callers here take one first. Cell edits in progress are committed
 * before a query reads the document, or the results would miss what was just typed.
 */
#include "src/pageview/query_blocks.h"

#include <imgui.h>
#include <imgui_stdlib.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "common/text/cut_text.h"
#include "src/app/source_jobs.h"
#include "src/app/translate.h"
#include "src/doc/workbook_blocks.h"
#include "src/pageview/insert_blocks.h"
#include "src/frame_windows/pivot_panel.h"
#include "src/shell/look.h"
#include "src/sql/sql.h"

namespace tavix {

namespace {

// The hover text of the last item.
void item_tooltip(const char* fmt, const char* text) {
  // Disabled items count as hovered too, so the source row's buttons still explain themselves
  // while a job has them greyed out. Callers pass "%s" as the format, which keeps a percent sign
  // in a translated text from being read as a placeholder.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip(fmt, text);
}

constexpr ImU32 kGrey = ui_color(0x666E7A);
constexpr ImU32 kRed = ui_color(0xC0392B);

// A null font keeps the current one, and the same test guards the pop, so the font stack stays
// balanced. The text goes in as begin and end pointers because a string_view need not end in a
// zero.
void font_text(ImFont* font, ImU32 colour, std::string_view text) {
  if (font != nullptr) ImGui::PushFont(font);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
  if (font != nullptr) ImGui::PopFont();
}

// Status lines at 11.5 points: the body font scaled, which carries the
// marks (✓, ⚠) the small font lacks.
void small_text(ImU32 colour, std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  // FontSize is the font's own size, so the ratio gives 11.5 points whatever that size is: for a
  // 23-point font the scale is 0.5. Afterwards the scale is set to 1 rather than to a saved value,
  // so a caller using another window scale would lose it.
  ImGui::SetWindowFontScale(11.5f / ImGui::GetFont()->FontSize);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::SetWindowFontScale(1.0f);
  ImGui::PopStyleColor();
}

// An index past the end gives false, which lets insert_query_block ask about the block after the
// last one.
bool is_paragraph(const Application& app, std::size_t i) {
  return i < app.document.blocks.size() && app.document.blocks[i].text() != nullptr;
}

std::string number(std::size_t n) { return std::to_string(n); }

}  // namespace

std::string query_result_line(std::size_t rows, std::size_t columns, bool truncated, int64_t ms, bool english) {
  (void)english;
  // A cut result also names the row limit, so the reader knows the count is not the whole answer.
  if (truncated)
    return format_ui_text("{} righe (prime {}) · {} colonne · {} ms",
                          {number(rows), number(sql::kMaxQueryRows), number(columns), std::to_string(ms)});
  return format_ui_text("{} righe · {} colonne · {} ms", {number(rows), number(columns), std::to_string(ms)});
}

// The caller must already have taken the undo snapshot, because the run writes into the document.
// The time shown covers the query alone, since the clock starts after the cell edit is committed.
void run_query(Application& app, std::string_view sheet, std::string_view sql_text) {
  app.commit_cell_edit();
  const auto start = std::chrono::steady_clock::now();
  auto outcome = sql::query_sheets(app.document, sheet, sql_text, app.english());
  const int64_t ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  // Set before the outcome is looked at, so a failed run marks the document as modified too.
  app.modified = true;
  // The error takes the place of the sheet's earlier result line, and the row then shows it in
  // red.
  if (!outcome) {
    app.query_status[std::string(sheet)] = SourceNote{false, std::move(outcome.error())};
    return;
  }
  app.query_status[std::string(sheet)] =
      SourceNote{true, query_result_line(outcome->rows, outcome->columns, outcome->truncated, ms, app.english())};
}

// Commits the open cell edit before the snapshot, so undoing the insertion does not also undo the
// typed cell.
void insert_query_block(Application& app) {
  app.commit_cell_edit();
  app.snapshot_for_edit();
  std::string name;
  std::size_t n = 1;
  // Counts up until the document accepts the name: with Query1 and Query2 taken, n stops at 3. The
  // same number goes into the title, so block and sheet agree.
  for (;; ++n) {
    name = "Query" + std::to_string(n);
    if (app.document.check_sheet_name(name, std::nullopt)) break;
  }
  const std::size_t i = insertion_point(app);
  // Reads no table, so the new block has a query that can run even in a document without other
  // sheets.
  std::string sql_text = "SELECT 1 AS Prova";
  // The new name is passed although its sheet does not exist yet. substr(1) drops the leading
  // space that sql_name_for_insert puts before a name, as FROM already ends in one.
  if (auto tables = sql::collect_sheet_tables(app.document, name, app.english()); tables && !tables->empty())
    sql_text = "SELECT *\nFROM " + sql_name_for_insert((*tables)[0].name).substr(1) + "\nLIMIT 20";
  const std::string title = (app.english() ? "SQL query " : "Query SQL ") + std::to_string(n);
  if (auto added = app.document.add_sheets(i, title, {name}, 4, 3); !added) {
    app.set_status(added.error());
    return;
  }
  // Makes sure a paragraph follows the new block, so there is a place to type after it. At the end
  // of the document the test is false as well, and the empty paragraph is appended.
  if (!is_paragraph(app, i + 1))
    app.document.blocks.insert(app.document.blocks.begin() + static_cast<std::ptrdiff_t>(i + 1),
                               doc::DocBlock::paragraph(""));
  // Stored before the run so that the query row opens with this text, even when the run fails.
  app.sql_texts[name] = sql_text;
  run_query(app, name, sql_text);
  app.current_block = i;
  app.scroll_to_sheet = name;
  app.new_sheet_name = doc::next_free_sheet_name(app.document);
}

void refresh_queries(Application& app) {
  app.commit_cell_edit();
  app.snapshot_for_edit();
  // Counted before the rerun, because the summary subtracts the failures from it: 5 queries with 2
  // failures are reported as 3 updated, followed by the two errors.
  const std::size_t n = sql::list_sheet_queries(app.document).size();
  const auto failures = sql::refresh_all_queries(app.document, app.english());
  if (n == 0) {
    app.status_text = std::string(translate_ui_text("Nel documento non ci sono query SQL: Inserisci ▸ Query SQL."));
    return;
  }
  app.modified = true;
  if (failures.empty()) {
    app.status_text = format_ui_text("Query aggiornate: {}.", {number(n)});
    return;
  }
  std::string errors;
  for (const auto& [sheet, error] : failures) {
    if (!errors.empty()) errors += " · ";
    errors += sheet + ": " + error;
  }
  app.status_text = format_ui_text("Query aggiornate: {} · errori: {}", {number(n - failures.size()), errors});
}

void refresh_everything(Application& app) {
  // Both facts are taken before anything runs. They decide whether refresh_queries is called at
  // all, which keeps its "no queries" message out of a refresh that has only sources or pivot
  // tables.
  const bool queries = !sql::list_sheet_queries(app.document).empty();
  const bool sources = !sql::source_sheets(app.document).empty();
  if (queries) refresh_queries(app);
  // The sources answer later, each on the status line as it arrives.
  refresh_all_sources(app, std::nullopt);
  // And the pivot tables, recalculated from their data: the status line
  // says what was refreshed, never that nothing was.
  const std::size_t pivots = refresh_pivots(app);
  // Appends to the summary of the queries when there is one, otherwise replaces the line. With
  // only sources present neither branch writes, and the line is left to the source jobs.
  if (pivots > 0) {
    const std::string refreshed = format_ui_text("Tabelle pivot aggiornate: {}.", {number(pivots)});
    app.status_text = queries ? app.status_text + " · " + refreshed : refreshed;
  } else if (!queries && !sources) {
    app.status_text =
        std::string(translate_ui_text("Nel documento non ci sono query SQL, fonti di dati né tabelle pivot da aggiornare."));
  }
}

std::vector<SqlTableInfo> sql_tables_for(const Application& app, std::string_view sheet) {
  std::vector<SqlTableInfo> out;
  auto tables = sql::collect_sheet_tables(app.document, sheet, app.english());
  // When the tables cannot be collected the menu simply lists none.
  if (!tables) return out;
  for (sql::SheetTable& t : *tables) out.push_back({std::move(t.name), std::move(t.columns), t.rows.size()});
  return out;
}

// The leading space keeps the name apart from what is already typed. "Prezzo" and "Età" go in
// unquoted, while "Prezzo netto" is quoted because of its space.
std::string sql_name_for_insert(std::string_view name) {
  bool plain = !name.empty();
  for (int32_t i = 0; plain && i < static_cast<int32_t>(name.size());) {
    UChar32 c;
    U8_NEXT(name.data(), i, static_cast<int32_t>(name.size()), c);
    // U8_NEXT moves i past a whole character and gives a negative value for malformed UTF-8, so a
    // broken name is quoted. An empty name is quoted too, by the first test.
    if (c < 0 || !(u_isalnum(c) || c == '_')) plain = false;
  }
  return plain ? " " + std::string(name) : " " + sql::quote_column_name(name);
}

void draw_sql_column_buttons(const std::vector<std::string>& columns, std::string& sql_text) {
  const float right = ImGui::GetCursorScreenPos().x + std::max(300.0f, ImGui::GetContentRegionAvail().x);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    // The index serves as the ID, so two columns with the same heading remain separate buttons.
    ImGui::PushID(static_cast<int>(c));
    const std::string& column = columns[c];
    const float w = ImGui::CalcTextSize(column.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
    if (c > 0) {
      ImGui::SameLine();
      // SameLine has already put the cursor where this button would start. If its right edge would
      // pass the limit, NewLine cancels that and starts the next line. With the limit at 300, a
      // button 80 wide starting at 240 wraps.
      if (ImGui::GetCursorScreenPos().x + w > right) ImGui::NewLine();
    }
    if (ImGui::SmallButton(column.c_str())) sql_text += sql_name_for_insert(column);
    ImGui::PopID();
  }
  if (columns.empty()) ImGui::NewLine();
}

void draw_sql_tables_menu(const std::vector<SqlTableInfo>& tables, std::string& sql_text, bool english) {
  // An empty item 300 wide keeps the drop-down from shrinking around short table names.
  ImGui::Dummy(ImVec2(300, 0));
  ImGui::PushFont(ui_fonts().small);
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x666E7A));
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(300.0f, ImGui::GetContentRegionAvail().x));
  ImGui::TextUnformatted(
      translate_ui_text("Ogni foglio è una tabella; le colonne sono le intestazioni della prima riga. Clic per "
                        "inserire il nome."));
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::PopFont();
  ImGui::Separator();
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const SqlTableInfo& table = tables[t];
    // The column buttons count their IDs from 0 for each table, so this outer ID keeps the first
    // column of one table apart from that of the next.
    ImGui::PushID(static_cast<int>(t));
    const std::string label =
        table.name + " · " + std::to_string(table.rows) + (english ? " rows" : " righe");
    if (ui_fonts().bold != nullptr) ImGui::PushFont(ui_fonts().bold);
    // A table's name goes in as it is: its columns are quoted as needed.
    if (ImGui::SmallButton(label.c_str())) sql_text += " " + table.name;
    if (ui_fonts().bold != nullptr) ImGui::PopFont();
    draw_sql_column_buttons(table.columns, sql_text);
    ImGui::Dummy(ImVec2(0, 4));
    ImGui::PopID();
  }
}

std::string source_status_shown(std::string_view text) { return cut_after_chars(text, 90); }

void draw_query_row(Application& app, float width, const std::string& sheet) {
  ImGui::PushID(("query_row" + sheet).c_str());
  auto it = app.sql_texts.find(sheet);
  // The first time a sheet's row is drawn, its text comes from the query stored in its view, or
  // starts empty. Later frames find the entry and keep unsaved typing.
  if (it == app.sql_texts.end()) {
    std::string remembered;
    if (const doc::SheetView* view = sql::find_sheet_view(app.document, sheet); view && view->query)
      remembered = *view->query;
    it = app.sql_texts.emplace(sheet, std::move(remembered)).first;
  }
  std::string& text = it->second;
  bool run = false;
  ImGui::BeginGroup();
  font_text(ui_fonts().mono, ui_color(0x3B4A6B), "SQL");
  ImGui::SameLine();
  // Leaves 200 for the label and the two buttons, but never makes the editor narrower than 120.
  const float editor_width = std::max(120.0f, width - 200);
  const float line = ImGui::GetTextLineHeight();
  const float lines = static_cast<float>(std::count(text.begin(), text.end(), '\n') + 1);
  const float field_height = lines * line + ImGui::GetStyle().FramePadding.y * 2 + 2;
  // The field is as tall as its text and the child window around it scrolls past 66. With lines of
  // 16 and vertical padding of 3, three lines need 56 and fit, while four need 72 and scroll.
  const float area_height = std::min(field_height, 66.0f);
  if (ImGui::BeginChild(("sql" + sheet).c_str(), ImVec2(editor_width, area_height), false)) {
    if (ui_fonts().mono != nullptr) ImGui::PushFont(ui_fonts().mono);
    // Ctrl+Enter validates the field, which is the run request.
    if (ImGui::InputTextMultiline("##sql", &text, ImVec2(editor_width - 14, field_height),
                                  ImGuiInputTextFlags_EnterReturnsTrue))
      run = true;
    if (ui_fonts().mono != nullptr) ImGui::PopFont();
    // The sample query is painted over the field, not put into the text, so it can never be run.
    if (text.empty() && !ImGui::IsItemActive()) {
      const ImVec2 at(ImGui::GetItemRectMin().x + ImGui::GetStyle().FramePadding.x,
                      ImGui::GetItemRectMin().y + ImGui::GetStyle().FramePadding.y);
      ImGui::GetWindowDrawList()->AddText(at, ui_color(0x9AA3AE), "SELECT … FROM … WHERE …");
    }
  }
  // ImGui needs EndChild even when BeginChild returned false, so it stands outside the condition.
  ImGui::EndChild();
  ImGui::SameLine();
  const std::string run_label(translate_ui_text("▶ Esegui"));
  if (ImGui::Button(run_label.c_str())) run = true;
  item_tooltip("%s", translate_ui_text("Esegue la query (Ctrl+Invio) e scrive il risultato nel foglio qui sotto"));
  ImGui::SameLine();
  const std::string tables_label(translate_ui_text("Tabelle ⏷"));
  if (ImGui::Button(tables_label.c_str())) ImGui::OpenPopup("sql_tables");
  if (ImGui::BeginPopup("sql_tables")) {
    draw_sql_tables_menu(sql_tables_for(app, sheet), text, app.english());
    ImGui::EndPopup();
  }
  ImGui::EndGroup();
  if (auto st = app.query_status.find(sheet); st != app.query_status.end()) {
    small_text(st->second.ok ? kGrey : kRed, (st->second.ok ? "✓ " : "⚠ ") + st->second.text);
  } else {
    small_text(kGrey,
               translate_ui_text("Ogni foglio del documento è una tabella: SELECT Codice, Prezzo FROM Listino WHERE "
                                "Prezzo > 100"));
  }
  ImGui::PopID();
  // The run waits until the row is fully drawn, so the document does not change under widgets
  // still using it. The snapshot comes after the commit and before the query writes. The text is
  // passed as a copy, independent of its sql_texts entry.
  if (run) {
    app.commit_cell_edit();
    app.snapshot_for_edit();
    run_query(app, sheet, std::string(text));
    app.redraw.request();
  }
}

void draw_source_row(Application& app, float width, const std::string& sheet, const fonti::Source& source) {
  ImGui::PushID(("source_row" + sheet).c_str());
  const float left = ImGui::GetCursorPosX();
  font_text(nullptr, ui_color(0x217346), "🗄");
  ImGui::SameLine();
  font_text(ui_fonts().bold, ui_color(0x1E5B34), fonti::source_summary(source, app.english()));
  ImGui::SameLine(0, 10);
  // While a job works on this sheet, the arc replaces the status text and both buttons are
  // disabled, so a second refresh cannot be started from here.
  const bool busy = job_targets_sheet(app.jobs, sheet);
  if (busy) {
    // A small turning arc.
    const ImVec2 c(ImGui::GetCursorScreenPos().x + 7, ImGui::GetCursorScreenPos().y + ImGui::GetTextLineHeight() / 2);
    const float a = static_cast<float>(ImGui::GetTime()) * 6.0f;
    ImGui::GetWindowDrawList()->PathArcTo(c, 5, a, a + 4.5f, 12);
    ImGui::GetWindowDrawList()->PathStroke(ui_color(0x217346), 0, 2);
    // Drawing on the draw list does not move the cursor, so this item reserves the arc's space.
    ImGui::Dummy(ImVec2(14, ImGui::GetTextLineHeight()));
    // The arc's angle comes from the clock, so it turns only if another frame is drawn.
    app.redraw.request();
  } else if (auto st = app.source_status.find(sheet); st != app.source_status.end()) {
    const std::string shown = source_status_shown(st->second.text);
    // The mark is added after the cut, so it does not use up any of the 90 characters.
    small_text(st->second.ok ? kGrey : kRed, st->second.ok ? shown : "⚠ " + shown);
  }
  const std::string edit(translate_ui_text("✎ Modifica"));
  const std::string refresh(translate_ui_text("⟳ Aggiorna"));
  const ImGuiStyle& style = ImGui::GetStyle();
  const float buttons = ImGui::CalcTextSize(edit.c_str()).x + ImGui::CalcTextSize(refresh.c_str()).x +
                        style.FramePadding.x * 4 + style.ItemSpacing.x;
  // Right-aligns the buttons, ending 18 short of the row's edge: with left 8, width 600 and
  // buttons 160 wide they start at 430. The maximum stops a narrow row from pushing them left of
  // the cursor.
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), left + width - 18 - buttons));
  ImGui::BeginDisabled(busy);
  if (ImGui::Button(edit.c_str())) open_source_settings(app, sheet, std::nullopt);
  item_tooltip("%s", translate_ui_text("Cambia fonte, tabella o query"));
  ImGui::SameLine();
  if (ImGui::Button(refresh.c_str())) refresh_sheet_source(app, sheet, std::nullopt);
  item_tooltip("%s", translate_ui_text("Rilegge i dati dalla fonte"));
  ImGui::EndDisabled();
  ImGui::PopID();
}

}  // namespace tavix
