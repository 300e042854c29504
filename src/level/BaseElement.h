// Every object the layout puts on the track derives from BaseElement: dots, pickables, lines,
// hold points. The runner's contacts reach an element through TriggerEnter / TriggerExit.
#pragma once

#include "level/DotType.h"
#include "platform/scene/Component.h"

namespace rb {

class BaseBall;
class BaseDotController;
class Collider;
class ThemeController;

class BaseElement : public Behaviour {
 public:
  ElementUpdateType updateType = ElementUpdateType::None;
  CubeType cubeType = CubeType::None;
  bool update = false;
  bool triggered = false;
  Collider* collider = nullptr;
  BaseDotController* gameControllerForRuntime = nullptr;
  ThemeController* themeController = nullptr;
  float cacheX = 0;
  float posZ = 0, posX = 0;

  // Links the live level controller and the collider, remembers x for the reset.
  virtual void Initialize();
  // Back to the laid-out x (y and z are left to the kind).
  virtual void ResetElement();
  virtual void TriggerEnter(BaseBall* /*runner*/) {}
  virtual void TriggerExit(BaseBall* /*runner*/) {}

 protected:
  void SetColliderOn(bool on);
  bool ColliderOn() const;
};

}  // namespace rb
