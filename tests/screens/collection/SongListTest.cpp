// The song list screen and its rows, over the real UI root and wiring: the tab lists, opening
// and closing, every row action and what the profile keeps of it, the preview player and the
// fallbacks for icons and clips that do not load.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "screens/collection/SongListData.h"
#include "screens/collection/SongListFixture.h"
#include "screens/collection/SongWave.h"
#include "ui/kit/Widgets.h"

namespace rb::test {
namespace {

using SongListTest = SongListFixture;
using Ids = std::vector<std::string>;

// Each tab's rows in order: special songs only once owned and always first, disabled songs
// only in the recommended tab, and a tab number outside the bar keeps the list on show.
TEST_F(SongListTest, EachTabListsItsSongsInOrder) {
  open();
  struct Case {
    int tab;
    Ids rows;
  };
  const Case cases[] = {
      {0, {"special_g", "free_a", "free_b", "video_c", "gold_d", "off_e"}},
      {1, {"gold_d", "event_h"}},
      {2, {"special_g", "free_b"}},
      {3, {"video_c", "free_a", "gold_d"}},
      {4, {"free_b", "gold_d"}},
      {5, {"special_g", "video_c"}},
      {7, {"special_g", "video_c"}},  // unknown: the new tab stays
  };
  for (const Case& c : cases) {
    list()->UIToggleRootDataUpdate(c.tab);
    EXPECT_EQ(ids(), c.rows) << "tab " << c.tab;
  }
  // Special rows are the settlement kind, the ordinary ones of the new tab the home kind.
  const auto& rows = list()->multipleCellTypes->data();
  EXPECT_EQ(rows[0].initMusicItemType, InitMusicItemType::Settlement);
  EXPECT_EQ(rows[1].initMusicItemType, InitMusicItemType::Home);
  // A song free to play is written unlocked the first time a list holds it.
  EXPECT_EQ(profile->GetMusicUnlock("free_a"), 1);
  EXPECT_EQ(profile->GetMusicUnlock("video_c"), 0);

  // Owning the second special song puts it ahead of the ordinary ones at the next opening.
  profile->SetMusicUnlock("special_f", 1);
  list()->HideButtonClick(true);
  open();
  list()->UIToggleRootDataUpdate(4);
  EXPECT_EQ(ids(), (Ids{"special_f", "free_b", "gold_d"}));
}

TEST_F(SongListTest, OnlyTheGoldOrVideoSongsCarryAPriceAndAlwaysInGold) {
  GameCacheData& p = *profile;
  for (const SongSpec& s : kSongs) {
    const RowData r = songlist::MainRowData(DataCfg::datatable_levels.at(s.id), p);
    const bool priced = s.unlock == MusicUnlockType::GoldOrAdvertising;
    EXPECT_EQ(r.tokenNumber, priced ? s.gold : 0) << s.path;
    EXPECT_EQ(r.isGold, priced) << s.path;
  }
}

// Each opening starts on the first tab, rebuilt; a row is a recycled "[Row] " view; the red dot
// of the activity tab shows while an activity song is on offer.
TEST_F(SongListTest, OpeningStartsOnTheFirstTabWithTheActivityDot) {
  open();
  ASSERT_TRUE(list());
  EXPECT_TRUE(list()->node()->activeSelf());
  EXPECT_EQ(list()->node()->name(), "NewMusicListUIPanel");
  selectTab(3);
  EXPECT_EQ(list()->UIToggleIndex(), 3);
  EXPECT_EQ(ids(), (Ids{"video_c", "free_a", "gold_d"}));
  list()->HideButtonClick(true);
  EXPECT_FALSE(list()->node()->activeSelf());
  open();
  EXPECT_EQ(list()->UIToggleIndex(), 0);
  EXPECT_EQ(ids().front(), "special_g");
  CellViewRow* first = row("special_g");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->node()->name(), "[Row] ");
  EXPECT_TRUE(shown(list()->goRedPoint)) << "the activity song is on offer";
}

// Without an activity song, opening clears the song-list red point here and on the home
// screen; with one, the home's badge and the stored flag are left alone.
TEST_F(SongListTest, OpeningWithoutAnActivitySongClearsTheRedPoints) {
  for (bool activity : {true, false}) {
    SCOPED_TRACE(activity ? "activity song on offer" : "no activity song");
    if (!activity) profile->SetMusicUnlock("event_h", 1);
    profile->SetMusicUnlockRedPoint(1);
    home()->Init(songA(), false);
    ASSERT_TRUE(shown(home()->goMusicRedPoint));
    MenuPorts::openSongList();
    frames(1);
    EXPECT_EQ(shown(list()->goRedPoint), activity);
    EXPECT_EQ(profile->MusicUnlockRedPoint(), activity ? 1 : 0);
    EXPECT_EQ(home()->goMusicRedPoint->activeSelf(), activity);
    list()->HideButtonClick(true);
  }
}

TEST_F(SongListTest, RowsShowTheirLockPriceLabelsAndBackground) {
  open();
  CellViewRow* gold = row("gold_d");
  CellViewRow* video = row("video_c");
  CellViewRow* free = row("free_a");
  CellViewRow* special = row("special_g");
  ASSERT_TRUE(gold && video && free && special);
  EXPECT_TRUE(shown(free->goUnlock) && !shown(free->goLcok));
  EXPECT_TRUE(shown(gold->goLcok) && !shown(gold->goUnlock));
  EXPECT_TRUE(shown(gold->tokenUnlockButton) && !shown(gold->videoUnlockButton));
  EXPECT_EQ(gold->tokenText->text, "500");
  EXPECT_EQ(gold->tokenIcon->text, kit::glyph(kit::Icon::Coin));
  EXPECT_TRUE(shown(video->videoUnlockButton) && !shown(video->tokenUnlockButton));
  EXPECT_TRUE(shown(gold->goLabelType[1]) && !shown(gold->goLabelType[0])) << "hot";
  EXPECT_TRUE(shown(video->goLabelType[0])) << "new";
  EXPECT_TRUE(shown(special->goNewBG) && !shown(special->goBG));
  EXPECT_TRUE(shown(gold->goBG) && !shown(gold->goActivitesBg));
  // On the activity tab a priced ordinary song takes the activity background.
  selectTab(1);
  gold = row("gold_d");
  ASSERT_TRUE(gold);
  EXPECT_TRUE(shown(gold->goActivitesBg) && !shown(gold->goBG));
  EXPECT_TRUE(shown(row("event_h")->goActivitesBg));
  // Locked rows report the unlock offer once per home-screen showing.
  int offers = 0;
  for (const Record* e : analytics.events("Ads_Show"))
    offers += std::get<std::string>(*e->props.find("AdsType")) == "AdUnlockLevel1";
  EXPECT_EQ(offers, 1);
}

TEST_F(SongListTest, StarBadgesFollowTheStarCount) {
  open();
  CellViewRow* r = row("free_a");
  ASSERT_TRUE(r);
  struct Case {
    int stars, badge, marks;
  };
  for (const Case& c :
       {Case{0, 0, 0}, Case{1, 0, 1}, Case{3, 0, 3}, Case{4, 1, 1}, Case{8, 2, 2}, Case{9, 2, 3}, Case{12, 0, 0}}) {
    r->StarShow(c.stars);
    for (int b = 0; b < 3; ++b) EXPECT_EQ(r->goStarCrownTrophyList[b]->activeSelf(), b == c.badge) << c.stars;
    for (int m = 0; m < 9; ++m)
      EXPECT_EQ(r->goStarList[m]->activeSelf(), m / 3 == c.badge && m % 3 < c.marks) << c.stars << " mark " << m;
  }
}

// Gold unlocks: exactly the price unlocks and starts the song leaving 0 gold (the bar counts
// down); one short shows the tip, opens the gold offer and leaves the song locked.
TEST_F(SongListTest, GoldUnlockAtExactlyThePriceAndOneShort) {
  for (int have : {500, 499}) {
    SCOPED_TRACE(have);
    profile->SetMusicUnlock("gold_d", 0);
    profile->PlayerGoldUpdate(IncreaseOrDecrease::Decrease, profile->PlayerGold());
    profile->PlayerGoldUpdate(IncreaseOrDecrease::Increase, have);
    tokens()->CurrencyData();
    open();
    CellViewRow* r = row("gold_d");
    ASSERT_TRUE(r);
    session->calls.clear();
    analytics.clear();
    r->tokenUnlockButton->onClick();
    const bool enough = have == 500;
    EXPECT_EQ(profile->GetMusicUnlock("gold_d"), enough ? 1 : 0);
    EXPECT_EQ(profile->PlayerGold(), enough ? 0 : have);
    EXPECT_EQ(session->count("GoNextLevel"), enough ? 1 : 0);
    EXPECT_EQ(list()->node()->activeSelf(), !enough);
    EXPECT_EQ(gold()->node()->activeSelf(), !enough) << "the gold offer";
    if (enough) {
      EXPECT_EQ(profile->PlayerPlayMusicID(), "gold_d");
      EXPECT_EQ(profile->SpecialNextMusicID(), "free_a");
      ASSERT_TRUE(analytics.last("Unclock_Suc"));
      ASSERT_TRUE(analytics.last("Coins_Use"));
      seconds(0.5f);
      EXPECT_EQ(tokens()->coinsText->text, "0");
    } else {
      EXPECT_TRUE(shown(r->goGoldTips));
      EXPECT_TRUE(shown(r->goLcok));
      ASSERT_TRUE(analytics.last("Unclock_Fail"));
      gold()->Hide();
      list()->HideButtonClick(true);
    }
  }
}

TEST_F(SongListTest, DiamondUnlockSpendsDiamondsOrReportsTheShortfall) {
  open();
  CellViewRow* r = row("video_c");
  ASSERT_TRUE(r);
  r->TokenUnlockButtonClick(false, 30);
  EXPECT_EQ(profile->GetMusicUnlock("video_c"), 0);
  EXPECT_TRUE(analytics.last("Unclock_Fail"));
  EXPECT_FALSE(gold()->node()->activeSelf()) << "no gold offer for diamonds";
  profile->PlayerDiamondUpdate(IncreaseOrDecrease::Increase, 40);
  r->TokenUnlockButtonClick(false, 30);
  EXPECT_EQ(profile->PlayerDiamond(), 10);
  EXPECT_EQ(profile->GetMusicUnlock("video_c"), 1);
  EXPECT_EQ(session->count("GoNextLevel"), 1);
}

// A video unlock through the real ad service: the reward unlocks and starts the song; no
// video shows the tip and leaves the song locked.
TEST_F(SongListTest, VideoUnlockGrantsOnRewardAndReplaysTheTipWithoutAVideo) {
  adSdk.rewarded.queued = {true};
  startAds();
  ASSERT_TRUE(adSdk.rewarded.ready);
  open();
  CellViewRow* r = row("video_c");
  ASSERT_TRUE(r);
  const bool ready = adSdk.rewarded.ready;
  adSdk.rewarded.ready = false;
  r->videoUnlockButton->onClick();
  EXPECT_TRUE(shown(r->goTips));
  EXPECT_EQ(profile->GetMusicUnlock("video_c"), 0);

  adSdk.rewarded.ready = ready;
  r->videoUnlockButton->onClick();
  ASSERT_TRUE(adSdk.display(AdFormat::Rewarded));
  ASSERT_TRUE(adSdk.reward());
  adSdk.hide(AdFormat::Rewarded);
  frames(2);
  EXPECT_EQ(profile->GetMusicUnlock("video_c"), 1);
  EXPECT_EQ(profile->PlayerPlayMusicID(), "video_c");
  EXPECT_EQ(session->count("GoNextLevel"), 1);
}

TEST_F(SongListTest, FavouriteTogglesAndIsKeptInTheProfile) {
  open();
  CellViewRow* r = row("free_b");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->collectionMark->color.a, 1.f);
  r->collectionButton->onClick();
  EXPECT_EQ(r->collectionMark->color.a, 0.f);
  {
    GameCacheData again(store);  // what the next launch reads
    EXPECT_EQ(again.GetMusicCollectionItem("free_b"), 1);
  }
  EXPECT_EQ(songlist::InitDataCollection(*profile).size(), 1u);
  r->collectionButton->onClick();
  EXPECT_EQ(r->collectionMark->color.a, 1.f);
  GameCacheData again(store);
  EXPECT_EQ(again.GetMusicCollectionItem("free_b"), 0);
}

TEST_F(SongListTest, PlayStartsTheSongAndClosesTheList) {
  open();
  CellViewRow* r = row("free_b");
  ASSERT_TRUE(r);
  r->playButton->onClick();
  EXPECT_FALSE(list()->node()->activeSelf());
  EXPECT_EQ(profile->PlayerPlayMusicID(), "free_b");
  EXPECT_EQ(session->count("GoNextLevel"), 1);
  const Record* in = analytics.last("Level_In");
  ASSERT_TRUE(in);
  EXPECT_EQ(std::get<std::string>(*in->props.find("InType")), "home_select");
}

// The list is driven by the keyboard: Down selects the next row, Enter plays it (or offers its
// unlock), Escape closes the screen.
TEST_F(SongListTest, KeysMoveTheSelectionPlayAndClose) {
  open();
  pressKey(Key::Down);
  pressKey(Key::Down);
  const int selected = list()->multipleCellTypes->scroller->selectedIndex();
  ASSERT_GE(selected, 0);
  const std::string id = ids()[static_cast<size_t>(selected)];
  ASSERT_EQ(profile->GetMusicUnlock(id), 1) << id;
  pressKey(Key::Enter);
  EXPECT_EQ(profile->PlayerPlayMusicID(), id);
  EXPECT_EQ(session->count("GoNextLevel"), 1);

  open();
  pressKey(Key::Escape);
  EXPECT_FALSE(list()->node()->activeSelf());
}

// Previews: the clip loops through the panel's own player; the same song tapped again does not
// restart it; of two previews started quickly only the second plays; with the sound off the
// preview plays at volume 0; closing the screen stops it.
TEST_F(SongListTest, PreviewPlaysLoopsAndTheNewerOneWins) {
  open();
  CellViewRow* a = row("free_a");
  CellViewRow* b = row("free_b");
  ASSERT_TRUE(a && b);
  a->musicPlayButton->onClick();
  EXPECT_TRUE(shown(a->goPlayAnimator));
  b->musicPlayButton->onClick();  // while the first is still asking for its size
  frames(1);
  const std::string keyA = AssetUtility::GetMusicClipPath("free_a"), keyB = AssetUtility::GetMusicClipPath("free_b");
  catalogue->finishClip(keyB, true);
  catalogue->finishClip(keyA, true);  // late: it was asked for first
  frames(2);
  EXPECT_EQ(list()->PlayingClipName(), "free_b");
  EXPECT_TRUE(list()->mainAudioSource.isPlaying());
  EXPECT_TRUE(list()->mainAudioSource.loop());
  EXPECT_EQ(list()->mainAudioSource.volume(), 1.f);
  EXPECT_EQ(profile->selectedMusicItmeID, "free_b");
  EXPECT_TRUE(shown(b->goSelect) && !shown(a->goSelect));
  EXPECT_FALSE(shown(b->goPlayAnimator));
  EXPECT_EQ(list()->soundWaveUI->node()->parent(), b->playImage) << "the spectrum shows over the previewed row";

  const double at = list()->mainAudioSource.time();
  b->MusicPlayButtonClick();
  frames(1);
  catalogue->finishClip(keyB, true);
  frames(2);
  EXPECT_GE(list()->mainAudioSource.time(), at) << "not restarted";

  list()->HideButtonClick(true);
  EXPECT_EQ(list()->PlayingClipName(), "");
  EXPECT_EQ(profile->selectedMusicItmeID, "");
  EXPECT_FALSE(list()->soundWaveUI->node()->activeSelf());

  profile->SetSetVoice(1);  // sound off
  open();
  row("free_a")->musicPlayButton->onClick();
  frames(1);
  catalogue->finishClip(keyA, true);
  frames(2);
  EXPECT_EQ(list()->PlayingClipName(), "free_a");
  EXPECT_EQ(list()->mainAudioSource.volume(), 0.f);
}

// A damaged icon or preview: the default icon stays, the row still plays its song, the failure
// is logged (and sent to analytics when a download was needed), and nothing plays.
TEST_F(SongListTest, DamagedIconAndPreviewFallBackAndTheRowStaysUsable) {
  const std::string clip = AssetUtility::GetMusicClipPath("free_b");
  catalogue->sizes[clip] = 2048;  // to be downloaded
  open();
  frames(1);
  EXPECT_EQ(catalogue->finishSprites(AssetUtility::GetMusicIconPath("icon_free_a"), true), 1);
  EXPECT_EQ(catalogue->finishSprites(AssetUtility::GetMusicIconPath("icon_free_b"), false), 1);
  frames(2);
  CellViewRow* good = row("free_a");
  CellViewRow* bad = row("free_b");
  ASSERT_TRUE(good && bad);
  EXPECT_FALSE(shown(good->defaultIcon));
  EXPECT_TRUE(good->iconImage->sprite);
  EXPECT_TRUE(shown(bad->defaultIcon));
  EXPECT_FALSE(bad->iconImage->sprite);

  bad->musicPlayButton->onClick();
  frames(1);
  ASSERT_TRUE(catalogue->finishClip(clip, false));
  frames(2);
  EXPECT_EQ(list()->PlayingClipName(), "");
  EXPECT_FALSE(list()->mainAudioSource.isPlaying());
  const auto updates = analytics.events("Resource_Update");
  ASSERT_EQ(updates.size(), 2u) << "start and failure";
  EXPECT_EQ(std::get<int>(*updates[1]->props.find("State")), 3);

  bad->playButton->onClick();
  EXPECT_EQ(profile->PlayerPlayMusicID(), "free_b");
}

// A row rebound to a locked song that has neither a price nor a video (a gold-only song of the
// table without a price) offers nothing, whatever the song it showed before offered.
TEST_F(SongListTest, ARecycledRowKeepsNoOfferOfTheSongItShowedBefore) {
  open();
  CellViewRow* r = row("gold_d");
  ASSERT_TRUE(r);
  ASSERT_TRUE(shown(r->tokenUnlockButton));
  RowData plain = r->_rowData;
  plain.id = "gold_only";
  plain.musicUnlockType = MusicUnlockType::Gold;
  plain.isGold = false;
  plain.tokenNumber = 0;
  plain.ad = 0;
  r->SetData(plain, r->index);
  EXPECT_TRUE(shown(r->goLcok));
  EXPECT_FALSE(shown(r->tokenUnlockButton));
  EXPECT_FALSE(shown(r->videoUnlockButton));
}

// The player's imported songs stay out of the six catalogue tabs, whatever their ids and fields
// would pass there (an id past 900 reads as special, past 10000 as an activity); the "Mine" tab
// lists them, newest first, and is on the bar only while there is one. Their rows are
// unlocked, on the ordinary background, and carry the remove button the catalogue rows lack.
TEST_F(SongListTest, ImportedSongsListOnlyInTheirOwnTabNewestFirst) {
  open();
  EXPECT_FALSE(shown(list()->uIToggleRootMusicList->node()->find("Toggle6"))) << "no library song yet";
  list()->HideButtonClick(true);
  for (int k = 0; k < 2; ++k) {
    datatable_level r = songRow(kLibraryFirstId + k, k == 0 ? "lib_old" : "lib_new");
    r.group = 100;
    r.labelType = 0;
    r.musicType = 0;
    r.musicUnlockType = static_cast<int>(MusicUnlockType::None);
    DataCfg::datatable_levels[r.id] = r;
    profile->SetMusicUnlock(r.musicPath, 1);  // played before: "owned" as a special song would be
  }
  profile->InitData();
  open();
  for (int tab = 0; tab < 6; ++tab) {
    list()->UIToggleRootDataUpdate(tab);
    for (const std::string& id : ids()) EXPECT_FALSE(id.starts_with("lib_")) << "tab " << tab << ": " << id;
  }
  EXPECT_TRUE(shown(list()->uIToggleRootMusicList->node()->find("Toggle6")));
  selectTab(6);
  EXPECT_EQ(ids(), (Ids{"lib_new", "lib_old"}));
  CellViewRow* r = row("lib_new");
  ASSERT_TRUE(r);
  EXPECT_TRUE(shown(r->playButton));
  EXPECT_TRUE(shown(r->removeButton));
  EXPECT_TRUE(shown(r->goBG));
  EXPECT_FALSE(shown(r->goActivitesBg));
  EXPECT_FALSE(shown(r->goNewBG));
  selectTab(0);
  ASSERT_TRUE(row("free_a"));
  EXPECT_FALSE(shown(row("free_a")->removeButton));
}

// A song whose files failed to load for good this session is not offered.
TEST_F(SongListTest, ASongSetAsideIsNotOffered) {
  profile->SetSongAside("free_b");
  open();
  const Ids rows = ids();
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "free_b"), 0);
  EXPECT_EQ(rows.size(), 5u);
}

}  // namespace
}  // namespace rb::test
