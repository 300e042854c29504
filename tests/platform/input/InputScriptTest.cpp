#include <gtest/gtest.h>

#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/input/AppLifecycle.h"
#include "platform/input/InputScript.h"
#include "platform/scene/SceneFixture.h"

namespace rb::test {
namespace {

TEST(InputScriptTest, ParsesEveryCommandWithCommentsAndBlankLines) {
  auto s = InputScript::parse(
      "# a run\n"
      "at 1.25 tap\n"
      "\n"
      "at 3 press\r\n"
      "  at 3.4 release\n"
      "at 5 click 540 1700\n"
      "at 9 focus-lost\n"
      "at 9 focus-gained\n"
      "at 9.5 key shift+tab\n"
      "at 9.6 pad south\n"
      "at 10 quit\n");
  ASSERT_TRUE(s) << s.error();
  const auto& e = s->events;
  ASSERT_EQ(e.size(), 9u);
  EXPECT_EQ(e[0].action, ScriptAction::Tap);
  EXPECT_DOUBLE_EQ(e[0].time, 1.25);
  EXPECT_EQ(e[0].line, 2);
  EXPECT_EQ(e[1].action, ScriptAction::Press);
  EXPECT_EQ(e[2].action, ScriptAction::Release);
  EXPECT_EQ(e[3].action, ScriptAction::Click);
  EXPECT_EQ(e[3].canvasPosition, Vec2(540, 1700));
  EXPECT_EQ(e[4].action, ScriptAction::FocusLost);
  EXPECT_EQ(e[5].action, ScriptAction::FocusGained);
  EXPECT_EQ(e[6].action, ScriptAction::KeyPress);
  EXPECT_EQ(e[6].key, Key::Tab);
  EXPECT_TRUE(e[6].shift);
  EXPECT_EQ(e[7].action, ScriptAction::PadPress);
  EXPECT_EQ(e[7].pad, PadButton::South);
  EXPECT_EQ(e[8].action, ScriptAction::Quit);
  EXPECT_EQ(e[8].line, 11);
}

TEST(InputScriptTest, MalformedLinesAreReportedWithTheirLineNumber) {
  struct Case {
    const char* text;
    const char* expected;  // start of the error
  };
  for (const Case& c : {Case{"at 1 tap\nat 2 jump\n", "line 2: unknown command 'jump'"},
                        Case{"tap at 1\n", "line 1: expected"},
                        Case{"at x tap\n", "line 1: bad time 'x'"},
                        Case{"at -1 tap\n", "line 1: bad time"},
                        Case{"at nan tap\n", "line 1: bad time"},
                        Case{"at 1\n", "line 1: missing"},
                        Case{"\n\nat 1 click 5\n", "line 3: click needs two numbers"},
                        Case{"at 1 click 5 y\n", "line 1: click needs two numbers"},
                        Case{"at 1 tap now\n", "line 1: unexpected words"},
                        Case{"at 2 tap\nat 1 tap\n", "line 2: time 1 is earlier"},
                        Case{"at 1 key\n", "line 1: key needs a key"},
                        Case{"at 1 key home\n", "line 1: key needs a key"},
                        Case{"at 1 key shift+\n", "line 1: key needs a key"},
                        Case{"at 1 key enter now\n", "line 1: key needs a key"},
                        Case{"at 1 pad north\n", "line 1: pad needs a button"}}) {
    auto s = InputScript::parse(c.text);
    ASSERT_FALSE(s) << c.text;
    EXPECT_EQ(s.error().rfind(c.expected, 0), 0u) << s.error();
  }
  auto missing = InputScript::load("/nonexistent/script.txt");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("cannot read"), std::string::npos);
}

class ScriptPlayerTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    Screen::set(540, 960);
    AppLifecycle::reset();
  }
  void TearDown() override {
    AppLifecycle::reset();
    SceneFixture::TearDown();
  }
  struct Seen {
    bool pressed, released, held;
    Vec2 at;
  };
  // Runs frames of 0.1 s; what the game sees in each.
  std::vector<Seen> run(ScriptPlayer& player, int n) {
    std::vector<Seen> out;
    for (int i = 0; i < n; ++i) {
      player.apply(Time::unscaledTime() + 0.1);
      engine->step(0.1f);
      out.push_back(last_);
    }
    return out;
  }
  Seen last_{};
};

// Records the edges from inside the frame, as game code reads them.
class EdgeProbe : public Behaviour {
 public:
  explicit EdgeProbe(std::function<void()> fn) : fn_(std::move(fn)) { wantUpdate(); }
  void update() override { fn_(); }

 private:
  std::function<void()> fn_;
};

TEST_F(ScriptPlayerTest, TapsAndClicksGivePressAndReleaseEdgesInSeparateFrames) {
  entry->createNode("Probe")->addComponent<EdgeProbe>([this] {
    last_ = {Input::pointerPressedThisFrame(), Input::pointerReleasedThisFrame(), Input::pointerHeld(),
             Input::pointerPosition()};
  });
  auto s = InputScript::parse("at 0.2 tap\nat 0.5 press\nat 0.75 release\nat 1.0 click 540 1700\nat 1.0 tap\n");
  ASSERT_TRUE(s) << s.error();
  ScriptPlayer player(std::move(*s));
  auto seen = run(player, 14);
  // Frames end at 0.1, 0.2, … ; an event at t fires in the frame that reaches t.
  auto edges = [&](int i) { return std::make_pair(seen[i].pressed, seen[i].released); };
  EXPECT_EQ(edges(0), std::make_pair(false, false));
  EXPECT_EQ(edges(1), std::make_pair(true, false));   // 0.2 tap: down
  EXPECT_TRUE(seen[1].held);
  EXPECT_EQ(edges(2), std::make_pair(false, true));   // up in the next frame
  EXPECT_EQ(seen[1].at, Vec2(270, 192));               // the lower middle
  EXPECT_EQ(edges(4), std::make_pair(true, false));   // 0.5 press
  EXPECT_EQ(edges(5), std::make_pair(false, false));  // still held
  EXPECT_TRUE(seen[5].held);
  EXPECT_EQ(edges(7), std::make_pair(false, true));   // 0.75 release lands in the frame to 0.8
  EXPECT_EQ(edges(9), std::make_pair(true, false));   // 1.0 click
  EXPECT_EQ(seen[9].at, Vec2(270, 850));               // canvas pixels at half scale
  EXPECT_EQ(edges(10), std::make_pair(false, true));
  EXPECT_EQ(edges(11), std::make_pair(true, false));  // the tap due at 1.0 waits its turn
  EXPECT_EQ(edges(12), std::make_pair(false, true));
  EXPECT_TRUE(player.finished());
}

TEST_F(ScriptPlayerTest, FocusAndQuitReachTheLifeCycleOnce) {
  std::vector<std::string> heard;
  AppLifecycle::onFocusChanged().add([&](bool f) { heard.push_back(f ? "gained" : "lost"); });
  AppLifecycle::onQuit().add([&] { heard.push_back("quit"); });
  auto s = InputScript::parse("at 0.1 focus-lost\nat 0.2 focus-lost\nat 0.3 focus-gained\nat 0.4 quit\nat 0.5 quit\n");
  ASSERT_TRUE(s);
  ScriptPlayer player(std::move(*s));
  run(player, 3);
  EXPECT_FALSE(AppLifecycle::hasFocus() && heard.size() < 2);
  run(player, 3);
  EXPECT_EQ(heard, (std::vector<std::string>{"lost", "gained", "quit"}));
  EXPECT_TRUE(AppLifecycle::quitRequested());
  EXPECT_TRUE(AppLifecycle::hasFocus());
}

// A script's keys go the way the window's do: on an open menu they are the menu's keys and
// nothing taps; during play Space, Enter and the south button tap once each.
TEST_F(ScriptPlayerTest, KeysAreTheMenusWhileOneIsOpenAndTapDuringPlay) {
  struct Frame {
    bool tap, pointer, space, enter, up, shiftHeld;
  };
  Frame f{};
  entry->createNode("Probe")->addComponent<EdgeProbe>([&f] {
    f = {Input::tapKeyPressed(), Input::pointerPressedThisFrame(), Input::keyPressed(Key::Space),
         Input::keyPressed(Key::Enter), Input::keyPressed(Key::Up), Input::keyHeld(Key::Shift)};
  });
  auto s = InputScript::parse("at 0.1 key space\nat 0.1 key enter\nat 0.5 pad south\nat 0.7 pad up\nat 0.9 key shift+tab\n");
  ASSERT_TRUE(s) << s.error();
  for (bool menu : {true, false}) {
    SCOPED_TRACE(menu ? "menu open" : "playing");
    Input::reset();
    Time::reset();
    Input::setMenuKeys(menu);
    ScriptPlayer player(*s);
    std::vector<Frame> seen;
    for (int i = 0; i < 11; ++i) {
      player.apply(Time::unscaledTime() + 0.1);
      engine->step(0.1f);
      seen.push_back(f);
    }
    EXPECT_TRUE(player.finished());
    // 0.1 Space; Enter waits a frame for Space to come up.
    EXPECT_TRUE(seen[0].space);
    EXPECT_TRUE(seen[2].enter);
    EXPECT_EQ(seen[0].tap, !menu);
    EXPECT_EQ(seen[2].tap, !menu);
    // The south button is Enter on a menu and a tap in play.
    EXPECT_EQ(seen[4].enter, menu);
    EXPECT_EQ(seen[4].tap, !menu);
    EXPECT_TRUE(seen[6].up);  // the d-pad is the arrows
    EXPECT_TRUE(seen[8].shiftHeld);
    EXPECT_FALSE(seen[9].shiftHeld);  // Shift comes up with its key
    for (const Frame& x : seen) EXPECT_FALSE(x.pointer) << "a key never presses the pointer";
  }
}

}  // namespace
}  // namespace rb::test
