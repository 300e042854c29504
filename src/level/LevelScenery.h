// Builds the world of a level from its look: the sky, fog and light; the track with its
// glowing edges and lane guides; decorations along both sides that leapfrog ahead as the
// railway passes, so a song of any length costs the same; the theme sets, backdrops and
// billboards carried by the railway; and the music pulse of the accent materials.
#pragma once

#include <vector>

#include "level/LevelLook.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"

namespace rb {

class Node;
class AudioSource;
class MusicEffect;
class ThemeController;
struct LevelSceneTuning;

// Moves pieces of scenery that fell behind the followed node to the front of the row.
class ScenerySpool : public Behaviour {
 public:
  ScenerySpool() { wantLateUpdate(); }
  Node* followed = nullptr;  // the railway
  std::vector<Node*> pieces;
  float spacing = 12;
  float behind = 20;  // how far behind the followed node a piece may fall

  void lateUpdate() override { Recycle(); }
  void Recycle();
};

struct LevelSceneryParts {
  Node* world = nullptr;
  ThemeController* themes = nullptr;
  MusicEffect* pulse = nullptr;
  ScenerySpool* spool = nullptr;
  std::vector<MaterialPtr> accentMaterials;
};

class LevelScenery {
 public:
  // `sceneRoot` receives the world; `railway` (carrying a ThemeController, added when
  // missing) receives the theme sets and backdrops. `trackLength` is the z of the end marker.
  static LevelSceneryParts Build(Node* sceneRoot, Node* railway, const LevelLook& look, const LevelSceneTuning& tuning,
                                 float trackLength, AudioSource* music);
  // Sky, fog, ambient and light of a look (the renderer's scene-wide settings).
  static void ApplyAtmosphere(const LevelLook& look);
};

}  // namespace rb
