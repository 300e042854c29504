// The content loads' download reports ("Resource_Update"), plugged into the data module's
// DataPorts::resourceUpdate. A catalogue failure is layered: what failed (`message`), the lower-level
// reason (`cause`), and whether that reason is a web request (`fromWeb` with its response code,
// error text and address). The reason is the nested error the event describes: a web request
// gives "ErrorCode", "ErrorMessage" and "ErrorUrl"; any other reason gives "ErrorMessage";
// a failure without a reason keeps the defaults.
#pragma once

#include "analytics/AnalyticsUtility.h"
#include "data/ResourceUpdateReporter.h"

namespace rb {

class AnalyticsResourceReporter final : public ResourceUpdateReporter {
 public:
  // The catalogue's failure in the nested form the event reads.
  static ResourceLoadError ToLoadError(const AssetFailure& failure);

  void Track_Resource_Update(int state, int type, const std::string& name, int64_t size,
                             const AssetFailure* error) override;
};

}  // namespace rb
