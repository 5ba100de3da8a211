// Opening and saving an XLSX package that carries 4,096 small parts the
// model does not cover (custom XML items, each with its properties part
// reached through its own relationships): every part is copied on reading
// and written back under its name on saving. Goal: open and save within
// one second on a Release build.
//
// TAVIX_BENCH_SMOKE=1 shrinks the input so that CTest only proves it runs.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/smoke.h"
#include "bench/zip_entries.h"
#include "sheet/formula/language.h"
#include "sheet/xlsx/xlsx_reader.h"
#include "sheet/xlsx/writers/package_writer.h"

namespace {

using tavix::bench::zip_entries;

// Smoke mode keeps the same package shape with 16 items, so 32 kept parts. Each item also brings a
// relationships entry, so the full archive holds 3 x 2,048 + 5 = 6,149 entries.
int item_count() {
  return tavix_bench::smoke() ? 16 : 2'048;  // two parts an item: 4,096 kept parts
}

constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";

// The type is only the last segment of the URI: "worksheet" becomes kRel + "/worksheet". Nothing
// is escaped, so the arguments must already be valid inside an XML attribute.
std::string relationship(std::string_view id, std::string_view type, std::string_view target) {
  return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(kRel) + "/" + std::string(type) +
         "\" Target=\"" + std::string(target) + "\"/>";
}

std::string relationships(const std::string& inner) {
  return "<Relationships xmlns=\"" + std::string(kPkgRel) + "\">" + inner + "</Relationships>";
}

// Builds the package in memory as name and text pairs, which zip_entries turns into the archive's
// bytes. The names and the relationship targets have to agree, because the relationships are what
// link the parts together.
std::string package_with_kept_parts(int items) {
  std::vector<std::pair<std::string, std::string>> entries;
  entries.emplace_back("[Content_Types].xml",
                       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/></Types>");
  entries.emplace_back("_rels/.rels", relationships(relationship("rId1", "officeDocument", "xl/workbook.xml")));
  entries.emplace_back("xl/workbook.xml",
                       "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
                           std::string(kRel) + "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rIdW\"/></sheets></workbook>");
  entries.emplace_back("xl/worksheets/sheet1.xml",
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                       "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>");
  // The id must equal the r:id of the sheet element above, which is how the workbook finds its
  // sheet.
  std::string book_rels = relationship("rIdW", "worksheet", "worksheets/sheet1.xml");
  for (int i = 1; i <= items; ++i) {
    const std::string n = std::to_string(i);
    // Targets resolve against the folder of the part that owns them. From xl/workbook.xml,
    // "../customXml/item1.xml" is customXml/item1.xml.
    book_rels += relationship("rIdX" + n, "customXml", "../customXml/item" + n + ".xml");
    entries.emplace_back("customXml/item" + n + ".xml", "<root><value>" + n + "</value></root>");
    // Each item has its own relationships part, so "rId1" can repeat without a clash. Its target
    // has no folder because the properties part lies next to the item.
    entries.emplace_back("customXml/_rels/item" + n + ".xml.rels",
                         relationships(relationship("rId1", "customXmlProps", "itemProps" + n + ".xml")));
    entries.emplace_back("customXml/itemProps" + n + ".xml",
                         "<ds:datastoreItem ds:itemID=\"{" + n + "}\" xmlns:ds=\"urn:ds\"/>");
  }
  // Added after the loop, since book_rels gains one entry per item.
  entries.emplace_back("xl/_rels/workbook.xml.rels", relationships(book_rels));
  return zip_entries(entries);
}

// The package is built before the loop, so only reading and writing are timed.
void BM_OpenAndSaveKeptParts(benchmark::State& state) {
  tavix::install_default_formula_language();
  const std::string package = package_with_kept_parts(item_count());
  for (auto _ : state) {
    auto read = tavix::read_xlsx_workbook(package);
    // A workbook without kept parts would make the timing meaningless, so it stops the run just as
    // a failed read does.
    if (!read || !read->workbook.kept_parts) throw std::runtime_error("read failed");
    auto written = tavix::write_xlsx_package(read->workbook, tavix::XlsxFlavour::PlainWorkbook);
    if (!written) throw std::runtime_error("write failed");
    benchmark::DoNotOptimize(written->size());
  }
}
BENCHMARK(BM_OpenAndSaveKeptParts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
