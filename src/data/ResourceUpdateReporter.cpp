/*
 * Forwards each report unchanged to the reporter found in the port at the moment of the call.
 */
#include "data/ResourceUpdateReporter.h"

#include "data/DataPorts.h"

namespace rb {

void ResourceUpdateReporter::Report(int state, int type, const std::string& name, int64_t size,
                                    const AssetFailure* error) {
  DataPorts::resourceUpdate->Track_Resource_Update(state, type, name, size, error);
}

}  // namespace rb
