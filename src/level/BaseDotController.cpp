// The layout half of BaseDotController: placing, resetting and recycling the track.
#include "level/BaseDotController.h"

#include <algorithm>
#include <type_traits>

#include "level/ComboController.h"
#include "level/DotEndItem.h"
#include "level/DotLine.h"
#include "level/DotLongPress.h"
#include "level/DotTap.h"
#include "level/DotThrough.h"
#include "level/Pickable.h"
#include "level/TemplateTypeController.h"
#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"

namespace rb {
namespace {

float ZOf(const Node* n) { return n->position().z; }

// World z is read once per object: a comparison that walks transforms would cost more than
// the whole placing.
template <typename T>
void SortByZ(std::vector<T*>& list) {
  std::vector<std::pair<float, T*>> keyed;
  keyed.reserve(list.size());
  for (T* e : list) keyed.emplace_back(ZOf(e->node()), e);
  // The sort is stable, so objects at the same z keep the order in which they were created.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < list.size(); ++i) list[i] = keyed[i].second;
}

// Takes lists of nodes as well as lists of components, whose nodes are then destroyed. The list is
// emptied at the end because its pointers are dead by then.
void DestroyAll(auto& list) {
  for (auto* e : list) {
    if constexpr (std::is_same_v<std::remove_pointer_t<std::decay_t<decltype(e)>>, Node>)
      e->destroy();
    else
      e->node()->destroy();
  }
  list.clear();
}

}  // namespace

BaseDotController::~BaseDotController() = default;

float BaseDotController::EventZ(int startSample) const {
  const float rate = float(SampleRate);
  if (!(rate > 0)) return 0;
  // With Speed 10, delayTime 2, a rate of 44100 and startSample 44100 this is 10 * (88200 + 44100)
  // / 44100 = 30.
  return Speed * (tuning.delayTime * rate + float(startSample)) / rate;
}

// Creates the track node on first use. InitData drops the reference, so the first placement of the
// next layout gets a fresh node. Without goAllDotParent the result is null and Place puts down
// nothing.
Node* BaseDotController::LayoutRoot() {
  if (Node* r = layoutRoot_.get()) return r;
  if (!goAllDotParent) return nullptr;
  Node* r = goAllDotParent->createChild("Track");
  layoutRoot_ = Ref<Node>(r);
  return r;
}

void BaseDotController::SetPosition(Node* n, Vec3 pos) {
  Node* root = LayoutRoot();
  if (root && n->parent() != root) n->setParent(root);
  n->setLocalScale(1.f);
  n->setLocalPosition(pos);
}

// Null means no factory, no track node or a factory that made nothing; callers have to check for
// it.
Node* BaseDotController::Place(const std::function<std::unique_ptr<Node>()>& make, Vec3 pos) {
  Node* root = LayoutRoot();
  if (!make || !root) return nullptr;
  std::unique_ptr<Node> made = make();
  if (!made) return nullptr;
  Node* n = root->addChild(std::move(made));
  SetPosition(n, pos);
  return n;
}

// Places a dot on the centre line, requires a component of type T on it and enters it in both
// allTile (walked for hits) and allPlaced (recycled in endless mode). Neither list is in z order
// until InitEventItem sorts them.
template <typename T>
T* BaseDotController::PlaceTile(const std::function<std::unique_ptr<Node>()>& make, float z) {
  Node* n = Place(make, {0, 0, z});
  if (!n) return nullptr;
  T* t = n->getComponent<T>();
  if (!t) {
    // Templates may come with content: a broken one is bad input, whose dots are lost alone.
    log::error("dot template ", n->name(), " carries no dot of the expected kind");
    n->destroy();
    return nullptr;
  }
  t->startPosition = n->localPosition();
  if (templateType) t->ApplyTiming(templateType->timing, Speed);
  allTile.push_back(t);
  allPlaced.push_back(t);
  return t;
}

// Places the tutorial hint for a dot, or returns null when none applies. Type 1 is a tap hint,
// limited to the first ten and to levelNumber up to 2; type 0 is the long-press hint under the
// same level limit; type 2 is the no-cross hint, which depends on IsGuideTapShow() instead.
Node* BaseDotController::CreateNoviceGuide(float x, float y, float z, int type) {
  if (!templateType) return nullptr;
  const float h = tuning.guideTapHoldX;
  Node* hint = nullptr;
  float hx = 0;
  if (levelNumber <= 2) {
    if (type == 1 && numberCount < 10) {
      // The caller has already counted this dot, so the first one (guideNumber 1) gets -h and the
      // second gets +h.
      hx = guideNumber % 2 == 0 ? h : -h;
      hint = Place(templateType->GetNoviceGuide(0), {hx, y, z});
      ++numberCount;
    } else if (type == 0) {
      hx = -h;
      hint = Place(templateType->GetNoviceGuide(1), {hx, y, z + 0.13f});
    }
  }
  if (type == 2 && IsGuideTapShow()) {
    // No-cross dots do not raise guideNumber, so the parity is the reverse of the tap hint's:
    // after one tap dot the runner is on the right and the hint stands at +h. With two runners it
    // stays on the left.
    hx = isDouble ? -h : (guideNumber % 2 != 0 ? h : -h);
    hint = Place(templateType->GetNoviceGuide(2), {hx, y, z});
  }
  (void)x;
  if (!hint) return nullptr;
  if (auto* tap = hint->getComponent<DotTap>()) tap->SetMod(hx <= 0);
  allGoGuide.push_back(hint);
  return hint;
}

Tile* BaseDotController::CreateDotThrough(float z) {
  auto* t = PlaceTile<DotThrough>(templateType->GetDotThrough(0), z);
  if (t) t->Init(CreateNoviceGuide(0, 0, z, 1));
  return t;
}

Tile* BaseDotController::CreateDotNotThrough(float z) {
  auto* t = PlaceTile<DotNotThrough>(templateType->GetDotNotThrough(0), z);
  if (t) t->Init(CreateNoviceGuide(0, 0, z, 2));
  return t;
}

Tile* BaseDotController::CreatePartaking(float z) {
  auto* t = PlaceTile<DotPartaking>(templateType->GetPartaking(0), z);
  // Partner and role-switch dots ask for the tap hint too, so they use up the same allowance of
  // ten.
  if (t) t->Init(CreateNoviceGuide(0, 0, z, 1));
  return t;
}

Tile* BaseDotController::CreateRoleSwitch(float z) {
  auto* t = PlaceTile<DotRoleSwitch>(templateType->GetDotRoleSwitch(0), z);
  if (t) t->Init(CreateNoviceGuide(0, 0, z, 1));
  return t;
}

// Pickables go into allPickable and allPlaced but not allTile, so they are reset and recycled
// without ever becoming the pending dot.
void BaseDotController::CreatePickable(float x, float z) {
  Node* n = Place(templateType->GetPickable(0), {x, 0, z});
  if (!n) return;
  auto* p = n->getComponent<Pickable>();
  if (!p) {
    n->destroy();
    return;
  }
  p->startPosition = n->localPosition();
  p->Initialize();
  allPickable.push_back(p);
  allPlaced.push_back(p);
}

// Turns the collected z values into one press: 10, 12, 15 gives a start of 10, an end of 15 and
// one inner point at 12. The list is emptied on every path, so the next press starts from nothing.
void BaseDotController::CreateLongPress(std::vector<float>& points) {
  if (points.size() < 2) {
    // The catalogue refuses such tracks; a press with no end would have no length.
    log::warn("long press at z ", points.empty() ? 0.f : points.front(), " has a single point: skipped");
    points.clear();
    return;
  }
  const float start = points.front();
  const float end = points.back();
  std::vector<float> inner(points.begin() + 1, points.end() - 1);
  auto* t = PlaceTile<DotLongPress>(templateType->GetLongPress(0), start);
  if (t) t->Init(inner, end, CreateNoviceGuide(0, 0, start, 0));
  points.clear();
}

// Index 1 is the end marker, which joins allTile but not allPlaced: endless recycling leaves it
// alone and ResetIfiniteMode moves it instead. Other indexes return the bare node.
Node* BaseDotController::CreateStartEnd(float x, float y, float z, int index) {
  Node* n = Place(templateType->GetDotStartEnd(size_t(index)), {x, y, z});
  if (!n || index != 1) return n;
  auto* end = n->getComponent<DotEndItem>();
  if (!end) return n;
  end->startPosition = n->localPosition();
  allTile.push_back(end);
  end->Initialize();
  // The end animation's target lies beyond the marker: z 100 with endMoveSpeed 10 and endMoveTime
  // 2 gives 120.
  endAnimatorVec = {x, y, z + tuning.endMoveSpeed * tuning.endMoveTime};
  end->InitEndAnimator(endAnimatorVec);
  endItem = end;
  return n;
}

DotLine* BaseDotController::CreateLine(Vec3 start, Vec3 end, bool isDeath, int index) {
  if (!templateType) return nullptr;
  Node* root = LayoutRoot();
  // The track's node normally sits at the origin: then world and local agree and no matrix
  // needs inverting per line.
  const bool identity =
      root && root->position() == Vec3{} && root->rotation() == Quat{} && root->lossyScale() == Vec3::one();
  Node* n = Place(templateType->GetDotLine(size_t(index)), identity ? start : Vec3{});
  if (!n) return nullptr;
  // start is a world position, so when the track node is moved, turned or scaled it has to be set
  // in world space after placing.
  if (!identity) n->setPosition(start);
  auto* line = n->getComponent<DotLine>();
  if (!line) {
    n->destroy();
    return nullptr;
  }
  line->Init(end);
  if (isDeath) {
    // There is at most one death line; a new one replaces the old. It stays out of allLine, whose
    // last entry must remain the line to the end marker.
    if (deathLine) deathLine->node()->destroy();
    deathLine = line;
  } else {
    allLine.push_back(line);
  }
  if (index == 1) line->SetMaterialValue(end.z - start.z);
  return line;
}

void BaseDotController::InitData() {
  // Every dot, pending dot, line, popup, role-switch dot, pickable, hint, marker, the death
  // line and the miss go with the layout's node.
  allPlaced.clear();
  allTile.clear();
  allTileCopy.clear();
  allLine.clear();
  allGoPool.clear();
  allGoPoolPerfect.clear();
  allGoPoolGreat.clear();
  allDotAutoRoleSwitch.clear();
  allPickable.clear();
  allGoGuide.clear();
  rhythmPointList.clear();
  deathLine = nullptr;
  goMiss = nullptr;
  startItem = nullptr;
  endItem = nullptr;
  if (Node* root = layoutRoot_.get()) root->destroy();
  layoutRoot_.reset();
}

// Rebuilds the track from the beat events: first the objects, then the sorted dot list, then the
// lines between neighbours. Events must come in time order, because the lane of a pickable follows
// from the number of switching dots before it, and a long press is recognised as a run of
// consecutive events.
void BaseDotController::InitEventItem(const std::vector<BeatEvent>& events, float startPosX) {
  BaseDotController::InitData();
  ifiniteCount = 0;
  isDouble = false;
  guideNumber = 0;
  levelNumber = GetThreeStarNumber();
  numberCount = 0;
  ResetIndex = 0;
  // The start is the left lane: a startPosX of -1.5 gives a lane offset of 1.5.
  distanceX = -startPosX;
  if (!RB_VERIFY_MSG(templateType, "level layout: no templates, nothing placed")) return;
  int tapDots = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    const int payload = events[i].payload;
    const float z = EventZ(events[i].startSample);
    if (payload == BeatTrack::kTapPayload) {
      ++tapDots;
      ++guideNumber;
      CreateDotThrough(z);
    } else if (BeatTrack::isPickable(payload)) {
      if (isDouble) {
        CreatePickable(-distanceX, z);
        CreatePickable(distanceX, z);
      } else {
        // The runner starts on the left and every lane-switching dot flips it.
        CreatePickable(tapDots % 2 == 0 ? -distanceX : distanceX, z);
      }
    } else if (BeatTrack::isNoCross(payload)) {
      CreateDotNotThrough(z);
    } else if (BeatTrack::isLongPress(payload)) {
      // Consecutive events with the same payload form one press, created at the last of them; a
      // neighbouring press with a different payload therefore stays separate.
      rhythmPointList.push_back(z);
      if (i + 1 < events.size() && events[i + 1].payload == payload) continue;
      CreateLongPress(rhythmPointList);
    } else if (payload == BeatTrack::kRoleSwitchPayload) {
      ++tapDots;
      ++guideNumber;
      // A role switch always ends the two-runner stretch, while a partner dot toggles it. The flag
      // decides whether the pickables that follow are placed on both lanes.
      isDouble = false;
      CreateRoleSwitch(z);
    } else if (payload == BeatTrack::kPartnerPayload) {
      ++tapDots;
      ++guideNumber;
      isDouble = !isDouble;
      CreatePartaking(z);
    } else if (payload == BeatTrack::kEndPayload) {
      gameOverLength = z;
      CreateStartEnd(0, 0, z, 1);
    }
  }
  SortByZ(allTile);
  if (endItem && (allTile.empty() || allTile.back() != endItem)) {
    // The marker must close the list whatever the content says.
    std::erase(allTile, static_cast<Tile*>(endItem));
    allTile.push_back(endItem);
  }

  startItem = Place(templateType->GetDotStartEnd(0), {});
  if (startItem) startItem->setPosition(GetRailwayPosition());
  const Vec3 startPos = startItem ? startItem->position() : GetRailwayPosition();

  const size_t n = allTile.size();
  auto nearEnd = [](const Tile* t) { return t->LineStartPosition(); };
  auto farEnd = [](const Tile* t) { return t->LineEndPosition(); };
  // The first line uses template 1 and joins the start marker to the first dot.
  if (n > 0) CreateLine(startPos, nearEnd(allTile[0]), false, 1);
  for (size_t j = 0; j + 1 < n; ++j) {
    if (j + 2 < n) CreateLine(farEnd(allTile[j]), nearEnd(allTile[j + 1]), false, 0);
    allTileCopy.push_back(allTile[j]);
  }
  if (n >= 2 && endItem)
    CreateLine(farEnd(allTile[n - 2]), endItem->GetEndVec(), false, 0);
  else if (!endItem)
    log::error("level layout: the beat track has no end event; the level cannot finish");

  // The last line is left out of recycling because it belongs to the end marker; ResetIfiniteMode
  // shifts the two together.
  for (size_t k = 0; k + 1 < allLine.size(); ++k) allPlaced.push_back(allLine[k]);
  SortByZ(allPlaced);
}

void BaseDotController::TileCopy() {
  allTileCopy.clear();
  // The last tile, the end marker, is not something to hit and stays out of the pending list.
  for (size_t j = 0; j + 1 < allTile.size(); ++j) allTileCopy.push_back(allTile[j]);
}

void BaseDotController::ResetElement() {
  allTileCopy.clear();
  for (size_t j = 0; j < allTile.size(); ++j) {
    if (j + 1 < allTile.size()) allTileCopy.push_back(allTile[j]);
    allTile[j]->ResetElement();
  }
  for (auto* p : allPickable) p->ResetElement();
  for (auto* d : allDotAutoRoleSwitch) d->ResetElement();
  if (deathLine) deathLine->node()->destroy();
  // Cleared along with its node, so that a second reset or a new death line does not destroy it
  // again.
  deathLine = nullptr;
  if (goMiss) goMiss->node()->destroy();
  goMiss = nullptr;
  for (auto* l : allLine) l->ResetElement();
  ClearPopups();
}

void BaseDotController::ClearPopups() {
  // The two grade lists are emptied together with allGoPool, so they keep no pointer to a popup
  // destroyed here.
  allGoPoolPerfect.clear();
  allGoPoolGreat.clear();
  DestroyAll(allGoPool);
}

void BaseDotController::ResetIfiniteMode(bool on) {
  ifiniteMode = on;
  // Endless mode plays the track three times, the first pass and two recycled ones. With
  // gameOverLength 100 the marker goes to 300 and the last line moves on by 200; switching the
  // mode off puts both back.
  if (endItem) endItem->node()->setPosition({0, 0, (on ? 3.f : 1.f) * gameOverLength});
  if (!allLine.empty()) {
    DotLine* last = allLine.back();
    last->node()->setPosition({0, 0, last->startPosition.z + (on ? 2.f : 0.f) * gameOverLength});
  }
  ifiniteCount = 0;
  ResetIndex = 0;
}

// Moves at most one object per call. allPlaced is sorted by z, so only the entry at ResetIndex
// needs testing: if it is not yet far enough behind, neither are those after it.
void BaseDotController::UpdateElement(float runnerZ) {
  if (!ifiniteMode || ifiniteCount > 1 || allPlaced.empty()) return;
  if (ResetIndex < 0 || size_t(ResetIndex) >= allPlaced.size()) ResetIndex = 0;
  BaseElement* e = allPlaced[size_t(ResetIndex)];
  Node* n = e->node();
  const Vec3 before = n->position();
  // An object is moved only once it is at least 50 units behind the runner.
  if (before.z > runnerZ - 50.f) return;
  auto* line = dynamic_cast<DotLine*>(e);
  if (line) {
    line->Show();
  } else {
    e->ResetElement();
  }
  // Forward from where it stood (a reset would otherwise pull a twice-recycled object back
  // to its first pass).
  const Vec3 reset = n->position();
  // x and y come from the reset state and z from the old place: with a length of 100, an object
  // last seen at 140 goes to 240.
  n->setPosition({reset.x, reset.y, before.z + gameOverLength});
  // The hint is placed again after the move, since the dot now stands elsewhere.
  if (auto* t = dynamic_cast<Tile*>(e)) t->PlaceGuide();
  ++ResetIndex;
  // The start line has no start marker to join on a later pass, so it is stretched from the end of
  // the last dot instead. If no dots are pending, the tile before the end marker serves.
  if (line && line->lineType == DotLine::LineType::Start) {
    Tile* lastDot =
        !allTileCopy.empty() ? allTileCopy.back() : (allTile.size() >= 2 ? allTile[allTile.size() - 2] : nullptr);
    if (lastDot) {
      const Vec3 anchor = lastDot->LineEndPosition();
      line->UpdateLine(anchor, n->position().z - anchor.z);
    }
  }
  if (size_t(ResetIndex) >= allPlaced.size()) {
    ResetIndex = 0;
    // A full walk through the list is one recycled pass; after the second the guard at the top
    // stops further moves.
    ++ifiniteCount;
  }
}

// Looks only at the first pending dot. The partner change fires when the railway reaches the dot's
// centre, and isImplement keeps the check from repeating until TileRemoveAt moves on to the next
// dot.
void BaseDotController::CheckPendingDot() {
  if (allTileCopy.empty()) return;
  Tile* t = allTileCopy.front();
  CurveSetTile(t);
  const float z = GetRailwayPosition().z;
  if (t->dotType == DotType::Partaking && isImplement && !t->isDisable && z >= t->CentreZ()) {
    if (auto* p = dynamic_cast<DotPartaking*>(t); p && !p->isChange) {
      PartnerChange(nullptr, true);
      p->isChange = true;
    }
    isImplement = false;
  }
  // A dot is passed once the music the player hears has passed it: with a sound heard late,
  // taps on the heard beat come that late, and the railway is that much further by then.
  const float heard = z - audioOffset * Speed * LoopPace();
  // At z 100 with an audioOffset of 0.1, Speed 10 and pace 1 the test uses 99; at pace 1.5 it uses
  // 98.5.
  if (t->IsRemoveAt(heard)) TileRemoveAt();
}

// Retires the first pending dot. isDisable is tested before AbsorbMiss because the latter can
// spend a health, which a dot already dealt with must not cost.
void BaseDotController::TileRemoveAt() {
  if (allTileCopy.empty()) return;
  Tile* t = allTileCopy.front();
  // A dot passed unhit ends the run and stays the one to hit; paid for by health it is passed.
  if (!t->isDisable && !AbsorbMiss()) {
    // The direction points to the side opposite the runner: -1 when it is right of centre,
    // otherwise 1.
    OnDeath(int(DeathType::PassedUnhit), GetRunnerPosition().x > 0 ? -1 : 1);
    return;
  }
  // A press still held when its dot is passed is released first, while that dot is still at the
  // front of the list.
  if (t->dotType == DotType::LongPress && !t->isLongPressUp) CurveLongPressUp();
  allTileCopy.erase(allTileCopy.begin());
  leftrightNumber = 0;
  // The lane curve gets the new front at once, or null after the last dot, so it does not go on
  // working with the retired one.
  CurveSetTile(allTileCopy.empty() ? nullptr : allTileCopy.front());
  isImplement = true;
}

}  // namespace rb
