/*
 * Builds the settings card in code and ties its controls to the player's profile. A control's
 * callback writes the new value to the profile, then redraws the row from what the profile now
 * holds; offsets, volumes and vibration are also passed on to the running level or the sound. The
 * widgets hold no settings of their own, so Show() reloads the rows each time the screen opens and
 * Hide() has nothing to save. BuildTemplate() must have run first, since it fills the pointers the
 * other methods use. The calibration dialog is built inside the panel and takes precedence for
 * Escape while it is open.
 */
#include "screens/menus/SetUIPanel.h"

#include <algorithm>
#include <string>

#include "data/AAManager.h"
#include "level/BaseGameController.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/scene/Node.h"
#include "platform/scene/Ui.h"
#include "profile/GameCacheData.h"
#include "screens/common/ScreenServices.h"
#include "screens/menus/CalibrationUIPanel.h"
#include "screens/menus/MenuPorts.h"
#include "ui/Focus.h"
#include "ui/UIAnimation.h"
#include "ui/kit/Kit.h"
#include "ui/kit/Slider.h"

namespace rb {

namespace {

// Exactly one look is left active: 0 shows the first node, and whatever else is stored, 1 or a
// stray 2, shows the second. Empty slots are skipped, so a list not filled yet does no harm.
void draw(const SetUIPanel::SwitchList& list, int value) {
  if (list[0]) list[0]->setActive(value == 0);
  if (list[1]) list[1]->setActive(value != 0);
}

// One row of the settings card: an icon, a title with a line of explanation, and a switch
// whose two looks ("On" / "Off") are the row's list.
Button* switchRow(Node* card, const char* name, kit::Icon icon, const char* title, const char* hint, float y,
                  SetUIPanel::SwitchList& list, std::function<void()> onClick) {
  Node* row = kit::panel(card, {.name = name,
                                .anchor = kit::Anchor::Top,
                                .pos = {0, y},
                                .size = {800, 170},
                                .color = kit::Palette::surfaceRaised,
                                .radius = kit::radius::Medium,
                                .blocksClicks = false});
  kit::icon(
      row,
      {.icon = icon, .size = 72, .color = kit::Palette::accentLight(0), .anchor = kit::Anchor::Left, .pos = {32, 0}});
  kit::label(row, {.name = "Title",
                   .text = title,
                   .fontSize = kit::type::Body,
                   .style = FontStyle::Bold,
                   .align = TextAnchor::MiddleLeft,
                   .anchor = kit::Anchor::Left,
                   .pos = {140, 26},
                   .size = {420, 60}});
  kit::label(row, {.name = "Hint",
                   .text = hint,
                   .fontSize = kit::type::Caption,
                   .color = kit::Palette::textMuted,
                   .align = TextAnchor::MiddleLeft,
                   .anchor = kit::Anchor::Left,
                   .pos = {140, -30},
                   .size = {440, 56},
                   .bestFit = true});
  // Only this button reacts to a press; the row's panel lets clicks through, so touching the title
  // or the icon changes nothing.
  Button* b = kit::button(row, {.name = std::string(name) + "Button",
                                .style = kit::ButtonStyle::Ghost,
                                .anchor = kit::Anchor::Right,
                                .pos = {-28, 0},
                                .size = {190, 96},
                                .onClick = std::move(onClick)});
  // Both looks lie on the button one over the other, and neither panel blocks clicks, so the press
  // still reaches the button whichever is shown.
  Node* on = kit::panel(b->node(), {.name = "On", .color = kit::Palette::success, .radius = 48, .blocksClicks = false});
  kit::label(on, {.text = "On", .fontSize = kit::type::Label, .style = FontStyle::Bold, .size = {190, 96}});
  Node* off =
      kit::panel(b->node(), {.name = "Off", .color = kit::Palette::disabled, .radius = 48, .blocksClicks = false});
  kit::label(off, {.text = "Off",
                   .fontSize = kit::type::Label,
                   .style = FontStyle::Bold,
                   .color = kit::Palette::textSecondary,
                   .size = {190, 96}});
  // The order matters: draw() takes index 0 for on and index 1 for off. The list is the panel's
  // own field passed by reference, which is how the later redraws find these nodes.
  list = {on, off};
  return b;
}

// An offset's row (audio or visual): its icon, title and hint, and the value in ms between a
// step down and a step up; the parts are named after the row (AudioOffsetDownButton ...).
struct OffsetRow {
  Button* down;
  Text* value;
  Button* up;
};
// Knows nothing of milliseconds or bounds: the buttons report only a direction, -1 or 1, and the
// panel's step method turns it into a value.
OffsetRow offsetRow(Node* card, const std::string& name, kit::Icon icon, const char* title, const char* hint, float y,
                    std::function<void(int)> step) {
  Node* row = kit::panel(card, {.name = name,
                                .anchor = kit::Anchor::Top,
                                .pos = {0, y},
                                .size = {800, 170},
                                .color = kit::Palette::surfaceRaised,
                                .radius = kit::radius::Medium,
                                .blocksClicks = false});
  kit::icon(
      row,
      {.icon = icon, .size = 72, .color = kit::Palette::accentLight(0), .anchor = kit::Anchor::Left, .pos = {32, 0}});
  kit::label(row, {.name = "Title",
                   .text = title,
                   .fontSize = kit::type::Body,
                   .style = FontStyle::Bold,
                   .align = TextAnchor::MiddleLeft,
                   .anchor = kit::Anchor::Left,
                   .pos = {140, 26},
                   .size = {300, 60}});
  kit::label(row, {.name = "Hint",
                   .text = hint,
                   .fontSize = kit::type::Caption,
                   .color = kit::Palette::textMuted,
                   .align = TextAnchor::MiddleLeft,
                   .anchor = kit::Anchor::Left,
                   .pos = {140, -30},
                   .size = {300, 56},
                   .bestFit = true});
  OffsetRow r;
  // The callback is copied into both buttons rather than moved, since the second one still needs
  // it.
  r.down = kit::button(row, {.name = name + "DownButton",
                             .text = "-",
                             .style = kit::ButtonStyle::Ghost,
                             .anchor = kit::Anchor::Right,
                             .pos = {-250, 0},
                             .size = {96, 96},
                             .onClick = [step] { step(-1); }});
  // The text is a placeholder; the stored offset replaces it when Show() redraws the rows.
  r.value = kit::label(row, {.name = name + "Value",
                             .text = "0 ms",
                             .fontSize = kit::type::Label,
                             .style = FontStyle::Bold,
                             .anchor = kit::Anchor::Right,
                             .pos = {-140, 0},
                             .size = {130, 96},
                             .bestFit = true});
  r.up = kit::button(row, {.name = name + "UpButton",
                           .text = "+",
                           .style = kit::ButtonStyle::Ghost,
                           .anchor = kit::Anchor::Right,
                           .pos = {-28, 0},
                           .size = {96, 96},
                           .onClick = [step] { step(1); }});
  return r;
}

// One volume line: its name, a slider from 0 to 100 and the value in percent.
kit::Slider* volumeLine(Node* block, const char* name, const char* title, float y, Text*& valueText,
                        std::function<void(int)> onChange) {
  kit::label(block, {.name = std::string(name) + "Title",
                     .text = title,
                     .fontSize = kit::type::Body,
                     .style = FontStyle::Bold,
                     .align = TextAnchor::MiddleLeft,
                     .anchor = kit::Anchor::TopLeft,
                     .pos = {32, y},
                     .size = {200, 96}});
  // Starts at the top of the range only until Show() sets the stored volume through
  // VolumeUIShow().
  kit::Slider* slider = kit::slider(block, {.name = std::string(name) + "Slider",
                                            .max = GameCacheData::kMaxVolume,
                                            .value = GameCacheData::kMaxVolume,
                                            .anchor = kit::Anchor::TopLeft,
                                            .pos = {230, y},
                                            .size = {420, 96},
                                            .onChange = std::move(onChange)});
  // Written through a reference into the panel's own field, so the caller gets the slider as the
  // result and the label by this route.
  valueText = kit::label(block, {.name = std::string(name) + "Text",
                                 .text = "100 %",
                                 .fontSize = kit::type::Label,
                                 .style = FontStyle::Bold,
                                 .align = TextAnchor::MiddleRight,
                                 .anchor = kit::Anchor::TopRight,
                                 .pos = {-28, y},
                                 .size = {120, 96},
                                 .bestFit = true});
  return slider;
}

// The music and effects volumes, one slider each, in a block of their own.
void volumeRows(Node* card, SetUIPanel* p, float y) {
  Node* block = kit::panel(card, {.name = "Volume",
                                  .anchor = kit::Anchor::Top,
                                  .pos = {0, y},
                                  .size = {800, 250},
                                  .color = kit::Palette::surfaceRaised,
                                  .radius = kit::radius::Medium,
                                  .blocksClicks = false});
  p->musicVolumeSlider =
      volumeLine(block, "MusicVolume", "Music", -18, p->musicVolumeText, [p](int v) { p->MusicVolumeChange(v); });
  p->effectsVolumeSlider = volumeLine(block, "EffectsVolume", "Effects", -136, p->effectsVolumeText,
                                      [p](int v) { p->EffectsVolumeChange(v); });
}

}  // namespace

// Adds the component before anything else, because the callbacks below capture its pointer. They
// belong to controls under the same panel node as the component they call.
void SetUIPanel::BuildTemplate(Node& panel) {
  auto* p = panel.addComponent<SetUIPanel>();
  kit::Popup pop =
      kit::popup(&panel, {.name = "Window", .title = "Settings", .size = {920, 1890}, .onClose = [p] { p->Hide(); }});
  p->hideButton = pop.closeButton;
  p->entry = pop.entry;
  Node* card = pop.card;
  // Vertical places are fixed distances from the card's top, not computed. A row is 170 high and
  // the next starts 200 lower, so Voice covers 170 to 340 and Shock begins at 370. Inserting or
  // resizing a row means moving those below it and checking the card's height against the Done
  // button at the bottom.
  p->voiceButton = switchRow(card, "Voice", kit::Icon::Volume, "Sound", "Music and effects", -170, p->goVoiceList,
                             [p] { p->VoiceButtonClick(); });
  p->shockButton = switchRow(card, "Shock", kit::Icon::Vibration, "Vibration", "A short buzz on a miss", -370,
                             p->goShockList, [p] { p->ShockButtonClick(); });
  p->postButton =
      switchRow(card, "Post", kit::Icon::Calendar, "Daily reminders", "Notifications at 10:00, 14:00 and 19:00", -570,
                p->goPostList, [p] { p->PostButtonClick(); });
  const OffsetRow audio = offsetRow(card, "AudioOffset", kit::Icon::Volume, "Audio offset",
                                    "Sound heard late: taps count later", -770, [p](int n) { p->AudioOffsetStep(n); });
  p->audioOffsetDownButton = audio.down;
  p->audioOffsetText = audio.value;
  p->audioOffsetUpButton = audio.up;
  // The dialog is built only at the end of this method, so the callback reads the field at the
  // time of the click instead of capturing the dialog now.
  p->calibrateButton = kit::button(card, {.name = "CalibrateButton",
                                          .text = "Calibrate",
                                          .style = kit::ButtonStyle::Ghost,
                                          .anchor = kit::Anchor::Top,
                                          .pos = {0, -960},
                                          .size = {440, 110},
                                          .onClick = [p] {
                                            if (p->calibration) p->calibration->Show();
                                          }});
  const OffsetRow visual =
      offsetRow(card, "VisualOffset", kit::Icon::Eye, "Visual offset", "Picture shown late: notes drawn earlier", -1100,
                [p](int n) { p->VisualOffsetStep(n); });
  p->visualOffsetDownButton = visual.down;
  p->visualOffsetText = visual.value;
  p->visualOffsetUpButton = visual.up;
  volumeRows(card, p, -1290);
  Button* done = kit::button(card, {.name = "DoneButton",
                                    .text = "Done",
                                    .anchor = kit::Anchor::Bottom,
                                    .pos = {0, 70},
                                    .size = {440, 130},
                                    .onClick = [p] { p->Hide(); }});
  // Keys: the three switches, the offset, the volumes and the two ways out; a bare Enter closes
  // the screen.
  panel.addComponent<FocusScope>()
      ->add(p->voiceButton)
      .add(p->shockButton)
      .add(p->postButton)
      .add(p->audioOffsetDownButton)
      .add(p->audioOffsetUpButton)
      .add(p->calibrateButton)
      .add(visual.down)
      .add(visual.up)
      .add(p->musicVolumeSlider)
      .add(p->effectsVolumeSlider)
      .add(done)
      .add(p->hideButton)
      .defaults({done});
  // The debug switch: an unlabelled, fully transparent corner of the card.
  Node* dbg = kit::panel(card, {.name = "AADebugButton",
                                .anchor = kit::Anchor::BottomLeft,
                                .pos = {0, 0},
                                .size = {140, 140},
                                .color = Color{0, 0, 0, 0},
                                .radius = kit::radius::Large});
  // The corner is a bare Button on a panel, not a kit button, so it brings no label or style. A
  // pressed scale of 1 keeps it from changing size under the finger.
  p->aaDebugButton = dbg->addComponent<Button>();
  p->aaDebugButton->pressedColor = Color::white();
  p->aaDebugButton->pressedScale = 1.f;
  // The other buttons get their callback through the kit; this one is subscribed by hand, and the
  // panel keeps what the subscription returns.
  p->keep(p->aaDebugButton->onClick.add([p] { p->OnAADebugClick(); }));
  p->calibration = CalibrationUIPanel::Build(panel);
  // Calibrating can change the stored offset while this screen stays open behind the dialog, so
  // the number is redrawn after a save; otherwise it would show the old value until the next
  // Show().
  p->calibration->onSaved = [p] { p->AudioOffsetUIShow(); };
}

// Being the last sibling puts the screen above the others under the same parent. The rows are then
// read afresh, as the profile may have changed while the screen was closed.
void SetUIPanel::Show() {
  node()->setActive(true);
  node()->setAsLastSibling();
  VoiceUIShow();
  ShockUIShow();
  PostUIShow();
  AudioOffsetUIShow();
  VisualOffsetUIShow();
  VolumeUIShow();
  if (calibration) calibration->Hide();
  // Debug taps count within one opening only: nineteen taps, a close and one more tap leave the
  // switch as it was.
  aaDebugClickCount = 0;
  if (entry) entry->Play({}, 0);
}

// The dialog is closed along with the screen, so it is not left marked active inside a hidden
// panel, where it would come back with it.
void SetUIPanel::Hide() {
  if (calibration) calibration->Hide();
  node()->setActive(false);
}

// With no profile the switch is drawn as on, since 0 is the value for on; the two switches below
// do the same.
void SetUIPanel::VoiceUIShow() { draw(goVoiceList, screens::Profile() ? screens::Profile()->SetVoice() : 0); }
void SetUIPanel::ShockUIShow() { draw(goShockList, screens::Profile() ? screens::Profile()->SetShock() : 0); }
void SetUIPanel::PostUIShow() { draw(goPostList, screens::Profile() ? screens::Profile()->SetPost() : 0); }

// Off is stored as 1, so the first press on a fresh 0 writes 1 and the next writes 0. Any other
// nonzero value counts as off and also goes back to 0. Without a profile the press has no effect.
// The other two switches flip in the same way.
void SetUIPanel::VoiceButtonClick() {
  GameCacheData* profile = screens::Profile();
  if (!profile) return;
  // The level reads the value when the next run starts; screens read SoundSwitch() each time.
  profile->SetSetVoice(profile->SetVoice() != 0 ? 0 : 1);
  VoiceUIShow();
}

// The stored value already means off when it is 1, so it maps straight to muting: after a flip
// from 0 to 1 MuteVibration becomes true. It is read back after the write, so the level gets the
// new state.
void SetUIPanel::ShockButtonClick() {
  GameCacheData* profile = screens::Profile();
  if (!profile) return;
  profile->SetSetShock(profile->SetShock() != 0 ? 0 : 1);
  ShockUIShow();
  // RefreshVibration of the level: the session's haptics follow the switch at once.
  if (BaseGameController* ctrl = BaseGameController::theCtrl) ctrl->MuteVibration = profile->SetShock() == 1;
}

void SetUIPanel::PostButtonClick() {
  GameCacheData* profile = screens::Profile();
  if (!profile) return;
  // The reminder sender reads the key each time the game loses focus; nothing else to tell.
  profile->SetSetPost(profile->SetPost() != 0 ? 0 : 1);
  PostUIShow();
}

// Only positive values need a sign added, because the conversion writes the minus itself: 15 gives
// "+15 ms", 0 gives "0 ms" and -15 gives "-15 ms". With no profile the row shows zero.
void SetUIPanel::AudioOffsetUIShow() {
  if (!audioOffsetText) return;
  const int ms = screens::Profile() ? screens::Profile()->AudioOffsetMs() : 0;
  audioOffsetText->text = (ms > 0 ? "+" : "") + std::to_string(ms) + " ms";
}

// The sum is clamped, not the step: from 298 a step up gives 303 and is stored as 300, and the
// next step down gives 295. From a stored 400 even a step down, 395, lands on 300. At a bound, a
// further press outward stores the same value again.
void SetUIPanel::AudioOffsetStep(int steps) {
  GameCacheData* profile = screens::Profile();
  if (!profile) return;
  // A value stored out of bounds (an older or edited profile) comes back inside them.
  const int ms = std::clamp(profile->AudioOffsetMs() + steps * kOffsetStepMs, -kMaxOffsetMs, kMaxOffsetMs);
  profile->SetAudioOffsetMs(ms);
  AudioOffsetUIShow();
  // The level takes seconds while the profile keeps whole milliseconds, so 15 becomes 0.015. The
  // division must be in float, or an integer one would give 0 for every value short of 1000.
  if (BaseGameController* ctrl = BaseGameController::theCtrl) ctrl->audioOffset = float(ms) / 1000.f;
}

void SetUIPanel::VisualOffsetUIShow() {
  if (!visualOffsetText) return;
  const int ms = screens::Profile() ? screens::Profile()->VisualOffsetMs() : 0;
  visualOffsetText->text = (ms > 0 ? "+" : "") + std::to_string(ms) + " ms";
}

// Works as AudioOffsetStep() does but on its own profile value and its own field of the level, so
// the two offsets never move each other.
void SetUIPanel::VisualOffsetStep(int steps) {
  GameCacheData* profile = screens::Profile();
  if (!profile) return;
  const int ms = std::clamp(profile->VisualOffsetMs() + steps * kOffsetStepMs, -kMaxOffsetMs, kMaxOffsetMs);
  profile->SetVisualOffsetMs(ms);
  VisualOffsetUIShow();
  if (BaseGameController* ctrl = BaseGameController::theCtrl) ctrl->visualOffset = float(ms) / 1000.f;
}

// Redraws both lines whichever one changed, and falls back to full volume when there is no
// profile.
void SetUIPanel::VolumeUIShow() {
  GameCacheData* profile = screens::Profile();
  const int music = profile ? profile->MusicVolume() : GameCacheData::kMaxVolume;
  const int effects = profile ? profile->EffectsVolume() : GameCacheData::kMaxVolume;
  // This also runs from within a slider's own change callback, by way of MusicVolumeChange() or
  // EffectsVolumeChange(). It therefore relies on SetValue not starting an endless round of
  // further changes.
  if (musicVolumeSlider) musicVolumeSlider->SetValue(music);
  if (effectsVolumeSlider) effectsVolumeSlider->SetValue(effects);
  if (musicVolumeText) musicVolumeText->text = std::to_string(music) + " %";
  if (effectsVolumeText) effectsVolumeText->text = std::to_string(effects) + " %";
}

// Stores first, then redraws and sends the volumes as read back from the profile rather than the
// raw percent, so the slider, the text and the sound all follow the stored value. The port takes
// both volumes together, so the untouched one is sent along as well.
void SetUIPanel::MusicVolumeChange(int percent) {
  GameCacheData* profile = screens::Profile();
  if (!profile) return;
  profile->SetMusicVolume(percent);
  VolumeUIShow();
  // Heard while the slider moves, the song or the preview behind the screen included.
  MenuPorts::applyVolumes.callIfPlugged(profile->MusicVolume(), profile->EffectsVolume());
}

void SetUIPanel::EffectsVolumeChange(int percent) {
  GameCacheData* profile = screens::Profile();
  if (!profile) return;
  profile->SetEffectsVolume(percent);
  VolumeUIShow();
  // The port is optional, hence the call that does nothing when no sound module has plugged it;
  // the volume is stored all the same.
  MenuPorts::applyVolumes.callIfPlugged(profile->MusicVolume(), profile->EffectsVolume());
}

// Taps 1 to 19 only count. The twentieth resets the counter and flips the flag, so another twenty
// are needed to flip it back. The reset comes before the profile test, so without a profile those
// twenty taps are used up.
void SetUIPanel::OnAADebugClick() {
  if (++aaDebugClickCount < kDebugTaps) return;
  aaDebugClickCount = 0;
  GameCacheData* profile = screens::Profile();
  if (!profile) return;
  SettingsStore& store = profile->Store();
  // Only a stored 1 counts as on; a missing key reads as 0, so the first flip writes 1 and flashes
  // green.
  const bool wasOn = store.getInt(AAManager::DEBUG_KEY, 0) == 1;
  store.setInt(AAManager::DEBUG_KEY, wasOn ? 0 : 1);
  // The flag is already stored by now; a missing button or image costs only the flash.
  if (!aaDebugButton) return;
  // A short flash says the tap counted: red when switched off, green when on, then gone.
  Image* img = aaDebugButton->node()->getComponent<Image>();
  if (!img) return;
  // A flash still running from an earlier flip is stopped first, or two tweens would pull the same
  // image towards different colours.
  debugFlash_.kill();
  const Color flash = wasOn ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1};
  // Half a second to the colour, then the completion callback starts another half second back to
  // transparent. The second tween takes over the same handle, so the kill here and the one in
  // onDestroy() reach whichever half is running; the callback holds raw pointers to the panel and
  // the image, so it must not outlive them. Unscaled time keeps the flash going when the game's
  // time scale is zero.
  debugFlash_ = tween::color(
      img, flash,
      {.duration = 0.5f, .timeMode = TimeMode::Unscaled, .onComplete = [this, img] {
         debugFlash_ = tween::color(img, Color{0, 0, 0, 0}, {.duration = 0.5f, .timeMode = TimeMode::Unscaled});
       }});
}

void SetUIPanel::update() {
  // Escape closes the calibration first, which answers it itself.
  if (calibration && calibration->node()->activeSelf()) return;
  // The key is claimed only once it has been pressed, and the screen closes only if the claim
  // succeeds, so an Escape that focus gives to someone else leaves this screen open.
  if (Input::keyPressed(Key::Escape) && focus::TakeKey(node())) Hide();
}

}  // namespace rb
