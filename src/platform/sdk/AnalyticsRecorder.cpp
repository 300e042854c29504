/*
 * Records tracked events in memory, calling the provider once per event so its values are frozen
 * at that moment, and lists event names by skipping user-profile records.
 */
#include "platform/sdk/AnalyticsRecorder.h"

namespace rb {

void RecordingAnalyticsSdk::track(std::string_view event, const AnalyticsProperties& props) {
  AnalyticsProperties sent = provider_ ? AnalyticsProperties::merged(props, provider_->dynamicProperties()) : props;
  records.push_back({Kind::Track, std::string(event), props, std::move(sent)});
}

std::vector<std::string> RecordingAnalyticsSdk::eventNames() const {
  std::vector<std::string> out;
  for (const auto& r : records)
    if (r.kind == Kind::Track) out.push_back(r.event);
  return out;
}

}  // namespace rb
