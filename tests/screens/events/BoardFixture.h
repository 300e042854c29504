// The board screens over the result screens' fixture (a live engine, a profile over an
// in-memory store, the panel root, the advert front and the game's wiring), with a board of
// the test's own and roles to win on it.
#pragma once

#include <optional>
#include <vector>

#include "profile/BoardRules.h"
#include "screens/events/BoardUIPanel.h"
#include "screens/events/EventsPanels.h"
#include "screens/events/EventsPorts.h"
#include "screens/rewards/RewardsFixture.h"

namespace rb::test {

inline MonopolyDatas Gold(int gold) { return {LandRweardType::Diamond, gold, "", "", ""}; }
inline MonopolyDatas RoleCell(const std::string& role) { return {LandRweardType::Role, 0, role, "", ""}; }
inline MonopolyDatas FreeCell() { return {LandRweardType::Free, 0, "", "", ""}; }
inline MonopolyDatas Plain() { return {LandRweardType::None, 0, "", "", ""}; }
inline MonopolyDatas End(int gold, const std::string& role) {
  return {LandRweardType::DiamondAndRole, gold, role, "", ""};
}

// A seed after which the game's random draws `value` from [from, to) first.
inline uint64_t SeedFor(int from, int to, int value) {
  for (uint64_t s = 1;; ++s) {
    Random r(s);
    if (r.range(from, to) == value) return s;
  }
}

class BoardFixture : public RewardsFixture {
 protected:
  void SetUp() override {
    // The root takes the templates registered when it is made.
    RegisterEventsPanels();
    RewardsFixture::SetUp();
    wiring->Unplug(EventsPorts::offerRoleTrial);
    plugs.push_back(EventsPorts::offerRoleTrial.plug([this] { ++trialOffers; }));
  }

  // The board game's and the dice game's cells, and three roles: "1" (plain), "8" (a gold
  // bonus of 25 %) and "9" (2 HP).
  void SetBoards(std::vector<MonopolyDatas> monopoly, std::vector<MonopolyDatas> dice = {}) {
    ProfileTuning t = *profile;
    RoleAssets plain, gold, hp;
    plain.Name = "1";
    gold.Name = "8";
    gold.UnlockType = RoleUnlockType::Monopoly;
    gold.RoleAttributeType = AttributeType::Gold;
    gold.CoinPercent = 0.25f;
    hp.Name = "9";
    hp.UnlockType = RoleUnlockType::PlayDice;
    hp.RoleAttributeType = AttributeType::Hp;
    hp.HP = 2;
    t.Roles = {plain, gold, hp};
    t.monopolyDatas = std::move(monopoly);
    t.playDiceDatas = std::move(dice);
    profile->ApplyTuning(t);
    profile->InitData();
    profile->SetSelectedRole("1");
  }
  // A board of `n` gold cells of 10 with the end cell (1000 gold and role 8) last.
  static std::vector<MonopolyDatas> GoldBoard(int n) {
    std::vector<MonopolyDatas> cells(static_cast<size_t>(n - 1), Gold(10));
    cells.push_back(End(1000, "8"));
    return cells;
  }

  MonopolyUIPanel* monopoly() { return root->GetMonopolyUIPanel<MonopolyUIPanel>(); }
  PlayDiceUIPanel* dice() { return root->GetPlayDiceUIPanel<PlayDiceUIPanel>(); }

  // The board's day 0 stamped `days` days before the fixture's clock.
  void StartedDaysAgo(int days, BoardKind kind = BoardKind::Monopoly) {
    LocalDateTime d = clock.now();
    d = d.addDays(-days);
    const std::string stamp = std::to_string(d.year) + "_" + std::to_string(d.month) + "_" + std::to_string(d.day);
    kind == BoardKind::Monopoly ? profile->SetSieveNumberTime(stamp) : profile->SetSievePlayDiceNumberTime(stamp);
  }

  // Presses the free roll with the die drawn to show `value`.
  void FreeRoll(BoardUIPanel* board, int value, bool small = false) {
    const board::DieRange r = board::Range(small, board::Position(*profile, board->look.kind));
    Random::global().seed(SeedFor(r.from, r.to, value));
    board->FreeButtonClick();
  }
  void VideoRoll(BoardUIPanel* board, int value) {
    const board::DieRange r = board::Range(false, board::Position(*profile, board->look.kind));
    Random::global().seed(SeedFor(r.from, r.to, value));
    board->AdButtonClick();
  }
  // Plays on until the board is ready to roll again or a pop-up waits (at most `limit` s).
  void Settle(BoardUIPanel* board, float limit = 8) {
    for (int i = 0; i < static_cast<int>(limit * 64); ++i) {
      if (board->isSieveOver || board->goRoleUI->activeSelf() || board->goGoldUI->activeSelf()) return;
      ticks64(1);
    }
  }
  static bool Shown(const Node* n) { return n && n->activeInHierarchy(); }
  static bool Shown(const Button* b) { return b && b->node()->activeInHierarchy(); }

  int trialOffers = 0;
};

}  // namespace rb::test
