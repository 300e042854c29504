/*
 * Tests how the notification sender turns losing and gaining application focus into scheduled
 * daily reminders. A shared fixture swaps in a hand-set clock, a recording notification service
 * and an in-memory settings store, so a test can read back what was sent to the device. The usual
 * path is Init, then a focus loss that fills the schedule with three reminders, then a focus gain
 * that empties it. The sender keeps static state that outlives a test, so it is reset around each
 * one.
 */
#include "notifications/AndroidNotificationSender.h"

#include <gtest/gtest.h>

#include "notifications/NotificationPorts.h"
#include "platform/core/Clock.h"
#include "platform/input/AppLifecycle.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/sdk/SdkPorts.h"
#include "platform/store/MemorySettingsStore.h"

using namespace rb;

namespace {

// gtest builds a new fixture for each test, but the sender, the lifecycle, the clock and the ports
// are reached through statics, so SetUp and TearDown have to put those back by hand.
class ReminderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AndroidNotificationSender::Reset();
    AppLifecycle::reset();
    Clock::install(&clock);
    plugs.push_back(SdkPorts::notifications.plug(service));
    plugs.push_back(NotificationPorts::store.plug(store));
  }
  void TearDown() override {
    // The sender is reset while the ports are still plugged and the clock is installed. The clock
    // has to be uninstalled before the fixture dies, or the static would point at a destroyed
    // member.
    AndroidNotificationSender::Reset();
    plugs.clear();
    Clock::install(nullptr);
    AppLifecycle::reset();
  }
  // The date is fixed at 20 May 2026, so an expected day of 20 means today and 21 means tomorrow.
  void at(int h, int m, int s, int ms = 0) { clock.set({2026, 5, 20, h, m, s, ms}); }

  ManualClock clock;
  RecordingNotificationService service;
  MemorySettingsStore store;
  // Declared after service and store, so it is destroyed before the objects it plugs in.
  std::vector<PortPlug> plugs;
};

LocalDateTime on(int day, int hour) { return {2026, 5, day, hour, 0, 0, 0}; }

}  // namespace

// At 15:00 the 10:00 and 14:00 slots have passed and move to the 21st, while 19:00 stays on the
// 20th. The schedule keeps the order 10, 14, 19 whichever day each falls on.
TEST_F(ReminderTest, FocusLossSchedulesTheThreeDailyRemindersByTheClock) {
  struct Case {
    int h, m, s, ms;
    int days[3];  // the day of the 10:00, 14:00 and 19:00 reminder
  };
  // Under a whole second past 10:00 still counts as ahead of it.
  const Case cases[] = {
      {9, 59, 0, 0, {20, 20, 20}}, {10, 0, 0, 400, {20, 20, 20}}, {10, 0, 1, 0, {21, 20, 20}},
      {15, 0, 0, 0, {21, 21, 20}}, {23, 59, 59, 0, {21, 21, 21}},
  };
  NotificationSender sender;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << ":" << c.m << ":" << c.s << "." << c.ms);
    // A reset sender and an empty recorder keep the count of three and the numbers 1 to 3 from
    // carrying over between cases.
    AndroidNotificationSender::Reset();
    AndroidNotificationSender::Init();
    service = RecordingNotificationService{};
    at(c.h, c.m, c.s, c.ms);
    sender.OnApplicationFocus(false);
    ASSERT_EQ(service.scheduled.size(), 3u);
    const int hours[] = {10, 14, 19};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(service.scheduled[i].notification.fireTime, on(c.days[i], hours[i])) << i;
      EXPECT_EQ(service.scheduled[i].notification.number, i + 1);
    }
  }
}

TEST_F(ReminderTest, RemindersCarryTheirTextsIconsRepeatAndChannel) {
  AndroidNotificationSender::Init();
  at(8, 0, 0);
  AndroidNotificationSender::RegisterContent();
  ASSERT_EQ(service.scheduled.size(), 3u);
  const char* texts[] = {
      "Let your fingers dance with the music\xF0\x9F\x8C\x9F\xF0\x9F\x8C\x9F",
      "\xF0\x9F\x92\xA5Let's feel the joy of rhythm $ beat together!\xF0\x9F\x92\xA5",
      "\xF0\x9F\x94\xA5Relax and have an audio-visual feast\xF0\x9F\x94\xA5",
  };
  const char* largeIcons[] = {"icon_0", "icon_1", "icon_2"};
  for (int i = 0; i < 3; ++i) {
    const auto& s = service.scheduled[i];
    EXPECT_EQ(s.channelId, "channel_id");
    EXPECT_EQ(s.notification.title, "Daily surprise");
    EXPECT_EQ(s.notification.text, texts[i]);
    EXPECT_EQ(s.notification.smallIcon, "icon_3");
    EXPECT_EQ(s.notification.largeIcon, largeIcons[i]);
    EXPECT_EQ(s.notification.repeatIntervalSeconds, std::optional<int64_t>(86400));
  }
  // The three reminders share one channel, registered once.
  ASSERT_EQ(service.channels.size(), 1u);
  const NotificationChannel& c = service.channels[0];
  EXPECT_EQ(c.id, "channel_id");
  EXPECT_EQ(c.name, "Default Channel");
  EXPECT_EQ(c.description, "Generic notifications");
  EXPECT_EQ(c.importance, NotificationImportance::High);
  EXPECT_TRUE(c.canShowBadge);
  EXPECT_TRUE(c.enableLights);
  EXPECT_FALSE(c.enableVibration);
  EXPECT_FALSE(c.canBypassDnd);
  EXPECT_EQ(c.lockScreenVisibility, NotificationVisibility::Public);
  EXPECT_TRUE(c.vibrationPattern.empty());
}

TEST_F(ReminderTest, FocusGainClearsEverythingAndRemovesTheNotificationThatOpenedTheGame) {
  AndroidNotificationSender::Init();
  NotificationSender sender;
  sender.OnApplicationFocus(false);
  ASSERT_EQ(service.scheduled.size(), 3u);
  // Stands for the game having been opened from reminder number 2, which is then the one expected
  // in removedDisplayed.
  service.intent = 2;
  sender.OnApplicationFocus(true);
  EXPECT_TRUE(service.scheduled.empty());
  EXPECT_EQ(service.cancelAllCalls, 1);
  EXPECT_EQ(service.removedDisplayed, std::vector<int>{2});
  EXPECT_TRUE(AndroidNotificationSender::_notificationInfos.empty());
  // The next loss numbers from 1 again.
  sender.OnApplicationFocus(false);
  ASSERT_EQ(service.scheduled.size(), 3u);
  EXPECT_EQ(service.scheduled[0].notification.number, 1);
}

TEST_F(ReminderTest, NothingIsSentBeforeInitWithAnEmptyListOrWithRemindersOff) {
  AndroidNotificationSender::RegisterContent();  // before Init
  AndroidNotificationSender::ReSendNotification();
  EXPECT_TRUE(service.scheduled.empty());
  EXPECT_TRUE(service.channels.empty());

  AndroidNotificationSender::Init();
  AndroidNotificationSender::ReSendNotification();  // empty list
  EXPECT_TRUE(service.channels.empty());

  // A stored 1 turns reminders off and 0 turns them on. The other tests store nothing and still
  // get reminders, so a missing value counts as on.
  store.setInt("SetPost_", 1);
  NotificationSender sender;
  sender.OnApplicationFocus(false);
  EXPECT_TRUE(service.scheduled.empty());
  store.setInt("SetPost_", 0);
  sender.OnApplicationFocus(false);
  EXPECT_EQ(service.scheduled.size(), 3u);
}

TEST_F(ReminderTest, InitPlacesTheSenderInTheEntrySceneOnceAndItFollowsTheAppFocus) {
  Engine engine;
  engine.scenes().registerScene("Launch", 0, [](Scene&) {});
  Scene* entry = engine.scenes().loadEntryScene("Launch");
  AndroidNotificationSender::Init();
  AndroidNotificationSender::Init();
  engine.step(1.f / 60);
  int found = 0;
  // A null child past the last one ends the loop, so the count covers the direct children of the
  // root.
  for (size_t i = 0; Node* n = entry->root()->child(i); ++i)
    if (n->name() == "NotificationBehaviour" && n->getComponent<NotificationSender>()) ++found;
  EXPECT_EQ(found, 1);
  ASSERT_NE(NotificationSender::Instance, nullptr);
  // Focus goes through AppLifecycle here instead of a direct call, which shows that the placed
  // component is listening.
  AppLifecycle::reportFocus(false);
  EXPECT_EQ(service.scheduled.size(), 3u);
  AppLifecycle::reportFocus(true);
  EXPECT_TRUE(service.scheduled.empty());
}
