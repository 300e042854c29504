/*
 * Lets the player browse the roles in a carousel and use, buy or unlock the highlighted one, or go
 * back to the role on trial. Show copies the listed roles, builds a cell for each and moves the
 * pager to the selected role; when a page settles, OnSelectionChanged keeps that role in
 * roleAssets and refreshes the cells, the action button and the preview on the track. The buttons
 * act on roleAssets, write to the profile and then redraw from it. allRoleList, items and cells_
 * are built in the same order, so one index serves all three and the pager. CloseButton brings
 * back the runner and the home controls that were hidden meanwhile.
 */
#include "screens/collection/NewRoleUIPanel.h"

#include <cmath>

#include "ads/AdvertisingVideoController.h"
#include "analytics/AnalyticsUtility.h"
#include "level/GameControllerForRuntime.h"
#include "level/RunnerTemplate.h"
#include "platform/core/Input.h"
#include "platform/scene/Node.h"
#include "platform/scene/Ui.h"
#include "profile/GameCacheData.h"
#include "screens/collection/CollectionPorts.h"
#include "screens/common/GoldUIPanel.h"
#include "screens/common/RewardedVideo.h"
#include "screens/common/ScreenServices.h"
#include "screens/common/TokensUIPanel.h"
#include "ui/Focus.h"
#include "ui/InternalUIRootUIPanel.h"
#include "ui/UIViewPager.h"
#include "ui/kit/Kit.h"

namespace rb {
namespace {

using kit::setActive;

using kit::Anchor;
using kit::Icon;
using kit::Palette;
namespace type = kit::type;

// A third of the 1000-wide carousel, about 333, so three cells fill the view.
constexpr float kCellWidth = 1000.f / 3.f;

// Can be null, so each caller tests it before touching the runner.
GameControllerForRuntime* level() { return GameControllerForRuntime::Current(); }

const RunnerLook& lookOf(const RoleAssets& r) { return RunnerLook::ForTemplate(r.Main); }

}  // namespace

std::string NewRoleUIPanel::GoldText(int price) { return "X" + std::to_string(price); }

// A role that needs fewer than two videos shows "USE" instead of a count; with 1 watched of 3 the
// text is "1/3".
std::string NewRoleUIPanel::AdNumberText(int watched, int needed) {
  if (needed < 2) return "USE";
  return std::to_string(watched) + "/" + std::to_string(needed);
}

// CoinPercent is a fraction: 0.15 becomes "+15%". It is rounded, not cut, so a product just under
// a whole number does not lose a percent. A role without an attribute gives an empty text, which
// clears the label left by the role before it.
std::string NewRoleUIPanel::AttributeText(const RoleAssets& role) {
  switch (role.RoleAttributeType) {
    case AttributeType::Hp: return "HP : " + std::to_string(role.HP);
    case AttributeType::Gold:
      return "Crystal Bonus +" + std::to_string(static_cast<int>(std::lround(role.CoinPercent * 100.f))) + "%";
    case AttributeType::None: break;
  }
  return {};
}

void NewRoleUIPanel::BuildTemplate(Node& panel) {
  auto* p = panel.addComponent<NewRoleUIPanel>();
  // Clear, but it takes the presses: the home screen below is not to be played through it.
  kit::panel(&panel, {.name = "Blocker", .color = Color::clear(), .radius = 0});
  // The top of the screen stays clear: the role stands on the track behind it.
  kit::label(&panel, {.name = "Title",
                      .text = "Roles",
                      .fontSize = type::Title,
                      .style = FontStyle::Bold,
                      .anchor = Anchor::Top,
                      .pos = {0, -250},
                      .size = {600, 110},
                      .shadow = true});
  p->closeButton = kit::button(&panel, {.name = "CloseButton",
                                        .icon = Icon::Close,
                                        .style = kit::ButtonStyle::Round,
                                        .anchor = Anchor::TopRight,
                                        .pos = {-60, -250},
                                        .size = {110, 110},
                                        .onClick = [p] { p->CloseButton(); }});

  // The carousel's card sits high, the buttons low: the role stands on the track between them.
  Node* sheet = kit::panel(&panel, {.name = "Sheet",
                                    .anchor = Anchor::Top,
                                    .pos = {0, -340},
                                    .size = {1040, 560},
                                    .color = Palette::surface.withAlpha(0.88f),
                                    .radius = 48,
                                    .outline = Palette::outline,
                                    .outlineWidth = 3,
                                    .gradientBottom = Palette::background.withAlpha(0.88f)});
  p->roleNameText = kit::label(sheet, {.name = "RoleName",
                                       .text = "Role 1",
                                       .fontSize = type::Heading,
                                       .style = FontStyle::Bold,
                                       .anchor = Anchor::Top,
                                       .pos = {0, -24},
                                       .size = {700, 80}});
  p->attributeText = kit::label(sheet, {.name = "Attribute",
                                        .text = "",
                                        .fontSize = type::Label,
                                        .color = Palette::gold,
                                        .anchor = Anchor::Top,
                                        .pos = {0, -100},
                                        .size = {700, 56}});

  p->scrollView = UIViewPager::Create(sheet, {.name = "ScrollView",
                                              .anchor = Anchor::Top,
                                              .pos = {0, -190},
                                              .size = {1000, 340},
                                              .layoutMode = UIViewPager::LayoutMode::Grid,
                                              .singlePageCount = 3});
  // The cells change with every opening: the panel lays them out itself.
  p->scrollView->autoSplit = false;
  // BuildCells hangs the cells and spacers directly under the pager's content node.
  p->goParent = p->scrollView->contentRect->node();
  // The link from carousel to panel: the highlighted role changes only through this callback, once
  // a page has settled.
  p->scrollView->onPageMoveEnd = [p](int page) { p->OnSelectionChanged(page); };

  // Use, gold, video, in use and trial all share this place and size, so ShowData must leave at
  // most one of them visible.
  const Vec2 buttonPos{0, 170};
  const Vec2 buttonSize{560, 150};
  p->useButton = kit::button(&panel, {.name = "UseButton",
                                      .text = "Use",
                                      .icon = Icon::Check,
                                      .anchor = Anchor::Bottom,
                                      .pos = buttonPos,
                                      .size = buttonSize,
                                      .onClick = [p] { p->UseButtonClick(); }});
  p->goldUnlockButton = kit::button(&panel, {.name = "GoldUnlockButton",
                                             .text = "X0",
                                             .icon = Icon::Coin,
                                             .style = kit::ButtonStyle::Gold,
                                             .anchor = Anchor::Bottom,
                                             .pos = buttonPos,
                                             .size = buttonSize,
                                             .onClick = [p] { p->GoldUnlockButtonClick(); }});
  // The label is found by name and kept, so ShowData can write the price without searching for it
  // each time.
  p->goldText = p->goldUnlockButton->node()->find("Label")->getComponent<Text>();
  p->adUnlockButton = kit::button(&panel, {.name = "AdUnlockButton",
                                           .text = "USE",
                                           .icon = Icon::Video,
                                           .style = kit::ButtonStyle::Video,
                                           .anchor = Anchor::Bottom,
                                           .pos = buttonPos,
                                           .size = buttonSize,
                                           .onClick = [p] { p->AdUnlockButtonClick(); }});
  p->adNumber = p->adUnlockButton->node()->find("Label")->getComponent<Text>();
  // A plain panel, not a button: it only tells the state and has nothing to press, which is why
  // the focus scope below leaves it out.
  p->goInUseButton = kit::panel(&panel, {.name = "InUseButton",
                                         .anchor = Anchor::Bottom,
                                         .pos = buttonPos,
                                         .size = buttonSize,
                                         .color = Palette::surfaceRaised,
                                         .radius = 75,
                                         .outline = Palette::success,
                                         .outlineWidth = 4});
  kit::label(p->goInUseButton, {.name = "Label",
                                .text = "In use",
                                .fontSize = type::Body,
                                .style = FontStyle::Bold,
                                .color = Palette::success,
                                .size = {400, 100}});
  // The text is a placeholder until SetTrialText brings the running countdown.
  p->goTrial = kit::button(&panel, {.name = "GoTrial",
                                    .text = "00:00:00",
                                    .icon = Icon::Bolt,
                                    .style = kit::ButtonStyle::Secondary,
                                    .theme = 1,
                                    .anchor = Anchor::Bottom,
                                    .pos = buttonPos,
                                    .size = buttonSize,
                                    .onClick = [p] { p->TrialButtonClick(); }});
  p->goTrialText = p->goTrial->node()->find("Label")->getComponent<Text>();
  kit::label(p->goTrial->node(), {.name = "TrialHint",
                                  .text = "On trial",
                                  .fontSize = type::Caption,
                                  .color = Palette::textSecondary,
                                  .anchor = Anchor::Top,
                                  .pos = {0, 44},
                                  .size = {400, 50}});

  p->goGoldTips = kit::tips(
      &panel,
      {.name = "GoGoldTips", .text = "Not enough gold", .icon = Icon::Coin, .anchor = Anchor::Center, .pos = {0, 200}});
  p->goAdTap = kit::tips(&panel, {.name = "GoAdTap",
                                  .text = "No video right now. Try again in a moment.",
                                  .anchor = Anchor::Center,
                                  .pos = {0, 200}});

  // Holds the controls of every state, though only one action button shows at a time. Focus starts
  // on the carousel.
  panel.addComponent<FocusScope>()
      ->add(p->scrollView)
      .add(p->useButton)
      .add(p->goldUnlockButton)
      .add(p->adUnlockButton)
      .add(p->goTrial)
      .add(p->closeButton)
      .defaults({p->scrollView->node()});
  panel.setActive(false);
}

bool NewRoleUIPanel::IsOpen() const { return node()->activeSelf(); }

// ---- opening

void NewRoleUIPanel::Show() {
  // Paired with the call in CloseButton that brings the controls back.
  CollectionPorts::showHomeControls(false);
  allRoleList.clear();
  items.clear();
  // Until a page settles no role is highlighted, and the action buttons return early on this flag
  // instead of acting on the role of the last opening.
  hasRole = false;
  GameCacheData* profile = screens::Profile();
  if (profile) {
    // The roles are copied, and both lists get one entry per role in the same order; BuildCells
    // and UpdateCheck depend on the matching index.
    for (const RoleAssets* r : profile->GetListedRoles()) {
      allRoleList.push_back(*r);
      items.push_back(
          {r->Name, r->Head, profile->GetRoleUnlock(r->Name) == 1, r->RoleAttributeType, r->HP, r->CoinPercent});
    }
  }
  // The panel must be active before the pager moves, since OnSelectionChanged ignores pages that
  // settle while it is closed.
  node()->setActive(true);
  node()->setAsLastSibling();
  // The cells have to be in the content before the pager sets up its views and jumps to one of
  // them.
  BuildCells();
  const int selected = SelectedIndex();
  scrollView->InitViews();
  // When the selected role is not among the listed ones, the carousel opens on the first.
  scrollView->Jump(selected < 0 ? 0 : selected);
}

// Looks up the role selected in the profile, not the one highlighted in the carousel. Answers -1
// when no listed role has that name.
int NewRoleUIPanel::SelectedIndex() const {
  GameCacheData* profile = screens::Profile();
  const std::string selected = profile ? profile->GetSelectedRole() : std::string();
  for (size_t i = 0; i < allRoleList.size(); ++i)
    if (allRoleList[i].Name == selected) return static_cast<int>(i);
  return -1;
}

// Throws away the cells of the last opening and builds one per item, with an empty cell at each
// end. The leading spacer places the first role from 333 to 667 of the 1000-wide view, in the
// middle third.
void NewRoleUIPanel::BuildCells() {
  for (const auto& c : goParent->children()) c->destroy();
  cells_.clear();
  // The old listeners hold indices into the previous list, so they go together with their cells.
  cellListeners_.clear();
  kit::box(goParent, "Spacer0", Anchor::Left, {}, {kCellWidth, 340});
  for (size_t i = 0; i < items.size(); ++i) {
    const ItemData& item = items[i];
    // Taken from allRoleList by the item's index, as items carries no look of its own.
    const RunnerBody& body = lookOf(allRoleList[i]).body;
    Cell cell;
    cell.root = kit::box(goParent, "Role" + item.Id, Anchor::Left, {}, {kCellWidth, 340});
    Node* card = kit::panel(cell.root, {.name = "Card",
                                        .size = {-28, -28},
                                        .color = Palette::surfaceRaised,
                                        .radius = kit::radius::Large,
                                        .outline = Palette::outline,
                                        .outlineWidth = 4});
    cell.card = card->getComponent<Image>();
    auto* press = card->addComponent<Button>();
    // A press only moves the carousel to this role; it does not select it. The index is captured
    // by value, since the loop variable is gone by the time of the press.
    cellListeners_ += press->onClick.add([this, i] { scrollView->Move(static_cast<int>(i)); });
    // The head: the role's colours in a disc, its number on it.
    Node* head = kit::panel(card, {.name = "Head",
                                   .anchor = Anchor::Center,
                                   .pos = {0, 30},
                                   .size = {170, 170},
                                   .color = body.main,
                                   .radius = 85,
                                   .outline = body.stripe,
                                   .outlineWidth = 10,
                                   .gradientBottom = body.stripe,
                                   .blocksClicks = false});
    // The role's Id is its Name, the same key UpdateCheck uses to ask the profile about it.
    kit::label(head, {.name = "Number",
                      .text = item.Id,
                      .fontSize = type::Heading,
                      .style = FontStyle::Bold,
                      .size = {150, 100},
                      .shadow = true});
    // No badge for a role without an attribute. Hp shows the plain number, as "+2"; otherwise the
    // coin fraction shows as a percentage, so 0.2 reads "+20%".
    if (item.attributeType != AttributeType::None) {
      const bool hp = item.attributeType == AttributeType::Hp;
      // The badge lies over the card and lets clicks through, so a press on it still reaches the
      // card's button.
      Node* badge = kit::panel(card, {.name = "Attribute",
                                      .anchor = Anchor::Bottom,
                                      .pos = {0, 22},
                                      .size = {200, 56},
                                      .color = Palette::background.withAlpha(0.8f),
                                      .radius = 28,
                                      .blocksClicks = false});
      kit::icon(badge, {.icon = hp ? Icon::Heart : Icon::Coin,
                        .size = 38,
                        .color = hp ? Palette::danger : Palette::gold,
                        .anchor = Anchor::Left,
                        .pos = {34, 0}});
      kit::label(badge, {.name = "Value",
                         .text = hp ? "+" + std::to_string(item.hp)
                                    : "+" + std::to_string(static_cast<int>(std::lround(item.coinPercent * 100))) + "%",
                         .fontSize = type::Caption,
                         .style = FontStyle::Bold,
                         .anchor = Anchor::Right,
                         .pos = {-20, 0},
                         .size = {120, 56}});
    }
    cell.check = kit::icon(card, {.name = "Check",
                                  .icon = Icon::Check,
                                  .size = 60,
                                  .color = Palette::success,
                                  .anchor = Anchor::TopRight,
                                  .pos = {-40, -40}})
                     ->node();
    cell.lock = kit::icon(card, {.name = "Lock",
                                 .icon = Icon::Lock,
                                 .size = 56,
                                 .color = Palette::textMuted,
                                 .anchor = Anchor::TopLeft,
                                 .pos = {40, -40}})
                    ->node();
    cell.inUse = kit::label(card, {.name = "InUse",
                                   .text = "IN USE",
                                   .fontSize = type::Micro,
                                   .style = FontStyle::Bold,
                                   .color = Palette::success,
                                   .anchor = Anchor::TopLeft,
                                   .pos = {70, -40},
                                   .size = {120, 40}})
                     ->node();
    cells_.push_back(cell);
  }
  // The closing spacer gives the last role the same empty neighbour that the first one has.
  kit::box(goParent, "Spacer1", Anchor::Left, {}, {kCellWidth, 340});
  // The marks were all created visible; this sets the check, the lock and the outline of each cell
  // from the profile.
  UpdateCheck();
}

// Re-reads the selection and what is owned into every cell.
void NewRoleUIPanel::UpdateCheck() {
  GameCacheData* profile = screens::Profile();
  const std::string selected = profile ? profile->GetSelectedRole() : std::string();
  // With no pager the index is -1, which matches no cell, so none gets the focus outline.
  const int highlighted = scrollView ? scrollView->currentIndex : -1;
  // Both sizes are tested because CloseButton empties items but leaves the cells. A video reward
  // that arrives after closing then finds nothing to update here.
  for (size_t i = 0; i < cells_.size() && i < items.size(); ++i) {
    // Without a profile each role counts as locked.
    items[i].IsUnlock = profile && profile->GetRoleUnlock(items[i].Id) == 1;
    const bool isSelected = items[i].Id == selected;
    setActive(cells_[i].check, isSelected);
    setActive(cells_[i].inUse, false);
    setActive(cells_[i].lock, !items[i].IsUnlock);
    // The highlight wins over the selection: a role that is both gets the focus colour, and its
    // check mark still tells that it is selected.
    if (cells_[i].card)
      cells_[i].card->outlineColor = static_cast<int>(i) == highlighted ? Palette::focus
                                     : isSelected                       ? Palette::success
                                                                        : Palette::outline;
  }
}

// ---- the highlighted role

void NewRoleUIPanel::OnSelectionChanged(int index) {
  // Drops pages that settle after closing, such as from the jump in CloseButton; otherwise the
  // runner would be hidden again and a preview built. The range test also covers an empty list.
  if (!IsOpen() || index < 0 || index >= static_cast<int>(allRoleList.size())) return;
  // A copy, so the buttons keep a valid role whatever happens to the list.
  roleAssets = allRoleList[static_cast<size_t>(index)];
  hasRole = true;
  // The outline follows the pager's own currentIndex, not the index passed in here.
  UpdateCheck();
  ShowData();
  RoleSwitch();
}

void NewRoleUIPanel::RoleSwitch() {
  // The old preview goes first, so quick browsing never leaves two roles on the track.
  DestroyPreview();
  // The preview stands in for the runner, which stays hidden until a role is used or the screen
  // closes.
  if (GameControllerForRuntime* ctrl = level()) ctrl->ShowHideRole(false);
  goRole = RunnerTemplate::BuildPreview(roleAssets.Main);
}

void NewRoleUIPanel::DestroyPreview() {
  // The node may already be gone; then only the reference is cleared. Calling this with no preview
  // does nothing, so the callers need not check.
  if (Node* n = goRole.get()) n->destroy();
  goRole.reset();
}

// Hides all actions and tips, then shows at most one action by the first rule that fits: selected,
// on trial, owned, then the way to unlock. Without a highlighted role or a profile they all stay
// hidden.
void NewRoleUIPanel::ShowData() {
  setActive(useButton, false);
  setActive(goldUnlockButton, false);
  setActive(adUnlockButton, false);
  setActive(goInUseButton, false);
  setActive(goAdTap, false);
  setActive(goGoldTips, false);
  setActive(goTrial, false);
  if (!hasRole) return;
  if (roleNameText) roleNameText->text = "Role " + roleAssets.Name;
  if (attributeText) attributeText->text = AttributeText(roleAssets);
  GameCacheData* profile = screens::Profile();
  if (!profile) return;
  const std::string& name = roleAssets.Name;
  // The trial name alone is not enough: it counts only while the trial state is 1.
  const bool trialRunning = profile->NewRoleOnTrialData() == 1;
  const bool isTrialRole = trialRunning && name == profile->onTrialName;
  // A selected role that is only lent shows its countdown instead of "In use".
  if (name == profile->GetSelectedRole()) {
    if (isTrialRole)
      setActive(goTrial, true);
    else
      setActive(goInUseButton, true);
  } else if (isTrialRole) {
    // Tested before ownership, so while the trial runs its role offers the way back through
    // TrialButtonClick, not the use or unlock buttons.
    setActive(goTrial, true);
  } else if (profile->GetRoleUnlock(name) == 1) {
    setActive(useButton, true);
  } else {
    // Four unlock types share the video button and its count, such as "2/5". A type not listed
    // here shows no button at all.
    switch (roleAssets.UnlockType) {
      case RoleUnlockType::Gold:
        setActive(goldUnlockButton, true);
        if (goldText) goldText->text = GoldText(roleAssets.GoldNumber);
        break;
      case RoleUnlockType::Advertising:
      case RoleUnlockType::GameNumber:
      case RoleUnlockType::Monopoly:
      case RoleUnlockType::PlayDice:
        setActive(adUnlockButton, true);
        if (adNumber) adNumber->text = AdNumberText(profile->GetAdUnlockRoleNumber(name), roleAssets.AdNumber);
        break;
      default: break;
    }
  }
}

// ---- buttons

void NewRoleUIPanel::UseButtonClick() {
  GameCacheData* profile = screens::Profile();
  if (!hasRole || !profile) return;
  // The selection is written first, because UpdateCheck and ShowData read it back from the
  // profile. Buying and earning a role by video end here too, so a newly unlocked role is put on
  // at once.
  profile->SetSelectedRole(roleAssets.Name);
  AnalyticsUtility::Track_Skin_Use(roleAssets.Name, "Store", "Normal");
  UpdateCheck();
  ShowData();
  // The runner is rebuilt in the new role at the end of the frame and shows again in place of
  // the preview.
  if (GameControllerForRuntime* ctrl = level()) ctrl->RefreshRole();
  DestroyPreview();
}

// Unlocks the highlighted role. It does not test the profile, so the caller must have done so.
// `page` goes only to the analytics.
void NewRoleUIPanel::Unlock(const std::string& page) {
  GameCacheData* profile = screens::Profile();
  profile->SetRoleUnlock(roleAssets.Name, 1);
  AnalyticsUtility::Track_Skin_Get(roleAssets.Name, page);
}

void NewRoleUIPanel::GoldUnlockButtonClick() {
  GameCacheData* profile = screens::Profile();
  if (!hasRole || !profile) return;
  // In debug mode both the price check and the payment are skipped, and the role is unlocked for
  // free.
  if (!screens::IsDebug()) {
    // Too little gold changes nothing in the profile: the tip plays and the gold offer opens. A
    // balance equal to the price is enough, so 500 buys a role at 500 and leaves 0.
    if (profile->PlayerGold() < roleAssets.GoldNumber) {
      if (goGoldTips) goGoldTips->Replay();
      if (InternalUIRootUIPanel* root = InternalUIRootUIPanel::Instance)
        if (GoldUIPanel* offer = root->GetGoldUIPanel()) offer->Init(true);
      return;
    }
    // The balance left after the payment is kept for the analytics call below; the currency bar is
    // told to refresh itself.
    const int left = profile->PlayerGoldUpdate(IncreaseOrDecrease::Decrease, roleAssets.GoldNumber);
    if (InternalUIRootUIPanel* root = InternalUIRootUIPanel::Instance)
      if (TokensUIPanel* bar = root->GetTokensUIPanel()) bar->UpDateCurrencyData();
    AnalyticsUtility::Track_Coins_Use(left, 4, roleAssets.GoldNumber, "UnlockSkin", screens::CurrentSongId());
  }
  // Unlocked before it is used, so the refresh inside UseButtonClick already finds it owned and
  // takes the lock off its cell.
  Unlock("Store");
  UseButtonClick();
}

void NewRoleUIPanel::AdUnlockButtonClick() {
  if (!hasRole) return;
  // Copied before the video starts, as roleAssets may hold another role by the time the reward
  // comes.
  const std::string role = roleAssets.Name;
  // A watched video leads to PlayVideoRewards with the captured name, a failed one to the tip. The
  // callback is handed the panel as an argument and captures only the name.
  screens::PlayRewardedVideo<NewRoleUIPanel>(
      this, {.placement = RewardADScene::Skin_Store, .track = "AdSkinStore", .song = screens::CurrentSongId()},
      [role](NewRoleUIPanel& p) { p.PlayVideoRewards(role); }, &NewRoleUIPanel::FilailTap);
}

void NewRoleUIPanel::PlayVideoRewards(const std::string& role) {
  GameCacheData* profile = screens::Profile();
  // Without a profile, or with a role that is not in the content, nothing is counted or unlocked.
  const RoleAssets* r = profile ? profile->GetRoleInfo(role) : nullptr;
  if (!r) return;
  // The video counts for the role it was started for, even if the carousel moved meanwhile.
  profile->SetAdUnlockRoleNumber(role);
  // Read back after the video was counted. For a role that needs 3, a count of 2 updates the text
  // to "2/3" and stops below; a count of 3 unlocks the role.
  const int watched = profile->GetAdUnlockRoleNumber(role);
  // The button's text belongs to the highlighted role, so it changes only if that is still the
  // role the video was for.
  const bool shown = hasRole && roleAssets.Name == role;
  if (shown && adNumber) adNumber->text = AdNumberText(watched, r->AdNumber);
  if (watched < r->AdNumber) return;
  // Written out instead of calling Unlock, which works on the highlighted role and could unlock
  // the wrong one here.
  profile->SetRoleUnlock(role, 1);
  AnalyticsUtility::Track_Skin_Get(role, "Store");
  if (shown) {
    // A role still highlighted is put on at once. If the player has moved on, only the lock marks
    // are refreshed and the selected role stays as it is.
    UseButtonClick();
  } else {
    UpdateCheck();
  }
}

void NewRoleUIPanel::FilailTap() {
  // Plays again at each failure; ShowData hides the tip when another role is highlighted.
  if (goAdTap) goAdTap->Replay();
}

void NewRoleUIPanel::TrialButtonClick() {
  GameCacheData* profile = screens::Profile();
  // When the trial role is already selected the button serves only as a countdown, and a press
  // does nothing.
  if (!hasRole || !profile || roleAssets.Name == profile->GetSelectedRole()) return;
  // Back to the role on trial: the role in use meanwhile is the one the trial's end returns to.
  profile->ReselectTrialRole();
  UpdateCheck();
  ShowData();
  DestroyPreview();
}

// The panel does not count time itself; the caller passes the finished text. It is stored even
// while the button is hidden, so the button shows the latest value when it appears.
void NewRoleUIPanel::SetTrialText(const std::string& text) {
  if (goTrialText) goTrialText->text = text;
}

// Redraws the marks and the action button from the profile instead of hiding the countdown
// directly, so the countdown goes only if the profile no longer reports the trial as running. A
// closed panel needs nothing, since the next Show builds it afresh.
void NewRoleUIPanel::SetTrialTextHide() {
  if (!IsOpen()) return;
  UpdateCheck();
  ShowData();
}

// ---- closing

void NewRoleUIPanel::CloseButton() {
  if (!IsOpen()) return;
  // Hidden before the jump below, so that a page settling from it is ignored by
  // OnSelectionChanged.
  node()->setActive(false);
  // Works because allRoleList stays filled after closing; only items is emptied below.
  const int selected = SelectedIndex();
  if (selected >= 0 && scrollView) scrollView->Jump(selected);
  DestroyPreview();
  items.clear();
  // Undoes the hiding done by RoleSwitch, after the preview has been removed from the same place.
  if (GameControllerForRuntime* ctrl = level()) ctrl->ShowHideRole(true);
  CollectionPorts::showHomeControls(true);
  GameCacheData* profile = screens::Profile();
  // The badge for newly unlocked roles is cleared on leaving the screen, not on entering it: first
  // the flag in the profile, then the mark on the home screen.
  if (profile && profile->RoleUnlockRedPoint() == 1) {
    profile->SetRoleUnlockRedPoint(0);
    CollectionPorts::hideRolesBadge();
  }
}

void NewRoleUIPanel::update() {
  // Escape closes the screen only when focus grants the key to this panel; the key is asked for
  // only in a frame where it was pressed.
  if (Input::keyPressed(Key::Escape) && focus::TakeKey(node())) CloseButton();
}

// The preview is built without this panel as its parent, so it has to be removed explicitly when
// the panel goes.
void NewRoleUIPanel::onDestroy() { DestroyPreview(); }

}  // namespace rb
