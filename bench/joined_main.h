// Included first in every file of a benchmark program that joins several
// files (cmake/Tavix.cmake, tavix_bench): each file ends in BENCHMARK_MAIN()
// so that it also builds as a program of its own, and the joined program
// takes its one main from benchmark_main instead.
#pragma once

#include <benchmark/benchmark.h>

#undef BENCHMARK_MAIN
#define BENCHMARK_MAIN() static_assert(true)
