// The form dialogs that set properties send only what the user changed:
// opened and confirmed unchanged, no command runs; with one field changed,
// OK sends exactly that one property (the page setup, cell margins and
// columns commands take their whole record, which then holds the change).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "word/ui/dialogs/dialog.h"
#include "word/ui/dialogs/dialog_forms.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/tests/fakes.h"
#include "word/engine/tests/session_door.h"

namespace tavix::word::ui {
namespace {

// The names of the leaves of a command's arguments: "props/indentFirst".
void leaf_names(const JsonValue& v, const std::string& at, std::vector<std::string>& out) {
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it) leaf_names(*it, at.empty() ? it.key() : at + "/" + it.key(), out);
    return;
  }
  out.push_back(at);
}

struct ChangedKeys : test::EditorFixture {
  void fresh() {
    make("Ciao mondo");
    session().state().options.units = MeasureUnits::inches;
  }
  bool open(std::string_view name) {
    auto answer = editor->run_command("ui.dialog", JsonValue{{"name", std::string(name)}});
    return answer && editor->dialog;
  }
  // The dialog opened on a fresh document after `setup` and confirmed
  // unchanged runs nothing; opened again with `key` set to `value` (null:
  // the flag turned), the one call its OK sends.
  std::optional<DialogCall> one_change(std::string_view dialog, const std::function<void(Session&)>& setup,
                                       std::string_view key, JsonValue value) {
    fresh();
    if (setup) setup(session());
    if (!open(dialog)) {
      ADD_FAILURE() << "did not open";
      return std::nullopt;
    }
    auto unchanged = form_dialog_calls(*editor->dialog, *editor);
    if (!unchanged || !*unchanged) {
      ADD_FAILURE() << "no calls";
      return std::nullopt;
    }
    for (const DialogCall& call : **unchanged) ADD_FAILURE() << "unchanged, yet " << call.command << " " << call.args.dump();
    const auto counter = session().change_counter();
    EXPECT_TRUE(confirm_dialog(*editor));
    EXPECT_EQ(session().change_counter(), counter);
    if (!open(dialog)) {
      ADD_FAILURE() << "did not open again";
      return std::nullopt;
    }
    if (value.is_null()) value = !state_value(editor->dialog->state, key).get<bool>();
    EXPECT_TRUE(set_state_value(*editor->dialog, *editor, key, value));
    auto calls = form_dialog_calls(*editor->dialog, *editor);
    if (!calls || !*calls || (*calls)->size() != 1) {
      ADD_FAILURE() << "not one call";
      return std::nullopt;
    }
    return (**calls)[0];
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
    const std::optional<DialogCall> one = one_change(c.dialog, c.setup, c.key, c.value);
    ASSERT_TRUE(one);
    const DialogCall& call = *one;
    std::vector<std::string> sent;
    leaf_names(call.args, call.command, sent);
    if (!c.whole) {
      EXPECT_EQ(sent, std::vector<std::string>{std::string(c.sent)}) << call.args.dump();
    } else {
      EXPECT_NE(std::find(sent.begin(), sent.end(), c.sent), sent.end()) << call.args.dump();
    }
    const std::string pointer = std::string(c.sent.substr(c.sent.find('/')));
    EXPECT_EQ(call.args.value(JsonValue::json_pointer(pointer), JsonValue()), c.sent_value) << call.args.dump();
  }
}

// One dialog of each family that sends properties (beside those above):
// with one field changed, OK sends that field and what its command needs
// beside it, at the top of its arguments.
TEST_F(ChangedKeys, EachFamilySendsOnlyWhatChanged) {
  auto select_all = [](Session& s) { ASSERT_TRUE(s.execute("select.all", JsonValue::object())); };
  auto with_field = [](Session& s) {
    ASSERT_TRUE(s.execute("insert.field", JsonValue{{"instr", "PAGE"}}));
    s.set_selection(Selection{Pos::body_start_of_block(0, 0), s.document().clamp_position(Pos::body_start_of_block(0, 64))});
  };
  auto with_recipients = [](Session& s) {
    ASSERT_TRUE(s.execute("mailings.recipients",
                          JsonValue{{"fields", {"Nome", "Citt\u00E0"}},
                                    {"rows", JsonValue::array({JsonValue::array({"Anna", "Roma"}),
                                                               JsonValue::array({"Bruno", "Milano"})})}}));
  };
  auto in_table = [](Session& s) { ASSERT_TRUE(s.execute("insert.table", JsonValue{{"rows", 2}, {"cols", 2}})); };
  struct Case {
    std::string_view family, dialog;
    std::function<void(Session&)> setup;
    std::string_view key;
    JsonValue value;  // null: the flag turned
    std::string_view command;
    std::vector<std::string> sent;  // the members of the arguments
  } cases[] = {
      {"text", "phonetic", select_all, "offset", 2.0, "format.phonetic", {"offset", "ruby"}},
      {"page", "pageSetup", nullptr, "titlePage", true, "layout.pageSetup", {"section"}},
      {"table", "tableProperties", in_table, "rtl", true, "table.properties", {"rtl"}},
      {"insert", "editFieldCode", with_field, "options", "\\* MERGEFORMAT", "fields.setCode", {"code"}},
      {"review", "trackChangesOptions", nullptr, "ink", false, "review.trackingOptions", {"ink"}},
      {"review", "trackChangesOptions", nullptr, "moveToColor", "00FF00", "review.trackingOptions", {"moveToColor"}},
      {"mailings", "recipientList", with_recipients, "rows/1/0", "Bice", "mailings.editRecipients", {"fields", "rows"}},
      {"program", "manageStyles", nullptr, "styles/0/gallery", JsonValue(), "styles.setVisibility", {"gallery", "style"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " " + std::string(c.dialog) + " " + std::string(c.key));
    const std::optional<DialogCall> call = one_change(c.dialog, c.setup, c.key, c.value);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->command, c.command);
    std::vector<std::string> sent;
    for (auto it = call->args.begin(); it != call->args.end(); ++it) sent.push_back(it.key());
    EXPECT_EQ(sent, c.sent) << call->args.dump();
  }
}

}  // namespace
}  // namespace tavix::word::ui
