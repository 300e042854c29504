// Connects the game's modules to one another. The lower modules declare the small interfaces
// they call upward (the profile's analytics and banner, the advert layer's boot, analytics and
// profile views, the analytics front's view of the game, the content loads' download
// reports); this installs one implementation of each over the real objects, and takes them
// all out again when it is destroyed, so a test can build and tear down whole games.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Port.h"

namespace rb {

class GameWiring {
 public:
  explicit GameWiring(std::string appVersion);
  ~GameWiring();
  GameWiring(const GameWiring&) = delete;
  GameWiring& operator=(const GameWiring&) = delete;

  struct Adapters;

 private:
  std::unique_ptr<Adapters> adapters_;
  std::vector<PortPlug> plugs_;
};

}  // namespace rb
