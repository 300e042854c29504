// The in-app review door: request a review flow, then launch it with the returned information;
// each step completes later on the main thread with an error code (0 = none). The desktop has
// no store to review in: its service is the game's own. Launching opens an in-window review
// card (drawn by the screens, reached through SdkPorts::reviewCard) where the player picks
// stars and may type one line; a submitted review is recorded in the event log (channel
// "review", kept on this device only) and nothing is opened or sent elsewhere. The flow
// completes when the card closes, submitted or not, as a store's review flow does.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/sdk/AnalyticsEventLog.h"

namespace rb {

struct ReviewInfo {
  std::string token;
};

class ReviewService {
 public:
  virtual ~ReviewService() = default;
  virtual void requestReviewFlow(std::function<void(int error, ReviewInfo info)> done) = 0;
  virtual void launchReviewFlow(const ReviewInfo& info, std::function<void(int error)> done) = 0;
};

// What the player left on the review card.
struct ReviewCardResult {
  bool submitted = false;  // false: the card was closed without a review
  int stars = 0;           // 1 to 5 when submitted
  std::string text;        // the optional line, as typed
};

// The in-window card the desktop service opens. `done` runs once, when the card closes.
class ReviewCard {
 public:
  virtual ~ReviewCard() = default;
  virtual void Open(std::function<void(const ReviewCardResult&)> done) = 0;
};

// The longest line a review keeps, in characters.
inline constexpr int kReviewTextMaxChars = 140;
// The player's line made safe to keep: valid UTF-8 only, no control characters (a tab or a
// line break becomes a space), spaces at the ends trimmed, at most kReviewTextMaxChars.
std::string CleanReviewText(std::string_view text);

class LocalReviewService final : public ReviewService {
 public:
  explicit LocalReviewService(AnalyticsEventLog& log) : log_(log) {}
  void requestReviewFlow(std::function<void(int error, ReviewInfo info)> done) override;
  void launchReviewFlow(const ReviewInfo& info, std::function<void(int error)> done) override;

 private:
  AnalyticsEventLog& log_;
};

// The recording twin: steps wait until the test completes them, with the error it chooses.
class RecordingReviewService final : public ReviewService {
 public:
  void requestReviewFlow(std::function<void(int, ReviewInfo)> done) override {
    ++requests;
    pendingRequest = std::move(done);
  }
  void launchReviewFlow(const ReviewInfo&, std::function<void(int)> done) override {
    ++launches;
    pendingLaunch = std::move(done);
  }
  void completeRequest(int error) {
    auto done = std::move(pendingRequest);
    pendingRequest = nullptr;
    if (done) done(error, ReviewInfo{"review"});
  }
  void completeLaunch(int error) {
    auto done = std::move(pendingLaunch);
    pendingLaunch = nullptr;
    if (done) done(error);
  }

  int requests = 0, launches = 0;
  std::function<void(int, ReviewInfo)> pendingRequest;
  std::function<void(int)> pendingLaunch;
};

}  // namespace rb
