// The file family's command records, in their fixed order, with the
// handlers of the workbook windows (new, open, save, close, properties,
// options, switching), saving in every kind the target's extension names,
// and the CSV and web-page exports of one sheet. A sample is built by its
// script, and is unknown while a command of the script is missing.
//
// A failed open or save changes nothing: no window is added or replaced,
// and a file on disk is replaced only by a complete new one.
#include <algorithm>

#include "common/text/utf8.h"
#include "sheet/engine/cmd/file_open.h"
#include "sheet/engine/file_access.h"
#include "sheet/engine/command.h"
#include "sheet/engine/detail/command_words.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/detail/object_json.h"
#include "sheet/engine/params.h"
#include "sheet/engine/detail/sample.h"
#include "common/json/base64.h"
#include "sheet/xlsx/external_links.h"

namespace tavix {

namespace {

using Menu = std::vector<std::string_view>;
using Shortcut = std::optional<std::string_view>;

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
    // A sample whose script still needs a command that has not landed
    // builds nothing, and is unknown like a name no sample has.
    std::optional<Workbook> built = build_sample(*sample);
    if (!built) return invalid_params("file.new", "unknown sample `" + std::string(*sample) + "`");
    index = state.install_window(new_workbook_window(std::move(*built), std::nullopt, std::string(sample_title(*sample))));
  } else {
    index = state.new_blank_window();
  }
  JsonValue out = JsonValue::object();
  out["index"] = index;
  out["title"] = display_title(state.windows[index]);
  return out;
}

// The only window is a blank one nobody touched: the file opened takes its
// place.
bool untouched_single_window(const EngineState& state) {
  if (state.windows.size() != 1 || state.active != 0) return false;
  const WorkbookWindow& w = state.windows[0];
  if (w.path || w.is_dirty() || !w.undo.empty()) return false;
  for (const Shared<Sheet>& sheet : w.workbook->sheets) {
    if (!sheet->cells.empty()) return false;
  }
  return true;
}

// Files of the import-only formats open as new, unsaved workbooks.
bool imported(std::optional<FileKind> ext, SpreadsheetFileKind content) {
  return ext == FileKind::Xls || ext == FileKind::Xlsb || ext == FileKind::Ods ||
         content == SpreadsheetFileKind::Xlsb || content == SpreadsheetFileKind::Ods ||
         content == SpreadsheetFileKind::Xls;
}

CommandResult file_open_command(EngineState& state, const JsonValue& params) {
  std::string name;
  std::string bytes;
  const std::optional<std::string_view> path = param_str(params, "path");
  if (std::optional<std::string_view> b64 = param_str(params, "base64")) {
    auto decoded = base64_decode_lenient(*b64);
    if (!decoded) return invalid_params("file.open", "invalid base64");
    bytes.assign(decoded->begin(), decoded->end());
    const std::optional<std::string_view> given = param_str(params, "name");
    name = given ? std::string(*given) : std::string("Book.xlsx");
  } else if (path) {
    for (std::size_t i = 0; i < state.windows.size(); ++i) {
      if (state.windows[i].path && *state.windows[i].path == *path) {
        state.active = i;
        JsonValue out = JsonValue::object();
        out["index"] = i;
        out["alreadyOpen"] = true;
        return out;
      }
    }
    auto read = read_file_limited_text(std::string(*path));
    if (!read) return command_message(std::move(read.error()));
    bytes = std::move(*read);
    name = std::string(*path);
  } else {
    state.ui_requests.push_back(UiRequest::dialog("open"));
    return JsonValue();
  }

  // What the bytes hold as read, before any decryption, decides the title
  // and whether the window keeps the path.
  const SpreadsheetFileKind content = sniff_spreadsheet_kind(bytes);
  const std::optional<FileKind> ext = file_kind_of_path(name);
  auto opened = open_sniffed_bytes(name, std::move(bytes), content, param_str(params, "password"));
  if (!opened) return command_message(std::move(opened.error()));
  if (path) opened->workbook.kept_source = absolute_path_text(std::string(*path));

  std::string title;
  std::optional<std::string> window_path;
  if (imported(ext, content)) {
    title = file_stem(name).value_or("Book") + " (imported).xlsx";
  } else {
    std::string_view file_name = path_file_name(name);
    title = file_name.empty() || !utf8::is_well_formed(file_name) ? std::string("Book") : std::string(file_name);
    if (path && content != SpreadsheetFileKind::EncryptedPackage) window_path = std::string(*path);
  }

  if (untouched_single_window(state)) state.close_window(0);
  const uint64_t index =
      state.install_window(new_workbook_window(std::move(opened->workbook), std::move(window_path), std::move(title)));
  // A package under a name without a kind saves back as XLSX.
  if (!ext && content == SpreadsheetFileKind::Xlsx) state.windows[index].file_format = "xlsx";
  if (std::optional<std::string> notice = import_notice_text(opened->warnings)) {
    state.ui_requests.push_back(UiRequest::notice(std::move(*notice)));
  }

  JsonValue out = JsonValue::object();
  out["index"] = index;
  out["title"] = display_title(state.windows[index]);
  JsonValue sheets = JsonValue::array();
  for (const Shared<Sheet>& sheet : state.windows[index].workbook->sheets) sheets.push_back(sheet->name);
  out["sheets"] = std::move(sheets);
  JsonValue warnings = JsonValue::array();
  for (std::string& w : opened->warnings) warnings.push_back(std::move(w));
  out["warnings"] = std::move(warnings);
  return out;
}

CommandResult file_save_command(EngineState& state, const JsonValue& params) {
  std::string target;
  if (std::optional<std::string_view> path = param_str(params, "path")) {
    target = std::string(*path);
  } else if (const WorkbookWindow* w = state.active_window(); w != nullptr && w->path) {
    target = *w->path;
  } else {
    state.ui_requests.push_back(UiRequest::dialog("save"));
    return JsonValue();
  }
  if (path_extension_lower(target) == "pdf") {
    // The PDF export is its own command; it gets the path and nothing else.
    if (find_command("file.exportPdf") == nullptr) {
      return command_message("saving as PDF is not available in this version yet");
    }
    JsonValue pdf = JsonValue::object();
    pdf["path"] = target;
    return execute_command(state, "file.exportPdf", std::move(pdf));
  }
  WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  std::optional<FileKind> kind = file_kind_of_path(target);
  // A window opened from a package under a name without a kind saves back
  // to that very path in the format it was read in.
  if (!kind && window->path && *window->path == target && window->file_format == "xlsx") kind = FileKind::Xlsx;
  // Relative links to other workbooks must keep naming the same files from
  // the new place: a copy with their targets rewritten is saved instead.
  const std::optional<std::string> absolute = absolute_path_text(target);
  const std::optional<Workbook> rebased =
      absolute ? rebase_external_links(*window->workbook, *absolute) : std::optional<Workbook>();
  const Workbook& saved = rebased ? *rebased : *window->workbook;
  std::vector<std::string> warnings;
  auto bytes = kind ? encode_workbook(saved, target, *kind, &warnings) : encode_workbook_for_path(saved, target);
  if (!bytes) return command_message(std::move(bytes.error()));
  if (auto written = write_file_replacing(target, *bytes); !written) return command_message(std::move(written.error()));
  // Only a file that keeps the whole workbook makes the window clean.
  if (kind == FileKind::Json || kind == FileKind::Xlsx) {
    window->saved_workbook = window->workbook;
    window->path = target;
  }
  JsonValue out = JsonValue::object();
  out["path"] = target;
  out["bytes"] = bytes->size();
  // What the file could not keep, said rather than lost in silence.
  if (!warnings.empty()) {
    JsonValue list = JsonValue::array();
    for (std::string& w : warnings) list.push_back(std::move(w));
    out["warnings"] = std::move(list);
  }
  return out;
}

// What `file.exportCsv` and `file.exportHtml` share: the active sheet, or
// the one `sheet` names, of a copy of the active workbook, to the path with
// the extension added unless it ends with it already. The window is not
// changed.
CommandResult file_export(EngineState& state, const JsonValue& params, std::string_view extension) {
  const std::optional<std::string_view> path = param_str(params, "path");
  if (!path) return invalid_params("file.export", "missing `path`");
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  Workbook copy = *window->workbook;
  if (params.contains("sheet")) {
    auto sheet = param_sheet_range(state, params);
    if (!sheet) return std::unexpected(std::move(sheet.error()));
    copy.active_sheet = *sheet;
  }
  std::string target(*path);
  const std::string suffix = "." + std::string(extension);
  if (!target.ends_with(suffix)) target += suffix;
  auto bytes = encode_workbook_for_path(copy, target);
  if (!bytes) return command_message(std::move(bytes.error()));
  if (auto written = write_file_replacing(target, *bytes); !written) return command_message(std::move(written.error()));
  JsonValue out = JsonValue::object();
  out["path"] = target;
  out["bytes"] = bytes->size();
  return out;
}

CommandResult file_export_csv_command(EngineState& state, const JsonValue& params) {
  return file_export(state, params, "csv");
}

CommandResult file_export_html_command(EngineState& state, const JsonValue& params) {
  return file_export(state, params, "html");
}

CommandResult file_save_as_command(EngineState& state, const JsonValue& params) {
  if (param_str(params, "path")) return file_save_command(state, params);
  state.ui_requests.push_back(UiRequest::dialog("saveAs"));
  return JsonValue();
}

CommandResult file_save_bytes_command(EngineState& state, const JsonValue& params) {
  const std::optional<std::string_view> given = param_str(params, "format");
  const std::string format = given ? std::string(*given) : std::string("xlsx");
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  auto bytes = encode_workbook_for_path(*window->workbook, "x." + format);
  if (!bytes) return command_message(std::move(bytes.error()));
  const std::string title = display_title(*window);
  std::string_view stem = title;
  if (const std::size_t dot = stem.find_last_of('.'); dot != std::string_view::npos && dot > 0) stem = stem.substr(0, dot);
  if (stem.empty() || !utf8::is_well_formed(stem)) stem = "Book";
  JsonValue out = JsonValue::object();
  out["name"] = std::string(stem) + "." + format;
  out["base64"] = bytes_to_base64(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
  out["bytes"] = bytes->size();
  return out;
}

CommandResult file_close_command(EngineState& state, const JsonValue& params) {
  WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const bool force = param_bool(params, "force").value_or(false);
  JsonValue out = JsonValue::object();
  if (!force && window->is_dirty()) {
    JsonValue args = JsonValue::object();
    args["title"] = display_title(*window);
    state.ui_requests.push_back(UiRequest::dialog("saveChanges", std::move(args)));
    out["closed"] = false;
    out["dirty"] = true;
    return out;
  }
  const uint64_t i = state.active;
  const uint64_t n = state.windows.size();
  state.close_window(i);
  if (i == n - 1) state.active = n >= 2 ? n - 2 : 0;
  out["closed"] = true;
  return out;
}

CommandResult file_properties_command(EngineState& state, const JsonValue& params) {
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    DocProps& p = session.workbook.props;
    const std::pair<std::string_view, std::string*> fields[] = {
        {"title", &p.title},       {"subject", &p.subject},   {"author", &p.author},
        {"company", &p.company},   {"keywords", &p.keywords}, {"description", &p.description},
    };
    for (const auto& [key, field] : fields) {
      if (std::optional<std::string_view> text = param_str(params, key)) field->assign(*text);
    }
    return record_to_json_value(p).value_or(JsonValue());
  });
}

CommandResult file_options_command(EngineState& state, const JsonValue&) {
  state.ui_requests.push_back(UiRequest::dialog("options"));
  JsonValue out = JsonValue::object();
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) {
    out["calculation"] = nullptr;
    return out;
  }
  const CalcSettings& calc = window->workbook->calc;
  JsonValue c = JsonValue::object();
  c["mode"] = command_word(calc.mode);
  c["iterative"] = calc.iterative;
  c["maxIterations"] = calc.max_iterations;
  c["maxChange"] = calc.max_change;
  out["calculation"] = std::move(c);
  return out;
}

CommandResult window_activate_command(EngineState& state, const JsonValue& params) {
  const std::optional<uint64_t> index = param_u64(params, "index");
  if (!index) return invalid_params("window.activate", "missing `index`");
  if (*index >= state.windows.size()) return invalid_params("window.activate", "no such window");
  state.active = *index;
  return JsonValue();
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
             always, file_open_command, true, false),
      command_record("Cmd+S", "file.save", "Save", file,
             "{path?} (xlsx by default; .csv/.tsv/.json/.html/.pdf by extension)", W, file_save_command, true,
             false),
      command_record("Cmd+Shift+S", "file.saveAs", "Save As\u2026", file,
             "{path} (.xlsx, .csv, .tsv, .json, .html, or .pdf: a PDF of the active sheet)", W, file_save_as_command,
             true, false),
      command_record(none, "file.saveBytes", "Encode Workbook", {}, "{format?: xlsx|csv|tsv|json|html} \u2192 {base64}", W,
             file_save_bytes_command, false, false),
      command_record("Cmd+W", "file.close", "Close", file, "{force?: bool}", W, file_close_command, true, false),
      command_record(none, "file.exportCsv", "Export as CSV", exports, "{path, sheet?}", W, file_export_csv_command, true,
             false),
      command_record(none, "file.exportHtml", "Save as Web Page", exports, "{path}", W,
             file_export_html_command, true, false),
      command_record(none, "file.properties", "Properties", file,
             "{title?, subject?, author?, company?, keywords?, description?}", W, file_properties_command, true, true),
      command_record(none, "file.options", "Options", file,
             "{} \u2192 {calculation: {mode, iterative, maxIterations, maxChange}} for the active workbook (the "
             "interface opens File \u203a Options; change settings with their own commands, e.g. "
             "formulas.calculationOptions, view.theme, app.language.set)",
             always, file_options_command, false, false),
      command_record(none, "window.activate", "Switch Window", {"Window"}, "{index}", W, window_activate_command, true,
             false),
  };
  std::erase_if(all, [](const CommandRecord& r) { return r.handler == nullptr; });
  return all;
}

}  // namespace tavix
