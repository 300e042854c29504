// The content catalogue the game loads songs, beat tracks, icons, previews and data tables from,
// by string key. Every request returns a handle at once; the work happens off the main thread
// and the handle completes on the main thread, inside pump(), which the owner calls once per
// frame (attachTo() registers it as an engine system). A handle's listeners therefore never
// run in the middle of a frame's game logic.
//
// A handle holds its result until it is released through the catalogue; releasing a handle
// that is still running drops its result and its listeners when it finishes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/BeatTrack.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Instance.h"
#include "platform/core/Result.h"
#include "platform/scene/Ui.h"

namespace rb {

class Engine;

enum class AssetStatus { None, Succeeded, Failed };

// Why a request failed, in layers: `message` says what failed; `cause` the lower-level reason
// (a file that cannot be read, a download that failed, a digest that does not match);
// `fromWeb` marks a cause that is an HTTP request, with its response code (0 when no response
// came), its error text and its address.
struct AssetFailure {
  std::string message;
  std::string cause;
  bool fromWeb = false;
  long responseCode = -1;
  std::string webError;
  std::string url;

  std::string describe() const;
};

// A text asset: the asset's name (the file name of its key without the extension) and its text.
struct TextAsset {
  std::string name;
  std::string text;
};

namespace detail {

class CompletionQueue {
 public:
  void post(std::function<void()> fn);
  std::vector<std::function<void()>> take();

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> items_;
};

struct AssetOpState {
  std::string key;
  std::atomic<float> progress{0.f};        // written by the worker, read by anyone
  AssetStatus status = AssetStatus::None;  // main thread only, like the rest below
  AssetFailure failure;
  bool released = false;
  bool background = false;  // no frame waits for it (see drainForeground)
  std::vector<std::function<void()>> listeners;
  std::weak_ptr<CompletionQueue> queue;
  virtual ~AssetOpState() = default;
  virtual void dropValue() = 0;
};

template <typename T>
struct AssetOp final : AssetOpState {
  std::optional<T> value;
  void dropValue() override { value.reset(); }
};

}  // namespace detail

template <typename T>
class AssetHandle {
 public:
  AssetHandle() = default;

  bool valid() const { return op_ != nullptr; }
  const std::string& key() const {
    static const std::string kNone;
    return op_ ? op_->key : kNone;
  }
  AssetStatus status() const { return op_ ? op_->status : AssetStatus::None; }
  bool isDone() const { return op_ && op_->status != AssetStatus::None; }
  // How far the request has come, 0 to 1 (1 once done, whatever the outcome).
  float percentComplete() const {
    if (!op_) return 0.f;
    return isDone() ? 1.f : op_->progress.load(std::memory_order_relaxed);
  }
  // The loaded value after success; nullptr before, after a failure and after release.
  const T* result() const {
    return op_ && op_->status == AssetStatus::Succeeded && op_->value ? &*op_->value : nullptr;
  }
  const AssetFailure& failure() const {
    static const AssetFailure kNone;
    return op_ ? op_->failure : kNone;
  }
  // Runs on the main thread when the request is done; when it already is, at the next pump.
  void onCompleted(std::function<void(const AssetHandle&)> fn) const {
    if (!op_ || op_->released) return;
    AssetHandle self = *this;
    auto call = [self, fn = std::move(fn)] {
      if (!self.op_->released) fn(self);
    };
    if (!isDone()) {
      op_->listeners.push_back(std::move(call));
    } else if (auto q = op_->queue.lock()) {
      q->post(std::move(call));
    }
  }
  bool operator==(const AssetHandle& o) const { return op_ == o.op_; }

 private:
  friend class AssetCatalogue;
  explicit AssetHandle(std::shared_ptr<detail::AssetOp<T>> op) : op_(std::move(op)) {}
  std::shared_ptr<detail::AssetOp<T>> op_;
};

using CatalogueIds = std::vector<std::string>;

class AssetCatalogue : public InstanceSlot<AssetCatalogue> {
 public:
  // The first catalogue made claims AssetCatalogue::Instance; its destruction frees the slot.
  virtual ~AssetCatalogue();

  // Reads the catalogue's manifests; requests made before this completes wait for it.
  virtual AssetHandle<bool> initialize() = 0;
  // The ids of catalogues that have a newer version; empty when there is none. A failed check
  // fails the handle (no result: nothing to update). No load waits for it.
  virtual AssetHandle<CatalogueIds> checkForCatalogUpdates() = 0;
  // Switches to the newer version of the given catalogues; yields the ids it updated.
  virtual AssetHandle<CatalogueIds> updateCatalogs(const CatalogueIds& ids) = 0;
  // Keeps the newer version of the given catalogues on the device for the next start, while
  // this run goes on with the content it started with; yields the ids it kept.
  virtual AssetHandle<CatalogueIds> keepCatalogsForNextStart(const CatalogueIds& ids) = 0;
  // Bytes still to download before the key can load; 0 when it is on the device. Fails (no
  // result) for a key that is refused or not in the catalogue.
  virtual AssetHandle<int64_t> getDownloadSize(const std::string& key) = 0;

  virtual AssetHandle<TextAsset> loadText(const std::string& key) = 0;
  virtual AssetHandle<std::shared_ptr<const BeatTrack>> loadBeatTrack(const std::string& key) = 0;
  virtual AssetHandle<std::shared_ptr<Sprite>> loadSprite(const std::string& key) = 0;
  virtual AssetHandle<AudioClipPtr> loadAudio(const std::string& key) = 0;

  // The folder of the remote content to follow ("test" or "production"); catalogues without
  // a remote ignore it. Takes effect from the next update check.
  virtual void setRemoteFolder(std::string /*folder*/) {}

  // Lets go of the handle's result; the handle becomes empty. Safe on an empty handle.
  template <typename T>
  void release(AssetHandle<T>& handle) {
    if (handle.op_ && !handle.op_->released) {
      handle.op_->released = true;
      handle.op_->listeners.clear();
      handle.op_->dropValue();
      --openHandles_;
    }
    handle.op_.reset();
  }
  // Handles handed out and not released yet.
  int openHandles() const { return openHandles_; }

  // Delivers the completions that arrived since the last call (main thread only).
  void pump();
  // Calls pump() at the start of each frame of `engine`, until this catalogue dies.
  void attachTo(Engine& engine);
  // Pumps until no request is running or `timeoutSeconds` have passed; for tools, tests and
  // benchmarks, never the frame loop. Returns false on time-out.
  bool drain(double timeoutSeconds);
  // The same, leaving out background requests (an update check): what a frame that must see
  // its own loads complete waits for.
  bool drainForeground(double timeoutSeconds);

  // A key the catalogue will look up: relative, '/'-separated, with no empty, "." or ".."
  // part and no backslash. The message says why one is refused.
  static Status checkKey(std::string_view key);
  // A file named by a manifest, relative to the folder it lives in; same rules as a key.
  static Status checkRelativeFile(std::string_view file) { return checkKey(file); }

 protected:
  AssetCatalogue();

  // A background request is one no load depends on, such as the update check.
  template <typename T>
  AssetHandle<T> makeHandle(const std::string& key, bool background = false) {
    auto op = std::make_shared<detail::AssetOp<T>>();
    op->key = key;
    op->queue = queue_;
    op->background = background;
    ++openHandles_;
    ++running_;
    if (!background) ++foregroundRunning_;
    return AssetHandle<T>(std::move(op));
  }
  template <typename T>
  static std::shared_ptr<detail::AssetOp<T>> opOf(const AssetHandle<T>& h) {
    return h.op_;
  }
  // Main thread: finish a request (skipped quietly for a released handle).
  template <typename T>
  void succeed(const std::shared_ptr<detail::AssetOp<T>>& op, T value) {
    finished(*op);
    if (op->released) return;
    op->value = std::move(value);
    finish(*op, AssetStatus::Succeeded);
  }
  template <typename T>
  void fail(const std::shared_ptr<detail::AssetOp<T>>& op, AssetFailure why) {
    finished(*op);
    if (op->released) return;
    op->failure = std::move(why);
    finish(*op, AssetStatus::Failed);
  }
  // Worker threads hand work back to the main thread through this.
  void post(std::function<void()> fn) { queue_->post(std::move(fn)); }
  std::shared_ptr<detail::CompletionQueue> queue() const { return queue_; }
  int running() const { return running_; }

 private:
  void finish(detail::AssetOpState& op, AssetStatus status);
  void finished(const detail::AssetOpState& op) {
    --running_;
    if (!op.background) --foregroundRunning_;
  }
  bool drainUntil(double timeoutSeconds, const int& running);

  std::shared_ptr<detail::CompletionQueue> queue_;
  int openHandles_ = 0;
  int running_ = 0;
  int foregroundRunning_ = 0;
  Engine* engine_ = nullptr;
  int systemId_ = 0;
};

}  // namespace rb
