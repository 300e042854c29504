/*
 * Tests the scheduler's callbacks, timers and coroutine routines by stepping whole frames of 1/60
 * s and checking what has run by then. Tasks are added between frames, with either a null owner or
 * a node whose destruction must end them. The coroutines below report through references to the
 * test's locals, which therefore have to outlive every frame in which a routine can still resume.
 */
#include "SceneFixture.h"
#include "platform/core/Time.h"

namespace rb::test {
namespace {

class SchedulerTest : public SceneFixture {
 protected:
  Scheduler& sched() { return engine->scheduler(); }
};

TEST_F(SchedulerTest, NextFrameEndOfFrameAndAfter) {
  std::vector<std::string> log;
  frames();
  sched().nextFrame(nullptr, [&] { log.push_back("next@" + std::to_string(Time::frameCount())); });
  sched().endOfFrame(nullptr, [&] { log.push_back("eof@" + std::to_string(Time::frameCount())); });
  sched().after(nullptr, 0.05, [&] { log.push_back("after@" + std::to_string(Time::frameCount())); });
  // Runs frames 2 to 5, one more than the timer needs, so a task that fired twice would show up in
  // the log.
  frames(4);
  // Scheduled during frame 1: next runs in frame 2, end-of-frame at the end of frame 2 (the
  // task was added outside a frame), 0.05 s at 60 fps is reached in frame 4.
  EXPECT_EQ(log, (std::vector<std::string>{"next@2", "eof@2", "after@4"}));
}

TEST_F(SchedulerTest, UnscaledTimersRunWhilePausedAndScaledOnesWait) {
  int scaled = 0, unscaled = 0;
  sched().after(nullptr, 0.5, [&] { ++scaled; });
  sched().after(
      nullptr, 0.5, [&] { ++unscaled; }, TimeMode::Unscaled);
  Time::setTimeScale(0);
  // One second of real steps: the unscaled timer passes its 0.5 s, while the scaled one gains
  // nothing at scale 0.
  frames(60);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(unscaled, 1);
  Time::setTimeScale(1);
  // 0.5 s is 30 steps; the 31st absorbs rounding in the summed float steps.
  frames(31);
  EXPECT_EQ(scaled, 1);
}

TEST_F(SchedulerTest, TasksDieWithTheirOwnerAndHandlesCancel) {
  Node* owner = entry->createNode("Owner");
  int a = 0, b = 0, every = 0;
  sched().after(owner, 0.1, [&] { ++a; });
  TaskHandle h = sched().after(nullptr, 0.1, [&] { ++b; });
  // The return value decides whether the task stays: true after runs 1 and 2, false after run 3,
  // which also makes its handle inactive.
  TaskHandle e = sched().everyFrame(nullptr, [&] {
    ++every;
    return every < 3;
  });
  owner->destroy();
  h.cancel();
  EXPECT_FALSE(h.active());
  frames(20);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(every, 3);
  EXPECT_FALSE(e.active());
  EXPECT_EQ(sched().size(), 0u);
}

// Counts destructor runs, which shows whether a coroutine's locals were destroyed, even if it
// never reached its end.
struct Probe {
  int* destroyed;
  ~Probe() { ++*destroyed; }
};

Routine countdown(std::vector<int>& out, int* destroyed) {
  Probe p{destroyed};
  for (int i = 3; i > 0; --i) {
    out.push_back(i);
    co_await wait::seconds(1.0);
  }
  out.push_back(0);
}

Routine child(std::vector<std::string>& log) {
  log.push_back("child start");
  co_await wait::nextFrame();
  log.push_back("child end");
}

Routine parent(std::vector<std::string>& log, bool& flag) {
  log.push_back("parent start");
  // The child runs up to its own first wait within this call, so both start lines are logged
  // before any frame passes. The parent resumes in the same frame in which the child ends.
  co_await child(log);
  log.push_back("after child");
  co_await wait::until([&] { return flag; });
  log.push_back("flag seen");
  co_await wait::endOfFrame();
  log.push_back("end of frame");
}

TEST_F(SchedulerTest, RoutinesWaitForSecondsChildrenAndConditions) {
  std::vector<int> ticks;
  int destroyed = 0;
  sched().start(nullptr, countdown(ticks, &destroyed));
  EXPECT_EQ(ticks, (std::vector<int>{3}));  // runs at once up to its first wait
  frames(60);
  EXPECT_EQ(ticks, (std::vector<int>{3, 2}));
  frames(120);
  EXPECT_EQ(ticks, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(destroyed, 1);

  std::vector<std::string> log;
  bool flag = false;
  sched().start(nullptr, parent(log, flag));
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
  frames();
  EXPECT_EQ(log.back(), "after child");
  frames(3);
  EXPECT_EQ(log.back(), "after child");
  flag = true;
  // One frame is enough for both remaining waits: the condition is seen true, then the end of that
  // same frame is reached.
  frames();
  EXPECT_EQ(log.back(), "end of frame");
}

TEST_F(SchedulerTest, OwnerDeathEndsARoutineAndRunsItsDestructors) {
  Node* owner = entry->createNode("Owner");
  std::vector<int> ticks;
  int destroyed = 0;
  TaskHandle h = sched().start(owner, countdown(ticks, &destroyed));
  // Half a second in, the routine is suspended in its first wait. The 200 frames after the destroy
  // would cover the full 3 s countdown, so ticks staying at {3} shows that it never resumed.
  frames(30);
  owner->destroy();
  frames(200);
  EXPECT_EQ(ticks, (std::vector<int>{3}));
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(h.active());
}

}  // namespace
}  // namespace rb::test
