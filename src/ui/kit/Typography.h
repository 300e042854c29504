// Type sizes (canvas pixels at the 1080 × 1920 reference), corner radii and spacing. The
// renderer draws Regular and Bold texts in Inter (DejaVu Sans for missing glyphs) and Icon
// texts in the Material Icons face.
#pragma once

namespace rb::kit {

namespace type {
inline constexpr float Display = 120;  // big numbers: score, countdowns
inline constexpr float Title = 72;     // screen titles
inline constexpr float Heading = 54;   // card titles
inline constexpr float Body = 40;      // running text, button labels
inline constexpr float Label = 34;     // small buttons, list rows
inline constexpr float Caption = 28;   // hints, captions
inline constexpr float Micro = 24;     // badges
}  // namespace type

namespace radius {
inline constexpr float Small = 16;
inline constexpr float Medium = 28;
inline constexpr float Large = 44;
}  // namespace radius

namespace space {
inline constexpr float XS = 8;
inline constexpr float S = 16;
inline constexpr float M = 24;
inline constexpr float L = 40;
inline constexpr float XL = 64;
}  // namespace space

}  // namespace rb::kit
