// How the relay speaks to the Windows user: error boxes, the tray tooltip,
// the Settings dialog and the tray animation.
#ifndef DIDEDUDU_WIN32_TRAY_RELAY_UI_H_
#define DIDEDUDU_WIN32_TRAY_RELAY_UI_H_

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "relay/relay_threads.h"
#include "relay/relay_ui.h"
#include "settings/proxy_settings.h"
#include "util/mutex.h"
#include "win32/tray_icon.h"

namespace didedudu {

// Where a client that finds no usable game server is told to set it.
inline constexpr char kSettingsDialogHint[] =
    "choose Settings in the menu of DideduDU's icon in the notification "
    "area and type the game's address in Game server";

// The title of the box that asks about a changed certificate.
inline constexpr char kCertificateChangedCaption[] = "Certificate changed";

// Borrows the tray icon and the settings, which must outlive it. The window
// and the dialog runner are set by the shell once the main window exists.
class TrayRelayUi : public RelayUi {
 public:
  // `threads` brings the player's answer to a refused certificate back
  // to the UI thread. `settings` names the game in the tooltip and the
  // listen address in the notice at start.
  TrayRelayUi(TrayIcon& tray, RelayThreads& threads,
              const ProxySettings& settings)
      : tray_(tray),
        settings_(settings),
        answers_(std::make_shared<AnswerPost>(&threads)) {}
  // A box still up then posts its answer nowhere.
  ~TrayRelayUi() override;

  void setWindow(HWND window) { window_.store(window); }
  // Runs the Settings dialog modally (UI thread).
  void setSettingsDialog(std::function<void()> run) {
    run_settings_dialog_ = std::move(run);
  }

  // An error box with the failure's text only (relayFailureText); the
  // system's reason is not shown. The box has a thread of its own, so the
  // loop goes on while it is up.
  void reportError(RelayFailure failure, const Status& why) override;
  // The same box; the client has been told the details. With no game
  // server set (kNoGameServer) or one that is the service port itself
  // (kGameIsServicePort, after the box) the Settings dialog opens, from the
  // loop; no box for the first, whose empty field says it.
  void reportGameUnreachable(RelayFailure failure, const Status& why,
                             std::string_view line) override;
  // kListening shows a notification that tells where to point the MUD
  // client (listeningNotice); kWaitingForClient sets the tooltip "not
  // connected", kGameConnected names the game for connectedTip(),
  // kGameLinkKept sets keptTip(seconds) and a client that then takes over
  // connectedTip(), each updating the icon; the other notes change nothing
  // that the user sees.
  void note(RelayNote note, std::string_view detail) override;
  // A tray notification with the line.
  void reportCertificateTrusted(std::string_view line) override;
  // A box titled "Certificate changed" with the line (certificateBoxText)
  // that asks whether to trust the new certificate: Yes runs `trust_new`
  // (posted to the UI thread), No keeps the old one. The box has a thread
  // of its own.
  void reportCertificateRefused(std::string_view line,
                                std::function<void()> trust_new) override;
  // The Settings dialog; false only when there is none to run.
  bool chooseServicePortAgain() override;
  // SetTimer id 69, 200 ms on the main window.
  void restartAnimation() override;

  // "connected to game.example.org:4000", the game of the link in force;
  // "connected" before any game has been.
  std::string connectedTip() const;

  // "game kept for 60 s; no client"
  static std::string keptTip(std::string_view seconds);
  // The notice for a listener on `listener` ("127.0.0.1:4000") opened for
  // `listen_address`: "Point your MUD client at localhost, port 4000." (a
  // loopback or every-address listener is reached as localhost), with a
  // word on where to set the game server when `host_name` is empty.
  static std::string listeningNotice(std::string_view listen_address,
                                     std::string_view listener,
                                     std::string_view host_name);
  // The question a refused certificate's box asks, made of the client's
  // `line` without its "DideduDU: " and without the advice on removing
  // the saved fingerprint by hand (Yes does that).
  static std::string certificateBoxText(std::string_view line);

 private:
  // Where a box's thread posts its Yes. Shared with every such thread;
  // `threads` is cleared when this goes, so a box answered while the
  // program ends touches nothing that is gone.
  struct AnswerPost {
    explicit AnswerPost(RelayThreads* t) : threads(t) {}
    Mutex mutex;
    RelayThreads* threads GUARDED_BY(mutex);
  };

  TrayIcon& tray_;
  const ProxySettings& settings_;
  std::shared_ptr<AnswerPost> answers_;
  std::atomic<HWND> window_{nullptr};
  std::function<void()> run_settings_dialog_;
  bool keeping_ = false;  // the tip says the game is kept
  std::string game_;      // HOST:PORT of the last game connected
};

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_TRAY_RELAY_UI_H_
