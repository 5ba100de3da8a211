// Picture corrections and effects on a 12-megapixel photo (4000 x 3000): each
// pixel operation alone, and the whole command through the session (decode
// the stored PNG, change the pixels, encode and store the new PNG), with the
// three steps reported on their own.
//
// TAVIX_BENCH_SMOKE=1 uses a 64 x 48 picture so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "bench/bench_clock.h"
#include "bench/smoke.h"
#include "word/engine/detail/pictures.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace {

using namespace tavix::word;
using tavix::JsonValue;

using tavix_bench::smoke;

// A photo-like picture: smooth gradients with fine grain.
PictureImage bench_photo() {
  const std::uint32_t w = smoke() ? 64 : 4000, h = smoke() ? 48 : 3000;
  PictureImage image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
  // A fixed seed gives the same pixels on every run, so timings stay comparable. Unsigned overflow
  // in the step below wraps by definition.
  std::uint32_t seed = 12345;
  std::uint8_t* p = image.rgba.data();
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x, p += 4) {
      seed = seed * 1664525u + 1013904223u;
      // The top four bits give 0 to 15, so the grain runs from -8 to 7. The clamps keep a dark
      // pixel dark: at x = 0 with grain -8 the red value becomes 0, where a plain cast would wrap
      // to 248.
      const int grain = static_cast<int>(seed >> 28) - 8;
      p[0] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(x * 255 / w) + grain, 0, 255));
      p[1] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(y * 255 / h) + grain, 0, 255));
      p[2] = static_cast<std::uint8_t>(std::clamp(static_cast<int>((x + y) * 127 / (w + h)) + 64 + grain, 0, 255));
      p[3] = 255;
    }
  }
  return image;
}

// Built on the first call and then shared, so code that changes pixels has to work on a copy.
const PictureImage& photo() {
  static const PictureImage image = bench_photo();
  return image;
}

// `op` changes the picture in place, so each iteration gets a fresh copy, made while the clock is
// paused; otherwise a second blur would run on an already blurred picture. Freeing the copy,
// 48,000,000 bytes at full size, falls into the library's own time but not into "op_ms".
void bench_pixels(benchmark::State& state, const std::function<void(PictureImage&)>& op) {
  double op_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PictureImage image = photo();
    state.ResumeTiming();
    tavix_bench::add_ms(op_ms, [&] { op(image); });
    benchmark::DoNotOptimize(image.rgba.data());
  }
  state.counters["op_ms"] = tavix_bench::mean_ms(op_ms);
}

// The same 20 and 30 as in BM_CommandCorrections, so the difference between the two shows what the
// session's road adds.
void BM_PixelsBrightnessContrast(benchmark::State& state) {
  bench_pixels(state, [](PictureImage& i) { correct_picture(i, 20, 30, 0); });
}
void BM_PixelsSharpen(benchmark::State& state) {
  bench_pixels(state, [](PictureImage& i) { correct_picture(i, 0, 0, 50); });
}
void BM_PixelsBlurEffect(benchmark::State& state) {
  bench_pixels(state, [](PictureImage& i) { apply_picture_effect(i, "blur"); });
}
void BM_PixelsPixelate(benchmark::State& state) {
  bench_pixels(state, [](PictureImage& i) { apply_picture_effect(i, "pixelate"); });
}
void BM_PixelsSepia(benchmark::State& state) {
  bench_pixels(state, [](PictureImage& i) { recolor_picture(i, PictureColorMode::sepia, 1); });
}
void BM_PixelsRemoveBackground(benchmark::State& state) {
  bench_pixels(state, [](PictureImage& i) { remove_picture_background(i, 30); });
}
void BM_PixelsCompress(benchmark::State& state) {
  bench_pixels(state, [](PictureImage& i) { compress_picture(i, 1600); });
}
void BM_PixelsDecode(benchmark::State& state) {
  // Encoded once before the loop, so that only decoding is timed.
  const auto png = encode_picture_png(photo());
  if (!png) std::abort();
  for (auto _ : state) {
    auto image = decode_picture_for_edit(*png);
    benchmark::DoNotOptimize(image);
  }
}
void BM_PixelsEncode(benchmark::State& state) {
  for (auto _ : state) {
    auto png = encode_picture_png(photo());
    benchmark::DoNotOptimize(png);
  }
}

// The whole command, one undo step taken back outside the timing.
void bench_command(benchmark::State& state, const char* id, const char* args) {
  Document doc = Document::from_plain_text("Photo: ");
  const auto png = encode_picture_png(photo());
  if (!png) std::abort();
  InlineObject::Image img;
  img.media = doc.add_media(*png, "png");
  // 400 by 300 keeps the 4:3 shape of both the full and the smoke picture.
  img.w = 400;
  img.h = 300;
  if (!doc.insert_object(Pos::body_start_of_block(0, 7), InlineObject(std::move(img)), CharProps{})) std::abort();
  Session s(std::move(doc));
  // "Photo: " is seven bytes long, so the picture went in at its end, offset 7, and the selection
  // starts there. A different text needs the offset changed here and in the insertion above.
  s.set_selection(Selection{Pos::body_start_of_block(0, 7), Pos::body_start_of_block(0, 10)});
  // Parsed once, outside the loop, to keep JSON reading out of the measured time.
  const JsonValue a = JsonValue::parse(args);
  for (auto _ : state) {
    // A refused command would otherwise be reported as a very fast one.
    if (!s.execute(id, a)) std::abort();
    state.PauseTiming();
    // Brings back the unchanged picture, so the next iteration does not correct an already
    // corrected one.
    s.undo_step();
    s.clear_history();
    // These two containers belong to the session and are emptied by hand, so that every iteration
    // meets them empty and none can reuse what an earlier one left there.
    s.state().picture_originals.clear();
    s.state().picture_looks.clear();
    state.ResumeTiming();
  }
}

void BM_CommandCorrections(benchmark::State& state) {
  bench_command(state, "picture.corrections", R"({"brightness": 20, "contrast": 30})");
}
void BM_CommandBlur(benchmark::State& state) { bench_command(state, "picture.effects", R"({"effect": "blur"})"); }
void BM_CommandColor(benchmark::State& state) { bench_command(state, "picture.color", R"({"mode": "sepia"})"); }

// Set at start-up before the registrations below, which read it while they are being initialised
// in order of definition. A fixed count also keeps the library from choosing its own number of
// iterations.
const int kIterations = smoke() ? 1 : 5;
BENCHMARK(BM_PixelsBrightnessContrast)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_PixelsSharpen)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_PixelsBlurEffect)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_PixelsPixelate)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_PixelsSepia)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_PixelsRemoveBackground)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_PixelsCompress)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_PixelsDecode)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_PixelsEncode)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_CommandCorrections)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_CommandBlur)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_CommandColor)->Unit(benchmark::kMillisecond)->Iterations(kIterations);

}  // namespace

BENCHMARK_MAIN();
