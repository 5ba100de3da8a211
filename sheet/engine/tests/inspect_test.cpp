// The inspection queries: their records, the command listing, the undo
// history, range and cell reading (hidden formulas included) and the
// workbook overview, run through `execute_command` as scripts run them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/cmd/inspect.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

// An undoable edit with a label of its own, so history tests can tell steps
// apart.
CommandResult mark_handler(EngineState& state, const JsonValue&) {
  // The window is used without a check because the record registered for this handler asks for an
  // open workbook first.
  WorkbookWindow* w = state.active_window();
  // Row 9 and column 9 count from zero, so this is J10, away from the cells that the history tests
  // fill. The handler writes a real value, so the step has a change to undo.
  w->workbook_mut().sheet_mut(0)->put_value(9, 9, Value::number(1));
  return JsonValue::object();
}

class InspectTest : public EditFixture {
protected:
  void SetUp() override {
    // The label is what `history.list` and `document.inspect` report for this step, which tells it
    // apart from "Enter Cell" and "Set Values".
    register_extra_command(CommandRecord{std::nullopt, "test.markC", "Mark C", {}, "{}", requires_workbook,
                                         mark_handler, true, true});
    EditFixture::SetUp();
  }

  // Returns the error text of a command that must fail. If it succeeds, the test is marked as
  // failed with the answer printed, and the empty string returned makes the caller's comparison
  // fail too, without reading an error that isn't there.
  std::string fails(std::string_view id, JsonValue params = JsonValue::object()) {
    CommandResult r = execute_command(state, id, std::move(params));
    EXPECT_FALSE(r.has_value()) << id << " answered " << (r ? r->dump() : "");
    return r ? std::string() : r.error();
  }
  void set(std::string_view cell, std::string_view input) { type(cell, input); }
  // Starts over with a workbook of two sheets, Sheet1 and `second`.
  void two_sheets(std::string second) {
    Workbook book;
    book.sheets.push_back(Shared<Sheet>::make(std::move(second)));
    // The window that `SetUp` made is closed first, so the new one takes its place at index 0 and
    // is the one that commands work on.
    state.close_window(0);
    state.install_window(new_workbook_window(std::move(book), std::nullopt, "Book1"));
  }
  // Protects the first sheet and gives the cell a style whose formula
  // protection hides.
  void hide_formula(std::string_view a1) {
    const CellRef at = *parse_cell_ref(a1);
    // The hidden mark takes effect just on a protected sheet, so both are set together. The new
    // style replaces whatever style the cell had.
    Style hidden;
    hidden.protection.hidden = true;
    const StyleId id = window().workbook_mut().styles.mut().intern(hidden);
    sheet_mut().set_style_at(at.row, at.col, id);
    sheet_mut().protection = SheetProtection{};
  }
};

// --- the records

TEST_F(InspectTest, CatalogueRecordsInOrder) {
  struct Case {
    std::string_view id, label, params;
    bool always;
  };
  // `always` marks the one query that needs no workbook. The texts are compared whole, as scripts
  // read them in the command listing.
  const Case cases[] = {
      {"document.inspect", "Inspect Workbook", "{} \u2192 sheets, selection, names, tables, charts, dirty, history",
       false},
      {"sheet.read", "Read Range",
       "{range?: \"A1:D10\" (default: used range), sheet?, formulas?: bool, formatted?: bool} \u2192 rows of values",
       false},
      {"cell.get", "Get Cell", "{cell?, sheet?} \u2192 value, formula, display text, style, comment, link", false},
      {"selection.stats", "Selection Statistics", "{} \u2192 count, sum, average, min, max", false},
      {"history.list", "Undo History", "{} \u2192 undo/redo labels", false},
      {"app.commands", "List Commands", "{search?} \u2192 ids, labels, params", true},
  };
  const std::vector<CommandRecord> records = inspect_catalog();
  ASSERT_EQ(records.size(), std::size(cases));
  // A state without windows: `available` answers with a reason for refusing, or with nothing when
  // the command may run.
  EngineState closed;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const CommandRecord& r = records[i];
    SCOPED_TRACE(cases[i].id);
    EXPECT_EQ(r.id, cases[i].id);
    EXPECT_EQ(r.label, cases[i].label);
    EXPECT_EQ(r.params, cases[i].params);
    EXPECT_FALSE(r.shortcut);
    EXPECT_TRUE(r.menu_path.empty());
    EXPECT_FALSE(r.recordable);
    EXPECT_FALSE(r.undoable);
    EXPECT_EQ(r.available(closed).has_value(), !cases[i].always);
    // The addresses are compared, so the lookup must return the registry's own entry and not a
    // copy or a second record with the same id.
    EXPECT_EQ(find_command(r.id), &*std::find_if(command_registry().begin(), command_registry().end(),
                                                 [&](const CommandRecord& t) { return t.id == r.id; }));
  }
}

TEST_F(InspectTest, QueriesChangeNothing) {
  set("A1", "1");
  set("A2", "=A1*2");
  set("A3", "3");
  // The undo leaves a redo entry behind. An unwanted edit by a query would clear it, so the redo
  // count below has something to lose.
  run("edit.undo");
  const std::size_t log = state.command_log.size();
  const std::size_t undo = window().undo.size(), redo = window().redo.size();
  const Workbook* book = window().workbook.get();
  const bool dirty = window().is_dirty();
  const uint64_t version = window().version;
  for (std::string_view id :
       {"document.inspect", "sheet.read", "cell.get", "selection.stats", "history.list", "app.commands"}) {
    // All six get the same parameters; those that a query doesn't use must not disturb it.
    run(id, {{"range", "A1:B3"}, {"formulas", true}});
    EXPECT_EQ(state.command_log.size(), log) << id;
    EXPECT_EQ(window().undo.size(), undo) << id;
    EXPECT_EQ(window().redo.size(), redo) << id;
    EXPECT_EQ(window().workbook.get(), book) << id;
    EXPECT_EQ(window().is_dirty(), dirty) << id;
    // The version is checked beside the workbook pointer, so a query that only marks the window as
    // changed is caught too.
    EXPECT_EQ(window().version, version) << id;
  }
  EXPECT_TRUE(state.ui_requests.empty());
}

TEST_F(InspectTest, WithoutAWorkbookOnlyTheListingRuns) {
  state.close_window(0);
  for (std::string_view id : {"document.inspect", "sheet.read", "cell.get", "selection.stats", "history.list"}) {
    // `execute_command` wraps the reason in a sentence that names the command. The handler called
    // directly, below, gives the bare reason.
    EXPECT_EQ(fails(id), "command `" + std::string(id) + "` is not available right now: no workbook open");
    // The handlers refuse on their own too.
    EXPECT_EQ(find_command(id)->handler(state, JsonValue::object()).error(), "no workbook open");
  }
  // The listing still shows commands that can't run now, marked as disabled with the reason. For
  // an enabled command the reason's key is absent, not null.
  const JsonValue list = run("app.commands", {{"search", "inspect"}});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["enabled"], false);
  EXPECT_EQ(list[0]["disabled_reason"], "no workbook open");
  const JsonValue self = run("app.commands", {{"search", "app.commands"}});
  ASSERT_EQ(self.size(), 1u);
  EXPECT_EQ(self[0]["enabled"], true);
  EXPECT_FALSE(self[0].contains("disabled_reason"));
}

// --- app.commands

TEST_F(InspectTest, ListingFiltersByIdOrLabelIgnoringAsciiCase) {
  const std::size_t all = command_registry().size();
  // An empty search, a number and null all count as no search and give the whole registry.
  EXPECT_EQ(run("app.commands").size(), all);
  EXPECT_EQ(run("app.commands", {{"search", ""}}).size(), all);
  EXPECT_EQ(run("app.commands", {{"search", 5}}).size(), all);
  EXPECT_EQ(run("app.commands", {{"search", nullptr}}).size(), all);

  const JsonValue inspect = run("app.commands", {{"search", "INSPECT"}});
  ASSERT_EQ(inspect.size(), 1u);
  EXPECT_EQ(inspect[0]["id"], "document.inspect");

  // "Undo" meets the id edit.undo and the label Undo History.
  const JsonValue undo = run("app.commands", {{"search", "Undo"}});
  std::vector<std::string> ids;
  for (const JsonValue& e : undo) ids.push_back(e["id"]);
  EXPECT_NE(std::find(ids.begin(), ids.end(), "edit.undo"), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), "history.list"), ids.end());
  for (const JsonValue& e : undo) {
    std::string text = e["id"].get<std::string>() + "\n" + e["label"].get<std::string>();
    // The cast matters: `tolower` is undefined for negative values, which bytes outside ASCII can
    // be where `char` is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(text.find("undo"), std::string::npos) << text;
  }
  // Only ASCII letters are lowered: a needle of "É" matches nothing here.
  EXPECT_TRUE(run("app.commands", {{"search", "\xC3\x89"}}).empty());
}

TEST_F(InspectTest, ListingEntriesCarryRecordTexts) {
  const JsonValue list = run("app.commands");
  ASSERT_EQ(list.size(), command_registry().size());
  // The listing keeps the registry's order, so entries can be compared by index.
  for (std::size_t i = 0; i < list.size(); ++i) {
    const CommandRecord& r = command_registry()[i];
    const JsonValue& e = list[i];
    EXPECT_EQ(e["id"], r.id);
    EXPECT_EQ(e["label"], r.label);
    EXPECT_EQ(e["params"], r.params);
    EXPECT_EQ(e["menu"].size(), r.menu_path.size());
    if (r.shortcut) {
      EXPECT_EQ(e["shortcut"], *r.shortcut);
    } else {
      EXPECT_TRUE(e["shortcut"].is_null());
    }
  }
  const JsonValue undo = run("app.commands", {{"search", "edit.undo"}});
  ASSERT_EQ(undo.size(), 1u);
  // The exact text also fixes the form of an entry: keys in byte order, the reason present because
  // a new workbook has nothing to undo, and the menu as a list.
  EXPECT_EQ(undo[0].dump(),
            R"({"disabled_reason":"nothing to undo","enabled":false,"id":"edit.undo","label":"Undo",)"
            R"("menu":["Edit"],"params":"{steps?: 1}","shortcut":"Cmd+Z"})");
  const JsonValue read = run("app.commands", {{"search", "sheet.read"}});
  // A command without a menu gives an empty list and one without a shortcut gives null, so a
  // script finds both keys in each entry.
  EXPECT_EQ(read[0]["menu"], JsonValue::array());
  EXPECT_TRUE(read[0]["shortcut"].is_null());
}

// --- history.list

TEST_F(InspectTest, HistoryListsBothListsNewestFirst) {
  EXPECT_EQ(run("history.list").dump(), R"({"redo":[],"undo":[]})");
  set("A1", "1");                                      // A: Enter Cell
  run("range.setValues", {{"range", "B1"}, {"values", {{2}}}});  // B: Set Values
  run("test.markC");                                   // C: Mark C
  run("edit.undo");
  // The undone step moves to the redo list. Of the two left, the later one comes first.
  EXPECT_EQ(run("history.list").dump(), R"({"redo":["Mark C"],"undo":["Set Values","Enter Cell"]})");
}

// --- value_to_json

TEST(InspectValueJson, EveryKind) {
  Array array;
  array.rows = 2;
  array.cols = 2;
  // The array claims 2 x 2 = 4 elements but holds three, so the last place has to come out as null
  // instead of being read past the end.
  array.data = {Value::number(1), Value::text_from_str("x"), Value::boolean(false)};  // one element missing
  const auto f = [&](const auto& value) { return value_to_json(value).dump(); };
  // JSON has no infinity or NaN, so both become null. Errors become an object, which keeps the
  // error #DIV/0! apart from a text of the same spelling. Numbers are written as floating-point
  // values, hence 1.0, and arrays come out row by row.
  expect_results<Value, std::string_view>(f, {
      {Value(), "null"},
      {Value::number(2.5), "2.5"},
      {Value::number(std::numeric_limits<double>::infinity()), "null"},
      {Value::number(std::nan("")), "null"},
      {Value::text_from_str("h\"i"), R"("h\"i")"},
      {Value::boolean(true), "true"},
      {Value::error(CellError::Div0), R"({"error":"#DIV/0!"})"},
      {Value::error(CellError::Calc), R"({"error":"#CALC!"})"},
      {Value::from_array(std::move(array)), R"([[1.0,"x"],[false,null]])"},
  });
}

// --- sheet.read

TEST_F(InspectTest, ReadEmptySheetAndUsedRange) {
  // With nothing to read the answer has no `sheet` key, just a null range and no rows.
  EXPECT_EQ(run("sheet.read").dump(), R"({"range":null,"values":[]})");
  set("B2", "1");
  set("C3", "x");
  // The used range spans both filled cells, B2:C3, and the two empty corners are given as null so
  // that each row has the same length.
  EXPECT_EQ(run("sheet.read").dump(), R"({"range":"B2:C3","sheet":"Sheet1","values":[[1.0,null],[null,"x"]]})");
}

TEST_F(InspectTest, ReadClipsWholeColumnsAndRows) {
  // An empty sheet has nothing to read in whole columns: an empty answer,
  // not a refusal for size.
  EXPECT_EQ(run("sheet.read", {{"range", "A:C"}}).dump(), R"({"range":null,"values":[]})");
  EXPECT_EQ(run("sheet.read", {{"range", "1:3"}}).dump(), R"({"range":null,"values":[]})");
  set("B2", "1");
  set("D4", "2");
  const auto f = [&](const auto& range) { return run("sheet.read", {{"range", range}})["range"]; };
  // The used range is B2:D4. Whole columns and rows are cut down to it: A:B becomes B2:B4 and 1:3
  // becomes B2:D3. F:G lies outside it and leaves just its first cell, F1. A plain range such as
  // A1:B2 is kept as asked, and of several areas the first is read.
  expect_results<std::string_view, std::string_view>(f, {
      {"A:B", "B2:B4"}, {"F:G", "F1"}, {"1:3", "B2:D3"}, {"A1:B2,D4", "A1:B2"}, {"Sheet1!C3:C4", "C3:C4"},
  });
  // A range of another JSON type counts as absent: the used range.
  EXPECT_EQ(run("sheet.read", {{"range", 5}})["range"], "B2:D4");
}

TEST_F(InspectTest, ReadRefusesMoreThanAMillionCells) {
  // 10 columns by 100,000 rows is exactly 1,000,000 cells, the most allowed; one more row is
  // refused. The sheet is empty, yet the answer has all its rows, because a plain range is not cut
  // to the used range.
  const JsonValue ok = run("sheet.read", {{"range", "A1:J100000"}});
  EXPECT_EQ(ok["values"].size(), 100000u);
  EXPECT_EQ(ok["values"][99999].size(), 10u);
  const std::string tail = "range larger than 1,000,000 cells; read it in parts";
  EXPECT_EQ(fails("sheet.read", {{"range", "A1:J100001"}}), "invalid parameters for `sheet.read`: " + tail);
  set("A1", "1");  // a used sheet: the whole sheet is clipped to A1
  EXPECT_EQ(run("sheet.read", {{"range", "A1:XFD1048576"}})["range"], "A1");
  // One row and one column short of the whole sheet, so it counts as a plain range, is not cut
  // down, and is refused for its size.
  EXPECT_EQ(fails("sheet.read", {{"range", "A1:XFC1048575"}}), "invalid parameters for `sheet.read`: " + tail);
}

// The texts of an answer are bounded too: one long text shared by many
// cells (a shared string of a file) is refused past 256 MB, not copied
// into the answer once per cell without end.
TEST_F(InspectTest, ReadRefusesMoreThanItsTextBound) {
  // Each text is 4 MB long. The 70 rows make 280 MB, over the bound, while the 60 rows read at the
  // end make 240 MB and pass.
  const Value long_text = Value::text(std::string(std::size_t(4) << 20, 'x'));
  Sheet& sheet = *window().workbook_mut().sheet_mut(0);
  for (uint32_t r = 0; r < 70; ++r) sheet.put_value(r, 0, long_text);
  const std::string refused = "invalid parameters for `sheet.read`: range holds more than 256 MB of text; read it in parts";
  EXPECT_EQ(fails("sheet.read", JsonValue::object()), refused);
  // The formatted read builds its texts in another way and has to keep the same bound.
  EXPECT_EQ(fails("sheet.read", {{"formatted", true}}), refused);
  const JsonValue part = run("sheet.read", {{"range", "A1:A60"}});
  ASSERT_EQ(part["values"].size(), 60u);
  EXPECT_EQ(part["values"][59][0].get<std::string>().size(), std::size_t(4) << 20);
}

TEST_F(InspectTest, ReadParameterErrorsPassThrough) {
  // A text that is not a range is refused, unlike a value of another type, which counts as absent.
  // A sheet can be given by name or by number, and each has its own message.
  EXPECT_EQ(fails("sheet.read", {{"range", "A1:"}}), "invalid parameters for `range`: not a range: `A1:`");
  EXPECT_EQ(fails("sheet.read", {{"sheet", "Nope"}}), "invalid parameters for `sheet`: no sheet named `Nope`");
  EXPECT_EQ(fails("sheet.read", {{"sheet", 3}}), "invalid parameters for `sheet`: no such sheet");
}

TEST_F(InspectTest, ReadFormulasAndFormattedTexts) {
  set("A1", "5");
  set("B1", "=A1+1");
  set("C1", "#DIV/0!");
  set("D1", "TRUE");
  set("E1", "={1;2;3}");
  struct Case {
    JsonValue params;
    std::string_view row;
  };
  // Each case adds flags to the same read of A1:E1. With `formulas`, cells that hold a formula
  // give its text and the others keep their typed value. The text "true" is not a boolean and
  // counts as absent. With `formatted`, values become the shown texts, and with both flags a
  // formula wins over its shown value.
  const Case cases[] = {
      {{}, R"([5.0,6.0,{"error":"#DIV/0!"},true,1.0])"},
      {{{"formulas", true}}, R"([5.0,"=A1+1",{"error":"#DIV/0!"},true,"={1;2;3}"])"},
      {{{"formulas", "true"}}, R"([5.0,6.0,{"error":"#DIV/0!"},true,1.0])"},
      {{{"formatted", true}}, R"(["5","6","#DIV/0!","TRUE","1"])"},
      {{{"formatted", true}, {"formulas", true}}, R"(["5","=A1+1","#DIV/0!","TRUE","={1;2;3}"])"},
  };
  for (const Case& c : cases) {
    JsonValue params = c.params.is_null() ? JsonValue::object() : c.params;
    params["range"] = "A1:E1";
    EXPECT_EQ(run("sheet.read", params)["values"][0].dump(), c.row) << c.params.dump();
  }
  // Spilled values read as values.
  EXPECT_EQ(run("sheet.read", {{"range", "E2:E3"}})["values"].dump(), "[[2.0],[3.0]]");
  // A sheet showing formulas gives them in the formatted read.
  sheet_mut().show_formulas = true;
  EXPECT_EQ(run("sheet.read", {{"range", "A1:B1"}, {"formatted", true}})["values"].dump(), R"([["5","=A1+1"]])");
}

TEST_F(InspectTest, HiddenFormulasStayHiddenOnProtectedSheets) {
  set("A1", "5");
  set("B1", "=A1+1");
  set("C1", "={7;8}");
  hide_formula("B1");
  hide_formula("C1");
  // Showing formulas is switched on to prove that protection is stronger than the sheet's own
  // setting.
  sheet_mut().show_formulas = true;
  // The formulas were asked for, yet the values come back: 6 for B1, 7 and the spilled 8 for
  // column C. B2 is empty and gives null here, and an empty text in the formatted read below.
  EXPECT_EQ(run("sheet.read", {{"range", "B1:C2"}, {"formulas", true}})["values"].dump(), "[[6.0,7.0],[null,8.0]]");
  EXPECT_EQ(run("sheet.read", {{"range", "B1:C2"}, {"formatted", true}})["values"].dump(),
            R"([["6","7"],["","8"]])");
  const JsonValue cell = run("cell.get", {{"cell", "B1"}});
  EXPECT_TRUE(cell["formula"].is_null());
  // The input would normally be the formula, so it has to fall back to the value's text as well.
  EXPECT_EQ(cell["input"], "6");
  EXPECT_EQ(cell["text"], "6");
  // Searching the whole answer catches the formula under any key, including ones added later.
  EXPECT_EQ(cell.dump().find("A1+1"), std::string::npos);
  // Without protection the formula shows again.
  sheet_mut().protection.reset();
  EXPECT_EQ(run("cell.get", {{"cell", "B1"}})["formula"], "=A1+1");
  EXPECT_EQ(run("cell.get", {{"cell", "B1"}})["input"], "=A1+1");
}

// --- cell.get

TEST_F(InspectTest, GetEmptyCellHasEveryKey) {
  const JsonValue cell = run("cell.get", {{"cell", "C7"}});
  JsonValue style = style_to_json(Style{});
  // Comparing the whole object requires each key to be present with null or an empty text, so a
  // script can read them without testing for them first.
  JsonValue expected = {{"cell", "C7"},      {"comment", nullptr}, {"formula", nullptr}, {"hyperlink", nullptr},
                        {"input", ""},       {"merge", nullptr},   {"picture", nullptr}, {"spill", nullptr},
                        {"spilledFrom", nullptr}, {"style", style}, {"text", ""},         {"type", "empty"},
                        {"value", nullptr}};
  EXPECT_EQ(cell, expected);
  EXPECT_EQ(style["font"]["size"].dump(), "11.0");
  EXPECT_EQ(style["num_fmt"], "General");
  EXPECT_EQ(style["font"]["color"], "Auto");
  // Without `cell`: the active cell.
  EXPECT_EQ(run("cell.get")["cell"], "A1");
}

TEST_F(InspectTest, GetReportsSpillsMergesNotesLinksAndPictures) {
  set("A1", "={1;2;3}");
  const JsonValue anchor = run("cell.get", {{"cell", "A1"}});
  // The anchor reports the area it fills, while a cell inside that area reports the anchor
  // instead. A2 has the value 2 but no formula, since the formula belongs to A1.
  EXPECT_EQ(anchor["spill"], "A1:A3");
  EXPECT_TRUE(anchor["spilledFrom"].is_null());
  EXPECT_EQ(anchor["formula"], "={1;2;3}");
  const JsonValue inner = run("cell.get", {{"cell", "A2"}});
  EXPECT_TRUE(inner["spill"].is_null());
  EXPECT_EQ(inner["spilledFrom"], "A1");
  EXPECT_EQ(inner["value"], 2.0);
  EXPECT_TRUE(inner["formula"].is_null());

  Sheet& s = sheet_mut();
  s.merges.push_back(*parse_range_ref("C1:D2"));
  // Row 1 and column 3 count from zero, so the note and the link sit in D2: inside the merge C1:D2
  // but not in its first cell. The query must report what D2 itself holds together with the whole
  // merged range.
  s.comments[CellRef{1, 3}] = Comment{"Ann", "look", {{"Bob", "ok"}}, true, false, false, {}};
  s.hyperlinks[CellRef{1, 3}] = Hyperlink{"https://example.org", std::nullopt, true};
  s.tab_color = Color::from_theme(4, -250);
  const JsonValue merged = run("cell.get", {{"cell", "D2"}});
  EXPECT_EQ(merged["merge"], "C1:D2");
  // Each reply is a pair of author and text, in that order.
  EXPECT_EQ(merged["comment"].dump(),
            R"({"author":"Ann","replies":[["Bob","ok"]],"resolved":false,"text":"look","threaded":true,)"
            R"("visible":false})");
  EXPECT_EQ(merged["hyperlink"].dump(), R"({"external":true,"target":"https://example.org","tooltip":null})");

  auto pic = std::make_shared<CellPicture>(CellPicture{{1, 2, 3, 4}, "image/png", "a dot"});
  sheet_mut().place_picture(5, 1, pic);
  const JsonValue picture = run("cell.get", {{"cell", "B6"}});
  EXPECT_EQ(picture["type"], "picture");
  EXPECT_EQ(picture["input"], "");
  // The picture is described by its type, its alternative text and its size; its four bytes are
  // counted, not included.
  EXPECT_EQ(picture["picture"].dump(), R"({"alt":"a dot","bytes":4,"mime":"image/png"})");
}

TEST_F(InspectTest, GetNamesItsSheet) {
  two_sheets("Sheet2");
  sheet_mut(1).put_value(2, 1, Value::number(42));
  // The second sheet can be named in three ways: by the `sheet` parameter, by a prefix on the
  // cell, or by its index counted from zero.
  EXPECT_EQ(run("cell.get", {{"cell", "B3"}, {"sheet", "Sheet2"}})["value"], 42.0);
  EXPECT_EQ(run("cell.get", {{"cell", "Sheet2!B3"}})["value"], 42.0);
  EXPECT_EQ(run("cell.get", {{"cell", "B3"}, {"sheet", 1}})["value"], 42.0);
  // A prefix and a parameter that disagree are refused, so neither wins silently over the other.
  EXPECT_EQ(fails("cell.get", {{"cell", "Sheet2!B3"}, {"sheet", "Sheet1"}}),
            "invalid parameters for `cell`: `Sheet2!B3` for `cell` names a sheet other than the one this command "
            "works on");
  EXPECT_EQ(fails("cell.get", {{"cell", "B"}}), "invalid parameters for `cell`: invalid cell reference `B` for `cell`");
}

// --- document.inspect

TEST_F(InspectTest, InspectNewWorkbook) {
  const JsonValue doc = run("document.inspect");
  // The whole answer is compared, so this is also the list of keys that scripts can count on for a
  // workbook with nothing in it.
  const JsonValue expected = JsonValue::parse(R"({
    "activeCell": "A1", "activeSheet": 0, "calcMode": "Automatic", "dirty": false, "mode": "Ready",
    "names": [], "path": null, "redo": [], "selection": "A1", "theme": "Corallo", "title": "Book1", "undo": [],
    "sheets": [{"autofilter": null, "cells": 0, "charts": [], "comments": 0, "conditionalFormats": 0,
                "freeze": null, "images": 0, "merges": [], "name": "Sheet1", "protected": false, "shapes": 0,
                "tabColor": null, "tables": [], "usedRange": null, "validations": 0, "visibility": "Visible",
                "zoom": 100}]})");
  EXPECT_EQ(doc, expected);
  // Keys in byte order.
  const std::string text = doc.dump();
  EXPECT_LT(text.find("activeCell"), text.find("activeSheet"));
  EXPECT_LT(text.find("activeSheet"), text.find("calcMode"));
  EXPECT_LT(text.find("conditionalFormats"), text.find("freeze"));
  // A freeze of no rows and no columns freezes nothing.
  sheet_mut().freeze = std::pair<uint32_t, uint32_t>{0, 0};
  EXPECT_TRUE(run("document.inspect")["sheets"][0]["freeze"].is_null());
}

TEST_F(InspectTest, InspectDirtyStateAndHistoryLimit) {
  set("A1", "1");
  EXPECT_EQ(run("document.inspect")["dirty"], true);
  // The window is dirty while its workbook is not the saved one, so recording the current workbook
  // is enough to make it clean.
  window().saved_workbook = window().workbook;  // what a save records
  EXPECT_EQ(run("document.inspect")["dirty"], false);
  // Together with the first edit and the marked one this makes 1 + 24 + 1 = 26 steps. The overview
  // stops at the 20 newest, while `history.list` gives all 26.
  for (int i = 0; i < 24; ++i) set("B1", std::to_string(i));
  run("test.markC");
  const JsonValue doc = run("document.inspect");
  ASSERT_EQ(doc["undo"].size(), 20u);
  EXPECT_EQ(doc["undo"][0], "Mark C");
  EXPECT_EQ(run("history.list")["undo"].size(), 26u);
  for (int i = 0; i < 22; ++i) run("edit.undo");
  const JsonValue back = run("document.inspect");
  EXPECT_EQ(back["redo"].size(), 20u);
  // This is index 19, the last of the 20 shown. The step undone most recently comes first, so
  // "Mark C", undone first of all 22, is beyond the limit and appears only at the end of the full
  // list.
  EXPECT_EQ(back["redo"][21 - 2], "Enter Cell");
  EXPECT_EQ(run("history.list")["redo"].size(), 22u);
  EXPECT_EQ(run("history.list")["redo"].back(), "Mark C");
}

TEST_F(InspectTest, InspectDescribesSheetsNamesAndObjects) {
  two_sheets("Data");
  Workbook& book = window().workbook_mut();
  // A name without a scope belongs to the whole workbook and gives null; the next one belongs to
  // the sheet at index 1. The formula is stored without its equals sign, which the answer adds.
  book.names.mut().push_back(DefinedName{"Rate", std::nullopt, "Sheet1!$A$1", "", false});
  book.names.mut().push_back(DefinedName{"Local", 1, "Data!$B$2", "", false});
  Sheet& s = sheet_mut();
  // The pair is frozen rows, then frozen columns. This sheet freezes one row and the second sheet
  // one column, so a swapped order would show.
  s.freeze = std::pair<uint32_t, uint32_t>{1, 0};
  s.tab_color = Color::from_rgb(0xFF0000);
  s.merges.push_back(*parse_range_ref("C1:D2"));
  s.protection = SheetProtection{};
  Chart chart;
  chart.id = 7;
  chart.kind = ChartType::LineMarkers;
  chart.anchor.cell = *parse_cell_ref("E2");
  Series series;
  // The trendlines are spread over two series on purpose: the answer gathers them into one list
  // for the chart, in series order, with the polynomial's order or the average's period in
  // brackets where there is one.
  series.trendlines.push_back(Trendline{TrendlineKind::polynomial(2)});
  series.trendlines.push_back(Trendline{TrendlineKind::of(TrendlineType::Power)});
  chart.series.push_back(series);
  chart.series.push_back(Series{});
  chart.series.back().trendlines.push_back(Trendline{TrendlineKind::moving_average(3)});
  s.charts.push_back(chart);
  Table table;
  table.name = "Sales";
  table.range = *parse_range_ref("A5:B9");
  table.style = "TableStyleMedium2";
  table.totals_row = true;
  table.columns = {TableColumn{"Region"}, TableColumn{"Amount"}};
  s.tables.push_back(table);
  sheet_mut(1).freeze = std::pair<uint32_t, uint32_t>{0, 1};
  sheet_mut(1).visibility = SheetVisibility::Hidden;
  window().selection = {*parse_range_ref("A1:B2"), RangeRef::single(*parse_cell_ref("D4"))};
  window().path = "/home/ann/reports/q3.final.xlsx";

  const JsonValue doc = run("document.inspect");
  EXPECT_EQ(doc["names"].dump(),
            R"([{"name":"Rate","refersTo":"=Sheet1!$A$1","scope":null},)"
            R"({"name":"Local","refersTo":"=Data!$B$2","scope":1}])");
  EXPECT_EQ(doc["selection"], "A1:B2,D4");
  // Just the last extension is dropped, so "q3.final.xlsx" keeps its inner dot. The path takes the
  // place of the title that the window was made with.
  EXPECT_EQ(doc["title"], "q3.final");
  EXPECT_EQ(doc["path"], "/home/ann/reports/q3.final.xlsx");
  const JsonValue& first = doc["sheets"][0];
  EXPECT_EQ(first["freeze"].dump(), "[1,0]");
  EXPECT_EQ(first["tabColor"], "#FF0000");
  EXPECT_EQ(first["merges"].dump(), R"(["C1:D2"])");
  EXPECT_EQ(first["protected"], true);
  // The raw strings need the extra `j` because the text holds a bracket followed by a quote, as in
  // Polynomial(2)", which would end a plain raw string there.
  EXPECT_EQ(first["charts"].dump(),
            R"j([{"at":"E2","id":7,"kind":"LineMarkers","series":2,"title":null,)j"
            R"j("trendlines":["Polynomial(2)","Power","MovingAverage(3)"]}])j");
  EXPECT_EQ(first["tables"].dump(),
            R"([{"columns":["Region","Amount"],"name":"Sales","range":"A5:B9","style":"TableStyleMedium2",)"
            R"("totals":true}])");
  EXPECT_EQ(doc["sheets"][1]["freeze"].dump(), "[0,1]");
  // Hidden sheets are described like the others, so a script can find them.
  EXPECT_EQ(doc["sheets"][1]["visibility"], "Hidden");
}

TEST(InspectTitle, FileStem) {
  struct Case {
    std::optional<std::string> path;
    std::string_view title;
  };
  // Only the last dot splits off an extension. Without a path, or with a path that ends in a slash
  // and so has no file name, the window's own title is used. The byte FF is not valid UTF-8 and is
  // replaced by the replacement character, whose bytes are EF BF BD, so the title can be written
  // as JSON.
  const Case cases[] = {
      {std::nullopt, "Book3"},
      {"/tmp/a.tar.gz", "a.tar"},
      {"/tmp/report", "report"},
      {"/tmp/", "Book3"},
      {"/tmp/bad\xFFname.xlsx", "bad\xEF\xBF\xBDname"},
  };
  for (const Case& c : cases) {
    WorkbookWindow w;
    w.title = "Book3";
    w.path = c.path;
    EXPECT_EQ(window_file_stem(w), c.title) << c.path.value_or("(none)");
  }
}

}  // namespace
}  // namespace tavix
