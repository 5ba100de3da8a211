/*
 * Tests the helpers that read command parameters out of JSON, mainly by running tables of
 * parameter texts through small lambdas. The location readers take the engine state as well, since
 * a missing sheet or range is filled in from the active sheet or the selection. The plain value
 * readers need only the JSON and treat a wrong type like an absent key. Errors are compared as
 * whole texts, because they tell the caller which parameter was at fault. The last tests cover the
 * words that commands use for enum values.
 */
#include "sheet/engine/params.h"

#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/detail/command_words.h"
#include "sheet/engine/engine_state.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

// The result is dereferenced unchecked, so the text must be a valid range.
RangeRef r(std::string_view a1) { return *parse_range_ref(a1); }

// A window on Sheet1, Sheet2, "Q1 Sales" and "It's", with Sheet2 active and
// the selection B2:C3 plus E5.
class ParamsTest : public ::testing::Test {
protected:
  void SetUp() override {
    install_default_formula_language();
    Workbook wb;
    // A new workbook already holds Sheet1 at index 0, so these become 1, 2 and 3.
    for (const char* name : {"Sheet2", "Q1 Sales", "It's"}) wb.sheets.push_back(Shared<Sheet>::make(name));
    // With the second sheet active, falling back to the active sheet gives 1 and cannot be
    // confused with index 0.
    wb.active_sheet = 1;
    state.install_window(new_workbook_window(std::move(wb), std::nullopt, "Book1"));
    state.active_window()->selection = {r("B2:C3"), r("E5")};
  }

  static JsonValue P(const char* json) { return JsonValue::parse(json); }
  // A reader's value; a failure is a test failure that shows its error.
  template <class T>
  static T value_of(const std::expected<T, std::string>& got) {
    // The streamed part is evaluated only when the check fails, so error() is not called on a
    // result that holds a value. The empty T{} lets the rest of a table run on.
    EXPECT_TRUE(got) << got.error();
    return got.value_or(T{});
  }
  // A reader's error; "" when it succeeds where it must fail.
  template <class T>
  static std::string error_of(const std::expected<T, std::string>& got) {
    return got ? std::string() : got.error();
  }

  EngineState state;
};

TEST_F(ParamsTest, SheetChoice) {
  // The order is a usable `sheet`, then the sheet part of `range`, then that of `cell`, then the
  // active sheet. Names match without regard to case, and a name with a blank is accepted without
  // apostrophes.
  const auto sheet = [&](const char* params) { return value_of(param_sheet_range(state, P(params))); };
  expect_results<const char*, std::size_t>(sheet, {
      {R"({})", 1},
      {R"({"sheet":"SHEET1"})", 0},
      {R"({"sheet":3})", 3},
      {R"({"sheet":-1})", 1},                            // passed over
      {R"({"sheet":1.0})", 1},                           // not an integer: passed over
      {R"({"sheet":true,"range":"It's!A1"})", 3},        // `sheet` passed over; the range names "It's"
      {R"({"sheet":null,"cell":"'Q1 Sales'!B2"})", 2},
      {R"({"sheet":"Sheet1","range":"Sheet2!A1"})", 0},  // `sheet` wins
      {R"({"range":"'It''s'!A1:B2"})", 3},
      {R"({"range":"Q1 Sales!B2"})", 2},
      {R"({"range":5,"cell":"sheet1!B2"})", 0},          // a range that is not a string is passed over
      {R"({"range":"A1","cell":"Sheet1!B2"})", 1},       // `cell` is not read when `range` is a string
      {R"([1,2])", 1},                                   // not an object: every key absent
  });
}

TEST_F(ParamsTest, RangeChoice) {
  // A range text is split at commas, and blanks around a piece are allowed. Corners given in
  // reverse are put in order, so C:A becomes columns 0 to 2, but repeated ranges are kept. `cell`
  // is used when `range` is not a text, and the selection comes last.
  const auto ranges = [&](const char* params) { return value_of(param_range_or_selection(state, P(params))); };
  expect_results<const char*, std::vector<RangeRef>>(ranges, {
      {R"({})", {r("B2:C3"), r("E5")}},
      {R"({"range":5})", {r("B2:C3"), r("E5")}},
      {R"({"range":"Sheet2!A1:B2,D4"})", {r("A1:B2"), r("D4")}},
      {R"({"range":"A1, C3"})", {r("A1"), r("C3")}},
      {R"({"range":"C:A"})", {RangeRef::whole_columns(0, 2)}},
      {R"({"range":"3:1"})", {RangeRef::whole_rows(0, 2)}},
      {R"({"range":"$b$2:a1,A1,a1"})", {r("A1:B2"), r("A1"), r("A1")}},
      {R"({"range":5,"cell":"B2"})", {r("B2")}},
  });
}

TEST_F(ParamsTest, CellUnderAKey) {
  // `sheet` is the index of the sheet the command works on; a sheet part in the reference has to
  // name that same sheet.
  auto cell = [&](const char* params, std::string_view key, std::size_t sheet) {
    return param_cell_named(state, P(params), key, sheet);
  };
  // An absent or null key is a success that holds no cell, not an error. The result is
  // dereferenced once here, and the comparison is with the optional inside.
  EXPECT_EQ(*cell(R"({})", "cell", 1), std::nullopt);
  EXPECT_EQ(*cell(R"({"at":null})", "at", 1), std::nullopt);
  EXPECT_EQ(*cell(R"({"at":"$b$7"})", "at", 1), (CellRef{6, 1}));
  EXPECT_EQ(*cell(R"({"cell":"sheet2!B2"})", "cell", 1), (CellRef{1, 1}));
  EXPECT_EQ(*cell(R"({"cell":"'It''s'!C1"})", "cell", 3), (CellRef{0, 2}));
}

// A required cell is the cell read under its key; absent or null is the
// command's own error, a bad reference the reader's.
TEST_F(ParamsTest, RequiredCellUnderAKey) {
  EXPECT_EQ(value_of(require_cell_named(state, P(R"({"at":"sheet2!$c$4"})"), "at", 1, "insert.sparkline")),
            (CellRef{3, 2}));
  const auto error = [&](const char* params) {
    return error_of(require_cell_named(state, P(params), "at", 1, "insert.sparkline"));
  };
  expect_results<const char*, std::string>(error, {
      {R"({})", "invalid parameters for `insert.sparkline`: missing `at`"},
      {R"({"at":null})", "invalid parameters for `insert.sparkline`: missing `at`"},
      {R"([1])", "invalid parameters for `insert.sparkline`: missing `at`"},
      {R"({"at":"B 2"})", "invalid parameters for `cell`: invalid cell reference `B 2` for `at`"},
      {R"({"at":"Sheet1!B2"})",
       "invalid parameters for `cell`: `Sheet1!B2` for `at` names a sheet other than the one this command works on"},
  });
}

TEST_F(ParamsTest, ErrorsNameTheParameter) {
  // `sheet` is resolved first, so its error hides the one the range would give. Index 7 is an
  // error with four sheets, whereas -1 in the table above is passed over. A list with two sheet
  // parts is split at its last exclamation mark, so everything before that counts as one sheet
  // name.
  const auto sheet_error = [&](const char* params) { return error_of(param_sheet_range(state, P(params))); };
  expect_results<const char*, std::string>(sheet_error, {
      {R"({"sheet":"Nope"})", "invalid parameters for `sheet`: no sheet named `Nope`"},
      {R"({"sheet":7})", "invalid parameters for `sheet`: no such sheet"},
      {R"({"sheet":"Nope","range":"Also!A1"})", "invalid parameters for `sheet`: no sheet named `Nope`"},
      {R"({"range":"Sheet1!A1,Sheet2!B2"})", "invalid parameters for `range`: no sheet named `Sheet1!A1,Sheet2`"},
      {R"({"cell":"Nope!B2"})", "invalid parameters for `range`: no sheet named `Nope`"},
  });
  // The message quotes the failing piece just as written, blanks included, and names `range` even
  // if the text came from `cell`. XFE is one column past the last, XFD.
  const auto range_error = [&](const char* params) { return error_of(param_range_or_selection(state, P(params))); };
  expect_results<const char*, std::string>(range_error, {
      {R"({"range":"A1,,C3"})", "invalid parameters for `range`: not a range: ``"},
      {R"({"range":"Sheet2!"})", "invalid parameters for `range`: not a range: ``"},
      {R"({"range":"A1:"})", "invalid parameters for `range`: not a range: `A1:`"},
      {R"({"range":"A1, B0 ,C3"})", "invalid parameters for `range`: not a range: ` B0 `"},
      {R"({"cell":"XFE1"})", "invalid parameters for `range`: not a range: `XFE1`"},
  });
  // A value that is not text appears in the message as its JSON. Blanks are not trimmed here, so "
  // B2" fails although a range list accepts them.
  const auto cell_error = [&](const char* params, const char* key) {
    return error_of(param_cell_named(state, P(params), key, 1));
  };
  expect_calls<const char*, const char*, std::string>(cell_error, {
      {R"({"at":3})", "at", "invalid parameters for `cell`: invalid cell reference `3` for `at`"},
      {R"({"at":true})", "at", "invalid parameters for `cell`: invalid cell reference `true` for `at`"},
      {R"({"at":{"row":1}})", "at", "invalid parameters for `cell`: invalid cell reference `{\"row\":1}` for `at`"},
      {R"({"cell":"B 2"})", "cell", "invalid parameters for `cell`: invalid cell reference `B 2` for `cell`"},
      {R"({"cell":" B2"})", "cell", "invalid parameters for `cell`: invalid cell reference ` B2` for `cell`"},
      {R"({"cell":"A1:B2"})", "cell", "invalid parameters for `cell`: invalid cell reference `A1:B2` for `cell`"},
      {R"({"fromCell":"Sheet1!B2"})", "fromCell",
       "invalid parameters for `cell`: `Sheet1!B2` for `fromCell` names a sheet other than the one this command "
       "works on"},
  });
}

TEST_F(ParamsTest, ReadersOnlyReadTheState) {
  // All three calls below fail, so this also covers the error paths: the workbook, selection,
  // command log and undo list have to be as before.
  const WorkbookRef before = state.active_window()->workbook;
  const auto selection = state.active_window()->selection;
  (void)param_sheet_range(state, P(R"({"sheet":"Nope"})"));
  (void)param_range_or_selection(state, P(R"({"range":"A1,,"})"));
  (void)param_cell_named(state, P(R"({"cell":"Sheet1!A1"})"), "cell", 1);
  EXPECT_EQ(state.active_window()->workbook, before);
  EXPECT_EQ(state.active_window()->selection, selection);
  EXPECT_TRUE(state.command_log.empty());
  EXPECT_TRUE(state.active_window()->undo.empty());
}

TEST(ParamsNoWorkbook, LocationReadersAndChecks) {
  EngineState state;
  const JsonValue empty = JsonValue::object();
  EXPECT_EQ(param_sheet_range(state, empty).error(), "no workbook open");
  EXPECT_EQ(param_range_or_selection(state, empty).error(), "no workbook open");
  // A range text needs no workbook to be parsed; a sheet part does.
  EXPECT_TRUE(param_range_or_selection(state, JsonValue::parse(R"({"range":"A1"})")));
  EXPECT_EQ(*param_cell_named(state, JsonValue::parse(R"({"cell":"B2"})"), "cell", 0), (CellRef{1, 1}));
  EXPECT_EQ(param_cell_named(state, JsonValue::parse(R"({"cell":"S!B2"})"), "cell", 0).error(), "no workbook open");
  EXPECT_EQ(workbook_open_available(state), std::optional<std::string>("no workbook open"));
  // With neither a workbook nor a clipboard, the missing workbook is what gets reported. The
  // clipboard message appears only once a window is open.
  EXPECT_EQ(clipboard_available(state), std::optional<std::string>("no workbook open"));
  install_default_formula_language();
  state.new_blank_window();
  EXPECT_EQ(workbook_open_available(state), std::nullopt);
  EXPECT_EQ(clipboard_available(state), std::optional<std::string>("the clipboard is empty"));
  // An empty clipboard record is enough: the check looks at whether there is one, not at what it
  // holds.
  state.clipboard.emplace();
  EXPECT_EQ(clipboard_available(state), std::nullopt);
}

TEST(SplitSheetReference, LastBangAndApostrophes) {
  // The sheet part, if any, and the rest.
  using Split = std::pair<std::optional<std::string>, std::string>;
  const auto split = [](const char* text) {
    SheetReference got = split_sheet_reference(text);
    return Split{got.sheet, std::string(got.rest)};
  };
  // The last exclamation mark separates the parts, so a!b!C3 names the sheet a!b. Outer
  // apostrophes are removed and doubled ones inside become one, but four in a row leave an empty
  // name. An empty name before the mark is still a sheet part, unlike B2, which has none.
  expect_results<const char*, Split>(split, {
      {"B2", Split{std::nullopt, "B2"}},
      {"'Q1 Sales'!B2", Split{"Q1 Sales", "B2"}},
      {"Q1 Sales!B2", Split{"Q1 Sales", "B2"}},
      {"'It''s'!B2", Split{"It's", "B2"}},
      {"a!b!C3", Split{"a!b", "C3"}},
      {"''''!A1", Split{"", "A1"}},
      {"!A1", Split{"", "A1"}},
      {"Sheet2!", Split{"Sheet2", ""}},
  });
}

TEST(ValueReaders, WrongTypeCountsAsAbsent) {
  const JsonValue p = JsonValue::parse(
      R"({"s":"12","e":"","n":-1.5,"i":-3,"u":7,"big":5000000000,"f":2.0,"b":true,"z":null,"a":[1]})");
  EXPECT_EQ(param_str(p, "s"), std::optional<std::string_view>("12"));
  EXPECT_EQ(param_str(p, "n"), std::nullopt);
  EXPECT_EQ(param_str(p, "S"), std::nullopt);  // keys are case-sensitive
  EXPECT_EQ(param_number(p, "n"), -1.5);
  EXPECT_EQ(param_number(p, "i"), -3.0);
  EXPECT_EQ(param_number(p, "u"), 7.0);
  EXPECT_EQ(param_number(p, "s"), std::nullopt);
  EXPECT_EQ(param_u32(p, "u"), 7u);
  // 5000000000 is above the largest 32-bit value, so it is held at 4294967295; the 64-bit reader
  // returns it whole. Negative numbers and 2.0 are not taken as unsigned integers.
  EXPECT_EQ(param_u32(p, "big"), 4294967295u);
  EXPECT_EQ(param_u32(p, "i"), std::nullopt);
  EXPECT_EQ(param_u32(p, "f"), std::nullopt);
  EXPECT_EQ(param_u64(p, "big"), 5000000000u);
  EXPECT_EQ(param_bool(p, "b"), true);
  EXPECT_EQ(param_bool(p, "u"), std::nullopt);
  // A key holding null is present and yields a pointer to the null value; nullptr is kept for a
  // missing key or for JSON that is not an object.
  EXPECT_EQ(param_value(p, "z")->is_null(), true);
  EXPECT_EQ(param_value(p, "missing"), nullptr);
  EXPECT_EQ(param_value(JsonValue::parse("[1]"), "0"), nullptr);
  EXPECT_EQ(param_str(JsonValue::parse(R"("s")"), "s"), std::nullopt);
}

TEST(ValueReaders, RequiredValuesNameTheKey) {
  const JsonValue p = JsonValue::parse(R"({"name":"Rate","empty":"","num":"3","size":12})");
  EXPECT_EQ(*require_str(p, "name", "formulas.defineName"), "Rate");
  // An empty text, an absent key and a number where text is required all give the same error.
  for (const char* key : {"empty", "absent", "size"}) {
    SCOPED_TRACE(key);
    auto got = require_str(p, key, "formulas.defineName");
    // Stops here on a success, since calling error() on a result that holds a value is undefined.
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), std::string("invalid parameters for `formulas.defineName`: missing `") + key + "`");
  }
  EXPECT_EQ(*require_number(p, "size", "home.fontSize"), 12.0);
  // The text "3" is not converted to a number; it counts as missing.
  EXPECT_EQ(require_number(p, "num", "home.fontSize").error(), "invalid parameters for `home.fontSize`: missing `num`");
}

// Command words are the stored names with a lower-case first letter, both
// ways, byte for byte.
TEST(CommandWords, StoredNamesWithALowerCaseFirstLetter) {
  EXPECT_EQ(command_word(CalcMode::AutomaticExceptTables), "automaticExceptTables");
  EXPECT_EQ(command_word(ValidationKind::TextLength), "textLength");
  // 9 is outside the enum and gives an empty word, which the reverse lookup refuses as well.
  EXPECT_EQ(command_word(static_cast<CalcMode>(9)), "");
  EXPECT_EQ(enum_from_command_word<TotalsFunction>("countNums"), TotalsFunction::CountNums);
  EXPECT_EQ(enum_from_command_word<TotalsFunction>("stdDev"), TotalsFunction::StdDev);
  EXPECT_EQ(enum_from_command_word<CalcMode>("manual"), CalcMode::Manual);
  for (std::string_view refused : {"", "Manual", "MANUAL", "manua", "manuall", "textlength"}) {
    EXPECT_EQ(enum_from_command_word<CalcMode>(refused), std::nullopt) << refused;
  }
  // Goes through every enumerator by count, so a kind added later is checked both ways without a
  // change here.
  for (std::size_t i = 0; i < enum_count<ValidationKind>(); ++i) {
    const auto kind = static_cast<ValidationKind>(i);
    EXPECT_EQ(enum_from_command_word<ValidationKind>(command_word(kind)), kind) << i;
  }
}

}  // namespace
}  // namespace tavix
