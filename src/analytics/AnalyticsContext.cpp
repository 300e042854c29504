/*
 * Finds a song's record by scanning the level table for its musicPath; first match wins.
 */
#include "analytics/AnalyticsContext.h"

#include "data/DataCfg.h"

namespace rb {

const datatable_level* AnalyticsContext::GetMusicInfoItem(const std::string& name) const {
  for (const auto& [id, rec] : DataCfg::datatable_levels)
    if (rec.musicPath == name) return &rec;
  return nullptr;
}

}  // namespace rb
