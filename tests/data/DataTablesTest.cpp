// Data tables at start-up: ConfigLoader's catalogue load with its built-in fallback and its
// "Resource_Update" reports, the song table and tuning constants built from it, the built-in
// copies themselves, and the catalogue manager's start-up and update.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/AAManager.h"
#include "data/AssetUtility.h"
#include "data/BuiltinResources.h"
#include "data/ConfigLoader.h"
#include "data/DataCfg.h"
#include "data/DataPorts.h"
#include "data/bd_const.h"
#include "platform/assets/CatalogueFixture.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/MemorySettingsStore.h"

namespace rb {
namespace {

using namespace rb::testing;

struct Sent {
  int state, type;
  std::string name;
  int64_t size;
  bool hasError;
  long code;
  std::string url;
};

struct Recorder final : ResourceUpdateReporter {
  PortPlug plug = DataPorts::resourceUpdate.plug(*this);
  void Track_Resource_Update(int state, int type, const std::string& name, int64_t size,
                             const AssetFailure* error) override {
    calls.push_back(
        {state, type, name, size, error != nullptr, error ? error->responseCode : -1, error ? error->url : ""});
  }
  std::vector<Sent> calls;
};

const std::string kLevelKey = AssetUtility::GetDateTablePath("datatable_level");
const std::string kConstKey = AssetUtility::GetDateTablePath("bd_const");

const std::string kSongs = R"({
  "7": {"id": 7, "musicName": "Seven", "musicPath": "Seven", "headSprite": "icon_seven", "baseSpeed": 11.5,
        "speedAdd": [0, 0.1, 0.2], "colour": "unknown members are ignored"},
  "8": {"id": 8, "musicPath": "NoSpeedAdd", "baseSpeed": 9},
  "9": {"id": 9, "musicPath": "../../outside", "headSprite": "icon", "baseSpeed": 9},
  "10": {"id": 10, "musicPath": "Fine", "headSprite": "sub/icon", "baseSpeed": 9}
})";

class DataTables : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    DataCfg::Reset();
    bd_const::Reset();
    base = freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    content = std::make_unique<ContentFolder>(base / "content");
    content->add(kLevelKey, "data/datatable_level.json", kSongs);
    content->add(kConstKey, "data/bd_const.json", R"({"SlideSpeed": 9.5, "ReviveHP": 3})");
    content->writeManifest();
  }
  void TearDown() override {
    DataCfg::Reset();
    bd_const::Reset();
    fs::remove_all(base);
    log::setQuiet(false);
  }
  CatalogueConfig config(const std::string& remote = {}) const {
    return {.contentRoot = (base / "content").string(), .cacheDir = (base / "cache").string(), .remoteBaseUrl = remote};
  }
  // A server whose newer manifest changes both tables; the files it serves are set per test.
  void publishNewer(LoopbackServer& server, const std::string& folder) {
    ContentFolder remote(base / "remote");
    remote.add(kLevelKey, "data/datatable_level.json", kNewSongs);
    remote.add(kConstKey, "data/bd_const.json", kNewConst);
    server.publish("/" + folder, remote);
  }
  // Checks for and applies the server's update.
  void update(LocalAssetCatalogue& c) {
    c.setRemoteFolder("production");
    auto check = c.checkForCatalogUpdates();
    ASSERT_TRUE(c.drain(10));
    ASSERT_NE(check.result(), nullptr) << check.failure().describe();
    c.updateCatalogs(*check.result());
    ASSERT_TRUE(c.drain(10));
  }

  const std::string kNewSongs = R"({"1": {"id": 1, "musicPath": "Downloaded"}})";
  const std::string kNewConst = R"({"SlideSpeed": 20})";
  fs::path base;
  std::unique_ptr<ContentFolder> content;
};

TEST_F(DataTables, TablesFromTheCatalogueWithNothingToDownloadSendNoReport) {
  Recorder rec;
  LocalAssetCatalogue catalogue(config());
  DataCfg::Init();
  bd_const::Init();
  EXPECT_FALSE(DataCfg::hasInit());
  EXPECT_FALSE(bd_const::hasInit);
  ASSERT_TRUE(catalogue.drain(10));
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_EQ(catalogue.openHandles(), 0);  // every probe and load handle is released

  ASSERT_TRUE(DataCfg::hasInit());
  EXPECT_EQ(DataCfg::flags.count("datatable_level"), 1u);
  const datatable_level* seven = DataCfg::Find(7);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->musicName, "Seven");
  EXPECT_FLOAT_EQ(seven->baseSpeed, 11.5f);
  EXPECT_EQ(seven->speedAdd, (std::vector<float>{0.f, 0.1f, 0.2f}));
  const datatable_level* noSpeedAdd = DataCfg::Find(8);
  ASSERT_NE(noSpeedAdd, nullptr);
  EXPECT_TRUE(noSpeedAdd->speedAdd.empty());
  EXPECT_EQ(noSpeedAdd->baseSpeed, 9.f);
  // Names that would make keys outside their folders refuse the song.
  EXPECT_EQ(DataCfg::Find(9), nullptr);
  EXPECT_EQ(DataCfg::Find(10), nullptr);

  ASSERT_TRUE(bd_const::hasInit);
  EXPECT_FLOAT_EQ(bd_const::SlideSpeed, 9.5f);
  EXPECT_EQ(bd_const::ReviveHP, 3);
  EXPECT_EQ(bd_const::IntHP, 0);  // not in the text: stays zero
}

TEST_F(DataTables, DownloadedTableReportsStartAndSuccess) {
  Recorder rec;
  LoopbackServer server;
  publishNewer(server, "production");
  LocalAssetCatalogue catalogue(config(server.base()));
  update(catalogue);
  std::optional<std::string> got;
  ConfigLoader::Load("bd_const", [&](const TextAsset* t) { got = t ? t->text : "null"; });
  ASSERT_TRUE(catalogue.drain(10));
  EXPECT_EQ(got, kNewConst);
  ASSERT_EQ(rec.calls.size(), 2u);
  const int64_t size = static_cast<int64_t>(kNewConst.size());
  EXPECT_EQ(
      (std::tuple(rec.calls[0].state, rec.calls[0].type, rec.calls[0].name, rec.calls[0].size, rec.calls[0].hasError)),
      std::tuple(1, 1, kConstKey, size, false));
  EXPECT_EQ(
      (std::tuple(rec.calls[1].state, rec.calls[1].type, rec.calls[1].name, rec.calls[1].size, rec.calls[1].hasError)),
      std::tuple(2, 1, kConstKey, size, false));
}

TEST_F(DataTables, FailedDownloadDeliversTheBuiltInCopyAndReportsTheError) {
  Recorder rec;
  LoopbackServer server;
  publishNewer(server, "production");
  server.serve("/production/data/bd_const.json", "", 500);
  server.serve("/production/data/datatable_level.json", "{\"broken\": ");  // digest mismatch
  LocalAssetCatalogue catalogue(config(server.base()));
  update(catalogue);
  std::optional<std::string> got;
  ConfigLoader::Load("bd_const", [&](const TextAsset* t) { got = t ? t->text : "null"; });
  DataCfg::Init();
  ASSERT_TRUE(catalogue.drain(10));

  EXPECT_EQ(got, std::string(*BuiltinResources::Text("Json/bd_const")));
  ASSERT_TRUE(DataCfg::hasInit());
  auto builtinSongs = parseSongTable(*BuiltinResources::Text("Json/datatable_level"));
  ASSERT_TRUE(builtinSongs.ok());
  EXPECT_EQ(DataCfg::datatable_levels.size(), builtinSongs->size());

  ASSERT_EQ(rec.calls.size(), 4u);
  auto find = [&](int state, const std::string& key) -> const Sent* {
    for (const Sent& r : rec.calls)
      if (r.state == state && r.name == key) return &r;
    return nullptr;
  };
  const Sent* failed = find(3, kConstKey);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->type, 1);
  EXPECT_TRUE(failed->hasError);
  EXPECT_EQ(failed->code, 500);
  EXPECT_EQ(failed->url, server.base() + "/production/data/bd_const.json");
  EXPECT_NE(find(1, kConstKey), nullptr);
  EXPECT_NE(find(1, kLevelKey), nullptr);
  const Sent* mismatch = find(3, kLevelKey);
  ASSERT_NE(mismatch, nullptr);
  EXPECT_TRUE(mismatch->hasError);
}

TEST_F(DataTables, UnusableTextsFallBackToTheBuiltInCopies) {
  struct Case {
    const char* what;
    std::string levels, consts;
  };
  const Case cases[] = {
      {"not JSON", "{\"1\": ", "{\"SlideSpeed\": "},
      {"not an object", "[1, 2, 3]", "42"},
      // Tables that parse but leave nothing to play.
      {"no songs", "{}", "42"},
      {"only refused or withdrawn songs",
       R"({"1": {"id": 2, "musicPath": "Wrong"}, "3": {"id": 3, "musicPath": "Gone", "disable": true}})", "42"},
  };
  auto builtinSongs = parseSongTable(*BuiltinResources::Text("Json/datatable_level"));
  ASSERT_TRUE(builtinSongs.ok());
  ASSERT_FALSE(builtinSongs->empty());
  for (const Case& k : cases) {
    DataCfg::Reset();
    bd_const::Reset();
    ContentFolder folder(base / k.what);
    folder.add(kLevelKey, "data/datatable_level.json", k.levels);
    folder.add(kConstKey, "data/bd_const.json", k.consts);
    folder.writeManifest();
    LocalAssetCatalogue catalogue({.contentRoot = folder.root.string(), .cacheDir = (base / "cache").string()});
    DataCfg::Init();
    bd_const::Init();
    ASSERT_TRUE(catalogue.drain(10));
    ASSERT_TRUE(DataCfg::hasInit()) << k.what;
    EXPECT_EQ(DataCfg::datatable_levels.size(), builtinSongs->size()) << k.what;
    ASSERT_TRUE(bd_const::hasInit) << k.what;
    EXPECT_GT(bd_const::SlideSpeed, 0.f) << k.what;
  }
}

TEST(SongTable, RecordsWithoutAUsableIdOrMusicPathOrWithNumbersTheirFieldsCannotHoldAreRefusedByName) {
  log::setQuiet(true);
  const std::string text = R"({
    "1": {"id": 1, "musicPath": "Kept", "gold": -2147483648, "baseSpeed": 12.5, "newSortId": 7.9},
    "2": {"id": 3, "musicPath": "WrongId"},
    "4": {"musicPath": "NoId"},
    "5": {"id": 5, "musicPath": "HugeGold", "gold": 2147483648},
    "6": {"id": 6, "musicPath": "HugeNegative", "group": -2147483649},
    "7": {"id": 7, "musicPath": "HugeUnsigned", "ad": 18446744073709551615},
    "8": {"id": 8, "musicPath": "HugeFraction", "difficultyType": 1e20},
    "9": {"id": 9, "musicPath": "HugeSpeed", "baseSpeed": 1e300},
    "10": {"id": 10, "musicPath": "HugeIncrement", "speedAdd": [0, 0.1, -1e39]},
    "11": {"id": 11.0, "musicPath": "AlsoKept", "baseSpeed": 10},
    "12": {"id": "12", "musicPath": "IdAsText"},
    "13": {"id": 13},
    "14": {"id": 14, "musicPath": ["Listed"]},
    "15": {"id": 15, "musicPath": ""}
  })";
  std::vector<std::string> refused;
  auto table = parseSongTable(text, &refused);
  log::setQuiet(false);
  ASSERT_TRUE(table.ok()) << table.error();
  std::vector<int> kept;
  for (const auto& [id, row] : *table) kept.push_back(id);
  EXPECT_EQ(kept, (std::vector<int>{1, 11}));
  const datatable_level& first = table->at(1);
  EXPECT_EQ(first.gold, -2147483647 - 1);
  EXPECT_FLOAT_EQ(first.baseSpeed, 12.5f);
  EXPECT_EQ(first.newSortId, 7);
  // Each refusal names the record by its key and musicPath and says what is wrong with it.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"2 (\"WrongId\")", "id 3 differs from its key"},
      {"4 (\"NoId\")", "id is missing"},
      {"5 (\"HugeGold\")", "gold"},
      {"6 (\"HugeNegative\")", "group"},
      {"7 (\"HugeUnsigned\")", "ad"},
      {"8 (\"HugeFraction\")", "difficultyType"},
      {"9 (\"HugeSpeed\")", "baseSpeed"},
      {"10 (\"HugeIncrement\")", "speedAdd"},
      {"12 (\"IdAsText\")", "id is a string, not a number"},
      {"13 (\"\")", "musicPath is missing"},
      {"14 (\"\")", "musicPath is an array, not a string"},
      {"15 (\"\")", "musicPath is empty"},
  };
  EXPECT_EQ(refused.size(), expected.size()) << ::testing::PrintToString(refused);
  for (const auto& [record, why] : expected) {
    const bool said = std::any_of(refused.begin(), refused.end(), [&](const std::string& r) {
      return r.find("song " + record) != std::string::npos && r.find(why) != std::string::npos;
    });
    EXPECT_TRUE(said) << record << " / " << why << " in " << ::testing::PrintToString(refused);
  }
}

TEST(SongTable, AMemberOfTheWrongKindKeepsItsZeroValueAndIsNamed) {
  log::setQuiet(true);
  const std::string text = R"({
    "1": {"id": 1, "musicPath": "Typed", "baseSpeed": 12, "gold": "500", "disable": 1, "musicName": 7,
          "labelType": true, "speedAdd": [0, "0.1", 0.2]},
    "2": {"id": 2, "musicPath": "Plain", "baseSpeed": 10, "speedAdd": {"1": 0.1}}
  })";
  std::vector<std::string> refused, mistyped;
  auto table = parseSongTable(text, &refused, &mistyped);
  log::setQuiet(false);
  ASSERT_TRUE(table.ok()) << table.error();
  EXPECT_TRUE(refused.empty()) << ::testing::PrintToString(refused);
  ASSERT_EQ(table->size(), 2u);
  const datatable_level& typed = table->at(1);
  EXPECT_EQ(typed.gold, 0);
  EXPECT_FALSE(typed.disable);
  EXPECT_EQ(typed.musicName, "");
  EXPECT_EQ(typed.labelType, 0);
  EXPECT_EQ(typed.speedAdd, (std::vector<float>{0.f, 0.2f}));
  EXPECT_TRUE(table->at(2).speedAdd.empty());
  const std::vector<std::string> expected = {
      "song 1 (\"Typed\"): musicName is a number, not a string",
      "song 1 (\"Typed\"): gold is a string, not a number",
      "song 1 (\"Typed\"): disable is a number, not true or false",
      "song 1 (\"Typed\"): labelType is a boolean, not a number",
      "song 1 (\"Typed\"): speedAdd[1] is a string, not a number",
      "song 2 (\"Plain\"): speedAdd is an object, not an array of numbers",
  };
  ASSERT_EQ(mistyped.size(), expected.size()) << ::testing::PrintToString(mistyped);
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(mistyped[i].rfind(expected[i], 0), 0u) << mistyped[i] << " / " << expected[i];
}

TEST_F(DataTables, WithoutACatalogueTheBuiltInCopiesServe) {
  ASSERT_EQ(AssetCatalogue::Instance, nullptr);
  DataCfg::Init();
  bd_const::Init();
  EXPECT_TRUE(DataCfg::hasInit());
  EXPECT_FALSE(DataCfg::datatable_levels.empty());
  EXPECT_TRUE(bd_const::hasInit);

  // A table name is one file name; anything else never reaches the catalogue.
  LocalAssetCatalogue catalogue(config());
  bool called = false;
  ConfigLoader::Load("../bd_const", [&](const TextAsset* t) {
    called = true;
    EXPECT_EQ(t, nullptr);
  });
  EXPECT_TRUE(called);
  EXPECT_EQ(catalogue.openHandles(), 0);
}

TEST(bd_const, LoadsFieldsByNameAndSkipsWhatItCannotAssign) {
  log::setQuiet(true);
  bd_const::Reset();
  EXPECT_TRUE(bd_const::OnLoaded(R"({"id": 4, "NextPriority": [3, 1, 2], "SlideSpeed": "7.5", "IntHP": 2.0,
                                     "ReviveHP": "lots", "InvincibleTime": [1], "Unknown": 5, "CameraDamp": 0.25})"));
  EXPECT_EQ(bd_const::id, 4);
  EXPECT_EQ(bd_const::NextPriority, (std::vector<int>{3, 1, 2}));
  EXPECT_FLOAT_EQ(bd_const::SlideSpeed, 7.5f);
  EXPECT_EQ(bd_const::IntHP, 2);
  EXPECT_EQ(bd_const::ReviveHP, 0);          // cannot be assigned: logged, left alone
  EXPECT_EQ(bd_const::InvincibleTime, 0.f);  // likewise
  EXPECT_FLOAT_EQ(bd_const::CameraDamp, 0.25f);
  EXPECT_EQ(bd_const::ConverCoinsPercent, 0.f);  // missing: zero
  EXPECT_TRUE(bd_const::hasInit);
  EXPECT_FALSE(bd_const::OnLoaded("[]"));
  EXPECT_EQ(bd_const::id, 4);  // an unusable text changes nothing
  bd_const::Reset();
  log::setQuiet(false);
}

TEST(BuiltinResources, HoldEveryTableOfTheContentFolderByteForByte) {
  std::vector<std::string> expected;
  for (const auto& f : fs::directory_iterator(RB_DATA_DIR)) {
    if (f.path().extension() != ".json") continue;
    const std::string path = "Json/" + f.path().stem().string();
    expected.push_back(path);
    auto text = BuiltinResources::Text(path);
    ASSERT_TRUE(text.has_value()) << path;
    EXPECT_EQ(std::string(*text), readFile(f.path())) << path;
  }
  auto listed = BuiltinResources::List();
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
  EXPECT_FALSE(BuiltinResources::Text("Json/nothing").has_value());
}

TEST(AssetUtility, KeysAndSafeNames) {
  EXPECT_EQ(AssetUtility::GetDateTablePath("bd_const"), "Assets/_Data/Json/bd_const.json");
  EXPECT_EQ(AssetUtility::GetLevelMusicPath("Song"), "Assets/_Resources/Level/Music/Song.asset");
  EXPECT_EQ(AssetUtility::GetMusicClipPath("Song"), "Assets/_Resources/MusicClip/Song.mp3");
  EXPECT_EQ(AssetUtility::GetMusicIconPath("icon"), "Assets/_Resources/Icon/icon.png");
  for (const char* ok : {"Song", "icon_song-2", "a.b", ""}) EXPECT_TRUE(AssetUtility::IsSafeName(ok)) << ok;
  for (const char* bad : {"..", ".", "a/b", "/abs", "a\\b", "../x"}) EXPECT_FALSE(AssetUtility::IsSafeName(bad)) << bad;
  EXPECT_FALSE(AssetUtility::IsSafeName(std::string_view("a\0b", 3)));
}

// --- Catalogue manager ------------------------------------------------------------------------

class CatalogueManager : public DataTables {
 protected:
  void SetUp() override {
    DataTables::SetUp();
    AAManager::debugFlag = false;
    saved = AAManager::developmentBuild;
    AAManager::developmentBuild = false;
  }
  void TearDown() override {
    AAManager::developmentBuild = saved;
    AAManager::debugFlag = false;
    DataTables::TearDown();
  }
  bool saved = false;
};

TEST_F(CatalogueManager, RemotePathFollowsTheDebugKeyAndTheBuild) {
  struct Case {
    bool hasKey;
    int value;
    bool development;
    const char* path;
  };
  const Case cases[] = {
      {false, 0, false, "production"}, {true, 1, false, "test"},        {true, 0, false, "production"},
      {true, 2, false, "production"},  {true, -1, false, "production"}, {false, 0, true, "test"},
  };
  for (const Case& k : cases) {
    MemorySettingsStore store;
    if (k.hasKey) store.setInt(AAManager::DEBUG_KEY, k.value);
    AAManager::developmentBuild = k.development;
    LocalAssetCatalogue catalogue(config());
    AAManager manager(&store, &catalogue);
    manager.AAInit();
    EXPECT_EQ(AAManager::RemotePath(), k.path) << k.value;
    EXPECT_EQ(catalogue.remoteFolder(), k.path) << k.value;
    ASSERT_TRUE(catalogue.drain(10));
  }
}

TEST_F(CatalogueManager, CompletesWithoutWaitingForTheCheckAndKeepsItsUpdateForTheNextStart) {
  LoopbackServer server;
  publishNewer(server, "test");
  server.slow("/test/manifest.json", LoopbackServer::Slow::Silent);
  MemorySettingsStore store;
  AAManager::SetDebugFlag(store, true);
  EXPECT_EQ(store.getInt(AAManager::DEBUG_KEY), 1);
  {
    LocalAssetCatalogue catalogue(config(server.base()));
    AAManager manager(&store, &catalogue);
    int first = 0, second = 0;
    Connection listener1 = manager.onAAInitCompleted.add([&] { ++first; });
    Connection listener2 = manager.onAAInitCompleted.add([&] {
      ++second;
      EXPECT_EQ(first, 1);
    });
    manager.AAInit();
    // Start-up goes on while the server says nothing.
    ASSERT_TRUE(catalogue.drainForeground(10));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(manager.completed());
    auto table = catalogue.loadText(kConstKey);
    ASSERT_TRUE(catalogue.drainForeground(10));
    ASSERT_NE(table.result(), nullptr);
    EXPECT_EQ(table.result()->text, R"({"SlideSpeed": 9.5, "ReviveHP": 3})");
    catalogue.release(table);

    // The answer comes: the update is kept, and this run goes on with what it started with.
    server.release();
    ASSERT_TRUE(catalogue.drain(10));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(server.hits("/test/manifest.json"), 1);
    EXPECT_EQ(catalogue.openHandles(), 0);
    auto size = catalogue.getDownloadSize(kConstKey);
    ASSERT_TRUE(catalogue.drain(10));
    ASSERT_NE(size.result(), nullptr);
    EXPECT_EQ(*size.result(), 0);
  }
  // The next start begins from it.
  LocalAssetCatalogue next(config(server.base()));
  next.setRemoteFolder("test");
  auto size = next.getDownloadSize(kConstKey);
  ASSERT_TRUE(next.drain(10));
  ASSERT_NE(size.result(), nullptr);
  EXPECT_EQ(*size.result(), static_cast<int64_t>(kNewConst.size()));
}

TEST_F(CatalogueManager, FailedOrEmptyCheckStillCompletes) {
  struct Case {
    const char* what;
    std::string remote;
  };
  LoopbackServer server;
  server.publish("/production", *content);  // same as the device
  const Case cases[] = {
      {"no remote", ""},
      {"nothing newer", server.base()},
      {"server unreachable", "http://127.0.0.1:1"},
  };
  for (const Case& k : cases) {
    LocalAssetCatalogue catalogue(config(k.remote));
    AAManager manager(nullptr, &catalogue);
    int completed = 0;
    Connection listener3 = manager.onAAInitCompleted.add([&] { ++completed; });
    manager.AAInit();
    ASSERT_TRUE(catalogue.drain(10)) << k.what;
    EXPECT_EQ(completed, 1) << k.what;
    EXPECT_EQ(catalogue.openHandles(), 0) << k.what;
  }
  AAManager alone(nullptr, nullptr);
  int completed = 0;
  Connection listener4 = alone.onAAInitCompleted.add([&] { ++completed; });
  alone.AAInit();
  EXPECT_EQ(completed, 1);
}

TEST_F(CatalogueManager, RunsInTheFrameLoopAndStopsCallingBackOnceDestroyed) {
  Engine engine;
  engine.scenes().registerScene("Entry", 0, [](Scene&) {});
  Scene* entry = engine.scenes().loadEntryScene("Entry");
  LocalAssetCatalogue catalogue(config());
  catalogue.attachTo(engine);
  Node* holder = entry->createNode("AAManager");
  auto* manager = holder->addComponent<AAManager>(nullptr, &catalogue);
  engine.step(0.016f);
  EXPECT_EQ(AAManager::Instance, manager);
  int completed = 0;
  Connection listener5 = manager->onAAInitCompleted.add([&] { ++completed; });
  manager->AAInit();
  for (int i = 0; i < 500 && !completed; ++i) {
    engine.step(0.016f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(completed, 1);

  // A second start whose manager dies first never reaches it.
  auto* other = entry->createNode("Other")->addComponent<AAManager>(nullptr, &catalogue);
  engine.step(0.016f);
  int late = 0;
  Connection listener6 = other->onAAInitCompleted.add([&] { ++late; });
  other->AAInit();
  other->node()->destroy();
  for (int i = 0; i < 50; ++i) engine.step(0.016f);
  EXPECT_EQ(late, 0);
  holder->destroy();
  engine.step(0.016f);
  EXPECT_EQ(AAManager::Instance, nullptr);
  EXPECT_EQ(catalogue.openHandles(), 0);
}

// A speed of 0 ends a run on its first frame with a payout, a negative one dies at once: a
// song must run within the speed range, and an endless loop's increment is kept inside it.
TEST(SongTable, SpeedsOutsideTheirRangeRefuseTheSongOrAreClamped) {
  log::setQuiet(true);
  struct Case {
    const char* record;
    bool kept;
    const char* why;
  };
  const Case cases[] = {
      {R"("baseSpeed": 1)", true, ""},
      {R"("baseSpeed": 100)", true, ""},
      {R"("musicName": "no speed")", false, "baseSpeed 0 is outside 1-100 units a second"},
      {R"("baseSpeed": 0)", false, "baseSpeed 0 is outside 1-100 units a second"},
      {R"("baseSpeed": -12)", false, "baseSpeed -12 is outside"},
      {R"("baseSpeed": 0.5)", false, "baseSpeed 0.5 is outside"},
      {R"("baseSpeed": 100.5)", false, "baseSpeed 100.5 is outside"},
      {R"("baseSpeed": 1e30)", false, "baseSpeed 1e+30 is outside"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> refused;
    auto table = parseSongTable(std::string(R"({"3": {"id": 3, "musicPath": "Song", )") + c.record + "}}", &refused);
    ASSERT_TRUE(table.ok()) << c.record;
    EXPECT_EQ(table->count(3), c.kept ? 1u : 0u) << c.record;
    if (!c.kept) {
      ASSERT_EQ(refused.size(), 1u) << c.record;
      EXPECT_NE(refused[0].find("refused song 3 (\"Song\"): " + std::string(c.why)), std::string::npos) << refused[0];
    }
  }

  auto table =
      parseSongTable(R"({"3": {"id": 3, "musicPath": "Song", "baseSpeed": 20, "speedAdd": [0, -1, 9, 0.5, -0.96]}})");
  log::setQuiet(false);
  ASSERT_TRUE(table.ok() && table->count(3)) << table.error();
  const std::vector<float>& add = table->at(3).speedAdd;
  ASSERT_EQ(add.size(), 5u);
  EXPECT_FLOAT_EQ(add[0], 0.f);
  EXPECT_FLOAT_EQ(20 * (1 + add[1]), kMinSongSpeed);  // the loop would stand still
  EXPECT_FLOAT_EQ(20 * (1 + add[2]), kMaxSongSpeed);
  EXPECT_FLOAT_EQ(add[3], 0.5f);
  EXPECT_FLOAT_EQ(20 * (1 + add[4]), kMinSongSpeed);
}

}  // namespace
}  // namespace rb
