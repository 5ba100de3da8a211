/*
 * Checks the catalogue and the wizard's logic on plain values, with no interface running. The
 * tests follow the data: first the table and its names, then finding the open call in a formula,
 * splitting argument lists, counting and naming the rows, building the formula text and filtering
 * the function list. Expected functions are written by English name and turned into catalogue
 * positions or back, so most cases do not depend on where a function stands in the table.
 */
#include "src/wizard/wizard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/formula_it/formula_it.h"
#include "common/text/tests/expect_results.h"

namespace tavix::wizard {
namespace {

// An unknown name makes value() throw, which fails the test instead of passing on a wrong
// position.
std::size_t index_of(std::string_view english) { return catalogue_index(english).value(); }

TEST(Catalogue, NamesFollowTheFormulaTranslationTableAndCategoriesAreKnown) {
  const auto all = function_catalogue();
  ASSERT_EQ(all.size(), 93u);
  const auto pairs = function_name_pairs();
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].english, pairs[i].english);
    EXPECT_EQ(all[i].italian, pairs[i].italian);
    // Starts after "Tutte", which means no filter and is not a category an entry may carry.
    EXPECT_NE(std::find(kCategoryNames.begin() + 1, kCategoryNames.end(), all[i].category), kCategoryNames.end())
        << all[i].english;
    EXPECT_FALSE(all[i].description.empty()) << all[i].english;
  }
  EXPECT_EQ(all[0].description, "Somma i numeri o gli intervalli indicati.");
  EXPECT_EQ(all[index_of("VLOOKUP")].syntax, "valore; matrice_tabella; indice; [intervallo]");
  // An empty syntax is how the catalogue says that a function takes no arguments; the parser then
  // yields no rows for it.
  for (std::string_view none : {"RAND", "PI", "TODAY", "NOW", "NA"}) EXPECT_EQ(all[index_of(none)].syntax, "");
  EXPECT_EQ(catalogue_index("sum"), std::nullopt);  // exact English name only
}

TEST(Catalogue, LogicalFunctionsInTheirOrder) {
  std::vector<std::string_view> english, italian;
  // Category 3 is "Logiche", and an empty search lets all its entries through in catalogue order.
  for (std::size_t i : wizard_function_list("", 3)) {
    english.push_back(function_catalogue()[i].english);
    italian.push_back(function_catalogue()[i].italian);
  }
  EXPECT_EQ(english, (std::vector<std::string_view>{"IF", "IFS", "AND", "OR", "NOT", "IFERROR", "SWITCH"}));
  EXPECT_EQ(italian, (std::vector<std::string_view>{"SE", "PIÙ.SE", "E", "O", "NON", "SE.ERRORE", "SWITCH"}));
}

TEST(FunctionHelp, FindsTheOpenCallAndTheArgument) {
  struct Case {
    std::string formula;
    // Selects only the separator, "," or ";". Names are recognised in both languages either way.
    bool english;
    std::optional<std::string_view> function;
    // Zero-based, and not compared when no function is expected.
    std::size_t argument;
  };
  // The pair with SE and SOMMA shows the nesting rule. Once SOMMA(B1;B2) is closed, its semicolon
  // no longer counts and SE stands at argument 2 after two separators of its own. While SOMMA( is
  // still open it is the innermost call, and its single semicolon gives argument 1.
  const Case cases[] = {
      {"=SOMMA(A1;", false, "SUM", 1},
      {"=SUM(A1,", true, "SUM", 1},
      {"=SUM(A1;", true, "SUM", 0},  // ";" separates nothing with English names
      {"=somma(", false, "SUM", 0},
      {"=più.se(A1>1;2;", false, "IFS", 2},  // case ignored for accented letters too
      {"=SE(A1>0;SOMMA(B1;B2);", false, "IF", 2},
      {"=SE(A1>0;SOMMA(B1;", false, "SUM", 1},
      {"=SE(A1=\"(;;\";", false, "IF", 1},  // quotes skipped
      {"=SE(A1=\"a\"\"(\";", false, "IF", 1},
      {"=CERCA.VERT(x;", false, "VLOOKUP", 1},
      {"=SUM(A1)", true, std::nullopt, 0},
      {"=FOO(A1,", true, std::nullopt, 0},
      {"=(1+", true, std::nullopt, 0},
      {"=SE(A1=\"(", false, "IF", 0},  // the "(" inside the open string counts for nothing
      {"", true, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const std::optional<FunctionHelp> help = function_help_at_end(c.formula, c.english);
    if (!c.function) {
      EXPECT_EQ(help, std::nullopt) << c.formula;
      continue;
    }
    ASSERT_TRUE(help) << c.formula;
    // The entry is a catalogue position, so the English name identifies it for Italian formulas as
    // well.
    EXPECT_EQ(function_catalogue()[help->entry].english, *c.function) << c.formula;
    EXPECT_EQ(help->argument, c.argument) << c.formula;
  }
}

TEST(FunctionHelp, MarksTheArgumentBeingTyped) {
  const ArgSpecs specs = parse_arg_specs("num1; [num2]; ...");
  EXPECT_EQ(specs.pieces, (std::vector<std::string>{"num1", "[num2]", "..."}));
  EXPECT_TRUE(specs.variadic);
  auto marked = [&](std::size_t argument) {
    std::vector<bool> out;
    for (std::size_t i = 0; i < specs.pieces.size(); ++i) out.push_back(help_piece_current(specs, i, argument));
    return out;
  };
  EXPECT_EQ(marked(0), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(marked(1), (std::vector<bool>{false, true, false}));
  // Argument 2 falls on "..." itself, and the last named piece is marked along with it. From
  // argument 3 on, no piece has that position and only "[num2]" stays marked.
  EXPECT_EQ(marked(2), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(marked(3), (std::vector<bool>{false, true, false}));
  // One named argument and "...": always marked.
  const ArgSpecs one = parse_arg_specs("rif; ...");
  for (std::size_t a : {0u, 1u, 5u}) EXPECT_TRUE(help_piece_current(one, 0, a));
  // A fixed list marks only its own position.
  const ArgSpecs fixed = parse_arg_specs(" num ;; cifre ");
  // The empty item between the two semicolons is dropped, and the blanks around the names are
  // trimmed.
  EXPECT_EQ(fixed.pieces, (std::vector<std::string>{"num", "cifre"}));
  EXPECT_FALSE(help_piece_current(fixed, 1, 4));
}

TEST(WizardArguments, TheCatalogueListTranslatedAndSplitOnce) {
  // The wizard reads an entry's list through parse_argument_list with its
  // own translator: English names, brackets kept in the pieces, "..." last.
  const auto english = [](std::string_view text) -> std::string_view {
    // Matches the list as one text, because the translator is called before the list is split.
    return text == "num1; [num2]; ..." ? "number1; [number2]; ..." : text;
  };
  const ArgSpecs specs = arg_specs(parse_argument_list("num1; [num2]; ...", english));
  EXPECT_EQ(specs.pieces, (std::vector<std::string>{"number1", "[number2]", "..."}));
  EXPECT_EQ(specs.args, (std::vector<ArgSpec>{{"number1", false}, {"number2", true}}));
  EXPECT_TRUE(specs.variadic);
  // The brackets and the blanks inside them leave the name, while the optional flag remembers that
  // they were there.
  EXPECT_EQ(arg_specs(parse_argument_list("testo;  [ num_caratteri ] ", nullptr)).args,
            (std::vector<ArgSpec>{{"testo", false}, {"num_caratteri", true}}));
}

TEST(WizardRows, GrowWithTheFilledArgumentsUpToTwelve) {
  const ArgSpecs sum = parse_arg_specs("num1; [num2]; ...");
  ASSERT_EQ(sum.args.size(), 2u);
  EXPECT_EQ(sum.args[1], (ArgSpec{"num2", true}));
  const auto rows = [&](const std::vector<std::string>& args) { return wizard_row_count(sum, args); };
  // With five texts of which only the last is filled, 5 + 1 rows are wanted. Twenty filled texts
  // would want 21 and are cut to 12.
  expect_results<std::vector<std::string>, std::size_t>(rows, {
      {{}, 2},
      {{"A1", ""}, 2},
      {{"A1", "B1"}, 3},
      {{"A1", "B1", "C1"}, 4},
      {{"", "", "  "}, 2},  // blank texts count as empty
      {{"", "", "", "", "x"}, 6},
      {std::vector<std::string>(20, "x"), 12},
  });
  // Row 2 lies past the two declared names, so "num2" loses its digit and gets row + 1, which
  // makes "num3".
  EXPECT_EQ(wizard_row_spec(sum, 2, "valore"), (ArgSpec{"num3", true}));
  EXPECT_EQ(wizard_row_spec(sum, 0, "valore"), (ArgSpec{"num1", false}));

  // A fixed list shows its declared rows however many texts there are.
  const ArgSpecs round = parse_arg_specs("num; cifre");
  EXPECT_EQ(wizard_row_count(round, std::vector<std::string>(7, "1")), 2u);
  // Variadic without a declared name.
  const ArgSpecs bare = parse_arg_specs("...");
  EXPECT_EQ(wizard_row_count(bare, {}), 1u);
  EXPECT_EQ(wizard_row_spec(bare, 0, "valore"), (ArgSpec{"valore1", true}));
  // No arguments: no row.
  EXPECT_EQ(wizard_row_count(parse_arg_specs(""), {}), 0u);
}

TEST(WizardFormula, JoinsTheArgumentsInTheFormulaLanguage) {
  FunctionWizard w;
  EXPECT_EQ(wizard_formula_text(w, false), std::nullopt);
  reset_wizard(w, index_of("SUM"));
  // The two blank texts at the end are dropped, so no separators trail in the result.
  w.args = {"A1:A3", "5", "", " "};
  EXPECT_EQ(wizard_formula_text(w, false), "=SOMMA(A1:A3;5)");
  EXPECT_EQ(wizard_formula_text(w, true), "=SUM(A1:A3,5)");
  w.args = {"", "B2"};  // an empty argument inside the list stays
  EXPECT_EQ(wizard_formula_text(w, true), "=SUM(,B2)");
  reset_wizard(w, index_of("TODAY"));
  EXPECT_EQ(wizard_formula_text(w, false), "=OGGI()");
}

TEST(WizardList, SearchAndCategoryFilter) {
  auto names = [](std::string_view search, std::size_t category) {
    std::vector<std::string_view> out;
    for (std::size_t i : wizard_function_list(search, category)) out.push_back(function_catalogue()[i].english);
    return out;
  };
  EXPECT_EQ(wizard_function_list("", 0).size(), 93u);
  EXPECT_EQ(names("cerca.v", 0), (std::vector<std::string_view>{"VLOOKUP"}));
  EXPECT_EQ(names("  XLOOK ", 6), (std::vector<std::string_view>{"XLOOKUP"}));
  // The category excludes even an exact name: XLOOKUP belongs to category 6.
  EXPECT_TRUE(names("xlookup", 1).empty());
  // The text may match in the middle of a name, and the next check finds the same text in
  // capitals, "Ù" included.
  EXPECT_EQ(names("più.se", 2), (std::vector<std::string_view>{"AVERAGEIFS", "COUNTIFS"}));
  EXPECT_EQ(names("PIÙ.SE", 1), (std::vector<std::string_view>{"SUMIFS"}));
  // Descriptions are searched too.
  EXPECT_EQ(names("pi greco", 0), (std::vector<std::string_view>{"PI"}));
}

}  // namespace
}  // namespace tavix::wizard
