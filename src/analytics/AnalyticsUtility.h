// The game's only door to the analytics SDK. Every method gathers a fixed set of properties,
// in a fixed order and with fixed types (the back end keys on them, misspellings included:
// "Level_MIss", "Unclock_Suc"), and sends one event or one user-property update. The event
// names and property keys below are data the back end relies on: never "correct" them.
//
// Inputs that are not arguments come from the AnalyticsContext plugged into AnalyticsPorts
// (required: almost every event carries the current song and the new-player flag). With no
// analytics SDK plugged nothing is sent. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/AnalyticsContext.h"
#include "platform/sdk/AnalyticsSdk.h"

namespace rb {

// The common properties attached to every event. The boot's day check writes "IsNew"; the
// analytics methods write the rest.
class DynamicProps final : public AnalyticsCommonProperties {
 public:
  DynamicProps() { Reset(); }
  void Reset();
  AnalyticsProperties dynamicProperties() const override { return props; }
  AnalyticsProperties props;
};

// A failed content download as the asset catalogue reports it: an error with optional nested
// causes; a remote-provider error may carry the web request's result.
struct ResourceLoadError {
  struct WebRequestResult {
    int64_t responseCode = 0;
    std::string error;
    std::string url;
  };
  std::string message;
  bool isRemoteProviderError = false;
  std::optional<WebRequestResult> webRequestResult;
  std::shared_ptr<ResourceLoadError> innerException;
};

class AnalyticsUtility {
 public:
  // --- common properties ---
  static DynamicProps& dynamicProps() { return dynamic_; }
  // Registers the common-property provider with the SDK (again after each write).
  static void RegisterDynamicProps();
  // The boot's day check writes the new-player flag.
  static void SetDynamicIsNew(bool isNew);
  // The challenge screen's close paths write the common "Levelid".
  static void SetDynamicLevelid(int levelId);
  // Back to the first-launch state (tests, a fresh game).
  static void Reset();
  static const std::string& inTypes() { return inTypes_; }

  // --- vocabulary and derived values ---
  // "Endless" when GamePattern != 0, else "Challenge" in challenge pattern, else "Normal".
  static std::string CurrentMode();
  // Stars of the current run: progress stars (0..3) + 3 x endless loops; 0 without a level.
  static int CurrentStar();
  // Challenge "StarNum"/"MaxStar" bucket: <3 -> 0, 3-5 -> 1, 6-8 -> 2, 9+ -> 3.
  static int StarBucket(int stars);
  // Death type as reported: while both bodies are shown 1 becomes 3 and 2 becomes 4.
  static int DeathType(int type, bool bothBodiesShown);
  // "Skin_Get" CType from a role's unlock type (1-8).
  static std::string SkinGetType(int unlockType);
  // Login-reward "Ctype" from a day's prize kind (LandRweardType: 1 Diamond, 2 Role, 3 Music).
  static std::string LoginRewardType(int landRewardType);
  static int LevelId(const std::string& name);

  // --- advertising ---
  static void Track_Ads_Splash(const std::string& adsType);
  static void Track_Ads_Native();
  static void Track_Ads_Show(const std::string& adsType, const std::string& name);
  static void Track_Ads_Click(const std::string& adsType, const std::string& name, bool isNew);
  static void Track_Ads_Suc(const std::string& adsType, const std::string& name, bool isNew);
  static void Track_Ads_Return(const std::string& adsType, const std::string& name, bool isNew);
  static void Track_Ads_Interstitial_Pre(const std::string& adsType);
  static void Track_Ads_Interstitial(const std::string& adsType, const std::string& name, bool isNew);
  static void Track_Ads_Banner(const std::string& adsType, const std::string& name, bool isNew);

  // --- app start and level ---
  static void Track_Login(bool isNew, bool isfirstlogin, const std::string& logType, int pushID, int loginDay);
  static void GameMode(const std::string& mode);
  static void Track_Level_In(const std::string& name, bool isNew, const std::string& inType, const std::string& mode);
  static void Track_Level_Start(const std::string& name, bool isNew);
  static void Track_Level_Quit(const std::string& name, int type, const std::string& inType);
  static void Track_Level_Victory(const std::string& name, int star, int scores, int coins,
                                  const std::vector<int>& miss, int revive, bool isNew, const std::string& inType,
                                  int energy, bool isEnergy, int duration, int missTimes, int missDouble, bool isFirst);
  static void Track_Level_Fail(const std::string& name, float rate, int type, int score, int coins,
                               const std::vector<int>& miss, int revive, bool isNew, const std::string& inType,
                               int star, int energy, bool isEnergy, int duration, int missTimes, int missDouble);
  static void Track_Level_Revive(const std::string& name, const std::string& type, int rate, int score, int revive);
  static void Track_Level_MIss(const std::string& name, int star, int times, int energy, bool isEnergy, int duration,
                               float rate, int type, bool isDouble, int missTimes, const std::string& inType);
  static void Track_Settle_Quit(const std::string& name, const std::string& type, const std::string& inType,
                                bool isNew);
  static void Track_Leave_Game(bool isLevel, int duration, const std::string& name, int type, const std::string& page,
                               bool isNew, bool isFirstLeave);
  // `time` in seconds; `ctype` "Login", "LevelIn" or "Waiting".
  static void Track_Loading(float time, const std::string& ctype);
  static void Track_Resource_Update(int state, int type, const std::string& name, int64_t size,
                                    const ResourceLoadError* error = nullptr);

  // --- economy and collection ---
  static void Track_Coins_Get(int coinAll, int coinNum, const std::string& cType, const std::string& name,
                              bool isDouble);
  static void Track_Coins_Use(int coinAll, int scene, int coinNum, const std::string& cType, const std::string& name);
  static void Star_Get(int coinAll, int coinNum, const std::string& cType, bool isNew, const std::string& name);
  static void Unclock_Suc(const std::string& name, const std::string& cType, int scene, bool isNew);
  static void Unclock_Fail(const std::string& name, const std::string& cType, int scene, bool isNew);
  static void Diamond_Use(int coinAll, int coinNum, int scene, const std::string& cType, const std::string& name);
  static void Track_Skin_Get(const std::string& role, const std::string& page);
  static void Track_Skin_Use(const std::string& role, const std::string& page, const std::string& cType);
  static void Track_Skin_End();

  // --- features ---
  static void Track_Home_Click(const std::string& buttonType);
  static void Track_LoginUI(int bonus, const std::string& ctype);
  static void Track_Login_Bonus(int bonus, const std::string& ctype);
  static void Track_Scratch_Open(int num, const std::string& name);
  static void Track_Scratch_UI();
  static void Track_Scratch_Reward(const std::string& cType);
  static void Track_Rate_Us_Open();
  static void Track_Rate_Us_Close(int starNum);
  static void Track_DailyChallenge_Open(const std::string& cType);
  static void Track_DailyChallenge_Close(int starNumber, const std::string& cType);
  static void Track_DailyChallenge_End(int starNumber, int maxStarNumber);
  static void Track_Flop_Page_Open(int num);
  static void Track_Flop_Click(int num);
  static void Track_ChrisActivity_In(const std::string& cType);
  static void Track_ChrisActivity_Quit(const std::string& cType);
  static void Track_ChrisDice_Roll();
  static void Track_EventsActivity_In(const std::string& cType);
  static void Track_EventsActivity_Quit(const std::string& cType);
  static void Track_EventsDice_Roll();

  // --- user properties ---
  static void UserSetOnce_First_LoginTime();
  static void UserSetOnce_FirstVersion();
  static void UserSet_Latest_Source(const std::string& status);
  static void UserSet_PhoneModel();
  static void UserSet_OSVersion();
  static void UserSet_NowVersion();
  static void UserSet_last_game_start_time();
  static void UserSet_NewLastPage(const std::string& page);
  static void UserAdd_OpenNum();
  static void UserAdd_PlayDays();
  static void UserAdd_Coins(int num);
  static void UserAdd_Diamonds(int num);
  static void UserAdd_Stars(int num);
  static void UserAdd_RvAdsNum();
  static void UserAdd_InterAdsNum();
  static void UserAdd_NewUserPlayTime(int num);
  static void UserAdd_NewUserLevels(const std::string& levelId);
  static void UserAdd_NewUserLevelsWin(const std::string& levelId);
  static void UserAdd_LevelsIn(const std::string& levelId);
  static void UserAdd_LevelsWin(const std::string& levelId);

  // --- install-attribution milestones (no parameters; numbered follow-ups in plain decimal) ---
  static void AF_AdRewardAD();
  static void AF_InsertionADs();
  static void AF_Level(int levelId);
  static void AF_CoinsGetdouble();
  static void AF_Scratch();

 private:
  // Clears the shared map and fills "AdsType"-style leading entries the caller adds next.
  static AnalyticsProperties& begin();
  static void send(const char* event);
  static void userSet(const char* key, AnalyticsValue value);
  static void userSetOnce(const char* key, AnalyticsValue value);
  static void userAdd(const char* key, AnalyticsValue value);
  static std::string SongName(const std::string& name);
  static void AddNameLevelid(const std::string& name);
  static void TrackAdEvent(const char* event, const std::string& adsType, const std::string& name, bool isNew);
  static void TrackBoard(const char* event, const std::string* cType, bool firstBoard);
  static void SendAttribution(const std::string& event);

  static inline DynamicProps dynamic_;
  static inline AnalyticsProperties props_;
  static inline std::string inTypes_;
};

}  // namespace rb
