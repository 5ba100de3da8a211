// Macros and repeat. A macro is a named list of command calls kept in the
// session only; recording is switched by tools.recordMacro (the dispatcher
// appends the steps while it is on), tools.macros defines, deletes, runs and
// lists them, and edit.repeat runs the repeat slot again. Every replayed
// step goes through Session::execute with its own checks and undo step.
//
// Bounds: a run takes a copy of the macro and runs at most its first
// 10,000 steps; a step that is tools.macros itself is skipped, so a macro
// can never run a macro, and nothing else that a step can run leads back
// here (edit.repeat runs the repeat slot, which only ever holds a command
// that modifies the document, and tools.macros modifies nothing).
#include "word/engine/detail/tools_commands.h"
#include "word/engine/params.h"

namespace tavix::word::tools_cmd {

namespace {

JsonValue step_value(const MacroStep& step) { return JsonValue{{"command", step.id}, {"params", step.args}}; }

JsonValue macro_listing(const Session& s) {
  JsonValue out = JsonValue::object();
  for (const auto& [name, steps] : s.state().macros) {
    JsonValue list = JsonValue::array();
    for (const MacroStep& step : steps) list.push_back(step_value(step));
    out[name] = std::move(list);
  }
  return out;
}

// {"name"?: string, "steps"?: [step]}: whatever the value, a definition.
std::pair<std::string, std::vector<MacroStep>> read_definition(const JsonValue& define) {
  std::string name = "Macro";
  std::vector<MacroStep> steps;
  if (!define.is_object()) return {name, steps};
  if (auto n = optional_text(define, "name")) name = *n;
  const JsonValue& list = arg(define, "steps");
  if (list.is_array()) {
    for (const JsonValue& element : list) {
      if (auto step = parse_macro_step(element)) steps.push_back(std::move(*step));
    }
  }
  return {std::move(name), std::move(steps)};
}

CommandResult run_macro(Session& s, const std::string& name) {
  auto it = s.state().macros.find(name);
  if (it == s.state().macros.end()) return std::unexpected(SessionError::bad_params("no macro `" + name + "`"));
  const std::vector<MacroStep> steps = it->second;
  const std::size_t runs = std::min(steps.size(), kMacroStepLimit);
  for (std::size_t i = 0; i < runs; ++i) {
    if (steps[i].id == "tools.macros") continue;
    if (auto r = s.execute(steps[i].id, steps[i].args); !r) return std::unexpected(r.error());
  }
  return JsonValue{{"ran", name}, {"steps", steps.size()}};
}

}  // namespace

std::optional<MacroStep> parse_macro_step(const JsonValue& value) {
  if (!value.is_object()) return std::nullopt;
  auto command = optional_text(value, "command");
  if (!command) return std::nullopt;
  auto params = value.find("params");
  return MacroStep{std::move(*command), params == value.end() ? JsonValue::object() : *params};
}

CommandResult tools_macros(Session& s, const JsonValue& args) {
  if (args.is_object() && args.contains("define")) {
    auto [name, steps] = read_definition(args["define"]);
    s.state().macros[std::move(name)] = std::move(steps);
  }
  if (auto name = optional_text(args, "delete")) s.state().macros.erase(*name);
  if (auto name = optional_text(args, "run")) return run_macro(s, *name);
  return macro_listing(s);
}

CommandResult tools_record_macro(Session& s, const JsonValue& args) {
  std::optional<MacroRecording> recording = std::move(s.state().macro_recording);
  s.state().macro_recording.reset();
  if (recording) {
    const std::size_t count = recording->steps.size();
    s.state().macros[recording->name] = std::move(recording->steps);
    return JsonValue{{"recording", false}, {"saved", recording->name}, {"steps", count}};
  }
  const std::string name = optional_text(args, "name").value_or("Macro1");
  s.state().macro_recording = MacroRecording{name, {}};
  return JsonValue{{"recording", true}, {"name", name}};
}

CommandResult edit_repeat(Session& s, const JsonValue&) {
  if (!s.state().repeat_slot) return std::unexpected(SessionError::failed("nothing to repeat"));
  const MacroStep step = *s.state().repeat_slot;
  return s.execute(step.id, step.args);
}

}  // namespace tavix::word::tools_cmd
