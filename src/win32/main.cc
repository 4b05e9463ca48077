// Entry point of the Windows tray program.
#include <windows.h>

#include "win32/tray_shell.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/,
                   LPSTR /*command_line*/, int /*show_command*/) {
  // Never deleted: a connection thread may outlive the message loop (see
  // TrayShell), and the process ends right after.
  auto* shell = new didedudu::TrayShell(instance);
  return shell->run();
}
