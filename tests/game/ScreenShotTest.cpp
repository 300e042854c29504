// Pictures of the finished screens, drawn by the real program headless through SDL's offscreen
// driver after a scripted run to each: home, settings, gold offer, pause, death and results,
// and a level mid-song with its judgement popups.
// Each picture is kept in the build folder and checked where its widgets say things are: the
// right size, drawn (not one flat colour), text that stands out from its background, and the
// colours the screen is known by.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "GameRun.h"
#include "platform/render/ImageIo.h"

namespace rb::test {
namespace {

struct Rgb {
  int r, g, b;
};

class Picture {
 public:
  // The canvas keeps its 1080 × 1920 reference whole and gives any extra room to the longer
  // side, so one canvas pixel is min(width / 1080, height / 1920) picture pixels.
  explicit Picture(std::shared_ptr<Texture> t)
      : t_(std::move(t)),
        scale_(std::min(t_->width / 1080.f, t_->height / 1920.f)),
        canvasHeight_(t_->height / scale_) {}
  int width() const { return t_->width; }
  int height() const { return t_->height; }
  Rgb at(int x, int y) const {
    const uint8_t* p = &t_->rgba[(static_cast<size_t>(y) * t_->width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // Picture columns and rows a widget's rectangle covers (canvas y up, picture rows top down).
  struct Span {
    int x0, x1, y0, y1;
  };
  Span span(const Widget& w) const {
    return {std::clamp(int(w.x * scale_), 0, width() - 1), std::clamp(int((w.x + w.w) * scale_), 0, width()),
            std::clamp(int((canvasHeight_ - w.y - w.h) * scale_), 0, height() - 1),
            std::clamp(int((canvasHeight_ - w.y) * scale_), 0, height())};
  }
  // Calls f for every pixel of a widget's rectangle.
  template <typename F>
  void each(const Widget& w, F f) const {
    const Span s = span(w);
    for (int y = s.y0; y < s.y1; ++y)
      for (int x = s.x0; x < s.x1; ++x) f(at(x, y));
  }
  static int luma(Rgb c) { return (299 * c.r + 587 * c.g + 114 * c.b) / 1000; }
  // Spread of brightness over the whole picture.
  double lumaSpread() const {
    double sum = 0, sq = 0;
    const double n = double(width()) * height();
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) {
        const int l = luma(at(x, y));
        sum += l;
        sq += double(l) * l;
      }
    return std::sqrt(std::max(0.0, sq / n - (sum / n) * (sum / n)));
  }
  // Brightness range inside a widget: drawn text or an icon shows up as a wide one.
  int contrast(const Widget& w) const {
    int lo = 255, hi = 0;
    each(w, [&](Rgb c) {
      lo = std::min(lo, luma(c));
      hi = std::max(hi, luma(c));
    });
    return hi - lo;
  }
  template <typename Pred>
  double share(const Widget& w, Pred pred) const {
    long in = 0, all = 0;
    each(w, [&](Rgb c) {
      ++all;
      in += pred(c) ? 1 : 0;
    });
    return all ? double(in) / all : 0.0;
  }

 private:
  std::shared_ptr<Texture> t_;
  float scale_, canvasHeight_;
};

bool goldish(Rgb c) { return c.r > 180 && c.g > 120 && c.b < 110 && c.r > c.b + 90; }
bool reddish(Rgb c) { return c.r > 170 && c.r > c.g + 90 && c.r > c.b + 60; }
bool greenish(Rgb c) { return c.g > 120 && c.g > c.r + 40 && c.g > c.b + 20; }

class ScreenShotTest : public QuietHomeRunTest {
 protected:
  // The guide is behind this player, so the home screen comes up whole.
  void SetUp() override {
    QuietHomeRunTest::SetUp();
    SeedProfile({{"GuideInternalStart", "int", "1"}, {"ExternalGuide", "int", "1"}});
  }
  // Half the frame rate of a normal run keeps the drawing affordable; the dumps that find the
  // buttons step the same way, so the presses land where the picture's run has its buttons.
  std::vector<std::string> Args(std::vector<std::string> more = {}) const {
    std::vector<std::string> a{"--fps", std::to_string(fps), "--window",
                               std::to_string(width) + "x" + std::to_string(height)};
    a.insert(a.end(), more.begin(), more.end());
    return a;
  }
  int fps = 30;
  int width = 360, height = 640;  // the window, 9:16 unless a test says otherwise
  struct Shot {
    UiDump ui;
    std::unique_ptr<Picture> picture;
  };
  // Replays the script to `seconds`, drawing, and keeps the last frame as <name>.png.
  Shot Take(const std::string& name, double seconds, const std::vector<std::string>& script,
            const std::vector<std::string>& extra = {}) {
    fs::create_directories(RB_GAME_ARTEFACTS_DIR);
    const std::string png = (fs::path(RB_GAME_ARTEFACTS_DIR) / (name + ".png")).string();
    fs::remove(png);
    Shot s;
    s.ui = DumpAt(seconds, script, Args(plus(extra, {"--screenshot", png})));
    auto t = loadImage(png);
    EXPECT_TRUE(t) << name << ": " << (t ? "" : t.error());
    if (!t) return s;
    s.picture = std::make_unique<Picture>(*t);
    EXPECT_EQ(s.picture->width(), width);
    EXPECT_EQ(s.picture->height(), height);
    EXPECT_GT(s.picture->lumaSpread(), 12.0) << name << " is a flat picture";
    return s;
  }
  // Text that reads: the widget is there and stands out from its background.
  void ExpectReadable(const Shot& s, const std::string& path, int minContrast = 80) {
    const Widget* w = s.ui.find(path);
    ASSERT_TRUE(w) << path << "\n" << s.ui.describe();
    ASSERT_TRUE(s.picture);
    EXPECT_GE(s.picture->contrast(*w), minContrast) << path << " does not stand out";
  }
  static std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  // Presses play on the home screen.
  std::vector<std::string> StartRun(const std::vector<std::string>& extra) {
    std::vector<std::string> script;
    UiDump home = DumpAt(1.5, script, Args(extra));
    const Widget* play = home.find("InternalStartPlayUIPanel/PlayButton");
    EXPECT_TRUE(play) << home.describe();
    // A second on, past the half second in which the home screen ignores a play.
    if (play) script.push_back(ClickLine(2.5, home.freeSpot(*play)));
    return script;
  }
};

TEST_F(ScreenShotTest, Home) {
  Shot s = Take("home", 2, {});
  ASSERT_TRUE(s.picture);
  ExpectReadable(s, "InternalStartPlayUIPanel/Start/SongCard/MusicName");
  ExpectReadable(s, "InternalStartPlayUIPanel/Animator/Hint/Prompt");
  const Widget* coin = s.ui.find("TokensUIPanel/CoinsButton/GoldIcon");
  ASSERT_TRUE(coin);
  EXPECT_GT(s.picture->share(*coin, goldish), 0.2) << "the currency bar's coin is gold";
}

// The red of the health's heart.
bool heartRed(Rgb c) { return c.r > 180 && c.g < 130 && c.b < 160 && c.r > c.g + 90; }

// The home screen on the window shapes a desktop player picks: phone-shaped 9:16 (small and
// the default 540 × 960) and tablet-shaped 3:4. Whatever the shape, nothing hides the song's
// title, the HUD's health shows beside the song card, and a press on the card plays.
TEST_F(ScreenShotTest, HomeHoldsItsLayoutOnEveryWindowShape) {
  struct Shape {
    const char* name;
    int w, h;
  };
  for (const Shape& shape :
       {Shape{"home_9x16", 360, 640}, Shape{"home_3x4", 480, 640}, Shape{"home_540x960", 540, 960}}) {
    SCOPED_TRACE(shape.name);
    width = shape.w;
    height = shape.h;
    Shot s = Take(shape.name, 2, {});
    ASSERT_TRUE(s.picture);
    const Widget* card = s.ui.find("InternalStartPlayUIPanel/Start/SongCard");
    const Widget* title = s.ui.find("InternalStartPlayUIPanel/Start/SongCard/MusicName");
    const Widget* heart = s.ui.find("InternalUIController/Hp/Icon");
    ASSERT_TRUE(card && title && heart) << s.ui.describe();
    ASSERT_TRUE(s.ui.has("InternalStartPlayUIPanel/ActivitesButton")) << "the event card is offered\n"
                                                                      << s.ui.describe();

    // Nothing of the home screen or the currency bar sits on the card, and the card (drawn over
    // the HUD) does not sit on the HUD's health.
    auto overlaps = [](const Widget& a, const Widget& b) {
      return std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x) > 1 &&
             std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y) > 1;
    };
    for (const Widget& w : s.ui.widgets) {
      const bool ours = w.path.find("InternalStartPlayUIPanel/") != std::string::npos ||
                        w.path.find("TokensUIPanel/") != std::string::npos;
      const bool onCard = w.path.find("/Start/SongCard") != std::string::npos;
      const bool fullScreen = w.path.ends_with("InternalStartPlayUIPanel/PlayButton");
      if (ours && !onCard && !fullScreen) {
        EXPECT_FALSE(overlaps(w, *card)) << w.path << " covers the song card";
      }
    }
    EXPECT_FALSE(overlaps(*heart, *card)) << "the song card hides the HUD's health";
    EXPECT_GT(s.picture->share(*heart, heartRed), 0.15) << "the health's heart is drawn";

    // The title is centred on the card: its first letter starts as far from the card's left
    // edge as its last letter ends from the right one, so nothing covers either end.
    const Picture::Span row = s.picture->span(*title);
    int first = -1, last = -1;
    for (int x = row.x0; x < row.x1; ++x)
      for (int y = row.y0; y < row.y1; ++y)
        if (Picture::luma(s.picture->at(x, y)) > 215) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    ASSERT_GE(first, 0) << "no title drawn";
    const int left = first - row.x0, right = row.x1 - 1 - last;
    EXPECT_GT(last - first, (row.x1 - row.x0) / 4) << "the title is drawn whole";
    EXPECT_NEAR(left, right, 4) << "the title's ends sit " << left << " and " << right << " px from the card's sides";
  }

  // A press on the song card (not only on the free floor around it) starts the run.
  width = 360;
  height = 640;
  UiDump home = DumpAt(1.5, {}, Args());
  const Widget* card = home.find("InternalStartPlayUIPanel/Start/SongCard");
  ASSERT_TRUE(card) << home.describe();
  UiDump after = DumpAt(4, {ClickLine(2.5, *card)}, Args());
  EXPECT_FALSE(after.has("InternalStartPlayUIPanel/PlayButton")) << "the home screen stays up\n" << after.describe();
  EXPECT_TRUE(after.has("InternalUIController/StopButton")) << "the run is going\n" << after.describe();
}

TEST_F(ScreenShotTest, SettingsAndGoldOffer) {
  SeedProfile({{"AudioOffsetMs_", "int", "20"}, {"VisualOffsetMs_", "int", "-15"}});
  UiDump home = DumpAt(1.5, {}, Args());
  const Widget* set = home.find("InternalStartPlayUIPanel/SetButton");
  const Widget* coins = home.find("TokensUIPanel/CoinsButton");
  ASSERT_TRUE(set && coins) << home.describe();

  Shot settings = Take("settings", 2.5, {ClickLine(1.6, *set)});
  ASSERT_TRUE(settings.picture);
  // The three switches read "On" or "Off"; an "On" one is drawn green.
  for (const char* name : {"Voice/VoiceButton", "Shock/ShockButton", "Post/PostButton"}) {
    const Widget* sw = settings.ui.find(std::string("SetUIPanel/Window/Card/") + name);
    ASSERT_TRUE(sw) << name << "\n" << settings.ui.describe();
    EXPECT_TRUE(sw->text == "On" || sw->text == "Off") << name << ": " << sw->text;
    if (sw->text == "On") {
      EXPECT_GT(settings.picture->share(*sw, greenish), 0.3) << name;
    }
    EXPECT_GE(settings.picture->contrast(*sw), 80) << name << " shows no label";
  }
  ExpectReadable(settings, "SetUIPanel/Window/Card/Title");
  ExpectReadable(settings, "DoneButton");
  // Both offsets, the audio one with its calibration under it, then the visual one.
  const Widget* audio = settings.ui.find("AudioOffset/AudioOffsetValue");
  const Widget* visual = settings.ui.find("VisualOffset/VisualOffsetValue");
  const Widget* calibrate = settings.ui.find("CalibrateButton");
  ASSERT_TRUE(audio && visual && calibrate) << settings.ui.describe();
  EXPECT_EQ(audio->text, "+20 ms");
  EXPECT_EQ(visual->text, "-15 ms");
  EXPECT_GT(audio->y, calibrate->y);
  EXPECT_GT(calibrate->y, visual->y);
  ExpectReadable(settings, "AudioOffset/AudioOffsetValue");
  ExpectReadable(settings, "VisualOffset/VisualOffsetValue");
  ExpectReadable(settings, "VisualOffset/Title");

  Shot gold = Take("gold_offer", 2.5, {ClickLine(1.6, *coins)});
  ASSERT_TRUE(gold.picture);
  ExpectReadable(gold, "GetButton");
  const Widget* amount = gold.ui.find("GoldText");
  ASSERT_TRUE(amount) << gold.ui.describe();
  EXPECT_GT(std::stoi(amount->text), 0);
  const Widget* pile = gold.ui.find("Coins");
  ASSERT_TRUE(pile) << gold.ui.describe();
  EXPECT_GT(gold.picture->share(*pile, goldish), 0.1) << "the offer shows its gold";
}

TEST_F(ScreenShotTest, Pause) {
  const std::vector<std::string> autoPlay{"--auto"};
  std::vector<std::string> script = StartRun(autoPlay);
  UiDump running = DumpAt(10, script, Args(autoPlay));
  const Widget* pause = running.find("InternalUIController/StopButton");
  ASSERT_TRUE(pause) << running.describe();
  script.push_back(ClickLine(10.1, *pause));

  Shot paused = Take("pause", 11, script, autoPlay);
  ASSERT_TRUE(paused.picture);
  ExpectReadable(paused, "StopUIPanel/StopWindow/Title");
  ExpectReadable(paused, "StopUIPanel/StopWindow/ResumrButton");
  ExpectReadable(paused, "StopUIPanel/StopWindow/QuitButton");
}

TEST_F(ScreenShotTest, ResumeCountIn) {
  const std::vector<std::string> autoPlay{"--auto"};
  std::vector<std::string> script = StartRun(autoPlay);
  UiDump running = DumpAt(10, script, Args(autoPlay));
  const Widget* pause = running.find("InternalUIController/StopButton");
  ASSERT_TRUE(pause) << running.describe();
  script.push_back(ClickLine(10.1, *pause));
  UiDump paused = DumpAt(10.5, script, Args(autoPlay));
  const Widget* resume = paused.find("StopUIPanel/StopWindow/ResumrButton");
  ASSERT_TRUE(resume) << paused.describe();
  script.push_back(ClickLine(10.6, *resume));

  Shot counting = Take("count-in", 10.9, script, autoPlay);
  ASSERT_TRUE(counting.picture);
  ExpectReadable(counting, "InternalUIController/CountIn/CountInText");
}

TEST_F(ScreenShotTest, ResultsOfAFinishedSong) {
  // The whole song is drawn on the way to its results, so this run steps a quarter of the
  // usual frames (auto-play still meets every note at that rate).
  fps = 15;
  const std::vector<std::string> autoPlay{"--auto"};
  std::vector<std::string> script = StartRun(autoPlay);
  Shot results = Take("settlement", kGuideResultsAt, script, autoPlay);
  ASSERT_TRUE(results.picture);
  ExpectReadable(results, "SettlementUIPanel/TitleText");
  ExpectReadable(results, "SettlementUIPanel/TimingLine/TimingMeanText");
  ExpectReadable(results, "SettlementUIPanel/TimingLine/TimingCountsText");
  ExpectReadable(results, "SettlementUIPanel/MusicNameText");
  ExpectReadable(results, "SettlementUIPanel/ScoreText");
  const Widget* claim = results.ui.find("SettlementUIPanel/Ad_Button");
  ASSERT_TRUE(claim) << results.ui.describe();
  EXPECT_GT(results.picture->share(*claim, greenish), 0.3) << "the claim button is green";
  const Widget* gold = results.ui.find("SettlementUIPanel/GoldRow/PlayGoldText");
  ASSERT_TRUE(gold) << results.ui.describe();
  EXPECT_GT(results.picture->share(*gold, goldish), 0.05) << "the payout is written in gold";
}

bool focusLight(Rgb c) { return c.r > 200 && c.g > 180 && c.b > 70 && c.b < 190 && c.r > c.b + 60; }

// A key on the results screen shows where the keyboard focus is: a light ring round
// "No thanks", the choice a bare Enter takes, and none round the video button.
TEST_F(ScreenShotTest, KeyboardFocusRingOnTheResults) {
  fps = 15;
  const std::vector<std::string> autoPlay{"--auto"};
  std::vector<std::string> script = StartRun(autoPlay);
  script.push_back(At(kGuideResultsAt + 0.2, "key down"));
  Shot results = Take("settlement_focus", kGuideResultsAt + 1, script, autoPlay);
  ASSERT_TRUE(results.picture);
  const Widget* ring = results.ui.find("SettlementUIPanel/NoThanksButton/FocusRing");
  ASSERT_TRUE(ring) << "the ring is on No thanks\n" << results.ui.describe();
  EXPECT_FALSE(results.ui.has("Ad_Button/FocusRing"));
  // The ring is drawn along its edge: the band between the ring's rectangle and the button's.
  const Widget* button = results.ui.find("SettlementUIPanel/NoThanksButton");
  ASSERT_TRUE(button);
  Widget top = *ring;
  top.y = button->y + button->h;
  top.h = ring->y + ring->h - top.y;
  top.x += ring->w * 0.25f;
  top.w *= 0.5f;
  EXPECT_GT(results.picture->share(top, focusLight), 0.15) << "the ring's top edge is drawn in the focus light";
  const Widget* claim = results.ui.find("SettlementUIPanel/Ad_Button");
  ASSERT_TRUE(claim);
  EXPECT_LT(results.picture->share(*claim, focusLight), 0.02);
}

TEST_F(ScreenShotTest, Death) {
  const auto songs = BuiltInSongs();
  ASSERT_GE(songs.size(), 2u);
  // Auto-play hits every note, so one stray press on a song after the guide's is the death.
  const std::vector<std::string> extra{"--auto", "--song", songs[1].musicPath};
  std::vector<std::string> script = StartRun(extra);
  script.push_back(At(10.5, "click 540 500"));
  Shot dead = Take("death", 13.5, script, extra);
  ASSERT_TRUE(dead.picture);
  const Widget* title = nullptr;
  for (const auto& w : dead.ui.widgets)
    if (w.kind == "Text" && w.text == "Keep going?") title = &w;
  ASSERT_TRUE(title) << "the death screen never appears after the runner died\n" << dead.ui.describe();
  EXPECT_GE(dead.picture->contrast(*title), 80);
  ExpectReadable(dead, "DeathUIPanel/Card/Continue/ContinueButton");
  ExpectReadable(dead, "DeathUIPanel/Card/Continue/Ring/CountdownText");
}

TEST_F(ScreenShotTest, JudgementPopupsMidSong) {
  const std::vector<std::string> autoPlay{"--auto"};
  std::vector<std::string> script = StartRun(autoPlay);
  // The first moment a perfect's popup shows a streak of three or more (the headless runs
  // replay exactly), then a fifth of a second on, when it has popped to its full size.
  double at = 0;
  for (double t = 6; t < 20 && at == 0; t += 0.25) {
    const UiDump d = DumpAt(t, script, Args(autoPlay));
    const Widget* s = d.find("Perfect/Badge/ComboBadge/ComboText");
    if (s && s->text.size() > 1 && s->text[0] == 'X' && std::stoi(s->text.substr(1)) >= 3) at = t + 0.2;
  }
  ASSERT_GT(at, 0) << "no perfect popup with a streak in the first seconds of the song";

  Shot shot = Take("popups", at, script, autoPlay);
  ASSERT_TRUE(shot.picture);
  const Widget* word = shot.ui.find("Perfect/Badge/Word");
  ASSERT_TRUE(word) << shot.ui.describe();
  EXPECT_EQ(word->text, "Perfect");
  // The word is written in gold over the dark track: a good part of its box is gold, and it
  // stands out.
  EXPECT_GT(shot.picture->share(*word, goldish), 0.1) << "the word is drawn in gold";
  EXPECT_GE(shot.picture->contrast(*word), 120);
  const Widget* streak = shot.ui.find("Perfect/Badge/ComboBadge/ComboText");
  ASSERT_TRUE(streak) << shot.ui.describe();
  EXPECT_EQ(streak->text.rfind('X', 0), 0u) << streak->text;
  EXPECT_GE(std::stoi(streak->text.substr(1)), 3) << streak->text;
  const Widget* badge = shot.ui.find("Perfect/Badge/ComboBadge");
  ASSERT_TRUE(badge);
  EXPECT_GT(shot.picture->share(*badge, goldish), 0.4) << "the streak sits on a gold badge";
  EXPECT_GE(shot.picture->contrast(*streak), 120) << "the streak reads on its badge";
}

// The same auto-played moment drawn without and with a visual offset of a quarter second: the
// dots and the track are drawn nearer, the run itself (its score, its HUD) is the same.
TEST_F(ScreenShotTest, AVisualOffsetDrawsTheTrackNearer) {
  const std::vector<std::string> autoPlay{"--auto"};
  std::vector<std::string> script = StartRun(autoPlay);
  Shot plain = Take("level", 9, script, autoPlay);
  SeedProfile({{"VisualOffsetMs_", "int", "250"}});
  Shot shifted = Take("level_visual_offset", 9, script, autoPlay);
  ASSERT_TRUE(plain.picture && shifted.picture);
  const Widget* score = plain.ui.find("ProgressScoreUIPanel/scoreTextBG/Score");
  const Widget* scoreShifted = shifted.ui.find("ProgressScoreUIPanel/scoreTextBG/Score");
  ASSERT_TRUE(score && scoreShifted) << plain.ui.describe();
  EXPECT_EQ(scoreShifted->text, score->text);
  // Below the HUD: the track.
  long changed = 0, all = 0;
  for (int y = plain.picture->height() / 3; y < plain.picture->height(); ++y)
    for (int x = 0; x < plain.picture->width(); ++x) {
      ++all;
      changed += std::abs(Picture::luma(plain.picture->at(x, y)) - Picture::luma(shifted.picture->at(x, y))) > 40;
    }
  EXPECT_GT(double(changed) / double(all), 0.01) << "the track is drawn elsewhere";
}

TEST_F(ScreenShotTest, MissPopupAtADeath) {
  const auto songs = BuiltInSongs();
  ASSERT_GE(songs.size(), 2u);
  // As in the death picture: one stray press kills the runner.
  const std::vector<std::string> extra{"--auto", "--song", songs[1].musicPath};
  std::vector<std::string> script = StartRun(extra);
  script.push_back(At(10.5, "click 540 500"));
  Shot dead = Take("miss", 10.9, script, extra);
  ASSERT_TRUE(dead.picture);
  const Widget* word = dead.ui.find("Miss/Badge/Word");
  ASSERT_TRUE(word) << dead.ui.describe();
  EXPECT_EQ(word->text, "Miss");
  EXPECT_GT(dead.picture->share(*word, reddish), 0.06) << "the miss is written in red";
  EXPECT_GE(dead.picture->contrast(*word), 100);
}

}  // namespace
}  // namespace rb::test
