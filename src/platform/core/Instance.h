// The static `Instance` of a single-instance service or screen, the game's own way of reaching
// it (`GameCacheData::Instance`, `BaseGameController::theCtrl`). A class derives from
// InstanceSlot<Self> and claims the slot when it wakes; the owner releases it on destruction
// (or explicitly), so a test can build and tear down a whole game and the next one claims the
// slot afresh. Only the slot's owner writes it: everyone else reads `Instance`, a read-only
// view, and a class that names its slot otherwise adds its own read-only view:
//   static inline BaseGameController* const& theCtrl = Instance;
//
// Two ways to claim: claimInstance() keeps the first claimer (a service made once per run);
// takeInstance() hands the slot to the newest claimer (a level object: the next scene's one may
// wake before the last one is gone). Either way only the holder's release empties the slot.
//
// A slot is for the game's own named getters. A lower layer calling up uses a port (Port.h).
#pragma once

namespace rb {

template <typename T>
class InstanceSlot {
 private:
  static inline T* slot_ = nullptr;
  static inline const InstanceSlot* owner_ = nullptr;

 public:
  // The live instance, or nullptr.
  static inline T* const& Instance = slot_;

  InstanceSlot(const InstanceSlot&) = delete;
  InstanceSlot& operator=(const InstanceSlot&) = delete;

 protected:
  InstanceSlot() = default;
  ~InstanceSlot() { releaseInstance(); }

  // Claims the slot when it is empty. Returns true when this object holds the slot after the call.
  bool claimInstance() {
    if (slot_) return owner_ == this;
    return takeInstance();
  }
  // Claims the slot whoever holds it; the previous holder simply no longer owns it.
  bool takeInstance() {
    slot_ = static_cast<T*>(this);
    owner_ = this;
    return true;
  }
  void releaseInstance() {
    if (owner_ == this) {
      slot_ = nullptr;
      owner_ = nullptr;
    }
  }
  bool ownsInstance() const { return owner_ == this; }
};

}  // namespace rb
