/*
 * Runs the dice board events: it lays out a climbing path of prize cells, offers a roll and walks
 * a token over the cells the roll covers. Roll stores the drawn value in the profile, BeginRoll
 * plays the die and then has the roll paid, and Step and Arrived take turns, cell after cell,
 * until EndWalk. Because payment comes before the walk, walking merely shows the prizes, and a
 * roll cut short is paid by the next Show. isSieveOver and walking_ hold off further rolls and
 * closing until EndWalk. The derived panels supply the look and the cell component types.
 */
#include "screens/events/BoardUIPanel.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ads/AdvertisingVideoController.h"
#include "analytics/AnalyticsUtility.h"
#include "platform/core/Assert.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"
#include "profile/GameCacheData.h"
#include "screens/common/RewardedVideo.h"
#include "screens/common/ScreenServices.h"
#include "screens/common/TokensUIPanel.h"
#include "screens/events/EventsPorts.h"
#include "ui/Focus.h"
#include "ui/InternalUIRootUIPanel.h"
#include "ui/UIAnimation.h"
#include "ui/kit/Kit.h"

namespace rb {

namespace {

// BeginRoll waits this long before it has the roll paid and the walk started. The die's tumble
// takes 0.8 of it, so a change here moves both together and still leaves the settled face a moment
// on screen.
constexpr float kRollSeconds = 1.f;
constexpr float kScrollSeconds = 1.f;
constexpr float kHop = 60.f;  // how high the token jumps between two cells, board units
// Both boards report their adverts under this one name.
constexpr const char* kAdName = "AdChrisDice";
constexpr const char* kDoneText = "No rolls left today. Come back tomorrow!";
constexpr const char* kFinishedText = "Board complete! Every prize is yours";

// The root makes the currency bar when it starts; a root without one has no bar to show.
TokensUIPanel* Bar() {
  InternalUIRootUIPanel* root = InternalUIRootUIPanel::Instance;
  return root && root->HasPanel(InternalUIRootUIPanel::kTokensUIPanel) ? root->GetTokensUIPanel() : nullptr;
}
void ShowTokens(bool show) {
  if (TokensUIPanel* t = Bar()) t->ShowHide(show);
}
// Coins fly from `from` to the bar, which then counts up to the gold the player holds.
void FlyCoins(const Node* from) {
  TokensUIPanel* t = Bar();
  // Coins fly when the bar is really visible. A hidden bar has its numbers refreshed without the
  // flight, and without a bar nothing happens.
  if (t && t->node()->activeInHierarchy())
    t->SettlementGoldAnimator(screens::CanvasPoint(from));
  else if (t)
    t->UpDateCurrencyData();
}

// Each sixth cell is big, except when it is the last one, which has its own larger size. With 18
// cells, 6 and 12 are big and 18 is the end cell.
bool IsBigCell(int j, int count) { return j % 6 == 0 && j != count; }

void SetActive(Node* n, bool on) {
  if (n) n->setActive(on);
}
void SetActive(Button* b, bool on) {
  if (b) b->node()->setActive(on);
}

// Which of the 3 × 3 pips a face shows.
constexpr std::array<std::array<bool, 9>, 7> kFaces{{
    {},
    {false, false, false, false, true, false, false, false, false},
    {true, false, false, false, false, false, false, false, true},
    {true, false, false, false, true, false, false, false, true},
    {true, false, true, false, false, false, true, false, true},
    {true, false, true, false, true, false, true, false, true},
    {true, false, true, true, false, true, true, false, true},
}};

}  // namespace

// ---- a cell ------------------------------------------------------------------------------------

void BoardItem::Init(const MonopolyDatas& cell, int index) {
  data = cell;
  number = index;
  kit::Icon icon = kit::Icon::None;
  Color tint = kit::Palette::textPrimary;
  std::string amount;
  // The icon, tint and amount start out blank, so a cell of a kind not listed here shows its
  // number alone.
  switch (cell.landRweardType) {
    case LandRweardType::Diamond:
      icon = kit::Icon::Coin;
      tint = kit::Palette::gold;
      amount = "X" + std::to_string(cell.goldNumber);
      break;
    case LandRweardType::Role:
      icon = kit::Icon::Person;
      tint = kit::Palette::diamond;
      break;
    case LandRweardType::DiamondAndRole:
      icon = kit::Icon::Trophy;
      tint = kit::Palette::gold;
      amount = "X" + std::to_string(cell.goldNumber);
      break;
    case LandRweardType::Free:
      icon = kit::Icon::Dice;
      tint = kit::Palette::success;
      amount = "FREE";
      break;
    default: break;
  }
  if (iconText) {
    iconText->text = kit::glyph(icon);
    iconText->color = tint;
  }
  if (amountText) amountText->text = amount;
  if (numberText) numberText->text = std::to_string(index);
}

// Changes the dimmed look with its check mark and pays nothing. The panel decides which cells
// count as collected.
void BoardItem::SetCollected(bool collected) {
  collected_ = collected;
  SetActive(goCollected, collected);
}

// A short pop when the token lands. The earlier tween is killed first so that two of them don't
// write the scale at once.
void BoardItem::PlayIn() {
  pop_.kill();
  Node* n = node();
  pop_ = tween::value(
      0.f, 1.f,
      [n](float t) {
        // Half a sine wave: the scale goes from 1 up to 1.25 at t = 0.5 and back to 1.
        const float s = 1.f + 0.25f * std::sin(t * 3.14159265f);
        n->setLocalScale({s, s, 1});
      },
      {.duration = 0.3f, .ease = Ease::Linear, .timeMode = TimeMode::Unscaled, .link = this, .onComplete = [n] {
         // Sets exactly 1, since the sine of the rounded pi leaves a tiny remainder.
         n->setLocalScale({1, 1, 1});
       }});
}

// The end cell shows its role through the board's own pop-up, so BuildBoard has to set `panel`
// before the token can get here.
void EndBoardItem::Show() {
  if (RB_VERIFY_MSG(panel, "an end cell without its board")) panel->ShowRoleUI(data);
}

// ---- the die -----------------------------------------------------------------------------------

void BoardDice::ShowFace(int v) {
  shown_ = v;
  // The clamp keeps the index inside the table. Row 0 has no pips, so a value of 0 or less gives a
  // blank face, and one above 6 shows as six.
  const auto& face = kFaces[static_cast<size_t>(std::clamp(v, 0, 6))];
  for (size_t i = 0; i < pips.size() && i < 9; ++i) pips[i]->setActive(face[i]);
}

// Starts the tumble towards a number that is already decided; the die has no say in the result.
// The value text stays hidden until the die settles, so the number isn't given away early.
void BoardDice::Play(int v) {
  value_ = v;
  rolling_ = kRollSeconds * 0.8f;
  // At zero, the next update changes the face at once instead of waiting out the 0.08 seconds.
  flip_ = 0;
  if (valueText) valueText->node()->setActive(false);
  // The opening face differs from the result: 3 starts on 4, and 6 starts on 1.
  ShowFace(1 + (v % 6));
}

// The die tumbles through other faces, spinning, and settles on its number for the last
// fifth of the second.
void BoardDice::update() {
  // rolling_ holds the seconds left. At zero or below the die rests and update does nothing until
  // the next Play.
  if (rolling_ <= 0) return;
  const float dt = Time::unscaledDeltaTime();
  rolling_ -= dt;
  flip_ -= dt;
  Node* f = face ? face : node();
  // The last frame undoes the spin and the scaling before it shows the real number, because the
  // tumble can stop at whatever angle and size the frame times gave.
  if (rolling_ <= 0) {
    f->setLocalEulerAngles({0, 0, 0});
    f->setLocalScale({1, 1, 1});
    ShowFace(value_);
    if (valueText) {
      valueText->text = std::to_string(value_);
      valueText->node()->setActive(true);
    }
    return;
  }
  if (flip_ <= 0) {
    flip_ = 0.08f;
    int next = Random::global().range(1, 7);
    // A repeated face would look like a pause, so it moves on by one: a second 4 becomes 5, and a
    // second 6 becomes 1.
    if (next == shown_) next = next % 6 + 1;
    ShowFace(next);
  }
  // The angle follows the time left: 0.8 seconds gives 720 degrees, so the die makes two full
  // turns and comes out upright at zero.
  f->setLocalEulerAngles({0, 0, rolling_ * 900.f});
  const float s = 1.f + 0.12f * std::sin(rolling_ * 30.f);
  f->setLocalScale({s, s, 1});
}

// ---- the board's layout -----------------------------------------------------------------------

std::vector<Vec2> BoardUIPanel::CellPositions(int count) {
  // Centres of cells 1 to `count`, in board units, with cell j at index j - 1. A count of zero or
  // less gives an empty list, and a single cell is just the starting point.
  std::vector<Vec2> out;
  if (count <= 0) return out;
  Vec2 at{20, 70};
  out.push_back(at);
  for (int j = 2; j <= count; ++j) {
    // The end cell stands straight above the one before it, 150 up instead of 80, to make room for
    // its larger panel.
    if (j == count) {
      at.y += 150;
      out.push_back(at);
      break;
    }
    at.y += 80;
    // Cells 2 to 4 run left from x = 20 to -125, -270 and -415. This short first leg puts the
    // later turns at the edges of the board.
    if (j <= 4) {
      at.x -= 145;
    } else {
      // After cell 4 the path turns every five cells: 5 to 9 go right, 10 to 14 go left, 15 to 19
      // go right again.
      const bool right = ((j - 5) / 5) % 2 == 0;
      // The steps into and out of a big cell are 40 wider, so its panel doesn't crowd its
      // neighbours. From cell 5 at x = -270, cell 6 stands at -85 and cell 7 at 100.
      const float step = 145.f + (IsBigCell(j, count) || IsBigCell(j - 1, count) ? 40.f : 0.f);
      at.x += right ? step : -step;
    }
    out.push_back(at);
  }
  return out;
}

// Positions count from 1. Zero or less means the start plate, and a number past the end gives the
// last cell, so a position larger than the board still has a place to stand.
Vec2 BoardUIPanel::CellPos(int n) const {
  if (n <= 0 || allPointPos.empty()) return kStartPos;
  return allPointPos[static_cast<size_t>(std::min(n, static_cast<int>(allPointPos.size())) - 1)];
}

// Makes the cell nodes from the profile's tuning. Show calls it while built_ is false and there
// are cells, so the nodes are made once and kept for later openings.
void BoardUIPanel::BuildBoard() {
  GameCacheData* profile = screens::Profile();
  const auto& cells = board::Cells(*profile, look.kind);
  const int n = static_cast<int>(cells.size());
  allPointPos = CellPositions(n);
  for (int j = 1; j <= n; ++j) {
    const bool end = j == n;
    const bool big = IsBigCell(j, n);
    const Vec2 size = end ? Vec2{170, 150} : big ? Vec2{150, 130} : Vec2{120, 110};
    Node* slot =
        kit::box(board, "Cell" + std::to_string(j), kit::Anchor::Center, allPointPos[static_cast<size_t>(j - 1)], size);
    BoardItem* item = end ? AddEndCell(slot) : AddCell(slot);
    item->isBig = big;
    // Taking the end cell's type for granted is sound here, because with `end` set the item came
    // from AddEndCell.
    if (end) static_cast<EndBoardItem*>(item)->panel = this;
    const Color frame = end ? kit::Palette::gold : big ? kit::Palette::diamond : kit::Palette::outline;
    Node* face = kit::panel(slot, {.name = "Face",
                                   .anchor = kit::Anchor::Center,
                                   .size = size,
                                   .color = kit::Palette::surfaceRaised,
                                   .radius = kit::radius::Medium,
                                   .outline = frame,
                                   .outlineWidth = 4,
                                   .gradientBottom = kit::Palette::surface,
                                   .blocksClicks = false});
    item->iconText = kit::icon(face, {.name = "Head", .size = end ? 76.f : 56.f, .pos = {0, 12}});
    item->amountText = kit::label(face, {.name = "AmountText",
                                         .fontSize = kit::type::Caption,
                                         .style = FontStyle::Bold,
                                         .color = kit::Palette::gold,
                                         .pos = {0, -size.y / 2 + 22},
                                         .size = {size.x - 8, 36},
                                         .bestFit = true});
    item->numberText = kit::label(face, {.name = "NumberText",
                                         .fontSize = 22,
                                         .color = kit::Palette::textMuted,
                                         .anchor = kit::Anchor::TopLeft,
                                         .pos = {22, -16},
                                         .size = {40, 28}});
    item->goCollected = kit::panel(face, {.name = "Collected",
                                          .anchor = kit::Anchor::Center,
                                          .size = size,
                                          .color = kit::Palette::background.withAlpha(0.6f),
                                          .radius = kit::radius::Medium,
                                          .blocksClicks = false});
    kit::icon(item->goCollected,
              {.name = "Check", .icon = kit::Icon::Check, .size = 56, .color = kit::Palette::success});
    // Init fills the icon and labels made above and skips those that are null, so it has to come
    // after them.
    item->Init(cells[static_cast<size_t>(j - 1)], j);
    item->SetCollected(false);
    items.push_back(item);
  }
  // The token was made with the screen, before the cells. As the last sibling it is drawn over
  // them.
  goToken->setAsLastSibling();
  // The top of the board stays in sight at the end of the scroll.
  const float top = allPointPos.empty() ? 0.f : allPointPos.back().y + 100.f;
  // Scrolling stops when the top is 900 units above the scroll offset: a last cell at y = 1500
  // gives 1600 - 900 = 700. A shorter board gives 0 and stays still.
  maxScroll_ = std::max(0.f, top - 900.f);
  built_ = true;
}

// ---- opening -----------------------------------------------------------------------------------

void BoardUIPanel::Show() {
  // The other methods use the profile without checking it, so a board that could not find one must
  // not get past this point.
  GameCacheData* profile = screens::Profile();
  if (!RB_VERIFY_MSG(profile, "a board was opened without a profile")) return;
  profile->HideBanner();
  // A roll earned but not yet walked (the screen went away in the middle) pays before the
  // board shows it.
  if (board::PayRoll(*profile)) ShowTokens(true);
  // Timers and tweens from an earlier opening stop before the flags are reset, so that an old step
  // can't go on over the fresh state.
  after_.cancel();
  move_.kill();
  scrollTween_.kill();
  walking_ = videoOut_ = rewardWaiting_ = endGoldNext_ = false;
  isGetRole = false;
  roleAssets.clear();
  isFree = false;
  isOverRewad = false;
  SetActive(goRoleUI, false);
  SetActive(goGoldUI, false);
  SetActive(doneText ? doneText->node() : nullptr, false);
  SetActive(goDice, false);
  SetActive(goBlocker, false);
  if (goTips) goTips->node()->setActive(false);
  isSieveOver = true;

  node()->setActive(true);
  node()->setAsLastSibling();
  ShowTokens(true);
  if (TokensUIPanel* t = Bar()) t->CurrencyData();

  // The cells come from the profile, so the board can't be laid out with the rest of the screen.
  // If there were none last time, this tries again.
  if (!built_ && !board::Cells(*profile, look.kind).empty()) BuildBoard();
  offer_ = board::Open(*profile, look.kind);
  if (board::Cells(*profile, look.kind).empty()) {
    // Content without cells has nothing to walk: the screen opens without a roll.
    log::error("board: ", look.name, " has no cells in the tuning; no roll is offered");
    // The offer is overruled as well as the cells being absent, because otherwise a roll button
    // would show for a board on which no roll can start.
    offer_.freeButton = offer_.videoButton = false;
    offer_.doneText = true;
  }
  dur = offer_.dur;
  isWireless = offer_.unlimited;
  SetOffer(offer_);
  if (offer_.videoButton) AnalyticsUtility::Track_Ads_Show(kAdName, screens::CurrentSongId());
  // Read after the waiting roll was paid, so the token, the check marks and the scroll agree with
  // what the player has already been given.
  sieveNumber = board::Position(*profile, look.kind);
  PlaceToken(sieveNumber);
  ShowCells();
  ScrollTo(CellPos(sieveNumber).y, false);
}

// The two buttons and the text share one spot in the footer, so whichever is shown, the others
// should be off.
void BoardUIPanel::SetOffer(const board::Offer& offer) {
  SetActive(freeButton, offer.freeButton);
  SetActive(adButton, offer.videoButton);
  SetActive(doneText ? doneText->node() : nullptr, offer.doneText);
  if (doneText) doneText->text = offer.finished ? kFinishedText : kDoneText;
}

void BoardUIPanel::ShowDone() {
  SetActive(freeButton, false);
  SetActive(adButton, false);
  SetActive(doneText ? doneText->node() : nullptr, true);
  if (doneText) doneText->text = kFinishedText;
}

void BoardUIPanel::ShowCells() {
  const int position = board::Position(*screens::Profile(), look.kind);
  // Cell numbers and the position both count from 1, so at position 4 the cells 1 to 4 are marked,
  // and at 0 none are.
  for (BoardItem* item : items) item->SetCollected(item->number <= position);
}

// Puts the token down without a hop, 30 units above the cell's centre. Step adds the same 30, and
// the two must match or the token would jump when a walk ends.
void BoardUIPanel::PlaceToken(int position) {
  const Vec2 at = CellPos(position);
  goToken->rectTransform()->anchoredPosition = at + Vec2{0, 30};
  currentHeight = at.y;
}

// The board moves down under its window so that the cell at `height` stands at the anchor.
void BoardUIPanel::ScrollTo(float height, bool animated) {
  // The clamp leaves the board at rest for cells near the bottom and stops it at maxScroll_ near
  // the top, so there the cell doesn't reach the anchor.
  const float target = std::clamp(height - kAnchor, 0.f, maxScroll_);
  scrollTween_.kill();
  RectTransform* rt = board->rectTransform();
  auto apply = [this, rt](float s) {
    scroll_ = s;
    // scroll_ is in board units, while the node's position is in the panel's units, hence the
    // factor.
    rt->anchoredPosition = {boardBase_.x, boardBase_.y - s * kBoardScale};
  };
  if (!animated) {
    apply(target);
    return;
  }
  // Starts from scroll_, which `apply` updates at every step, so a scroll that interrupts another
  // goes on from where the board is.
  scrollTween_ = tween::value(scroll_, target, apply,
                              {.duration = kScrollSeconds, .ease = Ease::OutQuad, .timeMode = TimeMode::Unscaled});
}

// ---- rolling -----------------------------------------------------------------------------------

void BoardUIPanel::FreeButtonClick() {
  if (!isSieveOver || walking_ || items.empty()) return;
  GameCacheData* profile = screens::Profile();
  // The offer is asked for again at the press, since what the button was drawn from may no longer
  // hold. If no free roll is left, the footer is redrawn and nothing is rolled. A roll won on a
  // Free cell (isFree) passes even so.
  const board::Offer now = board::Open(*profile, look.kind);
  if (!now.freeButton && !isFree) {
    SetOffer(now);
    return;
  }
  Roll(board::RollKind::Free);
  // The free roll used: the day's video roll is next, unless it was used too.
  offer_ = board::Open(*profile, look.kind);
  SetActive(freeButton, false);
  SetActive(adButton, offer_.videoButton);
  SetActive(doneText ? doneText->node() : nullptr, !offer_.videoButton);
  if (offer_.videoButton) AnalyticsUtility::Track_Ads_Show(kAdName, screens::CurrentSongId());
}

// The reward and the end of the advert arrive as separate calls. While videoOut_ is set, the
// reward merely stores the roll and sets rewardWaiting_; the callback for the end of the advert
// then starts the die, so the player sees it roll.
void BoardUIPanel::AdButtonClick() {
  if (!isSieveOver || walking_ || videoOut_ || items.empty()) return;
  screens::PlayRewardedVideo<BoardUIPanel>(
      this, {.placement = look.placement, .track = kAdName, .song = screens::CurrentSongId(), .out = &videoOut_},
      &BoardUIPanel::PlayVideoRewards, &BoardUIPanel::FilailTap,
      [](BoardUIPanel& p) {
        p.videoOut_ = false;
        if (p.rewardWaiting_) {
          p.rewardWaiting_ = false;
          p.BeginRoll();
        }
      },
      [](BoardUIPanel& p) {
        // The advert could not be shown after all: no reward comes.
        if (!p.rewardWaiting_) p.FilailTap();
      });
}

void BoardUIPanel::PlayVideoRewards() {
  // A reward that comes while a roll is under way starts no second one.
  if (!isSieveOver) return;
  Roll(isWireless ? board::RollKind::Unlimited : board::RollKind::Video);
  // With unlimited rolls the video button stays for the next turn. Otherwise the day's video roll
  // is now used, and the footer shows the closing text unless a free roll remains.
  if (!isWireless) {
    offer_ = board::Open(*screens::Profile(), look.kind);
    SetActive(adButton, false);
    if (!offer_.freeButton) SetActive(doneText ? doneText->node() : nullptr, true);
  }
}

// Clears videoOut_ so that the button works again, then plays the tip that there is no video.
void BoardUIPanel::FilailTap() {
  videoOut_ = false;
  if (goTips) goTips->Replay();
}

// The roll is drawn and written down with its free or video roll used, then the die plays
// (once the advert is out of the way).
void BoardUIPanel::Roll(board::RollKind how) {
  GameCacheData* profile = screens::Profile();
  const int from = board::Position(*profile, look.kind);
  // The range depends on the cell the token stands on and on whether this is a roll won on a Free
  // cell. A video roll passes false even if isFree is set.
  const board::DieRange range = board::Range(how == board::RollKind::Free && isFree, from);
  const int value = Random::global().range(range.from, range.to);
  // The value is stored before anything is shown, so leaving during the die or the walk can't
  // change the result or get a new draw. It is refused while an earlier roll is unpaid.
  if (!board::StartRoll(*profile, look.kind, how, from, value)) {
    log::error("board: a roll is still waiting to be paid; no second one starts");
    return;
  }
  // From here to EndWalk the roll buttons and the close button do nothing.
  isSieveOver = false;
  SetActive(goBlocker, true);
  if (videoOut_)
    rewardWaiting_ = true;
  else
    BeginRoll();
}

// Takes the roll from the profile rather than from Roll's variables, so the die and the walk show
// exactly what will be paid. Without a stored roll, EndWalk gives the controls back.
void BoardUIPanel::BeginRoll() {
  GameCacheData* profile = screens::Profile();
  std::optional<board::PendingRoll> roll = board::ReadPendingRoll(*profile);
  if (!roll) {
    EndWalk();
    return;
  }
  random = roll->value;
  sieveNumber = roll->from;
  isSieveOver = false;
  SetActive(goBlocker, true);
  SetActive(goDice, true);
  if (goDice) goDice->setAsLastSibling();
  if (dice) dice->Play(random);
  // Pays once the die has come to rest, and starts the walk only if the payment went through.
  // after_ also holds the wait between steps, so cancelling it stops the sequence in either phase.
  after_ = Engine::current().scheduler().after(
      this, kRollSeconds,
      [this] {
        GameCacheData* profile = screens::Profile();
        std::optional<board::Paid> paid = board::PayRoll(*profile);
        if (!paid) {
          EndWalk();
          return;
        }
        if (look.trackRoll) look.trackRoll();
        // The won roll is spent now. This must come before the walk, because passing a Free cell
        // on the way sets isFree again.
        isFree = false;
        for (const std::string& role : paid->roles) rolesWon_.push_back(role);
        StartWalk();
      },
      TimeMode::Unscaled);
}

// ---- walking -----------------------------------------------------------------------------------

void BoardUIPanel::StartWalk() {
  // surplusNumber counts the hops still to make, while `random` and sieveNumber stay fixed through
  // the walk so that Step can work out the next cell.
  surplusNumber = random;
  walking_ = true;
  Step();
}

// Makes one hop. The tween's end calls Arrived, which leads back here directly, after a frame or
// after a pop-up is closed.
void BoardUIPanel::Step() {
  if (surplusNumber <= 0) {
    EndWalk();
    return;
  }
  // With sieveNumber 5 and a roll of 3, surplusNumber runs 3, 2, 1 and `next` is 6, 7, 8.
  const int next = sieveNumber + random - surplusNumber + 1;
  // A roll may reach past the end. From cell 28 of 30, a 5 makes two hops, to 29 and 30, and the
  // rest is dropped.
  if (next > static_cast<int>(items.size())) {
    EndWalk();
    return;
  }
  BoardItem* item = items[static_cast<size_t>(next - 1)];
  RectTransform* rt = goToken->rectTransform();
  const Vec2 from = rt->anchoredPosition;
  const Vec2 to = CellPos(next) + Vec2{0, 30};
  move_.kill();
  move_ = tween::value(0.f, 1.f,
                       [rt, from, to](float t) {
                         // A straight line between the cells plus half a sine wave, so the token
                         // is 60 units above the line halfway and exactly on its ends at t = 0.
                         rt->anchoredPosition = from + (to - from) * t + Vec2{0, kHop * std::sin(t * 3.14159265f)};
                       },
                       {.duration = speed,
                        .ease = Ease::Linear,
                        .timeMode = TimeMode::Unscaled,
                        .link = this,
                        .onComplete = [this, item] {
                          // Counted down before Arrived, which may lead to the next Step; that one
                          // needs the new count to find its cell.
                          --surplusNumber;
                          currentHeight = CellPos(item->number).y;
                          Arrived(item);
                        }});
}

// Runs for each cell the token passes, not just the one where it stops. The gold and roles are
// already paid, so this shows them. Each branch must lead to another Step, now or through a
// pop-up's button, or the walk would hang with the controls blocked.
void BoardUIPanel::Arrived(BoardItem* item) {
  item->PlayIn();
  item->SetCollected(true);
  const MonopolyDatas& cell = item->data;
  // Arrived runs inside move_'s own completion callback, and Step kills and replaces move_, so the
  // next hop waits for the following frame.
  auto next = [this] { after_ = Engine::current().scheduler().nextFrame(this, [this] { Step(); }); };
  switch (cell.landRweardType) {
    case LandRweardType::Diamond:
      // Large amounts halt the walk in a pop-up, and GoldUIButton resumes it. Smaller ones send
      // coins from the cell while the token goes on.
      if (cell.goldNumber >= board::kBigGold) {
        ShowGoldUI(cell.goldNumber);
        return;
      }
      FlyCoins(item->node());
      next();
      return;
    case LandRweardType::Role: ShowRoleUI(cell); return;
    case LandRweardType::Free:
      // Offers the won roll at once in the footer, in place of the video button or the closing
      // text. It can be pressed after EndWalk.
      isFree = true;
      SetActive(freeButton, true);
      SetActive(adButton, false);
      SetActive(doneText ? doneText->node() : nullptr, false);
      next();
      return;
    case LandRweardType::DiamondAndRole:
      if (auto* end = dynamic_cast<EndBoardItem*>(item)) {
        end->Show();
        return;
      }
      next();
      return;
    default: next(); return;
  }
}

// Fills and opens the role pop-up. For the end cell, endGoldNext_ makes the gold pop-up follow
// when this one is closed, and the cell is kept in monopolyDatass for its amount.
void BoardUIPanel::ShowRoleUI(const MonopolyDatas& cell) {
  GameCacheData* profile = screens::Profile();
  const RoleAssets* role = profile->GetRoleInfo(cell.RoleName);
  monopolyDatass = cell;
  endGoldNext_ = cell.landRweardType == LandRweardType::DiamondAndRole;
  isOverRewad = endGoldNext_;
  if (!role) {
    // Nothing to show for a role the game lacks (the payment said so); the end cell's gold
    // still follows.
    if (endGoldNext_) {
      endGoldNext_ = false;
      ShowGoldUI(cell.goldNumber);
    } else {
      after_ = Engine::current().scheduler().nextFrame(this, [this] { Step(); });
    }
    return;
  }
  isGetRole = true;
  // The name is kept for CloseButtonClick. If a visit shows several roles, the last one replaces
  // the others.
  roleAssets = role->Name;
  // Starts empty, so a role with another kind of attribute clears the text left by the role before
  // it.
  std::string text;
  if (role->RoleAttributeType == AttributeType::Hp)
    text = "HP:" + std::to_string(role->HP);
  else if (role->RoleAttributeType == AttributeType::Gold)
    text = "Crystal Bonus +" + std::to_string(static_cast<int>(std::lround(role->CoinPercent * 100))) + "%";
  if (roleUIText) roleUIText->text = text;
  if (roleUIName) roleUIName->text = "Role " + role->Name;
  ShowTokens(false);
  SetActive(goRoleUI, true);
  goRoleUI->setAsLastSibling();
}

void BoardUIPanel::RoleUIButtonClick() {
  // The button and the Escape key both end up here. Once the pop-up is closed a second press is
  // ignored; otherwise it would start an extra Step.
  if (!goRoleUI || !goRoleUI->activeSelf()) return;
  ShowTokens(true);
  SetActive(goRoleUI, false);
  // The flag is cleared before the gold opens. The walk resumes from the gold pop-up's button
  // instead of here, so there is one Step for the two pop-ups.
  if (endGoldNext_) {
    endGoldNext_ = false;
    ShowGoldUI(monopolyDatass.goldNumber);
    return;
  }
  Step();
}

// Shows an amount that is already paid. The currency bar is hidden meanwhile, and GoldUIButton
// brings it back.
void BoardUIPanel::ShowGoldUI(int gold) {
  goldNumbers = gold;
  if (goldUIText) goldUIText->text = "Crystal x" + std::to_string(gold);
  ShowTokens(false);
  SetActive(goGoldUI, true);
  goGoldUI->setAsLastSibling();
}

void BoardUIPanel::GoldUIButton() {
  if (!goGoldUI || !goGoldUI->activeSelf()) return;
  // The bar has to be back before FlyCoins, which skips the flight when it finds the bar hidden.
  ShowTokens(true);
  FlyCoins(goldUIText ? goldUIText->node() : goGoldUI);
  SetActive(goGoldUI, false);
  isOverRewad = false;
  Step();
}

// Every way out of a roll comes through here: hops used up, end of the board, no stored roll or a
// failed payment. The token and the check marks are set from the position in the profile, so they
// are right even when the walk stopped early.
void BoardUIPanel::EndWalk() {
  walking_ = false;
  move_.kill();
  SetActive(goDice, false);
  GameCacheData* profile = screens::Profile();
  const int position = board::Position(*profile, look.kind);
  PlaceToken(position);
  ShowCells();
  const float h = CellPos(position).y;
  // The board scrolls only if the token's cell has left the window, below its lower edge at
  // scroll_ or at kWindow above that. Shorter walks leave it still.
  if (h >= kWindow + scroll_ || h < scroll_) ScrollTo(h, true);
  if (board::IsFinished(*profile, look.kind)) ShowDone();
  // The controls come back last, once the token, marks and footer are settled.
  isSieveOver = true;
  SetActive(goBlocker, false);
}

// ---- closing -----------------------------------------------------------------------------------

void BoardUIPanel::CloseButtonClick() {
  // Closing waits for the end of the walk, so EndWalk has already run when the panel goes away.
  if (!isSieveOver || walking_) return;
  GameCacheData* profile = screens::Profile();
  profile->ShowBanner("AdStart", screens::CurrentSongId());
  node()->setActive(false);
  after_.cancel();
  move_.kill();
  scrollTween_.kill();
  // The last role shown in this visit is handed to the profile as the selected prize. Clearing
  // isGetRole afterwards keeps it from being handed over twice.
  if (isGetRole && !roleAssets.empty()) profile->SelectRolePrize(roleAssets, "Chris");
  isGetRole = false;
  EventsPorts::boardClosed.callIfPlugged();
  if (look.trackQuit) look.trackQuit("Left");
  // Comes after the boardClosed call, so whatever listens there has run before the trial is
  // offered.
  if (look.offersRoleTrial && profile->CanOfferRoleTrial()) EventsPorts::offerRoleTrial();
}

// Escape acts on what is on top: it presses an open pop-up's button, else it closes the board. An
// open pop-up whose key can't be taken doesn't fall through to closing.
void BoardUIPanel::update() {
  if (!Input::keyPressed(Key::Escape)) return;
  if (goRoleUI && goRoleUI->activeSelf()) {
    if (focus::TakeKey(node())) RoleUIButtonClick();
  } else if (goGoldUI && goGoldUI->activeSelf()) {
    if (focus::TakeKey(node())) GoldUIButton();
  } else if (isSieveOver && closeButton && closeButton->node()->activeInHierarchy() && focus::TakeKey(node())) {
    CloseButtonClick();
  }
}

// The callbacks hold pointers to this panel and its nodes, so none may run after it is gone. The
// scroll tween is started without a link, unlike the token's hop, and relies on being killed here.
void BoardUIPanel::onDestroy() {
  after_.cancel();
  move_.kill();
  scrollTween_.kill();
}

// ---- the template ------------------------------------------------------------------------------

void BoardUIPanel::BuildScreen(Node& panel, BoardUIPanel* p) {
  using namespace kit;
  panel.rectTransform()->stretch();
  kit::panel(&panel, {.name = "Background",
                      .color = Palette::background,
                      .radius = 0,
                      .gradientBottom = Palette::surface,
                      .blocksClicks = true});

  // The board in its own units; it scrolls down under the header as the token climbs.
  p->boardBase_ = {12 * kBoardScale, 470};
  // The shift of 12 roughly centres the path: its first turns, cells 4 and 9, stand at x = -415
  // and 390, whose middle is -12.5.
  p->board = box(&panel, "Board", Anchor::Bottom, p->boardBase_, {0, 0});
  p->board->setLocalScale({kBoardScale, kBoardScale, 1});
  p->goStart = kit::panel(p->board, {.name = "Start",
                                     .anchor = Anchor::Center,
                                     .pos = kStartPos,
                                     .size = {150, 70},
                                     .color = Palette::success.withAlpha(0.85f),
                                     .radius = radius::Medium,
                                     .blocksClicks = false});
  label(p->goStart,
        {.name = "StartText", .text = "START", .fontSize = type::Caption, .style = FontStyle::Bold, .size = {150, 70}});
  p->goToken = box(p->board, "Token", Anchor::Center, kStartPos, {90, 90});
  kit::panel(p->goToken, {.name = "Body",
                          .anchor = Anchor::Center,
                          .size = {90, 90},
                          .color = Palette::danger,
                          .radius = 45,
                          .outline = Palette::textPrimary,
                          .outlineWidth = 5,
                          .blocksClicks = false});
  icon(p->goToken, {.name = "Face", .icon = Icon::Person, .size = 60});

  // The header and the footer stand over the board that scrolls beneath them.
  Node* header = kit::panel(
      &panel, {.name = "Header", .anchor = Anchor::Top, .size = {1080, 400}, .color = Palette::surface, .radius = 0});
  // The title is read from `look` here, so `look` must be filled in before BuildScreen is called.
  label(header, {.name = "TitleText",
                 .text = p->look.title,
                 .fontSize = type::Heading,
                 .style = FontStyle::Bold,
                 .pos = {0, -70},
                 .size = {700, 90}});
  p->closeButton = button(header, {.name = "CloseButton",
                                   .icon = Icon::Close,
                                   .style = ButtonStyle::Round,
                                   .anchor = Anchor::Right,
                                   .pos = {-80, -70},
                                   .size = {110, 110},
                                   .onClick = [p] { p->CloseButtonClick(); }});
  Node* footer = kit::panel(
      &panel,
      {.name = "Footer", .anchor = Anchor::Bottom, .size = {1080, 380}, .color = Palette::surface, .radius = 0});
  p->freeButton = button(footer, {.name = "FreeButton",
                                  .text = "Free roll",
                                  .icon = Icon::Dice,
                                  .style = ButtonStyle::Primary,
                                  .pos = {0, 20},
                                  .size = {560, 150},
                                  .onClick = [p] { p->FreeButtonClick(); }});
  p->adButton = button(footer, {.name = "AdButton",
                                .text = "Roll",
                                .icon = Icon::Video,
                                .style = ButtonStyle::Video,
                                .pos = {0, 20},
                                .size = {560, 150},
                                .onClick = [p] { p->AdButtonClick(); }});
  p->doneText = label(footer, {.name = "DoneText",
                               .text = kDoneText,
                               .fontSize = type::Body,
                               .color = Palette::textSecondary,
                               .pos = {0, 20},
                               .size = {900, 100},
                               .bestFit = true});
  p->goTips = tips(&panel, {.name = "Tips",
                            .text = "No video right now. Try again in a moment",
                            .icon = Icon::Video,
                            .anchor = Anchor::Bottom,
                            .pos = {0, 420},
                            .size = {780, 110}});

  // The die, over the board while it rolls.
  p->goDice = box(&panel, "Dice", Anchor::Center, {0, 130}, {260, 360});
  p->dice = p->goDice->addComponent<BoardDice>();
  Node* face = kit::panel(p->goDice, {.name = "Face",
                                      .anchor = Anchor::Top,
                                      .size = {220, 220},
                                      .color = Color::white(),
                                      .radius = 36,
                                      .outline = Palette::outline,
                                      .outlineWidth = 6,
                                      .blocksClicks = false});
  p->dice->face = face;
  for (int i = 0; i < 9; ++i) {
    // Pips go row by row from the top left: 0 is at (-62, 62), 4 in the middle, 8 at (62, -62).
    // kFaces uses the same order, so changing one means changing the other.
    const float x = static_cast<float>(i % 3 - 1) * 62.f, y = static_cast<float>(1 - i / 3) * 62.f;
    p->dice->pips.push_back(kit::panel(face, {.name = "Pip" + std::to_string(i + 1),
                                              .anchor = Anchor::Center,
                                              .pos = {x, y},
                                              .size = {40, 40},
                                              .color = Color::hex(0x1b1b1b),
                                              .radius = 20,
                                              .blocksClicks = false}));
  }
  p->dice->valueText = label(p->goDice, {.name = "DiceText",
                                         .fontSize = type::Heading,
                                         .style = FontStyle::Bold,
                                         .color = Palette::gold,
                                         .anchor = Anchor::Bottom,
                                         .pos = {0, 30},
                                         .size = {200, 80},
                                         .shadow = true});
  p->goDice->setActive(false);

  // While the die rolls and the token walks nothing else is pressed.
  p->goBlocker = kit::panel(&panel, {.name = "Blocker", .color = Color::clear(), .radius = 0});
  // On from Roll until EndWalk, and so also while a pop-up is open in the middle of a walk.
  p->goBlocker->setActive(false);

  // The pop-ups are made after the blocker and moved to the front when shown, so their buttons can
  // be pressed while it covers the rest.
  Popup role = popup(&panel, {.name = "RoleUI", .title = "New role!", .size = {820, 900}});
  p->goRoleUI = role.root;
  icon(role.card, {.name = "RoleHead", .icon = Icon::Person, .size = 260, .color = Palette::diamond, .pos = {0, 110}});
  p->roleUIName = label(
      role.card,
      {.name = "RoleName", .fontSize = type::Heading, .style = FontStyle::Bold, .pos = {0, -90}, .size = {700, 90}});
  p->roleUIText = label(
      role.card,
      {.name = "RoleUIText", .fontSize = type::Body, .color = Palette::gold, .pos = {0, -180}, .size = {700, 70}});
  p->roleUIButton = button(role.card, {.name = "RoleUIButton",
                                       .text = "Great",
                                       .style = ButtonStyle::Primary,
                                       .anchor = Anchor::Bottom,
                                       .pos = {0, 70},
                                       .size = {440, 140},
                                       .onClick = [p] { p->RoleUIButtonClick(); }});
  role.root->setActive(false);

  Popup gold = popup(&panel, {.name = "GoldUI", .title = "Big win", .size = {820, 900}});
  p->goGoldUI = gold.root;
  icon(gold.card, {.name = "GoldHead", .icon = Icon::Coin, .size = 240, .color = Palette::gold, .pos = {0, 90}});
  p->goldUIText = label(gold.card, {.name = "GoldUIText",
                                    .fontSize = type::Heading,
                                    .style = FontStyle::Bold,
                                    .color = Palette::gold,
                                    .pos = {0, -110},
                                    .size = {700, 90},
                                    .shadow = true});
  p->goldUIButton = button(gold.card, {.name = "GoldUIButton",
                                       .text = "Collect",
                                       .icon = Icon::Coin,
                                       .style = ButtonStyle::Gold,
                                       .anchor = Anchor::Bottom,
                                       .pos = {0, 70},
                                       .size = {440, 140},
                                       .onClick = [p] { p->GoldUIButton(); }});
  gold.root->setActive(false);

  // Enter takes the open pop-up's button, else the roll on offer.
  panel.addComponent<FocusScope>()
      ->add(p->roleUIButton)
      .add(p->goldUIButton)
      .add(p->freeButton)
      .add(p->adButton)
      .add(p->closeButton)
      .defaults({p->roleUIButton, p->goldUIButton, p->freeButton, p->adButton, p->closeButton});
}

// ---- the two boards ----------------------------------------------------------------------------

void MonopolyUIPanel::BuildTemplate(Node& panel) {
  auto* p = panel.addComponent<MonopolyUIPanel>();
  // `kind` selects the cells, position and offers in the profile, so the two boards keep apart
  // although they share all the code above.
  p->look = {.kind = BoardKind::Monopoly,
             .name = "MonopolyUIPanel",
             .title = "Board game",
             .placement = RewardADScene::Monopoly,
             .trackRoll = &AnalyticsUtility::Track_ChrisDice_Roll,
             .trackQuit = &AnalyticsUtility::Track_ChrisActivity_Quit,
             .offersRoleTrial = true};
  BuildScreen(panel, p);
}
// BuildBoard calls these two for each cell node, so each board gets its own component types with
// the shared behaviour of BoardItem.
BoardItem* MonopolyUIPanel::AddCell(Node* node) { return node->addComponent<MonopolyItem>(); }
EndBoardItem* MonopolyUIPanel::AddEndCell(Node* node) { return node->addComponent<EndMonopolyItem>(); }

// The same screen with other data. This board makes no role trial offer when it closes.
void PlayDiceUIPanel::BuildTemplate(Node& panel) {
  auto* p = panel.addComponent<PlayDiceUIPanel>();
  p->look = {.kind = BoardKind::PlayDice,
             .name = "PlayDiceUIPanel",
             .title = "Dice game",
             .placement = RewardADScene::PlayDice,
             .trackRoll = &AnalyticsUtility::Track_EventsDice_Roll,
             .trackQuit = &AnalyticsUtility::Track_EventsActivity_Quit,
             .offersRoleTrial = false};
  BuildScreen(panel, p);
}
BoardItem* PlayDiceUIPanel::AddCell(Node* node) { return node->addComponent<PlayDiceItem>(); }
EndBoardItem* PlayDiceUIPanel::AddEndCell(Node* node) { return node->addComponent<EndPlayDiceItem>(); }

}  // namespace rb
