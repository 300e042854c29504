// Starts the content catalogue at launch and keeps it up to date: initialise, raise
// onAAInitCompleted, and check for newer catalogues meanwhile; one found is kept on the device
// and takes effect at the next start. A failed check counts as "nothing to update"; the game
// goes on with the content it has.
#pragma once

#include <string>

#include "platform/assets/AssetCatalogue.h"
#include "platform/core/Instance.h"
#include "platform/core/Signal.h"
#include "platform/scene/Component.h"

namespace rb {

class SettingsStore;

class AAManager : public Behaviour, public InstanceSlot<AAManager> {
 public:
  // Settings-store key of the catalogue debug flag (an int; 1 means on). The settings screen
  // flips it; it picks the remote content folder from the next launch on.
  static constexpr const char* DEBUG_KEY = "AA_DebugFlag";
  static inline bool debugFlag = false;
  // Development builds follow the test content. Release builds define NDEBUG.
#ifdef NDEBUG
  static inline bool developmentBuild = false;
#else
  static inline bool developmentBuild = true;
#endif

  // The remote content folder: "test" in a development build or with the debug flag on,
  // otherwise "production".
  static std::string RemotePath() { return developmentBuild || debugFlag ? "test" : "production"; }
  static void SetDebugFlag(SettingsStore& store, bool on);

  // The store holds the debug flag; the catalogue is AssetCatalogue::Instance when null.
  explicit AAManager(SettingsStore* store = nullptr, AssetCatalogue* catalogue = nullptr);
  ~AAManager() override;

  void awake() override;
  void onDestroy() override;

  void AAInit();
  // Raised once the catalogue can load (the update check runs on); may carry several subscribers.
  Signal<> onAAInitCompleted;
  bool completed() const { return completed_; }

 private:
  void OnInitialized();
  void Complete();
  AssetCatalogue* catalogue() const { return catalogue_ ? catalogue_ : AssetCatalogue::Instance; }

  SettingsStore* store_;
  AssetCatalogue* catalogue_;
  AssetHandle<bool> initHandle_;
  AssetHandle<CatalogueIds> checkHandle_;
  AssetHandle<CatalogueIds> updateHandle_;
  bool completed_ = false;
};

}  // namespace rb
