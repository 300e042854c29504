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
#include "platform/core/Json.h"
#include "platform/scene/Component.h"

namespace rb {

class Node;
class Scene;
class SettingsStore;

class GameManager : public Behaviour, public InstanceSlot<GameManager> {
 public:
  // Builds a level scene by name (the session controller, the track and the HUD) with the
  // content's scene values (the "level" object of the tuning).
  using LevelSceneBuilder = std::function<void(Scene& scene, const Json& sceneValues)>;

  // The day keys live in `store` (the profile's store); `buildLevelScene` makes each level
  // scene the first time it is visited.
  GameManager(SettingsStore& store, LevelSceneBuilder buildLevelScene)
      : store_(&store), buildLevelScene_(std::move(buildLevelScene)) {}

  std::string menuSceneName = "Menu";
  // The camera of the entry scene, destroyed once the first level scene is up.
  Node* cameraWeDontUse = nullptr;

  bool isStart = false;
  int loginTime = 0;
  bool isDayNew = false;
  bool isDayFirst = false;
  std::optional<bool> dataTableFlag;
  // The content's scene values, read with the tuning; every level scene is built with them.
  Json levelSceneValues;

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

  static constexpr const char* kTuningTable = "tuning";

  // The scene a song plays in: its table row's scene, or "Level" when the row names none.
  static std::string SceneOfSong(const std::string& musicPath);

 private:
  void DestroyPlaceholderCamera();
  SettingsStore* store_;
  LevelSceneBuilder buildLevelScene_;
  std::string tuningText_;
  Connection aaListener_;
};

}  // namespace rb
