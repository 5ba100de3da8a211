#include "common/memory/cores.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <pthread.h>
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

// The tasks of one call. It lives on the caller's stack: a helper joins only
// while the call is open (listed in the pool) and the caller waits only for
// helpers that joined, so on a busy machine the caller never waits for a
// thread the scheduler has not run yet: it does the tasks itself, and a late
// helper finds the call closed.
struct Job {
  const std::function<void(std::size_t)>* task = nullptr;
  std::size_t tasks = 0;
  std::size_t helpers_wanted = 0;  // the call's thread cap, less the caller
  std::size_t helpers = 0;         // joined so far (under the pool's mutex)
  std::size_t active = 0;          // joined and not yet done (under the pool's mutex)
  std::atomic<std::size_t> next{0};
  std::condition_variable done;
  std::exception_ptr failure;  // the first task that threw (under the pool's mutex)

  bool wants_help() const noexcept {
    return helpers < helpers_wanted && next.load(std::memory_order_relaxed) < tasks;
  }
  // Runs tasks until none is left; the first one to throw ends the taking
  // for every thread and is returned.
  std::exception_ptr take() noexcept {
    try {
      for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < tasks;) (*task)(i);
    } catch (...) {
      next.store(tasks, std::memory_order_relaxed);
      return std::current_exception();
    }
    return nullptr;
  }
};

// The process's parked helper threads. Making a thread (a clone, a fresh
// stack, its first page faults) costs more than many of the calls it serves,
// and one file open makes a score of calls, so the threads are made once, on
// first need, and wait between calls. The pool is never destroyed: a helper
// still parked when the process exits must not find its mutex gone.
class Pool {
 public:
  // `cores`: the usable cores, which bound the helpers kept.
  void run(Job& job, std::size_t cores) {
    std::unique_lock lock(mutex_);
    open_.push_back(&job);
    ++posted_;
    const std::size_t ready = sleeping_;
    if (ready < job.helpers_wanted) {
      const std::size_t room = cores - 1 - std::min(cores - 1, workers_ + to_make_);
      const std::size_t make = std::min(job.helpers_wanted - ready, room);
      if (make > 0 && to_make_ == 0) {
        to_make_ = make;
        lock.unlock();
        make_worker();
        lock.lock();
      } else {
        to_make_ += make;
      }
    }
    const bool wake = sleeping_ > 0;
    lock.unlock();
    // One helper woken here, and each one that joins wakes the next ones:
    // the caller makes one wake, not one a helper, before it works.
    if (wake) wake_.notify_one();

    std::exception_ptr failure = job.take();

    lock.lock();
    open_.erase(std::find(open_.begin(), open_.end(), &job));
    job.done.wait(lock, [&] { return job.active == 0; });
    if (!failure) failure = job.failure;
    lock.unlock();
    if (failure) std::rethrow_exception(failure);
  }

 private:
  // Called without the mutex. A new helper makes the next one before it
  // works, so the caller pays for one thread, not for all of them.
  void make_worker() {
    try {
      std::thread([this] { work(); }).detach();
    } catch (...) {
      std::lock_guard lock(mutex_);
      to_make_ = 0;  // no more threads to be had: the callers do the tasks
    }
  }

  Job* find_open() const noexcept {
    for (Job* j : open_)
      if (j->wants_help()) return j;
    return nullptr;
  }

  void work() {
    std::unique_lock lock(mutex_);
    ++workers_;
    if (to_make_ > 0 && --to_make_ > 0) {
      lock.unlock();
      make_worker();
      lock.lock();
    }
    for (;;) {
      Job* job = find_open();
      if (!job) {
        job = park(lock);
        if (!job) continue;
      }
      ++job->helpers;
      ++job->active;
      const std::size_t more = job->wants_help() ? std::min<std::size_t>(sleeping_, 2) : 0;
      lock.unlock();
      for (std::size_t k = 0; k < more; ++k) wake_.notify_one();
      std::exception_ptr failure = job->take();
      lock.lock();
      if (failure && !job->failure) job->failure = failure;
      // The caller may return as soon as it sees this, so the job is not
      // touched after the notification, made under the mutex.
      if (--job->active == 0) job->done.notify_one();
    }
  }

  // Sleeps until a call is made. No spinning first: measured on a loaded
  // machine, spinning helpers only took the cores from the threads with work
  // (and from the caller holding the mutex), and the open got no faster.
  Job* park(std::unique_lock<std::mutex>& lock) {
    const std::uint64_t seen = posted_;
    ++sleeping_;
    wake_.wait(lock, [&] { return posted_ != seen; });
    --sleeping_;
    return find_open();
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Job*> open_;                // calls still taking helpers
  std::uint64_t posted_ = 0;  // calls made so far
  std::size_t workers_ = 0;
  std::size_t to_make_ = 0;  // helpers still being made
  std::size_t sleeping_ = 0;
};

alignas(Pool) unsigned char pool_storage[sizeof(Pool)];

// After fork only the forking thread lives on, perhaps with the mutex held
// by a helper that is gone: the child starts with an empty pool.
void make_pool() noexcept { new (pool_storage) Pool; }

Pool& pool() noexcept {
  static const bool made = [] {
    make_pool();
    pthread_atfork(nullptr, nullptr, &make_pool);
    return true;
  }();
  (void)made;
  return *std::launder(reinterpret_cast<Pool*>(pool_storage));
}

}  // namespace

void for_each_on_cores(std::size_t tasks, const std::function<void(std::size_t)>& task, std::size_t threads) {
  const std::size_t cores = usable_cores();
  const std::size_t n = std::min(threads == 0 ? cores : std::min(threads, cores), tasks);
  if (n <= 1) {
    for (std::size_t i = 0; i < tasks; ++i) task(i);
    return;
  }
  Job job;
  job.task = &task;
  job.tasks = tasks;
  job.helpers_wanted = n - 1;
  pool().run(job, cores);
}

}  // namespace tavix
