/*
 * Moves a node each frame along its normalised direction, and returns it to the world position
 * noted in awake.
 */
#include "level/Move.h"

#include "platform/core/Time.h"
#include "platform/scene/Node.h"

namespace rb {

void Move::awake() { old = node()->position(); }

void Move::update() { node()->setPosition(node()->position() + dir.normalized() * speed * Time::deltaTime()); }

void Move::ResetPos() { node()->setPosition(old); }

}  // namespace rb
