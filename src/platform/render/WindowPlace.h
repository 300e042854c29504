// Where the game's window stands on the desktop, kept between runs: its position and size as a
// window (the size it comes back to from full screen) and whether it is full screen. Kept as
// one line of text, "x,y,width,height,fullscreen" ("212,60,540,960,0"), in the player's
// settings. A saved place that no longer fits (a display that was unplugged, a value edited
// or damaged) gives way to the default: the portrait window centred on the first display.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rb {

struct WindowPlace {
  int x = 0, y = 0;  // desktop coordinates of the window's top-left corner
  int width = 540, height = 960;
  bool fullscreen = false;
  bool operator==(const WindowPlace&) const = default;
};

// A display's area in desktop coordinates.
struct DisplayArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// Smallest and largest window sides the game opens (as --window takes them).
inline constexpr int kMinWindowSide = 64;
inline constexpr int kMaxWindowSide = 8192;
// How much of the window must lie on one display for the player to find and grab it.
inline constexpr int kWindowGrip = 64;

std::string formatWindowPlace(const WindowPlace& place);
// The place a line of text holds; nullopt for anything but five whole numbers with sides in
// range and a last value of 0 or 1.
std::optional<WindowPlace> parseWindowPlace(std::string_view text);

// What to open: the saved place when it is sound and at least kWindowGrip × kWindowGrip of it
// lies on one of `displays`; otherwise none, and `problem` says why (empty for an empty save,
// a first launch, which is no problem).
struct WindowPlaceCheck {
  std::optional<WindowPlace> place;
  std::string problem;
  int display = -1;  // the index in `displays` it lies on (for full screen there)
};
WindowPlaceCheck checkWindowPlace(std::string_view saved, const std::vector<DisplayArea>& displays);

}  // namespace rb
