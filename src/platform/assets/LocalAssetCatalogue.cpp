/*
 * Serves content by key from a local folder whose entries a remote manifest can replace or extend.
 * The table of entries and the pending update belong to the main thread; workers get copies, do
 * the reading, fetching and decoding, and hand outcomes back through post() for pump() to run. A
 * load waits until the manifests are read, is resolved to a source, has its bytes compared with
 * their SHA-256, and is then decoded. An update takes two calls: checkForCatalogUpdates() stores
 * what it found in pending_, and applyUpdate() uses it up.
 */
#include "platform/assets/LocalAssetCatalogue.h"

#include <httplib.h>
#include <stb_image.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Sha256.h"
#include "platform/store/SettingsStore.h"

namespace fs = std::filesystem;

namespace rb {
namespace {

// 8,388,608 bytes. A remote manifest's size is not known beforehand, so the update check needs a
// fixed cap; an asset's download is capped by the size its manifest entry gives.
constexpr int64_t kMaxManifestBytes = 8 << 20;
// Icons are a few hundred pixels across; far larger is a damaged or hostile file.
constexpr int kMaxSpriteSide = 4096;

// Upper-case digits are refused because digests are compared as text, and because a digest serves
// as a file name in the cache, where two spellings would mean two files.
bool isHexDigest(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Remote file names go into URLs unescaped, so they keep to characters that need no escaping.
bool urlSafe(const std::string& s) {
  for (char c : s) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                    c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// The asset's own name: its key's last part without the extension.
std::string assetName(const std::string& key) {
  // For "songs/a.b.ogg" this gives "a.b". Without a slash find_last_of returns npos, and adding 1
  // wraps to 0, so the whole key is taken. A leading dot is not an extension: ".cfg" stays as it
  // is.
  std::string name = key.substr(key.find_last_of('/') + 1);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

Result<std::string> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Result<std::string>::failure("cannot open " + path);
  std::ostringstream ss;
  // An empty file sets the fail bit on `ss`, not on `in`, so it comes back as an empty string and
  // not as an error.
  ss << in.rdbuf();
  if (in.bad()) return Result<std::string>::failure("cannot read " + path);
  return ss.str();
}

Status writeAtomically(const std::string& path, std::string_view bytes) {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  const std::string tmp = path + ".part";
  {
    // The inner scope closes the stream before the rename, since Windows does not rename a file
    // that is still open this way.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return Status::failure("cannot write " + tmp);
  }
  fs::rename(tmp, path, ec);
  if (ec) return Status::failure("cannot write " + path + ": " + ec.message());
  return Status::success();
}

// A quick test that lets start-up look at many cached files without reading them. The right size
// does not prove the right content; loadBytes() checks the digest when the file is used.
bool presentWithSize(const std::string& path, int64_t size) {
  std::error_code ec;
  const auto n = fs::file_size(path, ec);
  return !ec && static_cast<int64_t>(n) == size;
}

// Cuts a request off at its deadline, or at once when the catalogue stops. httplib's own
// time-outs bound each read, not the whole request, and a server that trickles its headers
// reaches no callback of ours; so another thread shuts the socket. A stop that comes before
// the socket is open does nothing, so it is repeated until the request returns.
class RequestWatchdog {
 public:
  enum class Cut { None, Deadline, Stopping };

  RequestWatchdog(httplib::Client& client, std::chrono::steady_clock::time_point deadline,
                  const std::atomic<bool>& stopping)
      : deadline_(deadline), thread_([this, &client, &stopping] { watch(client, stopping); }) {}
  ~RequestWatchdog() { finish(); }

  // The request has returned; says whether and why it was cut off.
  Cut finish() {
    {
      // done_ is set under the mutex so that the watching thread cannot miss the wake-up between
      // testing it and going to sleep.
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    // Read without the lock because the thread that writes it has been joined. Calling finish()
    // again, as the destructor does, finds nothing to join.
    return cut_;
  }

 private:
  void watch(httplib::Client& client, const std::atomic<bool>& stopping) {
    using namespace std::chrono;
    constexpr auto kPoll = milliseconds(50);
    std::unique_lock lock(mutex_);
    while (!done_) {
      const auto now = steady_clock::now();
      // Stopping is tested before the deadline and the first reason stays, so a request cut by a
      // shutdown is not reported as slow.
      if (cut_ == Cut::None && stopping.load()) cut_ = Cut::Stopping;
      if (cut_ == Cut::None && now >= deadline_) cut_ = Cut::Deadline;
      if (cut_ != Cut::None) {
        // The lock is released around stop() so that finish() can set done_ meanwhile instead of
        // waiting for the socket call.
        lock.unlock();
        client.stop();
        lock.lock();
        wake_.wait_for(lock, kPoll, [this] { return done_; });
        continue;
      }
      // Nobody notifies this thread when the stopping flag changes, so it wakes at least every 50
      // ms to look. With 3 s left it sleeps 50 ms; with 20 ms left it sleeps only those 20.
      wake_.wait_until(lock, std::min(deadline_, now + kPoll), [this] { return done_; });
    }
  }

  const std::chrono::steady_clock::time_point deadline_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  Cut cut_ = Cut::None;
  // Declared last because members are built in this order: the thread starts in the constructor
  // and uses the mutex, the condition variable and both flags at once.
  std::thread thread_;
};

// GET `url` into memory, refusing more than `maxBytes` and giving up after `deadlineSeconds`
// in all. `progress` gets the fraction received.
bool httpGet(const std::string& url, int64_t maxBytes, double deadlineSeconds, const CatalogueConfig& config,
             const std::atomic<bool>& stopping, const std::function<void(float)>& progress, std::string& body,
             AssetFailure& failure) {
  // Filled in ahead of the request, so that each later exit only adds its cause. The response code
  // stays 0 until an answer has arrived.
  failure.fromWeb = true;
  failure.url = url;
  failure.responseCode = 0;
  const size_t schemeEnd = url.find("://");
  const std::string scheme = schemeEnd == std::string::npos ? std::string() : url.substr(0, schemeEnd);
  if (scheme != "http" && scheme != "https") {
    // Nothing was sent, so this is not an HTTP failure. Returning here also guards the search
    // below, whose start would wrap if "://" had not been found.
    failure.fromWeb = false;
    failure.cause = "only http and https addresses are fetched, not \"" + url + "\"";
    return false;
  }
  // The search starts behind "://": for https schemeEnd is 5, so it begins at 8 and finds the
  // first slash after the host. What precedes that slash is the origin the client connects to, the
  // rest is the path.
  const size_t pathStart = url.find('/', schemeEnd + 3);
  const std::string origin = pathStart == std::string::npos ? url : url.substr(0, pathStart);
  const std::string path = pathStart == std::string::npos ? "/" : url.substr(pathStart);

  httplib::Client client(origin);
  client.set_tcp_nodelay(true);
  // A redirect is not followed; its 3xx status fails the test for 200 below.
  client.set_follow_location(false);
  client.set_connection_timeout(std::chrono::milliseconds(static_cast<int64_t>(config.connectTimeoutSeconds * 1000)));
  client.set_read_timeout(std::chrono::milliseconds(static_cast<int64_t>(config.readTimeoutSeconds * 1000)));

  body.clear();
  bool tooLarge = false;
  const auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(deadlineSeconds));
  // Built after the client, and so destroyed before it, because its thread calls stop() on that
  // client.
  RequestWatchdog watchdog(client, deadline, stopping);
  auto res = client.Get(
      path,
      [&](const char* data, size_t n) {
        // A body of exactly maxBytes is accepted. A shorter one passes as well; for an asset the
        // digest comparison catches it later. The flag tells this refusal apart from other aborted
        // requests, which httplib reports the same way.
        if (static_cast<int64_t>(body.size() + n) > maxBytes) {
          tooLarge = true;
          return false;
        }
        body.append(data, n);
        return std::chrono::steady_clock::now() < deadline;
      },
      [&](uint64_t current, uint64_t total) {
        // The total is 0 when the server does not announce a length; no fraction can be given
        // then.
        if (total > 0 && progress) progress(static_cast<float>(double(current) / double(total)));
        return !stopping.load();
      });
  const RequestWatchdog::Cut cut = watchdog.finish();
  if (tooLarge) {
    failure.cause = "the download is larger than the " + std::to_string(maxBytes) + " bytes expected";
    failure.webError = "response too large";
    return false;
  }
  // A cut-off request fails even when httplib took the shut socket for the end of a body.
  if (cut == RequestWatchdog::Cut::Stopping || (!res && stopping.load())) {
    failure.cause = "the catalogue stopped before the request was done";
    failure.webError = "cancelled";
    return false;
  }
  if (cut == RequestWatchdog::Cut::Deadline || (!res && std::chrono::steady_clock::now() >= deadline)) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", deadlineSeconds);
    failure.cause = std::string("the server took more than ") + seconds + " s";
    failure.webError = "timed out";
    return false;
  }
  if (!res) {
    failure.cause = "the request failed";
    failure.webError = httplib::to_string(res.error());
    return false;
  }
  failure.responseCode = res->status;
  if (res->status != 200) {
    failure.cause = "the server answered " + std::to_string(res->status);
    failure.webError = "HTTP " + std::to_string(res->status);
    return false;
  }
  return true;
}

// Removes a downloaded file and its entry in the applied manifest (left alone when the entry
// already names another download).
void forgetDownload(const std::string& key, const std::string& path, const std::string& sha256,
                    const std::string& appliedPath) {
  // The error code is not looked at: a file that is already gone is as good as removed. The
  // manifest is edited afterwards, so that the next start does not list this download again.
  std::error_code ec;
  fs::remove(path, ec);
  auto applied = readJsonFile(appliedPath);
  if (!applied || !applied->is_object()) return;
  Json* assets = nullptr;
  if (auto m = applied->find("manifest"); m != applied->end() && m->is_object())
    if (auto a = m->find("assets"); a != m->end() && a->is_object()) assets = &*a;
  if (!assets) return;
  auto e = assets->find(key);
  // The digest decides whether this is still the same download. If an update has meanwhile written
  // another digest for the key, that entry stays.
  if (e == assets->end() || json::getString(*e, "sha256") != sha256) return;
  assets->erase(e);
  if (Status w = writeAtomically(appliedPath, applied->dump(2) + "\n"); !w)
    log::warn("asset catalogue: cannot forget the download of ", key, ": ", w.error());
}

}  // namespace

// Only the remote address comes from the settings; the two folders are the caller's, and the
// time-outs keep the values the structure starts with.
CatalogueConfig CatalogueConfig::fromStore(const SettingsStore& store, std::string contentRoot, std::string cacheDir) {
  CatalogueConfig c;
  c.contentRoot = std::move(contentRoot);
  c.cacheDir = std::move(cacheDir);
  c.remoteBaseUrl = store.getString(kRemoteUrlKey, "");
  return c;
}

namespace {

// Why one manifest entry is unusable, or an empty string.
std::string entryProblem(const std::string& key, const Json& e, ManifestEntry& entry) {
  // Fills `entry` field by field while checking, so its content counts only when the returned text
  // is empty. The key comes first because the other messages quote it.
  if (Status s = AssetCatalogue::checkKey(key); !s) return s.error();
  if (!e.is_object()) return "asset \"" + key + "\" is not an object";
  entry.file = json::getString(e, "file");
  if (Status s = AssetCatalogue::checkRelativeFile(entry.file); !s)
    return "asset \"" + key + "\" names a bad file: " + s.error();
  const Json* size = json::member(e, "size");
  // Only a number stored as an integer counts, since the size is later compared byte for byte with
  // the file on disk.
  const auto bytes = size && size->is_number_integer() ? json::toInt64(*size) : std::nullopt;
  if (!bytes || *bytes < 0) return "asset \"" + key + "\" has no size in bytes";
  entry.size = *bytes;
  entry.sha256 = json::getString(e, "sha256");
  if (!isHexDigest(entry.sha256)) return "asset \"" + key + "\" has no SHA-256 in lower-case hex";
  return {};
}

}  // namespace

std::string CatalogueConfig::locateContent(const std::string& exeDir) {
  std::error_code ec;
  fs::path dir = fs::absolute(exeDir, ec);
  if (ec) return {};
  // Looks in the given folder and up to three levels above it: from a/b/c/d/bin it tries bin, d, c
  // and b. At each level a plain content folder wins over the installed layout under share. The
  // root is its own parent, which ends the walk early; an empty result means that nothing was
  // found.
  for (int up = 0; up <= 3 && !dir.empty(); ++up) {
    if (fs::is_regular_file(dir / "content" / "manifest.json", ec)) return (dir / "content").string();
    if (fs::is_regular_file(dir / "share" / "railbeat" / "content" / "manifest.json", ec)) {
      return (dir / "share" / "railbeat" / "content").string();
    }
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  return {};
}

Result<CatalogueManifest> CatalogueManifest::parse(std::string_view text, std::string_view origin,
                                                   std::vector<std::string>* skipped) {
  auto doc = parseJson(text);
  if (!doc) return Result<CatalogueManifest>::failure("manifest " + std::string(origin) + ": " + doc.error());
  return fromJson(*doc, origin, skipped);
}

// `skipped` chooses between two policies. With a list, a bad entry is noted there and the rest is
// kept; without one, the first bad entry fails the whole manifest. A missing "assets" object fails
// in both cases.
Result<CatalogueManifest> CatalogueManifest::fromJson(const Json& doc, std::string_view origin,
                                                      std::vector<std::string>* skipped) {
  using R = Result<CatalogueManifest>;
  const std::string where = "manifest " + std::string(origin) + ": ";
  if (!doc.is_object()) return R::failure(where + "the root is not an object");
  const Json* assets = json::member(doc, "assets");
  if (!assets || !assets->is_object()) return R::failure(where + "no \"assets\" object");
  CatalogueManifest m;
  m.version = json::getInt(doc, "version");
  for (auto it = assets->begin(); it != assets->end(); ++it) {
    ManifestEntry entry;
    const std::string problem = entryProblem(it.key(), it.value(), entry);
    if (problem.empty()) {
      m.assets.emplace(it.key(), std::move(entry));
    } else if (skipped) {
      skipped->push_back(where + problem);
    } else {
      return R::failure(where + problem);
    }
  }
  return m;
}

namespace {
// Kept apart from toJson() so that applyUpdate() can nest the same object beside the address it
// came from.
Json manifestJson(const CatalogueManifest& m) {
  Json assetsJson = Json::object();
  for (const auto& [key, e] : m.assets) assetsJson[key] = {{"file", e.file}, {"size", e.size}, {"sha256", e.sha256}};
  return {{"version", m.version}, {"assets", assetsJson}};
}
}  // namespace

std::string CatalogueManifest::toJson() const { return manifestJson(*this).dump(2) + "\n"; }

// Slashes at the end of the address are dropped because fileUrl() puts its own between the parts.
// The three workers start here and sit idle until the first request.
LocalAssetCatalogue::LocalAssetCatalogue(CatalogueConfig config) : config_(std::move(config)) {
  while (!config_.remoteBaseUrl.empty() && config_.remoteBaseUrl.back() == '/') config_.remoteBaseUrl.pop_back();
  files_.start();
  downloads_.start();
  checks_.start();
}

LocalAssetCatalogue::~LocalAssetCatalogue() {
  // Set before any worker is stopped, since each one waits for this flag. Jobs still queued are
  // dropped without running, and their handles never complete. A files_ job that hands a damaged
  // copy to the already stopped downloads_ merely adds to its queue.
  stopping_ = true;
  // A request in flight sees the flag within a poll of its watchdog.
  checks_.stop();
  downloads_.stop();
  files_.stop();
}

void LocalAssetCatalogue::Worker::start() {
  thread_ = std::thread([this] { loop(); });
}

void LocalAssetCatalogue::Worker::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
}

void LocalAssetCatalogue::Worker::stop() {
  {
    // Taken so that the flag cannot be set between the loop's test and its wait.
    std::lock_guard lock(mutex_);
  }
  ready_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void LocalAssetCatalogue::Worker::loop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      // The condition is tested again after each wake-up, which covers spurious ones and a job
      // posted before the wait began. Stopping is tested ahead of the queue, so shutdown does not
      // work through what is left.
      ready_.wait(lock, [this] { return stopping_.load() || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs outside the lock, so the main thread can post while a long job is busy. Each worker
    // runs one job at a time, in the order posted.
    job();
  }
}

// Runs `start` at once when the manifests have been read, otherwise keeps it until they are. A
// failed start-up also counts as initialized: the waiting requests then run and fail on their own
// keys, instead of hanging.
void LocalAssetCatalogue::whenInitialized(std::function<void()> start) {
  if (initialized_) {
    start();
    return;
  }
  waitingForInit_.push_back(std::move(start));
  if (!initializing_) beginInitialize();  // a request before initialise() starts it
}

std::string LocalAssetCatalogue::manifestUrl() const { return fileUrl("manifest.json"); }

// Base address, then the remote folder if one is set, then the file. With the folder "test",
// icons/a.png becomes the base followed by /test/icons/a.png. Changing the folder therefore
// changes manifestUrl(), by which a stored update is recognised.
std::string LocalAssetCatalogue::fileUrl(const std::string& file) const {
  std::string url = config_.remoteBaseUrl;
  if (!remoteFolder_.empty()) url += "/" + remoteFolder_;
  return url + "/" + file;
}

// Cached files are named by content, not by key. Two versions of an asset can lie side by side,
// and keys with equal content share one file.
std::string LocalAssetCatalogue::cachePath(const std::string& sha256) const {
  return (fs::path(config_.cacheDir) / "catalogue" / sha256).string();
}

std::string LocalAssetCatalogue::appliedManifestPath() const {
  return (fs::path(config_.cacheDir) / "catalogue" / "manifest.json").string();
}

// Lists the content folder's keys and those an update added; overlay keys are not among them.
std::vector<std::string> LocalAssetCatalogue::keys() const {
  std::vector<std::string> out;
  for (const auto& [k, e] : entries_) out.push_back(k);
  return out;
}

namespace {

// What the worker found on disk at start-up or before an update is applied.
struct RemoteState {
  std::string url;
  CatalogueManifest manifest;
  std::map<std::string, bool> cached;  // key -> a file of the right size is in the cache
};

}  // namespace

// The outcome is posted even when start-up is long over, so the handle is never done before the
// caller has had it returned and could add a listener.
AssetHandle<bool> LocalAssetCatalogue::initialize() {
  auto h = makeHandle<bool>("");
  auto op = opOf(h);
  // One start-up per catalogue: later requests complete with the first one's outcome.
  whenInitialized([this, op] {
    post([this, op] {
      if (initFailure_) {
        fail(op, *initFailure_);
      } else {
        succeed(op, true);
      }
    });
  });
  return h;
}

void LocalAssetCatalogue::beginInitialize() {
  // Keeps a second request from starting another read while this one is under way.
  initializing_ = true;
  struct Found {
    Result<CatalogueManifest> local = Result<CatalogueManifest>::failure("");
    std::vector<std::string> skipped;
    std::optional<RemoteState> applied;
  };
  // The worker gets copies of what it needs from the configuration.
  const std::string root = config_.contentRoot;
  const std::string appliedPath = appliedManifestPath();
  const bool remote = !config_.remoteBaseUrl.empty();
  const std::string cacheDir = config_.cacheDir;
  files_.post([this, root, appliedPath, remote, cacheDir] {
    auto found = std::make_shared<Found>();
    const std::string manifestPath = (fs::path(root) / "manifest.json").string();
    // No folder is no content, never the working folder's.
    auto text = root.empty() ? Result<std::string>::failure("no content folder was given") : readAll(manifestPath);
    // The device's own manifest loses only its bad entries; an update's is all or nothing.
    found->local = text ? CatalogueManifest::parse(*text, manifestPath, &found->skipped)
                        : Result<CatalogueManifest>::failure("manifest " + manifestPath + ": " + text.error());
    if (remote) {
      if (auto applied = readJsonFile(appliedPath); applied && applied->is_object()) {
        const Json* m = json::member(*applied, "manifest");
        // The empty error text marks a stored file without a "manifest" member. It is passed over
        // silently below, while a manifest that does not parse is logged.
        auto parsed = m ? CatalogueManifest::fromJson(*m, appliedPath) : Result<CatalogueManifest>::failure("");
        if (parsed) {
          RemoteState st;
          st.url = json::getString(*applied, "url");
          st.manifest = std::move(*parsed);
          for (const auto& [key, e] : st.manifest.assets)
            st.cached[key] = presentWithSize((fs::path(cacheDir) / "catalogue" / e.sha256).string(), e.size);
          found->applied = std::move(st);
        } else if (!parsed.error().empty()) {
          log::warn("asset catalogue: ignoring the cached remote manifest: ", parsed.error());
        }
      }
    }
    post([this, found] {
      entries_.clear();
      initFailure_.reset();
      for (const std::string& why : found->skipped) log::error("asset catalogue: refused an entry: ", why);
      if (found->local) {
        for (const auto& [key, e] : found->local->assets) {
          Source s;
          s.kind = Source::Kind::Local;
          s.path = (fs::path(config_.contentRoot) / e.file).string();
          s.entry = e;
          // `device` remembers the content folder's copy, while `source` is what loads use and may
          // be replaced by an update. loadBytes() goes back to `device` when the update's copy
          // cannot be decoded.
          entries_[key].device = s;
          entries_[key].source = std::move(s);
        }
      } else {
        initFailure_ =
            AssetFailure{.message = "the content catalogue could not be read", .cause = found->local.error()};
        log::error("asset catalogue: ", initFailure_->describe());
      }
      // The remote manifest applied at an earlier launch counts only for the same address.
      if (found->applied && found->applied->url == manifestUrl()) {
        for (const auto& [key, e] : found->applied->manifest.assets) {
          auto it = entries_.find(key);
          // Equal digests mean equal content, so the copy already on the device is used and
          // nothing is downloaded.
          if (it != entries_.end() && it->second.source.entry.sha256 == e.sha256) continue;
          Source s;
          s.kind = found->applied->cached[key] ? Source::Kind::Cached : Source::Kind::Remote;
          s.path = cachePath(e.sha256);
          s.url = fileUrl(e.file);
          s.entry = e;
          entries_[key].source = std::move(s);
        }
      }
      // Must be set before the waiting requests run: whenInitialized() would otherwise queue
      // anything they start for a start-up that is already over.
      initialized_ = true;
      initializing_ = false;
      log::info("asset catalogue: ", entries_.size(), " assets from ", config_.contentRoot,
                config_.remoteBaseUrl.empty() ? std::string() : ", remote " + manifestUrl());
      auto waiting = std::move(waitingForInit_);
      waitingForInit_.clear();
      for (auto& fn : waiting) fn();
    });
  });
}

AssetHandle<CatalogueIds> LocalAssetCatalogue::checkForCatalogUpdates() {
  // No load waits for the check: it has a worker of its own and no frame drains it.
  auto h = makeHandle<CatalogueIds>("", /*background=*/true);
  auto op = opOf(h);
  whenInitialized([this, op] {
    // Without a remote there is nothing to ask, which counts as a successful check with no
    // updates.
    if (config_.remoteBaseUrl.empty()) {
      post([this, op] { succeed(op, CatalogueIds{}); });
      return;
    }
    const std::string url = manifestUrl();
    const CatalogueConfig config = config_;
    checks_.post([this, op, url, config] {
      std::string body;
      AssetFailure why;
      why.message = "the catalogue update check failed";
      const bool got =
          httpGet(url, kMaxManifestBytes, config.checkDeadlineSeconds, config, stopping_, nullptr, body, why);
      // A failed download is turned into a failed manifest so that one test covers both. When the
      // download worked and only the text is bad, the HTTP mark is taken off, because the request
      // itself was fine.
      auto manifest = got ? CatalogueManifest::parse(body, url) : Result<CatalogueManifest>::failure(why.cause);
      if (got && !manifest) {
        why.cause = manifest.error();
        why.fromWeb = false;
      }
      post([this, op, url, manifest = std::move(manifest), why] {
        if (!manifest) {
          log::warn("asset catalogue: ", why.describe(), "; going on with the content on the device");
          fail(op, why);
          return;
        }
        // Newer means different content; the version number is not compared. A key unknown here or
        // with another digest is enough. If the remote merely lacks a key that is known here, that
        // alone is no update.
        bool newer = false;
        for (const auto& [key, e] : manifest->assets) {
          auto it = entries_.find(key);
          if (it == entries_.end() || it->second.source.entry.sha256 != e.sha256) {
            newer = true;
            break;
          }
        }
        // Checked for the whole manifest before it can become pending, so that applyUpdate()
        // builds addresses from plain names only. One bad name fails the check, even when nothing
        // is newer.
        for (const auto& [key, e] : manifest->assets) {
          if (!urlSafe(e.file)) {
            AssetFailure bad = why;
            bad.fromWeb = false;
            bad.cause = "manifest " + url + ": asset \"" + key + "\" names a file that is not a plain path";
            log::warn("asset catalogue: ", bad.describe());
            fail(op, bad);
            return;
          }
        }
        if (!newer) {
          // Drops what an earlier check may have found, since the remote now matches the content
          // in use.
          pending_.reset();
          succeed(op, CatalogueIds{});
          return;
        }
        pending_ = *manifest;
        // The manifest's address doubles as the catalogue's id; updateCatalogs() expects it back
        // in its list.
        pendingId_ = url;
        succeed(op, CatalogueIds{url});
      });
    });
  });
  return h;
}

AssetHandle<CatalogueIds> LocalAssetCatalogue::updateCatalogs(const CatalogueIds& ids) {
  return applyUpdate(ids, true);
}

AssetHandle<CatalogueIds> LocalAssetCatalogue::keepCatalogsForNextStart(const CatalogueIds& ids) {
  return applyUpdate(ids, false);
}

// Writes the pending manifest to disk on the files_ worker; with `thisRun` it also switches the
// table over on the main thread afterwards. A call without a pending update, or with ids that do
// not name it, succeeds with an empty list.
AssetHandle<CatalogueIds> LocalAssetCatalogue::applyUpdate(const CatalogueIds& ids, bool thisRun) {
  auto h = makeHandle<CatalogueIds>("", /*background=*/!thisRun);
  auto op = opOf(h);
  whenInitialized([this, op, ids, thisRun] {
    const bool wanted = pending_ && std::find(ids.begin(), ids.end(), pendingId_) != ids.end();
    if (!wanted) {
      post([this, op] { succeed(op, CatalogueIds{}); });
      return;
    }
    auto state = std::make_shared<RemoteState>();
    state->url = pendingId_;
    state->manifest = *pending_;
    // Downloads of earlier updates that this one no longer names are let go, but not those
    // this run still reads when the update waits for the next start.
    auto keep = std::make_shared<std::set<std::string>>();
    for (const auto& [key, e] : state->manifest.assets) keep->insert(e.sha256);
    if (!thisRun) {
      for (const auto& [key, e] : entries_)
        if (e.source.kind != Source::Kind::Local) keep->insert(e.source.entry.sha256);
    }
    const std::string cacheDir = config_.cacheDir;
    const std::string appliedPath = appliedManifestPath();
    files_.post([this, op, state, keep, cacheDir, appliedPath, thisRun] {
      for (const auto& [key, e] : state->manifest.assets)
        state->cached[key] = presentWithSize((fs::path(cacheDir) / "catalogue" / e.sha256).string(), e.size);
      // The address is stored with the manifest so that the next start can tell whether it still
      // belongs to the configured remote.
      Json doc = {{"url", state->url}, {"manifest", manifestJson(state->manifest)}};
      Status written = writeAtomically(appliedPath, doc.dump(2) + "\n");
      // Old downloads are removed only once the new manifest is on disk. If the write failed, the
      // next start reads the previous manifest and still needs its files.
      if (written) {
        std::error_code ec;
        for (const auto& f : fs::directory_iterator(fs::path(cacheDir) / "catalogue", ec)) {
          const std::string name = f.path().filename().string();
          // Only names shaped like a digest are candidates, which spares manifest.json in the same
          // folder.
          if (isHexDigest(name) && !keep->count(name)) fs::remove(f.path(), ec);
        }
      }
      post([this, op, state, written, thisRun] {
        // Used up whatever the outcome; another attempt needs a new check first.
        pending_.reset();
        if (!thisRun) {
          if (written) {
            log::info("asset catalogue: the update from ", state->url, " takes effect at the next start");
            succeed(op, CatalogueIds{state->url});
          } else {
            log::warn("asset catalogue: cannot keep the update for the next start: ", written.error());
            fail(op, AssetFailure{.message = "cannot keep the catalogue update", .cause = written.error()});
          }
          return;
        }
        // A failed write does not stop the switch: the new entries live in memory and are lost at
        // the next start.
        if (!written) log::warn("asset catalogue: the update holds for this run only: ", written.error());
        // Merges and does not replace: keys the update leaves out keep their source, and keys with
        // an unchanged digest keep the copy they have.
        for (const auto& [key, e] : state->manifest.assets) {
          auto it = entries_.find(key);
          if (it != entries_.end() && it->second.source.entry.sha256 == e.sha256) continue;
          Source s;
          s.kind = state->cached[key] ? Source::Kind::Cached : Source::Kind::Remote;
          s.path = cachePath(e.sha256);
          s.url = fileUrl(e.file);
          s.entry = e;
          entries_[key].source = std::move(s);
        }
        log::info("asset catalogue: applied the update from ", state->url);
        succeed(op, CatalogueIds{state->url});
      });
    });
  });
  return h;
}

// Returns a copy of the source, so a load in progress is not disturbed when an update changes the
// table. The content table is asked before the overlay and therefore wins if an update later
// brings in a key the overlay also has.
Result<LocalAssetCatalogue::Source> LocalAssetCatalogue::resolve(const std::string& key) const {
  if (Status s = checkKey(key); !s) return Result<Source>::failure(s.error());
  auto it = entries_.find(key);
  if (it != entries_.end()) return it->second.source;
  if (auto o = overlay_.find(key); o != overlay_.end()) return o->second;
  return Result<Source>::failure("no asset \"" + key + "\" in the catalogue");
}

Status LocalAssetCatalogue::addOverlay(const std::string& root, const CatalogueManifest& manifest) {
  // Everything is checked before anything is added, so a refused overlay leaves the catalogue as
  // it was.
  for (const auto& [key, e] : manifest.assets) {
    if (Status s = checkKey(key); !s) return Status::failure("overlay: " + s.error());
    if (Status s = checkRelativeFile(e.file); !s)
      return Status::failure("overlay asset \"" + key + "\" names a bad file: " + s.error());
    if (!isHexDigest(e.sha256))
      return Status::failure("overlay asset \"" + key + "\" has no SHA-256 in lower-case hex");
    if (entries_.count(key)) return Status::failure("overlay asset \"" + key + "\" is a key of the content folder");
    if (overlay_.count(key)) return Status::failure("overlay asset \"" + key + "\" is already in the catalogue");
  }
  for (const auto& [key, e] : manifest.assets) {
    Source s;
    s.kind = Source::Kind::Local;
    s.path = (fs::path(root) / e.file).string();
    s.entry = e;
    overlay_[key] = std::move(s);
  }
  return Status::success();
}

// Keys that are not in the overlay are ignored. A load already resolved has its own copy of the
// source and goes on.
void LocalAssetCatalogue::removeOverlay(const std::vector<std::string>& keys) {
  for (const std::string& k : keys) overlay_.erase(k);
}

AssetHandle<int64_t> LocalAssetCatalogue::getDownloadSize(const std::string& key) {
  auto h = makeHandle<int64_t>(key);
  auto op = opOf(h);
  whenInitialized([this, op, key] {
    // Resolved when pump() delivers the answer, not when the question is asked, so a download
    // finished in between already counts as 0.
    post([this, op, key] {
      auto src = resolve(key);
      if (!src) {
        log::warn("asset catalogue: ", src.error());
        fail(op, AssetFailure{.message = "no download size for \"" + key + "\"", .cause = src.error()});
        return;
      }
      succeed(op, src->kind == Source::Kind::Remote ? src->entry.size : int64_t(0));
    });
  });
  return h;
}

void LocalAssetCatalogue::markCached(const std::string& key, const std::string& sha256) {
  // Both tests matter because the table may have changed during the download. If content A arrives
  // after an update has pointed the key to content B, the entry stays Remote, as B is still to be
  // fetched.
  auto it = entries_.find(key);
  if (it != entries_.end() && it->second.source.kind == Source::Kind::Remote &&
      it->second.source.entry.sha256 == sha256) {
    it->second.source.kind = Source::Kind::Cached;
  }
}

template <typename T>
AssetHandle<T> LocalAssetCatalogue::loadBytes(const std::string& key, std::function<Result<T>(std::string)> decode) {
  // The source is chosen on the main thread, reading, fetching and decoding happen on a worker,
  // and the result returns through post(). `decode` therefore runs off the main thread and must
  // not touch the catalogue's tables.
  auto h = makeHandle<T>(key);
  auto op = opOf(h);
  whenInitialized([this, op, key, decode = std::move(decode)] {
    auto src = resolve(key);
    if (!src) {
      log::warn("asset catalogue: ", src.error());
      post([this, op, key, why = src.error()] {
        fail(op, AssetFailure{.message = "cannot load \"" + key + "\"", .cause = why});
      });
      return;
    }
    const CatalogueConfig config = config_;
    const auto found = entries_.find(key);  // absent for an overlay's key
    const std::optional<Source> device = found != entries_.end() ? found->second.device : std::nullopt;
    // What is on the device never queues behind a download; a damaged cached copy goes back
    // to the downloads to be fetched again.
    auto fetch = [this, op, key, src = *src, device, decode, config, appliedPath = appliedManifestPath()](
                     const auto& self, bool readFirst) -> void {
      AssetFailure why;
      why.message = "cannot load \"" + key + "\"";
      std::string bytes;
      bool have = false;
      bool downloaded = false;
      if (readFirst) {
        auto read = readAll(src.path);
        // The digest is checked on each load, for the content folder as well, so a file damaged
        // since start-up is noticed before it is decoded.
        if (read && Sha256::hex(*read) == src.entry.sha256) {
          bytes = std::move(*read);
          have = true;
        } else if (src.kind == Source::Kind::Local) {
          why.cause = read ? src.path + " does not match its SHA-256 (the file is damaged)" : read.error();
        } else {
          // A damaged cached copy is thrown away and fetched again.
          std::error_code ec;
          fs::remove(src.path, ec);
          // The function receives itself as `self` so that it can be queued again with all it
          // captured. The second round has readFirst false, goes straight to the download, and so
          // cannot loop.
          downloads_.post([self] { self(self, false); });
          return;
        }
      }
      if (!have && src.kind != Source::Kind::Local) {
        // A separate copy collects the HTTP details. If the download works but its digest is
        // wrong, `why` is reported without them, because the request did not fail.
        AssetFailure web = why;
        std::string body;
        if (!httpGet(
                src.url, src.entry.size, config.downloadDeadline(src.entry.size), config, stopping_,
                [op](float f) { op->progress.store(0.9f * f, std::memory_order_relaxed); }, body, web)) {
          why = web;
        } else if (const std::string got = Sha256::hex(body); got != src.entry.sha256) {
          why.cause = "the download of " + src.url + " does not match its SHA-256 (got " + got + ")";
        } else {
          // A full or read-only disk costs only the cached copy; the bytes in memory still
          // complete this load.
          if (Status w = writeAtomically(src.path, body); !w)
            log::warn("asset catalogue: cannot cache ", key, ": ", w.error());
          bytes = std::move(body);
          have = true;
          downloaded = true;
        }
      }
      if (!have) {
        post([this, op, why] {
          log::warn("asset catalogue: ", why.describe());
          fail(op, why);
        });
        return;
      }
      // The download fills the first 0.9, so half received shows as 0.45; decoding shows 0.95, and
      // the handle itself reports 1 once done.
      op->progress.store(0.95f, std::memory_order_relaxed);
      auto value = decode(std::move(bytes));
      // A content folder file that fails to decode has no other copy to fall back on and simply
      // fails the load.
      const bool unusable = !value && src.kind != Source::Kind::Local;
      if (unusable) {
        // An update's copy that cannot be used leaves the cache and the applied manifest, or every
        // later start would meet it again (a hostile server can serve it with a correct digest).
        // The device's own copy serves instead when there is one.
        log::warn("asset catalogue: dropped the update's copy of \"", key, "\" from the cache: ", value.error());
        forgetDownload(key, src.path, src.entry.sha256, appliedPath);
        if (device) {
          auto read = readAll(device->path);
          if (read && Sha256::hex(*read) == device->entry.sha256)
            if (auto again = decode(std::move(*read))) value = std::move(again);
        }
      }
      // The table is changed here, on the main thread, and before the handle completes, so a
      // listener that loads the same key again already sees the new source. `mutable` lets the
      // value be moved out of the closure.
      post([this, op, key, value = std::move(value), downloaded, unusable, device, sha = src.entry.sha256]() mutable {
        if (downloaded) markCached(key, sha);
        if (unusable) {
          // From now on the key is the device's (whose own faults a later load reports), or gone.
          if (device)
            entries_[key].source = *device;
          else
            entries_.erase(key);
        }
        if (!value) {
          AssetFailure bad{.message = "cannot load \"" + key + "\"", .cause = value.error()};
          log::warn("asset catalogue: ", bad.describe());
          fail(op, bad);
          return;
        }
        succeed(op, std::move(*value));
      });
    };
    // Remote sources go to the download worker and skip the read, as no usable file was found for
    // them. Local and cached ones are read first on the files_ worker.
    const bool download = src->kind == Source::Kind::Remote;
    (download ? downloads_ : files_).post([fetch, download] { fetch(fetch, !download); });
  });
  return h;
}

AssetHandle<TextAsset> LocalAssetCatalogue::loadText(const std::string& key) {
  // The length test keeps size() - 5 from wrapping on short keys. The comparison is
  // case-sensitive, so a key ending in ".JSON" is loaded as plain text.
  const bool json = key.size() >= 5 && key.compare(key.size() - 5, 5, ".json") == 0;
  return loadBytes<TextAsset>(key, [name = assetName(key), json](std::string bytes) -> Result<TextAsset> {
    // A table is parsed by its reader; one that is not JSON at all is refused here, so that a
    // broken download goes the way of any other unusable one.
    if (json)
      if (auto doc = parseJson(bytes); !doc) return Result<TextAsset>::failure(name + " is not JSON: " + doc.error());
    return TextAsset{name, std::move(bytes)};
  });
}

AssetHandle<std::shared_ptr<const BeatTrack>> LocalAssetCatalogue::loadBeatTrack(const std::string& key) {
  using T = std::shared_ptr<const BeatTrack>;
  return loadBytes<T>(key, [name = assetName(key)](std::string bytes) -> Result<T> {
    // The name taken from the key must match a track inside the file: beats/moon.json has to
    // contain a track called "moon", or validate() refuses it.
    auto track = BeatTrack::parse(bytes, name);
    if (!track) return Result<T>::failure(track.error());
    return T(std::make_shared<const BeatTrack>(std::move(*track)));
  });
}

AssetHandle<std::shared_ptr<Sprite>> LocalAssetCatalogue::loadSprite(const std::string& key) {
  using T = std::shared_ptr<Sprite>;
  return loadBytes<T>(key, [name = assetName(key)](std::string bytes) -> Result<T> {
    int w = 0, h = 0, channels = 0;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    // stb_image takes the length as an int, so a larger size is capped and not allowed to turn
    // negative.
    const int size = static_cast<int>(std::min<size_t>(bytes.size(), INT_MAX));
    // The header says how much decoding would take: a picture of 16000 x 16000 is a gigabyte.
    if (!stbi_info_from_memory(data, size, &w, &h, &channels))
      return Result<T>::failure("image " + name + " cannot be decoded: " + stbi_failure_reason());
    if (w > kMaxSpriteSide || h > kMaxSpriteSide)
      return Result<T>::failure("image " + name + " is " + std::to_string(w) + " x " + std::to_string(h) +
                                " pixels; at most " + std::to_string(kMaxSpriteSide) + " on a side are accepted");
    // The 4 asks for RGBA whatever the file holds, so the buffer is width x height x 4 bytes; 256
    // x 256 gives 262,144. `channels` still receives the file's own count and is not used.
    stbi_uc* pixels = stbi_load_from_memory(data, size, &w, &h, &channels, 4);
    if (!pixels) return Result<T>::failure("image " + name + " cannot be decoded: " + stbi_failure_reason());
    auto texture = std::make_shared<Texture>();
    texture->width = w;
    texture->height = h;
    texture->name = name;
    // The cast makes the product a size_t from the first factor on. The pixels are copied, so
    // stb_image's buffer can be freed right after.
    texture->rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::move(texture);
    sprite->name = name;
    return sprite;
  });
}

AssetHandle<AudioClipPtr> LocalAssetCatalogue::loadAudio(const std::string& key) {
  // A song keeps its Ogg bytes and streams from them (see AudioClip); the bytes move in.
  return loadBytes<AudioClipPtr>(key, [name = assetName(key)](std::string bytes) -> Result<AudioClipPtr> {
    // A clip that loadMemory() refuses is treated like any other undecodable asset: an update's
    // copy is dropped and the content folder's is tried.
    return AudioClip::loadMemory(std::move(bytes), name);
  });
}

}  // namespace rb
