/*
 * Counts timer ticks through the frames and, once a client is connected, ends the turn on frame 0.
 */
#include "win32/tray_animation.h"

#include "win32/tray_icon.h"

namespace didedudu {

TrayAnimation::Step TrayAnimation::tick(bool connected) {
  Step step{frame_index_, false, nullptr};
  if (connected) {
    if (frame_index_ == 0) {
      step.stop_timer = true;
      step.tip = kTipConnected;
    } else {
      step.tip = kTipWaitingForPassword;
    }
  }
  // Moves on even after a stop, so the next tick shows frame 1.
  frame_index_ = (frame_index_ + 1) % kFrameCount;
  return step;
}

}  // namespace didedudu
