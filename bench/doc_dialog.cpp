// tavix-bench doc-dialog IN NAME [SETS] [OUT] [--select TEXT]: the editor
// in the headless frame harness with IN open (or "new"), the caret at the
// start of the document (or TEXT found and selected first), the dialog
// NAME opened through `ui.dialog`. Prints one JSON line
//   {"dialog", "open_ms", "controls": [{"key", "label", "kind", "value"}…]}
// then applies SETS (a JSON object from control key to value), presses OK
// and prints
//   {"command", "args", "ok", "error"?, "reopened", "commands"?}
// (every command OK ran under "commands" when there were several); with
// OUT the document is saved there. A name that opens no dialog prints
// {"dialog": null, "status"} and exits with 1. The editor works on a copy
// of IN in a folder of its own, so a dialog that renames or saves the file
// leaves IN as it was.
#include "bench/doc_dialog.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <memory>

#include "bench/null_canvas_host.h"
#include "word/engine/command.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/ui/dialogs/dialog_forms.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/editor.h"

namespace tavix::bench {

namespace {

using tavix::JsonValue;
namespace ui = tavix::word::ui;

std::string_view plain_kind(const JsonValue& v) {
  if (v.is_boolean()) return "check";
  if (v.is_number()) return "number";
  if (v.is_array()) return "rows";
  if (v.is_object()) return "info";
  return "text";
}

JsonValue controls_json(const ui::EditorDialog& d, const ui::Editor& editor) {
  JsonValue out = JsonValue::array();
  if (ui::is_form_dialog(d.name())) {
    for (const ui::DialogControl& c : ui::dialog_controls(d, editor)) {
      JsonValue one{{"key", c.key},
                    {"label", c.label},
                    {"kind", std::string(ui::control_kind_name(c.kind))},
                    {"value", ui::state_value(d.state, c.key)}};
      if (!c.page.empty()) one["page"] = c.page;
      if (!c.unit.empty()) one["unit"] = c.unit;
      if (!c.choices.empty()) {
        JsonValue values = JsonValue::array();
        for (const auto& [value, label] : c.choices) values.push_back(value);
        one["choices"] = std::move(values);
      }
      if (c.kind == ui::ControlKind::pick && !c.source.empty()) one["choices"] = ui::state_value(d.state, c.source);
      out.push_back(std::move(one));
    }
    return out;
  }
  if (!d.state.is_object()) return out;
  for (auto it = d.state.begin(); it != d.state.end(); ++it) {
    if (it.key().starts_with("initial") || it.key() == "error" || it.key() == "args" || it.key() == "generation") continue;
    out.push_back({{"key", it.key()}, {"label", it.key()}, {"kind", std::string(plain_kind(*it))}, {"value", *it}});
  }
  return out;
}

void print(const JsonValue& v) { std::printf("%s\n", v.dump(-1, ' ', false, JsonValue::error_handler_t::replace).c_str()); }

}  // namespace

int doc_dialog_command(const std::vector<std::string>& argv) {
  std::vector<std::string> args;
  std::string select;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    if (argv[i] == "--select" && i + 1 < argv.size()) select = argv[++i];
    else args.push_back(argv[i]);
  }
  if (args.size() < 2 || args.size() > 4) {
    std::fprintf(stderr, "usage: tavix-bench doc-dialog IN NAME [SETS] [OUT] [--select TEXT]\n");
    return 2;
  }
  JsonValue sets = JsonValue::object();
  if (args.size() >= 3 && !args[2].empty()) {
    sets = JsonValue::parse(args[2], nullptr, false);
    if (!sets.is_object()) {
      std::fprintf(stderr, "tavix-bench: SETS must be a JSON object\n");
      return 2;
    }
  }
  auto session = std::make_unique<word::Session>();
  namespace fs = std::filesystem;
  fs::path scratch;
  struct Cleanup {
    fs::path& dir;
    ~Cleanup() {
      std::error_code ec;
      if (!dir.empty()) fs::remove_all(dir, ec);
    }
  } cleanup{scratch};
  if (args[0] != "new") {
    std::error_code ec;
    scratch = fs::temp_directory_path(ec) / ("tavix-doc-dialog-" + std::to_string(::getpid()));
    fs::create_directories(scratch, ec);
    const fs::path copy = scratch / fs::path(args[0]).filename();
    if (ec || !fs::copy_file(args[0], copy, fs::copy_options::overwrite_existing, ec)) {
      std::fprintf(stderr, "tavix-bench: %s: %s\n", args[0].c_str(), ec.message().c_str());
      return 1;
    }
    auto opened = session->execute("file.open", JsonValue{{"path", copy.string()}});
    if (!opened) {
      std::fprintf(stderr, "tavix-bench: %s\n", opened.error().display().c_str());
      return 1;
    }
  }
  tavix_bench::NullTextures textures;
  ui::Host host;
  host.textures = &textures;
  ui::Editor editor(std::move(session), host);
  (void)editor.session->layout();
  editor.session->set_selection(word::Selection::collapsed_at(word::Pos::body_start_of_block(0, 0)));
  if (!select.empty()) {
    auto found = editor.session->execute("edit.find", JsonValue{{"text", select}});
    if (!found) {
      std::fprintf(stderr, "tavix-bench: %s\n", found.error().display().c_str());
      return 1;
    }
  }
  const std::string name = args[1];
  const auto start = std::chrono::steady_clock::now();
  auto opened = editor.run_command("ui.dialog", JsonValue{{"name", name}});
  const double open_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!opened || !editor.dialog) {
    print(JsonValue{{"dialog", nullptr},
                    {"status", editor.status ? editor.status->text : opened ? std::string() : opened.error()}});
    return 1;
  }
  print(JsonValue{{"dialog", editor.dialog->name()}, {"open_ms", open_ms}, {"controls", controls_json(*editor.dialog, editor)}});
  for (auto it = sets.begin(); it != sets.end(); ++it) {
    if (ui::is_form_dialog(editor.dialog->name())) {
      if (!ui::set_state_value(*editor.dialog, editor, it.key(), *it)) {
        std::fprintf(stderr, "tavix-bench: no control `%s`\n", it.key().c_str());
        return 2;
      }
    } else if (editor.dialog->state.is_object() && editor.dialog->state.contains(it.key())) {
      editor.dialog->state[it.key()] = *it;
    } else {
      std::fprintf(stderr, "tavix-bench: no control `%s`\n", it.key().c_str());
      return 2;
    }
  }
  // What OK is about to run, as a macro would record it: the output goes
  // to logs, and a password given to the dialog stays out of them.
  JsonValue calls = JsonValue::array();
  if (auto form = ui::form_dialog_calls(*editor.dialog, editor)) {
    if (*form)
      for (const ui::DialogCall& c : **form)
        calls.push_back({{"command", c.command}, {"args", word::recorded_arguments(c.args)}});
  } else if (auto plain = ui::plain_dialog_call(*editor.dialog, *editor.session)) {
    calls.push_back({{"command", plain->command}, {"args", word::recorded_arguments(plain->args)}});
  }
  const std::string opened_name = editor.dialog->name();
  auto answer = ui::confirm_dialog(editor);
  JsonValue result{{"command", calls.empty() ? JsonValue() : calls[0]["command"]},
                   {"args", calls.empty() ? JsonValue() : calls[0]["args"]},
                   {"ok", answer.has_value()},
                   {"reopened", answer.has_value() && editor.dialog && editor.dialog->name() == opened_name}};
  if (!answer) result["error"] = answer.error();
  if (calls.size() > 1) result["commands"] = calls;
  print(result);
  if (args.size() == 4) {
    auto saved = editor.session->execute("file.saveAs", JsonValue{{"path", args[3]}});
    if (!saved) {
      std::fprintf(stderr, "tavix-bench: %s\n", saved.error().display().c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace tavix::bench
