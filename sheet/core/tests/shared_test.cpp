// Shared<T> copy-on-write and the shared payloads of Value, including values
// dropped from several threads at once (the sanitizers catch a double free
// or a leak).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/memory/shared.h"
#include "sheet/core/value.h"

namespace tavix {
namespace {

struct Tracked : Counted {
  explicit Tracked(int v, std::atomic<int>* deaths = nullptr) : value(v), deaths(deaths) {}
  Tracked(const Tracked& o) : Counted(o), value(o.value), deaths(o.deaths) {}
  ~Tracked() {
    if (deaths) deaths->fetch_add(1);
  }
  int value;
  std::atomic<int>* deaths;
};

TEST(Shared, CopyOnWrite) {
  std::atomic<int> deaths{0};
  auto a = Shared<Tracked>::make(1, &deaths);
  EXPECT_TRUE(a.unique());

  // Writing through the only handle never copies.
  const Tracked* before = a.get();
  a.make_mut().value = 2;
  EXPECT_EQ(a.get(), before);

  // Writing through one of two handles copies, and only once.
  Shared<Tracked> b = a;
  EXPECT_EQ(a->use_count(), 2u);
  EXPECT_FALSE(a.unique());
  b.make_mut().value = 3;
  EXPECT_NE(b.get(), a.get());
  EXPECT_EQ(a->value, 2);
  EXPECT_EQ(b->value, 3);
  EXPECT_TRUE(a.unique());
  EXPECT_TRUE(b.unique());
  const Tracked* copied = b.get();
  b.make_mut().value = 4;
  EXPECT_EQ(b.get(), copied);

  // Pointer equality is the change test.
  Shared<Tracked> c = a;
  EXPECT_TRUE(c == a);
  EXPECT_FALSE(c == b);

  // Moves and self-assignment keep the count right.
  Shared<Tracked> d = std::move(c);
  EXPECT_FALSE(c);
  EXPECT_EQ(a->use_count(), 2u);
  Shared<Tracked>& alias = d;
  d = alias;
  d = std::move(alias);
  EXPECT_EQ(a->use_count(), 2u);

  d.reset();
  a.reset();
  EXPECT_EQ(deaths.load(), 1);
  b.reset();
  EXPECT_EQ(deaths.load(), 2);
}

TEST(Shared, DroppedFromManyThreads) {
  std::atomic<int> deaths{0};
  for (int round = 0; round < 20; ++round) {
    std::vector<Shared<Tracked>> handles(8, Shared<Tracked>::make(round, &deaths));
    std::vector<std::thread> threads;
    for (auto& h : handles)
      threads.emplace_back([h = std::move(h)]() mutable {
        std::vector<Shared<Tracked>> copies(1000, h);
        h.reset();
      });
    for (auto& t : threads) t.join();
    EXPECT_EQ(deaths.load(), round + 1);
  }
}

TEST(ValuePayload, CopiesShareTheBlock) {
  Value t = Value::text(std::string(1000, 'x'));
  EXPECT_EQ(t.payload_use_count(), 1u);
  {
    Value copy = t;
    EXPECT_EQ(t.payload_use_count(), 2u);
    EXPECT_EQ(copy.as_text().data(), t.as_text().data());
    Value moved = std::move(copy);
    EXPECT_EQ(t.payload_use_count(), 2u);
    EXPECT_TRUE(copy.is_empty());  // NOLINT(bugprone-use-after-move)
    moved = Value::number(1);      // assigning over a copy releases it
    EXPECT_EQ(t.payload_use_count(), 1u);
  }
  Value& alias = t;
  t = alias;
  EXPECT_EQ(t.payload_use_count(), 1u);

  // An array shares its block, and its elements share theirs.
  Value a = Value::from_array(Array::from_row({t, t, Value::number(2)}));
  EXPECT_EQ(t.payload_use_count(), 3u);
  std::vector<Value> many(100, a);
  EXPECT_EQ(a.payload_use_count(), 101u);
  EXPECT_EQ(t.payload_use_count(), 3u);
  Value first = a.scalar_copy();
  EXPECT_EQ(t.payload_use_count(), 4u);
  many.clear();
  a = Value();
  EXPECT_EQ(t.payload_use_count(), 2u);  // the array's elements are gone

  EXPECT_EQ(Value::number(3).payload_use_count(), 1u);
}

// The last owners of a text and of an array (holding texts and a nested
// array) are spread over threads; each block must be freed exactly once.
TEST(ValuePayload, DroppedConcurrently) {
  for (int round = 0; round < 20; ++round) {
    Value text = Value::text("shared across threads " + std::to_string(round));
    Value inner = Value::from_array(Array::from_column({text, Value::boolean(true)}));
    Value array = Value::from_array(Array::from_row({text, inner, Value::number(round)}));
    std::vector<Value> seeds{text, array};
    inner = Value();

    std::vector<std::thread> threads;
    for (int k = 0; k < 8; ++k)
      threads.emplace_back([seeds]() mutable {
        for (int i = 0; i < 200; ++i) {
          std::vector<Value> copies(10, seeds[size_t(i) % 2]);
          Value s = copies.back().scalar_copy();
        }
        seeds.clear();
      });
    seeds.clear();
    array = Value();
    EXPECT_GE(text.payload_use_count(), 1u);
    for (auto& t : threads) t.join();
    EXPECT_EQ(text.payload_use_count(), 1u);
  }
}

}  // namespace
}  // namespace tavix
