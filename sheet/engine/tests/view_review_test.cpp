// The View and Review tabs' commands, run through `execute_command`:
// frozen panes, switches and zoom; protection (and how every family of
// changing commands honours it); allow-edit ranges; comment browsing and
// the comment commands; the accessibility check and the statistics.
#include <gtest/gtest.h>

#include "sheet/engine/cmd/view_review.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

// Drives view and review commands by their string ids through the fixture's `run` and `error_of`,
// then checks both the JSON answer and the state left in the window. Much of the setup, such as
// extra sheets, comment records or an older stored password, is written straight into the model
// instead. Steps within a test build on each other: panes, protection, unlocked ranges and the
// undo history carry over from call to call, so reordering lines changes what later checks mean.
// Refusals are often paired with a comparison of the workbook before and after.
class ViewReviewTest : public EditFixture {
protected:
  // The parse result is dereferenced directly, so callers must pass valid single-cell addresses.
  CellRef c(std::string_view a1) { return *parse_cell_ref(a1); }
  // Writes the record straight into the comment map, with no command involved. An existing record
  // at the address is replaced, which one test uses to turn a note into a threaded comment.
  void put_comment(std::string_view a1, bool threaded, std::size_t sheet_index = 0) {
    Comment record;
    record.text = "t";
    record.threaded = threaded;
    sheet_mut(sheet_index).comments[c(a1)] = record;
  }
  // The new sheet goes last, so the first call makes index 1 and the second index 2; the tests
  // address the sheets by those numbers.
  void add_sheet(std::string name) {
    Workbook& wb = window().workbook_mut();
    wb.sheets.push_back(Shared<Sheet>::make(std::move(name)));
  }
};

// --- view

TEST_F(ViewReviewTest, FreezePanesAtACellAndAsAToggle) {
  struct Case {
    const char* cell;
    JsonValue want;
  };
  // The answer counts the rows above and the columns left of the cell, which equals its zero-based
  // position: A5 has four rows above it and none to its left, giving [4, 0]. The last case is the
  // bottom right corner of the grid.
  const Case cases[] = {
      {"B2", JsonValue::array({1, 1})},
      {"A5", JsonValue::array({4, 0})},
      {"C1", JsonValue::array({0, 2})},
      {"XFD1048576", JsonValue::array({1048575, 16383})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cell);
    // Clears the panes of the previous case, so a passing answer cannot be left over from it.
    run("view.unfreezePanes");
    EXPECT_EQ(run("view.freezePanes", {{"cell", k.cell}}), (JsonValue{{"freeze", k.want}}));
  }
  // Refreezing at another cell moves the panes; A1 unfreezes.
  run("view.freezeTopRow");
  EXPECT_EQ(run("view.freezePanes", {{"cell", "C3"}}), (JsonValue{{"freeze", JsonValue::array({2, 2})}}));
  EXPECT_EQ(run("view.freezePanes", {{"cell", "A1"}}), (JsonValue{{"freeze", nullptr}}));
  // Without `cell`: the active cell on an unfrozen sheet, a toggle on a
  // frozen one whatever the active cell.
  select("D10", "D10");
  // D10 has nine rows above it and three columns to its left. The next call finds these panes and
  // removes them.
  EXPECT_EQ(run("view.freezePanes"), (JsonValue{{"freeze", JsonValue::array({9, 3})}}));
  EXPECT_EQ(run("view.freezePanes"), (JsonValue{{"freeze", nullptr}}));
  EXPECT_FALSE(sheet().freeze);
  EXPECT_EQ(run("view.freezeFirstColumn"), (JsonValue{{"freeze", JsonValue::array({0, 1})}}));
  // A bad cell changes nothing.
  const WorkbookRef before = window().workbook;
  // The refused call must leave no undo step either, or the undo below would take back something
  // other than the first-column freeze.
  EXPECT_NE(error_of("view.freezePanes", {{"cell", "Sheet9!B2"}}), "");
  EXPECT_EQ(window().workbook, before);
  // Undo brings the earlier panes back.
  run("edit.undo");
  EXPECT_FALSE(sheet().freeze);
}

// A switch takes the given state when `on` is a JSON boolean and flips otherwise. Gridlines start
// shown, so the string flips them off; the explicit false after it keeps them off, where a flip
// would show them again.
TEST_F(ViewReviewTest, DisplaySwitchesToggleUnlessGivenABoolean) {
  EXPECT_EQ(run("view.gridlines", {{"on", "yes"}}), (JsonValue{{"on", false}})) << "a string counts as absent";
  EXPECT_FALSE(sheet().show_gridlines);
  EXPECT_EQ(run("view.gridlines", {{"on", false}}), (JsonValue{{"on", false}}));
  EXPECT_EQ(run("view.headings"), (JsonValue{{"on", false}}));
  EXPECT_EQ(run("view.showZeros", {{"on", true}}), (JsonValue{{"on", true}}));
  // Right-to-left starts off, unlike gridlines and headings, so its first flip answers true.
  EXPECT_EQ(run("view.rightToLeft"), (JsonValue{{"on", true}}));
  EXPECT_TRUE(sheet().right_to_left);
  EXPECT_TRUE(window().is_dirty()) << "the switches are edits of the document";
}

// Values are kept between 10 and 400, and fractions are cut off, not rounded: 150.9 gives 150,
// while -3 is raised to 10 and 1000 lowered to 400.
TEST_F(ViewReviewTest, ZoomClampsTruncatesAndKeepsACleanWindowClean) {
  struct Case {
    JsonValue percent;
    int want;
  };
  const Case cases[] = {{5, 10}, {1000, 400}, {99.99, 99}, {150.9, 150}, {-3, 10}};
  // Without a clean start, the later check that zooming leaves the window clean would prove
  // nothing.
  ASSERT_FALSE(window().is_dirty());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.percent.dump());
    EXPECT_EQ(run("view.zoom", {{"percent", k.percent}}), (JsonValue{{"zoom", k.want}}));
    EXPECT_EQ(sheet().zoom, k.want);
  }
  EXPECT_FALSE(window().is_dirty());
  // A number written as a string is not converted; it counts as an absent parameter.
  EXPECT_EQ(error_of("view.zoom", {{"percent", "120"}}), "invalid parameters for `view.zoom`: missing `percent`");
  EXPECT_EQ(run("view.zoom100"), (JsonValue{{"zoom", 100}}));
  // A zoom is undone like other recorded steps.
  run("edit.undo");
  // The loop ended at 10, the clamped value of -3, so undoing `view.zoom100` returns there.
  EXPECT_NE(sheet().zoom, 100);
  // A window with unsaved changes keeps them.
  type("A1", "1");
  // Zooming must not clear the unsaved mark that typing has just set.
  run("view.zoom", {{"percent", 80}});
  EXPECT_TRUE(window().is_dirty());
}

// The zoom is the smaller of the two ratios of view to selection, cut to a whole percent. In the
// first case the width gives 1200 / 600 = 200 percent and the height about 205.9, so the width
// decides.
TEST_F(ViewReviewTest, ZoomToSelectionFitsTheLastRange) {
  // Ten columns of 60 by 17 rows of 20: 600 × 340 in a view of 1200 × 700.
  Sheet& s = sheet_mut();
  s.default_col_width = 60;
  s.default_row_height = 20;
  select("A1:J17");
  EXPECT_EQ(run("view.zoomToSelection"), (JsonValue{{"zoom", 200}}));
  select("B2:K18");
  // Only the width is given, so the height stays at 700, and 900 / 600 = 150 percent is the
  // smaller ratio.
  EXPECT_EQ(run("view.zoomToSelection", {{"viewWidth", 900}}), (JsonValue{{"zoom", 150}}));
  // Now the height decides: 100 / 340 is 29.4 percent, cut to 29.
  EXPECT_EQ(run("view.zoomToSelection", {{"viewWidth", 4000}, {"viewHeight", 100}}), (JsonValue{{"zoom", 29}}));
  // Hidden columns are 0 wide: the height and the upper limit decide.
  for (uint32_t col = 0; col < 3; ++col) sheet_mut().cols[col].hidden = true;
  // One row of 20 in a height of 700 would give 3500 percent, so the cap of 400 applies. The
  // string passed as `viewWidth` does not make the command fail.
  select("A1:C1");
  EXPECT_EQ(run("view.zoomToSelection", {{"viewWidth", "wide"}}), (JsonValue{{"zoom", 400}}));
}

// A freshly made engine state has no workbook open. The formula bar flag lives outside the
// workbook and starts on, so it can still flip, while the gridlines switch has no sheet to act on
// and fails.
TEST_F(ViewReviewTest, FormulaBarNeedsNoWorkbook) {
  EngineState bare;
  EXPECT_EQ(execute_command(bare, "view.formulaBar", JsonValue::object()), (JsonValue{{"on", false}}));
  EXPECT_EQ(execute_command(bare, "view.formulaBar", JsonValue::object()), (JsonValue{{"on", true}}));
  EXPECT_FALSE(execute_command(bare, "view.gridlines", JsonValue::object()));
}

// --- protection

TEST_F(ViewReviewTest, ProtectSheetFlagsAndPasswords) {
  EXPECT_EQ(run("review.protectSheet", {{"formatCells", true}, {"sort", "true"}, {"insertRows", 1}}), JsonValue());
  ASSERT_TRUE(sheet().protection);
  const SheetProtection& p = *sheet().protection;
  // The two select permissions are on although the call did not name them; the other flags need an
  // explicit true.
  EXPECT_TRUE(p.select_locked && p.select_unlocked && p.format_cells);
  EXPECT_FALSE(p.sort) << "only the JSON value true sets a flag";
  EXPECT_FALSE(p.insert_rows);
  EXPECT_FALSE(p.password);
  // Without a password it may be protected again: the flags are replaced.
  run("review.protectSheet", {{"password", ""}, {"deleteRows", true}});
  // The second call did not name `formatCells`, so that flag drops back to false instead of being
  // merged with the earlier set. An empty password counts as none.
  EXPECT_FALSE(sheet().protection->format_cells);
  EXPECT_TRUE(sheet().protection->delete_rows);
  run("review.unprotectSheet");
  EXPECT_FALSE(sheet().protection);
  EXPECT_EQ(run("review.unprotectSheet"), JsonValue()) << "unprotected: no password asked";

  run("review.protectSheet", {{"password", "s3cret"}});
  const auto& hash = sheet().protection->password->iterated_record();
  EXPECT_EQ(hash.algorithm, "SHA-512");
  // A SHA-512 digest has 64 bytes, which Base64 writes as 88 characters (22 groups of four).
  EXPECT_EQ(hash.hash.size(), 88u);
  EXPECT_EQ(hash.salt.size(), 24u);
  EXPECT_EQ(hash.spin_count, 100000u);
  // Protecting again would replace the flags, so once a password is set it is refused until the
  // sheet is unprotected.
  EXPECT_EQ(error_of("review.protectSheet"),
            "The sheet is protected with a password. Unprotect it first (Review \xE2\x80\xBA Unprotect Sheet).");
  // A missing password gets the same answer as a wrong one, and the comparison is case-sensitive.
  EXPECT_EQ(error_of("review.unprotectSheet"), "The password you supplied is not correct.");
  EXPECT_EQ(error_of("review.unprotectSheet", {{"password", "S3cret"}}), "The password you supplied is not correct.");
  EXPECT_TRUE(sheet().protection);
  run("review.unprotectSheet", {{"password", "s3cret"}});
  EXPECT_FALSE(sheet().protection);
  // The log never holds the password.
  for (const CommandLogEntry& e : state.command_log) EXPECT_FALSE(e.params.contains("password")) << e.id;
}

// Each call draws a fresh salt, so the same password gives different stored hashes, yet either
// record still verifies it.
TEST_F(ViewReviewTest, SameTwiceGivesTwoSalts) {
  auto a = make_password_hash("Sheet1", "pw");
  auto b = make_password_hash("Sheet1", "pw");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->iterated_record().salt, b->iterated_record().salt);
  EXPECT_NE(a->iterated_record().hash, b->iterated_record().hash);
  EXPECT_EQ(a->verify("pw"), true);
  // The trailing space is part of the password; the input is not trimmed before the check.
  EXPECT_EQ(b->verify("pw "), false);
}

// The first protection holds only the older check value, so unprotecting has to verify against
// that form.
TEST_F(ViewReviewTest, StoredOlderPasswordIsCheckedByItsOwnRule) {
  SheetProtection stored;
  stored.password_hash = legacy_sheet_password_check("old");
  sheet_mut().protection = stored;
  EXPECT_EQ(error_of("review.unprotectSheet", {{"password", "new"}}), "The password you supplied is not correct.");
  run("review.unprotectSheet", {{"password", "old"}});
  EXPECT_FALSE(sheet().protection);
  // With both forms only the salted hash counts.
  stored.password = PasswordHash::make("new").value();
  // The unprotect above removed the protection, so it is stored again, now with the older check of
  // "old" beside a salted hash of "new". If either form could open the sheet, "old" would be
  // accepted here.
  sheet_mut().protection = stored;
  EXPECT_EQ(error_of("review.unprotectSheet", {{"password", "old"}}), "The password you supplied is not correct.");
  run("review.unprotectSheet", {{"password", "new"}});
  EXPECT_NE(legacy_sheet_password_check(""), 0xcbf29ce484222325ull) << "not the published start value";
}

TEST_F(ViewReviewTest, ProtectWorkbookStructure) {
  // Without `on` the command flips the state, so two calls in a row protect and unprotect.
  EXPECT_EQ(run("review.protectWorkbook"), (JsonValue{{"on", true}}));
  EXPECT_EQ(run("review.protectWorkbook"), (JsonValue{{"on", false}})) << "no password was set";
  EXPECT_EQ(run("review.protectWorkbook", {{"password", "pw"}}), (JsonValue{{"on", true}}));
  ASSERT_TRUE(window().workbook->structure_password);
  const WorkbookRef before = window().workbook;
  EXPECT_EQ(run("review.protectWorkbook", {{"on", true}, {"password", "wrong"}}), (JsonValue{{"on", true}}));
  EXPECT_EQ(window().workbook, before) << "already on: no check, no edit";
  // With no `on` this call would switch the protection off, and that direction is the one that
  // checks the password.
  EXPECT_EQ(error_of("review.protectWorkbook", {{"password", "wrong"}}), "The password you supplied is not correct.");
  EXPECT_EQ(run("review.protectWorkbook", {{"on", false}, {"password", "pw"}}), (JsonValue{{"on", false}}));
  // Switching off also drops the stored password.
  EXPECT_FALSE(window().workbook->structure_password);
}

// Every family of changing commands meets the protection of the sheet: a
// refused command answers the message and leaves the workbook as it was.
TEST_F(ViewReviewTest, ProtectedSheetRefusesEveryKindOfChange) {
  // The contents give the commands something to change, such as unsorted numbers, a repeated 2 for
  // the duplicate removal and a comma for the split, so a refusal cannot be mistaken for a command
  // with nothing to do.
  type_cells({{"A1", "3"}, {"A2", "1"}, {"A3", "2"}, {"A4", "2"}, {"B1", "x,y"}});
  // D1 is unlocked while the sheet is still open; it is the exception checked at the end.
  run("home.lockCell", {{"range", "D1"}, {"on", false}});
  run("review.protectSheet");
  struct Case {
    const char* id;
    JsonValue params;
  };
  const Case cases[] = {
      {"cell.set", {{"cell", "C1"}, {"input", "1"}}},
      {"edit.clearContents", {{"range", "A1:A3"}}},
      {"edit.fillDown", {{"range", "A1:A3"}}},
      {"data.sortAscending", {{"range", "A1:A3"}}},
      {"data.textToColumns", {{"range", "B1"}, {"delimiters", JsonValue::array({","})}}},
      {"data.removeDuplicates", {{"range", "A1:A4"}}},
      {"home.insertRows", {{"rows", "2:2"}}},
      {"home.deleteColumns", {{"cols", "A:A"}}},
      {"home.bold", {{"range", "A1"}}},
      {"home.fillColor", {{"range", "A1"}, {"color", "#FF0000"}}},
      {"home.mergeCells", {{"range", "A1:B1"}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    // Taken anew for each case, so a change that slips through is reported under the command that
    // made it.
    const WorkbookRef before = window().workbook;
    const std::string error = error_of(k.id, k.params);
    EXPECT_NE(error.find("protected sheet"), std::string::npos) << error;
    EXPECT_EQ(window().workbook, before);
  }
  EXPECT_EQ(input("A1"), "3");
  // An unlocked cell stays writable, and unprotecting opens the sheet.
  type("D1", "free");
  run("review.unprotectSheet");
  type("C1", "ok");
  EXPECT_EQ(input("C1"), "ok");
}

// --- allow-edit ranges

TEST_F(ViewReviewTest, EditRangesAddListModifyDeleteUnlock) {
  // No `action` means list.
  EXPECT_EQ(run("review.allowEditRanges"), JsonValue::array());
  select("B2:C3");
  // Title and range are both left out: the title is generated and the range comes from the
  // selection. An entry without a password is reported as unlocked from the start.
  JsonValue list = run("review.allowEditRanges", {{"action", "add"}});
  EXPECT_EQ(list, (JsonValue::array({{{"title", "Range1"}, {"range", "B2:C3"}, {"password", false}, {"unlocked", true}}})));
  // Blanks around the title are trimmed before it is stored, and one entry may cover several
  // areas.
  run("review.allowEditRanges", {{"action", "add"}, {"title", " Budget "}, {"range", "E1:E4,G2"}, {"password", "pw"}});
  // Titles clash regardless of case, and the message repeats the spelling that was given.
  EXPECT_EQ(error_of("review.allowEditRanges", {{"action", "add"}, {"title", "BUDGET"}, {"range", "A1"}}),
            "invalid parameters for `review.allowEditRanges`: a range titled `BUDGET` already exists");
  list = run("review.allowEditRanges", {{"action", "list"}});
  ASSERT_EQ(list.size(), 2u);
  // `password` only tells whether one is set; the hash is not part of the answer.
  EXPECT_EQ(list[1], (JsonValue{{"title", "Budget"}, {"range", "E1:E4,G2"}, {"password", true}, {"unlocked", false}}));
  // Wrong and right passwords; unlocking twice keeps one pair.
  EXPECT_EQ(error_of("review.allowEditRanges", {{"action", "unlock"}, {"title", "budget"}, {"password", "x"}}),
            "The password you supplied is not correct.");
  run("review.allowEditRanges", {{"action", "unlock"}, {"title", "budget"}, {"password", "pw"}});
  list = run("review.allowEditRanges", {{"action", "unlock"}, {"title", "Budget"}, {"password", "pw"}});
  EXPECT_TRUE(list[1]["unlocked"]);
  // Unlocks are kept in the window, not in the workbook.
  EXPECT_EQ(window().unlocked_ranges.size(), 1u);
  // A new title forgets the unlock; the kept hash still opens it.
  list = run("review.allowEditRanges", {{"action", "modify"}, {"title", "budget"}, {"newTitle", "Costs"}});
  EXPECT_EQ(list[1]["title"], "Costs");
  EXPECT_FALSE(list[1]["unlocked"]);
  list = run("review.allowEditRanges", {{"action", "unlock"}, {"title", "costs"}, {"password", "pw"}});
  EXPECT_TRUE(list[1]["unlocked"]);
  // An empty password on modify removes the stored one, whereas leaving the parameter out, as in
  // the rename above, keeps it.
  list = run("review.allowEditRanges", {{"action", "modify"}, {"title", "costs"}, {"password", ""}});
  EXPECT_EQ(list[1]["password"], false);
  // Errors.
  struct Case {
    JsonValue params;
    const char* detail;
  };
  // Action names are matched exactly, though titles are not: `Add` is unknown, while `range1`
  // clashes with `Range1`.
  const Case cases[] = {
      {{{"action", "Add"}}, "unknown action `Add`"},
      {{{"action", "delete"}}, "missing `title`"},
      {{{"action", "delete"}, {"title", "nope"}}, "no range titled `nope`"},
      {{{"action", "modify"}, {"title", "costs"}, {"newTitle", "range1"}}, "a range titled `range1` already exists"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.detail);
    EXPECT_EQ(error_of("review.allowEditRanges", k.params),
              std::string("invalid parameters for `review.allowEditRanges`: ") + k.detail);
  }
  list = run("review.allowEditRanges", {{"action", "delete"}, {"title", "range1"}});
  ASSERT_EQ(list.size(), 1u);
  // With the first entry gone, Costs moves from index 1 to 0.
  EXPECT_EQ(list[0]["title"], "Costs");
}

TEST_F(ViewReviewTest, EditRangesOnAProtectedSheet) {
  // Both entries are made before the protection, since adding is refused afterwards.
  run("review.allowEditRanges", {{"action", "add"}, {"title", "Budget"}, {"range", "B2"}, {"password", "pw"}});
  run("review.allowEditRanges", {{"action", "add"}, {"title", "Open"}, {"range", "C2"}});
  run("review.protectSheet");
  EXPECT_EQ(error_of("review.allowEditRanges", {{"action", "add"}, {"range", "D1"}}),
            "Unprotect the sheet to change its edit ranges.");
  EXPECT_EQ(run("review.allowEditRanges").size(), 2u) << "listing works on a protected sheet";
  // A range without a password needs no unlock step, so C2 takes input on the protected sheet.
  type("C2", "open to all");
  EXPECT_NE(error_of("cell.set", {{"cell", "B2"}, {"input", "1"}}).find("Budget"), std::string::npos);
  // Unlocking works while the sheet stays protected, and after it the cell refused just above
  // accepts input.
  run("review.allowEditRanges", {{"action", "unlock"}, {"title", "Budget"}, {"password", "pw"}});
  type("B2", "1");
  EXPECT_EQ(input("B2"), "1");
  // Deleting and adding again starts locked.
  run("review.unprotectSheet");
  run("review.allowEditRanges", {{"action", "delete"}, {"title", "Budget"}});
  const JsonValue list =
      run("review.allowEditRanges", {{"action", "add"}, {"title", "Budget"}, {"range", "B2"}, {"password", "pw2"}});
  // Budget now stands after Open, hence index 1. The unlock made before the deletion must not pass
  // to the new entry of the same title, which has another password.
  EXPECT_FALSE(list[1]["unlocked"]);
  // Untitled entries take the first free number.
  sheet_mut().edit_ranges.clear();
  sheet_mut().edit_ranges.push_back(EditRange{.title = "range2", .ranges = {}, .password = {}, .security_descriptor = {}});
  run("review.allowEditRanges", {{"action", "add"}, {"range", "A1"}});
  const JsonValue titles = run("review.allowEditRanges", {{"action", "add"}, {"range", "A1"}});
  // The stored `range2` blocks number 2 despite its lower-case spelling, so the new entries become
  // Range1 and Range3.
  EXPECT_EQ(titles[1]["title"], "Range1");
  EXPECT_EQ(titles[2]["title"], "Range3");
}

// --- comments

TEST_F(ViewReviewTest, CommentBrowsingWrapsAndSkipsNotesAndHiddenSheets) {
  add_sheet("Sheet2");
  add_sheet("Hidden");
  put_comment("B2", true);
  put_comment("A5", true);
  put_comment("A3", false);  // a note: never visited
  put_comment("C1", true, 1);
  put_comment("A1", true, 2);
  sheet_mut(2).visibility = SheetVisibility::Hidden;
  // C2 holds no comment. The walk goes row by row, so C2 lies after B2 and the next stop is A5.
  select("C2", "C2");
  EXPECT_EQ(run("review.nextComment"), (JsonValue{{"sheet", "Sheet1"}, {"cell", "A5"}}));
  EXPECT_EQ(run("review.nextComment"), (JsonValue{{"sheet", "Sheet2"}, {"cell", "C1"}}));
  // Moving to a comment on another sheet also activates that sheet.
  EXPECT_EQ(window().workbook->active_sheet, 1u);
  EXPECT_EQ(run("review.nextComment"), (JsonValue{{"sheet", "Sheet1"}, {"cell", "B2"}})) << "wraps to the first";
  EXPECT_EQ(run("review.previousComment"), (JsonValue{{"sheet", "Sheet2"}, {"cell", "C1"}})) << "wraps to the last";
  EXPECT_EQ(run("review.previousComment"), (JsonValue{{"sheet", "Sheet1"}, {"cell", "A5"}}));
  EXPECT_EQ(selection_text(), "A5");
  // A merged comment cell selects its area.
  sheet_mut().merges.push_back(*parse_range_ref("B2:C3"));
  // The answer still names the single cell B2; only the selection grows to the merged area.
  EXPECT_EQ(run("review.previousComment"), (JsonValue{{"sheet", "Sheet1"}, {"cell", "B2"}}));
  EXPECT_EQ(selection_text(), "B2:C3");
  // Browsing moves the selection but must not record an undo step under its label. The first half
  // guards `back()` against an empty history.
  EXPECT_TRUE(window().undo.empty() || window().undo.back().label != "Previous Comment");
}

TEST_F(ViewReviewTest, OnlyCommentItselfIsSelectedAgainAndNotesAloneAreUnavailable) {
  put_comment("B2", false);
  EXPECT_NE(error_of("review.nextComment").find("there are no comments in this workbook"), std::string::npos);
  // Overwrites the note at the same address, leaving one thread as the only stop.
  put_comment("B2", true);
  select("B2", "B2");
  EXPECT_EQ(run("review.nextComment"), (JsonValue{{"sheet", "Sheet1"}, {"cell", "B2"}}));
  EXPECT_EQ(run("review.showComments"), (JsonValue{{"on", true}}));
  EXPECT_EQ(run("review.showComments"), (JsonValue{{"on", false}}));
  EXPECT_EQ(run("review.showAllNotes", {{"on", true}}), (JsonValue{{"on", true}}));
}

TEST_F(ViewReviewTest, ConvertNotesToComments) {
  const std::size_t steps = window().undo.size();
  EXPECT_EQ(run("review.convertToComments"), (JsonValue{{"converted", 0}}));
  EXPECT_EQ(window().undo.size(), steps) << "no edit, no undo step";
  add_sheet("Hidden");
  sheet_mut(1).visibility = SheetVisibility::Hidden;
  for (const char* a1 : {"A1", "B1", "C1"}) put_comment(a1, false, 1);
  // One note is marked visible, to check that converting it clears the flag.
  sheet_mut(1).comments[c("A1")].visible = true;
  put_comment("D4", true);
  // Unlike browsing, the conversion reaches hidden sheets. D4 is threaded already, so the count is
  // 3, not 4.
  EXPECT_EQ(run("review.convertToComments"), (JsonValue{{"converted", 3}}));
  for (const auto& [cell, comment] : sheet(1).comments) {
    EXPECT_TRUE(comment.threaded);
    EXPECT_FALSE(comment.visible);
  }
  run("edit.undo");
  EXPECT_FALSE(sheet(1).comments.at(c("A1")).threaded);
}

TEST_F(ViewReviewTest, CommentCommands) {
  add_sheet("Sheet2");
  run("review.newComment", {{"cell", "B2"}, {"text", "first"}});
  run("review.replyComment", {{"cell", "B2"}, {"text", "answer"}, {"author", "Bea"}});
  EXPECT_EQ(error_of("review.replyComment", {{"cell", "C9"}, {"text", "x"}}), "There's no comment in this cell.");
  const Comment& thread = sheet().comments.at(c("B2"));
  ASSERT_EQ(thread.replies.size(), 1u);
  // The pair holds the author first, then the text.
  EXPECT_EQ(thread.replies[0], (std::pair<std::string, std::string>{"Bea", "answer"}));
  run("review.resolveComment", {{"cell", "B2"}, {"resolved", "no"}});
  EXPECT_TRUE(sheet().comments.at(c("B2")).resolved) << "a non-boolean resolves";
  // The JSON value false reopens the thread, where the string "no" above did not.
  run("review.resolveComment", {{"cell", "B2"}, {"resolved", false}});
  EXPECT_FALSE(sheet().comments.at(c("B2")).resolved);
  // Notes show and hide; an empty cell is no error.
  run("review.newNote", {{"cell", "Sheet2!C3"}, {"text", "n"}});
  EXPECT_TRUE(sheet(1).comments.contains(c("C3"))) << "the cell's sheet decides";
  // Without a state given the flag flips, so the same call shows the note and then hides it.
  run("review.showNote", {{"cell", "Sheet2!C3"}});
  EXPECT_TRUE(sheet(1).comments.at(c("C3")).visible);
  run("review.showNote", {{"cell", "Sheet2!C3"}});
  EXPECT_FALSE(sheet(1).comments.at(c("C3")).visible);
  EXPECT_EQ(run("review.showNote", {{"cell", "H8"}}), JsonValue());
  // Both parameters name a sheet and they disagree, which is refused.
  EXPECT_NE(error_of("review.showNote", {{"sheet", "Sheet1"}, {"cell", "Sheet2!C3"}}), "");
  // Deleting over a selection of two ranges keeps the rest.
  for (const char* a1 : {"A1", "D4", "F6"}) run("review.newNote", {{"cell", a1}});
  run("selection.set", {{"range", "A1:B2,D4"}});
  run("review.deleteComment");
  // A1 and D4 are notes and B2 is the thread from the start of the test, so the deletion takes
  // both kinds. F6 lies outside the two ranges.
  EXPECT_EQ(sheet().comments.size(), 1u);
  EXPECT_TRUE(sheet().comments.contains(c("F6")));
  run("edit.undo");
  // One undo brings the three records back together.
  EXPECT_EQ(sheet().comments.size(), 4u);
}

// --- inspection

TEST_F(ViewReviewTest, AccessibilityIssuesInOrder) {
  EXPECT_EQ(run("review.checkAccessibility"),
            JsonValue::array({{{"sheet", "Sheet1"}, {"issue", "Default sheet name"}}}));
  run("sheet.rename", {{"name", "Sales"}});
  EXPECT_EQ(run("review.checkAccessibility"), JsonValue::array());
  add_sheet("Sheet2");
  // These names probe the rule for default names, which goes by the exact prefix `Sheet`: `Sheets`
  // and `Sheet 2x` are reported, while `sheet`, `SHEET1` and `Foglio1` are not.
  for (const char* name : {"Sheets", "Sheet 2x", "sheet", "SHEET1", "Foglio1"}) add_sheet(name);
  Sheet& s = sheet_mut(1);
  for (uint32_t id : {3u, 7u}) s.images.push_back(Image{.id = id});
  // A single blank counts as alternative text, so Picture 9 does not appear in the expected list.
  s.images.push_back(Image{.id = 9, .alt = " "});
  s.merges = {*parse_range_ref("A1:B1"), *parse_range_ref("C3:C4")};
  // Hiding the sheet does not spare it; its issues are still expected.
  sheet_mut(1).visibility = SheetVisibility::Hidden;
  const JsonValue got = run("review.checkAccessibility");
  // Issues come sheet by sheet, and within a sheet pictures come first, then merged areas, then
  // the name. Each picture gets its own entry, but the two merged areas share one with a count.
  const JsonValue want = JsonValue::array({
      {{"sheet", "Sheet2"}, {"issue", "Missing alternative text"}, {"object", "Picture 3"}},
      {{"sheet", "Sheet2"}, {"issue", "Missing alternative text"}, {"object", "Picture 7"}},
      {{"sheet", "Sheet2"}, {"issue", "Merged cells"}, {"count", 2}},
      {{"sheet", "Sheet2"}, {"issue", "Default sheet name"}},
      {{"sheet", "Sheets"}, {"issue", "Default sheet name"}},
      {{"sheet", "Sheet 2x"}, {"issue", "Default sheet name"}},
  });
  EXPECT_EQ(got, want);
}

TEST_F(ViewReviewTest, WorkbookStatistics) {
  JsonValue got = run("review.workbookStatistics");
  // An empty sheet has no last cell, so the answer is null, not A1.
  EXPECT_EQ(got["sheet"]["endOfSheet"], nullptr);
  EXPECT_EQ(got["sheet"]["cellsWithData"], 0);
  type("B2", "=1+1");
  type("C3", "x");
  run("home.bold", {{"range", "E5"}});  // a style alone
  run("review.newNote", {{"cell", "A1"}});
  run("review.newNote", {{"cell", "A2"}});
  run("review.newComment", {{"cell", "A3"}});
  add_sheet("Hidden");
  sheet_mut(1).visibility = SheetVisibility::Hidden;
  sheet_mut(1).set_cell(0, 0, Cell::from_value(Value::number(1)));
  got = run("review.workbookStatistics");
  // E5 carries only a style: it moves the end of the sheet but is not among the two cells with
  // data, B2 and C3. The comment count joins two notes and one thread.
  EXPECT_EQ(got["sheet"], (JsonValue{{"name", "Sheet1"},
                                     {"endOfSheet", "E5"},
                                     {"cellsWithData", 2},
                                     {"tables", 0},
                                     {"formulas", 1},
                                     {"charts", 0},
                                     {"comments", 3}}));
  // The hidden sheet is included here, hence two sheets.
  EXPECT_EQ(got["workbook"],
            (JsonValue{{"sheets", 2}, {"cellsWithData", 4}, {"tables", 0}, {"charts", 0}, {"names", 0}}));
}

}  // namespace
}  // namespace tavix
