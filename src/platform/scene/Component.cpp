/*
 * Moves a behaviour through waking, enabling and disabling, and keeps its engine registrations in
 * step. Disabling does not unregister a behaviour: it keeps its slots and the engine's passes skip
 * it.
 */
#include "platform/scene/Component.h"

#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

namespace rb {

bool Component::isAlive() const { return node_ && node_->isAlive(); }

// A behaviour may outlive the engine it registered with, so it gives back its slots only while
// that same engine is the current one.
Behaviour::~Behaviour() {
  if (engine_ && Engine::exists() && &Engine::current() == engine_) {
    engine_->unregisterUpdate(this);
    engine_->unqueueStart(this);
  }
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && !destroyed_ && node() && node()->activeInHierarchy(); }

void Behaviour::wantUpdate(bool on) {
  if (wantsUpdate_ == on) return;
  wantsUpdate_ = on;
  if (engine_ && awoken_ && !destroyed_) {
    engine_->unregisterUpdate(this);
    engine_->registerUpdate(this);
  }
}

void Behaviour::wantLateUpdate(bool on) {
  if (wantsLateUpdate_ == on) return;
  wantsLateUpdate_ = on;
  if (engine_ && awoken_ && !destroyed_) {
    engine_->unregisterUpdate(this);
    engine_->registerUpdate(this);
  }
}

void Behaviour::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (!node() || !node()->activeInHierarchy()) return;
  if (e)
    lifecycleActivate();
  else
    lifecycleDeactivate();
}

void Behaviour::lifecycleActivate() {
  if (destroyed_) return;
  if (!awoken_) {
    // Set before awake(), so a setEnabled() call made inside it cannot wake the behaviour twice.
    awoken_ = true;
    if (Engine::exists()) {
      engine_ = &Engine::current();
      engine_->registerUpdate(this);
      engine_->queueStart(this);
    }
    awake();
    // awake() may have deactivated the node or disabled this behaviour.
    if (destroyed_ || !node() || !node()->activeInHierarchy()) return;
  }
  // If awake() switched the behaviour off and on again, the inner call has already sent
  // onEnable(), and the flag stops a second one here.
  if (enabled_ && !enabledNotified_) {
    enabledNotified_ = true;
    onEnable();
  }
}

void Behaviour::lifecycleDeactivate() {
  if (enabledNotified_) {
    enabledNotified_ = false;
    onDisable();
  }
}

}  // namespace rb
