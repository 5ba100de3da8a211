#include "sheet/model/formula.h"

#include <gtest/gtest.h>

#include "sheet/model/cell_store.h"
#include "stub_formula_language.h"

namespace tavix {
namespace {

using testing::StubLanguageScope;
using testing::stub_tree;

TEST(Formula, ParseInputStoresThePrintedFormOrTheTextAsTyped) {
  StubLanguageScope lang;
  struct Case {
    const char* input;
    const char* text;
    bool tree;
  };
  const Case cases[] = {
      {"=SUM( 1 , 2 )", "SUM(1,2)", true},  // the printer's spelling, not the typed one
      {"SUM( 1 , 2 )", "SUM(1,2)", true},
      {"==1", "=1", false},                 // only the first "=" goes; the parser gets "=1"
      {"", "", false},
      {"=", "", false},
      {"=SUM(1", "SUM(1", false},           // unclosed: kept character for character
      {"= sum ( a )", "sum(a)", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Formula f = Formula::parse_input(c.input);
    EXPECT_EQ(f.text, c.text);
    EXPECT_EQ(f.cached_tree() != nullptr, c.tree);
    EXPECT_FALSE(f.array);
    if (c.tree) {
      EXPECT_TRUE(f.cached_tree()->equals(*stub_tree(c.text))) << "the cached tree is the tree of the text";
    }
  }
  EXPECT_TRUE(Formula::parse_input("=SUM( 1 , 2 )") == Formula::parse_input("SUM(1,2)"));
}

TEST(Formula, WithoutAnInstalledLanguageTheTextIsKept) {
  ASSERT_EQ(formula_language(), nullptr);
  const Formula f = Formula::parse_input("=SUM(1, 2)");
  EXPECT_EQ(f.text, "SUM(1, 2)");
  EXPECT_EQ(f.cached_tree(), nullptr);
  EXPECT_EQ(f.parsed(), nullptr);
  EXPECT_FALSE(f.shared_tree());
  EXPECT_FALSE(parse_formula_text("1").has_value());
}

TEST(Formula, FromTreePrintsTheTreeAndInputTextAddsOneEquals) {
  StubLanguageScope lang;
  const Formula f = Formula::from_tree(stub_tree("MAX( 1 ,x )"));
  EXPECT_EQ(f.text, "MAX(1,x)");
  ASSERT_NE(f.cached_tree(), nullptr);
  EXPECT_EQ(Cell::from_formula(f).input_text(), "=MAX(1,x)");
  const Formula none = Formula::from_tree(nullptr);
  EXPECT_EQ(none.text, "");
  EXPECT_EQ(none.cached_tree(), nullptr);
}

TEST(Formula, ParsedIsAPrivateCopyAndSharedTreeNeverCaches) {
  StubLanguageScope lang;
  const Formula cached = Formula::parse_input("=f(1)");
  auto mine = cached.parsed();
  ASSERT_NE(mine, nullptr);
  EXPECT_NE(mine.get(), cached.cached_tree());
  EXPECT_TRUE(mine->equals(*cached.cached_tree()));
  // Rewriting the private copy leaves the shared tree as it was.
  mine = formula_language()->rename_calls(std::move(mine), [](std::string_view) { return std::string("g"); });
  EXPECT_EQ(print_formula_tree(*mine), "g(1)");
  EXPECT_EQ(print_formula_tree(*cached.cached_tree()), "f(1)");

  auto shared = cached.shared_tree();
  EXPECT_EQ(shared.get(), cached.cached_tree()) << "the cached tree itself, no copy";
  EXPECT_EQ(shared->use_count(), 2u);

  // A record read from a file has no tree: each call parses afresh and the
  // record, shared by two cells, stays as it was.
  Cell a = Cell::from_formula(Formula::from_text("f(2)", RangeRef::from_corners(0, 0, 1, 0)));
  Cell b = a;
  auto t1 = a.formula->shared_tree();
  auto t2 = b.formula->shared_tree();
  ASSERT_TRUE(t1 && t2);
  EXPECT_NE(t1.get(), t2.get());
  EXPECT_EQ(a.formula->cached_tree(), nullptr);
  EXPECT_EQ(a.formula.get(), b.formula.get());
  EXPECT_EQ(a.formula->use_count(), 2u);
  EXPECT_NE(a.formula->parsed(), nullptr);

  const Formula broken = Formula::from_text("f(");
  EXPECT_EQ(broken.parsed(), nullptr);
  EXPECT_FALSE(broken.shared_tree());
}

TEST(Formula, CellInputText) {
  StubLanguageScope lang;
  struct Case {
    const char* what;
    Cell cell;
    const char* text;
  };
  const Case cases[] = {
      {"text as it is", Cell::from_value(Value::text_from_str("=not a formula")), "=not a formula"},
      {"number", Cell::from_value(Value::number(1.5)), "1.5"},
      {"boolean", Cell::from_value(Value::boolean(true)), "TRUE"},
      {"error", Cell::from_value(Value::error(CellError::Div0)), "#DIV/0!"},
      {"empty", Cell(), ""},
      {"unparsed formula", Cell::from_formula(Formula::parse_input("=SUM(1")), "=SUM(1"},
      {"formula wins over its value",
       [] {
         Cell c = Cell::from_formula(Formula::parse_input("=1+2"));
         c.value = Value::number(3);
         return c;
       }(),
       "=1+2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.cell.input_text(), c.text);
  }
}

}  // namespace
}  // namespace tavix
