/*
 * Turns an advert format into its fixed upper-case name, with UNKNOWN for a value outside the
 * enum.
 */
#include "platform/sdk/AdSdk.h"

namespace rb {

const char* adFormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Rewarded: return "REWARDED";
    case AdFormat::Interstitial: return "INTER";
    case AdFormat::Banner: return "BANNER";
    case AdFormat::AppOpen: return "APP_OPEN";
    case AdFormat::Native: return "NATIVE";
  }
  return "UNKNOWN";
}

}  // namespace rb
