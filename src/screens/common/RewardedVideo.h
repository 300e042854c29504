// One rewarded video asked for by a screen, and the screen's answers to it.
//
//   screens::PlayRewardedVideo<PushUIPanel>(this,
//       {.placement = RewardADScene::Push_Reward, .track = "AdPackage", .song = screens::CurrentSongId(),
//        .out = &videoOut_},
//       &PushUIPanel::PlayVideoRewards, &PushUIPanel::FilailTap);
#pragma once

#include <functional>
#include <string>

#include "ads/AdvertisingVideoController.h"
#include "ads/RewardADScene.h"
#include "platform/scene/Object.h"
#include "screens/common/ScreenServices.h"

namespace rb::screens {

struct RewardedVideo {
  RewardADScene placement;
  // The placement armed (in analytics) before the video: its name, empty for none, the song it
  // counts for and where the player is.
  std::string track;
  std::string song;
  SceneType scene = SceneType::Internal;
  // Set when the video goes out, before the advert can answer (a refusal answers at once); the
  // screen's answers clear it.
  bool* out = nullptr;
};

// Plays `video` for `screen`. The debug switch grants the reward at once and a game without the
// advert layer fails the video at once. Otherwise the answers come from the advert: `rewarded`,
// `failed` (no video to show), `closed` (the advert went, with or without the reward) and
// `notShown` (it could not be shown after all). The advert may answer after the screen went
// with its level: the answers hold it weakly and reach only a screen that still exists.
template <typename Screen>
void PlayRewardedVideo(Screen* screen, const RewardedVideo& video, std::function<void(Screen&)> rewarded,
                       std::function<void(Screen&)> failed, std::function<void(Screen&)> closed = {},
                       std::function<void(Screen&)> notShown = {}) {
  if (IsDebug()) {
    rewarded(*screen);
    return;
  }
  AdvertisingVideoController* ads = AdvertisingVideoController::Instance;
  if (!ads) {
    failed(*screen);
    return;
  }
  if (video.out) *video.out = true;
  if (!video.track.empty()) ads->PlayAdvertisingDataTrack(video.track, video.song, video.scene);
  Ref<Screen> self(screen);
  auto answer = [self](std::function<void(Screen&)> what) -> AdvertisingVideoController::Action {
    if (!what) return {};
    return [self, what = std::move(what)] {
      if (Screen* s = self.get()) what(*s);
    };
  };
  ads->PlayAdvertising(video.placement, answer(std::move(rewarded)), answer(std::move(failed)), {},
                       answer(std::move(closed)), answer(std::move(notShown)));
}

}  // namespace rb::screens
