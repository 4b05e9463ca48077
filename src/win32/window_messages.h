// Window messages and timer of the hidden main window, shared by the shell
// and the socket driver.
#ifndef DIDEDUDU_WIN32_WINDOW_MESSAGES_H_
#define DIDEDUDU_WIN32_WINDOW_MESSAGES_H_

#include <windows.h>

namespace didedudu {

// Socket events (WSAAsyncSelect): the socket in wParam, the event code in
// the low word of lParam, the error in the high word.
inline constexpr UINT WM_CLIENT_SOCKET = WM_USER + 1;
inline constexpr UINT WM_SERVER_SOCKET = WM_USER + 2;
// The tray icon's callback: the mouse message in lParam.
inline constexpr UINT WM_TRAY_NOTIFY = WM_USER + 3;
// Work handed to the UI thread (WindowRelayThreads); no parameters.
inline constexpr UINT WM_RELAY_TASK = WM_USER + 4;
// A listener or a game connect is ready (WSAAsyncSelect FD_ACCEPT,
// FD_CONNECT): parameters as for the socket events; WinsockNetwork takes
// them.
inline constexpr UINT WM_SOCKET_READY = WM_USER + 5;

// The tray animation timer.
inline constexpr UINT_PTR kAnimationTimerId = 69;
inline constexpr UINT kAnimationPeriodMs = 200;

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_WINDOW_MESSAGES_H_
