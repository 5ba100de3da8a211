#include "common/memory/record_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <future>
#include <set>
#include <span>
#include <thread>
#include <vector>

#include "common/memory/huge_pages.h"

namespace tavix {
namespace {

// A size of its own, so no other user of the pool shares these records.
using Pool = RecordPool<72>;

// Takes `n` records, each filled with its own byte, and checks that no two
// overlap and each is aligned as a pointer is.
std::vector<void*> take(std::size_t n) {
  std::vector<void*> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    void* r = Pool::allocate();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r) % alignof(void*), 0u);
    std::memset(r, int(i & 0xFF), 72);
    out.push_back(r);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto* bytes = static_cast<const unsigned char*>(out[i]);
    EXPECT_TRUE(bytes[0] == (i & 0xFF) && bytes[71] == (i & 0xFF)) << "record " << i << " was written over";
  }
  return out;
}

std::size_t distinct(const std::vector<void*>& records) {
  return std::set<void*>(records.begin(), records.end()).size();
}

// Records released in any number, on the thread that took them or on
// another, and by threads that end, come back as distinct records and
// are never handed out twice at once.
TEST(RecordPool, ReleasedRecordsComeBackDistinct) {
  for (const std::size_t n : {std::size_t(1), std::size_t(255), std::size_t(256), std::size_t(257),
                              std::size_t(511), std::size_t(512), std::size_t(513), std::size_t(3000)}) {
    SCOPED_TRACE(n);
    std::vector<void*> first = take(n);
    EXPECT_EQ(distinct(first), n);
    for (void* r : first) Pool::release(r);
    // Taken again with as many more: none twice.
    std::vector<void*> again = take(2 * n);
    EXPECT_EQ(distinct(again), 2 * n);
    // Released on another thread, which then ends and hands them back.
    std::thread([&] {
      for (void* r : again) Pool::release(r);
    }).join();
    std::vector<void*> third = take(2 * n);
    EXPECT_EQ(distinct(third), 2 * n);
    for (void* r : third) Pool::release(r);
  }
}

// Threads that take and release at once never share a record.
TEST(RecordPool, ThreadsNeverShareARecord) {
  constexpr std::size_t kThreads = 4;
  std::vector<std::vector<void*>> kept(kThreads);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        std::vector<void*> mine;
        for (int i = 0; i < 700; ++i) mine.push_back(Pool::allocate());
        for (std::size_t i = 0; i < mine.size(); i += 2) Pool::release(mine[i]);
        for (std::size_t i = 1; i < mine.size(); i += 2) kept[t].push_back(mine[i]);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  std::vector<void*> all;
  for (const auto& k : kept) all.insert(all.end(), k.begin(), k.end());
  EXPECT_EQ(distinct(all), all.size());
  for (void* r : all) Pool::release(r);
}

// A short batch left on the shared list by an ending thread counts as what
// it holds: the thread that takes it keeps the records it releases then up
// to two whole batches, and none of them reaches another thread before.
TEST(RecordPool, AShortBatchTakenFromAnEndingThreadCountsWhatItHolds) {
  using Short = RecordPool<88>;  // a size of its own: the shared list starts empty
  std::vector<void*> kept;
  std::thread([&] {
    // Two whole runs taken, three records released: the thread ends with a
    // batch of three, which goes to the shared list.
    for (int i = 0; i < 512; ++i) kept.push_back(Short::allocate());
    for (int i = 0; i < 3; ++i) {
      Short::release(kept.back());
      kept.pop_back();
    }
  }).join();
  // 300 records released on top of the two left in the short batch: one
  // whole batch set aside and 46 records in use, all kept by the thread.
  const std::vector<void*> given(kept.begin(), kept.begin() + 299);
  std::set<void*> held(given.begin(), given.end());
  std::promise<void> released, looked;
  std::thread holder([&] {
    void* first = Short::allocate();  // takes the short batch
    held.insert(first);
    Short::release(first);
    for (void* r : given) Short::release(r);
    released.set_value();
    looked.get_future().wait();
  });
  released.get_future().wait();
  std::vector<void*> elsewhere;
  std::thread([&] {
    for (int i = 0; i < 8; ++i) elsewhere.push_back(Short::allocate());
  }).join();
  looked.set_value();
  holder.join();
  for (void* r : elsewhere) EXPECT_FALSE(held.contains(r)) << "a record the holder kept reached another thread";
  for (void* r : elsewhere) Short::release(r);
  for (auto r = kept.begin() + 299; r != kept.end(); ++r) Short::release(*r);
}

// The memory made ahead is the memory handed out next, in the order it was
// given; a second ask for no more gives nothing new, and the blocks given
// back unused by trim_ahead are given again and still handed out, whole.
TEST(RecordPool, BlocksMadeAheadAreHandedOutInOrder) {
  using Ahead = RecordPool<80>;  // a size of its own, its memory never used before
  // A whole run of the thread's first: what follows comes from the pool's
  // shared part, which is what is made ahead.
  std::vector<void*> first;
  for (int i = 0; i < 256; ++i) first.push_back(Ahead::allocate());
  constexpr std::size_t kRecords = 60000;  // about 4.6 MiB: several blocks
  std::vector<std::span<char>> spans;
  ASSERT_TRUE(Ahead::blocks_ahead(kRecords, spans));
  ASSERT_GE(spans.size(), 2u);
  std::vector<std::span<char>> none;
  ASSERT_TRUE(Ahead::blocks_ahead(kRecords / 2, none));
  EXPECT_TRUE(none.empty());
  // Given back before any use, the blocks are given again, and no other.
  Ahead::trim_ahead();
  std::vector<std::span<char>> again;
  ASSERT_TRUE(Ahead::blocks_ahead(kRecords / 2, again));
  ASSERT_FALSE(again.empty());
  for (const std::span<char> a : again) {
    EXPECT_TRUE(std::ranges::any_of(spans, [&](std::span<char> s) { return s.data() == a.data() && s.size() == a.size(); }));
  }
  for (const std::span<char> s : spans) populate_block(s.data(), s.size());

  std::vector<void*> taken;
  std::size_t span = 0;
  for (std::size_t i = 0; i < kRecords; ++i) {
    if (i == kRecords / 3) Ahead::trim_ahead();
    char* r = static_cast<char*>(Ahead::allocate());
    std::memset(r, int(i & 0xFF), 80);
    taken.push_back(r);
    while (span < spans.size() && !(r >= spans[span].data() && r + 80 <= spans[span].data() + spans[span].size())) ++span;
    ASSERT_LT(span, spans.size()) << "record " << i << " is not in the memory made ahead, or out of its order";
  }
  for (std::size_t i = 0; i < taken.size(); ++i) {
    const auto* bytes = static_cast<const unsigned char*>(taken[i]);
    ASSERT_TRUE(bytes[0] == (i & 0xFF) && bytes[79] == (i & 0xFF)) << "record " << i << " was written over";
  }
  for (void* r : taken) Ahead::release(r);
  for (void* r : first) Ahead::release(r);
}

}  // namespace
}  // namespace tavix
