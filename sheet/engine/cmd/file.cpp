// The file family's command records, in their fixed order.
//
// Only `file.new` of a blank workbook is handled so far; the other records
// carry no handler and stay out of the catalogue (their ids are unknown
// until their handlers land), and no sample workbook is registered yet, so
// every sample name is unknown.
#include <algorithm>
#include <array>

#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

using Menu = std::vector<std::string_view>;
using Shortcut = std::optional<std::string_view>;

// The samples `file.new` can build, by name (compared exactly) with the
// window title; a sample without a builder is not available yet.
struct SampleEntry {
  std::string_view name;
  std::string_view title;
  Workbook (*build)();
};
constexpr std::array<SampleEntry, 3> kSamples{{
    {"budget", "Household Budget", nullptr},
    {"sales", "Quarterly Sales Dashboard", nullptr},
    {"grades", "Gradebook", nullptr},
}};

// The title a window shows: its file's name, else its own title.
std::string display_title(const WorkbookWindow& window) {
  if (!window.path) return window.title;
  std::string_view path = *window.path;
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

CommandResult file_new_command(EngineState& state, const JsonValue& params) {
  uint64_t index = 0;
  if (std::optional<std::string_view> sample = param_str(params, "sample")) {
    auto it = std::find_if(kSamples.begin(), kSamples.end(),
                           [&](const SampleEntry& e) { return e.name == *sample && e.build != nullptr; });
    if (it == kSamples.end()) return invalid_params("file.new", "unknown sample `" + std::string(*sample) + "`");
    index = state.install_window(new_workbook_window(it->build(), std::nullopt, std::string(it->title)));
  } else {
    index = state.new_blank_window();
  }
  JsonValue out = JsonValue::object();
  out["index"] = index;
  out["title"] = display_title(state.windows[index]);
  return out;
}


}  // namespace

std::vector<CommandRecord> file_catalog() {
  const AvailabilityCheck always = always_available;
  const AvailabilityCheck W = requires_workbook;
  const Shortcut none;
  const Menu file{"File"};
  const Menu exports{"File", "Export"};
  std::vector<CommandRecord> all{
      command_record("Cmd+N", "file.new", "New Workbook", file, "{sample?: \"budget\"|\"sales\"|\"grades\"}", always,
             file_new_command, true, false),
      command_record("Cmd+O", "file.open", "Open\u2026", file,
             "{path} | {name, base64}, plus {password} for a password-protected workbook (xlsx, xlsm, xls import, "
             "xlsb and ods data import, csv, tsv, txt, json)",
             always, nullptr, true, false),
      command_record("Cmd+S", "file.save", "Save", file,
             "{path?} (xlsx by default; .csv/.tsv/.json/.html/.pdf by extension)", W, nullptr, true, false),
      command_record("Cmd+Shift+S", "file.saveAs", "Save As\u2026", file,
             "{path} (.xlsx, .csv, .tsv, .json, .html, or .pdf: a PDF of the active sheet)", W, nullptr, true,
             false),
      command_record(none, "file.saveBytes", "Encode Workbook", {}, "{format?: xlsx|csv|tsv|json|html} \u2192 {base64}", W,
             nullptr, false, false),
      command_record("Cmd+W", "file.close", "Close", file, "{force?: bool}", W, nullptr, true, false),
      command_record(none, "file.exportCsv", "Export as CSV", exports, "{path, sheet?}", W, nullptr, true, false),
      command_record(none, "file.exportHtml", "Save as Web Page", exports, "{path}", W, nullptr, true, false),
      command_record(none, "file.properties", "Properties", file,
             "{title?, subject?, author?, company?, keywords?, description?}", W, nullptr, true, true),
      command_record(none, "file.options", "Options", file,
             "{} \u2192 {calculation: {mode, iterative, maxIterations, maxChange}} for the active workbook (the "
             "interface opens File \u203a Options; change settings with their own commands, e.g. "
             "formulas.calculationOptions, view.theme, app.language.set)",
             always, nullptr, false, false),
      command_record(none, "window.activate", "Switch Window", {"Window"}, "{index}", W, nullptr, true, false),
  };
  std::erase_if(all, [](const CommandRecord& r) { return r.handler == nullptr; });
  return all;
}

}  // namespace tavix
