// The global operator new and delete of a test program that keeps a
// FreedSecretWatch: every block freed is searched first (freed_secret_watch.h).
#include "common/crypto/tests/freed_secret_watch.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

void* operator new(std::size_t size) {
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void operator delete(void* p) noexcept {
  if (p != nullptr) tavix::freed_watch_detail::search_freed(p, malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, std::size_t size) noexcept {
  tavix::freed_watch_detail::search_freed(p, size);
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
