/*
 * Reads the level scene's tuning from a JSON object on top of the defaults of a fresh
 * LevelSceneTuning. The fields are handled one after another, mostly through small helpers that
 * check type or sign, and a value that fails its check leaves the default in place. One bad entry
 * therefore does not spoil the rest, and the caller gets a usable result, not an error. The pulse
 * settings depend on each other and have to be read in their present order.
 */
#include "level/LevelSceneTuning.h"

#include <array>
#include <utility>

#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace rb {
namespace {

// The size is written out, so a new ease needs the 31 raised as well. A size larger than the list
// would add entries with an empty name.
constexpr std::array<std::pair<std::string_view, Ease>, 31> kEases{{
    {"Linear", Ease::Linear},
    {"InSine", Ease::InSine},
    {"OutSine", Ease::OutSine},
    {"InOutSine", Ease::InOutSine},
    {"InQuad", Ease::InQuad},
    {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},
    {"InCubic", Ease::InCubic},
    {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic},
    {"InQuart", Ease::InQuart},
    {"OutQuart", Ease::OutQuart},
    {"InOutQuart", Ease::InOutQuart},
    {"InQuint", Ease::InQuint},
    {"OutQuint", Ease::OutQuint},
    {"InOutQuint", Ease::InOutQuint},
    {"InExpo", Ease::InExpo},
    {"OutExpo", Ease::OutExpo},
    {"InOutExpo", Ease::InOutExpo},
    {"InCirc", Ease::InCirc},
    {"OutCirc", Ease::OutCirc},
    {"InOutCirc", Ease::InOutCirc},
    {"InElastic", Ease::InElastic},
    {"OutElastic", Ease::OutElastic},
    {"InOutElastic", Ease::InOutElastic},
    {"InBack", Ease::InBack},
    {"OutBack", Ease::OutBack},
    {"InOutBack", Ease::InOutBack},
    {"InBounce", Ease::InBounce},
    {"OutBounce", Ease::OutBounce},
    {"InOutBounce", Ease::InOutBounce},
}};

// All or nothing: [1, 2], or three elements of which one does not convert, gives the whole
// fallback and never a mix of both. No warning is logged.
Vec3 getVec3(const Json& obj, std::string_view key, Vec3 fallback) {
  const Json* m = json::member(obj, key);
  if (!m || !m->is_array() || m->size() != 3) return fallback;
  const auto x = json::toFloat((*m)[0]), y = json::toFloat((*m)[1]), z = json::toFloat((*m)[2]);
  if (!x || !y || !z) return fallback;
  return {*x, *y, *z};
}

float positive(const Json& obj, std::string_view key, float fallback) {
  const float v = json::getFloat(obj, key, fallback);
  // Phrased as the accepted case so that NaN, which fails every comparison, also ends up at the
  // fallback.
  if (v > 0.f) return v;
  log::warn("level tuning: ", key, " must be positive; keeping ", fallback);
  return fallback;
}

float nonNegative(const Json& obj, std::string_view key, float fallback) {
  const float v = json::getFloat(obj, key, fallback);
  // Unlike in positive, 0 is accepted, so a trailTime of 0 is kept.
  if (v >= 0.f) return v;
  log::warn("level tuning: ", key, " must not be negative; keeping ", fallback);
  return fallback;
}

// Merges field by field: an object holding only a fieldOfView of 50 keeps the other three values
// of `fallback`. As `f` starts from the type's own defaults, a field added to CameraFraming must
// be read here too, or `fallback` is lost for it.
CameraFraming getFraming(const Json& obj, std::string_view key, const CameraFraming& fallback) {
  const Json* m = json::member(obj, key);
  if (!m || !m->is_object()) return fallback;
  CameraFraming f;
  f.offset = getVec3(*m, "offset", fallback.offset);
  f.lookAhead = getVec3(*m, "lookAhead", fallback.lookAhead);
  f.fieldOfView = positive(*m, "fieldOfView", fallback.fieldOfView);
  f.damping = getVec3(*m, "damping", fallback.damping);
  return f;
}

}  // namespace

// The match is exact and case-sensitive: "inquad" gives the fallback.
Ease easeFromName(std::string_view name, Ease fallback) {
  for (const auto& [n, e] : kEases)
    if (n == name) return e;
  return fallback;
}

LevelSceneTuning LevelSceneTuning::fromJson(const Json& level) {
  LevelSceneTuning t;
  if (!level.is_object()) return t;
  t.distanceX = positive(level, "distanceX", t.distanceX);
  t.distanceZ = positive(level, "distanceZ", t.distanceZ);
  // curveZ and ballY have no sign check, so negative values pass.
  t.curveZ = json::getFloat(level, "curveZ", t.curveZ);
  t.ballY = json::getFloat(level, "ballY", t.ballY);
  const int seg = json::getInt(level, "segmentNum", t.segmentNum);
  if (seg >= 1 && seg <= 1000)
    t.segmentNum = seg;
  else
    log::warn("level tuning: segmentNum ", seg, " out of 1..1000; keeping ", t.segmentNum);
  if (const Json* e = json::member(level, "hopEase"); e && e->is_string()) {
    const std::string name = e->get<std::string>();
    // An unknown name keeps the default without a warning.
    t.hopEase = easeFromName(name, t.hopEase);
  }
  t.longDistanceX = nonNegative(level, "longDistanceX", t.longDistanceX);
  t.longMoveTime = positive(level, "longMoveTime", t.longMoveTime);
  t.ballRadius = positive(level, "ballRadius", t.ballRadius);
  t.forwardRotateSpeed = json::getFloat(level, "forwardRotateSpeed", t.forwardRotateSpeed);
  t.trailTime = nonNegative(level, "trailTime", t.trailTime);
  t.c1 = getFraming(level, "c1", t.c1);
  t.c2 = getFraming(level, "c2", t.c2);
  t.c3 = getFraming(level, "c3", t.c3);
  t.defaultBlend = nonNegative(level, "defaultBlend", t.defaultBlend);
  const int bins = json::getInt(level, "pulseBins", t.pulseBins);
  // A power of two has a single bit set, so `bins & (bins - 1)` is 0: 1024 & 1023 is 0 and passes,
  // 1000 & 999 is 992 and is refused.
  if (bins >= 64 && bins <= 8192 && (bins & (bins - 1)) == 0) t.pulseBins = bins;
  const int first = json::getInt(level, "pulseFirstBin", t.pulseFirstBin);
  const int end = json::getInt(level, "pulseEndBin", t.pulseEndBin);
  // Checked against the pulseBins settled just above, so this must stay after it. The two are
  // taken together or not at all: with 1024 bins, 0 and 1024 are accepted, while 0 and 1025, or an
  // empty range such as 5 and 5, change neither.
  if (first >= 0 && end > first && end <= t.pulseBins) {
    t.pulseFirstBin = first;
    t.pulseEndBin = end;
  }
  t.pulseEmissionRate = json::getFloat(level, "pulseEmissionRate", t.pulseEmissionRate);
  t.pulseBlendRate = json::getFloat(level, "pulseBlendRate", t.pulseBlendRate);
  t.pulseScaleRate = json::getFloat(level, "pulseScaleRate", t.pulseScaleRate);
  t.reflection = json::getBool(level, "reflection", t.reflection);
  return t;
}

}  // namespace rb
