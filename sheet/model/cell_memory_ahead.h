// Memory made ahead of a reader that fills a large sheet.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace tavix {

// The memory a reader filling a large sheet is about to take (formula
// records, cell blocks, band slabs), made ahead of use so that another
// thread faults it in while the reader fills the memory before it: on a
// virtual machine a fresh page costs about what filling it does. The bytes
// the reader reads next can be mapped in ahead the same way.
//
// The filling thread plans, as often as it likes, what the cells it reads
// next will take; other threads, in `populate`, fault in each plan's
// memory piece by piece in the order it will be used, and return once
// `finish` is called. What was made ahead and never begun is given back when the
// object goes, after both are done.
class CellMemoryAhead {
public:
  CellMemoryAhead() = default;
  CellMemoryAhead(const CellMemoryAhead&) = delete;
  CellMemoryAhead& operator=(const CellMemoryAhead&) = delete;
  ~CellMemoryAhead();

  // On the filling thread: makes ahead what `formulas` more formula cells
  // and `slab_bytes` more bytes of band blocks will take, beyond what was
  // made for them already. Memory the system cannot give is left to the
  // appends, which then fail as they would have.
  void plan(std::size_t formulas, std::size_t slab_bytes);
  // On the filling thread: the bytes it reads next (`size` at `data`), to
  // be mapped in ahead of its reads, before any memory planned.
  void read_ahead(const char* data, std::size_t size);
  // The filling is over: `populate` returns.
  void finish() noexcept;
  // On other threads, any number: fault in what the plans made, until
  // `finish`.
  void populate() noexcept;

  // The bytes of band blocks this thread has taken from slabs so far, for
  // a reader that plans its next ones by those it took.
  static std::size_t slab_bytes_taken() noexcept;

private:
  std::mutex mutex_;
  std::vector<std::span<char>> pieces_;  // made ahead, in the order of use
  std::size_t next_piece_ = 0;  // the first not yet taken by `populate`
  std::vector<std::span<const char>> reads_;  // read_ahead's, not yet taken
  std::atomic<uint32_t> plans_{0};
  std::atomic<bool> finished_{false};
  bool planned_ = false;
};

}  // namespace tavix
