// The formula help and the function wizard's result.
//
// `function_help_at_end` runs for the formula bar's help line on every
// frame of typing: on a 10,000-character formula it must take at most
// 0.1 ms. `wizard_formula_result` runs once per change of the wizard's
// formula (never per frame): its cost on a workbook of 1,000,000 cells is
// reported, one computation per iteration (write, recalculation, restore).
//
// TAVIX_BENCH_SMOKE=1 shrinks the sizes so CTest only proves it runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/smoke.h"
#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"
#include "src/frame_windows/function_wizard.h"
#include "src/pageview/formula_bar.h"
#include "src/shell/tests/headless_ui.h"
#include "src/wizard/wizard.h"

namespace {

using tavix_bench::smoke;

// A formula of about `length` characters, Italian names, quotes and nested
// calls all along, ending inside an open call.
std::string long_formula(std::size_t length) {
  std::string f = "=SE(A1>0;";
  for (std::size_t i = 0; f.size() < length; ++i)
    f += "SOMMA(B" + std::to_string(i % 1000 + 1) + ";\"a;(b\")+CERCA.VERT(C1;D1:E9;2;FALSO)+";
  f += "SOMMA(A1;";
  return f;
}

void BM_FunctionHelpAtEnd(benchmark::State& state) {
  const std::string formula = long_formula(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto help = tavix::wizard::function_help_at_end(formula, false);
    benchmark::DoNotOptimize(help);
  }
  state.counters["chars"] = static_cast<double>(formula.size());
}
BENCHMARK(BM_FunctionHelpAtEnd)->Arg(10000)->Unit(benchmark::kMicrosecond);

tavix::AppServices quiet() {
  tavix::AppServices s = tavix::AppServices::standard();
  s.load_settings = [] { return tavix::AppSettings{}; };
  s.save_settings = [](const tavix::AppSettings&) {};
  return s;
}

void BM_WizardFormulaResult(benchmark::State& state) {
  const uint32_t cells = smoke() ? 1000 : 1000000;
  tavix::install_default_formula_language();
  tavix::Workbook workbook;
  tavix::Sheet& sheet = *workbook.sheet_mut(0);
  for (uint32_t i = 0; i < cells; ++i) sheet.put_value(i, 0, tavix::Value::number(i % 100));
  const std::string name = sheet.name;
  tavix::Application app = tavix::Application::create(quiet(), std::nullopt);
  app.document = tavix::doc::CompositeDocument::from_workbook({}, std::move(workbook));
  app.sheet_selection = tavix::ActiveSelection{name, 0, 2, 0, 2};
  tavix::open_function_wizard(app, "SUM");
  const std::string formula = "=SOMMA(A1:A" + std::to_string(cells) + ")";
  for (auto _ : state) {
    std::string shown = tavix::wizard_formula_result(app, formula);
    benchmark::DoNotOptimize(shown);
  }
  state.counters["cells"] = cells;
}
BENCHMARK(BM_WizardFormulaResult)->Unit(benchmark::kMillisecond);

// One frame of the formula bar while a 10,000-character formula is typed:
// the name box, the buttons, the field with every reference coloured, and
// the help line. Goal (with the title band and the ribbon): at most 2 ms.
void BM_FormulaBarFrame(benchmark::State& state) {
  tavix::test::HeadlessUi ui;
  tavix::Application app = tavix::Application::create(quiet(), std::nullopt);
  app.sheet_selection = tavix::ActiveSelection{"Foglio1", 0, 0, 0, 0};
  app.cell_edit.edit(long_formula(static_cast<std::size_t>(state.range(0))));
  auto draw = [&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1280, 80));
    ImGui::Begin("formula_bar", nullptr, ImGuiWindowFlags_NoDecoration);
    tavix::draw_formula_bar_panel(app, false);
    ImGui::End();
  };
  for (auto _ : state) ui.frame(draw);
}
BENCHMARK(BM_FormulaBarFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
