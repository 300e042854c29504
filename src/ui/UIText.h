// A text that names its string by id, for screens that look texts up in a string table.
#pragma once

#include <string>

#include "platform/scene/Component.h"

namespace rb {

class UIText : public Component {
 public:
  std::string textID;
};

}  // namespace rb
