// A screen that shows every widget of the kit on one canvas, for people to look at and for
// the screen test: palette, type, icons, buttons in every state, badges and red dots,
// toggles, progress, stars, count-up numbers, a tip that replays its entry, a panel
// animation and a scratch card (rubbed by the pointer, or swept while Space or Enter is held).
// It keeps moving (on unscaled time) so the motion can be seen. Its second page ("Lists", a
// switch at the bottom) holds a recycling scroll list of 1000 song-like rows and a snapping
// carousel of role cards with its dots, all taking the keyboard focus. A third page
// ("Spectrum") is filled by whoever hands in its builder: the screens' spectrum displays live
// above this layer.
#pragma once

#include <functional>

namespace rb {

class Scene;
class Canvas;
class Node;

// Builds the gallery on a new canvas "UiGallery" in `scene` and returns the canvas. With
// `buildSpectrumPage`, the gallery gets the "Spectrum" page, built by it into the given node.
Canvas* BuildUiGallery(Scene& scene, const std::function<void(Node& page)>& buildSpectrumPage = {});

}  // namespace rb
