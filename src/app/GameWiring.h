// The wiring room. Every port a lower layer declares (the <Module>Ports.h headers) is plugged
// here, over the real objects, in the order of the layers from the bottom up; nothing else in
// the game plugs or unplugs a port. The plugs are held here and go when the wiring does, so a
// test can build and tear down whole games.
//
// Two groups: the services that live as long as the game (made before the wiring), and the
// objects of the entry scene that implement a port (the ad service is the profile's banner),
// plugged once that scene is built and unplugged before it goes.
//
// A screen test wires its screens the same way, handing in no reporting services and no sounds
// and building no entry scene: it plugs recording ones into those doors (and its own banner)
// itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Port.h"

namespace rb {

class ADUtility;
class AnalyticsDesktopServices;
class RewardSoundPlayer;
class SettingsStore;

class GameWiring {
 public:
  struct Services {
    SettingsStore& store;                           // the player's settings store (the profile's)
    AnalyticsDesktopServices* reporting = nullptr;  // the doors to the outside services
    RewardSoundPlayer* sounds = nullptr;            // the result screens' sounds
    std::string version = "0.1.0";                  // the program's version, as analytics reports it
  };

  explicit GameWiring(Services services);
  ~GameWiring();
  GameWiring(const GameWiring&) = delete;
  GameWiring& operator=(const GameWiring&) = delete;

  void PlugEntryScene(ADUtility& ads);
  void UnplugEntryScene();
  // Takes this room's plug out of `port`, for a test that plugs its own double there.
  void Unplug(const PortBase& port);

  struct Adapters;

 private:
  std::unique_ptr<Adapters> adapters_;
  std::vector<PortPlug> plugs_;
  std::vector<PortPlug> entryScenePlugs_;
};

}  // namespace rb
