/*
 * Checks input scripts from text to effect. The first tests parse scripts and look at the
 * resulting events or at the error, which names the line at fault. The rest hand a parsed script
 * to a player and run frames of 0.1 s, where apply must come before the engine's step so that the
 * game sees an event in the frame that reaches its time. Pointer commands act on Input directly,
 * keys, wheel and mouse go to a callback given to the player, and focus, window and quit commands
 * go to AppLifecycle. Scripts give places in canvas pixels, which are twice the screen pixels used
 * here.
 */
#include <gtest/gtest.h>

#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/input/AppLifecycle.h"
#include "platform/input/InputScript.h"
#include "platform/scene/SceneFixture.h"

namespace rb::test {
namespace {

TEST(InputScriptTest, ParsesEveryCommandWithCommentsAndBlankLines) {
  // The text mixes in what the parser has to tolerate: a comment, an empty line, a Windows line
  // ending and leading spaces. Two events may share a time, as the two at 9 do.
  auto s = InputScript::parse(
      "# a run\n"
      "at 1.25 tap\n"
      "\n"
      "at 3 press\r\n"
      "  at 3.4 release\n"
      "at 5 click 540 1700\n"
      "at 9 focus-lost\n"
      "at 9 focus-gained\n"
      "at 10 quit\n");
  ASSERT_TRUE(s) << s.error();
  EXPECT_FALSE(s->usesControls()) << "pointer and life-cycle commands need no key backend";
  const auto& e = s->events;
  ASSERT_EQ(e.size(), 7u);
  EXPECT_EQ(e[0].action, ScriptAction::Tap);
  EXPECT_DOUBLE_EQ(e[0].time, 1.25);
  EXPECT_EQ(e[0].line, 2);
  EXPECT_EQ(e[1].action, ScriptAction::Press);
  EXPECT_EQ(e[2].action, ScriptAction::Release);
  EXPECT_EQ(e[3].action, ScriptAction::Click);
  EXPECT_EQ(e[3].canvasPosition, Vec2(540, 1700));
  EXPECT_EQ(e[4].action, ScriptAction::FocusLost);
  EXPECT_EQ(e[5].action, ScriptAction::FocusGained);
  EXPECT_EQ(e[6].action, ScriptAction::Quit);
  EXPECT_EQ(e[6].line, 9);

  // A key or button name may stand after "key", while "pad" commands take buttons only. Downs and
  // ups need not match: end goes down here and pageup comes up, and the parser accepts both.
  auto keys = InputScript::parse(
      "at 1 key space\nat 2 keydown enter\nat 2.5 keyup enter\nat 3 key south\nat 4 key escape\n"
      "at 5 key shift+tab\nat 5.5 keydown shift+up\nat 5.6 keyup shift+up\nat 6 key backspace\n"
      "at 7 pad south\nat 8 paddown left\nat 8.5 padup left\nat 9 key pagedown\nat 9 key shift+home\n"
      "at 9.5 keydown end\nat 9.6 keyup pageup\nat 10 wheel 0 -2.5\n");
  ASSERT_TRUE(keys) << keys.error();
  EXPECT_TRUE(keys->usesControls());
  using C = ScriptControl;
  // One row for each command above, in script order, since the loop below compares by index; a
  // command added to the script needs its row at the same position. Pad commands share the key
  // actions, and only the control tells them apart.
  const std::pair<ScriptAction, ScriptControl> expected[] = {
      {ScriptAction::Key, C::keyboard(Key::Space)},
      {ScriptAction::KeyDown, C::keyboard(Key::Enter)},
      {ScriptAction::KeyUp, C::keyboard(Key::Enter)},
      {ScriptAction::Key, C::gamepad(PadButton::South)},  // "key south" is the controller's
      {ScriptAction::Key, C::keyboard(Key::Escape)},
      {ScriptAction::Key, C::keyboard(Key::Tab, true)},
      {ScriptAction::KeyDown, C::keyboard(Key::Up, true)},
      {ScriptAction::KeyUp, C::keyboard(Key::Up, true)},
      {ScriptAction::Key, C::keyboard(Key::Backspace)},
      {ScriptAction::Key, C::gamepad(PadButton::South)},
      {ScriptAction::KeyDown, C::gamepad(PadButton::Left)},
      {ScriptAction::KeyUp, C::gamepad(PadButton::Left)},
      {ScriptAction::Key, C::keyboard(Key::PageDown)},
      {ScriptAction::Key, C::keyboard(Key::Home, true)},
      {ScriptAction::KeyDown, C::keyboard(Key::End)},
      {ScriptAction::KeyUp, C::keyboard(Key::PageUp)},
      {ScriptAction::Wheel, C::mouseWheel({0, -2.5f})},
  };
  const auto& k = keys->events;
  // Must stop the test on a mismatch, because the loop runs over the parsed events and would
  // otherwise index past the table.
  ASSERT_EQ(k.size(), std::size(expected));
  for (size_t i = 0; i < k.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(k[i].line));
    EXPECT_EQ(k[i].action, expected[i].first);
    EXPECT_TRUE(k[i].control == expected[i].second);
  }
  EXPECT_FALSE(k.back().placed) << "a wheel without a place turns where the pointer is";

  // With four numbers the first two are the notches and the last two the place: here one notch
  // sideways at 540, 900.
  auto wheelOnly = InputScript::parse("at 1 wheel 1 0 540 900\n");
  ASSERT_TRUE(wheelOnly) << wheelOnly.error();
  EXPECT_TRUE(wheelOnly->usesControls()) << "the wheel goes through the SDL backend too";
  const ScriptEvent& w = wheelOnly->events.at(0);
  EXPECT_TRUE(w.placed);
  EXPECT_EQ(w.canvasPosition, Vec2(540, 900));
  EXPECT_TRUE(w.control == ScriptControl::mouseWheel({1, 0}));

  // Coordinates may have a fraction, which must survive parsing: 700.5 is not rounded.
  auto mouse = InputScript::parse("at 1 mousedown 540 900\nat 1.1 mousemove 700.5 900\nat 1.2 mouseup 700 880\n");
  ASSERT_TRUE(mouse) << mouse.error();
  EXPECT_TRUE(mouse->usesControls()) << "the mouse goes through the SDL backend";
  const std::pair<ScriptAction, Vec2> mouseExpected[] = {{ScriptAction::MouseDown, {540, 900}},
                                                         {ScriptAction::MouseMove, {700.5f, 900}},
                                                         {ScriptAction::MouseUp, {700, 880}}};
  for (size_t i = 0; i < std::size(mouseExpected); ++i) {
    EXPECT_EQ(mouse->events.at(i).action, mouseExpected[i].first);
    EXPECT_EQ(mouse->events.at(i).canvasPosition, mouseExpected[i].second);
  }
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
                        Case{"at 1 click 1e300 5\n", "line 1: click needs two numbers"},
                        Case{"at 1 move 5\n", "line 1: move needs two numbers"},
                        Case{"at 1 press 5\n", "line 1: press takes no place or two numbers"},
                        Case{"at 1 tap now\n", "line 1: unexpected words"},
                        Case{"at 2 tap\nat 1 tap\n", "line 2: time 1 is earlier"},
                        Case{"at 1 key\n", "line 1: key needs a key: space, enter, escape, tab"},
                        Case{"at 1 key insert\n", "line 1: key needs a key"},
                        Case{"at 1 keydown shift\n", "line 1: keydown needs a key"},
                        Case{"at 1 key shift+\n", "line 1: key needs a key"},
                        Case{"at 1 key shift+south\n", "line 1: key needs a key"},
                        Case{"at 1 key enter now\n", "line 1: key needs a key"},
                        Case{"at 1 keyup space enter\n", "line 1: keyup needs a key"},
                        Case{"at 1 pad north\n", "line 1: pad needs a button: south, up, down, left, right"},
                        Case{"at 1 pad shift+up\n", "line 1: pad needs a button"},
                        Case{"at 1 padup space\n", "line 1: padup needs a button"},
                        Case{"at 1 wheel\n", "line 1: wheel needs two numbers"},
                        Case{"at 1 wheel 0\n", "line 1: wheel needs two numbers"},
                        Case{"at 1 wheel up 1\n", "line 1: wheel needs two numbers"},
                        Case{"at 1 wheel 0 1 540\n", "line 1: wheel needs two numbers"},
                        Case{"at 1 wheel 0 1 540 x\n", "line 1: wheel needs two numbers"},
                        Case{"at 1 type   \n", "line 1: type needs text"},

                        Case{"at 1 mousedown 5\n", "line 1: mousedown needs two numbers"},
                        Case{"at 1 mousemove 5 y\n", "line 1: mousemove needs two numbers"},
                        Case{"at 1 mouseup\n", "line 1: mouseup needs two numbers"}}) {
    auto s = InputScript::parse(c.text);
    ASSERT_FALSE(s) << c.text;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; the rest of the message may change freely.
    EXPECT_EQ(s.error().rfind(c.expected, 0), 0u) << s.error();
  }
  // An unreadable file comes back as an error in the result, just like a malformed line, so
  // callers have one way to check.
  auto missing = InputScript::load("/nonexistent/script.txt");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("cannot read"), std::string::npos);
}

// Sets up a scene on a 540 by 960 screen, half the canvas size in each direction, so a script's
// 540 1700 becomes 270, 850. The life-cycle state is static and would leak from test to test,
// which is why it is reset on both sides. The base fixture is set up first and torn down last.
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
  // What one frame showed the game. The probes fill it as a braced list, so the order of the
  // fields matters: pressed, released, held, then the place.
  struct Seen {
    bool pressed, released, held;
    Vec2 at;
  };
  // Runs frames of 0.1 s; what the game sees in each.
  std::vector<Seen> run(ScriptPlayer& player, int n) {
    std::vector<Seen> out;
    for (int i = 0; i < n; ++i) {
      // The player is given the time at which the coming frame will end, so an event due within
      // that frame is applied before the game's update runs.
      player.apply(Time::unscaledTime() + 0.1);
      engine->step(0.1f);
      // Copies what the probe wrote during the step. In a test that adds no probe, this stays at
      // its default values.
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
  // Input's edges belong to a single frame, so they are read from an update inside the step and
  // kept in last_ for run to collect.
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
  EXPECT_EQ(edges(1), std::make_pair(true, false));  // 0.2 tap: down
  EXPECT_TRUE(seen[1].held);
  EXPECT_EQ(edges(2), std::make_pair(false, true));   // up in the next frame
  // A tap without a place lands at half the width and a fifth of the height: 540 / 2 = 270 and 960
  // / 5 = 192.
  EXPECT_EQ(seen[1].at, Vec2(270, 192));              // the lower middle
  EXPECT_EQ(edges(4), std::make_pair(true, false));   // 0.5 press
  EXPECT_EQ(edges(5), std::make_pair(false, false));  // still held
  EXPECT_TRUE(seen[5].held);
  EXPECT_EQ(edges(7), std::make_pair(false, true));  // 0.75 release lands in the frame to 0.8
  EXPECT_EQ(edges(9), std::make_pair(true, false));  // 1.0 click
  EXPECT_EQ(seen[9].at, Vec2(270, 850));             // canvas pixels at half scale
  EXPECT_EQ(edges(10), std::make_pair(false, true));
  EXPECT_EQ(edges(11), std::make_pair(true, false));  // the tap due at 1.0 waits its turn
  EXPECT_EQ(edges(12), std::make_pair(false, true));
  // The last release came in the thirteenth of the fourteen frames, so nothing is left to play.
  EXPECT_TRUE(player.finished());
}

// A press at a place, moves while it is held and the release: a drag, in screen pixels.
TEST_F(ScriptPlayerTest, APlacedPressDragsAlongTheMovesToItsRelease) {
  entry->createNode("Probe")->addComponent<EdgeProbe>([this] {
    last_ = {Input::pointerPressedThisFrame(), Input::pointerReleasedThisFrame(), Input::pointerHeld(),
             Input::pointerPosition()};
  });
  auto s = InputScript::parse("at 0.1 press 200 400\nat 0.2 move 600 400\nat 0.3 move 600 1000\nat 0.4 release\n");
  ASSERT_TRUE(s) << s.error();
  ScriptPlayer player(std::move(*s));
  auto seen = run(player, 5);
  EXPECT_TRUE(seen[0].pressed);
  // Halved from the script's 200 400.
  EXPECT_EQ(seen[0].at, Vec2(100, 200));
  EXPECT_TRUE(seen[1].held);
  EXPECT_EQ(seen[1].at, Vec2(300, 200));
  EXPECT_TRUE(seen[2].held);
  EXPECT_EQ(seen[2].at, Vec2(300, 500));
  EXPECT_TRUE(seen[3].released);
  // The release names no place, so the pointer stays where the last move put it.
  EXPECT_EQ(seen[3].at, Vec2(300, 500));
}

TEST_F(ScriptPlayerTest, KeysGoToTheirBackendDownThenUpInTheNextFrame) {
  std::vector<std::string> sent;  // "frame:name down|up"
  // Captured by reference in the callback below, so the loops must use this very variable as their
  // counter for the recorded frame numbers to be right.
  int frame = 0;
  // Tells apart only the three controls used in this script; any other key would be reported as
  // enter.
  auto name = [](const ScriptControl& c) { return c.pad ? "south" : c.key == Key::Space ? "space" : "enter"; };
  auto s =
      InputScript::parse("at 0.1 key space\nat 0.2 key south\nat 0.4 keydown enter\nat 0.6 keyup enter\nat 0.6 tap\n");
  ASSERT_TRUE(s) << s.error();
  // This backend only records and passes nothing on to Input, so a pointer press that the probe
  // sees can come only from the script's tap.
  ScriptPlayer player(std::move(*s), [&](const ScriptControl& c, bool down, double, double) {
    sent.push_back(std::to_string(frame) + ":" + name(c) + (down ? " down" : " up"));
  });
  entry->createNode("Probe")->addComponent<EdgeProbe>([this] { last_.pressed = Input::pointerPressedThisFrame(); });
  std::vector<Seen> seen;
  // Space goes down in frame 0 and up in frame 1. The button, due in frame 1, moves to 2 and comes
  // up in 3; enter, due in 3, moves to 4. Its release is due in frame 5 and goes out on time,
  // which pushes the tap to frame 6.
  for (frame = 0; frame < 9; ++frame) {
    player.apply(Time::unscaledTime() + 0.1);
    engine->step(0.1f);
    seen.push_back(last_);
  }
  // A press due in the frame of a key's release waits for the next frame: the button after
  // the space key, the held key after the button, the tap after the held key comes up.
  EXPECT_EQ(sent, (std::vector<std::string>{"0:space down", "1:space up", "2:south down", "3:south up", "4:enter down",
                                            "5:enter up"}));
  EXPECT_TRUE(seen[6].pressed) << "the tap";
  EXPECT_TRUE(player.finished());
}

TEST_F(ScriptPlayerTest, AWheelTurnGoesToTheBackendOnceAtThePlaceGiven) {
  struct Sent {
    int frame;
    Vec2 notches;
    bool down;
    Vec2 pointer;
  };
  std::vector<Sent> sent;
  int frame = 0;
  auto s = InputScript::parse("at 0.1 wheel 0 -3 540 960\nat 0.1 wheel 1 0\nat 0.3 tap\n");
  ASSERT_TRUE(s) << s.error();
  ScriptPlayer player(std::move(*s), [&](const ScriptControl& c, bool down, double, double) {
    // The script's tap must not come through here: it acts on the pointer directly, and a call for
    // it would fail this check.
    ASSERT_TRUE(c.wheel);
    // Reads the pointer at the moment of the call, which shows that the player moves it to the
    // given place before it hands over the turn.
    sent.push_back({frame, c.notches, down, Input::pointerPosition()});
  });
  // Puts the pointer somewhere other than the script's place, so that the position checked below
  // can only come from the script.
  Input::setPointer({1, 1});
  for (frame = 0; frame < 5; ++frame) {
    player.apply(Time::unscaledTime() + 0.1);
    engine->step(0.1f);
  }
  // Both turns in the frame they are due (a turn is no press: the second does not wait), the
  // first at the middle of the screen (half scale), the second where the pointer was left.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].frame, 0);
  EXPECT_EQ(sent[0].notches, Vec2(0, -3));
  // A turn is sent once, as a down, and no up follows; otherwise the list would hold more than two
  // entries.
  EXPECT_TRUE(sent[0].down);
  EXPECT_EQ(sent[0].pointer, Vec2(270, 480));
  EXPECT_EQ(sent[1].frame, 0);
  EXPECT_EQ(sent[1].pointer, Vec2(270, 480));
  EXPECT_TRUE(player.finished());
}

TEST_F(ScriptPlayerTest, TheMouseGoesToTheBackendAtScreenPixelsAndAPressWaitsOutARelease) {
  std::vector<std::string> sent;
  int frame = 0;
  auto s = InputScript::parse(
      "at 0.1 mousedown 540 960\nat 0.1 mousemove 1080 0\nat 0.1 mouseup 1080 0\nat 0.1 mousedown 200 400\n");
  ASSERT_TRUE(s) << s.error();
  ScriptPlayer player(std::move(*s), [&](const ScriptControl& c, bool down, double, double) {
    // Unlike press, move and release, which set the pointer themselves, the mouse commands all go
    // to the backend, with their place already turned into screen pixels.
    ASSERT_TRUE(c.mouse);
    sent.push_back(std::to_string(frame) +
                   (c.motion ? ":move "
                    : down   ? ":down "
                             : ":up ") +
                   std::to_string(int(c.screen.x)) + "," + std::to_string(int(c.screen.y)));
  });
  // All four commands are due in frame 0. The press, the move and the release go out there in
  // script order, and only the press after the release is held back to frame 1.
  for (frame = 0; frame < 3; ++frame) {
    player.apply(Time::unscaledTime() + 0.1);
    engine->step(0.1f);
  }
  // Canvas pixels at half scale; the second press comes a frame after the release.
  EXPECT_EQ(sent, (std::vector<std::string>{"0:down 270,480", "0:move 540,0", "0:up 540,0", "1:down 100,200"}));
}

TEST_F(ScriptPlayerTest, FocusAndQuitReachTheLifeCycleOnce) {
  std::vector<std::string> heard;
  Connection heard1 = AppLifecycle::onFocusChanged().add([&](bool f) { heard.push_back(f ? "gained" : "lost"); });
  Connection heard2 = AppLifecycle::onQuit().add([&] { heard.push_back("quit"); });
  // The second focus-lost and the second quit change nothing, so neither may be heard again.
  auto s = InputScript::parse("at 0.1 focus-lost\nat 0.2 focus-lost\nat 0.3 focus-gained\nat 0.4 quit\nat 0.5 quit\n");
  ASSERT_TRUE(s);
  ScriptPlayer player(std::move(*s));
  run(player, 3);
  // Fails only if the focus is back while fewer than two changes were heard. It therefore holds
  // whether or not the focus-gained at 0.3 has been played by the end of the third frame.
  EXPECT_FALSE(AppLifecycle::hasFocus() && heard.size() < 2);
  run(player, 3);
  EXPECT_EQ(heard, (std::vector<std::string>{"lost", "gained", "quit"}));
  EXPECT_TRUE(AppLifecycle::quitRequested());
  // The quit request leaves the focus as the script last set it.
  EXPECT_TRUE(AppLifecycle::hasFocus());
}

TEST_F(ScriptPlayerTest, MinimiseAndRestoreReachTheLifeCycle) {
  std::vector<std::string> heard;
  Connection heard3 = AppLifecycle::onFocusChanged().add([&](bool f) { heard.push_back(f ? "gained" : "lost"); });
  Connection heard4 =
      AppLifecycle::onBackgroundChanged().add([&](bool b) { heard.push_back(b ? "background" : "foreground"); });
  // Minimising alone must give two notices, the focus first and then the background, while
  // restoring gives only the foreground one.
  auto s = InputScript::parse("at 0.1 minimise\nat 0.2 restore\nat 0.3 focus-gained\n");
  ASSERT_TRUE(s);
  ScriptPlayer player(std::move(*s));
  // Thirty frames cover 3 s, far past the last event at 0.3, so a stray late notice would show up
  // in the list too.
  run(player, 30);
  // Out of sight is out of focus; the focus comes back on its own line, as from a window.
  EXPECT_EQ(heard, (std::vector<std::string>{"lost", "background", "foreground", "gained"}));
  EXPECT_FALSE(AppLifecycle::inBackground());
}

}  // namespace
}  // namespace rb::test
