#include "win32/tray_icon.h"

#include <algorithm>
#include <cstring>

namespace didedudu {
namespace {

// The second version of the record has room for 127 characters and a
// zero.
constexpr size_t kTipCapacity = 128;

// A string_view need not end in a zero, so the length is bounded and the zero written here: of 70
// characters the first 63 stay.
void copyTip(char* to, std::string_view tip) {
  const size_t n = std::min(tip.size(), kTipCapacity - 1);
  std::memcpy(to, tip.data(), n);
  to[n] = '\0';
}

}  // namespace

void TrayIcon::init(HWND window, UINT callback_message, HICON icon,
                    std::string_view tip) {
  MutexLock lock(mutex_);
  data_ = NOTIFYICONDATAA{};
  // The second version of the record: its balloon fields stay empty.
  data_.cbSize = NOTIFYICONDATAA_V2_SIZE;
  data_.hWnd = window;
  data_.uID = 0;
  data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data_.uCallbackMessage = callback_message;
  data_.hIcon = icon;
  copyTip(data_.szTip, tip);
}

void TrayIcon::setIcon(HICON icon) {
  MutexLock lock(mutex_);
  data_.hIcon = icon;
}

void TrayIcon::setTip(std::string_view tip) {
  MutexLock lock(mutex_);
  copyTip(data_.szTip, tip);
}

std::string TrayIcon::tip() const {
  MutexLock lock(mutex_);
  return data_.szTip;
}

void TrayIcon::add() { notify(NIM_ADD); }
void TrayIcon::update() { notify(NIM_MODIFY); }
void TrayIcon::remove() { notify(NIM_DELETE); }

void TrayIcon::showNotice(std::string_view title, std::string_view text) {
  NOTIFYICONDATAA notice{};
  {
    MutexLock lock(mutex_);
    notice = data_;
  }
  notice.cbSize = sizeof notice;
  notice.uFlags = NIF_INFO;
  notice.dwInfoFlags = NIIF_INFO;
  const size_t n = std::min(text.size(), sizeof notice.szInfo - 1);
  std::memcpy(notice.szInfo, text.data(), n);
  notice.szInfo[n] = '\0';
  const size_t t = std::min(title.size(), sizeof notice.szInfoTitle - 1);
  std::memcpy(notice.szInfoTitle, title.data(), t);
  notice.szInfoTitle[t] = '\0';
  Shell_NotifyIconA(NIM_MODIFY, &notice);
}

void TrayIcon::notify(DWORD action) {
  NOTIFYICONDATAA copy;
  {
    MutexLock lock(mutex_);
    copy = data_;
  }
  // Outside the lock: the shell may take its time.
  Shell_NotifyIconA(action, &copy);
}

}  // namespace didedudu
