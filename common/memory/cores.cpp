#include "common/memory/cores.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

namespace tavix {

unsigned usable_cores() noexcept {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return unsigned(n);
  }
  const unsigned hw = std::thread::hardware_concurrency();
  return hw ? hw : 1;
}

namespace {

// The tasks of one call, shared with its helpers. A helper joins only while
// the call is open and the caller waits only for helpers that joined, so on
// a busy machine the caller never waits for a thread the scheduler has not
// started yet: it does the tasks itself, and a late helper finds the call
// closed and ends.
struct Job {
  std::mutex mutex;
  std::condition_variable done;
  const std::function<void(std::size_t)>* task = nullptr;  // none once closed
  std::size_t tasks = 0;
  std::size_t joined = 0;
  std::atomic<std::size_t> next{0};

  void take(const std::function<void(std::size_t)>& t) {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < tasks;) t(i);
  }
};

}  // namespace

void for_each_on_cores(std::size_t tasks, const std::function<void(std::size_t)>& task, std::size_t threads) {
  const std::size_t cores = usable_cores();
  const std::size_t n = std::min(threads == 0 ? cores : std::min(threads, cores), tasks);
  if (n <= 1) {
    for (std::size_t i = 0; i < tasks; ++i) task(i);
    return;
  }
  const auto job = std::make_shared<Job>();
  job->task = &task;
  job->tasks = tasks;
  for (std::size_t t = 1; t < n; ++t) {
    try {
      std::thread([job] {
        std::unique_lock lock(job->mutex);
        if (!job->task) return;
        ++job->joined;
        const auto& work = *job->task;
        lock.unlock();
        job->take(work);
        lock.lock();
        if (--job->joined == 0) job->done.notify_one();
      }).detach();
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the others do the tasks
    }
  }
  job->take(task);
  std::unique_lock lock(job->mutex);
  job->done.wait(lock, [&] { return job->joined == 0; });
  job->task = nullptr;
}

}  // namespace tavix
