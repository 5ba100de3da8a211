// tavix-bench doc-ui IN SCRIPT [OUT]
//   IN a document file (or `new`), SCRIPT a JSON array of steps run through
//   the editor's command entry in the headless window, one frame drawn
//   after each: {"cmd", "args"} (engine and "ui." commands alike, as the
//   ribbon, the menus and the keys send them), {"keys": "Ctrl+H"} or
//   {"type": "testo"} (sent to the focused control as the window sends
//   them). One line per step: {"cmd"|"keys"|"type", "ok", "result" or
//   "error", "dialog", "panes", "focus", "status"}; then doc-edit's last
//   line. With OUT the document is saved through file.saveAs.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "bench/null_canvas_host.h"
#include "common/text/secret_name.h"
#include "common/text/utf8.h"
#include "bench/tavix_bench_doc_edit.h"
#include "word/ui/detail/window_frame.h"

namespace tavix::bench {

namespace {

using tavix::JsonValue;
namespace ui = tavix::word::ui;

// Draws nothing, but measures texts as a face of 7 units a letter would.
struct MeasuringPainter : tavix_bench::NullPainter {
  ImVec2 text_size(std::string_view t) override { return ImVec2(7.f * float(t.size()), 14.f); }
};

void print_line(const JsonValue& v) {
  const std::string text = v.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

int doc_ui_command(const std::vector<std::string>& args) {
  if (args.size() != 2 && args.size() != 3) return -1;
  auto read = read_script_file(args[1], "{\"cmd\", \"args\"}, {\"keys\"} or {\"type\"}");
  if (!read) return 1;
  const JsonValue& script = *read;
  auto session = std::make_unique<word::Session>();
  if (args[0] != "new") {
    auto opened = session->execute("file.open", JsonValue{{"path", args[0]}});
    if (!opened) {
      std::fprintf(stderr, "tavix-bench: %s\n", opened.error().display().c_str());
      return 1;
    }
  }
  tavix_bench::HeadlessCanvas headless;
  MeasuringPainter painter;
  ui::Host host;
  host.textures = &headless.textures;
  ui::Editor editor(std::move(session), host);
  editor.clock = [] { return 0.0; };
  const ui::Rect screen{{0, 0}, {1280, 900}};
  double time = 1;
  std::uint64_t frame = 0;
  auto draw = [&](const ui::WindowInput& input) {
    time += 1.0 / 60;
    return ui::run_window_frame(editor, painter, headless.cache, screen, input, time, ++frame);
  };
  // The control that has the keys when a step's text is typed.
  std::string focus = draw({}).focus;
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t failed = 0;
  for (const JsonValue& step : script) {
    JsonValue line = JsonValue::object();
    ui::WindowInput input;
    std::optional<ui::CommandAnswer> answer;
    editor.status.reset();
    if (step.is_object() && step.contains("keys") && step["keys"].is_string()) {
      const std::string keys = step["keys"].get<std::string>();
      line["keys"] = keys;
      // Several chords may be given, separated by spaces.
      std::istringstream chords(keys);
      for (std::string chord; chords >> chord;) {
        auto press = ui::parse_key_chord(chord);
        if (!press) {
          answer = ui::CommandAnswer(std::unexpected("no key `" + chord + "`"));
          break;
        }
        input.keys.push_back(*press);
      }
    } else if (step.is_object() && step.contains("type") && step["type"].is_string()) {
      input.text = step["type"].get<std::string>();
      // Typed into a password's field, the text shows as the field shows
      // it: the output goes to logs.
      const bool masked = names_a_password(focus) || focus == "confirm";
      line["type"] = masked ? std::string(utf8::count(input.text), '*') : input.text;
    } else {
      const std::string cmd = step.is_object() && step.contains("cmd") && step["cmd"].is_string() ? step["cmd"].get<std::string>() : "";
      line["cmd"] = cmd;
      answer = editor.run_command(cmd, step.is_object() && step.contains("args") ? step["args"] : JsonValue::object());
    }
    const ui::WindowFrameReport report = draw(input);
    focus = report.focus;
    if (answer) {
      line["ok"] = answer->has_value();
      if (*answer) line["result"] = **answer;
      else {
        line["error"] = answer->error();
        ++failed;
      }
    } else {
      line["ok"] = true;
    }
    line["dialog"] = report.dialog ? JsonValue(*report.dialog) : JsonValue(nullptr);
    line["panes"] = report.panes;
    line["focus"] = report.focus;
    line["status"] = editor.status ? JsonValue(editor.status->text) : JsonValue(nullptr);
    print_line(line);
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (args.size() == 3) {
    auto r = editor.session->execute("file.saveAs", JsonValue{{"path", args[2]}});
    if (!r) {
      std::fprintf(stderr, "tavix-bench: %s\n", r.error().display().c_str());
      return 1;
    }
  }
  print_line(doc_edit_summary(*editor.session, ms, script.size(), failed));
  return 0;
}

}  // namespace tavix::bench
