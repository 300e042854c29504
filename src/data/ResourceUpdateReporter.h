// Where the content loads report a remote download ("Resource_Update"). The analytics module
// implements this; the wiring room plugs it into DataPorts::resourceUpdate.
#pragma once

#include <cstdint>
#include <string>

#include "platform/assets/AssetCatalogue.h"

namespace rb {

class ResourceUpdateReporter {
 public:
  // "State": 1 download needed and the load starting, 2 loaded after the download, 3 the load
  // failed after the download.
  enum State { Start = 1, Loaded = 2, Failed = 3 };
  // "Type": what was loaded.
  enum Type { DataTable = 1, SongIcon = 2, PreviewOrRewardIcon = 3, BeatTrack = 4 };

  virtual ~ResourceUpdateReporter() = default;
  // `error` is the load's failure for state 3, nullptr otherwise. (The body is what a release
  // build falls back on while the port is empty: no report.)
  virtual void Track_Resource_Update(int /*state*/, int /*type*/, const std::string& /*name*/, int64_t /*size*/,
                                     const AssetFailure* /*error*/) {}

  // Reports through the plugged reporter (DataPorts::resourceUpdate).
  static void Report(int state, int type, const std::string& name, int64_t size, const AssetFailure* error = nullptr);
};

}  // namespace rb
