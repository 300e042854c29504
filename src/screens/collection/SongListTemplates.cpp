/*
 * Hands the panel root a builder for the song list, so the root can set the screen up on a bare
 * node.
 */
#include "screens/collection/SongListTemplates.h"

#include "platform/scene/Node.h"
#include "screens/collection/SongListUIPanel.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb {

void RegisterSongListTemplates() {
  using Root = InternalUIRootUIPanel;
  Root::RegisterPanelTemplate(Root::kNewMusicListUIPanel,
                              {"NewMusicListUIPanel", [](Node& n) { NewMusicListUIPanel::BuildTemplate(n); }});
}

}  // namespace rb
