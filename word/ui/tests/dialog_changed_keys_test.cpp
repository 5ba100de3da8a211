// The form dialogs that set properties send only what the user changed:
// opened and confirmed unchanged, no command runs; with one field changed,
// OK sends exactly that one property (the page setup, cell margins and
// columns commands take their whole record, which then holds the change).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "word/ui/detail/dialog.h"
#include "word/ui/detail/dialog_forms.h"
#include "word/ui/dialogs_view.h"
#include "word/ui/tests/fakes.h"
#include "word/engine/tests/session_door.h"

namespace tavix::word::ui {
namespace {

// The names of the leaves of a command's arguments: "props/indentFirst".
void leaf_names(const JsonValue& v, const std::string& at, std::vector<std::string>& out) {
  // Only objects are descended into, so an array counts as one leaf and an empty object adds no
  // name. Starting with the command name as the prefix gives paths such as
  // "format.set/props/bold".
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it) leaf_names(*it, at.empty() ? it.key() : at + "/" + it.key(), out);
    return;
  }
  out.push_back(at);
}

struct ChangedKeys : test::EditorFixture {
  // Starts a case from a new document, so one row's edits can't reach the next. Inches are fixed
  // because the table's lengths are typed in inches and sent in points: 1.0 becomes 72.0.
  void fresh() {
    make("Ciao mondo");
    session().state().options.units = MeasureUnits::inches;
  }
  // The command can succeed without opening anything, as it does for an unknown name, so the
  // dialog itself is checked too.
  bool open(std::string_view name) {
    auto answer = editor->run_command("ui.dialog", JsonValue{{"name", std::string(name)}});
    return answer && editor->dialog;
  }
};

TEST_F(ChangedKeys, OkSendsOnlyWhatChanged) {
  auto in_table = [](Session& s) { ASSERT_TRUE(s.execute("insert.table", JsonValue{{"rows", 2}, {"cols", 2}})); };
  auto select_all = [](Session& s) { ASSERT_TRUE(s.execute("select.all", JsonValue::object())); };
  struct Case {
    std::string_view dialog;
    std::function<void(Session&)> setup;
    std::string_view key;
    JsonValue value;
    std::string_view sent;  // the one property sent, as command/argument; a whole record: the changed one in it
    JsonValue sent_value;
    bool whole = false;
  } cases[] = {
      {"font", select_all, "bold", true, "format.set/props/bold", true},
      {"font", select_all, "size", "16", "format.set/props/size", 16.0},
      {"paragraph", nullptr, "left", 1.0, "para.set/onPage/left", 72.0},
      {"paragraph", nullptr, "keepNext", true, "para.set/props/keepNext", true},
      {"asianTypography", nullptr, "kinsoku", false, "para.set/props/kinsoku", false},
      {"pageSetup", nullptr, "marginLeft", 2.0, "layout.pageSetup/section/marginLeft", 144.0, true},
      {"pageSetup", nullptr, "orientation", "landscape", "layout.pageSetup/section/landscape", true, true},
      {"tableProperties", in_table, "headerRow", true, "table.properties/headerRow", true},
      {"tableProperties", in_table, "valign", "center", "table.properties/valign", "center"},
      {"tableCellMargins", in_table, "left", 0.5, "table.cellMargins/left", 36.0, true},
      {"tabs", nullptr, "defaultTab", 1.0, "para.tabs/default", 72.0},
      {"columns", nullptr, "count", 2, "layout.columns/count", 2.0, true},
      {"trackChangesOptions", nullptr, "insertMark", "bold", "review.trackingOptions/insertMark", "bold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + " " + std::string(c.key));
    fresh();
    if (c.setup) c.setup(session());
    ASSERT_TRUE(open(c.dialog));
    // The result has two layers, both tested before the list is read: the outer one can hold an
    // error, and the inner one can be empty.
    auto unchanged = form_dialog_calls(*editor->dialog, *editor);
    ASSERT_TRUE(unchanged && *unchanged);
    for (const DialogCall& call : **unchanged) ADD_FAILURE() << "unchanged, yet " << call.command << " " << call.args.dump();
    // The change counter shows whether confirming touched the document, even if a command ran that
    // form_dialog_calls did not list.
    const auto counter = session().change_counter();
    ASSERT_TRUE(confirm_dialog(*editor));
    EXPECT_EQ(session().change_counter(), counter);

    // Unchanged OK left the document as it was, so the dialog opened here starts from the same
    // values and the one edit below is the only difference.
    ASSERT_TRUE(open(c.dialog));
    ASSERT_TRUE(set_state_value(*editor->dialog, *editor, c.key, c.value));
    auto calls = form_dialog_calls(*editor->dialog, *editor);
    ASSERT_TRUE(calls && *calls);
    ASSERT_EQ((*calls)->size(), 1u);
    const DialogCall& call = (**calls)[0];
    std::vector<std::string> sent;
    leaf_names(call.args, call.command, sent);
    // For a single property the whole list of leaves must match, so one extra argument fails the
    // case. A whole record only has to contain the changed leaf.
    if (!c.whole) {
      EXPECT_EQ(sent, std::vector<std::string>{std::string(c.sent)}) << call.args.dump();
    } else {
      EXPECT_NE(std::find(sent.begin(), sent.end(), c.sent), sent.end()) << call.args.dump();
    }
    // Everything from the first slash on is a JSON pointer into the arguments:
    // "para.set/onPage/left" gives "/onPage/left". If the path is absent, the lookup yields null,
    // which matches no expected value.
    const std::string pointer = std::string(c.sent.substr(c.sent.find('/')));
    EXPECT_EQ(call.args.value(JsonValue::json_pointer(pointer), JsonValue()), c.sent_value) << call.args.dump();
  }
}

}  // namespace
}  // namespace tavix::word::ui
