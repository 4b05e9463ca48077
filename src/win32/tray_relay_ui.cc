#include "win32/tray_relay_ui.h"

#include <cstring>
#include <string>
#include <thread>

#include "resource.h"
#include "session/failure_text.h"
#include "settings/settings_check.h"
#include "tls/certificate_trust.h"
#include "win32/error_box.h"
#include "win32/registry_fingerprint_store.h"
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
  // No game to play: the dialog where it is set (from the loop, as the
  // menu would), with the reason in a box when one was set.
  const bool unusable = failure == RelayFailure::kNoGameServer ||
                        failure == RelayFailure::kGameIsServicePort;
  if (failure != RelayFailure::kNoGameServer)
    showErrorBoxAside(relayFailureText(failure, why));
  if (HWND window = window_.load(); unusable && window != nullptr)
    PostMessageA(window, WM_COMMAND, IDM_SETTINGS, 0);
}

namespace {

constexpr std::string_view kLinePrefix = "DideduDU: ";

}  // namespace

void TrayRelayUi::note(RelayNote note, std::string_view detail) {
  switch (note) {
    case RelayNote::kListening:
      tray_.showNotice("DideduDU is running",
                       listeningNotice(settings_.listen_address, detail,
                                       settings_.host_name));
      return;
    case RelayNote::kGameConnected:
      game_ = gameTrustKey(settings_.host_name, settings_.host_port);
      return;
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
      tray_.setTip(connectedTip());
      break;
    case RelayNote::kGameTextSoFar:
      if (keeping_) return;
      tray_.setTip(connectedTip() + "; " + std::string(detail));
      break;
    default:
      return;
  }
  tray_.update();
}

std::string TrayRelayUi::connectedTip() const {
  if (game_.empty()) return kTipConnected;
  return std::string(kTipConnected) + " to " + game_;
}

std::string TrayRelayUi::keptTip(std::string_view seconds) {
  return "game kept for " + std::string(seconds) + " s; no client";
}

std::string TrayRelayUi::listeningNotice(std::string_view listen_address,
                                         std::string_view listener,
                                         std::string_view host_name) {
  const size_t colon = listener.rfind(':');
  const std::string_view port =
      colon == std::string_view::npos ? listener : listener.substr(colon + 1);
  // Reached from this machine as localhost; an address of its own is
  // reached only as itself.
  const bool local = isLoopbackListenAddress(listen_address) ||
                     listen_address == "0.0.0.0" || listen_address == "::";
  std::string text =
      "Point your MUD client at " +
      (local ? std::string("localhost") : std::string(listen_address)) +
      ", port " + std::string(port) + ".";
  if (host_name.empty())
    text += " No game server is set yet: choose Settings in this icon's menu.";
  return text;
}

std::string TrayRelayUi::certificateBoxText(std::string_view line) {
  std::string text(line);
  if (text.compare(0, kLinePrefix.size(), kLinePrefix) == 0)
    text.erase(0, kLinePrefix.size());
  // "cannot reach HOST:PORT: " says nothing the box's title does not.
  constexpr std::string_view kCannotReach = "cannot reach ";
  if (text.compare(0, kCannotReach.size(), kCannotReach) == 0) {
    const size_t end = text.find(": ", kCannotReach.size());
    if (end != std::string::npos) text.erase(0, end + 2);
  }
  // The advice for the client, from the "; " or ": " that opens its
  // clause: the box asks instead.
  const size_t advice = text.find(kTrustInTheBox);
  if (advice != std::string::npos) {
    const size_t semicolon = text.rfind("; ", advice);
    const size_t colon = text.rfind(": ", advice);
    size_t from = advice;
    if (semicolon != std::string::npos) from = semicolon;
    if (colon != std::string::npos && (from == advice || colon > from))
      from = colon;
    text.erase(from, advice + std::strlen(kTrustInTheBox) - from);
  }
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text +
         "\n\nTrust the new certificate from the next connection on? (No "
         "keeps the one trusted before.)";
}

void TrayRelayUi::reportCertificateTrusted(std::string_view line) {
  if (line.substr(0, kLinePrefix.size()) == kLinePrefix)
    line.remove_prefix(kLinePrefix.size());
  tray_.showNotice("DideduDU", line);
}

void TrayRelayUi::reportCertificateRefused(std::string_view line,
                                           std::function<void()> trust_new) {
  if (!trust_new) {
    showErrorBoxAside(line);
    return;
  }
  std::string text = certificateBoxText(line);
  // The box waits on a thread of its own; a Yes comes back to the UI
  // thread, where the relay's store lives.
  std::thread([text = std::move(text), answers = answers_,
               trust_new = std::move(trust_new)]() mutable {
    if (MessageBoxA(nullptr, text.c_str(), kCertificateChangedCaption,
                    MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 |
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
