// The built-in song with the most events per second of music, shared by the level benchmarks.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "data/datatable_level.h"
#include "platform/assets/BeatTrack.h"
#include "platform/assets/LocalAssetCatalogue.h"

namespace rb::bench {

// Reads the song table under root, loads each song's beat track in turn and keeps the one with the
// most events per second, copying its row into song. Returns null and leaves song untouched if the
// table does not parse or no track is usable.
inline std::shared_ptr<const BeatTrack> DensestTrack(LocalAssetCatalogue& cat, const std::string& root,
                                                     datatable_level& song) {
  std::ifstream in(root + "/data/datatable_level.json");
  std::stringstream text;
  text << in.rdbuf();
  auto table = parseSongTable(text.str());
  if (!table.ok()) return nullptr;
  std::shared_ptr<const BeatTrack> best;
  // Below any real density, so even a track without events (density 0) can be chosen.
  double bestDensity = -1;
  for (const auto& [id, s] : table.value()) {
    auto h = cat.loadBeatTrack("Assets/_Resources/Level/Music/" + s.musicPath + ".asset");
    cat.drain(10);
    if (const auto* t = h.result(); t && *t && (*t)->endSample() > 0) {
      const double density = double((*t)->events().size()) / (*t)->secondsAt((*t)->endSample());
      if (density > bestDensity) {
        bestDensity = density;
        best = *t;
        song = s;
      }
    }
    // best shares ownership, so the chosen track outlives its handle.
    cat.release(h);
  }
  return best;
}

}  // namespace rb::bench
