// Space, Enter and a game controller's south button play a level through the SDL input backend:
// the events go into SDL's own queue, are pumped, and the level sees what a keyboard player's
// frame holds.
#include <SDL.h>

#include <cstdlib>

#include "SessionFixture.h"
#include "level/Tile.h"
#include "platform/core/Input.h"
#include "platform/input/SdlInput.h"

namespace rb::test {
namespace {

class TapKeysTest : public SessionFixture {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SessionFixture::SetUp();
    Input::reset();
    Screen::set(540, 960);
    input = std::make_unique<SdlInput>();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    input.reset();
    Input::reset();
    SessionFixture::TearDown();
  }
  // One frame as the app runs it: SDL's queue pumped, then the engine and the mixer.
  void Frame() {
    input->pump();
    frames(1);
  }
  std::unique_ptr<SdlInput> input;
};

TEST_F(TapKeysTest, EachKeyOrButtonPressIsOneTap) {
  const std::pair<const char*, ScriptControl> controls[] = {{"space", ScriptControl::keyboard(Key::Space)},
                                                            {"enter", ScriptControl::keyboard(Key::Enter)},
                                                            {"south", ScriptControl::gamepad(PadButton::South)}};
  for (const auto& [name, control] : controls) {
    SCOPED_TRACE(name);
    // Three dots a second apart; the runner has to hop onto each one.
    LoadTrack({{1000, 1}, {2000, 1}, {3000, 1}, {4000, 100}});
    const std::vector<Tile*> dots = ctrl->allTileCopy;
    ASSERT_EQ(dots.size(), 3u);
    ctrl->StartRun();
    for (Tile* dot : dots) {
      // A thirtieth of a second early: well inside the dot's window.
      while (ctrl->Playing && ctrl->GetRailwayPosition().z < dot->CentreZ() - ctrl->Speed / 30) Frame();
      ASSERT_TRUE(SdlInput::push(control, true));
      Frame();
      ASSERT_TRUE(SdlInput::push(control, false));
      Frame();
      EXPECT_TRUE(dot->isDisable) << "the press hit its dot";
    }
    for (int i = 0; i < 60 * 4 && ctrl->outcome == "running"; ++i) Frame();
    EXPECT_TRUE(ctrl->deaths.empty()) << "first death type " << (ctrl->deaths.empty() ? 0 : ctrl->deaths[0].type);
    EXPECT_EQ(ctrl->outcome, "finished");
    EXPECT_EQ(ctrl->currentGameData.Score, 6) << "three perfect hits in a row: 1 + 2 + 3";
    ctrl->ResetLevel();
  }
}

}  // namespace
}  // namespace rb::test
