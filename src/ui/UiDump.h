// The widget dump for scripted runs: every visible widget of every canvas, in drawing order,
// with its node path, kind, text and rectangle in canvas pixels, so a script can find what to
// click. Rectangles are axis-aligned bounds with the origin at the canvas's bottom-left corner
// and y up; multiply by the canvas's "scale" for screen pixels (also y up).
//
//   {"canvases": [{"scene", "path", "width", "height", "scale"}],
//    "widgets":  [{"scene", "canvas", "path", "kind", "text", "rect": {"x","y","w","h"}, "interactable"}]}
//
// Kinds: "Button", "Toggle" (with "on"), "Icon" (text is the icon's name), "Text", "Image",
// "List" (a scroll list, with "count", "selected" and its live "rows": {"index", "path",
// "rect"}) and "Pager" (with "page" and "pages"). A widget inside a scroll list's row also
// carries the row's index as "row".
#pragma once

#include <string>

#include "platform/core/JsonFwd.h"

namespace rb {

class Scene;
class SceneManager;

Json DumpUiJson(const SceneManager& scenes);
Json DumpUiJson(const Scene& scene);
// Writes the dump to `path` (through a temporary file, so a reader never sees half of it).
// Logs the reason and returns false when the file cannot be written.
bool DumpUi(const SceneManager& scenes, const std::string& path);
bool DumpUi(const Scene& scene, const std::string& path);

}  // namespace rb
