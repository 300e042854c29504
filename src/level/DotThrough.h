// The tap dots: crossing, bouncing, pair toggle, role switch, and the contact role switch.
#pragma once

#include "level/StateAnimator.h"
#include "level/Tile.h"

namespace rb {

// Common to the tapped kinds: init with a hint, the hit look, the reset look.
class TapDot : public Tile {
 public:
  ElementEffect effect;
  ElementEffect* goEffect = &effect;
  virtual void Init(Node* hint);
  void ResetElement() override;

 protected:
  // Judges, marks the dot used, shows the remnant, hides the hint; the effect plays always or
  // only on a perfect.
  void Hit(bool effectAlways);
};

class DotThrough : public TapDot {
 public:
  DotThrough() { dotType = DotType::Through; }
  BaseBall* ball = nullptr;  // the runner that touched it
  void Click() override { Hit(false); }
  void TriggerEnter(BaseBall* runner) override { ball = runner; }
};

class DotNotThrough : public TapDot {
 public:
  DotNotThrough() { dotType = DotType::NotThrough; }
  void Click() override { Hit(false); }
};

class DotPartaking : public TapDot {
 public:
  DotPartaking() { dotType = DotType::Partaking; }
  bool isChange = false;  // the pair toggle of this pass has been done
  void Init(Node* hint) override;
  void Click() override { Hit(true); }
  void ResetElement() override;
};

class DotRoleSwitch : public TapDot {
 public:
  DotRoleSwitch() { dotType = DotType::RoleSwitch; }
  bool isChange = false;  // the role switch of this pass has been done
  void Init(Node* hint) override;
  void Click() override;
  void ResetElement() override;
};

// Swaps roles when the runner touches it; nothing on the track places one.
class DotAutoRoleSwitch : public Tile {
 public:
  DotAutoRoleSwitch() { dotType = DotType::AutoRoleSwitch; }
  void Click() override {}
  void TriggerEnter(BaseBall* runner) override;
  void ResetElement() override;
};

}  // namespace rb
