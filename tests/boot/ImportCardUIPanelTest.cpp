/*
 * Steps a real engine frame by frame to check how the import card switches between progress and
 * outcome texts, and that timing alone brings up held progress or hides the card. The tests read
 * its widgets directly after each call or wait.
 */
#include "boot/ImportCardUIPanel.h"

#include <gtest/gtest.h>

#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/Ui.h"

namespace rb {
namespace {

struct ImportCardFixture : ::testing::Test {
  Engine engine;
  ImportCardUIPanel* card = nullptr;
  void SetUp() override {
    engine.scenes().registerScene("Entry", 0, [this](Scene& s) { card = ImportCardUIPanel::Create(s); });
    engine.scenes().loadEntryScene("Entry");
    engine.step(1.f / 60);
  }
  void Wait(double seconds) {
    // Adding 0.5 rounds to the nearest whole frame, so Wait(1) steps 60 times.
    for (int i = 0; i < int(seconds * 60 + 0.5); ++i) engine.step(1.f / 60);
  }
};

TEST_F(ImportCardFixture, FollowsEachFileThenSaysWhatCameOfItAndGoes) {
  EXPECT_FALSE(card->isShown());
  card->ShowProgress("My Song.mp3", 0.4f, 2);
  EXPECT_TRUE(card->isShown());
  EXPECT_EQ(card->titleText->text, "Adding your song");
  EXPECT_EQ(card->messageText->text, "My Song.mp3 (2 more waiting)");
  EXPECT_FLOAT_EQ(card->progressFill->fillAmount, 0.4f);
  EXPECT_TRUE(card->goProgress->activeInHierarchy());

  card->ShowOutcome(false, "notes.txt: not an audio file");
  EXPECT_EQ(card->titleText->text, "Song not added");
  EXPECT_EQ(card->messageText->text, "notes.txt: not an audio file");
  EXPECT_FALSE(card->goProgress->activeInHierarchy());
  // The next file's progress waits until the outcome has been up a while.
  Wait(0.5);
  // The card keeps this progress while the outcome stays up and shows it later without a second
  // call.
  card->ShowProgress("Next.ogg", 0.1f, 0);
  EXPECT_EQ(card->titleText->text, "Song not added");
  Wait(ImportCardUIPanel::kOutcomeAtLeast);
  EXPECT_EQ(card->titleText->text, "Adding your song");
  EXPECT_EQ(card->messageText->text, "Next.ogg");

  // An outcome with nothing after it goes by itself.
  card->ShowOutcome(true, "\"Next\", 120.0 BPM, 3:05");
  EXPECT_EQ(card->titleText->text, "Song added");
  // Checks half a second before the limit and half a second after it, which leaves room for frame
  // rounding.
  Wait(ImportCardUIPanel::kOutcomeSeconds - 0.5);
  EXPECT_TRUE(card->isShown());
  Wait(1);
  EXPECT_FALSE(card->isShown());
}

}  // namespace
}  // namespace rb
