/*
 * Drives the analytics, attribution and crash-reporting code against recording SDKs plugged into
 * the ports, then compares what the recorders caught with exact expected values. Milestone calls
 * go through static functions, take their running count from the settings store and end up as
 * event names in the attribution recorder. The later tests build components on scene nodes instead
 * and feed SDK callbacks into them by hand. The fixture's plugs decide which SDK, context and
 * store the static code sees, so each test starts with its own set.
 */
#include <gtest/gtest.h>

#include <set>

#include "AnalyticsTestContext.h"
#include "analytics/AnalyticsPorts.h"
#include "analytics/AnalyticsUtility.h"
#include "analytics/AttributionUtility.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/sdk/AnalyticsRecorder.h"
#include "platform/sdk/SdkPorts.h"
#include "platform/store/MemorySettingsStore.h"

using namespace rb;
using A = AnalyticsUtility;

namespace {

class AttributionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    plugs.push_back(SdkPorts::analytics.plug(analytics));
    plugs.push_back(SdkPorts::attribution.plug(attribution));
    plugs.push_back(SdkPorts::crashReporting.plug(crash));
    // The static analytics state outlives a single test, so it is reset here, before this test's
    // context and store are plugged in.
    A::Reset();
    plugs.push_back(AnalyticsPorts::context.plug(ctx));
    plugs.push_back(AnalyticsPorts::store.plug(store));
  }
  // Dropping the plugs empties the ports while the recorders, context and store they point to are
  // still alive.
  void TearDown() override { plugs.clear(); }
  // The numbered follow-ups sent while `count` milestones happen, in order.
  std::set<int> numbered(void (*milestone)(), const std::string& prefix, int count) {
    std::set<int> out;
    for (int i = 1; i <= count; ++i) {
      // Clearing before each call makes the first entry and the size below describe this one
      // milestone only.
      attribution.events.clear();
      milestone();
      EXPECT_EQ(attribution.events.at(0), prefix) << i;
      // A second event is allowed only as the prefix plus the running count: call 25 may add
      // "af_AdRewardAD_25". Its number is collected, while a milestone with one event leaves no
      // entry in the result.
      if (attribution.events.size() == 2) {
        EXPECT_EQ(attribution.events[1], prefix + "_" + std::to_string(i));
        out.insert(i);
      }
      EXPECT_LE(attribution.events.size(), 2u);
    }
    return out;
  }

  test::FixedAnalyticsContext ctx;
  RecordingAnalyticsSdk analytics;
  RecordingAttributionSdk attribution;
  RecordingCrashReportingSdk crash;
  MemorySettingsStore store;
  // Order matters: index 2 is the crash-reporting plug, which one test takes out by position.
  std::vector<PortPlug> plugs;
};

// Joins 1 to 20 with the extra numbers, so {25, 40, 80} gives a set of 23; a number already in the
// range would simply merge.
std::set<int> upTo20(std::initializer_list<int> more) {
  std::set<int> s(more);
  for (int i = 1; i <= 20; ++i) s.insert(i);
  return s;
}

}  // namespace

TEST_F(AttributionTest, RewardedAndInterstitialMilestonesCountThroughTheStore) {
  // 21st only the plain event, 25th also "_25", 26th plain again, then 40 and 80.
  EXPECT_EQ(numbered(&A::AF_AdRewardAD, "af_AdRewardAD", 100), upTo20({25, 40, 80}));
  // The count is written back on every milestone, including those that send no numbered event, so
  // it ends at 100 rather than at 80.
  EXPECT_EQ(store.getInt("AdRewardADNumber_"), 100);
  // The 60th interstitial sends only the plain event, the 100th also "_100".
  EXPECT_EQ(numbered(&A::AF_InsertionADs, "af_InsertionADs", 200), upTo20({25, 30, 35, 40, 50, 80, 100, 150}));
  EXPECT_EQ(store.getInt("InsertionADsNumber_"), 200);
}

TEST_F(AttributionTest, CountersContinueFromTheStoredValue) {
  // With 24 stored, the next milestone is number 25, which is on the list, so both events go out
  // although this process has counted only one.
  store.setInt("AdRewardADNumber_", 24);
  A::AF_AdRewardAD();
  EXPECT_EQ(attribution.events, (std::vector<std::string>{"af_AdRewardAD", "af_AdRewardAD_25"}));
}

TEST_F(AttributionTest, LevelMilestoneFollowsTheSongsTableId) {
  // The number comes from the table row, not from the digits in the name: "song_a" yields 5. Id 46
  // is known but gets no numbered event, and a song outside the table still sends the plain one.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"song_45", {"af_Level", "af_Level_45"}},
      {"song_46", {"af_Level"}},
      {"song_a", {"af_Level", "af_Level_5"}},
      {"not_in_table", {"af_Level"}},
  };
  for (const auto& [song, expected] : cases) {
    attribution.events.clear();
    A::Track_Level_In(song, true, "next", "Normal");
    EXPECT_EQ(attribution.events, expected) << song;
    EXPECT_EQ(analytics.eventNames().back(), "Level_In");  // the analytics event goes first
  }
}

TEST_F(AttributionTest, PlainMilestonesSendTheirEventOnly) {
  A::AF_CoinsGetdouble();
  A::AF_Scratch();
  // The sent names are compared exactly, and the second is lower case although its function is
  // spelled with a capital S.
  EXPECT_EQ(attribution.events, (std::vector<std::string>{"af_CoinsGetdouble", "af_scratch"}));
}

TEST_F(AttributionTest, StartAndConversionCallbacks) {
  Engine engine;
  engine.scenes().registerScene("Launch", 0, [](Scene&) {});
  Scene* entry = engine.scenes().loadEntryScene("Launch");
  Node* node = entry->createNode("Attribution");
  // No engine step follows before the checks, so the settings must reach the SDK and the SDK must
  // be started while the component is being added.
  auto* utility = node->addComponent<AttributionUtility>(
      AttributionSettings{.devKey = "key", .appID = "app", .isDebug = true, .getConversionData = true});
  EXPECT_TRUE(attribution.initialised && attribution.started && attribution.debug);
  EXPECT_EQ(attribution.devKey, "key");
  EXPECT_EQ(attribution.appId, "app");
  // Asking for conversion data registers the component itself as the receiver, which the calls
  // below go through.
  ASSERT_EQ(attribution.receiver, utility);
  AttributionUtility::SetCustomerUserId("device-1");
  EXPECT_EQ(attribution.customerUserId, "device-1");

  attribution.receiver->onConversionDataSuccess(R"({"af_status":"Organic","media_source":"x"})");
  attribution.receiver->onConversionDataSuccess(R"({"media_source":"y"})");  // no status: nothing set
  attribution.receiver->onConversionDataFail("timeout");
  attribution.receiver->onAppOpenAttribution(R"({"link":"z"})");
  attribution.receiver->onAppOpenAttributionFailure("bad");
  // Five callbacks arrive but only the one carrying "af_status" may leave an analytics record; all
  // five are still logged.
  ASSERT_EQ(analytics.records.size(), 1u);
  EXPECT_EQ(analytics.records[0].kind, RecordingAnalyticsSdk::Kind::UserSet);
  EXPECT_EQ(analytics.records[0].props, (AnalyticsProperties{{"Latest_Source", std::string("Organic")}}));
  ASSERT_EQ(attribution.logs.size(), 5u);
  EXPECT_EQ(attribution.logs[0], R"(didReceiveConversionData: {"af_status":"Organic","media_source":"x"})");
  EXPECT_EQ(attribution.logs[2], "didReceiveConversionDataWithError: timeout");
  EXPECT_EQ(attribution.logs[3].rfind("onAppOpenAttribution: ", 0), 0u);
  EXPECT_EQ(attribution.logs[4], "onAppOpenAttributionFailure: bad");

  // The component must withdraw itself as receiver when destroyed, or the SDK would keep a pointer
  // to a dead object.
  Node::destroyImmediate(node);
  EXPECT_EQ(attribution.receiver, nullptr);
}

TEST_F(AttributionTest, WithoutConversionDataNoReceiverIsRegistered) {
  Engine engine;
  engine.scenes().registerScene("Launch", 0, [](Scene&) {});
  Scene* entry = engine.scenes().loadEntryScene("Launch");
  entry->createNode("Attribution")->addComponent<AttributionUtility>(AttributionSettings{.getConversionData = false});
  EXPECT_TRUE(attribution.started);
  EXPECT_EQ(attribution.receiver, nullptr);
}

TEST_F(AttributionTest, TheAppIsSetOnlyWhileTheDependencyCheckHasPassed) {
  Engine engine;
  engine.scenes().registerScene("Launch", 0, [](Scene&) {});
  Scene* entry = engine.scenes().loadEntryScene("Launch");
  entry->createNode("Crash")->addComponent<CrashReportingUtility>();
  // The recorder holds the dependency check open until complete() is called, which lets the test
  // look at the state in between.
  ASSERT_TRUE(static_cast<bool>(crash.pending));
  EXPECT_EQ(CrashReportingUtility::app, nullptr) << "the check is still running";
  crash.complete(DependencyStatus::UnavailableMissing);
  EXPECT_EQ(CrashReportingUtility::app, nullptr);

  // Calls the status handler directly, so the app can be seen to follow each new result: set,
  // emptied, then set again.
  CrashReportingUtility::OnDependencyStatus(DependencyStatus::Available);
  EXPECT_EQ(CrashReportingUtility::app, &crash.app);
  CrashReportingUtility::OnDependencyStatus(DependencyStatus::UnavailableUpdating);
  EXPECT_EQ(CrashReportingUtility::app, nullptr) << "a later failed check empties it again";
  CrashReportingUtility::OnDependencyStatus(DependencyStatus::Available);
  {
    // Declared before its plug, so at the end of the block the plug goes first and the port never
    // refers to a destroyed SDK.
    RecordingCrashReportingSdk gone;
    plugs[2].unplug();  // the fixture's crash-reporting SDK
    PortPlug swap = SdkPorts::crashReporting.plug(gone);
    CrashReportingUtility::OnDependencyStatus(DependencyStatus::Available);
    EXPECT_EQ(CrashReportingUtility::app, &gone.app);
  }
  EXPECT_EQ(CrashReportingUtility::app, nullptr) << "the app went with its SDK: nothing dangles";
}
