/*
 * Spawns particles at random directions within a cone, then ages, moves and drops them step by
 * step. update() passes the frame time to simulate(), which calls emit() for the steady rate,
 * while onEnable() calls it for one burst. The vector stays in order of emission, so its front is
 * the oldest particle, the one emit() gives up when full.
 */
#include "platform/render/ParticleBurst.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/scene/Node.h"

namespace rb {

ParticleBurst::ParticleBurst() { wantUpdate(); }

void ParticleBurst::emit(int count) {
  if (count < 0) count = burstCount;
  Node* n = node();
  if (!n) return;
  const Vec3 origin = n->position();
  const Vec3 axis = (n->rotation() * direction).normalized();
  // Any two vectors across the axis, to turn the cone's angles into a direction.
  Vec3 side = std::fabs(axis.y) < 0.9f ? Vec3::cross(axis, Vec3::up()).normalized() : Vec3::right();
  Vec3 side2 = Vec3::cross(axis, side);
  const float cosMax = std::cos(std::clamp(spreadDegrees, 0.f, 180.f) * kDeg2Rad);
  for (int i = 0; i < count; ++i) {
    if (static_cast<int>(particles_.size()) >= maxParticles) particles_.erase(particles_.begin());
    // Uniform over the cone's cap of the unit sphere.
    float cosT = 1.f - random_.value() * (1.f - cosMax);
    float sinT = std::sqrt(std::max(0.f, 1.f - cosT * cosT));
    float phi = random_.value() * 2 * kPi;
    Vec3 dir = axis * cosT + side * (sinT * std::cos(phi)) + side2 * (sinT * std::sin(phi));
    Particle p;
    p.position = origin;
    p.velocity = dir * random_.range(speedMin, speedMax);
    // The floor keeps life above zero whatever the jitter, because colorOf() and sizeOf() divide
    // by it.
    p.life = std::max(0.01f, lifetime * (1.f + random_.range(-lifetimeJitter, lifetimeJitter)));
    p.size = startSize;
    particles_.push_back(p);
  }
}

Color ParticleBurst::colorOf(const Particle& p) const {
  return Color::lerp(startColor, endColor, clamp01(p.age / p.life));
}

float ParticleBurst::sizeOf(const Particle& p) const { return lerp(startSize, endSize, clamp01(p.age / p.life)); }

void ParticleBurst::simulate(float dt) {
  if (dt <= 0) return;
  // Held at zero, since a drag × dt above 1 would turn the velocity around.
  const float keep = std::max(0.f, 1.f - drag * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = p.velocity * keep;
    p.velocity.y -= gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  if (playing_ && ratePerSecond > 0) {
    // The leftover fraction waits for later steps: 10 per second over 0.25 s gives 2.5, so 2 are
    // emitted and 0.5 is carried.
    carry_ += ratePerSecond * dt;
    int whole = static_cast<int>(carry_);
    carry_ -= static_cast<float>(whole);
    if (whole > 0) emit(whole);
  }
}

void ParticleBurst::update() { simulate(Time::deltaTime()); }

void ParticleBurst::onEnable() {
  if (playOnEnable) emit();
}

}  // namespace rb
