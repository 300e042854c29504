// Small value types shared by the audio interfaces.
#pragma once

namespace rb {

// Window applied before the spectrum read-out's FFT.
enum class FftWindow { Rectangular, Hamming };

// Converter used while a source plays at a pitch other than 1 (pitch 1 is copied untouched).
// SincFastest is the default: clean enough for music and still far above real time (see
// bench/audio); Linear is several times cheaper but audibly dulls the highs.
enum class ResampleQuality { Linear, SincFastest, SincMedium };

}  // namespace rb
