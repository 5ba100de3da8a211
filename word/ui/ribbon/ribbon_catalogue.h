// The editor's ribbon command catalogue and the tab and command lists the
// dialogs read from the command table.
//
// The catalogue is fixed, compiled-in data: for each tab that has key tips,
// its controls in key-tip order, each running one command of the engine's
// table (with empty arguments) or opening one of the editor's dialogs, with
// the English source text of its label (never translated here).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/json/doc_json_value.h"

namespace tavix::word::ui {

class Editor;

enum class RibbonAction { command, tab, dialog };

struct RibbonEntry {
  RibbonAction action = RibbonAction::command;
  std::string_view target;  // the command id, tab name or dialog name
  std::string_view label;   // English
};

// The entries of the tab named exactly `tab` ("Home", ..., "Table Layout"),
// in slot order; empty for any other name ("File", "home", a translation).
std::vector<RibbonEntry> ribbon_catalogue(std::string_view tab);
// The tabs the catalogue has entries for, in the catalogue's order.
std::vector<std::string_view> ribbon_catalogue_tabs();

// The (label, command id) pairs key tips look entries up in: a dialog entry
// gives "ui.dialog", a tab entry "ui.tab".
std::vector<std::pair<std::string_view, std::string_view>> flatten_ribbon_catalogue(std::string_view tab);

// The slot of a control of `tab`: first by command id (never "ui.dialog"),
// then by the label, then by a catalogue label that is a prefix of it;
// none when nothing matches.
std::optional<std::size_t> ribbon_slot(std::string_view tab, std::string_view command, std::string_view label);

// The command and arguments an entry runs: a dialog entry runs "ui.dialog"
// with {"name": dialog}.
std::pair<std::string, JsonValue> ribbon_entry_command(const RibbonEntry& entry);

// The tabs present in the command table: the built-in tabs in their fixed
// order, then the other names sorted by their bytes.
std::vector<std::string> ribbon_tab_names(const Editor& editor);
// The commands of one tab with their translated labels, sorted by the
// lower-cased label, ties by id.
std::vector<std::pair<std::string, std::string>> ribbon_tab_commands(const Editor& editor, std::string_view tab);

// The tab of a ribbon location: its text before the first " › ".
std::string_view location_tab(std::string_view location);
// The group of a ribbon location: its second segment, empty when none.
std::string_view location_group(std::string_view location);

}  // namespace tavix::word::ui
