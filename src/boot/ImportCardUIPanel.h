// The card that follows the songs the player drops on the window while they are added: the file
// being imported with a bar of how far it is, how many more wait behind it, then for a few
// seconds the outcome ("added" with the song's title, tempo and length, or why it was not). It
// sits at the top, over whatever screen is up, and takes no presses, so play goes on under it.
// It knows nothing of the library: the wiring room hands it the words.
#pragma once

#include <string>

#include "platform/scene/Component.h"

namespace rb {

class Image;
class Node;
class Scene;
class Text;

class ImportCardUIPanel : public Behaviour {
 public:
  // How long an outcome stays up, seconds of unscaled time, and how long at least before the
  // next file's progress takes its place.
  static constexpr double kOutcomeSeconds = 5, kOutcomeAtLeast = 2;

  // Builds the card on its own canvas of `scene` (the entry scene), above the level's screens,
  // hidden.
  static ImportCardUIPanel* Create(Scene& scene);

  Node* goCard = nullptr;
  Text* titleText = nullptr;
  Text* messageText = nullptr;
  Image* progressFill = nullptr;
  Node* goProgress = nullptr;

  void awake() override { wantUpdate(); }
  void update() override;

  // `fileName` is being imported, `fraction` (0..1) of the way, with `queued` more waiting.
  void ShowProgress(const std::string& fileName, float fraction, int queued);
  // A file is done: `added` or not, and the line that says what came of it.
  void ShowOutcome(bool added, const std::string& line);

  bool isShown() const;

 private:
  void Apply(const std::string& fileName, float fraction, int queued);

  double shownAt_ = -1;  // unscaled time the outcome came; -1 while importing or hidden
  bool progressWaiting_ = false;
  std::string waitingFile_;
  float waitingFraction_ = 0;
  int waitingQueued_ = 0;
};

}  // namespace rb
