// Reading an XLSX workbook of 100,000 rows × 20 columns (an id, 7 number
// columns, 6 short texts over shared strings, 6 dates with the built-in date
// format; a sibling adds a formula column), from the file's bytes to the
// finished workbook. The
// package is written here with libzip, deflated as spreadsheet programs
// write it.
//
// TAVIX_BENCH_SMOKE=1 shrinks the input so that CTest only proves it runs.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/scratch_file.h"
#include "bench/smoke.h"
#include "bench/zip_entries.h"
#include "common/files/files.h"
#include "common/memory/cores.h"
#include "common/package/detail/inflate_pieces.h"
#include "sheet/core/ref.h"
#include "sheet/engine/cmd/file_open.h"
#include "sheet/formula/language.h"
#include "sheet/xlsx/package.h"
#include "sheet/xlsx/detail/row_reader.h"
#include "sheet/xlsx/detail/worksheet_reader.h"
#include "sheet/xlsx/xlsx_reader.h"
#include "src/doc/document.h"

namespace {

using tavix::bench::zip_entries;

// The deflated bytes of the entry `name` of a ZIP archive `zip_entries` wrote.
std::string_view deflated_entry(std::string_view zip, std::string_view name) {
  const auto le = [&](std::size_t at, int width) {
    uint64_t v = 0;
    for (int k = width - 1; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(zip[at + std::size_t(k)]);
    return v;
  };
  for (std::size_t at = 0; at + 30 <= zip.size() && zip.compare(at, 4, "PK\x03\x04") == 0;) {
    const uint64_t compressed = le(at + 18, 4), name_len = le(at + 26, 2), extra_len = le(at + 28, 2);
    const std::size_t data = at + 30 + name_len + extra_len;
    if (zip.substr(at + 30, name_len) == name) return zip.substr(data, compressed);
    at = data + compressed;
  }
  return {};
}

std::size_t row_count() {
  return tavix_bench::smoke() ? 500 : 100000;
}

constexpr std::string_view kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kWords[] = {"north", "south", "east", "west", "centre", "harbour", "hill", "lake"};

// With `formulas`, a 21st column U holds =B<r>*2+SUM(C<r>:H<r>) on every row,
// its cached value written as spreadsheet programs write it. With `sheets`,
// the rows are shared out over that many worksheets of equal parts.
// `strings` distinct short texts are used in turn.
std::string make_xlsx(std::size_t rows, bool formulas = false, std::size_t sheets = 1, std::size_t strings = 5000) {
  rows /= sheets;
  const std::size_t kStrings = std::max<std::size_t>(1, strings);
  std::string sst = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"" + std::string(kMain) +
                    "\" count=\"" + std::to_string(rows * 6) + "\" uniqueCount=\"" + std::to_string(kStrings) + "\">";
  for (std::size_t i = 0; i < kStrings; ++i) sst += "<si><t>" + std::string(kWords[i % 8]) + std::to_string(i) + "</t></si>";
  sst += "</sst>";

  std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" +
                      std::string(kMain) + "\" xmlns:r=\"" + std::string(kRel) + "\"><dimension ref=\"A1:" +
                      (formulas ? "U" : "T") +
                      std::to_string(rows) + "\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
                      "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>";
  sheet.reserve(rows * 700);
  for (std::size_t r = 0; r < rows; ++r) {
    const std::string row = std::to_string(r + 1);
    sheet += "<row r=\"" + row + "\" spans=\"1:" + (formulas ? "21" : "20") + "\">";
    for (uint32_t c = 0; c < 20; ++c) {
      const std::string ref = tavix::column_letters(c) + row;
      if (c == 0) {
        sheet += "<c r=\"" + ref + "\"><v>" + row + "</v></c>";
      } else if (c <= 7) {
        sheet += "<c r=\"" + ref + "\"><v>" + std::to_string((r * 37 + c * 101) % 100000) + "." +
                 std::to_string((r + c) % 100) + "</v></c>";
      } else if (c <= 13) {
        sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string((r * 6 + c) % kStrings) + "</v></c>";
      } else {
        sheet += "<c r=\"" + ref + "\" s=\"1\"><v>" + std::to_string(40000 + (r * 7 + c) % 9000) + "</v></c>";
      }
    }
    if (formulas) {
      sheet += "<c r=\"U" + row + "\"><f>B" + row + "*2+SUM(C" + row + ":H" + row + ")</f><v>0</v></c>";
    }
    sheet += "</row>";
  }
  sheet += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
           "footer=\"0.3\"/></worksheet>";

  const std::string styles =
      "<styleSheet xmlns=\"" + std::string(kMain) +
      "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><fills count=\"2\"><fill>"
      "<patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
      "<borders count=\"1\"><border/></borders><cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
      "borderId=\"0\"/><xf numFmtId=\"14\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
      "</styleSheet>";
  const std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  std::string book = "<workbook xmlns=\"" + std::string(kMain) + "\" xmlns:r=\"" + std::string(kRel) + "\"><sheets>";
  std::string book_rels = rels + "<Relationship Id=\"rId2\" Type=\"" + std::string(kRel) +
                          "/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId3\" Type=\"" + std::string(kRel) +
                          "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
  std::vector<std::pair<std::string, std::string>> entries = {
      {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"_rels/.rels", rels + "<Relationship Id=\"rId1\" Type=\"" + std::string(kRel) +
                          "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/styles.xml", styles},
      {"xl/sharedStrings.xml", sst},
  };
  for (std::size_t n = 1; n <= sheets; ++n) {
    const std::string id = n == 1 ? "rId1" : "rIdS" + std::to_string(n);
    const std::string part = "worksheets/sheet" + std::to_string(n) + ".xml";
    book += "<sheet name=\"" + (n == 1 ? std::string("Data") : "Data" + std::to_string(n)) + "\" sheetId=\"" +
            std::to_string(n) + "\" r:id=\"" + id + "\"/>";
    book_rels += "<Relationship Id=\"" + id + "\" Type=\"" + std::string(kRel) + "/worksheet\" Target=\"" + part + "\"/>";
    entries.emplace_back("xl/" + part, sheet);
  }
  entries.emplace_back("xl/workbook.xml", book + "</sheets></workbook>");
  entries.emplace_back("xl/_rels/workbook.xml.rels", book_rels + "</Relationships>");
  return zip_entries(entries);
}

// Reads `file` once an iteration, as the open of a file reads it.
void read_each_iteration(benchmark::State& state, const std::string& file) {
  for (auto _ : state) {
    auto r = tavix::read_xlsx_workbook(file);
    if (!r || r->workbook.sheets.size() != 1) state.SkipWithError("the workbook did not read");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}

void BM_ReadXlsx(benchmark::State& state) {
  tavix::install_default_formula_language();
  read_each_iteration(state, make_xlsx(row_count()));
}
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same rows over a table of 160,000 distinct texts (as the texts of
// an export of names and codes come, few repeated), most of the texts of
// a large table read through the shared strings.
void BM_ReadXlsxManyStrings(benchmark::State& state) {
  tavix::install_default_formula_language();
  read_each_iteration(state, make_xlsx(row_count(), false, 1, tavix_bench::smoke() ? 800 : 160000));
}
BENCHMARK(BM_ReadXlsxManyStrings)->Unit(benchmark::kMillisecond)->Iterations(1);

// That table's strings alone, on the given number of threads (0: one per
// usable core): on more than one, a large table is read ahead in pieces
// side by side while the worksheet inflates, and the rows wait for it.
void BM_ReadSharedStringsOnThreads(benchmark::State& state) {
  tavix::install_default_formula_language();
  const std::string file = make_xlsx(tavix_bench::smoke() ? 100 : 1000, false, 1, tavix_bench::smoke() ? 800 : 160000);
  for (auto _ : state) {
    auto r = tavix::read_xlsx_workbook(file, tavix::XlsxReadOptions{unsigned(state.range(0))});
    if (!r || r->workbook.sheets.size() != 1) state.SkipWithError("the workbook did not read");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ReadSharedStringsOnThreads)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same read on the given number of threads (0: one per usable core),
// of the rows on one worksheet or shared out over several.
void read_on_threads(benchmark::State& state, std::size_t sheets) {
  tavix::install_default_formula_language();
  const std::string file = make_xlsx(row_count(), false, sheets);
  for (auto _ : state) {
    auto r = tavix::read_xlsx_workbook(file, tavix::XlsxReadOptions{unsigned(state.range(0))});
    if (!r || r->workbook.sheets.size() != sheets) state.SkipWithError("the workbook did not read");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}

// One worksheet: on one thread its part is inflated in one go and its rows
// are read as they come; on more (0: every usable core) its rows are read
// in pieces side by side first, and its part is inflated in pieces (with
// 0, on the cores the machine's load leaves idle).
void BM_ReadXlsxOnThreads(benchmark::State& state) { read_on_threads(state, 1); }
BENCHMARK(BM_ReadXlsxOnThreads)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

// Four worksheets, parsed side by side.
void BM_ReadXlsxFourSheets(benchmark::State& state) { read_on_threads(state, 4); }
BENCHMARK(BM_ReadXlsxFourSheets)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

// The program's open of the same file: read by the engine's "file.open",
// then made a document over the workbook, recalculated and shown.
void BM_OpenXlsxAsDocument(benchmark::State& state) {
  tavix::install_default_formula_language();
  const tavix_bench::ScratchFile file("tavix_bench_open", "xlsx", make_xlsx(row_count()));
  for (auto _ : state) {
    auto doc = tavix::doc::CompositeDocument::open_spreadsheet(file.path());
    if (!doc) state.SkipWithError("the file did not open");
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_OpenXlsxAsDocument)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same open of a workbook with a formula on every row (100,000
// formulas): the calculation's share of the open, made once.
void BM_OpenXlsxWithFormulasAsDocument(benchmark::State& state) {
  tavix::install_default_formula_language();
  const tavix_bench::ScratchFile file("tavix_bench_open_formulas", "xlsx", make_xlsx(row_count(), true));
  for (auto _ : state) {
    auto doc = tavix::doc::CompositeDocument::open_spreadsheet(file.path());
    if (!doc) {
      state.SkipWithError("the file did not open");
    } else if (doc->workbook().sheet(0)->value_at(0, 20).display_text() == "0") {
      // The file's cached values are 0: a calculated workbook replaces them.
      state.SkipWithError("the formulas were not calculated");
    }
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_OpenXlsxWithFormulasAsDocument)->Unit(benchmark::kMillisecond)->Iterations(1);

// The rows of the read workbook looked over for heights to measure, as
// every open does after the read: two million cells in a few styles, none
// of them asking for a row to be measured.
void BM_SettleRowHeights(benchmark::State& state) {
  tavix::install_default_formula_language();
  auto read = tavix::read_xlsx_workbook(make_xlsx(row_count()));
  if (!read) {
    state.SkipWithError("the workbook did not read");
    return;
  }
  for (auto _ : state) {
    tavix::settle_row_heights(read->workbook);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SettleRowHeights)->Unit(benchmark::kMillisecond);

// The workbook's file read whole from the page cache as the open reads it,
// into fresh memory each time (a large file in slices side by side).
void BM_ReadWorkbookFile(benchmark::State& state) {
  const std::string bytes = make_xlsx(row_count());
  const tavix_bench::ScratchFile file("bench-read-file", "xlsx", bytes);
  for (auto _ : state) {
    auto read = tavix::files::read_whole_file(file.path(), bytes.size());
    if (!read || read->size() != bytes.size()) state.SkipWithError("the file did not read");
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadWorkbookFile)->Unit(benchmark::kMillisecond);

// The shares of the whole read: inflating the worksheet part, and parsing
// it into streamed rows that nothing reads.
// The processor time of every thread of the process so far, in ms.
double process_cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec)) / 1e3;
}

void BM_InflateWorksheet(benchmark::State& state) {
  const std::string file = make_xlsx(row_count());
  double cpu = 0;
  for (auto _ : state) {
    const double before = process_cpu_ms();
    auto package = tavix::ZipPackage::open(file);
    auto part = package->read_part("xl/worksheets/sheet1.xml");
    benchmark::DoNotOptimize(part);
    cpu += process_cpu_ms() - before;
  }
  state.counters["all_threads_cpu_ms"] = cpu / double(state.iterations());
}
BENCHMARK(BM_InflateWorksheet)->Unit(benchmark::kMillisecond)->Iterations(1);

// The worksheet's deflated bytes inflated in pieces on the given number of
// threads (0: one per usable core, busy or not), as the package reads a
// large part; the smoke run's small part in small pieces.
void BM_InflateWorksheetInPieces(benchmark::State& state) {
  const std::string file = make_xlsx(row_count());
  // What the inflate in one go gives, to check the pieces against.
  auto serial = tavix::ZipPackage::open(file);
  serial->set_inflate_options({1});
  const std::string part = **serial->read_part("xl/worksheets/sheet1.xml");
  const std::string_view deflated = deflated_entry(file, "xl/worksheets/sheet1.xml");
  const unsigned threads = state.range(0) == 0 ? std::max(2u, tavix::usable_cores()) : unsigned(state.range(0));
  const std::size_t piece = tavix_bench::smoke() ? 2048 : 0;
  double cpu = 0;
  for (auto _ : state) {
    const double before = process_cpu_ms();
    auto whole = tavix::inflate_in_pieces(deflated, part.size(), {piece, threads});
    cpu += process_cpu_ms() - before;
    if (!whole || whole->bytes != part) state.SkipWithError("the part did not inflate in pieces");
    benchmark::DoNotOptimize(whole);
  }
  state.counters["all_threads_cpu_ms"] = cpu / double(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * part.size()));
}
BENCHMARK(BM_InflateWorksheetInPieces)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

// The worksheet part inflated in pieces on every usable core and its rows
// read: with 1, each piece's rows as soon as the piece is written, on the
// thread that wrote it; with 0, in pieces after the whole part is there.
void BM_ReadRowsWhileInflating(benchmark::State& state) {
  tavix::install_default_formula_language();
  const std::string file = make_xlsx(row_count());
  const std::vector<tavix::Value> strings(5000, tavix::Value::text("text"));
  const tavix::SharedStringsWait wait = [&strings] { return &strings; };
  const unsigned threads = std::max(2u, tavix::usable_cores());
  const std::size_t piece = tavix_bench::smoke() ? 2048 : 0;
  for (auto _ : state) {
    auto package = tavix::ZipPackage::open(file);
    package->set_inflate_options({threads, piece, 1});
    tavix::XlsxReadContext context(std::move(*package));
    context.shared_string_values = strings;
    context.style_ids = {0, 1};
    auto part = tavix::read_worksheet_part(context, "xl/worksheets/sheet1.xml", nullptr,
                                           state.range(0) == 1 ? &wait : nullptr);
    if (!part) {
      state.SkipWithError("the part did not read");
      break;
    }
    auto rows = tavix::read_worksheet_rows(context, std::move(part->bytes), "Data", {threads}, std::move(part->ahead));
    // A text the rows were left out of, which the parse could not take,
    // would have to be read again.
    if (rows.unwritten || rows.sheet->cells.len() != row_count() * 20) state.SkipWithError("the rows did not read");
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_ReadRowsWhileInflating)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ParseWorksheetRows(benchmark::State& state) {
  auto package = tavix::ZipPackage::open(make_xlsx(row_count()));
  const std::string part = **package->read_part("xl/worksheets/sheet1.xml");
  static constexpr std::string_view kRow[] = {"row"};
  for (auto _ : state) {
    auto tree = tavix::parse_sheet_xml_tree(part, kRow);
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * part.size()));
}
BENCHMARK(BM_ParseWorksheetRows)->Unit(benchmark::kMillisecond)->Iterations(1);

// The rows of the inflated worksheet part read into a sheet as the reader
// does: plain rows straight from the text, each cell stored.
void BM_ReadWorksheetRows(benchmark::State& state) {
  tavix::install_default_formula_language();
  auto package = tavix::ZipPackage::open(make_xlsx(row_count()));
  const std::string part = **package->read_part("xl/worksheets/sheet1.xml");
  static constexpr std::string_view kRow[] = {"row"};
  // One iteration: the sheet read into is made, and dropped, outside it.
  tavix::XlsxReadContext context(*tavix::ZipPackage::open(make_xlsx(1)));
  context.shared_string_values.assign(5000, tavix::Value::text("text"));
  context.style_ids = {0, 1};
  tavix::Sheet sheet("Data");
  tavix::SheetReadState read;
  std::string bytes = part;
  for (auto _ : state) {
    const tavix::SheetXmlRawReader rows = [&](std::string_view doc, std::size_t start) {
      return tavix::read_sheet_row_text(context, sheet, read, doc, start);
    };
    auto tree = tavix::parse_owned_sheet_xml_tree(
        std::move(bytes), kRow,
        [&](tavix::SheetXmlElement row) -> std::expected<void, tavix::SpreadsheetFileError> {
          tavix::read_sheet_row(context, sheet, read, row);
          return {};
        },
        &rows);
    if (!tree || sheet.cells.len() != row_count() * 20) state.SkipWithError("the rows did not read");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * part.size()));
}
BENCHMARK(BM_ReadWorksheetRows)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
