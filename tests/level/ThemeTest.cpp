/*
 * Checks how the theme controller switches sets of nodes, picks a colour and plays backdrop
 * animations. The controller and the session share the theme index: changing the theme writes it
 * to the session, and the colour lookup reads it from there.
 */
#include <gtest/gtest.h>

#include "level/RunnerFixture.h"

namespace rb::test {
namespace {

class ThemeTest : public RunnerFixture {
 protected:
  // Three themes get only two colours, which leaves index 2 without one for the fallback test. The
  // quads are kept here as well so tests can read their state and play counts.
  void SetUp() override {
    RunnerFixture::SetUp();
    for (int i = 0; i < 3; ++i) {
      themes->allThemes.push_back(railNode->createChild("Theme" + std::to_string(i)));
      themes->allThemesTarget.push_back(railNode->createChild("Target" + std::to_string(i)));
      quads.push_back(themes->allThemes.back()->createChild("Quad")->addComponent<StateAnimator>());
      themes->allQuad.push_back(quads.back());
    }
    themes->allPerfect.push_back(railNode->createChild("Perfect"));
    themes->goEndTheme.push_back(railNode->createChild("End"));
    themes->themeColor = {Color::hex(0xff0000), Color::hex(0x00ff00)};
  }
  // Gives one digit per node in list order, 1 for active, so "100" means only the first is shown.
  std::string shown(const std::vector<Node*>& set) const {
    std::string s;
    for (Node* n : set) s += n->activeSelf() ? '1' : '0';
    return s;
  }
  std::vector<StateAnimator*> quads;
};

TEST_F(ThemeTest, EachIndexShowsExactlyItsSetsAndTellsTheSession) {
  themes->ResetData();
  EXPECT_EQ(shown(themes->allThemes), "100");
  EXPECT_EQ(shown(themes->allPerfect), "0");
  EXPECT_EQ(shown(themes->goEndTheme), "0");
  EXPECT_EQ(quads[0]->state, "Normal");
  // Starts at 2 because the reset left theme 0 showing, so each call is a real change.
  for (int i : {2, 1, 0}) {
    themes->ThemeChange(i);
    EXPECT_EQ(session->Theme, i);
    std::string expect = "000";
    expect[static_cast<size_t>(i)] = '1';
    EXPECT_EQ(shown(themes->allThemes), expect);
    EXPECT_EQ(shown(themes->allThemesTarget), expect);
  }
  themes->ThemeChange(7);  // no set for it: everything off, nothing breaks
  EXPECT_EQ(shown(themes->allThemes), "000");
}

TEST_F(ThemeTest, ThemeColourFallsBackToWhiteBeyondTheList) {
  session->Theme = 1;
  EXPECT_EQ(themes->GetThemeColor(), Color::hex(0x00ff00));
  session->Theme = 2;
  EXPECT_EQ(themes->GetThemeColor(), Color::white());
}

TEST_F(ThemeTest, BackdropStatesPlayOnlyOnAnActiveBackdrop) {
  themes->ResetData();
  StateAnimator* q = quads[0];
  // Play counts are compared with this baseline, since set-up and reset may already have played
  // something. Type 1 adds none, type 2 adds one per call, and type 3 adds one for its two calls,
  // making three.
  const int after = q->plays;
  themes->SetQuadType(1);
  EXPECT_EQ(q->plays, after) << "already in Normal";
  themes->SetQuadType(2);
  themes->SetQuadType(2);
  EXPECT_EQ(q->plays, after + 2) << "Combo restarts every time";
  themes->SetQuadType(3);
  themes->SetQuadType(3);
  EXPECT_EQ(q->state, "Perfect");
  EXPECT_EQ(q->plays, after + 3);

  q->node()->setActive(false);
  themes->SetQuadType(2);
  EXPECT_EQ(q->plays, after + 3) << "an inactive backdrop is left alone";
}

}  // namespace
}  // namespace rb::test
