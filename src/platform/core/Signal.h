// A small multicast callback list (a button's onClick, a catalogue's completion event).
// Listeners added while it fires wait for the next invoke; clear() inside a listener is safe.
#pragma once

#include <functional>
#include <vector>

namespace rb {

template <typename... Args>
class Signal {
 public:
  using Fn = std::function<void(Args...)>;
  int add(Fn fn) {
    int id = ++nextId_;
    listeners_.push_back({id, std::move(fn)});
    return id;
  }
  void remove(int id) {
    for (auto& l : listeners_)
      if (l.id == id) l.fn = nullptr;
  }
  void clear() {
    for (auto& l : listeners_) l.fn = nullptr;
  }
  bool empty() const {
    for (auto& l : listeners_)
      if (l.fn) return false;
    return true;
  }
  void invoke(Args... args) {
    const size_t n = listeners_.size();
    ++depth_;
    for (size_t i = 0; i < n && i < listeners_.size(); ++i) {
      auto fn = listeners_[i].fn;  // copy: the listener may remove itself
      if (fn) fn(args...);
    }
    --depth_;
    if (depth_ == 0) std::erase_if(listeners_, [](const L& l) { return !l.fn; });
  }
  void operator()(Args... args) { invoke(args...); }

 private:
  struct L {
    int id;
    Fn fn;
  };
  std::vector<L> listeners_;
  int nextId_ = 0;
  int depth_ = 0;
};

}  // namespace rb
