/*
 * Gathers pairs of asset key and file, first from the JSON tables it copies into the content
 * folder, then four for each song, and turns them into one JSON document. The audio, beat, preview
 * and icon files must already be in place, because every listed file is measured and hashed. The
 * first failure ends the call, and the manifest itself is replaced only in the last step.
 */
#include "ContentManifest.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Sha256.h"

namespace rb::songgen {

namespace fs = std::filesystem;

Status ContentManifest::write(const std::string& contentDir, const SongTable& table, const std::string& dataDir) {
  std::error_code ec;
  fs::create_directories(fs::path(contentDir) / "data", ec);
  if (ec) return Status::failure("cannot create " + contentDir + "/data: " + ec.message());

  std::vector<std::pair<std::string, std::string>> entries;  // key, file
  std::vector<fs::path> tables;
  for (const auto& f : fs::directory_iterator(dataDir, ec)) {
    if (f.is_regular_file() && f.path().extension() == ".json") tables.push_back(f.path());
  }
  // A folder that cannot be opened gives an end iterator, so the loop above runs zero times and
  // the error surfaces here.
  if (ec) return Status::failure("cannot list " + dataDir + ": " + ec.message());
  std::sort(tables.begin(), tables.end());
  for (const fs::path& t : tables) {
    const std::string file = "data/" + t.filename().string();
    fs::copy_file(t, fs::path(contentDir) / file, fs::copy_options::overwrite_existing, ec);
    if (ec) return Status::failure("cannot copy " + t.string() + ": " + ec.message());
    entries.push_back({dataTableKey(t.stem().string()), file});
  }
  for (const SongEntry& e : table.entries()) {
    entries.push_back({beatTrackKey(e.musicPath), beatFile(e.musicPath)});
    entries.push_back({songAudioKey(e.musicPath), songFile(e.musicPath)});
    entries.push_back({previewKey(e.musicPath), previewFile(e.musicPath)});
    entries.push_back({iconKey(e.headSprite), iconFile(e.headSprite)});
  }

  Json assets = Json::object();
  for (const auto& [key, file] : entries) {
    const fs::path full = fs::path(contentDir) / file;
    const auto size = fs::file_size(full, ec);
    if (ec) return Status::failure("asset " + key + " is missing its file " + full.string());
    auto digest = Sha256::fileHex(full.string());
    if (!digest) return Status::failure(digest.error());
    // Songs sharing a headSprite give the same key twice; the second assignment overwrites the
    // first, so the icon is listed once.
    assets[key] = {{"file", file}, {"size", size}, {"sha256", *digest}};
  }
  Json doc = {{"version", 1}, {"assets", assets}};
  const fs::path out = fs::path(contentDir) / "manifest.json";
  // Written under a temporary name first, so a failed write leaves an earlier manifest.json
  // untouched.
  const fs::path tmp = fs::path(contentDir) / "manifest.json.tmp";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o << doc.dump(2) << "\n";
    if (!o) return Status::failure("cannot write " + tmp.string());
  }
  fs::rename(tmp, out, ec);
  if (ec) return Status::failure("cannot write " + out.string() + ": " + ec.message());
  return Status::success();
}

}  // namespace rb::songgen
