// Small content folders and a loopback web server for catalogue tests.
#pragma once

#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/assets/LocalAssetCatalogue.h"
#include "platform/core/Sha256.h"

namespace rb::testing {

namespace fs = std::filesystem;

inline fs::path freshDir(const std::string& name) {
  fs::path p = fs::temp_directory_path() / ("rb_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder of assets with its manifest (local content, or what a server publishes).
struct ContentFolder {
  fs::path root;
  CatalogueManifest manifest;

  explicit ContentFolder(fs::path dir) : root(std::move(dir)) { fs::create_directories(root); }

  // Adds `bytes` as file `file` under `key`; the manifest records their real digest.
  void add(const std::string& key, const std::string& file, const std::string& bytes) {
    writeFile(root / file, bytes);
    manifest.assets[key] = {file, static_cast<int64_t>(bytes.size()), Sha256::hex(bytes)};
  }
  void writeManifest() const { writeFile(root / "manifest.json", manifest.toJson()); }
};

// Serves chosen paths on 127.0.0.1 from a thread of its own. A path can be made slow: held
// silent (the request is read, nothing is sent until release()), or trickled (the headers go
// out at once, then one byte of its body every `gap`, until release() sends the rest).
class LoopbackServer {
 public:
  enum class Slow { Silent, Trickle };

  LoopbackServer() {
    server_.set_tcp_nodelay(true);  // before binding: keep-alive requests stall without it
    server_.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      ++hits_[req.path];
      auto slow = slow_.find(req.path);
      if (slow != slow_.end() && slow->second.first == Slow::Silent) {
        released_.wait(lock, [this] { return isReleased_; });
      }
      auto it = files_.find(req.path);
      if (it == files_.end()) {
        res.status = 404;
        return;
      }
      res.status = it->second.first;
      if (slow != slow_.end() && slow->second.first == Slow::Trickle && !isReleased_) {
        const std::string body = it->second.second;
        const auto gap = slow->second.second;
        res.set_content_provider(body.size(), "application/octet-stream",
                                 [this, body, gap](size_t offset, size_t, httplib::DataSink& sink) {
                                   std::unique_lock lock(mutex_);
                                   if (!isReleased_ && released_.wait_for(lock, gap, [this] { return isReleased_; })) {
                                     return sink.write(body.data() + offset, body.size() - offset);
                                   }
                                   if (isReleased_) return sink.write(body.data() + offset, body.size() - offset);
                                   return sink.write(body.data() + offset, 1);
                                 });
        return;
      }
      res.set_content(it->second.second, "application/octet-stream");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    release();
    server_.stop();
    thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void serve(const std::string& path, std::string body, int status = 200) {
    std::lock_guard lock(mutex_);
    files_[path] = {status, std::move(body)};
  }
  void slow(const std::string& path, Slow how, std::chrono::milliseconds gap = std::chrono::milliseconds(300)) {
    std::lock_guard lock(mutex_);
    slow_[path] = {how, gap};
    isReleased_ = false;
  }
  // Slow paths answer in full from now on.
  void release() {
    {
      std::lock_guard lock(mutex_);
      isReleased_ = true;
    }
    released_.notify_all();
  }
  // Publishes every file of a folder and its manifest under `prefix` ("/production", say).
  void publish(const std::string& prefix, const ContentFolder& folder) {
    serve(prefix + "/manifest.json", folder.manifest.toJson());
    for (const auto& [key, e] : folder.manifest.assets) serve(prefix + "/" + e.file, readFile(folder.root / e.file));
  }
  int hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    return hits_[path];
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable released_;
  bool isReleased_ = true;
  std::map<std::string, std::pair<int, std::string>> files_;
  std::map<std::string, std::pair<Slow, std::chrono::milliseconds>> slow_;
  std::map<std::string, int> hits_;
};

// A mono 16-bit WAV file of `frames` samples at `rate`.
inline std::string wavBytes(int frames, int rate) {
  std::string b;
  auto u32 = [&](uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); };
  b += "RIFF";
  u32(36 + frames * 2);
  b += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  b += "data";
  u32(frames * 2);
  for (int i = 0; i < frames; ++i) u16(static_cast<uint16_t>((i % 100) * 300));
  return b;
}

// A valid beat track document for `song`.
inline std::string beatTrackJson(const std::string& song) {
  return R"({"sampleRate": 48000, "audio": "Assets/_Resources/Level/Music/)" + song + R"(.ogg", "tracks": {")" + song +
         R"(": [[0, 1], [24000, 8], [48000, 100]]}})";
}

}  // namespace rb::testing
