// Entry point of the Windows tray program.
#include <windows.h>

#include <memory>

#include "win32/tray_shell.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/,
                   LPSTR /*command_line*/, int /*show_command*/) {
  // On the heap: it is large.
  auto shell = std::make_unique<didedudu::TrayShell>(instance);
  return shell->run();
}
