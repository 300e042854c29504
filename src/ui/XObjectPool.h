// A FIFO object pool that keeps a reserve, and a registry of pools by name so that several
// owners (two list views with the same object name, say) share one pool.
//
// T is a copyable handle: a value, a raw pointer, a shared_ptr or a Ref<U>. Pooled objects
// that implement IObjectOperateListener hear when they are handed out and taken back. Ref
// handles whose object has died are dropped from the queue instead of being handed out.
// A pool that keeps cycling its objects (a scrolling list's rows) allocates nothing once its
// queue has grown to the size it needs.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/scene/Object.h"

namespace rb {

// A first-in first-out queue over one vector: what is taken from the front leaves room that
// later additions reuse, so its storage stops growing once it is as long as it gets.
template <typename T>
class PoolQueue {
 public:
  bool empty() const { return head_ == items_.size(); }
  size_t size() const { return items_.size() - head_; }
  T& front() { return items_[head_]; }
  void push_back(T v) { items_.push_back(std::move(v)); }
  void pop_front() {
    items_[head_++] = T{};  // lets go of what it held
    if (head_ == items_.size()) {
      items_.clear();
      head_ = 0;
    } else if (head_ >= 16 && head_ * 2 >= items_.size()) {
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
  }
  template <typename Pred>
  void erase_if(Pred pred) {
    items_.erase(std::remove_if(items_.begin() + static_cast<std::ptrdiff_t>(head_), items_.end(), pred), items_.end());
    if (head_ == items_.size()) {
      items_.clear();
      head_ = 0;
    }
  }

 private:
  std::vector<T> items_;
  size_t head_ = 0;
};

class IObjectOperateListener {
 public:
  virtual ~IObjectOperateListener() = default;
  virtual void OnObjectGet() {}
  virtual void OnObjectRecycle() {}
};

namespace pool_detail {
template <typename T>
struct IsRef : std::false_type {};
template <typename U>
struct IsRef<Ref<U>> : std::true_type {};
template <typename T>
struct IsShared : std::false_type {};
template <typename U>
struct IsShared<std::shared_ptr<U>> : std::true_type {};

template <typename U>
IObjectOperateListener* asListener(U* p) {
  if constexpr (std::is_polymorphic_v<U>)
    return dynamic_cast<IObjectOperateListener*>(p);
  else
    return nullptr;
}

template <typename T>
IObjectOperateListener* listenerOf(T& obj) {
  if constexpr (std::is_pointer_v<T>)
    return obj ? asListener(obj) : nullptr;
  else if constexpr (IsRef<T>::value || IsShared<T>::value)
    return obj ? asListener(obj.get()) : nullptr;
  else if constexpr (std::is_base_of_v<IObjectOperateListener, T>)
    return &obj;
  else
    return nullptr;
}

template <typename T>
bool isNull(const T& obj) {
  if constexpr (std::is_pointer_v<T>)
    return obj == nullptr;
  else if constexpr (IsRef<T>::value)
    return !obj.wasSet();
  else if constexpr (IsShared<T>::value)
    return obj == nullptr;
  else
    return false;
}

template <typename T>
bool isDead(const T& obj) {
  if constexpr (IsRef<T>::value)
    return obj.expired();
  else
    return false;
}
}  // namespace pool_detail

template <typename T>
class XObjectPool {
 public:
  // Objects kept in the queue: a request is served from the queue only when it holds more.
  int min = 2;
  std::function<void(T&)> onRecyleEvent;
  std::function<void(T&)> onGetEvent;
  // Makes a new object when the queue cannot serve; T's default constructor without one.
  std::function<T()> factory;

  bool HasNext() {
    pool.erase_if([](const T& o) { return pool_detail::isDead(o); });
    return static_cast<int>(pool.size()) > min;
  }

  T GetObject() {
    T obj{};
    if (HasNext()) {
      obj = pool.front();
      pool.pop_front();
    } else {
      obj = factory ? factory() : T{};
    }
    if (onGetEvent) onGetEvent(obj);
    if (auto* l = pool_detail::listenerOf(obj)) l->OnObjectGet();
    return obj;
  }

  void RecycleObject(T obj) {
    if (!pool_detail::isNull(obj)) pool.push_back(obj);
    if (onRecyleEvent) onRecyleEvent(obj);
    if (auto* l = pool_detail::listenerOf(obj)) l->OnObjectRecycle();
  }

  void SetOnRecycleEvent(std::function<void(T&)> fn) { onRecyleEvent = std::move(fn); }
  void SetOnGetEvent(std::function<void(T&)> fn) { onGetEvent = std::move(fn); }
  size_t Count() const { return pool.size(); }

  PoolQueue<T> pool;
};

class XBCObjectPool {
 public:
  // The pool registered under `poolName` for objects of type T, made on first request. Pools
  // live for the whole run. The same name asked with another T gets a pool of its own.
  template <typename T>
  static XObjectPool<T>* CreateObjectPool(const std::string& poolName) {
    std::string key = poolName + '\n' + typeid(T).name();
    auto it = objectPoolMap().find(key);
    if (it == objectPoolMap().end()) it = objectPoolMap().emplace(key, std::make_shared<XObjectPool<T>>()).first;
    return static_cast<XObjectPool<T>*>(it->second.get());
  }

 private:
  static std::map<std::string, std::shared_ptr<void>>& objectPoolMap() {
    static std::map<std::string, std::shared_ptr<void>> map;
    return map;
  }
};

}  // namespace rb
