// The tray icon's animation: which frame and tooltip each timer tick shows.
#ifndef DIDEDUDU_WIN32_TRAY_ANIMATION_H_
#define DIDEDUDU_WIN32_TRAY_ANIMATION_H_

namespace didedudu {

// The frames turn once every 21 ticks while no client is connected. Once
// one is, the turn goes on to the first frame, which then stays: the tick
// that finds the frame index at 0 stops the timer. No OS state; the shell
// applies each step to the timer and the tray icon. UI thread.
class TrayAnimation {
 public:
  static constexpr int kFrameCount = 21;

  // What one tick does.
  struct Step {
    int frame;        // the frame to show, 0 to kFrameCount - 1
    bool stop_timer;  // stop the animation timer
    const char* tip;  // the new tooltip, or null to keep the current one
  };

  Step tick(bool connected);
  // The frame the next tick shows.
  int frameIndex() const { return frame_index_; }

 private:
  int frame_index_ = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_TRAY_ANIMATION_H_
