// The ribbon layout read from outside input, the ribbon customisation
// command, and the chord notation with the keyboard customisation. The
// first byte picks the mode:
//   0  the rest is a layout's JSON text: read it, alone and through the
//      command's "layout" argument;
//   1  the rest is JSON: one argument object of tools.customizeRibbon, or an
//      array of them, run in turn on one session;
//   2  the rest is chord texts, one a line, assigned to commands and taken
//      back again.
// Properties: no crash and no hang; after every step the layout keeps its
// invariants (at most 64 tabs, each default tab once, no two names alike,
// no reserved custom name, at most 64 groups of at most 200 known commands,
// names cleaned); what a layout writes reads back as the same layout; a
// chord's normal form normalises to itself; a key assigned to a command
// runs it, and a key taken from it no longer does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/utf8.h"
#include "fuzz/fuzz_check.h"
#include "word/engine/detail/ribbon_text.h"
#include "word/engine/detail/tools_front.h"
#include "word/engine/keyboard.h"
#include "word/engine/ribbon.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace {

using namespace tavix::word;
using tavix::JsonValue;

[[noreturn]] void fail(const std::string& what) { tavix::fuzz::fail_in("fuzz_ribbon_layout", what.c_str()); }

void check_commands(const std::vector<std::string>& ids, std::size_t limit, const std::string& where) {
  if (ids.size() > limit) fail(where + ": too many commands");
  std::set<std::string> seen;
  for (const std::string& id : ids) {
    if (id.empty() || id.size() > kMaxCommandIdBytes) fail(where + ": bad command id");
    if (!seen.insert(id).second) fail(where + ": repeated command " + id);
  }
}

void check_name(const std::string& name, const std::string& where) {
  if (clean_ribbon_name(name) != name) fail(where + ": name not clean: " + name);
}

void check_layout(const RibbonLayout& r) {
  if (r.tabs.size() > kMaxTabs) fail("too many tabs");
  if (!r.tabs.empty()) {
    if (r.tabs == RibbonLayout::default_tabs()) fail("a default list is stored");
    std::set<std::string> lower;
    std::size_t builtin = 0;
    for (const RibbonTab& t : r.tabs) {
      check_name(t.name, "tab");
      if (!lower.insert(unicode_lower(t.name)).second) fail("two tabs named " + t.name);
      if (!t.custom) ++builtin;
      bool reserved = false;
      for (std::string_view n : kBuiltinTabs) reserved = reserved || same_ribbon_name(n, t.name);
      for (std::string_view n : kContextualTabs) reserved = reserved || same_ribbon_name(n, t.name);
      if (t.custom && reserved) fail("custom tab with a reserved name " + t.name);
      if (!t.custom && (!reserved || t.name == "File")) fail("unknown built-in tab " + t.name);
      if (t.groups.size() > kMaxGroups) fail("too many groups");
      std::set<std::string> group_lower;
      for (const RibbonGroup& g : t.groups) {
        check_name(g.name, "group");
        if (!group_lower.insert(unicode_lower(g.name)).second) fail("two groups named " + g.name);
        check_commands(g.commands, kMaxGroupCommands, "group " + g.name);
      }
    }
    if (builtin != kBuiltinTabs.size() - 1) fail("not every default tab once");
  }
  if (r.qat) check_commands(*r.qat, kMaxQatCommands, "toolbar");
  // What it writes reads back as the same arrangement.
  const JsonValue json = r.to_json();
  (void)json.dump();  // throws on text that is no UTF-8
  const RibbonLayout again = read_ribbon_layout(json);
  if (again.tabs != r.tabs || again.effective_qat() != r.effective_qat()) fail("layout does not read back");
}

void check_known(const RibbonLayout& r, const CommandTable& table) {
  for (const RibbonTab& t : r.tabs) {
    for (const RibbonGroup& g : t.groups) {
      for (const std::string& id : g.commands) {
        if (!table.find(id)) fail("unknown command kept: " + id);
      }
    }
  }
  if (r.qat) {
    for (const std::string& id : *r.qat) {
      if (!table.find(id)) fail("unknown toolbar command kept: " + id);
    }
  }
}

void run_layout(std::string_view text) {
  const JsonValue value = JsonValue::parse(text, nullptr, false);
  if (value.is_discarded()) return;
  check_layout(read_ribbon_layout(value));
  Session s;
  if (!tools_customize_ribbon(s, JsonValue{{"layout", value}})) fail("the layout argument failed");
  check_layout(s.ribbon());
  check_known(s.ribbon(), *s.commands());
}

void run_commands(std::string_view text) {
  const JsonValue value = JsonValue::parse(text, nullptr, false);
  if (value.is_discarded()) return;
  std::vector<JsonValue> calls;
  if (value.is_array()) {
    for (std::size_t i = 0; i < value.size() && i < 64; ++i) calls.push_back(value[i]);
  } else {
    calls.push_back(value);
  }
  Session s;
  for (const JsonValue& args : calls) {
    auto r = tools_customize_ribbon(s, args);
    check_layout(s.ribbon());
    check_known(s.ribbon(), *s.commands());
    if (r) {
      const JsonValue json = s.ribbon().to_json();
      if ((*r)["tabs"] != json["tabs"] || (*r)["qat"] != json["qat"]) fail("the result is not the layout");
    }
  }
}

// The key part of a normal chord.
std::string_view key_of(std::string_view chord) {
  if (chord.ends_with("++")) return "+";
  const std::size_t plus = chord.rfind('+');
  return plus == std::string_view::npos ? chord : chord.substr(plus + 1);
}

std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < text.size(); ++n) at += tavix::utf8::decode(text, at).length;
  return n;
}

void run_chords(std::string_view text) {
  Session s;
  const std::vector<CommandSpec>& specs = s.commands()->commands();
  if (specs.empty()) return;
  for (int line = 0; line < 16 && !text.empty(); ++line) {
    const std::size_t nl = text.find('\n');
    const std::string_view chord = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    const std::optional<std::string> normal = normalize_chord(chord);
    if (normal) {
      // Upper-casing may make a key of several characters ("ß" is "SS"),
      // which is no key any more.
      const std::optional<std::string> again = normalize_chord(*normal);
      if (again ? *again != *normal : characters(key_of(*normal)) < 2) fail("normal form is not stable: " + *normal);
    }
    const CommandSpec& spec = specs[(chord.size() * 31 + static_cast<std::size_t>(line)) % specs.size()];
    const std::string id(spec.name);
    auto assigned = s.state().keyboard.assign(*s.state().commands, id, chord);
    if (assigned.has_value() != normal.has_value()) fail("assign and normalize disagree");
    if (!normal) {
      if (s.state().keyboard.remove(*s.state().commands, id, chord)) fail("removed a key that is none");
      if (s.command_for_key(chord)) fail("a text that is no chord runs a command");
      continue;
    }
    const CommandSpec* runs = s.command_for_key(chord);
    if (!runs || runs->name != spec.name) fail("assigned key does not run its command");
    const std::vector<std::string> keys = s.keys_for_command(id);
    if (std::find(keys.begin(), keys.end(), *normal) == keys.end()) fail("assigned key is not listed");
    if (line % 3 == 2) {
      auto removed = s.state().keyboard.remove(*s.state().commands, id, chord);
      if (!removed || !*removed) fail("remove of an assigned key failed");
      if (const CommandSpec* still = s.command_for_key(chord); still && still->name == spec.name) {
        fail("removed key still runs its command");
      }
    }
    for (const auto& [k, v] : s.keyboard().assigned) {
      if (normalize_chord(k) != k && characters(key_of(k)) < 2) fail("assigned chord not normal");
    }
  }
  (void)s.keyboard().to_json().dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 16384) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: run_layout(text); break;
    case 1: run_commands(text); break;
    default: run_chords(text); break;
  }
  return 0;
}
