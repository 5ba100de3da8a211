#include "sheet/engine/cmd/file_open.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>
#include <utility>

#include "common/memory/cores.h"
#include "common/text/utf8.h"
#include "sheet/calc/stored_results.h"
#include "sheet/engine/cmd/review_helpers.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/edit_support.h"
#include "sheet/engine/file_access.h"
#include "sheet/model/json_workbook.h"
#include "sheet/xlsx/csv_import.h"
#include "sheet/xlsx/encrypted_package.h"
#include "sheet/xlsx/legacy_formulas.h"
#include "sheet/xlsx/ods_reader.h"
#include "sheet/xlsx/open_messages.h"
#include "sheet/xlsx/xls_reader.h"
#include "sheet/xlsx/xlsb_package.h"

namespace tavix {

namespace {

using Opened = std::expected<OpenedWorkbook, std::string>;

std::string quoted_failure(std::string_view prefix, std::string_view name, std::string_view detail) {
  return std::string(prefix) + " '" + std::string(name) + "': " + std::string(detail);
}

// The formulas of a workbook read from a file, evaluated as their writer
// did (legacy_formulas.h); those whose stored results stand are left as
// the file wrote them, to be saved back unchanged. `has_formulas` is set
// to whether the workbook holds any formula at all.
void evaluate_as_written(Workbook& workbook, std::span<const std::vector<CellRef>> dynamic, bool& has_formulas) {
  const StoredResults kept = formulas_keeping_stored_results(workbook);
  has_formulas = kept.formula_cells != 0;
  evaluate_formulas_as_written(workbook, dynamic, [&](std::size_t sheet, CellRef at) {
    return std::binary_search(kept.cells.begin(), kept.cells.end(), CellKey{sheet, at.row, at.col});
  });
}

Opened read_xlsx_bytes(std::string_view name, std::string bytes, bool& has_formulas) {
  auto read = read_xlsx(std::move(bytes));
  if (!read) return std::unexpected(quoted_failure("We can't open", name, spreadsheet_file_error_message(read.error())));
  // A workbook without a formula is not walked cell by cell to find none.
  if (read->formulas) evaluate_as_written(read->workbook, read->dynamic_formulas, has_formulas);
  else has_formulas = false;
  return OpenedWorkbook{std::move(read->workbook), std::move(read->notices)};
}

Opened read_xls_bytes(std::string_view name, const std::string& bytes, bool& has_formulas) {
  auto read = read_xls_workbook(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  if (!read) return std::unexpected(quoted_failure("We can't open", name, spreadsheet_file_error_message(read.error())));
  // The format has no dynamic-array formulas.
  evaluate_as_written(read->workbook, {}, has_formulas);
  return OpenedWorkbook{std::move(read->workbook), std::move(read->notices)};
}

Opened read_xlsb_bytes(std::string_view name, std::string bytes) {
  auto read = read_xlsb_workbook(std::move(bytes));
  if (!read) return std::unexpected(quoted_failure("We can't import", name, spreadsheet_file_error_message(read.error())));
  return OpenedWorkbook{std::move(read->workbook), std::move(read->notices)};
}

Opened read_ods_bytes(std::string_view name, const std::string& bytes) {
  auto read = read_ods(bytes);
  if (!read) return std::unexpected(quoted_failure("We can't import", name, spreadsheet_file_error_message(read.error())));
  return OpenedWorkbook{std::move(read->workbook), std::move(read->notices)};
}

Opened read_text(std::string_view name, std::string_view bytes, uint8_t delimiter) {
  CsvOptions options;
  options.date_system = 0;
  options.parse_values = 1;
  options.delimiter = delimiter;
  options.quote = '"';
  auto read = import_csv(bytes, options);
  if (!read) return std::unexpected(text_import_error_text(read.error()));
  OpenedWorkbook out{std::move(read->workbook), std::move(read->warnings)};
  name_sheet_after_file(out.workbook, name);
  return out;
}

Opened read_json(std::string_view bytes) {
  auto read = read_workbook_json(bytes);
  if (!read) return std::unexpected(json_workbook_message(read.error().text()));
  OpenedWorkbook out{std::move(*read), {}};
  if (out.workbook.sheets.empty()) out.workbook = Workbook();
  out.workbook.styles.mut().rebuild_index();
  return out;
}

// A row of a sheet that holds at least one stored cell, and whether one of
// its cells asks for the row's height to be measured (cell_needs_autofit).
struct RowWithCells {
  uint32_t row;
  bool needs_measure;
};

// The rows of a run of bands that hold stored cells, ascending, appended
// to `rows`. Most cells of a large sheet share a few styles: each style is
// judged once, and a plain cell (the value in its slot) is read without
// being made a cell; only a text of a quiet style has its value looked at.
void rows_with_cells_of(std::span<const BandRef> bands, const StyleTable& styles, std::vector<RowWithCells>& rows) {
  std::vector<int8_t> style_measures;  // by style id: -1 not judged yet
  const auto measures = [&](uint32_t style) {
    if (style >= style_measures.size()) style_measures.resize(std::size_t(style) + 1, -1);
    if (style_measures[style] < 0) style_measures[style] = style_needs_autofit(styles.get(style)) ? 1 : 0;
    return style_measures[style] == 1;
  };
  enum : int8_t { kQuiet, kMeasure, kLookAtText, kBlock };
  std::vector<int8_t> by_kind_and_style(std::size_t(1) << (32 - detail::kStyleShift), -1);
  // The verdicts of texts lately met, by the text's record: a column of
  // repeated words (a shared string is one record however often a sheet
  // shows it) has each word's characters read once, not at every cell.
  struct TextVerdict {
    uint64_t text = 0;
    bool needs = false;
  };
  constexpr std::size_t kTextVerdicts = 1024;
  std::vector<TextVerdict> texts(kTextVerdicts);
  const auto text_needs = [&](const detail::SlotView& slot) {
    const uint64_t text = slot.payload();
    TextVerdict& seen = texts[(text >> 4) & (kTextVerdicts - 1)];
    if (seen.text != text) seen = {text, text_needs_autofit(slot.view()->value.as_text())};
    return seen.needs;
  };
  for (const BandRef& ref : bands) {
    const Band& band = *ref.band;
    const uint32_t base = ref.number * detail::kBandRows;
    const std::size_t n = band.size();
    if (n == 0) continue;
    const detail::CellSlot* slots = band.slot_data();
    if (!slots) {
      // A run: plain numbers of one style filling a rectangle, so every
      // row from its first cell's to its last cell's holds cells, and all
      // of them are judged by that style alone.
      const bool needs = measures(band.slot(0).plain_style());
      for (uint32_t r = band.row_in_band(0), last = band.row_in_band(n - 1); r <= last; ++r)
        rows.push_back({base + r, needs});
      continue;
    }
    // The slots walked as an array, one row at a time: this runs over every
    // cell at each open. A plain cell's verdict depends on its kind and
    // style alone (bar a text's own characters), so it is worked out once
    // for each pair of them met.
    for (std::size_t i = 0; i < n;) {
      const uint32_t row = detail::key_row(slots[i].key());
      bool needs = false;
      for (; i < n && detail::key_row(slots[i].key()) == row; ++i) {
        if (needs) continue;
        const detail::SlotView& slot = slots[i];
        int8_t& verdict = by_kind_and_style[slot.tag() >> detail::kStyleShift];
        if (verdict < 0) {
          verdict = slot.is_block()                             ? kBlock
                    : measures(slot.plain_style())              ? kMeasure
                    : slot.kind() == uint32_t(ValueKind::Text) ? kLookAtText
                                                                : kQuiet;
        }
        switch (verdict) {
          case kQuiet: break;
          case kMeasure: needs = true; break;
          case kLookAtText: needs = text_needs(slot); break;
          default: needs = cell_needs_autofit(slot.block_cell(), styles); break;
        }
      }
      rows.push_back({base + row, needs});
    }
  }
}

// The rows of a sheet that hold stored cells, ascending: runs of a few
// bands are read side by side (a sheet of a million cells is read at every
// open) and their rows joined in order. A task a chunk left most cores idle
// through a second round: a sheet of 100,000 rows has 25 chunks.
std::vector<RowWithCells> rows_with_cells(const Sheet& sheet, const StyleTable& styles) {
  const std::vector<ChunkRef>& chunks = sheet.cells.chunks();
  std::size_t bands = 0;
  for (const ChunkRef& chunk : chunks) bands += chunk.chunk->bands().size();
  // Some four tasks a core, each of a few bands at least.
  const std::size_t per_task = std::max<std::size_t>(8, bands / (4 * std::size_t(usable_cores())));
  std::vector<std::span<const BandRef>> runs;
  for (const ChunkRef& chunk : chunks) {
    const std::span<const BandRef> of_chunk = chunk.chunk->bands();
    for (std::size_t at = 0; at < of_chunk.size(); at += per_task)
      runs.push_back(of_chunk.subspan(at, std::min(per_task, of_chunk.size() - at)));
  }
  std::vector<RowWithCells> rows;
  if (runs.size() <= 1) {
    for (const std::span<const BandRef> run : runs) rows_with_cells_of(run, styles, rows);
    return rows;
  }
  std::vector<std::vector<RowWithCells>> pieces(runs.size());
  for_each_on_cores(runs.size(), [&](std::size_t k) {
    // Filled on the task's own and moved in at its end: the pieces' headers
    // share cache lines, and appending through them made every core's
    // writes contend for those lines (most of this walk's time).
    std::vector<RowWithCells> piece;
    rows_with_cells_of(runs[k], styles, piece);
    pieces[k] = std::move(piece);
  });
  std::size_t total = 0;
  for (const auto& piece : pieces) total += piece.size();
  rows.reserve(total);
  for (const auto& piece : pieces) rows.insert(rows.end(), piece.begin(), piece.end());
  return rows;
}

}  // namespace

namespace {

// As read_workbook_bytes; `has_formulas` stays true unless the reader
// found the workbook to hold no formula (the stored results notice then
// need not look for any).
Opened read_bytes(std::string_view name, std::string bytes, std::optional<SpreadsheetFileKind> sniffed,
                  bool& has_formulas) {
  has_formulas = true;
  using C = SpreadsheetFileKind;
  const SpreadsheetFileKind content = sniffed ? *sniffed : sniff_spreadsheet_kind(bytes);
  switch (content) {
    case C::Xlsx: return read_xlsx_bytes(name, std::move(bytes), has_formulas);
    case C::Xlsb: return read_xlsb_bytes(name, std::move(bytes));
    case C::Ods: return read_ods_bytes(name, bytes);
    case C::Xls: return read_xls_bytes(name, bytes, has_formulas);
    case C::CompoundFile:
      return std::unexpected("'" + std::string(name) +
                             "' is a legacy binary file but not an Excel workbook (no workbook stream). Tabellium "
                             "can't open it.");
    case C::SpreadsheetXml:
      return std::unexpected("'" + std::string(name) +
                             "' is an Excel 2003 XML spreadsheet, a format Tabellium can't open. Save it as .xlsx "
                             "in Excel and try again.");
    case C::Text:
    case C::EncryptedPackage:
    case C::Unrecognised: break;
  }
  const std::optional<FileKind> ext = file_kind_of_path(name);
  if (!ext) return read_text(name, bytes, 0);
  switch (*ext) {
    case FileKind::Xlsb: return read_xlsb_bytes(name, std::move(bytes));
    case FileKind::Ods: return read_ods_bytes(name, bytes);
    case FileKind::Xlsx:
      if (content != C::Text) return read_xlsx_bytes(name, std::move(bytes), has_formulas);
      return read_text(name, bytes, 0);
    case FileKind::Json: return read_json(bytes);
    case FileKind::Tsv: return read_text(name, bytes, '\t');
    case FileKind::Xls:
    case FileKind::Csv:
    case FileKind::Html: return read_text(name, bytes, 0);
  }
  return read_text(name, bytes, 0);
}

// A workbook just read made ready to show: its row heights settled and the
// notice of stored results kept added (a workbook without formulas has
// none to keep, and is not walked again to find so).
void settle_opened(OpenedWorkbook& read, bool has_formulas) {
  settle_row_heights(read.workbook);
  if (!has_formulas) return;
  if (auto notice = stored_results_notice(read.workbook)) read.warnings.push_back(std::move(*notice));
}

}  // namespace

Opened read_workbook_bytes(std::string_view name, std::string bytes, std::optional<SpreadsheetFileKind> sniffed,
                           bool* has_formulas) {
  bool found = true;
  Opened read = read_bytes(name, std::move(bytes), sniffed, found);
  if (has_formulas != nullptr) *has_formulas = found;
  return read;
}

Opened open_sniffed_bytes(std::string_view name, std::string bytes, SpreadsheetFileKind content,
                          std::optional<std::string_view> password) {
  if (content == SpreadsheetFileKind::EncryptedPackage) {
    const std::span<const uint8_t> file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!password) {
      // Worth asking for a password only when the encryption can be undone.
      auto check = check_ooxml_package(file);
      if (!check) return std::unexpected(decryption_error_text(name, check.error()));
    }
    // Without a password, the one Excel gives read-only recommended
    // workbooks is tried first; only when it is wrong is the user asked.
    auto plain = decrypt_ooxml_package(file, password.value_or(kDefaultOpenPassword));
    if (!password && !plain && plain.error().kind == DecryptionError::Kind::WrongPassword) {
      return std::unexpected(password_needed_text(name));
    }
    if (!plain) return std::unexpected(decryption_error_text(name, plain.error()));
    std::string decrypted(plain->begin(), plain->end());
    plain->clear();
    const SpreadsheetFileKind inner = sniff_spreadsheet_kind(decrypted);
    if (inner == SpreadsheetFileKind::EncryptedPackage) {
      return std::unexpected("We can't open '" + std::string(name) +
                             "': the encrypted file is damaged (it holds another encrypted file).");
    }
    bool has_formulas = true;
    Opened read = read_workbook_bytes(name, std::move(decrypted), inner, &has_formulas);
    if (!read) return read;
    settle_opened(*read, has_formulas);
    read->warnings.insert(read->warnings.begin(), std::string(kPasswordNote));
    return read;
  }
  bool has_formulas = true;
  Opened read = read_workbook_bytes(name, std::move(bytes), content, &has_formulas);
  if (read) settle_opened(*read, has_formulas);
  return read;
}

std::optional<std::string> stored_results_notice(const Workbook& workbook) {
  const StoredResults kept = formulas_keeping_stored_results(workbook);
  if (kept.functions.empty()) return std::nullopt;
  std::string names;
  for (std::size_t i = 0; i < kept.functions.size() && i < 5; ++i) {
    if (i > 0) names += ", ";
    names += kept.functions[i];
  }
  if (kept.functions.size() > 5) names += ", ...";
  return "Some formulas call functions Tabellium does not have (" + names +
         "): they show the results stored in the file until their inputs change, and are saved with them.";
}

Opened open_workbook_bytes(std::string_view name, std::string bytes, std::optional<std::string_view> password) {
  const SpreadsheetFileKind content = sniff_spreadsheet_kind(bytes);
  return open_sniffed_bytes(name, std::move(bytes), content, password);
}

void settle_row_heights(Workbook& workbook) {
  for (std::size_t s = 0; s < workbook.sheets.size(); ++s) {
    const std::vector<RowWithCells> rows = rows_with_cells(*workbook.sheets[s], *workbook.styles);
    for (const auto [row, needs_measure] : rows) {
      const Sheet& sheet = *workbook.sheets[s];
      const auto found = sheet.rows.find(row);
      // Nothing to measure and no automatic height to clear: the row stays
      // as the file gave it (a stored height is kept unless the contents
      // need more room, and these need none).
      if (!needs_measure && (found == sheet.rows.end() || !found->second.size || found->second.custom)) continue;
      if (found == sheet.rows.end() || !found->second.custom || !found->second.size) {
        autofit_row_after_edit(workbook, s, row);
        continue;
      }
      // A stored height: measure the row as if it had none, then keep the
      // stored one unless the contents need more room.
      const LineInfo stored = found->second;
      const float h = *stored.size;
      LineInfo automatic = stored;
      automatic.custom = false;
      workbook.sheet_mut(s)->rows[row] = automatic;
      autofit_row_after_edit(workbook, s, row);
      Sheet& after = *workbook.sheet_mut(s);
      const auto now = after.rows.find(row);
      const bool measured = now != after.rows.end() && now->second.size;
      if (!measured || h > *now->second.size + 0.5f) after.rows[row] = stored;
    }
  }
}

std::optional<std::string> file_stem(std::string_view name) {
  const std::string_view file = path_file_name(name);
  if (file.empty() || file == "." || file == ".." || !utf8::is_well_formed(file)) return std::nullopt;
  const std::size_t dot = file.find_last_of('.');
  // A name that only starts with a dot has no extension.
  if (dot == std::string_view::npos || dot == 0) return std::string(file);
  return std::string(file.substr(0, dot));
}

void name_sheet_after_file(Workbook& workbook, std::string_view name) {
  const std::string stem = file_stem(name).value_or("Sheet1");
  std::string kept;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < stem.size() && characters < 31;) {
    const std::size_t len = utf8::decode(stem, i).length;
    const char c = stem[i];
    const bool forbidden = len == 1 && std::string_view("*/:?[\\]").find(c) != std::string_view::npos;
    if (!forbidden) {
      kept.append(stem, i, len);
      ++characters;
    }
    i += len;
  }
  const std::size_t first = kept.find_first_not_of('\'');
  if (first == std::string::npos) return;
  kept = kept.substr(first, kept.find_last_not_of('\'') - first + 1);
  std::string lower = kept;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  if (lower == "history") return;
  if (Sheet* sheet = workbook.sheet_mut(0)) sheet->name = std::move(kept);
}

std::optional<std::string> import_notice_text(const std::vector<std::string>& warnings) {
  std::vector<const std::string*> counted;
  for (const std::string& w : warnings) {
    if (w != kPasswordNote) counted.push_back(&w);
  }
  if (counted.empty()) return std::nullopt;
  std::string text;
  for (std::size_t i = 0; i < std::min<std::size_t>(counted.size(), 5); ++i) {
    if (i > 0) text += "\n\n";
    text += *counted[i];
  }
  if (counted.size() > 5) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, counted.size() - 5).ptr;
    text += "\n\n" + std::string(digits, end) + " additional import warnings.";
  }
  return text;
}

}  // namespace tavix
