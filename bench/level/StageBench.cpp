// One frame of the level's scene parts: the railway's step, the runner's roll and mirror
// placement, the lane curve's hop tweens, the camera rig's framings, the scenery row and the
// trigger sweep, with a tap every half second.
#include <benchmark/benchmark.h>

#include <memory>

#include "level/Ball.h"
#include "level/BaseGameController.h"
#include "level/LevelStage.h"
#include "level/Railway.h"
#include "platform/scene/Engine.h"

namespace rb {
namespace {

class BenchSession : public BaseGameController {};

void BM_StageFrame(benchmark::State& state) {
  auto engine = std::make_unique<Engine>();
  Scene* scene = engine->scenes().loadEntryScene("Entry");
  auto* session = scene->createNode("Controller")->addComponent<BenchSession>();
  session->Speed = 17;
  LevelStage stage;
  stage.Build(scene->root(), LevelSceneTuning{}, LevelLook::ForScene("LevelNeon"), 3000, nullptr);
  stage.InitRailway(session->Speed);
  stage.BuildRunner(RunnerLook{}, session);
  session->Invincible = true;  // taps with no dot only bounce
  stage.StartRun();
  int frame = 0;
  for (auto _ : state) {
    engine->step(1.f / 60);
    if (++frame % 30 == 0) stage.ButtonDown();
    stage.railway->UpdateRailway();
    stage.ball->UpdateRole();
  }
}
BENCHMARK(BM_StageFrame);

}  // namespace
}  // namespace rb
