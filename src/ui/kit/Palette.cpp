#include "ui/kit/Palette.h"

namespace rb::kit {

ThemeAccent Palette::accent(int theme) {
  static constexpr ThemeAccent kThemes[kThemeCount] = {
      {Color::hex(0xFF5FA8), Color::hex(0xB3206B)},  // main runner: rose
      {Color::hex(0x4FC3FF), Color::hex(0x1D5FC2)},  // partner: sky
      {Color::hex(0xFFB443), Color::hex(0xD2560E)},  // both: amber
  };
  if (theme < 0 || theme >= kThemeCount) theme = 0;
  return kThemes[theme];
}

}  // namespace rb::kit
