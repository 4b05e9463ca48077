// Entry point of the Windows program (placeholder until the tray shell
// lands): checks that the toolchain, the resources and the libraries link.
#include <windows.h>

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/,
                   LPSTR /*command_line*/, int /*show_command*/) {
  return 0;
}
