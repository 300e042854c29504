// The desktop's in-window review card: the review the platform's review flow would take, held
// inside the game. Five stars to pick, one optional line to type (the keyboard's text, with
// Backspace), Submit and Not now. The card only hands what the player left to the review
// service, which keeps it in the event log; it opens nothing and sends nothing.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/sdk/ReviewService.h"

namespace rb {

class Button;
class Node;
class Text;

class ReviewCardUIPanel : public Behaviour {
 public:
  ReviewCardUIPanel() { wantUpdate(); }

  std::array<Button*, 5> starButtons{};
  std::array<Text*, 5> starIcons{};
  Text* textLine = nullptr;  // what was typed, or the invitation to type
  Button* submitButton = nullptr;
  Button* cancelButton = nullptr;

  // Shows the card afresh; `done` runs once, when it closes.
  void Open(std::function<void(const ReviewCardResult&)> done);
  bool IsOpen() const;
  void StarClick(int value);
  void SubmitClick();
  void CancelClick();
  int stars() const { return stars_; }
  const std::string& text() const { return text_; }

  // Adds typed text to a line: control characters are left out and the line stops at
  // kReviewTextMaxChars characters. Backspace takes back the last character.
  static void AppendTyped(std::string& line, std::string_view typed);
  static void EraseLast(std::string& line);

  void update() override;
  // Builds the card (hidden) under `parent`.
  static ReviewCardUIPanel* Build(Node* parent);

 private:
  void Redraw();
  void Close(const ReviewCardResult& result);
  int stars_ = 0;
  std::string text_;
  std::function<void(const ReviewCardResult&)> done_;
};

}  // namespace rb
