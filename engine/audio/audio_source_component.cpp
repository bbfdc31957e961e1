// AudioSourceComponent: forwards to its AudioSource.
#include "engine/audio/audio_source_component.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/engine_audio.h"

namespace sprout::engine {

// A first component made before EngineAudio::open() fixes the engine on the silent device, so a
// real device has to be opened earlier.
AudioSourceComponent::AudioSourceComponent()
    : source_(std::make_unique<AudioSource>(EngineAudio::current().mixer())) {}

// Defined here because the header only forward-declares AudioSource, and unique_ptr needs the
// whole type to delete it.
AudioSourceComponent::~AudioSourceComponent() = default;

std::shared_ptr<AudioClip> AudioSourceComponent::clip() const { return source_->clip(); }
void AudioSourceComponent::set_clip(std::shared_ptr<AudioClip> clip) { source_->set_clip(std::move(clip)); }
bool AudioSourceComponent::loop() const { return source_->loop(); }
void AudioSourceComponent::set_loop(bool loop) { source_->set_loop(loop); }
float AudioSourceComponent::volume() const { return source_->volume(); }
void AudioSourceComponent::set_volume(float volume) { source_->set_volume(volume); }
float AudioSourceComponent::pitch() const { return source_->pitch(); }
void AudioSourceComponent::set_pitch(float pitch) { source_->set_pitch(pitch); }
void AudioSourceComponent::play() { source_->play(); }
void AudioSourceComponent::stop() { source_->stop(); }
void AudioSourceComponent::pause() { source_->pause(); }
void AudioSourceComponent::unpause() { source_->unpause(); }
bool AudioSourceComponent::is_playing() const { return source_->is_playing(); }
double AudioSourceComponent::time() const { return source_->time(); }
void AudioSourceComponent::set_time(double seconds) { source_->set_time(seconds); }

// Finds the source stopped and at 0 after a disable, so the clip starts from its beginning unless
// set_time() moved it meanwhile. A clip assigned after enabling waits for play() or the next
// enable.
void AudioSourceComponent::on_enable() {
  if (play_on_awake_ && source_->clip()) source_->play();
}

// stop() rather than pause(), since it also rewinds.
void AudioSourceComponent::on_disable() { source_->stop(); }

}  // namespace sprout::engine
