/*
 * Counts each pulse asked for in file-wide state, then tries the installed backend; a pulse counts
 * as played only if one exists and its softImpact() returns true.
 */
#include "platform/render/Haptics.h"

namespace rb {
namespace {
std::unique_ptr<HapticsBackend> g_backend;
int64_t g_pulses = 0;
int64_t g_played = 0;
}  // namespace

void Haptics::softImpact() {
  ++g_pulses;
  if (g_backend && g_backend->softImpact()) ++g_played;
}

int64_t Haptics::pulseCount() { return g_pulses; }
int64_t Haptics::playedCount() { return g_played; }
void Haptics::setBackend(std::unique_ptr<HapticsBackend> backend) { g_backend = std::move(backend); }

void Haptics::reset() {
  g_pulses = 0;
  g_played = 0;
}

}  // namespace rb
