/*
 * Runs the home screen that lies over a frozen level. BuildTemplate makes the controls once, then
 * Init or InitDeath stores the song and calls Show, which lays out either the normal form or the
 * bare revive form. A tap reaches PlayButtonClick, which starts or resumes the run and calls Hide.
 * Meanwhile update drives the trial and event countdowns, and opens what waits in pending_ once
 * nothing else is in front. The profile, the level controller and the HUD are looked up afresh by
 * the methods that need them and tested for null.
 */
#include "screens/menus/InternalStartPlayUIPanel.h"

#include <string>

#include "ads/AdvertisingVideoController.h"
#include "analytics/AnalyticsUtility.h"
#include "boot/Launch.h"
#include "boot/LoadingUIPanel.h"
#include "data/AssetUtility.h"
#include "level/BaseGameController.h"
#include "level/InternalUIController.h"
#include "level/SkillEffectAnimator.h"
#include "level/ThemeController.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"
#include "profile/CardRewardRules.h"
#include "profile/DateStamp.h"
#include "profile/GameCacheData.h"
#include "screens/common/ScreenPorts.h"
#include "screens/common/ScreenServices.h"
#include "screens/common/TokensUIPanel.h"
#include "screens/menus/MenuPorts.h"
#include "screens/menus/SetUIPanel.h"
#include "ui/Focus.h"
#include "ui/InternalUIRootUIPanel.h"
#include "ui/UIAnimation.h"
#include "ui/UIToggleRoot.h"
#include "ui/XUIToggle.h"
#include "ui/kit/Kit.h"

namespace rb {

namespace {

using kit::Anchor;
using kit::Icon;
using kit::Palette;
namespace type = kit::type;

// These three overloads accept null, so the code below can switch optional controls without
// testing each one. For a button or a tip it is the whole node that is switched, along with the
// caption, icon or red dot under it.
void setActive(Node* n, bool on) {
  if (n) n->setActive(on);
}
void setActive(Button* b, bool on) {
  if (b) b->node()->setActive(on);
}
void setActive(kit::Tips* t, bool on) {
  if (t) t->node()->setActive(on);
}

// Null when there is no panel root, so callers test the result.
TokensUIPanel* bar() {
  return InternalUIRootUIPanel::Instance ? InternalUIRootUIPanel::Instance->GetTokensUIPanel() : nullptr;
}

// The "tap to play" hint breathes while it is shown.
class Pulse : public Behaviour {
 public:
  // Killing the tween leaves the scale wherever it stood, so each showing starts again from 1.
  // Unscaled time keeps the hint moving whatever the game's time scale is.
  void onEnable() override {
    node()->setLocalScale(1.f);
    t_ = tween::scale(node(), 1.08f,
                      {.duration = 0.7f,
                       .ease = Ease::InOutSine,
                       .timeMode = TimeMode::Unscaled,
                       .loops = -1,
                       .loopType = LoopType::Yoyo,
                       .idle = true});
  }
  void onDisable() override { t_.kill(); }

 private:
  Tween t_;
};

// The caption hangs under the disc: 40 px high and set 44 px down, it ends 44 px below the 130 px
// button. Neighbours in a column therefore need 174 px from top to top, and the event column uses
// steps of 176.
Button* roundButton(Node* parent, const char* name, Icon icon, Anchor anchor, Vec2 pos, std::function<void()> fn,
                    const char* caption = nullptr) {
  Button* b = kit::button(parent, {.name = name,
                                   .icon = icon,
                                   .style = kit::ButtonStyle::Round,
                                   .anchor = anchor,
                                   .pos = pos,
                                   .size = {130, 130},
                                   .onClick = std::move(fn)});
  if (caption)
    kit::label(b->node(), {.name = "Caption",
                           .text = caption,
                           .fontSize = type::Micro,
                           .color = Palette::textSecondary,
                           .anchor = Anchor::Bottom,
                           .pos = {0, -44},
                           .size = {200, 40}});
  return b;
}

// The event week's countdown, a pill over the event button's top edge (the column leaves no
// room below its caption).
Text* countdown(Node* button, const char* name) {
  // EventButton and EventCountdown reach this pill as the label's parent node to hide or show it,
  // so the label must stay its direct child.
  Node* pill = kit::panel(button, {.name = std::string(name) + "Pill",
                                   .anchor = Anchor::Top,
                                   .pos = {0, 14},
                                   .size = {180, 44},
                                   .color = Palette::surfaceRaised,
                                   .radius = 24,
                                   .outline = Palette::gold,
                                   .outlineWidth = 2,
                                   .blocksClicks = false});
  return kit::label(pill, {.name = name,
                           .fontSize = type::Micro,
                           .style = FontStyle::Bold,
                           .color = Palette::gold,
                           .size = {170, 44},
                           .bestFit = true});
}

// A disc that flies a badge to its button.
Node* flyer(Node* parent, const char* name, Icon icon) {
  Node* n = kit::panel(parent, {.name = name,
                                .anchor = Anchor::BottomLeft,
                                .size = {110, 110},
                                .color = Palette::accentLight(0),
                                .radius = 55,
                                .blocksClicks = false});
  // Fly sets the anchored position, counted from the parent's lower left corner. The centred pivot
  // makes that position the disc's middle, so the disc lands centred on its target.
  n->rectTransform()->pivot = {0.5f, 0.5f};
  kit::icon(n, {.icon = icon, .size = 64});
  n->setActive(false);
  return n;
}

}  // namespace

// ---------------------------------------------------------------- template

void InternalStartPlayUIPanel::BuildTemplate(Node& panel) {
  // The handlers below capture p as a plain pointer; the controls that hold them sit under this
  // panel's node and go with it.
  auto* p = panel.addComponent<InternalStartPlayUIPanel>();

  // Play: a tap anywhere that no other control takes.
  Node* tapArea = kit::panel(&panel, {.name = "PlayButton", .color = Color{0, 0, 0, 0}, .radius = 0});
  // A press shows no tint or shrink, since this button covers the whole screen. It is made first,
  // which leaves the controls built after it in front to take their own presses.
  p->playButton = tapArea->addComponent<Button>();
  p->playButton->pressedColor = Color::white();
  p->playButton->pressedScale = 1.f;
  p->keep(p->playButton->onClick.add([p] { p->PlayButtonClick(); }));

  p->goBG =
      kit::panel(&panel, {.name = "BG", .color = Palette::scrim.withAlpha(0.55f), .radius = 0, .blocksClicks = false});
  kit::label(p->goBG, {.name = "Ready",
                       .text = "Get ready…",
                       .fontSize = type::Heading,
                       .style = FontStyle::Bold,
                       .pos = {0, 200},
                       .size = {800, 100}});

  // The layout holds on the smallest canvas any window shape gives (1080 × 1920: 9:16); taller
  // shapes add room between the top and bottom groups, wider ones beside the side columns.
  // From the top: the currency bar, settings and player level (to 216), the HUD's health
  // (250 to 326, drawn below this screen, so nothing of ours may cover it), the song card (350
  // to 1030), the mode switch (1050 to 1160), the side columns beside the tap hint, and the
  // bottom row, kept above the advert banner's 170 px strip. Nothing sits on the song card.
  //
  // The song card only shows things: a press on it falls through to play, as the hint says.
  p->goStart = kit::box(&panel, "Start");
  Node* card = kit::card(p->goStart, {.name = "SongCard",
                                      .anchor = Anchor::Top,
                                      .pos = {0, -350},
                                      .size = {940, 680},
                                      .accentStripe = true,
                                      .blocksClicks = false});
  // Show plays this entry itself and hangs the extra-life offer on its end, so the animation is
  // kept in a member.
  p->entry = kit::popIn(card, 0.9f, 0.25f);
  Node* disc = kit::panel(card, {.name = "Disc",
                                 .anchor = Anchor::Top,
                                 .pos = {0, -36},
                                 .size = {150, 150},
                                 .color = Palette::accentLight(0),
                                 .radius = 75,
                                 .gradientBottom = Palette::accentDark(0),
                                 .blocksClicks = false});
  p->bgImage = disc->getComponent<Image>();
  kit::icon(disc, {.icon = Icon::Music, .size = 88});
  // The three badges share one place on the card; Show leaves on only the one that matches the
  // song's difficultyType.
  auto difficulty = [&](const char* name, const char* text, Color c) {
    Node* n = kit::panel(card, {.name = name,
                                .anchor = Anchor::TopRight,
                                .pos = {-36, -36},
                                .size = {190, 56},
                                .color = c,
                                .radius = 28,
                                .blocksClicks = false});
    kit::label(n, {.text = text,
                   .fontSize = type::Caption,
                   .style = FontStyle::Bold,
                   .color = Palette::background,
                   .size = {190, 56}});
    return n;
  };
  p->goDifficultyNormal = difficulty("DifficultyNormal", "NORMAL", Palette::success);
  p->goDifficultyHard = difficulty("DifficultyHard", "HARD", Palette::gold);
  p->goDifficultyExpert = difficulty("DifficultyExpert", "EXPERT", Palette::danger);
  p->musicNameText = kit::label(card, {.name = "MusicName",
                                       .fontSize = type::Title,
                                       .style = FontStyle::Bold,
                                       .anchor = Anchor::Top,
                                       .pos = {0, -200},
                                       .size = {860, 96},
                                       .bestFit = true,
                                       .shadow = true});
  p->musicArtNameText = kit::label(card, {.name = "ArtName",
                                          .fontSize = type::Body,
                                          .color = Palette::textSecondary,
                                          .anchor = Anchor::Top,
                                          .pos = {0, -296},
                                          .size = {860, 60},
                                          .bestFit = true});
  Node* normal = kit::box(card, "NormalStars", Anchor::Top, {0, -372}, {330, 100});
  // Each gold star is a child of its outline slot, so hiding the star leaves the outline visible.
  // The slots start at 8, 116 and 224 px; the last ends at 308, inside the 330 px box.
  for (int i = 0; i < 3; ++i) {
    Node* slot = kit::icon(normal, {.name = "Slot" + std::to_string(i),
                                    .icon = Icon::StarOutline,
                                    .size = 84,
                                    .color = Palette::textMuted,
                                    .anchor = Anchor::Left,
                                    .pos = {8.f + 108.f * i, 0}})
                     ->node();
    p->allNormalStar.push_back(
        kit::icon(slot, {.name = "Star", .icon = Icon::Star, .size = 84, .color = Palette::gold})->node());
  }
  Node* endless = kit::box(card, "EndlessStars", Anchor::Top, {-90, -474}, {300, 90});
  const Icon tierIcons[3] = {Icon::Star, Icon::Crown, Icon::Trophy};
  const Color tierColors[3] = {Palette::gold, Palette::diamond, Palette::accentLight(2)};
  // allEndlessStar is one flat list in tier order, three to a tier, so star i of tier t sits at
  // index 3t + i: the crowns are 3 to 5 and the trophies 6 to 8. ShowEndlessStars relies on this
  // order.
  for (int t = 0; t < 3; ++t) {
    Node* tier = kit::box(endless, "Tier" + std::to_string(t + 1));
    p->allEndlessList.push_back(tier);
    for (int i = 0; i < 3; ++i) {
      Node* slot = kit::icon(tier, {.name = "Slot" + std::to_string(i),
                                    .icon = tierIcons[t],
                                    .size = 64,
                                    .color = Palette::outline,
                                    .anchor = Anchor::Left,
                                    .pos = {10.f + 96.f * i, 0}})
                       ->node();
      p->allEndlessStar.push_back(
          kit::icon(slot, {.name = "Star", .icon = tierIcons[t], .size = 64, .color = tierColors[t]})->node());
    }
  }
  p->goScoreText = kit::box(card, "EndlessScore", Anchor::Top, {200, -478}, {260, 80});
  kit::icon(p->goScoreText, {.icon = Icon::Bolt, .size = 44, .color = Palette::diamond, .anchor = Anchor::Left});
  p->scoreText = kit::label(p->goScoreText, {.name = "ScoreText",
                                             .fontSize = type::Label,
                                             .style = FontStyle::Bold,
                                             .color = Palette::diamond,
                                             .align = TextAnchor::MiddleLeft,
                                             .anchor = Anchor::Left,
                                             .pos = {56, 0},
                                             .size = {200, 70}});
  Node* best = kit::panel(card, {.name = "Best",
                                 .anchor = Anchor::Bottom,
                                 .pos = {0, 26},
                                 .size = {460, 80},
                                 .color = Palette::surfaceRaised,
                                 .radius = 40,
                                 .blocksClicks = false});
  kit::label(best, {.text = "BEST",
                    .fontSize = type::Caption,
                    .style = FontStyle::Bold,
                    .color = Palette::textMuted,
                    .align = TextAnchor::MiddleLeft,
                    .anchor = Anchor::Left,
                    .pos = {36, 0},
                    .size = {120, 60}});
  p->maxText = kit::label(best, {.name = "MaxText",
                                 .text = "0",
                                 .fontSize = type::Body,
                                 .style = FontStyle::Bold,
                                 .align = TextAnchor::MiddleRight,
                                 .anchor = Anchor::Right,
                                 .pos = {-36, 0},
                                 .size = {280, 70}});

  // Player level, settings, mode switch.
  Node* lv = kit::panel(&panel, {.name = "Lv",
                                 .anchor = Anchor::TopLeft,
                                 .pos = {32, -152},
                                 .size = {200, 64},
                                 .color = Palette::surfaceRaised,
                                 .radius = 32,
                                 .blocksClicks = false});
  p->lvText = kit::label(
      lv, {.name = "LvText", .text = "Lv.0", .fontSize = type::Label, .style = FontStyle::Bold, .size = {200, 64}});
  // The level strip: five steps on a track whose fill reaches the player's step; the fifth
  // step is the card reward's level.
  p->goLevelProgress = kit::box(&panel, "LevelProgress", Anchor::Top, {0, -150}, {500, 70});
  p->progressImage = kit::progressBar(p->goLevelProgress, {.name = "ProgressImage", .size = {480, 22}});
  // The discs stand 100 px apart, from -200 to 200. The numbers 1 to 5 set here last until
  // LevelProgress writes the player's own group of levels.
  for (int i = 0; i < 5; ++i) {
    const bool last = i == 4;
    Node* step = kit::panel(p->goLevelProgress, {.name = "Level" + std::to_string(i + 1),
                                                 .anchor = Anchor::Center,
                                                 .pos = {-200.f + 100.f * static_cast<float>(i), 0},
                                                 .size = {64, 64},
                                                 .color = Palette::surfaceRaised,
                                                 .radius = 32,
                                                 .outline = last ? Palette::gold : Palette::outline,
                                                 .outlineWidth = 3,
                                                 .blocksClicks = false});
    p->levelDisc_[static_cast<size_t>(i)] = step->getComponent<Image>();
    p->levelText[static_cast<size_t>(i)] = kit::label(step, {.name = "LevelText",
                                                             .text = std::to_string(i + 1),
                                                             .fontSize = type::Caption,
                                                             .style = FontStyle::Bold,
                                                             .size = {64, 64},
                                                             .bestFit = true});
  }
  // The card reward's gift over the fifth step.
  kit::icon(p->goLevelProgress, {.name = "Gift",
                                 .icon = Icon::Gift,
                                 .size = 34,
                                 .color = Palette::gold,
                                 .anchor = Anchor::Right,
                                 .pos = {-14, 40}});
  p->setButton =
      roundButton(&panel, "SetButton", Icon::Settings, Anchor::TopRight, {-32, -40}, [p] { p->SetButtonClick(); });
  p->goPattern = kit::box(&panel, "Pattern", Anchor::Top, {0, -1050}, {640, 110});
  p->patternUIToggleRoot = kit::toggleRow(p->goPattern, {.name = "PatternToggle",
                                                         .labels = {"Normal", "Endless"},
                                                         .size = {640, 110},
                                                         .onSelect = [p](int i) { p->PatternSelect(i); }});

  // Trial role countdown.
  Node* trial = kit::panel(&panel, {.name = "TrialRole",
                                    .anchor = Anchor::TopRight,
                                    .pos = {-32, -200},
                                    .size = {300, 76},
                                    .color = Palette::surfaceRaised,
                                    .radius = 38,
                                    .outline = Palette::accentLight(1),
                                    .outlineWidth = 3});
  p->goTrialRole = trial;
  // While a trial runs, SetUpdateRoleTrialTime hides the roles button, so this pill takes over its
  // job and opens the same screen.
  p->goTrialRoleButton = trial->addComponent<Button>();
  p->keep(p->goTrialRoleButton->onClick.add([] {
    AnalyticsUtility::Track_Home_Click("Skin");
    MenuPorts::openRoles();
  }));
  kit::icon(
      trial,
      {.icon = Icon::Person, .size = 48, .color = Palette::accentLight(1), .anchor = Anchor::Left, .pos = {18, 0}});
  p->goTrialRoleText = kit::label(trial, {.name = "TrialText",
                                          .text = "00:00:00",
                                          .fontSize = type::Label,
                                          .style = FontStyle::Bold,
                                          .anchor = Anchor::Right,
                                          .pos = {-20, 0},
                                          .size = {200, 70}});

  // Menu buttons. Those whose screens are not wired stay hidden.
  p->musicButton = roundButton(
      &panel, "MusicButton", Icon::Music, Anchor::BottomLeft, {60, 214},
      [] {
        AnalyticsUtility::Track_Home_Click("Song");
        MenuPorts::openSongList();
      },
      "Songs");
  p->goMusicRedPoint = kit::redDot(p->musicButton->node());
  p->shopButton = roundButton(
      &panel, "ShopButton", Icon::Person, Anchor::BottomRight, {-60, 214},
      [] {
        AnalyticsUtility::Track_Home_Click("Skin");
        MenuPorts::openRoles();
      },
      "Roles");
  p->goShopRedPoint = kit::redDot(p->shopButton->node());
  // The event column on the right, beside the mode switch and the tap hint; one slot each
  // (the board and the dice game share theirs: only one of them is offered).
  p->loginRewardButton = roundButton(
      &panel, "LoginRewardButton", Icon::Calendar, Anchor::TopRight, {-40, -1040},
      [] { MenuPorts::showLoginReward(false); }, "Login");
  p->challengeLevelButton = roundButton(
      &panel, "ChallengeLevelButton", Icon::Trophy, Anchor::TopRight, {-40, -1216},
      [] {
        AnalyticsUtility::Track_Home_Click("Challenge");
        ScreenPorts::showChallengeLevel(false, 0, 0, 0, false);
      },
      "Challenge");
  p->monopolyButton = roundButton(
      &panel, "MonopolyButton", Icon::Dice, Anchor::TopRight, {-40, -1392},
      [] {
        AnalyticsUtility::Track_Home_Click("ChrisDice");
        MenuPorts::openMonopoly();
        AnalyticsUtility::Track_ChrisActivity_In("click");
      },
      "Board");
  p->monopolyText = countdown(p->monopolyButton->node(), "MonopolyText");
  p->playDiceButton = roundButton(
      &panel, "PlayDiceButton", Icon::Dice, Anchor::TopRight, {-40, -1392},
      [] {
        AnalyticsUtility::Track_Home_Click("ChrisDice");
        MenuPorts::openPlayDice();
        AnalyticsUtility::Track_EventsActivity_In("click");
      },
      "Dice");
  p->playDiceText = countdown(p->playDiceButton->node(), "PlayDiceText");

  // The activity song, unlocked by a video: the left column, under the mode switch's row.
  p->activitesButton = kit::button(&panel, {.name = "ActivitesButton",
                                            .style = kit::ButtonStyle::Secondary,
                                            .anchor = Anchor::TopLeft,
                                            .pos = {24, -1180},
                                            .size = {236, 280},
                                            .onClick = [p] { p->ActivitesButtonClick(); }});
  p->activitesButton->node()->rectTransform()->sizeDelta = {236, 280};
  Node* act = p->activitesButton->node();
  if (Image* bgi = act->getComponent<Image>()) bgi->cornerRadius = kit::radius::Large;
  Node* head = kit::panel(act, {.name = "Head",
                                .anchor = Anchor::Top,
                                .pos = {0, -20},
                                .size = {136, 136},
                                .color = Color::white(),
                                .radius = 24,
                                .blocksClicks = false});
  p->activitesMusicHead = head->getComponent<Image>();
  p->activitesMusicName = kit::label(act, {.name = "ActivitesName",
                                           .fontSize = type::Caption,
                                           .style = FontStyle::Bold,
                                           .anchor = Anchor::Top,
                                           .pos = {0, -162},
                                           .size = {216, 46},
                                           .bestFit = true});
  Node* unlock = kit::panel(act, {.name = "Unlock",
                                  .anchor = Anchor::Bottom,
                                  .pos = {0, 16},
                                  .size = {204, 56},
                                  .color = Palette::video,
                                  .radius = 28,
                                  .blocksClicks = false});
  kit::icon(unlock, {.icon = Icon::Video, .size = 34, .anchor = Anchor::Left, .pos = {18, 0}});
  kit::label(
      unlock,
      {.text = "Unlock", .fontSize = type::Caption, .style = FontStyle::Bold, .pos = {18, 0}, .size = {140, 56}});
  p->goActivitesTips = kit::tips(&panel, {.name = "ActivitesTips",
                                          .text = "No video right now. Try again soon.",
                                          .anchor = Anchor::TopLeft,
                                          .pos = {32, -1470},
                                          .size = {640, 100}});

  // Tap hint, the extra-health pill.
  p->goAnimator = kit::box(&panel, "Animator", Anchor::Bottom, {0, 420}, {500, 260});
  Node* hint = kit::box(p->goAnimator, "Hint");
  hint->addComponent<Pulse>();
  kit::icon(hint, {.icon = Icon::Play, .size = 150, .color = Palette::textPrimary, .pos = {0, 50}});
  kit::label(hint, {.name = "Prompt",
                    .text = "Tap anywhere to play",
                    .fontSize = type::Body,
                    .style = FontStyle::Bold,
                    .pos = {0, -70},
                    .size = {500, 70},
                    .bestFit = true,
                    .shadow = true});
  p->playVideoButton = kit::button(&panel, {.name = "PlayVideoButton",
                                            .text = "Extra life",
                                            .icon = Icon::Video,
                                            .style = kit::ButtonStyle::Video,
                                            .anchor = Anchor::Bottom,
                                            .pos = {0, 220},
                                            .size = {480, 120},
                                            .fontSize = type::Label,
                                            .onClick = [p] { p->PlayVideoButtonClick(); }});
  // Kept in a member because GetStartLovePos returns this heart's place on the canvas.
  p->loveTransform = kit::icon(p->playVideoButton->node(), {.name = "Love",
                                                            .icon = Icon::Heart,
                                                            .size = 56,
                                                            .color = Palette::danger,
                                                            .anchor = Anchor::Right,
                                                            .pos = {-26, 0}})
                         ->node();
  p->goTap = kit::tips(&panel, {.name = "Tap",
                                .text = "No video right now. Try again soon.",
                                .anchor = Anchor::Bottom,
                                .pos = {0, 345},
                                .size = {700, 90}});

  // The extra-health offer.
  p->goAd = kit::box(&panel, "Ad");
  kit::scrim(p->goAd);
  Node* adCard =
      kit::card(p->goAd, {.name = "AdCard", .title = "", .size = {860, 820}, .theme = 1, .accentStripe = true});
  kit::icon(adCard, {.icon = Icon::Heart, .size = 180, .color = Palette::danger, .pos = {0, 230}});
  kit::label(adCard, {.name = "Title",
                      .text = "Start with an extra life",
                      .fontSize = type::Heading,
                      .style = FontStyle::Bold,
                      .pos = {0, 70},
                      .size = {780, 80},
                      .bestFit = true});
  kit::label(adCard, {.name = "Hint",
                      .text = "Watch a short video and your next miss won't end the run.",
                      .fontSize = type::Label,
                      .color = Palette::textSecondary,
                      .pos = {0, -30},
                      .size = {740, 110}});
  p->goAdButton = kit::button(adCard, {.name = "GoAdButton",
                                       .text = "Watch video",
                                       .icon = Icon::Video,
                                       .style = kit::ButtonStyle::Video,
                                       .pos = {0, -180},
                                       .size = {560, 140},
                                       .onClick = [p] { p->GoAdButtonClick(); }});
  p->goAdReturnButton = kit::button(adCard, {.name = "GoAdReturnButton",
                                             .text = "No thanks",
                                             .style = kit::ButtonStyle::Ghost,
                                             .pos = {0, -320},
                                             .size = {420, 100},
                                             .fontSize = type::Label,
                                             .onClick = [p] { p->HideAddHpTips(); }});
  // The offer card has a tip of its own: GoAdButtonClick reports a failed video here,
  // PlayVideoButtonClick by the tip over the pill.
  p->goNewTap = kit::tips(adCard, {.name = "NewTap",
                                   .text = "No video right now. Try again soon.",
                                   .anchor = Anchor::Bottom,
                                   .pos = {0, -130},
                                   .size = {700, 100}});
  // ShowAddHpTips replays this entry after looking the card up by the name AdCard, so the name and
  // the animation on that node belong together.
  kit::popIn(adCard);
  p->goAd->setActive(false);

  // The first-run guide.
  p->goGuide = kit::box(&panel, "Guide");
  kit::scrim(p->goGuide, 0.6f);
  Node* guide = kit::card(p->goGuide,
                          {.name = "GuideCard", .title = "", .pos = {0, 80}, .size = {900, 900}, .accentStripe = true});
  kit::label(guide, {.name = "Title",
                     .text = "How to play",
                     .fontSize = type::Title,
                     .style = FontStyle::Bold,
                     .anchor = Anchor::Top,
                     .pos = {0, -60},
                     .size = {800, 100}});
  kit::icon(guide, {.icon = Icon::Music, .size = 150, .color = Palette::accentLight(0), .pos = {0, 150}});
  kit::label(guide, {.name = "Line1",
                     .text = "Tap to hop the runner between the two lanes.",
                     .fontSize = type::Body,
                     .pos = {0, -10},
                     .size = {780, 110}});
  kit::label(guide, {.name = "Line2",
                     .text = "Land on every note, right on the beat.",
                     .fontSize = type::Body,
                     .color = Palette::textSecondary,
                     .pos = {0, -130},
                     .size = {780, 110}});
  p->guideButton = kit::button(guide, {.name = "GuideButton",
                                       .text = "Got it",
                                       .anchor = Anchor::Bottom,
                                       .pos = {0, 60},
                                       .size = {480, 140},
                                       .onClick = [p] { p->GoGuideClick(); }});
  kit::popIn(guide);

  // Badge flights.
  Node* flights = kit::box(&panel, "Flights");
  p->stratAnimator = kit::box(flights, "StartPoint", Anchor::Center, {0, 0}, {10, 10});
  p->endMuaicAnimator = p->musicButton->node();
  p->endRoleAnimator = p->shopButton->node();
  p->musicCD = flyer(flights, "MusicCD", Icon::Music);
  p->roleCD = flyer(flights, "RoleCD", Icon::Person);

  // Keys: every control in reading order, top to bottom, left to right; a bare Enter plays,
  // as a tap anywhere does. The extra-life offer and the guide are dialogs of their own.
  FocusScope* keys = panel.addComponent<FocusScope>();
  keys->add(p->setButton).add(p->goTrialRoleButton);
  std::vector<XUIToggle*> modes;
  p->patternUIToggleRoot->node()->getComponentsInChildren<XUIToggle>(modes, true);
  for (XUIToggle* t : modes) keys->add(t);
  keys->add(p->loginRewardButton)
      .add(p->activitesButton)
      .add(p->challengeLevelButton)
      .add(p->playButton, p->goAnimator)
      .add(p->monopolyButton)
      .add(p->playDiceButton)
      .add(p->playVideoButton)
      .add(p->musicButton)
      .add(p->shopButton)
      .defaults({p->playButton});
  FocusScope* adKeys = p->goAd->addComponent<FocusScope>();
  adKeys->takesShared = false;
  // The way out is the default, so a bare Enter turns the offer down and does not start a video.
  adKeys->add(p->goAdButton).add(p->goAdReturnButton).defaults({p->goAdReturnButton});
  FocusScope* guideKeys = p->goGuide->addComponent<FocusScope>();
  guideKeys->takesShared = false;
  guideKeys->add(p->guideButton).defaults({p->guideButton});

  p->goBG->setActive(false);
  p->goGuide->setActive(false);
  p->goPattern->setActive(false);
  // These start hidden, and Show or the steps it calls turn on those that apply to the player and
  // the form.
  for (Button* b : {p->musicButton, p->shopButton, p->loginRewardButton, p->challengeLevelButton, p->monopolyButton,
                    p->playDiceButton, p->activitesButton, p->playVideoButton})
    b->node()->setActive(false);
  p->goTrialRole->setActive(false);
}

// ---------------------------------------------------------------- show and hide

void InternalStartPlayUIPanel::Init(const datatable_level& item, bool resurrection) {
  // Show reads the song's fields and the form flag, so they are all set before the call. gameData
  // is left as it was, while InitDeath replaces it.
  musicInfoItem = item;
  isResurrection = resurrection;
  musicName = item.musicName;
  artMusicName = item.artName;
  musicPath = item.musicPath;
  Show();
}

void InternalStartPlayUIPanel::InitDeath(const datatable_level& item, const GameData& data, bool resurrection) {
  // Stored before Show, which passes it on to the HUD's InternalUIStartAnimatorDeath.
  gameData = data;
  musicInfoItem = item;
  isResurrection = resurrection;
  musicName = item.musicName;
  artMusicName = item.artName;
  musicPath = item.musicPath;
  Show();
}

void InternalStartPlayUIPanel::ShowOrHide(Button* b, bool show) { setActive(b, show); }

void InternalStartPlayUIPanel::Show() {
  GameCacheData* profile = screens::Profile();
  InternalUIController* hud = screens::LevelHud();
  // The challenge has no layout of its own: it goes through the normal form, which takes controls
  // away again at the end when this flag is set.
  const bool challenge = profile && profile->ChallengeLevelPattern() == 1;

  // The order below matters: later steps hide what earlier ones showed.
  if (profile) profile->isSettlement = false;
  setActive(goTrialRole, false);
  setActive(musicCD, false);
  setActive(roleCD, false);
  setActive(activitesButton, false);
  setActive(goActivitesTips, false);
  isReport = false;
  node()->setActive(true);
  if (TokensUIPanel* b = bar()) b->CurrencyData();
  if (lvText) lvText->text = "Lv." + std::to_string(profile ? profile->PlayLevelNumber() : 0);
  // The run stays frozen under the home screen.
  if (hud) hud->isStop = true;
  setActive(goTap, false);
  setActive(goNewTap, false);
  setActive(goPattern, false);
  setActive(goAd, false);
  if (!challenge && !isResurrection) AnalyticsUtility::GameMode("Normal");
  if (profile) profile->ShowBanner("AdStart", musicPath);
  AnalyticsUtility::UserAdd_NewUserLevels(musicPath);
  AnalyticsUtility::UserAdd_LevelsIn(musicPath);
  if (profile) profile->SetLevelsIn(musicPath, 1);
  ShowNormalStars(profile ? profile->GetNormalPatternStar(musicPath) : 0);
  ShowEndlessStars(profile ? profile->GetEndlessPatternStar(musicPath) : 0);
  ShowEndlessScore(profile ? profile->GetEndlessPatternScore(musicPath) : 0);
  if (profile) profile->SetPlayLevel(musicPath, 1);
  setActive(goDifficultyNormal, musicInfoItem.difficultyType == 0);
  setActive(goDifficultyHard, musicInfoItem.difficultyType == 1);
  setActive(goDifficultyExpert, musicInfoItem.difficultyType == 2);
  setActive(goAnimator, true);
  // A showing that follows another without a Hide lets go of the icon it held.
  ReleaseLoadIcon(imageName);
  imageName.clear();
  if (TokensUIPanel* b = bar()) b->ShowHide(true);

  if (isResurrection) {
    // Revive form: only the tap hint over a dimmed level until the HUD clears it. Nothing
    // opens by itself over a run that is only paused.
    pending_ = Pending::None;
    isMonopoly = false;
    isPlayDice = false;
    setActive(goLevelProgress, false);
    setActive(setButton, false);
    setActive(loginRewardButton, false);
    setActive(challengeLevelButton, false);
    setActive(monopolyButton, false);
    setActive(playDiceButton, false);
    setActive(goStart, false);
    if (lvText) setActive(lvText->node()->parent(), false);
    setActive(goBG, true);
    // Taps are refused from here until ShutBG sets the flag again, so the run can't be resumed
    // under the dimmed level.
    isInput = false;
    if (hud) hud->InternalUIStartAnimatorDeath(gameData, false);
    setActive(playVideoButton, false);
    if (TokensUIPanel* b = bar()) b->NewShowHide(false);
  } else {
    // Normal form.
    setActive(goLevelProgress, true);
    if (lvText) setActive(lvText->node()->parent(), true);
    setActive(loginRewardButton, true);
    // Decides which of the two events is on and sets its button and countdown; the guide and
    // challenge branches further down may hide the button again.
    MonopolyOrPlayDice();
    // The challenge shows on a new challenge day, or while its stars are not all won.
    ShowOrHide(challengeLevelButton,
               profile && (profile->IsShowChallengeLevelButton() || profile->ChallengeLevelMusicStar() <= 8));
    // Also sets pending_, so from this call on update may open the card reward or an automatic
    // pop-up. CanOpenByItself holds it back while the guide is up.
    LevelProgress();
    setActive(setButton, true);
    setActive(goStart, true);
    setActive(musicButton, true);
    setActive(shopButton, true);
    setActive(goShopRedPoint, profile && profile->RoleUnlockRedPoint() == 1);
    setActive(goMusicRedPoint,
              profile && (profile->MusicUnlockRedPoint() == 1 || profile->GetActivitesMusicInfo() != nullptr));
    isInput = true;
    setActive(goBG, false);
    // The mode switch is shown set to normal; the level's mode is left as it is.
    if (profile && profile->GetThreeStarNumber() > 2) {
      setActive(goPattern, true);
      if (patternUIToggleRoot) patternUIToggleRoot->SetToggleIndex(0);
    }
    if (hud) hud->InternalUIStartAnimatorStart();
    if (SkillEffectAnimator::Instance) SkillEffectAnimator::Instance->InitPool();
    if (hud) hud->InternalUIStartAnimatorDeath(gameData, true);
    // The first-run guide, once per launch at most, until it is marked done.
    if (profile && profile->GuideInternalStart() == 0 && !profile->isGuideUI) {
      // The guide lies over the normal form, so controls shown above are hidden again. isGuide
      // blocks play and automatic pop-ups until GoGuideClick clears it.
      if (TokensUIPanel* b = bar()) b->ShowHide(false);
      setActive(goGuide, true);
      isGuide = true;
      setActive(goStart, false);
      setActive(setButton, false);
      setActive(loginRewardButton, false);
      setActive(challengeLevelButton, false);
      setActive(goLevelProgress, false);
      if (lvText) setActive(lvText->node()->parent(), false);
      setActive(monopolyButton, false);
      setActive(playDiceButton, false);
      setActive(playVideoButton, false);
      // Set at once, so a later Show in this launch takes the other branch even if the guide has
      // not been marked done.
      profile->isGuideUI = true;
      // PushOrChallengeLevelShow stops when this is false, so no push or challenge pop-up opens by
      // itself after the guide while it stays so.
      if (LoadingUIPanel::Instance) LoadingUIPanel::Instance->isFirstLoading = false;
    } else {
      setActive(goGuide, false);
      isGuide = false;
      ShowActivitesMusic();
    }
    if (profile && profile->isMusicDisable) {
      // The flag behind this is cleared right after, so the song list is forced open once per
      // request.
      MenuPorts::openSongList();
      profile->isMusicDisable = false;
    }
    // Challenge pattern: play only.
    if (challenge) {
      // This comes after the steps above because they turn these same controls on. The two running
      // flags are cleared too; otherwise update would go on refreshing countdowns on hidden
      // buttons.
      setActive(goStart, false);
      setActive(setButton, false);
      setActive(loginRewardButton, false);
      setActive(challengeLevelButton, false);
      setActive(goLevelProgress, false);
      if (lvText) setActive(lvText->node()->parent(), false);
      setActive(goPattern, false);
      setActive(activitesButton, false);
      setActive(monopolyButton, false);
      setActive(playDiceButton, false);
      isMonopoly = false;
      isPlayDice = false;
    }
    // A running trial resumes its countdown from the wall clock (the trial itself is offered
    // by the push offer's decision and the board game's closing).
    trialResume_.cancel();
    // The task runs after this Show has switched the roles button on, and UpdateTime then swaps
    // that button for the trial pill. Cancelling first leaves a single task when Show runs twice
    // in a frame.
    if (Engine::exists())
      trialResume_ = Engine::current().scheduler().nextFrame(this, [this] {
        GameCacheData* p = screens::Profile();
        if (p && p->NewRoleOnTrialData() == 1) UpdateTime();
      });
    setActive(playVideoButton, false);
  }
  // Progress panel and pause button stay hidden while home is up.
  if (hud) {
    hud->StartShowHide(false);
    hud->StopButtonHide(false);
  }
  if (musicNameText) musicNameText->text = musicName;
  if (musicArtNameText) musicArtNameText->text = artMusicName;
  if (maxText) maxText->text = kit::numberText(profile ? profile->GetMaxScore(musicPath) : 0);
  // The disc takes the level theme's colour when there is a level with a theme, and the standard
  // accent otherwise.
  if (bgImage) {
    BaseGameController* ctrl = BaseGameController::theCtrl;
    ThemeController* theme = ctrl ? ctrl->GetThemeController() : nullptr;
    bgImage->color = theme ? theme->GetThemeColor() : Palette::accentLight(0);
  }
  node()->setActive(true);
  // PlayButtonClick drops taps until update has counted this down, so a tap meant for the previous
  // screen doesn't start the run.
  delay = kPlayDelay;

  // The template's entry: the card pops in, then the extra-health offer appears where it
  // makes sense (a normal start after the guide song, outside the challenge). A song already
  // started a few times gets the full offer, any other the small pill.
  if (entry) {
    const bool offer = !isResurrection && !isGuide && !challenge && profile && profile->ExternalGuide() != 0;
    // Starts are counted in PlayButtonClick, not here, so opening the screen again and again
    // doesn't turn the pill into the full offer. With a count of 2 the full offer opens; with 0 or
    // 1 the pill appears.
    const bool retried = profile && profile->GetLevelStartSum(musicPath) >= 2;
    Ref<InternalStartPlayUIPanel> self(this);
    entry->Play(
        [self, offer, retried] {
          // The animation may finish after the panel is gone or after the player has started the
          // run, so both are tested. The choice itself was fixed when Show ran.
          auto* p = self.get();
          if (!p || !offer || !p->node()->activeSelf()) return;
          if (retried) {
            p->ShowAddHpTips();
          } else if (p->playVideoButton) {
            p->playVideoButton->node()->setActive(true);
          }
        },
        0);
  }
}

void InternalStartPlayUIPanel::Hide() {
  // What waited to open by itself does not come over the run.
  pending_ = Pending::None;
  if (GameCacheData* profile = screens::Profile()) profile->HideBanner();
  if (InternalUIController* h = screens::LevelHud()) h->InternalUIStartAnimator();
  node()->setActive(false);
  if (TokensUIPanel* b = bar()) b->ShowHide(false);
  ReleaseLoadIcon(imageName);
}

void InternalStartPlayUIPanel::ShowUI() {
  GameCacheData* profile = screens::Profile();
  // The counterpart of HideUI. In the revive form the hint alone comes back, because the other
  // controls don't belong to that form.
  setActive(goAnimator, true);
  if (isResurrection) return;
  setActive(goStart, true);
  setActive(setButton, true);
  setActive(goLevelProgress, true);
  setActive(loginRewardButton, true);
  ShowOrHide(challengeLevelButton, profile && profile->ChallengeLevelMusicStar() <= 8);
  setActive(goPattern, profile && profile->GetThreeStarNumber() > 2);
  setActive(activitesButton, profile && profile->GetActivitesMusicInfo() != nullptr);
  // Each event button is checked again, since its board may have been finished or its two weeks
  // may have run out in the meantime. Zero picks the board game and any other value the dice game,
  // as in MonopolyOrPlayDice.
  const bool dice = profile && profile->MonopolyPlayDiceNumber() != 0;
  setActive(monopolyButton, !dice && EventButtonStillOffered(BoardKind::Monopoly));
  setActive(playDiceButton, dice && EventButtonStillOffered(BoardKind::PlayDice));
}

// Switches nodes only. The countdowns, pending_ and the trial timer carry on, so ShowUI can bring
// the controls back without another Show.
void InternalStartPlayUIPanel::HideUI() {
  setActive(goStart, false);
  setActive(setButton, false);
  setActive(loginRewardButton, false);
  setActive(challengeLevelButton, false);
  setActive(goLevelProgress, false);
  setActive(goPattern, false);
  setActive(goAnimator, false);
  setActive(activitesButton, false);
  setActive(playVideoButton, false);
  setActive(monopolyButton, false);
  setActive(playDiceButton, false);
}

void InternalStartPlayUIPanel::HideRedPoint(int type) {
  // Type 1 means the songs button; every other value clears the roles button's dot. The profile's
  // red point flags stay as they are, so a later Show can light the dot again.
  if (type == 1)
    setActive(goMusicRedPoint, false);
  else
    setActive(goShopRedPoint, false);
}

// ---------------------------------------------------------------- stars

void InternalStartPlayUIPanel::ShowNormalStars(int value) {
  // Star i shows when i is below the value, so 2 lights the first two. Zero hides them all, and a
  // value above 3 lights no more than three.
  for (size_t i = 0; i < allNormalStar.size(); ++i) setActive(allNormalStar[i], static_cast<int>(i) < value);
}

void InternalStartPlayUIPanel::ShowEndlessStars(int value) {
  // Both lists are cleared first, because the panel is reused and the song before may have lit
  // more.
  for (Node* t : allEndlessList) setActive(t, false);
  for (Node* s : allEndlessStar) setActive(s, false);
  // Values 1 to 3 fill the stars, 4 to 6 the crowns and 7 to 9 the trophies, with one tier shown
  // at a time. A value of 5 picks tier 1 with first = 3 and lights entries 3 and 4, two crowns of
  // three.
  int tier = 0, first = 0;
  if (value >= 7) {
    tier = 2;
    first = 6;
  } else if (value >= 4) {
    tier = 1;
    first = 3;
  }
  if (tier < static_cast<int>(allEndlessList.size())) setActive(allEndlessList[static_cast<size_t>(tier)], true);
  // The bound on the list size keeps a value over 9 within the nine stars.
  for (int i = first; i < value && i < static_cast<int>(allEndlessStar.size()); ++i)
    setActive(allEndlessStar[static_cast<size_t>(i)], true);
}

void InternalStartPlayUIPanel::ShowEndlessScore(int value) {
  setActive(goScoreText, value != 0);
  // The tiers make room for the score beside them, and sit centred without one.
  if (!allEndlessList.empty() && allEndlessList[0]->parent())
    if (RectTransform* row = allEndlessList[0]->parent()->rectTransform())
      row->anchoredPosition.x = value != 0 ? -90.f : 0.f;
  // At zero the old text stays, as the box around it is hidden.
  if (value != 0 && scoreText) scoreText->text = kit::numberText(value);
}

// ---------------------------------------------------------------- play

void InternalStartPlayUIPanel::PlayButtonClick() {
  // The guards come in order: too early, guide up, revive form not yet cleared by ShutBG. The
  // sound wave is told to hide even when one of the last two then refuses the tap.
  if (delay > 0) return;
  ScreenPorts::hideSoundWave.callIfPlugged();
  if (isGuide) return;
  if (isResurrection && !isInput) return;
  // Lifts the freeze that Show put on the HUD; without this the run would start while still marked
  // as stopped.
  if (InternalUIController* h = screens::LevelHud()) h->isStop = false;
  BaseGameController* ctrl = BaseGameController::theCtrl;
  if (isResurrection) {
    if (ctrl) ctrl->ReviveStart();
  } else {
    GameCacheData* profile = screens::Profile();
    // Counted before the run starts, and for normal starts only; a revive goes on with the same
    // attempt. Show reads the count for the extra-life offer.
    if (profile) profile->SetLevelStartSum(musicPath);
    // A challenge hides the mode switch, so its endless mode is set here and not through
    // PatternSelect.
    if (profile && profile->ChallengeLevelPattern() == 1 && ctrl) ctrl->SetIfiniteMode(true);
    AnalyticsUtility::Track_Level_Start(musicPath, screens::IsDayNew());
    MenuPorts::closeRoles();
    if (ctrl) ctrl->StartRun();
  }
  Hide();
}

void InternalStartPlayUIPanel::ShutBG() {
  // The other half of the revive form: it ends the dimming and lets taps through, which Show had
  // shut out.
  setActive(goBG, false);
  isInput = true;
}

void InternalStartPlayUIPanel::GoGuideClick() {
  // Only the flag that blocks play and pop-ups is cleared. The profile's guide mark isn't touched
  // here, and isGuideUI keeps the guide from returning in this launch.
  setActive(goGuide, false);
  isGuide = false;
}

void InternalStartPlayUIPanel::PatternSelect(int index) {
  // Index 0 is Normal and 1 is Endless, the order of the switch's labels in BuildTemplate. The
  // choice goes both to the profile and to the level, so the two agree from here on.
  if (GameCacheData* profile = screens::Profile()) profile->GamePattern = index;
  if (BaseGameController* ctrl = BaseGameController::theCtrl) ctrl->SetIfiniteMode(index == 1);
  const char* mode = index != 0 ? "Endless" : "Normal";
  AnalyticsUtility::Track_Home_Click(mode);
  AnalyticsUtility::GameMode(mode);
}

void InternalStartPlayUIPanel::SetButtonClick() {
  AnalyticsUtility::Track_Home_Click("Setting");
  if (auto* root = InternalUIRootUIPanel::Instance)
    if (SetUIPanel* set = root->GetSetUIPanel()) set->Show();
}

// ---------------------------------------------------------------- extra health

void InternalStartPlayUIPanel::ShowAddHpTips() {
  setActive(goAd, true);
  setActive(goNewTap, false);
  if (goAd)
    if (Node* card = goAd->find("AdCard"))
      if (auto* a = card->getComponent<UIAnimation>()) a->Play({}, 0);
  // The small pill and the full offer lead to the same reward, so opening the offer hides the
  // pill.
  PlayVideoButtonHide();
}

void InternalStartPlayUIPanel::HideAddHpTips() { setActive(goAd, false); }

void InternalStartPlayUIPanel::PlayVideoButtonHide() {
  if (!playVideoButton) return;
  // PlayVideoRewards makes the pill unpressable; hiding it through this method makes it pressable
  // again for the next time.
  playVideoButton->node()->setActive(false);
  playVideoButton->interactable = true;
}

void InternalStartPlayUIPanel::PlayVideoButtonClick() {
  PlayRewardedVideo("AdEnergy", RewardADScene::Add_Hp, &InternalStartPlayUIPanel::PlayVideoRewards, goTap);
}
void InternalStartPlayUIPanel::GoAdButtonClick() {
  PlayRewardedVideo("AdEnergy", RewardADScene::Add_Hp, &InternalStartPlayUIPanel::PlayVideoRewards, goNewTap);
}

void InternalStartPlayUIPanel::PlayRewardedVideo(const char* adsType, RewardADScene scene,
                                                 void (InternalStartPlayUIPanel::*rewarded)(), kit::Tips* failTip) {
  // Shared by the extra life and the activity song; the member pointer says which reward to pay.
  // With no advert controller the caller's tip is shown and nothing is paid.
  AdvertisingVideoController* ads = AdvertisingVideoController::Instance;
  if (!ads) {
    if (failTip) failTip->Replay();
    return;
  }
  ads->PlayAdvertisingDataTrack(adsType, musicPath, SceneType::Internal);
  // The video may end long after this call, so the callbacks hold Refs to the panel and the tip
  // and do nothing once those are gone.
  Ref<InternalStartPlayUIPanel> self(this);
  Ref<kit::Tips> tip(failTip);
  ads->PlayAdvertising(
      scene,
      [self, rewarded] {
        if (auto* p = self.get()) (p->*rewarded)();
      },
      [tip] {
        if (auto* t = tip.get()) t->Replay();
      });
}

void InternalStartPlayUIPanel::PlayVideoRewards() {
  setActive(goAd, false);
  // The pill isn't hidden here but made unpressable, so a second press on it can't ask for another
  // life.
  if (playVideoButton) playVideoButton->interactable = false;
  int hp = 0;
  if (BaseGameController* ctrl = BaseGameController::theCtrl) {
    // One more than the current health, so 1 becomes 2. The HUD is given the same number below,
    // which keeps its display and the level in step.
    hp = ctrl->GetHp() + 1;
    ctrl->SetHp(hp);
  }
  if (InternalUIController* h = screens::LevelHud()) {
    h->energy = hp;
    h->isEnergy = true;
  }
}

Vec2 InternalStartPlayUIPanel::GetStartLovePos() const {
  const Vec3 p = screens::CanvasPoint(loveTransform);
  return {p.x, p.y};
}

void InternalStartPlayUIPanel::DataItemUpDate() { MenuPorts::redrawSongRows(); }

void InternalStartPlayUIPanel::Ads_Show() {
  // The flag lasts for one showing; further calls send nothing until Show clears it.
  if (isReport) return;
  isReport = true;
  AnalyticsUtility::Track_Ads_Show("AdUnlockLevel1", screens::CurrentSongId());
}

// ---------------------------------------------------------------- activity song

void InternalStartPlayUIPanel::ShowActivitesMusic() {
  GameCacheData* profile = screens::Profile();
  // Null when there is no song to offer, and then the button hides. PlayVideoActivitesRewards
  // later pays out by this same row, so the button and the reward can't name different songs.
  activitesMusic = profile ? profile->GetIntermalStartActivitesMusicInfo() : nullptr;
  if (!activitesMusic) {
    setActive(activitesButton, false);
    return;
  }
  if (activitesMusicName) activitesMusicName->text = activitesMusic->musicName;
  // Song icons are keyed by the row's icon name; a row without one falls back to its id.
  imageName = activitesMusic->headSprite.empty() ? activitesMusic->musicPath : activitesMusic->headSprite;
  // The name stays in imageName, by which Hide and the next Show release the icon whose load
  // starts here.
  IconImage(imageName, activitesMusicHead);
  setActive(activitesButton, true);
  if (profile->ChallengeLevelPattern() != 1)
    AnalyticsUtility::Track_Ads_Show("AdUnlockChris", profile->PlayerPlayMusicID());
}

void InternalStartPlayUIPanel::ActivitesButtonClick() {
  if (!activitesMusic) return;
  // In debug the reward is paid at once, without a video and without the click report.
  if (screens::IsDebug()) {
    PlayVideoActivitesRewards();
    return;
  }
  AnalyticsUtility::Track_Home_Click("ChrisSong");
  PlayRewardedVideo("AdUnlockChris", RewardADScene::Activites, &InternalStartPlayUIPanel::PlayVideoActivitesRewards,
                    goActivitesTips);
}

void InternalStartPlayUIPanel::PlayVideoActivitesRewards() {
  GameCacheData* profile = screens::Profile();
  if (!profile || !activitesMusic) return;
  // A copy, so the profile calls below can't change the id halfway.
  const std::string id = activitesMusic->musicPath;
  // The order matters: the quit is reported while the profile still names the old song, the new
  // one is unlocked before SetPlayMusic picks it, and GoNextLevel comes last, when the profile
  // already points to the new song.
  AnalyticsUtility::Track_Level_Quit(profile->PlayerPlayMusicID(), 3, profile->playLevelType);
  profile->SetMusicUnlockRedPoint(1);
  profile->SetMusicUnlock(id, 1);
  AnalyticsUtility::Unclock_Suc(id, "Ad", 1, screens::IsDayNew());
  profile->SetPlayMusic(id);
  AnalyticsUtility::Track_Level_In(id, screens::IsDayNew(), "home_select", "Normal");
  profile->ShowBanner("AdStart", id);
  if (LoadingUIPanel::Instance) LoadingUIPanel::Instance->Show(false);
  if (BaseGameController* ctrl = BaseGameController::theCtrl) ctrl->GoNextLevel();
}

// ---------------------------------------------------------------- trial role

std::string InternalStartPlayUIPanel::TrialText(int second) {
  // The hours are fixed at 00 and the rest is split by 60, so the text suits times under an hour:
  // 125 seconds give 00:02:05.
  auto two = [](int v) { return v <= 9 ? "0" + std::to_string(v) : std::to_string(v); };
  return "00:" + two(second / 60) + ":" + two(second % 60);
}

std::string InternalStartPlayUIPanel::GetTrialRoleText() const {
  // Falls back to building the text from the counter when the label is missing.
  return goTrialRoleText ? goTrialRoleText->text : TrialText(trialNumber);
}

void InternalStartPlayUIPanel::UpdateTime() {
  GameCacheData* profile = screens::Profile();
  // The remaining time comes from the profile, so time spent away from this screen counts too, and
  // a trial that ran out meanwhile ends here at once. Fractions are cut: 59.9 seconds show as 59.
  const double left = profile ? profile->RoleTrialRemainingSeconds() : 0;
  if (left <= 0) {
    EndTrial();
    return;
  }
  SetUpdateRoleTrialTime(static_cast<int>(left));
}

void InternalStartPlayUIPanel::SetUpdateRoleTrialTime(int second) {
  // Starts or resets the countdown: update takes trialNumber down once a second while isStartTimer
  // is set, until EndTrial puts the roles button back.
  setActive(goTrialRole, true);
  setActive(shopButton, false);
  trialNumber = second;
  isStartTimer = true;
  if (goTrialRoleText) goTrialRoleText->text = TrialText(trialNumber);
}

void InternalStartPlayUIPanel::EndTrial() {
  // Reached both from update when the count runs out and from UpdateTime when the time had already
  // passed. Clearing isStartTimer stops update from coming here again.
  trialNumber = 0;
  isStartTimer = false;
  sumtime = 0;
  setActive(goTrialRole, false);
  setActive(shopButton, true);
  // Back to the role the player had before the trial; the level redraws the runner through
  // the profile's role listener. A trial role gone from the list changes nothing.
  if (GameCacheData* profile = screens::Profile()) profile->EndRoleTrial();
  MenuPorts::hideRoleTrialText();
}

// ---------------------------------------------------------------- badge flights

void InternalStartPlayUIPanel::Fly(Node* cd, Vec3 from, Node* to, std::function<void()> landed) {
  // With nothing to fly, landed is not called, so this call doesn't light the red dot.
  if (!cd || !cd->rectTransform()) return;
  Node* space = cd->parent();
  Vec2 origin{};
  // CanvasPoint gives canvas coordinates while the disc is placed from its parent's lower left
  // corner, so the parent's origin is taken off both ends. A target at x = 500 in a parent that
  // starts at 40 becomes 460.
  if (space && space->rectTransform())
    origin = {space->rectTransform()->canvasRect().x, space->rectTransform()->canvasRect().y};
  const Vec3 target = screens::CanvasPoint(to);
  RectTransform* r = cd->rectTransform();
  r->anchoredPosition = {from.x - origin.x, from.y - origin.y};
  cd->setActive(true);
  // Each disc has its own tween, so a song badge and a role badge can fly together; a second
  // flight of the same disc replaces the first.
  Tween& flight = cd == musicCD ? musicFlight_ : roleFlight_;
  flight.kill();
  // The disc is held by a Ref, as its node may be gone before the flight ends. The link ties the
  // tween to this panel, whose pointer the landed callbacks capture.
  Ref<Node> node(cd);
  flight = tween::anchorPos(r, {target.x - origin.x, target.y - origin.y},
                            {.duration = kRedPointFlight,
                             .ease = Ease::InCubic,
                             .timeMode = TimeMode::Unscaled,
                             .link = this,
                             .onComplete = [node, landed] {
                               if (Node* n = node.get()) n->setActive(false);
                               if (landed) landed();
                             }});
}

void InternalStartPlayUIPanel::MusicAnimator() {
  // The flag is stored before the flight, so leaving the screen midway still lets the next normal
  // Show light the dot. In this showing the dot waits until the disc lands.
  if (GameCacheData* profile = screens::Profile()) profile->SetMusicUnlockRedPoint(1);
  Fly(musicCD, screens::CanvasPoint(stratAnimator), endMuaicAnimator, [this] { setActive(goMusicRedPoint, true); });
}

void InternalStartPlayUIPanel::RoleAnimator() {
  if (GameCacheData* profile = screens::Profile()) profile->SetRoleUnlockRedPoint(1);
  Fly(roleCD, screens::CanvasPoint(stratAnimator), endRoleAnimator, [this] { setActive(goShopRedPoint, true); });
}

void InternalStartPlayUIPanel::LoginRoleAnimator(Vec2 vec) {
  // Works like RoleAnimator, but the flight starts at the point the caller gives, in canvas
  // coordinates.
  if (GameCacheData* profile = screens::Profile()) profile->SetRoleUnlockRedPoint(1);
  Fly(roleCD, {vec.x, vec.y, 0}, endRoleAnimator, [this] { setActive(goShopRedPoint, true); });
}

// ---------------------------------------------------------------- icons

void InternalStartPlayUIPanel::IconImage(const std::string& name, Image* image) {
  AssetCatalogue* catalogue = AssetCatalogue::Instance;
  // The name becomes part of an asset key, so one that IsSafeName refuses loads nothing, and the
  // image stays as it was.
  if (!catalogue || !AssetUtility::IsSafeName(name)) return;
  const std::string key = AssetUtility::GetMusicIconPath(name);
  Ref<InternalStartPlayUIPanel> self(this);
  Ref<Image> target(image);
  // The load runs in two steps. The size is asked first to learn whether the icon has to be
  // downloaded: more than 0 bytes means yes, and only then is success or failure reported to
  // analytics.
  auto size = catalogue->getDownloadSize(key);
  size.onCompleted([self, target, key](const AssetHandle<int64_t>& sizeHandle) {
    AssetCatalogue* cat = AssetCatalogue::Instance;
    const int64_t bytes = sizeHandle.result() ? *sizeHandle.result() : 0;
    // The callback gets a const handle, so a copy is what goes to release. The size handle is
    // given back whenever the catalogue still exists, even if the panel is gone.
    AssetHandle<int64_t> done = sizeHandle;
    if (cat) cat->release(done);
    // With the panel gone there is nobody to hold the sprite, so its load isn't started.
    if (!cat || !self.get()) return;
    const bool downloaded = bytes > 0;
    auto sprite = cat->loadSprite(key);
    sprite.onCompleted([self, target, key, bytes, downloaded](const AssetHandle<std::shared_ptr<Sprite>>& h) {
      AssetCatalogue* c = AssetCatalogue::Instance;
      auto* panel = self.get();
      AssetHandle<std::shared_ptr<Sprite>> handle = h;
      if (h.status() == AssetStatus::Succeeded && h.result() && *h.result()) {
        if (downloaded) AnalyticsUtility::Track_Resource_Update(2, 2, key, bytes, nullptr);
        if (Image* img = target.get()) {
          img->sprite = *h.result();
          // A white tint shows the icon in its own colours.
          img->color = Color::white();
        }
        // The handle now belongs to allIconHandler, one per key, and the return skips the release
        // below. ReleaseLoadIcon or onDestroy frees the entry later.
        if (panel && !panel->allIconHandler.contains(key)) {
          panel->allIconHandler.emplace(key, handle);
          return;
        }
      } else if (downloaded) {
        ResourceLoadError err;
        err.message = h.failure().describe();
        AnalyticsUtility::Track_Resource_Update(3, 2, key, bytes, &err);
      }
      // A failed load, or a second copy of an icon already held: nothing keeps the handle.
      if (c) c->release(handle);
    });
  });
}

void InternalStartPlayUIPanel::ReleaseLoadIcon(const std::string& name) {
  // An empty name, or one with no icon held, is ignored, so callers needn't track whether a load
  // succeeded. The entry is erased along with the release; otherwise onDestroy would release it a
  // second time.
  if (name.empty()) return;
  auto it = allIconHandler.find(AssetUtility::GetMusicIconPath(name));
  if (it == allIconHandler.end()) return;
  if (AssetCatalogue::Instance) AssetCatalogue::Instance->release(it->second);
  allIconHandler.erase(it);
}

// ---------------------------------------------------------------- the level strip

InternalStartPlayUIPanel::LevelStrip InternalStartPlayUIPanel::StripFor(int n) {
  LevelStrip strip;
  // A player with no level yet sees 1 to 5, and the fill keeps its default.
  if (n <= 0) {
    strip.slots = {1, 2, 3, 4, 5};
    return strip;
  }
  // Levels come in groups of five and p is the place in the group, 1 to 5. For n = 7, p is 2, the
  // slots are 6 to 10 and the fill is 0.4; for n = 10, p is 5, with the same slots and a full bar.
  const int p = n % 5 == 0 ? 5 : n % 5;
  for (int i = 0; i < 5; ++i) strip.slots[static_cast<size_t>(i)] = n + (i + 1 - p);
  strip.fill = static_cast<float>(p) * 0.2f;
  return strip;
}

void InternalStartPlayUIPanel::LevelProgress() {
  GameCacheData* profile = screens::Profile();
  // Zero without a profile, which gives the strip of a player who hasn't started. None of its
  // slots is 0 or below, so no disc is lit.
  const int n = profile ? profile->PlayLevelNumber() : 0;
  const LevelStrip strip = StripFor(n);
  for (size_t i = 0; i < 5; ++i) {
    if (levelText[i]) levelText[i]->text = std::to_string(strip.slots[i]);
    // The steps reached shine; the player's own stands out.
    if (levelDisc_[i])
      levelDisc_[i]->color = strip.slots[i] == n  ? Palette::accentLight(0)
                             : strip.slots[i] < n ? Palette::accentDark(0)
                                                  : Palette::surfaceRaised;
  }
  if (progressImage) progressImage->fillAmount = strip.fill;
  // The card reward's level is marked as rewarded once its first card is turned, so that a
  // game quit before that offers it again.
  pending_ = profile && cardreward::IsDue(*profile) ? Pending::CardReward : Pending::Automatic;
}

// ---------------------------------------------------------------- what opens by itself

bool InternalStartPlayUIPanel::CanOpenByItself() const {
  // Asked each frame while something is pending, so a false only postpones it. The revive form,
  // the guide, the loading screen, an advert, a running level and the open extra-life offer each
  // hold it back.
  if (!node()->activeInHierarchy() || isResurrection || isGuide) return false;
  if (LoadingUIPanel::Instance && LoadingUIPanel::Instance->isShown()) return false;
  if (Launch::Instance && Launch::Instance->InAD) return false;
  // A HUD that isn't stopped means that the run is on. Without a HUD this test holds nothing back.
  if (InternalUIController* hud = screens::LevelHud(); hud && !hud->isStop) return false;
  if (goAd && goAd->activeSelf()) return false;
  // One screen at a time: any other screen over the home screen is closed first.
  InternalUIRootUIPanel* root = InternalUIRootUIPanel::Instance;
  if (!root) return true;
  using Root = InternalUIRootUIPanel;
  // A new screen that can lie over home has to be added to this list, or an automatic pop-up could
  // open on top of it. Panels that the root doesn't have are skipped.
  for (int index : {Root::kDeathUIPanel, Root::kSettlementUIPanel, Root::kStopUIPanel, Root::kSetUIPanel,
                    Root::kNewMusicListUIPanel, Root::kNewSkinUIPanel, Root::kDailyRewardUIPanel,
                    Root::kLoginRewardUIPanel, Root::kLevelProgressRewardUIPanel, Root::kPushUIPanel,
                    Root::kChallengeLevelUIPanel, Root::kRateUsUIPanel, Root::kNewRoleUIPanel,
                    Root::kNewRoleOnTrialUIPanel, Root::kMonopolyUIPanel, Root::kGoldUIPanel, Root::kPlayDiceUIPanel})
    if (root->HasPanel(index))
      if (Node* n = root->GetPanelNode(index, Root::UIPanelType::Normal); n && n->activeSelf()) return false;
  return true;
}

void InternalStartPlayUIPanel::RunPending() {
  // The slot is emptied before the call, so that a screen opened here can ask for another round
  // through ResumeAutomaticShow, which acts only on an empty slot.
  const Pending what = pending_;
  pending_ = Pending::None;
  if (what == Pending::CardReward)
    MenuPorts::showDailyReward();
  else
    IsAutomaticShow();
}

void InternalStartPlayUIPanel::ResumeAutomaticShow() {
  // Queues another automatic pop-up, which update opens once the way is free. A waiting card
  // reward is not overwritten.
  if (node()->activeInHierarchy() && !isResurrection && pending_ == Pending::None) pending_ = Pending::Automatic;
}

void InternalStartPlayUIPanel::IsAutomaticShow() {
  GameCacheData* profile = screens::Profile();
  // While the first-run guide isn't marked done nothing opens here. RunPending has already emptied
  // the slot, so there is no second try in this showing unless ResumeAutomaticShow asks for one.
  if (!profile || profile->GuideInternalStart() == 0) return;
  // A login reward that opened by itself today and was not claimed (the game was quit over
  // it) is still owed: it opens again.
  if (profile->IsLoginRewardAutoShowDue() || profile->IsLoginRewardClaimable())
    LoginRewardShow();
  else
    PushOrChallengeLevelShow();
}

void InternalStartPlayUIPanel::LoginRewardShow() {
  GameCacheData* profile = screens::Profile();
  if (!profile) return;
  // Collected today (by its button, perhaps): nothing else opens on this showing.
  if (!profile->IsLoginRewardClaimable()) return;
  // Today's stamp is written before the screen opens, so the day counts as shown even if the game
  // is quit over it; the claimable test in IsAutomaticShow then brings it back.
  profile->SetLoginRewardShowTimer(profile->TodayStamp());
  MenuPorts::showLoginReward(true);
}

InternalStartPlayUIPanel::PushOrChallenge InternalStartPlayUIPanel::ChoosePushOrChallenge(int turn, int c, int p,
                                                                                          int s) {
  // The parity of turn only sets which kind is asked first; the other steps in when the first is
  // used up. With turn = 2, c = 5 and p = 1 the challenge would come first, but c is over 4, so
  // the push is chosen. With p = 5 as well, the answer is None.
  const bool challenge = c <= 4 && s <= 8;
  const bool push = p <= 4;
  if (turn % 2 == 0)
    return challenge ? PushOrChallenge::Challenge : push ? PushOrChallenge::Push : PushOrChallenge::None;
  return push ? PushOrChallenge::Push : challenge ? PushOrChallenge::Challenge : PushOrChallenge::None;
}

void InternalStartPlayUIPanel::PushOrChallengeLevelShow() {
  GameCacheData* profile = screens::Profile();
  if (!profile || profile->ChallengeLevelPattern() == 1) return;
  // When there is a loading panel, this goes on only while its isFirstLoading is still true;
  // without one there is no such limit.
  if (LoadingUIPanel::Instance && !LoadingUIPanel::Instance->isFirstLoading) return;
  const int c = profile->ChallengeLevelNumber();
  profile->GetPushNumberTime();
  const int p = profile->PushNumber();
  const int s = profile->ChallengeLevelMusicStar();
  switch (ChoosePushOrChallenge(profile->pushChallengeLevelNumber, c, p, s)) {
    case PushOrChallenge::Challenge: MenuPorts::autoShowChallengeLevel(); break;
    case PushOrChallenge::Push: MenuPorts::initPush(); break;
    case PushOrChallenge::None: break;
  }
}

// ---------------------------------------------------------------- board or dice

void InternalStartPlayUIPanel::MonopolyOrPlayDice() {
  GameCacheData* profile = screens::Profile();
  if (profile) profile->DecideMonopolyOrPlayDice(Launch::IsShowMonopoly());
  // Both events are switched off first, so that at most one ends up on. EventButton returns early
  // for a finished event and thereby leaves its button hidden.
  setActive(monopolyButton, false);
  setActive(playDiceButton, false);
  isMonopoly = false;
  isPlayDice = false;
  if (!profile) return;
  if (profile->MonopolyPlayDiceNumber() == 0)
    Monopoly();
  else
    PlayDice();
}

void InternalStartPlayUIPanel::BoardClosed() {
  // Only the normal form shows an event button; a board finished meanwhile hides it.
  GameCacheData* profile = screens::Profile();
  if (!node()->activeInHierarchy() || isResurrection || isGuide || !profile || profile->ChallengeLevelPattern() == 1)
    return;
  MonopolyOrPlayDice();
}

void InternalStartPlayUIPanel::Monopoly() { EventButton(BoardKind::Monopoly); }
void InternalStartPlayUIPanel::PlayDice() { EventButton(BoardKind::PlayDice); }

void InternalStartPlayUIPanel::EventButton(BoardKind kind) {
  GameCacheData* profile = screens::Profile();
  if (!profile) return;
  // One body serves both events; this flag picks the matching button, profile fields and timers,
  // which must stay paired.
  const bool board = kind == BoardKind::Monopoly;
  Button* button = board ? monopolyButton : playDiceButton;
  const int steps = board ? profile->SieveNumber() : profile->SievePlayDiceNumber();
  const size_t cells = board ? profile->monopolyDatas.size() : profile->playDiceDatas.size();
  // The steps taken are compared with the number of cells, so an event without cells counts as
  // finished as well, and its button stays hidden.
  if (steps >= static_cast<int>(cells)) return;  // finished
  std::string start = board ? profile->SieveNumberTime() : profile->SievePlayDiceNumberTime();
  // These are references, so the writes below land in the members of the chosen event, which
  // update goes on using.
  LocalDateTime& startMidnight = board ? dateTimeMonopoly : dateTimePlayDice;
  bool& running = board ? isMonopoly : isPlayDice;
  float& timer = board ? timerNumber : timerPlayDiceNumber;
  // A start day that can't be parsed is handled like one never set, so the two weeks begin again
  // from today. Past this branch the day is known to parse, and the result is used without a test.
  if (start == stamp::kNever || !stamp::ParseDay(start)) {
    // First offered today: the event's two weeks start at this midnight.
    start = profile->TodayStamp();
    if (board)
      profile->SetSieveNumberTime(start);
    else
      profile->SetSievePlayDiceNumberTime(start);
    startMidnight = *stamp::ParseDay(start);
    setActive(button, true);
    // The countdown's pill waits for its first text.
    if (Text* text = board ? monopolyText : playDiceText) {
      text->text.clear();
      setActive(text->node()->parent(), false);
    }
    // With the timer at 0, update calls EventCountdown after kCountdownRefresh seconds, and that
    // call writes the first text and shows the pill. A start day already known takes the path
    // below, which calls it at once.
    running = true;
    timer = 0;
    return;
  }
  startMidnight = *stamp::ParseDay(start);
  if (!profile->IsBoardButtonShown(kind)) return;
  setActive(button, true);
  running = true;
  timer = 0;
  EventCountdown(kind);
}

void InternalStartPlayUIPanel::TimerMonopo() { EventCountdown(BoardKind::Monopoly); }
void InternalStartPlayUIPanel::TimerPlayDice() { EventCountdown(BoardKind::PlayDice); }

std::string InternalStartPlayUIPanel::CountdownText(int m) {
  // Minutes are split into days, hours and minutes, and a full week is taken off while 10080 or
  // more remain, so the text counts down each of the two weeks in turn. 11600 minutes are 8 days
  // and 80 minutes, shown as 1Day 01:20; 1500 give 1Day 01:00, and 90 just 01:30.
  if (m < 1) return {};
  const int d = m / 1440, e = m % 1440;
  const int k = m >= 10080 ? d - 7 : d;
  auto two = [](int v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); };
  const std::string time = two(e / 60) + ":" + two(e % 60);
  return k == 0 ? time : std::to_string(k) + "Day " + time;
}

void InternalStartPlayUIPanel::EventCountdown(BoardKind kind) {
  GameCacheData* profile = screens::Profile();
  const bool board = kind == BoardKind::Monopoly;
  Text* text = board ? monopolyText : playDiceText;
  // The time left is asked anew from the profile on each call, so nothing is counted down here and
  // a late refresh adds no error. No profile counts as no time left.
  const int m = profile ? profile->BoardMinutesLeft(kind) : 0;
  if (m < 1) {
    // Time is up: the button goes, and the cleared flag stops update from calling again.
    setActive(board ? monopolyButton : playDiceButton, false);
    (board ? isMonopoly : isPlayDice) = false;
    return;
  }
  if (text) {
    text->text = CountdownText(m);
    setActive(text->node()->parent(), true);
  }
}

bool InternalStartPlayUIPanel::EventButtonStillOffered(BoardKind kind) const {
  GameCacheData* profile = screens::Profile();
  if (!profile) return false;
  const bool board = kind == BoardKind::Monopoly;
  const int steps = board ? profile->SieveNumber() : profile->SievePlayDiceNumber();
  const size_t cells = board ? profile->monopolyDatas.size() : profile->playDiceDatas.size();
  // The same finished test as in EventButton, but without writing a start day or touching the
  // countdown, so ShowUI can ask without side effects here.
  if (steps >= static_cast<int>(cells)) return false;
  const auto day = profile->BoardDayNumber(kind);
  // An event whose day isn't known counts as offered; day 13 still shows the button and day 14
  // doesn't.
  return !day || *day <= 13;
}

// ---------------------------------------------------------------- frame

void InternalStartPlayUIPanel::update() {
  // Unscaled time keeps the play delay and the countdowns running whatever the time scale is.
  const float dt = Time::unscaledDeltaTime();
  if (delay > 0) delay -= dt;

  if (isStartTimer) {
    // The text goes out before the count falls, so a new number shows from the next frame. The
    // label and the trial text port get the same string, which keeps the two alike.
    const std::string text = TrialText(trialNumber);
    if (goTrialRoleText) goTrialRoleText->text = text;
    MenuPorts::setRoleTrialText(text);
    sumtime += dt;
    if (sumtime >= 1.f) {
      sumtime = 0;
      // One second is taken off at a time, and EndTrial runs on the step to 0. The next normal
      // Show sets the count from the profile's remaining time again.
      --trialNumber;
      if (trialNumber <= 0) EndTrial();
    }
  }

  if (isMonopoly) {
    timerNumber += dt;
    if (timerNumber >= kCountdownRefresh) {
      timerNumber = 0;
      TimerMonopo();
    }
  }
  if (isPlayDice) {
    timerPlayDiceNumber += dt;
    if (timerPlayDiceNumber >= kCountdownRefresh) {
      timerPlayDiceNumber = 0;
      TimerPlayDice();
    }
  }
  // Tried again each frame until the way is free; RunPending empties the slot, so each request
  // opens once.
  if (pending_ != Pending::None && CanOpenByItself()) RunPending();

  // Escape turns the extra-life offer down; the focus answers every other key.
  if (Input::keyPressed(Key::Escape) && goAd && goAd->activeSelf() && focus::TakeKey(node())) HideAddHpTips();
}

void InternalStartPlayUIPanel::onDestroy() {
  // The flights and the next-frame task call back into this panel, so they are stopped before it
  // goes.
  musicFlight_.kill();
  roleFlight_.kill();
  trialResume_.cancel();
  // Icons still held are given back; if the catalogue is already gone, the entries are just
  // dropped.
  if (AssetCatalogue* c = AssetCatalogue::Instance)
    for (auto& [key, handle] : allIconHandler) c->release(handle);
  allIconHandler.clear();
}

}  // namespace rb
