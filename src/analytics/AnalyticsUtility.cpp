/*
 * Turns what happens in the game into analytics events, user properties and attribution
 * milestones. An event method clears the shared props_ with begin(), fills it from its arguments
 * and the context, and hands it over with send(); the user property helpers use the same props_. A
 * second shared set, dynamic_, holds values such as the level and mode and is registered again
 * after a change, before the event that should go with it. Attribution goes to its own SDK, with
 * its counters in the settings store. Without a plugged SDK the sending step does nothing.
 */
#include "analytics/AnalyticsUtility.h"

#include <algorithm>
#include <cmath>

#include "analytics/AnalyticsPorts.h"
#include "platform/sdk/SdkPorts.h"
#include "platform/store/SettingsStore.h"

namespace rb {

namespace {
// Every event reads the game through the context; an empty port is a wiring mistake.
AnalyticsContext& ctx() { return *AnalyticsPorts::context; }
}  // namespace

// Puts back the seven starting values and drops other keys. It does not register the set with the
// SDK; RegisterDynamicProps does that.
void DynamicProps::Reset() {
  props.clear();
  props.set("Name", "");
  props.set("Levelid", 0);
  props.set("IsNew", true);
  props.set("Scene", 0);
  props.set("levelwin", 0);
  props.set("levelin", 0);
  props.set("Mode", "");
}

// ---------------------------------------------------------------- wiring and helpers

void AnalyticsUtility::RegisterDynamicProps() {
  // Passes the address of dynamic_, not a temporary. Without an SDK the values still gather in
  // dynamic_, and the next registration after one is plugged hands over the current set.
  if (auto* sdk = SdkPorts::analytics.get()) sdk->setDynamicSuperProperties(&dynamic_);
}

void AnalyticsUtility::SetDynamicIsNew(bool isNew) {
  dynamic_.props.set("IsNew", isNew);
  RegisterDynamicProps();
}

void AnalyticsUtility::SetDynamicLevelid(int levelId) {
  dynamic_.props.set("Levelid", levelId);
  RegisterDynamicProps();
}

// Forgets the shared state held here, including the entry type kept for Level_Start. The counters
// in the settings store and the profile's flags are left as they are.
void AnalyticsUtility::Reset() {
  dynamic_.Reset();
  props_.clear();
  inTypes_.clear();
}

// Returns the one shared set, so only one event can be under construction. Calling another Track_
// or User method between begin() and send() would wipe the properties gathered so far.
AnalyticsProperties& AnalyticsUtility::begin() {
  props_.clear();
  return props_;
}

// Leaves props_ filled; the next begin() clears it.
void AnalyticsUtility::send(const char* event) {
  if (auto* sdk = SdkPorts::analytics.get()) sdk->track(event, props_);
}

// Goes through props_ like an event does, so it must not be called while an event is being filled.
// The same holds for userSetOnce and userAdd.
void AnalyticsUtility::userSet(const char* key, AnalyticsValue value) {
  begin().set(key, std::move(value));
  if (auto* sdk = SdkPorts::analytics.get()) sdk->userSet(props_);
}
void AnalyticsUtility::userSetOnce(const char* key, AnalyticsValue value) {
  begin().set(key, std::move(value));
  if (auto* sdk = SdkPorts::analytics.get()) sdk->userSetOnce(props_);
}
void AnalyticsUtility::userAdd(const char* key, AnalyticsValue value) {
  begin().set(key, std::move(value));
  if (auto* sdk = SdkPorts::analytics.get()) sdk->userAdd(props_);
}

// An empty name stands for the song the profile gives as current. Callers that use the name more
// than once resolve it first and keep the result.
std::string AnalyticsUtility::SongName(const std::string& name) {
  return name.empty() ? ctx().PlayerPlayMusicID() : name;
}

// Gives 0 for a song missing from the table; events report that 0 as it is, and AF_Level sends no
// numbered milestone for it.
int AnalyticsUtility::LevelId(const std::string& name) {
  const datatable_level* rec = ctx().GetMusicInfoItem(name);
  return rec ? rec->id : 0;
}

// Writes into props_, so it has to come after begin(). The name is taken as given; callers that
// accept an empty one pass it through SongName first.
void AnalyticsUtility::AddNameLevelid(const std::string& name) {
  props_.set("Name", name);
  props_.set("Levelid", LevelId(name));
}

// Endless is tested first, so a nonzero GamePattern hides the challenge setting. Only the value 1
// of ChallengeLevelPattern counts as a challenge.
std::string AnalyticsUtility::CurrentMode() {
  if (ctx().GamePattern() != 0) return "Endless";
  return ctx().ChallengeLevelPattern() == 1 ? "Challenge" : "Normal";
}

// Stars of the running level, 0 when there is no session. The highest threshold is tested first,
// so the three percentages must rise with their index.
int AnalyticsUtility::CurrentStar() {
  if (!ctx().HasSessionController()) return 0;
  float p = ctx().Progress();
  int stars = 0;
  if (p >= ctx().GetStarCrownPercentage(2))
    stars = 3;
  else if (p >= ctx().GetStarCrownPercentage(1))
    stars = 2;
  else if (p >= ctx().GetStarCrownPercentage(0))
    stars = 1;
  // A completed endless loop is worth three stars: after 2 loops, with progress past the second
  // threshold but not the third, the result is 2 + 3 * 2 = 8.
  return stars + 3 * ctx().IfiniteCount();
}

// Groups stars by threes, the way CurrentStar counts loops: 0 to 2 give 0, 3 to 5 give 1, 6 to 8
// give 2, and from 9 on it stays at 3.
int AnalyticsUtility::StarBucket(int stars) {
  if (stars < 3) return 0;
  if (stars <= 5) return 1;
  if (stars <= 8) return 2;
  return 3;
}

// With both bodies shown, types 1 and 2 are reported as 3 and 4; other types pass unchanged in
// either case.
int AnalyticsUtility::DeathType(int type, bool bothBodiesShown) {
  if (!bothBodiesShown) return type;
  if (type == 1) return 3;
  if (type == 2) return 4;
  return type;
}

// Unlock types start at 1 and the table at 0, so type 5 reads names[4], "Ticket". Several types
// share a name. Anything outside 1 to 8, including 0 for an unknown role, gives an empty string.
std::string AnalyticsUtility::SkinGetType(int unlockType) {
  static const char* names[] = {"Gold", "AD", "AD", "Loginfree", "Ticket", "Loginfree", "Chris", "Chris"};
  return unlockType >= 1 && unlockType <= 8 ? names[unlockType - 1] : "";
}

std::string AnalyticsUtility::LoginRewardType(int landRewardType) {
  switch (landRewardType) {
    case 1: return "Gold";
    case 2: return "Skin";
    case 3: return "Song";
    default: return "";
  }
}

// ---------------------------------------------------------------- advertising

void AnalyticsUtility::TrackAdEvent(const char* event, const std::string& adsType, const std::string& name,
                                    bool isNew) {
  // Shared body of the advert events that take a song name or the current song; Track_Ads_Native
  // and Track_Ads_Interstitial_Pre fill props_ on their own. An empty name falls back to the
  // current song.
  auto& p = begin();
  p.set("AdsType", adsType);
  AddNameLevelid(SongName(name));
  p.set("IsNew", isNew);
  send(event);
}

void AnalyticsUtility::Track_Ads_Splash(const std::string& adsType) {
  TrackAdEvent("Ads_Splash", adsType, ctx().PlayerPlayMusicID(), ctx().isDayNew());
}

// Sent by NativeAdView once the card is actually shown, so an advert that loads after being hidden
// is not counted. AdsType is fixed here.
void AnalyticsUtility::Track_Ads_Native() {
  auto& p = begin();
  std::string name = ctx().PlayerPlayMusicID();
  p.set("AdsType", "AdSuc");
  p.set("Levelid", LevelId(name));
  p.set("Name", name);
  p.set("IsNew", ctx().isDayNew());
  send("Ads_Native");
}

// Takes the new-user flag from the context, while the click, success and return events report the
// one their caller passes.
void AnalyticsUtility::Track_Ads_Show(const std::string& adsType, const std::string& name) {
  TrackAdEvent("Ads_Show", adsType, name, ctx().isDayNew());
}

void AnalyticsUtility::Track_Ads_Click(const std::string& adsType, const std::string& name, bool isNew) {
  TrackAdEvent("Ads_Click", adsType, name, isNew);
}

void AnalyticsUtility::Track_Ads_Suc(const std::string& adsType, const std::string& name, bool isNew) {
  TrackAdEvent("Ads_Suc", adsType, name, isNew);
  // The video is about to take over the screen: get the event out before it does.
  if (auto* sdk = SdkPorts::analytics.get()) sdk->flush();
}

void AnalyticsUtility::Track_Ads_Return(const std::string& adsType, const std::string& name, bool isNew) {
  TrackAdEvent("Ads_Return", adsType, name, isNew);
}

void AnalyticsUtility::Track_Ads_Interstitial_Pre(const std::string& adsType) {
  auto& p = begin();
  std::string name = ctx().PlayerPlayMusicID();
  p.set("AdsType", adsType);
  p.set("Levelid", LevelId(name));
  p.set("Name", name);
  p.set("IsNew", ctx().isDayNew());
  send("Ads_Interstitial_Pre");
}

void AnalyticsUtility::Track_Ads_Interstitial(const std::string& adsType, const std::string& name, bool isNew) {
  TrackAdEvent("Ads_Interstitial", adsType, name, isNew);
}

void AnalyticsUtility::Track_Ads_Banner(const std::string& adsType, const std::string& name, bool isNew) {
  TrackAdEvent("Ads_Banner", adsType, name, isNew);
}

// ---------------------------------------------------------------- app start and level

void AnalyticsUtility::Track_Login(bool isNew, bool isfirstlogin, const std::string& logType, int pushID,
                                   int loginDay) {
  // The mode and both counters are registered before the event is built, so they are already in
  // place when "Login" is sent.
  GameMode("Normal");
  dynamic_.props.set("levelwin", ctx().GetThreeStarNumber());
  dynamic_.props.set("levelin", ctx().GameLevelInSumNumber());
  RegisterDynamicProps();
  auto& p = begin();
  p.set("IsNew", isNew);
  p.set("Isfirstlogin", isfirstlogin);
  p.set("LogType", logType);
  p.set("PushID", pushID);
  p.set("LoginDay", loginDay);
  send("Login");
}

void AnalyticsUtility::GameMode(const std::string& mode) {
  dynamic_.props.set("Mode", mode);
  RegisterDynamicProps();
}

// Records a level entry in the profile and in dynamic_, then sends "Level_In" and the attribution
// mark. It has side effects beyond reporting: it raises the entry count, marks the song as entered
// and stores the entry type, so call it once per entry.
void AnalyticsUtility::Track_Level_In(const std::string& nameArg, bool isNew, const std::string& inType,
                                      const std::string& mode) {
  AnalyticsContext& c = ctx();
  std::string name = SongName(nameArg);
  int levelId = LevelId(name);

  // The type is kept twice: Track_Level_Revive reads it back through the context,
  // Track_Level_Start from inTypes_.
  c.SetPlayLevelType(inType);
  inTypes_ = inType;

  // The new count includes this entry, and both the profile and the dynamic property get the same
  // number.
  int levelIn = c.GameLevelInSumNumber() + 1;
  c.SetGameLevelInSumNumber(levelIn);
  dynamic_.props.set("Levelid", levelId);
  dynamic_.props.set("Name", name);
  dynamic_.props.set("levelin", levelIn);
  RegisterDynamicProps();

  GameMode(mode);
  c.SetMusicName(name);

  // Must be read before SetFristIn marks the song, or a first entry would be reported as a repeat.
  bool isFirst = !c.GetFristIn(name);
  c.SetFristIn(name);

  auto& p = begin();
  p.set("Name", name);
  p.set("Levelid", levelId);
  p.set("IsNew", isNew);
  p.set("InType", inType);
  p.set("LastName", c.LastNameID());
  p.set("Times", c.GetLevelStartSum(name));
  p.set("LevelWin", c.GetThreeStarNumber());
  p.set("SkinUse", c.GetSelectedRole());
  // This getter stamps the day when it answers true, so a second call on the same day would answer
  // false. Ask it once per entry and do not repeat it for logging.
  p.set("IsDailyFirst", c.GetLevelInDailyFirstTime());
  p.set("IsFirst", isFirst);
  send("Level_In");

  // Comes after "Level_In" and does not use props_. An id of 0 still sends the plain "af_Level".
  AF_Level(levelId);
}

void AnalyticsUtility::Track_Level_Start(const std::string& nameArg, bool isNew) {
  std::string name = SongName(nameArg);
  auto& p = begin();
  AddNameLevelid(name);
  // Comes from the last Track_Level_In, so that call has to precede this one; after Reset() it is
  // empty until the next entry.
  p.set("InType", inTypes_);
  p.set("Times", ctx().GetLevelStartSum(name));
  p.set("IsNew", isNew);
  p.set("Mode", CurrentMode());
  send("Level_Start");
}

void AnalyticsUtility::Track_Level_Quit(const std::string& nameArg, int type, const std::string& inType) {
  AnalyticsContext& c = ctx();
  std::string name = SongName(nameArg);
  // The quit type is also handed to the profile, not only reported.
  c.SetLevelQuitValue(type);
  auto& p = begin();
  p.set("Name", name);
  p.set("Type", type);
  p.set("IsNew", c.isDayNew());
  p.set("InType", inType);
  p.set("Times", c.GetLevelStartSum(name));
  // The HUD may be gone when the level is left; the energy is then reported as 0.
  p.set("Energy", c.HasHud() ? c.HudEnergy() : 0);
  // Whole seconds from the entry time held by the context to now, measured here rather than passed
  // by the caller as in the victory and fail events.
  p.set("Duration", static_cast<int>(wholeSecondsBetween(c.levelInTime(), Clock::now())));
  p.set("Mode", CurrentMode());
  p.set("Levelid", LevelId(name));
  p.set("Star", CurrentStar());
  send("Level_Quit");
}

// The coins and the miss figures are accepted but not sent. Star goes out exactly as passed, while
// Track_Level_Fail adds the endless loops itself.
void AnalyticsUtility::Track_Level_Victory(const std::string& nameArg, int star, int scores, int /*coins*/,
                                           const std::vector<int>& /*miss*/, int revive, bool isNew,
                                           const std::string& inType, int energy, bool isEnergy, int duration,
                                           int /*missTimes*/, int /*missDouble*/, bool isFirst) {
  AnalyticsContext& c = ctx();
  std::string name = SongName(nameArg);
  // Refreshed before the event, so "Level_Victory" goes out with the current count in the dynamic
  // properties as well as in its own LevelWin.
  dynamic_.props.set("levelwin", c.GetThreeStarNumber());
  RegisterDynamicProps();
  auto& p = begin();
  AddNameLevelid(name);
  p.set("Star", star);
  p.set("Times", c.GetLevelStartSum(name));
  p.set("Scores", scores);
  p.set("Revive", revive);
  p.set("IsNew", isNew);
  p.set("InType", inType);
  p.set("Duration", duration);
  p.set("Energy", energy);
  p.set("LevelWin", c.GetThreeStarNumber());
  p.set("SkinUse", c.GetSelectedRole());
  p.set("IsFirst", isFirst);
  p.set("Mode", CurrentMode());
  p.set("IsEnergy", isEnergy);
  send("Level_Victory");
}

void AnalyticsUtility::Track_Level_Fail(const std::string& nameArg, float rate, int type, int score, int /*coins*/,
                                        const std::vector<int>& /*miss*/, int revive, bool isNew,
                                        const std::string& inType, int star, int energy, bool isEnergy, int duration,
                                        int /*missTimes*/, int /*missDouble*/) {
  AnalyticsContext& c = ctx();
  std::string name = SongName(nameArg);
  int loops = c.HasSessionController() ? c.IfiniteCount() : 0;
  auto& p = begin();
  p.set("Name", name);
  p.set("Times", c.GetLevelStartSum(name));
  p.set("Rate", rate);
  p.set("Type", type);
  p.set("Scores", score);
  p.set("Revive", revive);
  p.set("IsNew", isNew);
  p.set("InType", inType);
  // The caller passes the stars of the current loop only; completed loops are added here. With 2
  // stars after 1 loop the event says 5. Passing the result of CurrentStar would count the loops
  // twice.
  p.set("Star", star + 3 * loops);
  p.set("Levelid", LevelId(name));
  p.set("Energy", energy);
  p.set("Duration", duration);
  p.set("LevelWin", c.GetThreeStarNumber());
  p.set("SkinUse", c.GetSelectedRole());
  p.set("Mode", CurrentMode());
  p.set("IsEnergy", isEnergy);
  send("Level_Fail");
}

void AnalyticsUtility::Track_Level_Revive(const std::string& nameArg, const std::string& type, int rate, int score,
                                          int revive) {
  AnalyticsContext& c = ctx();
  std::string name = SongName(nameArg);
  auto& p = begin();
  p.set("Name", name);
  p.set("Star", CurrentStar());
  p.set("Levelid", LevelId(name));
  p.set("Times", c.GetLevelStartSum(name));
  // Energy and IsEnergy are constants in this event, whatever the HUD shows.
  p.set("Energy", 1);
  p.set("IsEnergy", false);
  p.set("Duration", c.HasHud() ? c.HudDuration() : 0);
  p.set("Rate", rate);
  // The key is "Score" here, while the victory and fail events use "Scores"; queries across the
  // events must name both.
  p.set("Score", score);
  p.set("Revive", revive);
  p.set("InType", c.playLevelType());
  p.set("LevelWin", c.GetThreeStarNumber());
  p.set("SkinUse", c.GetSelectedRole());
  p.set("Mode", CurrentMode());
  p.set("ReviveType", type);
  p.set("IsNew", c.isDayNew());
  send("Level_Revive");
}

// Times comes from the caller here, not from the profile's start count as in the other level
// events. Star is also sent as passed, without adding loops.
void AnalyticsUtility::Track_Level_MIss(const std::string& nameArg, int star, int times, int energy, bool isEnergy,
                                        int duration, float rate, int type, bool isDouble, int missTimes,
                                        const std::string& inType) {
  std::string name = SongName(nameArg);
  auto& p = begin();
  AddNameLevelid(name);
  p.set("Star", star);
  p.set("Times", times);
  p.set("Energy", energy);
  p.set("IsEnergy", isEnergy);
  p.set("Duration", duration);
  p.set("Rate", static_cast<int>(rate));  // truncated, unlike the other rates
  p.set("Type", type);
  p.set("IsDouble", isDouble);
  p.set("MissTimes", missTimes);
  p.set("InType", inType);
  p.set("IsNew", ctx().isDayNew());
  send("Level_MIss");
}

void AnalyticsUtility::Track_Settle_Quit(const std::string& nameArg, const std::string& type, const std::string& inType,
                                         bool isNew) {
  auto& p = begin();
  AddNameLevelid(SongName(nameArg));
  p.set("SqType", type);
  p.set("InType", inType);
  p.set("IsNew", isNew);
  send("Settle_Quit");
}

// The name is used as passed, without falling back to the current song, so an empty one is
// reported empty. The first argument is not sent.
void AnalyticsUtility::Track_Leave_Game(bool /*isLevel*/, int duration, const std::string& name, int type,
                                        const std::string& page, bool isNew, bool isFirstLeave) {
  auto& p = begin();
  p.set("Duration", duration);
  p.set("Name", name);
  p.set("Type", type);
  p.set("Levelid", LevelId(name));
  p.set("IsFirstLeave", isFirstLeave);
  p.set("Leave_Page", page);
  p.set("IsNew", isNew);
  send("Leave_Game");
}

void AnalyticsUtility::Track_Loading(float time, const std::string& ctype) {
  // Without a profile the event is dropped, not delayed; a caller that wants it has to call again.
  if (!ctx().ProfileReady()) return;
  // A negative time counts as 0 and a started second counts in full: 2.1 becomes 3.
  int seconds = static_cast<int>(std::ceil(std::max(0.f, time)));
  // The cap applies after rounding up, so a wait of 7.2 seconds becomes 8 and is sent as 5. Other
  // kinds are not capped.
  if (ctype == "Waiting") seconds = std::min(seconds, 5);
  // Only a level load belongs to a song; other kinds are filed under the name "Login" with level
  // 0.
  bool levelIn = ctype == "LevelIn";
  std::string name = levelIn ? ctx().PlayerPlayMusicID() : "Login";
  auto& p = begin();
  p.set("duration", seconds);
  p.set("Ctype", ctype);
  p.set("Name", name);
  p.set("Levelid", levelIn ? LevelId(name) : 0);
  p.set("IsNew", ctx().isDayNew());
  send("Loading");
}

void AnalyticsUtility::Track_Resource_Update(int state, int type, const std::string& name, int64_t size,
                                             const ResourceLoadError* error) {
  // Stays -1 unless a web request supplied a response code, so a success and a failure without a
  // web answer both report -1.
  int64_t code = -1;
  std::string message, url;
  // The reason lies two levels down: the outer error, the operation, then the reason. If either of
  // the two lower levels is absent this is null and the defaults are sent.
  // AnalyticsResourceReporter::ToLoadError builds this shape.
  const ResourceLoadError* second =
      error && error->innerException ? error->innerException->innerException.get() : nullptr;
  // Both the mark and the result are needed; a reason marked as remote but without a result falls
  // to the branch below and gives only its message.
  if (second && second->isRemoteProviderError && second->webRequestResult) {
    code = second->webRequestResult->responseCode;
    message = second->webRequestResult->error;
    url = second->webRequestResult->url;
  } else if (second) {
    message = second->message;
  }
  auto& p = begin();
  p.set("State", state);
  p.set("Type", type);
  p.set("Name", name);
  p.set("Size", size);
  p.set("ErrorCode", code);
  p.set("ErrorMessage", message);
  p.set("ErrorUrl", url);
  send("Resource_Update");
}

// ---------------------------------------------------------------- economy and collection

void AnalyticsUtility::Track_Coins_Get(int coinAll, int coinNum, const std::string& cType, const std::string& name,
                                       bool isDouble) {
  auto& p = begin();
  p.set("CoinAll", coinAll);
  p.set("CoinNum", coinNum);
  p.set("CType", cType);
  AddNameLevelid(SongName(name));
  p.set("IsDouble", isDouble);
  p.set("IsNew", ctx().isDayNew());
  send("Coins_Get");
}

void AnalyticsUtility::Track_Coins_Use(int coinAll, int scene, int coinNum, const std::string& cType,
                                       const std::string& name) {
  auto& p = begin();
  p.set("CoinAll", coinAll);
  p.set("CoinNum", coinNum);
  p.set("Scene", scene);
  p.set("CType", cType);
  AddNameLevelid(SongName(name));
  p.set("IsNew", ctx().isDayNew());
  send("Coins_Use");
}

void AnalyticsUtility::Star_Get(int coinAll, int coinNum, const std::string& cType, bool isNew,
                                const std::string& name) {
  auto& p = begin();
  p.set("CoinAll", coinAll);
  p.set("CoinNum", coinNum);
  p.set("CType", cType);
  p.set("IsNew", isNew);
  AddNameLevelid(SongName(name));
  send("Star_Get");
}

void AnalyticsUtility::Unclock_Suc(const std::string& name, const std::string& cType, int scene, bool isNew) {
  auto& p = begin();
  AddNameLevelid(SongName(name));
  p.set("CType", cType);
  p.set("Scene", scene);
  p.set("IsNew", isNew);
  send("Unclock_Suc");
}

void AnalyticsUtility::Unclock_Fail(const std::string& name, const std::string& cType, int scene, bool isNew) {
  auto& p = begin();
  AddNameLevelid(SongName(name));
  p.set("CType", cType);
  p.set("Scene", scene);
  p.set("IsNew", isNew);
  send("Unclock_Fail");
}

// Sends the song name without a level id, unlike Track_Coins_Use, which sends both.
void AnalyticsUtility::Diamond_Use(int coinAll, int coinNum, int scene, const std::string& cType,
                                   const std::string& name) {
  auto& p = begin();
  p.set("CoinAll", coinAll);
  p.set("CoinNum", coinNum);
  p.set("Scene", scene);
  p.set("CType", cType);
  p.set("Name", SongName(name));
  p.set("IsNew", ctx().isDayNew());
  send("Diamond_Use");
}

void AnalyticsUtility::Track_Skin_Get(const std::string& role, const std::string& page) {
  AnalyticsContext& c = ctx();
  // Trial wins over the unlock type: a role on trial that unlocks by type 1 is reported as
  // "Trial", not "Gold". A role with an unknown type gets an empty CType.
  std::string cType = c.IsTrialRole(role) ? "Trial" : SkinGetType(c.GetRoleUnlockType(role));
  auto& p = begin();
  p.set("SkinNum", c.UnlockedRoleCount());
  p.set("CType", cType);
  p.set("Skin", role);
  p.set("Page", page);
  AddNameLevelid(c.PlayerPlayMusicID());
  p.set("IsNew", c.isDayNew());
  send("Skin_Get");
}

// Here the caller decides the CType, while Track_Skin_Get works it out from the role.
void AnalyticsUtility::Track_Skin_Use(const std::string& role, const std::string& page, const std::string& cType) {
  auto& p = begin();
  p.set("SkinNum", ctx().UnlockedRoleCount());
  p.set("CType", cType);
  p.set("Skin", role);
  p.set("Page", page);
  p.set("Name", ctx().PlayerPlayMusicID());
  p.set("IsNew", ctx().isDayNew());
  send("Skin_Use");
}

void AnalyticsUtility::Track_Skin_End() {
  auto& p = begin();
  p.set("Name", ctx().PlayerPlayMusicID());
  p.set("IsNew", ctx().isDayNew());
  send("Skin_End");
}

// ---------------------------------------------------------------- features

void AnalyticsUtility::Track_Home_Click(const std::string& buttonType) {
  auto& p = begin();
  p.set("Button", buttonType);
  AddNameLevelid(ctx().PlayerPlayMusicID());
  p.set("IsNew", ctx().isDayNew());
  send("Home_Click");
}

void AnalyticsUtility::Track_LoginUI(int bonus, const std::string& ctype) {
  auto& p = begin();
  p.set("Bonus", bonus);
  p.set("Ctype", ctype);
  p.set("IsNew", ctx().isDayNew());
  send("LoginUI");
}

void AnalyticsUtility::Track_Login_Bonus(int bonus, const std::string& ctype) {
  auto& p = begin();
  p.set("Bonus", bonus);
  p.set("Ctype", ctype);
  p.set("IsNew", ctx().isDayNew());
  send("Login_Bonus");
}

// The number comes from the caller; Track_Scratch_UI and Track_Scratch_Reward read it from the
// context instead.
void AnalyticsUtility::Track_Scratch_Open(int num, const std::string& name) {
  std::string song = SongName(name);
  auto& p = begin();
  p.set("Num", num);
  p.set("Levelid", LevelId(song));
  p.set("Name", song);
  p.set("IsNew", ctx().isDayNew());
  send("Scratch_Open");
}

void AnalyticsUtility::Track_Scratch_UI() {
  std::string song = ctx().PlayerPlayMusicID();
  auto& p = begin();
  p.set("Num", ctx().CumulativeNumber());
  p.set("Levelid", LevelId(song));
  p.set("Name", song);
  p.set("IsNew", ctx().isDayNew());
  send("Scratch_UI");
}

void AnalyticsUtility::Track_Scratch_Reward(const std::string& cType) {
  std::string song = ctx().PlayerPlayMusicID();
  auto& p = begin();
  p.set("Num", ctx().CumulativeNumber());
  p.set("Levelid", LevelId(song));
  p.set("Name", song);
  p.set("CType", cType);
  p.set("IsNew", ctx().isDayNew());
  send("Scratch_Reward");
}

void AnalyticsUtility::Track_Rate_Us_Open() {
  std::string song = ctx().PlayerPlayMusicID();
  auto& p = begin();
  p.set("Levelid", LevelId(song));
  p.set("Name", song);
  p.set("IsNew", ctx().isDayNew());
  send("Rate_Us_Open");
}

void AnalyticsUtility::Track_Rate_Us_Close(int starNum) {
  std::string song = ctx().PlayerPlayMusicID();
  auto& p = begin();
  // The raw number of stars, not put through StarBucket as the daily challenge events do.
  p.set("StarNum", starNum);
  p.set("Levelid", LevelId(song));
  p.set("Name", song);
  p.set("IsNew", ctx().isDayNew());
  send("Rate_Us_Close");
}

void AnalyticsUtility::Track_DailyChallenge_Open(const std::string& cType) {
  std::string song = ctx().PlayerPlayMusicID();
  auto& p = begin();
  p.set("CType", cType);
  p.set("Levelid", LevelId(song));
  p.set("Name", song);
  p.set("IsNew", ctx().isDayNew());
  send("DailyChallenge_Open");
}

void AnalyticsUtility::Track_DailyChallenge_Close(int starNumber, const std::string& cType) {
  std::string song = ctx().PlayerPlayMusicID();
  auto& p = begin();
  p.set("StarNum", StarBucket(starNumber));
  p.set("Levelid", LevelId(song));
  p.set("Name", song);
  p.set("CType", cType);
  p.set("IsNew", ctx().isDayNew());
  send("DailyChallenge_Close");
}

void AnalyticsUtility::Track_DailyChallenge_End(int starNumber, int maxStarNumber) {
  std::string song = ctx().PlayerPlayMusicID();
  auto& p = begin();
  // Both star figures are reported as groups: 4 stars with a maximum of 9 are sent as StarNum 1
  // and MaxStar 3.
  p.set("StarNum", StarBucket(starNumber));
  p.set("Levelid", LevelId(song));
  p.set("Name", song);
  p.set("MaxStar", StarBucket(maxStarNumber));
  p.set("IsNew", ctx().isDayNew());
  send("DailyChallenge_End");
}

void AnalyticsUtility::Track_Flop_Page_Open(int num) {
  std::string song = ctx().PlayerPlayMusicID();
  auto& p = begin();
  p.set("Num", num);
  p.set("Levelid", LevelId(song));
  p.set("Name", song);
  p.set("IsNew", ctx().isDayNew());
  send("Flop_Page_Open");
}

void AnalyticsUtility::Track_Flop_Click(int num) {
  std::string song = ctx().PlayerPlayMusicID();
  auto& p = begin();
  p.set("Num", num);
  p.set("Levelid", LevelId(song));
  p.set("Name", song);
  p.set("IsNew", ctx().isDayNew());
  send("Flop_Click");
}

// Common body of the events of both boards. A null cType leaves the property out altogether, which
// the dice roll events use; an empty string would still be sent.
void AnalyticsUtility::TrackBoard(const char* event, const std::string* cType, bool firstBoard) {
  AnalyticsContext& c = ctx();
  std::string song = c.PlayerPlayMusicID();
  // The stored position may run past the end of the board, so it is capped at the number of cells:
  // 30 on a board of 24 cells is reported as 24. With no cells known the step is never above 0.
  int step = firstBoard ? std::min(c.SieveNumber(), c.MonopolyCellCount())
                        : std::min(c.SievePlayDiceNumber(), c.PlayDiceCellCount());
  auto& p = begin();
  if (cType) p.set("CType", *cType);
  p.set("Levelid", LevelId(song));
  p.set("Name", song);
  p.set("Step", step);
  p.set("IsNew", c.isDayNew());
  send(event);
}

void AnalyticsUtility::Track_ChrisActivity_In(const std::string& cType) {
  TrackBoard("ChrisActivity_In", &cType, true);
}
void AnalyticsUtility::Track_ChrisActivity_Quit(const std::string& cType) {
  TrackBoard("ChrisActivity_Quit", &cType, true);
}
void AnalyticsUtility::Track_ChrisDice_Roll() { TrackBoard("ChrisDice_Roll", nullptr, true); }
void AnalyticsUtility::Track_EventsActivity_In(const std::string& cType) {
  TrackBoard("EventsActivity_In", &cType, false);
}
void AnalyticsUtility::Track_EventsActivity_Quit(const std::string& cType) {
  TrackBoard("EventsActivity_Quit", &cType, false);
}
void AnalyticsUtility::Track_EventsDice_Roll() { TrackBoard("EventsDice_Roll", nullptr, false); }

// ---------------------------------------------------------------- user properties

void AnalyticsUtility::UserSetOnce_First_LoginTime() { userSetOnce("First_LoginTime", Clock::now()); }
void AnalyticsUtility::UserSetOnce_FirstVersion() { userSetOnce("FirstVersion", ctx().AppVersion()); }
void AnalyticsUtility::UserSet_Latest_Source(const std::string& status) { userSet("Latest_Source", status); }
// The value itself comes from the SDK, so it has to be checked here before userSet makes its own
// check.
void AnalyticsUtility::UserSet_PhoneModel() {
  if (auto* sdk = SdkPorts::analytics.get()) userSet("PhoneModel", sdk->presetProperties().deviceModel);
}
void AnalyticsUtility::UserSet_OSVersion() {
  if (auto* sdk = SdkPorts::analytics.get()) userSet("OSVersion", sdk->presetProperties().osVersion);
}
void AnalyticsUtility::UserSet_NowVersion() { userSet("NowVersion", ctx().AppVersion()); }
void AnalyticsUtility::UserSet_last_game_start_time() { userSet("last_game_start_time", Clock::now()); }
// Written on the new-user day only, so the property keeps the last page of that day afterwards.
void AnalyticsUtility::UserSet_NewLastPage(const std::string& page) {
  if (!ctx().isDayNew()) return;
  userSet("NewLastPage", page);
}
void AnalyticsUtility::UserAdd_OpenNum() { userAdd("OpenNum", 1); }
void AnalyticsUtility::UserAdd_PlayDays() {
  // The profile's day count goes up even when no SDK is plugged. Nothing here checks the date, so
  // the caller must call this once per day.
  ctx().AddLoginDayNumber();
  userAdd("PlayDays", 1);
}
void AnalyticsUtility::UserAdd_Coins(int num) { userAdd("Coins", num); }
void AnalyticsUtility::UserAdd_Diamonds(int num) { userAdd("Diamonds", num); }
void AnalyticsUtility::UserAdd_Stars(int num) { userAdd("Stars", num); }
void AnalyticsUtility::UserAdd_RvAdsNum() { userAdd("RvAdsNum", 1); }
void AnalyticsUtility::UserAdd_InterAdsNum() { userAdd("InterAdsNum", 1); }
void AnalyticsUtility::UserAdd_NewUserPlayTime(int num) {
  if (!ctx().isDayNew()) return;
  userAdd("NewUserPlayTime", num);
}
// Only reads the played flag and does not set it, so the level is counted again on each call until
// the profile answers that it was played.
void AnalyticsUtility::UserAdd_NewUserLevels(const std::string& levelId) {
  if (!ctx().isDayNew() || ctx().GetPlayLevel(levelId)) return;
  userAdd("NewUserLevels", 1);
}
void AnalyticsUtility::UserAdd_NewUserLevelsWin(const std::string& levelId) {
  // Marks the win itself, so a level counts once however often it is won. The mark is made only on
  // the new-user day and is separate from the one UserAdd_LevelsWin uses.
  if (!ctx().isDayNew() || ctx().GetNewUserLevelsWin(levelId)) return;
  ctx().SetNewUserLevelsWin(levelId);
  userAdd("NewUserLevelsWin", 1);
}
void AnalyticsUtility::UserAdd_LevelsIn(const std::string& levelId) {
  // Like the new-user count above, this leaves setting the flag to others; call it before the
  // level is marked as entered, or the entry is not counted.
  if (ctx().GetLevelsIn(levelId)) return;
  userAdd("LevelsIn", 1);
}
void AnalyticsUtility::UserAdd_LevelsWin(const std::string& levelId) {
  // Not tied to the new-user day: the first win of a level is counted whenever it comes, and
  // SetLevelsWin keeps later wins out.
  if (ctx().GetLevelsWin(levelId)) return;
  ctx().SetLevelsWin(levelId);
  userAdd("LevelsWin", 1);
}

// ---------------------------------------------------------------- attribution milestones

void AnalyticsUtility::SendAttribution(const std::string& event) {
  // Without an SDK the event is lost, yet the callers below have already stored their raised
  // counters, so a numbered milestone passed in that state is not sent later.
  if (auto* sdk = SdkPorts::attribution.get()) sdk->sendEvent(event);
}

namespace {
bool oneOf(int n, std::initializer_list<int> values) {
  return std::find(values.begin(), values.end(), n) != values.end();
}
}  // namespace

// The plain event goes out every time, the numbered one only at the listed counts: the 20th advert
// also sends "af_AdRewardAD_20", the 21st sends the plain event alone and the 25th is numbered
// again.
void AnalyticsUtility::AF_AdRewardAD() {
  SettingsStore& store = *AnalyticsPorts::store;
  const int n = store.getInt("AdRewardADNumber_", 0) + 1;
  store.setInt("AdRewardADNumber_", n);
  SendAttribution("af_AdRewardAD");
  // The lower bound matters if the store holds a negative count, which would otherwise pass the
  // test against 20.
  if (n >= 1 && (n <= 20 || oneOf(n, {25, 40, 80}))) SendAttribution("af_AdRewardAD_" + std::to_string(n));
}

// Works like AF_AdRewardAD with its own counter and a longer list of milestones, the last at 150.
// The store key must stay the same, or counting starts again from 1.
void AnalyticsUtility::AF_InsertionADs() {
  SettingsStore& store = *AnalyticsPorts::store;
  const int n = store.getInt("InsertionADsNumber_", 0) + 1;
  store.setInt("InsertionADsNumber_", n);
  SendAttribution("af_InsertionADs");
  if (n >= 1 && (n <= 20 || oneOf(n, {25, 30, 35, 40, 50, 80, 100, 150})))
    SendAttribution("af_InsertionADs_" + std::to_string(n));
}

// Keeps no counter: the number is the level's id, so entering the same level again sends its
// numbered event again. Level 45 sends "af_Level_45", level 46 only "af_Level".
void AnalyticsUtility::AF_Level(int levelId) {
  SendAttribution("af_Level");
  // A song missing from the table has id 0: there is no level 0 to mark.
  if (levelId >= 1 && (levelId <= 20 || oneOf(levelId, {25, 30, 35, 40, 45, 50, 70, 80, 90})))
    SendAttribution("af_Level_" + std::to_string(levelId));
}

void AnalyticsUtility::AF_CoinsGetdouble() { SendAttribution("af_CoinsGetdouble"); }

void AnalyticsUtility::AF_Scratch() { SendAttribution("af_scratch"); }

}  // namespace rb
