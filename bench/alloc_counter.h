// Counts every C++ heap allocation of a benchmark program: how many were
// made, the bytes live now and the most bytes live at once. Include it in
// exactly one file of a program: it replaces the global operator new and
// delete (plain and aligned forms) with counting ones over malloc and free.
//
// A chunk counts its usable size plus the 8-byte header glibc keeps before
// it, so "bytes per cell" figures include the allocator's own overhead.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace tavix_bench {

inline std::atomic<long long> allocations{0};
inline std::atomic<long long> live_bytes{0};
inline std::atomic<long long> peak_bytes{0};

inline long long chunk_bytes(void* p) noexcept {
  return static_cast<long long>(malloc_usable_size(p)) + 8;
}

inline void* counted_alloc(std::size_t n, std::size_t align) {
  void* p = align <= alignof(std::max_align_t)
                ? std::malloc(n ? n : 1)
                : std::aligned_alloc(align, (n + align - 1) / align * align);
  if (!p) throw std::bad_alloc();
  allocations.fetch_add(1, std::memory_order_relaxed);
  const long long now = live_bytes.fetch_add(chunk_bytes(p), std::memory_order_relaxed) + chunk_bytes(p);
  long long peak = peak_bytes.load(std::memory_order_relaxed);
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  return p;
}

inline void counted_free(void* p) noexcept {
  if (!p) return;
  live_bytes.fetch_sub(chunk_bytes(p), std::memory_order_relaxed);
  std::free(p);
}

}  // namespace tavix_bench

// GCC cannot tell that new and delete are replaced together (both over
// malloc and free) and would warn at every pairing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) { return tavix_bench::counted_alloc(n, 0); }
void* operator new[](std::size_t n) { return tavix_bench::counted_alloc(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return tavix_bench::counted_alloc(n, std::size_t(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return tavix_bench::counted_alloc(n, std::size_t(a)); }
void operator delete(void* p) noexcept { tavix_bench::counted_free(p); }
void operator delete[](void* p) noexcept { tavix_bench::counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { tavix_bench::counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { tavix_bench::counted_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { tavix_bench::counted_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { tavix_bench::counted_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { tavix_bench::counted_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { tavix_bench::counted_free(p); }
// The nothrow forms too (std::stable_sort's buffer comes from them): left to
// the runtime, their blocks would be freed by the counting delete above.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return tavix_bench::counted_alloc(n, 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return tavix_bench::counted_alloc(n, 0);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { tavix_bench::counted_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { tavix_bench::counted_free(p); }
#pragma GCC diagnostic pop
