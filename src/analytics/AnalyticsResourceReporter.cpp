/*
 * Turns a catalogue failure into the nested error that AnalyticsUtility::Track_Resource_Update
 * reads, then forwards the report. That method looks exactly two levels below the top error, so
 * the reason must sit under the operation.
 */
#include "analytics/AnalyticsResourceReporter.h"

#include <memory>

namespace rb {

ResourceLoadError AnalyticsResourceReporter::ToLoadError(const AssetFailure& failure) {
  ResourceLoadError top;
  top.message = failure.describe();
  // No reason to nest: the event then keeps code -1 and empty texts.
  if (failure.cause.empty() && !failure.fromWeb) return top;
  auto reason = std::make_shared<ResourceLoadError>();
  reason->message = failure.cause;
  if (failure.fromWeb) {
    reason->isRemoteProviderError = true;
    reason->webRequestResult =
        ResourceLoadError::WebRequestResult{static_cast<int64_t>(failure.responseCode), failure.webError, failure.url};
  }
  auto operation = std::make_shared<ResourceLoadError>();
  operation->message = failure.message;
  operation->innerException = std::move(reason);
  top.innerException = std::move(operation);
  return top;
}

void AnalyticsResourceReporter::Track_Resource_Update(int state, int type, const std::string& name, int64_t size,
                                                      const AssetFailure* error) {
  if (!error) {
    AnalyticsUtility::Track_Resource_Update(state, type, name, size);
    return;
  }
  // Lives on the stack, so the pointer passed below is valid only during the call.
  ResourceLoadError e = ToLoadError(*error);
  AnalyticsUtility::Track_Resource_Update(state, type, name, size, &e);
}

}  // namespace rb
