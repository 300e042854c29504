/*
 * Holds the fixed table of three looks and the lookup that gives a scene name one of them.
 * ForScene compares the name with the table's own names first and falls back on a hash of its
 * characters, so it returns a reference into the table in either case and has no failure result.
 */
#include "level/LevelLook.h"

namespace rb {

const std::array<LevelLook, 3>& LevelLook::All() {
  // Built on the first call and kept until the program ends, so callers can hold on to the
  // references. The initialisers must follow the member order of LevelLook.
  static const std::array<LevelLook, 3> kLooks{{
      {.name = "LevelSunset",
       .sky = Color::hex(0x1c1030),
       .ambient = Color::hex(0x5a4060),
       .light = Color::hex(0xffc49a),
       .lightEuler = {35, -30, 0},
       .track = Color::hex(0x2a1d40),
       .edge = Color::hex(0xff8a3d),
       .lane = Color::hex(0xff5fa2),
       .accent = Color::hex(0xffb347),
       .decoration = Color::hex(0x3b2352),
       .horizon = Color::hex(0xff7b54),
       .style = SceneryStyle::Mesas,
       .fogStart = 35,
       .fogEnd = 160,
       .themeColor = {Color::hex(0xff8a3d), Color::hex(0x4fd1ff), Color::hex(0xff4fd8)}},
      {.name = "LevelNeon",
       .sky = Color::hex(0x05060f),
       .ambient = Color::hex(0x2a2f55),
       .light = Color::hex(0xb0c4ff),
       .lightEuler = {50, 20, 0},
       .track = Color::hex(0x0d1024),
       .edge = Color::hex(0x00e5ff),
       .lane = Color::hex(0xff2bd6),
       .accent = Color::hex(0xff2bd6),
       .decoration = Color::hex(0x141838),
       .horizon = Color::hex(0x7a5cff),
       .style = SceneryStyle::Arches,
       .fogStart = 25,
       .fogEnd = 130,
       .themeColor = {Color::hex(0x00e5ff), Color::hex(0xff2bd6), Color::hex(0xb6ff3b)}},
      {.name = "LevelAurora",
       .sky = Color::hex(0x03161c),
       .ambient = Color::hex(0x2f5a5e),
       .light = Color::hex(0xd6fff4),
       .lightEuler = {40, 10, 0},
       .track = Color::hex(0x0a2a30),
       .edge = Color::hex(0x5dffb0),
       .lane = Color::hex(0xa78bff),
       .accent = Color::hex(0x7cffd4),
       .decoration = Color::hex(0x12434a),
       .horizon = Color::hex(0xc6b8ff),
       .style = SceneryStyle::Crystals,
       .fogStart = 30,
       .fogEnd = 150,
       .themeColor = {Color::hex(0x5dffb0), Color::hex(0xa78bff), Color::hex(0xffd166)}},
  }};
  return kLooks;
}

const LevelLook& LevelLook::ForScene(std::string_view scene) {
  const auto& all = All();
  for (const LevelLook& l : all)
    if (l.name == scene) return l;
  // FNV-1a: the same name always gets the same look.
  uint32_t h = 2166136261u;
  // The cast stops bytes above 127 from being sign-extended where char is signed, which would make
  // the hash differ between platforms. The unsigned product wraps, as FNV-1a expects.
  for (char c : scene) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  // Adding looks or reordering them changes what unmatched scenes get.
  return all[h % all.size()];
}

}  // namespace rb
