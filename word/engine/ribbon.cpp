/*
 * Edits, loads and writes a customizable ribbon: an ordered list of tabs with groups of command
 * ids, and the Quick Access Toolbar's own list. An empty `tabs` stands for the default tabs and an
 * unset `qat` for the default toolbar, so edits start from a copy made by effective_tabs() or
 * effective_qat(). The copy is stored only after the checks have passed, so a failed edit leaves
 * the layout as it was. Tab edits and loading both end in normalize_ribbon_tabs(), which keeps the
 * list complete and free of repeated names. Entries are looked up by exact name, while clashes
 * between names ignore case.
 */
#include "word/engine/ribbon.h"

#include <algorithm>
#include <limits>

#include "common/text/utf8.h"
#include "word/engine/detail/ribbon_text.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

using Failure = std::unexpected<std::string>;

std::string ticked(std::string_view text) { return "`" + std::string(text) + "`"; }
Failure no_tab(std::string_view tab) { return Failure("no tab " + ticked(tab)); }
Failure no_group(std::string_view tab, std::string_view group) {
  return Failure("tab " + ticked(tab) + " has no custom group " + ticked(group));
}
Failure not_in_group(std::string_view group, std::string_view id) {
  return Failure(ticked(group) + " doesn't have " + ticked(id));
}
Failure unknown_command(std::string_view id) { return Failure("unknown command " + ticked(id)); }

// The cleaned name asked for, or `fallback` when none is; `missing` when
// the name cleans to nothing.
std::expected<std::string, std::string> wanted_name(const std::optional<std::string>& name, std::string_view fallback,
                                                    std::string_view missing) {
  if (!name) return std::string(fallback);
  std::optional<std::string> cleaned = clean_ribbon_name(*name);
  if (!cleaned) return Failure(std::string(missing));
  return std::move(*cleaned);
}

// The twelve tabs of the default list ("File" is reserved only).
constexpr std::size_t kFirstListed = 1;

// The match is exact, case included, and skips the first built-in name, so "File" isn't a default
// tab although it is reserved.
bool is_default_tab_name(std::string_view name) {
  return std::find(kBuiltinTabs.begin() + kFirstListed, kBuiltinTabs.end(), name) != kBuiltinTabs.end();
}

// The lower-case forms of the 20 reserved names.
const std::vector<std::string>& reserved_lower() {
  // Built once on first use. It starts from the whole built-in list, so the entry before
  // kFirstListed is covered too.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (std::string_view n : kBuiltinTabs) out.push_back(unicode_lower(n));
    for (std::string_view n : kContextualTabs) out.push_back(unicode_lower(n));
    return out;
  }();
  return names;
}

// The caller lowers both the list and the name beforehand; nothing is folded here.
bool holds(const std::vector<std::string>& lower_names, const std::string& lower) {
  return std::find(lower_names.begin(), lower_names.end(), lower) != lower_names.end();
}

bool is_reserved(std::string_view name) { return holds(reserved_lower(), unicode_lower(name)); }

// The wanted name when it is free, else the first free of "name 2",
// "name 3", ... The name is shortened where the number would carry it past
// the name limit, so that the result reads back as the same name.
std::string unique_name(const std::string& wanted, const std::vector<std::string>& taken_lower) {
  // The comparison ignores case but the result keeps the case asked for. With "new tab" and "new
  // tab 2" taken, "New Tab" becomes "New Tab 3". The taken list is finite, so the loop finds a
  // free number.
  if (!holds(taken_lower, unicode_lower(wanted))) return wanted;
  const std::size_t chars = utf8_count(wanted);
  for (std::size_t k = 2;; ++k) {
    const std::string suffix = " " + std::to_string(k);
    // The suffix is ASCII, so its byte size is also its length in characters and can be subtracted
    // from the character limit. The cut is made in characters and doesn't split a UTF-8 sequence.
    std::string candidate(chars + suffix.size() > kMaxNameChars ? utf8_prefix(wanted, kMaxNameChars - suffix.size())
                                                                : std::string_view(wanted));
    candidate += suffix;
    if (!holds(taken_lower, unicode_lower(candidate))) return candidate;
  }
}

template <class T, class Name>
std::vector<std::string> lower_names(const std::vector<T>& items, Name name) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const T& item : items) out.push_back(unicode_lower(name(item)));
  return out;
}

// The element at `from` taken out and put back at from + by (saturating),
// clamped to the list.
template <class T>
void move_element(std::vector<T>& list, std::size_t from, std::int64_t by) {
  // `from` must be a valid index. An empty list is left alone, since size() - 1 would wrap around
  // below.
  if (list.empty()) return;
  std::int64_t target = 0;
  // A very large `by` would overflow the sum, so the target goes to the extreme instead and the
  // clamp brings it to the end of the list.
  if (__builtin_add_overflow(static_cast<std::int64_t>(from), by, &target)) {
    target = by < 0 ? 0 : std::numeric_limits<std::int64_t>::max();
  }
  const auto last = static_cast<std::int64_t>(list.size() - 1);
  const auto to = static_cast<std::size_t>(std::clamp<std::int64_t>(target, 0, last));
  const auto at = [&](std::size_t i) { return list.begin() + static_cast<std::ptrdiff_t>(i); };
  // Rotating just the range between the two positions keeps the order of the other elements. In
  // [a,b,c,d], moving index 0 by 2 gives [b,c,a,d], and moving index 2 by -1 gives [a,c,b,d].
  if (to > from) std::rotate(at(from), at(from + 1), at(to + 1));
  else if (to < from) std::rotate(at(to), at(from), at(from + 1));
}

template <class T>
std::ptrdiff_t index_of_name(const std::vector<T>& list, std::string_view name) {
  // The name has to match exactly; callers treat -1 as not found.
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].name == name) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

std::ptrdiff_t index_of(const std::vector<std::string>& list, std::string_view id) {
  const auto it = std::find(list.begin(), list.end(), id);
  return it == list.end() ? -1 : it - list.begin();
}

// The command list of a layout's group or toolbar: the first `limit`
// elements looked at, strings of 1 to 128 bytes kept once each, in order.
std::vector<std::string> read_command_list(const JsonValue& value, std::size_t limit) {
  std::vector<std::string> out;
  if (!value.is_array()) return out;
  // The limit counts elements read, not kept. With a limit of 3, ["x", 5, "x", "y"] gives just
  // "x", because "y" is never reached.
  const std::size_t n = std::min(value.size(), limit);
  for (std::size_t i = 0; i < n; ++i) {
    const JsonValue& v = value[i];
    if (!v.is_string()) continue;
    const std::string& id = v.get_ref<const std::string&>();
    if (id.empty() || id.size() > kMaxCommandIdBytes || index_of(out, id) >= 0) continue;
    out.push_back(id);
  }
  return out;
}

// A missing key, or a value that isn't an object, gives a reference to a static null, so callers
// can test the type straight away. Otherwise the reference points into `value` and is valid only
// as long as that is.
const JsonValue& member(const JsonValue& value, std::string_view key) {
  static const JsonValue null_value;
  if (!value.is_object()) return null_value;
  const auto it = value.find(key);
  return it == value.end() ? null_value : *it;
}

// Only a JSON true counts; a missing key, the number 1 or the string "true" reads as false.
bool member_true(const JsonValue& value, std::string_view key) {
  const JsonValue& v = member(value, key);
  return v.is_boolean() && v.get<bool>();
}

// A missing name, one that isn't a string and one that cleans to nothing all give nullopt, on
// which read_ribbon_layout() skips the element.
std::optional<std::string> member_name(const JsonValue& value) {
  const JsonValue& v = member(value, "name");
  if (!v.is_string()) return std::nullopt;
  return clean_ribbon_name(v.get_ref<const std::string&>());
}

// An entry named by a caller: a tab, a group of it, or a command of that
// group (a command without a group names the tab).
struct EntryAt {
  // `command` is set only together with `group`, so callers test `command` first. The indexes hold
  // only until the list they were found in is changed.
  std::size_t tab = 0;
  std::optional<std::size_t> group;
  std::optional<std::size_t> command;
};
// Resolves from the tab down and fails at the first level that isn't found, so the error names
// that level.
std::expected<EntryAt, std::string> find_entry(const std::vector<RibbonTab>& list, std::string_view tab,
                                               const std::optional<std::string>& group,
                                               const std::optional<std::string>& id) {
  const std::ptrdiff_t t = index_of_name(list, tab);
  if (t < 0) return no_tab(tab);
  EntryAt at{static_cast<std::size_t>(t), std::nullopt, std::nullopt};
  if (!group) return at;
  const std::vector<RibbonGroup>& groups = list[at.tab].groups;
  const std::ptrdiff_t g = index_of_name(groups, *group);
  if (g < 0) return no_group(tab, *group);
  at.group = static_cast<std::size_t>(g);
  if (!id) return at;
  const std::ptrdiff_t c = index_of(groups[*at.group].commands, *id);
  if (c < 0) return not_in_group(*group, *id);
  at.command = static_cast<std::size_t>(c);
  return at;
}

}  // namespace

// Gives a trimmed name of valid UTF-8 with at most kMaxNameChars characters, or nullopt if nothing
// is left. Invalid sequences become the replacement character and count as characters.
std::optional<std::string> clean_ribbon_name(std::string_view name) {
  name = trim_unicode_space(name);
  std::string out;
  std::size_t chars = 0;
  for (std::size_t at = 0; at < name.size() && chars < kMaxNameChars; ++chars) {
    const utf8::Decoded d = utf8::decode(name, at);
    append_utf8(out, d.valid ? d.code : utf8::kReplacement);
    at += d.length;
  }
  // Trimmed a second time because the cut at the limit can leave a space at the end.
  std::string_view kept = trim_unicode_space(out);
  if (kept.empty()) return std::nullopt;
  return std::string(kept);
}

bool same_ribbon_name(std::string_view a, std::string_view b) { return unicode_lower(a) == unicode_lower(b); }

// Brings a tab list to its stored form in four steps whose order matters: filter, add missing
// default tabs, cut to the limit, collapse. Default tabs are added before the cut so that they
// count toward the limit, and the collapse compares the final list.
void normalize_ribbon_tabs(std::vector<RibbonTab>& tabs) {
  // Filter: reserved names on custom tabs, unknown built-in tabs and
  // repeated names go (the first of a name wins).
  std::vector<RibbonTab> kept;
  std::vector<std::string> kept_lower;
  for (RibbonTab& tab : tabs) {
    if (tab.custom ? is_reserved(tab.name) : !is_default_tab_name(tab.name)) continue;
    // Lowered before the move below, which leaves tab.name unspecified.
    std::string lower = unicode_lower(tab.name);
    if (holds(kept_lower, lower)) continue;
    kept.push_back(std::move(tab));
    kept_lower.push_back(std::move(lower));
  }
  // Complete: a missing default tab comes back right after the nearest
  // default tab before it that is present, or at the front.
  auto builtin_at = [&](std::string_view name) -> std::ptrdiff_t {
    // Searched anew on each call, since every insertion shifts the positions behind it.
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (!kept[i].custom && kept[i].name == name) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
  };
  // Going through the defaults in order means that an earlier missing tab is already back when a
  // later one looks for its neighbor. With defaults A, B, C, D and a list of D, A, B goes in after
  // A and C after B, giving D, A, B, C.
  for (std::size_t d = kFirstListed; d < kBuiltinTabs.size(); ++d) {
    if (builtin_at(kBuiltinTabs[d]) >= 0) continue;
    std::ptrdiff_t at = 0;
    // Looks at d - 1 first and goes down to kFirstListed. The first default tab has nothing before
    // it, so it goes to the front.
    for (std::size_t p = d; p-- > kFirstListed;) {
      if (const std::ptrdiff_t found = builtin_at(kBuiltinTabs[p]); found >= 0) {
        at = found + 1;
        break;
      }
    }
    kept.insert(kept.begin() + at, RibbonTab{std::string(kBuiltinTabs[d]), {}, false, false});
  }
  // A list read from outside input may hold 64 custom tabs besides the
  // built-in ones: the custom tabs past the limit go, the last first.
  for (std::size_t i = kept.size(); kept.size() > kMaxTabs && i-- > 0;) {
    if (kept[i].custom) kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Collapse.
  if (kept == RibbonLayout::default_tabs()) kept.clear();
  tabs = std::move(kept);
}

std::vector<RibbonTab> RibbonLayout::default_tabs() {
  std::vector<RibbonTab> out;
  for (std::size_t d = kFirstListed; d < kBuiltinTabs.size(); ++d) {
    out.push_back({std::string(kBuiltinTabs[d]), {}, false, false});
  }
  return out;
}

// Returns a copy, so callers can edit it freely before storing it.
std::vector<RibbonTab> RibbonLayout::effective_tabs() const { return tabs.empty() ? default_tabs() : tabs; }

// A toolbar that is set but empty stays empty; only an unset one falls back to the default
// commands.
std::vector<std::string> RibbonLayout::effective_qat() const {
  if (qat) return *qat;
  return {kDefaultQat.begin(), kDefaultQat.end()};
}

// Works on built-in and custom tabs alike. Showing the last hidden tab again can make the list
// equal to the default, and `tabs` then becomes empty.
std::expected<void, std::string> RibbonLayout::set_hidden(std::string_view tab, bool hidden) {
  std::vector<RibbonTab> list = effective_tabs();
  const std::ptrdiff_t t = index_of_name(list, tab);
  if (t < 0) return no_tab(tab);
  list[static_cast<std::size_t>(t)].hidden = hidden;
  normalize_ribbon_tabs(list);
  tabs = std::move(list);
  return {};
}

// Adds a custom tab after `after`, or at the end when none is given, and returns the name it
// really got, which can carry a number. An `after` that doesn't exist is an error here.
std::expected<std::string, std::string> RibbonLayout::add_tab(const std::optional<std::string>& name,
                                                              const std::optional<std::string>& after) {
  const auto wanted = wanted_name(name, "New Tab", "a tab needs a name");
  if (!wanted) return Failure(wanted.error());
  std::vector<RibbonTab> list = effective_tabs();
  if (list.size() >= kMaxTabs) return Failure("too many tabs");
  // Reserved names count as taken as well, because normalization would drop a custom tab that uses
  // one.
  std::vector<std::string> taken = reserved_lower();
  for (const RibbonTab& tab : list) taken.push_back(unicode_lower(tab.name));
  std::string final_name = unique_name(*wanted, taken);
  auto at = list.end();
  if (after) {
    const std::ptrdiff_t t = index_of_name(list, *after);
    if (t < 0) return no_tab(*after);
    at = list.begin() + t + 1;
  }
  // The new tab starts with one empty group, since commands are held by groups and not by tabs.
  list.insert(at, RibbonTab{final_name, {RibbonGroup{"New Group", {}}}, true, false});
  normalize_ribbon_tabs(list);
  tabs = std::move(list);
  return final_name;
}

// Built-in tabs can take groups too. The name has to be unique only within this tab, so two tabs
// may each have a "New Group".
std::expected<std::string, std::string> RibbonLayout::add_group(std::string_view tab,
                                                                const std::optional<std::string>& name) {
  const auto wanted = wanted_name(name, "New Group", "a group needs a name");
  if (!wanted) return Failure(wanted.error());
  std::vector<RibbonTab> list = effective_tabs();
  const std::ptrdiff_t t = index_of_name(list, tab);
  if (t < 0) return no_tab(tab);
  std::vector<RibbonGroup>& groups = list[static_cast<std::size_t>(t)].groups;
  if (groups.size() >= kMaxGroups) return Failure("too many groups on this tab");
  std::string final_name = unique_name(*wanted, lower_names(groups, [](const RibbonGroup& g) { return g.name; }));
  groups.push_back(RibbonGroup{final_name, {}});
  normalize_ribbon_tabs(list);
  tabs = std::move(list);
  return final_name;
}

// Returns true when the command was added and false when the group already has it, in which case
// nothing is stored. An id that isn't in the table, a missing tab or group, and a full group are
// errors.
std::expected<bool, std::string> RibbonLayout::add_command(const CommandTable& table, std::string_view tab,
                                                           std::string_view group, std::string_view id,
                                                           const std::optional<std::string>& after) {
  if (!table.find(id)) return unknown_command(id);
  std::vector<RibbonTab> list = effective_tabs();
  const std::ptrdiff_t t = index_of_name(list, tab);
  if (t < 0) return no_tab(tab);
  std::vector<RibbonGroup>& groups = list[static_cast<std::size_t>(t)].groups;
  const std::ptrdiff_t g = index_of_name(groups, group);
  if (g < 0) return no_group(tab, group);
  std::vector<std::string>& commands = groups[static_cast<std::size_t>(g)].commands;
  // Tested before the limit, so adding a command again to a full group gives false and not an
  // error.
  if (index_of(commands, id) >= 0) return false;
  if (commands.size() >= kMaxGroupCommands) return Failure("too many commands in this group");
  // An anchor that isn't in the group counts as none, and the command goes to the end. With [a,b]
  // and `after` a, the anchor is 0 and the command is inserted at index 1.
  const std::ptrdiff_t anchor = after ? index_of(commands, *after) : -1;
  commands.insert(anchor < 0 ? commands.end() : commands.begin() + anchor + 1, std::string(id));
  normalize_ribbon_tabs(list);
  tabs = std::move(list);
  return true;
}

std::expected<void, std::string> RibbonLayout::remove_entry(std::string_view tab,
                                                            const std::optional<std::string>& group,
                                                            const std::optional<std::string>& id) {
  std::vector<RibbonTab> list = effective_tabs();
  const auto at = find_entry(list, tab, group, id);
  if (!at) return Failure(at.error());
  RibbonTab& entry = list[at->tab];
  // Tested from the narrowest entry to the widest, because a found command has its group set as
  // well.
  if (at->command) {
    std::vector<std::string>& commands = entry.groups[*at->group].commands;
    commands.erase(commands.begin() + static_cast<std::ptrdiff_t>(*at->command));
  } else if (at->group) {
    entry.groups.erase(entry.groups.begin() + static_cast<std::ptrdiff_t>(*at->group));
  } else {
    // Without this check normalization would put the built-in tab straight back, without its
    // groups, and the call would seem to succeed.
    if (!entry.custom) return Failure(ticked(tab) + " is a built-in tab: hide it instead");
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at->tab));
  }
  normalize_ribbon_tabs(list);
  tabs = std::move(list);
  return {};
}

// Unlike add_tab() and add_group(), a name that is taken is an error and gets no number. Returns
// the cleaned name, which can differ from `to`.
std::expected<std::string, std::string> RibbonLayout::rename_entry(std::string_view tab,
                                                                   const std::optional<std::string>& group,
                                                                   std::string_view to) {
  std::optional<std::string> name = clean_ribbon_name(to);
  if (!name) return Failure("the new name is empty");
  std::vector<RibbonTab> list = effective_tabs();
  const std::ptrdiff_t t = index_of_name(list, tab);
  if (t < 0) return no_tab(tab);
  RibbonTab& entry = list[static_cast<std::size_t>(t)];
  const std::string lower = unicode_lower(*name);
  if (group) {
    const std::ptrdiff_t g = index_of_name(entry.groups, *group);
    if (g < 0) return no_group(tab, *group);
    for (std::size_t i = 0; i < entry.groups.size(); ++i) {
      // The group itself is left out of the comparison, so a rename that changes only the case is
      // allowed.
      if (static_cast<std::ptrdiff_t>(i) != g && unicode_lower(entry.groups[i].name) == lower) {
        return Failure(ticked(tab) + " already has a group named " + ticked(*name));
      }
    }
    entry.groups[static_cast<std::size_t>(g)].name = *name;
  } else {
    if (!entry.custom) return Failure(ticked(tab) + " is a built-in tab and keeps its name");
    // Reserved names are checked besides the present tabs, since they include contextual tabs that
    // aren't in the list. The loop leaves out the tab being renamed, for the same reason as with
    // groups.
    bool taken = holds(reserved_lower(), lower);
    for (std::size_t i = 0; i < list.size() && !taken; ++i) {
      taken = static_cast<std::ptrdiff_t>(i) != t && unicode_lower(list[i].name) == lower;
    }
    if (taken) return Failure("there is already a tab named " + ticked(*name));
    entry.name = *name;
  }
  normalize_ribbon_tabs(list);
  tabs = std::move(list);
  return *name;
}

// Moves a tab, a group or a command within its own list; a step past either end stops there.
// Built-in tabs can be moved too, because normalization keeps the order of the tabs that are
// present.
std::expected<void, std::string> RibbonLayout::move_by(std::string_view tab, const std::optional<std::string>& group,
                                                       const std::optional<std::string>& id, std::int64_t by) {
  std::vector<RibbonTab> list = effective_tabs();
  const auto at = find_entry(list, tab, group, id);
  if (!at) return Failure(at.error());
  RibbonTab& entry = list[at->tab];
  if (at->command) move_element(entry.groups[*at->group].commands, *at->command, by);
  else if (at->group) move_element(entry.groups, *at->group, by);
  else move_element(list, at->tab, by);
  normalize_ribbon_tabs(list);
  tabs = std::move(list);
  return {};
}

// The first successful edit turns the default toolbar into an explicit list. When the command is
// already there, nothing is stored and an unset `qat` stays unset.
std::expected<bool, std::string> RibbonLayout::qat_add(const CommandTable& table, std::string_view id,
                                                       const std::optional<std::string>& after) {
  if (!table.find(id)) return unknown_command(id);
  std::vector<std::string> list = effective_qat();
  if (index_of(list, id) >= 0) return false;
  if (list.size() >= kMaxQatCommands) return Failure("the Quick Access Toolbar is full");
  // As in add_command(), an unknown anchor means the end of the list.
  const std::ptrdiff_t anchor = after ? index_of(list, *after) : -1;
  list.insert(anchor < 0 ? list.end() : list.begin() + anchor + 1, std::string(id));
  qat = std::move(list);
  return true;
}

// Removing the last command leaves a list that is set but empty, so the defaults don't come back.
// Returns false when the command isn't on the toolbar.
bool RibbonLayout::qat_remove(std::string_view id) {
  std::vector<std::string> list = effective_qat();
  const std::ptrdiff_t at = index_of(list, id);
  if (at < 0) return false;
  list.erase(list.begin() + at);
  qat = std::move(list);
  return true;
}

std::expected<void, std::string> RibbonLayout::qat_move(std::string_view id, std::int64_t by) {
  std::vector<std::string> list = effective_qat();
  const std::ptrdiff_t at = index_of(list, id);
  if (at < 0) return Failure(ticked(id) + " isn't on the Quick Access Toolbar");
  move_element(list, static_cast<std::size_t>(at), by);
  qat = std::move(list);
  return {};
}

// Removes ids that the table doesn't have, while groups that become empty stay. The defaults
// aren't touched: an empty `tabs` has nothing to walk and an unset `qat` stays unset.
void RibbonLayout::drop_unknown_commands(const CommandTable& table) {
  auto unknown = [&](const std::string& id) { return table.find(id) == nullptr; };
  for (RibbonTab& tab : tabs) {
    for (RibbonGroup& group : tab.groups) std::erase_if(group.commands, unknown);
  }
  if (qat) std::erase_if(*qat, unknown);
}

// Writes the effective lists, so the defaults appear in full. Flags that are false and empty group
// lists are left out, which read_ribbon_layout() reads back the same way. Default tabs collapse
// again on reading, whereas the toolbar comes back as an explicit list.
JsonValue RibbonLayout::to_json() const {
  JsonValue list = JsonValue::array();
  for (const RibbonTab& tab : effective_tabs()) {
    JsonValue t{{"name", tab.name}};
    if (tab.custom) t["custom"] = true;
    if (tab.hidden) t["hidden"] = true;
    if (!tab.groups.empty()) {
      JsonValue groups = JsonValue::array();
      for (const RibbonGroup& g : tab.groups) groups.push_back(JsonValue{{"name", g.name}, {"commands", g.commands}});
      t["groups"] = std::move(groups);
    }
    list.push_back(std::move(t));
  }
  return JsonValue{{"tabs", std::move(list)}, {"qat", effective_qat()}};
}

RibbonLayout RibbonLayout::from_json(const JsonValue& value) { return read_ribbon_layout(value); }

// Takes what it can from the value and never reports an error: a wrong type, a missing name or an
// extra element is skipped. Command ids aren't checked against a table here;
// drop_unknown_commands() does that.
RibbonLayout read_ribbon_layout(const JsonValue& value) {
  RibbonLayout out;
  if (const JsonValue& tabs = member(value, "tabs"); tabs.is_array()) {
    // Skipped elements count against the limit too.
    const std::size_t n = std::min(tabs.size(), kMaxTabs);
    for (std::size_t i = 0; i < n; ++i) {
      const JsonValue& t = tabs[i];
      std::optional<std::string> name = member_name(t);
      if (!name) continue;
      RibbonTab tab{std::move(*name), {}, member_true(t, "custom"), member_true(t, "hidden")};
      if (const JsonValue& groups = member(t, "groups"); groups.is_array()) {
        // Repeated group names are dropped here, the first one winning, because
        // normalize_ribbon_tabs() looks only at tab names. The set is new for each tab, so
        // different tabs may share a group name.
        std::vector<std::string> taken;
        const std::size_t m = std::min(groups.size(), kMaxGroups);
        for (std::size_t j = 0; j < m; ++j) {
          std::optional<std::string> group_name = member_name(groups[j]);
          if (!group_name) continue;
          std::string lower = unicode_lower(*group_name);
          if (holds(taken, lower)) continue;
          taken.push_back(std::move(lower));
          tab.groups.push_back(
              RibbonGroup{std::move(*group_name), read_command_list(member(groups[j], "commands"), kMaxGroupCommands)});
        }
      }
      out.tabs.push_back(std::move(tab));
    }
  }
  // An empty array gives an empty toolbar, while a missing or non-array value leaves `qat` unset,
  // which means the default.
  if (const JsonValue& qat = member(value, "qat"); qat.is_array()) out.qat = read_command_list(qat, kMaxQatCommands);
  // Runs last, on the whole list, since completing and collapsing need to see all the tabs that
  // were read.
  normalize_ribbon_tabs(out.tabs);
  return out;
}

}  // namespace tavix::word
