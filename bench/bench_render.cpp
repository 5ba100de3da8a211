// Raster rendering of one A4 page at 96 dpi (scale 96 / 72): a page full of
// 11-point text with a 400 x 300 picture, painted from its display list on
// one core, and the whole page pipeline (display list, worker bands) as the
// canvas asks for it.
//
// TAVIX_BENCH_SMOKE=1 shortens the runs so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/smoke.h"
#include "word/layout/display.h"
#include "word/layout/pages.h"
#include "word/render/render.h"

namespace {

using namespace tavix::word;

using tavix_bench::smoke;

constexpr double kScale = 96.0 / 72.0;

struct Fixture {
  Document doc;
  layout::LayoutPage page;
  layout::DisplayList items;
};

const Fixture& fixture() {
  static const Fixture f = [] {
    Fixture f;
    static const char* words[] = {"il", "la", "di", "che", "città", "perché", "tempo", "giorno", "sempre",
                                  "lettera", "finestra", "montagna", "bellezza", "università", "lentamente"};
    CharProps props;
    props.font = "DejaVu Serif";
    props.size = 11;
    f.doc.body = StoryBlocks{};
    std::uint64_t seed = 11;
    for (int i = 0; i < 60; ++i) {
      std::string text;
      for (int w = 0; w < 40; ++w) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        if (w) text += ' ';
        text += words[(seed >> 33) % (sizeof words / sizeof words[0])];
      }
      f.doc.body.push_back(Block::shared(Paragraph::from_text(text, props)));
    }
    // A 400 x 300 picture (a gradient), drawn at its size in the top margin.
    render::PagePixmap picture;
    picture.width = 400;
    picture.height = 300;
    picture.data.resize(400 * 300 * 4);
    for (std::uint32_t y = 0; y < 300; ++y)
      for (std::uint32_t x = 0; x < 400; ++x) {
        std::uint8_t* p = picture.data.data() + (y * 400 + x) * 4;
        p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = 128, p[3] = 255;
      }
    f.doc.media["picture.png"] = std::make_shared<const std::vector<std::uint8_t>>(render::pixmap_to_png(picture));
    layout::LayoutCache cache;
    auto l = layout::layout_document(f.doc, cache, {});
    f.page = l.pages.at(0);
    f.items = layout::build_page_display_list(f.doc, f.page, {});
    layout::display::Image im;
    im.media = "picture.png";
    im.rect = {72, 300, 300, 225};
    f.items.push_back(im);
    return f;
  }();
  return f;
}

void BM_PageOneCore(benchmark::State& state) {
  const Fixture& f = fixture();
  const std::uint32_t w = render::pixel_side(f.page.width * kScale), h = render::pixel_side(f.page.height * kScale);
  for (auto _ : state) {
    auto pm = render::render_display_list(f.doc, &f.page, f.items, {}, w, h, render::Transform::scale(kScale, kScale),
                                          f.page.width, f.page.height, 1);
    benchmark::DoNotOptimize(pm);
  }
  state.counters["items"] = double(f.items.size());
}
BENCHMARK(BM_PageOneCore)->Unit(benchmark::kMillisecond)->MinTime(smoke() ? 0.01 : 2.0);

// The same page without its picture, and the bare page: what the text and
// the page background cost apart.
void BM_PagePartsOneCore(benchmark::State& state) {
  const Fixture& f = fixture();
  const std::uint32_t w = render::pixel_side(f.page.width * kScale), h = render::pixel_side(f.page.height * kScale);
  layout::DisplayList items(f.items.begin(), f.items.end() - (state.range(0) == 0 ? 1 : long(f.items.size())));
  for (auto _ : state) {
    auto pm = render::render_display_list(f.doc, &f.page, items, {}, w, h, render::Transform::scale(kScale, kScale),
                                          f.page.width, f.page.height, 1);
    benchmark::DoNotOptimize(pm);
  }
  state.SetLabel(state.range(0) == 0 ? "text only" : "background only");
}
BENCHMARK(BM_PagePartsOneCore)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(smoke() ? 0.01 : 1.0);

// A page of text and a page filled by one large photograph (1,200 x 1,700
// pixels, scaled onto the whole page) in 1, 2, 4 and 8 bands: whether the
// bands pay for each kind of page.
const Fixture& photo_fixture() {
  static const Fixture f = [] {
    Fixture f;
    f.page = fixture().page;
    render::PagePixmap picture;
    picture.width = 1200;
    picture.height = 1700;
    picture.data.resize(std::size_t(picture.width) * picture.height * 4);
    std::uint64_t seed = 5;
    for (std::size_t i = 0; i < picture.data.size(); i += 4) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      picture.data[i] = std::uint8_t(seed >> 56), picture.data[i + 1] = std::uint8_t(i >> 9);
      picture.data[i + 2] = std::uint8_t(i >> 13), picture.data[i + 3] = 255;
    }
    f.doc.media["photo.png"] = std::make_shared<const std::vector<std::uint8_t>>(render::pixmap_to_png(picture));
    layout::display::Image im;
    im.media = "photo.png";
    im.rect = {0, 0, f.page.width, f.page.height};
    f.items.push_back(im);
    return f;
  }();
  return f;
}

void BM_PageBands(benchmark::State& state) {
  const Fixture& f = state.range(0) == 0 ? fixture() : photo_fixture();
  const std::uint32_t w = render::pixel_side(f.page.width * kScale), h = render::pixel_side(f.page.height * kScale);
  for (auto _ : state) {
    auto pm = render::render_display_list(f.doc, &f.page, f.items, {}, w, h, render::Transform::scale(kScale, kScale),
                                          f.page.width, f.page.height, unsigned(state.range(1)));
    benchmark::DoNotOptimize(pm);
  }
  state.SetLabel(state.range(0) == 0 ? "text" : "photograph");
}
BENCHMARK(BM_PageBands)
    ->ArgsProduct({{0, 1}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(smoke() ? 0.01 : 1.0);

void BM_PageAllWorkers(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    auto pm = render::render_page_scaled(f.doc, f.page, {}, float(kScale));
    benchmark::DoNotOptimize(pm);
  }
}
BENCHMARK(BM_PageAllWorkers)->Unit(benchmark::kMillisecond)->MinTime(smoke() ? 0.01 : 2.0);

}  // namespace

BENCHMARK_MAIN();
