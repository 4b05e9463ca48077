#include "win32/window_relay_threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "support/relay_threads_checks.h"
#include "win32/window_messages.h"

namespace didedudu {
namespace {

// A message-only window that runs the tasks, as the main window does.
class TaskWindow {
 public:
  explicit TaskWindow(WindowRelayThreads& threads) {
    WNDCLASSA c{};
    c.lpfnWndProc = &TaskWindow::proc;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "didedudu task test";
    // When an earlier test in the process has registered this class name, the call fails; the
    // result is ignored because the first registration still serves.
    RegisterClassA(&c);
    window_ = CreateWindowExA(0, c.lpszClassName, "", 0, 0, 0, 0, 0,
                              HWND_MESSAGE, nullptr, c.hInstance, nullptr);
    // Set only once creation has returned, so messages sent during it find a null pointer and go
    // to DefWindowProcA.
    SetWindowLongPtrA(window_, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(&threads));
  }
  ~TaskWindow() { DestroyWindow(window_); }
  HWND handle() const { return window_; }
  void pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }

 private:
  static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    auto* threads = reinterpret_cast<WindowRelayThreads*>(
        GetWindowLongPtrA(w, GWLP_USERDATA));
    if (m == WM_RELAY_TASK && threads != nullptr) {
      threads->runNextTask();
      return 0;
    }
    if (m == WM_TIMER && threads != nullptr &&
        wp >= WindowRelayThreads::kFirstTimerId) {
      threads->runTimer(static_cast<UINT_PTR>(wp));
      return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
  }
  HWND window_;
};

TEST(WindowRelayThreadsTest, TasksRunOnTheWindowsThreadInOrder) {
  WindowRelayThreads threads;
  TaskWindow window(threads);
  threads.setWindow(window.handle());
  const DWORD ui_thread = GetCurrentThreadId();
  std::vector<int> ran;
  bool on_ui_thread = true;
  HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i)
      threads.postToUiThread([&, i] {
        // The vector and the flag need no lock: this runs inside pump(), after the worker has been
        // joined.
        on_ui_thread = on_ui_thread && GetCurrentThreadId() == ui_thread;
        ran.push_back(i);
      });
    SetEvent(started);
  });
  ASSERT_EQ(WaitForSingleObject(started, 5000), WAIT_OBJECT_0);
  worker.join();
  CloseHandle(started);
  EXPECT_TRUE(ran.empty());  // nothing runs before the loop does
  window.pump();
  ASSERT_EQ(ran.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
  EXPECT_TRUE(on_ui_thread);
}

TEST(WindowRelayThreadsTest, TasksThatCannotRunAreReleased) {
  auto held = std::make_shared<int>(0);
  bool ran = false;
  {
    WindowRelayThreads threads;  // no window yet
    threads.postToUiThread([held, &ran] { ran = true; });
    EXPECT_EQ(held.use_count(), 1);

    TaskWindow window(threads);
    threads.setWindow(window.handle());
    threads.postToUiThread([held, &ran] { ran = true; });
    // One reference is held here, the other by the queued task's copy.
    EXPECT_EQ(held.use_count(), 2);
    threads.discardTasks();  // the loop has ended
    EXPECT_EQ(held.use_count(), 1);
    window.pump();
    // The window is still set, but after discardTasks a new task is dropped at once, so the count
    // stays at 1.
    threads.postToUiThread([held, &ran] { ran = true; });
    EXPECT_EQ(held.use_count(), 1);
  }
  EXPECT_FALSE(ran);
}

TEST(WindowRelayThreadsTest, DelayedTasksRunOnceInTheOrderOfTheirTimes) {
  WindowRelayThreads threads;
  TaskWindow window(threads);
  threads.setWindow(window.handle());
  std::vector<int> ran;
  TimerHandle later = threads.startTimer(std::chrono::milliseconds(300),
                                         [&] { ran.push_back(300); });
  TimerHandle sooner = threads.startTimer(std::chrono::milliseconds(20),
                                          [&] { ran.push_back(20); });
  // Waits for the timers' messages, not for a fixed time.
  const DWORD give_up = GetTickCount() + 10000;
  MSG m;
  while (ran.size() < 2 && GetTickCount() < give_up) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
  EXPECT_EQ(ran, (std::vector<int>{20, 300}));
  // Each timer was stopped after its one run.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 400, QS_ALLINPUT);
  window.pump();
  EXPECT_EQ(ran.size(), 2u);
}

// A delay beyond SetTimer's 32 bits waits its longest rather than wrapping
// round to a few milliseconds.
TEST(WindowRelayThreadsTest, AVeryLongDelayNeverWrapsToAShortOne) {
  WindowRelayThreads threads;
  TaskWindow window(threads);
  threads.setWindow(window.handle());
  bool ran = false;
  // 2^32 + 20 ms: 20 ms once cut to 32 bits.
  TimerHandle distant = threads.startTimer(
      std::chrono::milliseconds((1LL << 32) + 20), [&] { ran = true; });
  const DWORD until = GetTickCount() + 500;
  while (!ran && GetTickCount() < until) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    window.pump();
  }
  EXPECT_FALSE(ran);
}

// Runs the window's messages until `done` holds, waiting for them rather
// than for a fixed time; gives up after 10 s.
testing::RunLoopUntil runMessages() {
  return [](const std::function<bool()>& done) {
    const DWORD give_up = GetTickCount() + 10000;
    MSG m;
    while (!done() && GetTickCount() < give_up) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      while (!done() && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);
    }
    return done();
  };
}

TEST(WindowRelayThreadsTest, CancelledTimersNeverRun) {
  WindowRelayThreads threads;
  TaskWindow window(threads);
  threads.setWindow(window.handle());
  testing::checkCancelledTimersNeverRun(
      threads, [](std::chrono::milliseconds by) { Sleep(by.count()); },
      runMessages());
}

TEST(WindowRelayThreadsTest, PostsOfAGoneOwnerNeverRun) {
  WindowRelayThreads threads;
  TaskWindow window(threads);
  threads.setWindow(window.handle());
  testing::checkPostsOfAGoneOwnerNeverRun(threads, runMessages());
}

}  // namespace
}  // namespace didedudu
