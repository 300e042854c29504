// The full-screen loading screen of the entry scene: start-up, level and song loads, and the
// wait for the app-open advert. It shows a bar that never moves back, a failure card that says
// what failed and offers what can mend it (a retry for a broken download, the way home with
// another song, or quitting when no song is left), and reports how long each load was on
// screen.
#pragma once

#include <functional>
#include <string>

#include "level/LevelPorts.h"
#include "platform/core/Instance.h"
#include "platform/scene/Component.h"

namespace rb {

class Button;
class Image;
class Node;
class Scene;
class Text;

class LoadingUIPanel : public Behaviour, public InstanceSlot<LoadingUIPanel> {
 public:
  // Builds the screen on its own top-most canvas of `scene` (the entry scene), hidden.
  static LoadingUIPanel* Create(Scene& scene);

  Image* fillImage = nullptr;
  Text* progressText = nullptr;
  Node* failNode = nullptr;
  Text* failTitle = nullptr;
  Text* failMessage = nullptr;
  Button* retryButton = nullptr;
  Button* homeButton = nullptr;
  Button* quitButton = nullptr;
  Node* progressNode = nullptr;
  Node* initNode = nullptr;
  Node* goNormal = nullptr;
  Node* goTips = nullptr;
  Text* tipsText = nullptr;

  bool isFirstLoading = true;
  float cache = 0;
  bool IsInitLoading = false;
  std::function<void()> failClickEvent;  // the retry
  std::function<void()> homeClickEvent;  // the way out with another song
  double startTime = 0, endTime = 0;
  int loadingNumber = 0;
  double startWaitingTime = 0, endWaitingTime = 0;

  void awake() override { claimInstance(); }
  void onDestroy() override { releaseInstance(); }

  void ShowInit();
  void HideInit();
  void Show(bool isFirst);
  void Hide(bool isInitGame, bool hidebannder);
  void Progress(float p);
  // The failure card for `failure`: Retry runs `onFailed` and Home runs `onHome`; each button
  // is there only with its action, and Quit only when there is neither.
  void ShowFailed(const SongLoadFailure& failure, std::function<void()> onFailed, std::function<void()> onHome);
  void FailClick();
  void HomeClick();
  void QuitClick();
  // What the card says about `failure`, in the player's words.
  static std::string FailureTitle(const SongLoadFailure& failure);
  static std::string FailureMessage(const SongLoadFailure& failure);
  void StartWaiting();
  void Waiting(bool isHide);

  bool isShown() const;
  // The percentage the bar shows for `p`: rounded up, so anything past one half reads 51 %.
  static int Percent(float p);

 private:
  Node* screen_ = nullptr;
  int tipIndex_ = 0;
};
}  // namespace rb
