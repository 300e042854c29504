// What a bare Enter does on each menu screen: the choice that costs the player nothing, with
// the real ad service ready to play any video a key might start.
#include <functional>
#include <string>

#include "MenusFixture.h"
#include "ui/Focus.h"

namespace rb::test {
namespace {

class MenuFocusTest : public MenusFixture {
 protected:
  void enter() { pressKey(Key::Enter); }
};

TEST_F(MenuFocusTest, EnterTakesTheChoiceThatCostsNothingOnEveryMenu) {
  // The queued result must be in place before startAds() starts the service. No row may use the
  // video up, so this one load covers the whole table.
  adSdk.rewarded.queued = {true};
  startAds();
  ASSERT_TRUE(adSdk.rewarded.ready) << "a video is ready for any key that would start one";
  struct Case {
    const char* name;
    std::function<void()> open;
    std::function<void()> expect;
  };
  const Case cases[] = {
      {"home plays", [this] { home()->Init(songA(), false); },
       [this] {
         // session->calls is not cleared between rows, so the counts run over the whole test: this
         // one is exact because playing comes first, and the ResetLevel check in the last row also
         // covers the rows before it.
         EXPECT_EQ(session->count("StartRun"), 1);
         EXPECT_FALSE(home()->node()->activeSelf());
       }},
      {"the extra-life offer is turned down",
       [this] {
         home()->Init(songA(), false);
         home()->ShowAddHpTips();
       },
       [this] {
         EXPECT_FALSE(home()->goAd->activeSelf());
         EXPECT_TRUE(home()->node()->activeSelf()) << "the home screen stays";
         EXPECT_EQ(session->hp, 1) << "no video, no extra life";
       }},
      {"the gold offer closes", [this] { gold()->Init(false); },
       [this] {
         EXPECT_FALSE(gold()->node()->activeSelf());
         EXPECT_EQ(profile->GoldAdNumber(), 0) << "no gold video";
       }},
      {"settings are done", [this] { settings()->Show(); },
       [this] {
         EXPECT_FALSE(settings()->node()->activeSelf());
         EXPECT_EQ(profile->SetVoice(), 0) << "no switch flipped";
       }},
      {"the pause resumes", [this] { stop()->Show(GameData{}, false); },
       [this] { EXPECT_EQ(session->calls.back(), "Unpause"); }},
      {"leaving is not confirmed",
       [this] {
         stop()->Show(GameData{}, false);
         stop()->QuitButtonCilck();
       },
       [this] {
         EXPECT_TRUE(stop()->goStopWindow->activeSelf());
         EXPECT_EQ(session->count("ResetLevel"), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    seconds(0.6f);  // past the home screen's half second
    enter();
    c.expect();
    // Twelve more frames, so that a video started with a delay would also be in the list by the
    // check below.
    seconds(0.2f);
    EXPECT_TRUE(adSdk.rewarded.shows.empty()) << "a key started a video";
    // The rows share one set of screens. The home screen, for one, stays open after the
    // turned-down offer and could take the next row's Enter.
    for (Node* n : {home()->node(), gold()->node(), settings()->node(), stop()->node()}) n->setActive(false);
    frames(1);
  }
}

}  // namespace
}  // namespace rb::test
