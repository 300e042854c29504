// Registers the song list screen's template with the panel root at its fixed index. Call once
// before a level's UI root is made.
#pragma once

namespace rb {

void RegisterSongListTemplates();

}  // namespace rb
