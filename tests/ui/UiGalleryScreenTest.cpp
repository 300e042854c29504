// Draws the widget gallery through the real OpenGL renderer (SDL's offscreen driver: EGL and
// Mesa, no display), keeps the picture as ui_gallery.png beside the test, and checks what can
// be checked robustly: colours by region at places the widget dump reports.
#include <gtest/gtest.h>

#include "platform/core/Time.h"
#include "platform/scene/SceneFixture.h"
#include "support/OffscreenScreen.h"
#include "ui/UIToggleRoot.h"
#include "ui/UiGallery.h"

namespace rb::test {
namespace {

class UiGalleryScreenTest : public OffscreenScreen<SceneFixture> {
 protected:
  void SetUp() override {
    Time::reset();
    OffscreenScreen::SetUp();
  }
};

TEST_F(UiGalleryScreenTest, RendersEveryWidgetToAPicture) {
  BuildUiGallery(*entry);
  frames(30);
  ASSERT_NO_FATAL_FAILURE(shoot("ui_gallery.png", 10000));

  // The dark ground at a corner.
  Rgb corner = at(3, 3);
  EXPECT_LT(corner.r + corner.g + corner.b, 120);
  // The main theme's rose button, sampled beside its label.
  Rect play = rectOf("Buttons/PlayButton");
  Rgb rose = at(play.x + play.w * 0.1f, play.center().y);
  EXPECT_GT(rose.r, 180);
  EXPECT_LT(rose.g, 140);
  // The disabled button is duller than an enabled one of the same style.
  Rect locked = rectOf("Buttons/LockedButton");
  Rgb dull = at(locked.x + locked.w * 0.1f, locked.center().y);
  EXPECT_LT(dull.r, rose.r - 40);
  // The pressed button draws smaller than its 300 × 100 siblings.
  EXPECT_LT(rectOf("Buttons/PressedButton").w, rectOf("Buttons/RetryButton").w - 5);
  // Icons and texts really draw: gold in the coin glyph, white in the title.
  auto gold = [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 120; };
  auto white = [](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; };
  EXPECT_GT(count(rectOf("Header/Gold/Icon"), gold), 40);
  EXPECT_GT(count(rectOf("Header/Title"), white), 200);
  // The selected toggle carries the accent; the other does not.
  Rect normal = rectOf("ModeToggles/Toggle0"), endless = rectOf("ModeToggles/Toggle1");
  auto rosy = [](Rgb c) { return c.r > 150 && c.g < 120; };
  EXPECT_GT(count(normal, rosy), count(endless, rosy) + 500);
}

TEST_F(UiGalleryScreenTest, TheListsPageDrawsItsRowsAndTheChosenCardToAPicture) {
  BuildUiGallery(*entry);
  frames(2);
  entry->find("UiGallery/GalleryPages")->getComponent<UIToggleRoot>()->SelectToggle(1);
  frames(30);
  ASSERT_NO_FATAL_FAILURE(shoot("ui_gallery_lists.png", 10000));
  // The first song row's card and its white title draw inside the list; gold stars on row 1.
  Rect title = rectOf("Songs/Content/[Row] /Card/Title");
  auto white = [](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; };
  EXPECT_GT(count(title, white), 60);
  auto gold = [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 120; };
  EXPECT_GT(count(rectOf("Songs/Content/[Row] /Card/Stars/Star0"), gold), 40);
  // The chosen role card (the middle one) carries the accent outline, its neighbour does not.
  auto rosy = [](Rgb c) { return c.r > 150 && c.g < 120; };
  EXPECT_GT(count(rectOf("RoleCarousel/Content/Role0/Card"), rosy),
            count(rectOf("RoleCarousel/Content/Role1/Card"), rosy) + 100);
}

}  // namespace
}  // namespace rb::test
