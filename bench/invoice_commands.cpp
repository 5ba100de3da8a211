/*
 * Both commands time their work with a steady clock and print one JSON line on stdout; failures
 * that leave no report go to stderr. The import reads the register back from the new workbook, so
 * its rows show what was stored and not what was parsed. The export builds the XML in memory and
 * touches the output path only once that has succeeded. A return of -1 means a wrong argument
 * count, found before any work.
 */
#include "bench/invoice_commands.h"

#include <chrono>
#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "sheet/engine/queries.h"
#include "src/doc/document.h"
#include "src/ricevute/fattura_export.h"
#include "src/ricevute/received.h"
#include "src/ricevute/register.h"

namespace tavix::bench {

namespace {
using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }
void print(const nlohmann::ordered_json& j) {
  // The default error handler throws on invalid UTF-8, which cell or error text may carry; replace
  // puts U+FFFD there instead.
  const std::string text = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}
}  // namespace

int invoices_import_command(const std::vector<std::string>& args) {
  if (args.empty()) return -1;
  const auto start = Clock::now();
  ricevute::ReceivedImport imported = ricevute::import_received_files(args);
  doc::CompositeDocument document = doc::CompositeDocument::new_empty();
  nlohmann::ordered_json errors = nlohmann::ordered_json::array();
  for (const std::string& e : imported.errors) errors.push_back(e);
  if (!imported.invoices.empty()) {
    auto counts = ricevute::register_received_invoices(document, imported.invoices);
    // A failed registration joins the per-file errors, and the command still returns 0.
    if (!counts) errors.push_back(counts.error());
  }
  // Taken before the rows are read back, so the figure covers import and registration only.
  const double ms = ms_since(start);
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  const Workbook& wb = document.workbook();
  if (auto idx = wb.sheet_index("Ricevute")) {
    const Sheet& sheet = *wb.sheets[*idx];
    // Starts at the second row and ends at the first one with nothing in column B, even if later
    // rows are filled.
    for (uint32_t r = 1; !cell_input_text(wb, sheet, r, 1).empty(); ++r) {
      nlohmann::ordered_json row = nlohmann::ordered_json::array();
      for (uint32_t c = 0; c < 12; ++c) row.push_back(grid_cell_text(wb, sheet, r, c));
      rows.push_back(std::move(row));
    }
  }
  nlohmann::ordered_json out;
  out["ms"] = ms;
  out["rows"] = std::move(rows);
  out["errors"] = std::move(errors);
  print(out);
  return 0;
}

int invoice_xml_command(const std::vector<std::string>& args) {
  if (args.size() != 2) return -1;
  const auto start = Clock::now();
  auto document = doc::CompositeDocument::open_spreadsheet(args[0]);
  if (!document) {
    std::fprintf(stderr, "tavix-bench: %s: %s\n", args[0].c_str(), document.error().c_str());
    return 1;
  }
  auto xml = ricevute::write_fattura_xml(*document);
  nlohmann::ordered_json out;
  nlohmann::ordered_json messages = nlohmann::ordered_json::array();
  if (!xml) {
    for (const std::string& m : xml.error()) messages.push_back(m);
    out["ms"] = ms_since(start);
    out["bytes"] = 0;
    out["file_name"] = ricevute::fattura_file_name(*document);
    out["messages"] = std::move(messages);
    print(out);
    return 1;
  }
  std::ofstream file(args[1], std::ios::binary | std::ios::trunc);
  file.write(xml->data(), static_cast<std::streamsize>(xml->size()));
  file.close();
  // Checked after close because buffered bytes may fail only when flushed; a failed open also
  // shows here.
  if (!file) {
    std::fprintf(stderr, "tavix-bench: cannot write %s\n", args[1].c_str());
    return 1;
  }
  out["ms"] = ms_since(start);
  out["bytes"] = xml->size();
  out["file_name"] = ricevute::fattura_file_name(*document);
  out["messages"] = std::move(messages);
  print(out);
  return 0;
}

}  // namespace tavix::bench
