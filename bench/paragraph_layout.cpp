// The paragraph editor's work per frame (headless: CPU only, no window).
//
//   JobAndLayout   a 5,000-character paragraph with 200 format runs turned
//                  into runs and laid out in rows with the toolkit's glyph
//                  advances (goal: at most 2 ms)
//   EditorFrame    the same paragraph drawn by the editor in one frame,
//                  focused, on the toolkit's draw list
//   PageOf1000     one frame drawing a page of 1,000 short paragraphs
//
// TAVIX_BENCH_SMOKE=1 shrinks the texts.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "bench/headless_page.h"
#include "bench/smoke.h"
#include "src/app/tests/quiet_app.h"
#include "src/shell/tests/headless_ui.h"
#include "src/text/text_format.h"
#include "src/textpage/paragraph_editor.h"

namespace {

using namespace tavix;

using tavix_bench::smoke;

// A paragraph of `chars` characters (words of mixed letters, an accented
// one and an emoji now and then) with `runs` format runs.
doc::TextBlock long_paragraph(std::size_t chars, std::size_t runs) {
  std::string text;
  std::size_t n = 0;
  while (n < chars) {
    const std::size_t k = n % 97;
    if (k == 0) text += "🙂";
    else if (k % 11 == 0) text += "è";
    else if (k % 7 == 0) text += ' ';
    else text += static_cast<char>('a' + k % 26);
    ++n;
  }
  doc::TextBlock t = doc::TextBlock::paragraph(text);
  const std::size_t per = std::max<std::size_t>(1, chars / runs);
  for (std::size_t i = 0; i < t.formats.size(); ++i) {
    const std::size_t r = i / per;
    doc::CharFmt& f = t.formats[i];
    f.bold = r % 2 == 1;
    f.italic = r % 3 == 1;
    if (r % 5 == 2) f.size = 14;
    if (r % 4 == 3) f.color = 0xC62828;
  }
  return t;
}

void imgui_advances(const paint::FontSpec& spec, std::span<const char32_t> chars, std::span<float> out) {
  ImFont* font = ImGui::GetFont();
  const float scale = spec.size / font->FontSize;
  for (std::size_t i = 0; i < chars.size(); ++i) out[i] = font->GetCharAdvance(static_cast<ImWchar>(chars[i])) * scale;
}

void JobAndLayout(benchmark::State& state) {
  test::HeadlessUi ui;
  const doc::TextBlock t = long_paragraph(smoke() ? 200 : 5000, smoke() ? 8 : 200);
  ui.frame([&] {
    for (auto _ : state) {
      const text::ParagraphJob job =
          text::paragraph_text_job(t.text, t.formats, t.kind, 600, 1.0f, doc::ParaAlign::Justify, 1.0f);
      const text::ParagraphLayout l = text::layout_paragraph(job, imgui_advances);
      benchmark::DoNotOptimize(l.height);
    }
  });
}
BENCHMARK(JobAndLayout)->Unit(benchmark::kMillisecond);

void EditorFrame(benchmark::State& state) {
  test::HeadlessUi ui;
  Application app = test::quiet_app();
  app.document.blocks.clear();
  app.document.blocks.push_back(doc::DocBlock{long_paragraph(smoke() ? 200 : 5000, smoke() ? 8 : 200)});
  app.pending_cursor = TextRange{app.document.blocks[0].text()->id, 10, 10};
  for (auto _ : state) {
    tavix_bench::page_frame(ui, ImVec2(800, 900), 0, [&] {
      std::vector<uint64_t> counters;
      paragraph_block_editor(app, 0, counters, 600);
    });
  }
}
BENCHMARK(EditorFrame)->Unit(benchmark::kMillisecond);

void PageOf1000(benchmark::State& state) {
  test::HeadlessUi ui;
  Application app = test::quiet_app();
  app.document.blocks.clear();
  const std::size_t count = smoke() ? 20 : 1000;
  for (std::size_t i = 0; i < count; ++i) {
    doc::DocBlock b = doc::DocBlock::paragraph("Paragrafo numero " + std::to_string(i) +
                                               ": una riga di testo come tante, con qualche parola in più.");
    if (i % 10 == 3) b.text()->kind = doc::ParaStyle::Numbered;
    app.document.blocks.push_back(std::move(b));
  }
  for (auto _ : state) {
    tavix_bench::page_frame(ui, ImVec2(800, 900), 0, [&] {
      std::vector<uint64_t> counters;
      for (std::size_t i = 0; i < app.document.blocks.size(); ++i) paragraph_block_editor(app, i, counters, 600);
    });
  }
}
BENCHMARK(PageOf1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
