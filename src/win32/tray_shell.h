// The Windows program's frame: start-up, the hidden main window with its
// message loop, the animated tray icon and its menu, and shutdown.
#ifndef DIDEDUDU_WIN32_TRAY_SHELL_H_
#define DIDEDUDU_WIN32_TRAY_SHELL_H_

#include <winsock2.h>
// winsock2.h first, as Winsock wants.
#include <windows.h>

#include <memory>

#include "relay/traffic_log.h"
#include "resource.h"
#include "session/proxy_session.h"
#include "settings/proxy_settings.h"
#include "win32/error_box.h"
#include "win32/registry_fingerprint_store.h"
#include "win32/registry_settings_store.h"
#include "win32/settings_dialog.h"
#include "win32/tray_animation.h"
#include "win32/tray_icon.h"
#include "win32/tray_relay_ui.h"
#include "win32/window_relay_threads.h"
#include "win32/windows_clipboard.h"
#include "win32/windows_local_files.h"
#include "win32/winsock_network.h"

namespace didedudu {

// One per process, owned by WinMain. Of the threads it starts, only the
// look-up worker and error boxes may outlive it, and they touch nothing of
// it.
class TrayShell {
 public:
  explicit TrayShell(HINSTANCE instance);
  ~TrayShell();
  TrayShell(const TrayShell&) = delete;
  TrayShell& operator=(const TrayShell&) = delete;

  // Start-up, the message loop until the quit message, and the exit code:
  // 0 also when start-up fails (after an error box, except when the main
  // window cannot be made).
  int run();

  // The main window's procedure; forwards to the one TrayShell.
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam);

 private:
  LRESULT handleMessage(HWND window, UINT message, WPARAM wparam,
                        LPARAM lparam);
  void registerWindowClass();
  bool createMainWindowAndTrayIcon();
  void onCommand(HWND window, WORD command);
  void animationTick();
  void onTrayNotify(LPARAM mouse_message);
  void runSettingsDialog();
  // The Settings dialog, or the one already open brought to the front.
  void openSettings();
  void shutdown();

  static TrayShell* current_;

  HINSTANCE instance_;
  char title_[100] = "";
  char class_name_[100] = "";
  HWND window_ = nullptr;
  HMENU popup_menu_ = nullptr;
  HACCEL accelerators_ = nullptr;
  UINT taskbar_created_ = 0;
  HICON frame_icons_[IDI_FRAME_COUNT] = {};
  TrayAnimation animation_;

  ProxySettings settings_;
  RegistrySettingsStore store_;
  std::unique_ptr<WindowsClipboard> clipboard_;
  TrayIcon tray_;
  WindowsLocalFiles files_;
  // An unwritable log is shown once; the relay goes on without it.
  FileTrafficLog traffic_log_{
      files_, "masslog.log",
      [](const std::string& message) { showErrorBoxAside(message); }};
  WinsockNetwork network_;
  WindowRelayThreads threads_;
  TrayRelayUi relay_ui_{tray_, threads_, settings_};
  RegistryFingerprintStore fingerprints_;
  // A query that takes a whole core yields to the relay and the tray.
  ProxySession session_{settings_,
                        {network_, threads_, relay_ui_, traffic_log_, [] {
                           SetThreadPriority(GetCurrentThread(),
                                             THREAD_PRIORITY_BELOW_NORMAL);
                         }}};
  SettingsDialog::Context settings_dialog_context_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_TRAY_SHELL_H_
