// The content catalogue: loads by key from a content folder, the keys and files it refuses,
// completions on the main thread, releases, and updates from a loopback web server (a newer
// manifest, a failed download, a digest that does not match, a later launch over the cache).
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <chrono>
#include <thread>

#include "platform/assets/CatalogueFixture.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/store/MemorySettingsStore.h"

namespace rb {
namespace {

using namespace rb::testing;

const std::string kTableKey = "Assets/_Data/Json/bd_const.json";
const std::string kTrackKey = "Assets/_Resources/Level/Music/Song.asset";
const std::string kIconKey = "Assets/_Resources/Icon/icon_song.png";
const std::string kClipKey = "Assets/_Resources/MusicClip/Song.mp3";

// Encodes a w x h RGBA picture whose byte i is i * 7 modulo 256. Equal arguments give equal bytes,
// so a test can call it again later to work out the size or digest of a picture it stored earlier.
std::string pngBytes(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 7);
  std::string out;
  // stb hands the encoded data to the callback, which appends it to the string passed as context.
  // The last argument is the row stride: four bytes a pixel, with no padding.
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
      &out, w, h, 4, px.data(), w * 4);
  return out;
}

// Gives each test a content folder with one asset of each kind: text, beat track, sprite and
// audio. Tests build their own LocalAssetCatalogue on top, and can build several in turn over the
// same folders to play successive launches.
class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    // The folder is named after the running test, so tests do not meet each other's content or
    // cache.
    base = freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    content = std::make_unique<ContentFolder>(base / "content");
    content->add(kTableKey, "data/bd_const.json", R"({"SlideSpeed": 12})");
    content->add(kTrackKey, "beats/Song.json", beatTrackJson("Song"));
    content->add(kIconKey, "icons/icon_song.png", pngBytes(3, 2));
    content->add(kClipKey, "previews/Song.wav", wavBytes(4800, 48000));
    // The manifest is written after the assets are added. A test that adds or changes entries
    // afterwards has to write it again before it creates a catalogue.
    content->writeManifest();
  }
  void TearDown() override {
    fs::remove_all(base);
    log::setQuiet(false);
  }
  // Catalogues made from this share one cache folder within a test, which is how a later launch
  // finds what an earlier one downloaded. An empty remote address leaves the catalogue with the
  // local content.
  CatalogueConfig config(const std::string& remote = {}) const {
    return {.contentRoot = (base / "content").string(), .cacheDir = (base / "cache").string(), .remoteBaseUrl = remote};
  }
  // Pumps until the work is finished or ten seconds have passed. A failed ASSERT here returns from
  // settle, not from the calling test, so callers still check the result before they dereference
  // it.
  template <typename T>
  static void settle(LocalAssetCatalogue& c, const AssetHandle<T>& h) {
    ASSERT_TRUE(c.drain(10));
    ASSERT_TRUE(h.isDone());
  }

  fs::path base;
  std::unique_ptr<ContentFolder> content;
};

TEST_F(Catalogue, LoadsEveryKindOfAssetFromTheContentFolder) {
  LocalAssetCatalogue c(config());
  auto init = c.initialize();
  auto text = c.loadText(kTableKey);
  auto track = c.loadBeatTrack(kTrackKey);
  auto sprite = c.loadSprite(kIconKey);
  auto clip = c.loadAudio(kClipKey);
  // The five requests are made before anything is pumped, so one drain has to complete the
  // start-up and the four loads that depend on it.
  ASSERT_TRUE(c.drain(10));

  EXPECT_EQ(init.status(), AssetStatus::Succeeded);
  ASSERT_NE(text.result(), nullptr) << text.failure().describe();
  EXPECT_EQ(text.result()->name, "bd_const");
  EXPECT_EQ(text.result()->text, R"({"SlideSpeed": 12})");

  ASSERT_NE(track.result(), nullptr) << track.failure().describe();
  EXPECT_EQ((*track.result())->name, "Song");
  EXPECT_EQ((*track.result())->endSample(), 48000);

  ASSERT_NE(sprite.result(), nullptr) << sprite.failure().describe();
  const Texture& tex = *(*sprite.result())->texture;
  EXPECT_EQ(tex.width, 3);
  EXPECT_EQ(tex.height, 2);
  // 3 x 2 pixels at 4 bytes each make 24 bytes; byte 5 holds 5 * 7 = 35.
  ASSERT_EQ(tex.rgba.size(), 24u);
  EXPECT_EQ(tex.rgba[5], 35);  // pixels come through unchanged, top row first
  EXPECT_EQ((*sprite.result())->name, "icon_song");

  ASSERT_NE(clip.result(), nullptr) << clip.failure().describe();
  // 4800 frames at 48000 a second last 0.1 s.
  EXPECT_NEAR((*clip.result())->length(), 0.1, 1e-3);
  EXPECT_FLOAT_EQ(clip.percentComplete(), 1.f);
}

TEST_F(Catalogue, CompletesOnlyInsidePumpOnTheCallingThread) {
  LocalAssetCatalogue c(config());
  auto text = c.loadText(kTableKey);  // before initialise: waits for the start-up it triggers
  std::thread::id calledOn;
  int calls = 0;
  text.onCompleted([&](const AssetHandle<TextAsset>& h) {
    ++calls;
    calledOn = std::this_thread::get_id();
    EXPECT_NE(h.result(), nullptr);
  });
  // Gives the worker ample time to finish, so that a handle still open afterwards shows that
  // completion waits for a pump and not for the work.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(text.isDone());  // the worker is finished, but nothing lands between pumps
  settle(c, text);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(calledOn, std::this_thread::get_id());

  // A listener added after completion still runs, at the next pump, and only once.
  int late = 0;
  // Adding a listener to a finished handle does not call it on the spot: late stays 0 until the
  // first pump, and the second pump must not raise it to 2.
  text.onCompleted([&](const AssetHandle<TextAsset>&) { ++late; });
  EXPECT_EQ(late, 0);
  c.pump();
  c.pump();
  EXPECT_EQ(late, 1);
}

TEST_F(Catalogue, ReleaseDropsResultsAndPendingListeners) {
  LocalAssetCatalogue c(config());
  auto done = c.loadText(kTableKey);
  auto running = c.loadText(kTableKey);
  bool ran = false;
  running.onCompleted([&](const AssetHandle<TextAsset>&) { ran = true; });
  // Two loads of the same key count as two open handles, and each needs its own release.
  EXPECT_EQ(c.openHandles(), 2);
  // Released before any pump, so the load cannot have completed yet. Its listener has to be
  // dropped with it, even though the drain below lets the work run out.
  c.release(running);
  EXPECT_FALSE(running.valid());
  ASSERT_TRUE(c.drain(10));
  EXPECT_FALSE(ran);
  ASSERT_NE(done.result(), nullptr);
  // The copy shares its state with done, so releasing through one handle empties the other as
  // well.
  auto copy = done;
  c.release(done);
  EXPECT_EQ(copy.result(), nullptr);  // every copy of the handle lets go
  EXPECT_EQ(c.openHandles(), 0);
  c.release(done);  // twice is harmless
  EXPECT_EQ(c.openHandles(), 0);
}

TEST_F(Catalogue, RefusesKeysThatCouldLeaveItsFolders) {
  struct Case {
    std::string key;
    const char* reason;
  };
  // Each row pairs a key with the words its failure must contain. The last key is well formed but
  // not in the manifest, so it gets past the path checks and fails at the lookup.
  const Case cases[] = {
      {"Assets/_Resources/Level/Music/../../../etc/passwd.asset", "would leave its folder"},
      {"/etc/passwd", "is an absolute path"},
      {"Assets\\_Data\\Json\\bd_const.json", "holds a backslash"},
      {"Assets/_Resources/Icon/./icon.png", "would leave its folder"},
      {"Assets//Icon/x.png", "empty path part"},
      {"", "empty asset key"},
      {"Assets/_Resources/Icon/unknown.png", "no asset"},
  };
  LocalAssetCatalogue c(config());
  for (const Case& k : cases) {
    auto h = c.loadText(k.key);
    // The size query has to refuse the same keys. A size of 0 would read as nothing to download,
    // so a bad key must fail instead.
    auto size = c.getDownloadSize(k.key);
    // The drain inside settle also completes the size request, which is why size can be read below
    // without a wait of its own.
    settle(c, h);
    EXPECT_EQ(h.status(), AssetStatus::Failed) << k.key;
    EXPECT_NE(h.failure().describe().find(k.reason), std::string::npos) << k.key << ": " << h.failure().describe();
    EXPECT_EQ(size.status(), AssetStatus::Failed) << k.key;
    EXPECT_EQ(size.result(), nullptr) << k.key;
  }
}

TEST_F(Catalogue, LeavesOutManifestEntriesWhoseFilesLeaveTheContentFolder) {
  // Placed next to the content folder, not in it. The entries give its true size of 2 bytes and
  // its true digest, so the path is the one thing left to refuse.
  writeFile(base / "secret.json", "{}");
  const std::string digest = Sha256::hex("{}");
  content->manifest.assets["Assets/_Data/Json/secret.json"] = {"../secret.json", 2, digest};
  content->manifest.assets["Assets/_Data/Json/abs.json"] = {(base / "secret.json").string(), 2, digest};
  // The reverse case: the file lies inside the folder but the key itself climbs out.
  content->manifest.assets["Assets/../secret.json"] = {"data/bd_const.json", 2, digest};
  content->writeManifest();
  LocalAssetCatalogue c(config());
  auto init = c.initialize();
  auto secret = c.loadText("Assets/_Data/Json/secret.json");
  auto abs = c.loadText("Assets/_Data/Json/abs.json");
  auto fine = c.loadText(kTableKey);
  ASSERT_TRUE(c.drain(10));
  EXPECT_EQ(init.status(), AssetStatus::Succeeded);
  EXPECT_EQ(secret.status(), AssetStatus::Failed);
  EXPECT_EQ(abs.status(), AssetStatus::Failed);
  EXPECT_FALSE(c.contains("Assets/../secret.json"));
  // The four assets from SetUp remain. One bad entry is left out by itself and does not fail the
  // start-up or hide its neighbours.
  EXPECT_EQ(c.keys().size(), 4u);
  EXPECT_NE(fine.result(), nullptr);

  // Checked strictly, the same manifest is refused, naming the entry.
  auto strict = CatalogueManifest::parse(readFile(content->root / "manifest.json"), "m");
  ASSERT_FALSE(strict.ok());
  EXPECT_NE(strict.error().find("would leave its folder"), std::string::npos) << strict.error();
}

TEST_F(Catalogue, ReportsDamagedFilesAndBrokenTracks) {
  // The new text is as long as the old one, 18 bytes, so a size check would pass it. Writing the
  // file directly leaves the old digest in the manifest.
  writeFile(content->root / "data/bd_const.json", R"({"SlideSpeed": 99})");  // digest no longer matches
  // The remaining two assets are added through the content folder, so their digests match and they
  // fail later, when the track is parsed and the picture decoded.
  content->add("Assets/_Resources/Level/Music/Broken.asset", "beats/Broken.json",
               R"({"sampleRate": 48000, "audio": "a.ogg", "tracks": {"Broken": [[0, 52], [10, 1], [20, 100]]}})");
  content->add("Assets/_Resources/Icon/notpng.png", "icons/notpng.png", "not an image");
  content->writeManifest();
  LocalAssetCatalogue c(config());
  auto text = c.loadText(kTableKey);
  auto track = c.loadBeatTrack("Assets/_Resources/Level/Music/Broken.asset");
  auto sprite = c.loadSprite("Assets/_Resources/Icon/notpng.png");
  ASSERT_TRUE(c.drain(10));
  EXPECT_EQ(text.status(), AssetStatus::Failed);
  EXPECT_NE(text.failure().cause.find("does not match its SHA-256"), std::string::npos) << text.failure().describe();
  EXPECT_EQ(track.status(), AssetStatus::Failed);
  EXPECT_NE(track.failure().cause.find("beat track \"Broken\": long press (payload 52) at sample 0 has only one event"),
            std::string::npos)
      << track.failure().describe();
  EXPECT_EQ(sprite.status(), AssetStatus::Failed);
  EXPECT_NE(sprite.failure().cause.find("cannot be decoded"), std::string::npos);
}

TEST_F(Catalogue, ImagesLargerThan4096OnASideAreRefusedByTheirHeader) {
  // A 1 x 1 picture whose header claims 16000 x 16000: decoding it would take a gigabyte.
  std::string claimed = pngBytes(1, 1);
  // In a PNG the width starts at byte 16 and the height at byte 20, after the 8-byte signature and
  // the 8-byte chunk header. Both are big-endian: 16000 is 0x3E80, stored as 00 00 3E 80. The
  // chunk's checksum is left as it was.
  for (int at : {16, 20}) {
    const uint32_t side = 16000;
    for (int i = 0; i < 4; ++i) claimed[static_cast<size_t>(at + i)] = static_cast<char>((side >> (24 - 8 * i)) & 0xff);
  }
  struct Case {
    const char* name;
    std::string bytes;
    const char* refusal;  // nullptr: it loads
  };
  // The limit is inclusive and holds for each side by itself: 4096 loads and 4097 is refused,
  // however small the other side is.
  const Case cases[] = {
      {"claimed", claimed, "is 16000 x 16000 pixels; at most 4096 on a side"},
      {"wide", pngBytes(4097, 1), "is 4097 x 1 pixels"},
      {"tall", pngBytes(1, 4097), "is 1 x 4097 pixels"},
      {"largest", pngBytes(4096, 2), nullptr},
  };
  for (const Case& k : cases)
    content->add(std::string("Assets/_Resources/Icon/") + k.name + ".png", std::string("icons/") + k.name + ".png",
                 k.bytes);
  content->writeManifest();
  LocalAssetCatalogue c(config());
  for (const Case& k : cases) {
    auto sprite = c.loadSprite(std::string("Assets/_Resources/Icon/") + k.name + ".png");
    settle(c, sprite);
    if (!k.refusal) {
      ASSERT_NE(sprite.result(), nullptr) << k.name << ": " << sprite.failure().describe();
      EXPECT_EQ((*sprite.result())->texture->width, 4096);
      continue;
    }
    EXPECT_EQ(sprite.status(), AssetStatus::Failed) << k.name;
    EXPECT_NE(sprite.failure().cause.find(k.refusal), std::string::npos)
        << k.name << ": " << sprite.failure().describe();
  }
}

// Without a manifest there is nothing to look keys up in, so the start-up failure is passed on to
// the load, even though the table's file is still in place.
TEST_F(Catalogue, MissingManifestFailsStartUpAndEveryLoad) {
  fs::remove(content->root / "manifest.json");
  LocalAssetCatalogue c(config());
  auto init = c.initialize();
  auto text = c.loadText(kTableKey);
  settle(c, text);
  EXPECT_EQ(init.status(), AssetStatus::Failed);
  EXPECT_NE(init.failure().describe().find("cannot open"), std::string::npos);
  EXPECT_EQ(text.status(), AssetStatus::Failed);
}

TEST(CatalogueConfig, RemoteAddressComesFromTheSettingsAndIsOffByDefault) {
  MemorySettingsStore store;
  // With nothing stored the address is empty, which is also what config() passes for a catalogue
  // without a server.
  EXPECT_EQ(CatalogueConfig::fromStore(store, "c", "k").remoteBaseUrl, "");
  store.setString(CatalogueConfig::kRemoteUrlKey, "http://127.0.0.1:9/content");
  // The store supplies the address alone; the content root and cache folder come straight from the
  // arguments.
  auto cfg = CatalogueConfig::fromStore(store, "c", "k");
  EXPECT_EQ(cfg.remoteBaseUrl, "http://127.0.0.1:9/content");
  EXPECT_EQ(cfg.contentRoot, "c");
  EXPECT_EQ(cfg.cacheDir, "k");
}

// From build/src/app the content is found two levels up in build/content; from prefix/bin it is
// found under the sibling share folder. A program folder with neither nearby gives an empty
// string.
TEST(CatalogueConfig, FindsTheContentOfABuildTreeAndOfAnInstall) {
  const fs::path base = freshDir("locate");
  writeFile(base / "build/content/manifest.json", "{}");
  fs::create_directories(base / "build/src/app");
  writeFile(base / "prefix/share/railbeat/content/manifest.json", "{}");
  fs::create_directories(base / "prefix/bin");
  fs::create_directories(base / "elsewhere/bin");
  EXPECT_EQ(CatalogueConfig::locateContent((base / "build/src/app").string()), (base / "build/content").string());
  EXPECT_EQ(CatalogueConfig::locateContent((base / "prefix/bin").string()),
            (base / "prefix/share/railbeat/content").string());
  EXPECT_EQ(CatalogueConfig::locateContent((base / "elsewhere/bin").string()), "");
  // These tests have no fixture to clean up after them.
  fs::remove_all(base);
}

// --- Remote updates -------------------------------------------------------------------------

class RemoteCatalogue : public Catalogue {
 protected:
  // The server publishes the local content with a newer bd_const and one new icon.
  void SetUp() override {
    // Must run first: the remote folder is filled by copying the entries and files of the local
    // content that it creates.
    Catalogue::SetUp();
    remote = std::make_unique<ContentFolder>(base / "remote");
    for (const auto& [key, e] : content->manifest.assets) remote->add(key, e.file, readFile(content->root / e.file));
    // Adding under a key already copied replaces that entry, so the two manifests differ in this
    // table and in the new icon. The beat track, old icon and clip stay identical.
    remote->add(kTableKey, "data/bd_const.json", kNewTable);
    remote->add("Assets/_Resources/Icon/icon_new.png", "icons/icon_new.png", pngBytes(4, 4));
    server.publish("/production", *remote);
  }
  // Initialise, check and apply, as the catalogue manager does at launch.
  CatalogueIds update(LocalAssetCatalogue& c) {
    // The folder set here has to match the /production path that SetUp publishes to.
    c.setRemoteFolder("production");
    c.initialize();
    auto check = c.checkForCatalogUpdates();
    EXPECT_TRUE(c.drain(10));
    // A failed check has no result and is turned into an empty list. An empty return therefore
    // means either that nothing is newer or that the server could not be asked; tests that care
    // about the difference look at the check itself.
    CatalogueIds ids = check.result() ? *check.result() : CatalogueIds{};
    if (!ids.empty()) {
      auto applied = c.updateCatalogs(ids);
      EXPECT_TRUE(c.drain(10));
      EXPECT_EQ(applied.status(), AssetStatus::Succeeded);
    }
    return ids;
  }
  // Returns the bytes still to be downloaded for the key: 0 when the device or the cache can serve
  // it, -1 when the query fails.
  int64_t sizeOf(LocalAssetCatalogue& c, const std::string& key) {
    auto h = c.getDownloadSize(key);
    EXPECT_TRUE(c.drain(10));
    return h.result() ? *h.result() : -1;
  }

  const std::string kNewTable = R"({"SlideSpeed": 14, "ReviveHP": 2})";
  LoopbackServer server;
  std::unique_ptr<ContentFolder> remote;
};

TEST_F(RemoteCatalogue, NewerManifestDownloadsWhatChangedOnceAndKeepsIt) {
  {
    // The inner scope destroys this catalogue before the next one opens the same cache, as if the
    // game had been closed.
    LocalAssetCatalogue c(config(server.base()));
    const CatalogueIds ids = update(c);
    ASSERT_EQ(ids.size(), 1u);
    // An update is identified by the address of the manifest it comes from.
    EXPECT_EQ(ids[0], server.base() + "/production/manifest.json");

    EXPECT_EQ(sizeOf(c, kTableKey), static_cast<int64_t>(kNewTable.size()));
    EXPECT_EQ(sizeOf(c, kTrackKey), 0);  // unchanged: the device's copy serves
    auto text = c.loadText(kTableKey);
    auto icon = c.loadSprite("Assets/_Resources/Icon/icon_new.png");
    auto track = c.loadBeatTrack(kTrackKey);
    ASSERT_TRUE(c.drain(10));
    ASSERT_NE(text.result(), nullptr) << text.failure().describe();
    EXPECT_EQ(text.result()->text, kNewTable);
    ASSERT_NE(icon.result(), nullptr) << icon.failure().describe();
    EXPECT_EQ((*icon.result())->texture->width, 4);
    EXPECT_NE(track.result(), nullptr);
    EXPECT_EQ(server.hits("/production/beats/Song.json"), 0);
    EXPECT_EQ(sizeOf(c, kTableKey), 0);  // now in the cache
    // Cached downloads are named by the SHA-256 of their content, so a changed asset gets a new
    // file and cannot be mistaken for the old one.
    EXPECT_TRUE(fs::exists(base / "cache" / "catalogue" / Sha256::hex(kNewTable)));
  }
  // A later launch with the server gone starts from the applied update and the cache.
  server.serve("/production/manifest.json", "", 503);
  // With the manifest and the table both answering 503, a right result below can come only from
  // what was saved on the device.
  server.serve("/production/data/bd_const.json", "", 503);
  LocalAssetCatalogue again(config(server.base()));
  EXPECT_TRUE(update(again).empty());
  EXPECT_EQ(sizeOf(again, kTableKey), 0);
  EXPECT_EQ(sizeOf(again, "Assets/_Resources/Icon/icon_new.png"), 0);
  auto text = again.loadText(kTableKey);
  settle(again, text);
  ASSERT_NE(text.result(), nullptr) << text.failure().describe();
  EXPECT_EQ(text.result()->text, kNewTable);
  // The count runs on across launches: the one hit is the first catalogue's download, and the
  // second launch added none.
  EXPECT_EQ(server.hits("/production/data/bd_const.json"), 1);

  // A later update that drops the new table lets its cached download go.
  remote->add(kTableKey, "data/bd_const.json", R"({"SlideSpeed": 15})");
  server.publish("/production", *remote);
  LocalAssetCatalogue third(config(server.base()));
  ASSERT_EQ(update(third).size(), 1u);
  EXPECT_FALSE(fs::exists(base / "cache" / "catalogue" / Sha256::hex(kNewTable)));
  // The new icon is still named by the latest manifest, so clearing out unused downloads must
  // leave its file alone.
  EXPECT_TRUE(fs::exists(base / "cache" / "catalogue" / Sha256::hex(pngBytes(4, 4))));
}

TEST_F(RemoteCatalogue, SameManifestMeansNothingToUpdate) {
  // Replaces the publication from SetUp with the device's own content, so the two manifests agree.
  server.publish("/production", *content);
  LocalAssetCatalogue c(config(server.base()));
  EXPECT_TRUE(update(c).empty());
  EXPECT_EQ(sizeOf(c, kTableKey), 0);
}

TEST_F(RemoteCatalogue, FailedCheckLeavesTheDeviceContent) {
  struct Case {
    const char* what;
    std::string body;
    int status;
    const char* cause;
  };
  // The last body is well formed, with a digest of the right length, so its file path is the one
  // thing wrong with it. In the remote manifest one such entry fails the whole check.
  const Case cases[] = {
      {"server error", "", 500, "the server answered 500"},
      {"not a manifest", "{\"assets\": 3}", 200, "no \"assets\" object"},
      {"file outside",
       R"({"assets": {"Assets/x.png": {"file": "../../x.png", "size": 1, "sha256": ")" + std::string(64, 'a') + "\"}}}",
       200, "names a bad file"},
  };
  for (const Case& k : cases) {
    server.serve("/production/manifest.json", k.body, k.status);
    LocalAssetCatalogue c(config(server.base()));
    c.setRemoteFolder("production");
    // No explicit initialize here: the check has to bring about the start-up it needs by itself.
    auto check = c.checkForCatalogUpdates();
    settle(c, check);
    EXPECT_EQ(check.status(), AssetStatus::Failed) << k.what;
    EXPECT_EQ(check.result(), nullptr) << k.what;
    EXPECT_NE(check.failure().describe().find(k.cause), std::string::npos)
        << k.what << ": " << check.failure().describe();
    // The same catalogue must go on serving the local table after its check has failed.
    auto text = c.loadText(kTableKey);
    settle(c, text);
    ASSERT_NE(text.result(), nullptr) << k.what;
    EXPECT_EQ(text.result()->text, R"({"SlideSpeed": 12})") << k.what;
  }
}

TEST_F(RemoteCatalogue, ASlowOrSilentServerIsCutOffAtTheDeadline) {
  // Per-read time-outs far away: only the deadline of the whole request can end these.
  auto slowConfig = [this] {
    CatalogueConfig c = config(server.base());
    // The read time-out is far longer than the ten-second drains below, so a case can pass only if
    // the one-second deadline ends the request.
    c.readTimeoutSeconds = 60;
    c.checkDeadlineSeconds = 1;
    c.downloadDeadlineSeconds = 1;
    // At this rate the table's 33 bytes take a few nanoseconds, so the size of the download gives
    // it no meaningful extra time over the one-second deadline.
    c.minDownloadBytesPerSecond = 1e9;
    return c;
  };
  {
    LocalAssetCatalogue first(config(server.base()));
    // The applied update is saved in the cache folder, so the catalogues in the loop start from it
    // and treat the table as remote without a successful check of their own.
    ASSERT_EQ(update(first).size(), 1u);  // the new table is a download from now on
  }
  struct Case {
    const char* what;
    bool check;  // else the table's download
    LoopbackServer::Slow how;
  };
  const Case cases[] = {
      {"silent check", true, LoopbackServer::Slow::Silent},
      {"trickled check", true, LoopbackServer::Slow::Trickle},
      {"silent download", false, LoopbackServer::Slow::Silent},
      {"trickled download", false, LoopbackServer::Slow::Trickle},
  };
  for (const Case& k : cases) {
    server.slow(k.check ? "/production/manifest.json" : "/production/data/bd_const.json", k.how);
    LocalAssetCatalogue c(slowConfig());
    c.setRemoteFolder("production");
    AssetFailure failure;
    if (k.check) {
      auto h = c.checkForCatalogUpdates();
      ASSERT_TRUE(c.drain(10)) << k.what;
      EXPECT_EQ(h.status(), AssetStatus::Failed) << k.what;
      failure = h.failure();
    } else {
      auto h = c.loadText(kTableKey);
      ASSERT_TRUE(c.drain(10)) << k.what;
      EXPECT_EQ(h.status(), AssetStatus::Failed) << k.what;
      failure = h.failure();
      // A download that was cut off must not count as cached: the full size is still reported as
      // outstanding.
      EXPECT_EQ(sizeOf(c, kTableKey), static_cast<int64_t>(kNewTable.size())) << "still to download";
    }
    EXPECT_TRUE(failure.fromWeb) << k.what;
    // There is no HTTP status to report for a time-out, so the failure carries this fixed text,
    // while describe() names the limit that was passed.
    EXPECT_EQ(failure.webError, "timed out") << k.what;
    EXPECT_NE(failure.describe().find("took more than 1 s"), std::string::npos) << k.what << ": " << failure.describe();
    server.release();
  }
}

TEST_F(RemoteCatalogue, NeitherAStalledCheckNorAStalledDownloadHoldsUpOtherLoads) {
  const std::string kNewIcon = "Assets/_Resources/Icon/icon_new.png";
  {
    LocalAssetCatalogue first(config(server.base()));
    ASSERT_EQ(update(first).size(), 1u);  // the new table and icon are downloads from now on
  }
  server.slow("/production/manifest.json", LoopbackServer::Slow::Silent);
  server.slow("/production/icons/icon_new.png", LoopbackServer::Slow::Trickle);
  CatalogueConfig slow = config(server.base());
  // With two minutes on every limit, neither stalled request can end by itself within the ten
  // seconds this test waits.
  slow.checkDeadlineSeconds = slow.downloadDeadlineSeconds = slow.readTimeoutSeconds = 120;
  // Held by pointer so that the destructor can be run and timed at the end of the test.
  auto c = std::make_unique<LocalAssetCatalogue>(slow);
  c->setRemoteFolder("production");
  auto check = c->checkForCatalogUpdates();
  auto table = c->loadText(kTableKey);
  // drainForeground returns while the update check is still open; a plain drain would wait for the
  // check too and run out of time.
  ASSERT_TRUE(c->drainForeground(10)) << "a download waits behind the update check";
  ASSERT_NE(table.result(), nullptr) << table.failure().describe();
  EXPECT_EQ(table.result()->text, kNewTable);
  EXPECT_FALSE(check.isDone());

  // Asked for before the track and the clip, so the stalled download is already ahead of them if
  // loads were to queue behind it.
  auto icon = c->loadSprite(kNewIcon);
  auto track = c->loadBeatTrack(kTrackKey);
  auto clip = c->loadAudio(kClipKey);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Pumps by hand and watches just these two handles, because draining would also wait for the
  // icon. The same time limit covers the wait for the icon's request below.
  while (!(track.isDone() && clip.isDone()) && std::chrono::steady_clock::now() < until) {
    c->pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(track.status(), AssetStatus::Succeeded) << "a song on the device waits behind a download";
  EXPECT_EQ(clip.status(), AssetStatus::Succeeded);
  EXPECT_FALSE(icon.isDone());
  // The icon's request may still be on its way to the server on a loaded machine; it stalls
  // there once it arrives.
  while (server.hits("/production/icons/icon_new.png") == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GT(server.hits("/production/icons/icon_new.png"), 0);
  EXPECT_FALSE(icon.isDone());

  // Quitting does not wait for either request to end.
  const auto start = std::chrono::steady_clock::now();
  // Destroying the catalogue has to abandon the open check and the open icon download. Waiting for
  // them would take up to two minutes, so five seconds leaves room for a slow machine and still
  // tells the two apart.
  c.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(RemoteCatalogue, FailedDownloadReportsTheRequestAndKeepsTheSize) {
  // Only the table's file fails; the manifest is still served, so the update itself applies and
  // the failure shows up at the load.
  server.serve("/production/data/bd_const.json", "busy", 500);
  LocalAssetCatalogue c(config(server.base()));
  ASSERT_EQ(update(c).size(), 1u);
  auto text = c.loadText(kTableKey);
  settle(c, text);
  EXPECT_EQ(text.status(), AssetStatus::Failed);
  // The failure keeps the status code, the address and a short text apart, so a caller can report
  // the request without picking a message to pieces.
  const AssetFailure& f = text.failure();
  EXPECT_TRUE(f.fromWeb);
  EXPECT_EQ(f.responseCode, 500);
  EXPECT_EQ(f.url, server.base() + "/production/data/bd_const.json");
  EXPECT_EQ(f.webError, "HTTP 500");
  EXPECT_EQ(sizeOf(c, kTableKey), static_cast<int64_t>(kNewTable.size()));
}

TEST_F(RemoteCatalogue, DownloadThatDoesNotMatchItsDigestIsNeverUsed) {
  // Same length, other bytes: only the digest tells them apart.
  server.serve("/production/data/bd_const.json", R"({"SlideSpeed": 99, "ReviveHP": 9})");
  // The manifest still lists the digest of kNewTable, because serve changes the response body and
  // not the published manifest.
  LocalAssetCatalogue c(config(server.base()));
  ASSERT_EQ(update(c).size(), 1u);
  auto text = c.loadText(kTableKey);
  settle(c, text);
  EXPECT_EQ(text.status(), AssetStatus::Failed);
  EXPECT_NE(text.failure().cause.find("does not match its SHA-256"), std::string::npos) << text.failure().describe();
  // The rejected bytes must not be stored under the expected digest, or the next load would find
  // them and take the table as already downloaded.
  EXPECT_FALSE(fs::exists(base / "cache" / "catalogue" / Sha256::hex(kNewTable)));
  EXPECT_EQ(sizeOf(c, kTableKey), static_cast<int64_t>(kNewTable.size()));

  // A longer body than the manifest's size is cut off rather than read whole.
  server.serve("/production/data/bd_const.json", kNewTable + std::string(1 << 20, ' '));
  // Each load makes a new attempt. The server now sends 1 MiB of padding after the 33 expected
  // bytes, and the size limit is reported instead of a digest mismatch.
  auto again = c.loadText(kTableKey);
  settle(c, again);
  EXPECT_EQ(again.status(), AssetStatus::Failed);
  EXPECT_NE(again.failure().cause.find("larger than"), std::string::npos) << again.failure().describe();

  // Once the server has the right bytes the same key loads.
  server.serve("/production/data/bd_const.json", kNewTable);
  // Earlier failures leave no mark on the key, so the same catalogue recovers without a restart.
  auto fixed = c.loadText(kTableKey);
  settle(c, fixed);
  ASSERT_NE(fixed.result(), nullptr) << fixed.failure().describe();
  EXPECT_EQ(fixed.result()->text, kNewTable);
}

TEST_F(RemoteCatalogue, DamagedCachedCopyIsFetchedAgain) {
  {
    LocalAssetCatalogue c(config(server.base()));
    update(c);
    auto text = c.loadText(kTableKey);
    settle(c, text);
    ASSERT_NE(text.result(), nullptr);
  }
  // The cache file's name is the digest its content should have, so damage can be found by hashing
  // the file again.
  const fs::path cached = base / "cache" / "catalogue" / Sha256::hex(kNewTable);
  std::string damaged = readFile(cached);
  // Changes the S of SlideSpeed and keeps the length, so the size alone would not show the damage.
  damaged[2] = 'X';
  writeFile(cached, damaged);
  LocalAssetCatalogue c(config(server.base()));
  update(c);
  auto text = c.loadText(kTableKey);
  settle(c, text);
  ASSERT_NE(text.result(), nullptr) << text.failure().describe();
  EXPECT_EQ(text.result()->text, kNewTable);
  // The fresh download has replaced the damaged file in place; the two hits below are the first
  // download and this repair.
  EXPECT_EQ(readFile(cached), kNewTable);
  EXPECT_EQ(server.hits("/production/data/bd_const.json"), 2);
}

// A hostile server can serve a payload with a correct digest, so an earlier launch cached it: a
// beat track and a table nested a million levels deep. Loading them must not crash (writing the
// value out for the message recursed once per level), and since every later start would meet
// them again, they leave the cache and the applied manifest while the device's copies serve.
TEST_F(RemoteCatalogue, AnUnusableCachedDownloadLeavesTheCacheAndTheDeviceCopyServes) {
  // A million opening and a million closing brackets: valid JSON of about 2 MB whose depth would
  // exhaust the stack if code recursed once per level.
  const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
  // The nested value stands where the first event should be, followed by an ordinary event, so the
  // text parses and the trouble starts when the events are read.
  const std::string hostileTrack =
      R"({"sampleRate": 48000, "audio": "Assets/_Resources/Level/Music/Song.ogg", "tracks": {"Song": [)" + deep +
      ", [48000, 100]]}}";
  const std::string hostileTable = R"({"SlideSpeed": )" + deep + "}";
  remote->add(kTrackKey, "beats/Song.json", hostileTrack);
  remote->add(kTableKey, "data/bd_const.json", hostileTable);
  // What an earlier launch left: the update applied and both downloads in the cache.
  const fs::path cache = base / "cache" / "catalogue";
  // Written straight into the cache under their own digests, so both files pass the digest check
  // and nothing needs to be downloaded.
  writeFile(cache / Sha256::hex(hostileTrack), hostileTrack);
  writeFile(cache / Sha256::hex(hostileTable), hostileTable);
  // The saved form of an applied update: the address it came from, and the manifest itself. The
  // catalogue reads this file at start-up.
  const Json applied = {{"url", server.base() + "/production/manifest.json"},
                        {"manifest", Json::parse(remote->manifest.toJson())}};
  writeFile(cache / "manifest.json", applied.dump(2));
  server.serve("/production/manifest.json", "", 503);  // the server has gone since

  {
    LocalAssetCatalogue c(config(server.base()));
    EXPECT_TRUE(update(c).empty());
    auto track = c.loadBeatTrack(kTrackKey);
    auto table = c.loadText(kTableKey);
    ASSERT_TRUE(c.drain(10));
    // The load succeeds in the same call: after dropping the cached copy the catalogue falls back
    // to the track in the content folder, whose end is at sample 48000.
    ASSERT_NE(track.result(), nullptr) << track.failure().describe();
    EXPECT_EQ((*track.result())->endSample(), 48000);
    ASSERT_NE(table.result(), nullptr) << table.failure().describe();
    EXPECT_EQ(table.result()->text, R"({"SlideSpeed": 12})");
    EXPECT_FALSE(fs::exists(cache / Sha256::hex(hostileTrack)));
    EXPECT_FALSE(fs::exists(cache / Sha256::hex(hostileTable)));
    // The icon of the same update is still the update's.
    EXPECT_EQ(sizeOf(c, "Assets/_Resources/Icon/icon_new.png"), static_cast<int64_t>(pngBytes(4, 4).size()));
  }
  // The saved manifest has been rewritten without the two bad keys but still lists the icon, so
  // one unusable asset does not undo the rest of the update.
  const std::string left = readFile(cache / "manifest.json");
  EXPECT_EQ(left.find(kTrackKey), std::string::npos);
  EXPECT_EQ(left.find(kTableKey), std::string::npos);
  EXPECT_NE(left.find("icon_new.png"), std::string::npos);

  // The next start goes straight to the device's copies.
  LocalAssetCatalogue again(config(server.base()));
  EXPECT_TRUE(update(again).empty());
  // A size of 0 shows that the keys now resolve to the device's files and are not queued for
  // another download.
  EXPECT_EQ(sizeOf(again, kTrackKey), 0);
  EXPECT_EQ(sizeOf(again, kTableKey), 0);
  auto track = again.loadBeatTrack(kTrackKey);
  settle(again, track);
  EXPECT_NE(track.result(), nullptr) << track.failure().describe();
  // Across both launches the two files were never requested from the server, so the fallback
  // really came from the device.
  EXPECT_EQ(server.hits("/production/beats/Song.json"), 0);
  EXPECT_EQ(server.hits("/production/data/bd_const.json"), 0);
}

// A download that arrives unusable is not kept either, and without a copy of its own on the
// device the key is gone for the rest of the run.
TEST_F(RemoteCatalogue, AnUnusableFreshDownloadIsNotKept) {
  // The track parses as JSON and matches its digest, but its sample rate of 1 is below the lowest
  // accepted rate of 8000, so it is refused after the download has been verified.
  const std::string broken = R"({"sampleRate": 1, "audio": "a.ogg", "tracks": {"New": [[0, 100]]}})";
  const std::string newKey = "Assets/_Resources/Level/Music/New.asset";
  remote->add(newKey, "beats/New.json", broken);
  // Published again because the track was added after SetUp had published the folder.
  server.publish("/production", *remote);
  LocalAssetCatalogue c(config(server.base()));
  ASSERT_EQ(update(c).size(), 1u);
  auto track = c.loadBeatTrack(newKey);
  settle(c, track);
  ASSERT_EQ(track.status(), AssetStatus::Failed);
  EXPECT_NE(track.failure().describe().find("sample rate 1 is outside 8000-192000"), std::string::npos)
      << track.failure().describe();
  EXPECT_FALSE(fs::exists(base / "cache" / "catalogue" / Sha256::hex(broken)));
  // The content folder has no New.asset to fall back on, so removing the update's entry removes
  // the key altogether.
  EXPECT_FALSE(c.contains(newKey));
  // The saved manifest loses the key as well, so a later start from this cache does not list it.
  EXPECT_EQ(readFile(base / "cache" / "catalogue" / "manifest.json").find(newKey), std::string::npos);
  // One hit shows that the track was really fetched, and that its refusal did not set off a second
  // download.
  EXPECT_EQ(server.hits("/production/beats/New.json"), 1);
}

}  // namespace
}  // namespace rb
