/*
 * Runs file imports one at a time on a worker thread and hands the results to the main thread.
 * import() queues jobs, loop() takes them out and leaves progress and outcomes behind, and pump()
 * collects those and raises the signals. One mutex guards the queue, the results and the worker's
 * flags; the count of outstanding files has no lock, so import(), pump() and busy() belong on the
 * same thread.
 */
#include "library/LibraryImporter.h"

#include <chrono>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

namespace rb::library {

LibraryImporter::LibraryImporter(SongLibrary& library, LocalAssetCatalogue* catalogue)
    : library_(library), catalogue_(catalogue), nextId_(library.nextId()) {
  thread_ = std::thread([this] { loop(); });
}

LibraryImporter::~LibraryImporter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  // The pointers are compared before engine_ is followed, because the engine may be gone before
  // the importer.
  if (engine_ && Engine::exists() && &Engine::current() == engine_) engine_->removeSystem(systemId_);
}

void LibraryImporter::import(const std::vector<std::string>& paths) {
  {
    std::lock_guard lock(mutex_);
    for (const std::string& p : paths) {
      // Ids are given out at queuing time, before the library knows the songs: if it reports 40 as
      // next, two files queued together get 40 and 41.
      nextId_ = std::max(nextId_, library_.nextId());
      jobs_.push_back({p, nextId_++});
      ++outstanding_;
      log::info("library: importing ", p);
    }
    // The card says so at once, before the worker reports.
    if (!working_ && !progress_ && !jobs_.empty())
      progress_ = ImportProgress{jobs_.front().path, 0.f, int(jobs_.size()) - 1};
  }
  wake_.notify_all();
}

void LibraryImporter::loop() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      working_ = true;
    }
    // The mutex is free during the import, so import() and pump() need not wait for it; the
    // callback takes it itself and would deadlock if it were already held.
    ImportOutcome outcome = library_.importFile(job.path, job.id, [this, &job](float f) {
      std::lock_guard lock(mutex_);
      progress_ = ImportProgress{job.path, f, int(jobs_.size())};
    });
    std::lock_guard lock(mutex_);
    done_.push_back(std::move(outcome));
    working_ = false;
  }
}

void LibraryImporter::pump() {
  std::vector<ImportOutcome> done;
  std::optional<ImportProgress> progress;
  {
    std::lock_guard lock(mutex_);
    done.swap(done_);
    progress.swap(progress_);
  }
  // Signals go out with the mutex released, so a handler may call import().
  if (progress) onProgress.invoke(*progress);
  for (ImportOutcome& o : done) {
    --outstanding_;
    if (o.ok && !o.alreadyThere) {
      library_.adopt(o.song);
      if (!library_.publish(o.song, catalogue_)) {
        // A song the game cannot offer is not kept either.
        if (Status removed = library_.remove(o.song.musicPath); !removed) log::warn("library: ", removed.error());
        o.ok = false;
        o.error = "the song could not join the catalogue (see the log)";
      }
    }
    if (o.ok) {
      log::info("library: ", o.path, ": ", o.alreadyThere ? "already there as " : "added as ", o.song.musicPath, " (\"",
                o.song.title, "\", id ", o.song.id, ")");
    } else {
      log::warn("library: ", o.path, ": refused: ", o.error);
    }
    onImported.invoke(o);
  }
}

void LibraryImporter::attachTo(Engine& engine) {
  engine_ = &engine;
  systemId_ = engine.addSystem(FramePhase::Input, "library importer", [this] { pump(); });
}

bool LibraryImporter::drain(double timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  for (;;) {
    // Pumping comes before both checks, so even a timeout of 0 delivers what is ready.
    pump();
    if (!busy()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool LibraryImporter::busy() const { return outstanding_ > 0; }

}  // namespace rb::library
