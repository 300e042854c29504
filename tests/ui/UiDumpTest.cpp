/*
 * Builds small UI trees or the whole gallery on the fixture's 1080 × 1920 canvas, runs frames,
 * then checks the JSON that the dump makes of them. The tests share one pattern: build, step
 * frames, dump, look a widget up by the end of its path. The dump is a snapshot, so changes made
 * after it need new frames and a new dump to show. Absence is tested as carefully as presence,
 * since hidden, clipped and closed widgets must not be listed.
 */
#include <filesystem>
#include <fstream>

#include "UiFixture.h"
#include "platform/core/Json.h"
#include "ui/UIToggleRoot.h"
#include "ui/UiDump.h"
#include "ui/UiGallery.h"
#include "ui/kit/Kit.h"

namespace rb::test {
namespace {

using namespace kit;

class UiDumpTest : public UiFixture {
 protected:
  // Returns the first widget, in dump order, whose path ends in the suffix. The match is on plain
  // characters, not whole path segments, so "Ghost" would also match "Canvas/OldGhost". The
  // pointer refers into `dump`, which must outlive it.
  static const Json* widget(const Json& dump, const std::string& pathSuffix) {
    for (const Json& w : dump["widgets"]) {
      const std::string p = w["path"].get<std::string>();
      if (p.size() >= pathSuffix.size() && p.compare(p.size() - pathSuffix.size(), pathSuffix.size(), pathSuffix) == 0)
        return &w;
    }
    // Null means not listed; tests use it both to demand a widget and to prove one is hidden.
    return nullptr;
  }
};

TEST_F(UiDumpTest, ListsWhatIsVisibleWithPathsKindsTextsAndRectangles) {
  Node* home = box(canvasNode, "Home");
  button(home,
         {.name = "PlayButton", .text = "Play", .anchor = Anchor::BottomLeft, .pos = {100, 200}, .size = {400, 120}});
  icon(home, {.name = "Gold", .icon = Icon::Coin, .anchor = Anchor::TopLeft, .pos = {0, 0}});
  // Hidden three ways: an inactive node, a transparent group, a mask that cuts it off.
  button(box(home, "Closed"), {.name = "HiddenButton", .text = "Hidden"});
  box(canvasNode, "Faded")->addComponent<CanvasGroup>()->alpha = 0;
  label(canvasNode->find("Faded"), {.name = "Ghost", .text = "Ghost"});
  home->find("Closed")->setActive(false);
  // The mask covers x 0 to 200. Inside spans 150 to 250, so 50 px survive; Outside starts at 400
  // and vanishes entirely.
  Node* clip = box(canvasNode, "Clip", Anchor::BottomLeft, {0, 0}, {200, 200});
  clip->addComponent<RectMask>();
  label(clip, {.name = "Inside", .text = "Inside", .anchor = Anchor::BottomLeft, .pos = {150, 0}, .size = {100, 50}});
  label(clip, {.name = "Outside", .text = "Outside", .anchor = Anchor::BottomLeft, .pos = {400, 0}, .size = {100, 50}});
  frames();

  Json d = DumpUiJson(*entry);
  ASSERT_EQ(d["canvases"].size(), 1u);
  EXPECT_EQ(d["canvases"][0]["width"], 1080);
  const Json* play = widget(d, "Home/PlayButton");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ((*play)["kind"], "Button");
  EXPECT_EQ((*play)["text"], "Play");
  EXPECT_EQ((*play)["interactable"], true);
  EXPECT_EQ((*play)["path"], "Canvas/Home/PlayButton");
  // With a bottom-left anchor, the position is the rectangle's lower-left corner, so the numbers
  // come back exactly as given to the button.
  EXPECT_EQ((*play)["rect"], (Json{{"x", 100}, {"y", 200}, {"w", 400}, {"h", 120}}));
  const Json* gold = widget(d, "Home/Gold");
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ((*gold)["kind"], "Icon");
  EXPECT_EQ((*gold)["text"], "coin");
  EXPECT_EQ(widget(d, "HiddenButton"), nullptr);
  EXPECT_EQ(widget(d, "Ghost"), nullptr);
  EXPECT_EQ(widget(d, "Outside"), nullptr);
  const Json* inside = widget(d, "Clip/Inside");
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ((*inside)["rect"]["w"], 50);  // only the part inside the mask

  // Drawing order: the button before its own label.
  size_t playAt = 0, labelAt = 0;
  // Both indices start at 0, so a label missing from the dump fails the strict comparison below
  // instead of passing unnoticed.
  for (size_t i = 0; i < d["widgets"].size(); ++i) {
    if (d["widgets"][i]["path"] == "Canvas/Home/PlayButton") playAt = i;
    if (d["widgets"][i]["path"] == "Canvas/Home/PlayButton/Label") labelAt = i;
  }
  EXPECT_LT(playAt, labelAt);
}

TEST_F(UiDumpTest, WritesAFileAndReportsAPathItCannotWrite) {
  label(canvasNode, {.text = "Hello"});
  // The process id keeps test processes running at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("rb_ui_dump_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "ui.json").string();
  ASSERT_TRUE(DumpUi(engine->scenes(), path));
  auto parsed = readJsonFile(path);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.value()["widgets"][0]["text"], "Hello");
  // A successful dump must leave no temporary file beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  // The directory "missing" was never created, so the write has to report failure.
  EXPECT_FALSE(DumpUi(engine->scenes(), (dir / "missing" / "ui.json").string()));
  std::filesystem::remove_all(dir);
}

TEST_F(UiDumpTest, GalleryShowsEveryKindOfWidgetAndKeepsMoving) {
  BuildUiGallery(*entry);
  frames(2);
  Json d = DumpUiJson(engine->scenes());
  std::set<std::string> kinds, icons;
  for (const Json& w : d["widgets"]) {
    kinds.insert(w["kind"].get<std::string>());
    if (w["kind"] == "Icon") icons.insert(w["text"].get<std::string>());
  }
  // Exact equality: a further kind on the gallery's opening page fails this too. List and Pager
  // are absent because their page is still closed.
  EXPECT_EQ(kinds, (std::set<std::string>{"Button", "Icon", "Image", "Text", "Toggle"}));
  for (Icon i : allIcons()) EXPECT_TRUE(icons.count(iconName(i))) << iconName(i);
  const Json* locked = widget(d, "LockedButton");
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ((*locked)["interactable"], false);
  auto* pressed = entry->find("UiGallery/KitPage/Buttons/PressedButton")->getComponent<Button>();
  EXPECT_TRUE(pressed->isPressed());
  ASSERT_NE(widget(d, "VideoTips"), nullptr);
  // Everything fits on the reference canvas.
  for (const Json& w : d["widgets"]) {
    // One pixel of tolerance on each side, hence 1081 for the right edge of a 1080 px canvas.
    EXPECT_GE(w["rect"]["x"].get<float>(), -1.f) << w["path"];
    EXPECT_LE(w["rect"]["x"].get<float>() + w["rect"]["w"].get<float>(), 1081.f) << w["path"];
    EXPECT_GE(w["rect"]["y"].get<float>(), -1.f) << w["path"];
  }
  // The count-up runs and the tip comes back after hiding.
  auto* score = entry->find("UiGallery/KitPage/Motion/Score")->getComponent<CountUpNumber>();
  frames(200);
  EXPECT_GT(score->shown(), 0);
  EXPECT_GE(entry->find("UiGallery/KitPage/Motion/VideoTips")->getComponent<Tips>()->timesShown(), 2);
}

TEST_F(UiDumpTest, TheGallerysListsPageShowsOnlyTheLiveRowsAndTheCarousel) {
  BuildUiGallery(*entry);
  frames(2);
  // Toggle 1 opens the lists page and closes the kit's; the frames after it let the change take
  // effect before the dump.
  entry->find("UiGallery/GalleryPages")->getComponent<UIToggleRoot>()->SelectToggle(1);
  frames(2);
  Json d = DumpUiJson(engine->scenes());
  const Json* list = widget(d, "SongList/Songs");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ((*list)["kind"], "List");
  EXPECT_EQ((*list)["count"], 1000);
  // About 970 px of rows of 96 to 250 px are in view, out of a thousand.
  const size_t shown = (*list)["rows"].size();
  // If all rows were 250 px, 970 / 250 = 3.9 would need 4 of them; at 96 px about 10 fit. A list
  // that built all its rows would break the upper bound.
  EXPECT_GE(shown, 4u);
  EXPECT_LE(shown, 10u);
  EXPECT_EQ((*list)["rows"][0]["index"], 0);
  int titled = 0;
  for (const Json& w : d["widgets"]) {
    if (w["path"].get<std::string>().ends_with("Card/Title")) {
      // The title must agree with the row number the dump gives for the same widget, so a row
      // showing another row's text fails.
      EXPECT_EQ(w["text"], "Song " + std::to_string(w["row"].get<int>()));
      ++titled;
    }
    EXPECT_EQ(w["path"].get<std::string>().find("KitPage"), std::string::npos) << "the kit's page is closed";
  }
  // Without this count the title check could pass by never matching a path.
  EXPECT_GE(titled, 3);
  const Json* pager = widget(d, "Carousel/RoleCarousel");
  ASSERT_NE(pager, nullptr);
  EXPECT_EQ((*pager)["kind"], "Pager");
  EXPECT_EQ((*pager)["pages"], 8);
  // Toggles count from 0, so Toggle7 is the dot of the eighth and last page.
  ASSERT_NE(widget(d, "RoleDots/Toggle7"), nullptr);
}

}  // namespace
}  // namespace rb::test
