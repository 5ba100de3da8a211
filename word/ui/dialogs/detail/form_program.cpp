// The form dialogs of the program itself: Customize Keyboard, Customize
// Ribbon (with the Quick Access Toolbar), the command search, Macros,
// Manage Styles, the Organizer, About and the content control properties.
#include <algorithm>

#include "word/engine/session.h"
#include "word/engine/text_helpers.h"
#include "word/ui/dialogs/detail/caption_source_dialogs.h"
#include "word/ui/dialogs/detail/caret_dialogs.h"
#include "word/ui/dialogs/detail/form_kit.h"
#include "word/ui/ribbon/ribbon_catalogue.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace form {
namespace {

// ---- customize keyboard, ribbon -----------------------------------------

// Customize Keyboard: the ribbon's tabs as categories, the commands of the
// chosen one, the keys of the chosen command and the chord typed for it.
struct KeyboardForm {
  std::vector<std::string> categories, category_labels;
  std::string category;
  std::vector<std::string> commands, command_labels;
  std::string command, current_keys, new_key;
  static constexpr auto fields() {
    using F = KeyboardForm;
    return std::tuple{field("categories", &F::categories), field("categoryLabels", &F::category_labels),
                      field("category", &F::category),     field("commands", &F::commands),
                      field("commandLabels", &F::command_labels), field("command", &F::command),
                      field("currentKeys", &F::current_keys),     field("newKey", &F::new_key)};
  }
};

// The commands of the chosen category with their labels, the first of them
// chosen.
template <class Form>
void fill_category_commands(Form& f, const Editor& editor) {
  f.commands.clear();
  f.command_labels.clear();
  for (const auto& [id, label] : ribbon_tab_commands(editor, f.category)) {
    f.commands.push_back(id);
    f.command_labels.push_back(label);
  }
  f.command = f.commands.empty() ? std::string() : f.commands.front();
}

// A chord as the user reads and types it and as the keyboard holds it: the
// Ctrl key of this desktop is the chords' primary modifier, "Mod".
std::string chord_shown(std::string chord) {
  if (chord.starts_with("Mod+")) chord.replace(0, 3, "Ctrl");
  return chord;
}

std::string chord_typed(std::string_view typed) {
  // The key is the last piece ("Ctrl++" ends with the plus key).
  std::string_view mods, k = typed;
  if (typed.size() > 2 && typed.ends_with("++")) {
    mods = typed.substr(0, typed.size() - 2);
    k = "+";
  } else if (const std::size_t plus = typed.rfind('+'); plus != std::string_view::npos && plus + 1 < typed.size()) {
    mods = typed.substr(0, plus);
    k = typed.substr(plus + 1);
  }
  std::string out;
  bool primary = false;
  while (!mods.empty()) {
    const std::size_t plus = mods.find('+');
    std::string word(mods.substr(0, plus));
    mods = plus == std::string_view::npos ? std::string_view() : mods.substr(plus + 1);
    const std::string lower = detail::ascii_lower(word);
    if (lower == "ctrl" || lower == "mod") {
      if (primary) continue;
      primary = true;
      word = "Mod";
    }
    out += word + "+";
  }
  return out + std::string(k);
}

void fill_current_keys(KeyboardForm& f, const Editor& editor) {
  f.current_keys.clear();
  if (!f.command.empty())
    for (const std::string& k : editor.session->keys_for_command(f.command))
      f.current_keys += (f.current_keys.empty() ? "" : ", ") + chord_shown(k);
}

// The shown names of the tabs the categories list.
std::vector<std::string> translated(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& n : names) out.emplace_back(tr(n));
  return out;
}

std::string command_label(const Editor& editor, std::string_view id) {
  for (const auto& spec : editor.session->commands()->commands())
    if (spec.name == id) return std::string(tr(spec.label));
  return std::string(id);
}

std::optional<EditorDialog> open_customize_keyboard(Editor& editor, std::size_t) {
  KeyboardForm f;
  f.categories = ribbon_tab_names(editor);
  f.category_labels = translated(f.categories);
  if (!f.categories.empty()) f.category = f.categories.front();
  fill_category_commands(f, editor);
  fill_current_keys(f, editor);
  return EditorDialog("customizeKeyboard", 0, record_state(f));
}

std::vector<DialogControl> customize_keyboard_controls(const EditorDialog&, const Editor&) {
  using F = KeyboardForm;
  std::vector<DialogControl> out;
  out.push_back(pick(key(&F::category), "Categories", std::string(key(&F::categories)), {},
                     std::string(key(&F::category_labels))));
  out.push_back(
      pick(key(&F::command), "Commands", std::string(key(&F::commands)), {}, std::string(key(&F::command_labels))));
  out.push_back(simple(key(&F::current_keys), "Current keys", ControlKind::info));
  DialogControl key_field = simple(key(&F::new_key), "Press new shortcut key", ControlKind::text);
  key_field.chord = true;
  out.push_back(std::move(key_field));
  return out;
}

Answer customize_keyboard_calls(const EditorDialog& d, const Editor&) {
  const KeyboardForm f = read_record<KeyboardForm>(d.state);
  const std::string k = chord_typed(trim_unicode_space(f.new_key));
  if (k.empty()) return Calls{};
  return Calls{{"tools.customizeKeyboard", JsonValue{{"assign", {{"command", f.command}, {"key", k}}}}}};
}

// Another category lists its commands; another command shows its keys.
void customize_keyboard_after_set(EditorDialog& d, const Editor& editor, std::string_view path) {
  using F = KeyboardForm;
  if (path != key(&F::category) && path != key(&F::command)) return;
  KeyboardForm f = read_record<F>(d.state);
  if (path == key(&F::category)) fill_category_commands(f, editor);
  fill_current_keys(f, editor);
  write_record(f, d.state);
}

// A tab of the ribbon in Customize Ribbon: its name, as shown, and whether
// it shows.
struct TabRow {
  std::string name, label;
  bool shown = true;
  static constexpr auto fields() {
    using F = TabRow;
    return std::tuple{field("name", &F::name), field("label", &F::label), field("shown", &F::shown)};
  }
};

// A command on the Quick Access Toolbar and the label it shows there.
struct QatRow {
  std::string command, label;
  static constexpr auto fields() {
    using F = QatRow;
    return std::tuple{field("command", &F::command), field("label", &F::label)};
  }
};

// Customize Ribbon and its Quick Access Toolbar page: the tabs shown, the
// commands of a category to choose from, the toolbar's commands.
struct RibbonForm {
  int page = 0;
  std::vector<std::string> categories, category_labels;
  std::string category;
  std::vector<std::string> commands, command_labels;
  std::string command;
  JsonValue tabs = JsonValue::array(), qat = JsonValue::array(), selected;
  static constexpr auto fields() {
    using F = RibbonForm;
    return std::tuple{field("page", &F::page),         field("categories", &F::categories),
                      field("categoryLabels", &F::category_labels), field("category", &F::category),
                      field("commands", &F::commands), field("commandLabels", &F::command_labels),
                      field("command", &F::command),   field("tabs", &F::tabs),
                      field("qat", &F::qat),           field("selected", &F::selected)};
  }
};

std::optional<EditorDialog> open_customize_ribbon(Editor& editor, std::size_t variant) {
  const Session& s = *editor.session;
  RibbonForm f;
  f.page = int(variant);
  f.categories = ribbon_tab_names(editor);
  f.category_labels = translated(f.categories);
  if (!f.categories.empty()) f.category = f.categories.front();
  for (const auto& t : s.ribbon().effective_tabs())
    f.tabs.push_back(record_state(TabRow{t.name, std::string(tr(t.name)), !t.hidden}));
  for (const std::string& id : s.ribbon().effective_qat())
    f.qat.push_back(record_state(QatRow{id, command_label(editor, id)}));
  fill_category_commands(f, editor);
  return with_initial("customizeRibbon", f.page, f);
}

std::vector<DialogControl> customize_ribbon_controls(const EditorDialog& d, const Editor&) {
  using F = RibbonForm;
  const F f = read_record<F>(d.state);
  const std::string r = "Customize Ribbon", q = "Quick Access Toolbar";
  std::vector<DialogControl> out;
  out.push_back(
      rows(key(&F::tabs), "Main Tabs", {std::string(key(&TabRow::shown)), std::string(key(&TabRow::label))}, r));
  out.push_back(pick(key(&F::category), "Choose commands from", std::string(key(&F::categories)), q,
                     std::string(key(&F::category_labels))));
  out.push_back(
      pick(key(&F::command), "Commands", std::string(key(&F::commands)), q, std::string(key(&F::command_labels))));
  // New puts the command picked in the list on the toolbar, with the label
  // it shows there.
  DialogControl qat = rows(key(&F::qat), "Quick Access Toolbar", {std::string(key(&QatRow::label))}, q);
  std::string shown = f.command;
  for (std::size_t i = 0; i < f.commands.size() && i < f.command_labels.size(); ++i)
    if (f.commands[i] == f.command) shown = f.command_labels[i];
  qat.fresh = record_state(QatRow{f.command, shown});
  out.push_back(std::move(qat));
  return out;
}

Answer customize_ribbon_calls(const EditorDialog& d, const Editor&) {
  using F = RibbonForm;
  const Edit<F> e(d.state);
  Calls calls;
  const std::vector<TabRow> was = read_rows<TabRow>(e.was.tabs);
  for (const TabRow& t : read_rows<TabRow>(e.now.tabs))
    for (const TabRow& w : was)
      if (w.name == t.name && w.shown != t.shown)
        calls.push_back({"tools.customizeRibbon", JsonValue{{t.shown ? "show" : "hide", t.name}}});
  if (e.changed(&F::qat)) {
    std::vector<std::string> before, after;
    for (const QatRow& q : read_rows<QatRow>(e.was.qat)) before.push_back(q.command);
    for (const QatRow& q : read_rows<QatRow>(e.now.qat)) after.push_back(q.command);
    for (const std::string& id : before)
      if (std::find(after.begin(), after.end(), id) == after.end())
        calls.push_back({"tools.customizeRibbon", JsonValue{{"qatRemove", id}}});
    for (const std::string& id : after)
      if (std::find(before.begin(), before.end(), id) == before.end())
        calls.push_back({"tools.customizeRibbon", JsonValue{{"qatAdd", id}}});
  }
  return calls;
}

void customize_ribbon_after_set(EditorDialog& d, const Editor& editor, std::string_view path) {
  if (path != key(&RibbonForm::category)) return;
  RibbonForm f = read_record<RibbonForm>(d.state);
  fill_category_commands(f, editor);
  write_record(f, d.state);
}

// ---- search commands ----------------------------------------------------

// A command's words as the window shows them (label, tab and group in the
// interface language) beside the engine's own label, location and id, so
// "tastiera" and "keyboard" both find Customize Keyboard.
std::string shown_command_words(const CommandSpec& spec) {
  std::string words(tr(spec.label));
  words.append(" ").append(tr(location_tab(spec.location)));
  words.append(" ").append(tr(location_group(spec.location)));
  words.append(" ").append(spec.label).append(" ").append(spec.location).append(" ").append(spec.name);
  return words;
}

// The command search's fields: the filter typed, whether only the commands
// that can run now are listed, the one chosen, and the list (ids and
// labels).
struct CommandsForm {
  std::string filter;
  bool enabled_only = true;
  std::string command;
  JsonValue matches = JsonValue::array(), match_labels = JsonValue::array();
  static constexpr auto fields() {
    using F = CommandsForm;
    return std::tuple{field("filter", &F::filter), field("enabledOnly", &F::enabled_only), field("command", &F::command),
                      field("matches", &F::matches), field("matchLabels", &F::match_labels)};
  }
};

// The commands whose words hold the filter, in the order of the command
// table and at most as many as the title bar's search lists; with
// `enabledOnly` only those that can run now. The chosen one stays chosen
// while it is listed.
void fill_command_matches(CommandsForm& f, const Editor& editor) {
  JsonValue ids = JsonValue::array(), labels = JsonValue::array();
  for (const CommandSpec* spec :
       search_commands(*editor.session->commands(), f.filter, kMostCommandMatches, shown_command_words)) {
    const std::string id(spec->name);
    if (f.enabled_only && !editor.command_enabled(id)) continue;
    ids.push_back(id);
    labels.push_back(std::string(tr(spec->label)));
  }
  if (std::find(ids.begin(), ids.end(), JsonValue(f.command)) == ids.end())
    f.command = ids.empty() ? std::string() : ids.front().get<std::string>();
  f.matches = std::move(ids);
  f.match_labels = std::move(labels);
}

std::optional<EditorDialog> open_commands(Editor& editor, std::size_t) {
  CommandsForm f;
  fill_command_matches(f, editor);
  // The search field takes the typing from the start.
  focus_field(editor, key(&CommandsForm::filter));
  return EditorDialog("commands", 0, record_state(f));
}

std::vector<DialogControl> commands_controls(const EditorDialog&, const Editor&) {
  using F = CommandsForm;
  std::vector<DialogControl> out;
  out.push_back(simple(key(&F::filter), "Search", ControlKind::text));
  out.push_back(simple(key(&F::enabled_only), "Only the commands available now", ControlKind::check));
  out.push_back(pick(key(&F::command), "Commands", std::string(key(&F::matches)), {}, std::string(key(&F::match_labels))));
  return out;
}

Answer commands_calls(const EditorDialog& d, const Editor&) {
  const CommandsForm f = read_record<CommandsForm>(d.state);
  if (f.command.empty()) return Calls{};
  return Calls{{f.command, JsonValue::object()}};
}

// Another filter or switch lists the commands again.
void commands_after_set(EditorDialog& d, const Editor& editor, std::string_view path) {
  using F = CommandsForm;
  if (path != key(&F::filter) && path != key(&F::enabled_only)) return;
  CommandsForm f = read_record<F>(d.state);
  fill_command_matches(f, editor);
  write_record(f, d.state);
}

// ---- macros -------------------------------------------------------------

// The session's macros by name and the one picked.
struct MacrosForm {
  std::vector<std::string> names;
  std::string picked;
  static constexpr auto fields() {
    using F = MacrosForm;
    return std::tuple{field("macros", &F::names), field("macro", &F::picked)};
  }
};

std::optional<EditorDialog> open_macros(Editor& editor, std::size_t) {
  MacrosForm f;
  for (const auto& [name, steps] : editor.session->macros()) f.names.push_back(name);
  if (!f.names.empty()) f.picked = f.names.front();
  return EditorDialog("macros", 0, record_state(f));
}

std::vector<DialogControl> macros_controls(const EditorDialog& d, const Editor&) {
  std::vector<DialogControl> out;
  out.push_back(pick(key(&MacrosForm::picked), "Macro name", std::string(key(&MacrosForm::names))));
  if (read_record<MacrosForm>(d.state).names.empty())
    out.push_back(simple("none", "No macros have been recorded.", ControlKind::info));
  return out;
}

Answer macros_calls(const EditorDialog& d, const Editor&) {
  const MacrosForm f = read_record<MacrosForm>(d.state);
  if (f.picked.empty()) return Calls{};
  return Calls{{"tools.macros", JsonValue{{"run", f.picked}}}};
}

// ---- manage styles ------------------------------------------------------

// A style as `styles.manage` lists it, with its two visibility flags.
struct StyleRow {
  std::string id, name;
  bool gallery = false, hidden = false;
  static constexpr auto fields() {
    using F = StyleRow;
    return std::tuple{field("id", &F::id), field("name", &F::name), field("gallery", &F::gallery),
                      field("hidden", &F::hidden)};
  }
};

// Manage Styles: the styles in one of two orders, the one chosen (its index,
// with the indexes and names a pick lists), and each style as it opened, by
// its id.
struct ManageStylesForm {
  std::string style;
  bool alphabetical = false;
  JsonValue styles = JsonValue::array(), selected, indexes = JsonValue::array();
  std::vector<std::string> names;
  JsonValue opened_as = JsonValue::object();
  static constexpr auto fields() {
    using F = ManageStylesForm;
    return std::tuple{field("style", &F::style),           field("alphabetical", &F::alphabetical),
                      field("styles", &F::styles),         field("selected", &F::selected),
                      field("styleIndexes", &F::indexes),  field("styleNames", &F::names),
                      field("initialStyles", &F::opened_as)};
  }
  std::vector<StyleRow> rows() const { return read_rows<StyleRow>(styles); }
  // The index chosen, when it names a style of the list.
  std::optional<std::size_t> chosen() const {
    if (!selected.is_number_unsigned() || !styles.is_array() || selected.get<std::uint64_t>() >= styles.size())
      return std::nullopt;
    return selected.get<std::size_t>();
  }
};

// Every style as `styles.manage` lists it.
JsonValue managed_styles(const Editor& editor, bool alphabetical) {
  // The query's own request to open this dialog is dropped, the dialog
  // being what is open.
  Session& s = *editor.session;
  const std::size_t requests = s.ui_requests().size();
  const auto list = s.execute("styles.manage", JsonValue{{"sort", alphabetical ? "alphabetical" : "recommended"}});
  s.keep_first_ui_requests(requests);
  JsonValue out = JsonValue::array();
  if (list && list->is_array())
    for (const JsonValue& one : *list)
      out.push_back(
          record_state(StyleRow{text(one, "id"), text(one, "name"), flag(one, "inGallery"), flag(one, "hidden")}));
  return out;
}

void fill_style_picks(ManageStylesForm& f) {
  f.indexes = JsonValue::array();
  f.names.clear();
  const std::vector<StyleRow> rows = f.rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    f.indexes.push_back(i);
    f.names.push_back(rows[i].name);
  }
}

std::optional<EditorDialog> open_manage_styles(Editor& editor, std::size_t) {
  auto format = editor.session->execute("format.state", JsonValue::object());
  ManageStylesForm f;
  f.style = format ? text(*format, "style") : std::string();
  f.styles = managed_styles(editor, false);
  const std::vector<StyleRow> rows = f.rows();
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].name == f.style || rows[i].id == f.style) chosen = i;
    f.opened_as[rows[i].id] = f.styles[i];
  }
  f.selected = chosen;
  fill_style_picks(f);
  return EditorDialog("manageStyles", 0, record_state(f));
}

std::vector<DialogControl> manage_styles_controls(const EditorDialog& d, const Editor&) {
  using F = ManageStylesForm;
  const F f = read_record<F>(d.state);
  std::vector<DialogControl> out;
  out.push_back(simple(key(&F::alphabetical), "Sort alphabetically", ControlKind::check));
  out.push_back(pick(key(&F::selected), "Styles", std::string(key(&F::indexes)), {}, std::string(key(&F::names))));
  if (const auto at = f.chosen()) {
    const std::string row = std::string(key(&F::styles)) + "/" + std::to_string(*at) + "/";
    out.push_back(simple(row + std::string(key(&StyleRow::gallery)), "Show in the Styles gallery", ControlKind::check));
    out.push_back(simple(row + std::string(key(&StyleRow::hidden)), "Hide from the style lists", ControlKind::check));
  }
  return out;
}

Answer manage_styles_calls(const EditorDialog& d, const Editor&) {
  const ManageStylesForm f = read_record<ManageStylesForm>(d.state);
  Calls calls;
  for (const StyleRow& one : f.rows()) {
    const JsonValue& was = detail::member(f.opened_as, one.id);
    const StyleRow before = read_record<StyleRow>(was);
    JsonValue args{{"style", one.id}};
    // A style the dialog did not open with sends both flags.
    if (was.is_null() || before.gallery != one.gallery) args["gallery"] = one.gallery;
    if (was.is_null() || before.hidden != one.hidden) args["hidden"] = one.hidden;
    if (args.size() > 1) calls.push_back({"styles.setVisibility", std::move(args)});
  }
  return calls;
}

// The list again in the other order, with the flags already changed.
void manage_styles_after_set(EditorDialog& d, const Editor& editor, std::string_view path) {
  using F = ManageStylesForm;
  if (path != key(&F::alphabetical)) return;
  F f = read_record<F>(d.state);
  const std::vector<StyleRow> was = f.rows();
  const auto at_was = f.chosen();
  const std::string chosen = at_was ? was[*at_was].id : std::string();
  JsonValue styles = managed_styles(editor, f.alphabetical);
  std::size_t at = 0;
  for (std::size_t i = 0; i < styles.size(); ++i) {
    const StyleRow now = read_record<StyleRow>(styles[i]);
    for (std::size_t k = 0; k < was.size(); ++k)
      if (was[k].id == now.id) styles[i] = f.styles[k];
    if (now.id == chosen) at = i;
  }
  f.styles = std::move(styles);
  f.selected = at;
  fill_style_picks(f);
  write_record(f, d.state);
}

// ---- organizer ----------------------------------------------------------

// The Organizer: the file whose styles it lists (what a plain OK sends),
// its styles with their names, the one picked, and why the file could not
// be read.
struct OrganizerForm {
  std::string path;
  JsonValue styles = JsonValue::array();
  std::vector<std::string> names;
  std::string picked, error;
  static constexpr auto fields() {
    using F = OrganizerForm;
    return std::tuple{field("path", &F::path), field("styles", &F::styles), field("styleNames", &F::names),
                      field("picked", &F::picked), field("error", &F::error)};
  }
};

std::vector<DialogControl> organizer_controls(const EditorDialog&, const Editor&) {
  using F = OrganizerForm;
  std::vector<DialogControl> out;
  out.push_back(simple(key(&F::path), "Styles of the file", ControlKind::text));
  out.push_back(pick(key(&F::picked), "Styles", std::string(key(&F::names))));
  return out;
}

// The styles of the file by name, the first picked.
std::optional<EditorDialog> open_organizer(Editor& editor, std::size_t) {
  JsonValue st = organizer_dialog_json(open_style_organizer(editor, std::nullopt));
  if (!st.is_object()) return opened("organizer", 0, std::move(st));
  OrganizerForm f = read_record<OrganizerForm>(st);
  for (const JsonValue& one : f.styles) f.names.push_back(text(one, "name"));
  f.picked = f.names.empty() ? std::string() : f.names.front();
  write_record(f, st);
  return opened("organizer", 0, std::move(st));
}

// ---- about --------------------------------------------------------------

// The document models the program comes with, as `file.new` names them.
constexpr std::pair<std::string_view, std::string_view> kModels[] = {
    {"blank", "Blank document"}, {"sample", "Sample document"}, {"letter", "Letter"},
    {"resume", "Resume"},        {"report", "Report"}};

// The program, the people who worked on the document (its author, who
// saved it last, the authors of its comments and tracked changes) and the
// document models.
// What About shows on its three pages.
struct AboutForm {
  int page = 0;
  std::string program, description, language, contributor;
  std::vector<std::string> contributors;
  std::string model = "blank";
  std::vector<std::string> models, model_labels;
  static constexpr auto fields() {
    using F = AboutForm;
    return std::tuple{field("page", &F::page),
                      field("program", &F::program),
                      field("description", &F::description),
                      field("language", &F::language),
                      field("contributor", &F::contributor),
                      field("contributors", &F::contributors),
                      field("model", &F::model),
                      field("models", &F::models),
                      field("modelLabels", &F::model_labels)};
  }
};

std::optional<EditorDialog> open_about(Editor& editor, std::size_t variant) {
  const Document& doc = editor.session->document();
  AboutForm f;
  f.page = int(variant);
  auto add = [&f](std::string_view name) {
    const std::string n(trim_unicode_space(name));
    if (!n.empty() && std::find(f.contributors.begin(), f.contributors.end(), n) == f.contributors.end())
      f.contributors.push_back(n);
  };
  add(doc.core.creator);
  add(doc.core.last_modified_by);
  for (const auto& [id, c] : doc.comments) add(c.author);
  for (const Revision& r : doc.revisions) add(r.author);
  for (auto [id, label] : kModels) {
    f.models.emplace_back(id);
    f.model_labels.emplace_back(tr(label));
  }
  f.program = "Pennavelo";
  f.description = tr("The word processor of Tavix");
  f.language = current_language().native_name;
  if (!f.contributors.empty()) f.contributor = f.contributors.front();
  return EditorDialog("about", f.page, record_state(f));
}

std::vector<DialogControl> about_controls(const EditorDialog&, const Editor&) {
  using F = AboutForm;
  const std::string a = "About", c = "Contributors", m = "Models";
  std::vector<DialogControl> out;
  out.push_back(simple(key(&F::program), "Program", ControlKind::info, a));
  out.push_back(simple(key(&F::description), "Description", ControlKind::info, a));
  out.push_back(simple(key(&F::language), "Interface language", ControlKind::info, a));
  out.push_back(
      pick(key(&F::contributor), "People who worked on this document", std::string(key(&F::contributors)), c));
  out.push_back(
      pick(key(&F::model), "Document models", std::string(key(&F::models)), m, std::string(key(&F::model_labels))));
  return out;
}

// What the dialog shows: OK only closes.
Answer no_calls(const EditorDialog&, const Editor&) { return Calls{}; }

// ---- content control properties -------------------------------------------

// An entry of a drop-down list or combo box: the text shown and the value
// it stands for.
struct ListItemRow {
  std::string display, value;
  static constexpr auto fields() {
    using F = ListItemRow;
    return std::tuple{field("display", &F::display), field("value", &F::value)};
  }
};

// The content control's properties as its state keeps them: its kind, the
// texts and switches a plain OK sends, its drop-down entries with the one
// chosen and those it opened with, and where the control starts.
struct ControlForm {
  std::string type, title, tag, placeholder, format, checked_symbol, unchecked_symbol;
  bool lock_delete = false, lock_edit = false, temporary = false, multi_line = false;
  JsonValue items = JsonValue::array(), selected, opened_items = JsonValue::array(), start;
  static constexpr auto fields() {
    using F = ControlForm;
    return std::tuple{field("type", &F::type),
                      field("title", &F::title),
                      field("tag", &F::tag),
                      field("placeholder", &F::placeholder),
                      field("format", &F::format),
                      field("checkedSymbol", &F::checked_symbol),
                      field("uncheckedSymbol", &F::unchecked_symbol),
                      field("lockDelete", &F::lock_delete),
                      field("lockEdit", &F::lock_edit),
                      field("temporary", &F::temporary),
                      field("multiLine", &F::multi_line),
                      field("items", &F::items),
                      field("selected", &F::selected),
                      field("initialItems", &F::opened_items),
                      field("start", &F::start)};
  }
};

std::vector<DialogControl> control_properties_controls(const EditorDialog& d, const Editor&) {
  using F = ControlForm;
  using I = ListItemRow;
  const F f = read_record<F>(d.state);
  std::vector<DialogControl> out;
  out.push_back(simple(key(&F::type), "Type", ControlKind::info));
  out.push_back(simple(key(&F::title), "Title", ControlKind::text));
  out.push_back(simple(key(&F::tag), "Tag", ControlKind::text));
  out.push_back(simple(key(&F::placeholder), "Placeholder text", ControlKind::text));
  if (f.type == "dropDown" || f.type == "comboBox") {
    const std::string items(key(&F::items));
    DialogControl list = rows(items, "Drop-down list", {std::string(key(&I::display)), std::string(key(&I::value))});
    list.fresh = record_state(ListItemRow{});
    out.push_back(std::move(list));
    row_controls(out, d.state, items,
                 {simple(key(&I::display), "Display name", ControlKind::text),
                  simple(key(&I::value), "Value", ControlKind::text)},
                 key(&F::selected));
  }
  if (f.type == "date") out.push_back(simple(key(&F::format), "Date format", ControlKind::text));
  if (f.type == "checkBox") {
    out.push_back(simple(key(&F::checked_symbol), "Checked symbol", ControlKind::text));
    out.push_back(simple(key(&F::unchecked_symbol), "Unchecked symbol", ControlKind::text));
  }
  for (auto [k, l] : {std::pair{key(&F::lock_delete), "Content control cannot be deleted"},
                      {key(&F::lock_edit), "Contents cannot be edited"},
                      {key(&F::temporary), "Remove content control when contents are edited"},
                      {key(&F::multi_line), "Allow carriage returns (multiple paragraphs)"}})
    out.push_back(simple(k, l, ControlKind::check));
  return out;
}

// The plain dialog's command, with the drop-down entries when they changed
// (a value left empty is the entry's display name).
Answer control_properties_calls(const EditorDialog& d, const Editor& editor) {
  const ControlForm f = read_record<ControlForm>(d.state);
  auto plain = plain_dialog_call(d, *editor.session);
  if (!plain) return Calls{};
  if (f.items != f.opened_items) {
    JsonValue items = JsonValue::array();
    for (const ListItemRow& it : read_rows<ListItemRow>(f.items))
      items.push_back({{"display", it.display}, {"value", it.value.empty() ? it.display : it.value}});
    plain->args["items"] = std::move(items);
  }
  return Calls{std::move(*plain)};
}

// The properties of the content control at the caret, its first drop-down
// entry selected.
std::optional<EditorDialog> open_control_properties(Editor& editor, std::size_t) {
  const auto control = control_properties_state(*editor.session);
  if (!control) {
    editor.set_status(tr("Put the caret in a content control first."));
    return std::nullopt;
  }
  JsonValue st = control_properties_json(*control);
  if (!st.is_object()) return opened("controlProperties", 0, std::move(st));
  ControlForm f = read_record<ControlForm>(st);
  f.selected = f.items.empty() ? JsonValue() : JsonValue(0);
  f.opened_items = f.items;
  write_record(f, st);
  return opened("controlProperties", 0, std::move(st));
}

const Row kRows[] = {
    {.names = {"customizeKeyboard"},
     .open = open_customize_keyboard,
     .controls = customize_keyboard_controls,
     .calls = customize_keyboard_calls,
     .after_set = customize_keyboard_after_set,
     .commands = {"tools.customizeKeyboard"}},
    {.names = {"customizeRibbon", "customizeQuickAccess"},
     .open = open_customize_ribbon,
     .controls = customize_ribbon_controls,
     .calls = customize_ribbon_calls,
     .after_set = customize_ribbon_after_set,
     .next = "customizeKeyboard",
     .next_label = "Keyboard shortcuts: Customize\u2026",
     .modes = {"customizeRibbon", "customizeRibbon"},
     .commands = {"tools.customizeRibbon", "tools.customizeRibbon"},
     .titles = {"", "Customize Quick Access Toolbar"}},
    {.names = {"commands"}, .open = open_commands, .controls = commands_controls, .calls = commands_calls, .after_set = commands_after_set},
    {.names = {"macros"},
     .open = open_macros,
     .controls = macros_controls,
     .calls = macros_calls,
     .ok_label = "Run",
     .delete_command = "tools.macros",
     .delete_field = key(&MacrosForm::picked),
     .commands = {"tools.macros"}},
    {.names = {"manageStyles"}, .open = open_manage_styles, .controls = manage_styles_controls, .calls = manage_styles_calls, .after_set = manage_styles_after_set, .commands = {"styles.manage"}},
    {.names = {"organizer"}, .open = open_organizer, .controls = organizer_controls, .commands = {"styles.organizer"}},
    {.names = {"about", "contributors", "models"}, .open = open_about, .controls = about_controls, .calls = no_calls},
    {.names = {"controlProperties"},
     .open = open_control_properties,
     .controls = control_properties_controls,
     .calls = control_properties_calls,
     .commands = {"developer.properties"},
     .titles = {"Content Control Properties"}},
};

}  // namespace

std::span<const Row> program_rows() { return kRows; }

}  // namespace form

}  // namespace tavix::word::ui
