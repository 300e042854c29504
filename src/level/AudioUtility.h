// The front of the level's music: the audio source that plays the song and the player that
// holds its beat track. The level controller keeps one AudioUtility and binds it with
// InitializeAudio; the static operations play through the live one (the newest bound) and do
// nothing without one, or while the level controller has the sound switched off (MuteAudio),
// so a muted level never starts its music. The binding goes with its controller.
#pragma once

#include "platform/core/Instance.h"

namespace rb {

class AudioSource;
class BeatTrackPlayer;

class AudioUtility : public InstanceSlot<AudioUtility> {
 public:
  AudioUtility() = default;

  // Binds this front to the level's source and player and makes it the live one. Remembering
  // the source plays nothing, so it is done even while muted: the player may switch the sound
  // on before the next run.
  void InitializeAudio(AudioSource* source, BeatTrackPlayer* player);

  static void SetPitch(float p);
  static void PauseAudio();
  static void ResumeAudio();
  static void StopAudio();
  // Playback position = offsetTime seconds, then play.
  static void SetTimeAndPlay(float offsetTime);
  // Nothing to unload: the clip is decoded into memory with the level.
  static void UnloadNativeAudioIfLoaded() {}

  static AudioSource* Source() { return Instance ? Instance->source_ : nullptr; }
  static BeatTrackPlayer* Player() { return Instance ? Instance->player_ : nullptr; }

 private:
  // The live source while the sound may play.
  static AudioSource* Playing();
  AudioSource* source_ = nullptr;
  BeatTrackPlayer* player_ = nullptr;
};

}  // namespace rb
