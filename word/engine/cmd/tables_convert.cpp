// Sorting rows, converting a table to text and text to a table, and the
// quick tables.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "common/text/split.h"
#include "word/doc/numbers_in_text.h"
#include "word/doc/sort_keys.h"
#include "word/engine/command_orderings.h"
#include "word/engine/detail/paragraphs.h"
#include "word/engine/detail/support.h"
#include "word/engine/detail/tables.h"
#include "word/engine/params.h"
#include "word/engine/tables.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

// Joins the visible text of the cell's paragraph blocks with line feeds; blocks that aren't
// paragraphs, such as nested tables, add nothing. to_text relies on these line feeds to turn a
// cell of several paragraphs back into several paragraphs.
std::string cell_text(const Cell& cell) {
  std::string out;
  bool first = true;
  for (const SharedBlock& b : cell.blocks) {
    const Paragraph* p = b->para();
    if (!p) continue;
    // Asks the flag and not `out.empty()`, so that an empty first paragraph still counts:
    // paragraphs "" and "b" give "\nb".
    if (!first) out += '\n';
    out += p->visible_text();
    first = false;
  }
  return out;
}

// The result points into the cell's own blocks, so it holds only as long as the cell keeps them.
// Null means that the cell has no paragraph with anything but space in it.
const Paragraph* first_nonblank_paragraph(const Cell& cell) {
  for (const SharedBlock& b : cell.blocks) {
    const Paragraph* p = b->para();
    if (p && !trim_unicode_space(p->visible_text()).empty()) return p;
  }
  return nullptr;
}

// Reads a whole cell as one number, or gives none so that the caller sorts it as text. The
// language's own number format is tried first; the loop below is a looser second try that drops
// currency signs, commas, percent signs and spaces. A percent sign doesn't scale the value: there
// "12 %" reads as 12.
std::optional<double> parse_cell_number(std::string_view text, std::optional<std::string_view> language) {
  std::string_view t = trim_unicode_space(text);
  bool negative = false;
  // Brackets around the whole text are the accounting form of a negative number: "(250)" gives
  // -250. The size test keeps a lone bracket from being taken for both ends.
  if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
    t = trim_unicode_space(t.substr(1, t.size() - 2));
    negative = true;
  }
  if (const auto n = parse_localized_number(t, language)) {
    // A localized number that isn't finite ends the search here; infinity and NaN would upset the
    // ordering of the sort keys.
    if (!std::isfinite(*n)) return std::nullopt;
    return negative ? -*n : *n;
  }
  std::string plain;
  for (std::size_t i = 0; i < t.size();) {
    const auto [c, len] = utf8_at(t, i);
    // With a length of 0 the index wouldn't move on and the loop wouldn't end.
    if (len == 0) break;
    i += len;
    if (is_unicode_space(c) || c == '$' || c == '%' || c == ',' || c == U'£' || c == U'¥' || c == U'€' ||
        c == 0x09F3) {
      continue;
    }
    // One other character makes the cell text, so "12 apples" is not sorted as 12. What gets past
    // this test is ASCII, so the narrowing cast below loses nothing.
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e')) return std::nullopt;
    plain += static_cast<char>(c);
  }
  if (plain.empty()) return std::nullopt;
  const char* b = plain.data();
  const char* e = b + plain.size();
  // std::from_chars takes a leading minus but no leading plus, so the plus is stepped over.
  if (*b == '+') ++b;
  double v = 0;
  const auto r = std::from_chars(b, e, v, std::chars_format::general);
  // The parse must use up all characters: "1-2" stops after the 1 and is refused. A value too
  // large for a double, such as "1e999", comes back as an error code and is refused as well.
  if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) return std::nullopt;
  return negative ? -v : v;
}

// Gives exactly one key per row from `skip` on, so key i belongs to row skip + i; sort depends on
// that when it maps keys back to rows. `column` counts the cells of a row, not grid columns, and a
// row too short for it gets the key of an empty text rather than being left out.
std::vector<TableSortValue> table_sort_items(const Document& doc, const Table& t, std::size_t skip, std::size_t column,
                                             std::optional<std::string_view> language) {
  std::vector<TableSortValue> out;
  for (std::size_t r = skip; r < t.rows.size(); ++r) {
    std::string text;
    std::optional<std::string> cell_language;
    if (column < t.rows[r].cells.size()) {
      const Cell& c = t.rows[r].cells[column];
      text = cell_text(c);
      if (const Paragraph* p = first_nonblank_paragraph(c)) cell_language = paragraph_language(doc, *p);
    }
    const std::string_view trimmed = trim_unicode_space(text);
    // Digits are read in the language of the cell's own paragraph when it has one. The view points
    // into `cell_language`, which lives for this round of the loop only.
    const std::optional<std::string_view> number_language =
        cell_language ? std::optional<std::string_view>(*cell_language) : language;
    if (const auto n = parse_cell_number(trimmed, number_language)) {
      out.emplace_back(*n);
      continue;
    }
    // Text keys are all built with the one language passed in, not the cell's, because keys made
    // under different collations can't be compared with each other.
    SortKey key = collation_sort_key(trimmed, language);
    out.emplace_back(std::move(key));
  }
  return out;
}

// Finds the language to sort a column by: the first one, from row `skip` down, that a cell's first
// nonblank paragraph yields. Short rows, blank cells and paragraphs without a language are passed
// over, and none is left to the caller to fill in.
std::optional<std::string> column_first_paragraph_value(const Document& doc, const Table& t, std::size_t skip,
                                                        std::size_t column) {
  for (std::size_t r = skip; r < t.rows.size(); ++r) {
    if (column >= t.rows[r].cells.size()) continue;
    const Paragraph* p = first_nonblank_paragraph(t.rows[r].cells[column]);
    if (!p) continue;
    if (auto language = paragraph_language(doc, *p)) return language;
  }
  return std::nullopt;
}

namespace tables_cmd {

namespace {

// The views point at string literals, which live as long as the program. Rows may differ in
// length; quick makes the grid as wide as the longest.
struct QuickPreset {
  std::string_view style;
  std::vector<std::vector<std::string_view>> rows;
};

// A kind other than "calendar" or "matrix", an empty one included, gets the two-column item list,
// so this can't fail. The last calendar row holds one empty text only, yet becomes a full row of
// seven cells since the grid takes its width from the others.
QuickPreset tables_quick_preset(std::string_view kind) {
  if (kind == "calendar") {
    return {"GridTable1Light",
            {{"M", "T", "W", "T", "F", "S", "S"},
             {"", "", "1", "2", "3", "4", "5"},
             {"6", "7", "8", "9", "10", "11", "12"},
             {"13", "14", "15", "16", "17", "18", "19"},
             {"20", "21", "22", "23", "24", "25", "26"},
             {"27", "28", "29", "30", "31", "", ""},
             {""}}};
  }
  if (kind == "matrix") {
    return {"GridTable4AccentBlue",
            {{"", "Column A", "Column B", "Column C"},
             {"Row 1", "1", "2", "3"},
             {"Row 2", "4", "5", "6"},
             {"Row 3", "7", "8", "9"}}};
  }
  return {"GridTable4AccentBlue",
          {{"Item", "Needed"},
           {"Books", "1"},
           {"Magazines", "3"},
           {"Notebooks", "1"},
           {"Paper pads", "1"},
           {"Pens", "3"},
           {"Pencils", "2"}}};
}

// Space between the margins of the caret's section, in points: a page 612 wide with margins of 72
// and no gutter gives 468. The result is never under 18, also when margins exceed the page or a
// value isn't finite, so that a grid built from it has a positive width.
float tables_caret_text_width(const Session& s) {
  const SectionProps p = s.caret_section_props();
  const float w = p.page_w - p.margin_left - p.margin_right - p.gutter;
  return std::isfinite(w) ? std::max(w, 18.0f) : 18.0f;
}

// Replaces everything in the cell with a single paragraph in default character formatting.
// Positions outside the table are ignored, so callers may pass rows of uneven length.
void tables_fill_cell(Table& t, std::size_t r, std::size_t k, std::string_view text) {
  if (r >= t.rows.size() || k >= t.rows[r].cells.size()) return;
  t.rows[r].cells[k].blocks = BlockList{Block::shared(Paragraph::from_text(text, CharProps{}))};
}

}  // namespace

// Gives the text of each selected block, in order, and fails unless all are paragraphs lying side
// by side in one container. from_text relies on that check when it later removes the range by its
// last path index alone.
std::expected<std::vector<std::string>, SessionError> paragraphs_to_convert(const Session& s) {
  const auto [start, end] = s.state().selection.ordered();
  // Both paths must agree in all but the last index: {4,0,1,2} and {4,0,1,5} pass and yield four
  // paragraphs, while {4} and {6,0,0,0} don't. The length and emptiness tests come first because
  // `end() - 1` and the reading of the second path depend on them.
  const bool same_container = start.path.size() == end.path.size() && !start.path.empty() &&
                              std::equal(start.path.begin(), start.path.end() - 1, end.path.begin());
  if (!same_container || !(start.story == end.story)) {
    return std::unexpected(SessionError::failed("select paragraphs to convert"));
  }
  const BlockList* blocks = s.state().document.container_blocks(start.story, start.path);
  if (!blocks) return std::unexpected(SessionError::failed("select paragraphs to convert"));
  std::vector<std::string> texts;
  std::size_t count = 0;
  for (std::uint64_t i = start.path.back(); i <= end.path.back() && i < blocks->size(); ++i) {
    ++count;
    if (const Paragraph* p = (*blocks)[i]->para()) texts.push_back(p->visible_text());
  }
  // Fewer texts than blocks means that something else, such as a table, stood in the range;
  // converting would drop it.
  if (texts.size() < count) return std::unexpected(SessionError::failed("select only paragraphs to convert"));
  return texts;
}

// Without a separator each text is one cell, and the cells are laid out `columns` to a row. With
// one, each text starts a new row and is cut at the separator. Both from_text and text_table_size
// go through here, so the size shown and the table made follow the same rules.
SplitRows split_text_into_rows(const std::vector<std::string>& texts, std::optional<std::string_view> separator,
                               std::optional<std::uint64_t> columns) {
  SplitRows out;
  if (!separator) {
    const std::uint64_t n = std::clamp<std::uint64_t>(columns.value_or(1), 1, TABLE_MAX_COLUMNS);
    out.rows = rows_from_cells(texts, n);
    out.columns = n;
    return out;
  }
  std::vector<std::vector<std::string>> pieces;
  std::uint64_t widest = 1;
  for (const std::string& t : texts) {
    const std::vector<std::string_view> cells = split_on(t, *separator);
    pieces.emplace_back(cells.begin(), cells.end());
    widest = std::max<std::uint64_t>(widest, pieces.back().size());
  }
  // A given column count wins over the widest text. `out.columns` keeps the uncapped number while
  // the rows are built with the capped one, so from_text can see that a text has too many pieces
  // and refuse it.
  const std::uint64_t n = columns ? std::max<std::uint64_t>(*columns, 1) : widest;
  const std::uint64_t per_row = std::min<std::uint64_t>(n, TABLE_MAX_COLUMNS);
  // Texts are laid out one at a time, so a text with more pieces than `per_row` runs on into
  // further rows but never shares a row with the next text.
  for (const auto& p : pieces) {
    for (auto& row : rows_from_cells(p, per_row)) out.rows.push_back(std::move(row));
  }
  out.columns = n;
  return out;
}

CommandResult sort(Session& s, const JsonValue& args) {
  const std::uint64_t column = count_value(arg(args, "column")).value_or(0);
  const bool descending = arg_true(args, "descending");
  const std::optional<bool> header = arg_bool(args, "header");
  const auto at = caret_cell(s);
  if (!at) return std::unexpected(not_in_table());
  const Table* t = s.state().document.table_at_path(s.state().selection.focus.story, at->table);
  if (!t) return std::unexpected(SessionError::failed("no table"));
  // An explicit `header` argument decides; without it the first row stays on top only if it is
  // marked as a header row.
  std::size_t h = header ? (*header ? 1 : 0) : (!t->rows.empty() && t->rows[0].props.header ? 1 : 0);
  // `header: true` on a table without rows would otherwise skip a row that isn't there.
  h = std::min(h, t->rows.size());
  const std::size_t col = static_cast<std::size_t>(std::min<std::uint64_t>(column, SIZE_MAX));
  // The collation language comes from the column itself, then from the document, then from the
  // session.
  std::optional<std::string> language = column_first_paragraph_value(s.state().document, *t, h, col);
  if (!language) language = document_default_language(s.state().document);
  if (!language) language = s.state().default_language;
  const std::vector<TableSortValue> keys = table_sort_items(s.state().document, *t, h, col, language);
  std::vector<std::size_t> order(keys.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts row numbers instead of rows. Being stable, it leaves rows with equal keys in their
  // former order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t x, std::size_t y) { return table_sort_less(keys[x], keys[y], descending); });
  // The keys are complete before the table is opened for change, and `t` isn't used past this
  // point, since it was obtained for reading the earlier state.
  auto mut = caret_table_mut(s, *at);
  if (!mut) return std::unexpected(mut.error());
  RowList sorted;
  for (std::size_t r = 0; r < h; ++r) sorted.push_back((*mut)->rows[r]);
  // `order` counts from the first row below the header, hence the h. With h = 1 and keys 30, 10,
  // 20 the order is 1, 2, 0, which takes rows 2, 3, 1.
  for (const std::size_t i : order) sorted.push_back((*mut)->rows[h + i]);
  (*mut)->rows = std::move(sorted);
  if (auto r = touch_table_paragraphs(s, at->table); !r) return std::unexpected(r.error());
  return s.selection_value();
}

CommandResult to_text(Session& s, const JsonValue& args) {
  const std::string separator_name = optional_text(args, "separator").value_or("tab");
  // A separator name other than "paragraph" and "comma" means a tab. With "paragraph" the line
  // feed puts each cell on a line of its own.
  const std::string separator = separator_name == "paragraph" ? "\n" : separator_name == "comma" ? "," : "\t";
  const auto at = caret_cell(s);
  if (!at) return std::unexpected(not_in_table());
  const StoryRef story = s.state().selection.focus.story;
  const Table* found = s.state().document.table_at_path(story, at->table);
  if (!found) return std::unexpected(SessionError::failed("no table"));
  // The copy is needed because `found` points into the document and the table is removed on the
  // next line.
  const Table copy = *found;
  if (auto r = s.state().document.remove_block(story, at->table); !r) return std::unexpected(SessionError::from_edit(r.error()));
  IndexPath path = at->table;
  for (std::size_t r = 0; r < copy.rows.size(); ++r) {
    std::string joined;
    for (std::size_t k = 0; k < copy.rows[r].cells.size(); ++k) {
      if (k > 0) joined += separator;
      joined += cell_text(copy.rows[r].cells[k]);
    }
    // A line feed inside a cell splits the row too: with tabs, a cell "a", "b" followed by a cell
    // "c" gives the paragraphs "a" and "b\tc".
    for (std::string_view piece : split_plain_lines(joined)) {
      if (auto ok = s.state().document.insert_block(story, path, Block(Paragraph::from_text(piece, CharProps{}))); !ok) {
        return std::unexpected(SessionError::from_edit(ok.error()));
      }
      // Moves one place on after each insertion, so that the paragraphs stand in row order from
      // the table's old position.
      ++path.back();
    }
  }
  s.state().selection = Selection::collapsed_at(Pos{story, at->table, 0});
  return s.selection_value();
}

// Checks all arguments and both size limits before the first change to the document. Then it
// builds the table apart, removes the selected paragraphs, inserts the table in their place and
// puts the caret in its first cell.
CommandResult from_text(Session& s, const JsonValue& args) {
  std::optional<std::string> separator = std::string("\t");
  if (const JsonValue& v = arg(args, "separator"); v.is_string()) {
    const std::string& name = v.get_ref<const std::string&>();
    if (name == "tab") separator = "\t";
    else if (name == "comma") separator = ",";
    else if (name == "paragraph") separator.reset();
    else if (name == "other") {
      const std::optional<std::string> c = optional_text(args, "char");
      if (!c || c->empty() || (*c)[0] == '\r' || (*c)[0] == '\n') {
        return std::unexpected(SessionError::bad_params("`char` (the separating character) is required with `other`"));
      }
      // Takes the first character, not the first byte, so a separator outside ASCII stays whole;
      // of "ab" only the "a" counts.
      separator = std::string(utf8_prefix(*c, 1));
    } else {
      return std::unexpected(SessionError::bad_params("unknown separator `" + name + "`"));
    }
  }
  std::optional<std::string> mode;
  float width = 0;
  const JsonValue& autofit_arg = arg(args, "autofit");
  const std::string autofit_name = autofit_arg.is_string() ? autofit_arg.get<std::string>() : "initial";
  if (autofit_name == "initial" || autofit_name == "fixed") {
    if (autofit_name == "fixed") mode = "fixed";
    const JsonValue& w = arg(args, "width");
    if (!w.is_null()) {
      const double d = w.is_number() ? w.get<double>() : -1;
      // Written as a negated range so that NaN, which fails every comparison, is refused too.
      if (!w.is_number() || !(d >= 0 && d <= 1584)) {
        return std::unexpected(SessionError::bad_params("`width` must be between 0 and 1584 pt (22 in)"));
      }
      width = static_cast<float>(d);
    }
  } else if (autofit_name == "contents" || autofit_name == "window") {
    mode = autofit_name;
  } else {
    return std::unexpected(SessionError::bad_params("unknown AutoFit behavior `" + autofit_name + "`"));
  }
  std::optional<std::uint64_t> columns;
  if (const auto n = count_value(arg(args, "columns"))) columns = std::clamp<std::uint64_t>(*n, 1, TABLE_MAX_COLUMNS);
  auto texts = tables_cmd::paragraphs_to_convert(s);
  if (!texts) return std::unexpected(texts.error());
  const SplitRows split = split_text_into_rows(*texts, separator, columns);
  // Only a text with too many pieces can get here, as a `columns` argument has been clamped above.
  // The test must precede the narrowing to 32 bits.
  if (split.columns > TABLE_MAX_COLUMNS) {
    return std::unexpected(SessionError::failed("a table can have at most 63 columns"));
  }
  if (split.rows.size() > TABLE_MAX_ROWS) {
    return std::unexpected(SessionError::failed("a table can have at most 32767 rows"));
  }
  Table table = Table::new_grid(static_cast<std::uint32_t>(std::max<std::size_t>(split.rows.size(), 1)),
                                static_cast<std::uint32_t>(split.columns), tables_caret_text_width(s));
  // A width of 0, given or by default, keeps the even widths from the text width. Any other is set
  // on grid and cells alike, so the two agree.
  if (width > 0) {
    for (float& g : table.grid) g = width;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
      for (Cell& c : table.rows[r].cells) c.props.mut().width = width;
    }
  }
  for (std::size_t r = 0; r < split.rows.size(); ++r) {
    for (std::size_t k = 0; k < split.rows[r].size(); ++k) tables_fill_cell(table, r, k, split.rows[r][k]);
  }
  const auto [start, end] = s.state().selection.ordered();
  // Removes from the last paragraph to the first, so the indexes still to come don't shift: for 3
  // to 5 it takes 5, 4, 3. Testing before the decrement lets the unsigned counter stop properly at
  // a start of 0.
  for (std::uint64_t i = end.path.back() + 1; i-- > start.path.back();) {
    if (auto r = s.state().document.remove_block(start.story, path_with_last(start.path, static_cast<std::uint32_t>(i))); !r) {
      return std::unexpected(SessionError::from_edit(r.error()));
    }
  }
  if (auto r = s.state().document.insert_block(start.story, start.path, Block(std::move(table))); !r) {
    return std::unexpected(SessionError::from_edit(r.error()));
  }
  IndexPath cell = start.path;
  // The three zeros are row, cell and block: the first paragraph of the first cell.
  cell.insert(cell.end(), {0u, 0u, 0u});
  s.state().selection = Selection::collapsed_at(Pos{start.story, cell, 0});
  // autofit finds its table through the caret, so this must come after the selection is set.
  if (mode) {
    JsonValue a = JsonValue::object();
    a["mode"] = *mode;
    return autofit(s, a);
  }
  return s.selection_value();
}

CommandResult quick(Session& s, const JsonValue& args) {
  const QuickPreset preset = tables_quick_preset(optional_text(args, "kind").value_or(""));
  std::size_t widest = 1;
  for (const auto& row : preset.rows) widest = std::max(widest, row.size());
  Table table = Table::new_grid(static_cast<std::uint32_t>(preset.rows.size()), static_cast<std::uint32_t>(widest),
                                tables_caret_text_width(s));
  table.props.style = std::string(preset.style);
  for (std::size_t r = 0; r < preset.rows.size(); ++r) {
    for (std::size_t k = 0; k < preset.rows[r].size(); ++k) tables_fill_cell(table, r, k, preset.rows[r][k]);
  }
  table.rows[0].props.header = true;
  auto deleted = s.delete_selection();
  if (!deleted) return std::unexpected(deleted.error());
  // The table takes the index of the second half of the split paragraph and pushes it down, so it
  // ends up between the two halves. The selection has to be deleted first, as the split needs the
  // single position that leaves.
  auto second = s.state().document.split_paragraph(*deleted);
  if (!second) return std::unexpected(SessionError::from_edit(second.error()));
  if (auto r = s.state().document.insert_block(second->story, second->path, Block(std::move(table))); !r) {
    return std::unexpected(SessionError::from_edit(r.error()));
  }
  IndexPath cell = second->path;
  cell.insert(cell.end(), {0u, 0u, 0u});
  s.state().selection = Selection::collapsed_at(Pos{second->story, cell, 0});
  return s.selection_value();
}

}  // namespace tables_cmd

std::vector<std::pair<std::size_t, std::size_t>> selected_table_cells(const Session& s) {
  return tables_cmd::selected_cells(s);
}

// Any refusal of the selection becomes an empty list; the reason is lost, so a caller that needs
// it must use paragraphs_to_convert.
std::vector<std::string> paragraphs_for_table(const Session& s) {
  auto texts = tables_cmd::paragraphs_to_convert(s);
  return texts ? std::move(*texts) : std::vector<std::string>{};
}

// Gives columns first, then rows. Neither is checked against the table limits, so the numbers can
// be larger than from_text accepts.
std::pair<std::uint64_t, std::uint64_t> text_table_size(const std::vector<std::string>& texts,
                                                        std::optional<std::string_view> separator,
                                                        std::optional<std::uint64_t> columns) {
  const tables_cmd::SplitRows split = tables_cmd::split_text_into_rows(texts, separator, columns);
  return {split.columns, split.rows.size()};
}

}  // namespace tavix::word
