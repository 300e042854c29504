// Lifetime tokens and weak references. Everything that can be destroyed while others still
// point at it (nodes, components, screens) derives from Object; a Ref<T> knows when its
// target is gone, so timers, tweens and callbacks never reach a dead object.
#pragma once

#include <memory>

namespace rb {

class Object {
 public:
  Object() = default;
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // The token is made on first request: most objects are never watched, and it costs an
  // allocation. Ask for it on the thread that owns the object.
  std::weak_ptr<const char> lifetime() const {
    if (!alive_) alive_ = std::make_shared<char>(1);
    return alive_;
  }
  // False once the object is on its way out (a node after destroy(), a component of such a
  // node), even though its memory lives until the end of the frame.
  virtual bool isAlive() const { return true; }

 private:
  mutable std::shared_ptr<char> alive_;
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) : ptr_(p), alive_(p ? p->lifetime() : std::weak_ptr<const char>{}) {}  // NOLINT
  T* get() const { return alive_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool expired() const { return alive_.expired(); }
  void reset() { *this = Ref{}; }
  // True when this was set to an object, whether or not it still lives.
  bool wasSet() const { return ptr_ != nullptr; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<const char> alive_;
};

}  // namespace rb
