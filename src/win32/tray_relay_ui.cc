#include "win32/tray_relay_ui.h"

#include "win32/error_box.h"
#include "win32/window_messages.h"

namespace didedudu {

void TrayRelayUi::reportError(std::string_view message,
                              std::string_view /*cause*/) {
  showErrorBoxAside(message);
}

void TrayRelayUi::reportGameUnreachable(std::string_view message,
                                        std::string_view /*line*/) {
  showErrorBoxAside(message);  // the client has been told the details
}

void TrayRelayUi::note(RelayNote note, std::string_view /*detail*/) {
  if (note != RelayNote::kWaitingForClient) return;
  tray_.setTip(kTipNotConnected);
  tray_.update();
}

void TrayRelayUi::reportCertificateTrusted(std::string_view /*line*/) {
  // No engine is made on this build yet, so no certificate is trusted.
}

void TrayRelayUi::reportCertificateRefused(
    std::string_view line, std::function<void()> /*trust_new*/) {
  showErrorBoxAside(line);
}

bool TrayRelayUi::chooseServicePortAgain() {
  if (!run_settings_dialog_) return false;
  run_settings_dialog_();
  return true;
}

void TrayRelayUi::restartAnimation() {
  if (HWND window = window_.load())
    SetTimer(window, kAnimationTimerId, kAnimationPeriodMs, nullptr);
}

}  // namespace didedudu
