/*
 * Checks, on the runner fixture, how pair dots and role switches decide which of the two bodies
 * and which of three themes show, and how the bodies are placed, touched, shielded and rolled.
 * PartnerTest adds theme nodes under the railway; the tests then call the runner and partner
 * directly and read their fields and nodes back. The table tests run their rows in one scene, so
 * each row first sets the state it depends on.
 */
#include <gtest/gtest.h>

#include "level/BaseElement.h"
#include "level/RunnerFixture.h"
#include "level/Tile.h"
#include "platform/core/Time.h"

namespace rb::test {
namespace {

class PartnerTest : public RunnerFixture {
 protected:
  // The base SetUp has to come first because it creates themes and railNode. Both lists get an
  // entry for the same index, and ResetData runs once they are filled.
  void SetUp() override {
    RunnerFixture::SetUp();
    for (int i = 0; i < 3; ++i) {
      themes->allThemes.push_back(railNode->createChild("Theme" + std::to_string(i)));
      themes->allThemesTarget.push_back(railNode->createChild("Target" + std::to_string(i)));
    }
    themes->ResetData();
  }
  // Returns an index only when exactly one theme is active. None or several give -1, which no Step
  // expects, so a theme left on beside the right one fails the test.
  int shownTheme() const {
    int shown = -1, count = 0;
    for (size_t i = 0; i < themes->allThemes.size(); ++i)
      if (themes->allThemes[i]->activeSelf()) {
        shown = static_cast<int>(i);
        ++count;
      }
    return count == 1 ? shown : -1;
  }
};

// The state expected after one Change call. In the table, types 1, 2 and 3 go with Main, Sub and
// MainSub, and theme is type - 1.
struct Step {
  bool pair;  // a partaking dot, else a role switch
  int type;
  RoleShowType show;
  bool isShowMain;
  int theme;
  bool partnerShown, mainShown;
};

struct Section {
  const char* name;
  std::vector<Step> steps;
};

// Ending a pair leaves the body that isShowMain did not point to. From Main, the first pair dot
// gives MainSub with isShowMain true and the second leaves Sub; after a switch to Sub, the pair
// has isShowMain false and ends on Main.
TEST_F(PartnerTest, SectionsAndRoleSwitchesPickBodiesAndThemes) {
  using R = RoleShowType;
  const Section sections[] = {
      {"pair then pair: the partner goes on alone",
       {{true, 3, R::MainSub, true, 2, true, true}, {true, 2, R::Sub, false, 1, true, false}}},
      {"after a role switch the pair ends on the main body",
       {{false, 2, R::Sub, false, 1, true, false},
        {true, 3, R::MainSub, false, 2, true, true},
        {true, 1, R::Main, true, 0, false, true}}},
      {"a role switch inside a section: the next pair dot shows the pair again",
       {{true, 3, R::MainSub, true, 2, true, true},
        {false, 2, R::Sub, false, 1, true, false},
        {true, 3, R::MainSub, false, 2, true, true}}},
      {"two role switches come back to the main body",
       {{false, 2, R::Sub, false, 1, true, false}, {false, 1, R::Main, true, 0, false, true}}},
  };
  for (const auto& s : sections) {
    SCOPED_TRACE(s.name);
    partner->Init(ball);
    // Set by hand because the section before may have ended on another body: the first one leaves
    // Sub with isShowMain false.
    ball->roleShowType = RoleShowType::Main;
    ball->isShowMain = true;
    EXPECT_FALSE(partner->node()->activeSelf()) << "hidden after Init";
    int n = 0;
    for (const auto& st : s.steps) {
      SCOPED_TRACE(++n);
      partner->Change(st.pair);
      EXPECT_EQ(partner->type, st.type);
      EXPECT_EQ(ball->roleShowType, st.show);
      EXPECT_EQ(ball->isShowMain, st.isShowMain);
      EXPECT_EQ(shownTheme(), st.theme);
      EXPECT_EQ(session->Theme, st.theme);
      EXPECT_EQ(partner->node()->activeSelf(), st.partnerShown);
      EXPECT_EQ(ball->ballModelObj->activeSelf(), st.mainShown);
    }
  }
}

// Two pair dots count as one role switch, so the next real switch is the second and returns to
// Main. Without the carried count it would be a first switch, which gives Sub in the table above.
TEST_F(PartnerTest, EndingASectionCarriesItsCountIntoTheRoleSwitches) {
  partner->Change(true);
  EXPECT_EQ(partner->specialNumber, 0);
  partner->Change(true);
  EXPECT_EQ(partner->roleSwitchNumber, 1);
  EXPECT_EQ(partner->specialNumber, 1);
  partner->Change(false);  // second role switch: back to the main body
  EXPECT_EQ(ball->roleShowType, RoleShowType::Main);
}

struct MirrorCase {
  RoleShowType show;
  bool isSingular, isShowMain;
  bool modelMirrored, partnerMirrored;
  float partnerYaw;  // with the model at yaw 30
};

TEST_F(PartnerTest, TheMirrorPlacementKeepsTheBodiesOnOppositeSides) {
  using R = RoleShowType;
  const MirrorCase cases[] = {
      {R::Main, true, true, false, false, 0},     {R::Main, false, true, false, true, -30},
      {R::Sub, true, false, false, false, 30},    {R::Sub, false, false, true, false, 30},
      {R::MainSub, true, true, false, true, -30}, {R::MainSub, true, false, true, false, -30},
  };
  // Moving the railway away from the origin separates world from local space: the runner's -1
  // becomes (-1, 0, 40), and the mirrored side is (1, 0, 40), with only x changing sign.
  railNode->setPosition({0, 0, 40});
  for (const auto& c : cases) {
    // Adds 2 for isSingular and 1 for isShowMain to ten times the role, so the trace number tells
    // the rows apart.
    SCOPED_TRACE(static_cast<int>(c.show) * 10 + c.isSingular * 2 + c.isShowMain);
    ball->roleShowType = c.show;
    ball->isSingular = c.isSingular;
    ball->isShowMain = c.isShowMain;
    // Cleared so that a turn or offset from the row before cannot pass for this row's result. The
    // first row expects yaw 0, the identity set here.
    ball->goSub->setLocalRotation(Quat::identity());
    ball->ballModelObj->setLocalPosition({});
    ball->ballModelObj->setLocalRotation(Quat::euler(0, 30, 0));
    // The placement happens during a frame; setting the fields above moves nothing by itself.
    frames(1);
    const Vec3 mirrored{1, 0, 40};
    const Vec3 own{-1, 0, 40};
    auto near = [](Vec3 a, Vec3 b) { return Vec3::distance(a, b) < 1e-4f; };
    EXPECT_TRUE(near(ball->ballModelObj->position(), c.modelMirrored ? mirrored : own));
    EXPECT_TRUE(near(ball->goSub->position(), c.partnerMirrored ? mirrored : own));
    float yaw = ball->goSub->localEulerAngles().y;
    // Folds angles above 180 to negative ones, so 330 compares as -30.
    if (yaw > 180) yaw -= 360;
    EXPECT_NEAR(yaw, c.partnerYaw, 1e-3);
  }
}

class RecordingElement : public BaseElement {
 public:
  void TriggerEnter(BaseBall*) override { ++enters; }
  void TriggerExit(BaseBall*) override { ++exits; }
  int enters = 0, exits = 0;
};

class RecordingTile : public Tile {
 public:
  void TriggerEnter(BaseBall*) override { ++enters; }
  void TriggerExit(BaseBall*) override { ++exits; }
  int enters = 0, exits = 0;
};

// Both nodes get the same enter and exit, so the differing exit counts, 0 and 1, come from the
// component's type alone.
TEST_F(PartnerTest, ContactsReachElementsAndOnlyDotsHearTheExit) {
  auto* element = entry->createNode("Element")->addComponent<RecordingElement>();
  auto* dot = entry->createNode("Dot")->addComponent<RecordingTile>();
  for (Node* n : {element->node(), dot->node()}) {
    ball->OnContact(n, true);
    ball->OnContact(n, false);
  }
  EXPECT_EQ(element->enters, 1);
  EXPECT_EQ(element->exits, 0);
  EXPECT_EQ(dot->enters, 1);
  EXPECT_EQ(dot->exits, 1);

  ball->ChangeStateTo(BaseBall::BallState::CrashDie);
  ball->OnContact(element->node(), true);
  EXPECT_EQ(element->enters, 1) << "a dead runner touches nothing";
}

class RecordingAnimator : public StateAnimator {};

// The shield node is added only after the first call, so SetInvincible must cope with its absence
// and still find it later.
TEST_F(PartnerTest, TheShieldLookFollowsItsStatesAndIsSkippedWithoutTheNode) {
  ball->SetInvincible(true, false);  // no shield node: nothing happens
  Node* holder = runnerNode->createChild("Invincible");
  Node* shield = holder->createChild("Animation");
  auto* anim = shield->addComponent<RecordingAnimator>();
  // Hidden at the start, so the holder can only be active at the end because SetInvincible turned
  // it on.
  holder->setActive(false);
  ball->SetInvincible(false, true);
  EXPECT_EQ(anim->state, "Normal");
  ball->SetInvincible(false, false);
  EXPECT_EQ(anim->state, "Out");
  EXPECT_FALSE(holder->activeSelf());
  ball->SetInvincible(true, false);
  EXPECT_EQ(anim->state, "Chibang");
  EXPECT_TRUE(holder->activeSelf());
}

// UpdateRole is called by hand, and the frame in between adds no roll of its own: one call after
// StartBall must give exactly one step.
TEST_F(PartnerTest, TheBodyRollsOnlyWhileMovingOrFinishing) {
  ball->UpdateRole();
  EXPECT_EQ(ball->ballRoleObj->localRotation(), Quat::identity()) << "Static does not roll";
  ball->StartBall(false);
  frames(1);
  ball->UpdateRole();
  // The roll is 1080 degrees a second about the right axis; a frame of 1/60 s would give 18
  // degrees.
  const float degrees = 1080.f * Time::deltaTime();
  const Quat expected = Quat::angleAxis(degrees, Vec3::right());
  EXPECT_NEAR(ball->ballRoleObj->localRotation().x, expected.x, 1e-5);
  // Winning keeps the roll going from where it was. No frame passes in between, so deltaTime is
  // unchanged and the total is two equal steps.
  ball->ChangeToWin({});
  ball->UpdateRole();
  EXPECT_NEAR(ball->ballRoleObj->localRotation().x, Quat::angleAxis(2 * degrees, Vec3::right()).x, 1e-5);

  // The reset returns the runner to the local start given to Initialize, and the static
  // BallPosition has to agree with the node's world position.
  ball->ResetBall();
  EXPECT_EQ(ball->CurrentState, BaseBall::BallState::Static);
  EXPECT_EQ(runnerNode->localPosition(), (Vec3{-1, 0, 0}));
  EXPECT_EQ(BaseBall::BallPosition(), runnerNode->position());
}

}  // namespace
}  // namespace rb::test
