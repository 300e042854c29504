/*
 * Builds a small endless-runner scene in code: a ball rolls down a two-lane track to a synthesised
 * music loop. buildDemoScene creates the light, camera, track, ball and title plate, then hands
 * the moving nodes to a DemoRunner, which advances them every frame. The runner uses its ball,
 * body, rig and burst pointers unchecked, so they must be set before its first update. It also
 * compares local z values of the ball and the tiles, which works because their parents stay at the
 * same origin.
 */
#include "app/DemoScene.h"

#include <cmath>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Haptics.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleBurst.h"
#include "platform/render/Trail.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Ui.h"

namespace rb {
namespace {

constexpr float kSpeed = 6.f;  // units per second along +z
constexpr float kLaneX = 0.9f;
constexpr float kTileStep = 1.5f;
// Counts steps along z, not nodes: each step has two lane tiles and a floor piece, 144 nodes in
// all. The track is 48 x 1.5 = 72 units long. The colour pattern repeats every 4 steps, so a
// multiple of 4 keeps it unbroken when tiles wrap round.
constexpr int kTiles = 48;
constexpr float kBallRadius = 0.35f;

// Rolls the ball forward, hops it between the lanes on a tap, keeps the camera behind it and
// moves the track tiles that fell behind the camera to the far end.
class DemoRunner final : public Behaviour {
 public:
  Node* ball = nullptr;
  Node* body = nullptr;
  Node* rig = nullptr;
  ParticleBurst* burst = nullptr;
  Animator* label = nullptr;
  std::vector<Node*> tiles;
  AudioSource music;

  DemoRunner() { wantUpdate(); }

  void update() override {
    const float dt = Time::deltaTime();
    Vec3 p = ball->localPosition();
    p.z += kSpeed * dt;
    if (Input::pointerPressedThisFrame() || Input::tapKeyPressed()) {
      left_ = !left_;
      hop_ = 0;
      // The hop starts from the ball's present x, not from a lane centre, so a tap in mid-hop
      // turns it back without a sideways jump.
      from_ = p.x;
      burst->emit();
      Haptics::softImpact();
      if (label) label->play("Pulse");
    }
    // A hop: across to the other lane on a low arc in a quarter of a second.
    const float target = left_ ? -kLaneX : kLaneX;
    // hop_ is the hop's progress, held at 1 after landing. The sideways move eases out: halfway
    // through a hop from the left lane, 1 - 0.5 x 0.5 = 0.75, so x = -0.9 + 0.75 x 1.8 = 0.45,
    // while y peaks at 0.35 + 0.35 = 0.7.
    hop_ = std::min(1.f, hop_ + dt / 0.25f);
    p.x = lerp(from_, target, 1.f - (1.f - hop_) * (1.f - hop_));
    p.y = kBallRadius + std::sin(hop_ * kPi) * 0.35f;
    ball->setLocalPosition(p);
    // Rolling without slipping: distance divided by radius gives the angle in radians, here about
    // 17 radians a second. Only the body child turns, so the trail and burst on the ball node
    // don't spin.
    roll_ += kSpeed * dt / kBallRadius * kRad2Deg;
    body->setLocalEulerAngles({std::fmod(roll_, 360.f), 0, 0});
    // The rig follows z alone, so the camera doesn't sway or bob with the hops.
    rig->setLocalPosition({0, 0, p.z});
    for (Node* t : tiles) {
      Vec3 tp = t->localPosition();
      // The camera sits 5.2 behind the ball and a floor piece reaches 0.72 past its centre, so at
      // 6 behind it is just out of view. It moves 72 ahead, beyond the fog's end at 60, so its
      // arrival doesn't show.
      if (tp.z < p.z - 6.f) {
        tp.z += kTiles * kTileStep;
        t->setLocalPosition(tp);
      }
    }
  }

 private:
  bool left_ = true;
  // Starting at 1, with from_ on the left lane, keeps the ball at rest there until the first tap.
  float hop_ = 1;
  float roll_ = 0;
  float from_ = -kLaneX;
};

Node* makeUi(Scene& scene) {
  Node* canvasNode = scene.createNode("Canvas");
  canvasNode->addComponent<Canvas>();

  Node* plate = canvasNode->createChild("TitlePlate");
  auto* rt = plate->addComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {0.5f, 1.f};
  // The pivot is the top centre, so the plate hangs 120 below the canvas's top edge and the pulse
  // scales it from that edge.
  rt->pivot = {0.5f, 1.f};
  rt->anchoredPosition = {0, -120};
  rt->sizeDelta = {760, 220};
  auto* img = plate->addComponent<Image>();
  img->color = Color::hex(0x1b1f3a, false).withAlpha(0.82f);
  img->cornerRadius = 48;
  img->outlineWidth = 6;
  img->outlineColor = Color::hex(0xff4f9a);

  Node* title = plate->createChild("Title");
  auto* trt = title->addComponent<RectTransform>();
  trt->anchorMin = {0, 0.35f};
  trt->anchorMax = {1, 1};
  // With stretched anchors, a zero sizeDelta makes the rectangle exactly the anchored part of the
  // plate.
  trt->sizeDelta = {0, 0};
  auto* text = title->addComponent<Text>();
  text->text = "RAILBEAT";
  text->fontSize = 110;
  text->fontStyle = FontStyle::Bold;
  text->color = Color::white();
  text->shadowColor = Color{0, 0, 0, 0.5f};
  text->shadowOffset = {0, -6};

  Node* hint = plate->createChild("Hint");
  auto* hrt = hint->addComponent<RectTransform>();
  hrt->anchorMin = {0, 0};
  hrt->anchorMax = {1, 0.4f};
  hrt->sizeDelta = {0, 0};
  auto* htext = hint->addComponent<Text>();
  htext->text = "tap to hop lanes";
  htext->fontSize = 52;
  htext->color = Color::hex(0xffc3dc);
  return plate;
}

}  // namespace

// Renders the loop into interleaved stereo samples, four beats to a bar, so 8 bars last 16
// seconds. Returns null, after a warning, when the clip can't be made.
std::shared_ptr<const AudioClip> makeDemoMusic(int bars) {
  const int rate = AudioClip::kSampleRate;
  const double beat = 0.5;  // 120 beats a minute
  const int beats = bars * 4;
  const auto frames = static_cast<int64_t>(beats * beat * rate);
  std::vector<float> pcm(static_cast<size_t>(frames) * 2, 0.f);
  // A minor arpeggio in eighths over a root on each beat.
  const double arp[8] = {220.0, 261.63, 329.63, 440.0, 329.63, 261.63, 246.94, 293.66};
  const double roots[4] = {110.0, 87.31, 130.81, 98.0};
  auto addTone = [&](double start, double length, double freq, float gain, float pan) {
    auto s0 = static_cast<int64_t>(start * rate);
    auto n = static_cast<int64_t>(length * rate);
    // The second test cuts a tone off at the end of the buffer, so no write runs past it.
    for (int64_t i = 0; i < n && s0 + i < frames; ++i) {
      double t = static_cast<double>(i) / rate;
      // A 2.5 ms rise avoids a click at the start; the decay leaves about 3% of the level after
      // half a second.
      double env = std::exp(-t * 7.0) * std::min(1.0, t * 400.0);
      double v = std::sin(2 * 3.14159265358979 * freq * t) * env * gain;
      // Tones are added to what is already there. A pan of -0.3 gives the left channel 1.3 times
      // the gain and the right 0.7.
      pcm[static_cast<size_t>((s0 + i) * 2)] += static_cast<float>(v * (1.0 - pan));
      pcm[static_cast<size_t>((s0 + i) * 2 + 1)] += static_cast<float>(v * (1.0 + pan));
    }
  };
  // The root changes once a bar and repeats after four bars; the eight arpeggio notes fill one
  // bar, played an octave above the table and alternating left and right. One root and one eighth
  // sound at a time, peaking near 0.28 + 0.156 = 0.44, well short of clipping.
  for (int b = 0; b < beats; ++b) {
    addTone(b * beat, beat, roots[(b / 4) % 4], 0.28f, 0.f);
    addTone(b * beat, beat / 2, arp[(b * 2) % 8] * 2, 0.12f, -0.3f);
    addTone(b * beat + beat / 2, beat / 2, arp[(b * 2 + 1) % 8] * 2, 0.12f, 0.3f);
  }
  auto clip = AudioClip::fromSamples("demo-music", pcm.data(), frames, 2, rate);
  if (!clip) {
    log::warn("demo music: ", clip.error());
    return nullptr;
  }
  return *clip;
}

void buildDemoScene(Scene& scene, AudioEngine* audio) {
  RenderSettings& rs = RenderSettings::current();
  const Color sky = Color::hex(0x141830);
  rs.ambient = {0.38f, 0.36f, 0.5f, 1};
  rs.fog = true;
  // Fog and camera background share one colour, so the far end of the track fades into the sky.
  rs.fogColor = sky;
  rs.fogStart = 18;
  rs.fogEnd = 60;

  Node* world = scene.createNode("Demo");

  Node* sun = world->createChild("Sun");
  sun->setLocalEulerAngles({50, -30, 0});
  sun->addComponent<Light>()->intensity = 0.9f;

  Node* rig = world->createChild("CameraRig");
  Node* camNode = rig->createChild("Main Camera");
  camNode->setTag("MainCamera");
  camNode->setLocalPosition({0, 3.4f, -5.2f});
  camNode->setLocalEulerAngles({24, 0, 0});
  auto* cam = camNode->addComponent<Camera>();
  cam->backgroundColor = sky;
  cam->fieldOfView = 60;
  cam->farClip = 200;

  // The track: a lane of cubes on each side, coloured in alternating pairs, and a floor strip.
  auto cube = Mesh::cube();
  auto pink = Material::make(Color::hex(0xff4f9a));
  pink->emission = Color::hex(0xff4f9a).withAlpha(0.25f);
  auto blue = Material::make(Color::hex(0x3ec5ff));
  blue->emission = Color::hex(0x3ec5ff).withAlpha(0.25f);
  auto floorMat = Material::make(Color::hex(0x2a2f55));
  Node* track = world->createChild("Track");
  std::vector<Node*> tiles;
  for (int i = 0; i < kTiles; ++i) {
    for (int side = 0; side < 2; ++side) {
      Node* t = track->createChild("Tile");
      // Centre -0.15 and height 0.3 put the tile's top at y = 0, where the ball rests with its
      // centre one radius up.
      t->setLocalPosition({side == 0 ? -kLaneX : kLaneX, -0.15f, i * kTileStep});
      t->setLocalScale({1.2f, 0.3f, 1.2f});
      // Each colour runs for two steps and the lanes are opposite: steps 0 and 1 are pink on the
      // left and blue on the right, steps 2 and 3 the reverse.
      t->addComponent<MeshRenderer>(cube, ((i / 2) + side) % 2 == 0 ? pink : blue);
      tiles.push_back(t);
    }
    Node* f = track->createChild("Floor");
    f->setLocalPosition({0, -0.45f, i * kTileStep});
    f->setLocalScale({3.4f, 0.2f, kTileStep * 0.96f});
    f->addComponent<MeshRenderer>(cube, floorMat);
    tiles.push_back(f);
  }

  Node* ball = world->createChild("Ball");
  ball->setLocalPosition({-kLaneX, kBallRadius, 0});
  Node* body = ball->createChild("Body");
  body->setLocalScale(kBallRadius * 2);
  auto ballMat = Material::make(Color::hex(0xffe66d));
  ballMat->emission = Color::hex(0xffb000).withAlpha(0.3f);
  body->addComponent<MeshRenderer>(Mesh::sphere(32), ballMat);
  // A band round the ball so its rolling shows.
  Node* band = body->createChild("Band");
  band->setLocalScale({1.02f, 0.18f, 1.02f});
  band->setLocalEulerAngles({90, 0, 0});
  band->addComponent<MeshRenderer>(Mesh::cylinder(32), Material::make(Color::hex(0xff7a00)));
  auto* trail = ball->addComponent<Trail>();
  trail->time = 0.25f;
  trail->width = 0.4f;
  trail->headColor = Color::hex(0xffe66d).withAlpha(0.8f);
  trail->tailColor = Color::hex(0xff4f9a).withAlpha(0);
  auto* burst = ball->addComponent<ParticleBurst>();
  burst->burstCount = 28;
  burst->startColor = Color::hex(0xffe66d);
  burst->endColor = Color::hex(0xff4f9a).withAlpha(0);
  burst->startSize = 0.16f;

  Node* plate = makeUi(scene);
  auto* pulse = plate->addComponent<Animator>();
  pulse->addState(
      "Pulse", AnimationClip{.duration = 0.25f,
                             .tracks = {{.property = AnimProperty::LocalScale,
                                         .keys = {{0, {1, 1, 1}}, {0.08f, {1.06f, 1.06f, 1}}, {0.25f, {1, 1, 1}}}}}});

  auto* runner = world->addComponent<DemoRunner>();
  runner->ball = ball;
  runner->body = body;
  runner->rig = rig;
  runner->burst = burst;
  runner->label = pulse;
  // The local list is moved from here, so it must not be used after this line.
  runner->tiles = std::move(tiles);
  // Without an audio engine the scene still runs, in silence.
  if (audio) {
    runner->music = audio->createSource("demo-music");
    runner->music.setClip(makeDemoMusic());
    runner->music.setLoop(true);
    runner->music.setVolume(0.7f);
    runner->music.play();
  }
}

}  // namespace rb
