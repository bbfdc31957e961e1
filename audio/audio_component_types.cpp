// Registry entries of the audio components.
#include "audio/audio_component_types.h"

#include "audio/audio_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source_component.h"
#include "engine/bundle/component_fields.h"
#include "engine/bundle/component_registry.h"

namespace sprout {
namespace {

using engine::AudioSourceComponent;
using engine::FieldInfo;
using engine::FieldType;
using engine::FieldValue;
namespace fd = engine::field_detail;

// A field of the audio source read and written through its accessors.
template <class V>
FieldInfo source_field(const char* name, FieldType type, V (AudioSourceComponent::*get)() const,
                       void (AudioSourceComponent::*set)(V), engine::AssetKind kind = engine::AssetKind::Text) {
  // Both lambdas capture the member pointers by value, so the field stays usable after this
  // function returns. `kind` matters for asset fields such as "clip"; the plain values leave it at
  // its default.
  return engine::accessor_field<AudioSourceComponent>(
      name, type,
      [set](AudioSourceComponent& c, const FieldValue& v) {
        // V without const or reference gives a plain local object that read can fill.
        std::remove_cvref_t<V> value{};
        // A value that does not convert returns false before the setter is called, so the
        // component keeps what it had.
        if (!fd::read(v, value)) return false;
        (c.*set)(std::move(value));
        return true;
      },
      [get](const AudioSourceComponent& c) { return fd::make((c.*get)()); }, FieldType::None, kind);
}

// The prepared clips; a list set after the controller woke is indexed at once.
FieldInfo audios_field() {
  // member_field supplies the name, type and getter; only the setter is replaced, because writing
  // `audios` directly would leave the controller's key index describing the old list.
  FieldInfo f = engine::member_field("audios", &AudioController::audios);
  f.set = [](engine::Component& c, const FieldValue& v) {
    auto* controller = dynamic_cast<AudioController*>(&c);
    std::vector<AudioController::AudioRec> list;
    // The null check comes first, so a component of another type is refused without reading the
    // value. A list that cannot be read leaves the current clips untouched.
    if (!controller || !fd::read(v, list)) return false;
    // SetAudios replaces the whole list and rebuilds the index only if the controller is awake;
    // before that, awake() does the indexing.
    controller->SetAudios(std::move(list));
    return true;
  };
  return f;
}

}  // namespace

void register_audio_component_types() {
  using engine::ComponentRegistry;
  // Each type is looked up by name on its own, so a repeated call adds nothing, and one type being
  // present already does not keep the other from being registered.
  if (!ComponentRegistry::find("AudioSource")) {
    ComponentRegistry::register_component<AudioSourceComponent>(
        "AudioSource",
        {source_field<std::shared_ptr<engine::AudioClip>>("clip", FieldType::Asset, &AudioSourceComponent::clip,
                                                          &AudioSourceComponent::set_clip, engine::AssetKind::AudioClip),
         source_field<bool>("loop", FieldType::Bool, &AudioSourceComponent::loop, &AudioSourceComponent::set_loop),
         source_field<float>("volume", FieldType::Float, &AudioSourceComponent::volume,
                             &AudioSourceComponent::set_volume),
         source_field<float>("pitch", FieldType::Float, &AudioSourceComponent::pitch, &AudioSourceComponent::set_pitch),
         source_field<bool>("playOnAwake", FieldType::Bool, &AudioSourceComponent::play_on_awake,
                            &AudioSourceComponent::set_play_on_awake)});
  }
  // audio_controller.cpp also registers this name with the same two fields. An entry found here
  // stays as it is, so a change to the field list has to be made in both places.
  if (!ComponentRegistry::find("AudioController")) {
    ComponentRegistry::register_component<AudioController>(
        "AudioController", {engine::member_field("maxCountAtSameTime", &AudioController::maxCountAtSameTime),
                            audios_field()});
  }
}

}  // namespace sprout
