/*
 * Picks one prize, shows it, and pays it once a rewarded video has earned it. Init asks
 * pushoffer::Decide what this visit gets, and Show draws a candidate and fills the prize box that
 * fits it. AdButtonClick then starts the video, PlayVideoRewards writes the prize to the profile,
 * and Pay hides the screen and hands the prize out. videoOut_ and earned_ tie these steps
 * together: while either is set, both buttons do nothing, and Pay waits until the reward is
 * recorded and the advert is out of the way.
 */
#include "screens/offers/PushUIPanel.h"

#include "ads/AdvertisingVideoController.h"
#include "analytics/AnalyticsUtility.h"
#include "boot/LoadingUIPanel.h"
#include "level/RunnerTemplate.h"
#include "platform/core/Assert.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"
#include "profile/GameCacheData.h"
#include "screens/common/RewardedVideo.h"
#include "screens/common/ScreenServices.h"
#include "screens/common/TokensUIPanel.h"
#include "screens/offers/OffersPorts.h"
#include "screens/offers/RateUsUIPanel.h"
#include "ui/Focus.h"
#include "ui/InternalUIRootUIPanel.h"
#include "ui/UIAnimation.h"
#include "ui/kit/Kit.h"

namespace rb {

namespace {

using Root = InternalUIRootUIPanel;

// The currency bar, when the root made one and it is up: the coins fly to it.
TokensUIPanel* Bar() {
  Root* root = Root::Instance;
  if (!root || !root->HasPanel(Root::kTokensUIPanel)) return nullptr;
  // Null also comes back for a bar that exists but is hidden; Pay tells that case apart and only
  // refreshes the bar's figures.
  TokensUIPanel* bar = root->GetTokensUIPanel();
  return bar && bar->node()->activeInHierarchy() ? bar : nullptr;
}

// Does nothing when there is no root or the root gives no rate-us panel, so callers need no check
// of their own.
void OpenRateUs() {
  if (Root* root = Root::Instance)
    if (RateUsUIPanel* rate = root->GetRateUsUIPanel<RateUsUIPanel>()) rate->Show();
}

}  // namespace

bool PushUIPanel::IsOpen() const { return node()->activeSelf(); }

void PushUIPanel::Init() {
  GameCacheData* profile = screens::Profile();
  if (!RB_VERIFY_MSG(profile, "the push offer was asked for without a profile")) return;
  // The flag is only read here. Show clears it, and only once an offer has really been drawn.
  const bool firstLoad = LoadingUIPanel::Instance && LoadingUIPanel::Instance->isFirstLoading;
  switch (pushoffer::Decide(*profile, firstLoad)) {
    case pushoffer::Decision::RoleTrial: OffersPorts::offerRoleTrial(); break;
    case pushoffer::Decision::RateUs: OpenRateUs(); break;
    case pushoffer::Decision::Offer: Show(); break;
    case pushoffer::Decision::None: break;
  }
}

void PushUIPanel::Show() {
  GameCacheData* profile = screens::Profile();
  if (!RB_VERIFY_MSG(profile, "the push offer was opened without a profile")) return;
  std::vector<pushoffer::Offer> candidates = pushoffer::Candidates(*profile);
  // A negative index means nothing could be drawn. The return below comes before any change, so a
  // failed draw neither uses up an offer nor clears the first-load flag.
  const int drawn = pushoffer::DrawIndex(candidates, Random::global());
  if (drawn < 0) {
    log::error("push offer: the tuning's pushDatas leaves nothing to offer (it needs a gold entry with a weight)");
    return;
  }
  // Counted when the offer is shown, not when it is accepted: a count of 2 becomes 3 even if the
  // player then closes the screen.
  profile->SetPushNumber(profile->PushNumber() + 1);
  if (LoadingUIPanel* loading = LoadingUIPanel::Instance) loading->isFirstLoading = false;
  // The panel is reused, so the boxes of an earlier offer are switched off first. Pay also reads
  // whether goGold is active to choose where the coins start.
  if (goGold) goGold->setActive(false);
  if (goMusic) goMusic->setActive(false);
  if (goRole) goRole->setActive(false);
  AnalyticsUtility::Track_Ads_Show("AdPackage", screens::CurrentSongId());

  // Copied out of the local candidate list, because the video's callbacks need the offer after
  // this method has returned.
  pushDatas = candidates[static_cast<size_t>(drawn)];
  musicInfoItem.clear();
  roleAssets.clear();
  switch (pushDatas->type) {
    case LandRweardType::Music: {
      musicInfoItem = pushDatas->name;
      const datatable_level* row = profile->GetMusicInfoItem(musicInfoItem);
      // A song without a table row, or with an empty name in it, is shown as "New Song".
      if (musicNameText) musicNameText->text = row && !row->musicName.empty() ? row->musicName : "New Song";
      if (musicImage) {
        // Emptied and made transparent first, which leaves the DefaultIcon in the same frame
        // visible until a song icon is put in.
        musicImage->sprite = nullptr;
        musicImage->color = Color::clear();
        // Remembered so that Hide can release the icon under the same name it was loaded with.
        imageName = musicInfoItem;
        OffersPorts::loadSongIcon(musicInfoItem, musicImage);
      }
      if (goMusic) goMusic->setActive(true);
      break;
    }
    case LandRweardType::Role: {
      roleAssets = pushDatas->name;
      if (const RoleAssets* role = profile->GetRoleInfo(roleAssets)) {
        // The head is tinted from the role's runner template, the body's main colour as the fill
        // and its stripe colour as the outline.
        const RunnerBody& body = RunnerLook::ForTemplate(role->Main).body;
        if (Image* img = roleHead ? roleHead->getComponent<Image>() : nullptr) {
          img->color = body.main;
          img->outlineColor = body.stripe;
        }
      }
      if (roleNameText) roleNameText->text = "Role " + roleAssets;
      if (goRole) goRole->setActive(true);
      break;
    }
    // Takes gold and every other type that is neither a song nor a role. An amount of 300 reads
    // "+300".
    default:
      if (goldText) goldText->text = "+" + std::to_string(pushDatas->gold);
      if (goGold) goGold->setActive(true);
      break;
  }
  // Both flags must be down for a new offer, or AdButtonClick and CloseButtonClick would return at
  // once.
  videoOut_ = false;
  earned_ = false;
  if (adButton) adButton->node()->setActive(true);
  if (closeButton) closeButton->node()->setActive(true);
  node()->setActive(true);
  node()->setAsLastSibling();
  if (entry) entry->Play({}, 0);
}

void PushUIPanel::AdButtonClick() {
  // Stops a second tap from starting another video while one is out or a reward waits to be paid.
  if (videoOut_ || earned_ || !pushDatas || !IsOpen()) return;
  // What the video earned is on record in the profile before the advert closes: a screen gone
  // by then leaves it to the next start.
  screens::PlayRewardedVideo<PushUIPanel>(this,
                                          {.placement = RewardADScene::Push_Reward,
                                           .track = "AdPackage",
                                           .song = screens::CurrentSongId(),
                                           .out = &videoOut_},
                                          &PushUIPanel::PlayVideoRewards, &PushUIPanel::FilailTap, [](PushUIPanel& p) {
                                            // The flag is cleared before the check. If the reward
                                            // came first, it is paid here; if it comes after the
                                            // close, PlayVideoRewards finds videoOut_ down and
                                            // pays it itself. Either order pays once.
                                            p.videoOut_ = false;
                                            if (p.earned_) p.Pay();
                                          });
}

void PushUIPanel::PlayVideoRewards() {
  GameCacheData* profile = screens::Profile();
  // The earned_ test keeps a repeated reward callback from recording the prize twice.
  if (!profile || !pushDatas || earned_) return;
  // One record at a time: one an earlier screen left (its level went before its advert
  // closed) is paid before this one takes its place.
  if (pushoffer::HasEarned(*profile)) pushoffer::PayEarned(*profile);
  // The record must be in the profile before Pay can run, because Pay hands out what the profile
  // holds and not pushDatas.
  pushoffer::RecordEarned(*profile, *pushDatas);
  earned_ = true;
  // Paid once the advert is out of the way (at once when none is up).
  if (!videoOut_) Pay();
}

// The offer stays open, and with videoOut_ down the player can try the video again.
void PushUIPanel::FilailTap() {
  videoOut_ = false;
  if (goTips) goTips->Replay();
}

void PushUIPanel::Pay() {
  earned_ = false;
  GameCacheData* profile = screens::Profile();
  // Taken before Hide switches the screen off. A song or role prize uses the panel's own node as
  // the starting point.
  const Vec3 from = screens::CanvasPoint(goGold && goGold->activeSelf() ? goGold : node());
  // Hide also opens the rate-us request when it is due, so that screen comes up before the prize
  // is handed out.
  Hide();
  // Without a profile or a recorded prize there is nothing to pay, and no animation plays.
  std::optional<pushoffer::Paid> paid = profile ? pushoffer::PayEarned(*profile) : std::nullopt;
  if (!paid) return;
  switch (paid->type) {
    case LandRweardType::Music: OffersPorts::playSongButtonAnimation(); break;
    case LandRweardType::Role: OffersPorts::playRoleButtonAnimation(); break;
    default:
      // With the bar in view the coins fly to it from the point taken above; a bar that exists but
      // is hidden only has its figures updated.
      if (TokensUIPanel* bar = Bar())
        bar->SettlementGoldAnimator(from);
      else if (Root* root = Root::Instance; root && root->HasPanel(Root::kTokensUIPanel))
        root->GetTokensUIPanel()->UpDateCurrencyData();
      break;
  }
}

void PushUIPanel::CloseButtonClick() {
  // Refused while a video is out or a reward is waiting, so the player cannot close the screen
  // between earning and paying.
  if (videoOut_ || earned_ || !IsOpen()) return;
  Hide();
}

// Shared by closing and paying, so the icon release and the rate-us check happen on both paths.
void PushUIPanel::Hide() {
  node()->setActive(false);
  // Empty for gold and role offers. Clearing the name after the release keeps a second Hide from
  // releasing the same icon again.
  if (!imageName.empty()) {
    OffersPorts::releaseSongIcon(imageName);
    imageName.clear();
  }
  GameCacheData* profile = screens::Profile();
  if (profile && pushoffer::RateUsDue(*profile)) {
    // Stored before the request opens, so it is on record whatever the player answers there.
    profile->SetRateUsNumber(1);
    OpenRateUs();
  }
}

// Escape goes through CloseButtonClick and so obeys the same guards: during a video the key is
// taken but the screen stays.
void PushUIPanel::update() {
  if (Input::keyPressed(Key::Escape) && closeButton && closeButton->node()->activeInHierarchy() &&
      focus::TakeKey(node()))
    CloseButtonClick();
}

// ---- the template -----------------------------------------------------------------------------

void PushUIPanel::BuildTemplate(Node& panel) {
  using namespace kit;
  panel.rectTransform()->stretch();
  auto* p = panel.addComponent<PushUIPanel>();
  Popup pop = popup(&panel, {.name = "Window", .title = "Special offer", .size = {900, 1180}});
  p->entry = pop.entry;
  Node* card = pop.card;

  // The three prize boxes have the same place and size, so they would overlap if Show left more
  // than one active.
  p->goGold = box(card, "Gold", Anchor::Center, {0, 160}, {600, 460});
  icon(p->goGold, {.name = "GoldIcon", .icon = Icon::Coin, .size = 260, .color = Palette::gold, .pos = {0, 60}});
  p->goldText = label(p->goGold, {.name = "GoldText",
                                  .fontSize = type::Display,
                                  .style = FontStyle::Bold,
                                  .color = Palette::gold,
                                  .anchor = Anchor::Bottom,
                                  .pos = {0, 10},
                                  .size = {560, 120},
                                  .shadow = true});

  p->goMusic = box(card, "Music", Anchor::Center, {0, 160}, {600, 460});
  Node* frame = kit::panel(p->goMusic, {.name = "IconFrame",
                                        .anchor = Anchor::Center,
                                        .pos = {0, 60},
                                        .size = {300, 300},
                                        .color = Palette::surface,
                                        .radius = radius::Medium,
                                        .blocksClicks = false});
  icon(frame, {.name = "DefaultIcon", .icon = Icon::Music, .size = 170, .color = Palette::textMuted});
  p->musicImage = box(frame, "MusicImage")->addComponent<Image>();
  p->musicImage->color = Color::clear();
  p->musicImage->cornerRadius = radius::Medium;
  p->musicImage->preserveAspect = true;
  p->musicNameText = label(p->goMusic, {.name = "MusicNameText",
                                        .fontSize = type::Heading,
                                        .style = FontStyle::Bold,
                                        .anchor = Anchor::Bottom,
                                        .pos = {0, 10},
                                        .size = {600, 100},
                                        .bestFit = true});

  p->goRole = box(card, "Role", Anchor::Center, {0, 160}, {600, 460});
  // A radius of 150 is half the 300 side, which makes the square a circle.
  p->roleHead = kit::panel(p->goRole, {.name = "RoleHead",
                                       .anchor = Anchor::Center,
                                       .pos = {0, 60},
                                       .size = {300, 300},
                                       .radius = 150,
                                       .outlineWidth = 16,
                                       .blocksClicks = false});
  icon(p->roleHead, {.name = "Icon", .icon = Icon::Person, .size = 170, .color = Palette::textPrimary});
  p->roleNameText = label(p->goRole, {.name = "RoleNameText",
                                      .fontSize = type::Heading,
                                      .style = FontStyle::Bold,
                                      .anchor = Anchor::Bottom,
                                      .pos = {0, 10},
                                      .size = {600, 100}});

  label(card, {.name = "Hint",
               .text = "Watch a video to get it",
               .fontSize = type::Body,
               .color = Palette::textSecondary,
               .pos = {0, -160},
               .size = {760, 80}});
  p->adButton = button(card, {.name = "AdButton",
                              .text = "Get it",
                              .icon = Icon::Video,
                              .style = ButtonStyle::Video,
                              .anchor = Anchor::Bottom,
                              .pos = {0, 210},
                              .size = {560, 150},
                              .onClick = [p] { p->AdButtonClick(); }});
  p->closeButton = button(card, {.name = "CloseButton",
                                 .text = "No thanks",
                                 .style = ButtonStyle::Ghost,
                                 .anchor = Anchor::Bottom,
                                 .pos = {0, 60},
                                 .size = {400, 120},
                                 .onClick = [p] { p->CloseButtonClick(); }});
  p->goTips = tips(card, {.name = "Tips",
                          .text = "No video right now. Try again in a moment",
                          .icon = Icon::Video,
                          .anchor = Anchor::Bottom,
                          .pos = {0, 380},
                          .size = {780, 110}});
  // The refusal is the default, so a bare Enter does not start a video.
  panel.addComponent<FocusScope>()->add(p->adButton).add(p->closeButton).defaults({p->closeButton});
}

}  // namespace rb
