// One frame of painting a workbook block's grid on the toolkit's draw list
// (headless: CPU only, no window, no GPU). The sheet holds 1,000,000 stored
// cells over 40,000 rows and 25 columns: texts, numbers through a currency
// format, dates, bordered cells and 1,000 merged ranges.
//
//   Shown1000       a block showing 1,000 rows x 26 columns, the window's
//                   900-pixel view at its top
//   Shown40000      the same block showing all 40,000 rows: only the view
//                   is painted, so it must cost no more
//   Shown40000Middle  the view scrolled half-way down the 40,000 rows
//   DragInput       the pointer input alone of a 40,000-row block while a
//                   selection is dragged across it (geometry of one paint)
//   Shown1000CondFormats  Shown1000 with four conditional formats over all
//                   40,000 rows (a colour scale, a data bar, an icon set and
//                   a comparison), their statistics kept between frames as
//                   the application keeps them
//   Shown1000CondFormatsFresh  the same, the statistics computed afresh in
//                   the frame (the first frame after an edit)
//
// TAVIX_BENCH_SMOKE=1 shrinks the sheet to 200 rows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "bench/smoke.h"
#include "sheet/formula/language.h"
#include "src/grid/block_ui.h"
#include "src/grid/cond_formats.h"
#include "src/grid/draw.h"
#include "src/paint/recording_painter.h"
#include "src/shell/tests/headless_ui.h"
#include "bench/grid_bench.h"
#include "bench/headless_page.h"
#include "src/paint/imgui_painter.h"

namespace {

using namespace tavix;

uint32_t sheet_rows() {
  return tavix_bench::smoke() ? 200 : 40000;
}

// Four conditional formats over whole columns: a colour scale, a data bar,
// an icon set and a comparison.
void add_formats(Sheet& sheet, uint32_t rows) {
  auto add = [&](uint32_t col, CfRule rule) {
    CondFormat f;
    f.ranges = {RangeRef::from_corners(0, col, rows - 1, col)};
    f.rule = std::move(rule);
    f.priority = static_cast<uint32_t>(sheet.cond_formats.size() + 1);
    sheet.cond_formats.push_back(std::move(f));
  };
  add(1, cf::ColorScale{{{CfValueKind::min(), Color::from_rgb(0xF8696B)},
                         {CfValueKind::percentile(50), Color::from_rgb(0xFFEB84)},
                         {CfValueKind::max(), Color::from_rgb(0x63BE7B)}}});
  add(4, cf::DataBar{CfValueKind::min(), CfValueKind::max(), Color::from_rgb(0x638EC6), false, true});
  add(6, cf::IconSet{"3TrafficLights1", default_icon_thresholds("3TrafficLights1"), false, true});
  Style red;
  red.font.color = Color::from_rgb(0x9C0006);
  red.fill = Fill{FillPattern::Solid, Color::from_rgb(0xFFC7CE), Color::automatic()};
  add(9, cf::CellIs{CompareOp::Greater, "500", std::nullopt, red});
}

doc::CompositeDocument* build_document(bool with_formats) {
  {
    install_default_formula_language();
    const uint32_t rows = sheet_rows();
    Workbook wb;
    wb.sheets.clear();
    Sheet sheet("Foglio1");
    Style money;
    money.num_fmt = shared_str_from("#,##0.00 [$\u20AC-410]");
    Style date;
    date.num_fmt = shared_str_from("dd/mm/yyyy");
    Style boxed;
    boxed.borders.bottom = BorderLine{BorderLineStyle::Thin, Color::from_rgb(0x808080)};
    boxed.borders.right = BorderLine{BorderLineStyle::Dashed, Color::from_rgb(0x808080)};
    boxed.fill = Fill{FillPattern::Solid, Color::from_rgb(0xFFF2CC), Color::automatic()};
    const StyleId money_id = wb.styles.mut().intern(money);
    const StyleId date_id = wb.styles.mut().intern(date);
    const StyleId boxed_id = wb.styles.mut().intern(boxed);
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < 25; ++c) {
        switch (c % 5) {
          case 0:
            sheet.put_value(r, c, Value::text_from_str("Cliente " + std::to_string(r * 25 + c)));
            break;
          case 1:
            sheet.put_value(r, c, Value::number(r * 1.25 + c));
            sheet.set_style_at(r, c, money_id);
            break;
          case 2:
            sheet.put_value(r, c, Value::number(45000 + r % 3000));
            sheet.set_style_at(r, c, date_id);
            break;
          case 3:
            sheet.put_value(r, c, Value::text_from_str(r % 7 == 0 ? "Una nota lunga che scorre a destra" : "ok"));
            sheet.set_style_at(r, c, boxed_id);
            break;
          default:
            sheet.put_value(r, c, Value::number(r % 2 == 0 ? 1.0 / (r + 1) : r));
            break;
        }
      }
      if (r % (rows / 1000 > 0 ? rows / 1000 : 1) == 0 && r + 1 < rows)
        sheet.merges.push_back(RangeRef::from_corners(r, 20, r + 1, 21));
    }
    if (with_formats) add_formats(sheet, rows);
    wb.sheets.push_back(Shared<Sheet>::make(std::move(sheet)));
    return tavix_bench::one_sheet_document(std::move(wb), 1000, 26).release();
  }
}

doc::CompositeDocument& document() {
  static doc::CompositeDocument* d = build_document(false);
  return *d;
}

doc::CompositeDocument& document_with_formats() {
  static doc::CompositeDocument* d = build_document(true);
  return *d;
}

enum class CfCacheUse : uint8_t { None, Kept, Fresh };

void paint_frames(benchmark::State& state, uint32_t shown_rows, float scrolled, CfCacheUse cf = CfCacheUse::None) {
  test::HeadlessUi ui(1280, 900);
  doc::CompositeDocument& doc = cf == CfCacheUse::None ? document() : document_with_formats();
  grid::CfCaches caches;
  doc::SheetView view = doc.blocks[1].sheet()->sheets[0];
  view.rows = std::min(shown_rows, sheet_rows());
  const grid::GridSelection sel{"Foglio1", 3, 2, 12, 6};
  grid::GridInput in = tavix_bench::grid_input(doc, view, sel);
  std::size_t vertices = 0;
  for (auto _ : state) {
    ImDrawData* data = tavix_bench::page_frame(ui, ImVec2(1280, 900), ImGuiWindowFlags_NoDecoration, [&] {
      CondFormatStatsCache fresh;
      if (cf == CfCacheUse::Kept) in.cf = caches.evaluator({0, 1}, doc, 0, grid::CfCaches::Clock::now());
      if (cf == CfCacheUse::Fresh) in.cf = grid::cf_evaluator(fresh, doc.workbook());
      tavix_bench::paint_grid_scrolled(in, scrolled);
    });
    vertices = static_cast<std::size_t>(data->TotalVtxCount);
  }
  state.counters["vertices"] = static_cast<double>(vertices);
}

// The application's side of a drag: a selection and a drag state.
class BenchHost final : public grid::GridHost {
 public:
  explicit BenchHost(const doc::CompositeDocument& d) : doc_(d) {}
  const doc::CompositeDocument& document() const override { return doc_; }
  std::optional<grid::GridSelection> selection() const override { return sel_; }
  void set_selection(const grid::GridSelection& s) override { sel_ = s; }
  grid::GridDrag& drag() override { return drag_; }
  grid::CellEdit& cell_edit() override { return edit_; }
  bool formula_pointing() const override { return false; }
  void request_formula_bar_focus() override {}
  void commit_cell_edit() override {}
  void cancel_cell_edit() override {}
  void refresh_formula_bar() override {}
  void begin_edit_in_place() override {}
  void move_active_cell(int64_t, int64_t) override {}
  void activate_grid(std::size_t) override {}
  void record_undo() override {}
  void set_column_width(std::string_view, uint32_t, float) override {}
  void set_row_height(std::string_view, uint32_t, float) override {}
  void mark_modified() override {}
  void activate_cell_control(grid::Vec2, std::string_view, uint32_t, uint32_t, uint8_t) override {}
  CommandResult run_sheet_command(std::string_view, CellRef, const RangeRef&, std::string_view, JsonValue) override {
    return JsonValue();
  }
  void drop_undo_step() override {}
  void restore_undo_step() override {}
  void set_status(std::string_view) override {}
  bool format_painter_armed() const override { return false; }
  void disarm_format_painter() override {}
  bool italian() const override { return true; }
  bool highlight_formulas() const override { return false; }
  const paint::FontResolver& fonts() const override { return fonts_; }

 private:
  const doc::CompositeDocument& doc_;
  std::optional<grid::GridSelection> sel_;
  grid::GridDrag drag_;
  grid::CellEdit edit_;
  paint::FontResolver fonts_;
};

void BM_DragInput(benchmark::State& state) {
  test::HeadlessUi ui(1280, 900);
  doc::CompositeDocument& doc = document();
  doc::SheetView view = doc.blocks[1].sheet()->sheets[0];
  view.rows = sheet_rows();
  grid::GridInput in;
  in.document = &doc;
  in.view = &view;
  paint::RecordingPainter recorder({0, 0, 1280, 900});
  const grid::GridOutput geometry = grid::paint_sheet_grid(recorder, {10, 10}, in);
  BenchHost host(doc);
  ImGuiIO& io = ImGui::GetIO();
  int step = 0;
  for (auto _ : state) {
    // Down on B2 once, then held while the pointer wanders over the cells.
    io.MousePos = ImVec2(10 + 34 + 64 + 20 + static_cast<float>(step % 700), 10 + 20 + 20 + 5 + static_cast<float>(step % 800));
    io.MouseDown[0] = true;
    ++step;
    tavix_bench::page_frame(ui, ImVec2(1280, 900), ImGuiWindowFlags_NoDecoration,
                            [&] { grid::handle_grid_input(host, 1, view, geometry, {10, 10}); });
  }
  benchmark::DoNotOptimize(host.selection());
}

void BM_Shown1000(benchmark::State& state) { paint_frames(state, 1000, 0); }
void BM_Shown40000(benchmark::State& state) { paint_frames(state, 40000, 0); }
void BM_Shown40000Middle(benchmark::State& state) { paint_frames(state, 40000, 0.5f); }
void BM_Shown1000CondFormats(benchmark::State& state) { paint_frames(state, 1000, 0, CfCacheUse::Kept); }
void BM_Shown1000CondFormatsFresh(benchmark::State& state) { paint_frames(state, 1000, 0, CfCacheUse::Fresh); }

BENCHMARK(BM_Shown1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Shown40000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Shown40000Middle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragInput)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Shown1000CondFormats)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Shown1000CondFormatsFresh)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
