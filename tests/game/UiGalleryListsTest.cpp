// The real program's widget gallery (--ui-gallery) on its lists page, driven by a script the
// way a player would: the page switch clicked, the mouse wheel turned over the song list and
// the carousel, the keyboard paging to the end of the list and starting the last song. The
// widget dump shows only the rows that are live, each with its index.
#include <string>
#include <vector>

#include "GameRun.h"
#include "platform/core/Json.h"

namespace rb::test {
namespace {

using UiGalleryListsTest = GameRunTest;

TEST_F(UiGalleryListsTest, TheWheelTheKeysAndTheCarouselWorkInTheRealProgram) {
  const std::vector<std::string> gallery{"--ui-gallery"};
  UiDump start = DumpAt(0.3, {}, gallery);
  const Widget* lists = start.find("GalleryPages/Toggle1");
  ASSERT_TRUE(lists) << start.describe();

  std::vector<std::string> script{ClickLine(0.5, *lists)};
  UiDump page = DumpAt(0.8, script, gallery);
  const Widget* songs = page.find("SongList/Songs");
  const Widget* carousel = page.find("Carousel/RoleCarousel");
  ASSERT_TRUE(songs && carousel) << page.describe();
  auto at = [](const Widget& w) { return " " + std::to_string(w.cx()) + " " + std::to_string(w.cy()); };

  // Four notches towards the player over the list, two over the carousel; then the keys.
  script.push_back(At(1.0, "wheel 0 -4" + at(*songs)));
  script.push_back(At(1.2, "wheel 0 -2" + at(*carousel)));
  script.push_back(At(1.5, "key down"));  // shows where the focus is
  script.push_back(At(2.0, "key pagedown"));
  script.push_back(At(2.5, "key end"));
  script.push_back(At(3.5, "key enter"));
  UiDump after = DumpAt(4.5, script, gallery);
  auto showsText = [&after](const std::string& text) {
    for (const Widget& w : after.widgets)
      if (w.text == text) return true;
    return false;
  };
  EXPECT_TRUE(showsText("Started song 999")) << after.describe();
  EXPECT_TRUE(showsText("Role 3 of 8")) << "two pages on\n" << after.describe();
  EXPECT_TRUE(after.has("RoleDots/Toggle2"));

  auto dump = readJsonFile(file("ui.json").string());
  ASSERT_TRUE(dump) << dump.error();
  const Json* list = nullptr;
  for (const Json& w : (*dump)["widgets"])
    if (w["kind"] == "List") list = &w;
  ASSERT_TRUE(list);
  EXPECT_EQ((*list)["count"], 1000);
  EXPECT_EQ((*list)["selected"], 999);
  const Json& rows = (*list)["rows"];
  ASSERT_GE(rows.size(), 4u);
  EXPECT_LE(rows.size(), 10u) << "only the rows in view are live";
  EXPECT_EQ(rows.back()["index"], 999);
  int rowWidgets = 0;
  for (const Json& w : (*dump)["widgets"])
    if (w.contains("row")) {
      EXPECT_GE(w["row"].get<int>(), rows[0]["index"].get<int>());
      ++rowWidgets;
    }
  EXPECT_GT(rowWidgets, 10);
}

}  // namespace
}  // namespace rb::test
