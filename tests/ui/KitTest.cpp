/*
 * Builds each widget of the UI kit on a canvas at its 1080 × 1920 reference size and checks what a
 * player would meet: where it lands, how it looks in each state and what a click on it does.
 * Clicks go in as pointer presses and releases, with frames run between them so that the event
 * system routes them as in play. Animated widgets are stepped by counting frames, at times with
 * the time scale at zero. The last test needs no scene and checks colours, icon code points and
 * UTF-8 encoding.
 */
#include <set>

#include "UiFixture.h"
#include "ui/UIAnimation.h"
#include "ui/XUIToggle.h"
#include "ui/kit/Kit.h"

namespace rb::test {
namespace {

using namespace kit;

class KitTest : public UiFixture {
 protected:
  // A click at a canvas point (the canvas is at reference size, so canvas = screen pixels).
  void click(Vec2 p) {
    // Press and release get frames of their own, so the button goes through its pressed state
    // before the click counts.
    Input::press(p);
    frames();
    Input::release(p);
    frames();
  }
  static Vec2 centre(Node* n) { return n->rectTransform()->canvasRect().center(); }
};

TEST_F(KitTest, ButtonsClickThroughTheirLabelsAndShowTheirStates) {
  int clicks = 0;
  Button* play = button(canvasNode, {.name = "PlayButton",
                                     .text = "Play",
                                     .icon = Icon::Play,
                                     .anchor = Anchor::Bottom,
                                     .pos = {0, 200},
                                     .onClick = [&] { ++clicks; }});
  Node* n = play->node();
  ASSERT_NE(n->find("Label"), nullptr);
  ASSERT_NE(n->find("Icon"), nullptr);
  EXPECT_EQ(n->find("Label")->getComponent<Text>()->text, "Play");
  EXPECT_EQ(n->find("Icon")->getComponent<Text>()->text, glyph(Icon::Play));
  // The icon sits left of the label, both inside the button.
  Rect b = n->rectTransform()->canvasRect(), icon = n->find("Icon")->rectTransform()->canvasRect(),
       text = n->find("Label")->rectTransform()->canvasRect();
  // No size was given, so this also fixes the default of 520 × 140. Centred on the bottom edge, x
  // is (1080 - 520) / 2 = 280, and y is the 200 of pos, measured upwards.
  EXPECT_EQ(b, (Rect{280, 200, 520, 140}));
  EXPECT_LT(icon.center().x, text.center().x);
  EXPECT_GE(icon.x, b.x);
  EXPECT_LE(text.xMax(), b.xMax());
  frames();
  // Aims at the label and not at the bare button: the text lies on top and must let the click
  // through.
  click(centre(n->find("Label")));
  EXPECT_EQ(clicks, 1);

  // Pressed: smaller and tinted; released: back.
  Input::press(centre(n));
  frames();
  EXPECT_TRUE(play->isPressed());
  EXPECT_LT(n->localScale().x, 1.f);
  EXPECT_LT(play->tint().r, 1.f);
  Input::release(centre(n));
  frames();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(n->localScale().x, 1.f);

  // Disabled: no clicks, grey tint, dimmed label and icon; enabled again: full strength.
  play->interactable = false;
  // The click also runs the frames in which the disabled look reaches the label and icon.
  click(centre(n));
  EXPECT_EQ(clicks, 2);
  EXPECT_LT(n->find("Label")->getComponent<Text>()->color.a, 1.f);
  EXPECT_LT(n->find("Icon")->getComponent<Text>()->color.a, 1.f);
  play->interactable = true;
  frames();
  EXPECT_EQ(n->find("Label")->getComponent<Text>()->color.a, 1.f);

  Button* round =
      button(canvasNode, {.name = "Close", .icon = Icon::Close, .style = ButtonStyle::Round, .size = {500, 96}});
  // A round button is kept square, here on the 96, and the wider 500 is dropped.
  EXPECT_EQ(round->node()->rectTransform()->sizeDelta, (Vec2{96, 96}));
  EXPECT_EQ(round->node()->find("Label"), nullptr);
}

TEST_F(KitTest, BadgesCountAndHideAtZero) {
  Node* host = box(canvasNode, "Host", Anchor::Center, {}, {120, 120});
  Badge* b = badge(host, {.count = 0});
  EXPECT_FALSE(b->node()->activeSelf());
  struct Case {
    int count;
    const char* text;
    bool shown;
  };
  // 99 is the last count written out, and 120 turns into "99+". A negative count is treated as
  // zero: its text becomes "0" and the badge hides.
  for (Case c : {Case{5, "5", true}, Case{99, "99", true}, Case{120, "99+", true}, Case{-3, "0", false}}) {
    b->SetCount(c.count);
    EXPECT_EQ(b->label->text, c.text) << c.count;
    EXPECT_EQ(b->node()->activeSelf(), c.shown) << c.count;
  }
  // Hung on the host's top-right corner, sticking out.
  b->SetCount(1);
  // The canvas y axis points up, so reaching past both maxima means sticking out at the top right.
  Rect r = b->node()->rectTransform()->canvasRect(), h = host->rectTransform()->canvasRect();
  EXPECT_GT(r.xMax(), h.xMax());
  EXPECT_GT(r.yMax(), h.yMax());
  EXPECT_FALSE(redDot(host)->getComponent<Image>()->raycastTarget);
}

TEST_F(KitTest, TipsReplayTheirEntryEachTimeTheyAreShownAndHideThemselves) {
  Tips* t = tips(canvasNode, {.text = "Video not ready", .hideAfter = 1.f});
  EXPECT_FALSE(t->node()->activeSelf());
  EXPECT_EQ(t->label->text, "Video not ready");
  for (int round = 1; round <= 2; ++round) {
    // On the second round the tip is still up from the first, so Replay has to restart the entry
    // and the hide clock without a hide in between.
    t->Replay();
    EXPECT_EQ(t->timesShown(), round);
    EXPECT_LT(t->node()->localScale().x, 0.9f);  // the entry starts small again
    frames(30);
    EXPECT_NEAR(t->node()->localScale().x, 1.f, 1e-4);
    EXPECT_TRUE(t->node()->activeSelf());
  }
  Time::setTimeScale(0);  // the tip's clock is unscaled
  // These 40 frames and the 30 since the last Replay together outlast the one second of hideAfter.
  // With the time scale at zero, a clock on scaled time would never get there.
  frames(40);
  EXPECT_FALSE(t->node()->activeSelf());
}

TEST_F(KitTest, CountUpNumbersReachTheirTargetOnUnscaledTime) {
  CountUpNumber* n = countUp(canvasNode, {.value = 1000, .prefix = "+"});
  EXPECT_EQ(n->text->text, "+1000");
  Time::setTimeScale(0);
  bool done = false;
  // Ten frames must land strictly between 1000 and 12345 with the callback still waiting; thirty
  // more pass the half second and must end on the exact target.
  n->CountTo(12345, 0.5f, [&] { done = true; });
  frames(10);
  EXPECT_GT(n->shown(), 1000);
  EXPECT_LT(n->shown(), 12345);
  EXPECT_FALSE(done);
  frames(30);
  EXPECT_TRUE(done);
  EXPECT_EQ(n->text->text, "+12345");
  n->SetValue(-1234567);
  // The prefix is put in front as it stands, even before a minus sign.
  EXPECT_EQ(n->text->text, "+-1234567");
  // Counting to where it stands finishes at once.
  done = false;
  n->CountTo(-1234567, 1.f, [&] { done = true; });
  // No frame has run since CountTo, so the callback must have been called from inside it. Code
  // that waits on the callback has to expect that.
  EXPECT_TRUE(done);
}

TEST_F(KitTest, ToggleRowSelectsOneAndReportsIt) {
  std::vector<int> picked;
  UIToggleRoot* r =
      toggleRow(canvasNode, {.labels = {"Normal", "Endless"}, .onSelect = [&](int i) { picked.push_back(i); }});
  ASSERT_EQ(r->m_Toggles.size(), 2u);
  // The first item is on from the start, and that does not count as a pick: after the click below,
  // picked holds only the 1.
  EXPECT_TRUE(r->m_Toggles[0]->isOn());
  frames();
  click(centre(r->m_Toggles[1]->node()));
  EXPECT_EQ(picked, (std::vector<int>{1}));
  EXPECT_FALSE(r->m_Toggles[0]->isOn());
  // The selected look: check mark drawn with its label on the chosen item only.
  EXPECT_EQ(r->m_Toggles[1]->graphic->color.a, 1.f);
  EXPECT_EQ(r->m_Toggles[0]->graphic->color.a, 0.f);
  EXPECT_TRUE(r->m_Toggles[1]->node()->find("Checkmark/Selected")->activeSelf());
  EXPECT_FALSE(r->m_Toggles[0]->node()->find("Checkmark/Selected")->activeSelf());
}

TEST_F(KitTest, PlacementAnchorsAndFills) {
  struct Case {
    Anchor anchor;
    Vec2 pos, size;
    Rect expected;
  };
  // Positions are offsets from the anchor with y upwards: Top with -40 puts the top edge at 1880,
  // so a height of 50 starts at 1830. Along a filled axis the size is added to the parent's: Fill
  // with -80 gives 1080 - 80 = 1000 wide, inset by 40 on each side.
  const Case cases[] = {
      {Anchor::Center, {0, 0}, {100, 50}, {490, 935, 100, 50}},
      {Anchor::Top, {0, -40}, {100, 50}, {490, 1830, 100, 50}},
      {Anchor::BottomLeft, {10, 20}, {100, 50}, {10, 20, 100, 50}},
      {Anchor::TopRight, {-10, -20}, {100, 50}, {970, 1850, 100, 50}},
      {Anchor::Fill, {0, 0}, {-80, -80}, {40, 40, 1000, 1840}},
      {Anchor::FillTop, {0, 0}, {0, 150}, {0, 1770, 1080, 150}},
      {Anchor::FillBottom, {0, 10}, {-20, 100}, {10, 10, 1060, 100}},
  };
  for (const Case& c : cases) {
    Node* n = box(canvasNode, "Box", c.anchor, c.pos, c.size);
    EXPECT_EQ(n->rectTransform()->canvasRect(), c.expected) << static_cast<int>(c.anchor);
  }
}

TEST_F(KitTest, PopupsDimTheScreenCloseAndPopIn) {
  int closed = 0;
  Popup p = popup(canvasNode, {.title = "Daily reward", .size = {900, 1000}, .onClose = [&] { ++closed; }});
  EXPECT_EQ(p.root->rectTransform()->canvasRect(), (Rect{0, 0, 1080, 1920}));
  EXPECT_TRUE(p.root->find("Scrim")->getComponent<Image>()->raycastTarget);  // clicks stop here
  // The card is centred: (1080 - 900) / 2 = 90 and (1920 - 1000) / 2 = 460.
  EXPECT_EQ(p.card->rectTransform()->canvasRect(), (Rect{90, 460, 900, 1000}));
  EXPECT_EQ(p.card->find("Title")->getComponent<Text>()->text, "Daily reward");
  ASSERT_NE(p.closeButton, nullptr);
  frames();
  click(centre(p.closeButton->node()));
  EXPECT_EQ(closed, 1);
  // A click on the dimmed area outside the card reaches nothing behind it.
  int behind = 0;
  // Sent to the front of the sibling list, so it is drawn first and lies under the popup. Left
  // last, it would cover the scrim and take the click itself.
  button(
      canvasNode,
      {.name = "Behind", .anchor = Anchor::BottomLeft, .pos = {0, 0}, .size = {80, 80}, .onClick = [&] { ++behind; }})
      ->node()
      ->setAsFirstSibling();
  // Inside the 80 × 80 button behind, yet well outside the card, so only the scrim can stop it.
  click({40, 40});
  EXPECT_EQ(behind, 0);
  // Replays the card's entry, which must begin visibly small and settle at full scale within 30
  // frames.
  p.entry->Play({}, 0);
  EXPECT_LT(p.card->localScale().x, 0.95f);
  frames(30);
  EXPECT_NEAR(p.card->localScale().x, 1.f, 1e-4);
  // Without an onClose there is nothing for a close button to call, so none is made and the
  // pointer is null.
  EXPECT_EQ(popup(canvasNode, {.title = "No close"}).closeButton, nullptr);
}

TEST(KitLookTest, ThemesIconsAndFallbacks) {
  for (int t = 0; t < Palette::kThemeCount; ++t) EXPECT_NE(Palette::accentLight(t), Palette::accentDark(t));
  // A theme index outside the range, above or below, gives the colours of theme 0 instead of
  // reading past the table.
  EXPECT_EQ(Palette::accentLight(7), Palette::accentLight(0));
  EXPECT_EQ(Palette::accentDark(-1), Palette::accentDark(0));
  EXPECT_NE(Palette::accentLight(1), Palette::accentLight(2));

  EXPECT_EQ(glyph(Icon::Coin), "\xEE\x89\xA3");  // U+E263
  EXPECT_EQ(glyph(Icon::None), "");
  // One, two and four bytes long; the coin glyph above covers three. There 0xE263 splits into the
  // bits 1110, 001001 and 100011, which become EE, 89 and A3.
  EXPECT_EQ(utf8('A'), "A");
  EXPECT_EQ(utf8(0xE9), "\xC3\xA9");
  EXPECT_EQ(utf8(0x1F600), "\xF0\x9F\x98\x80");
  std::set<uint32_t> seen;
  for (Icon i : allIcons()) {
    auto cp = static_cast<uint32_t>(i);
    EXPECT_TRUE(cp >= 0xE000 && cp <= 0xF8FF) << iconName(i);  // the font's private-use range
    // The insert reports false for a code point already seen, so two icons sharing a glyph fail
    // here.
    EXPECT_TRUE(seen.insert(cp).second) << iconName(i);
    EXPECT_STRNE(iconName(i), "");
  }
  // These names must stay findable through iconName; renaming an icon fails here even if its glyph
  // is unchanged.
  for (const char* needed : {"coin", "diamond", "star", "crown", "trophy", "play", "pause", "settings", "music",
                             "person", "lock", "heart", "video", "close", "check"}) {
    bool found = false;
    for (Icon i : allIcons()) found = found || std::string(iconName(i)) == needed;
    EXPECT_TRUE(found) << needed;
  }
}

}  // namespace
}  // namespace rb::test
