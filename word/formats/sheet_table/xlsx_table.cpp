// XLSX and XLSM workbooks as tables: the package relationships lead to the
// workbook part, its relationships to the worksheets, the shared strings
// and the styles; one worksheet is walked once into rows ordered by row
// number. Formulas, drawings, comments and merged areas are not read.
#include <map>

#include "word/formats/sheet_table/detail/sheet_readers.h"

namespace tavix::formats::sheets {

namespace {

constexpr std::size_t kMaxRelationships = 8'192;

bool ends_with(std::string_view s, std::string_view tail) { return s.ends_with(tail); }

// Makes a package path without a leading slash. With base "xl", "worksheets/sheet1.xml" becomes
// "xl/worksheets/sheet1.xml", "../a.xml" becomes "a.xml", and "/xl/b.xml" ignores the base. A ".."
// with nothing left to remove has no effect.
std::string resolve_target(std::string_view target, std::string_view base) {
  std::vector<std::string_view> segments;
  // Dot segments are resolved for the target only; the base is taken literally.
  auto split_into = [&segments](std::string_view text, bool dots) {
    while (!text.empty()) {
      const std::size_t slash = text.find('/');
      const std::string_view seg = text.substr(0, slash);
      if (!seg.empty() && (!dots || seg != ".")) {
        if (dots && seg == "..") {
          if (!segments.empty()) segments.pop_back();
        } else {
          segments.push_back(seg);
        }
      }
      if (slash == std::string_view::npos) break;
      text.remove_prefix(slash + 1);
    }
  };
  if (!target.starts_with('/')) split_into(base, false);
  split_into(target, true);
  std::string out;
  for (std::string_view seg : segments) {
    if (!out.empty()) out += '/';
    out += seg;
  }
  return out;
}

// Comparing just the end of the type lets the transitional and strict forms of Office Open XML,
// whose type prefixes differ, match alike.
std::optional<std::string> first_target(const std::vector<Relationship>& rels, std::string_view type_tail) {
  for (const Relationship& r : rels)
    if (ends_with(r.type, type_tail)) return r.target;
  return std::nullopt;
}

std::string text_attribute(const XmlElement& element, std::string_view name) {
  return std::string(xml_attribute(element, name).value_or(std::string()));
}

// The cells kept from one worksheet, rows by number.
struct SheetCellMap {
  std::map<std::uint64_t, TableRow> rows;
  std::uint64_t cell_count = 0;
  std::uint64_t text_bytes = 0;

  void store(std::uint64_t row_number, std::uint64_t column, std::string text) {
    // Cells without text are not stored. The column test also drops UINT64_MAX, which the sheet
    // reader sets for a reference it can't read.
    if (text.empty() || column > kMaxTableColumns - 1) return;
    // Cells come row after row: the row of the cell before, or a new last
    // row, is found without a search.
    auto it = rows.end();
    const bool after_last = rows.empty() || row_number > rows.rbegin()->first;
    if (current != rows.end() && current->first == row_number) it = current;
    else if (!after_last) it = rows.find(row_number);
    // Only a cell that would open a new row is held back by the row limit.
    if (it == rows.end() && rows.size() > kMaxTableRows - 1) return;
    if (text_bytes + text.size() < text_bytes || text_bytes + text.size() > kMaxTableTextBytes) return;
    text_bytes += text.size();
    if (it == rows.end()) {
      // Rows of a sheet are mostly as wide as the one before.
      TableRow fresh;
      fresh.reserve(std::min<std::size_t>(last_width, kMaxTableColumns));
      // Hinting at the end makes appending a last row constant time, which is the usual case for a
      // sheet written in order.
      it = after_last ? rows.emplace_hint(rows.end(), row_number, std::move(fresh))
                      : rows.emplace(row_number, std::move(fresh)).first;
    }
    current = it;
    TableRow& row = it->second;
    // A column inside the present width was already counted, either as a cell or as a gap, so
    // replacing it leaves cell_count as it is.
    if (column < row.size()) {
      row[column] = std::move(text);
      return;
    }
    // Gaps count as cells because they take up memory in the row. A row of 2 cells that gets
    // column 5 grows by 5 + 1 - 2 = 4.
    const std::uint64_t grow = column + 1 - row.size();
    if (cell_count + grow > kMaxTableCells) return;
    cell_count += grow;
    row.resize(column + 1);
    row[column] = std::move(text);
    // This is the widest row so far and does not shrink when a narrower one follows.
    last_width = std::max<std::size_t>(last_width, row.size());
  }

  std::size_t last_width = 0;
  // Must be declared after `rows`, since its initializer calls rows.end(). Inserting into a
  // std::map leaves iterators valid, so it can be kept between calls; a copy of the struct,
  // however, would still point into the old map.
  std::map<std::uint64_t, TableRow>::iterator current = rows.end();
};

// The text of the part the workbook names, or of `fallback` when it names
// none and the package holds that; none when there is neither.
std::expected<std::optional<std::string>, std::string> workbook_part(SpreadsheetPackage& package,
                                                                     std::optional<std::string> named,
                                                                     std::string_view fallback) {
  // The fallback is tried only when no part was named. A named part that can't be read is an error
  // and not a reason to try the fallback.
  if (!named && package.contains(fallback)) named = std::string(fallback);
  if (!named) return std::nullopt;
  auto xml = read_package_part(package, *named);
  if (!xml) return std::unexpected(std::move(xml.error()));
  return std::move(*xml);
}

}  // namespace

// Reads the leading letters as a base-26 number with A as 1, then makes it zero-based: "AB12"
// gives 1 * 26 + 2 - 1 = 27. The rest of the reference is ignored. No leading letter, or more than
// three, gives none.
std::optional<std::uint64_t> column_index_from_letters(std::string_view reference) {
  std::uint64_t value = 0;
  std::size_t letters = 0;
  for (char c : reference) {
    const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z';
    if (!upper && !lower) break;
    if (++letters > 3) return std::nullopt;
    value = value * 26 + static_cast<std::uint64_t>((upper ? c - 'A' : c - 'a') + 1);
  }
  if (letters == 0) return std::nullopt;
  return value - 1;
}

std::vector<Relationship> parse_relationships(std::string_view xml, std::string_view base) {
  std::vector<Relationship> out;
  walk_xml(xml, [&](const XmlEvent& e) {
    if (e.kind != XmlEventKind::Start || e.name != "Relationship" || out.size() >= kMaxRelationships) return;
    // External targets lie outside the package, so they can't name a part and are left out.
    if (auto mode = xml_attribute(e.element, "TargetMode"); mode && ascii::lowered(*mode) == "external") return;
    Relationship r;
    r.id = text_attribute(e.element, "Id");
    r.type = text_attribute(e.element, "Type");
    r.target = resolve_target(xml_attribute(e.element, "Target").value_or(std::string()), base);
    out.push_back(std::move(r));
  });
  return out;
}

// Keeps the order of `sheets`. An entry whose id leads to something other than a worksheet, or to
// nothing, is dropped, so positions in the result may differ from those in the workbook.
std::vector<std::pair<std::string, std::string>> worksheet_targets(
    const std::vector<std::pair<std::string, std::string>>& sheets, const std::vector<Relationship>& relationships) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [name, id] : sheets) {
    for (const Relationship& r : relationships) {
      if (r.id == id && ends_with(r.type, "/worksheet")) {
        out.emplace_back(name, r.target);
        break;
      }
    }
  }
  return out;
}

// Follows the package relationships to a part that exists and has "workbook" in its path, in any
// case. If that finds nothing, or the relationships can't be read, the customary path is tried.
std::optional<std::string> find_workbook_part(SpreadsheetPackage& package) {
  if (auto rels = read_package_part(package, "_rels/.rels")) {
    for (const Relationship& r : parse_relationships(*rels, "")) {
      if (!ends_with(r.type, "/officeDocument") || r.target.empty()) continue;
      if (ascii::lowered(r.target).find("workbook") == std::string::npos) continue;
      if (package.contains(r.target)) return r.target;
    }
  }
  if (package.contains("xl/workbook.xml")) return std::string("xl/workbook.xml");
  return std::nullopt;
}

std::expected<XlsxWorkbook, std::string> read_xlsx_table_workbook(SpreadsheetPackage& package) {
  const std::optional<std::string> part = find_workbook_part(package);
  if (!part) return std::unexpected(std::string("the workbook part is missing"));
  auto xml = read_package_part(package, *part);
  if (!xml) return std::unexpected(std::move(xml.error()));
  const std::size_t slash = part->rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : part->substr(0, slash);
  // For "xl/workbook.xml" the relationships are in "xl/_rels/workbook.xml.rels" and targets
  // resolve against "xl"; for a part at the top level it is "_rels/" and an empty base.
  const std::string rels_name = slash == std::string::npos ? "_rels/" + *part + ".rels"
                                                           : dir + "/_rels/" + part->substr(slash + 1) + ".rels";
  std::vector<Relationship> rels;
  // Failing to read this part is no error here: the list stays empty, which leaves the workbook
  // without sheets and without named string and style parts.
  if (auto rels_xml = read_package_part(package, rels_name)) rels = parse_relationships(*rels_xml, dir);

  XlsxWorkbook book;
  std::vector<std::pair<std::string, std::string>> listed;
  walk_xml(*xml, [&](const XmlEvent& e) {
    if (e.kind != XmlEventKind::Start) return;
    if (e.name == "workbookPr") {
      book.date1904 = attribute_bool(xml_attribute(e.element, "date1904").value_or(std::string()));
    } else if (e.name == "sheet" && listed.size() < kMaxSheets) {
      // Matching by local name makes "id" find the prefixed relationship id; "sheetId" is a
      // different name and isn't taken for it.
      listed.emplace_back(text_attribute(e.element, "name"), text_attribute(e.element, "id"));
    }
  });
  book.sheets = worksheet_targets(listed, rels);
  book.shared_strings_part = first_target(rels, "/sharedStrings");
  book.styles_part = first_target(rels, "/styles");
  return book;
}

// The cell's type decides which text counts. Cells with no type or an unlisted one are treated as
// numbers: they fall back to the inline text when there is no value, and to the value as written
// when it doesn't parse.
std::string xlsx_cell_text(const XlsxCell& cell, const std::vector<std::string>& shared_strings,
                           const std::vector<std::uint8_t>& date_kinds, bool date1904) {
  const std::string_view value = trim_space(cell.value.text);
  const std::string_view type = cell.type;
  if (type == "inlineStr") return cell.inline_text.text;
  if (type == "str" || type == "e") return cell.value.text;
  if (type == "b") return value == "1" || ascii::lowered(value) == "true" ? "TRUE" : "FALSE";
  if (type == "d") return iso_date_text(value).value_or(std::string(value));
  if (type == "s") {
    std::string_view digits = value;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return {};
    std::uint64_t index = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return {};
      index = index * 10 + static_cast<std::uint64_t>(c - '0');
      // Testing after each digit keeps the index below the list size, so it can't overflow however
      // long the value is. With 3 strings, "12" passes at 1 and gives an empty text at 12.
      if (index >= shared_strings.size()) return {};
    }
    return shared_strings[index];
  }
  if (value.empty()) return cell.inline_text.text;
  const std::optional<double> number = parse_double(value);
  if (!number) return std::string(value);
  if (cell.style < date_kinds.size() && date_kinds[cell.style] != kNoDateKind) {
    if (auto text = format_date_serial(date1904, static_cast<DateKind>(date_kinds[cell.style]), *number))
      return std::move(*text);
  }
  return format_number(*number);
}

// Strings and styles are loaded before the sheet, because each cell is turned into text as soon as
// its element closes. All parts are read through the same package and share its byte budget.
std::expected<std::vector<TableRow>, std::string> read_xlsx_sheet_rows(SpreadsheetPackage& package,
                                                                       std::string_view sheet_part) {
  auto book = read_xlsx_table_workbook(package);
  if (!book) return std::unexpected(std::move(book.error()));

  std::vector<std::string> shared;
  auto strings_xml = workbook_part(package, book->shared_strings_part, "xl/sharedStrings.xml");
  if (!strings_xml) return std::unexpected(std::move(strings_xml.error()));
  if (const std::optional<std::string>& xml = *strings_xml) {
    std::optional<CellText> building;
    bool in_t = false;
    // Text inside rPh is a pronunciation guide for the string and not part of what the cell shows,
    // so it is skipped.
    std::uint32_t phonetic = 0;
    walk_xml(*xml, [&](const XmlEvent& e) {
      if (e.kind == XmlEventKind::Start) {
        if (e.name == "si") building.emplace();
        else if (e.name == "t") in_t = true;
        else if (e.name == "rPh") ++phonetic;
      } else if (e.kind == XmlEventKind::End) {
        if (e.name == "si") {
          // An empty item is added as well, since cells refer to strings by position.
          if (building && shared.size() < kMaxSharedStrings) shared.push_back(std::move(building->text));
          building.reset();
        } else if (e.name == "t") {
          in_t = false;
        } else if (e.name == "rPh" && phonetic > 0) {
          --phonetic;
        }
      } else if (in_t && phonetic == 0 && building) {
        append_cell_text(*building, e.text);
      }
    });
  }

  std::vector<std::uint8_t> date_kinds;
  auto styles_xml = workbook_part(package, book->styles_part, "xl/styles.xml");
  if (!styles_xml) return std::unexpected(std::move(styles_xml.error()));
  if (const std::optional<std::string>& xml = *styles_xml) {
    // Cells index the xf entries inside cellXfs. The same element also occurs in cellStyleXfs, and
    // counting those would shift the positions.
    bool in_xfs = false;
    std::vector<std::uint32_t> ids;
    CustomFormats custom;
    walk_xml(*xml, [&](const XmlEvent& e) {
      if (e.kind == XmlEventKind::Start) {
        if (e.name == "cellXfs") {
          in_xfs = true;
        } else if (e.name == "xf" && in_xfs) {
          // A missing or unreadable format id is stored as 0 so that the entry keeps its place.
          if (ids.size() < kMaxCellFormats)
            ids.push_back(attribute_u32(xml_attribute(e.element, "numFmtId").value_or("")).value_or(0));
        } else if (e.name == "numFmt") {
          const auto id = attribute_u32(xml_attribute(e.element, "numFmtId").value_or(""));
          if (id && custom.size() < kMaxCellFormats)
            custom[*id] = classify_number_format(xml_attribute(e.element, "formatCode").value_or(""));
        }
      } else if (e.kind == XmlEventKind::End && e.name == "cellXfs") {
        in_xfs = false;
      }
    });
    // Done after the walk, so custom formats may stand before or after the xf entries that use
    // them.
    date_kinds = date_kinds_for_formats(ids, custom);
  }

  auto sheet_xml = read_package_part(package, sheet_part);
  if (!sheet_xml) return std::unexpected(std::move(sheet_xml.error()));
  SheetCellMap cells;
  bool in_data = false, in_v = false, in_t = false;
  std::uint32_t phonetic = 0;
  std::uint64_t row_number = 0, next_column = 0;
  std::optional<XlsxCell> open;
  walk_xml(*sheet_xml, [&](const XmlEvent& e) {
    if (e.kind == XmlEventKind::Start) {
      if (e.name == "sheetData") {
        in_data = true;
      } else if (e.name == "row" && in_data) {
        const auto r = attribute_usize(xml_attribute(e.element, "r").value_or(""));
        // A row without a usable number follows the one before: after row 5 comes 6, and a first
        // row is 1. At the largest value it stays put instead of wrapping to 0.
        row_number = r ? *r : (row_number == UINT64_MAX ? row_number : row_number + 1);
        next_column = 0;
      } else if (e.name == "c" && in_data) {
        XlsxCell cell;
        std::optional<std::string> found[3];
        xml_attributes(e.element, {"r", "s", "t"}, found);
        // Only the letters of the reference are used; the row comes from the row element. A cell
        // without a reference takes the column after the previous cell.
        if (found[0]) cell.column = column_index_from_letters(*found[0]).value_or(UINT64_MAX);
        else cell.column = next_column;
        // UINT64_MAX is not incremented, as it would wrap to column 0. Cells without a reference
        // that follow an unreadable one are thus dropped too, until a reference can be read again.
        next_column = cell.column == UINT64_MAX ? cell.column : cell.column + 1;
        cell.style = attribute_u32(found[1].value_or("")).value_or(0);
        cell.type = found[2].value_or("");
        open = std::move(cell);
      } else if (e.name == "v") {
        // Values and texts count only inside an open cell.
        in_v = open.has_value();
      } else if (e.name == "t") {
        in_t = open.has_value();
      } else if (e.name == "rPh") {
        ++phonetic;
      }
    } else if (e.kind == XmlEventKind::End) {
      if (e.name == "sheetData") {
        in_data = false;
      } else if (e.name == "v") {
        in_v = false;
      } else if (e.name == "t") {
        in_t = false;
      } else if (e.name == "rPh") {
        if (phonetic > 0) --phonetic;
      } else if (e.name == "c" && open) {
        // The cell is converted at its end tag, once its value and inline text are complete. One
        // that stayed without text is dropped by store.
        XlsxCell cell = std::move(*open);
        open.reset();
        cells.store(row_number, cell.column, xlsx_cell_text(cell, shared, date_kinds, book->date1904));
      }
    } else if (open) {
      // Text is appended because a single value may arrive in several events.
      if (in_v) append_cell_text(open->value, e.text);
      else if (in_t && phonetic == 0) append_cell_text(open->inline_text, e.text);
    }
  });

  SheetRows rows;
  // The map yields rows by ascending number even if the sheet lists them out of order. The numbers
  // themselves are not passed on.
  for (auto& [number, row] : cells.rows) push_table_row(rows, std::move(row), 1);
  return std::move(rows.rows);
}

}  // namespace tavix::formats::sheets
