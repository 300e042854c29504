// The two-week board events of the home screen: the board game (MonopolyUIPanel) and the dice
// game (PlayDiceUIPanel). Both are one screen, BoardUIPanel, that differs only in its data, its
// profile keys, its advert placement and its event names (BoardLook). A board of cells climbs
// the screen; a die rolls and lands on its number; the token hops cell by cell and each cell
// pays what it shows: gold that flies to the currency bar (or opens the big gold pop-up), a
// role, the free roll back; the end cell gives its role and its gold.
#pragma once

#include <string>
#include <vector>

#include "ads/RewardADScene.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scheduler.h"
#include "platform/tween/Tween.h"
#include "profile/BoardRules.h"

namespace rb {

class Button;
class Node;
class Text;
class BoardUIPanel;
struct RoleAssets;
namespace kit {
class Tips;
}

// One cell of a board: its content, and the collected mark once the token passed it.
class BoardItem : public Behaviour {
 public:
  int number = 0;  // 1-based cell number
  MonopolyDatas data;
  Node* goCollected = nullptr;
  Text* iconText = nullptr;
  Text* amountText = nullptr;
  Text* numberText = nullptr;
  bool isBig = false;

  void Init(const MonopolyDatas& cell, int index);
  void SetCollected(bool collected);
  bool collected() const { return collected_; }
  // The token arrived: the cell's "In" pop.
  void PlayIn();
  void onDestroy() override { pop_.kill(); }

 private:
  Tween pop_;
  bool collected_ = false;
};

// The last cell: reaching it opens its role pop-up, then its gold.
class EndBoardItem : public BoardItem {
 public:
  BoardUIPanel* panel = nullptr;
  void Show();
};

class MonopolyItem : public BoardItem {};
class EndMonopolyItem : public EndBoardItem {};
class PlayDiceItem : public BoardItem {};
class EndPlayDiceItem : public EndBoardItem {};

// The die: rolls through its faces for a second and lands on the drawn number.
class BoardDice : public Behaviour {
 public:
  BoardDice() { wantUpdate(); }
  std::vector<Node*> pips;  // 3 × 3, row by row from the top left
  Node* face = nullptr;
  Text* valueText = nullptr;
  void Play(int value);
  void ShowFace(int value);
  int value() const { return value_; }
  bool isRolling() const { return rolling_ > 0; }
  void update() override;

 private:
  int value_ = 0;
  int shown_ = 0;
  float rolling_ = 0;
  float flip_ = 0;
};

// What tells the two boards apart.
struct BoardLook {
  BoardKind kind = BoardKind::Monopoly;
  std::string name;   // the root node's name
  std::string title;  // on the screen's header
  RewardADScene placement = RewardADScene::Monopoly;
  void (*trackRoll)() = nullptr;
  void (*trackQuit)(const std::string&) = nullptr;
  bool offersRoleTrial = false;  // closing the board game may open the role trial offer
};

class BoardUIPanel : public Behaviour {
 public:
  static constexpr float speed = 0.5f;  // seconds per step
  // The board's window: a cell at or above this height over the scroll offset has left it.
  static constexpr float kWindow = 400.f;
  // Where a scrolled-to cell stands over the window's bottom edge.
  static constexpr float kAnchor = 120.f;
  static constexpr float kBoardScale = 1.1f;

  BoardUIPanel() { wantUpdate(); }

  BoardLook look;
  // Screen state, rebuilt at each opening.
  int dur = 0;
  bool isWireless = false;
  int sieveNumber = 0;
  int random = 0;
  int surplusNumber = 0;
  bool isSieveOver = true;
  bool isFree = false;
  bool isGetRole = false;
  std::string roleAssets;
  bool isOverRewad = false;
  MonopolyDatas monopolyDatass;
  int goldNumbers = 0;
  float currentHeight = 0;
  std::vector<Vec2> allPointPos;

  Node* board = nullptr;  // the cells, the start marker and the token, in the board's own units
  Node* goStart = nullptr;
  Node* goToken = nullptr;
  Node* goBlocker = nullptr;
  Node* goRoleUI = nullptr;
  Node* goGoldUI = nullptr;
  Node* goDice = nullptr;
  BoardDice* dice = nullptr;
  Text* roleUIText = nullptr;
  Text* roleUIName = nullptr;
  Text* goldUIText = nullptr;
  Text* doneText = nullptr;
  Button* freeButton = nullptr;
  Button* adButton = nullptr;
  Button* closeButton = nullptr;
  Button* roleUIButton = nullptr;
  Button* goldUIButton = nullptr;
  kit::Tips* goTips = nullptr;
  std::vector<BoardItem*> items;

  void Show();
  void FreeButtonClick();
  void AdButtonClick();
  void CloseButtonClick();
  void RoleUIButtonClick();
  void GoldUIButton();
  void ShowRoleUI(const MonopolyDatas& cell);

  // Where the board is scrolled to, in board units (0: the start at the bottom).
  float scrollOffset() const { return scroll_; }
  bool isWalking() const { return walking_; }

  void update() override;
  void onDestroy() override;

  // The layout of cell j (1-based) of a board of `count` cells, in board units.
  static std::vector<Vec2> CellPositions(int count);
  static constexpr Vec2 kStartPos{215, -35};

 protected:
  static void BuildScreen(Node& panel, BoardUIPanel* p);
  virtual BoardItem* AddCell(Node* node) = 0;
  virtual EndBoardItem* AddEndCell(Node* node) = 0;

 private:
  void BuildBoard();
  void ShowCells();
  void SetOffer(const board::Offer& offer);
  void Roll(board::RollKind how);
  void PlayVideoRewards();
  void FilailTap();
  void BeginRoll();
  void StartWalk();
  void Step();
  void Arrived(BoardItem* item);
  void EndWalk();
  void ShowDone();
  void ShowGoldUI(int gold);
  void ScrollTo(float height, bool animated);
  Vec2 CellPos(int n) const;
  void PlaceToken(int position);

  board::Offer offer_;
  bool built_ = false;
  bool walking_ = false;
  bool videoOut_ = false;
  bool rewardWaiting_ = false;  // the video paid while its advert is still in front
  bool endGoldNext_ = false;    // the end cell's role pop-up leads on to its gold
  float scroll_ = 0;
  float maxScroll_ = 0;
  Vec2 boardBase_{};
  std::vector<std::string> rolesWon_;
  TaskHandle after_;
  Tween move_, scrollTween_;
};

class MonopolyUIPanel : public BoardUIPanel {
 public:
  static void BuildTemplate(Node& panel);

 protected:
  BoardItem* AddCell(Node* node) override;
  EndBoardItem* AddEndCell(Node* node) override;
};

class PlayDiceUIPanel : public BoardUIPanel {
 public:
  static void BuildTemplate(Node& panel);

 protected:
  BoardItem* AddCell(Node* node) override;
  EndBoardItem* AddEndCell(Node* node) override;
};

}  // namespace rb
