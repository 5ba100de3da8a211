// tavix-bench doc-commands
//   the command table, one JSON line per record in registration order:
//   {"id", "label", "ribbon", "shortcut", "args", "modifies"}
// tavix-bench doc-edit IN SCRIPT [OUT]
//   IN a document file (or `new`), SCRIPT a JSON array of {"cmd", "args"}
//   steps run through Session::execute; one line per step, then
//   {"ms", "steps", "failed", "undo", "redo", "selection", "paragraphs"}.
//   With OUT the document is saved through file.saveAs. Ending with
//   --read-root DIR and/or --write-root DIR, the steps may read and write
//   files only inside those folders.
// tavix-bench doc-type FILE N [--page P]
//   N characters typed one text.insert each at the start of page P's first
//   body paragraph, each followed by the session's layout and the render
//   of the caret's page at 100%.
//   {"ms", "dispatch_median_ms", "layout_median_ms", "layout_p99_ms",
//    "render_median_ms", "total_median_ms", "total_p99_ms", "pages", "undo"}
// tavix-bench doc-undo FILE N
//   N modifying commands of mixed kinds, then N undos and N redos, each
//   checked against the document remembered at that step.
//   {"ms", "undo_step_median_ms", "undo_kb", "steps", "equal"}
#include "bench/tavix_bench_doc_edit.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "word/docx/detail/read/docx_text_summary.h"
#include "word/engine/params.h"
#include "word/formats/file_access.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/json/doc_json_records.h"
#include "word/render/render.h"
#include "bench/tavix_bench_failure.h"

namespace tavix::bench {

namespace {

using Clock = std::chrono::steady_clock;
using tavix::JsonValue;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void print_line(const JsonValue& v) {
  const std::string text = v.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

std::uint64_t resident_kb() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * 4;
}

std::optional<std::uint64_t> parse_count(const std::string& text) {
  std::uint64_t n = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), n);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return n;
}

// Opens IN into the session through file.open; `new` keeps the blank one.
bool open_into(word::Session& s, const std::string& in) {
  if (in == "new") return true;
  auto r = s.execute("file.open", JsonValue{{"path", in}});
  if (!r) {
    std::fprintf(stderr, "tavix-bench: %s\n", r.error().display().c_str());
    return false;
  }
  return true;
}

}  // namespace

int doc_commands_command(const std::vector<std::string>& args) {
  if (!args.empty()) return -1;
  const word::CommandTable table = word::build_command_table();
  for (const word::CommandSpec& c : table.commands()) {
    JsonValue v = JsonValue::object();
    v["id"] = c.name;
    v["label"] = c.label;
    v["ribbon"] = c.location;
    v["shortcut"] = c.shortcut;
    v["args"] = c.args;
    v["modifies"] = c.modifies;
    print_line(v);
  }
  return 0;
}

int doc_edit_command(const std::vector<std::string>& all_args) {
  // --read-root DIR and --write-root DIR after the other arguments confine
  // the script's file commands to those folders; without them nothing is.
  std::vector<std::string> args = all_args;
  std::optional<FileAccessGrant> grant;
  while (args.size() >= 2 && (args[args.size() - 2] == "--read-root" || args[args.size() - 2] == "--write-root")) {
    if (!grant) grant.emplace();
    auto& root = args[args.size() - 2] == "--read-root" ? grant->read_root : grant->write_root;
    if (!root) root = args.back();
    args.resize(args.size() - 2);
  }
  if (args.size() != 2 && args.size() != 3) return -1;
  auto read = read_script_file(args[1], "{\"cmd\", \"args\"}");
  if (!read) return 1;
  const JsonValue& script = *read;
  word::Session s;
  if (!open_into(s, args[0])) return 1;
  const Clock::time_point start = Clock::now();
  std::uint64_t failed = 0;
  std::optional<ThreadFileAccess> confined;
  if (grant) confined.emplace(grant);
  for (const JsonValue& step : script) {
    const std::string cmd = step.is_object() && step.contains("cmd") && step["cmd"].is_string() ? step["cmd"].get<std::string>() : "";
    const JsonValue step_args = step.is_object() && step.contains("args") ? step["args"] : JsonValue::object();
    auto r = s.execute(cmd, step_args);
    JsonValue line = JsonValue::object();
    line["cmd"] = cmd;
    line["ok"] = r.has_value();
    if (r) line["result"] = *r;
    else {
      line["error"] = r.error().display();
      ++failed;
    }
    if (std::vector<JsonValue> requests = s.take_ui_requests(); !requests.empty()) line["ui"] = JsonValue(requests);
    print_line(line);
  }
  const double ms = ms_since(start);
  confined.reset();
  if (args.size() == 3) {
    auto r = s.execute("file.saveAs", JsonValue{{"path", args[2]}});
    if (!r) return fail_command(r.error().display());
  }
  print_line(doc_edit_summary(s, ms, script.size(), failed));
  return 0;
}

std::optional<JsonValue> read_script_file(const std::string& path, std::string_view shape) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tavix-bench: cannot open %s\n", path.c_str());
    return std::nullopt;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  JsonValue script = JsonValue::parse(buf.str(), nullptr, false);
  if (script.is_discarded() || !script.is_array()) {
    std::fprintf(stderr, "tavix-bench: %s: the script is a JSON array of %.*s\n", path.c_str(), int(shape.size()),
                 shape.data());
    return std::nullopt;
  }
  return script;
}

JsonValue doc_edit_summary(const word::Session& s, double ms, std::uint64_t steps, std::uint64_t failed) {
  JsonValue last = JsonValue::object();
  last["ms"] = ms;
  last["steps"] = steps;
  last["failed"] = failed;
  last["undo"] = s.undo().size();
  last["redo"] = s.redo().size();
  last["selection"] = JsonValue{{"anchor", word::pos_to_json(s.selection().anchor)},
                                {"focus", word::pos_to_json(s.selection().focus)}};
  JsonValue paragraphs = JsonValue::array();
  for (const auto& p : summarize_document_text(s.document()).paragraphs) paragraphs.push_back(p.text);
  last["paragraphs"] = std::move(paragraphs);
  return last;
}

int doc_type_command(const std::vector<std::string>& args) {
  if (args.size() != 2 && args.size() != 4) return -1;
  auto n = parse_count(args[1]);
  if (!n) return -1;
  std::optional<std::uint64_t> page_arg;
  if (args.size() == 4) {
    if (args[2] != "--page") return -1;
    page_arg = parse_count(args[3]);
    if (!page_arg || *page_arg == 0) return -1;
  }
  word::Session s;
  if (!open_into(s, args[0])) return 1;
  auto layout = s.layout();
  const std::uint64_t pages = layout->pages.size();
  const std::uint64_t page = std::min<std::uint64_t>(page_arg ? *page_arg - 1 : pages / 2, pages ? pages - 1 : 0);
  // The first body paragraph that starts on the page.
  for (std::uint32_t b = 0; b < s.document().body.size(); ++b) {
    const word::Pos pos = word::Pos::body_start_of_block(b, 0);
    if (!s.document().paragraph_at(pos)) continue;
    auto box = layout->caret_box(pos, page);
    if (box && box->page >= page) {
      s.set_selection(word::Selection::collapsed_at(pos));
      s.set_pointer_page(box->page);
      break;
    }
  }
  std::vector<double> dispatch, lay, render, total;
  const Clock::time_point start = Clock::now();
  for (std::uint64_t i = 0; i < *n; ++i) {
    const char ch = static_cast<char>('a' + i % 26);
    const Clock::time_point t0 = Clock::now();
    auto r = s.execute("text.insert", JsonValue{{"text", std::string(1, ch)}});
    if (!r) return fail_command(r.error().display());
    const Clock::time_point t1 = Clock::now();
    layout = s.layout();
    const Clock::time_point t2 = Clock::now();
    auto box = layout->caret_box(s.selection().focus, s.pointer_page());
    const std::uint64_t caret_page = box ? box->page : 0;
    if (caret_page < layout->pages.size()) {
      auto pix = word::render::render_page_scaled(s.document(), layout->pages[caret_page], {}, 96.0f / 72.0f);
      (void)pix;
    }
    const Clock::time_point t3 = Clock::now();
    dispatch.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    lay.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    render.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
    total.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
  }
  JsonValue v = JsonValue::object();
  v["ms"] = ms_since(start);
  v["dispatch_median_ms"] = percentile(dispatch, 0.5);
  v["layout_median_ms"] = percentile(lay, 0.5);
  v["layout_p99_ms"] = percentile(lay, 0.99);
  v["render_median_ms"] = percentile(render, 0.5);
  v["total_median_ms"] = percentile(total, 0.5);
  v["total_p99_ms"] = percentile(total, 0.99);
  v["pages"] = layout->pages.size();
  v["undo"] = s.undo().size();
  print_line(v);
  return 0;
}

int doc_undo_command(const std::vector<std::string>& args) {
  if (args.size() != 2) return -1;
  auto n = parse_count(args[1]);
  if (!n) return -1;
  word::Session s;
  if (!open_into(s, args[0])) return 1;
  const std::uint64_t rss_before = resident_kb();
  const Clock::time_point start = Clock::now();
  // What each step left: the identity of every body block (blocks never
  // change once shared, so equal handles mean equal content) and the
  // shared tables, and for small runs the whole JSON form as well.
  struct Remembered {
    std::uint64_t blocks = 0;
    std::string json;
  };
  const bool full = *n <= 50;
  auto fingerprint = [&] {
    Remembered r;
    std::uint64_t h = 1469598103934665603ull;
    for (const auto& b : s.document().body) h = (h ^ reinterpret_cast<std::uintptr_t>(b.get())) * 1099511628211ull;
    h = (h ^ s.document().parts.size()) * 1099511628211ull;
    h = (h ^ s.document().revisions.size()) * 1099511628211ull;
    r.blocks = h;
    if (full) {
      auto json = word::document_to_json(s.document());
      r.json = json ? *json : std::string();
    }
    return r;
  };
  std::vector<Remembered> remembered{fingerprint()};
  const std::uint64_t blocks = s.document().body.size();
  for (std::uint64_t i = 0; i < *n; ++i) {
    const auto block = static_cast<std::uint32_t>((i * 7919) % std::max<std::uint64_t>(blocks, 1));
    s.set_selection(word::Selection::collapsed_at(s.document().clamp_position(word::Pos::body_start_of_block(block, 0))));
    std::expected<JsonValue, word::SessionError> r;
    switch (i % 4) {
      case 0: r = s.execute("text.insert", JsonValue{{"text", "x"}}); break;
      case 1: r = s.execute("text.newParagraph", JsonValue::object()); break;
      case 2:
        s.execute("select.word", JsonValue::object());
        r = s.execute("text.insert", JsonValue{{"text", "word"}});
        break;
      default:
        s.execute("select.word", JsonValue::object());
        r = s.execute("text.delete", JsonValue::object());
        break;
    }
    if (!r) return fail_command(r.error().display());
    s.end_typing_run();  // each command its own undo step
    remembered.push_back(fingerprint());
  }
  const std::uint64_t rss_after = resident_kb();
  const std::uint64_t undo_kb = rss_after > rss_before ? rss_after - rss_before : 0;
  const std::uint64_t steps = s.undo().size();
  const std::size_t top = remembered.size() - 1;
  auto same = [&](std::size_t i) {
    const Remembered now = fingerprint();
    return now.blocks == remembered[i].blocks && now.json == remembered[i].json;
  };
  bool equal = true;
  std::vector<double> times;
  for (std::uint64_t i = 0; i < steps; ++i) {
    const Clock::time_point t = Clock::now();
    s.execute("edit.undo", JsonValue::object());
    times.push_back(ms_since(t));
    equal = equal && same(top - 1 - i);
  }
  for (std::uint64_t i = 0; i < steps; ++i) {
    const Clock::time_point t = Clock::now();
    s.execute("edit.redo", JsonValue::object());
    times.push_back(ms_since(t));
    equal = equal && same(top - steps + 1 + i);
  }
  JsonValue v = JsonValue::object();
  v["ms"] = ms_since(start);
  v["undo_step_median_ms"] = percentile(times, 0.5);
  v["undo_kb"] = undo_kb;
  v["steps"] = steps;
  v["equal"] = equal;
  print_line(v);
  return equal ? 0 : 1;
}

}  // namespace tavix::bench
