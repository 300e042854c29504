// The static `Instance` slot of a single-instance service or screen.
// A class derives from InstanceSlot<Self>; the first object to call claimInstance() owns the
// slot, later ones leave it alone; the owner releases it on destruction (or explicitly), so a
// test can build and tear down a whole game and the next one claims the slot afresh.
#pragma once

namespace rb {

template <typename T>
class InstanceSlot {
 public:
  static inline T* Instance = nullptr;

  InstanceSlot(const InstanceSlot&) = delete;
  InstanceSlot& operator=(const InstanceSlot&) = delete;

 protected:
  InstanceSlot() = default;
  ~InstanceSlot() { releaseInstance(); }

  // Returns true when this object holds the slot after the call.
  bool claimInstance() {
    if (Instance) return owner_ == this;
    Instance = static_cast<T*>(this);
    owner_ = this;
    return true;
  }
  void releaseInstance() {
    if (owner_ == this) {
      Instance = nullptr;
      owner_ = nullptr;
    }
  }
  bool ownsInstance() const { return owner_ == this; }

 private:
  static inline const InstanceSlot* owner_ = nullptr;
};

}  // namespace rb
