/*
 * Carries finished asset work back to the thread that pumps the catalogue, and checks the form of
 * asset keys. Completions are posted to a mutex-guarded queue and run by pump, either once a frame
 * as an engine system after attachTo, or in the blocking loop behind the drain calls.
 */
#include "platform/assets/AssetCatalogue.h"

#include <chrono>
#include <thread>

#include "platform/scene/Engine.h"

namespace rb {

std::string AssetFailure::describe() const {
  std::string s = message;
  if (!cause.empty()) s += ": " + cause;
  if (fromWeb) {
    s += " (";
    s += responseCode > 0 ? "HTTP " + std::to_string(responseCode) : std::string("no response");
    if (!webError.empty()) s += ", " + webError;
    s += ", " + url + ")";
  }
  return s;
}

namespace detail {

void CompletionQueue::post(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  items_.push_back(std::move(fn));
}

std::vector<std::function<void()>> CompletionQueue::take() {
  std::lock_guard lock(mutex_);
  // Swapping the items out lets the caller run them without the lock, so a function that posts
  // again does not deadlock.
  std::vector<std::function<void()>> out;
  out.swap(items_);
  return out;
}

}  // namespace detail

AssetCatalogue::AssetCatalogue() : queue_(std::make_shared<detail::CompletionQueue>()) { claimInstance(); }

AssetCatalogue::~AssetCatalogue() {
  // engine_ is a raw pointer, so it is used only while it is still the current engine. Removing
  // the system matters because its callback captured this.
  if (engine_ && Engine::exists() && &Engine::current() == engine_) engine_->removeSystem(systemId_);
}

void AssetCatalogue::finish(detail::AssetOpState& op, AssetStatus status) {
  op.status = status;
  op.progress.store(1.f, std::memory_order_relaxed);
  // Status and progress are set before any listener runs. The list is moved out first, so a
  // listener that adds another to this operation cannot disturb the loop.
  auto listeners = std::move(op.listeners);
  op.listeners.clear();
  for (auto& fn : listeners) fn();
}

void AssetCatalogue::pump() {
  // A listener may start new requests whose completions are already waiting; they run at the
  // next pump, so one pump never loops for ever.
  for (auto& fn : queue_->take()) fn();
}

void AssetCatalogue::attachTo(Engine& engine) {
  // Leaving the earlier engine first keeps a repeated attach from pumping twice a frame.
  if (engine_ && Engine::exists() && &Engine::current() == engine_) engine_->removeSystem(systemId_);
  engine_ = &engine;
  systemId_ = engine.addSystem(FramePhase::Input, "asset catalogue", [this] { pump(); });
}

bool AssetCatalogue::drain(double timeoutSeconds) { return drainUntil(timeoutSeconds, running_); }

bool AssetCatalogue::drainForeground(double timeoutSeconds) { return drainUntil(timeoutSeconds, foregroundRunning_); }

// The counter comes by reference so that each turn sees its current value. Pumping precedes the
// deadline check, so even a zero timeout runs what is waiting; false means work was still running
// at the deadline.
bool AssetCatalogue::drainUntil(double timeoutSeconds, const int& running) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  for (;;) {
    pump();
    if (running <= 0) {
      pump();  // listeners queued by onCompleted on finished handles
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

namespace {
Status refuse(std::string_view key, std::string_view why) {
  std::string msg = "refused asset key \"";
  msg.append(key).append("\": ").append(why);
  return Status::failure(std::move(msg));
}
}  // namespace

Status AssetCatalogue::checkKey(std::string_view key) {
  if (key.empty()) return Status::failure("refused an empty asset key");
  // C-style path calls stop at a NUL, so they could open a different name from the one checked
  // here.
  if (key.find('\0') != std::string_view::npos) return refuse(key, "it holds a NUL byte");
  if (key.front() == '/') return refuse(key, "it is an absolute path");
  if (key.find('\\') != std::string_view::npos) return refuse(key, "it holds a backslash");
  size_t start = 0;
  // The <= lets a trailing slash be caught: for "a/", start reaches 2, the key's size, and the
  // empty last part is refused. Only whole parts are compared, so "a/..b" passes.
  while (start <= key.size()) {
    size_t end = key.find('/', start);
    if (end == std::string_view::npos) end = key.size();
    std::string_view part = key.substr(start, end - start);
    if (part.empty()) return refuse(key, "it has an empty path part");
    if (part == ".") return refuse(key, "\".\" would leave its folder");
    if (part == "..") return refuse(key, "\"..\" would leave its folder");
    start = end + 1;
  }
  return Status::success();
}

}  // namespace rb
