// The About box (dialog resource 103).
#ifndef DIDEDUDU_WIN32_ABOUT_DIALOG_H_
#define DIDEDUDU_WIN32_ABOUT_DIALOG_H_

#include <windows.h>

namespace didedudu {

class AboutDialog {
 public:
  // Runs the box modally, owned by `owner`; returns IDOK or IDCANCEL.
  // UI thread.
  static INT_PTR run(HINSTANCE instance, HWND owner);

  // TRUE for WM_INITDIALOG; OK and Cancel end the box with their id.
  static INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wparam,
                                     LPARAM lparam);
};

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_ABOUT_DIALOG_H_
