// The daily challenge: once a calendar day a harder song the player usually does not own. The
// start view offers it (the day's first start costs a rewarded video, later ones are plain) and
// shows the day's best on a three-step star bar; after every challenge run the result view
// runs the bar from the best before the run to the run's stars and pays the gold of each step
// (3, 6 and 9 stars) the day had not paid yet, doubled for a video, flying it to the currency bar.
#pragma once

#include <array>
#include <string>

#include "data/datatable_level.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scheduler.h"
#include "platform/tween/Tween.h"

namespace rb {

class Button;
class Image;
class Node;
class Text;
class UIAnimation;
namespace kit {
class Tips;
}

class ChallengeLevelUIPanel : public Behaviour {
 public:
  ChallengeLevelUIPanel() { wantUpdate(); }

  // One step of the bar: its amount or, once paid today, its check mark; lit once reached.
  struct Step {
    Node* node = nullptr;
    Node* goLit = nullptr;    // the star of a reached step
    Node* goCheck = nullptr;  // paid today
    Text* goldText = nullptr;
  };

  datatable_level musicInfoItem;  // today's song
  int showType = 0;               // 1 after a completed run (the result screen is underneath)
  int star = 0;                   // stars of the run just played
  int count = 0;                  // the day's best before this result
  int goldNumber = 0;             // gold to pay now
  int rewardType = 0;             // the last step this run reached
  bool isRewrd = false;           // a payment is possible
  bool isRewrdGet = false;        // the collect buttons are still usable
  bool isGetDouble = false;       // the payment was doubled
  bool isNewDouble = false;       // the doubling video is out
  bool isOver = false;            // the result view is up
  bool isPop = false;             // opened by itself

  Node* goStart = nullptr;    // the start view's buttons
  Node* goOver = nullptr;     // the result view's parts
  Node* goCollect = nullptr;  // the collect panel of a nine-star run
  Text* titleText = nullptr;
  Text* musicNameText = nullptr;
  Text* starText = nullptr;    // "Best today: N stars" / "N stars"
  Text* rewardText = nullptr;  // "X{0}" of the payment
  Text* collectText = nullptr;
  Image* barFill = nullptr;
  std::array<Step, 3> steps{};
  Button* adButton = nullptr;
  Button* levelInButton = nullptr;
  Button* closeButton = nullptr;
  Button* getNormalButton = nullptr;
  Button* getDounleButton = nullptr;
  Button* getButton = nullptr;
  Button* overCloseButton = nullptr;
  kit::Tips* goStartTips = nullptr;
  kit::Tips* goEndTips = nullptr;
  UIAnimation* entry = nullptr;

  // isOver false: the start view; true: the result view of a run with `star` stars, `count`
  // the day's best before it, `type` its showType.
  void Show(bool isOver, int star, int type, int count, bool isPop);
  // The automatic opening of the home and login chains.
  void AutoShow();

  void AdButtonClick();
  void LevelInButton();
  void CloseButtonClick();
  void GetNormalButtonClick();
  void GetDounleButtonClick();
  void GetButtonClick();
  void OverCloseButtonClick();

  // The fill the bar stands at now, and the marks lit (for tests and pictures).
  float BarValue() const;
  int LitMarks() const { return lit_; }
  bool IsAnimating() const { return bar_.isActive(); }

  void update() override;
  void onDestroy() override;

  static void BuildTemplate(Node& panel);

 private:
  void ShowStart();
  void ShowOver();
  void SetBar(float fill, int lit);
  void SetSteps(int paidBefore);
  void SetOverButtons();
  void StartChallenge();
  void PlayVideoRewards();
  void FilailTap();
  void PlayDoubleRewards();
  void FilailDouble();
  void Pay(int multiple);
  void FlyAndEnd(Node* from);
  void EndView(const char* how);
  void Hide();
  void OpenRateUsIfDue();

  Tween bar_;
  int lit_ = 0;
  bool videoOut_ = false;
  bool ending_ = false;
  TaskHandle end_;
};

}  // namespace rb
