// ODS spreadsheets as tables: content.xml walked once for the names of the
// top-level tables and once more for the chosen one. Repeated rows and
// cells are never expanded past the limits, and empty cells stay a count
// until a filled cell follows them, so the usual trailing run of one empty
// cell repeated to the last column costs nothing.
#include "word/formats/sheet_table/detail/sheet_readers.h"

#include <cmath>

namespace tavix::formats::sheets {

namespace {

// A cell between its start and end tags. value is set only for the types whose attribute start()
// looks up; other cells have their paragraphs alone.
struct OdsCell {
  std::string type;
  std::optional<std::string> value;
  CellText text;
  // Counts paragraphs begun, not text received, so the line break before a second paragraph is
  // kept even when the first was empty.
  std::uint32_t paragraphs = 0;
  std::uint64_t repeat = 1;
};

struct OdsRow {
  TableRow cells;
  // Empty cells seen since the last filled one. They become real cells only when finish_cell meets
  // a filled cell, and are dropped with the row otherwise.
  std::uint64_t pending_empty = 0;
  std::uint64_t repeat = 1;
};

// A missing or zero count, or one that gives no number, means the element stands once.
std::uint64_t repeat_count(const XmlElement& element, std::string_view name) {
  const auto v = attribute_usize(xml_attribute(element, name).value_or(""));
  return v && *v > 0 ? *v : 1;
}

// "PT13H30M00S" as "13:30"; hours are not reduced to a day.
std::optional<std::string> duration_text(std::string_view value) {
  // Only durations without a day part are taken: "P1DT2H" gives nullopt, and the cell then shows
  // its paragraph text.
  if (!value.starts_with("PT")) return std::nullopt;
  value.remove_prefix(2);
  std::uint64_t hours = 0, minutes = 0;
  double seconds = 0;
  std::string buffer;
  const auto whole = [&buffer]() -> std::optional<std::uint64_t> {
    std::string_view digits = buffer;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      // Tested before multiplying, because the unsigned product would wrap silently instead of
      // failing.
      if (v > (UINT64_MAX - static_cast<std::uint64_t>(c - '0')) / 10) return std::nullopt;
      v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
  };
  for (char c : value) {
    if (c == 'H' || c == 'M') {
      const auto v = whole();
      if (!v) return std::nullopt;
      (c == 'H' ? hours : minutes) = *v;
      buffer.clear();
    } else if (c == 'S') {
      const auto v = parse_double(buffer);
      if (!v) return std::nullopt;
      seconds = *v;
      buffer.clear();
    } else {
      // Bounds the number before a unit letter; a longer one refuses the whole duration.
      if (buffer.size() >= 20) return std::nullopt;
      buffer += c;
    }
  }
  double rounded = std::round(seconds);
  if (!(rounded > 0)) rounded = 0;  // NaN and negatives too
  // Converting a double of 2^64 or more to uint64 is undefined, so such a value is clamped first.
  const std::uint64_t secs = rounded >= 18446744073709551615.0 ? UINT64_MAX : static_cast<std::uint64_t>(rounded);
  std::string out;
  append_clock(out, hours, minutes, secs);
  return out;
}

// The typed attribute wins over the displayed paragraphs, which serve as the fallback when it is
// missing or unreadable. A float with value "1234.50" shown as "1,234.50" therefore comes out as
// "1234.5".
std::string ods_cell_text(const OdsCell& cell) {
  if (!cell.value) return cell.text.text;
  const std::string_view value = trim_space(*cell.value);
  const std::string_view type = cell.type;
  // Both comparisons together form the condition of the ?:, so every other value, the empty one
  // included, is FALSE.
  if (type == "boolean") return value == "1" || ascii::lowered(value) == "true" ? "TRUE" : "FALSE";
  if (type == "float") {
    if (auto number = parse_double(value)) return format_number(*number);
    return cell.text.text;
  }
  if (type == "date") return iso_date_text(value).value_or(cell.text.text);
  if (type == "time") return duration_text(value).value_or(cell.text.text);
  return cell.text.text;
}

// What one walk carries from event to event. With wanted unset in_chosen stays false, so the names
// are collected and no cell is read.
struct OdsReadState {
  std::optional<std::size_t> wanted;
  std::uint32_t table_depth = 0;
  std::vector<std::string> names;
  bool in_chosen = false;
  std::optional<OdsRow> row;
  std::optional<OdsCell> cell;
  // Above zero, text is ignored. Covered cells raise it as well as annotations.
  std::uint32_t annotation_depth = 0;
  std::uint32_t paragraph_depth = 0;
  SheetRows rows;

  // True at the chosen table's own level only: a table nested in a cell raises table_depth to 2
  // and suspends reading until it ends.
  bool reading() const { return in_chosen && table_depth == 1; }

  void append(std::string_view piece) {
    if (cell) append_cell_text(cell->text, piece);
  }

  void finish_cell() {
    if (!cell) return;
    OdsCell done = std::move(*cell);
    cell.reset();
    if (!row) return;
    std::string text = ods_cell_text(done);
    TableRow& cells = row->cells;
    if (text.empty()) {
      // An unsigned sum smaller than its first term has wrapped, so the count stays at the
      // maximum.
      row->pending_empty = row->pending_empty + done.repeat < row->pending_empty ? UINT64_MAX
                                                                                 : row->pending_empty + done.repeat;
      return;
    }
    // The gap and the copies are each capped by the columns left, so cells.size() never passes
    // kMaxTableColumns and the subtraction cannot wrap. With 2 cells, 3 pending and a text
    // repeated twice, the row grows to 5 and then to 7.
    const std::uint64_t gap = std::min<std::uint64_t>(row->pending_empty, kMaxTableColumns - cells.size());
    cells.resize(cells.size() + gap);
    row->pending_empty = 0;
    const std::uint64_t copies = std::min<std::uint64_t>(done.repeat, kMaxTableColumns - cells.size());
    for (std::uint64_t i = 0; i < copies; ++i) cells.push_back(text);
  }

  void start(const XmlEvent& e) {
    if (e.name == "table") {
      if (table_depth == 0 && names.size() < kMaxSheets) {
        // Before the push, names.size() is this table's zero-based index. Tables past kMaxSheets
        // get no name and cannot be chosen, but their depth is still counted.
        in_chosen = wanted && *wanted == names.size();
        auto name = xml_attribute(e.element, "name");
        names.push_back(name ? std::string(*name) : "Sheet" + std::to_string(names.size() + 1));
      }
      if (table_depth < UINT32_MAX) ++table_depth;
      return;
    }
    if (!reading()) return;
    const std::string_view n = e.name;
    if (n == "p" || n == "h") {
      if (cell && annotation_depth == 0) {
        // The break goes before the second and later paragraphs, so "a" and "b" give "a\nb" with
        // nothing trailing.
        if (cell->paragraphs > 0) {
          append_cell_text(cell->text, "\n");
          ++cell->paragraphs;
        } else {
          cell->paragraphs = 1;
        }
      }
      ++paragraph_depth;
    } else if (n == "s") {
      if (paragraph_depth > 0 && annotation_depth == 0 && cell) {
        auto count = attribute_usize(xml_attribute(e.element, "c").value_or(""));
        std::uint64_t c = count && *count > 0 ? *count : 1;
        // Capped before the string is built, since append_cell_text cuts only what has already
        // been allocated.
        if (c > 1000) c = 1000;
        append(std::string(c, ' '));
      }
    } else if (n == "tab" || n == "line-break") {
      if (paragraph_depth > 0 && annotation_depth == 0) append(n == "tab" ? "\t" : "\n");
    } else if (n == "table-row") {
      row = OdsRow{{}, 0, repeat_count(e.element, "number-rows-repeated")};
    } else if (n == "table-cell") {
      if (!row) return;
      OdsCell c;
      // The cell's attributes in one pass over its tag.
      std::optional<std::string> found[6];
      xml_attributes(e.element, {"number-columns-repeated", "value-type", "date-value", "time-value", "boolean-value",
                                 "value"},
                     found);
      const auto repeat = attribute_usize(found[0].value_or(""));
      c.repeat = repeat && *repeat > 0 ? *repeat : 1;
      c.type = found[1].value_or("");
      // The slots follow the order of the attribute names passed above, so change both together.
      // With -1 the cell keeps its displayed text.
      const int value_slot = c.type == "date"      ? 2
                             : c.type == "time"    ? 3
                             : c.type == "boolean" ? 4
                             : c.type == "float"   ? 5
                                                   : -1;
      if (value_slot >= 0 && found[value_slot]) c.value = std::move(*found[value_slot]);
      cell = std::move(c);
    } else if (n == "covered-table-cell") {
      if (!row) return;
      OdsCell c;
      c.repeat = repeat_count(e.element, "number-columns-repeated");
      cell = std::move(c);
      // A cell hidden under a merged one keeps its column but loses its text: the raised depth
      // mutes it, so finish_cell counts it as empty.
      ++annotation_depth;
    } else if (n == "annotation") {
      if (cell) ++annotation_depth;
    }
  }

  void end(const XmlEvent& e) {
    if (e.name == "table") {
      if (table_depth <= 1) in_chosen = false;
      if (table_depth > 0) --table_depth;
      return;
    }
    if (!reading()) return;
    const std::string_view n = e.name;
    if (n == "p" || n == "h") {
      if (paragraph_depth > 0) --paragraph_depth;
    } else if (n == "annotation") {
      if (annotation_depth > 0) --annotation_depth;
    } else if (n == "table-cell") {
      finish_cell();
    } else if (n == "covered-table-cell") {
      if (annotation_depth > 0) --annotation_depth;
      finish_cell();
    } else if (n == "table-row") {
      if (row) {
        OdsRow done = std::move(*row);
        row.reset();
        // Empty cells still pending are left behind here; the row's repeat is bounded by
        // push_table_row.
        push_table_row(rows, std::move(done.cells), done.repeat);
      }
    }
  }
};

}  // namespace

// An index past the last table is no error here: the names come back complete and the rows empty,
// and the caller has to check the index with choose_sheet.
std::expected<SheetTable, std::string> read_ods_content(std::string_view xml, std::optional<std::size_t> index) {
  OdsReadState state;
  state.wanted = index;
  walk_xml(xml, [&state](const XmlEvent& e) {
    switch (e.kind) {
      case XmlEventKind::Start: state.start(e); break;
      case XmlEventKind::End: state.end(e); break;
      case XmlEventKind::Text:
        // Text counts only inside a paragraph, which keeps the white space between elements out of
        // the cells.
        if (state.reading() && state.paragraph_depth > 0 && state.annotation_depth == 0) state.append(e.text);
        break;
    }
  });
  if (state.names.empty()) return std::unexpected(std::string("the spreadsheet has no sheets"));
  SheetTable table;
  table.sheet_names = std::move(state.names);
  if (index) table.rows = std::move(state.rows.rows);
  return table;
}

}  // namespace tavix::formats::sheets
