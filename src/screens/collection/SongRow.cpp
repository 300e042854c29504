/*
 * Builds a song row, binds it to one RowData after another as the list recycles it, and carries
 * out its buttons. SetData redraws the row from the entry and the profile and starts the icon
 * load; loadGeneration_ drops loads begun for an earlier song. Unlocking by currency or advert
 * ends in PlayGame, which makes the song current, closes the list and sends the game to the next
 * level. Previews go through the list panel, whose spectrum display moves into the selected row.
 * musicID names the bound song, and the profile's selectedMusicItmeID tells rows which one is
 * selected.
 */
#include "screens/collection/SongRow.h"

#include <string>

#include "ads/AdvertisingVideoController.h"
#include "analytics/AnalyticsUtility.h"
#include "boot/LoadingUIPanel.h"
#include "data/AssetUtility.h"
#include "data/ResourceUpdateReporter.h"
#include "level/BaseGameController.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"
#include "profile/GameCacheData.h"
#include "screens/collection/SongListPorts.h"
#include "screens/collection/SongListUIPanel.h"
#include "screens/common/GoldUIPanel.h"
#include "screens/common/RewardedVideo.h"
#include "screens/common/ScreenServices.h"
#include "screens/common/TokensUIPanel.h"
#include "ui/InternalUIRootUIPanel.h"
#include "ui/kit/Kit.h"
#include "ui/kit/Widgets.h"

namespace rb {

using namespace kit;

namespace {

// A null button is passed over, so callers need no check of their own.
void setActive(Button* b, bool on) {
  if (b) b->node()->setActive(on);
}

// The radius of 22 is half the height of 44, which makes the ends round. The pill does not block
// clicks, so they reach what lies below it.
Node* pill(Node* parent, const std::string& name, const std::string& text, Color color, Vec2 pos) {
  Node* n = panel(parent, {.name = name,
                           .anchor = Anchor::Left,
                           .pos = pos,
                           .size = {130, 44},
                           .color = color,
                           .radius = 22,
                           .blocksClicks = false});
  label(n, {.name = "Label", .text = text, .fontSize = type::Micro, .style = FontStyle::Bold, .size = {130, 44}});
  return n;
}

}  // namespace

// Builds the row with its variants side by side: three backgrounds, the badges, the locked and the
// unlocked box. SetData then only switches parts on and off, so a view can change songs without
// being rebuilt.
Node* CellViewRow::BuildTemplate(Node& parent) {
  Node* n = box(&parent, "[Row] ");
  n->setTag(kTag);
  auto* r = n->addComponent<CellViewRow>();
  Node* card = box(n, "Card", Anchor::Fill, {0, 0}, {-16, -16});
  auto bg = [card](const char* name, Color top, Color bottom) {
    return panel(card, {.name = name,
                        .color = top,
                        .radius = radius::Medium,
                        .outline = Palette::outline,
                        .outlineWidth = 2,
                        .gradientBottom = bottom,
                        .blocksClicks = false});
  };
  // The three backgrounds lie on top of one another, and SetData shows exactly one of them for a
  // song.
  r->goBG = bg("GoBG", Palette::surfaceRaised, Palette::surface);
  r->goNewBG = bg("GoNewBG", Palette::accentDark(1), Palette::surface);
  r->goActivitesBg = bg("GoActivitesBg", Palette::gold.withAlpha(0.35f), Palette::surface);
  // Added after the backgrounds and before the texts, so that the spectrum bars placed in it are
  // drawn between the two.
  r->playImage = box(card, "PlayImage", Anchor::Left, {206, 0}, {500, 196});
  r->goSelect = panel(card, {.name = "GoSelect",
                             .color = Color::clear(),
                             .radius = radius::Medium,
                             .outline = Palette::accentLight(0),
                             .outlineWidth = 5,
                             .blocksClicks = false});

  // The song's icon, with the fallback glyph under it while the icon is missing.
  Node* iconBox = panel(card, {.name = "Icon",
                               .anchor = Anchor::Left,
                               .pos = {18, 0},
                               .size = {178, 178},
                               .color = Palette::surface,
                               .radius = radius::Medium,
                               .blocksClicks = false});
  r->defaultIcon =
      icon(iconBox, {.name = "DefaultIcon", .icon = Icon::Music, .size = 96, .color = Palette::textMuted})->node();
  Node* img = box(iconBox, "IconImage");
  r->iconImage = img->addComponent<Image>();
  // Clear until LoadIcon sets a sprite, so the default icon beneath stays visible.
  r->iconImage->color = Color::clear();
  r->iconImage->cornerRadius = radius::Medium;
  r->iconImage->preserveAspect = true;
  r->musicPlayButton = button(
      iconBox,
      {.name = "MusicPlayButton", .icon = Icon::Play, .style = ButtonStyle::Round, .size = {90, 90}, .onClick = [r] {
         r->MusicPlayButtonClick();
       }});
  r->goPlayAnimator = icon(iconBox, {.name = "GoPlayAnimator", .icon = Icon::Replay, .size = 80})->node();
  r->goPlayAnimator->setActive(false);

  r->musicNameText = label(card, {.name = "MusicNameText",
                                  .fontSize = type::Body,
                                  .style = FontStyle::Bold,
                                  .align = TextAnchor::MiddleLeft,
                                  .anchor = Anchor::Left,
                                  .pos = {216, 52},
                                  .size = {310, 60},
                                  .bestFit = true});
  r->authorNameText = label(card, {.name = "AuthorNameText",
                                   .fontSize = type::Caption,
                                   .color = Palette::textSecondary,
                                   .align = TextAnchor::MiddleLeft,
                                   .anchor = Anchor::Left,
                                   .pos = {216, 0},
                                   .size = {310, 44},
                                   .bestFit = true});
  r->scoreText = label(card, {.name = "ScoreText",
                              .fontSize = type::Caption,
                              .color = Palette::gold,
                              .align = TextAnchor::MiddleLeft,
                              .anchor = Anchor::Left,
                              .pos = {216, -52},
                              .size = {160, 44}});
  // The three marks are children of their badge but are stored flat: mark j of badge k is
  // goStarList[3 * k + j], so the crown's second mark is at 3 * 1 + 1 = 4. StarShow relies on this
  // layout.
  const Icon badges[] = {Icon::Star, Icon::Crown, Icon::Trophy};
  for (int k = 0; k < 3; ++k) {
    Node* badge = icon(card, {.name = "GoStarCrownTrophyList" + std::to_string(k),
                              .icon = badges[k],
                              .size = 44,
                              .color = Palette::gold,
                              .anchor = Anchor::Left,
                              .pos = {390, -52}})
                      ->node();
    r->goStarCrownTrophyList.push_back(badge);
    for (int j = 0; j < 3; ++j)
      r->goStarList.push_back(icon(badge, {.name = "GoStarList" + std::to_string(3 * k + j),
                                           .icon = Icon::Star,
                                           .size = 34,
                                           .color = Palette::gold,
                                           .pos = {48.f + 38.f * static_cast<float>(j), 0}})
                                  ->node());
  }
  // The two pills of a pair share one place, and their order matters: LabelTypeShow takes index 0
  // for new and 1 for hot, DifficultyTypeShow takes 0 for Difficulty and 1 for Expert.
  r->goLabelType = {pill(card, "GoLabelTypeNew", "NEW", Palette::success, {540, 52}),
                    pill(card, "GoLabelTypeHot", "HOT", Palette::danger, {540, 52})};
  r->goDifficultyType = {pill(card, "GoDifficultyTypeHard", "HARD", Palette::accentDark(2), {540, 0}),
                         pill(card, "GoDifficultyTypeExpert", "EXPERT", Palette::accentDark(0), {540, 0})};

  r->collectionButton = button(card, {.name = "CollectionButton",
                                      .icon = Icon::Heart,
                                      .style = ButtonStyle::Ghost,
                                      .anchor = Anchor::Right,
                                      .pos = {-244, 0},
                                      .size = {96, 96},
                                      .onClick = [r] { r->CollectionButtonClick(); }});
  if (Node* heart = r->collectionButton->node()->find("Icon"))
    if (auto* t = heart->getComponent<Text>()) t->color = Palette::danger;
  // The mark covers the red heart while the song is not a favourite.
  r->collectionMark = icon(r->collectionButton->node(), {.name = "CollectionMark", .icon = Icon::Heart, .size = 64});

  r->removeButton = button(card, {.name = "RemoveButton",
                                  .icon = Icon::Close,
                                  .style = ButtonStyle::Ghost,
                                  .anchor = Anchor::TopRight,
                                  .pos = {-330, -30},
                                  .size = {56, 56},
                                  .onClick = [r] { r->RemoveButtonClick(); }});
  // Hidden until SetData binds the row to an imported song.
  r->removeButton->node()->setActive(false);
  r->goUnlock = box(card, "GoUnlock", Anchor::Right, {-20, 0}, {220, 120});
  r->playButton = button(r->goUnlock,
                         {.name = "PlayButton", .text = "Play", .icon = Icon::Play, .size = {220, 110}, .onClick = [r] {
                            r->PlayButtonClick();
                          }});
  r->goLcok = box(card, "GoLcok", Anchor::Right, {-20, 0}, {220, 120});
  icon(r->goLcok, {.name = "Lock", .icon = Icon::Lock, .size = 40, .color = Palette::textMuted, .pos = {100, 52}});
  // The price is read from the row at the click and not captured here, so a recycled row charges
  // for the song it shows now.
  r->tokenUnlockButton = button(r->goLcok, {.name = "TokenUnlockButton",
                                            .text = "0",
                                            .icon = Icon::Coin,
                                            .style = ButtonStyle::Gold,
                                            .size = {220, 110},
                                            .onClick = [r] { r->TokenUnlockButtonClick(r->isGold, r->tokenNumber); }});
  // The button's own glyph and caption are kept, so that SetData can swap coin for diamond and
  // write the price. If a child is not found, its pointer is not set here and SetData skips it
  // when null.
  if (Node* i = r->tokenUnlockButton->node()->find("Icon")) r->tokenIcon = i->getComponent<Text>();
  if (Node* l = r->tokenUnlockButton->node()->find("Label")) r->tokenText = l->getComponent<Text>();
  r->videoUnlockButton = button(r->goLcok, {.name = "VideoUnlockButton",
                                            .text = "Free",
                                            .icon = Icon::Video,
                                            .style = ButtonStyle::Video,
                                            .size = {220, 110},
                                            .onClick = [r] { r->PlayVideoAdvertisementClick(); }});
  r->videoUnlockButton->node()->setActive(false);
  // Added last, so the tips lie over the rest of the card. SetData hides them again, or a recycled
  // row could show a tip meant for another song.
  r->goTips = tips(card, {.name = "GoTips", .text = "No video right now", .pos = {120, 0}, .size = {560, 90}});
  r->goGoldTips = tips(card, {.name = "GoGoldTips", .text = "Not enough gold", .pos = {120, 0}, .size = {560, 90}});
  return n;
}

CellViewRow::~CellViewRow() { Release(); }

// Looked up at each use instead of being stored. It gives null for a row that is not below the
// list screen, and the callers check for that.
NewMusicListUIPanel* CellViewRow::listPanel() const { return node()->getComponentInParent<NewMusicListUIPanel>(); }

// Binds the row to a song. The view may have shown another one, so the parts left out must be
// switched off as carefully as the others are switched on. musicID is set before UnlockData,
// MusicPlayShow and LoadIcon, which read it.
void CellViewRow::SetData(const RowData& entry, int i) {
  _rowData = entry;
  index = i;
  setActive(goTips ? goTips->node() : nullptr, false);
  setActive(goGoldTips ? goGoldTips->node() : nullptr, false);
  musicID = entry.id;
  initMusicItemType = entry.initMusicItemType;
  // UnlockData returns early without a profile, and the row must not keep the previous song's
  // unlocked state then.
  isUnlock = false;
  UnlockData(entry.musicUnlockType);
  if (musicNameText) musicNameText->text = entry.musicName;
  if (authorNameText) authorNameText->text = entry.authorName;
  if (scoreText) scoreText->text = std::to_string(entry.scoreNumber);
  StarShow(entry.starNumber);

  isGold = entry.isGold;
  tokenNumber = entry.tokenNumber;
  // A price wins over an advert. Price 0 with ad 1 shows the video button, price 200 with ad 1
  // shows the token button reading 200, and price 0 with ad 0 shows neither. Both buttons lie
  // inside goLcok, so they are seen only while the song is locked.
  if (entry.tokenNumber == 0 && entry.ad != 0) {
    setActive(tokenUnlockButton, false);
    setActive(videoUnlockButton, true);
  } else if (entry.tokenNumber != 0) {
    setActive(videoUnlockButton, false);
    setActive(tokenUnlockButton, true);
    if (tokenText) tokenText->text = std::to_string(entry.tokenNumber);
    if (tokenIcon) {
      tokenIcon->text = glyph(entry.isGold ? Icon::Coin : Icon::Diamond);
      tokenIcon->color = entry.isGold ? Palette::textPrimary : Palette::diamond;
    }
  } else {
    // A recycled row would otherwise keep the offer of the song it showed before.
    setActive(videoUnlockButton, false);
    setActive(tokenUnlockButton, false);
  }
  LabelTypeShow(entry.labelType);
  DifficultyTypeShow(entry.difficultyType);
  GetCollection(musicID);
  MusicPlayShow();
  LoadIcon(entry.iconSprite);

  // Ids from kLibraryFirstId on belong to imported songs, the only ones that get a remove button.
  const bool imported = entry.indexId >= kLibraryFirstId;
  setActive(removeButton, imported);
  const NewMusicListUIPanel* p = listPanel();
  const bool activityTab = p && p->UIToggleIndex() == static_cast<int>(SongTab::Activites);
  bool normal = false, activity = false, special = false;
  // Chooses the background by id. Song 120 with a price of 200 gets the activity look on the
  // activity tab and the normal one on other tabs; song 950 gets the special look. The !imported
  // test keeps imported songs above 9999 out of the activity look.
  if (entry.indexId < 900) {
    activity = activityTab && entry.tokenNumber != 0;
    normal = !activity;
  } else if (entry.indexId > 9999 && !imported) {
    activity = true;
  } else if (imported) {
    normal = true;
  } else {
    special = true;
  }
  setActive(goBG, normal);
  setActive(goActivitesBg, activity);
  setActive(goNewBG, special);
}

// Reads musicID, so that must be set first. Drawing a row can write to the profile: a song of type
// None with no unlock on record is stored as unlocked here. A row that ends up locked reports its
// offer through the port at each binding.
void CellViewRow::UnlockData(MusicUnlockType type) {
  GameCacheData* profile = screens::Profile();
  if (!profile) return;
  isUnlock = profile->GetMusicUnlock(musicID) == 1;
  if (type == MusicUnlockType::None && !isUnlock) {
    profile->SetMusicUnlock(musicID, 1);
    isUnlock = true;
  }
  setActive(goUnlock, isUnlock);
  setActive(goLcok, !isUnlock);
  if (!isUnlock) SongListPorts::reportUnlockOffer();
}

// Works in one direction: a locked row opens once the profile has the unlock, but an open row is
// not locked again. Only the two boxes change, so no new SetData is needed.
void CellViewRow::UpdateUnlock() {
  GameCacheData* profile = screens::Profile();
  if (isUnlock || !profile || profile->GetMusicUnlock(musicID) == 0) return;
  isUnlock = true;
  setActive(goUnlock, true);
  setActive(goLcok, false);
}

void CellViewRow::StarShow(int v) {
  for (Node* b : goStarCrownTrophyList) setActive(b, false);
  for (Node* m : goStarList) setActive(m, false);
  // Each badge stands for three stars. For v = 5 the tier is (5 + 2) / 3 = 2, so badge is 1 (the
  // crown) and marks is 5 - 3 = 2, which lights goStarList[3] and goStarList[4]. For v = 3 the
  // tier is 1, giving the star badge with three marks. For v = 0 the star badge shows with no
  // marks.
  const int tier = v <= 0 ? 0 : (v + 2) / 3;
  int badge = 0, marks = 0;
  if (tier >= 1 && tier <= 3) {
    badge = tier - 1;
    marks = v - 3 * badge;
  }
  if (badge < static_cast<int>(goStarCrownTrophyList.size())) setActive(goStarCrownTrophyList[badge], true);
  for (int j = 0; j < marks; ++j) {
    const size_t at = static_cast<size_t>(3 * badge + j);
    if (at < goStarList.size()) setActive(goStarList[at], true);
  }
}

// A type other than New or Hot leaves both pills hidden, which also clears the label of the song
// shown before.
void CellViewRow::LabelTypeShow(LabelType type) {
  for (Node* n : goLabelType) setActive(n, false);
  labelType = type;
  if (goLabelType.size() < 2) return;
  if (type == LabelType::New) setActive(goLabelType[0], true);
  if (type == LabelType::Hot) setActive(goLabelType[1], true);
}

void CellViewRow::DifficultyTypeShow(DifficultyType type) {
  for (Node* n : goDifficultyType) setActive(n, false);
  difficultyType = type;
  if (goDifficultyType.size() < 2) return;
  if (type == DifficultyType::Difficulty) setActive(goDifficultyType[0], true);
  if (type == DifficultyType::Expert) setActive(goDifficultyType[1], true);
}

// Draws the row as selected or not. The spectrum display is one node shared by the rows: the
// selected row takes it, and another row returns it to waveHolder only if it still holds it.
// RedrawRows can therefore visit rows in any order: if the new row takes the bars first, the old
// one finds them gone and leaves them alone.
void CellViewRow::MusicPlayShow() {
  HidePlayAnimator();
  GameCacheData* profile = screens::Profile();
  playMusicNameID = profile ? profile->selectedMusicItmeID : std::string();
  // The selection is empty while nothing is previewed, so an empty id must not count as a match.
  const bool selected = !musicID.empty() && playMusicNameID == musicID;
  setActive(goSelect, selected);
  setActive(musicPlayButton, !selected);
  NewMusicListUIPanel* p = listPanel();
  Node* wave = p ? p->PlayMusicRawImagePosShow() : nullptr;
  if (!wave || !playImage) return;
  if (selected) {
    if (wave->parent() != playImage) wave->setParent(playImage);
    if (auto* rt = wave->rectTransform()) {
      // Anchors on opposite corners with a zero sizeDelta stretch the display over the whole of
      // playImage.
      rt->anchorMin = {0, 0};
      rt->anchorMax = {1, 1};
      rt->anchoredPosition = {0, 0};
      rt->sizeDelta = {0, 0};
    }
  } else if (wave->parent() == playImage && p->waveHolder) {
    wave->setParent(p->waveHolder);
  }
}

void CellViewRow::ShowPlayAnimator() {
  setActive(goPlayAnimator, true);
  setActive(musicPlayButton, false);
}

void CellViewRow::HidePlayAnimator() {
  setActive(goPlayAnimator, false);
  if (goPlayAnimator) goPlayAnimator->setLocalEulerAngles({0, 0, 0});
}

void CellViewRow::MusicPlayButtonClick() {
  GameCacheData* profile = screens::Profile();
  NewMusicListUIPanel* p = listPanel();
  if (!profile || !p) return;
  const std::string key = musicID;
  // The selection is written before RedrawRows, because each row compares itself with it.
  // RedrawRows also hides the spinners, so ShowPlayAnimator has to come after it.
  profile->selectedMusicItmeID = key;
  // The loading spinner goes up before the load can finish, so a clip already on the device
  // (whose load may complete at once) takes it down again.
  p->RedrawRows();
  ShowPlayAnimator();
  p->PlayMusicAudioSource(key, this);
}

// Does more than answer: it also redraws the mark, with alpha 0 for a favourite and alpha 1
// otherwise. SetData calls it for that effect and ignores the result.
bool CellViewRow::GetCollection(const std::string& id) {
  GameCacheData* profile = screens::Profile();
  const bool favourite = profile && profile->GetMusicCollectionItem(id) != 0;
  if (collectionMark) collectionMark->color = Color{1, 1, 1, favourite ? 0.f : 1.f};
  return favourite;
}

// Flips the stored value: a favourite goes to 0, another song to 1. The mark changes at once, but
// the tab's list is not rebuilt.
void CellViewRow::CollectionButtonClick() {
  GameCacheData* profile = screens::Profile();
  if (!profile) return;
  if (profile->GetMusicCollectionItem(musicID) != 0) {
    if (collectionMark) collectionMark->color = Color{1, 1, 1, 1};
    profile->SetMusicCollectionItem(musicID, 0);
  } else {
    if (collectionMark) collectionMark->color = Color{1, 1, 1, 0};
    profile->SetMusicCollectionItem(musicID, 1);
  }
}

void CellViewRow::RemoveButtonClick() {
  if (NewMusicListUIPanel* p = listPanel()) p->RemoveButtonClick(musicID, _rowData.musicName);
}

// Starts the bound song. It charges nothing itself: outside debug mode, callers passing isNew as
// true have already taken the price or received the advert's reward, and this call records the
// unlock.
void CellViewRow::PlayGame(bool isNew) {
  GameCacheData* profile = screens::Profile();
  if (!profile || musicID.empty()) return;
  const std::string key = musicID;
  // Read before SetPlayMusic puts the new song in its place: the quit report and the special-next
  // record are about the song being left.
  const std::string current = profile->PlayerPlayMusicID();
  AnalyticsUtility::Track_Level_Quit(current, 3, profile->playLevelType);
  profile->SetSpecialNextMusicID(current);
  profile->SetSpecialNextMusicNone("null");
  profile->SetPlayMusic(key);
  AnalyticsUtility::Track_Level_In(key, screens::IsDayNew(), "home_select", "Normal");
  if (isNew) profile->SetMusicUnlock(key, 1);
  if (NewMusicListUIPanel* p = listPanel()) p->HideButtonClick(false);
  if (LoadingUIPanel::Instance) LoadingUIPanel::Instance->Show(false);
  if (BaseGameController* ctrl = BaseGameController::theCtrl) ctrl->GoNextLevel();
  // Has to follow HideButtonClick, which empties the selection.
  profile->selectedMusicItmeID = key;
}

// Checks the balance, takes the price and then plays; gold chooses the currency. A balance equal
// to the price is enough: 200 buys a song priced 200, while 199 does not.
void CellViewRow::TokenUnlockButtonClick(bool gold, int number) {
  GameCacheData* profile = screens::Profile();
  if (!profile) return;
  // Debug mode unlocks and starts the song without touching the balance.
  if (screens::IsDebug()) {
    PlayGame(true);
    return;
  }
  const std::string key = musicID;
  InternalUIRootUIPanel* root = InternalUIRootUIPanel::Instance;
  if (gold) {
    if (profile->PlayerGold() < number) {
      // With too little gold no currency is taken and nothing is unlocked. The row shows its tip,
      // the failure is reported, and the gold panel is opened if the root has one.
      if (goGoldTips) goGoldTips->Replay();
      AnalyticsUtility::Unclock_Fail(key, "Coins", 1, screens::IsDayNew());
      if (root)
        if (GoldUIPanel* offer = root->GetGoldUIPanel()) offer->Init(true);
      return;
    }
    // The price is taken before the bar is refreshed and the usage reported, as both follow from
    // the deduction and the report needs its returned value.
    const int after = profile->PlayerGoldUpdate(IncreaseOrDecrease::Decrease, number);
    if (root)
      if (TokensUIPanel* bar = root->GetTokensUIPanel()) bar->UpDateCurrencyData();
    AnalyticsUtility::Track_Coins_Use(after, 1, number, "UnlockLevel", key);
    PlayGame(true);
    AnalyticsUtility::Unclock_Suc(key, "Coins", 1, screens::IsDayNew());
    return;
  }
  if (profile->PlayerDiamond() < number) {
    AnalyticsUtility::Unclock_Fail(key, "Diamond", 1, screens::IsDayNew());
    return;
  }
  const int after = profile->PlayerDiamondUpdate(IncreaseOrDecrease::Decrease, number);
  AnalyticsUtility::Diamond_Use(after, number, 1, "UnlockLevel", key);
  PlayGame(true);
  AnalyticsUtility::Unclock_Suc(key, "Diamond", 1, screens::IsDayNew());
}

void CellViewRow::PlayVideoAdvertisementClick() {
  // A row recycled while the advert plays is bound to another song: the reward goes to the song
  // that was offered, or nowhere.
  const std::string key = musicID;
  // Ids from 10000 on are reported under the activity name, the others under the level name. The
  // last callback does not compare the row's song: it reports the captured key and touches nothing
  // in the row.
  screens::PlayRewardedVideo<CellViewRow>(
      this,
      {.placement = RewardADScene::Unlock_Main_Level,
       .track = _rowData.indexId >= 10000 ? "AdUnlockChris" : "AdUnlockLevel1",
       .song = musicID},
      [key](CellViewRow& r) {
        if (r.musicID == key) r.PlayVideoRewards();
      },
      [key](CellViewRow& r) {
        if (r.musicID == key) r.FilailTap();
      },
      {}, [key](CellViewRow&) { AnalyticsUtility::Unclock_Fail(key, "Ad", 1, screens::IsDayNew()); });
}

// Called only while the row still shows the offered song, so musicID is the song the advert was
// watched for.
void CellViewRow::PlayVideoRewards() {
  GameCacheData* profile = screens::Profile();
  if (!profile) return;
  profile->retryNumber = 0;
  AnalyticsUtility::Unclock_Suc(musicID, "Ad", 1, screens::IsDayNew());
  PlayGame(true);
}

void CellViewRow::FilailTap() {
  if (goTips) goTips->Replay();
}

void CellViewRow::DisplayFilail() { AnalyticsUtility::Unclock_Fail(musicID, "Ad", 1, screens::IsDayNew()); }

// Does for a row chosen in the list what its visible button would do. isUnlock is tested first
// because activeSelf tells only a button's own flag: the price button of an unlocked song can
// still be active inside the hidden goLcok box.
void CellViewRow::Activate() {
  if (isUnlock) {
    PlayButtonClick();
  } else if (tokenUnlockButton && tokenUnlockButton->node()->activeSelf()) {
    TokenUnlockButtonClick(isGold, tokenNumber);
  } else if (videoUnlockButton && videoUnlockButton->node()->activeSelf()) {
    PlayVideoAdvertisementClick();
  }
}

// Puts up the default icon at once, then asks for the download size and loads the sprite. The size
// serves the download reports, which are sent only when there are bytes to fetch. If the row
// showed song A under generation 4 and is now bound to B under 5, A's callback still carries 4 and
// stops.
void CellViewRow::LoadIcon(const std::string& name) {
  // A newer binding wins over a load still running for the song the row showed before.
  const int generation = ++loadGeneration_;
  AssetCatalogue* catalogue = AssetCatalogue::Instance;
  if (catalogue) catalogue->release(iconHandle);
  if (iconImage) {
    iconImage->sprite.reset();
    iconImage->color = Color::clear();
  }
  setActive(defaultIcon, true);
  if (!catalogue) return;
  // The default icon is already up, so returning here simply keeps it. The name is checked before
  // it is built into an asset key.
  if (name.empty() || !AssetUtility::IsSafeName(name)) {
    log::warn("song list: song '", musicID, "' has no usable icon name '", name, "'; it shows the default icon");
    return;
  }
  const std::string key = AssetUtility::GetMusicIconPath(name);
  Ref<CellViewRow> self(this);
  auto size = catalogue->getDownloadSize(key);
  size.onCompleted([self, key, generation](const AssetHandle<int64_t>& sizeHandle) {
    AssetCatalogue* cat = AssetCatalogue::Instance;
    const int64_t bytes = sizeHandle.result() ? *sizeHandle.result() : 0;
    // Given back before the checks below, so a row that is gone or bound to another song does not
    // leave the size handle unreleased.
    AssetHandle<int64_t> done = sizeHandle;
    if (cat) cat->release(done);
    CellViewRow* row = self.get();
    if (!cat || !row || row->loadGeneration_ != generation) return;
    if (bytes > 0)
      ResourceUpdateReporter::Report(ResourceUpdateReporter::Start, ResourceUpdateReporter::SongIcon, key, bytes);
    // Kept in the row before the callback is attached, so that Release or the next LoadIcon can
    // give it back during the load.
    row->iconHandle = cat->loadSprite(key);
    row->iconHandle.onCompleted([self, key, bytes, generation](const AssetHandle<std::shared_ptr<Sprite>>& h) {
      CellViewRow* r = self.get();
      if (!r || r->loadGeneration_ != generation) return;
      if (const auto* sprite = h.result(); sprite && *sprite) {
        if (bytes > 0)
          ResourceUpdateReporter::Report(ResourceUpdateReporter::Loaded, ResourceUpdateReporter::SongIcon, key, bytes);
        if (r->iconImage) {
          // The image was made clear at the start of the load, so it needs its colour back along
          // with the sprite; then the default icon can go.
          r->iconImage->sprite = *sprite;
          r->iconImage->color = Color::white();
        }
        setActive(r->defaultIcon, false);
        return;
      }
      log::warn("song list: icon ", key, " did not load (", h.failure().describe(),
                "); the row shows the default icon");
      if (bytes > 0)
        ResourceUpdateReporter::Report(ResourceUpdateReporter::Failed, ResourceUpdateReporter::SongIcon, key, bytes,
                                       &h.failure());
    });
  });
}

// Raising the generation turns away callbacks still on their way. Releasing the handle would not
// be enough, since a running size request is not stored in the row.
void CellViewRow::Release() {
  ++loadGeneration_;
  if (AssetCatalogue* catalogue = AssetCatalogue::Instance) catalogue->release(iconHandle);
}

void CellViewRow::update() {
  // The loading spinner turns while a preview loads.
  if (goPlayAnimator && goPlayAnimator->activeSelf()) {
    // One full turn a second: at 60 frames a second each step is 6 degrees. Unscaled time keeps
    // the spinner turning while game time is slowed or stopped.
    spin_ -= 360.f * Time::unscaledDeltaTime();
    goPlayAnimator->setLocalEulerAngles({0, 0, spin_});
  }
}

}  // namespace rb
