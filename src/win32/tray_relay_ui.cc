#include "win32/tray_relay_ui.h"

#include <string>
#include <thread>

#include "session/failure_text.h"
#include "win32/error_box.h"
#include "win32/window_messages.h"

namespace didedudu {

TrayRelayUi::~TrayRelayUi() {
  MutexLock lock(answers_->mutex);
  answers_->threads = nullptr;
}

void TrayRelayUi::reportError(RelayFailure failure, const Status& why) {
  showErrorBoxAside(relayFailureText(failure, why));
}

void TrayRelayUi::reportGameUnreachable(RelayFailure failure, const Status& why,
                                        std::string_view /*line*/) {
  showErrorBoxAside(relayFailureText(failure, why));
}

void TrayRelayUi::note(RelayNote note, std::string_view detail) {
  switch (note) {
    case RelayNote::kWaitingForClient:
      keeping_ = false;
      tray_.setTip(kTipNotConnected);
      break;
    case RelayNote::kGameLinkKept:
      // The animation stands still while the game is linked, so the tip
      // stays until a client takes over or the link closes.
      keeping_ = true;
      tray_.setTip(keptTip(detail));
      break;
    case RelayNote::kClientConnected:
      if (!keeping_) return;  // a new link: the animation tells
      keeping_ = false;
      tray_.setTip(kTipConnected);
      break;
    default:
      return;
  }
  tray_.update();
}

std::string TrayRelayUi::keptTip(std::string_view seconds) {
  return "game kept for " + std::string(seconds) + " s; no client";
}

void TrayRelayUi::reportCertificateTrusted(std::string_view line) {
  constexpr std::string_view kPrefix = "DideduDU: ";
  if (line.substr(0, kPrefix.size()) == kPrefix)
    line.remove_prefix(kPrefix.size());
  tray_.showNotice("DideduDU", line);
}

void TrayRelayUi::reportCertificateRefused(std::string_view line,
                                           std::function<void()> trust_new) {
  std::string text(line);
  if (!trust_new) {
    showErrorBoxAside(text);
    return;
  }
  text +=
      "\n\nTrust the new certificate from the next connection on? (No keeps "
      "the one trusted before.)";
  // The box waits on a thread of its own; a Yes comes back to the UI
  // thread, where the relay's store lives.
  std::thread([text = std::move(text), answers = answers_,
               trust_new = std::move(trust_new)]() mutable {
    if (MessageBoxA(nullptr, text.c_str(), kErrorCaption,
                    MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2 |
                        MB_SETFOREGROUND) != IDYES)
      return;
    MutexLock lock(answers->mutex);
    if (answers->threads != nullptr)
      answers->threads->postToUiThread(std::move(trust_new));
  }).detach();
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
