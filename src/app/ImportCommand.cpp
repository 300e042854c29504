/*
 * Imports the files named on the command line into the song library, one after another. The
 * folders are prepared first, then the data folder's lock is taken, and only after that is the log
 * redirected and the library scanned. A refused file does not stop the rest: of three files with
 * the second refused, the other two are adopted and the status is 1.
 */
#include "app/ImportCommand.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "library/SongLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/store/DataFolderLock.h"

namespace rb {

int runImport(const Options& options) {
  if (!Paths::init(options.dataDir)) {
    std::cerr << "railbeat: cannot prepare the data folders\n";
    return 1;
  }
  // The library belongs to the data folder: a game running over it would not see the songs, and
  // two importers could give two songs one id.
  DataFolderLock lock = DataFolderLock::acquire(Paths::dataDir());
  if (lock.outcome() == DataFolderLock::Outcome::HeldElsewhere) {
    std::cerr << "railbeat: the game is running over " << Paths::dataDir()
              << "; drop the files on its window, or close it first\n";
    return 1;
  }
  log::setFile((std::filesystem::path(Paths::stateDir()) / "railbeat.log").string());
  log::setQuiet(true);
  library::SongLibrary songs(library::SongLibrary::rootIn(Paths::dataDir()));
  songs.scan();
  bool allImported = true;
  for (const std::string& path : options.importFiles) {
    const library::ImportOutcome o = songs.importFile(path, songs.nextId());
    if (!o.ok) {
      allImported = false;
      std::printf("%s: refused: %s\n", path.c_str(), o.error.c_str());
      continue;
    }
    // The song joins the library before the next pass asks for nextId().
    songs.adopt(o.song);
    const library::LibrarySong& s = o.song;
    std::printf("%s: %s%s, id %d (%s)\n", path.c_str(), o.alreadyThere ? "already in the library: " : "",
                s.summary().c_str(), s.id, s.musicPath.c_str());
  }
  std::fflush(stdout);
  // The early returns above come before the log is redirected, so this is the one place that has
  // to undo it.
  log::setFile("");
  log::setQuiet(false);
  return allImported ? 0 : 1;
}

}  // namespace rb
