// Window messages and timer of the hidden main window, shared by the shell
// and the socket driver.
#ifndef DIDEDUDU_WIN32_WINDOW_MESSAGES_H_
#define DIDEDUDU_WIN32_WINDOW_MESSAGES_H_

#include <windows.h>

namespace didedudu {

// The tray icon's callback: the mouse message in lParam.
inline constexpr UINT WM_TRAY_NOTIFY = WM_USER + 3;
// Work handed to the UI thread (WindowRelayThreads); no parameters.
inline constexpr UINT WM_RELAY_TASK = WM_USER + 4;
// A socket is ready (WSAAsyncSelect: FD_ACCEPT for the listener,
// FD_CONNECT for a game connect, FD_READ, FD_WRITE and FD_CLOSE for a
// stream): the socket in wParam, the event code in the low word of
// lParam, the error in the high word; WinsockNetwork hands it to the
// socket's handler.
inline constexpr UINT WM_SOCKET_READY = WM_USER + 5;
// The event code a stream posts itself to run its wake (no FD_ bit).
inline constexpr WORD kStreamWakeEvent = 0x8000;

// The tray animation timer.
inline constexpr UINT_PTR kAnimationTimerId = 69;
inline constexpr UINT kAnimationPeriodMs = 200;

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_WINDOW_MESSAGES_H_
