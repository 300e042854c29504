// The looks of a level: each song's scene name picks one (a glowing track on a dark themed
// world). A look gives the sky and fog, the light, the track and its edge glow, the accents
// that pulse with the music, the decoration style along the sides, and one colour per theme
// index (0 main body, 1 partner, 2 both) for the sets the theme controller swaps.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace rb {

enum class SceneryStyle { Mesas, Arches, Crystals };

struct LevelLook {
  std::string name;
  Color sky;  // background and fog
  Color ambient;
  Color light;
  Vec3 lightEuler;   // the light's direction as Euler angles
  Color track;       // the track's surface
  Color edge;        // the track's glowing edges
  Color lane;        // lane guide lines
  Color accent;      // decoration glow that beats with the music
  Color decoration;  // decoration bodies
  Color horizon;     // the big billboard far ahead (sun, moon, halo)
  SceneryStyle style = SceneryStyle::Mesas;
  float fogStart = 30, fogEnd = 150;
  std::array<Color, 3> themeColor;  // per theme index

  // The look for a song's scene ("LevelSunset", "LevelNeon", "LevelAurora"); any other name
  // picks one of the three by a stable hash of the name.
  static const LevelLook& ForScene(std::string_view scene);
  static const std::array<LevelLook, 3>& All();
};

}  // namespace rb
