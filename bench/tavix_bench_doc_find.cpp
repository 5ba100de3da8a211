/*
 * Times a single find in a freshly opened Word session, leaving the opening out of the
 * measurement, and prints one JSON line.
 */
#include "bench/tavix_bench_doc_find.h"

#include <chrono>
#include <cstdio>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

#include "bench/tavix_bench_failure.h"

namespace tavix::bench {

int doc_find_command(const std::vector<std::string>& args) {
  if (args.size() != 2) return -1;
  // With exceptions off, malformed text parses to a discarded value, which the object check below
  // turns into -1.
  JsonValue find = JsonValue::parse(args[1], nullptr, false);
  if (!find.is_object()) return -1;
  word::Session s;
  if (auto r = s.execute("file.open", JsonValue{{"path", args[0]}}); !r) return fail_command(r.error().display());
  // Replaces any "in" given in ARGS.
  find["in"] = "main";
  const auto start = std::chrono::steady_clock::now();
  auto r = s.execute("edit.advancedFind", find);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // A failed find is reported on standard output, unlike a failed open.
  JsonValue out = r ? JsonValue{{"ms", ms}, {"count", (*r)["count"]}} : JsonValue{{"error", r.error().display()}};
  std::puts(out.dump().c_str());
  return r ? 0 : 1;
}

}  // namespace tavix::bench
