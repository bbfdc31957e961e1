// The audio subsystem is initialised per backend: SDL counts subsystem initialisations, so
// this coexists with the window's use of SDL. Only the sample format is fixed (SDL converts
// when the device wants another); rate and channel count are taken as the device offers and
// the mixer resamples to them, which avoids a second conversion inside SDL.
#include "engine/audio/sdl_audio_backend.h"

#include <SDL.h>

#include <cstring>

#include "engine/audio/audio_mixer.h"

namespace sprout::engine {

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(AudioMixer& mixer, std::string* error) {
  std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend(mixer));
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = std::string("SDL audio init failed: ") + SDL_GetError();
    return nullptr;
  }
  backend->subsystem_ = true;

  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudioBackend::callback;
  want.userdata = backend.get();
  SDL_AudioSpec have{};
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(
      nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device == 0) {
    if (error) *error = std::string("SDL audio device failed to open: ") + SDL_GetError();
    return nullptr;  // the destructor quits the subsystem
  }
  backend->device_ = device;
  backend->frequency_ = have.freq;
  backend->channels_ = have.channels;
  SDL_PauseAudioDevice(device, 0);
  return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
  // Closing waits for a running callback to return.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::callback(void* user, std::uint8_t* stream, int len) {
  auto* self = static_cast<SdlAudioBackend*>(user);
  const int frame_bytes = static_cast<int>(sizeof(float)) * self->channels_;
  if (frame_bytes <= 0) {
    std::memset(stream, 0, static_cast<size_t>(len));
    return;
  }
  // SDL hands out a byte buffer aligned for its sample format, float here.
  self->mixer_.mix(reinterpret_cast<float*>(stream), len / frame_bytes, self->channels_,
                   self->frequency_);
}

}  // namespace sprout::engine
