// A watch over the blocks the C++ heap gets back: while a FreedSecretWatch
// lives on a thread, every block that thread frees through operator delete
// is searched for the secret's bytes first. A secret freed unwiped (a
// temporary copy, a buffer that grew) is then counted instead of lingering
// in the heap's free lists.
//
// The global operator new and delete are replaced by watch/
// freed_secret_watch.cpp, which a test program that wants the watch lists
// among its sources (once). Other threads' blocks, blocks from malloc and
// the stack are not searched.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace tavix {

namespace freed_watch_detail {
// The secret being watched on this thread (none: no search) and the blocks
// found holding it.
inline thread_local std::string_view watched_secret;
inline thread_local std::size_t freed_holding_secret = 0;

inline void search_freed(void* block, std::size_t size) noexcept {
  const std::string_view secret = watched_secret;
  if (block == nullptr || secret.empty() || size < secret.size()) return;
  const std::string_view bytes(static_cast<const char*>(block), size);
  if (bytes.find(secret) != std::string_view::npos) ++freed_holding_secret;
}
}  // namespace freed_watch_detail

class FreedSecretWatch {
 public:
  // The secret should be longer than a short string's inline buffer, so
  // that every copy of it lives on the heap.
  explicit FreedSecretWatch(std::string secret) : secret_(std::move(secret)) {
    freed_watch_detail::freed_holding_secret = 0;
    freed_watch_detail::watched_secret = secret_;
  }
  ~FreedSecretWatch() { freed_watch_detail::watched_secret = {}; }
  FreedSecretWatch(const FreedSecretWatch&) = delete;
  FreedSecretWatch& operator=(const FreedSecretWatch&) = delete;

  // The blocks freed so far that still held the secret.
  std::size_t found() const noexcept { return freed_watch_detail::freed_holding_secret; }

 private:
  std::string secret_;
};

}  // namespace tavix
