// The player's hold on the level's track: what a music clock passing from one sample to another
// has crossed, and replacing the track for the next song.
#include <gtest/gtest.h>

#include "platform/assets/BeatTrackPlayer.h"

namespace rb {
namespace {

std::shared_ptr<const BeatTrack> track(const std::string& song, std::vector<BeatEvent> events) {
  auto t = std::make_shared<BeatTrack>();
  t->name = song;
  t->audioKey = song + ".ogg";
  t->sampleRate = 1000;
  t->tracks[song] = std::move(events);
  t->tracks["Other"] = {{0, 1}, {5, 1}};
  return t;
}

TEST(BeatTrackPlayer, HoldsOneTrackAndAnswersFromIt) {
  BeatTrackPlayer player;
  EXPECT_EQ(BeatTrackPlayer::Instance, &player);
  EXPECT_FALSE(player.hasTrack());
  EXPECT_TRUE(player.events().empty());
  EXPECT_DOUBLE_EQ(player.endSeconds(), 0.0);

  player.Load(track("A", {{0, 1}, {10, 8}, {10, 24}, {20, 1}, {3000, 100}}));
  EXPECT_EQ(player.songName(), "A");
  EXPECT_EQ(player.events().size(), 5u);  // the song's own track, not "Other"
  EXPECT_DOUBLE_EQ(player.endSeconds(), 3.0);
  // Half-open ranges: an event on the boundary belongs to the later range, never to both.
  EXPECT_EQ(player.eventsBetween(0, 10), (std::vector<BeatEvent>{{0, 1}}));
  EXPECT_EQ(player.eventsBetween(10, 21), (std::vector<BeatEvent>{{10, 8}, {10, 24}, {20, 1}}));
  EXPECT_TRUE(player.eventsBetween(21, 3000).empty());
  EXPECT_TRUE(player.eventsBetween(50, 40).empty());

  auto next = track("B", {{0, 1}, {500, 100}});
  player.Load(next);
  EXPECT_EQ(player.songName(), "B");
  EXPECT_EQ(player.shared(), next);
  player.Clear();
  EXPECT_FALSE(player.hasTrack());
}

}  // namespace
}  // namespace rb
