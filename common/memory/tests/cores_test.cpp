#include "common/memory/cores.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The threads that ran one call's tasks, and how many ran at once.
struct Seen {
  std::mutex mutex;
  std::set<std::thread::id> ids;
  std::atomic<int> now{0}, most{0};
  void enter() {
    {
      std::lock_guard lock(mutex);
      ids.insert(std::this_thread::get_id());
    }
    const int n = now.fetch_add(1) + 1;
    for (int m = most.load(); n > m && !most.compare_exchange_weak(m, n);) {
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    now.fetch_sub(1);
  }
};

// A call never uses more threads than it asks for nor more than the usable
// cores, counting its caller, even when the helpers are already waiting.
TEST(Cores, ThreadsStayWithinTheCapAndTheUsableCores) {
  for_each_on_cores(64, [](std::size_t) {});  // helpers made and parked
  for (const std::size_t cap : {1u, 2u, 3u}) {
    Seen seen;
    for_each_on_cores(40, [&](std::size_t) { seen.enter(); }, cap);
    EXPECT_LE(seen.ids.size(), cap);
    EXPECT_LE(seen.most.load(), int(cap));
  }
  cpu_set_t old_set;
  ASSERT_EQ(sched_getaffinity(0, sizeof old_set, &old_set), 0);
  if (CPU_COUNT(&old_set) >= 2) {
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < 2; ++c)
      if (CPU_ISSET(c, &old_set)) CPU_SET(c, &two), ++taken;
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    EXPECT_EQ(usable_cores(), 2u);
    Seen seen;
    for_each_on_cores(40, [&](std::size_t) { seen.enter(); });
    EXPECT_LE(seen.ids.size(), 2u);
    ASSERT_EQ(sched_setaffinity(0, sizeof old_set, &old_set), 0);
  }
}

// A task may itself run tasks on the cores, to any depth, and every level
// finishes though the outer level already holds the helpers.
TEST(Cores, NestedCallsFinish) {
  std::atomic<int> leaves{0};
  for_each_on_cores(8, [&](std::size_t) {
    for_each_on_cores(8, [&](std::size_t) {
      for_each_on_cores(8, [&](std::size_t) { leaves.fetch_add(1); });
    });
  });
  EXPECT_EQ(leaves.load(), 8 * 8 * 8);
}

// Calls made from many threads at once each run their own tasks once.
TEST(Cores, ConcurrentCallsEachRunTheirOwnTasks) {
  constexpr int callers = 8, rounds = 200;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < callers; ++c)
    threads.emplace_back([&] {
      for (int r = 0; r < rounds; ++r) {
        const std::size_t tasks = 1 + std::size_t(r % 37);
        std::vector<std::atomic<int>> runs(tasks);
        for_each_on_cores(tasks, [&](std::size_t i) { runs[i].fetch_add(1); });
        for (auto& n : runs)
          if (n.load() != 1) wrong.fetch_add(1);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

// When every helper is held by another call, a caller does its tasks alone
// rather than wait for one.
TEST(Cores, ACallFinishesWhileEveryHelperIsBusy) {
  if (usable_cores() < 2) GTEST_SKIP() << "one core: no helpers";
  std::atomic<bool> release{false};
  std::atomic<int> held{0};
  std::thread holder([&] {
    for_each_on_cores(usable_cores(), [&](std::size_t) {
      held.fetch_add(1);
      while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  });
  while (held.load() < 1) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::atomic<int> runs{0};
  for_each_on_cores(100, [&](std::size_t) { runs.fetch_add(1); });
  EXPECT_EQ(runs.load(), 100);
  release.store(true);
  holder.join();
}

// A task that throws ends the call with that error once the tasks already
// running have ended; tasks not yet started are skipped, and later calls
// work as before.
TEST(Cores, AThrowingTaskEndsTheCallWithItsError) {
  for (const std::size_t threads : {1u, 0u}) {
    std::atomic<int> after{0};
    std::atomic<int> running{0};
    bool caught = false;
    try {
      for_each_on_cores(
          100000,
          [&](std::size_t i) {
            running.fetch_add(1);
            if (i == 3) throw std::runtime_error("task 3");
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            if (i > 50000) after.fetch_add(1);
            running.fetch_sub(1);
          },
          threads);
    } catch (const std::runtime_error& e) {
      caught = std::string(e.what()) == "task 3";
    }
    EXPECT_TRUE(caught) << "threads " << threads;
    EXPECT_EQ(running.load(), 1) << "a task still ran after the call returned";  // only task 3, which threw
    EXPECT_EQ(after.load(), 0) << "the call went on after the error";
  }
  std::atomic<int> runs{0};
  for_each_on_cores(100, [&](std::size_t) { runs.fetch_add(1); });
  EXPECT_EQ(runs.load(), 100);
}

// A child made by fork while helpers are parked has none of them, and still
// runs its tasks.
TEST(Cores, AForkedChildRunsItsTasks) {
  for_each_on_cores(64, [](std::size_t) {});
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::atomic<int> runs{0};
    for_each_on_cores(100, [&](std::size_t) { runs.fetch_add(1); });
    _exit(runs.load() == 100 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace tavix
