// The processor cores this process may run on.
#pragma once

namespace tavix {

// The cores of the process's CPU affinity (taskset narrows them), else the
// machine's online processors; at least 1.
unsigned usable_cores() noexcept;

}  // namespace tavix
