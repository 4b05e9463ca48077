// The Settings dialog (dialog resource 139): the game server, keep link,
// the service port, the five command words and the switches. It opens
// centred on the screen and in front.
#ifndef DIDEDUDU_WIN32_SETTINGS_DIALOG_H_
#define DIDEDUDU_WIN32_SETTINGS_DIALOG_H_

#include <windows.h>

#include <functional>

#include "settings/proxy_settings.h"

namespace didedudu {

class SettingsDialog {
 public:
  // What OK works on. Borrowed: must outlive the dialog.
  struct Context {
    ProxySettings* settings;
    // Opens the listener anew on the port just stored.
    std::function<void()> restart_listener;
    // Writes the settings to the registry; a failure is shown in an
    // error box once the dialog has closed.
    std::function<Status()> save;
  };

  // Runs the dialog modally, owned by `owner`, and returns the id of the
  // button that closed it (IDOK or IDCANCEL), or -1 when it could not be
  // shown. OK applies the fields (applySettingsFields) once the dialog has
  // been told to end; fields that break the settings' rules
  // (checkSettingsFields) are told in an error box instead, each field
  // named by its label, and the dialog stays open; a save that fails is
  // told in an error box after it has closed. The owner's messages (socket
  // events, timer ticks) go on being handled while it is open. UI thread.
  static INT_PTR run(HINSTANCE instance, HWND owner, Context* context);

  // The dialog procedure; its parameter (WM_INITDIALOG's lParam) is the
  // Context.
  static INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wparam,
                                     LPARAM lparam);
};

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_SETTINGS_DIALOG_H_
