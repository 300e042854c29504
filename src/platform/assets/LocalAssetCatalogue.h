// The catalogue over the content folder, optionally kept up to date from a web server.
//
// The content folder holds manifest.json (written by tools/songgen):
//   { "version": 1, "assets": { "<key>": { "file": "<relative path>", "size": n, "sha256": "<hex>" } } }
// Every file is checked against its digest when it is loaded; a damaged file fails its load.
//
// With a remote base URL (the "Catalogue_RemoteUrl" setting; empty, the default, means none),
// the update check fetches <base>/<folder>/manifest.json, where <folder> is setRemoteFolder()'s
// value (the catalogue manager picks "test" or "production"; empty means none). A key whose
// remote digest differs from the one on the device is then fetched from <base>/<folder>/<file>
// when it is first loaded, into the cache folder under its digest, and used only once the
// downloaded bytes match that digest. The applied remote manifest is kept in the cache, so a
// later launch with the same remote starts from it; keepCatalogsForNextStart() keeps a newer
// one there without changing what this launch loads.
//
// Nothing here blocks the main thread. The device's files are read on a worker of their own,
// downloads on another and the update check on a third, so a slow server holds up neither a
// song on the device nor a download behind the check. Every request to the server has an
// overall deadline besides its connect and read time-outs: a server that sends a byte every
// few seconds is cut off all the same.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <thread>

#include "platform/assets/AssetCatalogue.h"
#include "platform/core/JsonFwd.h"

namespace rb {

class SettingsStore;

struct CatalogueConfig {
  static constexpr const char* kRemoteUrlKey = "Catalogue_RemoteUrl";

  std::string contentRoot;
  std::string cacheDir;       // downloaded files and the applied remote manifest
  std::string remoteBaseUrl;  // http:// or https://; empty: no remote
  double connectTimeoutSeconds = 5;
  double readTimeoutSeconds = 15;
  // Whole requests: the update check gets checkDeadlineSeconds; a download gets
  // downloadDeadlineSeconds plus the time its size takes at minDownloadBytesPerSecond.
  double checkDeadlineSeconds = 30;
  double downloadDeadlineSeconds = 20;
  double minDownloadBytesPerSecond = 64 * 1024;

  double downloadDeadline(int64_t bytes) const {
    return downloadDeadlineSeconds + static_cast<double>(bytes) / minDownloadBytesPerSecond;
  }

  // The remote base URL from the settings store; the folders as given.
  static CatalogueConfig fromStore(const SettingsStore& store, std::string contentRoot, std::string cacheDir);
  // The content folder for a program in `exeDir`: the nearest "content" folder holding a
  // manifest.json in it or up to three folders above (a build tree), else the installed
  // <prefix>/share/railbeat/content; empty when there is none.
  static std::string locateContent(const std::string& exeDir);
};

// One asset of a manifest.
struct ManifestEntry {
  std::string file;
  int64_t size = 0;
  std::string sha256;
  bool operator==(const ManifestEntry&) const = default;
};

struct CatalogueManifest {
  int version = 0;
  std::map<std::string, ManifestEntry> assets;

  // Every key and file must pass AssetCatalogue::checkKey, every digest be 64 hex digits.
  // A bad entry refuses the whole manifest (the message names it), or, with `skipped`, is
  // left out and described there.
  static Result<CatalogueManifest> parse(std::string_view text, std::string_view origin,
                                         std::vector<std::string>* skipped = nullptr);
  // The same from a document already read.
  static Result<CatalogueManifest> fromJson(const Json& doc, std::string_view origin,
                                            std::vector<std::string>* skipped = nullptr);
  std::string toJson() const;
};

class LocalAssetCatalogue final : public AssetCatalogue {
 public:
  explicit LocalAssetCatalogue(CatalogueConfig config);
  ~LocalAssetCatalogue() override;

  AssetHandle<bool> initialize() override;
  AssetHandle<CatalogueIds> checkForCatalogUpdates() override;
  AssetHandle<CatalogueIds> updateCatalogs(const CatalogueIds& ids) override;
  AssetHandle<CatalogueIds> keepCatalogsForNextStart(const CatalogueIds& ids) override;
  AssetHandle<int64_t> getDownloadSize(const std::string& key) override;
  AssetHandle<TextAsset> loadText(const std::string& key) override;
  AssetHandle<std::shared_ptr<const BeatTrack>> loadBeatTrack(const std::string& key) override;
  AssetHandle<std::shared_ptr<Sprite>> loadSprite(const std::string& key) override;
  AssetHandle<AudioClipPtr> loadAudio(const std::string& key) override;

  // The folder under the remote base URL that the update check and downloads use.
  void setRemoteFolder(std::string folder) override { remoteFolder_ = std::move(folder); }
  const std::string& remoteFolder() const { return remoteFolder_; }
  const CatalogueConfig& config() const { return config_; }
  bool initialized() const { return initialized_; }
  // Whether the key is in the catalogue (after initialize), the overlay's keys included.
  bool contains(const std::string& key) const { return entries_.count(key) != 0 || overlay_.count(key) != 0; }

  // Assets from outside the content folder (the player's library), each entry's file relative
  // to `root`, loaded and checked against their digests like the content's own. A key the
  // content folder has always stays the content's; the call refuses one it already knows of, or
  // a key or file that checkKey refuses, and then adds nothing (the message names the entry).
  Status addOverlay(const std::string& root, const CatalogueManifest& manifest);
  void removeOverlay(const std::vector<std::string>& keys);
  std::vector<std::string> keys() const;

  // Where an asset's bytes come from, decided on the main thread when a load starts.
  struct Source {
    enum class Kind { Local, Cached, Remote } kind = Kind::Local;
    std::string path;  // the file to read (Local, Cached) or to write (Remote)
    std::string url;   // Remote, and Cached (to fetch again when the cached copy is damaged)
    ManifestEntry entry;
  };

 private:
  struct Entry {
    Source source;
    // The content folder's own copy, which serves when an update's copy cannot be used.
    std::optional<Source> device;
  };

  // One thread running the jobs given to it in order, until the catalogue stops.
  class Worker {
   public:
    explicit Worker(const std::atomic<bool>& stopping) : stopping_(stopping) {}
    void start();
    void post(std::function<void()> job);
    void stop();  // after the catalogue's stopping flag is set; waits for the running job

   private:
    void loop();
    const std::atomic<bool>& stopping_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::thread thread_;
  };

  void beginInitialize();
  AssetHandle<CatalogueIds> applyUpdate(const CatalogueIds& ids, bool thisRun);
  // Runs `start` once initialisation has completed (at once when it has).
  void whenInitialized(std::function<void()> start);
  // Resolves the key, reads its bytes (downloading and caching them if needed) on the worker
  // and hands them to `decode` there; `done` gets the decoded value on the main thread.
  template <typename T>
  AssetHandle<T> loadBytes(const std::string& key, std::function<Result<T>(std::string bytes)> decode);
  Result<Source> resolve(const std::string& key) const;
  std::string manifestUrl() const;
  std::string fileUrl(const std::string& file) const;
  std::string cachePath(const std::string& sha256) const;
  std::string appliedManifestPath() const;
  void markCached(const std::string& key, const std::string& sha256);

  CatalogueConfig config_;
  std::string remoteFolder_;
  bool initialized_ = false;
  bool initializing_ = false;
  std::optional<AssetFailure> initFailure_;
  std::vector<std::function<void()>> waitingForInit_;
  std::map<std::string, Entry> entries_;
  std::map<std::string, Source> overlay_;
  // A newer remote manifest found by the last update check, waiting for updateCatalogs.
  std::optional<CatalogueManifest> pending_;
  std::string pendingId_;

  std::atomic<bool> stopping_{false};
  Worker files_{stopping_};      // the device's files: manifests, content, the cache
  Worker downloads_{stopping_};  // assets fetched from the server
  Worker checks_{stopping_};     // the update check
};

}  // namespace rb
