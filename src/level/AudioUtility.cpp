#include "level/AudioUtility.h"

#include "level/BaseGameController.h"
#include "platform/audio/AudioSource.h"

namespace rb {

bool AudioUtility::Muted() {
  const BaseGameController* c = BaseGameController::theCtrl;
  return c && c->MuteAudio;
}

// Remembering the source plays nothing, so it is done even while muted: the player may switch
// the sound on before the next run.
void AudioUtility::InitializeAudio(AudioSource* source, BeatTrackPlayer* player) {
  source_ = source;
  player_ = player;
}

void AudioUtility::Release(const AudioSource* source) {
  if (source_ != source) return;
  source_ = nullptr;
  player_ = nullptr;
}

void AudioUtility::SetPitch(float p) {
  if (Muted() || !source_) return;
  source_->setPitch(p);
}

void AudioUtility::PauseAudio() {
  if (Muted() || !source_) return;
  source_->pause();
}

void AudioUtility::ResumeAudio() {
  if (Muted() || !source_) return;
  source_->play();  // from the paused position
}

void AudioUtility::StopAudio() {
  if (Muted() || !source_) return;
  source_->stop();
}

void AudioUtility::SetTimeAndPlay(float offsetTime) {
  if (Muted() || !source_) return;
  source_->setTime(offsetTime < 0 ? 0.0 : double(offsetTime));
  source_->play();
}

}  // namespace rb
