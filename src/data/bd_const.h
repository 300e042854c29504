// Global tuning constants, loaded by field name from the "bd_const" JSON text. A member with
// no matching field is ignored and a field with no member keeps its zero value; until the
// text has loaded every field is zero.
#pragma once

#include <string_view>
#include <vector>

namespace rb {

class bd_const {
 public:
  static inline int id = 0;
  static inline std::vector<int> NextPriority;
  static inline float ConverCoinsPercent = 0;
  static inline float ConverTimeForward = 0;
  static inline float InputScale = 0;
  static inline float SlideSpeed = 0;
  static inline float ScoreSingle = 0;
  static inline int IntHP = 0;
  static inline int ReviveHP = 0;
  static inline float InvincibleTime = 0;
  static inline float CameraDamp = 0;
  static inline bool hasInit = false;

  // Requests the "bd_const" table through ConfigLoader; OnLoaded runs on arrival. A text that
  // is not a JSON object is replaced by the built-in copy.
  static void Init();
  // Assigns every field named in the text (in declaration order), then sets hasInit.
  // Values that cannot be assigned (of the wrong kind, or a number out of the field's range) are
  // logged ("error: info:<field> value: <kind and size>") and skipped.
  // Returns false, leaving the fields alone, when the text is not a JSON object.
  static bool OnLoaded(std::string_view text);
  // Back to all zeros (tests).
  static void Reset();
};

}  // namespace rb
