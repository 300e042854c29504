/*
 * Writes a window's place as one line of text, reads it back strictly, and decides whether a saved
 * line can still be used. checkWindowPlace() parses first and measures the overlap with each
 * display only if that succeeds. The functions keep no state between calls.
 */
#include "platform/render/WindowPlace.h"

#include <algorithm>
#include <charconv>

namespace rb {

std::string formatWindowPlace(const WindowPlace& p) {
  return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.width) + "," +
         std::to_string(p.height) + "," + (p.fullscreen ? "1" : "0");
}

std::optional<WindowPlace> parseWindowPlace(std::string_view text) {
  int v[5] = {};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 5; ++i) {
    // A minus sign is accepted, but a leading space, a plus sign or a number too big for int fails
    // the whole line.
    auto [next, ec] = std::from_chars(at, end, v[i]);
    if (ec != std::errc{}) return std::nullopt;
    at = next;
    if (i < 4) {
      if (at == end || *at != ',') return std::nullopt;
      ++at;
    }
  }
  if (at != end) return std::nullopt;
  auto side = [](int s) { return s >= kMinWindowSide && s <= kMaxWindowSide; };
  if (!side(v[2]) || !side(v[3]) || (v[4] != 0 && v[4] != 1)) return std::nullopt;
  return WindowPlace{v[0], v[1], v[2], v[3], v[4] == 1};
}

WindowPlaceCheck checkWindowPlace(std::string_view saved, const std::vector<DisplayArea>& displays) {
  if (saved.empty()) return {};
  const std::optional<WindowPlace> place = parseWindowPlace(saved);
  if (!place) return {std::nullopt, "the saved window place '" + std::string(saved) + "' is damaged", -1};
  for (size_t i = 0; i < displays.size(); ++i) {
    const DisplayArea& d = displays[i];
    // 64-bit: a place at the far end of int would overflow when its size is added.
    const long long w =
        std::min<long long>(place->x + 0LL + place->width, d.x + 0LL + d.width) - std::max<long long>(place->x, d.x);
    const long long h =
        std::min<long long>(place->y + 0LL + place->height, d.y + 0LL + d.height) - std::max<long long>(place->y, d.y);
    // Either overlap is negative when the two lie apart. On a display spanning x 0 to 1920, a
    // window at x 1900 overlaps by 20, under the grip, so the next display is tried.
    if (w >= kWindowGrip && h >= kWindowGrip) return {place, {}, static_cast<int>(i)};
  }
  return {std::nullopt, "the saved window place " + std::string(saved) + " is off every display", -1};
}

}  // namespace rb
