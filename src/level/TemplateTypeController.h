// The scene's catalogue of templates for everything the layout places. A template is a
// function that builds a fresh object; BuiltIn() gives the game's own set, built in code with
// their anchors, colliders and rules (whatever draws them decorates them afterwards through
// `decorate`).
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "level/DotTiming.h"
#include "platform/scene/Component.h"

namespace rb {

class Node;

class TemplateTypeController : public Behaviour {
 public:
  using Template = std::function<std::unique_ptr<Node>()>;
  using List = std::vector<Template>;

  List allDotThrough, allDotNotThrough, allPartaking, allLongPress, allPickable, allDotRoleSwitch, allDotAutoRoleSwitch;
  List allDotLine;      // 0 ordinary line, 1 start line (also the line after a revive)
  List allDotStartEnd;  // 0 start marker, 1 end marker
  List perfect, great, miss;
  List noviceGuide;  // 0 tap hint, 1 long-press hint, 2 no-cross hint
  DotTiming timing;
  // Called on every object the built-in templates make, with the template's kind name
  // ("DotThrough", "Line", "Start", "Perfect", "Guide" ...), so visuals can be added.
  std::function<void(Node&, std::string_view kind)> decorate;

  Template GetDotThrough(size_t i) const { return At(allDotThrough, i); }
  Template GetDotNotThrough(size_t i) const { return At(allDotNotThrough, i); }
  Template GetPartaking(size_t i) const { return At(allPartaking, i); }
  Template GetLongPress(size_t i) const { return At(allLongPress, i); }
  Template GetPickable(size_t i) const { return At(allPickable, i); }
  Template GetDotRoleSwitch(size_t i) const { return At(allDotRoleSwitch, i); }
  Template GetDotAtuoRoleSwitch(size_t i) const { return At(allDotAutoRoleSwitch, i); }
  Template GetDotLine(size_t i) const { return At(allDotLine, i); }
  Template GetDotStartEnd(size_t i) const { return At(allDotStartEnd, i); }
  Template GetPerfect(size_t i) const { return At(perfect, i); }
  Template GetGreat(size_t i) const { return At(great, i); }
  Template GetMiss(size_t i) const { return At(miss, i); }
  Template GetNoviceGuide(size_t i) const { return At(noviceGuide, i); }

  // Fills every list with the built-in templates.
  void UseBuiltIn();

 private:
  static Template At(const List& l, size_t i) { return i < l.size() ? l[i] : Template{}; }
};

}  // namespace rb
