/*
 * Measures how early or late a player taps against a steady click and turns the result into an
 * audio offset. StartButtonClick clears the two time lists and sets the running flag; from then on
 * update plays the clicks into heard_ and gathers pointer presses into taps_, while FocusPress
 * adds the key presses. Once the last click's window has passed, Finish hands both lists to
 * Evaluate, which needs no screen, and saves or rejects the outcome. Both lists hold seconds on
 * the same clock, so they can be compared directly.
 */
#include "screens/menus/CalibrationUIPanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "level/BaseGameController.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/scene/Node.h"
#include "platform/scene/Ui.h"
#include "profile/GameCacheData.h"
#include "screens/common/ScreenServices.h"
#include "screens/menus/MenuPorts.h"
#include "screens/menus/SetUIPanel.h"
#include "ui/kit/Kit.h"

namespace rb {

namespace {

// The q-quantile of sorted values, interpolated between neighbours.
double quantile(const std::vector<double>& sorted, double q) {
  // The list must not be empty, as size() - 1 would wrap round; Evaluate returns before this when
  // nothing matched. With four values and q = 0.25, pos is 0.75, so the result lies three quarters
  // of the way from the first to the second.
  const double pos = q * double(sorted.size() - 1);
  const auto lo = size_t(std::floor(pos));
  const size_t hi = std::min(lo + 1, sorted.size() - 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (pos - double(lo));
}

std::string signedMs(int ms) { return (ms > 0 ? "+" : "") + std::to_string(ms) + " ms"; }

}  // namespace

CalibrationUIPanel::Result CalibrationUIPanel::Evaluate(const std::vector<double>& beatsHeard,
                                                        const std::vector<double>& taps) {
  std::vector<double> errors;
  // Beats are matched one by one and a tap is not used up; of two equally near taps the one stored
  // first wins. A beat with no tap in its window adds no error and only lowers the count.
  for (size_t b = kIgnored; b < beatsHeard.size(); ++b) {
    const double* best = nullptr;
    for (const double& t : taps)
      if (std::abs(t - beatsHeard[b]) <= kMatchWindow &&
          (!best || std::abs(t - beatsHeard[b]) < std::abs(*best - beatsHeard[b])))
        best = &t;
    if (best) errors.push_back(*best - beatsHeard[b]);
  }
  Result r;
  r.taps = int(errors.size());
  if (errors.empty()) return r;
  std::sort(errors.begin(), errors.end());
  // Eight errors of 10, 12, 14 and so on up to 24 ms give a median of 17 and quartiles of 13.5 and
  // 20.5, so the spread is 7 ms and the result counts as saved.
  const double median = quantile(errors, 0.5);
  const double spread = quantile(errors, 0.75) - quantile(errors, 0.25);
  r.offsetMs = int(std::lround(median * 1000));
  r.spreadMs = int(std::lround(spread * 1000));
  r.saved = r.taps >= kMinTaps && spread <= kMaxSpread;
  return r;
}

CalibrationUIPanel* CalibrationUIPanel::Build(Node& parent) {
  Node* root = kit::panel(&parent, {.name = "CalibrationUIPanel", .color = Color::clear(), .blocksClicks = false});
  auto* p = root->addComponent<CalibrationUIPanel>();
  kit::Popup pop =
      kit::popup(root, {.name = "Window", .title = "Calibrate", .size = {920, 1100}, .onClose = [p] { p->Hide(); }});
  p->closeButton = pop.closeButton;
  Node* card = pop.card;
  kit::label(card, {.name = "Hint",
                    .text = "Tap along with the click: a finger, the mouse, Space or a controller",
                    .fontSize = kit::type::Caption,
                    .color = kit::Palette::textMuted,
                    .anchor = kit::Anchor::Top,
                    .pos = {0, -200},
                    .size = {760, 80},
                    .bestFit = true});
  p->marker = kit::panel(card, {.name = "Marker",
                                .anchor = kit::Anchor::Center,
                                .pos = {0, 60},
                                .size = {220, 220},
                                .color = kit::Palette::accentLight(0),
                                .radius = 110,
                                .blocksClicks = false});
  p->statusText = kit::label(card, {.name = "StatusText",
                                    .text = "",
                                    .fontSize = kit::type::Body,
                                    .style = FontStyle::Bold,
                                    .anchor = kit::Anchor::Center,
                                    .pos = {0, -150},
                                    .size = {760, 70}});
  p->resultText = kit::label(card, {.name = "ResultText",
                                    .text = "",
                                    .fontSize = kit::type::Body,
                                    .anchor = kit::Anchor::Center,
                                    .pos = {0, -240},
                                    .size = {760, 70},
                                    .bestFit = true});
  p->startButton = kit::button(card, {.name = "StartButton",
                                      .text = "Start",
                                      .anchor = kit::Anchor::Bottom,
                                      .pos = {0, 70},
                                      .size = {440, 130},
                                      .onClick = [p] { p->StartButtonClick(); }});
  // Keys: Start and the way out; while the clicks run the tap keys press the calibration.
  root->addComponent<FocusScope>()->add(p).add(p->startButton).add(p->closeButton).defaults({p->startButton});
  root->setActive(false);
  return p;
}

void CalibrationUIPanel::Show() {
  node()->setActive(true);
  node()->setAsLastSibling();
  running_ = false;
  if (startButton) startButton->node()->setActive(true);
  if (statusText) statusText->text = "16 clicks: tap on each";
  if (resultText) resultText->text = "";
}

void CalibrationUIPanel::Hide() {
  running_ = false;
  pulse_.kill();
  node()->setActive(false);
}

void CalibrationUIPanel::StartButtonClick() {
  running_ = true;
  start_ = Time::unscaledTime() + kBeat / 2;
  clicked_ = 0;
  // Evaluate skips the first beats by index, so times left from an earlier round would shift which
  // ones are ignored.
  heard_.clear();
  taps_.clear();
  if (startButton) startButton->node()->setActive(false);
  if (statusText) statusText->text = "Listen and tap";
  if (resultText) resultText->text = "";
  // The press that started it is no tap.
  if (Node* n = node()) focus::Focus(n);
}

void CalibrationUIPanel::FocusPress() {
  // A key event's own time is closer to the press than the frame's. A press without one, such as
  // the controller's, falls back to the current time.
  double at = Input::kNoTime;
  for (Key k : {Key::Space, Key::Enter})
    if (Input::keyPressed(k) && !std::isnan(Input::keyPressTime(k))) at = Input::keyPressTime(k);
  Tap(std::isnan(at) ? Time::unscaledTime() : at);
}

void CalibrationUIPanel::Tap(double at) {
  if (running_) taps_.push_back(at);
}

void CalibrationUIPanel::update() {
  if (Input::keyPressed(Key::Escape) && focus::TakeKey(node())) {
    Hide();
    return;
  }
  if (!running_) return;
  const double now = Time::unscaledTime();
  if (Input::pointerPressedThisFrame()) {
    const double at = Input::pointerPressTime();
    Tap(std::isnan(at) ? now : at);
  }
  // Each due time is counted from start_, so a late frame doesn't push back later clicks: the
  // fourth is due 1.5 s after start_ whatever happened before. What is stored is the time the
  // click was really played, so a delayed one is still judged fairly.
  if (clicked_ < kBeats && now >= start_ + kBeat * clicked_) {
    // The click sounds a device latency after it is played; the marker pulses with it.
    const double latency = MenuPorts::playClick.callIfPlugged().value_or(0.0);
    heard_.push_back(now + latency);
    ++clicked_;
    if (marker) {
      marker->setLocalScale({1.35f, 1.35f, 1});
      pulse_.kill();
      pulse_ = tween::scale(marker, {1, 1, 1}, {.duration = 0.25f, .timeMode = TimeMode::Unscaled});
    }
    if (statusText) statusText->text = std::to_string(clicked_) + " / " + std::to_string(kBeats);
  }
  // The wait lets a late tap on the last beat still count. heard_ can't be empty here, since
  // clicked_ grows only together with it.
  if (clicked_ >= kBeats && now >= heard_.back() + kMatchWindow) Finish();
}

void CalibrationUIPanel::Finish() {
  // Clearing the flag first also makes FocusAvailable false, so the tap keys stop pressing the
  // calibration.
  running_ = false;
  result_ = Evaluate(heard_, taps_);
  if (startButton) startButton->node()->setActive(true);
  GameCacheData* profile = screens::Profile();
  if (result_.saved) {
    // LastResult must report what was stored, so the clamped value is written back. The profile
    // keeps milliseconds and the level takes seconds: 35 ms becomes 0.035.
    const int ms = std::clamp(result_.offsetMs, -SetUIPanel::kMaxOffsetMs, SetUIPanel::kMaxOffsetMs);
    result_.offsetMs = ms;
    if (profile) profile->SetAudioOffsetMs(ms);
    if (BaseGameController* ctrl = BaseGameController::theCtrl) ctrl->audioOffset = float(ms) / 1000.f;
    if (statusText) statusText->text = "Audio offset " + signedMs(ms);
    if (resultText) resultText->text = "Saved (spread " + std::to_string(result_.spreadMs) + " ms)";
    if (onSaved) onSaved();
  } else {
    if (statusText) statusText->text = "Try again";
    // The 40 in the text repeats kMaxSpread and has to change with it.
    if (resultText)
      resultText->text = result_.taps < kMinTaps
                             ? "Too few taps on the beat"
                             : "Taps too uneven (spread " + std::to_string(result_.spreadMs) + " ms, at most 40)";
  }
}

}  // namespace rb
