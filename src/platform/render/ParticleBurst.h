// Simple particle effects: bursts of camera-facing quads flung from the node, slowing, falling
// and fading over their life, plus an optional steady emission rate. The simulation runs on
// the CPU in update(); the renderer draws the live particles (additively by default).
// Particles live in world space, so a moving emitter leaves them behind.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"

namespace rb {

struct Particle {
  Vec3 position;
  Vec3 velocity;
  float age = 0;
  float life = 1;
  float size = 0.1f;
};

class ParticleBurst : public Behaviour {
 public:
  ParticleBurst();

  int burstCount = 24;      // particles per emit()
  float ratePerSecond = 0;  // steady emission while playing (0 = bursts only)
  float lifetime = 0.6f;    // seconds, ±lifetimeJitter fraction
  float lifetimeJitter = 0.3f;
  float speedMin = 1, speedMax = 3;
  Vec3 direction{0, 1, 0};    // centre of the emission cone (local to the node)
  float spreadDegrees = 180;  // half-angle of the cone (180 = every direction)
  float gravity = 4;          // units per second², pulls along −y
  float drag = 1;             // fraction of speed lost per second
  float startSize = 0.15f, endSize = 0;
  Color startColor = Color::white();
  Color endColor = Color::white().withAlpha(0);
  BlendMode blend = BlendMode::Additive;
  int maxParticles = 512;
  bool playOnEnable = false;  // emit one burst each time the node becomes active

  // Flings burstCount (or `count` when ≥ 0) particles at once.
  void emit(int count = -1);
  // Steady emission on/off (ratePerSecond).
  void play() { playing_ = true; }
  void stopEmitting() { playing_ = false; }
  bool isEmitting() const { return playing_; }
  // Removes every live particle.
  void clear() { particles_.clear(); }
  bool hasLiveParticles() const { return !particles_.empty() || playing_; }
  const std::vector<Particle>& particles() const { return particles_; }
  // Colour and size of a particle at its age, from the start and end values.
  Color colorOf(const Particle& p) const;
  float sizeOf(const Particle& p) const;

  void setSeed(uint64_t seed) { random_ = Random(seed); }
  void simulate(float seconds);
  void update() override;
  void onEnable() override;

 private:
  std::vector<Particle> particles_;
  Random random_;
  float carry_ = 0;
  bool playing_ = false;
};

}  // namespace rb
