// The settings screen (Notification layer): sound, vibration and daily reminders, each an
// on/off switch over a profile key (1 = off); below them the audio offset, stepped in
// milliseconds, with its calibration, and the visual offset likewise; the music and effects
// volumes, each a slider (the sound switch still silences both); and a debug switch hidden in
// the screen's corner that flips the content catalogue's debug flag on every twentieth tap.
#pragma once

#include <array>

#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace rb {

class Button;
class CalibrationUIPanel;
class Image;
class Node;
class Text;
class UIAnimation;
namespace kit {
class Slider;
}

class SetUIPanel : public Behaviour {
 public:
  static constexpr int kDebugTaps = 20;
  // The audio offset's step and its bounds either way, in milliseconds.
  static constexpr int kOffsetStepMs = 5;
  static constexpr int kMaxOffsetMs = 300;

  // Index 0 is shown while the stored value is 0 (on), index 1 while it is 1 (off).
  using SwitchList = std::array<Node*, 2>;
  Button* voiceButton = nullptr;
  SwitchList goVoiceList{};
  Button* shockButton = nullptr;
  SwitchList goShockList{};
  Button* postButton = nullptr;
  SwitchList goPostList{};
  Button* audioOffsetDownButton = nullptr;
  Button* audioOffsetUpButton = nullptr;
  Text* audioOffsetText = nullptr;
  Button* calibrateButton = nullptr;
  Button* visualOffsetDownButton = nullptr;
  Button* visualOffsetUpButton = nullptr;
  Text* visualOffsetText = nullptr;
  kit::Slider* musicVolumeSlider = nullptr;
  Text* musicVolumeText = nullptr;
  kit::Slider* effectsVolumeSlider = nullptr;
  Text* effectsVolumeText = nullptr;
  CalibrationUIPanel* calibration = nullptr;  // the dialog the calibrate button opens
  Button* hideButton = nullptr;
  Button* aaDebugButton = nullptr;
  int aaDebugClickCount = 0;
  UIAnimation* entry = nullptr;

  SetUIPanel() { wantUpdate(); }

  void Show();
  void Hide();
  void VoiceButtonClick();
  void ShockButtonClick();
  void PostButtonClick();
  // Moves the audio offset by `steps` steps, within its bounds; the running level follows at once.
  void AudioOffsetStep(int steps);
  void AudioOffsetUIShow();
  // The visual offset likewise (same steps and bounds); the running level draws with it at once.
  void VisualOffsetStep(int steps);
  void VisualOffsetUIShow();
  // A slider moved: the volume is stored and heard at once.
  void MusicVolumeChange(int percent);
  void EffectsVolumeChange(int percent);
  void VolumeUIShow();
  void OnAADebugClick();
  void VoiceUIShow();
  void ShockUIShow();
  void PostUIShow();

  static void BuildTemplate(Node& panel);

  void update() override;
  void onDestroy() override { debugFlash_.kill(); }

 private:
  Tween debugFlash_;
};

}  // namespace rb
