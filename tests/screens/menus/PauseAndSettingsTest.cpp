/*
 * Drives the pause screen, the settings and the tap calibration by button, key and direct call,
 * and checks what reaches the recorded level session, the store, the mixer and the texts on
 * screen. The settings tests write a stored value, show the screen, press something, then look at
 * both the store and the running level, since a change has to reach both without closing the
 * screen. The calibration's arithmetic is tested alone on lists of times, then once more through
 * timed input. The last test starts from the other end and opens the screens through the level's
 * ports.
 */
#include "MenusFixture.h"

#include "data/AAManager.h"
#include "level/LevelPorts.h"
#include "notifications/AndroidNotificationSender.h"
#include "platform/core/Time.h"
#include "platform/sdk/SdkPorts.h"
#include "screens/menus/CalibrationUIPanel.h"
#include "screens/rewards/SettlementUIPanel.h"
#include "ui/kit/Slider.h"

namespace rb::test {
namespace {

class PauseTest : public MenusFixture {
 protected:
  // A loop count above zero also marks the run endless: run(0.4f, 1) is endless and past its first
  // loop, run(0.3f) is a normal run.
  GameData run(float progress, int loops = 0) {
    GameData d;
    d.Progress = progress;
    d.Score = 777;
    d.IfiniteCount = loops;
    d.IsIfiniteMode = loops > 0;
    return d;
  }
};

TEST_F(PauseTest, FocusLossPauseOffersNoWayOut) {
  struct Case {
    bool isForce;
    bool quitShown;
  };
  // The focus-loss row comes first, so the second row also proves that the hidden quit button
  // returns on the next ordinary pause.
  for (const Case c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.isForce);
    session->calls.clear();
    stop()->Show(run(0.3f), c.isForce);
    EXPECT_EQ(stop()->quitButton->node()->activeSelf(), c.quitShown);
    EXPECT_TRUE(stop()->goStopWindow->activeSelf());
    EXPECT_FALSE(stop()->goPromptWindow->activeSelf());
    EXPECT_TRUE(hud->isStop);
    stop()->resumrButton->press();
    EXPECT_FALSE(stop()->node()->activeSelf());
    EXPECT_FALSE(hud->isStop);
    EXPECT_EQ(session->calls, (std::vector<std::string>{"Pause", "Unpause"}));
  }
}

TEST_F(PauseTest, LeavingWithFewerThanTwoScoredSongsSkipsTheInterstitial) {
  // Queued before the service starts. With the video asserted ready, an empty show list further
  // down means the screen chose not to offer it, not that there was none.
  adSdk.interstitial.queued = {true};
  startAds();
  ASSERT_TRUE(adSdk.interstitial.ready);

  scoreSongs(1);
  stop()->Show(run(0.5f), false);
  stop()->quitButton->press();
  EXPECT_TRUE(stop()->goPromptWindow->activeSelf());
  stop()->yesButton->press();
  EXPECT_TRUE(adSdk.interstitial.shows.empty());
  EXPECT_EQ(session->calls.back(), "ResetLevel");
  EXPECT_FALSE(stop()->node()->activeSelf());

  // With two, the interstitial is offered and the level waits for it to close.
  scoreSongs(2);
  // The first half already recorded a ResetLevel, which would spoil the zero expected while the
  // interstitial is up.
  session->calls.clear();
  stop()->Show(run(0.5f), false);
  stop()->QuitButtonCilck();
  stop()->YesButtonCilck();
  ASSERT_EQ(adSdk.interstitial.shows.size(), 1u);
  EXPECT_EQ(session->count("ResetLevel"), 0);
  ASSERT_TRUE(adSdk.display(AdFormat::Interstitial));
  ASSERT_TRUE(adSdk.hide(AdFormat::Interstitial));
  EXPECT_EQ(session->count("ResetLevel"), 1);
  // Leaving keeps the level paused for what comes next.
  EXPECT_EQ(session->count("Unpause"), 0);
}

TEST_F(PauseTest, LeavingReportsTheStarsOfTheProgressAndEndlessGoesToTheSettlement) {
  auto* settlement = root->GetSettlementUIPanel<SettlementUIPanel>();
  ASSERT_NE(settlement, nullptr);
  // Progress exactly on the second threshold (index 1) already earns the second star, so the bound
  // is inclusive.
  stop()->Show(run(GameCacheData::GetStarCrownPercentage(1)), false);
  stop()->Yes();
  EXPECT_EQ(stop()->starCrownCount, 2);
  // Just under the first threshold. The count must fall from 2 to 0, so a value kept from the
  // previous showing would be noticed.
  stop()->Show(run(GameCacheData::GetStarCrownPercentage(0) - 0.01f), false);
  stop()->Yes();
  EXPECT_EQ(stop()->starCrownCount, 0);
  EXPECT_FALSE(settlement->node()->activeSelf());

  // An endless run past its first loop ends on the settlement, with the run's record.
  const GameData endless = run(0.4f, 1);
  stop()->Show(endless, false);
  stop()->Yes();
  EXPECT_TRUE(settlement->node()->activeSelf());
  EXPECT_EQ(settlement->score, endless.Score);
  EXPECT_EQ(settlement->gameData.IfiniteCount, 1);
  // One reset for each of the two normal runs; leaving the endless run for the settlement adds
  // none.
  EXPECT_EQ(session->count("ResetLevel"), 2);
}

TEST_F(PauseTest, KeysResumeAndAnswerThePrompt) {
  stop()->Show(run(0.2f), false);
  frames(1);
  stop()->QuitButtonCilck();
  pressKey(Key::Escape);  // back from the prompt to the pause view
  EXPECT_TRUE(stop()->goStopWindow->activeSelf());
  EXPECT_TRUE(stop()->node()->activeSelf());
  pressKey(Key::Enter);  // resume
  EXPECT_FALSE(stop()->node()->activeSelf());
  EXPECT_EQ(session->calls.back(), "Unpause");
}

class SettingsTest : public MenusFixture {};

// The stored value is inverted: 0, the default, is on and 1 is off. Entry 0 of each list is the
// picture for on, entry 1 the one for off.
TEST_F(SettingsTest, SwitchesStoreOffAsOneAndDrawTheirState) {
  settings()->Show();
  struct Case {
    Button* button;
    const SetUIPanel::SwitchList* list;
    const char* key;
  };
  const Case cases[] = {{settings()->voiceButton, &settings()->goVoiceList, "SetVoice_"},
                        {settings()->shockButton, &settings()->goShockList, "SetShock_"},
                        {settings()->postButton, &settings()->goPostList, "SetPost_"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_TRUE((*c.list)[0]->activeSelf());
    c.button->press();
    EXPECT_EQ(store.getInt(c.key, 0), 1);
    EXPECT_FALSE((*c.list)[0]->activeSelf());
    EXPECT_TRUE((*c.list)[1]->activeSelf());
  }
  // With 1 stored for the voice, SoundSwitch() reads 0, the opposite sense of the stored number.
  // The vibration switch reaches the level as a mute flag, so off there is true.
  EXPECT_EQ(profile->SoundSwitch(), 0);
  EXPECT_TRUE(session->MuteVibration);
  settings()->shockButton->press();
  EXPECT_FALSE(session->MuteVibration);
}

TEST_F(SettingsTest, EachOffsetStepsWithinItsBoundsAndTheLevelFollowsAtOnce) {
  // Pointers to members let one loop body run for both offsets: the buttons and the text are
  // looked up on the settings screen, the last one on the level session.
  struct Case {
    const char* key;
    Button* SetUIPanel::*up;
    Button* SetUIPanel::*down;
    Text* SetUIPanel::*text;
    float BaseGameController::*level;
  };
  const Case cases[] = {
      {"AudioOffsetMs_", &SetUIPanel::audioOffsetUpButton, &SetUIPanel::audioOffsetDownButton,
       &SetUIPanel::audioOffsetText, &BaseGameController::audioOffset},
      {"VisualOffsetMs_", &SetUIPanel::visualOffsetUpButton, &SetUIPanel::visualOffsetDownButton,
       &SetUIPanel::visualOffsetText, &BaseGameController::visualOffset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    SetUIPanel* s = settings();
    store.setInt(c.key, 295);  // stored near the bound
    s->Show();
    EXPECT_EQ((s->*c.text)->text, "+295 ms");
    (s->*c.up)->press();
    (s->*c.up)->press();
    EXPECT_EQ(store.getInt(c.key, 0), SetUIPanel::kMaxOffsetMs) << "held at the bound";
    // The store holds whole milliseconds and the level takes seconds: 300 becomes 0.3.
    EXPECT_FLOAT_EQ(session->*c.level, 0.3f);
    // Each press moves 5 ms, so 61 presses down from 300 give 300 - 305 = -5, which also crosses
    // zero and shows the sign change in the text.
    for (int i = 0; i < 61; ++i) (s->*c.down)->press();
    EXPECT_EQ(store.getInt(c.key, 0), -5);
    EXPECT_EQ((s->*c.text)->text, "-5 ms");
    EXPECT_FLOAT_EQ(session->*c.level, -0.005f);
    store.setInt(c.key, -900);  // out of bounds (an edited profile): back inside
    (s->*c.up)->press();
    // The step is taken before the clamp: -900 + 5 = -895, held at -300. Clamping first would have
    // given -295. It also shows that a press starts from the stored value, not from the one on
    // screen.
    EXPECT_EQ(store.getInt(c.key, 0), -SetUIPanel::kMaxOffsetMs);
    s->Hide();
  }
  EXPECT_EQ(store.getInt("AudioOffsetMs_", 0), -SetUIPanel::kMaxOffsetMs) << "the visual offset left it alone";
}

TEST_F(SettingsTest, TheVolumeSlidersStoreTheirPercentAndTheMixerFollowsAtOnce) {
  store.setInt("MusicVolume_", 130);  // an edited profile: shown at the bound
  store.setInt("EffectsVolume_", 40);
  settings()->Show();
  kit::Slider* music = settings()->musicVolumeSlider;
  kit::Slider* effects = settings()->effectsVolumeSlider;
  EXPECT_EQ(music->value(), 100);
  EXPECT_EQ(settings()->musicVolumeText->text, "100 %");
  EXPECT_EQ(effects->value(), 40);
  EXPECT_EQ(settings()->effectsVolumeText->text, "40 %");

  AudioMixer& mixer = wiring->audio().mixer();
  // Each Left takes 5 percent off the shown value, so two go from 100 to 90. Counting from the
  // stored 130 would have ended at 120.
  music->FocusKey(Key::Left);
  music->FocusKey(Key::Left);
  EXPECT_EQ(store.getInt("MusicVolume_", -1), 90);
  EXPECT_EQ(settings()->musicVolumeText->text, "90 %");
  // The gain is the square of the volume: 0.9 × 0.9 = 0.81 for the music and 0.4 × 0.4 = 0.16 for
  // the effects.
  EXPECT_FLOAT_EQ(mixer.musicGain(), 0.81f) << "heard at once, on a loudness curve";
  EXPECT_FLOAT_EQ(mixer.effectsGain(), 0.16f);
  effects->FocusKey(Key::Home);
  EXPECT_EQ(store.getInt("EffectsVolume_", -1), 0);
  EXPECT_EQ(mixer.effectsGain(), 0.f);
  EXPECT_FLOAT_EQ(mixer.musicGain(), 0.81f) << "the music keeps its own";

  // Reopened, the screen shows what was stored.
  settings()->Hide();
  settings()->Show();
  EXPECT_EQ(music->value(), 90);
  EXPECT_EQ(effects->value(), 0);
}

// Evaluate works on plain lists of times, so this test needs neither the engine nor the fixture.
TEST(CalibrationResult, TheMedianOfTheCountedBeatsUnlessTheTapsSpreadTooMuch) {
  std::vector<double> beats;
  for (int i = 0; i < CalibrationUIPanel::kBeats; ++i) beats.push_back(1.0 + 0.5 * i);
  // Errors in ms per beat; the first four are the hand settling and count for nothing.
  auto taps = [&](std::vector<int> errorsMs) {
    // Turns an error for each beat into tap times: beat 4 falls at 1.0 + 0.5 × 4 = 3.0 s, so an
    // error of 30 becomes a tap at 3.030 s. A 999 adds no tap.
    std::vector<double> t;
    for (size_t i = 0; i < errorsMs.size(); ++i)
      if (errorsMs[i] != 999) t.push_back(beats[i] + errorsMs[i] / 1000.0);
    return t;
  };
  struct Case {
    const char* what;
    std::vector<int> errorsMs;  // 999: no tap
    bool saved;
    // The spread is not the full range: the steady row's counted taps run from 25 to 35 ms, yet
    // its spread is 3. In the uneven row the two middle errors, 0 and 10, give the offset 5, and
    // the spread of 80 keeps it from being saved. The row with too few taps has no spread at all
    // and fails on its count of 5.
    int offsetMs, spreadMs, counted;
  } cases[] = {
      {"steady and late", {-200, 180, 90, 0, 28, 32, 30, 25, 35, 30, 29, 31, 30, 27, 33, 30}, true, 30, 3, 12},
      {"early", {0, 0, 0, 0, -12, -8, -10, -10, -9, -11, -10, -14, -6, -10, -10, -10}, true, -10, 1, 12},
      {"uneven", {0, 0, 0, 0, -40, 40, -35, 45, -50, 30, -40, 40, 0, -45, 45, 10}, false, 5, 80, 12},
      {"too few", {0, 0, 0, 0, 20, 999, 999, 20, 999, 999, 20, 999, 999, 20, 999, 20}, false, 20, 0, 5},
      // A tap half a beat off answers no beat; the next beat keeps its own tap.
      {"stray taps", {0, 0, 0, 0, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, true, 10, 0, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> t = taps(c.errorsMs);
    // Beat 8 is at 5.0 s, so this tap at 5.26 s lies nearer to beat 9 at 5.5 s, which has its own
    // tap 10 ms late. The count must stay 12 and the spread 0. Being appended last, the tap also
    // arrives out of time order.
    if (std::string(c.what) == "stray taps") t.push_back(beats[8] + 0.26);
    const auto r = CalibrationUIPanel::Evaluate(beats, t);
    EXPECT_EQ(r.saved, c.saved);
    EXPECT_EQ(r.offsetMs, c.offsetMs);
    EXPECT_NEAR(r.spreadMs, c.spreadMs, 1);  // rounded to whole ms
    EXPECT_EQ(r.taps, c.counted);
  }
}

TEST_F(SettingsTest, CalibrationSavesTheMedianOffsetAndTheLevelTakesItAtOnce) {
  // An old offset that the result must replace: adding the measured 25 to it would give -75.
  store.setInt("AudioOffsetMs_", -100);
  settings()->Show();
  settings()->calibrateButton->press();
  CalibrationUIPanel* cal = settings()->calibration;
  ASSERT_TRUE(cal->node()->activeSelf());
  cal->startButton->press();
  ASSERT_TRUE(cal->Running());
  // Taps 25 ms after each click, stamped with their moment (frames are 1/60 s: no frame time
  // lands on a tap), alternating the pointer and the tap key.
  const double start = Time::unscaledTime() + CalibrationUIPanel::kBeat / 2;
  int beat = 0;
  // At most 600 frames, ten seconds of game time, so a calibration that never ends fails the check
  // after the loop instead of hanging the test.
  for (int i = 0; i < 60 * 10 && cal->Running(); ++i) {
    const double end = Time::unscaledTime() + 1.0 / 60;
    const double tap = start + CalibrationUIPanel::kBeat * beat + 0.025;
    // The tap is fed before the frame in which its moment falls, carrying its exact time. A result
    // of exactly 25 ms depends on that stamp, because a frame lasts about 16.7 ms.
    if (beat < CalibrationUIPanel::kBeats && tap <= end) {
      if (beat % 2)
        Input::press({270, 200}, tap);
      else
        Input::key(Key::Space, true, tap);
      ++beat;
    }
    frames(1);
    // Both inputs are let go after every frame, whichever was used, so that the next tap counts as
    // a new press.
    Input::release({270, 200});
    Input::key(Key::Space, false);
  }
  EXPECT_FALSE(cal->Running());
  const auto& r = cal->LastResult();
  EXPECT_TRUE(r.saved);
  EXPECT_EQ(r.offsetMs, 25);
  EXPECT_EQ(store.getInt("AudioOffsetMs_", 0), 25);
  EXPECT_FLOAT_EQ(session->audioOffset, 0.025f);
  EXPECT_EQ(settings()->audioOffsetText->text, "+25 ms") << "the settings row follows";
  EXPECT_EQ(cal->statusText->text, "Audio offset +25 ms");
  pressKey(Key::Escape);
  EXPECT_FALSE(cal->node()->activeSelf());
  EXPECT_TRUE(settings()->node()->activeSelf()) << "Escape closes the calibration, not the settings";
}

TEST_F(SettingsTest, RemindersSwitchedOffScheduleNothingOnFocusLoss) {
  RecordingNotificationService service;
  PortPlug notifications = SdkPorts::notifications.plug(service);
  // The reminders keep static state, so it is reset before Init and again at the end, to keep one
  // test's setup out of the next.
  AndroidNotificationSender::Reset();
  // The wiring room gave the reminders the player's store, which the settings screen writes.
  AndroidNotificationSender::Init();
  NotificationSender sender;

  sender.OnApplicationFocus(false);
  EXPECT_EQ(service.scheduled.size(), 3u);
  sender.OnApplicationFocus(true);

  settings()->Show();
  settings()->postButton->press();
  sender.OnApplicationFocus(false);
  // This also requires the three reminders of the first focus loss to be gone, not merely that no
  // new ones were added.
  EXPECT_TRUE(service.scheduled.empty());

  AndroidNotificationSender::Reset();
}

TEST_F(SettingsTest, DebugSwitchFlipsOnEveryTwentiethTapOfOneShowing) {
  auto taps = [&](int n) {
    for (int i = 0; i < n; ++i) settings()->aaDebugButton->press();
  };
  auto flag = [&] { return store.getInt(AAManager::DEBUG_KEY, 0); };
  settings()->Show();
  taps(19);
  EXPECT_EQ(flag(), 0);
  settings()->Hide();
  settings()->Show();  // the count starts again
  // 38 taps in all by now: a count that survived the hiding would have flipped the switch at the
  // first tap here.
  taps(19);
  EXPECT_EQ(flag(), 0);
  taps(1);
  EXPECT_EQ(flag(), 1);
  EXPECT_EQ(settings()->aaDebugClickCount, 0);
  // The flash goes green, then fades out; the next twentieth tap switches it back off.
  Image* img = settings()->aaDebugButton->node()->getComponent<Image>();
  seconds(0.5f);
  EXPECT_GT(img->color.g, 0.9f);
  seconds(0.6f);
  EXPECT_LT(img->color.a, 0.01f);
  // The flip set the count back to zero, so a full twenty are needed again, within the same
  // showing.
  taps(20);
  EXPECT_EQ(flag(), 0);
}

}  // namespace
}  // namespace rb::test

namespace rb::test {
namespace {

// The level's calls up to the screens, as the wiring room plugs them.
class LevelPortsTest : public MenusFixture {};

TEST_F(LevelPortsTest, TheLevelReachesHomePauseTheReviveBackgroundAndTheSettlement) {
  LevelPorts::showHome(songA());
  EXPECT_TRUE(home()->node()->activeSelf());
  EXPECT_FALSE(root->GetAllInternalUIPanelIsShow()) << "the home screen is a blocking screen";
  seconds(0.6f);
  home()->playButton->press();
  // Despite its name, this reads true when no blocking screen is open: false with the home screen
  // up, true once playing has closed it.
  EXPECT_TRUE(root->GetAllInternalUIPanelIsShow());

  // The score of 99 marks this run, so it can be recognised in the pause screen and in the
  // settlement after passing through the ports.
  GameData run;
  run.Score = 99;
  LevelPorts::showPause(run, true);  // focus loss
  EXPECT_TRUE(stop()->node()->activeSelf());
  EXPECT_FALSE(stop()->quitButton->node()->activeSelf());
  EXPECT_EQ(stop()->gameData, run);
  stop()->Hide();

  home()->InitDeath(songA(), run, true);
  // After the revive form has opened, this port hides only the backdrop and leaves the home screen
  // taking input.
  LevelPorts::shutHomeBackground();
  EXPECT_TRUE(home()->isInput);
  EXPECT_FALSE(home()->goBG->activeSelf());

  LevelPorts::showSettlement(run);
  auto* settlement = root->GetSettlementUIPanel<SettlementUIPanel>();
  EXPECT_TRUE(settlement->node()->activeSelf());
  EXPECT_EQ(settlement->score, 99);
}

}  // namespace
}  // namespace rb::test
