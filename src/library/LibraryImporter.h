// Imports files into the library on a worker thread of its own, one after another, while the
// game goes on at full frame rate. What the worker finds comes back on the main thread inside
// pump() (attachTo() runs it at the start of every frame): progress now and then, and each
// file's outcome, after which an imported song is already in the library, the song table and the
// catalogue.
//
// For the song list: import(paths) to add files, onProgress for a progress card, onImported for
// each file's line ("added", "already there" or why it was refused), busy() while work is left.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "library/SongLibrary.h"
#include "platform/core/Signal.h"

namespace rb {
class Engine;
}

namespace rb::library {

struct ImportProgress {
  std::string path;    // the file being imported
  float fraction = 0;  // 0..1 of that file
  int queued = 0;      // files waiting behind it
};

class LibraryImporter {
 public:
  // `catalogue` may be null (the songs then join the song table only).
  LibraryImporter(SongLibrary& library, LocalAssetCatalogue* catalogue);
  // Lets the file being imported finish (its entry is complete or absent, never half there),
  // drops the rest of the queue.
  ~LibraryImporter();
  LibraryImporter(const LibraryImporter&) = delete;
  LibraryImporter& operator=(const LibraryImporter&) = delete;

  // Queues the files; the next pump() reports the first one's progress (0) if nothing was
  // being imported.
  void import(const std::vector<std::string>& paths);
  // Main thread: delivers what the worker has finished since the last call.
  void pump();
  void attachTo(Engine& engine);
  // Pumps until every queued file is done or `timeoutSeconds` pass (tools and tests); false on
  // time-out.
  bool drain(double timeoutSeconds);
  bool busy() const;

  Signal<const ImportProgress&> onProgress;
  Signal<const ImportOutcome&> onImported;

 private:
  struct Job {
    std::string path;
    int id;
  };
  void loop();

  SongLibrary& library_;
  LocalAssetCatalogue* catalogue_;
  int nextId_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool working_ = false;
  bool stopping_ = false;
  std::vector<ImportOutcome> done_;
  std::optional<ImportProgress> progress_;
  int outstanding_ = 0;  // main thread: files given and not delivered yet
  Engine* engine_ = nullptr;
  int systemId_ = 0;
  std::thread thread_;
};

}  // namespace rb::library
