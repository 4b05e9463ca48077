#include "win32/settings_dialog.h"

#include <string>

#include "resource.h"
#include "win32/settings_fields.h"

namespace didedudu {
namespace {

// Words longer than this are cut (511 characters and the zero).
constexpr int kWordBuffer = 512;

struct WordField {
  int id;
  std::string SettingsFields::*field;
};
constexpr WordField kWordFields[] = {
    {IDC_ITEM_COMMAND, &SettingsFields::item_command},
    {IDC_QEQ_COMMAND, &SettingsFields::qeq_command},
    {IDC_POPS_COMMAND, &SettingsFields::pops_command},
    {IDC_LOADS_COMMAND, &SettingsFields::loads_command},
    {IDC_DETAIL_COMMAND, &SettingsFields::detail_command},
};

void fillFields(HWND dialog, const SettingsFields& fields) {
  SetDlgItemInt(dialog, IDC_LOCAL_PORT, fields.service_port, FALSE);
  for (const WordField& w : kWordFields)
    SetDlgItemTextA(dialog, w.id, (fields.*w.field).c_str());
  if (fields.use_clipboard)
    SendDlgItemMessageA(dialog, IDC_USE_CLIPBOARD, BM_SETCHECK, BST_CHECKED, 0);
  if (fields.mxp)
    SendDlgItemMessageA(dialog, IDC_USE_MXP, BM_SETCHECK, BST_CHECKED, 0);
}

SettingsFields readFields(HWND dialog) {
  SettingsFields fields;
  // Not an unsigned number: 0.
  fields.service_port = GetDlgItemInt(dialog, IDC_LOCAL_PORT, nullptr, FALSE);
  char buffer[kWordBuffer];
  for (const WordField& w : kWordFields) {
    UINT length = GetDlgItemTextA(dialog, w.id, buffer, kWordBuffer);
    fields.*w.field = std::string(buffer, length);
  }
  fields.use_clipboard = SendDlgItemMessageA(dialog, IDC_USE_CLIPBOARD,
                                             BM_GETCHECK, 0, 0) == BST_CHECKED;
  fields.mxp = SendDlgItemMessageA(dialog, IDC_USE_MXP, BM_GETCHECK, 0, 0) ==
               BST_CHECKED;
  return fields;
}

}  // namespace

INT_PTR SettingsDialog::run(HINSTANCE instance, HWND owner, Context* context) {
  return DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_SETTINGS), owner,
                         &SettingsDialog::dialogProc,
                         reinterpret_cast<LPARAM>(context));
}

INT_PTR CALLBACK SettingsDialog::dialogProc(HWND dialog, UINT message,
                                            WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* context = reinterpret_cast<Context*>(lparam);
      SetWindowLongPtrA(dialog, DWLP_USER, lparam);
      fillFields(dialog, SettingsFields::from(*context->settings));
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id != IDOK && id != IDCANCEL) return FALSE;
      auto* context =
          reinterpret_cast<Context*>(GetWindowLongPtrA(dialog, DWLP_USER));
      SettingsFields fields;
      if (id == IDOK) fields = readFields(dialog);
      // The dialog closes once this procedure has returned; applying may
      // open it again (a port that cannot be bound).
      EndDialog(dialog, id);
      if (id == IDOK && context != nullptr)
        applySettingsFields(fields, context->settings,
                            context->restart_listener, context->save);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace didedudu
