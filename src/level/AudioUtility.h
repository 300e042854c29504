// The static front of the level's music: the audio source that plays the song and the player
// that holds its beat track. Every operation does nothing while the level controller has the
// sound switched off (MuteAudio), so a muted level never starts its music.
#pragma once

namespace rb {

class AudioSource;
class BeatTrackPlayer;

class AudioUtility {
 public:
  static void InitializeAudio(AudioSource* source, BeatTrackPlayer* player);
  static void SetPitch(float p);
  static void PauseAudio();
  static void ResumeAudio();
  static void StopAudio();
  // Playback position = offsetTime seconds, then play.
  static void SetTimeAndPlay(float offsetTime);
  // Nothing to unload: the clip is decoded into memory with the level.
  static void UnloadNativeAudioIfLoaded() {}
  // Forgets the source and the player (their level is going away).
  static void Release(const AudioSource* source);

  static AudioSource* Source() { return source_; }
  static BeatTrackPlayer* Player() { return player_; }

 private:
  static bool Muted();
  static inline AudioSource* source_ = nullptr;
  static inline BeatTrackPlayer* player_ = nullptr;
};

}  // namespace rb
