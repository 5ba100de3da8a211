// Opening a password-encrypted package: an Agile file (SHA-512, AES-256)
// of 20 MB with 100,000 password-hash rounds, decrypted whole (goal: at
// most 0.3 s); and the password hash alone at the 10,000,000 rounds that a
// file may ask for at most, the worst case a hostile file can demand.
//
// TAVIX_BENCH_SMOKE=1 shrinks the input and the rounds so that CTest only
// proves it runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/smoke.h"
#include "sheet/xlsx/encrypted_package.h"
#include "sheet/xlsx/tests/agile_writer.h"

namespace {

using tavix_bench::smoke;

void BM_DecryptAgilePackage(benchmark::State& state) {
  tavix::test::AgileFile a;
  a.plain.resize(smoke() ? 100'000 : 20'000'000);
  for (std::size_t i = 0; i < a.plain.size(); ++i) a.plain[i] = char(i * 31 + i / 977);
  a.spin_count = smoke() ? 1000 : 100'000;
  const std::string file = tavix::test::make_agile_file(a);
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  for (auto _ : state) {
    auto r = tavix::decrypt_ooxml_package(bytes, a.password);
    if (!r || r->size() != a.plain.size()) state.SkipWithError("the package did not decrypt");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * a.plain.size()));
}
BENCHMARK(BM_DecryptAgilePackage)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PasswordHashAtTheSpinLimit(benchmark::State& state) {
  const std::vector<uint8_t> password{'p', 0, 'w', 0}, salt(16, 7);
  const uint32_t rounds = smoke() ? 10'000 : tavix::kMaxSpinCount;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tavix::iterated_password_hash(tavix::HashAlgorithm::Sha512, password, salt, rounds));
  }
}
BENCHMARK(BM_PasswordHashAtTheSpinLimit)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
