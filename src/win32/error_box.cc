#include "win32/error_box.h"

#include <windows.h>

#include <string>

namespace didedudu {

void showErrorBox(std::string_view message) {
  const std::string text(message);
  MessageBoxA(nullptr, text.c_str(), kErrorCaption, MB_ICONERROR);
}

}  // namespace didedudu
