#include "data/AAManager.h"

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace rb {

void AAManager::SetDebugFlag(SettingsStore& store, bool on) {
  store.setInt(DEBUG_KEY, on ? 1 : 0);
  debugFlag = on;
}

AAManager::AAManager(SettingsStore* store, AssetCatalogue* catalogue) : store_(store), catalogue_(catalogue) {}

AAManager::~AAManager() = default;

void AAManager::awake() { claimInstance(); }

void AAManager::onDestroy() {
  // Handles still running drop their listeners, so nothing calls back into a dead manager.
  if (AssetCatalogue* c = catalogue()) {
    c->release(initHandle_);
    c->release(checkHandle_);
    c->release(updateHandle_);
  }
  releaseInstance();
}

void AAManager::AAInit() {
  AssetCatalogue* c = catalogue();
  if (!c) {
    log::error("content catalogue manager: there is no catalogue; going on without one");
    Complete();
    return;
  }
  initHandle_ = c->initialize();
  initHandle_.onCompleted([this](const AssetHandle<bool>&) { OnInitialized(); });
  debugFlag = store_ && store_->getInt(DEBUG_KEY, 0) == 1;
  c->setRemoteFolder(RemotePath());
}

void AAManager::OnInitialized() {
  AssetCatalogue* c = catalogue();
  c->release(initHandle_);
  // The check runs on while start-up goes on with the content on the device: a slow or silent
  // server must not hold the loading screen. What it finds is kept for the next start, so no
  // song of this run mixes an old beat track with new music.
  checkHandle_ = c->checkForCatalogUpdates();
  checkHandle_.onCompleted([this](const AssetHandle<CatalogueIds>& check) {
    CatalogueIds ids;
    if (const CatalogueIds* found = check.result()) ids.insert(ids.end(), found->begin(), found->end());
    AssetCatalogue* c = catalogue();
    if (ids.empty()) {
      c->release(checkHandle_);
      return;
    }
    updateHandle_ = c->keepCatalogsForNextStart(ids);
    updateHandle_.onCompleted([this](const AssetHandle<CatalogueIds>&) {
      AssetCatalogue* c = catalogue();
      c->release(updateHandle_);
      c->release(checkHandle_);
    });
  });
  Complete();
}

void AAManager::Complete() {
  completed_ = true;
  onAAInitCompleted.invoke();
}

}  // namespace rb
