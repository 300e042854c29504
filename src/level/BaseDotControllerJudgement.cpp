// The rules half of BaseDotController: what a hit is worth, the popups, death, the revive
// limit and the revive with its track repair.
#include <algorithm>

#include "data/bd_const.h"
#include "level/BaseDotController.h"
#include "level/ComboController.h"
#include "level/DotEndItem.h"
#include "level/DotLine.h"
#include "level/DotLongPress.h"
#include "level/LevelHud.h"
#include "level/TemplateTypeController.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

namespace rb {

// Returns 1 for a perfect and 2 for a great, the same codes SetCombo takes as its type. The streak
// grows before the popup and the score, as both use the new value: three perfects in a row add 1,
// 2 and 3, then a great adds 1 and the next perfect adds 1 again. A long press gets no popup here,
// but scores alike.
int BaseDotController::PerfectSection(float max, float min, Tile* tile, bool isLong) {
  const float z = GetRailwayPosition().z;
  if (min <= z && z <= max) {
    doubleHitNumber += 1;
    if (!isLong) ShowPopup(tile, true, false);
    currentGameData.Score += doubleHitNumber;
    ScoreChanged();
    return 1;
  }
  doubleHitNumber = 0;
  if (!isLong) ShowPopup(tile, false, false);
  currentGameData.Score += 1;
  ScoreChanged();
  return 2;
}

// Scores a hit that was graded elsewhere, under PerfectSection's streak rules. A type other than 1
// or 2 returns before ScoreChanged, so it leaves streak and score alone and gives no haptic tick.
void BaseDotController::SetCombo(int /*number*/, int type, Tile* tile) {
  if (type == 2) {
    doubleHitNumber = 0;
    ShowPopup(tile, false, true);
    currentGameData.Score += 1;
  } else if (type == 1) {
    doubleHitNumber += 1;
    ShowPopup(tile, true, true);
    currentGameData.Score += doubleHitNumber;
  } else {
    return;
  }
  ScoreChanged();
}

void BaseDotController::ScoreChanged() {
  if (hud) hud->SetScoresUI(currentGameData.Score, false);
  if (!MuteVibration) SoftShock();
}

void BaseDotController::ShowPopup(Tile* tile, bool perfect, bool isPoint) {
  ComboController* popup = perfect ? GetComboGoPoolPerfect() : GetComboGoPoolGreat();
  if (popup) popup->SetCombo(tile, perfect, this, doubleHitNumber, isPoint);
}

// Takes the oldest pooled popup, dropping destroyed nodes on the way, and builds a new one only
// when none is left. Returns null when there is no template, layout root or prefab, or when the
// node has no ComboController.
ComboController* BaseDotController::TakePopup(std::vector<Node*>& pool, bool perfect) {
  Node* n = nullptr;
  while (!pool.empty() && !n) {
    n = pool.front();
    pool.erase(pool.begin());
    if (n->isDestroyed()) n = nullptr;
  }
  if (!n) {
    Node* root = LayoutRoot();
    if (!templateType || !root) return nullptr;
    auto make = perfect ? templateType->GetPerfect(0) : templateType->GetGreat(0);
    if (!make) return nullptr;
    std::unique_ptr<Node> made = make();
    if (!made) return nullptr;
    n = root->addChild(std::move(made));
    // Records each popup built here; the two Recovery methods accept only nodes on this list.
    allGoPool.push_back(n);
  }
  n->setActive(true);
  auto* c = n->getComponent<ComboController>();
  if (c) {
    c->gameController = this;
    if (!c->worldCamera) c->worldCamera = Camera::main();
  }
  return c;
}

ComboController* BaseDotController::GetComboGoPoolPerfect() { return TakePopup(allGoPoolPerfect, true); }
ComboController* BaseDotController::GetComboGoPoolGreat() { return TakePopup(allGoPoolGreat, false); }

// Called by ComboController a second after the popup was shown. A node that is no longer in
// allGoPool is ignored, so it can't be handed out again.
void BaseDotController::RecoveryGoPoolPerfect(Node* popup) {
  if (popup && std::find(allGoPool.begin(), allGoPool.end(), popup) != allGoPool.end())
    allGoPoolPerfect.push_back(popup);
}

void BaseDotController::RecoveryGoPoolGreat(Node* popup) {
  if (popup && std::find(allGoPool.begin(), allGoPool.end(), popup) != allGoPool.end()) allGoPoolGreat.push_back(popup);
}

// An unfinished guide song can be revived without limit. Otherwise counts 0 to 4 pass, which
// allows five revives, each counted in Revive.
bool BaseDotController::KeYiFuHuo() const {
  if (IsGuideSongUnfinished()) return true;
  return FuHuoCiShuAD < 5;
}

int BaseDotController::FailDeathType() const {
  if (IsShowingPartner()) {
    if (typeNumber == int(DeathType::OutOfRange)) return int(DeathType::OutOfRangeWithPartner);
    if (typeNumber == int(DeathType::PassedUnhit)) return int(DeathType::PassedUnhitWithPartner);
  }
  return typeNumber;
}

// Stops the run at once but settles the outcome two seconds later, leaving time for the miss popup
// to play. The miss popup is built on the first death and reused afterwards.
void BaseDotController::OnDeath(int type, int direction) {
  // Input and motion stop below, so nothing should report a second death during the wait;
  // should anything still do so, the run is not ended twice.
  if (deathWait_.active()) return;
  if (!goMiss && templateType && LayoutRoot()) {
    if (auto make = templateType->GetMiss(0)) {
      if (auto made = make()) {
        Node* n = LayoutRoot()->addChild(std::move(made));
        goMiss = n->getComponent<ComboController>();
        if (!goMiss) n->destroy();
      }
    }
  }
  if (goMiss) {
    goMiss->gameController = this;
    if (!goMiss->worldCamera) goMiss->worldCamera = Camera::main();
    goMiss->node()->setActive(true);
    // A direction of zero or below asks for the right-hand anchor.
    goMiss->node()->setPosition(GetMissPos(direction <= 0));
    goMiss->Miss();
  }
  if (hud) {
    // The first argument is the change and the second what remains, so the whole of hp is shown as
    // lost.
    hud->SetPlayerHPUI(-hp, 0, type);
    hud->StopButtonHide(false);
  }
  Playing = false;
  Running = false;
  PauseMusic();
  ShowRunnerTrail(false);
  typeNumber = type;
  if (!MuteVibration) SoftShock();
  deathWait_ = Engine::current().scheduler().after(this, 2.0, [this, type] {
    if (!KeYiFuHuo()) {
      Level_Fail();
      ResetLevel();
      SetGameModeNormal();
      return;
    }
    // Revive and ReviveStart both measure their rewind from this point, so it has to be stored
    // before the panel can lead to either.
    revivePos = GetRailwayPosition();
    currentGameData.IsSuccess = false;
    if (deathUIPanel) deathUIPanel->Show(currentGameData, type);
  });
}

void BaseDotController::ReviveData() {
  for (auto* t : allTile)
    if (t->isDisable) t->Hide();

  // The next dot still to hit, or where the track ends.
  Tile* target = nullptr;
  // Only the first two entries matter: if the front dot is already disabled, the one behind it is
  // the target.
  const auto& p = allTileCopy;
  if (p.size() >= 2)
    target = p[0]->isDisable ? p[1] : p[0];
  else if (p.size() == 1 && !p[0]->isDisable)
    target = p[0];
  Vec3 targetPos{};
  if (target) {
    // With no dot left, the line runs to the end item, or to the railway itself when there is
    // none. In the infinite mode, with a count of at most 1 and tiles present, it runs to the
    // first tile instead.
    targetPos = target->LineStartPosition();
  } else if (!IfiniteMode || currentGameData.IfiniteCount > 1 || allTile.empty()) {
    targetPos = endItem ? endItem->GetEndVec() : GetRailwayPosition();
  } else {
    target = allTile.front();
    targetPos = target->LineStartPosition();
  }
  const Vec3 from = startItem ? startItem->position() : Vec3{};
  CreateLine(from, targetPos, true, 1);
  const float targetZ = target ? target->CentreZ() : targetPos.z;
  for (auto* l : allLine)
    if (l->GetPosition().z <= targetZ) l->Hide();
}

void BaseDotController::Revive() {
  Running = false;
  ReviveData();
  ResetStageForRevive();
  // Rewinds by backwardTime seconds of travel, never behind the origin: dying at z 100 with speed
  // 10 and a backwardTime of 2 restarts at 80, while dying at z 15 restarts at 0.
  SetRailwayPosition({0, 0, std::max(0.f, revivePos.z - tuning.backwardTime * Speed)});
  PlaceRunnerForRevive({IsCurveLeft() ? -distanceX : distanceX, 0, 0});
  currentGameData.ReviveTime += 1;
  FuHuoCiShuAD += 1;
  hp = bd_const::ReviveHP;
  if (hud) hud->SetPlayerHPUI(bd_const::ReviveHP, hp, -1);
  ReadyStageAfterRevive();
  doubleHitNumber = 0;
}

void BaseDotController::ReviveStart() {
  StartStageAfterRevive();
  if (!MuteVibration) SoftShock();
  // t: where the rewound railway stands in the loop, in seconds of song plus lead-in. Inside
  // the lead-in the music waits until the railway, at the loop's pace, reaches the first beat;
  // a rewind back past the loop's start waits for the way back to it too.
  const float loopStart = gameOverLength * float(currentGameData.IfiniteCount);
  // Must use the same rewind as Revive, or the music and the railway drift apart. In loop 0, a
  // restart at z 30 with speed 10 gives t = 3: a delayTime of 1 plays the song from second 2,
  // while a delayTime of 4 holds it for 1 second at a loop pace of 1.
  const float t = Speed > 0 ? (std::max(0.f, revivePos.z - tuning.backwardTime * Speed) - loopStart) / Speed : 0.f;
  const float d = tuning.delayTime;
  if (t < d) {
    delayTime = (d - t) / LoopPace();
    isDelayPlay = true;
  } else {
    PlayMusicFrom(t - d);
  }
  ShowRunnerTrail(true);
  Playing = true;
  Running = true;
  Invincible = true;
}

// Returns true when the miss has been absorbed. The grace check comes first, so a miss during the
// grace after a hit costs no health.
bool BaseDotController::AbsorbMiss() {
  if (hpInvincible_) return true;
  if (!HasMoreHp()) return false;
  ReduceHP();
  return true;
}

void BaseDotController::ResetHealth() {
  // Raises hp to at least 1 and keeps any higher value. The timer is cancelled so that a grace
  // from before the reset can't end a later one early.
  hp = std::max(hp, 1);
  hpInvincibleTimer_.cancel();
  if (hpInvincible_) SetRunnerInvincibleLook(false);
  hpInvincible_ = false;
}

void BaseDotController::ReduceHP() {
  if (hpInvincible_) return;
  hp -= 1;
  if (hud) hud->SetPlayerHPUI(-1, hp, -1);
  // Losing the last point starts neither the hit animation nor the grace.
  if (hp <= 0) return;
  PlayRunnerHit("Hit_" + std::to_string(ThemeIdx));
  hpInvincible_ = true;
  if (hud) hud->ShowInvincibleTime(bd_const::InvincibleTime);
  SetRunnerInvincibleLook(true);
  hpInvincibleTimer_.cancel();
  hpInvincibleTimer_ = Engine::current().scheduler().after(this, bd_const::InvincibleTime, [this] {
    hpInvincible_ = false;
    SetRunnerInvincibleLook(false);
  });
}

}  // namespace rb
