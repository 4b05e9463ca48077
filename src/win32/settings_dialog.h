// The Settings dialog (dialog resource 139): the service port, the five
// command words and the two switches.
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
    // Writes the settings to the registry.
    std::function<void()> save;
  };

  // Runs the dialog modally, owned by `owner`, and returns the id of the
  // button that closed it (IDOK or IDCANCEL), or -1 when it could not be
  // shown. OK applies the fields (applySettingsFields) once the dialog has
  // been told to end; fields that break the settings' rules
  // (checkSettingsFields) are told in an error box instead, and the dialog
  // stays open. The owner's messages (socket events, timer ticks) go
  // on being handled while it is open. UI thread.
  static INT_PTR run(HINSTANCE instance, HWND owner, Context* context);

  // The dialog procedure; its parameter (WM_INITDIALOG's lParam) is the
  // Context.
  static INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wparam,
                                     LPARAM lparam);
};

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_SETTINGS_DIALOG_H_
