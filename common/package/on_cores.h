// Tasks of one job run side by side on the cores this process may use: the
// large parts of a package deflated, inflated parts checked, and a large
// sheet's rows written.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

#include "common/memory/cores.h"

namespace tavix {

// Runs task(0) .. task(count - 1), each once, on at most `threads` threads
// (0: one per usable core), the calling one among them; returns when every
// task is done. Tasks are taken in order, so a thread held up elsewhere
// delays only the task it has. A task must not throw.
template <class Task>
void run_on_cores(std::size_t count, unsigned threads, Task&& task) {
  if (threads == 0) threads = usable_cores();
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t k = next.fetch_add(1, std::memory_order_relaxed); k < count;
         k = next.fetch_add(1, std::memory_order_relaxed))
      task(k);
  };
  std::vector<std::thread> helpers;
  const std::size_t wanted = count == 0 ? 0 : std::min<std::size_t>(std::max(threads, 1u), count) - 1;
  try {
    helpers.reserve(wanted);
    for (std::size_t t = 0; t < wanted; ++t) helpers.emplace_back(work);
  } catch (const std::exception&) {
    // No more threads to be had: the ones running take the rest.
  }
  work();
  for (std::thread& t : helpers) t.join();
}

}  // namespace tavix
