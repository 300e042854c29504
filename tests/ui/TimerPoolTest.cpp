/*
 * Tests the coroutine timers, the object pool with its registry of shared pools, and the helpers
 * that place stops on a 0 to 1 range. The timers are started on the engine's scheduler and advance
 * as the fixture runs frames. The pool tests mostly need no engine: they recycle objects in a
 * known order and check which one comes back. A pool keeps two objects in reserve, so a test must
 * queue a third before it sees any reuse.
 */
#include <memory>

#include "UiFixture.h"
#include "ui/XObjectPool.h"
#include "ui/XTimer.h"
#include "ui/XUIUtils.h"

namespace rb::test {
namespace {

class TimerTest : public UiFixture {};

TEST_F(TimerTest, InTimingPaTicksAboutThirtyTimesAtThirtyFps) {
  frames(1, 1.f / 30);
  std::vector<float> ticks;
  int ended = 0;
  engine->scheduler().start(nullptr, XTimer::InTimingPa(
                                         1.0f, [&](float e) { ticks.push_back(e); }, [&] { ++ended; }));
  frames(40, 1.f / 30);
  // One second holds thirty steps of 1/30 s, but the summed floats may fall just short of 1.0 and
  // need one more, so 31 passes too.
  ASSERT_GE(ticks.size(), 30u);
  ASSERT_LE(ticks.size(), 31u);
  EXPECT_EQ(ended, 1);
  EXPECT_GE(ticks.back(), 1.0f);
  // The last tick carries the first elapsed time at or past the duration, so it overshoots by less
  // than one frame, and the tick before it is still short.
  EXPECT_LT(ticks.back(), 1.0f + 1.f / 30);
  EXPECT_LT(ticks[ticks.size() - 2], 1.0f);
  EXPECT_NEAR(ticks.front(), 1.f / 30, 1e-6);
}

TEST_F(TimerTest, FrameNextAndTimingOnScaledAndUnscaledTime) {
  int next = 0, scaled = 0, unscaled = 0;
  frames();
  engine->scheduler().start(nullptr, XTimer::FrameNext([&] { ++next; }));
  engine->scheduler().start(nullptr, XTimer::Timing(0.5f, [&] { ++scaled; }));
  engine->scheduler().start(nullptr, XTimer::Timing(
                                         0.5f, [&] { ++unscaled; }, TimeMode::Unscaled));
  EXPECT_EQ(next, 0);
  frames();
  EXPECT_EQ(next, 1);
  // With scaled time frozen, 40 frames outlast half a second on the unscaled clock alone; the
  // scaled timer finishes only after the scale is restored.
  Time::setTimeScale(0);
  frames(40);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(unscaled, 1);
  Time::setTimeScale(1);
  frames(40);
  EXPECT_EQ(scaled, 1);
  EXPECT_EQ(next, 1);
}

struct Pooled : IObjectOperateListener {
  explicit Pooled(int id_ = 0) : id(id_) {}
  int id;
  int gets = 0, recycles = 0;
  void OnObjectGet() override { ++gets; }
  void OnObjectRecycle() override { ++recycles; }
};

TEST(XObjectPoolTest, KeepsAReserveOfTwoAndHandsOutTheOldest) {
  XObjectPool<std::shared_ptr<Pooled>> pool;
  int made = 0;
  // Ids from 100 up tell factory-made objects from the hand-made 1, 2 and 3.
  pool.factory = [&] { return std::make_shared<Pooled>(100 + made++); };
  auto a = std::make_shared<Pooled>(1), b = std::make_shared<Pooled>(2), c = std::make_shared<Pooled>(3);
  pool.RecycleObject(a);
  pool.RecycleObject(b);
  EXPECT_FALSE(pool.HasNext());
  auto fresh = pool.GetObject();  // two queued: a new one
  EXPECT_EQ(fresh->id, 100);
  EXPECT_EQ(pool.Count(), 2u);
  pool.RecycleObject(c);
  EXPECT_TRUE(pool.HasNext());
  auto reused = pool.GetObject();  // three queued: the oldest
  EXPECT_EQ(reused, a);
  EXPECT_EQ(a->recycles, 1);
  EXPECT_EQ(a->gets, 1);
  // An object fresh from the factory is told of the get just like a reused one.
  EXPECT_EQ(fresh->gets, 1);

  int gets = 0, recycles = 0;
  pool.SetOnGetEvent([&](std::shared_ptr<Pooled>&) { ++gets; });
  pool.SetOnRecycleEvent([&](std::shared_ptr<Pooled>&) { ++recycles; });
  pool.RecycleObject(nullptr);  // nothing queued, the event still fires
  EXPECT_EQ(pool.Count(), 2u);
  EXPECT_EQ(recycles, 1);
  // Only two are queued, so this one comes from the factory, and the get event fires for it as
  // well.
  pool.GetObject();
  EXPECT_EQ(gets, 1);
}

TEST(XObjectPoolTest, APoolCyclingManyObjectsStillHandsOutTheOldest) {
  // Far more rounds than the queue's own length, so its storage is reused many times over.
  XObjectPool<int> pool;
  // Values are queued in counting order, so the get in round n must return n.
  for (int i = 0; i < 40; ++i) pool.RecycleObject(i);
  int next = 40;
  for (int round = 0; round < 500; ++round) {
    ASSERT_EQ(pool.GetObject(), round) << "round " << round;
    // The queue shrinks and grows again.
    const int back = round % 3 != 0 ? 1 : pool.Count() < 30 ? 2 : 0;
    // Two rounds in three put back the one they took. Each third round puts back none, or two when
    // fewer than 30 are left, so the count falls from 40 to 30 and then swings between 30 and 31,
    // well past the reserve.
    for (int i = 0; i < back; ++i) pool.RecycleObject(next++);
    ASSERT_GT(pool.Count(), 2u);
  }
}

TEST(XObjectPoolTest, DefaultConstructsWithoutAFactoryAndSharesPoolsByName) {
  XObjectPool<int> ints;
  EXPECT_EQ(ints.GetObject(), 0);
  auto* p1 = XBCObjectPool::CreateObjectPool<int>("ObjectPoolTest.rows");
  auto* p2 = XBCObjectPool::CreateObjectPool<int>("ObjectPoolTest.rows");
  auto* p3 = XBCObjectPool::CreateObjectPool<int>("ObjectPoolTest.cells");
  // The element type is part of the key: the same name with float gives another pool than with
  // int.
  auto* p4 = XBCObjectPool::CreateObjectPool<float>("ObjectPoolTest.rows");
  EXPECT_EQ(p1, p2);
  EXPECT_NE(p1, p3);
  EXPECT_NE(static_cast<void*>(p1), static_cast<void*>(p4));
}

TEST_F(TimerTest, PooledNodesThatDiedAreNeverHandedOut) {
  XObjectPool<Ref<Node>> pool;
  Node* nodes[3] = {entry->createNode("A"), entry->createNode("B"), entry->createNode("C")};
  for (Node* n : nodes) pool.RecycleObject(n);
  EXPECT_TRUE(pool.HasNext());
  nodes[0]->destroy();
  frames();
  // The dead node no longer counts, which leaves two, and two is just the reserve.
  EXPECT_FALSE(pool.HasNext());
  EXPECT_EQ(pool.Count(), 2u);
}

TEST(XUIUtilsTest, StopsAndNearestStop) {
  EXPECT_EQ(XUIUtils::SplitNumToRange(5), (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(XUIUtils::SplitNumToRange(2), (std::vector<float>{0, 1}));
  EXPECT_EQ(XUIUtils::SplitNumToRange(1), (std::vector<float>{0}));
  EXPECT_TRUE(XUIUtils::SplitNumToRange(0).empty());
  const std::vector<float> stops = XUIUtils::SplitNumToRange(5);
  struct Case {
    float num;
    float expected;
  };
  // 0.625 lies exactly halfway between 0.5 and 0.75, and the tie goes to the earlier stop; -0.2
  // lies outside the range and lands on its nearest end.
  for (Case c : {Case{0.6f, 0.5f}, Case{0.625f, 0.5f}, Case{0.9f, 1.f}, Case{-0.2f, 0.f}}) {
    EXPECT_FLOAT_EQ(XUIUtils::LimitDistence(c.num, stops), c.expected) << c.num;
  }
  // Every stop farther than 1.0: the first one.
  EXPECT_FLOAT_EQ(XUIUtils::LimitDistence(5.f, {3.f, 3.5f}), 3.f);
  // Without stops the answer is 0, not the number passed in.
  EXPECT_FLOAT_EQ(XUIUtils::LimitDistence(0.5f, {}), 0.f);
}

}  // namespace
}  // namespace rb::test
