// Excel 97-2003 workbooks as tables: the BIFF8 record stream of the
// compound file's "/Workbook" stream, walked once for the globals (sheets,
// shared strings, cell formats, the date system) and once for the chosen
// sheet's cell records. Only the values a user sees are kept: texts,
// numbers, booleans, error values and formulas' saved results.
#include <cstring>
#include <map>

#include "common/crypto/compound_file.h"
#include "word/formats/sheet_table/detail/sheet_readers.h"

namespace tavix::formats::sheets {

namespace {

// 64 MiB, held against the declared stream size and again against the size actually read.
constexpr std::uint64_t kMaxWorkbookStream = 67'108'864;

constexpr std::uint16_t kBof = 0x0809, kEof = 0x000A, kDateMode = 0x0022, kFilePass = 0x002F,
                        kBoundSheet = 0x0085, kXf = 0x00E0, kSst = 0x00FC, kFormat = 0x041E, kContinue = 0x003C,
                        kFormula = 0x0006, kMulRk = 0x00BD, kRString = 0x00D6, kLabelSst = 0x00FD,
                        kNumber = 0x0203, kLabel = 0x0204, kBoolErr = 0x0205, kRk = 0x027E, kString = 0x0207,
                        kArray = 0x0221, kTable = 0x0236, kShrFmla = 0x04BC;

using Bytes = std::span<const std::uint8_t>;

// These three readers take little-endian bytes without a bounds check; the caller must first make
// sure that 2, 4 or 8 bytes are there.
std::uint16_t u16(Bytes d, std::size_t at) { return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8)); }
std::uint32_t u32(Bytes d, std::size_t at) {
  // Each byte is widened before its shift, since a high byte shifted by 24 would not fit a signed
  // int.
  return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
         (static_cast<std::uint32_t>(d[at + 2]) << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
double f64(Bytes d, std::size_t at) {
  std::uint64_t bits = 0;
  // Building the bits from the last byte down makes the result independent of the host's byte
  // order; memcpy then reinterprets them without a numeric conversion.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | d[at + static_cast<std::size_t>(i)];
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// `data` is a view into the stream, which has to outlive the record.
struct Record {
  std::uint16_t type = 0;
  Bytes data;
  std::size_t next = 0;  // offset of the following header
};

// The record whose header starts at `at`, its data cut at the end of the
// stream; none when the header does not fit.
std::optional<Record> record_at(Bytes stream, std::size_t at) {
  // `at` can be a sheet offset taken from the file, so it is compared with the size first;
  // otherwise the subtraction could wrap. Every record found moves `next` on by at least the 4
  // header bytes, which is what ends the loops that walk the stream.
  if (at > stream.size() || stream.size() - at < 4) return std::nullopt;
  Record r;
  r.type = u16(stream, at);
  const std::size_t length = u16(stream, at + 2);
  const std::size_t start = at + 4;
  const std::size_t available = std::min(length, stream.size() - start);
  r.data = stream.subspan(start, available);
  r.next = start + available;
  return r;
}

// The next byte of the cursor, across slices.
std::optional<std::uint8_t> next_byte(BiffCursor& c) {
  while (c.slice < c.slices.size() && c.pos >= c.slices[c.slice].size()) {
    ++c.slice;
    c.pos = 0;
  }
  if (c.slice >= c.slices.size()) return std::nullopt;
  return c.slices[c.slice][c.pos++];
}

// Reads a little-endian number of up to 8 bytes that may be spread over slices. If the data runs
// out, the bytes already taken stay consumed.
std::optional<std::uint64_t> next_number(BiffCursor& c, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    auto b = next_byte(c);
    if (!b) return std::nullopt;
    v |= static_cast<std::uint64_t>(*b) << (8 * i);
  }
  return v;
}

// Moves by whole slice remainders, so a huge count from the file costs no more steps than there
// are slices. Crossing into a new slice consumes no option byte here, unlike in read_biff_string.
bool skip_bytes(BiffCursor& c, std::uint64_t n) {
  while (n > 0) {
    if (c.slice >= c.slices.size()) return false;
    const std::size_t left = c.slices[c.slice].size() - c.pos;
    if (left == 0) {
      ++c.slice;
      c.pos = 0;
      continue;
    }
    const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(left, n));
    c.pos += step;
    n -= step;
  }
  return true;
}

std::string error_text(std::uint8_t code) {
  switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    default: return "#N/A";
  }
}

// Bit 1 selects a signed 30-bit integer over the top 30 bits of a double, and bit 0 asks for
// division by 100. For example 49383 is 12345 * 4 + 3, so it gives 12345 / 100 = 123.45, while
// 0x3FF00000 has both bits clear and gives 1.0.
double rk_number(std::uint32_t rk) {
  double v = 0;
  if (rk & 2u) {
    v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  if (rk & 1u) v /= 100;
  return v;
}

// `xf` is the cell's position in the format list. A position past the list, a format that is no
// date, or a serial that can't be shown as a date all end in the plain number text.
std::string number_text(const XlsWorkbook& book, std::uint16_t xf, double number) {
  if (xf < book.xf_date_kinds.size() && book.xf_date_kinds[xf] != kNoDateKind) {
    if (auto text = format_date_serial(book.date1904, static_cast<DateKind>(book.xf_date_kinds[xf]), number))
      return std::move(*text);
  }
  return format_number(number);
}

// Collects cells in any record order; the nested ordered maps give rows and columns back sorted.
// Cells beyond a limit are dropped silently, and reading goes on.
struct XlsCellMap {
  std::map<std::uint16_t, std::map<std::uint16_t, std::string>> rows;
  std::uint64_t cells = 0;
  std::uint64_t text_bytes = 0;

  void store(std::uint16_t row, std::uint16_t column, std::string text) {
    // An empty text is ignored, so it neither takes up a cell nor erases an earlier value at the
    // same place.
    if (text.empty() || column > kMaxTableColumns - 1 || cells >= kMaxTableCells) return;
    auto it = rows.find(row);
    // The row limit stops new rows only; rows already present can still gain cells.
    if (it == rows.end() && rows.size() >= kMaxTableRows) return;
    if (text_bytes + text.size() > kMaxTableTextBytes) return;
    text_bytes += text.size();
    // The row is created after all the checks, so no row without cells gets into the map.
    if (it == rows.end()) it = rows.emplace(row, std::map<std::uint16_t, std::string>{}).first;
    // A later record for the same cell replaces the text without counting a second cell, though
    // text_bytes goes on including the replaced text.
    auto [cell, added] = it->second.insert_or_assign(column, std::move(text));
    if (added) ++cells;
  }
};

}  // namespace

// Reads `count` UTF-16 units, stored in one or two bytes each, and returns them as converted text.
// The width may change in mid-string where a new slice begins. When the data ends early, what was
// read so far is returned; only a two-byte unit cut in half gives none.
std::optional<std::string> read_biff_string(BiffCursor& c, std::size_t count, bool two_byte) {
  std::u16string units;
  std::string out;
  const auto flush = [&] {
    std::vector<std::uint16_t> raw(units.begin(), units.end());
    append_utf16(out, raw);
    return out;
  };
  for (std::size_t i = 0; i < count; ++i) {
    // A character that would begin past the end of a slice begins the next
    // one with an option byte.
    if (c.slice < c.slices.size() && c.pos >= c.slices[c.slice].size()) {
      // Empty slices are passed over first, so the option byte read below exists. Its lowest bit
      // sets the width for the rest of the string: "AB" may be stored in single bytes and go on in
      // pairs.
      std::size_t s = c.slice + 1;
      while (s < c.slices.size() && c.slices[s].empty()) ++s;
      if (s >= c.slices.size()) return flush();
      c.slice = s;
      c.pos = 0;
      two_byte = (c.slices[s][c.pos++] & 1u) != 0;
    }
    if (c.slice >= c.slices.size()) return flush();
    std::uint16_t unit = 0;
    if (!two_byte) {
      auto b = next_byte(c);
      if (!b) return flush();
      unit = *b;
    } else {
      auto lo = next_byte(c);
      if (!lo) return flush();
      auto hi = next_byte(c);
      if (!hi) return std::nullopt;
      unit = static_cast<std::uint16_t>(*lo | (*hi << 8));
    }
    // Units past kMaxCellChars are read but not kept, which leaves the cursor at the true end of
    // the string for whatever follows it.
    if (units.size() < kMaxCellChars) units.push_back(static_cast<char16_t>(unit));
  }
  return flush();
}

// The string starts with a two-byte count and an option byte. The bytes 02 00 00 41 42 hold a
// count of 2 and single-byte units, giving "AB". There is just one slice, so a count larger than
// the data yields the part that is there.
std::optional<std::string> read_biff_record_string(Bytes data, std::size_t p) {
  if (p > data.size() || data.size() - p < 3) return std::nullopt;
  const std::size_t count = u16(data, p);
  const bool two_byte = (data[p + 2] & 1u) != 0;
  BiffCursor cursor;
  cursor.slices.push_back(data.subspan(p + 3));
  return read_biff_string(cursor, count, two_byte);
}

// "Book", the stream name of older workbooks, is accepted too, so that such a file goes on to
// read_workbook_stream and gets its message about the old format.
bool is_xls_workbook(std::string_view bytes) {
  if (bytes.size() < 8 || !bytes.starts_with(kCompoundSignature)) return false;
  const Bytes data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  auto file = open_compound_file(data);
  if (!file) return false;
  for (std::string_view name : {"Workbook", "Book"}) {
    auto entry = find_stream_entry(*file, name);
    if (entry && *entry != nullptr) return true;
  }
  return false;
}

std::expected<std::string, std::string> read_workbook_stream(std::string_view bytes) {
  const Bytes data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  auto file = open_compound_file(data);
  if (!file) return std::unexpected("not a valid Excel 97–2003 workbook (" + file.error() + ")");
  // The lookup has three outcomes: an error, a null entry when there is no such stream, and an
  // entry. Only the null case goes on to look for "Book".
  auto entry = find_stream_entry(*file, "Workbook");
  if (!entry) return std::unexpected("the Workbook stream can't be read (" + entry.error() + ")");
  if (*entry != nullptr) {
    // The declared size decides before anything is read.
    if ((*entry)->size > kMaxWorkbookStream) return std::unexpected(std::string("the workbook is too large"));
    auto stream = read_stream(*file, "Workbook");
    if (!stream) return std::unexpected("the Workbook stream can't be read (" + stream.error() + ")");
    if (!*stream) return std::unexpected(std::string("the Workbook stream can't be read (no such stream)"));
    if ((*stream)->size() > kMaxWorkbookStream) return std::unexpected(std::string("the workbook is too large"));
    return std::string((*stream)->begin(), (*stream)->end());
  }
  auto book = find_stream_entry(*file, "Book");
  if (book && *book != nullptr)
    return std::unexpected(std::string(
        "this is an Excel 5.0/95 workbook, which isn't supported; save it as .xlsx (Excel Workbook) and select it again"));
  return std::unexpected(std::string("not an Excel workbook (no Workbook stream)"));
}

// Walks the records from the start of the stream to the first EOF. That covers the workbook-wide
// data; each sheet's cells are reached later through the offset stored here.
std::expected<XlsWorkbook, std::string> read_xls_globals(std::string_view stream_text) {
  const Bytes stream(reinterpret_cast<const std::uint8_t*>(stream_text.data()), stream_text.size());
  auto bof = record_at(stream, 0);
  if (!bof || bof->type != kBof) return std::unexpected(std::string("not an Excel 97–2003 workbook (no BIFF8 BOF record)"));
  if (bof->data.size() < 2 || u16(bof->data, 0) != 0x0600)
    return std::unexpected(
        std::string("this Excel workbook is older than Excel 97 and isn't supported; save it as .xlsx and select it again"));
  XlsWorkbook book;
  std::vector<std::uint16_t> xf_formats;
  std::map<std::uint32_t, std::optional<DateKind>> formats;
  std::size_t at = bof->next;
  while (auto r = record_at(stream, at)) {
    at = r->next;
    const Bytes d = r->data;
    if (r->type == kEof) break;
    switch (r->type) {
      case kDateMode: book.date1904 = d.size() >= 2 && u16(d, 0) == 1; break;
      // Reading stops here because the contents of the records after this one are encrypted and
      // would be misread as real values.
      case kFilePass:
        return std::unexpected(std::string(
            "the workbook is password-protected; remove the password in Excel (or save it as .xlsx) and select it again"));
      case kBoundSheet: {
        // A nonzero type byte marks something other than a worksheet, such as a chart sheet, and
        // is left out. A worksheet entry too short to hold a name is still kept, with an empty
        // name.
        if (book.worksheets.size() >= kMaxSheets || d.size() < 6 || d[5] != 0) break;
        XlsSheetEntry entry;
        entry.offset = u32(d, 0);
        if (d.size() >= 8) {
          BiffCursor cursor;
          cursor.slices.push_back(d.subspan(8));
          entry.name = read_biff_string(cursor, d[6], (d[7] & 1u) != 0).value_or("");
        }
        book.worksheets.push_back(std::move(entry));
        break;
      }
      case kXf:
        // A record that is too short still adds a 0. Cells refer to formats by position, so
        // leaving one out would shift all the later ones.
        if (xf_formats.size() < kMaxCellFormats) xf_formats.push_back(d.size() >= 4 ? u16(d, 2) : 0);
        break;
      case kFormat: {
        if (formats.size() >= kMaxCellFormats || d.size() < 2) break;
        if (auto code = read_biff_record_string(d, 2)) formats[u16(d, 0)] = classify_number_format(*code);
        break;
      }
      case kSst: {
        BiffCursor cursor;
        // The continuation records stay separate slices instead of being joined, because
        // read_biff_string needs to see the boundaries to find the option bytes there.
        cursor.slices.push_back(d.size() >= 8 ? d.subspan(8) : Bytes());
        while (auto more = record_at(stream, at)) {
          if (more->type != kContinue) break;
          cursor.slices.push_back(more->data);
          // Moving `at` on here keeps the outer loop from visiting the continuation records again.
          at = more->next;
        }
        // The count from the file is an upper bound only; the loop also ends when the data does,
        // and the strings read until then are kept.
        const std::uint64_t wanted = d.size() >= 8 ? std::min<std::uint64_t>(u32(d, 4), kMaxSharedStrings) : 0;
        while (book.shared_strings.size() < wanted) {
          const auto count = next_number(cursor, 2);
          if (!count) break;
          const auto options = next_number(cursor, 1);
          if (!options) break;
          // Both sizes stand before the characters, but the data they describe comes after them.
          // With 2 runs and 10 extended bytes, 2 * 4 + 10 = 18 bytes are skipped to reach the next
          // string.
          std::uint64_t runs = 0, extended = 0;
          if (*options & 0x08u) {
            auto v = next_number(cursor, 2);
            if (!v) break;
            runs = *v;
          }
          if (*options & 0x04u) {
            auto v = next_number(cursor, 4);
            if (!v) break;
            extended = *v;
          }
          auto text = read_biff_string(cursor, static_cast<std::size_t>(*count), (*options & 1u) != 0);
          // A damaged string ends the list instead of being skipped, since cells refer to strings
          // by position and later ones would shift.
          if (!text) break;
          if (!skip_bytes(cursor, runs * 4 + extended)) break;
          book.shared_strings.push_back(std::move(*text));
        }
        break;
      }
      default: break;
    }
  }
  // Formats are matched up after the walk, so the order of XF and FORMAT records in the stream
  // doesn't matter.
  std::vector<std::uint32_t> ids(xf_formats.begin(), xf_formats.end());
  book.xf_date_kinds = date_kinds_for_formats(ids, formats);
  return book;
}

std::expected<std::vector<std::string>, std::string> xls_sheet_names(std::string_view bytes) {
  auto stream = read_workbook_stream(bytes);
  if (!stream) return std::unexpected(std::move(stream.error()));
  auto book = read_xls_globals(*stream);
  if (!book) return std::unexpected(std::move(book.error()));
  std::vector<std::string> names;
  for (auto& entry : book->worksheets) names.push_back(std::move(entry.name));
  return names;
}

std::expected<SheetTable, std::string> read_xls_as_table(std::string_view bytes, const SheetSelector& selector) {
  auto stream_text = read_workbook_stream(bytes);
  if (!stream_text) return std::unexpected(std::move(stream_text.error()));
  return read_xls_stream_as_table(*stream_text, selector);
}

// Reads the globals first, then the chosen sheet's records. The names are copied in the order of
// `worksheets`, so the index from choose_sheet fits both lists.
std::expected<SheetTable, std::string> read_xls_stream_as_table(std::string_view stream_text,
                                                                const SheetSelector& selector) {
  auto book = read_xls_globals(stream_text);
  if (!book) return std::unexpected(std::move(book.error()));
  SheetTable table;
  for (const auto& entry : book->worksheets) table.sheet_names.push_back(entry.name);
  auto index = choose_sheet(table.sheet_names, selector);
  if (!index) return std::unexpected(std::move(index.error()));
  if (*index >= book->worksheets.size()) return std::unexpected(std::string("no such sheet"));
  const Bytes stream(reinterpret_cast<const std::uint8_t*>(stream_text.data()), stream_text.size());
  // The offset comes from the file: one outside the stream yields no record, and one that doesn't
  // land on a BOF is refused.
  auto bof = record_at(stream, book->worksheets[*index].offset);
  if (!bof || bof->type != kBof) return std::unexpected(std::string("the sheet can't be found in the workbook"));

  XlsCellMap cells;
  // The cell of a formula whose text result is still to come in a STRING record.
  std::optional<std::pair<std::uint16_t, std::uint16_t>> pending;
  std::size_t at = bof->next;
  while (auto r = record_at(stream, at)) {
    at = r->next;
    // A further BOF opens another substream, whose records are not this sheet's cells.
    if (r->type == kEof || r->type == kBof) break;
    const Bytes d = r->data;
    if (r->type == kString) {
      if (pending)
        if (auto text = read_biff_record_string(d, 0)) cells.store(pending->first, pending->second, std::move(*text));
      pending.reset();
      continue;
    }
    // Array, table and shared formula records may stand between a formula and its text, so they
    // leave `pending` alone. Any other record clears it, or a later STRING would land in the wrong
    // cell.
    if (r->type != kArray && r->type != kTable && r->type != kShrFmla) pending.reset();
    if (d.size() < 6) continue;
    const std::uint16_t row = u16(d, 0), column = u16(d, 2), xf = u16(d, 4);
    switch (r->type) {
      case kFormula:
        if (d.size() < 14) break;
        // The result takes bytes 6 to 13. If its last two bytes are 0xFFFF it is not a number:
        // byte 6 then tells the kind and byte 8 holds the boolean or error code. Kinds other than
        // 0, 1 and 2 store nothing.
        if (u16(d, 12) != 0xFFFF) {
          cells.store(row, column, number_text(*book, xf, f64(d, 6)));
        } else if (d[6] == 0) {
          pending = std::pair{row, column};
        } else if (d[6] == 1) {
          cells.store(row, column, d[8] != 0 ? "TRUE" : "FALSE");
        } else if (d[6] == 2) {
          cells.store(row, column, error_text(d[8]));
        }
        break;
      case kMulRk: {
        if (d.size() < 12) break;
        // The record holds row and first column (4 bytes), 6 bytes per cell and a closing 2-byte
        // column. For three cells that is 4 + 18 + 2 = 24 bytes, and (24 - 6) / 6 = 3.
        const std::size_t count = (d.size() - 6) / 6;
        for (std::size_t i = 0; i < count; ++i) {
          const std::uint32_t c = column + i;
          // Checked before the cast to 16 bits, where column 65,536 would turn into column 0.
          if (c > 65'535) break;
          cells.store(row, static_cast<std::uint16_t>(c), number_text(*book, u16(d, 4 + 6 * i), rk_number(u32(d, 6 + 6 * i))));
        }
        break;
      }
      case kRString:
      case kLabel:
        if (auto text = read_biff_record_string(d, 6)) cells.store(row, column, std::move(*text));
        break;
      case kLabelSst:
        if (d.size() < 10) break;
        if (const std::uint32_t i = u32(d, 6); i < book->shared_strings.size())
          cells.store(row, column, book->shared_strings[i]);
        break;
      case kNumber:
        if (d.size() >= 14) cells.store(row, column, number_text(*book, xf, f64(d, 6)));
        break;
      case kBoolErr:
        // With 6 bytes there is no value byte to look at; with 7 there is a value but no error
        // flag, so it is read as a boolean.
        if (d.size() == 6) {
          cells.store(row, column, "FALSE");
        } else if (d.size() >= 8 && d[7] != 0) {
          cells.store(row, column, error_text(d[6]));
        } else {
          cells.store(row, column, d[6] != 0 ? "TRUE" : "FALSE");
        }
        break;
      case kRk:
        if (d.size() >= 10) cells.store(row, column, number_text(*book, xf, rk_number(u32(d, 6))));
        break;
      default: break;
    }
  }

  SheetRows rows;
  for (auto& [number, columns] : cells.rows) {
    if (columns.empty()) continue;
    // The columns are sorted, so the last key sets the width; the gaps stay empty. Cells in
    // columns 0 and 3 make a row of four.
    TableRow row(static_cast<std::size_t>(columns.rbegin()->first) + 1);
    for (auto& [c, text] : columns) row[c] = std::move(text);
    // The row number is not passed on, so rows 1 and 5 with nothing between them are pushed one
    // after the other.
    push_table_row(rows, std::move(row), 1);
  }
  table.rows = std::move(rows.rows);
  return table;
}

}  // namespace tavix::formats::sheets
