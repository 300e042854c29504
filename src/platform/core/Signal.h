// A small multicast callback list (a button's onClick, a catalogue's completion event).
// add() returns a Connection: the listener stays connected exactly as long as the Connection
// lives, so a listener that goes away takes its callback with it. Keep it for the listener's
// life: as a member (`Connection clicked_;`), in a ConnectionList, or, for a behaviour, with
// Behaviour::keep(). A Connection outliving its signal is harmless.
// Listeners added while it fires wait for the next invoke; disconnecting inside a listener
// (itself or another) and clear() inside a listener are safe.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace rb {

namespace detail {
class SignalCore {
 public:
  virtual ~SignalCore() = default;
  virtual void disconnect(int id) = 0;
};
}  // namespace detail

class [[nodiscard]] Connection {
 public:
  Connection() = default;
  Connection(std::weak_ptr<detail::SignalCore> core, int id) : core_(std::move(core)), id_(id) {}
  Connection(Connection&& other) noexcept : core_(std::move(other.core_)), id_(std::exchange(other.id_, 0)) {}
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      disconnect();
      core_ = std::move(other.core_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { disconnect(); }

  void disconnect() {
    if (auto core = core_.lock()) core->disconnect(id_);
    core_.reset();
    id_ = 0;
  }
  // True while the listener is connected to a live signal.
  bool connected() const { return id_ != 0 && !core_.expired(); }

 private:
  std::weak_ptr<detail::SignalCore> core_;
  int id_ = 0;
};

// Connections held together, all disconnected when the list goes.
class ConnectionList {
 public:
  void add(Connection c) { connections_.push_back(std::move(c)); }
  ConnectionList& operator+=(Connection c) {
    add(std::move(c));
    return *this;
  }
  void clear() { connections_.clear(); }
  bool empty() const { return connections_.empty(); }

 private:
  std::vector<Connection> connections_;
};

template <typename... Args>
class Signal {
 public:
  using Fn = std::function<void(Args...)>;

  Signal() = default;
  // A signal belongs to its object: a copy starts with no listeners.
  Signal(const Signal&) : Signal() {}
  Signal& operator=(const Signal&) { return *this; }
  ~Signal() = default;

  Connection add(Fn fn) {
    if (!core_) core_ = std::make_shared<Core>();
    int id = ++core_->nextId;
    core_->listeners.push_back({id, std::move(fn)});
    return Connection(core_, id);
  }
  void clear() {
    if (core_)
      for (auto& l : core_->listeners) l.fn = nullptr;
  }
  bool empty() const {
    if (core_)
      for (auto& l : core_->listeners)
        if (l.fn) return false;
    return true;
  }
  void invoke(Args... args) {
    if (!core_) return;
    std::shared_ptr<Core> core = core_;  // a listener may destroy the signal's owner
    const size_t n = core->listeners.size();
    ++core->depth;
    for (size_t i = 0; i < n && i < core->listeners.size(); ++i) {
      auto fn = core->listeners[i].fn;  // copy: the listener may remove itself
      if (fn) fn(args...);
    }
    --core->depth;
    if (core->depth == 0) std::erase_if(core->listeners, [](const L& l) { return !l.fn; });
  }
  void operator()(Args... args) { invoke(args...); }

 private:
  struct L {
    int id;
    Fn fn;
  };
  struct Core final : detail::SignalCore {
    std::vector<L> listeners;
    int nextId = 0;
    int depth = 0;
    void disconnect(int id) override {
      if (depth == 0) {
        std::erase_if(listeners, [id](const L& l) { return l.id == id; });
        return;
      }
      for (auto& l : listeners)
        if (l.id == id) l.fn = nullptr;
    }
  };
  std::shared_ptr<Core> core_;
};

}  // namespace rb
