// Ports: the one way a lower layer calls up. The lower layer declares a typed socket for what it
// needs, the application's wiring room (src/app) plugs the upper layer's implementation into it,
// and the plug is a handle whose owner decides how long the connection lasts.
//
//   // level/LevelPorts.h: what the level needs from above, declared where it is called.
//   struct LevelPorts {
//     static inline Port<void(const GameData&)> showSettlement{"level.showSettlement"};
//     static inline OptionalPort<void()> reportActivityKilled{"level.reportActivityKilled"};
//   };
//   LevelPorts::showSettlement(data);                          // required: just call it
//   LevelPorts::reportActivityKilled.callIfPlugged();           // optional: says so at the call
//
//   // app: plug it and keep the handle; destroying the handle unplugs.
//   plugs.push_back(LevelPorts::showSettlement.plug([](const GameData& d) { ... }));
//
// Two kinds: Port<R(Args...)> holds one function; Port<Interface> holds an object. Each is
// Required (the default) or Optional, as declared.
//   - A required port is called directly. Called while empty, it is a programmer's mistake: in
//     checked builds it stops with the port's name; in release builds it logs once and gives a
//     safe value (R{} or nothing for a function; for an interface, the interface's own
//     do-nothing bodies, or the fallback object named at the declaration).
//   - An optional port has no call operator: the call site asks (`get()`, `callIfPlugged`),
//     and an empty one is a normal state (a screen that is not there yet).
// Plugging a port that is already plugged is a mistake too (checked builds stop, release builds
// keep the first plug). Every port lists itself in a registry (Port registry below), so a test
// can check that the real game leaves no required port empty. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace rb {

enum class PortNeed { Required, Optional };
enum class PortKind { Interface, Function };

class PortBase;

// The handle of one plug. Move-only; destroying it (or unplug()) empties the port. A handle whose
// port has gone is inert.
class [[nodiscard]] PortPlug {
 public:
  PortPlug() = default;
  PortPlug(PortPlug&& other) noexcept;
  PortPlug& operator=(PortPlug&& other) noexcept;
  PortPlug(const PortPlug&) = delete;
  PortPlug& operator=(const PortPlug&) = delete;
  ~PortPlug() { unplug(); }

  void unplug();
  // True while this handle holds its port plugged.
  bool active() const { return port_ != nullptr; }
  // True while this handle holds `port` plugged.
  bool holds(const PortBase& port) const { return port_ == &port; }

 private:
  friend class PortBase;
  explicit PortPlug(PortBase* port) : port_(port) {}
  PortBase* port_ = nullptr;
};

// What the registry tells about one port.
struct PortInfo {
  std::string name;
  PortKind kind = PortKind::Function;
  PortNeed need = PortNeed::Required;
  bool plugged = false;
};

class PortBase {
 public:
  PortBase(const PortBase&) = delete;
  PortBase& operator=(const PortBase&) = delete;

  const std::string& name() const { return name_; }
  PortKind kind() const { return kind_; }
  PortNeed need() const { return need_; }
  bool plugged() const { return plug_ != nullptr; }

  // ---- the registry: every port in the program, by name
  static std::vector<PortInfo> All();
  // The names of the required ports that are empty right now.
  static std::vector<std::string> EmptyRequired();

 protected:
  PortBase(std::string_view name, PortKind kind, PortNeed need);
  virtual ~PortBase();

  // Checks that the port is free and the plug is something (reports the mistake when not).
  bool acceptsPlug(bool hasTarget) const;
  // Called by plug() once the target is stored.
  PortPlug attach();
  // A required port was called while empty: stop (checked builds) or log once (release).
  void reportEmpty() const;
  // Drops the stored target.
  virtual void clearTarget() = 0;

 private:
  friend class PortPlug;
  void detach();

  std::string name_;
  PortKind kind_;
  PortNeed need_;
  PortPlug* plug_ = nullptr;
  mutable bool reportedEmpty_ = false;
};

template <typename Signature, PortNeed Need = PortNeed::Required>
class Port;

template <typename Signature>
using OptionalPort = Port<Signature, PortNeed::Optional>;

// ---- Port<Interface>: holds an object (not owned); the plug's owner keeps it alive.
template <typename I, PortNeed Need>
class Port : public PortBase {
  static_assert(std::is_class_v<I>, "Port<Interface> takes a class; a function port is Port<R(Args...)>");

 public:
  static constexpr bool kRequired = Need == PortNeed::Required;

  // A required port of an abstract interface names its release fallback (the next constructor);
  // a concrete interface is its own fallback (its methods' safe bodies).
  explicit Port(std::string_view name) : PortBase(name, PortKind::Interface, Need) {
    static_assert(!kRequired || !std::is_abstract_v<I>,
                  "a required port of an abstract interface needs a fallback object: Port<I>(name, fallback), "
                  "or give the interface safe method bodies");
  }
  Port(std::string_view name, I& fallback) : PortBase(name, PortKind::Interface, Need), fallback_(&fallback) {
    static_assert(kRequired, "an optional port has no fallback: an empty one is asked for with get()");
  }
  ~Port() override = default;

  PortPlug plug(I& implementation) {
    if (!acceptsPlug(true)) return {};
    target_ = &implementation;
    return attach();
  }

  // ---- required ports
  I* operator->() const requires kRequired { return &operator*(); }
  I& operator*() const requires kRequired {
    if (target_) return *target_;
    reportEmpty();
    return fallback();
  }

  // ---- optional ports: nullptr while empty
  I* get() const requires(!kRequired) { return target_; }

 private:
  void clearTarget() override { target_ = nullptr; }
  I& fallback() const {
    if (fallback_) return *fallback_;
    if constexpr (!std::is_abstract_v<I>) {
      static I none;
      return none;
    } else {
      return *fallback_;  // unreachable: the constructor demands a fallback
    }
  }
  I* target_ = nullptr;
  I* fallback_ = nullptr;
};

// ---- Port<R(Args...)>: holds one function.
template <typename R, typename... Args, PortNeed Need>
class Port<R(Args...), Need> : public PortBase {
 public:
  using Function = std::function<R(Args...)>;
  static constexpr bool kRequired = Need == PortNeed::Required;
  static_assert(!kRequired || std::is_void_v<R> || std::is_default_constructible_v<R>,
                "a required function port gives R{} while empty: R must be default-constructible");

  explicit Port(std::string_view name) : PortBase(name, PortKind::Function, Need) {}
  ~Port() override = default;

  PortPlug plug(Function fn) {
    if (!acceptsPlug(static_cast<bool>(fn))) return {};
    fn_ = std::move(fn);
    return attach();
  }

  // ---- required ports
  R operator()(Args... args) const requires kRequired {
    if (fn_) return fn_(std::forward<Args>(args)...);
    reportEmpty();
    if constexpr (!std::is_void_v<R>) return R{};
  }

  // ---- optional ports: runs the function when plugged. Gives whether it ran (void), or its
  // result (std::nullopt while empty).
  auto callIfPlugged(Args... args) const requires(!kRequired) {
    if constexpr (std::is_void_v<R>) {
      if (!fn_) return false;
      fn_(std::forward<Args>(args)...);
      return true;
    } else {
      return fn_ ? std::optional<R>(fn_(std::forward<Args>(args)...)) : std::optional<R>();
    }
  }

 private:
  void clearTarget() override { fn_ = nullptr; }
  Function fn_;
};

}  // namespace rb
