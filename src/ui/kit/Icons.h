// Icons of the Material Icons font, named by what they mean in the game. An icon is drawn as a
// Text with FontStyle::Icon whose string is the icon's code point in UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace rb::kit {

enum class Icon : uint32_t {
  None = 0,
  Coin = 0xE263,         // monetization_on
  Diamond = 0xEAD5,      // diamond
  Star = 0xE838,         // star
  StarOutline = 0xE83A,  // star_border
  Crown = 0xE7AF,        // workspace_premium
  Trophy = 0xEA23,       // emoji_events
  Play = 0xE037,         // play_arrow
  Pause = 0xE034,        // pause
  Settings = 0xE8B8,     // settings
  Music = 0xE405,        // music_note
  Person = 0xE7FD,       // person
  Lock = 0xE897,         // lock
  Unlock = 0xE898,       // lock_open
  Heart = 0xE87D,        // favorite
  Video = 0xE63A,        // ondemand_video
  Close = 0xE5CD,        // close
  Check = 0xE5CA,        // check
  Home = 0xE88A,         // home
  Back = 0xE5C4,         // arrow_back
  Replay = 0xE042,       // replay
  Gift = 0xE8F6,         // card_giftcard
  Dice = 0xEB40,         // casino
  Calendar = 0xE935,     // calendar_today
  Add = 0xE145,          // add
  Info = 0xE88E,         // info
  Bolt = 0xEA0B,         // bolt
  Volume = 0xE050,       // volume_up
  Vibration = 0xE62D,    // vibration
  Eye = 0xE8F4,          // visibility
};

// The icon's glyph as a UTF-8 string ("" for None).
std::string glyph(Icon icon);
// Its name in the game's terms ("coin", "crown" …).
const char* iconName(Icon icon);
// Every icon but None, for the gallery and tests.
std::span<const Icon> allIcons();
// UTF-8 of any code point.
std::string utf8(uint32_t codepoint);

}  // namespace rb::kit
