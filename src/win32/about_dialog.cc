/*
 * Runs a modal dialog from a template in the module's resources; the id that the dialog procedure
 * gives EndDialog becomes the result of run.
 */
#include "win32/about_dialog.h"

#include "resource.h"

namespace didedudu {

INT_PTR AboutDialog::run(HINSTANCE instance, HWND owner) {
  return DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_ABOUTBOX), owner,
                         &AboutDialog::dialogProc, 0);
}

INT_PTR CALLBACK AboutDialog::dialogProc(HWND dialog, UINT message,
                                         WPARAM wparam, LPARAM /*lparam*/) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      // Esc and the title bar's close button arrive here too, as IDCANCEL.
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace didedudu
