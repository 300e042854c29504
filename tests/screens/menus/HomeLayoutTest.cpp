// Where the home screen puts its controls on the canvases of different window shapes, with
// every button wired and every offer up: nothing covers the song card or another control, the
// level HUD's health drawn below the screen stays in view, and a press on the song card plays.
#include <string>
#include <utility>
#include <vector>

#include "MenusFixture.h"
#include "level/InternalUIController.h"
#include "platform/scene/RectTransform.h"
#include "screens/common/ScreenPorts.h"

namespace rb::test {
namespace {

class HomeLayoutTest : public MenusFixture {
 protected:
  void SetUp() override {
    MenusFixture::SetUp();
    levelHud = hud;
    // Every screen a home button opens is plugged (the song list, the roles screen, the login
    // reward and the challenge by the wiring room), so every button shows.
    // A locked activity song for the left column, three songs with three stars for the switch.
    DataCfg::datatable_levels[10001] = songRow(10001, "party");
    profile->InitData();
    for (const char* s : {"song_a", "song_b", "song_c"}) profile->SetMusicStarCrownCount(s, 3);
    profile->SetExternalGuide(1);
  }
  static Rect rectOf(const Node* n) { return n->rectTransform()->canvasRect(); }
  // A button with the caption hung under it.
  static Rect withCaption(const Button* b) {
    Rect r = rectOf(b->node());
    if (const Node* c = b->node()->find("Caption")) {
      const Rect cr = rectOf(c);
      const float x0 = std::min(r.x, cr.x), y0 = std::min(r.y, cr.y);
      r = {x0, y0, std::max(r.xMax(), cr.xMax()) - x0, std::max(r.yMax(), cr.yMax()) - y0};
    }
    return r;
  }
  static bool overlap(const Rect& a, const Rect& b) {
    const Rect i = a.intersect(b);
    return i.w > 0.5f && i.h > 0.5f;
  }
  InternalUIController* levelHud = nullptr;
};

TEST_F(HomeLayoutTest, NothingCoversTheSongCardTheHudsHealthOrAnotherControlOnAnyWindowShape) {
  struct Shape {
    const char* name;
    int w, h;
  };
  const Shape shapes[] = {{"9:16", 1080, 1920}, {"3:4", 1440, 1920}, {"9:19.5", 1080, 2340}, {"1:1", 1920, 1920}};
  for (bool trial : {false, true}) {
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(std::string(shape.name) + (trial ? ", trial running" : ""));
      Screen::set(shape.w, shape.h);
      home()->Init(songA(), false);
      if (trial) home()->SetUpdateRoleTrialTime(61);    // the trial pill takes the roles button's turn
      home()->monopolyButton->node()->setActive(true);  // as the event scheduler offers it
      seconds(0.6f);
      ASSERT_TRUE(home()->goPattern->activeSelf());
      ASSERT_TRUE(home()->activitesButton->node()->activeSelf());
      ASSERT_TRUE(home()->playVideoButton->node()->activeSelf());
      ASSERT_EQ(home()->goTrialRole->activeSelf(), trial);

      std::vector<std::pair<std::string, Rect>> parts = {
          {"SongCard", rectOf(home()->goStart->find("SongCard"))},
          {"Pattern", rectOf(home()->goPattern)},
          {"Lv", rectOf(home()->lvText->node())},
          {"Hint", rectOf(home()->goAnimator)},
          {"CoinsButton", rectOf(tokens()->coinsButton->node())},
          {"HudHealth", rectOf(levelHud->goHp)},
      };
      for (Button* b : {home()->setButton, home()->musicButton, home()->shopButton, home()->loginRewardButton,
                        home()->challengeLevelButton, home()->monopolyButton, home()->activitesButton,
                        home()->playVideoButton, home()->goTrialRoleButton})
        if (b->node()->activeInHierarchy()) parts.emplace_back(b->node()->name(), withCaption(b));
      ASSERT_EQ(parts.size(), 14u);

      const Vec2 canvas = root->UICanvas ? root->UICanvas->canvasSize() : Vec2{};
      ASSERT_GT(canvas.x, 0);
      for (size_t i = 0; i < parts.size(); ++i) {
        const auto& [name, r] = parts[i];
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.xMax() <= canvas.x && r.yMax() <= canvas.y)
            << name << " leaves the screen";
        for (size_t j = i + 1; j < parts.size(); ++j)
          EXPECT_FALSE(overlap(r, parts[j].second)) << name << " overlaps " << parts[j].first;
      }
      // The advert banner takes the bottom 170 px: every control stays above it.
      for (const auto& [name, r] : parts) EXPECT_GE(r.y, 170.f) << name << " sits under the banner";
      home()->Hide();
    }
  }
}

TEST_F(HomeLayoutTest, APressOnTheSongCardPlays) {
  home()->Init(songA(), false);
  seconds(0.6f);
  const Rect card = rectOf(home()->goStart->find("SongCard"));
  const float scale = root->UICanvas->scaleFactor();
  const Vec2 at = card.center() * scale;
  Input::press(at);
  frames(1);
  Input::release(at);
  frames(1);
  EXPECT_EQ(session->count("StartRun"), 1) << "the card says \"Tap anywhere to play\"";
}

}  // namespace
}  // namespace rb::test
