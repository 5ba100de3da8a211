/*
 * Times one spreadsheet through a chain of open, streamed save, in-memory save and read back,
 * where the first failing step ends the run through `fail` before any figures are printed. The
 * opened document stays alive to the end, so the final memory peak also covers the copy read back
 * beside it.
 */
#include "bench/doc_file_save.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/process_usage.h"
#include "common/files/files.h"
#include "sheet/engine/file_access.h"
#include "sheet/formula/language.h"
#include "src/doc/document.h"

namespace tavix::bench {

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int fail(const std::string& text) {
  std::fprintf(stderr, "doc-save: %s\n", text.c_str());
  return 1;
}

}  // namespace

int doc_save_command(const std::vector<std::string>& args) {
  // A wrong argument count gives -1, distinct from the 1 of a step that failed.
  if (args.size() != 2) return -1;
  install_default_formula_language();
  const Clock::time_point opening = Clock::now();
  auto doc = doc::CompositeDocument::open_spreadsheet(args[0]);
  if (!doc) return fail(doc.error());
  const double open_ms = ms_since(opening);
  // The window's save: written over the file as it is made.
  const Clock::time_point saving = Clock::now();
  if (auto saved = doc->save_json(args[1]); !saved) return fail(saved.error());
  const double save_ms = ms_since(saving);
  // Taken before `to_json` holds the whole text: a peak never falls, so a later reading could
  // include that string.
  const long save_rss_kb = tavix_bench::peak_rss_kb();
  // The text made whole in memory, then written over the file.
  const Clock::time_point writing = Clock::now();
  auto json = doc->to_json();
  if (!json) return fail(json.error());
  const double text_ms = ms_since(writing);
  if (auto written = write_file_replacing(args[1] + ".held", *json); !written) return fail(written.error());
  // Counts from the same start as text_ms, so the write alone is held_ms - text_ms.
  const double held_ms = ms_since(writing);
  const std::uint64_t bytes = json->size();
  // `clear` alone keeps the capacity; the shrink asks for the buffer back before the file is read.
  json->clear();
  json->shrink_to_fit();
  const Clock::time_point reading = Clock::now();
  // The cast matters: shifting a 32-bit int by 33 is undefined.
  auto text = files::read_whole_file(args[1], std::uint64_t(1) << 33);
  if (!text) return fail("cannot read " + args[1]);
  const double file_read_ms = ms_since(reading);
  auto back = doc::CompositeDocument::from_json(*text);
  if (!back) return fail(back.error());
  // Includes file_read_ms; the difference is the parsing and rebuilding.
  const double read_ms = ms_since(reading);
  std::printf("{\"open_ms\": %.1f, \"text_ms\": %.1f, \"held_save_ms\": %.1f, \"save_ms\": %.1f, \"read_ms\": %.1f, "
              "\"file_read_ms\": %.1f, \"bytes\": %llu, \"save_peak_rss_kb\": %ld, \"peak_rss_kb\": %ld}\n",
              open_ms, text_ms, held_ms, save_ms, read_ms, file_read_ms, static_cast<unsigned long long>(bytes), save_rss_kb,
              tavix_bench::peak_rss_kb());
  return 0;
}

}  // namespace tavix::bench
