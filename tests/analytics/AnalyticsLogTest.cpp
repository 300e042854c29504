// The boot's reporting order through the desktop services lands in the day's event file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "AnalyticsTestContext.h"
#include "analytics/AnalyticsPorts.h"
#include "analytics/AnalyticsUtility.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/input/AppLifecycle.h"
#include "platform/sdk/AnalyticsDesktopServices.h"
#include "platform/sdk/SdkPorts.h"

namespace fs = std::filesystem;
using namespace rb;
using ojson = nlohmann::ordered_json;

// Repeats the boot's report calls through the real desktop services, then reads the file back to
// check the order and content of the lines.
TEST(AnalyticsLog, BootReportsLandInTheDayFileWithLoginAndItsFiveProperties) {
  log::setQuiet(true);
  char tmpl[] = "/tmp/rb_analytics_boot_XXXXXX";
  // mkdtemp replaces the X's in place, so tmpl has to be a writable array and not a pointer to a
  // literal.
  fs::path dir = ::mkdtemp(tmpl);
  ManualClock clock({2026, 8, 2, 7, 15, 0, 0});
  Clock::install(&clock);
  test::FixedAnalyticsContext ctx;
  {
    // The plugs are declared after the services they refer to, so they are released first when the
    // block ends. Leaving the block also writes the closing app_end line, which is why the file is
    // read after it.
    AnalyticsDesktopServices services({.stateDir = dir.string(), .desktopNotifications = false});
    PortPlug analytics = SdkPorts::analytics.plug(services.analytics());
    PortPlug notifications = SdkPorts::notifications.plug(services.notifications());
    PortPlug context = AnalyticsPorts::context.plug(ctx);
    EXPECT_TRUE(services.notifications().focused());
    AppLifecycle::reportFocus(false);
    EXPECT_FALSE(services.notifications().focused());
    AppLifecycle::reportFocus(true);
    AnalyticsUtility::Reset();
    AnalyticsUtility::SetDynamicIsNew(true);
    SdkPorts::analytics.get()->enableAutoTrack(AnalyticsAutoTrack::All);
    AnalyticsUtility::UserSetOnce_First_LoginTime();
    AnalyticsUtility::UserAdd_PlayDays();
    AnalyticsUtility::UserAdd_OpenNum();
    // Stands for a launch from notification 2. The intent then holds 2, and the login reports
    // "Push" with PushID 2 instead of "App" with 0.
    setOpenedFromNotification(2);
    auto intent = SdkPorts::notifications.get()->getLastNotificationIntent();
    AnalyticsUtility::Track_Login(true, true, intent ? "Push" : "App", intent.value_or(0), 1);
  }
  EXPECT_EQ(SdkPorts::analytics.get(), nullptr) << "the plug went with its scope";
  clearOpenedFromNotification();
  Clock::install(nullptr);

  std::ifstream in(dir / "events-2026-08-02.jsonl");
  std::vector<ojson> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(ojson::parse(l));
  std::vector<std::string> kinds;
  // User-property lines have no event name, so their type is used. The fallback is evaluated for
  // each line, so each needs a "type" string.
  for (auto& l : lines) kinds.push_back(l.value("event", l["type"].get<std::string>()));
  EXPECT_EQ(kinds, (std::vector<std::string>{"app_install", "app_start", "user_set_once", "user_add", "user_add",
                                             "Login", "app_end"}));
  const ojson& login = lines[5];
  // The text comparison also fixes the key order, which ordered_json keeps from the file: the
  // login's own values first, then the common ones.
  EXPECT_EQ(login["properties"].dump(),
            R"({"IsNew":true,"Isfirstlogin":true,"LogType":"Push","PushID":2,"LoginDay":1,)"
            R"("Name":"","Levelid":0,"Scene":0,"levelwin":12,"levelin":30,"Mode":"Normal"})");
  EXPECT_EQ(lines[2]["properties"]["First_LoginTime"], "2026-08-02 07:15:00.000");
  std::error_code ec;
  fs::remove_all(dir, ec);
}
