// The track of a level: turns the song's beat track into dots, pickables, lines, markers and
// tutorial hints along world +z, keeps the lists the level walks (every dot, the dots still to
// hit, the pickables, what endless mode recycles), and holds the rules of a hit: judgement and
// streak score, the popups, death, the revive limit and the revive with its track repair.
//
// Every object for an event lies at z = Speed * (delayTime * sampleRate + startSample) /
// sampleRate, in single precision in that order, so the railway meets it when the music is at
// the event (the railway starts moving when the lead-in count-down starts).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/datatable_level.h"
#include "level/BaseGameController.h"
#include "level/LevelTuning.h"
#include "platform/assets/BeatTrack.h"
#include "platform/core/Signal.h"
#include "platform/scene/Object.h"
#include "platform/scene/Scheduler.h"

namespace rb {

class BaseElement;
class ComboController;
class DotAutoRoleSwitch;
class DotEndItem;
class DotLine;
class DotLongPress;
class Node;
class Pickable;
class TemplateTypeController;
class Tile;

class BaseDotController : public BaseGameController {
 public:
  ~BaseDotController() override;

  // ---- the layout
  const BeatTrack* playingTrack = nullptr;
  datatable_level musicInfo;
  float gameOverLength = 0;  // z of the end event
  TemplateTypeController* templateType = nullptr;
  std::vector<Tile*> allTile;      // every dot and the end marker, by z
  std::vector<Tile*> allTileCopy;  // the dots still to hit; the first is the next one
  std::vector<Pickable*> allPickable;
  std::vector<DotAutoRoleSwitch*> allDotAutoRoleSwitch;
  Node* goAllDotParent = nullptr;
  std::vector<float> rhythmPointList;  // z values of the long press being collected
  Node* startItem = nullptr;
  DotEndItem* endItem = nullptr;
  std::vector<DotLine*> allLine;  // in creation order; the last one runs to the end marker
  std::vector<Node*> allGoPoolPerfect, allGoPoolGreat, allGoPool;
  std::vector<Node*> allGoGuide;
  // Each judged hit of the run: its grade (1 perfect, 2 great) and how far from the dot's
  // centre it came, in seconds of song (negative: early).
  struct HitTiming {
    int grade = 0;
    float error = 0;
  };
  std::vector<HitTiming> hitTimings;
  using TimingSummary = RunTiming;
  TimingSummary SummariseTiming() const override;
  Vec3 endAnimatorVec{};
  DotLine* deathLine = nullptr;
  ComboController* goMiss = nullptr;
  int guideNumber = 0;
  int levelNumber = 0;  // songs finished with three stars, taken at layout
  bool isDouble = false;
  int numberCount = 0;  // tap hints placed
  int ifiniteCount = 0;
  bool ifiniteMode = false;
  int ResetIndex = 0;
  std::vector<BaseElement*> allPlaced;  // what endless mode recycles, by z
  LevelTuning tuning;
  float distanceX = 1;  // lane offset, from the layout's start x

  // ---- the session's numbers the rules keep
  int SampleRate = 0;
  Vec3 revivePos{};
  int hp = 0;
  int FuHuoCiShuAD = 0;     // revives used in this run
  int doubleHitNumber = 0;  // consecutive perfects
  int leftrightNumber = 0;  // long-press points touched on the current dot
  int typeNumber = 0;       // type of the last death
  float delayTime = 0;      // lead-in seconds left
  bool isDelayPlay = true;
  bool isImplement = true;  // the partner check of the pending dot is still to run

  // Every popup shown (its controller and the state: "Perfect", "Great" or "Miss").
  Signal<ComboController&, const std::string&> onPopup;

  // ---- layout operations
  // Lays the whole track out; startPosX is the left lane (-distanceX).
  void InitEventItem(const std::vector<BeatEvent>& events, float startPosX);
  // Destroys the previous layout.
  void InitData();
  void TileCopy();
  // Endless recycling, once per running frame with the runner's z.
  void UpdateElement(float runnerZ);
  void ResetIfiniteMode(bool on);
  void ResetElement();
  DotLine* CreateLine(Vec3 start, Vec3 end, bool isDeath, int index);
  float EventZ(int startSample) const;

  // ---- the pending dot (per running frame and on a pass)
  // Tells the lane curve the pending dot, runs the partner check and the pass test.
  void CheckPendingDot();
  void TileRemoveAt();

  // ---- judgement, popups, death and revive
  int PerfectSection(float max, float min, Tile* tile, bool isLong);
  void SetCombo(int number, int type, Tile* tile);
  ComboController* GetComboGoPoolPerfect();
  ComboController* GetComboGoPoolGreat();
  void RecoveryGoPoolPerfect(Node* popup);
  void RecoveryGoPoolGreat(Node* popup);
  void OnDeath(int type, int direction);
  bool KeYiFuHuo() const;
  int FuHuoNumber() const { return FuHuoCiShuAD; }
  int Hp() const { return hp; }
  int GetHp() const override { return hp; }
  void SetHp(int value) override { hp = value; }
  int LeftrightNumber() const { return leftrightNumber; }
  bool HasMoreHp() const override { return hp > 1; }
  void Revive() override;
  void ReviveStart() override;
  void ReduceHP() override;
  // A miss (a tap that finds no dot to hit, a dot passed unhit) that the runner's health pays
  // for: nothing while the invincibility after a health loss lasts, one health (ReduceHP) while
  // there is more than one. False when the miss ends the run.
  bool AbsorbMiss();
  // A run begins with at least one health (the add-health reward raises it before the run);
  // the invincibility after a health loss ends with the run it belongs to.
  void ResetHealth();
  // The fail analytics event; the analytics front sends it with FailDeathType().
  virtual void Level_Fail() {}
  // The last death type as analytics reports it (3 or 4 while the partner shows).
  int FailDeathType() const;
  bool IsHpInvincible() const { return hpInvincible_; }
  // The 2-second wait after a death is running.
  bool IsDeathWaiting() const { return deathWait_.active(); }

  // How many times the song's speed the current loop runs (1 + its speedAdd; 1 in normal
  // mode): the railway covers a second of song in 1 / LoopPace() seconds.
  virtual float LoopPace() const { return 1.f; }

  // ---- the profile as the layout and the revive limit see it
  virtual int GetThreeStarNumber() const { return 0; }
  // The current song carries no-cross hints.
  virtual bool IsGuideTapShow() const { return false; }
  // The current song is the tutorial song and has no best score yet.
  virtual bool IsGuideSongUnfinished() const { return false; }

 protected:
  void ReviveData();

 private:
  // Every object of one layout hangs under one node inside goAllDotParent, so clearing a song
  // away frees the whole track at once instead of unlinking thousands of siblings one by one.
  Node* LayoutRoot();
  Node* Place(const std::function<std::unique_ptr<Node>()>& make, Vec3 pos);
  void SetPosition(Node* n, Vec3 pos);
  Tile* CreateDotThrough(float z);
  Tile* CreateDotNotThrough(float z);
  Tile* CreatePartaking(float z);
  Tile* CreateRoleSwitch(float z);
  void CreatePickable(float x, float z);
  void CreateLongPress(std::vector<float>& points);
  Node* CreateStartEnd(float x, float y, float z, int index);
  Node* CreateNoviceGuide(float x, float y, float z, int type);
  template <typename T>
  T* PlaceTile(const std::function<std::unique_ptr<Node>()>& make, float z);
  ComboController* TakePopup(std::vector<Node*>& pool, bool perfect);
  void ClearPopups();
  void ShowPopup(Tile* tile, bool perfect, bool isPoint);
  void ScoreChanged();

  Ref<Node> layoutRoot_;
  TaskHandle deathWait_;
  TaskHandle hpInvincibleTimer_;
  bool hpInvincible_ = false;
};

}  // namespace rb
