// The program's one icon in the notification area.
#ifndef DIDEDUDU_WIN32_TRAY_ICON_H_
#define DIDEDUDU_WIN32_TRAY_ICON_H_

#include <windows.h>
// windows.h first: shellapi.h relies on its types.
#include <shellapi.h>

#include <string>
#include <string_view>

#include "util/mutex.h"

namespace didedudu {

inline constexpr char kTipNotConnected[] = "not connected";
inline constexpr char kTipWaitingForPassword[] = "waiting for password";
inline constexpr char kTipConnected[] = "connected";

// The tray icon record (NOTIFYICONDATA in its second version: window, id
// 0, NIF_MESSAGE | NIF_ICON | NIF_TIP, a callback message, an icon and a
// tooltip of at most 127 characters, room for "connected to " and a long
// game name). Written by the UI thread; every call
// takes a lock all the same, and each tooltip is copied whole.
class TrayIcon {
 public:
  // Fills the record; nothing is shown until add().
  void init(HWND window, UINT callback_message, HICON icon,
            std::string_view tip);

  void setIcon(HICON icon);
  // Cut to 127 characters.
  void setTip(std::string_view tip);
  std::string tip() const;

  // Shell_NotifyIconA with NIM_ADD, NIM_MODIFY, NIM_DELETE and the record
  // as it stands. Results are not examined.
  void add();
  void update();
  void remove();
  // A notification balloon from the icon (NIF_INFO, the record in its
  // full size for this once); `text` is cut to 255 characters.
  void showNotice(std::string_view title, std::string_view text);

 private:
  void notify(DWORD action);

  mutable Mutex mutex_;
  NOTIFYICONDATAA data_ GUARDED_BY(mutex_){};
};

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_TRAY_ICON_H_
