// Scene values of a level that content chooses: the lanes and the hop, the long-press sway,
// the runner, the camera framings and the music pulse. (The lead-in, the revive's rewind and
// the finish are the profile's tuning, LevelTuning.)
// Every field has a default that plays well at the built-in songs' speeds (10 to 18 units a
// second); fromJson reads a "level" object and keeps the default for any member that is
// missing or of the wrong type.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/JsonFwd.h"
#include "platform/core/Math.h"
#include "platform/tween/Ease.h"

namespace rb {

struct CameraFraming {
  Vec3 offset{0, 3.4f, -5.2f};  // from the follow target, in railway space
  Vec3 lookAhead{0, 0, 6};      // the point looked at, from the target
  float fieldOfView = 58;
  // Seconds to close most of the gap on each axis (0 = rigid); x is replaced by
  // bd_const CameraDamp when that is set.
  Vec3 damping{0.35f, 0.2f, 0};
};

struct LevelSceneTuning {
  // Lane curve.
  float distanceX = 0.9f;  // lanes at ±distanceX
  float distanceZ = 16.f;  // hop length; hop seconds = distanceZ / speed × 0.125
  float curveZ = 8.f;
  float ballY = 0.f;
  int segmentNum = 20;
  Ease hopEase = Ease::OutQuad;
  float longDistanceX = 0.22f;  // half-width of the sway during a hold (0 = none)
  float longMoveTime = 0.15f;
  // Runner.
  float ballRadius = 0.32f;
  float forwardRotateSpeed = 1080.f;
  float trailTime = 0.35f;
  // Camera rig: c1 normal, c2 wide, c3 low.
  CameraFraming c1{};
  CameraFraming c2{{0, 5.6f, -7.5f}, {0, 0, 9}, 62, {0.5f, 0.3f, 0}};
  CameraFraming c3{{0, 1.6f, -3.6f}, {0, 0.6f, 7}, 64, {0.25f, 0.15f, 0}};
  float defaultBlend = 2.f;
  // Music pulse of the glowing materials.
  int pulseBins = 64;
  int pulseFirstBin = 5;
  int pulseEndBin = 9;
  float pulseEmissionRate = 20.f;
  float pulseBlendRate = 20.f;
  float pulseScaleRate = 1.f;
  // A faint mirror image of the world in the ground (one more camera pass each frame).
  bool reflection = true;

  static LevelSceneTuning fromJson(const Json& level);
};

// Ease by its name ("OutQuad", "InOutSine" …); `fallback` for an unknown name.
Ease easeFromName(std::string_view name, Ease fallback);

}  // namespace rb
