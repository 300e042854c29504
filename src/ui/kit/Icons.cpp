/*
 * Turns icons into UTF-8 glyph strings and into names. One table pairs each icon with its name:
 * iconName searches it, and the list behind allIcons is derived from it at compile time, so the
 * two cannot drift apart. The encoder is separate from the table and also serves code points that
 * are no icon.
 */
#include "ui/kit/Icons.h"

#include <array>

namespace rb::kit {

namespace {
struct Named {
  Icon icon;
  const char* name;
};
// A new enum value needs a row here; without one iconName returns "" and allIcons leaves it out.
constexpr std::array kIcons = {
    Named{Icon::Coin, "coin"},         Named{Icon::Diamond, "diamond"},
    Named{Icon::Star, "star"},         Named{Icon::StarOutline, "star outline"},
    Named{Icon::Crown, "crown"},       Named{Icon::Trophy, "trophy"},
    Named{Icon::Play, "play"},         Named{Icon::Pause, "pause"},
    Named{Icon::Settings, "settings"}, Named{Icon::Music, "music"},
    Named{Icon::Person, "person"},     Named{Icon::Lock, "lock"},
    Named{Icon::Unlock, "unlock"},     Named{Icon::Heart, "heart"},
    Named{Icon::Video, "video"},       Named{Icon::Close, "close"},
    Named{Icon::Check, "check"},       Named{Icon::Home, "home"},
    Named{Icon::Back, "back"},         Named{Icon::Replay, "replay"},
    Named{Icon::Gift, "gift"},         Named{Icon::Dice, "dice"},
    Named{Icon::Calendar, "calendar"}, Named{Icon::Add, "add"},
    Named{Icon::Info, "info"},         Named{Icon::Bolt, "bolt"},
    Named{Icon::Volume, "volume"},     Named{Icon::Vibration, "vibration"},
    Named{Icon::Eye, "eye"},
};
constexpr auto kList = [] {
  std::array<Icon, kIcons.size()> out{};
  for (size_t i = 0; i < kIcons.size(); ++i) out[i] = kIcons[i].icon;
  return out;
}();
}  // namespace

std::string utf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // The icons all take this branch: Coin, 0xE263, becomes the bytes EE 89 A3.
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// None is handled apart because encoding its value 0 would give a string holding one NUL
// character, not an empty one.
std::string glyph(Icon icon) { return icon == Icon::None ? std::string{} : utf8(static_cast<uint32_t>(icon)); }

const char* iconName(Icon icon) {
  for (const Named& n : kIcons)
    if (n.icon == icon) return n.name;
  return "";
}

std::span<const Icon> allIcons() { return kList; }

}  // namespace rb::kit
