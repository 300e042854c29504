// Keys, defaults, currencies, the records that only rise, the read cache and the guide keys.
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"

namespace rb::test {
namespace {

using ProfileKeysTest = ProfileTest;

// The store starts empty, so each value here is the fallback its getter supplies. These fallbacks
// differ by key, and changing one changes what a new player starts with.
TEST_F(ProfileKeysTest, FirstLaunchReadsTheDefaults) {
  GameCacheData& p = *profile;
  EXPECT_EQ(GameCacheData::Instance, &p);
  EXPECT_EQ(p.PlayerGold(), 0);
  EXPECT_EQ(p.PlayerDiamond(), 0);
  EXPECT_EQ(p.PlayLevelNumber(), 0);
  EXPECT_EQ(p.PlayerPlayMusicID(), p.GuideMusicName);
  EXPECT_EQ(p.GetSelectedRole(), "");
  // The two guides start from opposite sides: a missing internal key reads as 1, a missing
  // external key as 0.
  EXPECT_EQ(p.InternalGuide(), 1);
  EXPECT_EQ(p.ExternalGuide(), 0);
  EXPECT_EQ(p.NextTrialRole(), "1");
  // "-1", "null" and the empty string are separate ways of saying that nothing is set, and each
  // key has its own. Code that tests for one of them must use the one its key returns.
  EXPECT_EQ(p.NextOrdinaryMusic(), "-1");
  EXPECT_EQ(p.CurrentChallengeLevel(), "null");
  EXPECT_EQ(p.SpecialNextMusicID(), "null");
  // The default is -1 because 0 is a real day number, that of the board's first day. A default of
  // 0 would make that day's rolls look used already.
  for (int v :
       {p.SieveNumberFreeDay(), p.SieveNumberAdDay(), p.SievePlayDiceNumberFreeDay(), p.SievePlayDiceNumberAdDay()})
    EXPECT_EQ(v, -1);
  // This is the stamp the day test takes as never dated, so on a first launch these dates read as
  // due.
  for (const std::string& s : {p.GetLoginReward(), p.LoginRewardShowTimer(), p.SieveNumberTime(),
                               p.SievePlayDiceNumberTime(), p.ChallengeLevelTimeUpdate(), p.PushNumberTime(),
                               p.GoldAdUpDataTime(), p.LevelInDailyFirstTime(), p.NewRoleOnTrialTimeData()})
    EXPECT_EQ(s, "-1");
  EXPECT_EQ(p.SoundSwitch(), 1);
  // Nothing was written by reading.
  EXPECT_EQ(store.size(), 0u);
}

// Several of these setters take no value or only an id, and add one on each call. Others store the
// number they are given, so the argument list tells the two kinds apart.
TEST_F(ProfileKeysTest, SettersWriteTheExactKeys) {
  GameCacheData& p = *profile;
  p.SetPlayLevelNumber(7);
  p.SetCumulativeNumber(3);
  p.SetMusicUnlock("Song", 1);
  p.SetRoleUnlock("4", 1);
  // The argument names the role, not a count. Two calls for role 4 therefore leave 2 under that
  // role's own key.
  p.SetAdUnlockRoleNumber("4");
  p.SetAdUnlockRoleNumber("4");
  p.SetRoleProgress("4");
  p.SetLevelStartSum("Song");
  p.SetFristIn("Song");
  p.SetLoginRewardUnlockNumber();
  p.SetLoginRewardWeek();
  p.SetDailySongDeliveryCompleteStarNumber(2);
  // The voice key is stored the other way round from what SoundSwitch returns: 1 here reads as
  // sound off, while a missing key reads as sound on.
  p.SetSetVoice(1);
  p.SetLoginReward("2026_3_5");
  // Written straight to the store to pin down the key the getter builds: its first argument stands
  // in front of the name and its second behind it.
  store.setInt("3_NewStarData_1", 1);

  EXPECT_EQ(store.getInt("PlayLevelNumber_"), 7);
  EXPECT_EQ(store.getInt("_CumulativeNumber_"), 3);
  EXPECT_EQ(store.getInt("MusicUnlock_Song"), 1);
  EXPECT_EQ(store.getInt("RoleUnlock_4"), 1);
  EXPECT_EQ(store.getInt("AdUnlockRoleNumber_4"), 2);
  EXPECT_EQ(store.getInt("RoleProgress_4"), 1);
  EXPECT_EQ(store.getInt("LevelStartSum_Song"), 1);
  EXPECT_EQ(store.getInt("FristIn_Song"), 1);
  EXPECT_EQ(store.getInt("LoginRewardUnlockNumber_"), 1);
  EXPECT_EQ(store.getInt("LoginRewardWeek_"), 1);
  EXPECT_EQ(store.getInt("DailySongDeliveryCompleteStar_"), 2);
  EXPECT_EQ(store.getString("LoginReward_"), "2026_3_5");
  EXPECT_EQ(p.GetNewStarData(3, 1), 1);
  EXPECT_EQ(p.SoundSwitch(), 0);
  // The plain setter only counts up, so going back to 0 takes this separate call.
  p.SetResetLoginRewardUnlockNumber();
  EXPECT_EQ(store.getInt("LoginRewardUnlockNumber_"), 0);
}

// The stored key names are the persisted format: each accessor must hit exactly its key.
TEST_F(ProfileKeysTest, EveryScalarAccessorUsesItsKey) {
  GameCacheData& p = *profile;
  // Each row ties one key to its setter and getter through member pointers, so a new plain int key
  // needs only a new row. A setter that limits its value cannot stand here, because the loop
  // stores numbers above 100 and expects them back unchanged. The volumes have their own test for
  // that reason.
  struct IntKey {
    const char* key;
    void (GameCacheData::*set)(int);
    int (GameCacheData::*get)() const;
  };
  const IntKey ints[] = {
      {"PlayLevelNumber_", &GameCacheData::SetPlayLevelNumber, &GameCacheData::PlayLevelNumber},
      {"MusicUnlockRedPoint_", &GameCacheData::SetMusicUnlockRedPoint, &GameCacheData::MusicUnlockRedPoint},
      {"RoleUnlockRedPoint_", &GameCacheData::SetRoleUnlockRedPoint, &GameCacheData::RoleUnlockRedPoint},
      {"NewRoleOnTrialData_", &GameCacheData::SetNewRoleOnTrialData, &GameCacheData::NewRoleOnTrialData},
      {"FirstDailyReward_", &GameCacheData::SetFirstDailyReward, &GameCacheData::FirstDailyReward},
      {"DailyRewardSumNumber", &GameCacheData::SetDailyRewardSumNumber, &GameCacheData::DailyRewardSumNumber},
      {"MonopolyPlayDiceNumber_", &GameCacheData::SetMonopolyPlayDiceNumber, &GameCacheData::MonopolyPlayDiceNumber},
      {"SieveNumber_", &GameCacheData::SetSieveNumber, &GameCacheData::SieveNumber},
      {"SieveNumberFreeDay_", &GameCacheData::SetSieveNumberFreeDay, &GameCacheData::SieveNumberFreeDay},
      {"SieveNumberAdDay_", &GameCacheData::SetSieveNumberAdDay, &GameCacheData::SieveNumberAdDay},
      {"SievePlayDiceNumber_", &GameCacheData::SetSievePlayDiceNumber, &GameCacheData::SievePlayDiceNumber},
      {"SievePlayDiceNumberFreeDay_", &GameCacheData::SetSievePlayDiceNumberFreeDay,
       &GameCacheData::SievePlayDiceNumberFreeDay},
      {"SievePlayDiceNumberAdDay_", &GameCacheData::SetSievePlayDiceNumberAdDay,
       &GameCacheData::SievePlayDiceNumberAdDay},
      {"ChallengeLevelPattern_", &GameCacheData::SetChallengeLevelPattern, &GameCacheData::ChallengeLevelPattern},
      {"ChallengeLevelNumber_", &GameCacheData::SetChallengeLevelNumber, &GameCacheData::ChallengeLevelNumber},
      {"ChallengeLevelRewardNumber_", &GameCacheData::SetChallengeLevelRewardNumber,
       &GameCacheData::ChallengeLevelRewardNumber},
      {"ChallengeLevelAdPlayNumber_", &GameCacheData::SetChallengeLevelAdPlayNumber,
       &GameCacheData::ChallengeLevelAdPlayNumber},
      {"PushNumber_", &GameCacheData::SetPushNumber, &GameCacheData::PushNumber},
      {"PushUIDataNumber_", &GameCacheData::SetPushUIDataNumber, &GameCacheData::PushUIDataNumber},
      {"RateUsNumber_", &GameCacheData::SetRateUsNumber, &GameCacheData::RateUsNumber},
      {"GetRewardNumber_", &GameCacheData::SetGetRewardNumber, &GameCacheData::GetRewardNumber},
      {"LuckDrawNumber_", &GameCacheData::SetLuckDrawNumber, &GameCacheData::LuckDrawNumber},
      {"_CumulativeNumber_", &GameCacheData::SetCumulativeNumber, &GameCacheData::CumulativeNumber},
      {"GoldAdNumber_", &GameCacheData::SetGoldAdNumber, &GameCacheData::GoldAdNumber},
      {"CompleteLevelNumbers_", &GameCacheData::SetCompleteLevelNumbers, &GameCacheData::CompleteLevelNumbers},
      {"SetVoice_", &GameCacheData::SetSetVoice, &GameCacheData::SetVoice},
      {"SetShock_", &GameCacheData::SetSetShock, &GameCacheData::SetShock},
      {"SetPost_", &GameCacheData::SetSetPost, &GameCacheData::SetPost},
      {"PlayGameStarSum", &GameCacheData::SetPlayGameStarSum, &GameCacheData::PlayGameStarSum},
      {"LoginDayNumber_", &GameCacheData::SetLoginDayNumber, &GameCacheData::LoginDayNumber},
      {"GameLevelInSumNumber_", &GameCacheData::SetGameLevelInSumNumber, &GameCacheData::GameLevelInSumNumber},
      {"AdRewardADNumber_", &GameCacheData::SetAdRewardADNumber, &GameCacheData::AdRewardADNumber},
      {"InsertionADsNumber_", &GameCacheData::SetInsertionADsNumber, &GameCacheData::InsertionADsNumber},
      {"DailySongDeliveryCompleteStar_", &GameCacheData::SetDailySongDeliveryCompleteStarNumber,
       &GameCacheData::DailySongDeliveryCompleteStarNumber},
      {"ExternalGuide", &GameCacheData::SetExternalGuide, &GameCacheData::ExternalGuide},
      {"ExternalResurrectionGuide", &GameCacheData::SetExternalResurrectionGuide,
       &GameCacheData::ExternalResurrectionGuide},
      {"GuideInternalStart", &GameCacheData::SetGuideInternalStart, &GameCacheData::GuideInternalStart},
      {"InternalGuide", &GameCacheData::SetInternalGuide, &GameCacheData::InternalGuide},
  };
  // Every row gets its own number, 101 for the first, 102 for the second and so on. A getter that
  // reads a neighbour's key then returns a number that does not match.
  int value = 100;
  for (const IntKey& k : ints) {
    (p.*k.set)(++value);
    // The store is read before the getter is tried. Checking only through the getter would miss a
    // pair that agrees on the same wrong key, which would lose the values already saved under the
    // right one.
    EXPECT_EQ(store.getInt(k.key, -999), value) << k.key;
    EXPECT_EQ((p.*k.get)(), value) << k.key;
  }

  struct StringKey {
    const char* key;
    void (GameCacheData::*set)(std::string_view);
    std::string (GameCacheData::*get)() const;
  };
  const StringKey strings[] = {
      {"_LastNameID_", &GameCacheData::SetLastNameID, &GameCacheData::LastNameID},
      {"NextOrdinaryMusic_", &GameCacheData::SetNextOrdinaryMusic, &GameCacheData::NextOrdinaryMusic},
      {"NewRoleOnTrialTimeData_", &GameCacheData::SetNewRoleOnTrialTimeData, &GameCacheData::NewRoleOnTrialTimeData},
      {"NextTrialRole_", &GameCacheData::SetNextTrialRole, &GameCacheData::NextTrialRole},
      {"LoginReward_", &GameCacheData::SetLoginReward, &GameCacheData::GetLoginReward},
      {"LoginRewardShowTimer_", &GameCacheData::SetLoginRewardShowTimer, &GameCacheData::LoginRewardShowTimer},
      {"SieveNumberTime_", &GameCacheData::SetSieveNumberTime, &GameCacheData::SieveNumberTime},
      {"SievePlayDiceNumberTime_", &GameCacheData::SetSievePlayDiceNumberTime, &GameCacheData::SievePlayDiceNumberTime},
      {"CurrentChallengeLevel_", &GameCacheData::SetCurrentChallengeLevel, &GameCacheData::CurrentChallengeLevel},
      {"ChallengeLevelTimeUpdate_", &GameCacheData::SetChallengeLevelTimeUpdate,
       &GameCacheData::ChallengeLevelTimeUpdate},
      {"PushNumberTime_", &GameCacheData::SetPushNumberTime, &GameCacheData::PushNumberTime},
      {"GoldAdUpDataTime_", &GameCacheData::SetGoldAdUpDataTime, &GameCacheData::GoldAdUpDataTime},
      {"LevelInDailyFirstTime_", &GameCacheData::SetLevelInDailyFirstTime, &GameCacheData::LevelInDailyFirstTime},
      {"SpecialNextMusicID_", &GameCacheData::SetSpecialNextMusicID, &GameCacheData::SpecialNextMusicID},
      {"SpecialNextMusicNone_", &GameCacheData::SetSpecialNextMusicNone, &GameCacheData::SpecialNextMusicNone},
      {"GuideNextMusic", &GameCacheData::SetGuideNextMusic, &GameCacheData::GuideNextMusic},
      {"musicName", &GameCacheData::SetMusicName, &GameCacheData::MusicName},
  };
  for (const StringKey& k : strings) {
    // The value is built from the key, as in "v_musicName", so a mismatch shows at once which
    // other key was hit.
    const std::string v = std::string("v_") + k.key;
    (p.*k.set)(v);
    EXPECT_EQ(store.getString(k.key, "missing"), v) << k.key;
    EXPECT_EQ((p.*k.get)(), v) << k.key;
  }
  p.SetSelectedRole("3");
  // This key does not follow the pattern of the others, yet it is part of the saved format:
  // tidying its name would drop the role a player has chosen.
  EXPECT_EQ(store.getString("SetSelectedRole_id"), "3");
  p.SetPlayerPlayMusicID("Tune");
  EXPECT_EQ(store.getString("PlayerPlayMusicID_"), "Tune");
  // This check has to come before the setter below. It relies on the key still being missing, so
  // that the getter falls back to the song set just above.
  EXPECT_EQ(p.LatelyLevelId(), "Tune") << "\"null\" reads as the current song";
  p.SetLatelyLevelId("Before");
  EXPECT_EQ(store.getString("LatelyLevelId_"), "Before");
}

// The volumes: full on a first launch, kept under their own keys, and held to 0..100 both
// when set and when a stored value is out of range (an edited profile).
TEST_F(ProfileKeysTest, VolumesDefaultToFullAndStayWithinZeroToHundred) {
  GameCacheData& p = *profile;
  struct Volume {
    const char* key;
    void (GameCacheData::*set)(int);
    int (GameCacheData::*get)() const;
  };
  const Volume volumes[] = {{"MusicVolume_", &GameCacheData::SetMusicVolume, &GameCacheData::MusicVolume},
                            {"EffectsVolume_", &GameCacheData::SetEffectsVolume, &GameCacheData::EffectsVolume}};
  for (const Volume& v : volumes) {
    EXPECT_EQ((p.*v.get)(), 100) << v.key;
    EXPECT_FALSE(store.hasKey(v.key)) << "reading writes nothing";
    // The first number is what the setter receives, the second what must reach the store: 140 is
    // held to 100 and -5 to 0, while both ends of the range pass unchanged.
    for (auto [set, stored] : {std::pair{35, 35}, std::pair{0, 0}, std::pair{140, 100}, std::pair{-5, 0}}) {
      (p.*v.set)(set);
      EXPECT_EQ(store.getInt(v.key, -1), stored) << v.key << " set to " << set;
    }
    // These values bypass the setter, so only the getter can hold them in range. The pair with 60
    // comes last on purpose of the check after the loop, which expects that value to be still
    // there.
    for (auto [stored, read] : {std::pair{250, 100}, std::pair{-40, 0}, std::pair{60, 60}}) {
      store.setInt(v.key, stored);
      EXPECT_EQ((p.*v.get)(), read) << v.key << " stored as " << stored;
    }
  }
  // The loop left both volumes at 60, so a shared key would now give 20 for the effects as well.
  p.SetMusicVolume(20);
  EXPECT_EQ(p.EffectsVolume(), 60) << "each volume has its own key";
}

// Construction alone does not claim the instance; Awake does, and it returns false while another
// profile holds it. Both objects may work on one store in the meantime.
TEST_F(ProfileKeysTest, ASecondProfileDoesNotTakeTheInstance) {
  GameCacheData other(store);
  EXPECT_FALSE(other.Awake());
  EXPECT_EQ(GameCacheData::Instance, profile.get());
  // Destroying the holder has to clear the pointer, or Instance would point at a dead object. It
  // also frees the place, so a profile refused before can call Awake again and succeed.
  profile.reset();
  EXPECT_EQ(GameCacheData::Instance, nullptr);
  EXPECT_TRUE(other.Awake());
}

// The balance stops at 0, but the report carries the amount asked for. Taking 80 from 50 leaves 0
// and reports -80, so the reported changes need not add up to the balance.
TEST_F(ProfileKeysTest, CurrencyNeverBelowZeroAndAnalyticsHearsTheFullChange) {
  struct Case {
    int start;
    IncreaseOrDecrease iod;
    int value;
    int expected;
    const char* report;
  };
  // The last row casts a number that is neither direction. Such a call must leave the balance as
  // it is and report nothing, which the null report stands for.
  const Case cases[] = {
      {50, IncreaseOrDecrease::Decrease, 80, 0, "-80"},          {50, IncreaseOrDecrease::Decrease, 50, 0, "-50"},
      {50, IncreaseOrDecrease::Decrease, 20, 30, "-20"},         {50, IncreaseOrDecrease::Increase, 3000, 3050, "3000"},
      {50, static_cast<IncreaseOrDecrease>(7), 10, 50, nullptr},
  };
  for (const Case& c : cases) {
    for (bool gold : {true, false}) {
      SCOPED_TRACE(std::to_string(c.start) + (gold ? " gold" : " diamonds") + " by " + std::to_string(c.value));
      store.setInt(gold ? "PlayerGold" : "PlayerDiamond", c.start);
      // The list of calls is kept across the cases, so it is emptied each time to let the count
      // below speak for this one update.
      services.calls.clear();
      const int got = gold ? profile->PlayerGoldUpdate(c.iod, c.value) : profile->PlayerDiamondUpdate(c.iod, c.value);
      EXPECT_EQ(got, c.expected);
      EXPECT_EQ(gold ? profile->PlayerGold() : profile->PlayerDiamond(), c.expected);
      if (c.report) {
        // ASSERT rather than EXPECT, because the next line reads the first element and must not
        // run on an empty list.
        ASSERT_EQ(services.calls.size(), 1u);
        EXPECT_EQ(services.calls[0], std::string(gold ? "UserAdd_Coins " : "UserAdd_Diamonds ") + c.report);
      } else {
        EXPECT_TRUE(services.calls.empty());
      }
    }
  }
}

// The sum would be 4,000,000,000, past the largest int of 2,147,483,647. Signed overflow is
// undefined in C++, so the limit has to be applied before the result is put into an int.
TEST_F(ProfileKeysTest, AHugeGrantStopsAtTheLargestBalance) {
  store.setInt("PlayerGold", 2'000'000'000);
  EXPECT_EQ(profile->PlayerGoldUpdate(IncreaseOrDecrease::Increase, 2'000'000'000), 2147483647);
}

// A record moves only on a strictly higher value; an equal one changes nothing. SetMaxScore also
// returns whether it rose, so a caller can tell a new best from a tie.
TEST_F(ProfileKeysTest, RecordsOnlyRise) {
  GameCacheData& p = *profile;
  EXPECT_TRUE(p.SetMaxScore("S", 100));
  EXPECT_FALSE(p.SetMaxScore("S", 100));
  EXPECT_FALSE(p.SetMaxScore("S", 40));
  EXPECT_EQ(store.getInt("MaxScore_S"), 100);

  // An endless score above the endless best but below the any-mode best still counts.
  p.SetEndlessPatternScore("S", 60);
  EXPECT_EQ(store.getInt("EndlessPatternScore_S"), 60);
  p.SetEndlessPatternScore("S", 60);
  p.SetEndlessPatternScore("S", 10);
  EXPECT_EQ(p.GetEndlessPatternScore("S"), 60);

  p.SetNormalPatternStar("S", 2);
  p.SetNormalPatternStar("S", 1);
  EXPECT_EQ(store.getInt("NormalPatternStar_S"), 2);
  // Normal and endless stars are separate records: the 2 stored for normal play neither blocks nor
  // follows what endless play stores.
  p.SetEndlessPatternStar("S", 5);
  p.SetEndlessPatternStar("S", 4);
  EXPECT_EQ(store.getInt("EndlessPatternStar_S"), 5);
}

// starCrownCount holds what the last call gained, not the total: going from 0 to 2 gives 2, and
// from 2 to 5 gives 3.
TEST_F(ProfileKeysTest, StarCountRisesWithItsDifference) {
  GameCacheData& p = *profile;
  p.SetMusicStarCrownCount("S", 2);
  EXPECT_EQ(p.starCrownCount, 2);
  p.SetMusicStarCrownCount("S", 5);
  EXPECT_EQ(p.starCrownCount, 3);
  EXPECT_EQ(store.getInt("MusicStarCrownCount_S"), 5);
  p.SetMusicStarCrownCount("S", 4);
  // A call without a rise must still set the gain to 0. If the earlier 3 stayed, whoever reads the
  // field would count those stars again.
  EXPECT_EQ(p.starCrownCount, 0);
  EXPECT_EQ(store.getInt("MusicStarCrownCount_S"), 5);
  // Only the gains are reported, and the call with 4 reports none, so the reports add up to the
  // stored 5.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"UserAdd_Stars 2", "UserAdd_Stars 3"}));
}

// Passing -1 is the way to bring this count down. Any other value below the stored one is ignored,
// as the 3 against 5 shows.
TEST_F(ProfileKeysTest, ChallengeStarResetsOnMinusOneAndElseOnlyRises) {
  store.setInt("ChallengeLevelMusicStar_", 5);
  profile->SetChallengeLevelMusicStar(3);
  EXPECT_EQ(profile->ChallengeLevelMusicStar(), 5);
  profile->SetChallengeLevelMusicStar(-1);
  EXPECT_EQ(profile->ChallengeLevelMusicStar(), 0);
  // The reset writes a 0 and keeps the key rather than deleting it.
  EXPECT_TRUE(store.hasKey("ChallengeLevelMusicStar_"));
  profile->SetChallengeLevelMusicStar(3);
  EXPECT_EQ(profile->ChallengeLevelMusicStar(), 3);
}

TEST_F(ProfileKeysTest, CachedFamiliesServeTheSecondReadFromMemory) {
  // The miss matters here: the key does not exist, and the default of 0 is remembered just like a
  // stored value would be.
  EXPECT_EQ(profile->GetMusicUnlock("Never"), 0);
  // Behind the profile's back: a cached family keeps what it read first.
  store.setInt("MusicUnlock_Never", 1);
  EXPECT_EQ(profile->GetMusicUnlock("Never"), 0);
  // An uncached key is read from the store every time.
  EXPECT_EQ(profile->GetRoleProgress("3"), 0);
  store.setInt("RoleProgress_3", 4);
  EXPECT_EQ(profile->GetRoleProgress("3"), 4);
  // Writes through the profile keep the cache and the store in step.
  profile->SetMusicUnlock("Never", 1);
  EXPECT_EQ(profile->GetMusicUnlock("Never"), 1);
  EXPECT_EQ(store.getInt("MusicUnlock_Never"), 1);
}

// The switch changes only what the getters return and stores nothing, so turning it off brings the
// real progress back.
TEST_F(ProfileKeysTest, DebugSwitchReportsTheGuidesAsFinished) {
  GameCacheData& p = *profile;
  // The internal guide already defaults to 1, the same answer the switch gives. Storing 0 first is
  // what makes the switch's effect visible.
  store.setInt("InternalGuide", 0);
  p.isDebug = true;
  EXPECT_EQ(p.ExternalGuide(), 4);
  EXPECT_EQ(p.ExternalResurrectionGuide(), 1);
  EXPECT_EQ(p.GuideInternalStart(), 1);
  EXPECT_EQ(p.InternalGuide(), 1);
  p.isDebug = false;
  EXPECT_EQ(p.ExternalGuide(), 0);
  EXPECT_EQ(p.InternalGuide(), 0);
}

// The banner depends on the stars of the guide song, not on those of the song passed in, which
// only goes into the report.
TEST_F(ProfileKeysTest, BannerShowsOnlyOnceTheGuideSongHasAStar) {
  // This decides the last word of the banner report checked below, "new".
  services.dayNew = true;
  profile->ShowBanner("AdStart", "Song");
  EXPECT_TRUE(services.calls.empty());
  profile->SetMusicStarCrownCount(profile->GuideMusicName, 1);
  // Storing the star sent a report of its own, which must not end up in the banner's list.
  services.calls.clear();
  profile->ShowBanner("AdStart", "Song");
  profile->HideBanner();
  // The whole list is compared, so order counts: the banner is shown first, then tracked, then
  // hidden.
  EXPECT_EQ(services.calls,
            (std::vector<std::string>{"ShowBanner", "Track_Ads_Banner AdStart Song new", "HideBanner"}));
}

// Reports are a side effect that may find no receiver. Balances, stars and the role must be stored
// all the same, and a missing service must not stop the call.
TEST_F(ProfileKeysTest, WithoutAnalyticsOrAttributionServicesTheProfileStillWorks) {
  services.plugs[0].unplug();  // the analytics SDK
  services.plugs[1].unplug();  // the attribution SDK
  store.setInt("PlayerGold", 50);
  // The limit at 0 still applies with nobody to report to: 50 less 80 gives 0.
  EXPECT_EQ(profile->PlayerGoldUpdate(IncreaseOrDecrease::Decrease, 80), 0);
  profile->SetMusicStarCrownCount(profile->GuideMusicName, 2);
  profile->SetSelectedRole("1");
  EXPECT_EQ(profile->GetSelectedRole(), "1");
  EXPECT_TRUE(services.calls.empty()) << "nothing reached a service that is not there";
}

}  // namespace
}  // namespace rb::test
