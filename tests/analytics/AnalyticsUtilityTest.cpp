/*
 * Calls the static functions of AnalyticsUtility and checks what reaches a recording SDK, with no
 * network or real clock involved. The fixture plugs recorders, a fixed game context and an
 * in-memory store into the ports; each test then calls the front and reads back the records. A
 * record keeps two property sets: props, which the event set itself, and sent, which also has the
 * common properties merged in. Ports, clock and common properties are static and outlive a test,
 * so the fixture resets them on both sides of it. Tests that go through many cases clear the
 * recorder before each call, so that a record can be tied to its case.
 */
#include "analytics/AnalyticsUtility.h"

#include "analytics/AnalyticsResourceReporter.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "AnalyticsTestContext.h"
#include "analytics/AnalyticsPorts.h"
#include "platform/core/Clock.h"
#include "platform/core/Json.h"
#include "platform/sdk/AnalyticsRecorder.h"
#include "platform/sdk/SdkPorts.h"
#include "platform/store/MemorySettingsStore.h"

using namespace rb;
using S = std::string;
using A = AnalyticsUtility;
using Kind = RecordingAnalyticsSdk::Kind;

namespace {

// Renders the properties in iteration order as name, kind and JSON value. Two sets give the same
// text only if names, order, kinds and printed values agree, so an int sent where an int64_t is
// expected can be seen in the failure message.
std::string describe(const AnalyticsProperties& p) {
  std::ostringstream os;
  for (const auto& [k, v] : p) os << k << ":" << valueKind(v) << "=" << toJson(v).dump() << " ";
  return os.str();
}

// GoogleTest builds a new fixture object for each test, so the context, recorders and store start
// fresh. What needs explicit setup and teardown is the static state that points at them.
class AnalyticsTest : public ::testing::Test {
 protected:
  // The SDK recorders are plugged before A::Reset and the context after it. The common properties
  // then begin at their plain defaults, levelwin 0 and levelin 0, and take the context's 12 and 30
  // only once an event such as Login reads them.
  void SetUp() override {
    clock.set(now);
    // The level was entered 42.7 seconds before now. The fraction is there on purpose: the
    // Level_Quit row expects Duration 42, so the elapsed time must be cut, not rounded to 43.
    ctx.entered = now.addSeconds(-42.7);
    Clock::install(&clock);
    // This plug must stay first in the vector, because GatesAndFlushes takes the analytics SDK
    // away through plugs.front().
    plugs.push_back(SdkPorts::analytics.plug(sdk));
    plugs.push_back(SdkPorts::attribution.plug(attribution));
    A::Reset();
    plugs.push_back(AnalyticsPorts::context.plug(ctx));
    plugs.push_back(AnalyticsPorts::store.plug(store));
  }
  // The plugs go first, so the ports let go of the fixture's members before these are destroyed.
  // The clock pointer is cleared for the same reason: clock is a member, and the static Clock
  // would otherwise keep its address after the test.
  void TearDown() override {
    plugs.clear();
    A::Reset();
    Clock::install(nullptr);
  }

  // The manual clock is set to this value and is not moved by the tests, so time properties such
  // as First_LoginTime can be compared with it exactly.
  const LocalDateTime now{2026, 7, 1, 18, 30, 0, 0};
  ManualClock clock;
  test::FixedAnalyticsContext ctx;
  RecordingAnalyticsSdk sdk;
  RecordingAttributionSdk attribution;
  MemorySettingsStore store;
  // Declared after the objects that are plugged in. Members are destroyed in reverse order, so the
  // plugs would still go before their targets if TearDown had not emptied the vector.
  std::vector<PortPlug> plugs;
};

// One row of the event table. The call is stored and not made while the table is built, so the
// loop can clear the recorder just before it. props lists what the event sets itself, without the
// common properties.
struct EventCase {
  const char* label;
  std::function<void()> call;
  const char* event;
  AnalyticsProperties props;
};

// Builds a chain of three errors: top, first and second, each held by the innerException of the
// one before. The innermost is built first so that it can be linked outwards, and the shared
// pointers keep the inner two alive after the top is returned by value. With web set, the
// innermost also carries a web result, and the report is expected to take its details from there
// instead of from the plain message.
ResourceLoadError nested(bool web) {
  auto second = std::make_shared<ResourceLoadError>();
  second->message = "remote provider failed";
  if (web) {
    second->isRemoteProviderError = true;
    // The three values come back in this order as ErrorCode, ErrorMessage and ErrorUrl of the
    // Resource_Update event.
    second->webRequestResult =
        ResourceLoadError::WebRequestResult{404, "HTTP/1.1 404 Not Found", "https://cdn/x.bundle"};
  }
  auto first = std::make_shared<ResourceLoadError>();
  first->message = "operation failed";
  first->innerException = second;
  ResourceLoadError top;
  top.message = "load failed";
  top.innerException = first;
  return top;
}

}  // namespace

// Every event of the catalogue: its name, and its properties with exact names, order, types
// and values for representative inputs.
TEST_F(AnalyticsTest, EveryEventCarriesItsPropertiesInOrderWithTheirTypes) {
  // The four error objects are locals of the test because the rows capture them by reference and
  // pass their addresses; they have to live until the loop has made the calls.
  const ResourceLoadError webError = nested(true);
  const ResourceLoadError plainError = nested(false);
  // No inner error at all: the row expects an empty ErrorMessage, so the top-level text is not
  // reported.
  ResourceLoadError topOnly;
  topOnly.message = "only the top";
  // One inner level is still not enough. "first level" is not reported either; the message comes
  // from the second inner level, as the plainError row shows with "remote provider failed".
  ResourceLoadError firstOnly;
  firstOnly.innerException = std::make_shared<ResourceLoadError>();
  firstOnly.innerException->message = "first level";
  // 2^33 is 8589934592, too large for 32 bits, so a download size squeezed through an int on its
  // way to the event would change and fail the comparison.
  const int64_t big = int64_t{1} << 33;

  // The kind of each literal is part of the expectation: 5 is an int, 66.f a float, int64_t{10} a
  // 64-bit value and S(...) a string. Levelid follows from the song name through the level table,
  // with 0 for a name that has no row, while an empty song passed to Track_Ads_Show falls back to
  // the current one, song_a with id 5. Loading times round up, 2.2 to 3 and 0.4 to 1, and the
  // "Waiting" row expects 5 for 7.5. The rate of a miss is cut instead, from 65.9 to 65.
  const EventCase cases[] = {
      // advertising
      {"splash",
       [] { A::Track_Ads_Splash("AdSplashLogin"); },
       "Ads_Splash",
       {{"AdsType", S("AdSplashLogin")}, {"Name", S("song_a")}, {"Levelid", 5}, {"IsNew", true}}},
      {"native",
       [] { A::Track_Ads_Native(); },
       "Ads_Native",
       {{"AdsType", S("AdSuc")}, {"Levelid", 5}, {"Name", S("song_a")}, {"IsNew", true}}},
      {"show",
       [] { A::Track_Ads_Show("AdRevive", "song_45"); },
       "Ads_Show",
       {{"AdsType", S("AdRevive")}, {"Name", S("song_45")}, {"Levelid", 45}, {"IsNew", true}}},
      {"show of a song missing from the table",
       [] { A::Track_Ads_Show("AdUnlockLevel1", "no_such_song"); },
       "Ads_Show",
       {{"AdsType", S("AdUnlockLevel1")}, {"Name", S("no_such_song")}, {"Levelid", 0}, {"IsNew", true}}},
      {"show without a song",
       [] { A::Track_Ads_Show("AdGold", ""); },
       "Ads_Show",
       {{"AdsType", S("AdGold")}, {"Name", S("song_a")}, {"Levelid", 5}, {"IsNew", true}}},
      {"click",
       [] { A::Track_Ads_Click("AdGold", "song_a", false); },
       "Ads_Click",
       {{"AdsType", S("AdGold")}, {"Name", S("song_a")}, {"Levelid", 5}, {"IsNew", false}}},
      {"suc",
       [] { A::Track_Ads_Suc("AdChalllengeDouble", "song_46", true); },
       "Ads_Suc",
       {{"AdsType", S("AdChalllengeDouble")}, {"Name", S("song_46")}, {"Levelid", 46}, {"IsNew", true}}},
      {"return",
       [] { A::Track_Ads_Return("AdRevive", "song_a", false); },
       "Ads_Return",
       {{"AdsType", S("AdRevive")}, {"Name", S("song_a")}, {"Levelid", 5}, {"IsNew", false}}},
      {"interstitial pre",
       [] { A::Track_Ads_Interstitial_Pre("AdSettle"); },
       "Ads_Interstitial_Pre",
       {{"AdsType", S("AdSettle")}, {"Levelid", 5}, {"Name", S("song_a")}, {"IsNew", true}}},
      {"interstitial",
       [] { A::Track_Ads_Interstitial("AdBack", "song_46", false); },
       "Ads_Interstitial",
       {{"AdsType", S("AdBack")}, {"Name", S("song_46")}, {"Levelid", 46}, {"IsNew", false}}},
      {"banner",
       [] { A::Track_Ads_Banner("AdStart", "song_a", true); },
       "Ads_Banner",
       {{"AdsType", S("AdStart")}, {"Name", S("song_a")}, {"Levelid", 5}, {"IsNew", true}}},
      // app start and level
      {"login",
       [] { A::Track_Login(true, false, "Push", 3, 4); },
       "Login",
       {{"IsNew", true}, {"Isfirstlogin", false}, {"LogType", S("Push")}, {"PushID", 3}, {"LoginDay", 4}}},
      {"level start",
       [] { A::Track_Level_Start("song_a", false); },
       "Level_Start",
       {{"Name", S("song_a")},
        {"Levelid", 5},
        {"InType", S("")},
        {"Times", 7},
        {"IsNew", false},
        {"Mode", S("Normal")}}},
      {"level quit",
       [] { A::Track_Level_Quit("song_a", 1, "login"); },
       "Level_Quit",
       {{"Name", S("song_a")},
        {"Type", 1},
        {"IsNew", true},
        {"InType", S("login")},
        {"Times", 7},
        {"Energy", 2},
        {"Duration", 42},
        {"Mode", S("Normal")},
        {"Levelid", 5},
        {"Star", 5}}},
      {"level victory",
       [] { A::Track_Level_Victory("song_a", 3, 1500, 0, {}, 1, true, "next", 2, true, 88, 0, 0, true); },
       "Level_Victory",
       {{"Name", S("song_a")},
        {"Levelid", 5},
        {"Star", 3},
        {"Times", 7},
        {"Scores", 1500},
        {"Revive", 1},
        {"IsNew", true},
        {"InType", S("next")},
        {"Duration", 88},
        {"Energy", 2},
        {"LevelWin", 12},
        {"SkinUse", S("Ninja")},
        {"IsFirst", true},
        {"Mode", S("Normal")},
        {"IsEnergy", true}}},
      {"level fail from the pause screen",
       [] { A::Track_Level_Fail("song_a", 66.f, 0, 900, 0, {}, 0, true, "login", 2, 0, false, 50, 0, 0); },
       "Level_Fail",
       {{"Name", S("song_a")},
        {"Times", 7},
        {"Rate", 66.f},
        {"Type", 0},
        {"Scores", 900},
        {"Revive", 0},
        {"IsNew", true},
        {"InType", S("login")},
        {"Star", 5},
        {"Levelid", 5},
        {"Energy", 0},
        {"Duration", 50},
        {"LevelWin", 12},
        {"SkinUse", S("Ninja")},
        {"Mode", S("Normal")},
        {"IsEnergy", false}}},
      {"level fail, mis-tap with both bodies shown",
       [] {
         // DeathType turns reason 1 with the flag set into 3, which the row expects as Type. The
         // rate of 12 lies below the first threshold of 30 percent and gives Star 3, while the
         // rate of 66 in the row before has passed two thresholds and gives Star 5.
         A::Track_Level_Fail("song_46", 12.f, A::DeathType(1, true), 10, 0, {}, 1, false, "next", 0, 0, true, 5, 0, 0);
       },
       "Level_Fail",
       {{"Name", S("song_46")},
        {"Times", 7},
        {"Rate", 12.f},
        {"Type", 3},
        {"Scores", 10},
        {"Revive", 1},
        {"IsNew", false},
        {"InType", S("next")},
        {"Star", 3},
        {"Levelid", 46},
        {"Energy", 0},
        {"Duration", 5},
        {"LevelWin", 12},
        {"SkinUse", S("Ninja")},
        {"Mode", S("Normal")},
        {"IsEnergy", true}}},
      {"level revive",
       [] { A::Track_Level_Revive("song_a", "Ads", 66, 900, 1); },
       "Level_Revive",
       {{"Name", S("song_a")},
        {"Star", 5},
        {"Levelid", 5},
        {"Times", 7},
        {"Energy", 1},
        {"IsEnergy", false},
        {"Duration", 33},
        {"Rate", 66},
        {"Score", 900},
        {"Revive", 1},
        {"InType", S("login")},
        {"LevelWin", 12},
        {"SkinUse", S("Ninja")},
        {"Mode", S("Normal")},
        {"ReviveType", S("Ads")},
        {"IsNew", true}}},
      {"level miss",
       [] { A::Track_Level_MIss("song_a", 5, 7, 0, true, 20, 65.9f, 4, false, 2, "login"); },
       "Level_MIss",
       {{"Name", S("song_a")},
        {"Levelid", 5},
        {"Star", 5},
        {"Times", 7},
        {"Energy", 0},
        {"IsEnergy", true},
        {"Duration", 20},
        {"Rate", 65},
        {"Type", 4},
        {"IsDouble", false},
        {"MissTimes", 2},
        {"InType", S("login")},
        {"IsNew", true}}},
      {"settle quit",
       [] { A::Track_Settle_Quit("song_a", "next", "next", true); },
       "Settle_Quit",
       {{"Name", S("song_a")}, {"Levelid", 5}, {"SqType", S("next")}, {"InType", S("next")}, {"IsNew", true}}},
      {"leave game in a level",
       [] { A::Track_Leave_Game(true, 120, "song_a", 4, "level", true, true); },
       "Leave_Game",
       {{"Duration", 120},
        {"Name", S("song_a")},
        {"Type", 4},
        {"Levelid", 5},
        {"IsFirstLeave", true},
        {"Leave_Page", S("level")},
        {"IsNew", true}}},
      {"leave game without a song",
       [] { A::Track_Leave_Game(false, 10, "none", 4, "Loginloading", false, false); },
       "Leave_Game",
       {{"Duration", 10},
        {"Name", S("none")},
        {"Type", 4},
        {"Levelid", 0},
        {"IsFirstLeave", false},
        {"Leave_Page", S("Loginloading")},
        {"IsNew", false}}},
      {"loading a level",
       [] { A::Track_Loading(2.2f, "LevelIn"); },
       "Loading",
       {{"duration", 3}, {"Ctype", S("LevelIn")}, {"Name", S("song_a")}, {"Levelid", 5}, {"IsNew", true}}},
      {"loading at boot",
       [] { A::Track_Loading(0.4f, "Login"); },
       "Loading",
       {{"duration", 1}, {"Ctype", S("Login")}, {"Name", S("Login")}, {"Levelid", 0}, {"IsNew", true}}},
      {"waiting that timed out",
       [] { A::Track_Loading(7.5f, "Waiting"); },
       "Loading",
       {{"duration", 5}, {"Ctype", S("Waiting")}, {"Name", S("Login")}, {"Levelid", 0}, {"IsNew", true}}},
      {"resource download started",
       [big] { A::Track_Resource_Update(1, 4, "Level/Music/song_a.asset", big); },
       "Resource_Update",
       {{"State", 1},
        {"Type", 4},
        {"Name", S("Level/Music/song_a.asset")},
        {"Size", big},
        {"ErrorCode", int64_t{-1}},
        {"ErrorMessage", S("")},
        {"ErrorUrl", S("")}}},
      {"resource failed with a web result",
       [&] { A::Track_Resource_Update(3, 2, "icon", 10, &webError); },
       "Resource_Update",
       {{"State", 3},
        {"Type", 2},
        {"Name", S("icon")},
        {"Size", int64_t{10}},
        {"ErrorCode", int64_t{404}},
        {"ErrorMessage", S("HTTP/1.1 404 Not Found")},
        {"ErrorUrl", S("https://cdn/x.bundle")}}},
      {"resource failed with a nested error",
       [&] { A::Track_Resource_Update(3, 3, "clip", 10, &plainError); },
       "Resource_Update",
       {{"State", 3},
        {"Type", 3},
        {"Name", S("clip")},
        {"Size", int64_t{10}},
        {"ErrorCode", int64_t{-1}},
        {"ErrorMessage", S("remote provider failed")},
        {"ErrorUrl", S("")}}},
      {"resource failed with only a top-level error",
       [&] { A::Track_Resource_Update(3, 1, "t", 1, &topOnly); },
       "Resource_Update",
       {{"State", 3},
        {"Type", 1},
        {"Name", S("t")},
        {"Size", int64_t{1}},
        {"ErrorCode", int64_t{-1}},
        {"ErrorMessage", S("")},
        {"ErrorUrl", S("")}}},
      {"resource failed with one nested level",
       [&] { A::Track_Resource_Update(3, 1, "t", 1, &firstOnly); },
       "Resource_Update",
       {{"State", 3},
        {"Type", 1},
        {"Name", S("t")},
        {"Size", int64_t{1}},
        {"ErrorCode", int64_t{-1}},
        {"ErrorMessage", S("")},
        {"ErrorUrl", S("")}}},
      // economy and collection
      {"coins get",
       [] { A::Track_Coins_Get(5000, 1000, "Rate", "song_a", false); },
       "Coins_Get",
       {{"CoinAll", 5000},
        {"CoinNum", 1000},
        {"CType", S("Rate")},
        {"Name", S("song_a")},
        {"Levelid", 5},
        {"IsDouble", false},
        {"IsNew", true}}},
      {"coins use",
       [] { A::Track_Coins_Use(4000, 4, 1000, "UnlockSkin", "song_a"); },
       "Coins_Use",
       {{"CoinAll", 4000},
        {"CoinNum", 1000},
        {"Scene", 4},
        {"CType", S("UnlockSkin")},
        {"Name", S("song_a")},
        {"Levelid", 5},
        {"IsNew", true}}},
      {"star get",
       [] { A::Star_Get(40, 3, "Victory", false, "song_45"); },
       "Star_Get",
       {{"CoinAll", 40},
        {"CoinNum", 3},
        {"CType", S("Victory")},
        {"IsNew", false},
        {"Name", S("song_45")},
        {"Levelid", 45}}},
      {"unlock success",
       [] { A::Unclock_Suc("song_45", "Ad", 1, true); },
       "Unclock_Suc",
       {{"Name", S("song_45")}, {"Levelid", 45}, {"CType", S("Ad")}, {"Scene", 1}, {"IsNew", true}}},
      {"unlock failure",
       [] { A::Unclock_Fail("song_46", "Coins", 1, false); },
       "Unclock_Fail",
       {{"Name", S("song_46")}, {"Levelid", 46}, {"CType", S("Coins")}, {"Scene", 1}, {"IsNew", false}}},
      {"diamond use",
       [] { A::Diamond_Use(10, 5, 1, "UnlockLevel", "song_a"); },
       "Diamond_Use",
       {{"CoinAll", 10},
        {"CoinNum", 5},
        {"Scene", 1},
        {"CType", S("UnlockLevel")},
        {"Name", S("song_a")},
        {"IsNew", true}}},
      {"skin get by video",
       [] { A::Track_Skin_Get("Ninja", "Store"); },
       "Skin_Get",
       {{"SkinNum", 3},
        {"CType", S("AD")},
        {"Skin", S("Ninja")},
        {"Page", S("Store")},
        {"Name", S("song_a")},
        {"Levelid", 5},
        {"IsNew", true}}},
      {"skin get of the trial role",
       [] { A::Track_Skin_Get("Trial1", "Trial"); },
       "Skin_Get",
       {{"SkinNum", 3},
        {"CType", S("Trial")},
        {"Skin", S("Trial1")},
        {"Page", S("Trial")},
        {"Name", S("song_a")},
        {"Levelid", 5},
        {"IsNew", true}}},
      {"skin get with an unknown unlock type",
       [] { A::Track_Skin_Get("Stray", "Ticket"); },
       "Skin_Get",
       {{"SkinNum", 3},
        {"CType", S("")},
        {"Skin", S("Stray")},
        {"Page", S("Ticket")},
        {"Name", S("song_a")},
        {"Levelid", 5},
        {"IsNew", true}}},
      {"skin use",
       [] { A::Track_Skin_Use("Ninja", "Store", "Normal"); },
       "Skin_Use",
       {{"SkinNum", 3},
        {"CType", S("Normal")},
        {"Skin", S("Ninja")},
        {"Page", S("Store")},
        {"Name", S("song_a")},
        {"IsNew", true}}},
      {"skin end", [] { A::Track_Skin_End(); }, "Skin_End", {{"Name", S("song_a")}, {"IsNew", true}}},
      // features
      {"home click",
       [] { A::Track_Home_Click("Song"); },
       "Home_Click",
       {{"Button", S("Song")}, {"Name", S("song_a")}, {"Levelid", 5}, {"IsNew", true}}},
      {"login screen",
       [] { A::Track_LoginUI(3, "Gold"); },
       "LoginUI",
       {{"Bonus", 3}, {"Ctype", S("Gold")}, {"IsNew", true}}},
      {"login bonus",
       [] { A::Track_Login_Bonus(4, ""); },
       "Login_Bonus",
       {{"Bonus", 4}, {"Ctype", S("")}, {"IsNew", true}}},
      {"scratch open",
       [] { A::Track_Scratch_Open(2, ""); },
       "Scratch_Open",
       {{"Num", 2}, {"Levelid", 5}, {"Name", S("song_a")}, {"IsNew", true}}},
      {"scratch screen",
       [] { A::Track_Scratch_UI(); },
       "Scratch_UI",
       {{"Num", 4}, {"Levelid", 5}, {"Name", S("song_a")}, {"IsNew", true}}},
      {"scratch reward",
       [] { A::Track_Scratch_Reward("Again"); },
       "Scratch_Reward",
       {{"Num", 4}, {"Levelid", 5}, {"Name", S("song_a")}, {"CType", S("Again")}, {"IsNew", true}}},
      {"rate us open",
       [] { A::Track_Rate_Us_Open(); },
       "Rate_Us_Open",
       {{"Levelid", 5}, {"Name", S("song_a")}, {"IsNew", true}}},
      {"rate us close",
       [] { A::Track_Rate_Us_Close(5); },
       "Rate_Us_Close",
       {{"StarNum", 5}, {"Levelid", 5}, {"Name", S("song_a")}, {"IsNew", true}}},
      {"challenge open",
       [] { A::Track_DailyChallenge_Open("pop"); },
       "DailyChallenge_Open",
       {{"CType", S("pop")}, {"Levelid", 5}, {"Name", S("song_a")}, {"IsNew", true}}},
      {"challenge close",
       [] { A::Track_DailyChallenge_Close(5, "Get"); },
       "DailyChallenge_Close",
       {{"StarNum", 1}, {"Levelid", 5}, {"Name", S("song_a")}, {"CType", S("Get")}, {"IsNew", true}}},
      {"challenge end",
       [] { A::Track_DailyChallenge_End(8, 9); },
       "DailyChallenge_End",
       {{"StarNum", 2}, {"Levelid", 5}, {"Name", S("song_a")}, {"MaxStar", 3}, {"IsNew", true}}},
      {"card page open",
       [] { A::Track_Flop_Page_Open(0); },
       "Flop_Page_Open",
       {{"Num", 0}, {"Levelid", 5}, {"Name", S("song_a")}, {"IsNew", true}}},
      {"card click",
       [] { A::Track_Flop_Click(2); },
       "Flop_Click",
       {{"Num", 2}, {"Levelid", 5}, {"Name", S("song_a")}, {"IsNew", true}}},
      {"board in",
       [] { A::Track_ChrisActivity_In("click"); },
       "ChrisActivity_In",
       {{"CType", S("click")}, {"Levelid", 5}, {"Name", S("song_a")}, {"Step", 9}, {"IsNew", true}}},
      {"board quit",
       [] { A::Track_ChrisActivity_Quit("Kill"); },
       "ChrisActivity_Quit",
       {{"CType", S("Kill")}, {"Levelid", 5}, {"Name", S("song_a")}, {"Step", 9}, {"IsNew", true}}},
      {"board roll",
       [] { A::Track_ChrisDice_Roll(); },
       "ChrisDice_Roll",
       {{"Levelid", 5}, {"Name", S("song_a")}, {"Step", 9}, {"IsNew", true}}},
      {"dice game in (step capped at the cell count)",
       [] { A::Track_EventsActivity_In("Login"); },
       "EventsActivity_In",
       {{"CType", S("Login")}, {"Levelid", 5}, {"Name", S("song_a")}, {"Step", 30}, {"IsNew", true}}},
      {"dice game quit",
       [] { A::Track_EventsActivity_Quit("Left"); },
       "EventsActivity_Quit",
       {{"CType", S("Left")}, {"Levelid", 5}, {"Name", S("song_a")}, {"Step", 30}, {"IsNew", true}}},
      {"dice game roll",
       [] { A::Track_EventsDice_Roll(); },
       "EventsDice_Roll",
       {{"Levelid", 5}, {"Name", S("song_a")}, {"Step", 30}, {"IsNew", true}}},
  };

  // The rows share one fixture, so writes to the context or the common properties made by an
  // earlier call are still there for the later ones. The comparison uses props, which keeps
  // changed common properties out of the result.
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.label);
    sdk.clear();
    c.call();
    // Comparing the whole list of names also fails when a call sends a second event. It has to be
    // an ASSERT, because back() on an empty vector is undefined and the lines below rely on it.
    ASSERT_EQ(sdk.eventNames(), std::vector<std::string>{c.event});
    // The text comparison shows order and kinds in a readable failure message; the next one
    // compares the values themselves and does not depend on how they print.
    EXPECT_EQ(describe(sdk.records.back().props), describe(c.props));
    EXPECT_EQ(sdk.records.back().props, c.props);
  }
}

// Uses Level_Quit as the probe, since this one event carries Mode, Star and Energy together. The
// values come from the context at the moment of the call, so changing its fields between calls is
// enough.
TEST_F(AnalyticsTest, ModeStarsAndLevelDataFollowTheProfileAndTheRunningLevel) {
  struct Case {
    int pattern, challenge;
    bool controller, hud;
    const char* mode;
    int star, energy;
  };
  // The first two rows keep the controller and the HUD, so Star is 5 and Energy is the HUD's 2.
  // The last row takes both away and expects 0 for each: without a running level the event is
  // still sent, with zeros in place of the live data.
  const Case cases[] = {
      {0, 0, true, true, "Normal", 5, 2},
      {1, 1, true, true, "Endless", 5, 2},  // endless wins over challenge
      {0, 1, false, false, "Challenge", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ctx.gamePattern = c.pattern;
    ctx.challengePattern = c.challenge;
    ctx.hasController = c.controller;
    ctx.hasHud = c.hud;
    sdk.clear();
    A::Track_Level_Quit("song_a", 4, "login");
    // The reference points into the recorder's list and holds until the next clear, which is why
    // it is taken anew in each round. std::get also checks the kind: it throws if the value is
    // held as another type.
    const auto& p = sdk.records.back().props;
    EXPECT_EQ(std::get<std::string>(*p.find("Mode")), c.mode);
    EXPECT_EQ(std::get<int>(*p.find("Star")), c.star);
    EXPECT_EQ(std::get<int>(*p.find("Energy")), c.energy);
  }
  // Each quit writes its type to the profile as well as to the event; 4 replaces the initial -1.
  EXPECT_EQ(ctx.levelQuitValue, 4);
}

TEST_F(AnalyticsTest, BucketsAndTypeMappings) {
  // The pairs sit on the edges of the buckets: 2 is the last count in 0, 3 to 5 give 1, 6 to 8
  // give 2, and from 9 on the result stays 3. The DailyChallenge rows of the event table use the
  // same steps, where 8 and 9 stars become StarNum 2 and MaxStar 3.
  const std::pair<int, int> buckets[] = {{0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2}, {8, 2}, {9, 3}, {15, 3}};
  for (auto [stars, bucket] : buckets) EXPECT_EQ(A::StarBucket(stars), bucket) << stars;
  // Each row holds the reason, the flag and the expected type. The flag moves 1 to 3 and 2 to 4
  // but leaves 5 as it is, so it cannot be replaced by adding 2 to every reason.
  const int deaths[][3] = {{1, 0, 1}, {2, 0, 2}, {5, 0, 5}, {1, 1, 3}, {2, 1, 4}, {5, 1, 5}};
  for (auto& d : deaths) EXPECT_EQ(A::DeathType(d[0], d[1] != 0), d[2]) << d[0] << "/" << d[1];
  // The position in the array is the unlock type. Types 2 and 3 share "AD", 4 and 6 share
  // "Loginfree", and 7 and 8 share "Chris". The loop also tries 0 and 9, just outside the named
  // range, where the result is an empty text.
  const char* skin[] = {"", "Gold", "AD", "AD", "Loginfree", "Ticket", "Loginfree", "Chris", "Chris", ""};
  for (int t = 0; t <= 9; ++t) EXPECT_EQ(A::SkinGetType(t), skin[t]) << t;
  EXPECT_EQ(A::LoginRewardType(1), "Gold");
  EXPECT_EQ(A::LoginRewardType(2), "Skin");
  EXPECT_EQ(A::LoginRewardType(3), "Song");
  EXPECT_EQ(A::LoginRewardType(4), "");
}

// Follows the common properties through a sequence of writers. The steps build on each other, so
// their order matters: levelin, for instance, goes from 0 to 30 at the login and to 31 at the
// level entry.
TEST_F(AnalyticsTest, CommonPropertiesStartAsDocumentedAndTheirWritersUpdateThem) {
  EXPECT_EQ(A::dynamicProps().props, (AnalyticsProperties{{"Name", S("")},
                                                          {"Levelid", 0},
                                                          {"IsNew", true},
                                                          {"Scene", 0},
                                                          {"levelwin", 0},
                                                          {"levelin", 0},
                                                          {"Mode", S("")}}));
  A::SetDynamicIsNew(false);
  // Login copies levelwin 12, levelin 30 and the mode from the context into the common set before
  // the event goes out, so the record below already carries the new values. Name and Levelid keep
  // their defaults because no level has been entered yet.
  A::Track_Login(false, true, "App", 0, 1);
  EXPECT_EQ(A::dynamicProps().props, (AnalyticsProperties{{"Name", S("")},
                                                          {"Levelid", 0},
                                                          {"IsNew", false},
                                                          {"Scene", 0},
                                                          {"levelwin", 12},
                                                          {"levelin", 30},
                                                          {"Mode", S("Normal")}}));
  // The event's own "IsNew" wins over the common one; the other common entries follow it.
  EXPECT_EQ(describe(sdk.records.back().sent), describe({{"IsNew", false},
                                                         {"Isfirstlogin", true},
                                                         {"LogType", S("App")},
                                                         {"PushID", 0},
                                                         {"LoginDay", 1},
                                                         {"Name", S("")},
                                                         {"Levelid", 0},
                                                         {"Scene", 0},
                                                         {"levelwin", 12},
                                                         {"levelin", 30},
                                                         {"Mode", S("Normal")}}));

  // The entry sets the song, its id 45 from the table and the mode given as the last argument,
  // although the profile itself still says Normal. The true passed here goes into the event alone:
  // the common IsNew keeps the false set through SetDynamicIsNew.
  A::Track_Level_In("song_45", true, "challenge", "Challenge");
  EXPECT_EQ(A::dynamicProps().props, (AnalyticsProperties{{"Name", S("song_45")},
                                                          {"Levelid", 45},
                                                          {"IsNew", false},
                                                          {"Scene", 0},
                                                          {"levelwin", 12},
                                                          {"levelin", 31},
                                                          {"Mode", S("Challenge")}}));
  A::SetDynamicLevelid(46);
  EXPECT_EQ(std::get<int>(*A::dynamicProps().props.find("Levelid")), 46);
  // Sets the common mode apart from the profile's. The victory that follows computes its own
  // "Normal" from the context, so the checks below can tell the two apart: the common entry must
  // still read Endless afterwards.
  A::GameMode("Endless");
  A::Track_Level_Victory("song_45", 3, 1, 0, {}, 0, true, "challenge", 1, false, 1, 0, 0, false);
  EXPECT_EQ(std::get<std::string>(*A::dynamicProps().props.find("Mode")), "Endless");
  // Every write registers the provider again.
  EXPECT_GE(sdk.providerRegistrations, 5);
  // The event sent carries the common properties it does not set itself.
  const auto& sent = sdk.records.back().sent;
  // Level_Victory has no levelin of its own, so the 31 can only have come from the common set.
  EXPECT_EQ(std::get<int>(*sent.find("levelin")), 31);
  EXPECT_EQ(std::get<std::string>(*sent.find("Mode")), "Normal");  // its own "Mode" wins
}

TEST_F(AnalyticsTest, LevelEntryUpdatesTheProfileAndFeedsTheLevelStart) {
  // A single entry writes three things back to the profile: the entry type, the song name and the
  // count of entries, which goes from 30 to 31. It also stamps the song and the day as entered,
  // which the second entry below depends on.
  A::Track_Level_In("song_a", true, "guide", "Normal");
  EXPECT_EQ(ctx.levelType, "guide");
  EXPECT_EQ(ctx.levelInSum, 31);
  EXPECT_EQ(ctx.musicName, "song_a");
  EXPECT_EQ(sdk.records.back().props, (AnalyticsProperties{{"Name", S("song_a")},
                                                           {"Levelid", 5},
                                                           {"IsNew", true},
                                                           {"InType", S("guide")},
                                                           {"LastName", S("song_prev")},
                                                           {"Times", 7},
                                                           {"LevelWin", 12},
                                                           {"SkinUse", S("Ninja")},
                                                           {"IsDailyFirst", true},
                                                           {"IsFirst", true}}));
  // The same song again on the same day. Both first-time flags turn false because the first call
  // left its stamps in the context, while the entry count still goes up, to 32.
  A::Track_Level_In("song_a", true, "next", "Normal");
  const auto& again = sdk.records.back().props;
  EXPECT_EQ(std::get<bool>(*again.find("IsDailyFirst")), false);
  EXPECT_EQ(std::get<bool>(*again.find("IsFirst")), false);
  EXPECT_EQ(ctx.levelInSum, 32);

  // Track_Level_Start takes no entry type; it reports the one from the latest Track_Level_In, here
  // "next". In the event table no entry came before it, and InType is empty there. The start adds
  // nothing to the attribution list, which holds two names for each of the two entries.
  A::Track_Level_Start("song_a", true);
  EXPECT_EQ(std::get<std::string>(*sdk.records.back().props.find("InType")), "next");
  // The attribution level event follows each entry.
  EXPECT_EQ(attribution.events, (std::vector<std::string>{"af_Level", "af_Level_5", "af_Level", "af_Level_5"}));
}

// Checks the operation as well as the value. UserSetOnce, UserSet and UserAdd mean keep the first,
// overwrite and accumulate, so the right number sent with the wrong operation would still spoil
// the user's profile.
TEST_F(AnalyticsTest, UserPropertiesWithTheirOperations) {
  struct Case {
    const char* label;
    std::function<void()> call;
    Kind kind;
    AnalyticsProperties props;
  };
  // The amounts for UserAdd are differences and not totals: spending 200 coins is sent as -200.
  // The phone model and OS version are the texts that the test platform reports.
  const Case cases[] = {
      {"first login time", [] { A::UserSetOnce_First_LoginTime(); }, Kind::UserSetOnce, {{"First_LoginTime", now}}},
      {"first version", [] { A::UserSetOnce_FirstVersion(); }, Kind::UserSetOnce, {{"FirstVersion", S("0.1.0")}}},
      {"latest source",
       [] { A::UserSet_Latest_Source("Non-organic"); },
       Kind::UserSet,
       {{"Latest_Source", S("Non-organic")}}},
      {"phone model", [] { A::UserSet_PhoneModel(); }, Kind::UserSet, {{"PhoneModel", S("Test Model")}}},
      {"os version", [] { A::UserSet_OSVersion(); }, Kind::UserSet, {{"OSVersion", S("Test OS 1")}}},
      {"now version", [] { A::UserSet_NowVersion(); }, Kind::UserSet, {{"NowVersion", S("0.1.0")}}},
      {"last start", [] { A::UserSet_last_game_start_time(); }, Kind::UserSet, {{"last_game_start_time", now}}},
      {"last page", [] { A::UserSet_NewLastPage("settle"); }, Kind::UserSet, {{"NewLastPage", S("settle")}}},
      {"open count", [] { A::UserAdd_OpenNum(); }, Kind::UserAdd, {{"OpenNum", 1}}},
      {"coins spent", [] { A::UserAdd_Coins(-200); }, Kind::UserAdd, {{"Coins", -200}}},
      {"diamonds", [] { A::UserAdd_Diamonds(5); }, Kind::UserAdd, {{"Diamonds", 5}}},
      {"stars", [] { A::UserAdd_Stars(2); }, Kind::UserAdd, {{"Stars", 2}}},
      {"rewarded ads", [] { A::UserAdd_RvAdsNum(); }, Kind::UserAdd, {{"RvAdsNum", 1}}},
      {"interstitials", [] { A::UserAdd_InterAdsNum(); }, Kind::UserAdd, {{"InterAdsNum", 1}}},
      {"play time", [] { A::UserAdd_NewUserPlayTime(30); }, Kind::UserAdd, {{"NewUserPlayTime", 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    sdk.clear();
    c.call();
    // Stops the test unless exactly one record was made, so that index 0 below exists and belongs
    // to this case.
    ASSERT_EQ(sdk.records.size(), 1u);
    EXPECT_EQ(sdk.records[0].kind, c.kind);
    EXPECT_EQ(sdk.records[0].props, c.props);
  }

  // Kept out of the table because this call has a second effect: it also raises the login day
  // counter in the profile.
  sdk.clear();
  A::UserAdd_PlayDays();
  EXPECT_EQ(sdk.records.at(0).props, (AnalyticsProperties{{"PlayDays", 1}}));
  EXPECT_EQ(ctx.loginDays, 1);  // before "Login" reads it
}

// Four counters with different rules run over the same songs, so that a rule applied to the wrong
// counter changes one of the totals.
TEST_F(AnalyticsTest, OncePerSongAndNewPlayerOnlyCounters) {
  // Counts the UserAdd records since the last clear that contain the key. It captures the fixture
  // by reference, so each call sees the current list.
  auto adds = [&](const char* key) {
    int n = 0;
    for (const auto& r : sdk.records)
      if (r.kind == Kind::UserAdd && r.props.contains(key)) ++n;
    return n;
  };
  // Marks song_45 as played beforehand, so NewUserLevels skips it and its two hits both come from
  // song_a. The sets shown, newUserWins and wins are left empty.
  ctx.played.insert("song_45");
  // song_a comes twice to separate the rules. The win counters store the song in the profile on
  // the first call and skip the repeat, giving 2. LevelsIn checks a set that nothing fills here
  // and so counts all three calls.
  for (const char* song : {"song_a", "song_45", "song_a"}) {
    A::UserAdd_NewUserLevels(song);
    A::UserAdd_LevelsIn(song);
    A::UserAdd_NewUserLevelsWin(song);
    A::UserAdd_LevelsWin(song);
  }
  EXPECT_EQ(adds("NewUserLevels"), 2);  // song_a twice: the home screen sets its flag, not us
  EXPECT_EQ(adds("LevelsIn"), 3);
  EXPECT_EQ(adds("NewUserLevelsWin"), 2);  // once per song
  EXPECT_EQ(adds("LevelsWin"), 2);

  // For a player past the first day, the calls tied to new players must send nothing. song_46 has
  // not been used before, so the silence comes from dayNew and not from the once-per-song rule;
  // UserAdd_LevelsWin does not look at the flag and leaves the single record.
  ctx.dayNew = false;
  sdk.clear();
  A::UserAdd_NewUserLevels("song_46");
  A::UserAdd_NewUserLevelsWin("song_46");
  A::UserAdd_NewUserPlayTime(10);
  A::UserSet_NewLastPage("Start");
  A::UserAdd_LevelsWin("song_46");
  ASSERT_EQ(sdk.records.size(), 1u);
  EXPECT_TRUE(sdk.records[0].props.contains("LevelsWin"));
}

TEST_F(AnalyticsTest, GatesAndFlushes) {
  // A rewarded ad that succeeded is flushed at once instead of waiting for a later batch, and the
  // counter shows a single flush for it.
  A::Track_Ads_Suc("AdGold", "song_a", true);
  EXPECT_EQ(sdk.flushes, 1);

  // Track_Loading can run during boot, before the profile is loaded; it must then send nothing at
  // all, not an event with default values.
  ctx.profileReady = false;
  sdk.clear();
  A::Track_Loading(1.f, "Login");
  EXPECT_TRUE(sdk.records.empty());

  // With no SDK plugged nothing breaks.
  plugs.front().unplug();
  // The analytics SDK is gone and profileReady is still false, yet the entry must do its
  // bookkeeping: the count in the profile goes from 30 to 31 whether or not an event can be sent.
  A::Track_Level_In("song_a", true, "login", "Normal");
  EXPECT_EQ(ctx.levelInSum, 31);
}

// The catalogue's layered failures, as the download report describes them.
TEST_F(AnalyticsTest, CatalogueFailuresBecomeTheReportsErrorDetails) {
  struct Case {
    const char* label;
    AssetFailure failure;
    int64_t code;
    const char* message;
    const char* url;
  };
  // The failure's own message is not reported in any row. A local cause becomes ErrorMessage with
  // code -1 and no address, while a failure from the web gives its response code, webError and url
  // instead of the cause. The last row keeps code 0, a request without an answer, distinct from
  // the -1 of failures that did not come from the web.
  const Case cases[] = {
      {"no reason", {.message = "the icon could not be loaded"}, -1, "", ""},
      {"a local reason", {.message = "m", .cause = "digest mismatch"}, -1, "digest mismatch", ""},
      {"a web answer",
       {.message = "m",
        .cause = "the server answered 404",
        .fromWeb = true,
        .responseCode = 404,
        .webError = "HTTP 404",
        .url = "https://cdn/a.png"},
       404,
       "HTTP 404",
       "https://cdn/a.png"},
      {"no answer",
       {.message = "m",
        .cause = "the request failed",
        .fromWeb = true,
        .responseCode = 0,
        .webError = "Connection",
        .url = "https://cdn/b.png"},
       0,
       "Connection",
       "https://cdn/b.png"},
  };
  AnalyticsResourceReporter reporter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    sdk.clear();
    // State 3 is the failed download, as in the event table. The failure is passed by address from
    // the row, which lives until the loop ends.
    reporter.Track_Resource_Update(3, 2, "icon", 99, &c.failure);
    ASSERT_EQ(sdk.eventNames(), std::vector<std::string>{"Resource_Update"});
    EXPECT_EQ(sdk.records[0].props, (AnalyticsProperties{{"State", 3},
                                                         {"Type", 2},
                                                         {"Name", S("icon")},
                                                         {"Size", int64_t{99}},
                                                         {"ErrorCode", c.code},
                                                         {"ErrorMessage", S(c.message)},
                                                         {"ErrorUrl", S(c.url)}}));
  }
  sdk.clear();
  // State 1, a download that has just started, has no failure to describe. The null pointer must
  // be accepted and give the same -1 as a failure without a web answer.
  reporter.Track_Resource_Update(1, 4, "track", 5, nullptr);
  EXPECT_EQ(std::get<int64_t>(*sdk.records.at(0).props.find("ErrorCode")), -1);
}
