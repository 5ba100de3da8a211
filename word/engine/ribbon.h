// The user's arrangement of the editor's ribbon and Quick Access Toolbar.
//
// Only the arrangement is stored: the order and visibility of the ribbon
// tabs, tabs the user made, groups the user made inside any tab with the
// commands put in them, and the toolbar's commands. The built-in groups of
// the built-in tabs come from the editor's ribbon catalogue and are never
// stored here; nothing is derived from the ribbon location texts of the
// command records.
//
// Invariants of `tabs` after every change and after reading a layout (the
// normalisation restores them): either the list is empty (the default
// ribbon) or it holds each of the twelve default tabs exactly once as a
// built-in entry, no two entries share a name (names compare by their full
// Unicode lower-case forms), no custom entry carries a reserved name, it
// holds at most `kMaxTabs` entries, and it differs from the default list.
// `qat` absent is the default toolbar; once changed it stays present, even
// when empty or equal to the default.
//
// Every changing operation works on a copy and replaces the layout only on
// success: a failure returns its message and changes nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/engine/command.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

struct RibbonGroup {
  std::string name;
  std::vector<std::string> commands;
  friend bool operator==(const RibbonGroup&, const RibbonGroup&) = default;
};

struct RibbonTab {
  std::string name;
  std::vector<RibbonGroup> groups;  // the tab's custom groups
  bool custom = false;
  bool hidden = false;
  friend bool operator==(const RibbonTab&, const RibbonTab&) = default;
};

// "File" first: it is reserved and never part of the tab list.
inline constexpr std::array<std::string_view, 13> kBuiltinTabs = {
    "File",    "Home",   "Insert", "Draw",      "Design", "Layout", "References",
    "Mailings", "Review", "View",  "Developer", "Zotero", "Help"};
inline constexpr std::array<std::string_view, 7> kContextualTabs = {
    "Table Design", "Table Layout", "Picture Format", "Shape Format", "Equation", "Chart Design", "SmartArt Design"};
inline constexpr std::array<std::string_view, 3> kDefaultQat = {"file.save", "edit.undo", "edit.redo"};

inline constexpr std::size_t kMaxTabs = 64;
inline constexpr std::size_t kMaxGroups = 64;
inline constexpr std::size_t kMaxGroupCommands = 200;
inline constexpr std::size_t kMaxQatCommands = 200;
inline constexpr std::size_t kMaxNameChars = 64;
inline constexpr std::size_t kMaxCommandIdBytes = 128;

// Unicode white space trimmed at both ends, the first 64 characters kept,
// trimmed again; none when nothing is left.
std::optional<std::string> clean_ribbon_name(std::string_view name);
// Two names are the same name when their full lower-case forms are equal.
bool same_ribbon_name(std::string_view a, std::string_view b);

struct RibbonLayout {
  std::vector<RibbonTab> tabs;                   // empty: the default ribbon
  std::optional<std::vector<std::string>> qat;   // none: the default toolbar

  friend bool operator==(const RibbonLayout&, const RibbonLayout&) = default;

  static std::vector<RibbonTab> default_tabs();
  std::vector<RibbonTab> effective_tabs() const;
  std::vector<std::string> effective_qat() const;

  // The tab list. `table` checks command ids.
  std::expected<void, std::string> set_hidden(std::string_view tab, bool hidden);
  std::expected<std::string, std::string> add_tab(const std::optional<std::string>& name,
                                                  const std::optional<std::string>& after);
  std::expected<std::string, std::string> add_group(std::string_view tab, const std::optional<std::string>& name);
  std::expected<bool, std::string> add_command(const CommandTable& table, std::string_view tab, std::string_view group,
                                               std::string_view id, const std::optional<std::string>& after);
  std::expected<void, std::string> remove_entry(std::string_view tab, const std::optional<std::string>& group,
                                                const std::optional<std::string>& id);
  std::expected<std::string, std::string> rename_entry(std::string_view tab, const std::optional<std::string>& group,
                                                       std::string_view to);
  std::expected<void, std::string> move_by(std::string_view tab, const std::optional<std::string>& group,
                                           const std::optional<std::string>& id, std::int64_t by);

  // The toolbar.
  std::expected<bool, std::string> qat_add(const CommandTable& table, std::string_view id,
                                           const std::optional<std::string>& after);
  bool qat_remove(std::string_view id);
  std::expected<void, std::string> qat_move(std::string_view id, std::int64_t by);

  // Drops every command id the table does not hold, from every group and
  // from the toolbar, keeping the order of the rest.
  void drop_unknown_commands(const CommandTable& table);

  // {"tabs": [...], "qat": [...]} of the effective lists.
  JsonValue to_json() const;
  // Same as `read_ribbon_layout`.
  static RibbonLayout from_json(const JsonValue& value);
};

// Restores the invariants of a tab list (see the top of this file).
void normalize_ribbon_tabs(std::vector<RibbonTab>& tabs);

// A layout read from outside input, in the JSON form `to_json` writes,
// bounded (the first 64 tabs, 64 groups a tab, 200 entries a command list
// and the toolbar looked at; ids of 1 to 128 bytes; names cleaned) and
// normalised. Never fails: what does not fit is left out.
RibbonLayout read_ribbon_layout(const JsonValue& value);

}  // namespace tavix::word
