// The player profile: the one object through which the game reads and writes everything that
// survives a restart. Values live in the settings store under fixed key names (a fixed prefix
// followed by a song's musicPath or a role's Name for the per-song and per-role records); every
// setter writes the store at once. The per-song and per-role record families are read through a
// cache that the setters keep current. The object also carries the designer-set tuning
// (ProfileTuning) and a few transient values the screens share.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/datatable_level.h"
#include "platform/core/Clock.h"
#include "platform/core/Instance.h"
#include "platform/store/SettingsStore.h"
#include "profile/ProfileTuning.h"
#include "profile/ProfileTypes.h"

namespace rb {

// Which of the two board activities a schedule operation is about.
enum class BoardKind { Monopoly = 0, PlayDice = 1 };

class GameCacheData : public ProfileTuning, public InstanceSlot<GameCacheData> {
 public:
  // The store is not owned and must outlive the profile.
  explicit GameCacheData(SettingsStore& store);
  ~GameCacheData() = default;

  // Claims `Instance` when it is empty. A second profile finding it taken answers false and
  // must not be used.
  bool Awake() { return claimInstance(); }

  // Replaces the tuning lists and values (start-up, tests).
  void ApplyTuning(const ProfileTuning& tuning);

  SettingsStore& Store() { return *store_; }

  // ---- Development switch --------------------------------------------------------------
  // Set by boot from the entry scene's debug switch: the guide keys then read as finished.
  bool isDebug = false;

  // ---- Transient values (not persisted) ------------------------------------------------
  std::string playLevelType;
  int levelQuitvalue = 0;
  LocalDateTime levelInTime = Clock::now();
  int retryNumber = 0;
  int retrySucceedNumber = 0;
  int starCrownCount = 0;
  int playNumber = 0;
  bool isGuideUI = false;
  bool isMusicDisable = false;
  int freeResurrectionNumber = 0;
  int GamePattern = 0;
  bool isSettlement = false;
  int pushChallengeLevelNumber = 0;
  int challengeUIDataNumber = 0;
  // The uncollected challenge reward of the last run is settled by the first InitData only: a
  // later one (a song imported) comes while its result view may be up.
  bool challengeRewardSettled = false;
  std::string nextPlayMusicInfoItemID;
  std::string selectedMusicItmeID;
  // goldUINumber is a tuning value (ProfileTuning) shared with the gold offer screen.

  // ---- Currencies ----------------------------------------------------------------------
  int PlayerGold() const;
  int PlayerGoldUpdate(IncreaseOrDecrease IOD, int value);
  int PlayerDiamond() const;
  int PlayerDiamondUpdate(IncreaseOrDecrease IOD, int value);

  // ---- Plain scalar keys -----------------------------------------------------------------
#define RB_PROFILE_INT(Name, Key, Default)                  \
  int Name() const { return store_->getInt(Key, Default); } \
  void Set##Name(int value) { store_->setInt(Key, value); }
#define RB_PROFILE_STRING(Name, Key, Default)                          \
  std::string Name() const { return store_->getString(Key, Default); } \
  void Set##Name(std::string_view value) { store_->setString(Key, value); }

  RB_PROFILE_INT(PlayLevelNumber, "PlayLevelNumber_", 0)
  RB_PROFILE_INT(MusicUnlockRedPoint, "MusicUnlockRedPoint_", 0)
  RB_PROFILE_INT(RoleUnlockRedPoint, "RoleUnlockRedPoint_", 0)
  RB_PROFILE_INT(NewRoleOnTrialData, "NewRoleOnTrialData_", 0)
  RB_PROFILE_INT(FirstDailyReward, "FirstDailyReward_", 0)
  RB_PROFILE_INT(DailyRewardSumNumber, "DailyRewardSumNumber", 0)
  RB_PROFILE_INT(MonopolyPlayDiceNumber, "MonopolyPlayDiceNumber_", 0)
  RB_PROFILE_INT(SieveNumber, "SieveNumber_", 0)
  RB_PROFILE_INT(SieveNumberFreeDay, "SieveNumberFreeDay_", -1)
  RB_PROFILE_INT(SieveNumberAdDay, "SieveNumberAdDay_", -1)
  RB_PROFILE_INT(SievePlayDiceNumber, "SievePlayDiceNumber_", 0)
  RB_PROFILE_INT(SievePlayDiceNumberFreeDay, "SievePlayDiceNumberFreeDay_", -1)
  RB_PROFILE_INT(SievePlayDiceNumberAdDay, "SievePlayDiceNumberAdDay_", -1)
  RB_PROFILE_INT(ChallengeLevelPattern, "ChallengeLevelPattern_", 0)
  RB_PROFILE_INT(ChallengeLevelNumber, "ChallengeLevelNumber_", 0)
  RB_PROFILE_INT(ChallengeLevelRewardNumber, "ChallengeLevelRewardNumber_", 0)
  RB_PROFILE_INT(ChallengeLevelAdPlayNumber, "ChallengeLevelAdPlayNumber_", 0)
  RB_PROFILE_INT(PushNumber, "PushNumber_", 0)
  RB_PROFILE_INT(PushUIDataNumber, "PushUIDataNumber_", 0)
  RB_PROFILE_INT(RateUsNumber, "RateUsNumber_", 0)
  RB_PROFILE_INT(GetRewardNumber, "GetRewardNumber_", 0)
  RB_PROFILE_INT(LuckDrawNumber, "LuckDrawNumber_", 0)
  RB_PROFILE_INT(CumulativeNumber, "_CumulativeNumber_", 0)
  RB_PROFILE_INT(GoldAdNumber, "GoldAdNumber_", 0)
  RB_PROFILE_INT(CompleteLevelNumbers, "CompleteLevelNumbers_", 0)
  RB_PROFILE_INT(SetVoice, "SetVoice_", 0)
  RB_PROFILE_INT(SetShock, "SetShock_", 0)
  RB_PROFILE_INT(SetPost, "SetPost_", 0)
  // The player's music and effects volumes in percent, full by default; "SetVoice_" still
  // silences both. A stored value out of 0..100 (an edited profile) reads as its nearest bound.
  static constexpr int kMaxVolume = 100;
  int MusicVolume() const { return std::clamp(store_->getInt("MusicVolume_", kMaxVolume), 0, kMaxVolume); }
  void SetMusicVolume(int percent) { store_->setInt("MusicVolume_", std::clamp(percent, 0, kMaxVolume)); }
  int EffectsVolume() const { return std::clamp(store_->getInt("EffectsVolume_", kMaxVolume), 0, kMaxVolume); }
  void SetEffectsVolume(int percent) { store_->setInt("EffectsVolume_", std::clamp(percent, 0, kMaxVolume)); }
  // Milliseconds by which the player hears the music later than it is played (the sound
  // card's and the headphones' delay); taps are judged that much later.
  RB_PROFILE_INT(AudioOffsetMs, "AudioOffsetMs_", 0)
  // Milliseconds by which the screen shows the picture late; the notes are drawn that much
  // earlier, and judged as before.
  RB_PROFILE_INT(VisualOffsetMs, "VisualOffsetMs_", 0)
  RB_PROFILE_INT(PlayGameStarSum, "PlayGameStarSum", 0)
  RB_PROFILE_INT(LoginDayNumber, "LoginDayNumber_", 0)
  RB_PROFILE_INT(GameLevelInSumNumber, "GameLevelInSumNumber_", 0)
  RB_PROFILE_INT(AdRewardADNumber, "AdRewardADNumber_", 0)
  RB_PROFILE_INT(InsertionADsNumber, "InsertionADsNumber_", 0)
  // The key "DailySongDeliveryCompleteStar_"; the tuning value of the same name is the threshold.
  RB_PROFILE_INT(DailySongDeliveryCompleteStarNumber, "DailySongDeliveryCompleteStar_", 0)

  RB_PROFILE_STRING(LastNameID, "_LastNameID_", "")
  RB_PROFILE_STRING(NextOrdinaryMusic, "NextOrdinaryMusic_", "-1")
  RB_PROFILE_STRING(NewRoleOnTrialTimeData, "NewRoleOnTrialTimeData_", "-1")
  RB_PROFILE_STRING(NextTrialRole, "NextTrialRole_", "1")
  RB_PROFILE_STRING(LoginRewardShowTimer, "LoginRewardShowTimer_", "-1")
  RB_PROFILE_STRING(SieveNumberTime, "SieveNumberTime_", "-1")
  RB_PROFILE_STRING(SievePlayDiceNumberTime, "SievePlayDiceNumberTime_", "-1")
  RB_PROFILE_STRING(CurrentChallengeLevel, "CurrentChallengeLevel_", "null")
  RB_PROFILE_STRING(ChallengeLevelTimeUpdate, "ChallengeLevelTimeUpdate_", "-1")
  RB_PROFILE_STRING(PushNumberTime, "PushNumberTime_", "-1")
  RB_PROFILE_STRING(GoldAdUpDataTime, "GoldAdUpDataTime_", "-1")
  RB_PROFILE_STRING(LevelInDailyFirstTime, "LevelInDailyFirstTime_", "-1")
  RB_PROFILE_STRING(SpecialNextMusicID, "SpecialNextMusicID_", "null")
  RB_PROFILE_STRING(SpecialNextMusicNone, "SpecialNextMusicNone_", "null")
  RB_PROFILE_STRING(GuideNextMusic, "GuideNextMusic", "")
  RB_PROFILE_STRING(MusicName, "musicName", "")

#undef RB_PROFILE_INT
#undef RB_PROFILE_STRING

  // Guide keys: with the development switch on they read as finished, whatever is stored.
  int ExternalGuide() const { return isDebug ? 4 : store_->getInt("ExternalGuide", 0); }
  void SetExternalGuide(int v) { store_->setInt("ExternalGuide", v); }
  int ExternalResurrectionGuide() const { return isDebug ? 1 : store_->getInt("ExternalResurrectionGuide", 0); }
  void SetExternalResurrectionGuide(int v) { store_->setInt("ExternalResurrectionGuide", v); }
  int GuideInternalStart() const { return isDebug ? 1 : store_->getInt("GuideInternalStart", 0); }
  void SetGuideInternalStart(int v) { store_->setInt("GuideInternalStart", v); }
  int InternalGuide() const { return isDebug ? 1 : store_->getInt("InternalGuide", 1); }
  void SetInternalGuide(int v) { store_->setInt("InternalGuide", v); }

  // Counters with their own setters.
  int LoginRewardUnlockNumber() const { return store_->getInt("LoginRewardUnlockNumber_", 0); }
  void SetLoginRewardUnlockNumber() { store_->setInt("LoginRewardUnlockNumber_", LoginRewardUnlockNumber() + 1); }
  void SetResetLoginRewardUnlockNumber() { store_->setInt("LoginRewardUnlockNumber_", 0); }
  int LoginRewardWeek() const { return store_->getInt("LoginRewardWeek_", 0); }
  void SetLoginRewardWeek() { store_->setInt("LoginRewardWeek_", LoginRewardWeek() + 1); }
  int IsFirstLeave() const { return store_->getInt("IsFirstLeave_", 0); }
  void SetIsFirstLeave() {
    if (IsFirstLeave() != 1) store_->setInt("IsFirstLeave_", 1);
  }
  std::string GetLoginReward() const { return store_->getString("LoginReward_", "-1"); }
  void SetLoginReward(std::string_view stamp) { store_->setString("LoginReward_", stamp); }

  // The challenge's best stars today: −1 resets to 0, other values only rise.
  int ChallengeLevelMusicStar() const { return store_->getInt("ChallengeLevelMusicStar_", 0); }
  void SetChallengeLevelMusicStar(int count);

  // The song played before the current one, recorded by SetNextMusicInfo; "null" reads as the
  // current song.
  std::string LatelyLevelId();
  void SetLatelyLevelId(std::string_view id) { store_->setString("LatelyLevelId_", id); }

  // The current song, passed through the disabled-song check.
  std::string PlayerPlayMusicID();
  // The current song as far as the profile knows it yet, for reports. Until the song table is
  // in (start-up), that is only a song an earlier launch stored: the guide song is not known
  // before the tuning names it. Empty when there is none yet.
  std::string KnownPlayMusicID();
  void SetPlayerPlayMusicID(std::string_view id) { store_->setString("PlayerPlayMusicID_", id); }

  // 1 when sound is on, else 0: the screens' volume.
  int SoundSwitch() const { return SetVoice() == 0 ? 1 : 0; }

  // ---- Per-song records ------------------------------------------------------------------
  int GetMusicUnlock(std::string_view id) { return cachedGet(Family::musicUnlock, id); }
  void SetMusicUnlock(std::string_view id, int v) { cachedSet(Family::musicUnlock, id, v); }
  int GetMusicStarCrownCount(std::string_view id) { return cachedGet(Family::musicStarCrownCount, id); }
  void SetMusicStarCrownCount(std::string_view id, int value);
  int GetNormalPatternStar(std::string_view id) { return cachedGet(Family::normalPatternMusicStar, id); }
  void SetNormalPatternStar(std::string_view id, int v) { raiseCached(Family::normalPatternMusicStar, id, v); }
  int GetEndlessPatternStar(std::string_view id) { return cachedGet(Family::endlessPatternMusicStar, id); }
  void SetEndlessPatternStar(std::string_view id, int v) { raiseCached(Family::endlessPatternMusicStar, id, v); }
  int GetEndlessPatternScore(std::string_view id) { return cachedGet(Family::endlessPatternMusicScore, id); }
  void SetEndlessPatternScore(std::string_view id, int v) { raiseCached(Family::endlessPatternMusicScore, id, v); }
  int GetMaxScore(std::string_view id) { return cachedGet(Family::musicMaxScore, id); }
  // True when `value` is a new best (and was stored).
  bool SetMaxScore(std::string_view id, int value);
  int GetPlayLevel(std::string_view id) { return cachedGet(Family::playLevel, id); }
  void SetPlayLevel(std::string_view id, int v) { cachedSet(Family::playLevel, id, v); }
  int GetLevelsIn(std::string_view id) { return cachedGet(Family::levelsIn, id); }
  void SetLevelsIn(std::string_view id, int v) { cachedSet(Family::levelsIn, id, v); }
  int GetLevelsWin(std::string_view id) { return cachedGet(Family::levelsWin, id); }
  void SetLevelsWin(std::string_view id, int v) { cachedSet(Family::levelsWin, id, v); }
  int GetNewUserLevelsWin(std::string_view id) { return cachedGet(Family::newUserLevelsWin, id); }
  void SetNewUserLevelsWin(std::string_view id, int v) { cachedSet(Family::newUserLevelsWin, id, v); }
  int GetMusicCollectionItem(std::string_view id) { return cachedGet(Family::musicCollectionItem, id); }
  void SetMusicCollectionItem(std::string_view id, int v) { cachedSet(Family::musicCollectionItem, id, v); }
  int GetLevelStartSum(std::string_view id) const;
  void SetLevelStartSum(std::string_view id);
  int GetFristIn(std::string_view id) const;
  void SetFristIn(std::string_view id);
  int GetNewStarData(int group, int step) const;

  // ---- Per-role records ------------------------------------------------------------------
  int GetRoleUnlock(std::string_view id) { return cachedGet(Family::roleUnlock, id); }
  void SetRoleUnlock(std::string_view id, int v) { cachedSet(Family::roleUnlock, id, v); }
  int GetAdUnlockRoleNumber(std::string_view id) { return cachedGet(Family::roleAdUnlock, id); }
  void SetAdUnlockRoleNumber(std::string_view id) {
    cachedSet(Family::roleAdUnlock, id, GetAdUnlockRoleNumber(id) + 1);
  }
  int GetRoleProgress(std::string_view id) const;
  void SetRoleProgress(std::string_view id);
  int GetUseSkinNumber(std::string_view name) const;
  void SetUseSkinNumber(std::string_view name);

  // ---- Banner gate -----------------------------------------------------------------------
  // ---- Start-up ---------------------------------------------------------------------------
  // Loads tuning.json text (the built-in copy when it does not parse), checks it against
  // DataCfg's song table, applies it and answers the problems found (also logged).
  std::vector<std::string> LoadTuning(std::string_view contentText);

  // Shows the banner only once the guide song has a star.
  void ShowBanner(const std::string& adsType, const std::string& levelname);
  void HideBanner();

  // ---- Song catalogue --------------------------------------------------------------------
  using MusicGroups = std::vector<std::pair<int, std::vector<datatable_level>>>;

  // Rebuilds the song and role indexes from DataCfg's song table and the tuning's Roles.
  void InitData();
  void Init();
  const std::vector<datatable_level>& AllMusicInfoItmes() const { return allMusicInfoItmes; }
  const datatable_level* GetMusicInfoItem(std::string_view id) const;
  const datatable_level* GetMusicInfo(std::string_view name);
  const datatable_level* GetPlayMusicInfoItem();
  std::string MusicInfoHandle(std::string_view name);
  // Groups in the order of their lowest id, each group's rows in ascending id.
  const MusicGroups& GetMusicInfoDic() const { return musicInfoDic; }
  const datatable_level* GetFirstMusicInfoItem() const;

  void UnlockAllMusic();
  std::vector<const datatable_level*> GetSpecialMusicInfos();
  const datatable_level* GetActivitesMusicInfo();
  const datatable_level* GetIntermalStartActivitesMusicInfo() { return GetActivitesMusicInfo(); }
  std::pair<const datatable_level*, bool> GetRandomNotUnlockedMusic();
  const datatable_level* GetChallengeLevel();

  // Songs that failed to load for good (their files on this device are damaged or missing)
  // are set aside for the session: no fallback and no next-song choice leads back to them.
  void SetSongAside(std::string_view musicPath) { songsSetAside_.emplace(musicPath); }
  bool IsSongAside(std::string_view musicPath) const { return songsSetAside_.count(std::string(musicPath)) > 0; }
  // The song to go on with after `failed` could not be loaded: the one stored under
  // "Last_Level_RUNTIME" (the game never writes it; an older build's profile may hold it), else
  // the guide song, else the first free ordinary song of the catalogue, else its first song.
  // Never `failed`, a song set aside or a song the table does not offer; empty when no song is
  // left.
  std::string SongAfterLoadFailure(std::string_view failed);

  void SetPlayMusic(std::string_view nameId);
  void SetNextMusicInfo(std::string_view name);
  void NextMusicInfo();
  void SetChallengeLevelMextMusic() { nextPlayMusicInfoItemID = LastNameID(); }
  // Records the catalogue song after the current one for the first result.
  void SetGuideNextMusic();

  static float GetStarCrownPercentage(int index);
  // Stars (0 to 3) for a fraction of the song completed.
  static int StarsForProgress(float progress);
  // How a star count (0 to 9) is shown: 0 none, 1 stars, 2 crowns, 3 trophies.
  static int StarTier(int count) { return count <= 0 ? 0 : (count + 2) / 3; }
  int GetThreeStarNumber();
  int CompleteLevelNumber();
  int GetSumStarNumber();
  bool IsGuideTapShow(std::string_view name);

  // ---- Roles -----------------------------------------------------------------------------
  std::string GetSelectedRole() const { return store_->getString("SetSelectedRole_id", ""); }
  void SetSelectedRole(std::string_view id);
  // The selected role's record; selects and owns role "1" on first use. Null when the stored
  // selection is no longer a role.
  const RoleAssets* GetSelectedRoleAssets(std::string_view name = {});
  const RoleAssets* GetRoleInfo(std::string_view name) const;
  const RoleAssets* GetGameNumberRoleInfo();
  const RoleAssets* GetRewardRoleInfo(std::string_view roleID);
  std::pair<const RoleAssets*, bool> GetRandomNotUnlockedRole();
  // The roles the role screen lists, sorted by the number in their Name. `None` roles are
  // stored as owned as they are listed.
  std::vector<const RoleAssets*> GetListedRoles();

  // A trial is running and the trial role is the selected one.
  bool IsTrialRoleSelected() const;
  // A role won as a prize: stored as owned, reported as obtained from `page`, then selected
  // (reported as used in "Normal" mode) unless `keepTrialRole` and the trial role is selected.
  // Answers whether it was selected.
  bool GrantRolePrize(std::string_view name, const std::string& page, bool keepTrialRole);
  // A role won earlier and owned already is selected (reported as used in "Normal" mode from
  // `page`) and the runner refreshed.
  void SelectRolePrize(std::string_view name, const std::string& page);

  // Role trial: state 0 never offered, 1 running, 2 over.
  bool CanOfferRoleTrial();
  void StartRoleTrial();
  // Seconds left of the running trial (may be negative when used up); 0 when none runs.
  double RoleTrialRemainingSeconds() const;
  // Ends a running trial whose time is used up; answers whether it ended now.
  bool CheckRoleTrialEnd();
  void EndRoleTrial();
  // The role screen's trial button: re-selects the trial role, remembering the current one.
  void ReselectTrialRole();

  // ---- Daily counters and pacing ---------------------------------------------------------
  std::string TodayStamp() const;
  void GetPushNumberTime();
  bool GetChallengeLevelTimeUpdate();
  bool IsShowChallengeLevelButton() const;
  bool GetLevelInDailyFirstTime();
  // The gold offer screen opening: a never-set stamp is dated today and the count kept; a
  // stamp of an earlier day clears the count.
  void GoldAdNumberDailyReset();
  int GoldAdNumberLeft() const { return 5 - GoldAdNumber(); }
  // A login claim is possible today / the login screen may open by itself today.
  bool IsLoginRewardClaimable() const;
  bool IsLoginRewardAutoShowDue() const;

  // Day number of a board schedule (days since its start stamp); none when not started.
  std::optional<int> BoardDayNumber(BoardKind kind) const;
  bool IsBoardFreeRollAvailable(BoardKind kind) const;
  bool IsBoardVideoRollAvailable(BoardKind kind) const;
  // The home button of a started board shows while at most 14 whole days have passed.
  bool IsBoardButtonShown(BoardKind kind) const;
  // Minutes left of the board's 14 days (20160 minutes) counted from its start midnight.
  int BoardMinutesLeft(BoardKind kind) const;
  // While the board game is current, decides whether the dice game replaces it (never back):
  // at once when the board was never started and is switched off, else after 13 whole days
  // or when the board is finished. Answers the stored "MonopolyPlayDiceNumber_".
  int DecideMonopolyOrPlayDice(bool isShowMonopoly);
  void UseBoardFreeRoll(BoardKind kind);
  void UseBoardVideoRoll(BoardKind kind);

 private:
  enum class Family {
    musicUnlock,
    musicStarCrownCount,
    normalPatternMusicStar,
    endlessPatternMusicStar,
    endlessPatternMusicScore,
    musicMaxScore,
    musicCollectionItem,
    playLevel,
    levelsIn,
    levelsWin,
    newUserLevelsWin,
    roleUnlock,
    roleAdUnlock,
    count
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view k) const { return std::hash<std::string_view>{}(k); }
  };
  using Cache = std::unordered_map<std::string, int, KeyHash, std::equal_to<>>;

  static std::string_view Prefix(Family f);
  int cachedGet(Family f, std::string_view id);
  void cachedSet(Family f, std::string_view id, int value);
  void raiseCached(Family f, std::string_view id, int value);
  void selectRole(std::string_view name);
  void roleChanged();
  std::string boardStartStamp(BoardKind kind) const;
  LocalDateTime now() const { return Clock::now(); }

  SettingsStore* store_;
  std::array<Cache, static_cast<std::size_t>(Family::count)> caches_;
  std::string keyScratch_;  // reused to build full keys without an allocation per read

  std::unordered_map<std::string, datatable_level> allMusicInfoDic;
  std::set<std::string> songsSetAside_;
  MusicGroups musicInfoDic;
  std::vector<datatable_level> allMusicInfoItmes;
  // Name → index into Roles; the first record of a name counts.
  std::unordered_map<std::string, std::size_t> allRoleInfoDic;
  void buildRoleIndex();
};

}  // namespace rb
