// Statistical functions in formulas entered through `cell.set`: the
// evaluator computes AVERAGE and COUNT itself, argument by argument, through
// the registry's SUM and COUNT; the rest reach the statistical catalogue
// through the dispatcher (spilled arrays included).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

class StatisticsFormulasTest : public ::testing::Test {
protected:
  void SetUp() override {
    install_default_formula_language();
    state.new_blank_window();
  }

  EngineState state;

  JsonValue run(std::string_view id, JsonValue params) {
    CommandResult r = execute_command(state, id, std::move(params));
    EXPECT_TRUE(r.has_value()) << id << ": " << (r ? "" : r.error());
    return r ? *r : JsonValue();
  }
  // The shown value of the cell after entering the input there.
  std::string enter(std::string_view cell, std::string_view input) {
    const JsonValue r = run("cell.set", {{"cell", cell}, {"input", input}});
    return r.contains("value") ? r.at("value").get<std::string>() : std::string();
  }
};

TEST_F(StatisticsFormulasTest, AverageCountAndExtremesCompute) {
  run("range.setValues", {{"range", "A1"}, {"values", {1, 2, 6}}});
  enter("B1", "abc");
  enter("B2", "TRUE");
  EXPECT_EQ(enter("C1", "=AVERAGE(A1:A3)"), "3");
  EXPECT_EQ(enter("C2", "=COUNT(A1:A3,B1:B2,1,\"2\",\"x\",TRUE)"), "6");
  EXPECT_EQ(enter("C3", "=AVERAGE(A1:B3)"), "3");
  EXPECT_EQ(enter("C4", "=MIN(A1:A3)"), "1");
  EXPECT_EQ(enter("C5", "=MAX(A1:A3,-4)"), "6");
  EXPECT_EQ(enter("C6", "=COUNTA(A1:B3)"), "5");
  EXPECT_EQ(enter("C7", "=AVERAGE(B1)"), "#DIV/0!");
  EXPECT_EQ(enter("C8", "=STDEV.P(A1:A3)^2*3"), "14");
  // A change of an input flows through.
  run("cell.set", {{"cell", "A3"}, {"input", "9"}});
  EXPECT_EQ(run("cell.get", {{"cell", "C1"}}).at("value").get<double>(), 4);
}

TEST_F(StatisticsFormulasTest, ArrayResultsSpill) {
  EXPECT_EQ(enter("A1", "=FREQUENCY({1,2,3,4,5},{2,4})"), "2");
  EXPECT_EQ(run("cell.get", {{"cell", "A3"}}).at("value").get<double>(), 1);
  EXPECT_EQ(enter("B1", "=LINEST({2;4;6})"), "2");
  EXPECT_EQ(run("cell.get", {{"cell", "C1"}}).at("value").get<double>(), 0);
  EXPECT_EQ(enter("D1", "=NORM.S.INV(0.5)"), "0");
}

}  // namespace
}  // namespace tavix
