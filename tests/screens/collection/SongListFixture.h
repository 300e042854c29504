// The song list over the menus' fixture (a live engine, the real UI root with the home screen,
// the game's wiring over a recording analytics SDK) with a song table of its own that has one
// song of each kind, and a content catalogue whose icon and preview loads the test finishes by
// hand.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/AssetUtility.h"
#include "platform/assets/AssetCatalogue.h"
#include "platform/audio/AudioClip.h"
#include "screens/collection/SongListUIPanel.h"
#include "screens/collection/SongRow.h"
#include "screens/menus/MenusFixture.h"

namespace rb::test {

// Loads stay open until the test finishes them; sizes are 0 (on the device) unless set.
class HandCatalogue final : public AssetCatalogue {
 public:
  std::map<std::string, int64_t> sizes;
  // Loads in the order they were asked for. Entries stay after they finish, and a key may occur
  // several times, so the finish methods pick by status as well as by key.
  std::vector<std::pair<std::string, std::shared_ptr<detail::AssetOp<std::shared_ptr<Sprite>>>>> sprites;
  std::vector<std::pair<std::string, std::shared_ptr<detail::AssetOp<AudioClipPtr>>>> clips;

  // The catalogue questions are answered before the handle is returned; only sprite and audio
  // loads stay open.
  AssetHandle<bool> initialize() override { return done<bool>("init", true); }
  AssetHandle<CatalogueIds> checkForCatalogUpdates() override { return done<CatalogueIds>("check", {}); }
  AssetHandle<CatalogueIds> updateCatalogs(const CatalogueIds&) override { return done<CatalogueIds>("u", {}); }
  AssetHandle<CatalogueIds> keepCatalogsForNextStart(const CatalogueIds&) override {
    return done<CatalogueIds>("k", {});
  }
  AssetHandle<int64_t> getDownloadSize(const std::string& key) override {
    auto it = sizes.find(key);
    return done<int64_t>(key, it == sizes.end() ? 0 : it->second);
  }
  AssetHandle<TextAsset> loadText(const std::string& key) override { return failed<TextAsset>(key); }
  AssetHandle<std::shared_ptr<const BeatTrack>> loadBeatTrack(const std::string& key) override {
    return failed<std::shared_ptr<const BeatTrack>>(key);
  }
  AssetHandle<std::shared_ptr<Sprite>> loadSprite(const std::string& key) override {
    auto h = makeHandle<std::shared_ptr<Sprite>>(key);
    // The list shares the operation with the returned handle, so finishing it later completes the
    // load the caller holds.
    sprites.emplace_back(key, opOf(h));
    return h;
  }
  AssetHandle<AudioClipPtr> loadAudio(const std::string& key) override {
    auto h = makeHandle<AudioClipPtr>(key);
    clips.emplace_back(key, opOf(h));
    return h;
  }

  // Finishes the oldest open load of `key`; false when there is none.
  bool finishClip(const std::string& key, bool ok) {
    // Released loads are passed over and stay unfinished. Two open loads of one key take two
    // calls, the older one first.
    for (auto& [k, op] : clips)
      if (k == key && op->status == AssetStatus::None && !op->released) {
        if (ok)
          succeed(op, Tone(key));
        else
          fail(op, AssetFailure{.message = "damaged clip"});
        return true;
      }
    return false;
  }
  // Finishes every open load of `key`, unlike finishClip, and returns how many there were, 0 for
  // none. Each load gets a Sprite of its own.
  int finishSprites(const std::string& key, bool ok) {
    int n = 0;
    for (auto& [k, op] : sprites)
      if (k == key && op->status == AssetStatus::None && !op->released) {
        if (ok) {
          auto s = std::make_shared<Sprite>();
          s->name = key;
          succeed(op, s);
        } else {
          fail(op, AssetFailure{.message = "damaged icon"});
        }
        ++n;
      }
    return n;
  }
  // A second of a loud 440 Hz sine named after the key's file.
  static AudioClipPtr Tone(const std::string& key) {
    std::vector<float> pcm(48000);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = 0.5f * std::sin(static_cast<float>(i) * 2 * kPi * 440 / 48000);
    // Cuts the folder and then the extension: "music/free_a.ogg" becomes "free_a". With no slash,
    // rfind gives npos and npos + 1 wraps to 0, so the whole key is kept; with no dot, substr
    // keeps the whole name.
    std::string name = key.substr(key.rfind('/') + 1);
    name = name.substr(0, name.rfind('.'));
    return *AudioClip::fromSamples(name, pcm.data(), static_cast<int64_t>(pcm.size()), 1, 48000);
  }

 private:
  template <typename T>
  AssetHandle<T> done(const std::string& key, T v) {
    auto h = makeHandle<T>(key);
    succeed(opOf(h), std::move(v));
    return h;
  }
  template <typename T>
  AssetHandle<T> failed(const std::string& key) {
    auto h = makeHandle<T>(key);
    fail(opOf(h), AssetFailure{.message = "not here"});
    return h;
  }
};

// One row of the song table in short form. `path` doubles as the song's id in the profile calls
// and, after "icon_", as its icon's key.
struct SongSpec {
  int id;
  const char* path;
  MusicUnlockType unlock;
  int gold, ad, label, musicType;
  bool disable;
  // The sort numbers in kSongs do not follow the ids (song 1 has 3, song 2 has 1), so an order by
  // sort can be told from an order by id.
  int sort;
};

// One song of each kind: free, video, gold-priced, disabled, two special songs and an activity
// song.
inline const std::vector<SongSpec> kSongs = {
    {1, "free_a", MusicUnlockType::None, 0, 0, 0, 0, false, 3},
    {2, "free_b", MusicUnlockType::None, 0, 0, 1, 1, false, 1},
    {3, "video_c", MusicUnlockType::Advertising, 0, 1, 2, 0, false, 2},
    {4, "gold_d", MusicUnlockType::GoldOrAdvertising, 500, 1, 1, 0, false, 5},
    {5, "off_e", MusicUnlockType::None, 0, 0, 1, 0, true, 4},
    {901, "special_f", MusicUnlockType::Advertising, 0, 1, 1, 0, false, 9},
    {902, "special_g", MusicUnlockType::Advertising, 0, 1, 2, 1, false, 8},
    {10001, "event_h", MusicUnlockType::Advertising, 0, 1, 0, 0, false, 6},
};

// Replaces the menus' song table with kSongs and attaches the hand-finished catalogue to the
// engine. Tests open the list through the home screen, then read its data with ids() or its live
// cells with row().
class SongListFixture : public MenusFixture {
 protected:
  void SetUp() override {
    MenusFixture::SetUp();
    catalogue = std::make_unique<HandCatalogue>();
    catalogue->attachTo(*engine);
    DataCfg::datatable_levels.clear();
    for (const SongSpec& s : kSongs) {
      datatable_level r = songRow(s.id, s.path);
      // Songs 1 to 5 form group 1; 901, 902 and the activity song 10001 all fall into group 2.
      r.group = s.id < 900 ? 1 : 2;
      r.musicUnlockType = static_cast<int>(s.unlock);
      r.gold = s.gold;
      r.ad = s.ad;
      r.labelType = s.label;
      r.musicType = s.musicType;
      r.disable = s.disable;
      r.newSortId = s.sort;
      r.headSprite = std::string("icon_") + s.path;
      DataCfg::datatable_levels[r.id] = r;
    }
    // Runs once the new table is complete, and before the marks below are set.
    profile->InitData();
    profile->SetPlayerPlayMusicID("free_a");
    // Of the two special video songs only this one is marked unlocked, so the list holds both
    // states of the same kind.
    profile->SetMusicUnlock("special_g", 1);
  }
  void TearDown() override {
    // Made after the base's SetUp, so released before the base's TearDown.
    catalogue.reset();
    MenusFixture::TearDown();
  }

  NewMusicListUIPanel* list() { return root->GetNewMusicListUIPanel(); }
  void open() {
    home()->Init(songA(), false);
    MenuPorts::openSongList();
    frames(2);
  }
  // Reads the list's data, in its order, so songs without a live cell are included. The cast is
  // needed because list() is not const.
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    for (const RowData& r : const_cast<SongListFixture*>(this)->list()->multipleCellTypes->data()) out.push_back(r.id);
    return out;
  }
  // Searches live cells only: null can mean that the song is in the data but has no cell at the
  // moment.
  CellViewRow* row(const std::string& id) {
    for (CellViewRow* r : list()->LiveRows())
      if (r->musicID == id) return r;
    return nullptr;
  }
  void selectTab(int i) { list()->uIToggleRootMusicList->SelectToggle(i); }
  static bool shown(const Node* n) { return n && n->activeInHierarchy(); }
  // For widgets and panels, which reach their node through node(). A Node pointer fits both
  // overloads equally well, and the language then prefers the plain function above.
  template <typename W>
  static bool shown(const W* w) {
    return w && w->node()->activeInHierarchy();
  }

  std::unique_ptr<HandCatalogue> catalogue;
};

}  // namespace rb::test
