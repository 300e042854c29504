#include "level/FrameTimeRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace rb {
namespace {

// Nearest rank over every time, the way the report has always defined its percentiles.
double NearestRank(std::vector<float> all, double q) {
  std::sort(all.begin(), all.end());
  const size_t rank = std::clamp<size_t>(size_t(std::ceil(q * double(all.size()))), 1, all.size());
  return all[rank - 1];
}

// Frame times like a played run: mostly near 16.7 ms, a slow tail and rare long stalls.
std::vector<float> RunLike(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::lognormal_distribution<float> body(std::log(0.0167f), 0.15f);
  std::uniform_real_distribution<float> u(0, 1);
  std::vector<float> out(n);
  for (float& t : out) t = u(rng) < 0.002f ? 0.05f + u(rng) * 0.5f : body(rng);
  return out;
}

TEST(FrameTimeRecordTest, SmallRunsAreExactNearestRank) {
  struct Case {
    std::vector<float> times;
    double q, want;
  } cases[] = {
      {{}, 0.5, 0.0},
      {{0.02f}, 0.0, 0.02f},
      {{0.02f}, 0.99, 0.02f},
      {{0.04f, 0.01f, 0.03f, 0.02f}, 0.5, 0.02f},  // rank 2 of 4
      {{0.04f, 0.01f, 0.03f, 0.02f}, 0.51, 0.03f},
      {{0.04f, 0.01f, 0.03f, 0.02f}, 0.0, 0.01f},
      {{0.04f, 0.01f, 0.03f, 0.02f}, 1.0, 0.04f},
      {{0.04f, 0.01f, 0.03f, 0.02f}, 7.0, 0.04f},  // clamped to the longest
  };
  for (const Case& c : cases) {
    FrameTimeRecord r;
    for (float t : c.times) r.add(t);
    EXPECT_EQ(r.percentile(c.q), double(c.want)) << c.times.size() << " frames, q " << c.q;
  }
  FrameTimeRecord r;
  for (float t : RunLike(20000, 1)) r.add(t);
  const std::vector<float> all = RunLike(20000, 1);
  for (double q : {0.5, 0.9, 0.99, 1.0}) EXPECT_EQ(r.percentile(q), NearestRank(all, q)) << q;
  EXPECT_TRUE(r.exact());
  EXPECT_GT(r.heapBytes(), 20000 * sizeof(float) - 1);
}

TEST(FrameTimeRecordTest, NonFramesAreLeftOutAndClearStartsAfresh) {
  FrameTimeRecord r;
  r.add(std::numeric_limits<float>::quiet_NaN());
  r.add(-0.01f);
  EXPECT_EQ(r.count(), 0u);
  EXPECT_EQ(r.percentile(0.5), 0.0);
  r.add(0.5f);
  r.add(0.0f);
  EXPECT_EQ(r.count(), 2u);
  EXPECT_EQ(r.max(), 0.5);
  r.clear();
  r.add(0.01f);
  EXPECT_EQ(r.max(), double(0.01f));
  EXPECT_EQ(r.percentile(0.0), double(0.01f));
}

// An endless run goes on past the kept frames: the percentiles stay within the histogram's
// 1 % and never read low, the maximum stays exact, and the memory does not grow with the run.
TEST(FrameTimeRecordTest, LongRunsStayBoundedAndClose) {
  const size_t n = FrameTimeRecord::kExactFrames * 4 + 123;
  const std::vector<float> all = RunLike(n, 7);
  FrameTimeRecord r;
  for (float t : all) r.add(t);
  EXPECT_FALSE(r.exact());
  EXPECT_EQ(r.count(), n);
  EXPECT_EQ(r.max(), double(*std::max_element(all.begin(), all.end())));
  for (double q : {0.0, 0.5, 0.9, 0.99, 0.999, 1.0}) {
    const double truth = NearestRank(all, q);
    const double got = r.percentile(q);
    EXPECT_GE(got, truth) << q;
    EXPECT_LE(got, truth * FrameTimeRecord::kBinRatio) << q;
  }
  // Only the fixed histogram is left, however much longer the run goes on.
  EXPECT_EQ(r.heapBytes(), 0u);
  for (int k = 0; k < 3; ++k)
    for (float t : all) r.add(t);
  EXPECT_EQ(r.heapBytes(), 0u);
  EXPECT_LE(r.percentile(0.5), NearestRank(all, 0.5) * FrameTimeRecord::kBinRatio);
}

}  // namespace
}  // namespace rb
