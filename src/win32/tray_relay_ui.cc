#include "win32/tray_relay_ui.h"

#include "session/failure_text.h"
#include "win32/error_box.h"
#include "win32/window_messages.h"

namespace didedudu {

void TrayRelayUi::reportError(RelayFailure failure, const Status& why) {
  showErrorBoxAside(relayFailureText(failure, why));
}

void TrayRelayUi::reportGameUnreachable(RelayFailure failure,
                                        const Status& why,
                                        std::string_view /*line*/) {
  showErrorBoxAside(relayFailureText(failure, why));
}

void TrayRelayUi::note(RelayNote note, std::string_view /*detail*/) {
  if (note != RelayNote::kWaitingForClient) return;
  tray_.setTip(kTipNotConnected);
  tray_.update();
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
