/*
 * Drives the home screen through the menus fixture and checks what it shows, what it stores in the
 * profile and which level commands it sends. Most tests set up profile, clock or adverts first,
 * then call Init or InitDeath, let simulated time pass, and press a button. The outcome is read
 * from the active flags of the nodes, from the profile and HUD, and from the call names recorded
 * in session. Advert tests also step the rewarded advert by hand, and the icon test swaps in a
 * catalogue whose loads finish on command. Order matters throughout: state has to be in place
 * before Init reads it, and a plain start ignores taps for the first half second.
 */
#include "MenusFixture.h"

#include "data/AssetUtility.h"
#include "level/InternalUIController.h"
#include "level/ProgressScoreUIPanel.h"
#include "platform/assets/AssetCatalogue.h"
#include "profile/DateStamp.h"
#include "screens/common/ScreenPorts.h"
#include "ui/UIToggleRoot.h"
#include "ui/kit/Widgets.h"

namespace rb::test {
namespace {

class HomeScreenTest : public MenusFixture {};

// Each row shows the screen afresh, waits, then presses play once. The 0.4 s and 0.55 s rows
// bracket the half-second guard, while the guide row waits a full second, so only the guide can be
// what blocks it.
TEST_F(HomeScreenTest, PlayIsIgnoredForHalfASecondAndDuringTheFirstRunGuide) {
  struct Case {
    const char* name;
    bool guide;
    float wait;
    int runs;
  };
  const Case cases[] = {
      {"at once", false, 0.f, 0},
      {"0.4 s", false, 0.4f, 0},
      {"0.55 s", false, 0.55f, 1},
      {"guide showing", true, 1.f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Calls pile up in the session, so without this the StartRun from the 0.55 s row would be
    // counted again in the guide row, which expects none.
    session->calls.clear();
    // A stored 0 makes the guide appear and 1 keeps it away. The in-memory flag below is reset
    // too, so a row does not depend on what the row before left behind.
    profile->SetGuideInternalStart(c.guide ? 0 : 1);
    profile->isGuideUI = false;
    home()->Init(songA(), false);
    EXPECT_EQ(home()->isGuide, c.guide);
    EXPECT_EQ(home()->goGuide->activeSelf(), c.guide);
    EXPECT_EQ(home()->goStart->activeSelf(), !c.guide);
    seconds(c.wait);
    home()->playButton->press();
    EXPECT_EQ(session->count("StartRun"), c.runs);
    // The screen hides itself exactly when a run starts. The next row's Init brings it back.
    EXPECT_EQ(home()->node()->activeSelf(), c.runs == 0);
  }
  // Once the guide is closed the tap goes through, and the guide never comes back in memory.
  profile->SetGuideInternalStart(0);
  profile->isGuideUI = false;
  home()->Init(songA(), false);
  // Longer than the half-second guard, so the press below depends only on the guide having been
  // closed.
  seconds(0.6f);
  home()->guideButton->press();
  home()->playButton->press();
  EXPECT_EQ(session->count("StartRun"), 1);
  EXPECT_FALSE(hud->isStop);
  // Unlike the rows above, nothing is reset before this Init, which is what shows that a closed
  // guide stays closed.
  home()->Init(songA(), false);
  EXPECT_FALSE(home()->isGuide);
}

// The revive form puts a cover, goBG, over the screen and holds play back until ShutBG removes it.
// Play then resumes the old run instead of starting a new one.
TEST_F(HomeScreenTest, ResurrectionFormResumesOnlyAfterShutBG) {
  GameData run;
  run.Score = 420;
  run.Progress = 0.4f;
  // Hidden beforehand so that finding it active later proves InitDeath brought it back.
  hud->progressScoreUIPanel->Hide();
  home()->InitDeath(songA(), run, true);
  EXPECT_TRUE(home()->goBG->activeSelf());
  EXPECT_FALSE(home()->goStart->activeSelf());
  EXPECT_FALSE(home()->setButton->node()->activeSelf());
  EXPECT_FALSE(tokens()->node()->activeSelf());
  EXPECT_EQ(home()->gameData, run);
  // The HUD's revive form: its progress bar is back (the home screen folds it away for now).
  EXPECT_TRUE(hud->progressScoreUIPanel->node()->activeSelf());

  // A full second rules out the half-second guard, so the refused press is due to the cover alone.
  seconds(1.f);
  home()->playButton->press();
  EXPECT_TRUE(session->calls.empty());
  EXPECT_TRUE(home()->node()->activeSelf());

  home()->ShutBG();
  EXPECT_FALSE(home()->goBG->activeSelf());
  home()->playButton->press();
  // Comparing the whole list also proves that no StartRun slipped in beside the revive.
  EXPECT_EQ(session->calls, (std::vector<std::string>{"ReviveStart"}));
  EXPECT_FALSE(home()->node()->activeSelf());
}

TEST_F(HomeScreenTest, ModeSwitchShowsFromThreeThreeStarSongsWithoutTouchingTheLevel) {
  profile->SetMusicStarCrownCount("song_a", 3);
  // Two songs now hold 3 + 6 = 9 stars, yet the switch stays hidden: what counts is the number of
  // songs with at least three stars, not the star total.
  profile->SetMusicStarCrownCount("song_b", 6);
  home()->Init(songA(), false);
  EXPECT_FALSE(home()->goPattern->activeSelf());

  profile->SetMusicStarCrownCount("song_c", 3);
  home()->Init(songA(), false);
  frames(1);
  EXPECT_TRUE(home()->goPattern->activeSelf());
  EXPECT_EQ(home()->patternUIToggleRoot->GetSelectIndex(), 0);
  // Preselecting toggle 0 while the screen is shown must not act like a tap, or a "Normal" call
  // would be recorded here.
  EXPECT_TRUE(session->calls.empty());

  home()->patternUIToggleRoot->SelectToggle(1);
  EXPECT_EQ(profile->GamePattern, 1);
  EXPECT_EQ(session->calls, (std::vector<std::string>{"Endless"}));
  home()->patternUIToggleRoot->SelectToggle(0);
  EXPECT_EQ(profile->GamePattern, 0);
  EXPECT_EQ(session->calls.back(), "Normal");
}

// Nine stars are split into three tiers of three, and only the tier being filled is visible. For a
// value above zero the tier is (value - 1) / 3: 3 stays in tier 0 with stars 0 to 2, while 4 moves
// to tier 1 and lights star 3 alone. Zero shows tier 0 with nothing lit.
TEST_F(HomeScreenTest, EndlessStarsShowOneTierWithItsOwnStars) {
  struct Case {
    int value;
    int tier;
    std::vector<int> lit;
  };
  const Case cases[] = {{0, 0, {}}, {3, 0, {0, 1, 2}}, {4, 1, {3}}, {9, 2, {6, 7, 8}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    home()->ShowEndlessStars(c.value);
    for (int t = 0; t < 3; ++t) EXPECT_EQ(home()->allEndlessList[t]->activeSelf(), t == c.tier) << "tier " << t;
    // Gathers the lit indices over all nine stars, so a star left on in a hidden tier fails the
    // comparison as well.
    std::vector<int> lit;
    for (int i = 0; i < 9; ++i)
      if (home()->allEndlessStar[i]->activeSelf()) lit.push_back(i);
    EXPECT_EQ(lit, c.lit);
  }
}

TEST_F(HomeScreenTest, ShowDrawsTheSongRecords) {
  profile->SetNormalPatternStar("song_b", 2);
  profile->SetMaxScore("song_b", 5120);
  profile->SetPlayLevelNumber(7);
  // The argument to at() is the table key, not a position; key 2 is the row for song_b, whose
  // records were stored above.
  home()->Init(DataCfg::datatable_levels.at(2), false);
  EXPECT_EQ(home()->musicNameText->text, "Song 2");
  EXPECT_EQ(home()->maxText->text, "5120");
  EXPECT_EQ(home()->lvText->text, "Lv.7");
  // Two stars light indices 0 and 1, so index 1 is the last one on and index 2 the first one off.
  EXPECT_TRUE(home()->allNormalStar[1]->activeSelf());
  EXPECT_FALSE(home()->allNormalStar[2]->activeSelf());
  EXPECT_TRUE(home()->goDifficultyHard->activeSelf());
  EXPECT_FALSE(home()->goDifficultyNormal->activeSelf());
  EXPECT_FALSE(home()->goScoreText->activeSelf());  // no endless score yet
  EXPECT_EQ(profile->GetPlayLevel("song_b"), 1);
  EXPECT_TRUE(tokens()->node()->activeSelf());
  // The song list and the login reward are wired; screens that land later keep their buttons hidden.
  EXPECT_TRUE(home()->musicButton->node()->activeSelf());
  EXPECT_TRUE(home()->loginRewardButton->node()->activeSelf());
}

TEST_F(HomeScreenTest, TrialCountdownTextsAndItsEnd) {
  EXPECT_EQ(InternalStartPlayUIPanel::TrialText(61), "00:01:01");
  EXPECT_EQ(InternalStartPlayUIPanel::TrialText(9), "00:00:09");
  EXPECT_EQ(InternalStartPlayUIPanel::TrialText(600), "00:10:00");

  // The countdown resumes from the wall clock one frame after the screen shows.
  ProfileTuning t = *profile;
  t.onTrialTime = 2;  // minutes
  profile->ApplyTuning(t);
  profile->SetNewRoleOnTrialData(1);
  clock.set({2026, 3, 5, 11, 58, 59, 0});
  // The start stamp has to be taken before the clock moves on. Of the 2 × 60 = 120 s allowed, the
  // 61 s between the two clock settings are then used up.
  profile->SetNewRoleOnTrialTimeData(stamp::DayAndTime(clock.now()));
  clock.set({2026, 3, 5, 12, 0, 0, 0});  // 61 s used, 59 left
  home()->Init(songA(), false);
  EXPECT_FALSE(home()->goTrialRole->activeSelf());
  frames(2);
  EXPECT_TRUE(home()->goTrialRole->activeSelf());
  EXPECT_EQ(home()->goTrialRoleText->text, "00:00:59");

  std::string rolesText;
  bool rolesHidden = false;
  // The fixture's plugs come off first so that the countdown's text and its hide call land in the
  // locals above. Those are declared before the new plugs and so outlive them.
  wiring->Unplug(MenuPorts::setRoleTrialText);
  wiring->Unplug(MenuPorts::hideRoleTrialText);
  PortPlug trialText = MenuPorts::setRoleTrialText.plug([&](const std::string& t) { rolesText = t; });
  PortPlug trialHidden = MenuPorts::hideRoleTrialText.plug([&] { rolesHidden = true; });
  // Restarts the countdown with 2 seconds in place of the 59 left over.
  home()->SetUpdateRoleTrialTime(2);
  // Slightly more than one second, so exactly one tick falls inside each wait: 2 goes to 1 here,
  // and the second wait brings it to the end.
  seconds(1.05f);
  EXPECT_EQ(rolesText, "00:00:01");
  EXPECT_EQ(home()->trialNumber, 1);
  EXPECT_EQ(home()->goTrialRoleText->text, "00:00:01");
  seconds(1.05f);
  EXPECT_FALSE(home()->isStartTimer);
  EXPECT_FALSE(home()->goTrialRole->activeSelf());
  // The stored trial state moves from 1, running, to 2 once the countdown ends.
  EXPECT_EQ(profile->NewRoleOnTrialData(), 2);
  EXPECT_TRUE(rolesHidden);
}

TEST_F(HomeScreenTest, ExtraHealthVideoGrantsOneHealthOrReplaysItsTip) {
  // The load result is queued before the adverts start, so that one is ready when the button is
  // clicked.
  adSdk.rewarded.queued = {true};
  startAds();
  ASSERT_TRUE(adSdk.rewarded.ready);
  home()->Init(songA(), false);
  home()->playVideoButton->node()->setActive(true);
  home()->PlayVideoButtonClick();
  ASSERT_TRUE(adSdk.display(AdFormat::Rewarded));
  ASSERT_TRUE(adSdk.reward());
  adSdk.hide(AdFormat::Rewarded);
  EXPECT_EQ(session->hp, 2);
  EXPECT_EQ(hud->energy, 2);
  EXPECT_TRUE(hud->isEnergy);
  EXPECT_FALSE(home()->playVideoButton->interactable);

  // No advert ready: nothing granted, the offer's tip plays again.
  adSdk.rewarded.ready = false;
  // The count is taken before both calls below, so the tip may play only once across the two of
  // them.
  const int shown = home()->goNewTap->timesShown();
  home()->ShowAddHpTips();
  home()->GoAdButtonClick();
  EXPECT_EQ(session->hp, 2);
  EXPECT_EQ(home()->goNewTap->timesShown(), shown + 1);
  EXPECT_TRUE(home()->goAd->activeSelf());
}

// The unlock is stored as soon as the flight starts, but the badge lights only on landing. The
// checks at 1.4 s and 1.6 s bracket that moment.
TEST_F(HomeScreenTest, RedPointFlightLandsOnItsButtonAndLightsTheBadge) {
  home()->Init(songA(), false);
  home()->HideRedPoint(2);
  home()->RoleAnimator();
  EXPECT_EQ(profile->RoleUnlockRedPoint(), 1);
  EXPECT_TRUE(home()->roleCD->activeSelf());
  Time::setTimeScale(0);  // a paused level does not hold the flight back
  seconds(1.4f);
  EXPECT_TRUE(home()->roleCD->activeSelf());
  EXPECT_FALSE(home()->goShopRedPoint->activeSelf());
  seconds(0.2f);
  EXPECT_FALSE(home()->roleCD->activeSelf());
  EXPECT_TRUE(home()->goShopRedPoint->activeSelf());
  // The time scale is global, so it is put back for whatever runs next.
  Time::setTimeScale(1);
}

// Escape closes only the settings on top and leaves the home screen up, after which Space works as
// the play button.
TEST_F(HomeScreenTest, KeyboardSpacePlaysAndEscapeClosesTheSettingsAboveIt) {
  home()->Init(songA(), false);
  seconds(0.6f);
  home()->SetButtonClick();
  ASSERT_TRUE(settings()->node()->activeSelf());
  pressKey(Key::Escape);
  EXPECT_FALSE(settings()->node()->activeSelf());
  EXPECT_TRUE(home()->node()->activeSelf());
  pressKey(Key::Space);
  EXPECT_EQ(session->count("StartRun"), 1);
}

}  // namespace
}  // namespace rb::test

namespace rb::test {
namespace {

// A catalogue whose icon loads the test finishes by hand.
class ScriptedCatalogue final : public AssetCatalogue {
 public:
  std::map<std::string, int64_t> sizes;  // keys it knows, with their download size
  // Requests in the order they came, each with its still pending operation. Entries are never
  // removed, so an index stays valid, and asking again for the same key adds a new entry.
  std::vector<std::pair<std::string, std::shared_ptr<detail::AssetOp<std::shared_ptr<Sprite>>>>> sprites;

  AssetHandle<bool> initialize() override { return done<bool>("init", true); }
  AssetHandle<CatalogueIds> checkForCatalogUpdates() override { return done<CatalogueIds>("check", {}); }
  AssetHandle<CatalogueIds> updateCatalogs(const CatalogueIds&) override { return done<CatalogueIds>("update", {}); }
  AssetHandle<CatalogueIds> keepCatalogsForNextStart(const CatalogueIds&) override {
    return done<CatalogueIds>("keep", {});
  }
  // A key missing from sizes fails, while a known key with size 0 succeeds.
  AssetHandle<int64_t> getDownloadSize(const std::string& key) override {
    auto h = makeHandle<int64_t>(key);
    auto it = sizes.find(key);
    if (it == sizes.end())
      fail(opOf(h), AssetFailure{.message = "unknown key"});
    else
      succeed(opOf(h), it->second);
    return h;
  }
  AssetHandle<TextAsset> loadText(const std::string& key) override { return failed<TextAsset>(key); }
  AssetHandle<std::shared_ptr<const BeatTrack>> loadBeatTrack(const std::string& key) override {
    return failed<std::shared_ptr<const BeatTrack>>(key);
  }
  // Leaves the handle pending: the operation is recorded and completes only when the test calls
  // finish with its index.
  AssetHandle<std::shared_ptr<Sprite>> loadSprite(const std::string& key) override {
    auto h = makeHandle<std::shared_ptr<Sprite>>(key);
    sprites.emplace_back(key, opOf(h));
    return h;
  }
  AssetHandle<AudioClipPtr> loadAudio(const std::string& key) override { return failed<AudioClipPtr>(key); }

  // The index must belong to a request already made, as it is not checked. On success the sprite
  // is named after its key, which lets a test tell which load reached the image.
  void finish(size_t i, bool ok) {
    auto& [key, op] = sprites[i];
    if (ok) {
      auto s = std::make_shared<Sprite>();
      s->name = key;
      succeed(op, s);
    } else {
      fail(op, AssetFailure{.message = "broken icon"});
    }
  }

 private:
  // Completes the operation before returning, so the caller receives a handle that has already
  // finished. The failing helper below works the same way.
  template <typename T>
  AssetHandle<T> done(const std::string& key, T v) {
    auto h = makeHandle<T>(key);
    succeed(opOf(h), std::move(v));
    return h;
  }
  template <typename T>
  AssetHandle<T> failed(const std::string& key) {
    auto h = makeHandle<T>(key);
    fail(opOf(h), AssetFailure{.message = "not here"});
    return h;
  }
};

class HomeExtrasTest : public MenusFixture {};

TEST_F(HomeExtrasTest, IconLoaderSetsTheSpriteKeepsOneHandleAndReleasesIt) {
  ScriptedCatalogue catalogue;
  catalogue.attachTo(*engine);
  const std::string key = AssetUtility::GetMusicIconPath("icon_a");
  // Makes the key known to the catalogue, with nothing to download.
  catalogue.sizes[key] = 0;
  Image* image = home()->activitesMusicHead;
  auto before = std::make_shared<Sprite>();
  image->sprite = before;

  home()->IconImage("icon_a", image);
  frames(2);
  ASSERT_EQ(catalogue.sprites.size(), 1u);
  catalogue.finish(0, false);  // a failed load keeps the old picture
  frames(1);
  EXPECT_EQ(image->sprite, before);
  EXPECT_TRUE(home()->allIconHandler.empty());

  // Both requests are made before either finishes, so both reach the catalogue. They become
  // entries 1 and 2, since the failed load keeps entry 0.
  home()->IconImage("icon_a", image);
  home()->IconImage("icon_a", image);
  frames(2);
  ASSERT_EQ(catalogue.sprites.size(), 3u);
  catalogue.finish(1, true);
  catalogue.finish(2, true);
  frames(1);
  ASSERT_TRUE(image->sprite);
  EXPECT_EQ(image->sprite->name, key);
  EXPECT_EQ(home()->allIconHandler.size(), 1u);
  EXPECT_EQ(catalogue.openHandles(), 1);  // the second copy is let go

  // Released by icon name, not by the full path used as the catalogue key.
  home()->ReleaseLoadIcon("icon_a");
  EXPECT_TRUE(home()->allIconHandler.empty());
  EXPECT_EQ(catalogue.openHandles(), 0);
  // Names that would leave the icon folder are never asked for.
  home()->IconImage("../secret", image);
  frames(2);
  EXPECT_EQ(catalogue.sprites.size(), 3u);
}

TEST_F(HomeExtrasTest, ActivitySongUnlockedByVideoLoadsIt) {
  datatable_level party = songRow(10001, "party");
  party.headSprite = "icon_party";
  DataCfg::datatable_levels[party.id] = party;
  // Runs after the row is added, so the profile is set up with the new song already in the table.
  profile->InitData();
  adSdk.rewarded.queued = {true};
  startAds();

  home()->Init(songA(), false);
  ASSERT_TRUE(home()->activitesButton->node()->activeSelf());
  EXPECT_EQ(home()->activitesMusicName->text, party.musicName);
  EXPECT_EQ(home()->imageName, "icon_party");
  EXPECT_TRUE(home()->goMusicRedPoint->activeSelf());  // an activity song counts as news

  home()->activitesButton->press();
  ASSERT_TRUE(adSdk.display(AdFormat::Rewarded));
  // The reward alone unlocks the song, makes it the current one and moves to the next level; the
  // advert is not hidden before these checks.
  ASSERT_TRUE(adSdk.reward());
  EXPECT_EQ(profile->GetMusicUnlock("party"), 1);
  EXPECT_EQ(profile->MusicUnlockRedPoint(), 1);
  EXPECT_EQ(profile->PlayerPlayMusicID(), "party");
  EXPECT_EQ(session->count("GoNextLevel"), 1);

  // Unlocked, it is no longer offered.
  home()->Init(songA(), false);
  EXPECT_FALSE(home()->activitesButton->node()->activeSelf());
}

TEST_F(HomeExtrasTest, ActivitySongWithoutAVideoStaysLockedAndReplaysItsTip) {
  datatable_level party = songRow(10001, "party");
  DataCfg::datatable_levels[party.id] = party;
  profile->InitData();
  startAds();
  // Set after startAds so that starting the adverts cannot turn it back on.
  adSdk.rewarded.ready = false;

  home()->Init(songA(), false);
  ASSERT_TRUE(home()->activitesButton->node()->activeSelf());
  const int shown = home()->goActivitesTips->timesShown();
  home()->activitesButton->press();
  EXPECT_EQ(home()->goActivitesTips->timesShown(), shown + 1);
  EXPECT_EQ(profile->GetMusicUnlock("party"), 0);
  EXPECT_EQ(profile->PlayerPlayMusicID(), "song_a");
  EXPECT_EQ(session->count("GoNextLevel"), 0);
}

TEST_F(HomeExtrasTest, ChallengeButtonFollowsTheDayAndTheStarsAndShowUIIgnoresTheDay) {
  profile->SetChallengeLevelMusicStar(9);
  // With nine stars and today's day stored, Init hides the button. Only the stored day falling
  // behind the clock brings it back below.
  profile->SetChallengeLevelTimeUpdate(stamp::Day(clock.now()));
  home()->Init(songA(), false);
  EXPECT_FALSE(home()->challengeLevelButton->node()->activeSelf());

  clock.set({2026, 3, 6, 9, 0, 0, 0});  // the challenge day rolled over
  home()->Init(songA(), false);
  EXPECT_TRUE(home()->challengeLevelButton->node()->activeSelf());
  // Nothing but this hide and show happens in between, so the button goes away because ShowUI
  // judges by the stars alone.
  home()->HideUI();
  home()->ShowUI();
  EXPECT_FALSE(home()->challengeLevelButton->node()->activeSelf());
}

// ShowUI has to remember that the revive form is up: it restores the tap hint but leaves the start
// group, settings and mode switch hidden, as InitDeath had them.
TEST_F(HomeExtrasTest, ClosingRolesOverTheRevivedFormShowsOnlyTheTapHint) {
  home()->InitDeath(songA(), GameData{}, true);
  home()->HideUI();
  EXPECT_FALSE(home()->goAnimator->activeSelf());
  home()->ShowUI();
  EXPECT_TRUE(home()->goAnimator->activeSelf());
  EXPECT_FALSE(home()->goStart->activeSelf());
  EXPECT_FALSE(home()->setButton->node()->activeSelf());
  EXPECT_FALSE(home()->goPattern->activeSelf());
}

}  // namespace
}  // namespace rb::test

namespace rb::test {
namespace {

// The menus drive the level's own HUD.
class HomeWithLevelHudTest : public MenusFixture {
 protected:
  // The base set-up runs first, so hud is read only after the fixture has prepared it.
  void SetUp() override {
    MenusFixture::SetUp();
    levelHud = hud;
  }
  InternalUIController* levelHud = nullptr;
};

TEST_F(HomeWithLevelHudTest, HomeStopsAndStartsTheHudTimerAndExtraLifeSetsItsEnergy) {
  ASSERT_NE(levelHud, nullptr);
  // Cleared first so that the check after Init proves the home screen stopped the timer.
  levelHud->isStop = false;
  home()->Init(songA(), false);
  EXPECT_TRUE(levelHud->isStop);
  // Grants the extra life directly, without going through an advert.
  home()->PlayVideoRewards();
  EXPECT_EQ(levelHud->energy, 2);
  EXPECT_TRUE(levelHud->isEnergy);
  seconds(0.6f);
  home()->playButton->press();
  EXPECT_FALSE(levelHud->isStop);
  EXPECT_EQ(session->count("StartRun"), 1);
}

}  // namespace
}  // namespace rb::test
