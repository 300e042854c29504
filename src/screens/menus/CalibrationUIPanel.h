// The timing calibration, a dialog of the settings screen: a click at 120 beats a minute with
// a marker pulsing on each; the player taps along (a finger, the mouse, Space, Enter or the
// controller's south button) for 16 beats. The first four settle the hand and are not counted;
// the audio offset is the median error of the rest, saved to the profile and applied to the
// running level at once, unless the taps spread too much (their interquartile range over
// 40 ms): then the player is asked to try again and nothing is saved.
#pragma once

#include <functional>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"
#include "ui/Focus.h"

namespace rb {

class Button;
class Node;
class Text;

class CalibrationUIPanel : public Behaviour, public FocusKeys {
 public:
  static constexpr double kBeat = 0.5;  // seconds: 120 beats a minute
  static constexpr int kBeats = 16;
  static constexpr int kIgnored = 4;
  static constexpr double kMaxSpread = 0.040;
  // A tap further than this from every beat answers none of them.
  static constexpr double kMatchWindow = 0.25;
  // Fewer of the counted beats answered than this is no measurement.
  static constexpr int kMinTaps = 8;

  struct Result {
    bool saved = false;
    int offsetMs = 0;  // the median error, late positive
    int spreadMs = 0;  // the interquartile range of the errors
    int taps = 0;      // counted beats answered
  };
  // The taps measured against the beats as heard (seconds on one clock): each counted beat
  // takes the tap nearest to it within kMatchWindow.
  static Result Evaluate(const std::vector<double>& beatsHeard, const std::vector<double>& taps);

  Node* marker = nullptr;
  Text* statusText = nullptr;
  Text* resultText = nullptr;
  Button* startButton = nullptr;
  Button* closeButton = nullptr;
  std::function<void()> onSaved;  // after a result is saved

  CalibrationUIPanel() { wantUpdate(); }
  static CalibrationUIPanel* Build(Node& parent);

  void Show();
  void Hide();
  // The clicks start half a beat from now.
  void StartButtonClick();
  bool Running() const { return running_; }
  const Result& LastResult() const { return result_; }

  void update() override;
  void onDestroy() override { pulse_.kill(); }

  // The tap keys press the calibration while it runs (FocusKeys).
  bool FocusAvailable() const override { return running_; }
  bool FocusKey(Key) override { return false; }
  void FocusPress() override;

 private:
  void Tap(double at);
  void Finish();

  bool running_ = false;
  double start_ = 0;
  int clicked_ = 0;
  std::vector<double> heard_;  // each clicked beat, when it is heard
  std::vector<double> taps_;
  Result result_;
  Tween pulse_;
};

}  // namespace rb
