/*
 * Fills the song list's tabs from the profile, feeds the chosen tab's rows to a recycling scroll
 * list and plays song previews. Show rebuilds the lists, lands on the first tab and ties the
 * preview player to the spectrum bars; HideButtonClick undoes this and drops a load still running.
 * A tab click stores its index and points _data at that tab's vector before the reload. A row asks
 * for a preview, and the panel loads the clip in two asynchronous steps guarded by
 * previewGeneration_. Rows and panel share the previewed song through the profile's
 * selectedMusicItmeID.
 */
#include "screens/collection/SongListUIPanel.h"

#include <string>

#include "analytics/AnalyticsUtility.h"
#include "data/AssetUtility.h"
#include "data/ResourceUpdateReporter.h"
#include "library/SongLibrary.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "profile/GameCacheData.h"
#include "screens/collection/SongListPorts.h"
#include "screens/collection/SongRow.h"
#include "screens/collection/SongWave.h"
#include "screens/common/ScreenServices.h"
#include "ui/Focus.h"
#include "ui/UIAnimation.h"
#include "ui/UIToggleRoot.h"
#include "ui/XUIToggle.h"
#include "ui/kit/Kit.h"

namespace rb {

using namespace kit;

// ---------------------------------------------------------------- tab content

void MultipleCellTypes::IsStart() {
  // isStart means "not started yet": it is true until the first call, so later shows do not
  // register the row kind again.
  if (!isStart) return;
  isStart = false;
  if (scroller)
    rowKind = scroller->RegisterCellKind("Row", [this](Node& parent) {
      // onRowBuilt runs when a view is built, not when it is bound, since a recycled view keeps
      // its buttons.
      Node* view = CellViewRow::BuildTemplate(parent);
      if (CellViewRow* row = view ? view->getComponent<CellViewRow>() : nullptr; row && onRowBuilt) onRowBuilt(*row);
      return view;
    });
}

// Refills the tab vectors in place, so _data stays valid and sees the new rows. With isShop true
// it stops there: the open tab is kept, and the caller must follow with UpdateItemData so that the
// views are bound to the new rows. With false it returns to the top of the recommended tab.
// Without a profile nothing is refilled.
void MultipleCellTypes::InternalUIInitShow(bool isShop) {
  IsStart();
  if (scroller) scroller->SetDelegate(this);
  GameCacheData* profile = screens::Profile();
  if (!profile) return;
  _dataRecommend = songlist::NewInirDataSettlementRecommend(*profile);
  _dataNew = songlist::InitDataNew(*profile);
  _dataHot = songlist::InitDataHot(*profile);
  _dataPop = songlist::InitDataPoP(*profile);
  _dataPiano = songlist::InitDataPiano(*profile);
  _dataActivites = songlist::InitDataActivites(*profile);
  _dataMine = songlist::InitDataMine(*profile);
  if (isShop) return;
  _data = &_dataRecommend;
  if (scroller) scroller->ReloadData(ScrollList::Reload::ToTop);
}

void MultipleCellTypes::UpdateItemData(int value) {
  switch (static_cast<SongTab>(value)) {
    case SongTab::Recommend: _data = &_dataRecommend; break;
    case SongTab::Activites:
      _data = &_dataActivites;
      // The advert offer is reported on a switch to this tab, not per row, and only while the
      // profile returns activity song info.
      if (GameCacheData* profile = screens::Profile(); profile && profile->GetIntermalStartActivitesMusicInfo())
        AnalyticsUtility::Track_Ads_Show("AdUnlockChris", screens::CurrentSongId());
      break;
    case SongTab::Piano: _data = &_dataPiano; break;
    case SongTab::Pop: _data = &_dataPop; break;
    case SongTab::Hot: _data = &_dataHot; break;
    case SongTab::New: _data = &_dataNew; break;
    case SongTab::Mine: _data = &_dataMine; break;
    // An index outside the tabs keeps the current list, which is still reloaded from the top.
    default: break;
  }
  if (scroller) scroller->ReloadData(ScrollList::Reload::ToTop);
}

// _data points at a member vector from construction on, so it needs no null check; before the
// first fill the count is 0.
int MultipleCellTypes::GetNumberOfCells(ScrollList&) { return static_cast<int>(_data->size()); }

float MultipleCellTypes::GetCellViewSize(ScrollList&, int) { return rowHeight; }

// TakeCell may hand back a view that showed another song, so SetData has to overwrite what the row
// draws. The index must be below GetNumberOfCells, as the vector access does not check it.
Node* MultipleCellTypes::GetCellView(ScrollList& list, int index) {
  Node* view = list.TakeCell(rowKind);
  if (!view) return nullptr;
  if (auto* row = view->getComponent<CellViewRow>()) row->SetData((*_data)[static_cast<size_t>(index)], index);
  return view;
}

// ---------------------------------------------------------------- the screen

void NewMusicListUIPanel::BuildTemplate(Node& n) {
  auto* p = n.addComponent<NewMusicListUIPanel>();
  panel(&n, {.name = "Background",
             .color = Palette::background,
             .radius = 0,
             .gradientBottom = Color::hex(0x0B0918),
             .blocksClicks = true});
  label(&n, {.name = "Title",
             .text = "Songs",
             .fontSize = type::Title,
             .style = FontStyle::Bold,
             .anchor = Anchor::Top,
             .pos = {0, -88},
             .size = {400, 100},
             .shadow = true});
  p->hideButton = button(&n, {.name = "HideButton",
                              .icon = Icon::Close,
                              .style = ButtonStyle::Round,
                              .anchor = Anchor::TopRight,
                              .pos = {-32, -40},
                              .size = {96, 96},
                              .onClick = [p] { p->HideButtonClick(true); }});
  // The labels follow the order of SongTab, because a toggle's index is cast to it: "Piano" stands
  // third and so has index 2.
  p->uIToggleRootMusicList = toggleRow(&n, {.name = "UIToggleRootMusicList",
                                            .labels = {"Picks", "Events", "Piano", "Pop", "Hot", "New", "Mine"},
                                            .anchor = Anchor::Top,
                                            .pos = {0, -220},
                                            .size = {1040, 104}});
  // Toggle1 is the activity tab, SongTab::Activites being 1. Show turns the dot on while the
  // profile has an activity song.
  if (Node* tab = p->uIToggleRootMusicList->node()->find("Toggle1"))
    p->goRedPoint = redDot(tab, {.anchor = Anchor::TopRight, .pos = {-4, -4}, .size = 26});
  if (p->goRedPoint) p->goRedPoint->setName("GoRedPoint");

  Node* cells = box(&n, "MultipleCellTypes", Anchor::Fill, {0, -150}, {0, -300});
  p->multipleCellTypes = cells->addComponent<MultipleCellTypes>();
  ScrollList* list =
      ScrollList::Create(cells, {.name = "ScrollList", .paddingTop = 8, .paddingBottom = 40, .paddingSide = 20});
  p->multipleCellTypes->scroller = list;
  p->multipleCellTypes->container = list->node();
  // The list reports an index, not a view, so the live view is looked up at that moment. A row
  // without a live view does nothing.
  p->keep(list->onCellActivated.add([p](int index) {
    if (!p->multipleCellTypes) return;
    if (Node* view = p->multipleCellTypes->scroller->LiveCellView(index))
      if (auto* row = view->getComponent<CellViewRow>()) row->Activate();
  }));

  p->waveHolder = box(&n, "WaveHolder", Anchor::Center, {0, 0}, {0, 0});
  p->waveHolder->setActive(false);
  // A row of bars behind the previewed row's texts, in the accent colour, see-through.
  p->soundWaveUI = SoundWaveUI::Create(p->waveHolder, SoundWaveUI::UIType::NewExternalUI, {3, 24}, 32,
                                       Palette::accentLight(0).withAlpha(0.45f));
  // The bars follow the top of the spectrum, where the songs are quiet (about 0.001).
  p->soundWaveUI->intensityValue = 1500;
  p->soundWaveUI->node()->setActive(false);

  auto* scope = n.addComponent<FocusScope>();
  scope->add(p->hideButton);
  for (XUIToggle* tab : p->uIToggleRootMusicList->m_Toggles) scope->add(tab);
  scope->add(list).defaults({list->node()});
  // A row's remove button is reached from its row by Right (it counts only while shown).
  p->multipleCellTypes->onRowBuilt = [scope](CellViewRow& row) {
    if (row.removeButton) scope->add(row.removeButton);
  };

  Node* prompt = box(&n, "GoRemovePrompt");
  scrim(prompt);
  Node* window = card(prompt, {.name = "RemoveWindow", .size = {860, 760}, .accentStripe = true});
  label(window, {.name = "Title",
                 .text = "Remove this song?",
                 .fontSize = type::Heading,
                 .style = FontStyle::Bold,
                 .pos = {0, 220},
                 .size = {760, 90}});
  p->removePromptText = label(window, {.name = "RemovePromptText",
                                       .fontSize = type::Label,
                                       .color = Palette::textSecondary,
                                       .pos = {0, 120},
                                       .size = {760, 70},
                                       .bestFit = true});
  p->removeYesButton = button(window, {.name = "RemoveYesButton",
                                       .text = "Remove",
                                       .style = ButtonStyle::Danger,
                                       .pos = {0, -60},
                                       .size = {560, 130},
                                       .onClick = [p] { p->RemoveYesButtonClick(); }});
  p->removeNoButton = button(
      window, {.name = "RemoveNoButton", .text = "Keep it", .pos = {0, -220}, .size = {560, 130}, .onClick = [p] {
                 p->RemoveNoButtonClick();
               }});
  popIn(window);
  // Removing deletes the song's files: a bare Enter keeps it.
  prompt->addComponent<FocusScope>()->add(p->removeYesButton).add(p->removeNoButton).defaults({p->removeNoButton});
  p->goRemovePrompt = prompt;
  prompt->setActive(false);
  // No list is filled yet, so this lays out six tabs; Show runs it again once the imported songs
  // are known.
  p->MineTabShow();
}

// Reads the vector that InternalUIInitShow fills, so the answer is only as fresh as the last fill.
// Call it after the lists are rebuilt.
bool NewMusicListUIPanel::MineTabShown() const { return multipleCellTypes && !multipleCellTypes->_dataMine.empty(); }

void NewMusicListUIPanel::MineTabShow() {
  if (!uIToggleRootMusicList) return;
  const bool mine = MineTabShown();
  // The tabs share the row's width: six of them, or seven with the player's own.
  Node* row = uIToggleRootMusicList->node();
  const RectTransform* rowRect = row->rectTransform();
  if (!rowRect) return;
  const int count = mine ? kSongTabCount : kSongTabCount - 1;
  // Six units stay free at each end. In a row 1040 wide, seven tabs get (1040 - 12) / 7, about
  // 146.9 each, and six get about 171.3. Tab 2 of six is then placed at 6 + 2 * 171.3, about
  // 348.7.
  const float w = (rowRect->sizeDelta.x - 12) / static_cast<float>(count);
  const float h = rowRect->sizeDelta.y - 12;
  for (int i = 0; i < kSongTabCount; ++i) {
    Node* tab = row->find("Toggle" + std::to_string(i));
    if (!tab) continue;
    tab->setActive(i < count);
    if (RectTransform* rt = tab->rectTransform()) {
      rt->anchoredPosition = {6 + w * static_cast<float>(i), 0};
      rt->sizeDelta = {w, h};
    }
    // The plain and the selected caption carry sizes of their own, so both are set along with the
    // tab.
    for (const char* text : {"Label", "Checkmark/Selected"})
      if (Node* t = tab->find(text))
        if (RectTransform* rt = t->rectTransform()) rt->sizeDelta = {w, h};
  }
}

bool NewMusicListUIPanel::RemovePromptShown() const { return goRemovePrompt && goRemovePrompt->activeSelf(); }

// Stores the song and asks; nothing is deleted before RemoveYesButtonClick. The id is kept in
// removeMusicID, so the answer does not depend on what the row shows by then.
void NewMusicListUIPanel::RemoveButtonClick(const std::string& id, const std::string& name) {
  if (!goRemovePrompt) return;
  removeMusicID = id;
  if (removePromptText) removePromptText->text = "\"" + name + "\" leaves your music. Its files are deleted.";
  goRemovePrompt->setActive(true);
  // As the last sibling the prompt lies over the list. Its window's entry animation is played
  // again for each opening.
  goRemovePrompt->setAsLastSibling();
  if (Node* window = goRemovePrompt->find("RemoveWindow"))
    if (auto* entry = window->getComponent<UIAnimation>()) entry->Play({}, 0);
}

void NewMusicListUIPanel::RemoveNoButtonClick() {
  if (goRemovePrompt) goRemovePrompt->setActive(false);
  removeMusicID.clear();
}

void NewMusicListUIPanel::RemoveYesButtonClick() {
  // Copied first, since RemoveNoButtonClick closes the prompt and also clears removeMusicID.
  const std::string id = removeMusicID;
  RemoveNoButtonClick();
  library::SongLibrary* songs = library::SongLibrary::Instance;
  if (!songs) {
    log::error("song list: no library to remove song '", id, "' from; it stays");
    return;
  }
  GameCacheData* profile = screens::Profile();
  // The preview of a song whose files go stops with it.
  if (profile && profile->selectedMusicItmeID == id) {
    // Raising the generation makes a clip still loading come back to a mismatch and be ignored.
    // The player lets go of its clip before the handle is released.
    ++previewGeneration_;
    mainAudioSource.stop();
    mainAudioSource.setClip(nullptr);
    if (AssetCatalogue* cat = AssetCatalogue::Instance) cat->release(clipHandle);
    profile->selectedMusicItmeID.clear();
    if (soundWaveUI) {
      // The bars sit inside the previewed row, so they return to waveHolder before the rows are
      // bound to other songs.
      if (waveHolder) soundWaveUI->node()->setParent(waveHolder);
      soundWaveUI->Hide();
    }
  }
  // When the removal fails, the tabs keep the lists they had.
  if (Status s = songs->remove(id); !s) {
    log::warn("song list: song '", id, "' was not removed: ", s.error());
    return;
  }
  // The library's removal has renewed the profile's song index: the tabs are rebuilt from it.
  if (!multipleCellTypes) return;
  // With true, _data and the open tab are left alone; one of the two branches below does the
  // reload.
  multipleCellTypes->InternalUIInitShow(true);
  MineTabShow();
  // When the last imported song goes, its tab goes too, and the screen falls back to tab 0. With
  // Mine (6) open and one song still left, the second branch reloads tab 6 instead.
  if (!MineTabShown() && uIToggleIndex == static_cast<int>(SongTab::Mine)) {
    if (uIToggleRootMusicList) uIToggleRootMusicList->SelectToggle(0);
    UIToggleRootDataUpdate(0);
  } else {
    multipleCellTypes->UpdateItemData(uIToggleIndex);
  }
}

// Callbacks still pending check self.get() before they touch the panel, so only the clip handle is
// given back here.
NewMusicListUIPanel::~NewMusicListUIPanel() {
  if (AssetCatalogue* cat = AssetCatalogue::Instance) cat->release(clipHandle);
}

// Done at the first Show and not in BuildTemplate: createAudioSource is a port and must be plugged
// by then.
void NewMusicListUIPanel::IsStart() {
  if (!isStart) return;
  isStart = false;
  mainAudioSource = SongListPorts::createAudioSource("SongPreview");
  if (uIToggleRootMusicList) uIToggleRootMusicList->SetToggleSelect([this](int i) { UIToggleRootDataUpdate(i); });
}

void NewMusicListUIPanel::Show() {
  IsStart();
  GameCacheData* profile = screens::Profile();
  if (profile) profile->HideBanner();
  node()->setActive(true);

  const bool activity = profile && profile->GetActivitesMusicInfo() != nullptr;
  if (goRedPoint) goRedPoint->setActive(activity);
  // With no activity song, opening the list uses up the unlock mark: it is set to 0 in the profile
  // and the home screen's dot is hidden. While there is an activity song, the mark stays for a
  // later visit.
  if (profile && !activity && profile->MusicUnlockRedPoint() != 0) {
    profile->SetMusicUnlockRedPoint(0);
    SongListPorts::hideHomeRedPoint();
  }

  // Set before the lists are filled, because rows bound during the reload read UIToggleIndex to
  // choose their background.
  uIToggleIndex = 0;
  if (uIToggleRootMusicList) uIToggleRootMusicList->SetToggleIndex(0);
  node()->setAsLastSibling();
  if (multipleCellTypes) multipleCellTypes->InternalUIInitShow(false);
  if (goRemovePrompt) goRemovePrompt->setActive(false);
  MineTabShow();

  // The number from SoundSwitch is the volume itself, so 0 mutes the previews. Without a profile
  // they play at full volume.
  mainAudioSource.setVolume(profile ? static_cast<float>(profile->SoundSwitch()) : 1.f);
  if (soundWaveUI) soundWaveUI->Init(&mainAudioSource);
}

// isStartUI is true when the player closes the list by button or Escape, and false when PlayGame
// closes it to start a song. Only the first brings the banner back.
void NewMusicListUIPanel::HideButtonClick(bool isStartUI) {
  GameCacheData* profile = screens::Profile();
  if (isStartUI && profile) profile->ShowBanner("AdStart", screens::CurrentSongId());
  for (CellViewRow* row : LiveRows()) row->Release();
  // A preview still loading is dropped with the screen.
  ++previewGeneration_;
  if (AssetCatalogue* cat = AssetCatalogue::Instance) cat->release(clipHandle);
  node()->setActive(false);
  // PlayGame sets the selection again after this call, since it is emptied here.
  if (profile) profile->selectedMusicItmeID.clear();
  mainAudioSource.stop();
  mainAudioSource.setClip(nullptr);
  if (soundWaveUI) {
    if (waveHolder) soundWaveUI->node()->setParent(waveHolder);
    soundWaveUI->Hide();
  }
}

void NewMusicListUIPanel::UIToggleRootDataUpdate(int index) {
  // Stored before the reload, during which rows read it.
  uIToggleIndex = index;
  if (multipleCellTypes) multipleCellTypes->UpdateItemData(index);
}

Node* NewMusicListUIPanel::PlayMusicRawImagePosShow() const { return soundWaveUI ? soundWaveUI->node() : nullptr; }

// Collects the rows that have a live view, not the whole tab. Use the pointers at once: scrolling
// can bind a view to another song.
std::vector<CellViewRow*> NewMusicListUIPanel::LiveRows() const {
  std::vector<CellViewRow*> rows;
  if (!multipleCellTypes || !multipleCellTypes->scroller) return rows;
  for (const ScrollList::LiveCell& c : multipleCellTypes->scroller->liveCells())
    if (c.node)
      if (auto* row = c.node->getComponent<CellViewRow>()) rows.push_back(row);
  return rows;
}

void NewMusicListUIPanel::RedrawRows() {
  for (CellViewRow* row : LiveRows()) row->MusicPlayShow();
}

std::string NewMusicListUIPanel::PlayingClipName() const {
  return mainAudioSource.clip() ? mainAudioSource.clip()->name() : std::string();
}

// Asks for the download size first and loads second, so that a download can be reported with its
// bytes. Both callbacks compare the generation they captured with the current one: tap song A (1),
// then song B (2), and A's clip arriving late carries 1 and is dropped. Panel and row are held as
// Ref and checked, since either may be gone by then.
void NewMusicListUIPanel::PlayMusicAudioSource(const std::string& id, CellViewRow* row) {
  AssetCatalogue* catalogue = AssetCatalogue::Instance;
  if (catalogue) catalogue->release(clipHandle);
  // A newer preview wins over an older one still loading.
  const int generation = ++previewGeneration_;
  if (!catalogue) return;
  // The id becomes part of an asset key, so an unusable one stops here. The generation is already
  // raised, so an older load does not start playing in its place.
  if (!AssetUtility::IsSafeName(id)) {
    log::warn("song list: no preview for song '", id, "': not a usable name");
    return;
  }
  const std::string key = AssetUtility::GetMusicClipPath(id);
  Ref<NewMusicListUIPanel> self(this);
  Ref<CellViewRow> rowRef(row);
  auto size = catalogue->getDownloadSize(key);
  size.onCompleted([self, rowRef, key, generation](const AssetHandle<int64_t>& sizeHandle) {
    AssetCatalogue* cat = AssetCatalogue::Instance;
    const int64_t bytes = sizeHandle.result() ? *sizeHandle.result() : 0;
    // The callback gets a const handle, so a copy is passed to release. This comes before the
    // checks below, so the size handle is given back even when the preview is out of date.
    AssetHandle<int64_t> done = sizeHandle;
    if (cat) cat->release(done);
    NewMusicListUIPanel* p = self.get();
    if (!cat || !p || p->previewGeneration_ != generation) return;
    using R = ResourceUpdateReporter;
    if (bytes > 0) R::Report(R::Start, R::PreviewOrRewardIcon, key, bytes);
    // Stored in the panel before the callback is attached, so that closing the list or choosing
    // another song can release it during the load.
    p->clipHandle = cat->loadAudio(key);
    p->clipHandle.onCompleted([self, rowRef, key, bytes, generation](const AssetHandle<AudioClipPtr>& h) {
      NewMusicListUIPanel* panel = self.get();
      if (!panel || panel->previewGeneration_ != generation) return;
      if (const AudioClipPtr* clip = h.result(); clip && *clip) {
        if (bytes > 0) R::Report(R::Loaded, R::PreviewOrRewardIcon, key, bytes);
        panel->AudioPlay(*clip);
        if (CellViewRow* r = rowRef.get()) r->HidePlayAnimator();
        return;
      }
      log::warn("song list: preview ", key, " did not load (", h.failure().describe(), "); nothing plays");
      if (bytes > 0) R::Report(R::Failed, R::PreviewOrRewardIcon, key, bytes, &h.failure());
    });
  });
}

void NewMusicListUIPanel::AudioPlay(const AudioClipPtr& clip) {
  // Clips are compared by name, so choosing the song that already plays does not start it over.
  // HideButtonClick empties the player, so the same song starts afresh after the list is reopened.
  if (mainAudioSource.clip() && clip && mainAudioSource.clip()->name() == clip->name()) return;
  mainAudioSource.setClip(clip);
  mainAudioSource.play();
  mainAudioSource.setLoop(true);
  if (soundWaveUI) soundWaveUI->ReplaceMusic();
}

void NewMusicListUIPanel::update() {
  if (!Input::keyPressed(Key::Escape)) return;
  // Escape goes to the upper layer first: with the prompt open it closes only that, and leaving
  // the list takes a second press. Nothing happens unless TakeKey grants the key.
  if (RemovePromptShown()) {
    if (focus::TakeKey(goRemovePrompt)) RemoveNoButtonClick();
  } else if (focus::TakeKey(node())) {
    HideButtonClick(true);
  }
}

}  // namespace rb
