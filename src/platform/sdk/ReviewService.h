// The in-app review door: request a review flow, then launch it with the returned information;
// each step completes later on the main thread with an error code (0 = none). The desktop has
// no store to review in: its service completes both steps without error on the next frame and
// notes the request in the event log (channel "review").
#pragma once

#include <functional>
#include <string>
#include <vector>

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
