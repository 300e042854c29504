// songgen: builds the game's built-in content at build time.
//   songgen song --table datatable_level.json --song <musicPath> --out <content> [--max-seconds S] [--notes DIR]
//   songgen manifest --table datatable_level.json --data <tables folder> --out <content>
// Exit status: 0 done, 1 failed (the reason on stderr), 2 bad command line.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>

#include "ContentManifest.h"
#include "SongGenerator.h"
#include "SongRecipe.h"
#include "SongTable.h"

using namespace rb::songgen;

// Parses one subcommand, reads the song table both of them need, then either writes the manifest
// and returns or goes on to generate a single song. The table is read only after the command line
// has parsed, so a usage error ends with 2 before the table is opened. Later failures print one
// line to stderr and end with 1.
int main(int argc, char** argv) {
  CLI::App app{"Generates Railbeat's built-in songs, beat tracks, previews, icons and manifest"};
  app.require_subcommand(1);
  // Both subcommands bind table and out to the same variables, which works because exactly one
  // subcommand is accepted per run.
  std::string table, song, out, data, notes;
  double maxSeconds = 0;
  CLI::App* songCmd = app.add_subcommand("song", "generate one song's files");
  songCmd->add_option("--table", table, "song table (datatable_level.json)")->required();
  songCmd->add_option("--song", song, "musicPath of the song")->required();
  songCmd->add_option("--out", out, "content folder")->required();
  songCmd->add_option("--max-seconds", maxSeconds, "make a shortened song of about this length");
  songCmd->add_option("--notes", notes, "also write the tempo and every note played into this folder");
  CLI::App* manifestCmd = app.add_subcommand("manifest", "copy the data tables and write manifest.json");
  manifestCmd->add_option("--table", table, "song table (datatable_level.json)")->required();
  manifestCmd->add_option("--data", data, "folder of the data tables")->required();
  manifestCmd->add_option("--out", out, "content folder")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 2;
  }

  auto songs = SongTable::read(table);
  if (!songs) {
    std::fprintf(stderr, "songgen: %s\n", songs.error().c_str());
    return 1;
  }
  // Must return before the lookups below, since song is still empty in a manifest run.
  if (manifestCmd->parsed()) {
    if (rb::Status s = ContentManifest::write(out, *songs, data); !s) {
      std::fprintf(stderr, "songgen: %s\n", s.error().c_str());
      return 1;
    }
    return 0;
  }

  const SongEntry* entry = songs->find(song);
  const SongRecipe* recipe = findRecipe(song);
  // Both lookups must succeed. The message names the table entry when that is missing, even if the
  // recipe is missing too.
  if (!entry || !recipe) {
    std::fprintf(stderr, "songgen: no %s for \"%s\"\n", entry ? "recipe" : "song table entry", song.c_str());
    return 1;
  }
  auto report = SongGenerator::generate(*entry, *recipe, out, maxSeconds, notes);
  if (!report) {
    std::fprintf(stderr, "songgen: %s\n", report.error().c_str());
    return 1;
  }
  // The peak is a linear amplitude turned into decibels here: 1.0 prints as 0.00 and 0.5 as -6.02.
  std::printf(
      "songgen: %-16s %-12s %3.0f BPM %6.1f s  %6.2f LUFS mastered, %6.2f LUFS / peak %5.2f dBFS encoded, %d dots\n",
      song.c_str(), styleName(recipe->style), recipe->bpm, report->seconds, report->mastered.lufs, report->encoded.lufs,
      20 * std::log10(report->encoded.peak), report->dots);
  return 0;
}
