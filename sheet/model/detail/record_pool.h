// The model's records come from the shared record pool.
#pragma once

#include <cstddef>

#include "common/memory/record_pool.h"

namespace tavix::detail {

template <std::size_t kRecordBytes>
using RecordPool = tavix::RecordPool<kRecordBytes>;

}  // namespace tavix::detail
