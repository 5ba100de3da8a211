// What the form dialogs' rows are written with: the row of the dialog table
// (how a dialog opens, its controls, what its OK sends, its preview), the
// makers of controls, the reading of a state's members, and the typed
// records a dialog keeps its fields in (detail/records.h).
#pragma once

#include <array>
#include <cmath>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "word/ui/dialogs/dialog.h"
#include "word/ui/dialogs/detail/caption_source_dialogs.h"
#include "word/ui/dialogs/dialog_forms.h"
#include "word/ui/dialogs/detail/layout_dialogs.h"
#include "word/ui/dialogs/records.h"
#include "word/ui/detail/text_util.h"

namespace tavix::word {
class Session;
struct SectionProps;
}

namespace tavix::word::ui {

class Ui;
struct Rect;

namespace form {

using Choices = std::vector<std::pair<std::string, std::string>>;
using Calls = std::vector<DialogCall>;
using Answer = std::expected<Calls, std::string>;

// A number field of a plain dialog with a range of its own.
struct FieldRange {
  std::string_view field;
  double min, max;
};
// A field of a plain dialog whose command argument goes by another name.
struct FieldRename {
  std::string_view field, arg;
};

// The ids that open one dialog, written in its row (at most six).
class RowNames {
 public:
  consteval RowNames(std::initializer_list<std::string_view> ids) {
    for (std::string_view id : ids) ids_[size_++] = id;
  }
  constexpr std::size_t size() const { return size_; }
  constexpr std::string_view operator[](std::size_t i) const { return ids_[i]; }
  constexpr std::string_view front() const { return ids_[0]; }
  constexpr const std::string_view* begin() const { return ids_.data(); }
  constexpr const std::string_view* end() const { return ids_.data() + size_; }

 private:
  std::array<std::string_view, 6> ids_{};
  std::size_t size_ = 0;
};

// One dialog: the row of the dialog table. `names` are the ids that open
// it, the first being the kind; `open` gets the index of the id it was
// opened by and builds the state from the document. A dialog with
// `controls` is drawn as a form of them, another as its plain fields (or by
// its own `draw`); a dialog without `calls` or `confirm` is confirmed as a
// plain dialog: its fields are the arguments of its `commands` entry.
struct Row {
  RowNames names;
  std::optional<EditorDialog> (*open)(Editor& editor, std::size_t variant) = nullptr;
  // How it opens when asked for with more than its id (an engine command's
  // request, the arguments of `ui.dialog`), given what was asked.
  std::optional<EditorDialog> (*open_requested)(Editor& editor, std::size_t variant,
                                                const JsonValue& request) = nullptr;
  std::vector<DialogControl> (*controls)(const EditorDialog& dialog, const Editor& editor) = nullptr;
  Answer (*calls)(const EditorDialog& dialog, const Editor& editor) = nullptr;
  // An OK that does more than run commands (the dialog walks on, or hands
  // its values back to the dialog it was opened from); runs instead of
  // `calls`.
  std::expected<JsonValue, std::string> (*confirm)(Editor& editor) = nullptr;
  // Whether OK can be pressed yet (it shows unavailable until then, as a
  // dialog whose choice is still to be made); none: always.
  bool (*ready)(const EditorDialog& dialog) = nullptr;
  // Keeps the fields that follow another in step after `path` was set.
  void (*after_set)(EditorDialog& dialog, const Editor& editor, std::string_view path) = nullptr;
  // Draws the preview under the controls, if the dialog has one.
  void (*preview)(Ui& ui, const EditorDialog& dialog, const Rect& box) = nullptr;
  // The dialog a button of this one leads on to, and the button's text.
  std::string_view next = {};
  std::string_view next_label = {};
  // The text of the OK button when it is not "OK", and the command a
  // Delete button runs on the entry picked in `delete_field` (then the
  // dialog opens again).
  std::string_view ok_label = {};
  std::string_view delete_command = {};
  std::string_view delete_field = {};
  // The id of each mode where that is not the id of the same index in
  // `names` (a second id that opens the first mode); the command a plain
  // OK runs, by the index of the dialog's id in `names` (empty: none).
  std::array<std::string_view, 3> modes = {};
  std::array<std::string_view, 3> commands = {};
  // The id of a state whose mode does not say it (a rule says which).
  std::string (*name_of)(const EditorDialog& dialog) = nullptr;
  // The plain fields with a range, and those sent under another name.
  std::span<const FieldRange> ranges = {};
  std::span<const FieldRename> renames = {};
  // The builder of a layout dialog's state, and the message shown when it
  // finds nothing to work on (without one the dialog opens empty); the
  // dialog then needs no `open`.
  std::optional<LayoutDialogState> (*layout)(const Session& session) = nullptr;
  std::string_view missing = {};
  // The builder of a references dialog's state, by the index of the id it
  // opens by; the dialog then needs no `open` (without a state it opens
  // empty).
  std::optional<ReferenceDialogState> (*reference)(const Editor& editor, std::size_t variant) = nullptr;
  // The commands OK runs as one undo step, built from the state (the
  // references and mail dialogs); runs before `calls` and plain fields.
  Runs (*runs)(const JsonValue& state) = nullptr;
  // A plain call's arguments made from its fields where they are not
  // simply the fields, and completed with what the state keeps beside them.
  JsonValue (*arguments)(const JsonValue& fields, const Session& session) = nullptr;
  void (*complete_args)(const EditorDialog& dialog, JsonValue& args) = nullptr;
  // A dialog drawn by its own drawer; what a plain dialog draws above its
  // fields and the height it takes; what Cancel does instead of closing.
  void (*draw)(Ui& ui, Editor& editor, const Rect& screen) = nullptr;
  void (*draw_above)(Ui& ui, EditorDialog& dialog) = nullptr;
  float above_height = 0;
  void (*cancel)(Editor& editor) = nullptr;
  // Asked for as a dialog, it shows a pane (its `open` opens no dialog);
  // the lists of dialogs leave it out.
  bool pane = false;
  // The dialog asks about the document it opened over, and closes when
  // another document takes that one's place.
  bool ends_with_document = false;
  // The title of each id, by its index in `names`, where the title is not
  // the id in words ("tableSort" is "Sort", "goto" "Go To").
  std::array<std::string_view, 3> titles = {};
};

// The rows of each family of dialogs.
std::span<const Row> text_rows();        // font, paragraph, tabs, borders, lists, phonetic, enclose, language
std::span<const Row> page_rows();        // page setup, columns, drop cap, hyphenation
std::span<const Row> table_rows();       // table properties, cell margins, table styles, sort, chart data
std::span<const Row> insert_rows();      // bookmark, symbol, field, field code
std::span<const Row> references_rows();  // caption, table of contents, cross-reference, index entry
std::span<const Row> review_rows();      // tracking options, word count, AutoCorrect
std::span<const Row> mailings_rows();    // rules, recipients, merge results, merge fields
std::span<const Row> program_rows();     // customisation, commands, macros, styles, about, content controls
std::span<const Row> file_rows();        // rename, save, recovery, passwords, templates, find, paste special, zoom

// Every row of the table, family by family.
std::span<const Row* const> all_rows();

// The row of a dialog id, the index of the id in its names beside it; none
// for an id no form dialog has.
struct Found {
  const Row* row = nullptr;
  std::size_t variant = 0;
};
Found find_row(std::string_view name);

// A dialog of a kind and mode with its state.
inline EditorDialog opened(std::string_view kind, int mode, JsonValue state) {
  return EditorDialog(std::string(kind), mode, std::move(state));
}

// A dialog opened by its row: by the row's `open`, else with the state its
// `layout` or `reference` builds (without one the dialog opens empty, or,
// given a `missing` message, shows it and opens nothing).
std::optional<EditorDialog> open_row(Editor& editor, const Found& found);

// ---- reading a state ----------------------------------------------------

inline double num(const JsonValue& o, std::string_view key, double fallback = 0) {
  return detail::member_number(o, key, fallback);
}
inline bool flag(const JsonValue& o, std::string_view key, bool fallback = false) {
  return detail::member_flag(o, key, fallback);
}
inline std::string text(const JsonValue& o, std::string_view key) { return detail::member_text(o, key); }

// The width of a section's text: the page without its margins and gutter,
// an inch's quarter at the least.
float text_width(const SectionProps& section);

// Points per unit of the session's measure, and the unit's suffix.
float per_unit(const Session& session);
std::string unit_text(const Session& session);

// How the fields show a session's lengths: the unit's suffix, points per
// unit, and the longest length a field takes (22 inches).
struct Measure {
  std::string unit;
  double ppu, big;
  explicit Measure(const Session& session);
};

// A length in points shown in the unit, kept to four decimals so a value
// read back and sent unchanged is the same number.
double in_unit(double points, float ppu);
inline double finite_or(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// The editable members of a state, copied as the dialog opened with them
// under "initial", and whether one of them changed since.
void keep_initial(JsonValue& state);
bool changed(const JsonValue& state, std::string_view key);

// A colour member as "RRGGBB", empty when it reads as none.
std::string colour_field(const JsonValue& o, std::string_view key);

// The byte length of the first `chars` characters of a word.
std::size_t char_bytes(std::string_view word, std::uint64_t chars);

// The value at a state path ("tabs/2/pos"); null when the path leads nowhere.
JsonValue* locate(JsonValue& state, std::string_view path);
std::optional<std::int64_t> parse_int(std::string_view text);

// ---- controls -----------------------------------------------------------

// The id a control's widget goes by in the form view: its key behind "form:".
std::string field_id(std::string_view key);
// The control of `key` takes the typing from the dialog's first frame.
void focus_field(Editor& editor, std::string_view key);

DialogControl simple(std::string_view key, std::string label, ControlKind kind, std::string page = {});
DialogControl number(std::string_view key, std::string label, std::string unit, double min, double max, double step,
                     std::string page = {});
DialogControl choice(std::string_view key, std::string label, Choices choices, std::string page = {});
DialogControl pick(std::string_view key, std::string label, std::string source, std::string page = {},
                   std::string labels = {});
DialogControl rows(std::string_view key, std::string label, std::vector<std::string> columns, std::string page = {});

// The selected row of a list, else its last, else an empty object; and a
// copy of it with every member emptied.
JsonValue selected_or_last(const JsonValue& state, const std::string& list, std::string_view selected = "selected");
JsonValue blank_row(JsonValue row);

// The fields of the selected row of a list, as controls of their own.
void row_controls(std::vector<DialogControl>& out, const JsonValue& state, const std::string& list,
                  std::vector<DialogControl> fields, std::string_view selected = "selected");

// A list of rows whose new row starts blank (shaped as the selected row,
// else the last), followed by the selected row's fields.
void blank_row_list(std::vector<DialogControl>& out, const JsonValue& state, const std::string& list, std::string label,
                    std::vector<std::string> columns, std::vector<DialogControl> fields, std::string_view selected,
                    std::string page = {});

// The dark lines of a preview, `n` of them from `y`, the first indented.
void preview_lines(Ui& ui, float x0, float x1, float y, int n, float first = 0);

// The number formats of captions, and the line styles of borders.
const Choices& caption_formats();
const Choices& border_styles();

// ---- typed records (detail/records.h) ----------------------------------

// A dialog of a kind and mode holding a record, with a copy of what it
// opened with kept beside it (see `keep_initial`).
template <class R>
EditorDialog with_initial(std::string_view kind, int mode, const R& r) {
  JsonValue st = record_state(r);
  keep_initial(st);
  return EditorDialog(std::string(kind), mode, std::move(st));
}

// The record a dialog opened with and the one it holds now.
template <class R>
struct Edit {
  R was, now;
  explicit Edit(const JsonValue& state)
      : was(read_record<R>(detail::member(state, "initial"))), now(read_record<R>(state)) {}
  template <class T>
  bool changed(T R::*m) const {
    return was.*m != now.*m;
  }
};

}  // namespace form
}  // namespace tavix::word::ui
