// The soft-impact pulse. The app installs a backend (a short rumble on an attached game
// controller); without one, or with none attached, a pulse is only counted, which is what
// headless runs and tests read.
#pragma once

#include <cstdint>
#include <memory>

namespace rb {

class HapticsBackend {
 public:
  virtual ~HapticsBackend() = default;
  // Returns true when a device played the pulse.
  virtual bool softImpact() = 0;
};

class Haptics {
 public:
  static void softImpact();
  // Pulses asked for since the start (or the last reset), whether or not a device played them.
  static int64_t pulseCount();
  // Pulses a device actually played.
  static int64_t playedCount();
  static void setBackend(std::unique_ptr<HapticsBackend> backend);
  static void reset();
};

}  // namespace rb
