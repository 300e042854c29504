/*
 * Builds a hidden notice card and opens it once from the frame update. Create leaves pending_ set,
 * update polls the game manager and the loading screen until both let it through, and the OK
 * button closes the card.
 */
#include "boot/ProfileNoticeUIPanel.h"

#include "boot/GameManager.h"
#include "boot/LoadingUIPanel.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "ui/UIAnimation.h"
#include "ui/kit/Kit.h"

namespace rb {

namespace {
// Above the level's UI root (10) and its pop-ups, below the loading screen (1000).
constexpr int kNoticeSortingOrder = 900;
}  // namespace

ProfileNoticeUIPanel* ProfileNoticeUIPanel::Create(Scene& scene, std::string message) {
  using namespace kit;
  Canvas* canvas = kit::canvas(scene, "ProfileNoticeCanvas", kNoticeSortingOrder);
  Node* root = box(canvas->node(), "ProfileNoticeUIPanel");
  // The component sits on the root, not on goNotice: the root stays active, so update keeps
  // running while the card is hidden.
  auto* self = root->addComponent<ProfileNoticeUIPanel>();
  self->goNotice = box(root, "goNotice");
  scrim(self->goNotice, 0.6f);
  Node* noticeCard =
      card(self->goNotice, {.name = "NoticeCard", .title = "Your profile", .size = {900, 760}, .accentStripe = true});
  icon(noticeCard, {.icon = Icon::Info, .size = 120, .color = Palette::accentLight(0), .pos = {0, 180}});
  self->messageText = label(noticeCard, {.name = "Message",
                                         .text = std::move(message),
                                         .fontSize = type::Label,
                                         .color = Palette::textSecondary,
                                         .pos = {0, -40},
                                         .size = {800, 300}});
  self->okButton = button(noticeCard, {.name = "OkButton",
                                       .text = "OK",
                                       .anchor = Anchor::Bottom,
                                       .pos = {0, 60},
                                       .size = {420, 140},
                                       .onClick = [self] { self->OkButtonClick(); }});
  self->entry_ = popIn(noticeCard);
  self->goNotice->setActive(false);
  return self;
}

bool ProfileNoticeUIPanel::isShown() const { return goNotice && goNotice->activeInHierarchy(); }

void ProfileNoticeUIPanel::update() {
  if (!pending_) return;
  // Start-up is over once the tables are handled and the first level is on screen.
  if (GameManager* gm = GameManager::Instance; gm && !gm->isStart) return;
  // IsInitLoading is checked as well, because the screen can be hidden while the start-up load is
  // still flagged. A missing panel or game manager does not hold the card back.
  if (LoadingUIPanel* loading = LoadingUIPanel::Instance; loading && (loading->isShown() || loading->IsInitLoading))
    return;
  // Nothing sets this back to true, so the card opens at most once and later frames return at the
  // first check.
  pending_ = false;
  goNotice->setActive(true);
  entry_->Play({}, 0);
}

void ProfileNoticeUIPanel::OkButtonClick() {
  pending_ = false;
  goNotice->setActive(false);
}

}  // namespace rb
