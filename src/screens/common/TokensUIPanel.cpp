/*
 * Shows the player's gold and brings rewards into it with a flight of coins. GoldAnimator makes
 * the coins and gives each a GoldMoveAnimator, which runs a burst and then a flight to the icon.
 * On landing, one coin starts the bar's count-up and another runs the caller's follow-up. The
 * total is read from the profile at that moment, so a reward must be credited before its coins
 * land. The shown number lives only in the text, which the count-up reads back as its starting
 * point.
 */
#include "screens/common/TokensUIPanel.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"
#include "profile/GameCacheData.h"
#include "screens/common/GoldUIPanel.h"
#include "screens/common/ScreenServices.h"
#include "ui/Focus.h"
#include "ui/InternalUIRootUIPanel.h"
#include "ui/kit/Kit.h"

namespace rb {

namespace {

// Reads the number at the start of the text and stops at the first character that does not belong
// to it. A missing text, one that does not start with a number, or a value too large for int gives
// 0.
int parseShown(const Text* t) {
  if (!t) return 0;
  int v = 0;
  const std::string& s = t->text;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() ? v : 0;
}

int currentGold() { return screens::Profile() ? screens::Profile()->PlayerGold() : 0; }

// A coin of the flight: a gold disc with the coin glyph, pivot in its centre and anchored to
// its parent's bottom-left corner, so its anchored position is a canvas point.
Node* makeCoin(Node* parent) {
  Node* coin = kit::panel(parent, {.name = "MoveGold",
                                   .anchor = kit::Anchor::BottomLeft,
                                   .size = {76, 76},
                                   .color = kit::Palette::gold,
                                   .radius = 38,
                                   .outline = kit::Palette::goldDark,
                                   .outlineWidth = 4,
                                   .blocksClicks = false});
  RectTransform* r = coin->rectTransform();
  r->pivot = {0.5f, 0.5f};
  kit::icon(coin, {.icon = kit::Icon::Coin, .size = 56, .color = kit::Palette::goldDark});
  coin->addComponent<GoldMoveAnimator>();
  return coin;
}

}  // namespace

// ---------------------------------------------------------------- coin

void GoldMoveAnimator::TokensGoldAnimator(Vec3 vecOne, Vec3 vecTwo, int n, TokensUIPanel* tokens, int count,
                                          std::function<void()> action, Random& random) {
  // The coin's index, kept because Arrive decides by it what this landing sets off.
  number = n;
  RectTransform* r = node()->rectTransform();
  if (!r) return;
  // The three times add up to between 0.85 s (0.05 + 0.3 + 0.5) and 1.9 s (0.3 + 0.6 + 1.0), so
  // coins land spread out and not in index order.
  const float delay = random.range(0.05f, 0.3f);
  const float burst = random.range(0.3f, 0.6f);
  const float flight = random.range(0.5f, 1.0f);
  // Held weakly, since the bar may be gone by the time the coin lands; Arrive then gets null.
  Ref<TokensUIPanel> bar(tokens);
  move_ = tween::anchorPos(r, {vecOne.x, vecOne.y},
                           {.duration = burst,
                            .delay = delay,
                            .timeMode = TimeMode::Unscaled,
                            .link = this,
                            .onComplete = [this, r, vecTwo, flight, bar, count, action] {
                              // The second leg starts from the completion of the first and takes
                              // its place in move_, so the two never move the coin at the same
                              // time.
                              move_ = tween::anchorPos(
                                  r, {vecTwo.x, vecTwo.y},
                                  {.duration = flight,
                                   .ease = Ease::InCubic,
                                   .timeMode = TimeMode::Unscaled,
                                   .link = this,
                                   .onComplete = [this, bar, count, action] { Arrive(bar.get(), count, action); }});
                            }});
}

// The roles follow the index, not the order of landing: coin 9 of 10 may land first and run the
// action before coin 0 starts the count-up. With a single coin, the same one does both.
void GoldMoveAnimator::Arrive(TokensUIPanel* tokens, int count, const std::function<void()>& action) {
  landed = true;
  if (number == 0 && tokens) tokens->UpDateCurrencyData();
  if (number == count - 1 && action) action();
  Node* coin = node();
  // Hidden at once, so the coin seems to vanish into the icon while its node waits to be
  // destroyed.
  coin->setActive(false);
  // Destroyed a little later through the bar, which outlives its coins.
  if (tokens && Engine::exists()) {
    // The coin may be destroyed by other means within the half second, so the delayed call checks
    // a weak reference.
    Ref<Node> self(coin);
    Engine::current().scheduler().after(
        tokens, 0.5,
        [self] {
          if (Node* c = self.get()) c->destroy();
        },
        TimeMode::Unscaled);
  } else {
    // With no bar or no engine there is nothing to run a delayed call, so the coin goes now.
    coin->destroy();
  }
}

// ---------------------------------------------------------------- bar

void TokensUIPanel::BuildTemplate(Node& panel) {
  auto* bar = panel.addComponent<TokensUIPanel>();
  Node* chip = kit::panel(&panel, {.name = "CoinsButton",
                                   .anchor = kit::Anchor::TopLeft,
                                   .pos = {32, -40},
                                   .size = {360, 96},
                                   .color = kit::Palette::surface.withAlpha(0.92f),
                                   .radius = 48,
                                   .outline = kit::Palette::outline,
                                   .outlineWidth = 3});
  bar->coinsButton = chip->addComponent<Button>();
  bar->coinsButton->pressedColor = Color{0.8f, 0.8f, 0.86f, 1};
  bar->keep(bar->coinsButton->onClick.add([bar] { bar->CoinsButtonClick(); }));
  bar->goldIcon = kit::icon(chip, {.name = "GoldIcon",
                                   .icon = kit::Icon::Coin,
                                   .size = 68,
                                   .color = kit::Palette::gold,
                                   .anchor = kit::Anchor::Left,
                                   .pos = {12, 0}})
                      ->node();
  bar->coinsText = kit::label(chip, {.name = "CoinsText",
                                     .text = "0",
                                     .fontSize = kit::type::Body,
                                     .style = FontStyle::Bold,
                                     .align = TextAnchor::MiddleLeft,
                                     .anchor = kit::Anchor::Left,
                                     .pos = {104, 0},
                                     .size = {170, 80},
                                     .bestFit = true});
  Node* plus = kit::panel(chip, {.name = "Add",
                                 .anchor = kit::Anchor::Right,
                                 .pos = {-12, 0},
                                 .size = {72, 72},
                                 .color = kit::Palette::video,
                                 .radius = 36,
                                 .gradientBottom = kit::Palette::videoDark,
                                 .blocksClicks = false});
  kit::icon(plus, {.icon = kit::Icon::Add, .size = 48});
  bar->goRad = kit::redDot(plus, {.pos = {10, 10}, .size = 28});
  bar->tokenParent = kit::box(&panel, "TokenParent");
  // GoldAnimator calls this builder once for each coin.
  bar->goMoveGold = makeCoin;
  // Drawn over the home and results screens, the bar lends them its button.
  FocusScope* keys = panel.addComponent<FocusScope>();
  keys->kind = FocusScope::Kind::Shared;
  keys->add(bar->coinsButton);
}

void TokensUIPanel::Init() {
  ShowHide(true);
  // The 5 has to match GoldUIPanel::kDailyVideos. Without a profile the dot is shown.
  if (goRad) goRad->setActive(!screens::Profile() || screens::Profile()->GoldAdNumber() < 5);
}

void TokensUIPanel::ShowHide(bool isShow) {
  // The number is refreshed before the bar appears, so it does not come up with an old total.
  if (isShow) CurrencyData();
  node()->setActive(isShow);
}

// Unlike ShowHide, this leaves the text and a running count as they are.
void TokensUIPanel::NewShowHide(bool isShow) { node()->setActive(isShow); }

void TokensUIPanel::CurrencyData() {
  // A count still running would overwrite the text on its next step, so it is stopped first.
  count_.kill();
  if (coinsText) coinsText->text = kit::numberText(currentGold());
}

void TokensUIPanel::UpDateCurrencyData() { UpDateCurrencyData(currentGold()); }

void TokensUIPanel::UpDateCurrencyData(int number) {
  if (!coinsText) return;
  count_.kill();
  // Counting starts from what is on show, not from the last target. If a count from 100 to 250 is
  // interrupted at 180 by a new total of 300, it goes on from 180 without a jump.
  const float from = static_cast<float>(parseShown(coinsText));
  Text* t = coinsText;
  // Halfway from 100 to 250, after 0.15 s, the text shows 175. The last step writes the integer
  // itself, because a float cannot hold every whole number above 16777216.
  count_ = tween::value(from, static_cast<float>(number),
                        [t](float v) { t->text = kit::numberText(static_cast<long long>(std::floor(v))); },
                        {.duration = kCountUpSeconds,
                         .ease = Ease::Linear,
                         .timeMode = TimeMode::Unscaled,
                         .link = this,
                         .onComplete = [t, number] { t->text = kit::numberText(number); }});
}

// During a count this is the number passing by, not the total in the profile.
int TokensUIPanel::ShownGold() const { return parseShown(coinsText); }

void TokensUIPanel::RedPointShowHide(bool isShow) {
  if (goRad) goRad->setActive(isShow);
}

void TokensUIPanel::CoinsButtonClick() {
  // Passing false marks this as the player's own request, so the offer opens even when today's
  // videos are used up.
  if (auto* root = InternalUIRootUIPanel::Instance)
    if (GoldUIPanel* gold = root->GetGoldUIPanel()) gold->Init(false);
}

void TokensUIPanel::GoldAnimator(Vec3 startVec, std::function<void()> action) {
  if (!tokenParent || !goMoveGold) {
    // Nothing to fly: the bar still counts and the follow-up still runs.
    UpDateCurrencyData();
    if (action) action();
    return;
  }
  // Flights are measured in the coin parent's own rectangle, whose corner may not sit at the
  // canvas origin.
  Vec2 origin{};
  // With the parent's corner at (100, 50), an icon at canvas point (180, 900) becomes (80, 850) in
  // the parent's space. The start point is shifted the same way, or both ends of the flight would
  // be off by the corner.
  if (RectTransform* pr = tokenParent->rectTransform()) origin = {pr->canvasRect().x, pr->canvasRect().y};
  const Vec3 target = screens::CanvasPoint(goldIcon) - Vec3{origin.x, origin.y, 0};
  const Vec3 start = startVec - Vec3{origin.x, origin.y, 0};
  // countVlaue must be at least 1: with no coins, nothing would land to start the count-up or run
  // the action.
  for (int i = 0; i < countVlaue; ++i) {
    Node* coin = goMoveGold(tokenParent);
    coin->setLocalScale(1.f);
    coin->rectTransform()->anchoredPosition = {start.x, start.y};
    coin->setActive(true);
    // Each coin first bursts to its own point, up to 150 pixels from the start on either axis.
    const int a = random.range(-150, 150);
    const int b = random.range(-150, 150);
    auto* mover = coin->getComponent<GoldMoveAnimator>();
    // A coin from another builder may come without the mover, so it is added here.
    if (!mover) mover = coin->addComponent<GoldMoveAnimator>();
    // Every coin gets its own copy of the action, but only the one with the last index runs it.
    mover->TokensGoldAnimator({start.x + static_cast<float>(a), start.y + static_cast<float>(b), 0}, target, i, this,
                              countVlaue, action, random);
  }
}

// The count writes through a plain pointer to the text, so it must not outlive the bar.
void TokensUIPanel::onDestroy() { count_.kill(); }

}  // namespace rb
