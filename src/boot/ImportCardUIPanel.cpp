/*
 * Shows the progress and outcome of song imports on one card, driven by ShowProgress, ShowOutcome
 * and a per-frame update. The time in shownAt_ decides the state: negative means importing or
 * hidden, otherwise an outcome is being read. Progress that comes too early is held and applied by
 * update.
 */
#include "boot/ImportCardUIPanel.h"

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Ui.h"
#include "ui/kit/Kit.h"

namespace rb {

namespace {
// Above the level's UI root (10) and its pop-ups and the profile notice (900), below the
// loading screen (1000).
constexpr int kImportCardSortingOrder = 950;
}  // namespace

// The component sits on the root, which stays active; just goCard is switched on and off.
ImportCardUIPanel* ImportCardUIPanel::Create(Scene& scene) {
  using namespace kit;
  Canvas* canvas = kit::canvas(scene, "ImportCardCanvas", kImportCardSortingOrder);
  Node* root = box(canvas->node(), "ImportCardUIPanel");
  auto* self = root->addComponent<ImportCardUIPanel>();
  self->goCard = card(root, {.name = "goCard",
                             .anchor = Anchor::Top,
                             .pos = {0, -150},
                             .size = {960, 250},
                             .accentStripe = true,
                             .blocksClicks = false});
  self->titleText = label(self->goCard, {.name = "Title",
                                         .fontSize = type::Label,
                                         .style = FontStyle::Bold,
                                         .anchor = Anchor::Top,
                                         .pos = {0, -45},
                                         .size = {880, 60}});
  self->messageText = label(self->goCard, {.name = "Message",
                                           .fontSize = type::Body,
                                           .color = Palette::textSecondary,
                                           .pos = {0, 0},
                                           .size = {880, 70},
                                           .bestFit = true});
  self->progressFill =
      progressBar(self->goCard, {.name = "Progress", .anchor = Anchor::Bottom, .pos = {0, 45}, .size = {820, 30}});
  // progressBar returns the fill image, so the whole bar is found by the name given above; the two
  // names must match.
  self->goProgress = self->goCard->find("Progress");
  self->goCard->setActive(false);
  return self;
}

bool ImportCardUIPanel::isShown() const { return goCard && goCard->activeInHierarchy(); }

void ImportCardUIPanel::ShowProgress(const std::string& fileName, float fraction, int queued) {
  // The last outcome is read first.
  if (shownAt_ >= 0 && Time::unscaledTime() < shownAt_ + kOutcomeAtLeast) {
    // Keeps one waiting report, so later ones overwrite it and the newest is shown. With an
    // outcome at 10 s, progress at 11 s waits until 12 s.
    progressWaiting_ = true;
    waitingFile_ = fileName;
    waitingFraction_ = fraction;
    waitingQueued_ = queued;
    return;
  }
  Apply(fileName, fraction, queued);
}

void ImportCardUIPanel::Apply(const std::string& fileName, float fraction, int queued) {
  // Stops the outcome timer, so the card stays up until ShowOutcome, however long the import
  // takes.
  shownAt_ = -1;
  progressWaiting_ = false;
  goCard->setActive(true);
  if (goProgress) goProgress->setActive(true);
  titleText->text = "Adding your song";
  messageText->text = fileName + (queued > 0 ? " (" + std::to_string(queued) + " more waiting)" : std::string());
  progressFill->fillAmount = std::clamp(fraction, 0.f, 1.f);
}

void ImportCardUIPanel::ShowOutcome(bool added, const std::string& line) {
  // Drops held progress, which would otherwise replace this newer outcome after two seconds.
  progressWaiting_ = false;
  goCard->setActive(true);
  if (goProgress) goProgress->setActive(false);
  titleText->text = added ? "Song added" : "Song not added";
  messageText->text = line;
  shownAt_ = Time::unscaledTime();
}

void ImportCardUIPanel::update() {
  if (shownAt_ < 0) return;
  const double now = Time::unscaledTime();
  // Tested before the hiding time, so after a long frame that passes both limits the waiting file
  // is shown and the card is not hidden. With nothing waiting, an outcome from 10 s is hidden at
  // 15 s.
  if (progressWaiting_ && now >= shownAt_ + kOutcomeAtLeast) {
    Apply(waitingFile_, waitingFraction_, waitingQueued_);
  } else if (now >= shownAt_ + kOutcomeSeconds) {
    shownAt_ = -1;
    goCard->setActive(false);
  }
}

}  // namespace rb
