/*
 * Forwards pitch, pause, resume, stop and seek requests to the bound audio source; each one first
 * asks Playing(), whose null answer turns the call into a no-op.
 */
#include "level/AudioUtility.h"

#include "level/BaseGameController.h"
#include "platform/audio/AudioSource.h"

namespace rb {

void AudioUtility::InitializeAudio(AudioSource* source, BeatTrackPlayer* player) {
  source_ = source;
  player_ = player;
  takeInstance();
}

AudioSource* AudioUtility::Playing() {
  // Without a level controller the sound counts as on; it takes a live one with MuteAudio set to
  // suppress it.
  const BaseGameController* c = BaseGameController::theCtrl;
  if (c && c->MuteAudio) return nullptr;
  return Source();
}

void AudioUtility::SetPitch(float p) {
  if (AudioSource* s = Playing()) s->setPitch(p);
}

void AudioUtility::PauseAudio() {
  if (AudioSource* s = Playing()) s->pause();
}

void AudioUtility::ResumeAudio() {
  if (AudioSource* s = Playing()) s->play();  // from the paused position
}

void AudioUtility::StopAudio() {
  if (AudioSource* s = Playing()) s->stop();
}

void AudioUtility::SetTimeAndPlay(float offsetTime) {
  if (AudioSource* s = Playing()) {
    // Negative offsets clamp to the start: -0.5 plays from 0.
    s->setTime(offsetTime < 0 ? 0.0 : double(offsetTime));
    s->play();
  }
}

}  // namespace rb
