// SDL2 audio device: opening, the callback that pulls from the mixer, the stall watchdog.
#include "platform/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/audio/AudioMixer.h"

namespace rb {
namespace {

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SDLCALL sdlCallback(void* user, Uint8* stream, int len) {
  static_cast<SdlAudioDevice*>(user)->onCallback(reinterpret_cast<float*>(stream),
                                                 len / static_cast<int>(sizeof(float) * AudioMixer::kChannels));
}

// Runs on whichever thread posts the event: SDL's audio thread when it loses the device.
int SDLCALL sdlEventWatch(void* user, SDL_Event* event) {
  if (event->type == SDL_AUDIODEVICEREMOVED && !event->adevice.iscapture)
    static_cast<SdlAudioDevice*>(user)->onRemoved(event->adevice.which);
  return 1;
}

}  // namespace

SdlAudioDevice::SdlAudioDevice() : SdlAudioDevice(Options{}) {}

SdlAudioDevice::SdlAudioDevice(Options options) : options_(options) {}

SdlAudioDevice::~SdlAudioDevice() { stop(); }

std::string SdlAudioDevice::name() const { return driver_.empty() ? "SDL audio" : "SDL audio (" + driver_ + ")"; }

Status SdlAudioDevice::start(AudioMixer& mixer) {
  if (device_) return Status::success();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Status::failure(std::string("SDL audio: ") + SDL_GetError());
  subsystem_ = true;
  if (const char* d = SDL_GetCurrentAudioDriver()) driver_ = d;
  mixer_ = &mixer;

  SDL_AudioSpec want{};
  want.freq = AudioMixer::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = AudioMixer::kChannels;
  want.samples = static_cast<Uint16>(std::clamp(options_.bufferFrames, 64, 8192));
  want.callback = sdlCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Only the buffer size may change: SDL converts rate, format and channels for us, so the
  // mixer always sees 48 kHz float stereo.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ == 0) {
    std::string why = SDL_GetError();
    stop();
    return Status::failure(why);
  }
  rate_ = have.freq;
  frames_ = have.samples;
  callbacks_ = 0;
  removed_ = false;
  watched_ = device_;
  // SDL tells of a lost device only through its event queue, which the input layer drains: a
  // watch sees the event as it is posted.
  SDL_AddEventWatch(sdlEventWatch, this);
  watching_ = true;
  lastCallback_ = steadySeconds();
  SDL_PauseAudioDevice(device_, 0);
  return Status::success();
}

void SdlAudioDevice::stop() {
  if (watching_) {
    SDL_DelEventWatch(sdlEventWatch, this);
    watching_ = false;
  }
  watched_ = 0;
  if (device_) {
    // Closing waits for a running callback to return, so the mixer is not touched after this.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
  mixer_ = nullptr;
}

void SdlAudioDevice::onCallback(float* out, int frames) {
  const double now = steadySeconds();
  mixer_->render(out, frames, now * AudioMixer::kSampleRate);
  if (callbacks_.fetch_add(1) == 0) firstCallback_ = now;
  lastCallback_ = now;
}

double SdlAudioDevice::outputLatency() const { return rate_ > 0 ? static_cast<double>(frames_) / rate_ : 0.0; }

double SdlAudioDevice::clockFrames() const { return steadySeconds() * AudioMixer::kSampleRate; }

void SdlAudioDevice::onRemoved(uint32_t device) {
  if (device != 0 && device == watched_.load()) removed_ = true;
}

std::string SdlAudioDevice::fault() const {
  if (!device_) return "it is closed";
  if (removed_.load()) return "it was removed";
  if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) return "SDL stopped it";
  const double quiet = steadySeconds() - lastCallback_.load();
  if (quiet < options_.stallSeconds) return {};
  char why[64];
  std::snprintf(why, sizeof why, "it asked for no sound in %.1f s", quiet);
  return why;
}

double SdlAudioDevice::measuredCallbackPeriod() const {
  const int64_t n = callbacks_.load();
  if (n < 2) return 0;
  return (lastCallback_.load() - firstCallback_.load()) / static_cast<double>(n - 1);
}

}  // namespace rb
