/*
 * Offers a role on trial in a popup and starts the trial when that popup closes. Init fills the
 * window from the profile's trial role and shows it; the try button, the close button and Escape
 * all end in CloseButtonClick, which hides the window, starts the trial and hands the remaining
 * seconds to the home screen's countdown. The trial's state lives in the profile, so the panel can
 * be opened again without resetting anything here.
 */
#include "screens/collection/NewRoleOnTrialUIPanel.h"

#include <cmath>

#include "level/RunnerTemplate.h"
#include "platform/core/Input.h"
#include "platform/scene/Node.h"
#include "platform/scene/Ui.h"
#include "profile/GameCacheData.h"
#include "screens/collection/CollectionPorts.h"
#include "screens/collection/NewRoleUIPanel.h"
#include "screens/common/ScreenServices.h"
#include "ui/Focus.h"
#include "ui/UIAnimation.h"
#include "ui/kit/Kit.h"

namespace rb {

using kit::Anchor;
using kit::Icon;
using kit::Palette;
namespace type = kit::type;

std::string NewRoleOnTrialUIPanel::TimeText(float minutes) {
  const long m = std::lround(minutes);
  return "Free for " + std::to_string(m) + (m == 1 ? " minute" : " minutes");
}

void NewRoleOnTrialUIPanel::BuildTemplate(Node& panel) {
  auto* p = panel.addComponent<NewRoleOnTrialUIPanel>();
  kit::Popup pop =
      kit::popup(&panel, {.name = "Window", .title = "Try a new role", .size = {900, 1100}, .theme = 1, .onClose = [p] {
                            p->CloseButtonClick();
                          }});
  p->closeButton = pop.closeButton;
  p->entry = pop.entry;
  Node* card = pop.card;
  p->goHead = kit::panel(card, {.name = "Head",
                                .anchor = Anchor::Center,
                                .pos = {0, 180},
                                .size = {320, 320},
                                .radius = 160,
                                .outlineWidth = 16,
                                .blocksClicks = false});
  kit::icon(p->goHead, {.name = "Icon", .icon = Icon::Person, .size = 180, .color = Palette::textPrimary});
  p->roleNameText = kit::label(card, {.name = "RoleName",
                                      .text = "Role",
                                      .fontSize = type::Heading,
                                      .style = FontStyle::Bold,
                                      .pos = {0, -50},
                                      .size = {700, 80}});
  p->attributeText = kit::label(
      card,
      {.name = "Attribute", .fontSize = type::Label, .color = Palette::gold, .pos = {0, -120}, .size = {700, 60}});
  // Placeholder length; Init writes the real one at each opening.
  p->timeText = kit::label(card, {.name = "TimeText",
                                  .text = "Free for 30 minutes",
                                  .fontSize = type::Body,
                                  .color = Palette::textSecondary,
                                  .pos = {0, -200},
                                  .size = {760, 70}});
  // Trying and closing are the same action, so the popup has no way to decline the trial.
  p->tryButton = kit::button(card, {.name = "TryButton",
                                    .text = "Try it",
                                    .icon = Icon::Bolt,
                                    .theme = 1,
                                    .anchor = Anchor::Bottom,
                                    .pos = {0, 120},
                                    .size = {600, 150},
                                    .onClick = [p] { p->CloseButtonClick(); }});
  panel.addComponent<FocusScope>()->add(p->tryButton).add(p->closeButton).defaults({p->tryButton});
  panel.setActive(false);
}

bool NewRoleOnTrialUIPanel::IsOpen() const { return node()->activeSelf(); }

void NewRoleOnTrialUIPanel::Init() {
  GameCacheData* profile = screens::Profile();
  // Null without a profile or when the trial role is not in the content. The popup still opens
  // then, with the head, name and bonus left as they were.
  const RoleAssets* role = profile ? profile->GetRoleInfo(profile->onTrialName) : nullptr;
  if (role) {
    const RunnerBody& body = RunnerLook::ForTemplate(role->Main).body;
    if (auto* img = goHead->getComponent<Image>()) {
      img->color = body.main;
      img->outlineColor = body.stripe;
    }
    if (roleNameText) roleNameText->text = "Role " + role->Name;
    if (attributeText) attributeText->text = NewRoleUIPanel::AttributeText(*role);
  }
  if (timeText) timeText->text = TimeText(profile ? profile->onTrialTime : 0);
  node()->setActive(true);
  node()->setAsLastSibling();
  if (entry) entry->Play({}, 0);
}

void NewRoleOnTrialUIPanel::CloseButtonClick() {
  // The window is hidden before the trial starts, so a second press stops here.
  if (!IsOpen()) return;
  node()->setActive(false);
  GameCacheData* profile = screens::Profile();
  // Only state 0 goes on to start a trial; with any other value the window just closes.
  if (!profile || profile->NewRoleOnTrialData() != 0) return;
  // Lends the role (the runner follows through the profile's role listener) and stamps the
  // start; a trial role missing from the content still starts the clock.
  profile->StartRoleTrial();
  // Read after StartRoleTrial, because the remaining time depends on the start it stamps. The cast
  // drops any fraction of a second.
  CollectionPorts::startTrialCountdown(static_cast<int>(profile->RoleTrialRemainingSeconds()));
}

void NewRoleOnTrialUIPanel::update() {
  if (Input::keyPressed(Key::Escape) && focus::TakeKey(node())) CloseButtonClick();
}

}  // namespace rb
