// The colours of the game's interface: a dark indigo ground, raised surfaces, the currency
// colours, and one light and one dark accent for each of the three scene themes (0 the main
// runner shown, 1 the partner, 2 both). Screens take colours from here, never literals.
#pragma once

#include "platform/core/Math.h"

namespace rb::kit {

struct ThemeAccent {
  Color light;  // fills, highlights, selected states
  Color dark;   // pressed fills, gradients' lower ends, text on light surfaces
};

struct Palette {
  static constexpr Color background = Color::hex(0x14112A);
  static constexpr Color surface = Color::hex(0x1F1B3D);
  static constexpr Color surfaceRaised = Color::hex(0x2B2652);
  static constexpr Color outline = Color::hex(0x413B73);
  static constexpr Color textPrimary = Color::hex(0xFFFFFF);
  static constexpr Color textSecondary = Color::hex(0xC3BEE8);
  static constexpr Color textMuted = Color::hex(0x8580B0);
  static constexpr Color gold = Color::hex(0xFFC93C);
  static constexpr Color goldDark = Color::hex(0xC98700);
  static constexpr Color diamond = Color::hex(0x53DBFF);
  static constexpr Color diamondDark = Color::hex(0x1A86C9);
  static constexpr Color danger = Color::hex(0xFF4D6D);
  static constexpr Color success = Color::hex(0x3DDC84);
  static constexpr Color video = Color::hex(0x2FC27A);
  static constexpr Color videoDark = Color::hex(0x16864F);
  static constexpr Color scrim = Color{0.03f, 0.02f, 0.08f, 0.72f};
  static constexpr Color disabled = Color::hex(0x4A4670);
  // The keyboard focus ring: a warm light that reads on every fill, the green video buttons
  // and the ghost buttons' dark ground alike.
  static constexpr Color focus = Color::hex(0xFFE38A);

  static constexpr int kThemeCount = 3;
  // Theme indices outside 0..2 fall back to theme 0.
  static ThemeAccent accent(int theme);
  static Color accentLight(int theme) { return accent(theme).light; }
  static Color accentDark(int theme) { return accent(theme).dark; }
};

}  // namespace rb::kit
