// How forgiving the dots are, chosen in seconds so that every song judges alike in time; the
// layout turns them into track units with the song's speed (units per second).
#pragma once

#include <string_view>

#include "platform/core/JsonFwd.h"

namespace rb {

struct DotTiming {
  float perfectSeconds = 0.05f;          // perfect half-window around a dot's centre
  float longPerfectDownSeconds = 0.05f;  // perfect window before the start of a long press
  float earlySeconds = 0.12f;            // a tap counts this long before a dot's centre ...
  float lateSeconds = 0.08f;             // ... and this long after it (then the dot is passed)
  float pointSpacingSeconds = 0.25f;     // scoring points along a long press
  float dotDepth = 0.3f;                 // track units: depth of a dot's box

  // Fields named in a JSON object override the defaults; anything unreadable keeps them.
  static DotTiming FromJson(std::string_view text);
  // The same from an object already read (a "dots" member of the level's scene values).
  static DotTiming FromObject(const Json& object);
};

}  // namespace rb
