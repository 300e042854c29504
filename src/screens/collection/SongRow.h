// One visible song row of the song list: it binds a RowData to its widgets and carries the
// row's actions (start the song, unlock it with gold, diamonds or a rewarded video, mark it a
// favourite, preview it). Rows are recycled by the list and rebound through SetData, so every
// binding sets each widget it touches, whatever the row showed before.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/assets/AssetCatalogue.h"
#include "platform/scene/Component.h"
#include "screens/collection/SongListData.h"

namespace rb {

class Button;
class Image;
class Node;
class Text;
class NewMusicListUIPanel;
namespace kit {
class Tips;
}

class CellViewRow : public Behaviour {
 public:
  static constexpr const char* kTag = "MusicLevelItem";

  RowData _rowData;
  int index = -1;
  std::string musicID;
  bool isGold = false;
  int tokenNumber = 0;
  LabelType labelType = LabelType::None;
  DifficultyType difficultyType = DifficultyType::None;
  std::string playMusicNameID;
  InitMusicItemType initMusicItemType = InitMusicItemType::Home;
  bool isUnlock = false;
  AssetHandle<std::shared_ptr<Sprite>> iconHandle;

  // ---- widgets (BuildTemplate)
  Text* musicNameText = nullptr;
  Text* authorNameText = nullptr;
  Text* scoreText = nullptr;
  std::vector<Node*> goStarCrownTrophyList;  // 3 badges: stars, crowns, trophies
  std::vector<Node*> goStarList;             // 9 marks, 3 per badge
  std::vector<Node*> goLabelType;            // 0 New, 1 Hot
  std::vector<Node*> goDifficultyType;       // 0 Difficulty, 1 Expert
  Button* collectionButton = nullptr;
  Text* collectionMark = nullptr;  // the favourite mark
  Node* goLcok = nullptr;
  Node* goUnlock = nullptr;
  Button* playButton = nullptr;
  Button* musicPlayButton = nullptr;  // the preview
  Button* removeButton = nullptr;     // an imported song's way out of the library
  Button* videoUnlockButton = nullptr;
  Button* tokenUnlockButton = nullptr;
  Text* tokenIcon = nullptr;
  Text* tokenText = nullptr;
  Image* iconImage = nullptr;
  Node* defaultIcon = nullptr;  // shown while the song's own icon is not there
  kit::Tips* goTips = nullptr;
  kit::Tips* goGoldTips = nullptr;
  Node* playImage = nullptr;  // where the spectrum display goes while this row's song previews
  Node* goSelect = nullptr;
  Node* goPlayAnimator = nullptr;
  Node* goBG = nullptr;
  Node* goNewBG = nullptr;
  Node* goActivitesBg = nullptr;

  CellViewRow() { wantUpdate(); }
  ~CellViewRow() override;

  void SetData(const RowData& entry, int index);
  void PlayButtonClick() { PlayGame(false); }
  void TokenUnlockButtonClick(bool isGold, int number);
  void PlayVideoAdvertisementClick();
  void MusicPlayButtonClick();
  void CollectionButtonClick();
  void RemoveButtonClick();
  // Enter on the selected row: plays an unlocked song, else offers its unlock.
  void Activate();

  void PlayGame(bool isNew);
  void UnlockData(MusicUnlockType type);
  void UpdateUnlock();
  void StarShow(int v);
  void LabelTypeShow(LabelType type);
  void DifficultyTypeShow(DifficultyType type);
  void MusicPlayShow();
  void ShowPlayAnimator();
  void HidePlayAnimator();
  bool GetCollection(const std::string& id);
  void Release();

  void PlayVideoRewards();
  void FilailTap();
  void DisplayFilail();

  // The row view the list recycles: node "[Row] " with this component.
  static Node* BuildTemplate(Node& parent);

  void update() override;

 private:
  NewMusicListUIPanel* listPanel() const;
  void LoadIcon(const std::string& name);
  int loadGeneration_ = 0;
  float spin_ = 0;
};

}  // namespace rb
