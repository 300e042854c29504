// The song list screen: the catalogue by tab (recommended, activity, piano, pop, hot, new) in
// a recycling scroll list of song rows, with a preview player of its own whose spectrum the
// display over the previewed row draws. Opened from the home screen; a row that starts a song
// closes it on the way to the loading screen.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/assets/AssetCatalogue.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Component.h"
#include "screens/collection/SongListData.h"
#include "ui/ScrollList.h"

namespace rb {

class Button;
class CellViewRow;
class Node;
class SoundWaveUI;
class Text;
class UIToggleRoot;

// The tab content: one list of rows per tab, and the scroll list's content delegate.
class MultipleCellTypes : public Behaviour, public ScrollListDelegate {
 public:
  enum class UIType { InternalUI = 0, ExternalUI = 1 };

  UIType uIType = UIType::InternalUI;
  std::vector<RowData> _dataHot, _dataNew, _dataPop, _dataPiano, _dataActivites, _dataCollection, _dataDifficultyType,
      _dataRecommend, _dataMine;
  const std::vector<RowData>* _data = &_dataRecommend;
  ScrollList* scroller = nullptr;
  Node* container = nullptr;
  int rowKind = -1;
  float headerHeight = 448, rowHeight = 230, starHeight = 186, roleHeight = 323;
  float speed = 1.0f;
  bool isStart = true;
  // Called for each row view the list builds (the screen puts its remove button in its focus).
  std::function<void(CellViewRow&)> onRowBuilt;

  void InternalUIInitShow(bool isShop);
  void UpdateItemData(int value);
  const std::vector<RowData>& data() const { return *_data; }

  int GetNumberOfCells(ScrollList& list) override;
  float GetCellViewSize(ScrollList& list, int index) override;
  Node* GetCellView(ScrollList& list, int index) override;

 private:
  void IsStart();
};

class NewMusicListUIPanel : public Behaviour {
 public:
  Button* hideButton = nullptr;
  MultipleCellTypes* multipleCellTypes = nullptr;
  SoundWaveUI* soundWaveUI = nullptr;  // the spectrum display, moved into the previewed row
  Node* waveHolder = nullptr;          // where the display waits while nothing previews
  AudioSource mainAudioSource;
  AssetHandle<AudioClipPtr> clipHandle;
  bool isStart = true;
  UIToggleRoot* uIToggleRootMusicList = nullptr;
  Node* goRedPoint = nullptr;
  int uIToggleIndex = 0;
  // The confirmation of a song's removal from the library.
  Node* goRemovePrompt = nullptr;
  Text* removePromptText = nullptr;
  Button* removeYesButton = nullptr;
  Button* removeNoButton = nullptr;
  std::string removeMusicID;  // the song the prompt asks about

  NewMusicListUIPanel() { wantUpdate(); }
  ~NewMusicListUIPanel() override;

  void Show();
  void HideButtonClick(bool isStartUI);
  void UIToggleRootDataUpdate(int index);
  void PlayMusicAudioSource(const std::string& id, CellViewRow* row);
  Node* PlayMusicRawImagePosShow() const;
  int UIToggleIndex() const { return uIToggleIndex; }
  void SetUIToggleIndex(int v) { uIToggleIndex = v; }
  void AudioPlay(const AudioClipPtr& clip);
  // The "Mine" tab is on the toggle row only while the library holds a song.
  void MineTabShow();
  bool MineTabShown() const;
  // A row's remove button: asks before the song leaves the library.
  void RemoveButtonClick(const std::string& id, const std::string& name);
  void RemoveYesButtonClick();
  void RemoveNoButtonClick();
  bool RemovePromptShown() const;
  // Every live row redraws its preview state.
  void RedrawRows();
  // The live rows' components.
  std::vector<CellViewRow*> LiveRows() const;
  // The key of the clip the preview player holds ("" for none).
  std::string PlayingClipName() const;

  static void BuildTemplate(Node& panel);

  void update() override;

 private:
  void IsStart();
  int previewGeneration_ = 0;
};

}  // namespace rb
