#include "win32/tray_animation.h"

#include <gtest/gtest.h>

#include <string>

namespace didedudu {
namespace {

std::string tipOf(const TrayAnimation::Step& s) { return s.tip ? s.tip : "-"; }

TEST(TrayAnimationTest, TurnsWhileNotConnected) {
  TrayAnimation a;
  for (int turn = 0; turn < 2; ++turn) {
    for (int frame = 0; frame < TrayAnimation::kFrameCount; ++frame) {
      TrayAnimation::Step s = a.tick(false);
      EXPECT_EQ(s.frame, frame);
      EXPECT_FALSE(s.stop_timer);
      EXPECT_EQ(s.tip, nullptr);  // "not connected" comes from the relay
    }
  }
}

TEST(TrayAnimationTest, ConnectedFinishesTheTurnThenStops) {
  TrayAnimation a;
  for (int i = 0; i < 5; ++i) a.tick(false);
  // Frames 5..20 still turn, saying the password is awaited.
  for (int frame = 5; frame < TrayAnimation::kFrameCount; ++frame) {
    TrayAnimation::Step s = a.tick(true);
    EXPECT_EQ(s.frame, frame);
    EXPECT_FALSE(s.stop_timer);
    EXPECT_EQ(tipOf(s), "waiting for password");
  }
  TrayAnimation::Step last = a.tick(true);
  EXPECT_EQ(last.frame, 0);
  EXPECT_TRUE(last.stop_timer);
  EXPECT_EQ(tipOf(last), "connected");
  // Stopped on the first frame; the next turn starts at frame 1.
  EXPECT_EQ(a.frameIndex(), 1);
  EXPECT_EQ(a.tick(false).frame, 1);
}

TEST(TrayAnimationTest, AClientAtFrameZeroIsConnectedAtOnce) {
  TrayAnimation a;
  for (int i = 0; i < TrayAnimation::kFrameCount; ++i) a.tick(false);
  TrayAnimation::Step s = a.tick(true);
  EXPECT_EQ(s.frame, 0);
  EXPECT_TRUE(s.stop_timer);
  EXPECT_EQ(tipOf(s), "connected");
}

}  // namespace
}  // namespace didedudu
