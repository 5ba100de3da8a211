// Proofing: the spelling check of about 300 pages of text (150,000 words
// in 5,000 paragraphs, a few misspelt) through the paragraph check, in
// English (embedded word list) and in Italian (Debian's it_IT dictionary,
// loaded before timing); and hyphenating a 100,000-word text in English and
// Italian.
//
// TAVIX_BENCH_SMOKE=1 shrinks the texts so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/italian_words.h"
#include "bench/smoke.h"
#include "word/proof/proof.h"

namespace {

using namespace tavix::word::proof;

using tavix_bench::smoke;

// Three of the 53 entries are misspelt ("teh", "recieve", "seperate"), so about one word in 18 of
// the generated text is. Apostrophes, a hyphen and a capital are in the list too.
const std::vector<const char*>& english_words() {
  static const std::vector<const char*> w = {
      "the", "of", "and", "a", "to", "in", "is", "was", "that", "for", "with", "government", "committee", "report",
      "children's", "walked", "information", "development", "beautiful", "quickly", "questions", "answered",
      "together", "however", "Northern", "building", "bridges", "considered", "important", "reasonable",
      "management", "spreadsheet", "workflow", "unhappy", "stopped", "running", "happily", "parties", "cities",
      "well-known", "don't", "teh", "recieve", "seperate", "hyphenation", "particularly", "understanding",
      "responsibility", "international", "environmental", "communication", "organization", "performance"};
  return w;
}

// The vector is a function-local static, built on the first call, so the returned reference stays
// valid for the rest of the program.
const std::vector<const char*>& italian_words() {
  static const std::vector<const char*> w = tavix_bench::italian_words_and("parolla");  // one misspelt
  return w;
}

// Paragraphs of 30 words picked by a linear congruential generator.
std::vector<std::string> paragraphs(const std::vector<const char*>& words, std::size_t total_words) {
  // The word list must not be empty, since its size is the divisor below. A total of 0 gives no
  // paragraphs, while the callers read ps[0].
  std::vector<std::string> out;
  std::uint64_t seed = 12345;
  std::string p;
  for (std::size_t i = 0; i < total_words; ++i) {
    // The fixed seed and the wrapping 64-bit arithmetic give the same text on each run. The low
    // bits of such a generator repeat after short periods, so the index is taken from the high
    // ones.
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    if (!p.empty()) p += ' ';
    p += words[(seed >> 33) % words.size()];
    // Index 29 closes the first paragraph, after 30 words: 150,000 words make 5,000 paragraphs and
    // the smoke run's 600 make 20.
    if (i % 30 == 29) {
      p += '.';
      out.push_back(std::move(p));
      // A moved-from string has no guaranteed content; clearing it lets the next paragraph start
      // without a leading space.
      p.clear();
    }
  }
  // Keeps a last, shorter paragraph, without a full stop: 100,000 words leave 10 after 3,333 full
  // ones.
  if (!p.empty()) out.push_back(p);
  return out;
}

// The library may call a benchmark several times to settle the iteration count. Each call rebuilds
// the text, outside the timed loop.
void spelling(benchmark::State& state, ProofLanguage language, const std::vector<const char*>& words) {
  const auto ps = paragraphs(words, smoke() ? 600 : 150'000);
  const ProofOptions options;
  // First use loads the word list or the dictionary: outside the timing.
  const std::vector<LanguageSpan> spans = {{0, ~std::uint64_t(0), language}};
  check_paragraph(ps[0], spans, options, false, false);
  std::size_t issues = 0;
  for (auto _ : state) {
    // Starting again from 0 makes the counter the issues of one pass, not a sum that grows with
    // the iterations.
    issues = 0;
    for (const auto& p : ps) issues += check_paragraph(p, spans, options, false, false).size();
    benchmark::DoNotOptimize(issues);
  }
  state.counters["paragraphs"] = double(ps.size());
  state.counters["issues"] = double(issues);
}

void BM_SpellingEnglish300Pages(benchmark::State& state) { spelling(state, ProofLanguage::English, english_words()); }
void BM_SpellingItalian300Pages(benchmark::State& state) { spelling(state, ProofLanguage::Italian, italian_words()); }

// Unlike spelling(), this passes no language spans and sets the fourth argument of check_paragraph
// to true.
void BM_SpellingAndGrammarEnglish300Pages(benchmark::State& state) {
  const auto ps = paragraphs(english_words(), smoke() ? 600 : 150'000);
  // This untimed call uses the same arguments as the loop, so set-up done on first use stays out
  // of the measurement.
  check_paragraph(ps[0], {}, ProofOptions{}, true, false);
  for (auto _ : state) {
    std::size_t issues = 0;
    for (const auto& p : ps) issues += check_paragraph(p, {}, ProofOptions{}, true, false).size();
    benchmark::DoNotOptimize(issues);
  }
}

// Same scheme as spelling(): one untimed call, then whole passes over the text, with the points of
// the last pass reported.
void hyphenation(benchmark::State& state, ProofLanguage language, const std::vector<const char*>& words) {
  const auto ps = paragraphs(words, smoke() ? 600 : 100'000);
  const HyphenationSettings settings;
  hyphenate_text(ps[0], settings, language);
  std::size_t points = 0;
  for (auto _ : state) {
    points = 0;
    for (const auto& p : ps) points += hyphenate_text(p, settings, language).size();
    benchmark::DoNotOptimize(points);
  }
  state.counters["points"] = double(points);
}

void BM_HyphenateEnglish100kWords(benchmark::State& state) {
  hyphenation(state, ProofLanguage::English, english_words());
}
void BM_HyphenateItalian100kWords(benchmark::State& state) {
  hyphenation(state, ProofLanguage::Italian, italian_words());
}

}  // namespace

// No iteration count is fixed here, so the library repeats each loop until its minimum time is
// reached.
BENCHMARK(BM_SpellingEnglish300Pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpellingItalian300Pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpellingAndGrammarEnglish300Pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HyphenateEnglish100kWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HyphenateItalian100kWords)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
