// The overlay shown while a level is played: the progress and score bar with its stars, the
// coin counter, the stop button, the energy marker, the skill bar with its pickup pops, the
// "Miss" banner, the invincibility countdown and the advert loading overlay. Beside drawing it
// keeps what the analytics events read (the energy, the misses, the seconds played) and pauses
// the level when the application loses focus. One panel of the level's UI root.
#pragma once

#include <vector>

#include "ads/AdPorts.h"
#include "level/GameData.h"
#include "level/LevelHud.h"
#include "platform/audio/AudioClip.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scheduler.h"

namespace rb {

class Button;
class GameControllerForRuntime;
class Image;
class ImageShineMaterialAnimation;
class Node;
class ProgressScoreUIPanel;
class StateAnimator;
class Text;
class UIAnimation;

// The screens above the level drive the HUD through this class itself (the panel root's
// GetInternalUIController); the track rules see it as their LevelHud, the advert layer as its
// AdHud.
class InternalUIController : public Behaviour, public LevelHud, public AdHud {
 public:
  // Registers the HUD's panel template (and the skill pickup flight's) with the UI root.
  static void RegisterTemplate();
  // Builds the HUD into `panel` (the template's build step).
  static void BuildTemplate(Node& panel);

  // ---- state the rules read
  GameControllerForRuntime* gameControllerForRuntime = nullptr;
  int energy = 1;
  bool isEnergy = false;
  int duration = 0;
  float timeNumber = 0;
  bool isStop = true;
  int missTimes = 0;
  int missDouble = 0;
  bool isStay = false;
  bool isInsertScreen = false;
  bool isInvincible = false;
  float numberInvincibleTime = 0;
  bool isSkillType = false;
  int themeType = 1;
  int comboValue = 0, valueNumber = 0, getGold = 0;
  bool isHappyTime = false;
  // The death sound, made when the HUD is built; played at the sound setting's volume (0
  // with sound off) over the level's music source.
  AudioClipPtr deathSound;

  // ---- parts of the template
  ProgressScoreUIPanel* progressScoreUIPanel = nullptr;
  Node* goMiss = nullptr;
  StateAnimator* missAnimator = nullptr;
  Node* goCoins = nullptr;
  Text* coinsText = nullptr;
  Button* stopButton = nullptr;
  Node* goHp = nullptr;  // the energy marker container
  Text* hpText = nullptr;
  Node* goSkill = nullptr;
  Image* skillFill = nullptr;
  // Glints across the fill while the bar is full.
  ImageShineMaterialAnimation* skillShine = nullptr;
  Node* goSkillFull = nullptr;
  StateAnimator* skillAnimator = nullptr;
  Node* goSkillItemParent = nullptr;
  std::vector<Node*> goSkillPool;
  Node* goInvincible = nullptr;
  Text* invincibleText = nullptr;
  // The resume's 3-2-1, over the track.
  Node* goCountIn = nullptr;
  Text* countInText = nullptr;

  // ---- the level controller's calls
  void Init(GameControllerForRuntime* controller);
  void Show();
  void Hide();
  void SkillUiUpdate(float value);
  void HPInit(int number, bool isAddHp);
  void SetScoresUI(int score, bool isStart) override;
  void SetStarUI(float progress);
  void InitEndlessMode(int number);
  void SetCoinsNumber(int value) override;
  void SetPlayerHPUI(int number, int hp, int type) override;
  void StopButtonHide(bool isShow) override;
  void ShowInvincibleTime(float time) override;
  // Shows the count-in's number (0: hides it); each new number pops in.
  void ShowCountIn(int number);
  void CreateSkillEffect(Vec3 position) override;
  int Energy() const override { return energy; }
  int Duration() const override { return duration; }

  // ---- the home screen's calls
  void InternalUIStartAnimator();
  void InternalUIStartAnimatorStart();
  void InternalUIStartAnimatorDeath(const GameData& gameData, bool isShow);
  void StartShowHide(bool isShow);
  // The skill flight has arrived: a pop on the skill bar.
  void SkillAnimator();
  // The UI root's advert overlay (LoadUI) in front, or away.
  void ShowHideLoad(bool isShow) override;
  void SetInsertScreen(bool isInsertScreen) override;
  void ShutBG();
  void StopButtonClick();
  // The application gained (true) or lost (false) focus.
  void OnApplicationFocus(bool focus);

  // The fill the skill bar takes when the next pickup's flight lands: one step per pickup
  // of the track, full with the last one.
  float NextSkillValue() const;
  // The death sound: a short falling tone over a low thud.
  static AudioClipPtr MakeDeathSound();

  // Stars for `progress`: 0 to 3 by the thresholds, plus 3 for each completed endless loop.
  int ProgressStarShow(float progress) const;
  // What the coin counter shows.
  int ShownCoins() const { return coinsShown_; }

  InternalUIController() { wantUpdate(); }
  void awake() override;
  void update() override;

 private:
  void SendMiss(int type);
  void WriteCoins(int v);
  void StepSkillShine();
  float skillValue_ = 0;  // what the skill bar was last set to
  float shineClock_ = 0;
  int coinsShown_ = 0;
  int countInShown_ = 0;
  UIAnimation* countInPop_ = nullptr;
  float coinsFrom_ = 0, coinsTo_ = 0, coinsElapsed_ = 0;
  bool coinsCounting_ = false;
};

}  // namespace rb
