// tavix-bench commands SCRIPT: engine commands run in order on one engine,
// so a tool outside the program (a comparison with another spreadsheet) can
// open a file, change it, read cells back and save it the way the window's
// commands do.
#include "bench/tavix_bench_script.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"

namespace tavix::bench {

namespace {

constexpr int kFailed = 1;

}  // namespace

int commands_command(const std::vector<std::string>& args) {
  if (args.size() != 1) return -1;
  std::ifstream in(args[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tavix-bench: cannot read %s\n", args[0].c_str());
    return kFailed;
  }
  std::stringstream text;
  text << in.rdbuf();
  const JsonValue script = JsonValue::parse(text.str(), nullptr, false);
  if (!script.is_array()) {
    std::fprintf(stderr, "tavix-bench: %s is not a JSON array of {\"id\", \"params\"}\n", args[0].c_str());
    return kFailed;
  }
  const auto start = std::chrono::steady_clock::now();
  EngineState engine;
  JsonValue results = JsonValue::array();
  bool failed = false;
  for (const JsonValue& step : script) {
    if (!step.is_object() || !step.contains("id") || !step["id"].is_string()) {
      results.push_back(JsonValue{{"error", "a step without an \"id\""}});
      failed = true;
      continue;
    }
    JsonValue params = step.contains("params") ? step["params"] : JsonValue::object();
    const CommandResult r = execute_command(engine, step["id"].get<std::string>(), std::move(params));
    if (r) {
      results.push_back(JsonValue{{"result", *r}});
    } else {
      results.push_back(JsonValue{{"error", r.error()}});
      failed = true;
    }
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const JsonValue out{{"ms", ms}, {"results", results}};
  std::puts(out.dump(-1, ' ', false, JsonValue::error_handler_t::replace).c_str());
  return failed ? kFailed : 0;
}

}  // namespace tavix::bench
