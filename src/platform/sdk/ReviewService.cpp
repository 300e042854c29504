#include "platform/sdk/ReviewService.h"

#include "platform/core/Json.h"
#include "platform/scene/Engine.h"

namespace rb {
namespace {
// Later on the main thread when a frame loop runs; at once otherwise (tools, tests).
void later(std::function<void()> fn) {
  if (Engine::exists())
    Engine::current().scheduler().nextFrame(nullptr, std::move(fn));
  else
    fn();
}
}  // namespace

void LocalReviewService::requestReviewFlow(std::function<void(int, ReviewInfo)> done) {
  log_.append("review", "request", {}, nlohmann::ordered_json::object());
  if (done) later([done = std::move(done)] { done(0, ReviewInfo{"desktop"}); });
}

void LocalReviewService::launchReviewFlow(const ReviewInfo&, std::function<void(int)> done) {
  log_.append("review", "launch", {}, nlohmann::ordered_json::object());
  if (done) later([done = std::move(done)] { done(0); });
}

}  // namespace rb
