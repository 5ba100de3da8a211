#include "common/memory/cores.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <vector>

namespace tavix {
namespace {

// Every task runs exactly once, whatever the number of tasks and threads,
// and the call returns only when all are done.
TEST(Cores, EachTaskRunsOnceBeforeTheCallReturns) {
  struct Case {
    std::size_t tasks, threads;
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{5, 1}, Case{7, 3}, Case{1000, 0}, Case{64, 200}}) {
    std::vector<std::atomic<int>> runs(c.tasks);
    for_each_on_cores(c.tasks, [&](std::size_t i) { runs[i].fetch_add(1); }, c.threads);
    for (std::size_t i = 0; i < c.tasks; ++i)
      EXPECT_EQ(runs[i].load(), 1) << "task " << i << " of " << c.tasks << ", threads " << c.threads;
  }
  EXPECT_GE(usable_cores(), 1u);
}

}  // namespace
}  // namespace tavix
