#include "win32/settings_dialog.h"

#include <optional>
#include <string>
#include <vector>

#include "resource.h"
#include "settings/settings_check.h"
#include "win32/error_box.h"
#include "win32/settings_fields.h"

namespace didedudu {
namespace {

// Texts longer than this are cut (511 characters and the zero).
constexpr int kWordBuffer = 512;

struct WordField {
  int id;
  const char* setting;
  std::string SettingsFields::*field;
};
constexpr WordField kWordFields[] = {
    {IDC_ITEM_COMMAND, kItemCommandKey, &SettingsFields::item_command},
    {IDC_QEQ_COMMAND, kQeqCommandKey, &SettingsFields::qeq_command},
    {IDC_POPS_COMMAND, kPopsCommandKey, &SettingsFields::pops_command},
    {IDC_LOADS_COMMAND, kLoadsCommandKey, &SettingsFields::loads_command},
    {IDC_DETAIL_COMMAND, kDetailCommandKey, &SettingsFields::detail_command},
};

std::string fieldText(HWND dialog, int id) {
  char buffer[kWordBuffer];
  UINT length = GetDlgItemTextA(dialog, id, buffer, kWordBuffer);
  return std::string(buffer, length);
}

// The field that edits `setting`; 0 for one the dialog does not show.
int fieldOf(std::string_view setting) {
  if (setting == kKeepLinkKey) return IDC_KEEP_LINK;
  for (const WordField& w : kWordFields)
    if (setting == w.setting) return w.id;
  if (setting == kHostNameKey) return IDC_GAME_SERVER;
  if (setting == kHostPortKey) return IDC_GAME_PORT;
  if (setting == kServicePortKey) return IDC_LOCAL_PORT;
  return 0;
}

// The field's name as the dialog shows it: the text of the label just
// before it, without its Alt key mark ("Game port").
std::string labelOf(HWND dialog, int id) {
  HWND field = id == 0 ? nullptr : GetDlgItem(dialog, id);
  HWND label = field == nullptr ? nullptr : GetWindow(field, GW_HWNDPREV);
  if (label == nullptr) return {};
  char text[kWordBuffer];
  const int length = GetWindowTextA(label, text, kWordBuffer);
  std::string name;
  for (int i = 0; i < length; ++i) {
    if (text[i] == '&') {
      if (i + 1 == length || text[i + 1] != '&') continue;
      ++i;  // "&&" shows one "&"
    }
    name += text[i];
  }
  return name;
}

// Tells what OK refuses, in a box over the dialog, naming each field as
// the dialog does, and puts the caret in the first field at fault, its
// text selected for typing over.
void refuse(HWND dialog, const std::vector<SettingProblem>& problems) {
  std::string message = "These settings cannot be used:\n";
  for (const SettingProblem& problem : problems)
    message += "\n" + dialogProblemText(problem, [dialog](std::string_view s) {
                 return labelOf(dialog, fieldOf(s));
               });
  MessageBoxA(dialog, message.c_str(), kErrorCaption, MB_OK | MB_ICONERROR);
  const int id = fieldOf(problems.front().setting);
  HWND field = GetDlgItem(dialog, id == 0 ? IDC_LOCAL_PORT : id);
  SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
  SendMessageA(field, EM_SETSEL, 0, -1);
}

void fillFields(HWND dialog, const SettingsFields& fields) {
  SetDlgItemInt(dialog, IDC_LOCAL_PORT, fields.service_port, FALSE);
  SetDlgItemInt(dialog, IDC_KEEP_LINK, fields.keep_link, FALSE);
  for (const WordField& w : kWordFields)
    SetDlgItemTextA(dialog, w.id, (fields.*w.field).c_str());
  if (fields.use_clipboard)
    SendDlgItemMessageA(dialog, IDC_USE_CLIPBOARD, BM_SETCHECK, BST_CHECKED, 0);
  if (fields.mxp)
    SendDlgItemMessageA(dialog, IDC_USE_MXP, BM_SETCHECK, BST_CHECKED, 0);
  SetDlgItemTextA(dialog, IDC_GAME_SERVER, fields.host_name.c_str());
  SetDlgItemInt(dialog, IDC_GAME_PORT, fields.host_port, FALSE);
  if (fields.tls)
    SendDlgItemMessageA(dialog, IDC_USE_TLS, BM_SETCHECK, BST_CHECKED, 0);
  if (fields.game_compression)
    SendDlgItemMessageA(dialog, IDC_GAME_COMPRESSION, BM_SETCHECK, BST_CHECKED,
                        0);
}

// The fields as OK would store them; what it must refuse goes to
// *problems (the port is read by the rules, not as GetDlgItemInt would,
// so that "70000" or "abc" is refused rather than cut or read as 0).
SettingsFields readFields(HWND dialog, std::vector<SettingProblem>* problems) {
  SettingsFields fields;
  for (const WordField& w : kWordFields)
    fields.*w.field = fieldText(dialog, w.id);
  fields.host_name = fieldText(dialog, IDC_GAME_SERVER);
  *problems = checkSettingsFields(fieldText(dialog, IDC_LOCAL_PORT), &fields,
                                  fieldText(dialog, IDC_GAME_PORT),
                                  fieldText(dialog, IDC_KEEP_LINK));
  fields.tls = SendDlgItemMessageA(dialog, IDC_USE_TLS, BM_GETCHECK, 0, 0) ==
               BST_CHECKED;
  fields.use_clipboard = SendDlgItemMessageA(dialog, IDC_USE_CLIPBOARD,
                                             BM_GETCHECK, 0, 0) == BST_CHECKED;
  fields.mxp = SendDlgItemMessageA(dialog, IDC_USE_MXP, BM_GETCHECK, 0, 0) ==
               BST_CHECKED;
  fields.game_compression =
      SendDlgItemMessageA(dialog, IDC_GAME_COMPRESSION, BM_GETCHECK, 0, 0) ==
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
      // Opened by itself (no game server, a taken port), it comes to the
      // front; the resource centres it on the screen.
      SetForegroundWindow(dialog);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id != IDOK && id != IDCANCEL) return FALSE;
      auto* context =
          reinterpret_cast<Context*>(GetWindowLongPtrA(dialog, DWLP_USER));
      SettingsFields fields;
      if (id == IDOK) {
        std::vector<SettingProblem> problems;
        fields = readFields(dialog, &problems);
        if (context != nullptr) {
          // Keep link only where no one else can reach the port.
          ProxySettings candidate = *context->settings;
          candidate.keep_link = static_cast<int32_t>(fields.keep_link);
          if (std::optional<SettingProblem> open =
                  checkKeepLinkListen(candidate))
            problems.push_back(*open);
        }
        if (!problems.empty()) {
          refuse(dialog, problems);  // the dialog stays open
          return TRUE;
        }
      }
      // The dialog closes once this procedure has returned; applying may
      // open it again (a port that cannot be bound).
      EndDialog(dialog, id);
      if (id == IDOK && context != nullptr) {
        const std::optional<Status> saved =
            applySettingsFields(fields, context->settings,
                                context->restart_listener, context->save);
        if (saved && !saved->ok()) showErrorBoxAside(saveFailureText(*saved));
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace didedudu
