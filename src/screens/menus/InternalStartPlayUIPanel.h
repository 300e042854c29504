// The home screen: it stands over a freshly loaded level before the run starts and shows the
// song (name, artist, best score, difficulty, stars of both modes), the player's level, the
// normal/endless switch and the menu buttons; its play control starts the run. After a granted
// revive it comes back in a reduced resurrection form whose play control resumes the run once
// the HUD has cleared its dim background (ShutBG). It also runs the trial role's countdown,
// offers one extra health and the activity song for a video, flies red-point badges to their
// buttons, and loads song icons for other screens.
//
// In its normal form it also decides what opens by itself on each showing (the card reward of
// every fifth level, the login reward, a push offer or the challenge, one after another and
// never over another screen), draws the five-step level strip that leads to the card reward,
// and offers the board or the dice event with the countdown of the event's current week.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/datatable_level.h"
#include "level/GameData.h"
#include "platform/assets/AssetCatalogue.h"
#include "platform/core/Clock.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scheduler.h"
#include "platform/tween/Tween.h"

namespace rb {

class Button;
class Image;
class Node;
class Text;
class UIToggleRoot;
class UIAnimation;
enum class RewardADScene;
enum class BoardKind;
namespace kit {
class Tips;
}

class InternalStartPlayUIPanel : public Behaviour {
 public:
  static constexpr float kPlayDelay = 0.5f;
  static constexpr float kRedPointFlight = 1.5f;

  // ---- state
  datatable_level musicInfoItem;
  std::string musicName, artMusicName, musicPath;
  bool isResurrection = false;
  GameData gameData;
  bool isInput = false;
  bool isGuide = false;
  float delay = kPlayDelay;
  bool isReport = false;
  bool isStartTimer = false;
  int trialNumber = 0;
  float sumtime = 0;
  const datatable_level* activitesMusic = nullptr;
  std::string imageName;
  std::map<std::string, AssetHandle<std::shared_ptr<Sprite>>> allIconHandler;

  // ---- event buttons and their countdowns
  static constexpr float kCountdownRefresh = 5.f;  // seconds of frame time between two refreshes
  bool isMonopoly = false;
  LocalDateTime dateTimeMonopoly;
  float timerNumber = 0;
  bool isPlayDice = false;
  LocalDateTime dateTimePlayDice;
  float timerPlayDiceNumber = 0;

  // ---- scene references (built by BuildTemplate)
  Text* musicNameText = nullptr;
  Text* musicArtNameText = nullptr;
  Text* maxText = nullptr;
  Text* lvText = nullptr;
  Image* bgImage = nullptr;
  std::vector<Node*> allNormalStar;
  std::vector<Node*> allEndlessList;  // 3 tiers
  std::vector<Node*> allEndlessStar;  // 9 stars, three per tier
  Text* scoreText = nullptr;
  Node* goScoreText = nullptr;
  Node* goDifficultyNormal = nullptr;
  Node* goDifficultyHard = nullptr;
  Node* goDifficultyExpert = nullptr;

  Button* playButton = nullptr;
  Button* musicButton = nullptr;
  Button* shopButton = nullptr;
  Button* setButton = nullptr;
  Button* loginRewardButton = nullptr;
  Button* challengeLevelButton = nullptr;
  Button* activitesButton = nullptr;
  Button* monopolyButton = nullptr;
  Button* playDiceButton = nullptr;
  Button* guideButton = nullptr;
  Button* goTrialRoleButton = nullptr;
  Button* playVideoButton = nullptr;
  Button* goAdButton = nullptr;
  Button* goAdReturnButton = nullptr;

  Node* goStart = nullptr;
  Node* goBG = nullptr;
  Node* goAnimator = nullptr;
  Node* goLevelProgress = nullptr;
  Node* goPattern = nullptr;
  UIToggleRoot* patternUIToggleRoot = nullptr;
  Node* goGuide = nullptr;
  Node* goAd = nullptr;
  kit::Tips* goTap = nullptr;
  kit::Tips* goNewTap = nullptr;
  kit::Tips* goActivitesTips = nullptr;

  Node* goShopRedPoint = nullptr;
  Node* goMusicRedPoint = nullptr;
  Node* goTrialRole = nullptr;
  Text* goTrialRoleText = nullptr;
  Image* activitesMusicHead = nullptr;
  Text* activitesMusicName = nullptr;

  Node* musicCD = nullptr;
  Node* roleCD = nullptr;
  Node* stratAnimator = nullptr;
  Node* endMuaicAnimator = nullptr;
  Node* endRoleAnimator = nullptr;
  Node* loveTransform = nullptr;
  UIAnimation* entry = nullptr;

  // The level strip and the event buttons' countdowns.
  std::array<Text*, 5> levelText{};
  Image* progressImage = nullptr;
  Text* monopolyText = nullptr;
  Text* playDiceText = nullptr;

  InternalStartPlayUIPanel() { wantUpdate(); }

  // ---- interface
  void Init(const datatable_level& musicInfoItem, bool isResurrection);
  void InitDeath(const datatable_level& musicInfoItem, const GameData& gameData, bool isResurrection);
  void Show();
  void Hide();
  void PlayButtonClick();
  void ShowUI();
  void HideUI();
  void HideRedPoint(int type);
  void MusicAnimator();
  void RoleAnimator();
  void LoginRoleAnimator(Vec2 vec);
  void UpdateTime();
  void SetUpdateRoleTrialTime(int second);
  std::string GetTrialRoleText() const;
  // "00:MM:SS" for a number of seconds, each part written "0{0}" when it is 9 or less.
  static std::string TrialText(int second);
  void IconImage(const std::string& name, Image* image);
  void ReleaseLoadIcon(const std::string& name);
  void ShutBG();
  void ShowAddHpTips();
  void HideAddHpTips();
  void PlayVideoButtonHide();
  // The heart beside the extra-health offer, in canvas pixels.
  Vec2 GetStartLovePos() const;
  // Every song row redraws its preview state (a row calls it when it starts a preview).
  void DataItemUpDate();
  // "AdUnlockLevel1" offer shown, once per showing.
  void Ads_Show();

  // ---- what opens by itself, the strip and the event buttons
  // The five level numbers of the player's group of five and the strip's fill.
  struct LevelStrip {
    std::array<int, 5> slots{};
    float fill = 0;
  };
  static LevelStrip StripFor(int playLevelNumber);
  // Draws the strip; the card reward opens when its level has not been rewarded yet, else the
  // chain below runs (both wait until nothing else is over the home screen).
  void LevelProgress();
  void IsAutomaticShow();
  // Gives the chain its turn again on this showing (a screen over the home screen closed), in
  // the normal form only and once nothing else is open.
  void ResumeAutomaticShow();
  void LoginRewardShow();
  // A push offer or the challenge, by turns; also where the login reward's claim leads.
  void PushOrChallengeLevelShow();
  enum class PushOrChallenge { None, Challenge, Push };
  static PushOrChallenge ChoosePushOrChallenge(int pushChallengeLevelNumber, int challengeNumber, int pushNumber,
                                               int challengeStars);
  void MonopolyOrPlayDice();
  // A board screen closed: its button is drawn again (hidden once the board is finished).
  void BoardClosed();
  void Monopoly();
  void PlayDice();
  void TimerMonopo();
  void TimerPlayDice();
  // The countdown's text for `minutesLeft` of the event's 14 days; "" once it is over.
  static std::string CountdownText(int minutesLeft);
  // Something decided on this showing still waits to open (tests).
  bool IsAutomaticPending() const { return pending_ != Pending::None; }

  // ---- handlers
  void GoGuideClick();
  void PlayVideoButtonClick();
  void GoAdButtonClick();
  void PlayVideoRewards();
  void SetButtonClick();
  void ActivitesButtonClick();
  void PlayVideoActivitesRewards();
  void PatternSelect(int index);
  void ShowActivitesMusic();

  // Star displays.
  void ShowNormalStars(int value);
  void ShowEndlessStars(int value);
  void ShowEndlessScore(int value);

  static void BuildTemplate(Node& panel);

  void update() override;
  void onDestroy() override;

 private:
  void EndTrial();
  // A rewarded video for the shown song, reported as `adsType`: `rewarded` runs once it is
  // watched, `failTip` replays when it fails or no advert front runs.
  void PlayRewardedVideo(const char* adsType, RewardADScene scene, void (InternalStartPlayUIPanel::*rewarded)(),
                         kit::Tips* failTip);
  void Fly(Node* cd, Vec3 from, Node* to, std::function<void()> landed);
  void ShowOrHide(Button* b, bool show);
  // The automatic screens open only over the home screen alone, with no level running, no
  // loading screen or advert up and no guide showing.
  bool CanOpenByItself() const;
  void RunPending();
  // The event routine shared by the board and the dice game.
  void EventButton(BoardKind kind);
  void EventCountdown(BoardKind kind);
  // The event button by the roles panel's close rule.
  bool EventButtonStillOffered(BoardKind kind) const;

  enum class Pending { None, CardReward, Automatic };
  Pending pending_ = Pending::None;
  std::array<Image*, 5> levelDisc_{};

  Tween musicFlight_, roleFlight_;
  TaskHandle trialResume_;
};

}  // namespace rb
