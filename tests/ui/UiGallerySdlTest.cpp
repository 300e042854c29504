// The gallery's scratch card played with the keyboard through the real SDL input backend:
// holding Space sweeps it open in about the time a player expects, and a paid card comes back
// covered.
#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "UiFixture.h"
#include "platform/input/SdlInput.h"
#include "platform/scene/ScratchSurface.h"
#include "ui/UiGallery.h"

namespace rb::test {
namespace {

class UiGallerySdlTest : public SceneFixture {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Time::reset();
    Input::reset();
    Screen::set(540, 960);
    SceneFixture::SetUp();
    input = std::make_unique<SdlInput>();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    input.reset();
    SceneFixture::TearDown();
    Input::reset();
    Time::reset();
  }
  void key(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = SDLK_SPACE;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // Frames of 1/60 s, each pumping SDL first as the program does.
  void run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) {
      input->pump();
      frames();
    }
  }
  std::unique_ptr<SdlInput> input;
};

TEST_F(UiGallerySdlTest, HoldingSpaceSweepsTheScratchCardOpen) {
  BuildUiGallery(*entry);
  frames();
  Node* n = entry->find("UiGallery/KitPage/Scratch/ScratchCard");
  ASSERT_NE(n, nullptr);
  auto* card = n->getComponent<ScratchSurface>();
  ASSERT_NE(card, nullptr);
  int paid = 0;
  Connection paying = card->onRevealed.add([&] { ++paid; });

  key(SDL_KEYDOWN);
  run(1.3f);
  EXPECT_GT(card->erasedFraction(), 0.2f) << "held: the sweep rubs";
  EXPECT_EQ(paid, 0);
  key(SDL_KEYUP);
  run(0.5f);
  const float let = card->erasedFraction();
  EXPECT_LT(let, 0.6f);
  key(SDL_KEYDOWN);
  run(0.7f);
  EXPECT_EQ(paid, 1) << "about 1.75 s of holding in all pays";
  EXPECT_GT(card->erasedFraction(), let) << "let go, the sweep waited";
  key(SDL_KEYUP);
  run(2.5f);
  EXPECT_FLOAT_EQ(card->erasedFraction(), 0.f) << "a paid card comes back covered";
}

}  // namespace
}  // namespace rb::test
