// Mail merge: 1,000 one-page letters merged from a CSV list and from an
// .xlsx sheet (reading the list, Finish & Merge into the session), and the
// merged document saved as DOCX. The goal: the merge of the 1,000 letters
// within 1 s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/smoke.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/formats/data_uri.h"
#include "word/formats/tests/sheet_table_fixture.h"

namespace {

using tavix::JsonValue;
using tavix::word::Session;

// Both list builders and the letters counter take their size from here, so a smoke run shrinks
// them together.
std::size_t mailings_bench_letters() { return tavix_bench::smoke() ? 5 : 1000; }

// Builds a header row and n records. The address is quoted because it holds a comma, which would
// otherwise split it into two columns. Row i = 3 reads Name3,Surname3,"4 Long Street, Flat
// 2",Springfield,110003,21, where the amount is 3 * 7 % 500; it wraps at i = 72, where 504 gives
// 4.
std::string mailings_bench_csv(std::size_t n) {
  std::string csv = "FirstName,LastName,Address,City,PostalCode,Amount\n";
  for (std::size_t i = 0; i < n; ++i)
    csv += "Name" + std::to_string(i) + ",Surname" + std::to_string(i) + ",\"" + std::to_string(i + 1) +
           " Long Street, Flat 2\",Springfield,1" + std::to_string(10000 + i) + "," + std::to_string(i * 7 % 500) + "\n";
  return csv;
}

// The same columns as the CSV list, as sheet XML. Text goes in as inline strings, so the cells
// need no shared string table; only the amount is a numeric cell. Values are pasted into the
// markup unescaped, so they must not contain < or &.
std::string mailings_bench_xlsx(std::size_t n) {
  using namespace tavix::formats::sheet_test;
  auto cell = [](const std::string& text) { return "<c t=\"inlineStr\"><is><t>" + text + "</t></is></c>"; };
  std::string rows = "<row>" + cell("FirstName") + cell("LastName") + cell("Address") + cell("City") +
                     cell("PostalCode") + cell("Amount") + "</row>";
  for (std::size_t i = 0; i < n; ++i)
    rows += "<row>" + cell("Name" + std::to_string(i)) + cell("Surname" + std::to_string(i)) +
            cell(std::to_string(i + 1) + " Long Street") + cell("Springfield") + cell(std::to_string(10000 + i)) +
            "<c><v>" + std::to_string(i * 7 % 500) + "</v></c></row>";
  return xlsx_of(Xlsx{{{"Recipients", sheet_xml(rows)}}});
}

// Stops the whole program when a command fails, so that a merge that did not happen is never
// reported as a fast one. The id is printed with an explicit length because a string_view need not
// end in a null.
void mailings_bench_ok(Session& s, std::string_view id, const JsonValue& args) {
  auto r = s.execute(id, args);
  if (r) return;
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(id.size()), id.data(), r.error().display().c_str());
  std::abort();
}

// A one-page letter: address block, greeting, seven paragraphs of text
// holding two more merge fields, and a closing.
void mailings_bench_letter(Session& s) {
  mailings_bench_ok(s, "mailings.addressBlock", JsonValue::object());
  (void)s.execute("text.newParagraph", JsonValue::object());
  mailings_bench_ok(s, "mailings.greetingLine", JsonValue::object());
  const std::string filler =
      "We are writing to let you know about the changes to your account that take effect next month. "
      "Please read the enclosed notes carefully and keep them with your records for future reference. ";
  for (int p = 0; p < 7; ++p) {
    (void)s.execute("text.newParagraph", JsonValue::object());
    (void)s.insert_text(filler + "Your balance is ", false);
    // The field name has to match a column heading written by the list builders, here Amount and
    // below City.
    mailings_bench_ok(s, "mailings.insertField", JsonValue{{"field", "Amount"}});
    (void)s.insert_text(" euro.", false);
  }
  (void)s.execute("text.newParagraph", JsonValue::object());
  (void)s.insert_text("Kind regards, for ", false);
  mailings_bench_ok(s, "mailings.insertField", JsonValue{{"field", "City"}});
}

void BM_MergeLettersFromCsv(benchmark::State& state) {
  const std::string csv = mailings_bench_csv(mailings_bench_letters());
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass needs its own session, because finishing without a path merges into the session
    // itself. Writing the letter is left out of the timing, while reading the list is part of it.
    Session s;
    mailings_bench_letter(s);
    state.ResumeTiming();
    mailings_bench_ok(s, "mailings.recipients", JsonValue{{"csv", csv}});
    mailings_bench_ok(s, "mailings.finish", JsonValue::object());
    benchmark::DoNotOptimize(s.document().body.size());
  }
  state.counters["letters"] = static_cast<double>(mailings_bench_letters());
}
BENCHMARK(BM_MergeLettersFromCsv)->Unit(benchmark::kMillisecond);

void BM_MergeLettersFromXlsx(benchmark::State& state) {
  const std::string book = mailings_bench_xlsx(mailings_bench_letters());
  // The workbook is built and encoded once, before the loop, so neither cost enters the timing.
  const std::string data =
      tavix::formats::encode_base64(reinterpret_cast<const std::uint8_t*>(book.data()), book.size());
  for (auto _ : state) {
    state.PauseTiming();
    Session s;
    mailings_bench_letter(s);
    state.ResumeTiming();
    // The bytes travel in the data argument; nothing here writes a file called list.xlsx.
    mailings_bench_ok(s, "mailings.recipients", JsonValue{{"data", data}, {"path", "list.xlsx"}});
    mailings_bench_ok(s, "mailings.finish", JsonValue::object());
    benchmark::DoNotOptimize(s.document().body.size());
  }
}
BENCHMARK(BM_MergeLettersFromXlsx)->Unit(benchmark::kMillisecond);

void BM_MergeLettersToDocx(benchmark::State& state) {
  // Letter and list are set up once, so the loop times only the merge to a file, repeated on one
  // session and one path.
  Session s;
  mailings_bench_letter(s);
  mailings_bench_ok(s, "mailings.recipients", JsonValue{{"csv", mailings_bench_csv(mailings_bench_letters())}});
  const std::string path = (std::filesystem::temp_directory_path() / "tavix_bench_merged_letters.docx").string();
  for (auto _ : state) mailings_bench_ok(s, "mailings.finish", JsonValue{{"path", path}});
  std::error_code ec;
  // Setting the variable to any value, even an empty one, keeps the last output for inspection.
  // The error_code overload keeps a failed removal from throwing.
  if (!std::getenv("TAVIX_BENCH_KEEP_MERGED")) std::filesystem::remove(path, ec);
}
BENCHMARK(BM_MergeLettersToDocx)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
