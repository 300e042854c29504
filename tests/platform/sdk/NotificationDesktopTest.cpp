/*
 * Checks the desktop notification service with a presenter that writes down what it is told to
 * show or close, under a clock set by hand. The service keeps its schedule and channels in a
 * folder, so opening a second service on the same folder plays the part of a restart. Time passes
 * by setting the clock and calling update, which shows due notifications while the program lacks
 * focus. Focus and the launch notification are process-wide state, which the fixture resets around
 * the tests. Two further tests cover the libnotify presenter without a daemon and the desktop
 * review flow.
 */
#include "platform/sdk/AnalyticsEventLog.h"
#include "platform/sdk/NotificationDesktop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/input/AppLifecycle.h"
#include "platform/scene/Engine.h"
#include "platform/sdk/ReviewService.h"

namespace fs = std::filesystem;
using namespace rb;

namespace {

// Lives in the fixture and not in the presenter, because the service owns its presenter and
// destroys it; the record thus spans restarts within a test.
struct ShownLog {
  std::vector<std::pair<int, std::string>> shown;
  std::vector<int> closed;
};

class RecordingPresenter final : public NotificationPresenter {
 public:
  explicit RecordingPresenter(ShownLog& log) : log_(log) {}
  // Returning true tells the service that the notification was shown.
  bool show(int id, const LocalNotification& n) override {
    log_.shown.emplace_back(id, n.title);
    return true;
  }
  void close(int id) override { log_.closed.push_back(id); }

 private:
  ShownLog& log_;
};

class DesktopNotificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    char tmpl[] = "/tmp/rb_notify_XXXXXX";
    dir = ::mkdtemp(tmpl);
    Clock::install(&clock);
    AppLifecycle::reset();
  }
  void TearDown() override {
    Clock::install(nullptr);
    // Focus and the opened notification outlive a test, so a value left behind would change the
    // result of the next one.
    AppLifecycle::reset();
    clearOpenedFromNotification();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Each call builds a new service over the same folder, which is how the tests restart the
  // program. All of them report to the same shown record.
  std::unique_ptr<DesktopNotificationService> open() {
    return std::make_unique<DesktopNotificationService>(dir.string(), std::make_unique<RecordingPresenter>(shown));
  }
  static LocalNotification note(std::string title, LocalDateTime when, std::optional<int64_t> repeat, int number) {
    // The escaped bytes are one four-byte UTF-8 character, there to show that text outside ASCII
    // survives saving and loading.
    return {std::move(title), "text \xF0\x9F\x8C\x9F", "icon_3", "icon_0", when, repeat, number};
  }

  fs::path dir;
  ManualClock clock{{2026, 5, 20, 9, 0, 0, 0}};
  ShownLog shown;
};

}  // namespace

TEST_F(DesktopNotificationTest, ScheduleSurvivesARestartAndRefusesUnknownChannels) {
  {
    auto s = open();
    // The channel is not registered yet, so the notification is refused with 0. The refusal uses
    // up no id: the next one accepted gets 1.
    EXPECT_EQ(s->sendNotification(note("early", {2026, 5, 20, 10, 0, 0, 0}, 86400, 1), "channel_id"), 0);
    s->registerChannel({.id = "channel_id", .name = "Default Channel", .importance = NotificationImportance::High});
    EXPECT_EQ(s->sendNotification(note("daily", {2026, 5, 20, 10, 0, 0, 0}, 86400, 1), "channel_id"), 1);
    EXPECT_EQ(s->sendNotification(note("once", {2026, 5, 20, 11, 0, 0, 0}, std::nullopt, 2), "channel_id"), 2);
  }
  auto s = open();
  ASSERT_EQ(s->scheduled().size(), 2u);
  const auto& a = s->scheduled()[0];
  EXPECT_EQ(a.id, 1);
  EXPECT_EQ(a.notification.title, "daily");
  EXPECT_EQ(a.notification.text, "text \xF0\x9F\x8C\x9F");
  EXPECT_EQ(a.notification.fireTime, (LocalDateTime{2026, 5, 20, 10, 0, 0, 0}));
  EXPECT_EQ(a.notification.repeatIntervalSeconds, std::optional<int64_t>(86400));
  EXPECT_FALSE(s->scheduled()[1].notification.repeatIntervalSeconds.has_value());
  ASSERT_EQ(s->channels().size(), 1u);
  EXPECT_EQ(s->channels()[0].importance, NotificationImportance::High);
  // Ids keep counting across runs, so an id never names two notifications.
  EXPECT_EQ(s->sendNotification(note("third", {2026, 5, 20, 12, 0, 0, 0}, std::nullopt, 3), "channel_id"), 3);
  s->cancelAllNotifications();
  // Another fresh service finds nothing, so the cancellation reached the file and not just memory.
  EXPECT_TRUE(open()->scheduled().empty());
}

TEST_F(DesktopNotificationTest, DueNotificationsShowOnlyWithoutFocusAndRepeatingOnesMoveOn) {
  auto s = open();
  s->registerChannel({.id = "c"});
  s->sendNotification(note("daily", {2026, 5, 20, 10, 0, 0, 0}, 86400, 1), "c");
  s->sendNotification(note("once", {2026, 5, 20, 11, 0, 0, 0}, std::nullopt, 2), "c");

  // Half past ten is after the daily notification's time and before the other's, so just one is
  // due.
  clock.set({2026, 5, 20, 10, 30, 0, 0});
  s->update();  // focused: nothing
  EXPECT_TRUE(shown.shown.empty());

  AppLifecycle::reportFocus(false);  // the service follows the program's focus
  EXPECT_FALSE(s->focused());
  s->update();
  // The notification that came due while the program had focus was held back, not dropped, and
  // shows at the first update without focus.
  ASSERT_EQ(shown.shown.size(), 1u);
  EXPECT_EQ(shown.shown[0].second, "daily");
  EXPECT_EQ(s->scheduled()[0].notification.fireTime, (LocalDateTime{2026, 5, 21, 10, 0, 0, 0}));
  s->update();  // not twice
  EXPECT_EQ(shown.shown.size(), 1u);

  // Three days away: each is shown once, the daily one moves to its next future time.
  clock.set({2026, 5, 23, 12, 0, 0, 0});
  s->update();
  // The daily one came due on the 21st, 22nd and 23rd but shows once for all three, and the single
  // one shows too: 1 + 2 = 3. The single one then leaves the schedule, and the daily one moves
  // past noon on the 23rd to 10:00 on the 24th.
  ASSERT_EQ(shown.shown.size(), 3u);
  ASSERT_EQ(s->scheduled().size(), 1u);
  EXPECT_EQ(s->scheduled()[0].notification.fireTime, (LocalDateTime{2026, 5, 24, 10, 0, 0, 0}));
  // What was moved is what a restart finds.
  EXPECT_EQ(open()->scheduled()[0].notification.fireTime, (LocalDateTime{2026, 5, 24, 10, 0, 0, 0}));

  s->cancelDisplayedNotification(1);
  EXPECT_EQ(shown.closed, std::vector<int>{1});
}

TEST_F(DesktopNotificationTest, OpenedFromNotificationIsTheLaunchIntent) {
  auto s = open();
  EXPECT_FALSE(s->getLastNotificationIntent().has_value());
  // Set through a free function, as a program start would, and read back through the service;
  // TearDown clears it.
  setOpenedFromNotification(3);
  EXPECT_EQ(s->getLastNotificationIntent(), std::optional<int>(3));
}

TEST_F(DesktopNotificationTest, DamagedScheduleFileStartsEmpty) {
  std::ofstream(dir / "notifications.json") << "{not json";
  auto s = open();
  EXPECT_TRUE(s->scheduled().empty());
  s->registerChannel({.id = "c"});
  // The id of 1 shows that after a damaged file the service counts from the start and accepts work
  // as usual.
  EXPECT_EQ(s->sendNotification(note("x", {2026, 5, 20, 10, 0, 0, 0}, std::nullopt, 1), "c"), 1);
}

// With no notification daemon reachable, showing fails quietly and keeps failing quietly.
TEST_F(DesktopNotificationTest, LibnotifyWithoutADaemonDoesNotFail) {
  const char* oldBus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // Copied before the variable is changed, because setenv may invalidate the text getenv pointed
  // to. Later oldBus is just tested for null, to tell an unset variable from an empty one.
  std::string saved = oldBus ? oldBus : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str(), 1);
  {
    auto presenter = makeLibnotifyPresenter("railbeat-test");
    LocalNotification n = note("x", {2026, 5, 20, 10, 0, 0, 0}, std::nullopt, 1);
    // The bus address names a socket that does not exist in the temporary folder, so no daemon can
    // answer. The second call checks that a first failure leaves the presenter usable.
    EXPECT_FALSE(presenter->show(1, n));
    EXPECT_FALSE(presenter->show(2, n));
    presenter->close(1);
  }
  if (oldBus)
    ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
  else
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// The desktop review flow answers both steps without error, on a later frame.
TEST_F(DesktopNotificationTest, DesktopReviewFlowCompletesOnTheNextFrame) {
  AnalyticsEventLog log({.folder = dir.string()});
  LocalReviewService review(log);
  Engine engine;
  // -1 means not called yet, which keeps a missing callback apart from success, reported as 0.
  int requestError = -1, launchError = -1;
  review.requestReviewFlow([&](int error, ReviewInfo info) {
    requestError = error;
    // The launch is requested from inside the first callback, during the first step, so its own
    // answer is looked for after the second step.
    review.launchReviewFlow(info, [&](int e) { launchError = e; });
  });
  // Still -1 straight after the request: the callback must not run inside the call that asked for
  // it.
  EXPECT_EQ(requestError, -1);
  engine.step(1.f / 60);
  EXPECT_EQ(requestError, 0);
  engine.step(1.f / 60);
  EXPECT_EQ(launchError, 0);
}
