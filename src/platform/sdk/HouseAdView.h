// The full-screen house advert: a title card for one of the game's own songs or roles, a
// visible countdown and a close button. It counts on unscaled time, because the level
// behind it may be paused.
//   rewarded:     the countdown runs, then the reward is granted and the button reads
//                 "Close"; closing before that forfeits the reward;
//   interstitial: the close button appears when the countdown ends;
//   app-open:     may be skipped at once and closes by itself when the countdown ends.
// A press that was already under way when the view opened was aimed at the screen beneath,
// which the player could still see: the view's button does not take it (it would skip or close
// an advert the player never saw), and as the view covers the screen nothing beneath takes it
// either. The press is dropped; the next one counts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/scene/Component.h"

namespace rb {

class Node;
class Text;
class Button;

struct HouseAdCreative {
  std::string title;          // a song's or a role's name
  std::string subtitle;       // its artist, or a line about the role
  uint32_t color = 0x3a7bd5;  // 0xRRGGBB of the card
};

enum class HouseAdKind { Rewarded, Interstitial, AppOpen };

// The countdown every advert shows, whatever its kind: the whole seconds left, "5 s". The
// line under it and the close button say what the end of the countdown brings.
std::string AdCountdownText(int seconds);

class HouseAdView : public Behaviour {
 public:
  HouseAdView(HouseAdKind kind, HouseAdCreative creative, float seconds);

  // Builds the widget tree under this view's node (which must carry a RectTransform).
  void awake() override;
  void start() override;
  void update() override;

  // Called once each: when the view first runs, when the reward is earned, when it closes.
  std::function<void()> onShown;
  std::function<void()> onRewarded;
  std::function<void()> onClosed;

  // The player's close: before the reward it forfeits it.
  void close();

  HouseAdKind kind() const { return kind_; }
  float remaining() const { return remaining_; }
  bool rewarded() const { return rewarded_; }
  bool closeVisible() const;
  // A press begun before the view opened is still held (or ends this frame).
  bool ignoringEarlierPress() const { return pressBeforeOpen_; }
  Button* closeButton() const { return closeButton_; }
  const std::string& countdownText() const;

 private:
  void refreshTexts();

  HouseAdKind kind_;
  HouseAdCreative creative_;
  float seconds_;
  float remaining_;
  bool rewarded_ = false;
  bool closed_ = false;
  bool countdownDone_ = false;
  bool pressBeforeOpen_ = false;
  Text* countdown_ = nullptr;
  Text* status_ = nullptr;
  Text* closeLabel_ = nullptr;
  Button* closeButton_ = nullptr;
  Node* closeNode_ = nullptr;
};

// Small builders shared by the house advert widgets.
namespace houseads {
Node* rectNode(Node* parent, const std::string& name, float ax0, float ay0, float ax1, float ay1, float px, float py,
               float w, float h);
Text* label(Node* parent, const std::string& name, const std::string& text, float size, bool bold);
}  // namespace houseads

}  // namespace rb
