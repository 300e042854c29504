/*
 * Runs the level's progress bar: a fill, three markers that light at the thresholds from
 * GameCacheData, and a score that counts towards its new value. Build makes the lasting parts,
 * while InitEndlessMode makes the markers afresh and has to run before progress can light them.
 * ProgressUpDate then moves the fill and keeps starCrownCount, the number of thresholds counted as
 * passed. ScoreUpDate only sets up a count, which update carries out frame by frame.
 */
#include "level/ProgressScoreUIPanel.h"

#include <cmath>
#include <cstdlib>

#include "level/StateAnimator.h"
#include "platform/core/Time.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"
#include "profile/GameCacheData.h"
#include "ui/kit/Kit.h"

namespace rb {

namespace {

constexpr float kScoreTime = 0.2f;
constexpr Color kMarkerDim{1, 1, 1, 0.35f};

kit::Icon MarkerIcon(int kind) {
  return kind == 3 ? kit::Icon::Trophy : kind == 2 ? kit::Icon::Crown : kit::Icon::Star;
}

}  // namespace

void NewStarItem::Show() {
  lit = true;
  if (icon) icon->color = kit::Palette::gold;
  if (goStarAnimator && goStarAnimator->node()->activeInHierarchy()) goStarAnimator->Play("StarBG");
}

void NewStarItem::Hide() {
  lit = false;
  if (icon) icon->color = kMarkerDim;
  if (goStarAnimator && node()->activeSelf()) goStarAnimator->Play("Normal");
}

// Lights the marker as Show does but plays another state; ProgressStarShow uses it to put up a
// given value at once.
void NewStarItem::Resident() {
  lit = true;
  if (icon) icon->color = kit::Palette::gold;
  if (goStarAnimator && node()->activeSelf()) goStarAnimator->Play("StarBG_Loop");
}

void NewStarItem::Disable() { node()->destroy(); }

ProgressScoreUIPanel* ProgressScoreUIPanel::Build(Node* parent) {
  Node* root = kit::box(parent, "ProgressScoreUIPanel", kit::Anchor::Top, {0, -70}, {760, 150});
  auto* p = root->addComponent<ProgressScoreUIPanel>();
  Node* bar = kit::box(root, "progressBG", kit::Anchor::Bottom, {0, 20}, {720, 30});
  p->progressBG = bar->getComponent<RectTransform>();
  p->progressImage =
      kit::progressBar(bar, {.name = "Progress", .value = 0, .anchor = kit::Anchor::Fill, .size = {0, 0}});
  p->goParent = kit::box(bar, "Markers", kit::Anchor::Fill);
  Node* scoreBg = kit::panel(root, {.name = "scoreTextBG",
                                    .anchor = kit::Anchor::Top,
                                    .pos = {0, 0},
                                    .size = {260, 86},
                                    .color = Color{0.011f, 0.796f, 0.843f, 1},
                                    .blocksClicks = false});
  p->scoreTextBG = scoreBg->getComponent<Image>();
  // Made before the score label and shifted by 3, so it lies beneath it as a shadow. WriteScore
  // keeps the two texts equal.
  p->scoreTextTwo = kit::label(scoreBg, {.name = "ScoreShadow",
                                         .text = "0",
                                         .fontSize = kit::type::Heading,
                                         .style = FontStyle::Bold,
                                         .color = Color{0, 0, 0, 0.35f},
                                         .pos = {3, -3},
                                         .size = {260, 86}});
  p->scoreText = kit::label(
      scoreBg,
      {.name = "Score", .text = "0", .fontSize = kit::type::Heading, .style = FontStyle::Bold, .size = {260, 86}});
  p->scoreTextAnimator = scoreBg->addComponent<StateAnimator>();
  return p;
}

void ProgressScoreUIPanel::DestroyMarkers() {
  for (NewStarItem* m : starList)
    if (m) m->Disable();
  // Disable has destroyed the nodes, so the pointers must not outlive this call.
  starList.clear();
}

void ProgressScoreUIPanel::InitEndlessMode(int number) {
  DestroyMarkers();
  // A kind outside 1 to 3 falls back to 1, the star.
  markerKind = number >= 1 && number <= 3 ? number : 1;
  starCrownCount = 0;
  // The markers sit along the bar's length at their thresholds.
  if (progressBG) {
    starWidth = progressBG->sizeDelta.x;
    starPos = progressBG->anchoredPosition;
  }
  node()->setActive(true);
  for (int j = 0; j < 3; ++j) {
    Node* n = kit::box(goParent ? goParent : node(), "Marker" + std::to_string(j), kit::Anchor::Center, {}, {64, 64});
    n->setLocalScale(1.f);
    auto* item = n->addComponent<NewStarItem>();
    item->goStar = n;
    item->icon = kit::icon(n, {.icon = MarkerIcon(markerKind), .size = 60, .color = kMarkerDim});
    item->goStarAnimator = n->addComponent<StateAnimator>();
    starList.push_back(item);
  }
  for (int j = 0; j < 3; ++j) {
    starList[size_t(j)]->Hide();
    auto* rt = starList[size_t(j)]->node()->getComponent<RectTransform>();
    // Positions count from the bar's centre, hence the half width taken off: on a bar 720 wide, a
    // threshold of 0.5 lies at 0 and one of 0.75 at 180.
    rt->anchoredPosition = {GameCacheData::GetStarCrownPercentage(j) * starWidth - 0.5f * starWidth, 0};
  }
}

void ProgressScoreUIPanel::ProgressUpDate(float progress) {
  if (!starList.empty()) {
    const float p0 = GameCacheData::GetStarCrownPercentage(0);
    const float p1 = GameCacheData::GetStarCrownPercentage(1);
    const float p2 = GameCacheData::GetStarCrownPercentage(2);
    // The highest threshold is tested first. Each branch also needs a count below its own level,
    // so a marker is not shown again on every call while progress stays above it.
    if (progress >= p2 && starCrownCount <= 2) {
      starCrownCount = 3;
      starList[2]->Show();
    } else if (progress >= p1 && starCrownCount <= 1) {
      starCrownCount = 2;
      starList[1]->Show();
    } else if (progress >= p0 && starCrownCount == 0) {
      starCrownCount = 1;
      starList[0]->Show();
    }
  }
  if (progressImage) progressImage->fillAmount = std::clamp(progress, 0.f, 1.f);
  // Falling progress takes back one marker per call: with a count of 2 and progress under the
  // second threshold, marker 1 goes dim and the count drops to 1. A deeper fall is worked off by
  // later calls.
  if (!starList.empty() && starCrownCount > 0 && progress < GameCacheData::GetStarCrownPercentage(starCrownCount - 1)) {
    starCrownCount -= 1;
    starList[size_t(starCrownCount)]->Hide();
  }
}

void ProgressScoreUIPanel::ProgressStarShow(float value) {
  node()->setActive(true);
  // Every reached marker is lit in one go. starCrownCount is not touched, so ProgressUpDate goes
  // on from its own count.
  for (size_t j = 0; j < starList.size(); ++j)
    if (value >= GameCacheData::GetStarCrownPercentage(int(j))) starList[j]->Resident();
  if (progressImage) progressImage->fillAmount = std::clamp(value, 0.f, 1.f);
}

void ProgressScoreUIPanel::Show(const GameData& gameData, bool isStart) {
  ProgressStarShow(isStart ? 0.f : gameData.Progress);
}

void ProgressScoreUIPanel::WriteScore(int v) {
  const std::string s = std::to_string(v);
  if (scoreText) scoreText->text = s;
  if (scoreTextTwo) scoreTextTwo->text = s;
}

void ProgressScoreUIPanel::ScoreUpDate(int scoreValue) {
  // The count starts from what is shown; text that is not a number counts from 0.
  float start = 0;
  if (scoreText) start = std::strtof(scoreText->text.c_str(), nullptr);
  if (node()->activeInHierarchy() && scoreTextAnimator) scoreTextAnimator->Play("Score");
  // A new score that arrives in mid-count goes on from the number on screen, so the display does
  // not jump.
  scoreFrom_ = start;
  scoreTo_ = float(scoreValue);
  scoreElapsed_ = 0;
  scoring_ = true;
  if (!node()->activeInHierarchy()) {
    // A hidden bar has no frames to count in; it shows the value at once.
    scoring_ = false;
    WriteScore(scoreValue);
  }
}

void ProgressScoreUIPanel::ScoreInit(float v) {
  // Stops a running count, which would otherwise overwrite this value on the next frame.
  scoring_ = false;
  WriteScore(int(std::floor(v)));
}

void ProgressScoreUIPanel::update() {
  if (!scoring_) return;
  // Unscaled time lets the count finish while game time is stopped.
  scoreElapsed_ += Time::unscaledDeltaTime();
  const float t = std::min(1.f, scoreElapsed_ / kScoreTime);
  // Linear and rounded down: from 100 to 150, the text reads 125 after 0.1 s. The cap on t makes
  // the last write land on the target.
  WriteScore(int(std::floor(scoreFrom_ + (scoreTo_ - scoreFrom_) * t)));
  if (t >= 1) scoring_ = false;
}

void ProgressScoreUIPanel::InitHide() {
  if (progressImage) progressImage->fillAmount = 0;
  ScoreInit(0);
  // The markers go for good here, so the next run needs InitEndlessMode; Hide keeps markers, count
  // and score.
  DestroyMarkers();
  starCrownCount = 0;
  node()->setActive(false);
}

void ProgressScoreUIPanel::Hide() { node()->setActive(false); }

void ProgressScoreUIPanel::PhaseTransformation() {
  if (scoreTextBG) scoreTextBG->color = Color{0.988f, 0.886f, 0.411f, 1};
}

void ProgressScoreUIPanel::DefaultPhase() {
  // The same colour that Build gives the score's background; change both together.
  if (scoreTextBG) scoreTextBG->color = Color{0.011f, 0.796f, 0.843f, 1};
}

}  // namespace rb
