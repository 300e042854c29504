// The menus' fixture with the roles screen, the trial offer and the skin-progress screen
// registered, and a small role table: one of each way to get a role the screens handle.
#pragma once

#include "screens/collection/CollectionPorts.h"
#include "screens/collection/NewRoleOnTrialUIPanel.h"
#include "screens/collection/NewRoleUIPanel.h"
#include "screens/collection/NewSkinUIPanel.h"
#include "screens/menus/MenusFixture.h"
#include "ui/UIViewPager.h"
#include "ui/kit/Widgets.h"

namespace rb::test {

inline RoleAssets roleRow(std::string name, RoleUnlockType type, int gold = 0, int ads = 0) {
  RoleAssets r;
  r.Name = std::move(name);
  r.Main = "Runner" + r.Name;
  r.UnlockType = type;
  r.GoldNumber = gold;
  r.AdNumber = ads;
  return r;
}

class CollectionFixture : public MenusFixture {
 protected:
  void SetUp() override {
    MenusFixture::SetUp();
    ProfileTuning t = *profile;
    RoleAssets hp = roleRow("3", RoleUnlockType::Advertising, 0, 3);
    hp.RoleAttributeType = AttributeType::Hp;
    hp.HP = 2;
    RoleAssets coins = roleRow("2", RoleUnlockType::Gold, 800);
    coins.RoleAttributeType = AttributeType::Gold;
    coins.CoinPercent = 0.15f;
    RoleAssets played = roleRow("4", RoleUnlockType::GameNumber, 0, 1);
    played.SettlementId = 2;
    played.RoleAttributeType = AttributeType::Gold;
    played.CoinPercent = 0.25f;
    t.Roles = {roleRow("1", RoleUnlockType::None),
               roleRow("10", RoleUnlockType::Gold, 100),
               coins,
               hp,
               played,
               roleRow("5", RoleUnlockType::Reward),
               roleRow("9", RoleUnlockType::Advertising, 0, 1),
               roleRow("12", RoleUnlockType::Advertising, 0, 1)};
    t.onTrialName = "12";
    t.onTrialTime = 30;
    profile->ApplyTuning(t);
    profile->SetNewRoleOnTrialData(0);  // the trial not offered yet
  }

  NewRoleUIPanel* roles() { return root->GetNewRoleUIPanel(); }
  NewRoleOnTrialUIPanel* trial() { return root->GetNewRoleOnTrialUIPanel(); }
  NewSkinUIPanel* skin() { return root->GetNewSkinUIPanel(); }
  static bool shown(const Component* c) { return c && c->node()->activeInHierarchy(); }
  static bool shown(const Node* n) { return n && n->activeInHierarchy(); }
  // The roles screen open on the home screen, highlighting role `name`.
  void openRolesAt(const std::string& name) {
    home()->Init(songA(), false);
    frames(2);
    roles()->Show();
    frames(1);
    for (size_t i = 0; i < roles()->allRoleList.size(); ++i)
      if (roles()->allRoleList[i].Name == name) roles()->scrollView->Jump(static_cast<int>(i));
    ASSERT_EQ(roles()->roleAssets.Name, name);
  }
};

}  // namespace rb::test
