// The roles' looks drawn by the real OpenGL renderer (offscreen, no display): the skin-progress
// screen's showcase at 0 %, 60 % and unlocked, whose colour comes through the "_Lerp" shader
// parameter, and a contact sheet of the content's runners, main body and partner side by side.
// The pictures are kept beside the test (collection_*.png).
#include <set>

#include "CollectionFixture.h"
#include "level/RunnerTemplate.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "profile/ProfileTuning.h"
#include "support/OffscreenScreen.h"

namespace rb::test {
namespace {

class CollectionScreenTest : public OffscreenScreen<CollectionFixture> {};

// A clearly coloured pixel: its channels lie far apart.
auto vivid = [](Rgb c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 70; };

TEST_F(CollectionScreenTest, TheSkinShowcaseFillsInFromGreyToTheRolesColours) {
  const RoleAssets& role = *profile->GetRoleInfo("4");
  int previous = -1;
  for (const auto& [progress, file] : {std::pair{0, "collection_skin_0.png"}, std::pair{3, "collection_skin_60.png"},
                                       std::pair{5, "collection_skin_unlock.png"}}) {
    while (profile->GetRoleProgress("4") < progress) profile->SetRoleProgress("4");
    skin()->Show(role);
    frames(30);
    shoot(file);
    const int coloured = count(rectOf("Showcase/RoleImage"), vivid);
    SCOPED_TRACE(file);
    if (progress == 0) {
      EXPECT_LT(coloured, 200) << "all grey";
    } else {
      EXPECT_GT(coloured, previous + 2000) << "more of the role's colours";
    }
    previous = coloured;
  }
  EXPECT_GT(count(rectOf("UnLock"), [](Rgb c) { return c.g > 150 && c.r < 120; }), 500) << "the unlock offer";
}

TEST_F(CollectionScreenTest, EveryRoleOfTheContentRunsInALookOfItsOwn) {
  // The content's roles, as a fresh profile reads them from the built-in tuning.
  const ProfileTuning content = LoadProfileTuning(BuiltinProfileTuningJson()).tuning;
  ASSERT_EQ(content.Roles.size(), 12u);
  std::set<std::string> templates;
  for (const RoleAssets& r : content.Roles) {
    EXPECT_NE(RunnerLook::Find(r.Main), nullptr) << "role " << r.Name << " names template " << r.Main;
    templates.insert(r.Main);
  }
  EXPECT_EQ(templates.size(), 12u) << "no two roles share a runner";
  EXPECT_EQ(RunnerLook::ForTemplate("NoSuchRunner").name, "Runner1") << "an unknown template runs as the default";

  // The contact sheet: four columns of three, each role's body with its partner beside it.
  root->node()->setActive(false);
  Node* sheet = entry->createNode("ContactSheet");
  Node* eye = entry->createNode("Eye");
  eye->setPosition({0, 0, -19});
  auto* cam = eye->addComponent<Camera>();
  cam->fieldOfView = 50;
  cam->backgroundColor = Color::hex(0x1b1530);
  entry->createNode("Sun")->addComponent<Light>();
  const auto looks = RunnerLook::All();
  for (size_t i = 0; i < looks.size(); ++i) {
    const float x = -3.6f + 2.4f * static_cast<float>(i % 4), y = 3.6f - 3.6f * static_cast<float>(i / 4);
    Node* main = RunnerTemplate::BuildModel(sheet, looks[i].body, 0.62f, looks[i].name);
    main->setPosition({x - 0.45f, y + 0.25f, 0});
    Node* partner = RunnerTemplate::BuildModel(sheet, looks[i].partner, 0.32f, looks[i].name + "Partner");
    partner->setPosition({x + 0.65f, y - 0.55f, 0});
  }
  frames(20);
  shoot("collection_runners.png");
  // Each cell shows a body, and no two cells draw the same picture.
  std::set<std::vector<uint8_t>> cells;
  for (size_t i = 0; i < looks.size(); ++i) {
    const Vec3 p = cam->worldToScreenPoint(sheet->find(looks[i].name)->position());
    const Rect r{p.x - 40, p.y - 40, 80, 80};
    EXPECT_GT(count(r, [](Rgb c) { return c.r + c.g + c.b > 160; }), 900) << looks[i].name << " is drawn";
    std::vector<uint8_t> cell;
    for (int yy = static_cast<int>(r.y); yy < static_cast<int>(r.yMax()); yy += 4)
      for (int xx = static_cast<int>(r.x); xx < static_cast<int>(r.xMax()); xx += 4) {
        const Rgb c = at(static_cast<float>(xx), static_cast<float>(yy));
        cell.insert(cell.end(),
                    {static_cast<uint8_t>(c.r / 32), static_cast<uint8_t>(c.g / 32), static_cast<uint8_t>(c.b / 32)});
      }
    cells.insert(cell);
  }
  EXPECT_EQ(cells.size(), looks.size());
}

}  // namespace
}  // namespace rb::test
