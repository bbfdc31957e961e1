/*
 * Registers Tagger under its type name, with tag as the one field content can set.
 */
#include "gameplay/toys/tagger.h"

#include "engine/registry/component_fields.h"
#include "engine/registry/component_registry.h"

SPROUT_COMPONENT_TYPES(Tagger) {
  using namespace sprout::engine;
  ComponentRegistry::register_component<sprout::Tagger>("Tagger", {member_field("tag", &sprout::Tagger::tag)});
}
