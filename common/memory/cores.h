// The processor cores this process may run on.
#pragma once

#include <cstddef>
#include <functional>

namespace tavix {

// The cores of the process's CPU affinity (taskset narrows them), else the
// machine's online processors; at least 1.
unsigned usable_cores() noexcept;

// Runs task(0) .. task(tasks - 1), each once, on at most `threads` threads
// and at most the usable cores (0: as many as those), counting the calling thread, which returns when
// every task is done. Each thread takes the next task not yet taken, so the
// tasks must not depend on one another's order; a task writes only what is
// its own. A task may call this again (the inner call shares the same
// helpers, or runs on its caller alone when all are busy). If a task throws,
// tasks not yet started are skipped and the call throws the first error once
// the tasks still running have ended. The helper threads are made on first
// need and kept, waiting, for the next calls.
void for_each_on_cores(std::size_t tasks, const std::function<void(std::size_t)>& task, std::size_t threads = 0);

}  // namespace tavix
