// The dialog table: every dialog the editor can open has its row, opens
// from it on a small document with its state (and a form its controls).
// The typed records
// the rows keep their fields in read and write the dialog's state by their
// keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "word/ui/dialogs/dialog.h"
#include "word/ui/dialogs/dialog_forms.h"
#include "word/ui/dialogs/detail/form_kit.h"
#include "word/ui/dialogs/detail/references_dialogs.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/ribbon/ribbon_view.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"
#include "word/engine/tests/session_door.h"

namespace tavix::word::ui {
namespace {

using test::FrameDriver;

struct DialogTable : test::EditorFixture {
  FrameDriver d;
  void fresh() {
    make("Ciao mondo");
    session().state().options.units = MeasureUnits::inches;
  }
  void SetUp() override {
    fresh();
    d.draw = [this](Ui& ui) { draw_dialog(ui, *editor, {{0, 0}, {1200, 900}}); };
  }
  bool open(std::string_view name) {
    auto answer = editor->run_command("ui.dialog", JsonValue{{"name", std::string(name)}});
    return answer && editor->dialog;
  }
  // What a dialog needs to open on: a table at the caret, a content
  // control, a shape, a chart, a field selected.
  void prepare(std::string_view name) {
    Session& s = session();
    if (name.starts_with("table") || name == "splitCells" || name == "modifyTableStyle")
      ASSERT_TRUE(s.execute("insert.table", JsonValue{{"rows", 2}, {"cols", 2}}));
    if (name == "controlProperties") ASSERT_TRUE(s.execute("developer.richText", JsonValue::object()));
    if (name == "pictureSize") ASSERT_TRUE(s.execute("insert.shape", JsonValue{{"kind", "rectangle"}}));
    if (name == "chartData" || name == "changeChartType") ASSERT_TRUE(s.execute("insert.chart", JsonValue{{"type", "bar"}}));
    if (name == "editFieldCode") {
      ASSERT_TRUE(s.execute("insert.field", JsonValue{{"instr", "PAGE"}}));
      s.set_selection(Selection{Pos::body_start_of_block(0, 0), s.document().clamp_position(Pos::body_start_of_block(0, 64))});
    }
  }
};

// The dialog ids the editor is asked for from outside the table: the
// ribbon's dialog buttons, the prompts the engine raises, and the ids the
// door lists.
std::set<std::string> asked_for_names(const Editor& editor) {
  std::set<std::string> out;
  for (std::string_view tab : {"Home", "Insert", "Draw", "Design", "Layout", "References", "Mailings", "Review", "View",
                               "Help", "Table Design", "Table Layout", "Picture Format", "Shape Format"})
    for (const auto& group : ribbon_groups(editor, tab))
      for (const auto& c : group.controls)
        if (c.command == "ui.dialog" && c.args.is_object() && c.args.contains("name") && c.args["name"].is_string())
          out.insert(c.args["name"].get<std::string>());
  for (std::string_view prompt : {"saveChanges", "discardRecovery", "password", "selectTable", "modifyStyle"})
    out.insert(std::string(prompt));
  for (std::string_view name : dialog_names()) out.insert(std::string(name));
  out.erase("restrictEditing");  // the restrict-editing pane, not a dialog
  return out;
}

TEST_F(DialogTable, EveryDialogHasItsRowAndOpensFromIt) {
  const std::set<std::string> names = asked_for_names(*editor);
  EXPECT_GT(names.size(), 80u);
  // Each id belongs to one row only.
  std::set<std::string_view> seen;
  for (const form::Row* row : form::all_rows())
    for (std::string_view name : row->names) EXPECT_TRUE(seen.insert(name).second) << name << " in two rows";
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const form::Found found = form::find_row(name);
    ASSERT_NE(found.row, nullptr) << "no row";
    ASSERT_TRUE(found.row->open || found.row->layout || found.row->reference);
    EXPECT_EQ(found.row->names[found.variant], name);
    fresh();
    prepare(name);
    editor->dialog = open_dialog(name, *editor);
    if (!editor->dialog) {
      // Only the builders that find nothing on a short line of text open nothing.
      EXPECT_TRUE(name == "manualHyphenation" || name == "dropCap") << "did not open";
      continue;
    }
    // The dialog opened is the row's kind, and its id leads back to the row.
    EXPECT_EQ(editor->dialog->kind, found.row->names.front());
    EXPECT_EQ(form::find_row(editor->dialog->name()).row, found.row) << editor->dialog->name();
    EXPECT_TRUE(editor->dialog->state.is_object());
    if (found.row->controls) {
      const std::vector<DialogControl> controls = dialog_controls(*editor->dialog, *editor);
      EXPECT_FALSE(controls.empty());
      // Every control that edits a field edits one the state holds.
      JsonValue state = editor->dialog->state;
      for (const DialogControl& c : controls)
        if (c.kind != ControlKind::info) EXPECT_NE(form::locate(state, c.key), nullptr) << c.key;
    }
    d.frame();
    EXPECT_TRUE(editor->dialog);
  }
}

// The command a plain OK runs comes from the row of the dialog's id, the
// table of commands the window lists being made of the rows.
TEST_F(DialogTable, TheDialogCommandsAreTheRowsCommands) {
  // Every id of a dialog (not of a pane) has its command.
  std::size_t ids = 0;
  for (const form::Row* row : form::all_rows())
    if (!row->pane) ids += row->names.size();
  EXPECT_EQ(dialog_commands().size(), ids);
  for (const DialogCommand& c : dialog_commands()) {
    const form::Found found = form::find_row(c.dialog);
    ASSERT_NE(found.row, nullptr) << c.dialog;
    EXPECT_EQ(found.row->commands[found.variant], c.command) << c.dialog;
  }
  // Zoom sends its percent under the command's name for it.
  ASSERT_TRUE(open("zoom"));
  const auto call = plain_dialog_call(*editor->dialog, session());
  ASSERT_TRUE(call);
  EXPECT_EQ(call->command, "view.zoom");
  EXPECT_TRUE(call->args.contains("value")) << call->args.dump();
  EXPECT_FALSE(call->args.contains("percent")) << call->args.dump();
}

// The references family's OK runs the steps its row builds: the options of
// the table of contents unchanged run nothing; with one switch turned, the
// table is rebuilt with it.
TEST_F(DialogTable, TheReferencesFamilyRunsOnlyWhatChanged) {
  ASSERT_TRUE(open("tocOptions"));
  auto unchanged = reference_dialog_runs(*editor->dialog);
  ASSERT_TRUE(unchanged && *unchanged);
  EXPECT_TRUE((*unchanged)->empty());
  const bool was = state_value(editor->dialog->state, "tcFields").get<bool>();
  ASSERT_TRUE(set_state_value(*editor->dialog, *editor, "tcFields", !was));
  auto runs = reference_dialog_runs(*editor->dialog);
  ASSERT_TRUE(runs && *runs);
  ASSERT_EQ((*runs)->size(), 1u);
  EXPECT_EQ((**runs)[0].command, "references.toc");
  EXPECT_EQ((**runs)[0].args["tcFields"], !was);
  // A dialog without steps of its own has none.
  ASSERT_TRUE(open("zoom"));
  EXPECT_FALSE(reference_dialog_runs(*editor->dialog));
}

// A record of a dialog's fields: its members under their keys.
struct Sample {
  std::string name = "none";
  double width = 1;
  int count = 2;
  bool on = false;
  std::vector<std::string> items;
  static constexpr auto fields() {
    return std::tuple{form::field("name", &Sample::name), form::field("width", &Sample::width),
                      form::field("count", &Sample::count), form::field("on", &Sample::on),
                      form::field("items", &Sample::items)};
  }
};

static_assert(form::key(&Sample::width) == "width");
static_assert(form::key(&Sample::items) == "items");

TEST(DialogRecords, ReadAndWriteTheStateByTheirKeys) {
  Sample s;
  s.name = "Titolo";
  s.width = 2.5;
  s.count = 7;
  s.on = true;
  s.items = {"a", "b"};
  const JsonValue st = form::record_state(s);
  EXPECT_EQ(st, (JsonValue{{"name", "Titolo"}, {"width", 2.5}, {"count", 7}, {"on", true}, {"items", {"a", "b"}}}));
  EXPECT_TRUE(st["count"].is_number_integer());  // a choice of numbers stays a number
  const Sample back = form::read_record<Sample>(st);
  EXPECT_EQ(back.name, "Titolo");
  EXPECT_EQ(back.width, 2.5);
  EXPECT_EQ(back.count, 7);
  EXPECT_TRUE(back.on);
  EXPECT_EQ(back.items, (std::vector<std::string>{"a", "b"}));
  // A number kept as typed text, a missing member, another kind of value:
  // the record's own value stands.
  const Sample odd = form::read_record<Sample>(JsonValue{{"width", "2,x"}, {"count", 3.0}, {"on", "yes"}});
  EXPECT_EQ(odd.name, "none");
  EXPECT_EQ(odd.width, 1);
  EXPECT_EQ(odd.count, 3);
  EXPECT_FALSE(odd.on);
  // What changed since the dialog opened.
  JsonValue edited = st;
  form::keep_initial(edited);
  edited["width"] = 3.0;
  const form::Edit<Sample> e(edited);
  EXPECT_TRUE(e.changed(&Sample::width));
  EXPECT_FALSE(e.changed(&Sample::name));
  EXPECT_FALSE(e.changed(&Sample::items));
}

}  // namespace
}  // namespace tavix::word::ui
