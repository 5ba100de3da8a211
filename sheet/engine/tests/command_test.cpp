/*
 * Checks how commands are found, offered, refused and logged. Commands live in one shared table,
 * and looking one up by id gives a pointer to its record, so several tests compare addresses and
 * not just contents. Each record carries a check that answers with the reason it cannot run, or
 * with nothing when it can; the availability tests call such checks directly while windows are
 * opened and closed. The helpers for log redaction, nesting and undo labels need no engine state
 * and are tested on plain values.
 */
#include "sheet/engine/command.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "sheet/engine/engine_state.h"
#include "sheet/engine/tests/expect_each.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

// A handler that succeeds with a null answer, for records that are registered but never run.
CommandResult answer_null(EngineState&, const JsonValue&) { return JsonValue(); }

TEST(CommandErrors, TextsOfTheSharedKinds) {
  EXPECT_EQ(unknown_command_error("xx.yy"), "unknown command `xx.yy`");
  EXPECT_EQ(unavailable_error("cell.set", "no workbook open"),
            "command `cell.set` is not available right now: no workbook open");
  EXPECT_EQ(invalid_params_error("range", "not a range: `A1:`"), "invalid parameters for `range`: not a range: `A1:`");
  EXPECT_EQ(internal_error("cell.set", "boom"), "internal error in `cell.set` (the workbook was kept as it was): boom");
  // This call and invalid_params below give a failed result ready to be returned by a handler,
  // while the functions above give just the text.
  EXPECT_EQ(no_workbook().error(), "no workbook open");
  CommandResult r = invalid_params("home.fontSize", "missing `size`");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "invalid parameters for `home.fontSize`: missing `size`");
}

TEST(CommandAvailability, RequiresWorkbookAndAlwaysAvailable) {
  install_default_formula_language();
  EngineState state;
  EXPECT_EQ(requires_workbook(state), std::optional<std::string>("no workbook open"));
  EXPECT_EQ(always_available(state), std::nullopt);
  state.new_blank_window();
  EXPECT_EQ(requires_workbook(state), std::nullopt);
  // The check follows the windows open now: closing the only one brings the refusal back.
  state.close_window(0);
  EXPECT_EQ(requires_workbook(state), std::optional<std::string>("no workbook open"));
}

TEST(CommandAvailability, CommentsCheck) {
  install_default_formula_language();
  EngineState state;
  EXPECT_EQ(comments_available(state), std::optional<std::string>("no workbook open"));
  Workbook wb;
  // A new workbook already holds one sheet, so this one gets index 1. Placing the comment there
  // makes the check look beyond the first sheet.
  wb.sheets.push_back(Shared<Sheet>::make("Sheet2"));
  state.install_window(new_workbook_window(wb, std::nullopt, "Book1"));
  EXPECT_EQ(comments_available(state), std::optional<std::string>("there are no comments in this workbook"));
  wb.sheets[1].make_mut().comments[CellRef{3, 2}] = Comment{.author = "A", .text = "note"};
  // A fresh window is installed after every change to the workbook, and the check must answer for
  // the newest one.
  state.install_window(new_workbook_window(wb, std::nullopt, "Book2"));
  EXPECT_EQ(comments_available(state), std::optional<std::string>("there are no comments in this workbook"))
      << "a note is no comment thread";
  // The comment becomes a thread and its sheet is hidden in the same step, so only the visibility
  // can explain the refusal that follows.
  wb.sheets[1].make_mut().comments[CellRef{3, 2}].threaded = true;
  wb.sheets[1].make_mut().visibility = SheetVisibility::Hidden;
  state.install_window(new_workbook_window(wb, std::nullopt, "Book3"));
  EXPECT_EQ(comments_available(state), std::optional<std::string>("there are no comments in this workbook"))
      << "threads on hidden sheets are never visited";
  wb.sheets[1].make_mut().visibility = SheetVisibility::Visible;
  state.install_window(new_workbook_window(wb, std::nullopt, "Book4"));
  // Both conditions now hold, a threaded comment and a visible sheet, and the earlier windows
  // without one do not matter.
  EXPECT_EQ(comments_available(state), std::nullopt);
}

// Holds for whatever families have landed: the table is the families'
// records in order, each complete and with a unique, well-formed id.
TEST(CommandTable, RecordsOfTheLandedFamiliesAreWellFormed) {
  const auto table = command_registry();
  // The shared table is compared with a freshly built one, so no record may be lost or added on
  // the way.
  EXPECT_EQ(table.size(), build_command_registry().size());
  std::set<std::string_view> ids;
  for (const CommandRecord& r : table) {
    SCOPED_TRACE(std::string(r.id));
    EXPECT_TRUE(ids.insert(r.id).second) << "duplicate id";
    const auto dot = r.id.find('.');
    // Stops at an id without a dot, because the position is used as an index below. The following
    // lines require exactly one dot, text on both sides of it, and a lower-case ASCII letter at
    // the start of each part, as in file.new.
    ASSERT_NE(dot, std::string_view::npos);
    EXPECT_GT(dot, 0u);
    EXPECT_LT(dot + 1, r.id.size());
    EXPECT_EQ(r.id.find('.', dot + 1), std::string_view::npos);
    EXPECT_TRUE(r.id[0] >= 'a' && r.id[0] <= 'z');
    EXPECT_TRUE(r.id[dot + 1] >= 'a' && r.id[dot + 1] <= 'z');
    EXPECT_FALSE(r.label.empty());
    EXPECT_LE(r.menu_path.size(), 4u);
    EXPECT_NE(r.available, nullptr);
    EXPECT_NE(r.handler, nullptr);
    // The lookup must give this very record, not an equal copy.
    EXPECT_EQ(find_command(r.id), &r);
  }
}

// The whole table, once every family has landed.
TEST(CommandTable, WholeTableInItsOrder) {
  const auto table = command_registry();
  // The positions and tallies below hold for exactly 341 records, and any other size, larger too,
  // skips them. When a command is added, this number and the counts change together.
  if (table.size() != 341) GTEST_SKIP() << "families still to land; " << table.size() << " records so far";
  EXPECT_EQ(table.front().id, "file.new");
  EXPECT_EQ(table.back().id, "pageLayout.pageSetup");
  // Two records are neighbours when their addresses differ by one, which relies on the table being
  // contiguous. The null test comes first so that no arithmetic is done on a missing record.
  auto follows = [&](std::string_view first, std::string_view second) {
    const CommandRecord* a = find_command(first);
    const CommandRecord* b = find_command(second);
    return a != nullptr && b == a + 1;
  };
  EXPECT_TRUE(follows("review.thesaurus", "data.solver"));
  EXPECT_TRUE(follows("data.solver", "data.solverReport"));
  EXPECT_TRUE(follows("data.consolidate", "data.forecastSheet"));
  EXPECT_TRUE(follows("data.forecastSheet", "data.analysisToolPak"));
  const CommandRecord* define = find_command("formulas.defineName");
  ASSERT_NE(define, nullptr);
  EXPECT_EQ(define->label, "Define Name\xE2\x80\xA6");
  // The two commands differ only in their records; one handler serves both.
  EXPECT_EQ(find_command("formulas.calculateNow")->handler, find_command("formulas.calculateSheet")->handler);
  std::size_t shortcuts = 0, both = 0, recordable_only = 0, neither = 0, undoable_only = 0;
  for (const CommandRecord& r : table) {
    shortcuts += r.shortcut.has_value();
    both += r.recordable && r.undoable;
    recordable_only += r.recordable && !r.undoable;
    neither += !r.recordable && !r.undoable;
    undoable_only += !r.recordable && r.undoable;
  }
  // The four groups cover every combination of the two flags, so they add up to the table: 246 +
  // 50 + 44 + 1 = 341.
  EXPECT_EQ(shortcuts, 65u);
  EXPECT_EQ(both, 246u);
  EXPECT_EQ(recordable_only, 50u);
  EXPECT_EQ(neither, 44u);
  EXPECT_EQ(undoable_only, 1u);
}

TEST(CommandLookup, IsExactToTheByte) {
  // The probe lets the lookup be tested without relying on a real command. It is not removed
  // afterwards, so its id must stay unused by other tests in the same program.
  ASSERT_TRUE(register_extra_command({.shortcut = std::nullopt,
                                      .id = "test.lookupProbe",
                                      .label = "Lookup Probe\xE2\x80\xA6",
                                      .menu_path = {},
                                      .params = "{}",
                                      .available = always_available,
                                      .handler = answer_null,
                                      .recordable = true,
                                      .undoable = false}));
  const CommandRecord* found = find_command("test.lookupProbe");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->label, "Lookup Probe\xE2\x80\xA6");
  for (std::string_view miss : {"test.lookupprobe", " test.lookupProbe", "test.lookupProbe ", "test.lookupProb",
                                "Test.lookupProbe", ""}) {
    SCOPED_TRACE(std::string(miss));
    EXPECT_EQ(find_command(miss), nullptr);
  }
  // The id has 16 characters, and the length 17 takes in the zero byte after them. A comparison
  // that stopped at that byte would find a match here.
  EXPECT_EQ(find_command(std::string_view("test.lookupProbe\0", 17)), nullptr);
  // An id already known is not registered twice; the first record stays.
  EXPECT_FALSE(register_extra_command({.id = "test.lookupProbe", .label = "Other", .available = always_available,
                                       .handler = answer_null}));
  EXPECT_EQ(find_command("test.lookupProbe"), found);
}

TEST(CommandTable, ConcurrentFirstCallersSeeOneTable) {
  const CommandRecord* seen[2] = {nullptr, nullptr};
  std::size_t sizes[2] = {0, 0};
  // Each thread writes only its own slots, and both are joined before the slots are read. Equal
  // data pointers then show that the two callers got one table, not two equal ones.
  std::thread a([&] {
    seen[0] = command_registry().data();
    sizes[0] = command_registry().size();
  });
  std::thread b([&] {
    seen[1] = command_registry().data();
    sizes[1] = command_registry().size();
  });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(sizes[0], sizes[1]);
}

TEST(CommandLog, SecretKeysAreDroppedAtAnyDepthAndCase) {
  struct Case {
    const char* params;
    const char* logged;
  };
  // A key is dropped with its whole value when it contains password in any case, so passwordHint
  // goes and pass_word stays. Values are not examined, which keeps "word":"password". An object
  // that loses its last key remains as an empty object, so array positions do not shift.
  const Case cases[] = {
      {R"({"path":"/tmp/a.xlsx","password":"s3cret"})", R"({"path":"/tmp/a.xlsx"})"},
      {R"({"openPassword":"x","Password":"y","range":"A1"})", R"({"range":"A1"})"},
      {R"({"PASSWORD":"x","pAsSwOrD":"y","keep":1})", R"({"keep":1})"},
      {R"({"passwords":["a","b"],"passwordHint":"h","oldPasswordText":"t"})", R"({})"},
      {R"({"ranges":[{"title":"R1","password":"p"},{"title":"R2"}],"options":{"inner":{"modifyPassword":"m","n":2}}})",
       R"({"ranges":[{"title":"R1"},{"title":"R2"}],"options":{"inner":{"n":2}}})"},
      {R"({"pass":"a","passwd":"b","pass_word":"c","word":"password"})",
       R"({"pass":"a","passwd":"b","pass_word":"c","word":"password"})"},
      {R"([{"password":1,"a":2},3,[{"xPASSWORDx":4}]])", R"([{"a":2},3,[{}]])"},
      {R"("password")", R"("password")"},
      {R"(null)", R"(null)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    EXPECT_EQ(redact_logged_params(JsonValue::parse(c.params)), JsonValue::parse(c.logged));
  }
}

TEST(CommandLog, DeeplyNestedParametersDoNotExhaustTheStack) {
  // Deep enough that one call per level could run out of stack, so the redaction has to work
  // without recursion.
  constexpr int kDepth = 200000;
  JsonValue v = JsonValue::parse(R"({"password":"x","keep":true})");
  for (int i = 0; i < kDepth; ++i) v = JsonValue::array({std::move(v)});
  const JsonValue logged = redact_logged_params(v);
  const JsonValue* p = &logged;
  // The check walks down with a pointer for the same reason, and stops at the first level that is
  // not an array of one element.
  for (int i = 0; i < kDepth; ++i) {
    ASSERT_TRUE(p->is_array());
    ASSERT_EQ(p->size(), 1u);
    p = &(*p)[0];
  }
  EXPECT_EQ(*p, JsonValue::parse(R"({"keep":true})"));
}

TEST(CommandNesting, OnlyTheOutermostCommandCounts) {
  uint32_t depth = 0;
  {
    CommandNesting outer(depth);
    EXPECT_TRUE(outer.outermost());
    {
      CommandNesting inner(depth);
      EXPECT_FALSE(inner.outermost());
      // The answer comes from the shared counter at the moment of asking, not from when the guard
      // was made. The outer guard therefore says no while the inner one lives, and yes again once
      // the inner scope has ended.
      EXPECT_FALSE(outer.outermost());
      EXPECT_EQ(depth, 2u);
    }
    EXPECT_TRUE(outer.outermost());
  }
  EXPECT_EQ(depth, 0u);
}

TEST(UndoLabel, TrailingEllipsesAreDropped) {
  // Only the single ellipsis character is removed, as often as it ends the label. One at the start
  // stays, and so do three plain dots.
  expect_each(undo_label, {
      {"Define Name\xE2\x80\xA6", "Define Name"}, {"Enter Cell", "Enter Cell"},
      {"Wait\xE2\x80\xA6\xE2\x80\xA6", "Wait"}, {"\xE2\x80\xA6 first", "\xE2\x80\xA6 first"}, {"Dots...", "Dots..."},
  });
}

}  // namespace
}  // namespace tavix
