// The panel root of a level scene: it owns every screen ("panel"), creates each one the first
// time some code asks for it from an index-addressed list of panel templates, and parents it
// under one of three layer containers, drawn in the order Normal < Permanent < Notification.
//
// A template is a function that builds a panel's node tree in code. Screens register theirs
// at their fixed index (RegisterPanelTemplate) before a root is made; every root made later
// copies the registry, the way a root template would carry its list. A new panel is attached
// inactive: it stays hidden (and its behaviours asleep) until its own Show/Init activates it.
//
// The getters are templates whose default type argument names the panel's class, so this
// module needs no screen headers: a caller that includes the screen's header writes
// `InternalUIRootUIPanel::Instance->GetDeathUIPanel()->Show(...)`.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Instance.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"

namespace rb {

class Camera;
class Canvas;
class GameControllerForRuntime;
class InternalUIController;
class InternalStartPlayUIPanel;
class LoadUI;
class SkillEffectAnimator;
class DeathUIPanel;
class SettlementUIPanel;
class SoundWaveUI;
class StopUIPanel;
class SetUIPanel;
class NewMusicListUIPanel;
class NewSkinUIPanel;
class DailyRewardUIPanel;
class LoginRewardUIPanel;
class LevelProgressRewardUIPanel;
class PushUIPanel;
class ChallengeLevelUIPanel;
class RateUsUIPanel;
class NewRoleUIPanel;
class NewRoleOnTrialUIPanel;
class MonopolyUIPanel;
class TokensUIPanel;
class GoldUIPanel;
class PlayDiceUIPanel;

class InternalUIRootUIPanel : public Behaviour, public InstanceSlot<InternalUIRootUIPanel> {
 public:
  enum class UIPanelType { Null = 0, Normal = 1, Permanent = 2, Notification = 3 };

  static constexpr int kTemplateCount = 25;
  // Fixed template indices.
  enum PanelIndex {
    kInternalUIController = 0,
    kInternalStartUIPanel = 1,
    kLoadUI = 2,
    kSkillEffectAnimator = 4,
    kDeathUIPanel = 5,
    kSettlementUIPanel = 6,
    kSoundWaveUI = 7,
    kStopUIPanel = 8,
    kSetUIPanel = 10,
    kNewMusicListUIPanel = 11,
    kNewSkinUIPanel = 12,
    kDailyRewardUIPanel = 13,
    kLoginRewardUIPanel = 14,
    kLevelProgressRewardUIPanel = 15,
    kPushUIPanel = 16,
    kChallengeLevelUIPanel = 17,
    kRateUsUIPanel = 18,
    kNewRoleUIPanel = 19,
    kNewRoleOnTrialUIPanel = 20,
    kMonopolyUIPanel = 21,
    kTokensUIPanel = 22,
    kGoldUIPanel = 23,
    kPlayDiceUIPanel = 24,
  };

  struct PanelTemplate {
    std::string name;                        // the panel node's name
    std::function<void(Node& panel)> build;  // adds the panel's components and children
    // Run by Init right after the panel is created (the currency bar's own Init).
    std::function<void(Node& panel)> onRootInit;
    explicit operator bool() const { return static_cast<bool>(build); }
  };

  // ---- the process-wide template registry
  static void RegisterPanelTemplate(int index, PanelTemplate t);
  static const PanelTemplate* RegisteredTemplate(int index);
  static void ClearPanelTemplates();

  // Builds the root under `parent` (the scene's UI canvas, or a node below it): a full-stretch
  // node "Internal_UIRoot" with the three layer containers and this component, whose template
  // list is a copy of the registry.
  static InternalUIRootUIPanel* Create(Node* parent);

  // ---- state
  std::vector<PanelTemplate> templates;
  Canvas* UICanvas = nullptr;
  // The first camera under the canvas (found by Init); GetPosition falls back to the main
  // camera when there is none.
  Camera* UICamera = nullptr;
  GameControllerForRuntime* gameControllerForRuntime = nullptr;
  Node* normalUIPanelParent = nullptr;
  Node* permanentUIPanelParent = nullptr;
  Node* notificationUIPanelParent = nullptr;

  // Stores the controller, stretches the root over its parent, finds the canvas and creates
  // the currency bar (so it exists before any other panel).
  void Init(GameControllerForRuntime* controller);

  // The panel node at `index`, created on first request under the container of `layer`;
  // nullptr (with a logged configuration error) when no template exists for the index.
  Node* GetPanelNode(int index, UIPanelType layer);
  // The panel's component T, or nullptr when the template does not carry one.
  template <typename T>
  T* GetPanel(int index, UIPanelType layer) {
    Node* n = GetPanelNode(index, layer);
    return n ? n->getComponent<T>() : nullptr;
  }
  // True once the panel at `index` has been created.
  bool HasPanel(int index) const;

  template <typename T = InternalUIController>
  T* GetInternalUIController() {
    return GetPanel<T>(kInternalUIController, UIPanelType::Normal);
  }
  template <typename T = InternalStartPlayUIPanel>
  T* GetInternalStartUIPanel() {
    return GetPanel<T>(kInternalStartUIPanel, UIPanelType::Normal);
  }
  template <typename T = LoadUI>
  T* GetloadUI() {
    return GetPanel<T>(kLoadUI, UIPanelType::Notification);
  }
  template <typename T = SkillEffectAnimator>
  T* GetSkillEffectAnimator() {
    return GetPanel<T>(kSkillEffectAnimator, UIPanelType::Normal);
  }
  template <typename T = DeathUIPanel>
  T* GetDeathUIPanel() {
    return GetPanel<T>(kDeathUIPanel, UIPanelType::Normal);
  }
  template <typename T = SettlementUIPanel>
  T* GetSettlementUIPanel() {
    return GetPanel<T>(kSettlementUIPanel, UIPanelType::Normal);
  }
  // Not parented under any container: it is moved far from everything the cameras show.
  template <typename T = SoundWaveUI>
  T* GetSoundWaveUI() {
    Node* n = soundWaveNode();
    return n ? n->getComponent<T>() : nullptr;
  }
  template <typename T = StopUIPanel>
  T* GetStopUIPanel() {
    return GetPanel<T>(kStopUIPanel, UIPanelType::Normal);
  }
  template <typename T = SetUIPanel>
  T* GetSetUIPanel() {
    return GetPanel<T>(kSetUIPanel, UIPanelType::Notification);
  }
  template <typename T = NewMusicListUIPanel>
  T* GetNewMusicListUIPanel() {
    return GetPanel<T>(kNewMusicListUIPanel, UIPanelType::Normal);
  }
  template <typename T = NewSkinUIPanel>
  T* GetNewSkinUIPanel() {
    return GetPanel<T>(kNewSkinUIPanel, UIPanelType::Normal);
  }
  template <typename T = DailyRewardUIPanel>
  T* GetDailyRewardUIPanel() {
    return GetPanel<T>(kDailyRewardUIPanel, UIPanelType::Normal);
  }
  template <typename T = LoginRewardUIPanel>
  T* GetLoginRewardUIPanel() {
    return GetPanel<T>(kLoginRewardUIPanel, UIPanelType::Normal);
  }
  template <typename T = LevelProgressRewardUIPanel>
  T* GetLevelProgressRewardUIPanel() {
    return GetPanel<T>(kLevelProgressRewardUIPanel, UIPanelType::Normal);
  }
  template <typename T = PushUIPanel>
  T* GetPushUIPanel() {
    return GetPanel<T>(kPushUIPanel, UIPanelType::Notification);
  }
  template <typename T = ChallengeLevelUIPanel>
  T* GetChallengeLevelUIPanel() {
    return GetPanel<T>(kChallengeLevelUIPanel, UIPanelType::Normal);
  }
  template <typename T = RateUsUIPanel>
  T* GetRateUsUIPanel() {
    return GetPanel<T>(kRateUsUIPanel, UIPanelType::Notification);
  }
  template <typename T = NewRoleUIPanel>
  T* GetNewRoleUIPanel() {
    return GetPanel<T>(kNewRoleUIPanel, UIPanelType::Normal);
  }
  template <typename T = NewRoleOnTrialUIPanel>
  T* GetNewRoleOnTrialUIPanel() {
    return GetPanel<T>(kNewRoleOnTrialUIPanel, UIPanelType::Normal);
  }
  template <typename T = MonopolyUIPanel>
  T* GetMonopolyUIPanel() {
    return GetPanel<T>(kMonopolyUIPanel, UIPanelType::Normal);
  }
  template <typename T = TokensUIPanel>
  T* GetTokensUIPanel() {
    return GetPanel<T>(kTokensUIPanel, UIPanelType::Permanent);
  }
  template <typename T = GoldUIPanel>
  T* GetGoldUIPanel() {
    return GetPanel<T>(kGoldUIPanel, UIPanelType::Notification);
  }
  template <typename T = PlayDiceUIPanel>
  T* GetPlayDiceUIPanel() {
    return GetPanel<T>(kPlayDiceUIPanel, UIPanelType::Normal);
  }

  // The screen on top: the last active panel of the Notification layer, else of the Normal
  // layer (the currency bar of the Permanent layer is drawn over screens but is none); none
  // while no screen is open. Keys and the keyboard focus belong to it (FocusScope).
  const Node* TopScreen() const;

  // True when none of the death, pause, home and settlement panels is active in the hierarchy
  // (despite the name: no blocking screen is up). Creates those panels when missing.
  bool GetAllInternalUIPanelIsShow();

  // Moves `go` under the container of `type` (Null keeps its parent) and makes it fill its
  // parent exactly at unit scale.
  void ResetRectTransform(Node* go, UIPanelType type);
  // A world point in the canvas's local space (canvas pixels from its bottom-left corner);
  // (0, 0) when there is no camera or canvas to convert with. Points behind the camera or off
  // the canvas still give a point.
  Vec2 GetPosition(Vec3 vec) const;

  Node* container(UIPanelType type) const;

  InternalUIRootUIPanel();
  void awake() override;
  void onDestroy() override;

 private:
  Node* instantiate(int index, Node* parent);
  Node* soundWaveNode();
  std::array<Ref<Node>, kTemplateCount> panels_{};
  std::array<bool, kTemplateCount> reported_{};
};

}  // namespace rb
