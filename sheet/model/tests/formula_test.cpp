#include "sheet/model/formula.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "common/text/tests/expect_named_calls.h"
#include "sheet/model/cell_store.h"
#include "sheet/model/formula_shapes.h"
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

TEST(Formula, FromFileKeepsTheTextAsWrittenAndParsesItOnce) {
  StubLanguageScope lang;
  struct Case {
    const char* text;
    bool tree;
  };
  const Case cases[] = {
      {"sum( 1 , 2 )", true},  // not the printer's spelling: shown and written back as the file has it
      {"SUM(1,2)", true},
      {"f(", false},           // does not parse: the same record as from_text
      {"", false},
  };
  const auto array = RangeRef::from_corners(0, 0, 1, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Formula f = formula_from_file(c.text, array);
    EXPECT_EQ(f.text, c.text);
    EXPECT_EQ(f.array, array);
    ASSERT_EQ(f.cached_tree() != nullptr, c.tree);
    if (!c.tree) {
      EXPECT_TRUE(f == Formula::from_text(c.text, array));
      continue;
    }
    EXPECT_TRUE(f.cached_tree()->equals(*stub_tree(c.text)));
    // Readers of the tree get the one parsed while reading.
    EXPECT_EQ(f.shared_tree().get(), f.cached_tree());
  }
}

TEST(Formula, FromFileWithoutAnInstalledLanguageKeepsOnlyTheText) {
  ASSERT_EQ(formula_language(), nullptr);
  const Formula f = formula_from_file("SUM(1, 2)");
  EXPECT_EQ(f.text, "SUM(1, 2)");
  EXPECT_EQ(f.cached_tree(), nullptr);
}

// The stub's trees hold no references, so moving one changes nothing.
std::unique_ptr<FormulaTree> stub_shift(std::unique_ptr<FormulaTree> tree, int64_t, int64_t) { return tree; }

struct ShiftScope {
  ShiftScope() { install_shape_shift(&stub_shift); }
  ~ShiftScope() { install_shape_shift(nullptr); }
};

TEST(Formula, FileFormulasOfOneRelativeFormShareOneShape) {
  StubLanguageScope lang;
  ShiftScope shift;
  FormulaShapes shapes;
  std::vector<Cell> cells;
  for (uint32_t row = 0; row < 1000; ++row) {
    cells.push_back(Cell::from_formula(formula_from_file(row % 2 ? "f( 1 )+2" : "f(1)+2", CellRef{row, 3}, &shapes)));
  }
  cells.push_back(Cell::from_formula(formula_from_file("g(1)", CellRef{7, 7}, &shapes)));
  cells.push_back(Cell::from_formula(formula_from_file("f(", CellRef{8, 8}, &shapes)));
  EXPECT_EQ(shapes.size(), 2u) << "one shape per relative form, the spelling aside";
  const FormulaTree* one = shared_shape_of(*cells[0].formula);
  ASSERT_NE(one, nullptr);
  for (uint32_t row = 0; row < 1000; ++row) {
    const Formula& f = *cells[row].formula;
    ASSERT_EQ(shared_shape_of(f), one) << row;
    EXPECT_EQ(f.text, row % 2 ? "f( 1 )+2" : "f(1)+2") << "the file's spelling stays";
    CellRef anchor;
    EXPECT_EQ(formula_shape(f, anchor), one);
    EXPECT_EQ(anchor, (CellRef{row, 3}));
  }
  EXPECT_EQ(cells[1001].formula->cached_tree(), nullptr) << "text that does not parse stays text";
  EXPECT_TRUE(*cells[1001].formula == Formula::from_text("f("));

  // The absolute tree is built for each caller and never kept.
  const Formula& f = *cells[2].formula;
  const auto a = f.shared_tree();
  const auto b = f.shared_tree();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_TRUE(a->equals(*stub_tree("f(1)+2")));
  EXPECT_EQ(print_formula_tree(*a), "f(1)+2");
  auto mine = f.parsed();
  ASSERT_NE(mine, nullptr);
  EXPECT_TRUE(mine->equals(*stub_tree("f(1)+2")));
  EXPECT_EQ(shared_shape_of(f), one) << "the record is unchanged";

  // Equal as stored cells to a record holding the same tree itself, from
  // either side; a different text is a different formula.
  const Formula own = formula_from_file("f(1)+2");
  EXPECT_EQ(shared_shape_of(own), nullptr);
  EXPECT_TRUE(f == own);
  EXPECT_TRUE(own == f);
  EXPECT_TRUE(*cells[0].formula == f);
  EXPECT_FALSE(*cells[1].formula == f);
}

TEST(Formula, FileFormulasShareShapesWhateverTheirOrder) {
  StubLanguageScope lang;
  ShiftScope shift;
  FormulaShapes shapes;
  // More distinct shapes than are remembered as recent, met over and over
  // in a changing order: each text still finds its one shape.
  std::vector<Formula> records;
  std::vector<std::string> texts;
  for (uint32_t k = 0; k < 600; ++k) {
    const uint32_t which = (k * 7 + k / 20) % 20;
    texts.push_back("f(" + std::to_string(which) + ")");
    records.push_back(formula_from_file(texts.back(), CellRef{k + 1, 0}, &shapes));
  }
  EXPECT_EQ(shapes.size(), 20u);
  for (std::size_t a = 0; a < records.size(); ++a) {
    for (std::size_t b = a + 1; b < records.size(); b += 37) {
      EXPECT_EQ(shared_shape_of(records[a]) == shared_shape_of(records[b]), texts[a] == texts[b]) << a << " " << b;
    }
  }
}

TEST(Formula, FileFormulasWithoutAMoveOrACacheKeepTreesOfTheirOwn) {
  StubLanguageScope lang;
  FormulaShapes shapes;
  const Formula unshared = formula_from_file("f(1)", CellRef{5, 5}, &shapes);  // no move installed
  EXPECT_EQ(shared_shape_of(unshared), nullptr);
  ASSERT_NE(unshared.cached_tree(), nullptr);
  EXPECT_EQ(shapes.size(), 0u);
  ShiftScope shift;
  const Formula no_cache = formula_from_file("f(1)", CellRef{5, 5}, nullptr);
  EXPECT_EQ(shared_shape_of(no_cache), nullptr);
  const Formula at_a1 = formula_from_file("f(1)", CellRef{0, 0}, &shapes);
  EXPECT_EQ(shared_shape_of(at_a1), nullptr) << "a shape anchored at A1 is the absolute tree itself";
  ASSERT_NE(at_a1.cached_tree(), nullptr);
  EXPECT_TRUE(at_a1.cached_tree()->equals(*stub_tree("f(1)")));
}

// An anchored record's anchor lives beside its text: replacing, clearing,
// copying or moving the text keeps the record anchored where it was, and a
// text moved into another record does not bring the anchor along.
TEST(Formula, AnchoredRecordsKeepTheirAnchorWhateverTheirText) {
  StubLanguageScope lang;
  ShiftScope shift;
  const CellRef at{41, 7};
  const RangeRef covered = RangeRef::from_corners(41, 7, 43, 8);
  const auto anchor_of = [](const Formula& r) {
    CellRef a;
    (void)formula_shape(r, a);
    return a;
  };
  Formula f = Formula::anchored(Shared<FormulaTree>(stub_tree("f(1)").release()), at, "f(1)", covered);
  ASSERT_NE(shared_shape_of(f), nullptr);
  EXPECT_EQ(anchor_of(f), at);
  for (const std::string& text : {std::string("f(2)"), std::string(), std::string(40, 'x'), std::string("g")}) {
    SCOPED_TRACE(text);
    f.text = text;
    EXPECT_EQ(f.text, text);
    EXPECT_EQ(anchor_of(f), at);
    const Formula copy = f;
    EXPECT_EQ(copy.text, text);
    EXPECT_EQ(anchor_of(copy), at);
    EXPECT_EQ(copy.array, covered);
    Formula moved = Formula::parse_input("=h(1)");
    moved = Formula(copy);
    EXPECT_EQ(moved.text, text);
    EXPECT_EQ(anchor_of(moved), at);
    EXPECT_EQ(moved.array, covered);
    ShortText other(std::string_view("h(3)"));
    moved.text = std::move(other);
    EXPECT_EQ(moved.text, "h(3)");
    EXPECT_EQ(anchor_of(moved), at);
  }
  f.text.clear();
  EXPECT_TRUE(f.text.empty());
  EXPECT_EQ(anchor_of(f), at);
  f.text = "f(1)";
  Formula plain = Formula::parse_input("=h(1)");
  plain.text = std::move(f.text);
  EXPECT_EQ(plain.text, "f(1)");
  EXPECT_EQ(shared_shape_of(plain), nullptr) << "the anchor stays with its record";
  EXPECT_EQ(anchor_of(f), at);
}

TEST(Formula, CellInputText) {
  StubLanguageScope lang;
  const auto f = [&](const auto& cell) { return cell.input_text(); };
  expect_named_calls<Cell, const char*>(f, {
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
  });
}

// Records come from a pool shared by threads: records made on one thread
// and released on another (a snapshot dropped by a worker), then made again,
// must each keep their own contents, and no two live records may share a
// block.
TEST(Formula, RecordsMadeAndReleasedOnDifferentThreadsStayDistinct) {
  constexpr int kRecords = 5000;
  auto make = [](int from, int to) {
    std::vector<Shared<Formula>> out;
    for (int i = from; i < to; ++i) out.push_back(Shared<Formula>::make(Formula::from_text("T" + std::to_string(i))));
    return out;
  };
  std::vector<Shared<Formula>> first = make(0, kRecords);
  std::vector<Shared<Formula>> kept;
  std::thread releaser([&] {
    // Every other record dies on this thread; the rest move back.
    for (int i = 0; i < kRecords; ++i) {
      if (i % 2) kept.push_back(std::move(first[std::size_t(i)]));
    }
    first.clear();
  });
  releaser.join();
  std::vector<Shared<Formula>> second;
  std::thread maker([&] { second = make(kRecords, 2 * kRecords); });
  maker.join();
  std::vector<Shared<Formula>> third = make(2 * kRecords, 3 * kRecords);
  std::vector<const Formula*> blocks;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(kept[i]->text, "T" + std::to_string(2 * i + 1));
    blocks.push_back(kept[i].get());
  }
  for (std::size_t i = 0; i < second.size(); ++i) {
    EXPECT_EQ(second[i]->text, "T" + std::to_string(kRecords + int(i)));
    blocks.push_back(second[i].get());
  }
  for (std::size_t i = 0; i < third.size(); ++i) {
    EXPECT_EQ(third[i]->text, "T" + std::to_string(2 * kRecords + int(i)));
    blocks.push_back(third[i].get());
  }
  std::sort(blocks.begin(), blocks.end());
  EXPECT_EQ(std::adjacent_find(blocks.begin(), blocks.end()), blocks.end()) << "two live records in one block";
}

}  // namespace
}  // namespace tavix
