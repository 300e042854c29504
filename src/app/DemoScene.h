// The scene the program shows until the level takes its place: a runner ball rolling down a
// track of cubes between two lanes, hopping lanes on every tap with a burst and a trail, a title
// label over it, and a looping tone sequence as music. It puts every backend to work together.
#pragma once

#include <memory>

namespace rb {

class Scene;
class AudioEngine;
class AudioClip;

// The music: a short arpeggio over a bass line, `bars` bars at 120 beats a minute, made in code.
std::shared_ptr<const AudioClip> makeDemoMusic(int bars = 4);

// Builds the demo into `scene`. With an audio engine the music starts looping; the audio
// engine must outlive the scene.
void buildDemoScene(Scene& scene, AudioEngine* audio);

}  // namespace rb
