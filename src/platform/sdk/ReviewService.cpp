/*
 * Runs the two review steps locally, writes each to the event log and reports completion through
 * later(). Launching opens the card if one is plugged; its result is checked, its text is cleaned
 * by way of Decode(), and a review or a dismissal is logged. Both outcomes, and a missing card,
 * complete with error 0.
 */
#include "platform/sdk/ReviewService.h"

#include <cstdint>

#include "platform/core/Json.h"
#include "platform/scene/Engine.h"
#include "platform/sdk/SdkPorts.h"

namespace rb {
namespace {
// Later on the main thread when a frame loop runs; at once otherwise (tools, tests).
void later(std::function<void()> fn) {
  if (Engine::exists())
    Engine::current().scheduler().nextFrame(nullptr, std::move(fn));
  else
    fn();
}

// The length of the UTF-8 sequence starting `s` and its code point; 0 when it is not valid.
size_t Decode(std::string_view s, uint32_t& cp) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  // The lead byte's high bits give the length. For E2 82 AC, E2 >> 4 is 0xE, so n is 3; the
  // payload bits then build up to 0x20AC.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || n > s.size()) return 0;
  cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  // The smallest code point for each length, indexed by n. It rejects overlong forms such as C0
  // 80, which would decode to 0 in two bytes; surrogates are refused as well.
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}
}  // namespace

std::string CleanReviewText(std::string_view text) {
  std::string out;
  int chars = 0;
  while (!text.empty() && chars < kReviewTextMaxChars) {
    uint32_t cp = 0;
    size_t n = Decode(text, cp);
    if (n == 0) {
      text.remove_prefix(1);  // not UTF-8: dropped
      continue;
    }
    const std::string_view seq = text.substr(0, n);
    text.remove_prefix(n);
    const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
    if (control) {
      if (cp == '\t' || cp == '\n' || cp == '\r') {
        // Runs of white space collapse to one space and leading ones vanish: "a", CR, LF, space,
        // "b" becomes "a b".
        if (!out.empty() && out.back() != ' ') {
          out += ' ';
          ++chars;
        }
      }
      continue;
    }
    if (cp == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += seq;
    // The limit counts code points, not bytes, and dropped input does not use it up.
    ++chars;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void LocalReviewService::requestReviewFlow(std::function<void(int, ReviewInfo)> done) {
  log_.append("review", "request", {}, nlohmann::ordered_json::object(), false);
  if (done) later([done = std::move(done)] { done(0, ReviewInfo{"desktop"}); });
}

void LocalReviewService::launchReviewFlow(const ReviewInfo&, std::function<void(int)> done) {
  log_.append("review", "launch", {}, nlohmann::ordered_json::object(), false);
  ReviewCard* card = SdkPorts::reviewCard.get();
  if (!card) {
    // No window to draw the card in (a tool, a test without screens): the flow is over.
    if (done) later([done = std::move(done)] { done(0); });
    return;
  }
  // The callback captures `this`, so the service must outlive an open card.
  card->Open([this, done = std::move(done)](const ReviewCardResult& result) {
    // A submitted result with stars outside 1 to 5 is logged as dismissed.
    if (result.submitted && result.stars >= 1 && result.stars <= 5) {
      nlohmann::ordered_json props{{"stars", result.stars}, {"text", CleanReviewText(result.text)}};
      log_.append("review", "review", "Review", props, false);
    } else {
      log_.append("review", "dismissed", {}, nlohmann::ordered_json::object(), false);
    }
    if (done) later([done] { done(0); });
  });
}

}  // namespace rb
