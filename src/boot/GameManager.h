// The start-up chain of the entry scene, in its fixed order:
//   Init (loading screen, day keys, ad service, catalogue start) → catalogue ready →
//   tables requested → tables handled (polled once per frame, exactly once) → SDK start →
//   the first level scene.
// It also keeps the day flags that most analytics events carry, and switches level scenes.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Instance.h"
#include "platform/scene/Component.h"

namespace rb {

class Node;
class Scene;
class SettingsStore;

class GameManager : public Behaviour, public InstanceSlot<GameManager> {
 public:
  // The day keys live in `store` (the profile's store).
  explicit GameManager(SettingsStore& store) : store_(&store) {}

  std::string menuSceneName = "Menu";
  // The camera of the entry scene, destroyed once the first level scene is up.
  Node* cameraWeDontUse = nullptr;

  bool isStart = false;
  int loginTime = 0;
  bool isDayNew = false;
  bool isDayFirst = false;
  std::optional<bool> dataTableFlag;

  void awake() override;
  void onDestroy() override;
  void update() override;

  void Init();
  void RefreshDay();
  void InitAA();
  void OnAAInitCompleted();
  void InitDataTables();
  void OnDataTablesInitCompleted();
  void InitSDK();
  void GotoLevel();
  void GotoMenu();

  // Builds a level scene by name (the session controller, the track and the HUD).
  static inline std::function<void(Scene&)> buildLevelScene;
  static constexpr const char* kTuningTable = "tuning";

  // The scene a song plays in: its table row's scene, or "Level" when the row names none.
  static std::string SceneOfSong(const std::string& musicPath);

 private:
  void DestroyPlaceholderCamera();
  SettingsStore* store_;
  std::string tuningText_;
  Connection aaListener_;
};

}  // namespace rb
