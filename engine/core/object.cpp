/*
 * Numbers objects from 1 upward and marks their shared token dead on destruction.
 */
#include "engine/core/object.h"

namespace sprout::engine {
namespace {
int next_instance_id = 1;
}

Object::Object() : instance_id_(next_instance_id++), token_(std::make_shared<LifeToken>()) {}

Object::~Object() { token_->dead = true; }

}  // namespace sprout::engine
